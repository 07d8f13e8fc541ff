#pragma once
// The light-weight elements the ribbon is made of: pictures and labels with a place in twips,
// a visible flag, a tag and a place in the stacking order. Elements live in indexed arrays;
// element 0 of each array exists from the start, hidden, and is the template from which
// elements 1, 2, ... are created.
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class QPainter;

// Listed in their initial stacking order, back to front: the right end piece of the background
// stands at a fixed spot inside the bar, behind the middle piece.
enum class RibbonEl : int {
    BarraRight, Barra2, BarraLeft,
    Tab_left, Tab_center, Tab_right, Tab_left_over, Tab_center_over, Tab_right_over, Tab_caption, TabMouse,
    Cat_Left_off, Cat_Center_off, Cat_Right_off, Cat_Left_on, Cat_Center_on, Cat_Right_on, Cat_Caption,
    CatMouse, Cat_Dlg, Cat_Dlg_on, Cat_Dlg_over,
    Button_left, Button_center, Button_right, Button_left_over, Button_center_over, Button_right_over,
    Button_Icon, Button_Caption, Glip_off, Glip_on, ButMouse,
    Count
};

struct RibbonElement {
    enum class Kind { Picture, Label };
    Kind kind = Kind::Picture;
    bool stretch = false;    // a stretched picture scales to its size; others take the picture's size
    bool visible = false;
    double left = 0, top = 0, width = 0, height = 0; // twips
    QString tag;
    QString toolTip;
    QPixmap picture;
    // Labels.
    QString text;
    QStringList lines;       // the text split at its line breaks
    uint32_t foreColor = 0;  // colour value (0x00BBGGRR or system colour)
    int font = 0;            // index into RibbonElements::fonts
    double lineHeight = 0;   // twips per line; 0 takes the font's height
    bool centreLines = false;
    bool autoSize = false;
    uint64_t z = 0;          // stacking order: larger is further in front

    bool isLabel() const { return kind == Kind::Label; }
};

class RibbonElements {
public:
    static constexpr double TwipsPerPixel = 15.0;
    static constexpr int ArrayCount = int(RibbonEl::Count);

    RibbonElements();

    RibbonElement *get(RibbonEl a, int i);
    const RibbonElement *get(RibbonEl a, int i) const;
    // Highest existing index of an array (0 when only the template exists).
    int highest(RibbonEl a) const;
    // Creates element i (i >= 1) as a hidden copy of element 0, in front of every other element.
    // Fails (false, nothing changed) when it exists already or i < 1.
    bool create(RibbonEl a, int i);
    // Removes element i (i >= 1); false when there is none.
    bool remove(RibbonEl a, int i);
    void bringToFront(RibbonEl a, int i);

    // Setters that note the area to repaint. Each does nothing for a missing element.
    void setVisible(RibbonEl a, int i, bool v);
    bool isVisible(RibbonEl a, int i) const;
    void setLeft(RibbonEl a, int i, double v);
    void setTop(RibbonEl a, int i, double v);
    void setWidth(RibbonEl a, int i, double v);
    void setHeight(RibbonEl a, int i, double v);
    void setPicture(RibbonEl a, int i, const QPixmap &p);
    void setText(RibbonEl a, int i, const QString &text);
    void setForeColor(RibbonEl a, int i, uint32_t c);
    void setTag(RibbonEl a, int i, const QString &t);
    void setToolTip(RibbonEl a, int i, const QString &t);

    // Geometry in whole pixels as drawn: edges are rounded, so neighbouring pieces meet.
    static QRect pixelRect(const RibbonElement &e);
    // The front-most shown element that covers a pixel; {Count, -1} when none does.
    std::pair<RibbonEl, int> frontAt(const QPoint &pixel) const;
    // Draws every shown element in stacking order.
    void paint(QPainter &p, const QRect &clip) const;

    // Damage collected since the last take (pixels).
    // Marks everything for repainting (a layout run), so single changes need no noting.
    void markAllDirty() { m_allDirty = true; m_dirty = QRegion(); }
    // Takes the damage; `all` tells that the whole surface is to be repainted.
    QRegion takeDirty(bool &all);

    // Caption fonts: 0 for tabs and groups (9.75 points), 1 for buttons (6.75 points).
    static const QFont &font(int index);
    static const QFontMetrics &metrics(int index);

private:
    struct Slot { RibbonEl array; int index; const RibbonElement *el; };
    void touch(const RibbonElement &e);
    void autoSizeLabel(RibbonElement &e);
    const std::vector<Slot> &stacking() const;

    std::array<std::vector<std::unique_ptr<RibbonElement>>, ArrayCount> m_arrays;
    uint64_t m_zCounter = 0;
    mutable std::vector<Slot> m_order;
    mutable bool m_orderValid = false;
    QRegion m_dirty;
    bool m_allDirty = false;
};
