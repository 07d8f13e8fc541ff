// The button's properties, stored settings, input, events and option groups.
#include "mgButton.h"
#include "mgColor.h"
#include "SystemColors.h"
#include <QApplication>
#include <QDrag>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

namespace {

// The same numbers serve as bits in eventButtons. Side buttons give 0, which performClick later
// refuses because it accepts 1 alone.
int eventButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int eventButtons(Qt::MouseButtons bs)
{
    return (bs & Qt::LeftButton ? 1 : 0) | (bs & Qt::RightButton ? 2 : 0) | (bs & Qt::MiddleButton ? 4 : 0);
}

int eventShift(Qt::KeyboardModifiers m)
{
    // The values add up, so Ctrl with Shift gives 3.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The key codes hosts know (the classic virtual-key numbers).
int eventKeyCode(const QKeyEvent *e)
{
    const int k = e->key();
    // Qt reports letter keys without regard to case, so "a" and "A" both give 65; the shift state
    // travels separately.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return 65 + (k - Qt::Key_A);
    // Keypad digits carry the same Qt keys as the top row, so both give 48 to 57.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return 48 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Space: return 32;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Home: return 36;
    case Qt::Key_End: return 35;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    // Keys without a fixed number fall back to the system's own code, cut to 16 bits.
    default: return int(e->nativeVirtualKey() & 0xFFFF);
    }
}

bool isArrow(int code) { return code >= 37 && code <= 40; }

// Gives the colour behind the button from the container's palette. A button without a parent takes
// the button face colour.
uint32_t ambientBackOf(const QWidget *container)
{
    if (!container)
        return mgColor::resolve(mgButton::ButtonFaceColor);
    return SystemColors::toValue(container->palette().color(container->backgroundRole()));
}

// Slot names count from 1: objName(3) is "lv_Obj3". Joining, leaving and looking up all depend on
// this form.
QByteArray objName(int i) { return QByteArray("lv_Obj") + QByteArray::number(i); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Life

mgButton::mgButton(QWidget *parent) : QWidget(parent) { construct(); }

mgButton::mgButton(const QString &caption, QWidget *parent) : QWidget(parent)
{
    // The start values must stand before setCaption, which already lays out and redraws with them.
    construct();
    setCaption(caption);
}

void mgButton::construct()
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt sends moves only while a button is held, and mouseMoveEvent could not
    // notice the pointer entering the shape.
    setMouseTracking(true);
    // Tells Qt not to clear the area first, so the painting code has to cover every pixel of the
    // widget, including those outside a non-rectangular shape.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_container = parentWidget();
    // The start values of a button made from code: a centred caption in the button text
    // colour on the button face, hover colours following them, focus mark shown.
    m_captionAlign = 2;
    m_showFocusRect = true;
    m_hoverForeColor = ButtonTextColor;
    m_hoverBackColor = ButtonFaceColor;
    m_backColor = ButtonFaceColor;
    m_gradientColor = ButtonFaceColor;
    m_containerBackColor = ambientBackOf(m_container);
    refreshDrawingCache("BackColor");
    sizeChange();
}

mgButton::~mgButton()
{
    endPainter();
    // The container keeps plain pointers to its option buttons, so a dying member must take itself
    // out or the group would later call a deleted object.
    if (m_mode == OptionMode && m_container)
        leaveGroupOf(m_container);
    if (m_focusWatch)
        disconnect(m_focusWatch);
}

// Speaks up in design mode only. If a host listens to designMessage it gets the text and no box
// appears; otherwise a message box is shown.
void mgButton::message(const QString &text)
{
    if (!m_designMode)
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&mgButton::designMessage)))
        emit designMessage(text);
    else
        QMessageBox::information(this, QString(), text);
}

QSize mgButton::sizeHint() const
{
    const QFontMetrics fm(m_captionFont);
    QString text = m_caption;
    // "||" inside a caption stands for a line break, so it is turned into one before measuring.
    text.replace("||", "\n");
    const QRect r = fm.boundingRect(QRect(0, 0, 2000, 2000), Qt::TextShowMnemonic, text);
    int w = r.width() + 24, h = r.height() + 12;
    // Pictures above 32 pixels do not enlarge the hint. For smaller ones, alignments 4 and 5 add
    // to the height and the others to the width: a 60 x 13 text with a 16 pixel picture beside it
    // gives 60 + 24 + 20 = 104 by 25.
    if (m_pictureWidth + m_pictureHeight > 0 && m_pictureSizePixels <= 32) {
        const int ps = m_pictureSizePixels ? m_pictureSizePixels : 16;
        if (m_pictureAlign >= 4)
            h += ps + 4;
        else
            w += ps + 4;
        h = std::max(h, ps + 8);
    }
    return {std::max(w, 75), std::max(h, 23)};
}

QSize mgButton::minimumSizeHint() const { return {16, 16}; }

// ---------------------------------------------------------------------------------------------
// Properties

void mgButton::setButtonStyle(int style)
{
    if (style < 0 || style > 7)
        return;
    const int old = m_buttonStyle;
    m_buttonStyle = style;
    // Shapes 0 to 3 rebuild their region on every style change. Shapes 4 to 6 do so only when
    // style 5 is entered or left, and the custom shapes 7 and 8 keep theirs.
    if (m_buttonShape < 4 || ((old == 5 || style == 5) && m_buttonShape < 7))
        buildButtonRegion();
    layoutCaptionAndPicture(false);
    refreshDrawingCache("BackColor");
    redrawButton();
    report("BackStyle");
}

void mgButton::setMode(int mode)
{
    if (mode < 0 || mode > 2)
        return;
    // The group is left or joined only on a real change into or out of option mode, and while
    // m_mode still holds the old value. Setting the same mode again leaves the group as it is.
    if (m_mode == OptionMode && mode < OptionMode)
        updateOptionGroup(-1);
    if (mode == OptionMode && m_mode < OptionMode)
        updateOptionGroup(1);
    // A command button carries no value, so it is switched off on the way back to that mode.
    if (mode == CommandMode && m_mode > CommandMode)
        setValue(false);
    m_mode = mode;
    redrawButton();
    report("Mode");
}

void mgButton::setCaptionOneLine(bool oneLine)
{
    if (m_captionOneLine == oneLine)
        return;
    m_captionOneLine = oneLine;
    layoutCaptionAndPicture(false);
    redrawButton();
}

