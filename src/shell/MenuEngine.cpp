/*
 * Takes over sizing and painting of the popups under a window's menu bar. Each hooked popup is
 * prepared when it is about to show: captions are parsed and measured into records in m_state, and
 * row heights go into m_sizes. The toolkit then asks the style for item sizes, which come back out
 * of m_sizes through itemSize, and paint events are caught by the event filter and drawn from the
 * same records. m_state works like a cursor: a record is chosen first, and the reads and writes
 * that follow apply to it, so the choice must come before them. Painting depends on a preparation
 * having run.
 */
#include "MenuEngine.h"
#include "MenuCaption.h"
#include "SystemColors.h"
#include "WindowsFontMap.h"
#include "modDrawing.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <cmath>

using namespace MenuCaption;
using namespace modDrawing;
using SC = SystemColors::Index;

namespace {

// Tells the toolkit the engine's sizes and leaves no margins, so rows start at the popup's edge.
class MenuStyle : public QProxyStyle {
public:
    explicit MenuStyle(MenuEngine *engine) : QProxyStyle(), m_engine(engine) {}
    int pixelMetric(PixelMetric m, const QStyleOption *opt, const QWidget *w) const override
    {
        switch (m) {
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuPanelWidth:
        case PM_MenuDesktopFrameWidth:
            // Other widgets may be drawn through this style too, so the zero is given to menus
            // alone and the rest keep the base style's metrics.
            if (qobject_cast<const QMenu *>(w))
                return 0;
            break;
        default:
            break;
        }
        return QProxyStyle::pixelMetric(m, opt, w);
    }
    QSize sizeFromContents(ContentsType t, const QStyleOption *opt, const QSize &sz, const QWidget *w) const override
    {
        if (auto *menu = qobject_cast<const QMenu *>(w)) {
            // The toolkit's own content size is ignored here; the row gets exactly what
            // PrepareMenuPopup worked out for it.
            if (t == CT_MenuItem)
                if (auto *mi = qstyleoption_cast<const QStyleOptionMenuItem *>(opt))
                    return m_engine->itemSize(menu, mi);
            // Returning the size untouched keeps the base style from adding a frame around the
            // popup, which would make it larger than its panel.
            if (t == CT_Menu)
                return sz;
        }
        return QProxyStyle::sizeFromContents(t, opt, sz, w);
    }

private:
    // Not owned. The style is a child of the engine, so this pointer stays valid for as long as
    // the style exists.
    MenuEngine *m_engine;
};

// Records are keyed by the object's address as a number, so a key means something only while that
// action or menu is alive.
clsMyMenu::Handle idOf(const QAction *a) { return clsMyMenu::Handle(a); }
clsMyMenu::Handle idOf(const QMenu *m) { return clsMyMenu::Handle(m); }

// Width and height of a caption drawn on one line ("&" marks dropped).
QSize measure(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(withoutMnemonic(text)), fm.height());
}

} // namespace

// The window becomes the parent, so the engine is destroyed with it.
MenuEngine::MenuEngine(QMainWindow *window, const QList<QPixmap> &images) : QObject(window), m_window(window)
{
    // This name is how of() finds the engine again, and so how a second install is recognised;
    // changing it here alone would break both.
    setObjectName(QStringLiteral("MenuEngine"));
    m_style = new MenuStyle(this);
    // QWidget::setStyle does not take ownership, so the engine must own the style that all hooked
    // menus share.
    m_style->setParent(this);
    m_state.SetImageViewer(images);
    m_state.MainMenuID = clsMyMenu::Handle(window->menuBar());
    m_state.ParentForm = clsMyMenu::Handle(window);
}

MenuEngine *MenuEngine::of(const QWidget *window)
{
    // Only direct children are searched, so an engine belonging to a window nested inside this one
    // is not mistaken for its own.
    return window ? window->findChild<MenuEngine *>(QStringLiteral("MenuEngine"), Qt::FindDirectChildrenOnly) : nullptr;
}

