// Colour schemes and header looks: the fixed scheme table, following the desktop's scheme, the
// colour arithmetic shared by the painting code and the three header painters of our own.
#include "ZereZive.h"
#include "SystemColors.h"
#include <QLinearGradient>
#include <QPainter>
#include <cmath>

namespace {

// Red sits in the lowest byte and blue in the third, so rgb(203, 225, 252) is 0xFCE1CB. Nothing is
// masked: a channel above 255 would spill into the next one. With channels of 0 to 255 the result
// is never negative, which keeps -1 free to mean "no colour".
constexpr int32_t rgb(int r, int g, int b) { return int32_t(uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16)); }
// The three readers mask after shifting, so -1 reads as 255 in each channel, that is, as white.
int red(int32_t c) { return c & 0xFF; }
int green(int32_t c) { return (c >> 8) & 0xFF; }
int blue(int32_t c) { return (c >> 16) & 0xFF; }

// bkg is unsigned because it may hold a system colour number with the high bit set; the other
// fields are plain colours made by rgb().
struct SchemeRow {
    int32_t from, to;
    uint32_t bkg;
    int32_t sel, foreSel, focus;
};

// The position in the table is the scheme number that SetDefaultThemeColor indexes with and
// ApplySystemColorScheme picks, so the rows must keep their order.
const SchemeRow kSchemes[5] = {
    {rgb(203, 225, 252), rgb(125, 165, 224), 0x8000000C, rgb(49, 106, 197), rgb(255, 255, 255), rgb(254, 255, 150)},
    {rgb(244, 244, 251), rgb(130, 130, 146), 0x8000000C, rgb(178, 180, 191), rgb(0, 0, 0), rgb(57, 61, 67)},
    {rgb(247, 249, 225), rgb(139, 161, 105), 0x8000000C, rgb(147, 160, 112), rgb(255, 255, 255), rgb(254, 255, 150)},
    {rgb(248, 248, 242), rgb(150, 159, 124), uint32_t(rgb(106, 125, 106)), rgb(119, 138, 119), rgb(247, 249, 225),
     rgb(254, 255, 150)},
    {rgb(255, 239, 165), rgb(160, 134, 73), uint32_t(rgb(102, 76, 15)), rgb(142, 116, 55), rgb(249, 238, 225),
     rgb(254, 255, 150)},
};

// The desktop profile the program draws for, whatever desktop it runs on: visual styles on, with
// the default colour scheme, which is the Blue row of the table (what the host windows store).
constexpr bool kVisualStylesOn = true;
const char *const kDesktopColorScheme = "NormalColor";

} // namespace

// Turns a system colour number or a plain colour into a plain one. A failure gives -1, which Rgb()
// later turns into an invalid QColor.
int32_t ZereZive::TranslateColor(uint32_t colour)
{
    QColor c;
    if (!SystemColors::translate(colour, c))
        return -1;
    return rgb(c.red(), c.green(), c.blue());
}

QColor ZereZive::Rgb(int32_t v)
{
    // The second test also rejects values whose top byte is set without the sign bit. System
    // colour numbers such as 0x80000005 fail here as well, so they have to go through
    // TranslateColor first.
    if (v < 0 || (uint32_t(v) & 0xFF000000u))
        return QColor(); // an untranslatable colour: the drawing step is skipped
    return QColor(red(v), green(v), blue(v));
}

// Expects a translated colour. An input of -1 is not passed on as -1: its channels come out as
// 255, 0, 0, so a shift by 40 gives 255, 40, 40, a colour that Rgb() accepts.
int32_t ZereZive::ShiftColor(int32_t colour, int amount)
{
    // Channels as signed 32-bit arithmetic gives them; only the side of the amount's sign is clamped.
    int r = colour & 255;
    int g = (colour / 256) % 256;
    int b = (colour / 65536) % 256;
    r += amount;
    g += amount;
    b += amount;
    if (amount > 0) {
        r = std::min(r, 255);
        g = std::min(g, 255);
        b = std::min(b, 255);
    } else if (amount < 0) {
        r = std::max(r, 0);
        g = std::max(g, 0);
        b = std::max(b, 0);
    }
    return int32_t(int64_t(r) + 256LL * g + 65536LL * b);
}

// Unlike ShiftColor this takes system colour numbers too, clamps at both ends and counts an
// untranslatable colour as white.
int32_t ZereZive::ShiftTranslatedColor(uint32_t colour, int amount)
{
    const int32_t c = TranslateColor(colour);
    const int r = c < 0 ? 255 : red(c), g = c < 0 ? 255 : green(c), b = c < 0 ? 255 : blue(c);
    return rgb(std::clamp(r + amount, 0, 255), std::clamp(g + amount, 0, 255), std::clamp(b + amount, 0, 255));
}

