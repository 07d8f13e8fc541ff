/*
 * Draws on an image in memory through one QPainter, which paints either into an RGB32 image owned
 * here or into an image the caller passes in. A surface has to exist first: init makes it,
 * paintPicture makes one of the picture's size if needed, and the other drawing calls return
 * without effect until then. Colours come in as stored values, go through translateColor and reach
 * the painter as a QColor. The setters for pen, brush and font save what the painter held before
 * their first change, and destroy puts that back. The picture and icon results are both built from
 * a copy of the surface, so later drawing does not alter them.
 */
#include "cMemDC.h"
#include "SystemColors.h"
#include "mgColor.h"
#include "mgLine.h"
#include <QApplication>
#include <QBitmap>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <cmath>

namespace {
// Red is the lowest byte: 0x000000FF gives pure red and 0x00FF0000 pure blue. The top byte is
// dropped, so a system colour value must go through translateColor before it gets here.
QColor qc(uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }
uint32_t val(const QColor &c) { return SystemColors::toValue(c); }

// Mode 13 and every number without a case fall to SourceOver, so the range has to be checked by
// the caller, as setDrawMode does.
QPainter::CompositionMode mixMode(int r2)
{
    switch (r2) {
    case 1: return QPainter::RasterOp_ClearDestination;               // black
    case 2: return QPainter::RasterOp_NotSourceAndNotDestination;     // not (pen or dest)
    case 3: return QPainter::RasterOp_NotSourceAndDestination;        // dest and not pen
    case 4: return QPainter::RasterOp_NotSource;                      // not pen
    case 5: return QPainter::RasterOp_SourceAndNotDestination;        // pen and not dest
    case 6: return QPainter::RasterOp_NotDestination;                 // not dest
    case 7: return QPainter::RasterOp_SourceXorDestination;           // pen xor dest
    case 8: return QPainter::RasterOp_NotSourceOrNotDestination;      // not (pen and dest)
    case 9: return QPainter::RasterOp_SourceAndDestination;           // pen and dest
    case 10: return QPainter::RasterOp_NotSourceXorDestination;       // not (pen xor dest)
    case 11: return QPainter::CompositionMode_Destination;            // nothing
    case 12: return QPainter::RasterOp_NotSourceOrDestination;        // not pen or dest
    case 14: return QPainter::RasterOp_SourceOrNotDestination;        // pen or not dest
    case 15: return QPainter::RasterOp_SourceOrDestination;           // pen or dest
    case 16: return QPainter::RasterOp_SetDestination;                // white
    default: return QPainter::CompositionMode_SourceOver;             // 13: the pen
    }
}

// The block-transfer operations a picture or pixel data can be painted with.
QPainter::CompositionMode ropMode(uint32_t rop)
{
    // SrcCopy has no case of its own and takes the default, as does every code not listed, so an
    // unknown operation still paints the picture plainly.
    switch (rop) {
    case 0x00EE0086: return QPainter::RasterOp_SourceOrDestination;    // paint (or)
    case 0x008800C6: return QPainter::RasterOp_SourceAndDestination;   // and
    case 0x00660046: return QPainter::RasterOp_SourceXorDestination;   // invert (xor)
    case 0x00330008: return QPainter::RasterOp_NotSource;              // not source
    default: return QPainter::CompositionMode_SourceOver;              // copy
    }
}

// Used for the system fonts, which are described without a surface whose resolution could be
// asked. Without a primary screen it assumes 96 dots per inch.
int screenDpiY()
{
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return qRound(s->logicalDotsPerInchY());
    return 96;
}

cMemDC::FontDesc describe(const QFont &f, int dpiY)
{
    cMemDC::FontDesc d;
    // QFontInfo names the family that is really used, which may differ from the one the font asked
    // for.
    d.name = QFontInfo(f).family();
    d.italic = f.italic();
    d.underline = f.underline();
    d.strikethrough = f.strikeOut();
    // Only the two ends are evened out: 900 becomes 700 and 50 becomes 100, while 400 or 600 stay
    // as they are. The bold flag then follows from the result.
    d.weight = f.weight() >= 700 ? 700 : f.weight() <= 100 ? 100 : int(f.weight());
    d.bold = d.weight >= 700;
    // A font set in pixels has no point size (Qt returns -1), so the size is worked out: 16 pixels
    // at 96 dpi give 16 * 72 / 96 = 12 points.
    d.size = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / dpiY;
    return d;
}
} // namespace

