#pragma once
// Colour arithmetic of the owner-drawn button, on stored colour values: 0x00BBGGRR for a plain
// colour, 0x800000nn for system colour nn (resolved through the shared fixed table).
#include <QColor>
#include <QVector>
#include <cstdint>

namespace mgColor {

// A system colour reference becomes its colour from the fixed table; a plain value stays as it is.
// A value that names no known colour resolves to black.
uint32_t resolve(uint32_t value);

// The QColor of a stored value (resolved first).
QColor toQColor(uint32_t value);

// Lighter (amount > 0) or darker (amount < 0) variant of `color`. With scaleBlue the blue channel
// moves in proportion to itself; invert turns each channel into 255 minus itself. With
// avoidExtremes a pure black or pure white result is computed again with the amount negated
// (64 when it was 0); the new amount is written back. After three such turns the result is taken
// as it is, so an amount that gives black one way and white the other cannot turn forever.
uint32_t shade(uint32_t color, int &amount, bool scaleBlue = false, bool avoidExtremes = false, bool invert = false);
inline uint32_t shadeBy(uint32_t color, int amount, bool scaleBlue = false)
{
    return shade(color, amount, scaleBlue, false, false);
}

// A linear ramp of `count` colours from `from` to `to`. The channels accumulate in single
// precision and are truncated, as the face gradients always have. A one-entry ramp is `from`;
// a zero-entry ramp is empty.
QVector<uint32_t> gradient(int count, uint32_t from, uint32_t to);

} // namespace mgColor