MenuEngine *MenuEngine::InstallOwnerDrawMenus(QMainWindow *window, const QList<QPixmap> &images)
{
    if (!window)
        return nullptr;
    if (MenuEngine *e = of(window))
        return e;
    auto *e = new MenuEngine(window, images);
    // The search is recursive, so submenus parented below the bar's menus are found as well. Menus
    // created after this call are not hooked by it.
    const auto menus = window->menuBar()->findChildren<QMenu *>();
    for (QMenu *m : menus)
        e->hook(m);
    return e;
}

void MenuEngine::hook(QMenu *menu)
{
    menu->setStyle(m_style);
    menu->setFont(menuFont(0));
    menu->installEventFilter(this);
    // Passing the engine as context object ends the connection when the engine goes, so the
    // captured pointer is not used after that.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { PrepareMenuPopup(menu); });
}

// The result is the lookup key for row heights, so it must equal the text the style receives in
// itemSize. "Open" with Ctrl+O gives "Open", a Tab, "Ctrl+O"; a text that already holds a Tab is
// left alone.
QString MenuEngine::optionText(const QAction *a)
{
    // As the toolkit hands an item's text to its style: the shortcut behind a Tab.
    QString t = a->text();
    if (!t.contains(QLatin1Char('\t')) && !a->shortcut().isEmpty())
        t += QLatin1Char('\t') + a->shortcut().toString(QKeySequence::NativeText);
    return t;
}

void MenuEngine::invalidate(QMenu *menu)
{
    // QMenu answers a style change by marking its item layout as outdated, so the next size
    // request asks the style again instead of using the earlier sizes.
    QEvent e(QEvent::StyleChange);
    QApplication::sendEvent(menu, &e);
}