// For a wrapped image destroy leaves the painter active, and it ends only when the member is
// released after this body. The caller's image must therefore outlive this object.
cMemDC::~cMemDC() { destroy(); }

// Calling it again first drops an existing surface's settings through destroy. The returned
// painter stays owned here, so the caller must not delete it.
QPainter *cMemDC::init(int pixelWidth, int pixelHeight, QPainter *parent, QImage *memory)
{
    if (isCreated())
        destroy();
    // The size is kept for a wrapped image too and is not read from it. cls and the open-ended
    // rectangles rely on it, so a caller that wraps an image and wants those must pass its width
    // and height.
    m_width = pixelWidth;
    m_height = pixelHeight;
    if (memory) {
        if (memory->isNull())
            return nullptr;
        m_wrapped = memory;
        m_painter = std::make_unique<QPainter>(memory);
    } else {
        if (pixelWidth <= 0 || pixelHeight <= 0)
            return nullptr;   // no surface of no size
        m_own = std::make_unique<QImage>(pixelWidth, pixelHeight, QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled to give every surface the same
        // black start.
        m_own->fill(Qt::black);
        m_painter = std::make_unique<QPainter>(m_own.get());
    }
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setBackground(QBrush(Qt::white));
    m_textColor = 0;
    if (parent) {
        m_painter->setBackground(parent->background());
        m_painter->setBackgroundMode(parent->backgroundMode());
        // A QPainter has no separate text colour, so the parent's pen colour serves as one and is
        // kept in a field of this class.
        m_textColor = val(parent->pen().color());
        m_painter->setFont(parent->font());
        // The inherited font counts as the former one, so destroy goes back to the parent's font
        // and not to the painter's default.
        m_formerFont = m_painter->font();
        m_font = parent->font();
    }
    return m_painter.get();
}

// Safe to call twice on an own surface, since the second call finds no painter. The old pen, brush
// and font go back first, while the painter is still active.
void cMemDC::destroy()
{
    if (!isCreated())
        return;
    // Put back what the surface held before, then drop the object's own things.
    if (m_formerPen)
        m_painter->setPen(*m_formerPen);
    if (m_formerBrush)
        m_painter->setBrush(*m_formerBrush);
    if (m_formerFont)
        m_painter->setFont(*m_formerFont);
    m_pen.reset();
    m_formerPen.reset();
    m_brush.reset();
    m_formerBrush.reset();
    m_dotBrush.reset();
    m_font.reset();
    m_formerFont.reset();
    if (m_own) {
        // The painter must end before its image is freed, because a QPainter may not outlive the
        // device it paints on.
        m_painter->end();
        m_painter.reset();
        m_own.reset();
    }
    // A wrapped surface stays the surface: it is the caller's.
}

uint32_t cMemDC::backColor() const { return isCreated() ? val(m_painter->background().color()) : 0; }

void cMemDC::setBackColor(uint32_t color)
{
    // NoColor passes through translateColor unchanged and its low 24 bits are all set, so it gives
    // a white background here.
    if (isCreated())
        m_painter->setBackground(QBrush(qc(translateColor(color))));
}

uint32_t cMemDC::foreColor() const { return m_textColor; }

void cMemDC::setForeColor(uint32_t color)
{
    // Only the field changes. The painter's pen is left alone, so lines keep their colour when the
    // text colour is set.
    if (isCreated())
        m_textColor = translateColor(color);
}

int cMemDC::backStyle() const
{
    return isCreated() && m_painter->backgroundMode() == Qt::OpaqueMode ? 2 : 1;
}

void cMemDC::setBackStyle(int style)
{
    // Every style other than 2 means transparent, so backStyle reads back 1 for it.
    if (isCreated())
        m_painter->setBackgroundMode(style == 2 ? Qt::OpaqueMode : Qt::TransparentMode);
}

// A mode outside 1 to 16 is ignored and the old one stays. The mode holds for later drawing,
// except where setDIBits and the unmasked bitmap path of paintPicture set their own operation
// between save and restore.
void cMemDC::setDrawMode(int mode)
{
    if (!isCreated() || mode < 1 || mode > 16)
        return;
    m_drawMode = mode;
    m_painter->setCompositionMode(mixMode(mode));
}

// After any number of pens, nullopt still leads back to the pen the surface had at the start,
// because only the first change saves it. With nothing saved, nullopt leaves the painter's pen as
// it is.
void cMemDC::setPen(std::optional<QPen> pen)
{
    if (!isCreated())
        return;
    if (pen) {
        if (!m_formerPen)
            m_formerPen = m_painter->pen();
        m_painter->setPen(*pen);
    } else if (m_formerPen) {
        m_painter->setPen(*m_formerPen);
        // Clearing the saved pen lets the next setPen save afresh; otherwise a later restore would
        // bring back an outdated pen.
        m_formerPen.reset();
    }
    m_pen = pen;
}

// Follows the same rule as setPen: the first brush set saves the former one, and nullopt restores
// and forgets it.
void cMemDC::setBrush(std::optional<QBrush> brush)
{
    if (!isCreated())
        return;
    if (brush) {
        if (!m_formerBrush)
            m_formerBrush = m_painter->brush();
        m_painter->setBrush(*brush);
    } else if (m_formerBrush) {
        m_painter->setBrush(*m_formerBrush);
        m_formerBrush.reset();
    }
    m_brush = brush;
}

QBrush cMemDC::dotBrush()
{
    if (!m_dotBrush) {
        // Rows alternate between pixels 0, 2, 4, 6 and pixels 1, 3, 5, 7.
        const uchar bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};   // LSB first: 0x55 sets 0,2,4,6
        const QBitmap pattern = QBitmap::fromData(QSize(8, 8), bits, QImage::Format_MonoLSB);
        // A brush made from a bitmap paints the set bits in the brush colour and leaves the clear
        // ones open. Plain dark grey stands in if the bitmap cannot be made.
        m_dotBrush = pattern.isNull() ? QBrush(Qt::darkGray) : QBrush(pattern);
    }
    return *m_dotBrush;
}

