#pragma once
// The font names that stored window designs use (Arial, MS Sans Serif, Tahoma, ...) mapped to the
// metric-compatible fonts installed on the office machines, so text takes the same room.
#include <QFont>
#include <QString>

namespace WindowsFontMap {

// The installed family that stands in for `family`; `family` itself when no mapping is known.
QString family(const QString &family);

// `font` with its family mapped.
QFont mapped(const QFont &font);

} // namespace WindowsFontMap
