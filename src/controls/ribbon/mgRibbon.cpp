/*
 * Runs the ribbon as a single widget: host tables of tabs, groups and buttons go in, and clicks
 * come out as signals. The Add methods fill fixed-size tables, and nothing appears from them until
 * Refresh runs the layouts. Mouse events are turned into an element array and index by
 * m_els.frontAt, and the handlers then show or hide pieces of that element. Those changes gather
 * as dirty areas in m_els, which RIBBON_FLUSH hands to Qt as repaint requests and paintEvent
 * clears. The image list has to be set before buttons are added, and a theme has to be set before
 * Refresh for laid-out elements to take it.
 */
#include "mgRibbon.h"

#include "SystemColors.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

// Stands at global scope because Q_INIT_RESOURCE declares an external function and does not work
// inside a namespace.
static void initRibbonResources() { Q_INIT_RESOURCE(mgribbon_themes); }

namespace {

using E = RibbonEl;
constexpr double Twips = RibbonElements::TwipsPerPixel;

// Replaces whole CR LF pairs, so "Fees\r\nEntry" becomes "Fees Entry"; a lone CR or LF is left in
// place.
QString crlfToSpace(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return s;
}

} // namespace

// Repaints what the last change touched.
#define RIBBON_FLUSH()                                                                                 \
    do {                                                                                               \
        bool all_ = false;                                                                             \
        const QRegion dirty_ = m_els.takeDirty(all_);                                                  \
        if (all_)                                                                                      \
            update();                                                                                  \
        else if (!dirty_.isEmpty())                                                                    \
            update(dirty_);                                                                            \
    } while (0)

mgRibbon::mgRibbon(QWidget *parent) : QWidget(parent)
{
    initRibbonResources();
    // Without tracking, Qt sends move events only while a button is held, and nothing would light
    // up under a free pointer.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent must cover every pixel of
    // the area it is given.
    setAttribute(Qt::WA_OpaquePaintEvent);

    // Index 0 of each array is the template and is dereferenced unchecked, so m_els must already
    // hold it when this body runs.
    auto tmpl = [this](E a) -> RibbonElement & { return *m_els.get(a, 0); };
    auto label = [&](E a, int font, bool autoSize) -> RibbonElement & {
        RibbonElement &e = tmpl(a);
        e.kind = RibbonElement::Kind::Label;
        e.font = font;
        e.autoSize = autoSize;
        return e;
    };
    // Design geometry of the background bars; only the middle bar is stretched.
    {
        RibbonElement &b = tmpl(E::Barra2);
        b.stretch = true; b.visible = true; b.left = 0; b.top = 0; b.width = 405; b.height = 2130;
        RibbonElement &l = tmpl(E::BarraLeft);
        l.visible = true; l.left = 0; l.top = 0; l.width = 165; l.height = 2130;
        RibbonElement &r = tmpl(E::BarraRight);
        r.visible = true; r.left = 480; r.top = 0; r.width = 165; r.height = 2130;
    }
    // Stretched bodies take their height from the design.
    for (E a : {E::Tab_center, E::Tab_center_over}) { tmpl(a).stretch = true; tmpl(a).height = 360; }
    for (E a : {E::Cat_Center_off, E::Cat_Center_on}) { tmpl(a).stretch = true; tmpl(a).height = 1335; }
    for (E a : {E::Button_center, E::Button_center_over}) { tmpl(a).stretch = true; tmpl(a).height = 990; }
    // The icon's box is 41 by 33 pixels (615 / 15 and 495 / 15).
    tmpl(E::Button_Icon).width = 615;
    tmpl(E::Button_Icon).height = 495;

    label(E::Tab_caption, 0, true);
    label(E::Cat_Caption, 0, true);
    RibbonElement &bc = label(E::Button_Caption, 1, true);
    bc.lineHeight = 180;
    bc.centreLines = true;
    // These three labels catch the pointer: hovering and clicking are decided by their arrays in
    // pointerMovedOver and mouseReleaseEvent, not by the pictures of the tab or button.
    label(E::TabMouse, 0, false).height = 360;
    label(E::CatMouse, 0, false).height = 1350;
    label(E::ButMouse, 0, false).height = 990;
    m_els.setText(E::Tab_caption, 0, QString());
    m_els.setText(E::Cat_Caption, 0, QString());
    m_els.setText(E::Button_Caption, 0, QString());

    // Creation: the middle bar moves up by 390 twips (its top rows lie above the control), the end
    // pieces follow it, and the middle bar is made wide enough for any screen of the time.
    m_els.setTop(E::Barra2, 0, -390);
    m_els.setTop(E::BarraLeft, 0, -390);
    m_els.setTop(E::BarraRight, 0, -390);
    // 30720 twips are 2048 pixels.
    m_els.setWidth(E::Barra2, 0, 30720);
    Resize();
    m_els.markAllDirty();
}

