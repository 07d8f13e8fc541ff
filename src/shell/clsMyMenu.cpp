/*
 * Keeps a record for each menu item and each menu panel, and works on one chosen item and one
 * chosen panel at a time. SetMenuID() does the choosing and can add records; the properties then
 * read or write whatever is chosen. Positions count from 1, and a position outside the records
 * means nothing is chosen: item properties then throw, while panel properties give 0 or false.
 * Fonts for text side bars are kept under number keys that the panel records refer to.
 */
#include "clsMyMenu.h"
#include <stdexcept>

clsMyMenu::~clsMyMenu()
{
    // The fonts of text side bars belong to their panels; pictures belong to their owners.
    m_fonts.clear();
}

QPixmap clsMyMenu::picture(int index) const
{
    if (index < 1 || index > m_images.size())
        return QPixmap();
    return m_images.at(index - 1);
}

// With alwaysCreate the result is true only when a record was added, so an item already known
// gives false; without it, true means the item was found. A failed search leaves the earlier item
// chosen.
bool clsMyMenu::SetMenuID(Handle id, Handle menu, bool byPosition, bool alwaysCreate)
{
    bool result = false;
    bool found = false;
    if (byPosition) {
        if (id >= 1 && int(id) <= m_items.size()) {
            m_currentItem = int(id);
            found = true;
        }
    } else {
        // The key joins both numbers, so command 5 of menu 77 is "5.77" and the same command in
        // another menu has a record of its own.
        const QString key = QStringLiteral("%1.%2").arg(id).arg(menu);
        auto it = m_itemIndex.constFind(key);
        if (it != m_itemIndex.constEnd()) {
            m_currentItem = it.value();
            found = true;
        }
        if (!found && alwaysCreate) {
            MenuItemRecord r;
            r.CommandID = id;
            r.MenuHandle = menu;
            m_items.push_back(r);
            // The size after the push is the new item's position from 1. The index stores these
            // positions, so removing or reordering records would make it point at the wrong ones.
            m_currentItem = int(m_items.size());
            m_itemIndex.insert(key, m_currentItem);
            result = true;
            if (!m_panelIndex.contains(menu)) {
                MenuPanelRecord p;
                p.MenuHandle = menu;
                m_panels.push_back(p);
                m_panelIndex.insert(menu, int(m_panels.size()));
            }
        }
    }
    if (found && !alwaysCreate)
        result = true;
    // The panel follows the menu argument even if no item was found; an unknown menu leaves the
    // earlier panel chosen.
    auto pit = m_panelIndex.constFind(menu);
    if (pit != m_panelIndex.constEnd())
        m_currentPanel = pit.value();
    return result;
}

clsMyMenu::MenuItemRecord &clsMyMenu::item()
{
    if (m_currentItem < 1 || m_currentItem > m_items.size())
        throw std::logic_error("no menu item chosen");
    return m_items[m_currentItem - 1];
}
const clsMyMenu::MenuItemRecord &clsMyMenu::item() const { return const_cast<clsMyMenu *>(this)->item(); }

const clsMyMenu::MenuPanelRecord *clsMyMenu::panel() const
{
    // Unlike item(), a missing panel is not an error here, so callers must test for null.
    if (m_currentPanel < 1 || m_currentPanel > m_panels.size())
        return nullptr;
    return &m_panels[m_currentPanel - 1];
}
clsMyMenu::MenuPanelRecord *clsMyMenu::panel() { return const_cast<MenuPanelRecord *>(std::as_const(*this).panel()); }

int clsMyMenu::Icon() const { return item().Icon; }
void clsMyMenu::setIcon(int v) { item().Icon = v; }
int clsMyMenu::ItemHeight() const { return item().ItemHeight; }
void clsMyMenu::setItemHeight(int v)
{
    // Checked before narrowing to 16 bits, where 40000 would turn into -25536; on a throw the
    // record is unchanged.
    if (v > 32767 || v < -32768)
        throw std::overflow_error("Overflow");
    item().ItemHeight = int16_t(v);
}
int32_t clsMyMenu::ItemWidth() const { return item().ItemWidth; }
void clsMyMenu::setItemWidth(int32_t v) { item().ItemWidth = v; }
int clsMyMenu::HotKeyPos() const { return item().HotKeyPos; }
void clsMyMenu::setHotKeyPos(int v)
{
    if (v > 32767 || v < -32768)
        throw std::overflow_error("Overflow");
    item().HotKeyPos = int16_t(v);
}
int clsMyMenu::Status() const { return item().Status; }
void clsMyMenu::setStatus(int v)
{
    // The status is kept in one byte, where 256 would become 0 and lose every flag.
    if (v < 0 || v > 255)
        throw std::overflow_error("Overflow");
    item().Status = uint8_t(v);
}
QString clsMyMenu::Caption() const { return item().Caption; }
void clsMyMenu::setCaption(const QString &v) { item().Caption = v; }
QString clsMyMenu::OriginalCaption() const { return item().OriginalCaption; }
void clsMyMenu::setOriginalCaption(const QString &v) { item().OriginalCaption = v; }

