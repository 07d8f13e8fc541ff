/*
 * Paints the parts of owner-drawn menu items: frames, captions with shortcuts, pictures, side bars
 * and ticks. The caller first sets a painter with SetMenuDC, and the drawing routines then share
 * it, returning without effect while it is null. LineTo and DrawRect fix the pixel rule that
 * right, bottom and end points stay unpainted, and the edge and tick routines build on it. Two
 * helpers, transparentCopy and sideBarGradient, return images without using the painter.
 */
#include "modDrawing.h"
#include "MenuCaption.h"
#include "SystemColors.h"
#include "WindowsFontMap.h"

#include <QApplication>
#include <QPainter>
#include <cmath>

namespace modDrawing {

namespace {
// Borrowed, not owned: the caller must set it to null or to another painter before this one is
// destroyed.
QPainter *g_dc = nullptr;
} // namespace

QColor colour(uint32_t value) { return SystemColors::translateOr(value, QColor(Qt::black)); }
QColor sysColour(int index) { return SystemColors::system(index); }

void SetMenuDC(QPainter *dc) { g_dc = dc; }
QPainter *MenuDC() { return g_dc; }

// An empty or reversed rectangle paints nothing. With left 0 and right 10 the fill covers columns
// 0 to 9. Qt's outline reaches one pixel beyond its given width, so a width of 9 also ends at
// column 9.
void DrawRect(int left, int top, int right, int bottom)
{
    if (!g_dc || right <= left || bottom <= top)
        return;
    const QPen pen = g_dc->pen();
    const QBrush brush = g_dc->brush();
    g_dc->fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), brush);
    if (pen.style() != Qt::NoPen) {
        // Without this, drawRect would fill the inside a second time, which shows with a
        // half-transparent brush.
        g_dc->setBrush(Qt::NoBrush);
        g_dc->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
        g_dc->setBrush(brush);
    }
}

// Leaves out the end point so that joined lines paint each joint once. From (0,0) to (5,0) the
// painted columns are 0 to 4.
void LineTo(QPoint from, QPoint to)
{
    if (!g_dc || from == to)
        return;
    const int dx = to.x() - from.x(), dy = to.y() - from.y();
    if (dx == 0 || dy == 0) {
        const QPoint step(dx == 0 ? 0 : (dx > 0 ? 1 : -1), dy == 0 ? 0 : (dy > 0 ? 1 : -1));
        g_dc->drawLine(from, to - step);
        return;
    }
    // Diagonal: every pixel of the line except the last.
    const int n = std::max(std::abs(dx), std::abs(dy));
    // Steps along the longer axis and rounds the other. From (0,0) to (4,2) it paints (0,0),
    // (1,1), (2,1) and (3,2).
    for (int i = 0; i < n; ++i)
        g_dc->drawPoint(from.x() + int(std::lround(double(dx) * i / n)), from.y() + int(std::lround(double(dy) * i / n)));
}

// Reads r as a measured rectangle with Left and Top at 0, so that Bottom is a height, and hands it
// back as the caption's place. The pen is restored afterwards, but the painter keeps the new font.
void DrawMenuText(int X, int Y, Rect &r, const QString &Text, const QString &ShortcutText, int ShortcutX,
                  uint32_t Color, bool Centered, int Offset, const QFont &font)
{
    if (!g_dc)
        return;
    const QPen old = g_dc->pen();
    g_dc->setFont(font);
    g_dc->setPen(colour(Color));
    const QFontMetrics fm(font);
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::AlignLeft | Qt::AlignTop;
    const int R = r.Right;
    if (!Centered) {
        r.Left = X + Offset;
    } else {
        // The width leaves out the "&" marker, which is not painted. With Right 200, Offset 20 and
        // a caption 80 wide, Left becomes 20 + (200 - 20 - 80) / 2 = 70 and Right 150.
        r.Right = r.Left + fm.horizontalAdvance(MenuCaption::withoutMnemonic(Text));
        r.Bottom = r.Top + fm.height();
        r.Left = Offset + (R - Offset - r.Right) / 2;
        r.Right = r.Right + r.Left;
    }
    const int height = r.Bottom;
    r.Top = Y;
    r.Bottom = Y + height;
    g_dc->drawText(QRect(r.Left, r.Top, std::max(1, r.Right - r.Left), std::max(1, r.Bottom - r.Top)), flags, Text);
    if (!ShortcutText.isEmpty()) {
        // Taking Offset off again keeps shortcuts in one column whatever the caption's indent: X
        // 4, Offset 20 and ShortcutX 100 give 104.
        const int left = ShortcutX + r.Left - Offset;
        g_dc->drawText(QRect(left, Y, 10000, std::max(1, r.Bottom - r.Top)), flags, ShortcutText);
    }
    g_dc->setPen(old);
}