void mgButton::setCaption(const QString &caption)
{
    // The access key is the character after the last "&" that is not part of a doubled "&&".
    for (int i = caption.size() - 1; i >= 0; --i) {
        if (caption[i] != '&')
            continue;
        // A doubled "&&" is skipped as a pair. In "&Cut && Paste" the scan from the end passes the
        // pair at positions 6 and 5 and stops at position 0, which makes "C" the access key.
        if (i > 0 && caption[i - 1] == '&') {
            --i;
            continue;
        }
        // An "&" at the very end has no character after it and clears the access key.
        m_accessKeys = i + 1 < caption.size() ? QString(caption[i + 1]) : QString();
        break;
    }
    m_caption = caption;
    // Must follow the search above, since it grabs the shortcut from m_accessKeys.
    updateShortcuts();
    layoutCaptionAndPicture(false);
    redrawButton();
    updateGeometry();
    report("Caption");
}

void mgButton::setCaptionAlign(int align)
{
    if (align < 0 || align > 2)
        return;
    // Centred is accepted in every case. Left and right need a picture alignment of 3 or less, or
    // no picture at all, which shows as a width and height adding up to nothing.
    if (align == 2 || m_pictureAlign <= 3 || m_pictureWidth + m_pictureHeight <= 0) {
        m_captionAlign = align;
        layoutCaptionAndPicture(false);
        redrawButton();
        report("CapAlign");
    } else {
        message(tr("When button images are aligned top/bottom center, \r\nbutton captions can only be center aligned"));
    }
}

void mgButton::setCaptionStyle(int style)
{
    if (style < 0 || style > 2)
        return;
    m_captionStyle = style;
    report("CapStyle");
    if (!m_caption.isEmpty()) {
        layoutCaptionAndPicture(false);
        redrawButton();
    }
}

void mgButton::setCustomClick(int option)
{
    if (option < 0 || option > 8)
        return;
    // The message is only a hint: the value is stored for every shape.
    if (m_buttonShape < 7 && option > 0)
        message(tr("This property has no effect unless the Button Shape is a custom shape."));
    m_customClick = option;
    report("CustomClick");
}

void mgButton::setButtonShape(int shape)
{
    if (shape < 0 || shape > 8)
        return;
    if (shape == 7 || shape == 8) {
        // The custom shapes need a bitmap as their source. Without one the method returns before
        // anything has changed, so the old shape stays.
        if (m_picture.isNull() || m_pictureIsIcon == 1) {
            message(tr("The Picture Property must be assigned first and must be a bitmap or JPEG."));
            return;
        }
        if (pictureSize() != 4) {
            // Size 4, that is 48 pixels, has to be set before m_buttonShape changes, because
            // setPictureSize refuses once the shape is 7 or 8. Drawing is held back so that the
            // step in between is not shown.
            delayDrawing(true);
            setPictureSize(4);
            m_drawingDelayed = false;
        }
    }
    m_buttonShape = shape;
    // Every change of shape centres the caption again, so an earlier left or right alignment is
    // lost.
    m_captionAlign = 2;
    sizeChange();
    delayDrawing(false);
    report("Shape");
}

void mgButton::setPicture(const mgPicture &picture)
{
    m_picture = picture;
    if (m_pictureSizePixels == 0)
        m_pictureSizePixels = 16;
    refreshDrawingCache("Picture");
    if (m_buttonShape < 7) {
        layoutCaptionAndPicture(true);
        redrawButton();
    } else {
        // A custom shape cannot go on without a bitmap. An empty picture or an icon sends the
        // button back to shape 0, and for an icon the reason is given too.
        if (picture.isNull()) {
            setButtonShape(0);
        } else if (m_pictureIsIcon == 1) {
            setButtonShape(0);
            message(tr("Icons cannot be used for custom buttons. Only use bitmaps or JPEGs.\r\nButton was changed to Rectangular shaped."));
        }
        sizeChange();
    }
    updateGeometry();
    report("Image");
}

void mgButton::setPictureAlign(int align)
{
    if (align < 0 || align > 5)
        return;
    m_pictureAlign = align;
    // The caption can only be centred with these two alignments. Passing 2 is accepted by
    // setCaptionAlign whatever the picture alignment is, so this call cannot be refused.
    if (align == 4 || align == 5)
        setCaptionAlign(2);
    layoutCaptionAndPicture(false);
    redrawButton();
    report("ImgAlign");
}

void mgButton::setShowFocusRect(bool show)
{
    m_showFocusRect = show;
    if (m_stateFlags & ShowsDefault) {
        if (!m_designMode) {
            m_stateFlags &= ~ShowsDefault;
            redrawButton();
        } else {
            message(tr("The focus rectangle may appear on default buttons ONLY while in design mode, \r\nbut will not appear when the form is running."));
        }
    } else {
        redrawButton();
    }
    report("Focus");
}

void mgButton::setValue(bool value)
{
    // Switching a command button on acts as a click: the host gets clicked() and m_value is left
    // untouched.
    if (value && m_mode == CommandMode) {
        message(tr("This property is not applicable for command button modes."));
        emit clicked();
        return;
    }
    // The value must be stored before the group is updated, because updateOptionGroup switches the
    // others off only if this button is on. They receive setValue(false), which skips the group
    // step, so the calls do not go round in circles.
    m_value = value;
    if (value && m_mode == OptionMode)
        updateOptionGroup(0);
    redrawButton();
    report("Value");
}

int mgButton::pictureSize()
{
    // An unset size is fixed to 16 by the reading itself, which is why this getter is not const.
    if (m_pictureSizePixels == 0)
        m_pictureSizePixels = 16;
    return m_pictureSizePixels / 8 - 2;   // 16, 24, 32, 40, 48 pixels read as 0 to 4
}

void mgButton::setPictureSize(int size)
{
    if (size < 0 || size > 4)
        return;
    // Custom shapes depend on size 4, which setButtonShape puts in place, so a change is turned
    // away here.
    if (m_buttonShape == 7 || m_buttonShape == 8) {
        message(tr("The picture size cannot be changed for Shaped buttons"));
        return;
    }
    // The reverse of pictureSize: 0 becomes 16 pixels and 4 becomes (4 + 2) * 8 = 48.
    m_pictureSizePixels = (size + 2) * 8;
    layoutCaptionAndPicture(true);
    redrawButton();
    updateGeometry();
    report("ImgSize");
}