int cMemDC::heightFromPoints(double points, int dpiY)
{
    // 12 points at 96 dpi give 12 * 96 / 72 = 16, returned as -16. Halves go to the even number
    // under the default rounding: 9 points at 100 dpi are 12.5 and give -12.
    return -int(std::nearbyint(points * dpiY / 72.0));
}

double cMemDC::pointsFromMetrics(int cellHeight, int internalLeading, int dpiY)
{
    // A cell of 20 pixels with a leading of 4 at 96 dpi gives 16 * 72 / 96 = 12 points. A
    // resolution of zero or less returns 0 and so avoids the division.
    return dpiY > 0 ? (cellHeight - internalLeading) * 72.0 / dpiY : 0.0;
}

void cMemDC::setFont(const FontDesc &font)
{
    if (!isCreated())
        return;
    QFont f;
    // A face-name field holds 31 characters; a longer name is cut there.
    f.setFamilies({font.name.left(31)});
    const int h = heightFromPoints(font.size, m_painter->device()->logicalDpiY());
    // The negative height is turned round into pixels. QFont refuses a pixel size of 0 or less, so
    // a tiny or zero size becomes 1 pixel.
    f.setPixelSize(std::max(1, -h));
    // The thickness comes from the weight alone; the bold flag of the description is not
    // consulted. The clamp keeps the number within the range QFont accepts.
    f.setWeight(QFont::Weight(std::clamp(font.weight, 1, 1000)));
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strikethrough);
    if (!m_formerFont)
        m_formerFont = m_painter->font();
    m_font = f;
    m_painter->setFont(f);
}

cMemDC::FontDesc cMemDC::font() const
{
    if (!isCreated())
        return {};
    const QFont f = m_painter->font();
    const QFontMetrics fm(f, m_painter->device());
    FontDesc d = describe(f, m_painter->device()->logicalDpiY());
    // Size from the cell height less the internal leading.
    const int internalLeading = fm.height() - (f.pixelSize() > 0 ? f.pixelSize() : fm.height());
    // Replaces the size that describe worked out. For a 16 pixel font with a 20 pixel cell the
    // leading is 4, which gives 12 points at 96 dpi. A font set in points has no pixel size, so
    // its leading counts as 0 and the whole cell height is used.
    d.size = pointsFromMetrics(fm.height(), std::max(0, internalLeading), m_painter->device()->logicalDpiY());
    return d;
}

int cMemDC::fontHeight() const
{
    return isCreated() ? QFontMetrics(m_painter->font(), m_painter->device()).height() : 0;
}

cMemDC::FontDesc cMemDC::systemIconFont()
{
    return describe(QFontDatabase::systemFont(QFontDatabase::GeneralFont), screenDpiY());
}

cMemDC::FontDesc cMemDC::systemMenuFont()
{
    return describe(QApplication::font("QMenu"), screenDpiY());
}

