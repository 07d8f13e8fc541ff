/*
 * Stored 32-bit colours are resolved, shaded and blended here, with red in the lowest byte.
 * toQColor goes through resolve, but shade and gradient work on the bytes as given, so a caller
 * resolves a system colour value first. No state is kept between calls.
 */
#include "mgColor.h"
#include "SystemColors.h"
#include <algorithm>

namespace mgColor {

uint32_t resolve(uint32_t value)
{
    if (!(value & 0x80000000u))
        return value & 0x00FFFFFFu;
    QColor c;
    // The mask clears the middle bits, so translate fails here just for an unknown index:
    // 0x8000000F gives 0x00F0F0F0, while 0x80000019 (index 25) gives 0.
    if (!SystemColors::translate(value & 0x800000FFu, c))
        return 0;
    return SystemColors::toValue(c);
}

QColor toQColor(uint32_t value)
{
    const uint32_t v = resolve(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

static uint32_t shadeOnce(uint32_t color, int amount, bool scaleBlue, bool invert)
{
    int r = int(color & 0xFF) + amount;
    int g = int((color & 0xFF00) / 256) + amount;
    int b0 = int((color & 0xFF0000) / 65536);
    // Blue 96 with amount 64 becomes 96 + 32 = 128; a blue of 0 stays 0.
    int b = scaleBlue ? b0 + (amount * b0) / 192 : b0 + amount;
    auto clamp = [invert](int c) {
        c = std::clamp(c, 0, 255);
        return invert ? 255 - c : c;
    };
    return uint32_t(clamp(r)) + uint32_t(clamp(g)) * 256u + uint32_t(clamp(b)) * 65536u;
}

uint32_t shade(uint32_t color, int &amount, bool scaleBlue, bool avoidExtremes, bool invert)
{
    uint32_t result = shadeOnce(color, amount, scaleBlue, invert);
    // Amount 0 may need two turns (0, 64, -64); an amount that is extreme both ways would turn
    // forever, so the third result is taken whatever it is.
    for (int tries = 0; avoidExtremes && tries < 3 && (result == 0 || result == 0xFFFFFF); ++tries) {
        // White with amount 0 tries 64 (still white), then -64, which gives 0xBFBFBF and leaves
        // -64 in the caller's amount.
        amount = amount == 0 ? 64 : -amount;
        result = shadeOnce(color, amount, scaleBlue, invert);
    }
    return result;
}

QVector<uint32_t> gradient(int count, uint32_t from, uint32_t to)
{
    QVector<uint32_t> out;
    if (count <= 0)
        return out;
    out.resize(count);
    out[0] = from;
    if (count == 1)
        return out;
    float r = float(from & 0xFF), g = float((from / 256) & 0xFF), b = float((from / 65536) & 0xFF);
    const int tr = int(to & 0xFF), tg = int((to / 256) & 0xFF), tb = int((to / 65536) & 0xFF);
    const int n = count - 1;
    const float sr = (float(tr) - r) / float(n), sg = (float(tg) - g) / float(n), sb = (float(tb) - b) / float(n);
    // Each entry builds on the unrounded floats: three entries from red 0 to 255 step by 127.5 and
    // give 0, 127, 255. The last is accumulated too, not copied from `to`.
    for (int i = 1; i <= n; ++i) {
        r = std::clamp(r + sr, 0.0f, 255.0f);
        g = std::clamp(g + sg, 0.0f, 255.0f);
        b = std::clamp(b + sb, 0.0f, 255.0f);
        out[i] = uint32_t(int(r)) + uint32_t(int(g)) * 256u + uint32_t(int(b)) * 65536u;
    }
    return out;
}

} // namespace mgColor