mgRibbon::~mgRibbon() = default;

// The height offered is the one Resize has fixed; 800 is just a preferred width, and the minimum
// width of 0 lets the host make the ribbon as narrow as it likes.
QSize mgRibbon::sizeHint() const { return QSize(800, height()); }
QSize mgRibbon::minimumSizeHint() const { return QSize(0, height()); }

// Derives the height from the middle bar, less the 390 twips that lie above the control: (2130 -
// 390) / 15 = 116 pixels. The bar's height must therefore be set before the first call. The fixed
// height is written only when it differs, because resizeEvent calls back into here and would
// otherwise set it again on each resize.
void mgRibbon::Resize()
{
    const RibbonElement *bar = m_els.get(E::Barra2, 0);
    const int h = int(std::lround((bar->height - 390) / Twips));
    if (minimumHeight() != h || maximumHeight() != h)
        setFixedHeight(h);
}

void mgRibbon::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Resize();
}

// ---- The model ---------------------------------------------------------------------------------

bool mgRibbon::AddTab(const QString &zID, const QString &zCaption)
{
    // The count is also the next free slot, so it is tested before the write: 31 tabs fill slots 0
    // to 30 and the next is refused. Repeated identifiers are accepted as separate entries.
    if (m_tabCount >= MaxTabs)
        return false;
    TabEntry &t = m_tabs[size_t(m_tabCount)];
    t.ID = zID;
    t.Caption = crlfToSpace(zCaption);
    // The first tab with a non-empty identifier becomes current. If "" is added and then "2", the
    // first leaves m_currentTab empty, so the second takes it with index 1.
    if (m_currentTab.isEmpty()) {
        m_currentTab = zID;
        if (!zID.isEmpty())
            m_currentTabIndex = m_tabCount;
    }
    ++m_tabCount;
    return true;
}

// The tab identifier is stored without being looked up, so a group may be added before its tab.
bool mgRibbon::AddCat(const QString &zID, const QString &zTab, const QString &zCaption, bool zDlgButton)
{
    if (m_catCount >= MaxCats)
        return false;
    CatEntry &c = m_cats[size_t(m_catCount)];
    c.ID = zID;
    c.Tab = zTab;
    c.Caption = crlfToSpace(zCaption);
    c.DlgButton = zDlgButton;
    ++m_catCount;
    return true;
}

// The button keeps its own pixmap, picked by a number from 1 (picture 6 is list entry 5). The
// image list must be set first, and replacing it later leaves buttons already added with their old
// pictures.
bool mgRibbon::AddButton(const QString &zID, const QString &zSubCat, const QString &zCaption, int zPicture,
                         bool zMore, const QString &zToolTip)
{
    // Everything is checked before the entry is filled, so a refused button leaves no trace.
    if (m_buttonCount >= MaxButtons || !m_hasImageList || zPicture < 1 || zPicture > m_imageList.size())
        return false;
    ButtonEntry &b = m_buttons[size_t(m_buttonCount)];
    b.ID = zID;
    b.SubCat = zSubCat;
    b.Caption = zCaption; // a CR LF stays: the caption shows on two lines
    // A button without its own tooltip shows its caption there, flattened to one line.
    b.ToolTip = crlfToSpace(zToolTip.isEmpty() ? zCaption : zToolTip);
    b.Picture = m_imageList.at(zPicture - 1);
    b.More = zMore;
    ++m_buttonCount;
    return true;
}