// The lines run around the frame from corner to corner, each starting on the point the one before
// left out, so no corner is missed.
void DrawItemEdge(int X1, int Y1, int X2, int Y2, bool Selected, bool Sunken)
{
    if (!g_dc)
        return;
    using SC = SystemColors::Index;
    const QPen old = g_dc->pen();
    const int topLeft = !Selected ? SC::Menu : (Sunken ? SC::ButtonShadow : SC::ButtonHighlight);
    g_dc->setPen(QPen(sysColour(topLeft), 1));
    LineTo(QPoint(X1 + 2, Y2), QPoint(X1 + 2, Y1));
    LineTo(QPoint(X1 + 2, Y1), QPoint(X2 - 2, Y1));
    const int bottomRight = !Selected ? SC::Menu : (Sunken ? SC::ButtonHighlight : SC::ButtonShadow);
    g_dc->setPen(QPen(sysColour(bottomRight), 1));
    LineTo(QPoint(X2 - 2, Y1), QPoint(X2 - 2, Y2));
    LineTo(QPoint(X2 - 2, Y2), QPoint(X1 + 2, Y2));
    g_dc->setPen(old);
}

QImage transparentCopy(const QImage &source, long long &transparent)
{
    QImage img = source.convertToFormat(QImage::Format_ARGB32);
    if (img.isNull())
        return img;
    // Negative asks for the top-left pixel as key. The wide type keeps system colours, which have
    // the top bit set, positive and apart from that request.
    if (transparent < 0) {
        const QRgb p = img.pixel(0, 0);
        // A picture with its own transparency needs no colour key.
        if (qAlpha(p) == 0)
            return img;
        transparent = qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16);
    }
    // Keeps the system-colour bit and the three colour bytes, so either form of colour can serve
    // as the key.
    const QColor t = colour(uint32_t(transparent & 0x80FFFFFF));
    const QRgb key = t.rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return img;
}

void DrawMenuImage(const QPixmap &Picture, bool isIcon, const Rect &r, bool Disabled, bool ColourMask, int DrawMode,
                   int OffsetX, int OffsetY, int Width, int Height, long long TransparentColor)
{
    if (!g_dc || Picture.isNull() || Width <= 0 || Height <= 0)
        return;
    QImage copy = Picture.toImage().scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                      .convertToFormat(QImage::Format_ARGB32);
    // Mode 0 draws an icon as it is but keys a bitmap; mode 3 keys both.
    const bool asIs = DrawMode == 2 || (DrawMode < 2 && isIcon);
    if (!asIs)
        copy = transparentCopy(copy, TransparentColor);
    const QPoint at(r.Left + OffsetX, r.Top + OffsetY);
    if (!Disabled) {
        g_dc->drawImage(at, copy);
        return;
    }
    // Embossed: the picture's dark parts in the highlight colour one pixel down-right, then in the
    // shadow colour in place. With ColourMask every drawn (non-white) pixel counts as dark.
    QImage mask(Width, Height, QImage::Format_ARGB32);
    mask.fill(0);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            const QRgb p = copy.pixel(x, y);
            if (qAlpha(p) < 128)
                continue;
            const bool white = qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
            // A light grey of 200 counts as dark with ColourMask, being below the white limit, but
            // not without it, where the limit is 128.
            const bool dark = ColourMask ? !white : qGray(p) < 128;
            if (dark)
                mask.setPixel(x, y, 0xFF000000);
        }
    auto tinted = [&](const QColor &c) {
        QImage t = mask;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (qAlpha(t.pixel(x, y)))
                    t.setPixel(x, y, c.rgb());
        return t;
    };
    // The highlight must go first, so that the shadow copy covers it where the two overlap.
    g_dc->drawImage(at + QPoint(1, 1), tinted(sysColour(SystemColors::ButtonHighlight)));
    g_dc->drawImage(at, tinted(sysColour(SystemColors::ButtonShadow)));
}

