#pragma once
// One fixed table of the classic system colours, shared by every control of ours, so that
// "follow the system colours" looks the same on every desktop.
//
// Colours arrive as 32-bit colour values as the windows store them: 0x00BBGGRR for a plain
// colour, or 0x800000nn for system colour number nn.
#include <QColor>
#include <cstdint>

namespace SystemColors {

enum Index : int {
    ScrollBar = 0, Background = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4, Window = 5,
    WindowFrame = 6, MenuText = 7, WindowText = 8, CaptionText = 9, ActiveBorder = 10,
    InactiveBorder = 11, AppWorkspace = 12, Highlight = 13, HighlightText = 14, ButtonFace = 15,
    ButtonShadow = 16, GrayText = 17, ButtonText = 18, InactiveCaptionText = 19, ButtonHighlight = 20,
    DarkShadow3D = 21, Light3D = 22, InfoText = 23, InfoBackground = 24, HotLight = 26,
    GradientActiveCaption = 27, GradientInactiveCaption = 28, MenuHighlight = 29, MenuBar = 30,
    Count = 31
};

// The colour value that names system colour `index` (0x80000000 | index).
constexpr uint32_t systemValue(int index) { return 0x80000000u | uint32_t(index); }

// The colour of system colour `index`; an invalid QColor for a number outside the table.
QColor system(int index);

// Translates a stored colour value: a system colour through the table, a plain colour from its
// red, green and blue bytes. Returns false (and leaves `out` alone) when the value cannot be
// translated: an unknown system colour number or a value with other high bits set.
bool translate(uint32_t value, QColor &out);

// translate() that falls back to `fallback` for a value that cannot be translated.
QColor translateOr(uint32_t value, const QColor &fallback);

// The stored colour value of a plain colour (0x00BBGGRR).
constexpr uint32_t toValue(int r, int g, int b) { return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16); }
uint32_t toValue(const QColor &c);

} // namespace SystemColors
