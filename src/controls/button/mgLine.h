#pragma once
// The pixels of a one-pixel line from a to b as the drawing surfaces have always drawn lines: the
// end point b is left out. A dotted line keeps every other pixel, starting with a.
#include <QPoint>
#include <QPolygon>
#include <cstdlib>

inline QPolygon mgLinePixels(QPoint a, QPoint b, bool dotted = false)
{
    QPolygon pts;
    const int adx = std::abs(b.x() - a.x()), ady = std::abs(b.y() - a.y());
    const int sx = b.x() > a.x() ? 1 : -1, sy = b.y() > a.y() ? 1 : -1;
    int x = a.x(), y = a.y(), err = adx - ady;
    for (int i = 0; x != b.x() || y != b.y(); ++i) {
        if (!dotted || (i % 2) == 0)
            pts << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 > -ady) {
            err -= ady;
            x += sx;
        }
        if (e2 < adx) {
            err += adx;
            y += sy;
        }
    }
    return pts;
}