// Each row darkens further than the last, by a step growing from about 0 to 2. At height 4 the
// steps are 0, 1 and 2, so the rows lie 0, 1 and 3 below the start colour. The total drop is about
// the height, and clamping stops a channel at 0.
QImage sideBarGradient(uint32_t StartColor, int width, int height)
{
    QImage img(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    img.fill(sysColour(SystemColors::ButtonFace));
    const QColor start = colour(StartColor);
    int red = start.red(), green = start.green(), blue = start.blue();
    for (int i = 1; i <= height - 1; ++i) {
        const int step = int(std::nearbyint(2.0 / height * i)); // halves to the even neighbour
        red = std::clamp(red - step, 0, 255);
        green = std::clamp(green - step, 0, 255);
        blue = std::clamp(blue - step, 0, 255);
        const QRgb c = qRgb(red, green, blue);
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(i - 1));
        for (int x = 0; x < img.width(); ++x)
            line[x] = c;
    }
    return img;
}

void DrawSideBarGradient(uint32_t StartColor, const Rect &BarRect)
{
    if (!g_dc || BarRect.Right <= 0 || BarRect.Bottom <= 0)
        return;
    // Right and Bottom serve as width and height; the bar starts at the painter's origin, whatever
    // Left and Top hold.
    g_dc->drawImage(QPoint(0, 0), sideBarGradient(StartColor, BarRect.Right, BarRect.Bottom));
}

void DrawCheckMark(const Rect &r, uint32_t Color, int Left)
{
    if (!g_dc)
        return;
    const QPen old = g_dc->pen();
    g_dc->setPen(QPen(colour(Color), 1));
    const int x = Left + 6, y = r.Top + 6;
    // Neighbouring points share a row or a column, so LineTo uses its straight branch. The last
    // point is only an end mark and stays unpainted.
    const QPoint pts[] = {{x + 1, y + 4}, {x + 2, y + 4}, {x + 2, y + 5}, {x + 3, y + 5}, {x + 3, y + 6},
                          {x + 4, y + 6}, {x + 4, y + 4}, {x + 5, y + 4}, {x + 5, y + 2}, {x + 6, y + 2},
                          {x + 6, y + 1}, {x + 7, y + 1}, {x + 7, y}};
    for (size_t i = 0; i + 1 < std::size(pts); ++i)
        LineTo(pts[i], pts[i + 1]);
    g_dc->setPen(old);
}

// Builds both fonts on the first call and then reuses them. The sign of index is ignored and
// values beyond 1 fall back to font 0: -1 gives font 1, 2 gives font 0.
QFont menuFont(int index)
{
    static QFont fonts[2];
    static bool made = false;
    if (!made) {
        QFont base = WindowsFontMap::mapped(QFont(QStringLiteral("Tahoma"), 8));
        // Set after the mapping because the QFont constructor takes whole point sizes only.
        base.setPointSizeF(8.25);
        fonts[0] = base;
        QFont alt = WindowsFontMap::mapped(QFont(QStringLiteral("Tahoma")));
        alt.setPixelSize(10);
        fonts[1] = alt;
        made = true;
    }
    return fonts[std::abs(index) > 1 ? 0 : std::abs(index)];
}

} // namespace modDrawing