// The top byte decides: 0x80 looks up a system colour, while 0x00 and 0x02 keep the low 24 bits,
// so 0x02332211 becomes 0x332211. NoColor is tested first because its top byte would otherwise
// turn it into black, and callers need it back unchanged.
uint32_t cMemDC::translateColor(uint32_t color) const
{
    if (color == NoColor)
        return NoColor;
    const uint32_t kind = color >> 24;
    if (kind == 0x80) {
        QColor c;
        return SystemColors::translate(color, c) ? val(c) : 0;
    }
    if (kind == 0x00 || kind == 0x02)   // plain, or palette-relative plain
        return color & 0xFFFFFF;
    return 0;   // a colour that cannot be translated is black
}

// Major times 100 plus minor: "5.15.0" gives 515 and "10.0.19045" gives 1000. The result is kept
// for later calls; if the major part is not a number it stays 0 and the next call tries again.
int cMemDC::osVersion()
{
    if (m_osVersion)
        return m_osVersion;
    const QStringList parts = QSysInfo::kernelVersion().split(QRegularExpression("[.-]"));
    bool okMajor = false, okMinor = false;
    const int major = parts.value(0).toInt(&okMajor);
    const int minor = parts.value(1).toInt(&okMinor);
    if (okMajor)
        m_osVersion = major * 100 + (okMinor ? minor : 0);
    return m_osVersion;
}

// Right and bottom are exclusive, and a value smaller than its opposite side means up to the
// surface's edge. The defaults 0, 0, -1, -1 therefore cover the whole surface, while right equal
// to left gives an empty width.
QRect cMemDC::rectFor(int left, int top, int right, int bottom) const
{
    if (right < left)
        right = m_width;
    if (bottom < top)
        bottom = m_height;
    return QRect(left, top, right - left, bottom - top);
}

void cMemDC::cls(uint32_t fill, const QBrush *brush) { fillRect(0, 0, m_width, m_height, fill, brush); }

void cMemDC::fillRect(int left, int top, int right, int bottom, uint32_t fill, const QBrush *brush)
{
    if (!isCreated())
        return;
    const QRect r = rectFor(left, top, right, bottom);
    // A colour wins over a brush when both are given. With neither, nothing is painted, so a bare
    // cls() leaves the surface as it is.
    if (fill != NoColor)
        m_painter->fillRect(r, qc(translateColor(fill)));
    else if (brush)
        m_painter->fillRect(r, *brush);
}

void cMemDC::frameRect(int left, int top, int right, int bottom, uint32_t fill, const QBrush *brush)
{
    // Unlike fillRect, a right or bottom below its opposite side is not stretched to the surface's
    // edge here; such a frame is simply not drawn.
    if (!isCreated() || right <= left || bottom <= top)
        return;
    QBrush b;
    if (fill != NoColor)
        b = QBrush(qc(translateColor(fill)));
    else if (brush)
        b = *brush;
    else
        return;
    // Draws four strips one pixel thick inside the bounds. For 0, 0, 10, 5 they lie in rows 0 and
    // 4 and in columns 0 and 9.
    const int w = right - left, h = bottom - top;
    m_painter->fillRect(QRect(left, top, w, 1), b);
    m_painter->fillRect(QRect(left, bottom - 1, w, 1), b);
    m_painter->fillRect(QRect(left, top, 1, h), b);
    m_painter->fillRect(QRect(right - 1, top, 1, h), b);
}

void cMemDC::drawEdge(int left, int top, int right, int bottom, int edge, int flags)
{
    if (!isCreated())
        return;
    QRect r = rectFor(left, top, right, bottom);
    auto sys = [](int i) { return SystemColors::system(i); };
    // Paints one ring and then shrinks r, which it holds by reference, so a second call lands just
    // inside the first. If only an inner kind is asked for, its ring lies on the outer edge.
    auto ring = [&](const QColor &topLeft, const QColor &bottomRight) {
        if (r.width() <= 0 || r.height() <= 0)
            return;
        if (flags & Bottom)
            m_painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        if (flags & Right)
            m_painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        // Top and left stop one pixel short where they meet a drawn right or bottom side, so those
        // corner pixels keep the bottom-right colour.
        if (flags & Top)
            m_painter->fillRect(QRect(r.left(), r.top(), r.width() - ((flags & Right) ? 1 : 0), 1), topLeft);
        if (flags & Left)
            m_painter->fillRect(QRect(r.left(), r.top(), 1, r.height() - ((flags & Bottom) ? 1 : 0)), topLeft);
        // Only the sides that were drawn move inwards; along a left-out side the inner ring still
        // reaches the edge.
        r.adjust(flags & Left ? 1 : 0, flags & Top ? 1 : 0, flags & Right ? -1 : 0, flags & Bottom ? -1 : 0);
    };
    // If both outer kinds are set, raised wins, and the inner pair below follows the same order.
    if (edge & RaisedOuter)
        ring(sys(SystemColors::Light3D), sys(SystemColors::DarkShadow3D));
    else if (edge & SunkenOuter)
        ring(sys(SystemColors::ButtonShadow), sys(SystemColors::ButtonHighlight));
    if (edge & RaisedInner)
        ring(sys(SystemColors::ButtonHighlight), sys(SystemColors::ButtonShadow));
    else if (edge & SunkenInner)
        ring(sys(SystemColors::DarkShadow3D), sys(SystemColors::Light3D));
}