void mgButton::setMousePointer(int pointer)
{
    if (pointer < -32768 || pointer > 32767)
        return;
    // Indexed by the pointer number, 0 to 15. Number 0 never reaches the table, since the test
    // below asks for more than 0, and it gives the inherited cursor back.
    static const Qt::CursorShape kShapes[] = {
        Qt::ArrowCursor, Qt::ArrowCursor, Qt::CrossCursor, Qt::IBeamCursor, Qt::ArrowCursor,
        Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor, Qt::WaitCursor, Qt::ForbiddenCursor, Qt::BusyCursor, Qt::WhatsThisCursor,
        Qt::SizeAllCursor};
    m_mousePointer = pointer;
    // Pointer 99 means the button's own icon. Without an icon it is beyond the table and ends in
    // unsetCursor, though the number is still kept.
    if (pointer == 99 && !m_mouseIcon.isNull())
        setCursor(QCursor(m_mouseIcon));
    else if (pointer > 0 && pointer < int(std::size(kShapes)))
        setCursor(kShapes[pointer]);
    else
        unsetCursor();
    report("mPointer");
}

void mgButton::setMouseIcon(const QPixmap &icon)
{
    // Stored first, because setMousePointer(99) builds the cursor from it. An empty icon is stored
    // too but leaves the current cursor and pointer number alone.
    m_mouseIcon = icon;
    if (!icon.isNull()) {
        setMousePointer(99);
        report("mIcon");
    }
}

int mgButton::fontStyle() const
{
    const QFont f = font();
    // Bold, italic and underline are the bits 2, 4 and 8, so bold italic reads as 6. setFontStyle
    // takes the same bits apart.
    return (f.bold() ? 2 : 0) + (f.italic() ? 4 : 0) + (f.underline() ? 8 : 0);
}

void mgButton::setFontStyle(int style)
{
    QFont f = font();
    f.setBold(style & 2);
    f.setItalic(style & 4);
    f.setUnderline(style & 8);
    setFont(f);   // the font change refreshes the caption font, lays out, redraws and reports
}

void mgButton::setForeColor(uint32_t color)
{
    if (color == m_foreColor)
        return;
    m_foreColor = color;
    // Locks 0 and 1 let the hover text colour follow; 2 and 3 hold it. Because m_foreColor is
    // already the new colour, setHoverForeColor finds both equal and does not raise the lock.
    if (m_hoverColorLocks == 0 || m_hoverColorLocks == 1)
        setHoverForeColor(color);
    m_drawingDelayed = false;
    redrawButton();
    report("cFore");
}

void mgButton::setBackColor(uint32_t color)
{
    m_backColor = color;
    // Locks 0 and 2 let the hover back colour follow. With a gradient on, it follows the gradient
    // colour instead of the new back colour.
    if (m_hoverColorLocks == 0 || m_hoverColorLocks == 2)
        setHoverBackColor(m_gradientMode != 0 ? m_gradientColor : color);
    refreshDrawingCache("BackColor");
    redrawButton();
    report("cBack");
}

void mgButton::setGradientColor(uint32_t color)
{
    // Written straight to the field: setHoverBackColor would turn lock 0 into 1 whenever the
    // gradient colour differs from the back colour, and the hover colour would then stop
    // following.
    if ((m_hoverColorLocks == 0 || m_hoverColorLocks == 2) && m_gradientMode > 0)
        m_hoverBackColor = color;
    m_gradientColor = color;
    refreshDrawingCache("BackColor");
    if (m_gradientMode != 0)
        redrawButton();
    report("cGradient");
}

void mgButton::setGradientMode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    m_gradientMode = mode;
    // While not locked, the hover colour changes its source with the mode: the back colour without
    // a gradient, the gradient colour with one.
    if (m_hoverColorLocks == 0 || m_hoverColorLocks == 2) {
        m_hoverBackColor = mode == 0 ? m_backColor : m_gradientColor;
        refreshDrawingCache("BackColor");
    }
    redrawButton();
    report("Gradient");
}

// Works as a command and not as a stored setting: writing true in design mode resets the colours,
// and anything else is ignored.
void mgButton::setResetDefaultColors(bool reset)
{
    if (!m_designMode || !reset)
        return;
    delayDrawing(true);
    m_backColor = ButtonFaceColor;
    setForeColor(ButtonTextColor);
    setGradientColor(ButtonFaceColor);
    setGradientMode(0);
    // Comes after the colour resets on purpose, since releasing both locks copies the current text
    // and back colours into the hover colours.
    setHoverColorLocks(0);
    refreshDrawingCache("BackColor");
    delayDrawing(false);
    report("cGradient");
    report("cBack");
}

void mgButton::setHoverColorLocks(int locks)
{
    // 0 locks nothing, 1 the hover back colour, 2 the hover text colour and 3 both. A colour left
    // unlocked is at once set back to the one it follows, so its own hover value is lost.
    m_hoverColorLocks = locks;
    if (locks == 0 || locks == 2) {
        m_hoverBackColor = m_gradientMode != 0 ? m_gradientColor : m_backColor;
        report("cBHover");
    }
    if (locks == 0 || locks == 1) {
        m_hoverForeColor = m_foreColor;
        report("cFHover");
    }
    refreshDrawingCache("BackColor");
    report("LockHover");
}

void mgButton::setHoverForeColor(uint32_t color)
{
    if (color == m_hoverForeColor)
        return;
    m_hoverForeColor = color;
    report("cFHover");
    // Choosing a hover text colour of its own locks it, keeping the state of the back colour: 0
    // becomes 2 and 1 becomes 3. Otherwise the next setForeColor would overwrite the choice.
    if (color != m_foreColor) {
        if (m_hoverColorLocks == 0)
            m_hoverColorLocks = 2;
        else if (m_hoverColorLocks == 1)
            m_hoverColorLocks = 3;
    }
    report("cFHover");
}

void mgButton::setHoverBackColor(uint32_t color)
{
    if (color == m_hoverBackColor)
        return;
    m_hoverBackColor = color;
    // The counterpart for the back colour: 0 becomes 1 and 2 becomes 3, so setBackColor and the
    // gradient setters leave the chosen colour alone.
    if (color != m_backColor) {
        if (m_hoverColorLocks == 0)
            m_hoverColorLocks = 1;
        else if (m_hoverColorLocks == 2)
            m_hoverColorLocks = 3;
    }
    refreshDrawingCache("BackColor");
    report("cBHover");
}

void mgButton::refresh()
{
    m_drawingDelayed = false;
    redrawButton();
}

void mgButton::delayDrawing(bool delay)
{
    // Ending the delay also redraws at once, so a group of changes between true and false shows
    // its final state. Code that just clears m_drawingDelayed has to call redrawButton itself.
    m_drawingDelayed = delay;
    if (!delay)
        refresh();
}

