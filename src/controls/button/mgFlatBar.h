#pragma once
// mgFlatBar: a flat strip that carries other controls (the main window's strip of open-window
// buttons). It fills itself with one back colour and draws a fixed raised edge: one light line
// along its top row and three darkening lines along its bottom rows.
#include "mgPropertyBag.h"
#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>

class mgFlatBar : public QWidget {
    Q_OBJECT
public:
    struct Line {
        uint32_t colour;   // stored colour value 0x00BBGGRR
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    static constexpr uint32_t NewBarColor = 0x00D8E9EC;
    static constexpr uint32_t StoredDefaultColor = 0x8000000F;

    explicit mgFlatBar(QWidget *parent = nullptr);

    uint32_t backColor() const { return m_backColor; }
    void setBackColor(uint32_t color);

    // The four edge lines (index 0 to 3: Line1 to Line4) as last placed.
    const Line &line(int i) const { return m_lines.at(size_t(i)); }

    // Returns false (and keeps the colour) when the stored value is not a number.
    bool readProperties(const mgPropertyBag &bag);
    void writeProperties(mgPropertyBag &bag) const;

signals:
    // Raised at the start of every size change, before the lines move.
    void resized();
    void propertyChanged(const QString &key);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void placeLines();
    uint32_t m_backColor = NewBarColor;
    std::array<Line, 4> m_lines{{{0x00D8E9EC}, {0x00CCE2E6}, {0x00C3DADE}, {0x00BBCACD}}};
};