void cMemDC::lineTo(QPoint a, QPoint b, const QPen &pen)
{
    // A line whose end point is left out, as lines on the surface have always been drawn.
    if (a == b)
        return;
    // The pixels are placed one by one as mgLinePixels picks them, so the result does not depend
    // on how the painter would draw a line.
    const QPolygon pts = mgLinePixels(a, b);
    QPen p(pen);
    p.setWidth(0);
    m_painter->save();
    m_painter->setPen(p);
    m_painter->drawPoints(pts);
    m_painter->restore();
}

void cMemDC::drawLine(int x1, int y1, int x2, int y2, uint32_t color, const QPen *pen)
{
    if (!isCreated())
        return;
    std::optional<QPen> use;
    if (color != NoColor)
        use = QPen(qc(translateColor(color)), 0);
    else if (pen)
        use = *pen;
    setPen(use);   // no colour and no pen: the surface's former pen draws
    // A negative x1 continues from the last end point and ignores y1. After drawLine(0, 0, 10, 0),
    // a call with -1, 0, 10, 5 draws from (10, 0) to (10, 5).
    const QPoint from = x1 >= 0 ? QPoint(x1, y1) : m_current;
    lineTo(from, QPoint(x2, y2), m_painter->pen());
    m_current = QPoint(x2, y2);
}

