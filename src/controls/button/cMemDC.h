#pragma once
// cMemDC: an off-screen drawing surface of a given size in pixels (or a wrapper around a
// surface the caller already has) that draws in colours rather than drawing objects. It keeps
// the pen, brush and font it sets, remembers what the surface held before, and gives that back
// when it is destroyed. It converts colours, turns the surface into a picture or an icon, and
// paints pictures with an optional transparent colour.
//
// Colours are stored colour values (0x00BBGGRR, 0x800000nn for system colours); NoColor means
// that no colour is given.
#include "mgPicture.h"
#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <cstdint>
#include <memory>
#include <optional>

class cMemDC {
public:
    static constexpr uint32_t NoColor = 0xFFFFFFFF;
    static constexpr uint32_t SrcCopy = 0x00CC0020;
    // Edge kinds and sides of drawEdge.
    enum Edge { RaisedOuter = 1, SunkenOuter = 2, RaisedInner = 4, SunkenInner = 8 };
    enum EdgeSide { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    // A font description: face name, size in points, weight and attributes.
    struct FontDesc {
        QString name;
        double size = 0;
        bool bold = false, italic = false, underline = false, strikethrough = false;
        int weight = 400;
        int charset = 0;
    };

    cMemDC() = default;
    ~cMemDC();
    cMemDC(const cMemDC &) = delete;
    cMemDC &operator=(const cMemDC &) = delete;

    // Creates a surface of width x height pixels, or wraps `memory` (drawn on as it is). A
    // `parent` gives its back colour, text colour, back mode and font to the surface. Returns
    // the surface's painter, nullptr when no surface could be made.
    QPainter *init(int pixelWidth = 0, int pixelHeight = 0, QPainter *parent = nullptr, QImage *memory = nullptr);
    void destroy();
    bool isCreated() const { return m_painter != nullptr; }
    bool isMemoryDC() const { return m_own != nullptr; }
    QPainter *hDC() const { return m_painter.get(); }
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The surface's pixels (the own surface or the wrapped one).
    const QImage *surface() const { return m_own ? m_own.get() : m_wrapped; }

    uint32_t backColor() const;
    void setBackColor(uint32_t color);
    uint32_t foreColor() const;
    void setForeColor(uint32_t color);
    int backStyle() const;             // 1 transparent, 2 opaque
    void setBackStyle(int style);
    int drawMode() const { return m_drawMode; }   // the two-operand mix modes 1..16
    void setDrawMode(int mode);

    // The pen and brush last set; writing nullopt puts back what the surface held before.
    std::optional<QPen> pen() const { return m_pen; }
    void setPen(std::optional<QPen> pen);
    std::optional<QBrush> brush() const { return m_brush; }
    void setBrush(std::optional<QBrush> brush);
    // An 8 x 8 checkerboard of single pixels, made on first use.
    QBrush dotBrush();

    FontDesc font() const;
    void setFont(const FontDesc &font);
    int fontHeight() const;
    static FontDesc systemIconFont();
    static FontDesc systemMenuFont();
    // Size in points from a font's cell height, internal leading and vertical resolution.
    static double pointsFromMetrics(int cellHeight, int internalLeading, int dpiY);
    // Character height (negative, as font descriptions give it) of a size at a resolution.
    static int heightFromPoints(double points, int dpiY);

    uint32_t translateColor(uint32_t color) const;
    int osVersion();

    void cls(uint32_t fill = NoColor, const QBrush *brush = nullptr);
    void fillRect(int left = 0, int top = 0, int right = -1, int bottom = -1, uint32_t fill = NoColor,
                  const QBrush *brush = nullptr);
    void frameRect(int left, int top, int right, int bottom, uint32_t fill = NoColor, const QBrush *brush = nullptr);
    void drawEdge(int left = 0, int top = 0, int right = -1, int bottom = -1, int edge = SunkenOuter, int flags = AllSides);
    void drawLine(int x1, int y1, int x2, int y2, uint32_t color = NoColor, const QPen *pen = nullptr);
    void drawEllipse(int left = 0, int top = 0, int right = -1, int bottom = -1, uint32_t outline = NoColor,
                     const QPen *pen = nullptr);
    // Paints 24-bit pixel data (blue, green, red; rows padded to 4 bytes; the last row first).
    // Returns false and paints nothing when `bits` is shorter than the size needs.
    bool setDIBits(int x, int y, int width, int height, const QByteArray &bits, uint32_t rop = SrcCopy);
    void paintPicture(const mgPicture &picture, int x = 0, int y = 0, int width = 0, int height = 0, int xSrc = 0,
                      int ySrc = 0, uint32_t rop = SrcCopy, uint32_t mask = NoColor);
    // A bitmap picture holding a copy of the whole surface.
    mgPicture image() const;
    // An icon of the whole surface in which pixels of `mask` are transparent.
    mgPicture extractIcon(uint32_t mask) const;
    static mgPicture bitmapToPicture(const QImage &bitmap);
    static mgPicture iconToPicture(const QIcon &icon, const QSize &size);

private:
    QRect rectFor(int left, int top, int right, int bottom) const;
    QImage snapshot() const;
    void lineTo(QPoint a, QPoint b, const QPen &pen);

    std::unique_ptr<QImage> m_own;
    QImage *m_wrapped = nullptr;
    std::unique_ptr<QPainter> m_painter;
    int m_width = 0, m_height = 0;
    int m_drawMode = 13;
    std::optional<QPen> m_pen, m_formerPen;
    std::optional<QBrush> m_brush, m_formerBrush;
    std::optional<QBrush> m_dotBrush;
    std::optional<QFont> m_font, m_formerFont;
    uint32_t m_textColor = 0;
    int m_osVersion = 0;
    QPoint m_current;   // where the last line ended
};
