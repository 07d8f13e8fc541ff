#pragma once
// The per-window state of the owner-drawn menus: one record per prepared menu item (its
// measures, picture and texts) and one record per popup (its panel: size, columns, side bar).
// Records are chosen with SetMenuID and then read and written through the properties, which act
// on the chosen item and the chosen popup.
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVector>
#include <array>
#include <cstdint>
#include <memory>

class clsMyMenu {
public:
    using Handle = quintptr;   // a popup (QMenu) or a command (QAction) identity
    using PanelArray = std::array<int32_t, 11>;

    // Item status flags.
    enum : int { StatusSeparator = 2, StatusPictureYes = 4, StatusPictureNo = 8, StatusSideBar = 16 };
    // Side-bar kind flags.
    enum : int { KindPicture = 2, KindText = 4, KindBitmap = 8, KindIcon = 16, KindGradient = 32 };

    Handle MainMenuID = 0;
    Handle ParentForm = 0;

    clsMyMenu() = default;
    ~clsMyMenu();
    clsMyMenu(const clsMyMenu &) = delete;
    clsMyMenu &operator=(const clsMyMenu &) = delete;

    // The picture list whose pictures items name from 1.
    void SetImageViewer(const QList<QPixmap> &images) { m_images = images; m_hasImages = true; }
    int TotalIcons() const { return m_hasImages ? int(m_images.size()) : 0; }
    bool ImageViewer() const { return m_hasImages && !m_images.isEmpty(); }
    QPixmap picture(int index) const;

    // Chooses the item (id, menu) and its popup. With alwaysCreate, a missing item (and its popup)
    // is created and the result tells that it was created now; without, the result tells whether
    // the item exists (a missing one leaves the chosen item as it was).
    bool SetMenuID(Handle id, Handle menu, bool byPosition, bool alwaysCreate = true);

    // Item properties (the chosen item). Throw std::logic_error without a chosen item.
    int Icon() const;
    void setIcon(int v);
    int ItemHeight() const;
    void setItemHeight(int v);
    int32_t ItemWidth() const;
    void setItemWidth(int32_t v);
    int HotKeyPos() const;
    void setHotKeyPos(int v);
    int Status() const;
    void setStatus(int v);
    QString Caption() const;
    void setCaption(const QString &v);
    QString OriginalCaption() const;
    void setOriginalCaption(const QString &v);

    // Panel properties (the chosen popup); 0 / false when none is chosen.
    bool SideBarIsText() const;
    quintptr SideBarItem() const;
    int SideBarWidth() const;
    int PanelWidth() const;
    int PanelIDcount() const { return int(m_panels.size()); }
    int PanelHeight() const;
    int HotKeyEdge() const;

    // Remembers (set) or asks about (not set) a child window's own menu, which is never prepared.
    bool GetSetMDIchildSysMenu(Handle value, bool set);
    // Stores a popup's panel data; partial stores only width, height, hot-key edge, picture column.
    void UpdatePanelID(const PanelArray &data, const QString &text, bool partial);
    // The panel data of the chosen item's popup: [0] width + 16, [1] height, [2] hot-key edge,
    // [3] picture column, [4] side-bar width, [5] geometry, [6] back colour, [7] fore colour,
    // [8] 0, [9] kind, [10] side-bar object.
    void GetPanelInformation(PanelArray &data, QString &text) const;
    // [0] picture number (0 none), [1] 1 (the pictures are bitmaps), [2] mode: 1 "|Y}", 2 "|N}", 0.
    void GetIconData(std::array<int32_t, 3> &data, int iconIndex) const;

    // The vertical font of a text side bar, owned by its panel (SideBarItem is its key).
    quintptr storeSideBarFont(const QFont &font);
    QFont sideBarFont(quintptr key) const;

private:
    struct MenuItemRecord {
        int16_t ItemHeight = 0;
        int32_t ItemWidth = 0;
        int32_t Icon = 0;
        int16_t HotKeyPos = 0;
        uint8_t Status = 0;
        QString Caption;
        QString OriginalCaption;
        Handle MenuHandle = 0;
        Handle CommandID = 0;
    };
    struct MenuPanelRecord {
        int32_t PanelHeight = 0;
        int32_t PanelWidth = 0;
        int32_t HotKeyEdge = 0;
        int32_t SideBarWidth = 0;
        int32_t SideBarGeometry = 0;
        int32_t IconColumnWidth = 0;
        uint8_t SideBarKind = 0;
        QString SideBarText;
        int32_t SideBarForeColour = 0;
        int32_t SideBarBackColour = 0;
        quintptr SideBarItem = 0;
        Handle MenuHandle = 0;
    };
    MenuItemRecord &item();
    const MenuItemRecord &item() const;
    const MenuPanelRecord *panel() const;
    MenuPanelRecord *panel();
    void releaseFont(quintptr key);

    QList<QPixmap> m_images;
    bool m_hasImages = false;
    QVector<MenuItemRecord> m_items;                  // position n-1 holds item n
    QHash<QString, int> m_itemIndex;                  // "id.menu" -> n
    int m_currentItem = 0;
    QVector<MenuPanelRecord> m_panels;
    QHash<Handle, int> m_panelIndex;
    int m_currentPanel = 0;
    QHash<Handle, int> m_childSystemMenus;
    bool m_hasChildSystemMenus = false;
    QHash<quintptr, QFont> m_fonts;
    quintptr m_nextFont = 1;
};
