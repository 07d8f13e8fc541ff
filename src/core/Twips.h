#pragma once
// Positions given in twips are placed at twips / 15 pixels.
#include <QRect>

constexpr int tw(int twips) { return twips / 15; }
inline QRect twRect(int left, int top, int width, int height) { return QRect(tw(left), tw(top), tw(width), tw(height)); }

#include <QFont>
#include <QWidget>

// The windows' own font: 8-point MS Sans Serif, metric-compatible Liberation Sans at 11 pixels.
inline void applyFormFont(QWidget *w)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    w->setFont(f);
}