// alpha is the weight of a: 255 gives a, 0 gives b. With alpha 128, channels 203 and 125 give (127
// * 125 + 128 * 203) / 255 = 164.15, so 164.
int32_t ZereZive::BlendColors(int32_t a, int32_t b, int alpha)
{
    auto ch = [&](int ca, int cb) {
        return std::clamp(RoundEven(((255.0 - alpha) * cb) / 255.0 + (double(alpha) * ca) / 255.0), 0, 255);
    };
    return rgb(ch(red(a), red(b)), ch(green(a), green(b)), ch(blue(a), blue(b)));
}

void ZereZive::GradientFillRect(QPainter &p, const GRect &rect, int32_t from, int32_t to, bool vertical)
{
    const QColor a = Rgb(from), b = Rgb(to);
    // Callers need not check their slices or colours: an empty or inverted rectangle, or an
    // untranslatable end colour, draws nothing.
    if (!a.isValid() || !b.isValid() || rect.width() <= 0 || rect.height() <= 0)
        return;
    // For a vertical run both ends share the same x, so the colour changes with y only; a
    // horizontal run shares y in the same way.
    QLinearGradient g(rect.left, rect.top, vertical ? rect.left : rect.right, vertical ? rect.bottom : rect.top);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(QRect(rect.left, rect.top, rect.width(), rect.height()), g);
}

bool ZereZive::SystemThemeActive() const { return kVisualStylesOn; }

void ZereZive::ReadColorSchemeName()
{
    ColorSchemeName = kVisualStylesOn ? QString::fromLatin1(kDesktopColorScheme) : QStringLiteral("Classic");
}

void ZereZive::ApplySystemColorScheme()
{
    // The name must be read before it is compared below. Any name other than the two tested
    // selects row 0 while visual styles are on.
    ReadColorSchemeName();
    int scheme;
    if (!SystemThemeActive())
        scheme = 5;
    else if (ColorSchemeName == QLatin1String("Metallic"))
        scheme = 1;
    else if (ColorSchemeName == QLatin1String("HomeStead"))
        scheme = 2;
    else
        scheme = 0;
    SetDefaultThemeColor(scheme);
}

// 6 follows the desktop and 0 to 4 name a table row. 5 falls outside the table, so
// SetDefaultThemeColor returns at once and the custom colours stay as they were set.
void ZereZive::ApplyThemeColor()
{
    if (ThemeColorValue == 6)
        ApplySystemColorScheme();
    else
        SetDefaultThemeColor(ThemeColorValue);
}

void ZereZive::SetDefaultThemeColor(int scheme)
{
    // Leaving early keeps every colour untouched, which scheme 5 relies on.
    if (scheme < 0 || scheme > 4)
        return;
    const SchemeRow &s = kSchemes[scheme];
    CustomColorFrom = uint32_t(s.from);
    CustomColorTo = uint32_t(s.to);
    BackColorBkgValue = s.bkg;
    BackColorSelValue = uint32_t(s.sel);
    ForeColorSelValue = uint32_t(s.foreSel);
    FocusRectColorValue = uint32_t(s.focus);
    BackColorValue = 0x80000005;
    ForeColorValue = 0x80000008;
    // Derived from CustomColorTo, so it has to follow that assignment. Row 0 ends in 125, 165,
    // 224, which gives grid lines of 150, 190, 249.
    GridColorValue = uint32_t(ShiftTranslatedColor(CustomColorTo, 25));
    // Must come after the scheme's own value is stored, since it replaces it with the same system
    // colour the normal text uses.
    if (FocusRowHighlightStyleValue != 0)
        ForeColorSelValue = 0x80000008;
}

void ZereZive::OnThemeChanged()
{
    // Emitted before the colours are applied: a directly connected handler still sees the old
    // ones, and if it selects another scheme, ApplyThemeColor below already works with that
    // choice.
    emit ThemeChanged();
    ApplyThemeColor();
    PaintGrid(RedrawEnabled, false);
}

void ZereZive::SetThemeColor(int vData)
{
    // Setting the same scheme again does nothing, so colours changed one by one since then are not
    // overwritten by the table.
    if (vData == ThemeColorValue)
        return;
    ThemeColorValue = vData;
    Notice("ThemeColor");
    ApplyThemeColor();
    PaintGrid(RedrawEnabled, false);
}

void ZereZive::SetThemeStyle(int vNewValue)
{
    ThemeStyleValue = vNewValue;
    Notice("ThemeStyle");
    PaintGrid(RedrawEnabled, false);
}

