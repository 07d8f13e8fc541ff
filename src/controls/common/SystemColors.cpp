/*
 * System colour numbers are looked up in one constant table, and stored values are translated
 * through it. The table is written as 0xRRGGBB while stored values are 0x00BBGGRR, so entry 2,
 * 0x99B4D1, becomes 0x00D1B499 through toValue.
 */
#include "SystemColors.h"

namespace SystemColors {

namespace {
// The standard scheme (index 25 is unused and stays black).
constexpr uint32_t kTable[Count] = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};
} // namespace

QColor system(int index)
{
    // Index 25 lies inside the table but names no colour, so it is refused like a number out of
    // range.
    if (index < 0 || index >= Count || index == 25)
        return QColor();
    return QColor::fromRgb(kTable[index]);
}

bool translate(uint32_t value, QColor &out)
{
    if (value & 0x80000000u) {
        // Extra bits are refused, not ignored: 0x80000105 does not pass for colour 5.
        if (value & 0x7FFFFF00u)
            return false;
        QColor c = system(int(value & 0xFFu));
        if (!c.isValid())
            return false;
        out = c;
        return true;
    }
    if (value & 0xFF000000u)
        return false;
    out = QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
    return true;
}

QColor translateOr(uint32_t value, const QColor &fallback)
{
    QColor c;
    return translate(value, c) ? c : fallback;
}

uint32_t toValue(const QColor &c) { return toValue(c.red(), c.green(), c.blue()); }

} // namespace SystemColors