void mgButton::setDefault(bool isDefault)
{
    if (m_isDefault == isDefault)
        return;
    m_isDefault = isDefault;
    // The old connection goes first, so switching the property back and forth never leaves more
    // than one.
    if (m_focusWatch)
        disconnect(m_focusWatch);
    // The default look depends on which button in the window has the focus, and this button gets
    // no focus event of its own when the focus moves between two others. So it listens to the
    // whole application.
    if (isDefault)
        m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this] { updateDisplayAsDefault(); });
    updateShortcuts();
    updateDisplayAsDefault();
}

void mgButton::setCancel(bool isCancel)
{
    m_isCancel = isCancel;
    updateShortcuts();
}

void mgButton::setDesignMode(bool design)
{
    m_designMode = design;
    redrawButton();
}

void mgButton::updateShortcuts()
{
    // All old shortcuts are given back before new ones are taken. Otherwise a former access key
    // would go on working after the caption changed. An id of 0 means that nothing is held.
    for (int *id : {&m_mnemonicId, &m_returnId, &m_enterId, &m_escapeId})
        if (*id) {
            releaseShortcut(*id);
            *id = 0;
        }
    const QKeySequence accessKey(m_accessKeys);
    // The caption's letter is combined with Alt, so a caption of "&Exit" answers to Alt+E.
    if (!accessKey.isEmpty())
        m_mnemonicId = grabShortcut(QKeySequence(Qt::ALT | accessKey[0].key()));
    if (m_isDefault) {
        // The main Return key and the keypad's Enter are different keys in Qt, so each needs its
        // own shortcut.
        m_returnId = grabShortcut(QKeySequence(Qt::Key_Return));
        m_enterId = grabShortcut(QKeySequence(Qt::Key_Enter));
    }
    if (m_isCancel)
        m_escapeId = grabShortcut(QKeySequence(Qt::Key_Escape));
}

// ---------------------------------------------------------------------------------------------
// Stored settings

void mgButton::initNew()
{
    m_container = parentWidget();
    // A newly placed button shows its object name until a caption is set.
    m_caption = objectName();
    m_captionAlign = 2;
    m_showFocusRect = true;
    m_hoverForeColor = ButtonTextColor;
    m_hoverBackColor = ButtonFaceColor;
    m_containerBackColor = ambientBackOf(m_container);
    m_backColor = ButtonFaceColor;
    m_gradientColor = 0;
    refreshDrawingCache("BackColor");
    for (const char *k : {"Caption", "CapAlign", "Focus", "cFHover", "cBHover", "Font"})
        report(k);
    layoutCaptionAndPicture(false);
    redrawButton();
}

void mgButton::writeProperties(mgPropertyBag &bag) const
{
    // The third arguments are the same defaults readProperties uses for these keys, so both lists
    // must be changed together. For the hover back colour the default is the back colour itself,
    // on both sides.
    bag.write("Caption", m_caption, QString());
    bag.write("CapAlign", m_captionAlign, 2);
    bag.write("BackStyle", m_buttonStyle, 0);
    bag.write("Shape", m_buttonShape, 0);
    bag.write("Font", font());
    bag.write("cFore", uint(m_foreColor), uint(ButtonTextColor));
    bag.write("cFHover", uint(m_hoverForeColor), uint(ButtonTextColor));
    bag.write("cBHover", uint(m_hoverBackColor), uint(m_backColor));
    bag.write("Focus", m_showFocusRect, true);
    bag.write("LockHover", m_hoverColorLocks, 0);
    bag.write("cGradient", uint(m_gradientColor), uint(ButtonFaceColor));
    bag.write("Gradient", m_gradientMode, 0);
    bag.write("CapStyle", m_captionStyle, 0);
    bag.write("Mode", m_mode);
    bag.write("Value", m_value);
    bag.write("CustomClick", m_customClick, 0);
    bag.write("ImgAlign", m_pictureAlign, 0);
    bag.write("Image", QVariant::fromValue(m_picture));
    // Stored in pixels, not as the 0 to 4 that pictureSize returns.
    bag.write("ImgSize", m_pictureSizePixels, 16);
    bag.write("Enabled", isEnabled(), true);
    // Written without a default, because reading falls back to the container's colour, which can
    // differ from one form to the next.
    bag.write("cBack", uint(m_backColor));
    bag.write("mPointer", m_mousePointer, 0);
    if (!m_mouseIcon.isNull())
        bag.write("mIcon", QVariant::fromValue(mgPicture::fromImage(m_mouseIcon.toImage())));
}

namespace {
// Conversions of stored values; each fails (returns false) for a value of the wrong kind.
bool toNumber(const QVariant &v, qint64 &out)
{
    // True counts as -1, not 1, when a yes/no value is read as a number.
    if (v.metaType() == QMetaType::fromType<bool>()) {
        out = v.toBool() ? -1 : 0;
        return true;
    }
    bool ok = false;
    out = v.toLongLong(&ok);
    if (!ok) {
        // Text such as "2.6" is no whole number, so it is read as a decimal and rounded to 3.
        const double d = v.toDouble(&ok);
        if (ok)
            out = qint64(std::nearbyint(d));
    }
    return ok;
}
bool toBoolean(const QVariant &v, bool &out)
{
    // The words True and False are taken in any case and with blanks around them. Other text must
    // be a number, where everything but 0 means true.
    if (v.metaType() == QMetaType::fromType<QString>()) {
        const QString s = v.toString().trimmed();
        if (s.compare("True", Qt::CaseInsensitive) == 0 || s.compare("False", Qt::CaseInsensitive) == 0) {
            out = s.compare("True", Qt::CaseInsensitive) == 0;
            return true;
        }
    }
    qint64 n;
    if (!toNumber(v, n))
        return false;
    out = n != 0;
    return true;
}
bool toPicture(const QVariant &v, mgPicture &out)
{
    // A missing picture is no error: it gives an empty picture and reports success. Only a value
    // of a foreign type fails.
    if (!v.isValid() || v.isNull()) {
        out = {};
        return true;
    }
    if (v.metaType() == QMetaType::fromType<mgPicture>()) {
        out = v.value<mgPicture>();
        return true;
    }
    if (v.metaType() == QMetaType::fromType<QImage>()) {
        out = mgPicture::fromImage(v.value<QImage>());
        return true;
    }
    if (v.metaType() == QMetaType::fromType<QByteArray>()) {
        out = mgPicture::fromBytes(v.toByteArray());
        return true;
    }
    return false;
}
} // namespace