// Walks the visible items once, collecting the widest caption in panel[0], the total height in
// panel[1] and the widest shortcut in panel[9], while panel[10] is scratch space. Items whose
// caption is unchanged reuse their stored measurements. After the loop the columns are added up, a
// side bar is built if needed, and the toolkit is made to lay the popup out with the new sizes.
void MenuEngine::PrepareMenuPopup(QMenu *menu)
{
    if (!menu || m_state.GetSetMDIchildSysMenu(idOf(menu), false))
        return;
    clsMyMenu &owner = m_state;
    const QFont own = m_window ? m_window->font() : QApplication::font();
    clsMyMenu::PanelArray panel{};
    bool hasPictures = false;
    clsMyMenu::Handle sideBarItemID = 0, lastId = 0;
    QString sideBarCaption;
    MenuSizes sizes;

    const auto actions = menu->actions();
    int count = 0;
    for (QAction *a : actions) {
        if (!a->isVisible())
            continue;   // a hidden item is not part of the popup
        ++count;
        const clsMyMenu::Handle id = idOf(a);
        lastId = id;
        const bool isNew = owner.SetMenuID(id, idOf(menu), false, true);
        QString caption = optionText(a);
        // An item that carries no text falls back on the caption its record already holds.
        if (caption.isEmpty() && !a->isSeparator())
            caption = owner.OriginalCaption();
        if (isSideBarCaption(caption))
            sideBarCaption = caption;

        // An unchanged caption is not parsed again. Its stored width is a packed pair, caption in
        // the low word and shortcut in the high word: 80 and 40 raise panel[0] to at least 80 and
        // panel[9] to at least 40.
        if (!isNew && caption == owner.OriginalCaption()) {
            panel[1] += owner.ItemHeight();
            panel[10] = owner.ItemWidth();
            panel[0] = std::max(panel[0], int32_t(LoWordOf(panel[10])));
            panel[9] = std::max(panel[9], int32_t(HiWordOf(panel[10])));
            panel[4] = owner.SideBarWidth();
            if (owner.Icon() != 0)
                hasPictures = true;
            // Keyed by the toolkit's text and not by the caption variable, because that may have
            // been replaced by the record's caption, which itemSize would not be asked for.
            sizes.heights.insert(optionText(a), owner.ItemHeight());
            continue;
        }

        // Set by the first new or changed item met once the side bar caption is known, which can
        // be the side bar item itself. Zero after the loop means that no such item was found.
        if (!sideBarCaption.isEmpty() && sideBarItemID == 0)
            sideBarItemID = id;
        owner.setOriginalCaption(caption);
        owner.setStatus(0);
        if (isSideBarCaption(caption)) {
            owner.setStatus(owner.Status() | clsMyMenu::StatusSideBar);
            // The side bar item takes no row: it adds nothing to the popup's height, and its zero
            // height makes itemSize return an empty size.
            owner.setItemHeight(0);
            owner.setItemWidth(0);
            owner.setIcon(0);
            sizes.heights.insert(optionText(a), 0);
            continue;
        }
        Parsed parsed = ParseItemCaption(caption, owner.TotalIcons());
        QString text = parsed.caption;
        QString shortcut = parsed.shortcut;
        // An item counts as a separator when its parsed caption is empty, when it starts with "-",
        // or when the toolkit itself marks it as one.
        const bool separator = text.isEmpty() || text.startsWith(QLatin1Char('-')) || a->isSeparator();
        int picture = separator ? 0 : parsed.picture;
        bool titled = false;
        // A dash followed by text is a separator with a title: "-Recent" becomes "Recent". Any
        // shortcut part joins the title, so it does not widen the shortcut column.
        if (separator && text.size() > 1 && text.startsWith(QLatin1Char('-'))) {
            text = text.mid(1) + QStringLiteral("  ") + shortcut;
            titled = true;
            shortcut.clear();
        } else if (separator) {
            text.clear();   // a plain separator has no text (the system's separators come without one)
        }
        owner.setCaption(trimSpaces(text + QLatin1Char(' ') + shortcut));
        owner.setIcon(picture);
        owner.setStatus(owner.Status() | (parsed.pictureMode == 1 ? clsMyMenu::StatusPictureYes : 0) |
                        (parsed.pictureMode == 2 ? clsMyMenu::StatusPictureNo : 0) |
                        (separator ? clsMyMenu::StatusSeparator : 0));
        if (picture)
            hasPictures = true;

        // Titles are painted with menuFont(1), so they must be measured with it too.
        const QSize m = measure(menuFont(titled ? 1 : 0), text);
        panel[0] = std::max(panel[0], int32_t(m.width()));
        panel[10] = m.width();
        int height;
        // A plain separator is 5 pixels high. Other rows get 6 pixels beyond the font height,
        // since text is placed 3 pixels below the row's top: a font height of 15 gives 21.
        // Untitled rows never fall below 16.
        if (separator && !titled)
            height = 5;
        else
            height = (titled ? m.height() : std::max(10, m.height())) + 6;
        owner.setItemHeight(height);
        panel[1] += height;
        if (!shortcut.isEmpty()) {
            // One-based position of the blank between caption and shortcut in the stored text.
            // "Save" with "Ctrl+S" is stored as "Save Ctrl+S" with position 5, where paintItem
            // splits it again. Zero means there is no shortcut.
            owner.setHotKeyPos(int(text.size()) + 1);
            const int k = QFontMetrics(own).horizontalAdvance(trimSpaces(shortcut));
            panel[9] = std::max(panel[9], int32_t(k));
            owner.setItemWidth(PackWords(m.width(), k));
        } else {
            owner.setHotKeyPos(0);
            owner.setItemWidth(PackWords(m.width(), 0));
        }
        sizes.heights.insert(optionText(a), height);
    }

    if (count > 0) {
        // A popup that changed height rebuilds its side bar for the new height.
        if (sideBarItemID == 0 && !sideBarCaption.isEmpty() && owner.PanelHeight() != panel[1] && owner.SideBarItem() != 0)
            sideBarItemID = lastId;
        // The icon column is 23 pixels with pictures and 5 without. With a caption width of 80, a
        // shortcut width of 40, pictures and panel[4] at 0, panel[2] is 92 and panel[0] is 92 + 40
        // + 23 = 155. This has to happen before BuildSideBar, which reuses panel[9] and panel[10]
        // for other values.
        panel[3] = 18 * (hasPictures ? 1 : 0) + 5;
        panel[2] = panel[0] + 12;
        panel[0] = panel[2] + panel[9] + panel[3] + panel[4];
        QString sideText = sideBarCaption;
        if (sideBarItemID != 0) {
            owner.SetMenuID(sideBarItemID, idOf(menu), false, false);
            BuildSideBar(sideBarCaption, panel, sideText);
        }
        owner.UpdatePanelID(panel, sideText, sideBarItemID == 0);
        // The popup is the panel plus the room the system menus keep at their edges (16 pixels).
        sizes.width = owner.PanelWidth() + 16;
    }
    // Must be stored before the size hint is requested, because the hint is computed through
    // itemSize. The fresh entry has adjust 0, so the first hint shows the toolkit's addition in
    // full.
    m_sizes.insert(menu, sizes);
    // Let the toolkit lay the popup out anew, then take off whatever it adds by itself (the room
    // it keeps for shortcuts), so the popup is exactly as wide as the panel.
    invalidate(menu);
    const int got = menu->sizeHint().width();
    if (got != sizes.width && sizes.width > 0) {
        // If the rows should be 171 wide and the hint says 183, adjust becomes 12. Rows are then
        // reported as 159, and the toolkit's 12 bring the popup back to 171.
        m_sizes[menu].adjust = got - sizes.width;
        invalidate(menu);
    }
}