void ZereZive::SetThemeCustomColorFrom(uint32_t new_ColorFrom)
{
    // A system colour is resolved now and stored as a plain colour, so later changes of that
    // system colour do not reach it. If it can't be translated, -1 is stored and the painters skip
    // what they would draw with it.
    const int32_t c = TranslateColor(new_ColorFrom);
    Notice("ThemeColorFrom");
    // The value is kept only under scheme 5; under the others the notice and the refresh still
    // happen, but the scheme's colour stays.
    if (ThemeColorValue == 5)
        CustomColorFrom = uint32_t(c);
    RefreshOrDefer();
}

void ZereZive::SetThemeCustomColorTo(uint32_t new_ColorTo)
{
    const int32_t c = TranslateColor(new_ColorTo);
    Notice("ThemeColorTo");
    if (ThemeColorValue == 5)
        CustomColorTo = uint32_t(c);
    RefreshOrDefer();
}

void ZereZive::PaintHeaderOffice(QPainter &p, GRect &rect, int state)
{
    const int32_t from = int32_t(CustomColorFrom), to = int32_t(CustomColorTo);
    const QColor white(255, 255, 255);
    // Has to happen before the edges are copied below. rect is the caller's own, so the caller
    // also sees the narrower rectangle afterwards.
    if (state == 2 || state == 3)
        rect.right -= 1;
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    if (state == 1) {
        GradientFillRect(p, rect, from, to, true);
        DrawLine(p, L, T, R, T, Rgb(from), 1);
        DrawLine(p, L, B - 1, R, B - 1, Rgb(from), 1);
        DrawLine(p, R - 2, T + 2, R - 2, B - 4, Rgb(to), 1);
        DrawLine(p, L, T + 3, L, B - 3, white, 1);
    } else if (state == 2 || state == 3) {
        if (state == 2)
            GradientFillRect(p, rect, rgb(255, 255, 220), rgb(247, 192, 91), true);
        else
            GradientFillRect(p, rect, rgb(232, 127, 8), rgb(247, 218, 124), true);
        const QColor edge(59, 97, 156);
        DrawLine(p, L, T, R, T, edge, 1);
        DrawLine(p, L, B - 1, R, B - 1, edge, 1);
        DrawLine(p, L, T + 3, L, B - 3, white, 1);
    }
}

// Each state fills the whole cell first and then draws the lines over it, so the fill must stay
// first. BarLook matters only in state 1, where it replaces the three bottom lines, separator and
// highlight with two bottom lines. States other than 1 to 3 draw nothing.
void ZereZive::PaintHeaderXP(QPainter &p, const GRect &rect, int state, bool BarLook, bool ThemeTinted)
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int32_t face = TranslateColor(0x8000000F), light = TranslateColor(0x80000016);
    const int32_t from = int32_t(CustomColorFrom), to = int32_t(CustomColorTo);
    auto blend = [](int32_t x, int32_t y) { return BlendColors(x, y, 128); };
    auto fill = [&](int32_t c) { FillOrFrameRect(p, rect, Rgb(c), true); };
    auto line = [&](int x1, int y, int x2, int32_t c) { DrawLine(p, x1, y, x2, y, Rgb(c), 1); };
    auto sep = [&](int32_t c) { DrawLine(p, R - 2, T + 2, R - 2, B - 4, Rgb(c), 1); };
    auto hil = [&](int32_t c) { DrawLine(p, L, T + 2, L, B - 4, Rgb(c), 1); };
    const int32_t white = rgb(255, 255, 255);

    if (!ThemeTinted) {
        switch (state) {
        case 1:
            fill(face);
            if (BarLook) {
                line(L, B - 1, R, white);
                line(L, B - 2, R, rgb(172, 168, 153));
            } else {
                line(L, B - 1, R, rgb(197, 194, 178));
                line(L, B - 2, R, rgb(210, 207, 190));
                line(L, B - 3, R, rgb(220, 216, 200));
                sep(rgb(172, 168, 153));
                hil(white);
            }
            break;
        case 2:
            fill(rgb(250, 248, 243));
            // The three lines get shorter towards the bottom, which makes the lower corners look
            // rounded: with L = 0 and R = 100 they run from 0 to 100, then 1 to 99, then 2 to 98
            // at the lowest.
            line(L + 2, B - 1, R - 2, rgb(249, 177, 25));
            line(L + 1, B - 2, R - 1, rgb(252, 194, 71));
            line(L, B - 3, R, rgb(248, 169, 0));
            sep(rgb(172, 168, 153));
            hil(white);
            break;
        case 3:
            fill(light);
            line(L + 2, B - 1, R - 2, rgb(250, 210, 125));
            line(L + 1, B - 2, R - 1, rgb(252, 228, 177));
            line(L, B - 3, R, rgb(247, 200, 99));
            sep(rgb(128, 124, 113));
            hil(rgb(204, 204, 204));
            break;
        default: break;
        }
        return;
    }
    switch (state) {
    case 1:
        fill(blend(from, to));
        if (BarLook) {
            line(L, B - 1, R, blend(from, rgb(224, 224, 224)));
            line(L, B - 2, R, blend(to, rgb(172, 168, 153)));
        } else {
            line(L, B - 1, R, from);
            line(L, B - 2, R, from);
            line(L, B - 3, R, from);
            sep(blend(to, rgb(172, 168, 153)));
            hil(blend(from, rgb(224, 224, 224)));
        }
        break;
    case 2:
        fill(blend(from, rgb(250, 248, 243)));
        line(L + 2, B - 1, R - 2, to);
        line(L + 1, B - 2, R - 1, to);
        line(L, B - 3, R, to);
        sep(blend(to, rgb(172, 168, 153)));
        hil(blend(from, rgb(224, 224, 224)));
        break;
    case 3:
        fill(to);
        // These are the line colours of state 2 without the tint; here they stand out against a
        // fill of the plain end colour.
        line(L + 2, B - 1, R - 2, rgb(249, 177, 25));
        line(L + 1, B - 2, R - 1, rgb(252, 194, 71));
        line(L, B - 3, R, rgb(248, 169, 0));
        break;
    default: break;
    }
}

