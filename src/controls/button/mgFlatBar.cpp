/*
 * The strip keeps a back colour and four edge lines, and paints both from stored colour values. A
 * resize announces itself, moves the lines and then runs the base handler; painting just reads
 * what was placed. Loading goes through setBackColor, so it repaints and signals like any other
 * change.
 */
#include "mgFlatBar.h"
#include "mgColor.h"
#include <QPainter>
#include <QResizeEvent>

mgFlatBar::mgFlatBar(QWidget *parent) : QWidget(parent)
{
    // Qt no longer clears the background for an opaque widget, so paintEvent has to fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    placeLines();
}

void mgFlatBar::setBackColor(uint32_t color)
{
    m_backColor = color;
    update();
    emit propertyChanged("BackColor");
}

bool mgFlatBar::readProperties(const mgPropertyBag &bag)
{
    bool ok = false;
    // A missing entry reads as system colour 15, not as the colour a new bar starts with.
    const qint64 v = bag.read("BackColor", qint64(StoredDefaultColor)).toLongLong(&ok);
    // Both spellings of a 32-bit value pass: -2147483633 and 2147483663 each become 0x8000000F.
    if (!ok || v < -2147483648LL || v > 0xFFFFFFFFLL)
        return false;
    setBackColor(uint32_t(v));
    return true;
}

void mgFlatBar::writeProperties(mgPropertyBag &bag) const
{
    bag.write("BackColor", uint(m_backColor), uint(StoredDefaultColor));
}

void mgFlatBar::resizeEvent(QResizeEvent *e)
{
    emit resized();
    placeLines();
    QWidget::resizeEvent(e);
}

void mgFlatBar::placeLines()
{
    // Rows: the top row, and the three bottom rows. A size beyond the 16-bit pixel range leaves
    // the coordinates that need it where they were.
    const int w = width(), h = height();
    const bool wOk = w >= -32768 && w <= 32767, hOk = h >= -32768 && h <= 32767;
    // At height 30 the bottom lines land on rows 27, 28 and 29; entry 0 is a filler for the top
    // line.
    const int rowsFromBottom[4] = {0, 3, 2, 1};
    for (int i = 0; i < 4; ++i) {
        Line &l = m_lines[size_t(i)];
        l.x1 = 0;
        if (wOk)
            l.x2 = w;
        if (i == 0) {
            l.y1 = l.y2 = 0;
        } else if (hOk) {
            l.y1 = l.y2 = h - rowsFromBottom[i];
        }
    }
}

void mgFlatBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), mgColor::toQColor(m_backColor));
    // On a very low bar some bottom rows fall above the widget and are skipped: at height 2 the
    // second line would be at -1.
    for (const Line &l : m_lines)
        if (l.y1 >= 0 && l.y1 < height())
            p.fillRect(QRect(l.x1, l.y1, l.x2 - l.x1 + 1, 1), mgColor::toQColor(l.colour));
}