QSize MenuEngine::itemSize(const QMenu *menu, const QStyleOptionMenuItem *opt) const
{
    auto it = m_sizes.constFind(menu);
    if (it == m_sizes.constEnd())
        return QSize(100, 20);
    // A popup not yet prepared gets a placeholder size above. Here -1 stands for a text without a
    // stored height, which gets a 20 pixel row, while a stored 0 gives an empty size.
    const int h = it->heights.value(opt->text, -1);
    if (h <= 0)
        return h == 0 ? QSize(0, 0) : QSize(it->width - it->adjust, 20);
    return QSize(std::max(1, it->width - it->adjust), h);
}

// Fills the side bar slots of the panel: 4 width, 6 back colour, 9 kind flags, 10 font or picture
// key. Slots 5 and 7 depend on the kind: for text, its packed height and length and its colour;
// for a picture, its packed offset and size. A zero in slot 10 means there is nothing to show. The
// popup height in panel[1] must be final, because text and picture are fitted to it.
void MenuEngine::BuildSideBar(const QString &caption, clsMyMenu::PanelArray &panel, QString &sideText)
{
    const SideBar s = parseSideBar(caption);
    panel[10] = 0;
    panel[4] = s.width;
    int kind = 0;
    QPixmap picture;
    if (s.isText) {
        kind = clsMyMenu::KindText;
        panel[9] = 0;
        QFont f(WindowsFontMap::family(s.face));
        f.setBold(s.bold);
        f.setItalic(s.italic);
        f.setUnderline(s.underline);
        // Tries smaller sizes until the text fits. The text runs vertically, so its length is held
        // against the popup's height and its height against the strip's width. Sizes are turned
        // from points into pixels at 96 per inch: 12 becomes 16. If nothing down to 4 fits,
        // panel[10] stays 0.
        for (int size = s.size; size >= 4; --size) {
            f.setPixelSize(int(std::lround(20.0 * size / 15.0)));
            const QFontMetrics fm(f);
            const int w = fm.horizontalAdvance(s.text), h = fm.height();
            if (w <= panel[1] && h <= panel[4]) {
                panel[10] = int32_t(m_state.storeSideBarFont(f));
                panel[8] = w;
                panel[5] = h;
                break;
            }
        }
    } else {
        // A picture: a picture-holding control of the window, found by its name.
        kind = clsMyMenu::KindPicture;
        QLabel *holder = m_window ? m_window->findChild<QLabel *>(s.source) : nullptr;
        if (holder && !holder->pixmap().isNull()) {
            picture = holder->pixmap();
            m_pictures.insert(quintptr(picture.cacheKey() & 0x7FFFFFFF), picture);
            panel[10] = int32_t(picture.cacheKey() & 0x7FFFFFFF);
            panel[9] = clsMyMenu::KindBitmap;
        }
    }
    // No font size fitted, or no picture was found. The strip's width is cleared, and paintMenu
    // draws no side bar.
    if (panel[10] == 0) {
        panel[4] = 0;
        sideText.clear();
        return;
    }
    long long back = s.backColor;
    // A back colour of -2 takes the picture's top left pixel, packed with red in the lowest byte,
    // so pure blue gives 16711680. Any negative value still left falls back to the menu colour.
    if (back == -2 && !picture.isNull()) {
        const QRgb p = picture.toImage().pixel(0, 0);
        back = qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
    }
    if (back < 0)
        back = SystemColors::toValue(sysColour(SC::Menu));
    panel[6] = int32_t(back);
    if (s.isText) {
        if (s.gradient)
            panel[9] |= clsMyMenu::KindGradient;
        panel[7] = int32_t(s.foreColor);
        panel[5] = PackWords(panel[5], panel[8]);
        sideText = s.text;
    } else {
        double width = picture.width(), height = picture.height();
        const double rw = width / panel[4], rh = height / std::max(1, panel[1]);
        // A picture is only ever shrunk, by whichever direction exceeds its room more. An 80 by
        // 100 picture on a strip 40 wide and 200 high has ratios 2 and 0.5, so it is halved to 40
        // by 50 and placed at offset 0, 75.
        if (rw > 1 || rh > 1) {
            const double f = rh >= rw ? double(panel[1]) / height : double(panel[4]) / width;
            width = std::nearbyint(width * f);
            height = std::nearbyint(height * f);
        }
        panel[7] = PackWords(int(width), int(height));
        panel[5] = PackWords((panel[4] - int(width)) / 2, (panel[1] - int(height)) / 2);
        sideText.clear();
    }
    panel[9] |= kind;
    panel[0] += panel[4];
}