void ZereZive::PaintHeaderShaded(QPainter &p, const GRect &rect, int state, bool BarLook, bool SystemColours)
{
    const int32_t face = TranslateColor(0x8000000F);
    const int32_t from = int32_t(CustomColorFrom), to = int32_t(CustomColorTo);
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    auto shift = [](int32_t x, int n) { return ShiftColor(x, n); };
    if (state == 1) {
        // c is the main tone and d a slightly darker one for the lower edge. Without system
        // colours, row 0 gives c = 125, 165, 224 and d = 120, 160, 219.
        const int32_t c = SystemColours ? shift(face, -20) : to;
        const int32_t d = SystemColours ? shift(face, -25) : shift(to, -5);
        if (BarLook) {
            GradientFillRect(p, rect, shift(c, 40), c, true);
            DrawLine(p, L + 2, B - 1, R - 2, B - 1, Rgb(c), 1);
            return;
        }
        // The thickness of the top and bottom bands comes from the bottom coordinate. With T = 0
        // and B = 20, g is 2 and the bands are 0 to 2, 2 to 18 and 18 to 20.
        const int g = RoundEven(0.12 * B);
        GradientFillRect(p, GRect{L, T, R, T + g}, shift(c, 30), c, true);
        GradientFillRect(p, GRect{L, T + g, R, B - g}, c, shift(d, 30), true);
        GradientFillRect(p, GRect{L, B - g, R, B}, shift(d, 30), d, true);
        if (SystemColours)
            DrawLine(p, L + 2, B - 1, R - 2, B - 1, QColor(191, 191, 191), 1);
        DrawLine(p, R - 2, T + 2, R - 2, B - 4, Rgb(d), 1);
        DrawLine(p, L, T + 3, L, B - 3, QColor(255, 255, 255), 1);
        return;
    }
    if (state == 2 || state == 3) {
        const int R2 = R - 1;
        const int32_t e1 = SystemColours ? rgb(204, 239, 251) : from;
        const int32_t e2 = SystemColours ? rgb(124, 201, 230) : shift(from, -5);
        // The two gradients overlap and the later one wins. With T = 0 and B = 20, h is 6: the
        // first covers 0 to 14, the second starts at 6, so only the top 6 pixels of the first
        // remain. Swapping the calls would change the look.
        const int h = RoundEven(0.28 * B);
        if (state == 2) {
            GradientFillRect(p, GRect{L, T, R2, B - h}, shift(e1, 15), shift(e1, 5), true);
            GradientFillRect(p, GRect{L, T + h, R2, B}, e1, shift(e2, 30), true);
        } else {
            GradientFillRect(p, GRect{L, T, R2, B - h}, e1, shift(e1, -10), true);
            GradientFillRect(p, GRect{L, T + h, R2, B - 5}, e1, shift(e2, 10), true);
            GradientFillRect(p, GRect{L, B - 5, R2, B}, shift(e2, 10), e2, true);
        }
    } else {
        return;
    }
    // Drawn last so that the gradients don't cover it, and on the full rect, including the last
    // column that R2 left out. State 1 has returned before this point.
    FillOrFrameRect(p, rect, Rgb(to), false);
}
