#pragma once
// The drawing routines of the owner-drawn menus. They share one drawing surface, the painter set
// with SetMenuDC. Coordinates are pixels; colours are colour values 0x00BBGGRR or system colours
// 0x800000nn. Rectangles are left, top, right, bottom with right and bottom outside, and lines
// leave their end point unpainted, as the menu layout expects.
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

namespace modDrawing {

struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

QColor colour(uint32_t value);               // a colour value or system colour
QColor sysColour(int index);

void SetMenuDC(QPainter *dc);
QPainter *MenuDC();

// Outline with the current pen, inside with the current brush.
void DrawRect(int left, int top, int right, int bottom);
// A line from `from` to `to` with the current pen, the end point left out.
void LineTo(QPoint from, QPoint to);
// Caption at X (plus Offset), shortcut at X + ShortcutX; "&" underlines the next character.
// Centred: the caption is centred between Offset and ItemRect.Right. ItemRect is changed to the
// caption's rectangle.
void DrawMenuText(int X, int Y, Rect &ItemRect, const QString &Text, const QString &ShortcutText, int ShortcutX,
                  uint32_t Color, bool Centered, int Offset, const QFont &font);
// A one-pixel frame 2 pixels inside X1 and X2: raised (highlight top-left, shadow bottom-right),
// sunken (the reverse), or in the menu colour when not selected (which erases a frame).
void DrawItemEdge(int X1, int Y1, int X2, int Y2, bool Selected, bool Sunken);
// A picture in Width x Height at ItemRect's top-left plus the offsets; disabled pictures embossed
// in the highlight and shadow colours. DrawMode 2 (or an icon) draws the picture as it is; other
// modes make TransparentColor (its top-left pixel when negative) see-through.
void DrawMenuImage(const QPixmap &Picture, bool isIcon, const Rect &ItemRect, bool Disabled, bool ColourMask, int DrawMode,
                   int OffsetX, int OffsetY, int Width, int Height, long long TransparentColor);
// The picture with `transparent` see-through (its top-left pixel when negative; the colour used is
// written back).
QImage transparentCopy(const QImage &source, long long &transparent);
// A side bar darkening from StartColor downwards; the last row keeps the button face colour.
QImage sideBarGradient(uint32_t StartColor, int width, int height);
void DrawSideBarGradient(uint32_t StartColor, const Rect &BarRect);
// A small tick at Left + 6, ItemRect.Top + 6.
void DrawCheckMark(const Rect &ItemRect, uint32_t Color, int Left);

// The two menu fonts: 0 the menu font, 1 a 10-pixel companion (separator titles).
QFont menuFont(int index);

} // namespace modDrawing