bool MenuEngine::select(QAction *action, QMenu *menu) { return m_state.SetMenuID(idOf(action), idOf(menu), false, false); }

bool MenuEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // Only a prepared popup is painted here. Returning true keeps QMenu's own painting from
        // running over the result.
        if (auto *menu = qobject_cast<QMenu *>(watched); menu && m_sizes.contains(menu)) {
            QPainter p(menu);
            paintMenu(menu, p, static_cast<QPaintEvent *>(event)->rect());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void MenuEngine::paintMenu(QMenu *menu, QPainter &p, const QRect &clip)
{
    // The drawing helpers take their painter from this shared pointer, as paintItem does through
    // MenuDC. It points at a painter local to the caller, so both ways out of this method reset it
    // to null.
    SetMenuDC(&p);
    p.setClipRect(clip);
    p.fillRect(menu->rect(), sysColour(SC::Menu));
    // The popup's panel, read through any of its items.
    clsMyMenu::PanelArray pi{};
    QString sideText;
    bool havePanel = false;
    for (QAction *a : menu->actions())
        if (a->isVisible() && select(a, menu)) {
            m_state.GetPanelInformation(pi, sideText);
            havePanel = true;
            break;
        }
    if (!havePanel) {
        SetMenuDC(nullptr);
        return;
    }
    if (pi[10] != 0 && pi[4] > 0)
        paintSideBar(p, pi, sideText);
    for (QAction *a : menu->actions()) {
        if (!a->isVisible())
            continue;
        const QRect rc = menu->actionGeometry(a);
        // The selection has to come last before paintItem, which reads status, caption and icon
        // from whichever record is current. Rows outside the clip are skipped before that.
        if (rc.isEmpty() || !rc.intersects(clip) || !select(a, menu))
            continue;
        if (m_state.Status() & clsMyMenu::StatusSideBar)
            continue;
        paintItem(menu, a, rc, pi);
    }
    SetMenuDC(nullptr);
}

void MenuEngine::paintSideBar(QPainter &p, const clsMyMenu::PanelArray &pi, const QString &sideText)
{
    const int width = pi[4], height = pi[1];
    p.fillRect(QRect(0, 0, width, height), colour(uint32_t(pi[6])));
    // These two words are the text's height and length only for a text side bar; the picture
    // branch below reads the same slot as an offset.
    const int textHeight = LoWordOf(pi[5]), textLength = HiWordOf(pi[5]);
    if (pi[9] & clsMyMenu::KindPicture) {
        const QPixmap pic = m_pictures.value(quintptr(pi[10]));
        const QRect r(LoWordOf(pi[5]), HiWordOf(pi[5]), LoWordOf(pi[7]), HiWordOf(pi[7]));
        p.drawPixmap(r, pic);
        return;
    }
    if (pi[9] & clsMyMenu::KindGradient)
        DrawSideBarGradient(uint32_t(pi[6]), Rect{0, 0, width, height});
    const QFont f = m_state.sideBarFont(quintptr(pi[10]));
    const int left = (width - textHeight) / 2;
    // The origin is the lower end of the text, because the turn by -90 degrees makes it run
    // upwards. With a strip 30 by 200 and text 120 long and 20 high, the origin is 5, 160 and the
    // text reaches up to 40.
    const int top = textLength + (height - textLength) / 2;
    p.save();
    p.setFont(f);
    p.setPen(colour(uint32_t(pi[7])));
    p.translate(left, top);
    p.rotate(-90);
    p.drawText(QRect(0, 0, textLength + 4, textHeight), Qt::TextSingleLine | Qt::TextDontClip | Qt::AlignLeft | Qt::AlignTop,
               sideText);
    // Undoes the rotation and shift, without which the rows painted afterwards would be turned as
    // well.
    p.restore();
}

void MenuEngine::paintItem(QMenu *menu, QAction *a, const QRect &rect, const clsMyMenu::PanelArray &pi)
{
    QPainter &p = *MenuDC();
    // QRect's right and bottom are the last pixels inside, while Rect holds the edges just past
    // them, hence the added 1.
    const Rect rc{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
    const int status = m_state.Status();
    const bool separator = (status & clsMyMenu::StatusSeparator) != 0;
    const bool disabled = !a->isEnabled();
    const bool checked = a->isCheckable() && a->isChecked();
    const bool selected = menu->activeAction() == a;
    // Left edges of the columns: with panel values of 23 for icons and 40 for the side bar, the
    // side bar ends at 43 and the text starts at 28 + 43 = 71.
    const int iconColumn = pi[3] ? pi[3] + 5 : 0;
    const int sideBarRight = pi[4] ? pi[4] + 3 : 0;
    const int textLeft = iconColumn + sideBarRight;

    QColor fill = sysColour(SC::Menu);
    uint32_t textColour = SystemColors::systemValue(SC::MenuText);
    if (selected && !disabled && !separator) {
        fill = sysColour(SC::Highlight);
        textColour = SystemColors::systemValue(SC::HighlightText);
    } else if (disabled || separator) {
        textColour = SystemColors::systemValue(SC::HighlightText);
    }
    const QColor checkBrush = disabled ? sysColour(SC::Menu) : sysColour(SC::Light3D);
    p.setPen(QPen(fill, 1));
    p.setBrush(fill);
    QString text = m_state.Caption();
    const QFont font = menuFont(0);

    if (!separator) {
        const bool hasPicture = m_state.ImageViewer() && m_state.Icon() > 0;
        // With a picture the row's fill starts just before the text, so the highlight leaves the
        // icon column alone; without one it starts right after the side bar.
        DrawRect(rc.Left + (hasPicture ? textLeft - 2 : sideBarRight), rc.Top, rc.Right, rc.Bottom);
        QString shortcut;
        if (m_state.HotKeyPos() != 0) {
            // Splits the stored text again: "Save Ctrl+S" with position 5 gives " Ctrl+S" as
            // shortcut and "Save " as caption, the blank being kept in both.
            shortcut = text.mid(m_state.HotKeyPos() - 1);
            const int at = int(text.indexOf(shortcut));
            text = text.left(at + 1);
        }
        Rect r = rc;
        DrawMenuText(rc.Left + textLeft, rc.Top + 3, r, text, shortcut, m_state.HotKeyEdge(), textColour, false, 0, font);
        // A disabled caption is drawn twice, first in the highlight text colour and then in grey
        // one pixel up and to the left, which gives it an engraved look. The grey copy must come
        // second to lie on top.
        if (disabled) {
            Rect r2{rc.Left - 1, rc.Top - 1, rc.Right - 1, rc.Bottom - 1};
            DrawMenuText(rc.Left + textLeft - 1, rc.Top + 2, r2, text, shortcut, m_state.HotKeyEdge(),
                         SystemColors::systemValue(SC::GrayText), false, 0, font);
        }
        if (checked) {
            p.setBrush(checkBrush);
            DrawRect(sideBarRight, rc.Top, textLeft - 5, rc.Bottom - 1);
            DrawItemEdge(sideBarRight - 2, rc.Top, textLeft - 3, rc.Bottom - 2, true, true);
            // A checked item with a picture shows only the filled, edged area behind the picture;
            // the tick is for items without one.
            if (!hasPicture) {
                DrawCheckMark(rc, SystemColors::systemValue(disabled ? SC::HighlightText : SC::MenuText), sideBarRight);
                if (disabled)
                    DrawCheckMark(Rect{rc.Left - 1, rc.Top - 1, rc.Right - 1, rc.Bottom - 1},
                                  SystemColors::systemValue(SC::GrayText), sideBarRight - 1);
            }
        }
        if (hasPicture) {
            std::array<int32_t, 3> data{};
            m_state.GetIconData(data, m_state.Icon());
            // A 16 by 16 square centred in the row's height: in a row of 21 it starts 2 pixels
            // below the top.
            const Rect r{sideBarRight + 4, rc.Top + (rc.Bottom - rc.Top - 16) / 2, sideBarRight + 20,
                         rc.Top + (rc.Bottom - rc.Top - 16) / 2 + 16};
            DrawMenuImage(m_state.picture(data[0]), false, r, disabled, true, data[2], 0, 0, 16, 16, -1);
            p.setBrush(fill);
            if (!disabled && !checked)
                DrawItemEdge(sideBarRight, rc.Top, textLeft - 5, rc.Bottom - 1, selected, false);
        }
    } else {
        const QString title = trimSpaces(text);
        if (!title.isEmpty()) {
            Rect r = rc;
            DrawMenuText(rc.Left, rc.Top + 3, r, text, QString(), 0, SystemColors::systemValue(SC::Highlight), true,
                         sideBarRight, menuFont(1));
            // The separator line is drawn in two pieces at mid height, each stopping 4 pixels
            // short of the title. The title's extent is read from r after DrawMenuText, so the
            // text has to be drawn first.
            if (!checked) {
                const int m = rc.Top + (rc.Bottom - rc.Top) / 2;
                DrawItemEdge(sideBarRight + 4, m, r.Left - 4, m + 1, true, false);
                DrawItemEdge(r.Right + 4, m, rc.Right - 4, m + 1, true, false);
            }
        } else if (!checked) {
            DrawItemEdge(rc.Left + sideBarRight, rc.Top + 2, rc.Right - 4 + sideBarRight, rc.Bottom - 2, true, false);
        }
    }
    p.setBrush(Qt::NoBrush);
}