void cMemDC::drawEllipse(int left, int top, int right, int bottom, uint32_t outline, const QPen *pen)
{
    if (!isCreated())
        return;
    // With neither colour nor pen the current pen stays in use, unlike drawLine, which goes back
    // to the former one. A pen set here remains set afterwards.
    if (outline != NoColor)
        setPen(QPen(qc(translateColor(outline)), 0));
    else if (pen)
        setPen(*pen);
    const QRect r = rectFor(left, top, right, bottom);
    m_painter->save();
    m_painter->setBrush(Qt::NoBrush);
    // With a one-pixel pen Qt draws the outline one pixel wider and higher than the rectangle, so
    // both sizes are reduced to stay within right and bottom.
    m_painter->drawEllipse(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    m_painter->restore();
}

bool cMemDC::setDIBits(int x, int y, int width, int height, const QByteArray &bits, uint32_t rop)
{
    if (!isCreated() || width <= 0 || height <= 0)
        return false;
    // Each row is padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16, so
    // a 5 x 2 picture needs 32. The 64-bit type keeps large sizes from overflowing.
    const qint64 stride = ((qint64(width) * 3 + 3) / 4) * 4;
    if (qint64(bits.size()) < stride * height)
        return false;   // never read past the data given
    QImage img(width, height, QImage::Format_RGB32);
    const auto *src = reinterpret_cast<const uchar *>(bits.constData());
    for (int row = 0; row < height; ++row) {
        const uchar *line = src + (height - 1 - row) * stride;   // the last row comes first
        auto *dst = reinterpret_cast<QRgb *>(img.scanLine(row));
        for (int col = 0; col < width; ++col)
            dst[col] = qRgb(line[col * 3 + 2], line[col * 3 + 1], line[col * 3]);
    }
    m_painter->save();
    // Set between save and restore, so the surface's own draw mode is back for the next call.
    m_painter->setCompositionMode(ropMode(rop));
    m_painter->drawImage(x, y, img);
    m_painter->restore();
    return true;
}

void cMemDC::paintPicture(const mgPicture &picture, int x, int y, int width, int height, int xSrc, int ySrc,
                          uint32_t rop, uint32_t mask)
{
    if (picture.isNull())
        return;
    // Painting on an object without a surface makes one of the picture's size. It may still fail
    // for an empty size, hence the second test.
    if (!isCreated())
        init(picture.size().width(), picture.size().height());
    if (!isCreated())
        return;
    if (width == 0)
        width = picture.size().width();
    if (height == 0)
        height = picture.size().height();
    // The mask is translated once for all picture kinds. NoColor comes back unchanged and so still
    // means that no mask was given.
    mask = translateColor(mask);
    switch (picture.type()) {
    case mgPicture::Icon:
        // An icon is drawn at the wanted size; the source offset, the operation and the mask play
        // no part for it.
        m_painter->drawPixmap(QRect(x, y, width, height), picture.icon().pixmap(QSize(width, height)));
        break;
    case mgPicture::Bitmap: {
        // A bitmap is cut out and painted at its own scale: width and height say how much is taken
        // from xSrc, ySrc and are no target size to stretch to.
        const QImage src = picture.image().copy(xSrc, ySrc, width, height);
        if (mask == NoColor) {
            m_painter->save();
            m_painter->setCompositionMode(ropMode(rop));
            m_painter->drawImage(x, y, src);
            m_painter->restore();
        } else {
            // Pixels of the mask colour leave the surface as it was.
            QImage keyed = src.convertToFormat(QImage::Format_ARGB32);
            // Turns the stored order into Qt's and drops the alpha: mask 0x000000FF (red) becomes
            // 0xFF0000. Alpha is stripped from the pixels too, so only the colour is compared.
            const QRgb key = qRgb(int(mask & 0xFF), int((mask >> 8) & 0xFF), int((mask >> 16) & 0xFF)) & 0xFFFFFF;
            for (int row = 0; row < keyed.height(); ++row) {
                auto *line = reinterpret_cast<QRgb *>(keyed.scanLine(row));
                for (int col = 0; col < keyed.width(); ++col)
                    if ((line[col] & 0xFFFFFF) == key)
                        line[col] = 0;
            }
            // A masked bitmap is painted with the draw mode now set on the surface; the rop
            // argument is not used on this path.
            m_painter->drawImage(x, y, keyed);
        }
        break;
    }
    case mgPicture::Metafile: {
        const QPicture meta = picture.metafile();
        const QRect b = meta.boundingRect();
        m_painter->save();
        m_painter->translate(x, y);
        // Stretches the recording to the wanted size: bounds 100 wide painted 50 wide scale by
        // 0.5. Empty bounds skip this, as they would divide by zero.
        if (b.width() > 0 && b.height() > 0)
            m_painter->scale(double(width) / b.width(), double(height) / b.height());
        // Moving by the negative corner puts the recording's own top left exactly at x, y.
        m_painter->drawPicture(-b.topLeft(), meta);
        m_painter->restore();
        break;
    }
    default:
        break;
    }
}

QImage cMemDC::snapshot() const
{
    const QImage *s = surface();
    if (!isCreated() || !s)
        return {};
    // A wrapped image that was given no size falls back to the image's own, so the copy is still
    // complete.
    return s->copy(0, 0, m_width > 0 ? m_width : s->width(), m_height > 0 ? m_height : s->height())
        .convertToFormat(QImage::Format_RGB32);
}

mgPicture cMemDC::image() const { return bitmapToPicture(snapshot()); }

mgPicture cMemDC::extractIcon(uint32_t mask) const
{
    QImage img = snapshot();
    if (img.isNull())
        return {};
    img = img.convertToFormat(QImage::Format_ARGB32);
    // The mask is read as a plain 0x00BBGGRR value and does not go through translateColor as it
    // does in paintPicture, so the caller should pass a plain colour.
    const QRgb key = qRgb(int(mask & 0xFF), int((mask >> 8) & 0xFF), int((mask >> 16) & 0xFF)) & 0xFFFFFF;
    for (int row = 0; row < img.height(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(row));
        for (int col = 0; col < img.width(); ++col)
            if ((line[col] & 0xFFFFFF) == key)
                line[col] = 0;
    }
    return iconToPicture(QIcon(QPixmap::fromImage(img)), img.size());
}

mgPicture cMemDC::bitmapToPicture(const QImage &bitmap) { return mgPicture::fromImage(bitmap); }

mgPicture cMemDC::iconToPicture(const QIcon &icon, const QSize &size) { return mgPicture::fromIcon(icon, size); }
