#pragma once
// mgRibbon: the ribbon command bar along the top of the main window.
//
// The host fills it with tabs, groups ("cats") on each tab and buttons in each group, then calls
// Refresh(). A click on a button raises ButtonClick with the button's identifier and caption.
//
//     mgRibbon *r = new mgRibbon(this);
//     r->setTheme(1);                       // pictures and colours: 0 black, 1 blue, 2 silver
//     r->setImageList(pictures);            // button pictures, numbered from 1
//     r->AddTab("1", "Main");
//     r->AddCat("2", "1", "Fees Entry");
//     r->AddButton("104", "2", "Fees Receipt", 6, false, "Fees Receipt Entry");
//     r->Refresh();
//     connect(r, &mgRibbon::ButtonClick, this, [](const QString &id, const QString &) { ... });
//
// Positions and sizes inside the ribbon are kept in twips (1/1440 inch); a screen pixel is 15 twips.
// The ribbon is built from light-weight elements (pictures and labels) kept in indexed arrays; it
// draws them in their stacking order and routes the pointer to the front-most element under it.
// A caption line break is CR LF ("\r\n").
#include "RibbonElements.h"

#include <QList>
#include <QPixmap>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <array>
#include <cstdint>

class mgRibbon : public QWidget {
    Q_OBJECT
public:
    static constexpr int MaxTabs = 31;
    static constexpr int MaxCats = 31;
    static constexpr int MaxButtons = 91;

    struct TabEntry { QString ID; QString Caption; };
    struct CatEntry { QString ID; QString Tab; QString Caption; bool DlgButton = false; };
    struct ButtonEntry {
        QString ID; QString SubCat; QString Caption; QPixmap Picture; QString ToolTip; bool More = false;
    };

    explicit mgRibbon(QWidget *parent = nullptr);
    ~mgRibbon() override;

    // --- The host's interface -------------------------------------------------------------
    // Lays the ribbon out from its tables: height, tab strip, groups and buttons of the current tab.
    void Refresh();
    // Each Add returns true when the entry was added; false (and nothing changed) when the table
    // is full or, for a button, when no image list is set or zPicture names no picture of it.
    bool AddTab(const QString &zID, const QString &zCaption);
    bool AddCat(const QString &zID, const QString &zTab, const QString &zCaption, bool zDlgButton = false);
    bool AddButton(const QString &zID, const QString &zSubCat, const QString &zCaption, int zPicture,
                   bool zMore = false, const QString &zToolTip = QString());

    // 0 "BLACK", 1 "BLUE", 2 "SILVER"; any other value selects 0. Writing applies the theme at once
    // to the templates of the elements; what is laid out already takes it at the next Refresh.
    int Theme() const { return m_theme; }
    void setTheme(int New_Theme);
    // False: each button's icon stands 90 twips below the button's top; true: icon and caption are
    // centred in the button. Takes effect at the next layout.
    bool ButtonCenter() const { return m_buttonCenter; }
    void setButtonCenter(bool New_BC);
    // The current theme's large background picture for a host window (a null pixmap when the
    // stored theme number names no theme).
    QPixmap LoadBackground() const;
    // Re-applies the ribbon's height (the host decides the width).
    void Resize();
    // The pictures that AddButton numbers from 1. Pixmaps are shared, not copied.
    void setImageList(const QList<QPixmap> &zImageList);

    // Colours as 32-bit values, 0x00BBGGRR or a system colour 0x800000nn.
    uint32_t BackColor() const { return m_backColor; }
    uint32_t ForeColor() const { return m_foreColor; }
    uint32_t TabForeColor() const { return m_tabForeColor; }
    uint32_t CurrentTabForeColor() const { return m_currentTabForeColor; }

    QString CurrentTab() const { return m_currentTab; }
    int TabCount() const { return m_tabCount; }
    int CatCount() const { return m_catCount; }
    int ButtonCount() const { return m_buttonCount; }
    const TabEntry &Tab(int i) const { return m_tabs.at(size_t(i)); }
    const CatEntry &Cat(int i) const { return m_cats.at(size_t(i)); }
    const ButtonEntry &Button(int i) const { return m_buttons.at(size_t(i)); }

    // --- Stored settings ------------------------------------------------------------------
    // Keys "Theme" (default 0), "ButtonCenter" (false), "BackColor" (0x464646), "ForeColor"
    // (0xFFFFFF). Reading keeps "Theme" as stored and applies nothing; writing leaves out values
    // equal to their defaults. Keys compare without regard to case.
    void InitProperties();
    void ReadProperties(const QVariantMap &bag);
    QVariantMap WriteProperties() const;

    // --- Read-only view of the elements (used by tests and diagnostics) --------------------
    const RibbonElement *element(RibbonEl array, int index) const { return m_els.get(array, index); }
    int highestIndex(RibbonEl array) const { return m_els.highest(array); }
    // The element's rectangle in pixels of the ribbon, as it is drawn.
    QRect elementPixelRect(RibbonEl array, int index) const;
    // The front-most shown element under a point (pixels); array Count when there is none.
    std::pair<RibbonEl, int> elementAt(const QPoint &pixel) const { return m_els.frontAt(pixel); }

    // The lit-look routines; -1 puts out every item of the kind.
    void HoverTab(int i);
    void HoverCat(int g);
    void HoverButton(int e);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void TabClick(const QString &ID, const QString &Caption);
    void CatClick(const QString &ID, const QString &Caption);
    void ButtonClick(const QString &ID, const QString &Caption);
    // A stored setting ("Theme", "ButtonCenter") changed, so the host can save its settings.
    void PropertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Layouts (RibbonLayout.cpp).
    void LayoutTabs();
    void LayoutCats();
    int LayoutButtons(const QString &CatID, int x, int k);
    // Themes (RibbonTheme.cpp).
    void ApplyTheme(int t);
    // Handlers of the elements.
    void hoverTab(int i);
    void hoverCat(int g);
    void hoverButton(int e);
    void pointerMovedOver(RibbonEl array, int index);
    void pressAt(QMouseEvent *event, bool doubleClick);
    void selectTab(int i);
    void putOutTab(int t);
    void putOutCat(int c);
    void putOutButton(int b);

    RibbonElements m_els;
    std::array<TabEntry, MaxTabs> m_tabs;
    std::array<CatEntry, MaxCats> m_cats;
    std::array<ButtonEntry, MaxButtons> m_buttons;
    int m_tabCount = 0;
    int m_catCount = 0;
    int m_buttonCount = 0;
    QString m_currentTab;
    int m_currentTabIndex = -1; // the tab that shows the selected look; -1 before any tab is current
    int m_theme = 0;
    bool m_buttonCenter = false;
    bool m_hasImageList = false;
    QList<QPixmap> m_imageList;
    uint32_t m_tabForeColor = 0;
    uint32_t m_currentTabForeColor = 0;
    uint32_t m_backColor = 0x404040;
    uint32_t m_foreColor = 0x80000012;

    // The element that took a mouse press, which receives the release (and the click).
    RibbonEl m_pressedArray = RibbonEl::Count;
    int m_pressedIndex = -1;
    Qt::MouseButton m_pressedButton = Qt::NoButton;
    bool m_pressIsDoubleClick = false;
};