bool mgButton::readProperties(const mgPropertyBag &bag, QString *error)
{
    // Every value is converted before anything changes, so a bad design changes nothing.
    struct Num { const char *key; qint64 def; qint64 value = 0; };
    // These are the defaults for missing keys. The back colour falls back to the container's
    // colour.
    Num nums[] = {{"CapAlign", 2}, {"BackStyle", 0}, {"Shape", 0}, {"Gradient", 0},
                  {"cGradient", qint64(ButtonFaceColor)}, {"cFore", qint64(ButtonTextColor)}, {"Mode", 0},
                  {"CustomClick", 0}, {"ImgSize", 16}, {"ImgAlign", 0}, {"cFHover", qint64(ButtonTextColor)},
                  {"cBack", qint64(ambientBackOf(parentWidget()))}, {"LockHover", 0}, {"CapStyle", 0}, {"mPointer", 0}};
    auto fail = [error](const QString &key) {
        if (error)
            *error = QString("The stored setting \"%1\" has a value of the wrong type.").arg(key);
        return false;
    };
    for (Num &n : nums)
        if (!toNumber(bag.read(n.key, n.def), n.value))
            return fail(n.key);
    // Looks the converted numbers up by key. A key not in the table gives 0 without any sign, so a
    // new setting must be added to nums as well.
    auto num = [&nums](const char *key) {
        for (const Num &n : nums)
            if (qstrcmp(n.key, key) == 0)
                return n.value;
        return qint64(0);
    };
    qint64 hoverBack = 0;
    // Read after the table because its default is the back colour just read: a design without its
    // own hover colour gets its stored "cBack".
    if (!toNumber(bag.read("cBHover", num("cBack")), hoverBack))
        return fail("cBHover");
    bool focus = true, value = false, enabled = true;
    if (!toBoolean(bag.read("Focus", true), focus))
        return fail("Focus");
    if (!toBoolean(bag.read("Value", false), value))
        return fail("Value");
    if (!toBoolean(bag.read("Enabled", true), enabled))
        return fail("Enabled");
    mgPicture image, icon;
    if (!toPicture(bag.read("Image"), image))
        return fail("Image");
    if (!toPicture(bag.read("mIcon"), icon))
        return fail("mIcon");
    const QVariant fontValue = bag.read("Font");
    // A missing font means the parent's font, or the application's for a button without a parent.
    // Stored text is parsed on top of that.
    QFont storedFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    if (fontValue.isValid()) {
        if (fontValue.metaType() == QMetaType::fromType<QFont>())
            storedFont = fontValue.value<QFont>();
        else if (fontValue.metaType() == QMetaType::fromType<QString>()) {
            if (!storedFont.fromString(fontValue.toString()))
                return fail("Font");
        } else {
            return fail("Font");
        }
    }
    const QString caption = bag.read("Caption", QString()).toString();

    // While this is set, changeEvent skips layout, redrawing and reports for the setFont and
    // setEnabled calls below, as the fields are only half filled by then.
    m_loading = true;
    m_container = parentWidget();
    m_containerBackColor = ambientBackOf(m_container);
    delayDrawing(true);
    m_captionAlign = int(num("CapAlign"));
    m_buttonStyle = int(num("BackStyle"));
    m_buttonShape = int(num("Shape"));
    m_gradientMode = int(num("Gradient"));
    m_gradientColor = uint32_t(num("cGradient"));
    m_foreColor = uint32_t(num("cFore"));
    setFont(storedFont);
    m_showFocusRect = focus;
    const int oldMode = m_mode;
    // The old group is left while m_mode and m_value still hold the old state. The new one is
    // joined further down, after everything is loaded.
    if (oldMode == OptionMode)
        updateOptionGroup(-1);
    m_mode = int(num("Mode"));
    m_value = value;
    m_customClick = int(num("CustomClick"));
    m_picture = image;
    m_pictureSizePixels = int(num("ImgSize"));
    m_pictureAlign = int(num("ImgAlign"));
    m_hoverForeColor = uint32_t(num("cFHover"));
    setEnabled(enabled);
    m_backColor = uint32_t(num("cBack"));
    m_hoverBackColor = uint32_t(hoverBack);
    m_hoverColorLocks = int(num("LockHover"));
    m_captionStyle = int(num("CapStyle"));
    // The icon goes first: setMouseIcon switches the pointer to 99, and the stored pointer number
    // on the next step then has the last word. If that number is 99, the icon is already there for
    // it.
    if (!icon.isNull())
        setMouseIcon(QPixmap::fromImage(icon.image()));
    setMousePointer(int(num("mPointer")));
    m_loading = false;

    refreshDrawingCache("Picture");
    refreshDrawingCache("BackColor");
    // Goes through the setter so that the access key and the shortcuts are worked out too.
    setCaption(caption);
    // Joins only now that m_value is loaded, so a button stored as selected switches the other
    // members off.
    if (m_mode == OptionMode)
        updateOptionGroup(1);
    m_drawingDelayed = false;
    sizeChange();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Option groups: the option buttons of one container, kept on the container as "lv_OptCount"
// and "lv_Obj1".."lv_ObjN" in the order they joined.

void mgButton::updateOptionGroup(int action, bool *anySelected)
{
    // Action -1 leaves the group, 1 joins it, 2 asks through anySelected whether a member is on,
    // and 0 does nothing beyond the clearing step.
    if (anySelected)
        *anySelected = false;
    QWidget *c = m_container;
    if (!c)
        return;
    const int n = c->property("lv_OptCount").toInt();
    auto member = [c](int i) { return qobject_cast<mgButton *>(c->property(objName(i)).value<QObject *>()); };
    // A button that is on switches the others off. With B selected among A, B and C,
    // setValue(true) on C comes here with action 0 and n = 3, and B receives setValue(false). The
    // count is taken before joining, so this covers the members already there.
    if ((action == 1 || n > 0) && m_value) {
        for (int i = 1; i <= n; ++i) {
            mgButton *b = member(i);
            if (b && b != this)
                b->setValue(false);
        }
    }
    switch (action) {
    case -1:
        leaveGroupOf(c);
        break;
    case 1:
        joinGroupOf(c);
        break;
    case 2:
        for (int i = 1; i <= n; ++i) {
            mgButton *b = member(i);
            // A slot that holds no button gives a null pointer, so each one is tested before use.
            if (b && b->m_value) {
                if (anySelected)
                    *anySelected = true;
                break;
            }
        }
        break;
    default:
        break;
    }
}

void mgButton::joinGroupOf(QWidget *c)
{
    const int n = c->property("lv_OptCount").toInt();
    for (int i = 1; i <= n; ++i)
        if (c->property(objName(i)).value<QObject *>() == this)
            return;   // already a member
    // With two members the count becomes 3 and this button goes into "lv_Obj3", so the slots stay
    // numbered without gaps.
    c->setProperty("lv_OptCount", n + 1);
    c->setProperty(objName(n + 1), QVariant::fromValue<QObject *>(this));
}

void mgButton::leaveGroupOf(QWidget *c)
{
    // Only a member leaves: a button that is not in the group removes nothing.
    const int n = c->property("lv_OptCount").toInt();
    int at = 0;
    for (int i = 1; i <= n && !at; ++i)
        if (c->property(objName(i)).value<QObject *>() == this)
            at = i;
    if (!at)
        return;
    // Later members move down to close the gap: if the second of four leaves, slots 3 and 4 move
    // to 2 and 3, slot 4 is cleared and the count becomes 3.
    for (int i = at + 1; i <= n; ++i)
        c->setProperty(objName(i - 1), c->property(objName(i)));
    // Setting an invalid value removes a dynamic property from the object, so an emptied group
    // leaves nothing behind on the container.
    c->setProperty(objName(n), QVariant());
    if (n == 1)
        c->setProperty("lv_OptCount", QVariant());
    else
        c->setProperty("lv_OptCount", n - 1);
}

// ---------------------------------------------------------------------------------------------
// Input

void mgButton::pressHandling(int button, int shift, const QPointF &pos)
{
    // Remembered for every button, because performClick later looks here to decide whether the
    // press was a left one.
    m_lastMouseButton = button;
    if (button == 1) {
        m_stateFlags |= ButtonDown;
        m_heldDown = true;
        m_drawingDelayed = false;
        redrawButton();
        // Qt gives the pressed widget every move and the release, inside or not.
    }
    // Comes last, since a handler may delete the button and no member may be touched after that.
    emit mouseDown(button, shift, float(pos.x()), float(pos.y()));
}

void mgButton::mousePressEvent(QMouseEvent *e)
{
    // A new press starts a new click, so a leftover mark from an earlier double-click is cleared.
    m_suppressClick = false;
    pressHandling(eventButton(e->button()), eventShift(e->modifiers()), e->position());
    e->accept();
}

void mgButton::mouseReleaseEvent(QMouseEvent *e)
{
    const int button = eventButton(e->button());
    const QPointF pos = e->position();
    m_heldDown = false;
    if (button == 1) {
        m_stateFlags &= ~ButtonDown;
        m_drawingDelayed = false;
        if (m_mode == CommandMode)
            redrawButton();
    }
    const QPointer<mgButton> alive(this);   // a host's handler may delete the button
    emit mouseUp(button, eventShift(e->modifiers()), float(pos.x()), float(pos.y()));
    if (!alive)
        return;
    m_lastMouseButton = button;
    // The click: press and release both over the button (the second release of a
    // double-click gives none).
    const bool suppress = m_suppressClick;
    // Read and cleared before the click, because a clicked() handler may delete the button.
    m_suppressClick = false;
    // The rectangle alone is not enough: a release in a corner outside a rounded or custom shape
    // gives no click.
    if (!suppress && rect().contains(pos.toPoint()) && shapeContains(pos.toPoint()))
        performClick();
    e->accept();
}

void mgButton::mouseDoubleClickEvent(QMouseEvent *e)
{
    const QPointF pos = e->position();
    const int button = m_lastMouseButton;
    const QPointer<mgButton> alive(this);
    emit doubleClicked(button);
    if (!alive)
        return;
    if (m_lastMouseButton == 1) {
        // Qt sends the double-click in place of the second press, so the press is replayed here to
        // show the pressed look and emit mouseDown.
        pressHandling(1, 0, pos);
        if (!alive)
            return;
        m_lastMouseButton = -1;
    } else {
        emit mouseDown(m_lastMouseButton, 0, float(pos.x()), float(pos.y()));
    }
    // The sequence is press, release, double-click, release. The first release has already
    // clicked, so the second one is told not to.
    m_suppressClick = true;
    e->accept();
}

void mgButton::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    // Hovering means over the button's shape, so the state can change while the pointer is still
    // inside the widget's rectangle.
    const bool inside = rect().contains(p) && shapeContains(p);
    const int buttons = eventButtons(e->buttons());
    const QPointer<mgButton> alive(this);
    if (!m_hovering && inside)
        hoverEntry(buttons);
    else if (m_hovering && !inside)
        hoverEnd();
    // The hover signals above may delete the button, so this is checked before mouseMove is sent.
    if (!alive)
        return;
    emit mouseMove(buttons, eventShift(e->modifiers()), float(e->position().x()), float(e->position().y()));
}