// An empty list counts as set, yet AddButton still refuses every picture number, since none can be
// within its size.
void mgRibbon::setImageList(const QList<QPixmap> &zImageList)
{
    m_imageList = zImageList;
    m_hasImageList = true;
}

// The signal goes out even when the value is unchanged, and no layout is run here.
void mgRibbon::setButtonCenter(bool New_BC)
{
    m_buttonCenter = New_BC;
    emit PropertyChanged(QStringLiteral("ButtonCenter"));
}

// The signal is emitted before ApplyTheme, so a directly connected handler already reads the new
// Theme() but still finds the previous colours.
void mgRibbon::setTheme(int New_Theme)
{
    if (New_Theme < 0 || New_Theme > 2)
        New_Theme = 0;
    m_theme = New_Theme;
    emit PropertyChanged(QStringLiteral("Theme"));
    ApplyTheme(New_Theme);
    update();
}

// Both layouts run before the single flush, so a rebuild asks for one repaint rather than one per
// step.
void mgRibbon::Refresh()
{
    Resize();
    m_els.markAllDirty();
    LayoutTabs();
    LayoutCats();
    RIBBON_FLUSH();
}

// ---- Stored settings ---------------------------------------------------------------------------

void mgRibbon::InitProperties()
{
    // These match the fallbacks in ReadProperties and the values WriteProperties leaves out; the
    // three places must change together.
    m_theme = 0;
    m_buttonCenter = false;
}