bool clsMyMenu::SideBarIsText() const
{
    const MenuPanelRecord *p = panel();
    return p && (p->SideBarKind & KindText);
}
quintptr clsMyMenu::SideBarItem() const { return panel() ? panel()->SideBarItem : 0; }
int clsMyMenu::SideBarWidth() const { return panel() ? panel()->SideBarWidth : 0; }
int clsMyMenu::PanelWidth() const { return panel() ? panel()->PanelWidth : 0; }
int clsMyMenu::PanelHeight() const { return panel() ? panel()->PanelHeight : 0; }
int clsMyMenu::HotKeyEdge() const { return panel() ? int16_t(panel()->HotKeyEdge) : 0; }

bool clsMyMenu::GetSetMDIchildSysMenu(Handle value, bool set)
{
    if (set) {
        m_hasChildSystemMenus = true;
        // Numbers start at 1 so that 0 can mean "not known" in the lookup below. Setting a known
        // value again keeps its number.
        if (!m_childSystemMenus.contains(value))
            m_childSystemMenus.insert(value, int(m_childSystemMenus.size()) + 1);
        return false;
    }
    return m_hasChildSystemMenus && m_childSystemMenus.value(value, 0) != 0;
}

void clsMyMenu::UpdatePanelID(const PanelArray &d, const QString &text, bool partial)
{
    MenuPanelRecord *p = panel();
    if (!p)
        return;
    p->PanelWidth = d[0];
    p->PanelHeight = d[1];
    p->HotKeyEdge = d[2];
    p->IconColumnWidth = d[3];
    // A partial update stops after the four measurements and leaves the side bar and its font
    // alone.
    if (partial)
        return;
    // The old key must be released before it is overwritten, or its font would stay stored with
    // nothing referring to it. An unchanged key is skipped, since its font is still in use.
    if (p->SideBarItem && (p->SideBarKind & KindText) && p->SideBarItem != quintptr(d[10]))
        releaseFont(p->SideBarItem);
    p->SideBarWidth = d[4];
    p->SideBarGeometry = d[5];
    p->SideBarBackColour = d[6];
    p->SideBarForeColour = d[7];
    p->SideBarText = text;
    p->SideBarKind = uint8_t(d[9]);
    p->SideBarItem = quintptr(d[10]);
}

void clsMyMenu::GetPanelInformation(PanelArray &d, QString &text) const
{
    d.fill(0);
    if (m_currentItem < 1 || m_currentItem > m_items.size())
        return;
    // The panel is found through the chosen item's own menu, not through the chosen panel, so the
    // two can differ.
    auto pit = m_panelIndex.constFind(m_items[m_currentItem - 1].MenuHandle);
    if (pit == m_panelIndex.constEnd())
        return;
    const MenuPanelRecord &p = m_panels[pit.value() - 1];
    // The width is given with 16 added, so a stored 200 comes out as 216, while PanelWidth()
    // returns the plain 200. Handing this array back to UpdatePanelID() would widen the panel each
    // time.
    d[0] = p.PanelWidth + 16;
    d[1] = p.PanelHeight;
    d[2] = p.HotKeyEdge;
    d[3] = p.IconColumnWidth;
    d[4] = p.SideBarWidth;
    d[5] = p.SideBarGeometry;
    d[6] = p.SideBarBackColour;
    d[7] = p.SideBarForeColour;
    text = p.SideBarText;
    d[8] = 0;
    d[9] = p.SideBarKind;
    d[10] = int32_t(p.SideBarItem);
}

void clsMyMenu::GetIconData(std::array<int32_t, 3> &d, int iconIndex) const
{
    d.fill(0);
    if (!m_hasImages)
        return;
    d[0] = (iconIndex >= 1 && iconIndex <= m_images.size()) ? iconIndex : 0;
    d[1] = 1;
    if (m_currentItem >= 1 && m_currentItem <= m_items.size()) {
        const int s = m_items[m_currentItem - 1].Status;
        // 1 stands for the yes flag, 2 for the no flag and 0 for neither; yes wins if both are
        // set.
        d[2] = (s & StatusPictureYes) ? 1 : (s & StatusPictureNo) ? 2 : 0;
    }
}

// The returned key is meant for a panel's side bar item; UpdatePanelID() frees the font when
// another item replaces it.
quintptr clsMyMenu::storeSideBarFont(const QFont &font)
{
    const quintptr key = m_nextFont++;
    m_fonts.insert(key, font);
    return key;
}

// An unknown or released key gives a default QFont.
QFont clsMyMenu::sideBarFont(quintptr key) const { return m_fonts.value(key); }

void clsMyMenu::releaseFont(quintptr key) { m_fonts.remove(key); }