void mgButton::leaveEvent(QEvent *e)
{
    // Once the pointer has left the widget no further moves arrive unless a button is held, so the
    // hover state has to end here.
    if (m_hovering)
        hoverEnd();
    QWidget::leaveEvent(e);
}

void mgButton::hoverEntry(int button)
{
    m_stateFlags |= PointerOver;
    const QPointer<mgButton> alive(this);
    emit mouseOnButton(true);
    if (!alive)
        return;
    m_hovering = true;
    m_drawingDelayed = false;
    // Coming back with the left button still held restores the pressed look that hoverEnd took
    // away.
    if (button & 1)
        m_heldDown = true;
    redrawButton();
}

void mgButton::hoverEnd()
{
    // A press that leaves keeps ButtonDown; the pressed look returns with the pointer.
    m_stateFlags &= ~PointerOver;
    m_hovering = false;
    m_drawingDelayed = false;
    const QPointer<mgButton> alive(this);
    emit mouseOnButton(false);
    if (!alive)
        return;
    m_heldDown = false;
    redrawButton();
}

void mgButton::performClick()
{
    // Only the left button clicks. The keyboard and access key paths set m_lastMouseButton to 1
    // before they call this.
    if (m_lastMouseButton != 1)
        return;
    if (m_mode > CommandMode) {
        // A selected option button cannot be switched off by clicking it again, and it sends no
        // clicked() either.
        if (m_mode == OptionMode && m_value)
            return;
        const QPointer<mgButton> alive(this);
        // The value changes first, so a clicked() handler already reads the new state. For an
        // option button this also switches the other members off.
        setValue(!m_value);
        if (!alive)
            return;
    }
    emit clicked();
}