void mgRibbon::ReadProperties(const QVariantMap &bag)
{
    // QVariantMap looks keys up case-sensitively, hence the walk through all entries. If two keys
    // differ only in case, the first in map order wins: "THEME" comes before "Theme".
    auto read = [&bag](const QString &key, const QVariant &def) {
        for (auto it = bag.cbegin(); it != bag.cend(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value();
        return def;
    };
    // The theme number is kept as stored and nothing is applied until a host writes Theme.
    m_theme = int(qint16(read(QStringLiteral("Theme"), 0).toInt()));
    // As with the theme, no signal is emitted and no layout is run; the next layout picks the
    // value up.
    m_buttonCenter = read(QStringLiteral("ButtonCenter"), false).toBool();
}

// Writes only what differs from the defaults: an applied black theme gives an empty map unless
// ButtonCenter is set, while blue gives Theme, BackColor and ForeColor. A ribbon that never had a
// theme applied still holds 0x404040 and 0x80000012, so both colours are written.
QVariantMap mgRibbon::WriteProperties() const
{
    QVariantMap bag;
    if (m_theme != 0)
        bag.insert(QStringLiteral("Theme"), m_theme);
    if (m_buttonCenter)
        bag.insert(QStringLiteral("ButtonCenter"), true);
    if (m_backColor != 0x464646u)
        bag.insert(QStringLiteral("BackColor"), qint64(m_backColor));
    // Stored as 64 bits because a system colour such as 0x80000012 does not fit a signed 32-bit
    // number.
    if (m_foreColor != 0xFFFFFFu)
        bag.insert(QStringLiteral("ForeColor"), qint64(m_foreColor));
    return bag;
}

// ---- Drawing -----------------------------------------------------------------------------------

QRect mgRibbon::elementPixelRect(RibbonEl array, int index) const
{
    // An element that does not exist gives an empty rectangle, so callers need not check the index
    // first.
    const RibbonElement *e = m_els.get(array, index);
    return e ? RibbonElements::pixelRect(*e) : QRect();
}

void mgRibbon::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    // The fill comes first and covers the whole exposed area, since no element is sure to lie
    // under each pixel and Qt has not erased it.
    p.fillRect(event->rect(), SystemColors::translateOr(m_backColor, QColor(64, 64, 64)));
    m_els.paint(p, event->rect());
    bool all = false;
    m_els.takeDirty(all); // what was noted before this paint is painted now
}

// ---- Hover highlighting ------------------------------------------------------------------------

void mgRibbon::putOutTab(int t)
{
    // The centre piece answers for all three: left, centre and right are always switched together
    // here and in hoverTab, so testing one is enough.
    if (m_els.isVisible(E::Tab_center_over, t)) {
        m_els.setVisible(E::Tab_center_over, t, false);
        m_els.setVisible(E::Tab_left_over, t, false);
        m_els.setVisible(E::Tab_right_over, t, false);
    }
}

void mgRibbon::putOutCat(int c)
{
    if (m_els.isVisible(E::Cat_Center_on, c)) {
        m_els.setVisible(E::Cat_Center_on, c, false);
        m_els.setVisible(E::Cat_Left_on, c, false);
        m_els.setVisible(E::Cat_Right_on, c, false);
        // The dialog button's lit pieces are touched only where the group shows one; both go, as
        // either look may be on.
        if (m_els.isVisible(E::Cat_Dlg, c)) {
            m_els.setVisible(E::Cat_Dlg_on, c, false);
            m_els.setVisible(E::Cat_Dlg_over, c, false);
        }
    }
}

// For buttons the plain Button_ pieces are the hover look and the _over pieces the pressed look.
// For tabs it is the other way about: the plain pieces mark the selected tab and the _over pieces
// the hover.
void mgRibbon::putOutButton(int b)
{
    if (m_els.isVisible(E::Button_center, b)) {
        m_els.setVisible(E::Button_left, b, false);
        m_els.setVisible(E::Button_right, b, false);
        m_els.setVisible(E::Button_center, b, false);
        if (m_els.isVisible(E::Glip_off, b))
            m_els.setVisible(E::Glip_on, b, false);
    }
}

// The public form flushes and the private one does not, so that pointerMovedOver can change tabs,
// groups and buttons and leave its caller to flush once.
void mgRibbon::HoverTab(int i)
{
    hoverTab(i);
    RIBBON_FLUSH();
}

// Keeps at most one tab lit by putting out every tab below and above i. Pass -1 or the index of an
// existing tab.
void mgRibbon::hoverTab(int i)
{
    const int last = m_els.highest(E::TabMouse);
    if (i == -1) {
        for (int t = 0; t <= last; ++t)
            putOutTab(t);
        return;
    }
    for (int t = 0; t < i; ++t)
        putOutTab(t);
    // The selected tab already shows its own look and gets no hover look on top.
    if (!m_els.isVisible(E::Tab_center, i)) {
        m_els.setVisible(E::Tab_center_over, i, true);
        m_els.setVisible(E::Tab_left_over, i, true);
        m_els.setVisible(E::Tab_right_over, i, true);
    }
    for (int t = i + 1; t <= last; ++t)
        putOutTab(t);
}

void mgRibbon::HoverCat(int g)
{
    hoverCat(g);
    RIBBON_FLUSH();
}

void mgRibbon::hoverCat(int g)
{
    const int last = m_els.highest(E::CatMouse);
    if (g == -1) {
        for (int c = 0; c <= last; ++c)
            putOutCat(c);
        return;
    }
    for (int c = 0; c < g; ++c)
        putOutCat(c);
    m_els.setVisible(E::Cat_Center_on, g, true);
    m_els.setVisible(E::Cat_Left_on, g, true);
    m_els.setVisible(E::Cat_Right_on, g, true);
    if (m_els.isVisible(E::Cat_Dlg, g)) {
        m_els.setVisible(E::Cat_Dlg_on, g, true);
        // Entering the group resets the dialog button to its plain lit look. A caller that wants
        // the stronger look must show it after this call.
        m_els.setVisible(E::Cat_Dlg_over, g, false);
    }
    for (int c = g + 1; c <= last; ++c)
        putOutCat(c);
}

void mgRibbon::HoverButton(int e)
{
    hoverButton(e);
    RIBBON_FLUSH();
}

void mgRibbon::hoverButton(int e)
{
    const int last = m_els.highest(E::ButMouse);
    if (e == -1) {
        for (int b = 0; b <= last; ++b)
            putOutButton(b);
        return;
    }
    for (int b = 0; b < e; ++b)
        putOutButton(b);
    // A button already lit is left alone, so moving within it changes none of its pieces.
    if (!m_els.isVisible(E::Button_left, e)) {
        m_els.setVisible(E::Button_left, e, true);
        m_els.setVisible(E::Button_center, e, true);
        m_els.setVisible(E::Button_right, e, true);
        if (m_els.isVisible(E::Glip_off, e))
            m_els.setVisible(E::Glip_on, e, true);
    }
    for (int b = e + 1; b <= last; ++b)
        putOutButton(b);
}

// Each case sets all three kinds, so that leaving one element for another puts out whatever was
// lit before. Cat_Dlg_over falls to the default: once it is shown and under the pointer, further
// moves leave it lit.
void mgRibbon::pointerMovedOver(RibbonEl array, int index)
{
    switch (array) {
    case E::Barra2:
    case E::BarraLeft:
    case E::BarraRight:
        hoverTab(-1); hoverCat(-1); hoverButton(-1);
        break;
    case E::TabMouse:
        hoverTab(index); hoverCat(-1); hoverButton(-1);
        break;
    case E::CatMouse:
    case E::Cat_Dlg:
        hoverTab(-1); hoverCat(index); hoverButton(-1);
        break;
    case E::Cat_Dlg_on:
        hoverTab(-1); hoverCat(index); hoverButton(-1);
        // Must follow hoverCat, which hides this piece.
        m_els.setVisible(E::Cat_Dlg_over, index, true);
        break;
    case E::ButMouse: {
        // The button's body carries its group's index as text in its tag, so its group stays lit
        // along with it: tag "3" lights group 3. A missing body or a tag that is no number lights
        // no group.
        const RibbonElement *body = m_els.get(E::Button_center, index);
        bool ok = false;
        const int group = body ? body->tag.toInt(&ok) : -1;
        hoverTab(-1); hoverCat(ok ? group : -1); hoverButton(index);
        break;
    }
    default:
        break; // other elements take no notice of the pointer
    }
}

// ---- Clicks ------------------------------------------------------------------------------------

void mgRibbon::selectTab(int i)
{
    if (i < 0 || i >= m_tabCount)
        return;
    m_els.markAllDirty();
    // Hover looks go first; otherwise the tab just clicked would keep its hover pieces as well as
    // the selected ones.
    hoverTab(-1);
    const int last = m_els.highest(E::TabMouse);
    for (int j = 0; j <= last; ++j) {
        const bool current = j == i;
        m_els.setVisible(E::Tab_center, j, current);
        m_els.setVisible(E::Tab_left, j, current);
        m_els.setVisible(E::Tab_right, j, current);
        m_els.setForeColor(E::Tab_caption, j, current ? m_currentTabForeColor : m_tabForeColor);
    }
    // The current tab must be recorded before LayoutCats, which lays out the groups of that tab.
    m_currentTab = m_tabs[size_t(i)].ID;
    m_currentTabIndex = i;
    LayoutCats();
    RIBBON_FLUSH();
    // Copies: the host's handler may lay the ribbon out again.
    const QString id = m_tabs[size_t(i)].ID, caption = m_tabs[size_t(i)].Caption;
    // Emitted last, when the ribbon's own state is complete, because the handler may call back
    // into it.
    emit TabClick(id, caption);
}

void mgRibbon::mouseMoveEvent(QMouseEvent *event)
{
    // While a mouse button is held, the element that took the press follows the pointer.
    if (m_pressedArray != E::Count) {
        // The element is looked up again because a layout during the press may have removed it.
        if (m_els.get(m_pressedArray, m_pressedIndex))
            pointerMovedOver(m_pressedArray, m_pressedIndex);
    } else {
        // Count means that no element lies under the point; the present highlights then stay as
        // they are.
        const auto [array, index] = m_els.frontAt(event->position().toPoint());
        if (array != E::Count)
            pointerMovedOver(array, index);
    }
    RIBBON_FLUSH();
}

void mgRibbon::mousePressEvent(QMouseEvent *event)
{
    pressAt(event, false);
}

void mgRibbon::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is no new press: it neither shows the pressed look nor
    // clicks again, so a double click on a button runs its command once.
    pressAt(event, true);
}

void mgRibbon::pressAt(QMouseEvent *event, bool doubleClick)
{
    if (m_pressedArray != E::Count)
        return; // a second button while one is held: the first press keeps the element
    const auto [array, index] = m_els.frontAt(event->position().toPoint());
    if (array == E::Count)
        return;
    // From here until the release, m_pressedArray differs from Count; that is what marks a press
    // as held for moves, further presses and the release.
    m_pressedArray = array;
    m_pressedIndex = index;
    m_pressedButton = event->button();
    m_pressIsDoubleClick = doubleClick;
    if (array == E::ButMouse && !doubleClick) {
        m_els.setVisible(E::Button_left_over, index, true);
        m_els.setVisible(E::Button_center_over, index, true);
        m_els.setVisible(E::Button_right_over, index, true);
    }
    RIBBON_FLUSH();
}

void mgRibbon::mouseReleaseEvent(QMouseEvent *event)
{
    // Releasing another button does not end the press: with the left held, a right press and
    // release change nothing here.
    if (m_pressedArray == E::Count || event->button() != m_pressedButton)
        return;
    // The press is copied and cleared before any signal goes out. A handler may open a dialog with
    // its own event loop, and pressAt would refuse new presses while the old one still stood.
    const RibbonEl array = m_pressedArray;
    const int index = m_pressedIndex;
    const bool doubleClick = m_pressIsDoubleClick;
    m_pressedArray = E::Count;
    m_pressedIndex = -1;
    m_pressedButton = Qt::NoButton;
    m_pressIsDoubleClick = false;

    // The pressed look goes wherever the release happens, even when the pointer has left the
    // button and no click follows.
    if (array == E::ButMouse) {
        m_els.setVisible(E::Button_left_over, index, false);
        m_els.setVisible(E::Button_center_over, index, false);
        m_els.setVisible(E::Button_right_over, index, false);
    }
    RIBBON_FLUSH();

    // A click is a primary-button press and release on the same element.
    if (event->button() != Qt::LeftButton || doubleClick)
        return;
    // Array and index must both match, so pressing button 3 and releasing over button 4 clicks
    // neither.
    if (m_els.frontAt(event->position().toPoint()) != std::make_pair(array, index))
        return;
    switch (array) {
    case E::TabMouse:
        selectTab(index);
        break;
    // Of the dialog button's pieces only this one clicks, so the pointer must have moved over the
    // button first to bring it up.
    case E::Cat_Dlg_over: {
        const RibbonElement *cap = m_els.get(E::Cat_Caption, index);
        if (cap) {
            // Copies, since a handler that lays the ribbon out again may change or remove the
            // element they come from.
            const QString id = cap->tag, caption = cap->text;
            emit CatClick(id, caption);
        }
        break;
    }
    case E::ButMouse: {
        // The identifier comes from the catcher's tag and the text from the caption label; if
        // either is missing, no signal is sent.
        const RibbonElement *catcher = m_els.get(E::ButMouse, index);
        const RibbonElement *cap = m_els.get(E::Button_Caption, index);
        if (catcher && cap) {
            const QString id = catcher->tag, caption = cap->text;
            emit ButtonClick(id, caption);
        }
        break;
    }
    default:
        break;
    }
}

bool mgRibbon::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto [array, index] = m_els.frontAt(help->pos());
        const RibbonElement *e = array == E::Count ? nullptr : m_els.get(array, index);
        // Passing the element's rectangle makes Qt hide the tip once the pointer leaves it, so a
        // neighbouring button does not keep showing the old text.
        if (e && !e->toolTip.isEmpty())
            QToolTip::showText(help->globalPos(), e->toolTip, this, RibbonElements::pixelRect(*e));
        else {
            QToolTip::hideText();
            event->ignore();
        }
        // The event counts as handled in both cases, so QWidget's own tooltip handling is not run.
        return true;
    }
    return QWidget::event(event);
}