void mgButton::keyPressEvent(QKeyEvent *e)
{
    int code = eventKeyCode(e);
    const int shift = eventShift(e->modifiers());
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_mode == CommandMode && e->modifiers() == Qt::NoModifier) {
        // The focused command button is the one Enter presses, each time: two quick presses of Return reach the
        // program marked as a repeat (the window system cannot tell them from a held key), and a Return typed
        // ahead onto the button must press it as one typed slowly does.
        accessKeyPress(13);
        e->accept();
        return;
    }
    if (isArrow(code)) {
        code = 0;
        // Arrow keys are passed to the container. The event is queued, and Qt deletes it after
        // delivery. With code set to 0 the host gets no keyDown for them.
        if (m_container)
            QCoreApplication::postEvent(m_container, new QKeyEvent(QEvent::KeyPress, e->key(), e->modifiers()));
    }
    // A held Space repeats its key press; the ButtonDown test lets only the first one through.
    // PointerOver is set just for this redraw and is taken back if the pointer is elsewhere.
    if (code == 32 && !(m_stateFlags & ButtonDown)) {
        m_stateFlags |= PointerOver;
        m_heldDown = true;
        m_stateFlags |= ButtonDown;
        redrawButton();
        if (!m_hovering)
            m_stateFlags &= ~PointerOver;
    }
    const QPointer<mgButton> alive(this);
    if (code != 0)
        emit keyDown(code, shift);
    if (!alive) {
        e->accept();
        return;
    }
    // Only characters below 256 are passed on, and none typed with Ctrl or Alt.
    if (!e->text().isEmpty() && e->text()[0].unicode() < 256 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        emit keyPress(e->text()[0].unicode());
    // The key is looked up again because code was set to 0 for arrows. Accepting them keeps the
    // window from receiving the same key a second time.
    if (e->key() == Qt::Key_Space || isArrow(eventKeyCode(e)))
        e->accept();
    else
        e->ignore();   // let the window see keys the button does not use
}

void mgButton::keyReleaseEvent(QKeyEvent *e)
{
    // A held key sends releases between its repeats; without this test holding Space would click
    // over and over.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    int code = eventKeyCode(e);
    const int shift = eventShift(e->modifiers());
    // Enter has already done its work on the press, so its release is left to the parent.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->ignore();
        return;
    }
    m_heldDown = false;
    e->accept();
    const QPointer<mgButton> alive(this);   // a host's handler may delete the button
    if (code == 32) {
        // Space clicks only if its press was seen here. A release that arrives after the focus
        // came over from another widget does nothing.
        if (m_stateFlags & ButtonDown) {
            m_lastMouseButton = 1;
            m_stateFlags &= ~ButtonDown;
            if (m_mode == CommandMode)
                redrawButton();
            else {
                // For check and option buttons keyUp is sent before the click; for command buttons
                // it follows at the end. Setting code to 0 prevents a second one.
                emit keyUp(code, shift);
                code = 0;
                if (!alive)
                    return;
            }
            performClick();
            if (!alive)
                return;
        }
    } else if (isArrow(code)) {
        code = 0;
        // Releasing an arrow key on an option button that is off selects it, so moving the focus
        // through a group by arrows moves the selection along.
        if (m_mode == OptionMode && !m_value) {
            m_lastMouseButton = 1;
            performClick();
        }
    } else if (code == 16) {
        code = 0;
    }
    if (code != 0)
        emit keyUp(code, shift);
    e->accept();
}

void mgButton::triggerAccessKey()
{
    if (!isEnabled())
        return;
    QWidget *before = QApplication::focusWidget();
    // The former focus is kept only if it lies in the same window and is not this button. It is
    // meant for handlers running during the click and is cleared afterwards.
    m_focusBeforeAccessKey = before != this && before && window()->isAncestorOf(before) ? before : nullptr;
    // The focus moves before the click, so the field being edited gets its focus-out first. On an
    // option button this may already select it, in which case the click below finds it on and does
    // nothing.
    setFocus(Qt::ShortcutFocusReason);
    const QPointer<mgButton> alive(this);   // a host's handler may delete the button
    accessKeyPress(m_accessKeys.isEmpty() ? 0 : m_accessKeys[0].toUpper().unicode());
    if (alive)
        m_focusBeforeAccessKey = nullptr;
}

void mgButton::accessKeyPress(int keyAscii)
{
    // Enter and Escape work on command buttons alone; check and option buttons answer to their own
    // access key.
    if ((keyAscii == 13 || keyAscii == 27) && m_mode > CommandMode)
        return;
    if (keyAscii != 13 && keyAscii != 27 && !(m_stateFlags & ShowsDefault))
        redrawButton();
    // Makes the key count as a left click, which performClick asks for.
    m_lastMouseButton = 1;
    performClick();
}

void mgButton::focusInEvent(QFocusEvent *e)
{
    updateDisplayAsDefault();
    // When the focus enters a group in which nothing is selected, the button that receives it is
    // selected. If another member is on, the focus alone changes nothing.
    if (m_mode == OptionMode && !m_value) {
        bool any = false;
        updateOptionGroup(2, &any);
        if (!any) {
            m_lastMouseButton = 1;
            performClick();
        }
    }
    QWidget::focusInEvent(e);
}

void mgButton::focusOutEvent(QFocusEvent *e)
{
    updateDisplayAsDefault();
    QWidget::focusOutEvent(e);
}

void mgButton::updateDisplayAsDefault()
{
    // The button shows the default look while it has the focus, and a window's default button
    // shows it while no other command button has the focus.
    bool show = hasFocus();
    // The default button gives up its look only to another command button in the same window. With
    // the focus in a text field, or in another window, it keeps the look.
    if (!show && m_isDefault && m_mode == CommandMode && isEnabled()) {
        auto *f = qobject_cast<mgButton *>(QApplication::focusWidget());
        show = !(f && f != this && f->m_mode == CommandMode && f->window() == window());
    }
    // This runs on every focus change in the application, so it stops here unless the look really
    // changes.
    if (show == m_ambientDisplayAsDefault)
        return;
    m_ambientDisplayAsDefault = show;
    ambientChanged("DisplayAsDefault");
}

void mgButton::ambientChanged(const QString &name)
{
    if (name.compare("DisplayAsDefault", Qt::CaseInsensitive) == 0) {
        // The look needs the focus mark to be switched on, except in design mode, where it appears
        // regardless.
        if (m_ambientDisplayAsDefault && (m_showFocusRect || m_designMode))
            m_stateFlags |= ShowsDefault;
        else
            m_stateFlags &= ~ShowsDefault;
        const bool designHover = m_designMode && (m_buttonShape == 7 || m_buttonShape == 8);
        // In design mode a custom shape uses its hover picture to show that it is the default.
        // m_hovering is borrowed for this one redraw and then reset.
        if (designHover)
            m_hovering = m_stateFlags & ShowsDefault;
        redrawButton();
        if (designHover)
            m_hovering = false;
    } else if (name.compare("BackColor", Qt::CaseInsensitive) == 0) {
        m_containerBackColor = ambientBackOf(m_container);
        // The container's colour is always updated, but a redraw follows only for shapes above 3
        // and for style 5.
        if (m_buttonShape > 3 || m_buttonStyle == 5)
            redrawButton();
    }
}

bool mgButton::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::Shortcut: {
        auto *se = static_cast<QShortcutEvent *>(e);
        const int id = se->shortcutId();
        // An id of 0 means that a shortcut is not held, so it is excluded before comparing.
        if (id && (id == m_returnId || id == m_enterId))
            accessKeyPress(13);
        else if (id && id == m_escapeId)
            accessKeyPress(27);
        else if (id && id == m_mnemonicId)
            triggerAccessKey();
        return true;
    }
    case QEvent::ShortcutOverride: {
        // A focused command button takes Enter itself rather than the window's default button.
        auto *ke = static_cast<QKeyEvent *>(e);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && m_mode == CommandMode
            && ke->modifiers() == Qt::NoModifier) {
            // Accepting here makes Qt deliver the key as an ordinary press, which keyPressEvent
            // turns into a click. Otherwise the shortcut of the window's default button would take
            // it.
            e->accept();
            return true;
        }
        break;
    }
    case QEvent::ParentAboutToChange:
        // At this moment m_container is still the old parent, so the old group can be left. After
        // the change there would be no way back to it.
        if (m_mode == OptionMode && m_container)
            leaveGroupOf(m_container);
        break;
    case QEvent::ParentChange:
        m_container = parentWidget();
        // The button joins the new container's group. If it is on, the members already there are
        // switched off.
        if (m_mode == OptionMode && m_container)
            updateOptionGroup(1);
        ambientChanged("BackColor");
        break;
    default:
        break;
    }
    return QWidget::event(e);
}

void mgButton::changeEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::EnabledChange:
        if (m_loading)
            break;
        // A disabled widget gets no more mouse events, so the hover state would otherwise stay on.
        if (!isEnabled() && m_hovering)
            hoverEnd();
        // For a command button of style 3 with a shape below 4 the region is rebuilt when the
        // enabled state changes, then laid out, and drawn once at the end.
        if (m_buttonStyle == 3 && m_mode == CommandMode && m_buttonShape < 4) {
            delayDrawing(true);
            buildButtonRegion();
            layoutCaptionAndPicture(false);
            delayDrawing(false);
        } else {
            redrawButton();
        }
        // A disabled default button must not keep the default look, so it is worked out again.
        updateDisplayAsDefault();
        report("Enabled");
        break;
    case QEvent::FontChange:
        // Done even while loading, because the layout at the end of readProperties needs the new
        // font; the rest is left out until then.
        refreshDrawingCache("Font");
        if (m_loading)
            break;
        layoutCaptionAndPicture(false);
        redrawButton();
        updateGeometry();
        report("Font");
        break;
    case QEvent::PaletteChange:
        ambientChanged("BackColor");
        break;
    default:
        break;
    }
    QWidget::changeEvent(e);
}

void mgButton::showEvent(QShowEvent *e)
{
    if (m_designMode && m_showFocusRect && m_ambientDisplayAsDefault) {
        m_stateFlags |= ShowsDefault;
        redrawButton();
    }
    QWidget::showEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop: the button passes the notifications on.

class mgButtonMimeData : public QMimeData {
public:
    explicit mgButtonMimeData(mgButton *b) : m_button(b) {}
protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        // Called when a target asks for a format. The host gets the chance to fill it in at that
        // moment, and the base class then returns what is stored.
        if (m_button)
            emit m_button->oleSetData(this, format);
        return QMimeData::retrieveData(format, type);
    }
private:
    // The data belongs to the drag and may outlive the button, so a guarded pointer is used, which
    // turns null when the button is deleted.
    QPointer<mgButton> m_button;
};

namespace {
int effectOf(Qt::DropActions a)
{
    // The bits add up, so copy and move together give 3, and a refused drop gives 0.
    return (a & Qt::CopyAction ? 1 : 0) | (a & Qt::MoveAction ? 2 : 0) | (a & Qt::LinkAction ? 4 : 0);
}
} // namespace

// Takes over `data`: its formats are copied into the new object and it is then deleted, so the
// caller must not use it afterwards.
Qt::DropAction mgButton::startDrag(QMimeData *data, Qt::DropActions allowed)
{
    auto *mime = new mgButtonMimeData(this);
    if (data) {
        for (const QString &f : data->formats())
            mime->setData(f, data->data(f));
        delete data;
    }
    // Sent before the drag begins, so the host can still add formats to the data.
    emit oleStartDrag(mime, effectOf(allowed));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction a) { emit oleGiveFeedback(effectOf(a), true); });
    // Blocks until the drop or its cancelling, while events go on being handled. The mime data
    // belongs to the drag from here on.
    const Qt::DropAction result = drag->exec(allowed);
    emit oleCompleteDrag(effectOf(result));
    return result;
}

void mgButton::dragEnterEvent(QDragEnterEvent *e)
{
    emit oleDragOver(e->mimeData(), effectOf(e->possibleActions()), eventButtons(e->buttons()), eventShift(e->modifiers()),
                     float(e->position().x()), float(e->position().y()), 0);
    // Without accepting the enter event Qt would send neither moves nor the drop to this widget.
    e->acceptProposedAction();
}

void mgButton::dragMoveEvent(QDragMoveEvent *e)
{
    // The last number tells the host the stage: 0 on entering and 2 while moving over the button.
    emit oleDragOver(e->mimeData(), effectOf(e->possibleActions()), eventButtons(e->buttons()), eventShift(e->modifiers()),
                     float(e->position().x()), float(e->position().y()), 2);
    e->acceptProposedAction();
}

void mgButton::dropEvent(QDropEvent *e)
{
    // The host does the real work in its handler; the event is accepted with the proposed action
    // whatever the handler does.
    emit oleDragDrop(e->mimeData(), effectOf(e->possibleActions()), eventButtons(e->buttons()), eventShift(e->modifiers()),
                     float(e->position().x()), float(e->position().y()));
    e->acceptProposedAction();
}
