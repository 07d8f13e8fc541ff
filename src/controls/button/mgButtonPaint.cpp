// The button's redraw pipeline: canvas, caption and picture layout, shapes, picture
// preparation, face fill, edges, focus outline, caption and the eight face styles.
#include "mgButton.h"
#include "mgColor.h"
#include "mgLine.h"
#include "WindowsFontMap.h"
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kGrey = 0x808080;
constexpr int32_t kBlack = 0;

// Rounds to the nearest whole number and sends exact halves to the even neighbour in the default
// rounding mode: 2.5 gives 2 and 3.5 gives 4. Sizes and shading amounts depend on this, so a plain
// cast or std::round would move some of them by one.
int nearest(double v) { return int(std::nearbyint(v)); }

// Stored colours keep red in the low byte, the reverse of QRgb, so the channels are swapped here:
// 0x96E7 becomes red 0xE7, green 0x96, blue 0. Resolving first lets a caller pass a system colour
// value as well as a plain one.
QRgb rgbOf(uint32_t v)
{
    v = mgColor::resolve(v);
    return qRgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// Sh and ShB differ only in the last flag given to shadeBy. They work on int32_t because the
// painting code uses a negative colour to mean "none", so test for a negative value before shading
// it.
int32_t Sh(int32_t c, int n) { return int32_t(mgColor::shadeBy(uint32_t(c), n, false)); }
int32_t ShB(int32_t c, int n) { return int32_t(mgColor::shadeBy(uint32_t(c), n, true)); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Canvas primitives

QPainter &mgButton::painter()
{
    // The painter is opened at the first drawing call and then shared until endPainter(). With a
    // null canvas it works on a one-pixel scratch image, so drawing code need not test for a
    // button of no size. A clip chosen while no painter was open is applied here.
    if (!m_painter) {
        static QImage scratch(1, 1, QImage::Format_RGB32);
        m_painter = new QPainter(m_canvas.isNull() ? &scratch : &m_canvas);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        if (m_canvasClip)
            m_painter->setClipRegion(*m_canvasClip);
    }
    return *m_painter;
}

void mgButton::endPainter()
{
    // The open painter holds a pointer to m_canvas, so this has to run before the canvas is
    // replaced or copied to the window. Clearing the pointer makes the next painter() call open a
    // new one; with none open nothing happens.
    if (m_painter) {
        m_painter->end();
        delete m_painter;
        m_painter = nullptr;
    }
}

void mgButton::setCanvasClip(const QRegion *region)
{
    // The clip is stored as well as handed to the open painter, so it outlives endPainter() and
    // still applies in the next redraw. Code that needs the whole canvas must lift it explicitly
    // with nullptr.
    if (region)
        m_canvasClip = *region;
    else
        m_canvasClip.reset();
    if (m_painter) {
        if (region)
            m_painter->setClipRegion(*region);
        else
            m_painter->setClipping(false);
    }
}

// The right and bottom limits are left out: drawRect(0, 5, W, 6) paints row 5 alone. An empty or
// inverted rectangle paints nothing and leaves the current pen as it was.
void mgButton::drawRect(int x1, int y1, int x2, int y2, int32_t fill, int32_t pen, int penStyle)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    QPainter &p = painter();
    p.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), QColor(rgbOf(uint32_t(fill))));
    if (pen >= 0) {
        selectPen(uint32_t(pen), penStyle);
        const QRect r(x1, y1, x2 - x1, y2 - y1);
        lineTo(r.topLeft(), QPoint(r.right(), r.top()));
        lineTo(QPoint(r.right(), r.top()), r.bottomRight());
        lineTo(r.bottomRight(), r.bottomLeft());
        lineTo(r.bottomLeft(), r.topLeft());
    } else {
        // A fill without an outline still leaves its own colour as the current solid pen.
        // drawEdges() relies on this for its closing line when no edge segment has selected a pen.
        m_penColour = uint32_t(fill);
        m_penStyle = 0;
    }
}

void mgButton::selectPen(uint32_t colour, int style)
{
    m_penColour = colour;
    m_penStyle = style;
}

void mgButton::lineTo(QPoint a, QPoint b)
{
    // A one-pixel line from a to b; b itself is not painted. A dotted pen paints every other pixel.
    if (a == b)
        return;
    QPainter &p = painter();
    const QColor c(rgbOf(m_penColour));
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (m_penStyle == 0 && (dx == 0 || dy == 0)) {
        // Leaving out the end point must work in both directions. From y 6 to 10 the rectangle
        // starts at 6 with height 4 and covers 6 to 9; from 10 to 6 it starts at min(10, 7) = 7
        // and covers 7 to 10.
        const QRect r = dx == 0 ? QRect(a.x(), std::min(a.y(), b.y() + 1), 1, std::abs(dy))
                                : QRect(std::min(a.x(), b.x() + 1), a.y(), std::abs(dx), 1);
        p.fillRect(r, c);
        return;
    }
    // Slanted and dotted lines are worked out pixel by pixel and painted as points, so the
    // painter's own line rules do not decide which pixels are hit.
    const QPolygon pts = mgLinePixels(a, b, m_penStyle != 0);
    p.setPen(QPen(c, 0));
    p.drawPoints(pts);
}

void mgButton::setPixel(int x, int y, uint32_t colour)
{
    painter().fillRect(QRect(x, y, 1, 1), QColor(rgbOf(colour)));
}

QRegion mgButton::regionFrame(const QRegion &region)
{
    // The pixels of the region that have a neighbour outside it: a one-pixel frame inside its edge.
    const QRegion inner = region & region.translated(1, 0) & region.translated(-1, 0) & region.translated(0, 1)
        & region.translated(0, -1);
    return region - inner;
}

void mgButton::frameRegion(const QRegion &region, uint32_t colour)
{
    const QColor c(rgbOf(colour));
    QPainter &p = painter();
    for (const QRect &r : regionFrame(region))
        p.fillRect(r, c);
}

void mgButton::drawFocusRect(const QRect &r)
{
    // A dotted outline that inverts the pixels under it, on the rectangle's inner border.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    QPolygon pts;
    // The dot pattern follows the parity of x + y on the canvas rather than a count along the
    // side, so it runs on evenly around the corners.
    auto dot = [&pts](int x, int y) {
        if (((x + y) & 1) == 0)
            pts << QPoint(x, y);
    };
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    for (int x = l; x <= rr; ++x) {
        dot(x, t);
        // In a rectangle one pixel high the top and bottom rows are the same. Listing a dot twice
        // could invert it twice and make it vanish, hence this test and the matching one for the
        // columns below, which also skip the corner rows.
        if (b != t)
            dot(x, b);
    }
    for (int y = t + 1; y < b; ++y) {
        dot(l, y);
        if (rr != l)
            dot(rr, y);
    }
    QPainter &p = painter();
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(QPen(Qt::white, 0));
    p.drawPoints(pts);
    // The painter stays open for later drawing, so the normal mode must be put back or the
    // following fills would be inverted too.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void mgButton::drawText(const QString &text, QRect r, int flags, uint32_t colour)
{
    QPainter &p = painter();
    // Font, pen and clip are changed for this text alone and restored afterwards. The clip is
    // intersected with the one in force, so a caption on a shaped button stays inside both its own
    // rectangle and the shape.
    p.save();
    p.setFont(m_captionFont);
    p.setPen(QColor(rgbOf(colour)));
    p.setClipRect(r, Qt::IntersectClip);
    p.drawText(r, flags, text);
    p.restore();
}

// An empty mask means that no mask is set, so the window is then its full rectangle.
QRegion mgButton::windowRegion() const { return mask().isEmpty() ? QRegion(rect()) : mask(); }

bool mgButton::shapeContains(const QPoint &p) const { return mask().isEmpty() || mask().contains(p); }

void mgButton::applyWindowRegion(const QRegion &rgn)
{
    // A region that covers the whole window needs no mask, and an empty one would hide the button
    // altogether; both clear the mask. The square shape counts on this: its region is built one
    // pixel larger than the window and drops out here unless a style trimmed its corners.
    if (rgn.isEmpty() || (rgn & QRegion(rect())) == QRegion(rect()))
        clearMask();
    else
        setMask(rgn);
}

// ---------------------------------------------------------------------------------------------
// Size change, canvas and redraw

void mgButton::resizeEvent(QResizeEvent *) { sizeChange(); }

bool mgButton::canvasFits() const
{
    // A button without width or height counts as fitting only while its canvas is null. Without
    // that case it would look out of date at every check, because no canvas of that size is ever
    // made.
    return (width() <= 0 || height() <= 0) ? m_canvas.isNull() : m_canvas.size() == size();
}

const mgButton &mgButton::synced() const
{
    // Brings layout and canvas up to date for the const state readers, hence the cast. While
    // drawing is delayed nothing is recomputed, and the readers return the values of the last
    // layout.
    if (!canvasFits() && !m_drawingDelayed)
        const_cast<mgButton *>(this)->sizeChange();
    return *this;
}

void mgButton::ensureCanvasSize()
{
    // Replaces the canvas only, with no layout and no redraw. buildButtonRegion() uses it after
    // resizing the button in mid-build, when a hidden widget has not yet had its resize event.
    if (!canvasFits()) {
        endPainter();
        manageCanvas(true);
    }
}

// The order matters: the region step sets the slant positions and may resize the button, the
// layout reads those positions and the final size, and the redraw uses the rectangles from the
// layout. While drawing is delayed, only the canvas is replaced.
void mgButton::sizeChange()
{
    endPainter();
    // Dropping the canvas first forces a fresh black one even when the size is unchanged, so no
    // rim or frame pixels of an earlier shape remain.
    m_canvas = QImage();
    manageCanvas(true);
    if (!m_drawingDelayed) {
        buildButtonRegion();
        layoutCaptionAndPicture(false);
        redrawButton();
    }
}

// Has two opposite uses. With prepare set it refreshes the caption font and makes a canvas of the
// current size; without it, it closes the painter and asks Qt to repaint the window from the
// finished canvas.
void mgButton::manageCanvas(bool prepare)
{
    if (prepare) {
        refreshDrawingCache("Font");
        if (!canvasFits()) {
            endPainter();
            if (width() > 0 && height() > 0) {
                m_canvas = QImage(size(), QImage::Format_RGB32);
                m_canvas.fill(Qt::black);
            } else {
                m_canvas = QImage();
            }
        }
    } else {
        endPainter();
        update();
    }
}

void mgButton::paintEvent(QPaintEvent *)
{
    if (!canvasFits())
        sizeChange();
    // A paint request ends a delay: the window has to show something, so the hold is dropped and
    // the waiting redraw is done now.
    if (m_drawingDelayed || m_redrawPending) {
        m_drawingDelayed = false;
        redrawButton();
    }
    endPainter();
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
    // The outline goes straight onto the window, where the canvas clip does not apply, so it can
    // lie on rim pixels that the face was kept away from.
    if (m_hasFrame) {
        const QColor c(rgbOf(m_frameColour));
        for (const QRect &r : regionFrame(m_frameRegion))
            p.fillRect(r, c);
    }
}

void mgButton::redrawButton()
{
    // Several property changes under a delay collapse into one pending redraw, which paintEvent()
    // picks up.
    if (m_drawingDelayed) {
        m_redrawPending = true;
        return;
    }
    if (!canvasFits()) {
        // sizeChange() ends in a redraw of its own. By then the canvas fits, so this branch is not
        // entered a second time.
        sizeChange();   // a size the widget has not been told of yet (it is hidden)
        return;
    }
    m_redrawPending = false;
    if (m_canvas.isNull())
        return;   // a button of no size paints nothing
    Shades s{};
    // showResult decides what happens after the renderer: 0 means no face was painted and the
    // former frame stays, 1 means show the face without a frame, and a larger value means an
    // outline may be laid over it. edgeState picks the look of the edges and is settled by
    // paintFace() and the renderer.
    int edgeState = 0, showResult = 0;
    switch (m_buttonStyle) {
    case 0: renderStyle0(s, edgeState, showResult); break;
    case 1: renderStyle1(s, edgeState, showResult); break;
    case 2: renderStyle2(s, edgeState, showResult); break;
    case 3: renderStyle3(s, edgeState, showResult); break;
    case 4: renderStyle4(s, edgeState, showResult); break;
    case 5: renderStyle5(s, edgeState, showResult); break;
    case 6: renderStyle6(s, edgeState, showResult); break;
    case 7: renderStyle7(s, edgeState, showResult); break;
    default: break;
    }
    ++m_redrawCount;
    endPainter();
    // Entry 12 of the edge colours doubles as the frame colour. The renderers set it for shapes
    // that get no ring of edge lines.
    int32_t frameColour = s[12];
    if (showResult == 0)
        return;
    m_hasFrame = false;
    if (showResult > 1) {
        QRegion frame;
        bool has = false;
        if ((m_buttonShape == 7 || m_buttonShape == 8) && m_hovering && !pressedLook()) {
            if (m_buttonStyle != 2)
                frameColour = int32_t(m_hoverFaceColor);
            // Outside style 2, a hover frame in the button's own back colour is left out. In style
            // 2 the frame is kept whatever its colour.
            if (!(uint32_t(frameColour) == mgColor::resolve(m_backColor) && m_buttonStyle != 2)) {
                frame = windowRegion();
                has = true;
            }
        } else if (m_buttonShape == 7 || m_buttonShape == 8) {
            if (m_stateFlags & ShowsDefault) {
                frame = m_buttonShape == 8 ? m_innerRegion : m_edgeRegion;
                if (m_value && m_buttonStyle != 2)
                    frameColour = Sh(int32_t(m_faceShade), -32);
                has = true;
            }
        } else if (m_buttonShape >= 4 && m_buttonShape <= 6) {
            if (m_buttonStyle == 2 && !pressedLook()) {
                frame = m_edgeRegion;
                has = true;
            } else if (m_buttonShape == 6) {
                frame = windowRegion();
                has = true;
            }
        }
        if (has) {
            m_frameRegion = frame;
            m_frameColour = uint32_t(frameColour);
            m_hasFrame = true;
        }
    }
    manageCanvas(false);
}

void mgButton::refreshDrawingCache(const QString &what)
{
    if (what.compare("Font", Qt::CaseInsensitive) == 0) {
        // Points become pixels through twips: 20 per point and 15 per pixel. A size of 9 points
        // gives 180 / 15 = 12 pixels, and 8 points give 10.67, so 11. A font already sized in
        // pixels reports a negative point size and is kept as it is.
        QFont f = WindowsFontMap::mapped(font());
        // The character height in pixels of the point size at 96 pixels per inch.
        if (f.pointSizeF() > 0)
            f.setPixelSize(std::max(1, nearest(20.0 * f.pointSizeF() / 15.0)));
        m_captionFont = f;
    } else if (what.compare("Picture", Qt::CaseInsensitive) == 0) {
        if (m_picture.isNull()) {
            m_pictureBitmap = QImage();
            m_pictureMasked = QImage();
            m_pictureWidth = m_pictureHeight = 0;
            m_pictureIsIcon = 0;
        } else {
            m_pictureWidth = m_picture.size().width();
            m_pictureHeight = m_picture.size().height();
            m_pictureIsIcon = m_picture.isIcon() ? 1 : 0;
            // Only the size and kind of the picture are taken here. The scaled copies are dropped,
            // and preparePicture() makes them again when a layout or a drawing needs them.
            m_pictureBitmap = QImage();
            m_pictureMasked = QImage();
        }
    } else if (what.compare("BackColor", Qt::CaseInsensitive) == 0) {
        // These four colours depend on the back colour, the hover back colour and the button
        // style, so this part has to run again after a change to one of them. Within a style the
        // order counts: style 2 derives its shade from the face colour that was already adjusted
        // on the line before.
        m_faceColor = m_faceShade = mgColor::resolve(m_backColor);
        m_hoverFaceColor = mgColor::resolve(m_hoverBackColor);
        switch (m_buttonStyle) {
        case 2:
            m_faceColor = mgColor::shadeBy(m_faceColor, 48, true);
            m_faceShade = mgColor::shadeBy(m_faceColor, -32, true);
            m_hoverFaceColor = mgColor::shadeBy(m_hoverFaceColor, 48, true);
            m_checkedFaceColor = mgColor::shadeBy(0xFFFFFF, -32, true);
            break;
        case 3:
            m_faceShade = mgColor::shadeBy(0x808080, 12);
            m_checkedFaceColor = mgColor::shadeBy(m_faceShade, 31);
            break;
        case 7:
            m_faceColor = mgColor::shadeBy(m_faceColor, 31);
            m_faceShade = mgColor::shadeBy(0x808080, -16);
            m_hoverFaceColor = mgColor::shadeBy(m_hoverFaceColor, 31);
            m_checkedFaceColor = mgColor::shadeBy(0x808080, 16, true);
            break;
        default:
            m_checkedFaceColor = mgColor::shadeBy(0xFFFFFF, -32);
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Caption and picture layout

QSize mgButton::fitPictureSize(int maxWidth, int maxHeight) const
{
    if (m_pictureWidth <= 0 || m_pictureHeight <= 0)
        return {0, 0};
    // The smaller of the two ratios keeps the whole picture inside the box with its proportions. A
    // 64 by 32 picture in a 40 by 40 box gives min(0.625, 1.25) = 0.625, so 40 by 20. A ratio
    // above 1 enlarges a small picture.
    const double ratio = std::min(double(maxWidth) / m_pictureWidth, double(maxHeight) / m_pictureHeight);
    return {nearest(m_pictureWidth * ratio), nearest(m_pictureHeight * ratio)};
}

// Works with left, top, right and bottom where right and bottom are left out; the QRects at the
// end take one off. It needs the slant positions from buildButtonRegion(). X0 and XR bound the
// usable width, and CW is the width used for wrapping and centring.
void mgButton::layoutCaptionAndPicture(bool rebuildPicture)
{
    const int SW = sw(), SH = sh();
    const int L = m_bottomLeftX, R = m_topRightX;
    const int PS = m_pictureSizePixels;
    const bool hasPicture = m_pictureWidth + m_pictureHeight > 0;
    int X0 = 0, XR = SW, CW = R;
    // On a slanted side content may reach into part of the slope. With a slant of 24 on the left,
    // X0 is 24 - 8 + 3 = 19; with shape 3 and a width of 100, R is 76, XR is 76 + 8 = 84 and CW is
    // 65.
    switch (m_buttonShape) {
    case 1: X0 = L - L / 3 + 3; XR = SW; CW = SW - X0; break;
    case 2: X0 = 0; XR = R + (SW - R) / 3; CW = XR; break;
    case 3: X0 = L - L / 3 + 3; XR = R + (SW - R) / 3; CW = XR - X0; break;
    case 7:
    case 8: X0 = 3; XR = R - 3; CW = R - 3; break;
    default: X0 = 0; XR = SW; CW = R; break;
    }
    int resL = 0, resR = 0, resT = 0, resB = 0;
    bool hRes = false, vRes = false;
    // Only pictures up to 32 pixels reserve room beside, above or below the caption. Larger ones
    // are spread over the face further down, and the caption lies on top of them.
    if (hasPicture && PS <= 32) {
        switch (m_pictureAlign) {
        case 0: case 1: resL = PS; hRes = true; break;
        case 2: case 3: resR = PS; hRes = true; break;
        case 4: resT = PS; vRes = true; break;
        case 5: resB = PS; vRes = true; break;
        }
    }
    int TW = 0, TH = 0;
    int cl = 0, ct = 0, cr = 0, cb = 0;
    const bool hasCaption = !m_caption.isEmpty();
    m_shownCaption = m_caption;
    if (hasCaption) {
        QString text = m_caption;
        text.replace("||", "\r\n", Qt::CaseInsensitive);
        // The 8 pixels are a margin of 4 at both ends. On a tiny button the result could drop to
        // zero or below, so at least 1 is kept for the text measurement.
        const int mw = std::max(1, CW - 8 - (hRes ? PS : 0));
        const int mh = std::max(1, SH - 8 - (vRes ? PS : 0));
        if (m_captionOneLine) {
            // The room between the edge margins and the picture beside the caption, as placed below.
            const int room = XR - X0 - 8 - resL - resR - (resL > 0 ? 4 : 0) - (resR > 0 ? 4 : 0);
            // simplified() turns the line breaks made from "||" into single spaces, which is what
            // makes this one line. With a span of 100 and a 16 pixel picture at the left, the text
            // gets 100 - 8 - 16 - 4 = 72 pixels.
            text = QFontMetrics(m_captionFont).elidedText(text.simplified(), Qt::ElideRight, std::max(1, room), Qt::TextShowMnemonic);
            m_shownCaption = text;
        }
        const QRect ext = QFontMetrics(m_captionFont).boundingRect(
            QRect(0, 0, mw, mh), Qt::AlignLeft | Qt::AlignTop | (m_captionOneLine ? 0 : Qt::TextWordWrap) | Qt::TextShowMnemonic, text);
        TW = ext.width();
        TH = ext.height();
        // The raised and sunken styles draw the text three times, at offsets from -1 to 1 across
        // and 0 to 2 down, so the block is two pixels larger each way.
        if (m_captionStyle != 0) {
            TW += 2;
            TH += 2;
        }
        cr = TW;
        cb = TH;
        int dx = 0;
        switch (m_captionAlign) {
        case 0: dx = X0 + 4 + resL + (resL > 0 ? 4 : 0); break;
        case 1: dx = XR - 4 - resR - (resR > 0 ? 4 : 0) - TW; break;
        default:
            // With picture alignment 1 or 3 the picture touches the caption, so the pair is
            // centred as one block. For CW 100, text 40 and picture 16 the block is 60 wide: it
            // starts at 20, the picture covers 20 to 36 and the caption starts at 40.
            if (resL > 0 && m_pictureAlign == 1)
                dx = (CW - (TW + resL + 4)) / 2 + X0 + 4 + resL;
            else if (resR > 0 && m_pictureAlign == 3)
                dx = (CW - (TW + resR + 4)) / 2 + X0;
            else
                dx = (CW - resL - resR - TW) / 2 + X0 + resL;
            break;
        }
        cl += dx;
        cr += dx;
    }
    int pl = 0, pt = 0, pr = 0, pb = 0;
    if (hasPicture) {
        // Alignments 0 and 2 hold the picture at the edge, while 1 and 3 place it next to the
        // caption and fall back to the edge when there is none. For 4 and 5, with height 60, text
        // 13 and picture 16, the stack starts at (60 - 29) / 2 = 15; picture above puts the
        // caption at 33.
        switch (m_pictureAlign) {
        case 0: pl = X0 + 4; break;
        case 1: pl = hasCaption ? cl - 4 - resL : X0 + 4; break;
        case 2: pl = XR - 4 - resR; break;
        case 3: pl = hasCaption ? cr + 4 : XR - 4 - resR; break;
        case 4:
            pt = (SH - (TH + resT)) / 2;
            ct += pt + resT + 2;
            cb += pt + resT + 2;
            break;
        case 5: {
            const int t = (SH - (TH + resB)) / 2;
            ct += t + 2;
            cb += t + 2;
            pt = t + TH + 4;
            break;
        }
        }
        if (m_pictureAlign <= 3) {
            const int dy = (SH - TH) / 2;
            ct += dy;
            cb += dy;
            pt = (SH - PS) / 2;
        } else {
            pl = (CW - PS) / 2 + X0;
        }
        pr = pl + PS;
        pb = pt + PS;
    } else {
        const int dy = (SH - TH) / 2;
        ct += dy;
        cb += dy;
    }
    // The limits trim the rectangle and do not shift it, so a long caption is cut off at drawing
    // time. On a very small button the result may be empty or inverted; drawButtonPicture() paints
    // nothing for such a rectangle.
    auto clamp = [&](int &l, int &t, int &r, int &b) {
        t = std::max(t, 4);
        l = std::max(l, X0 + 4);
        r = std::min(r, XR - 4);
        b = std::min(b, SH - 5);
    };
    clamp(cl, ct, cr, cb);
    m_captionRect = QRect(QPoint(cl, ct), QPoint(cr - 1, cb - 1));
    if (PS <= 32) {
        clamp(pl, pt, pr, pb);
    } else if (PS == 40) {
        if (m_buttonShape == 6) {
            pl = 1; pt = 1; pr = SW - 1; pb = SH - 1;
        } else {
            pl = 3; pt = 3; pr = SW - 3; pb = SH - 3;
        }
        rebuildPicture = true;
    } else if (m_buttonShape == 7 || m_buttonShape == 8) {
        pl = 0; pt = 0; pr = SW; pb = SH;
    } else if (hasPicture) {
        // The largest size keeps the proportions, with six pixels left free at both ends, and
        // centres the picture within the usable width.
        const QSize s = fitPictureSize(CW - 12, SH - 12);
        pl = (CW - s.width()) / 2 + X0;
        pt = (SH - s.height()) / 2;
        pr = pl + s.width();
        pb = pt + s.height();
        rebuildPicture = true;
    }
    m_pictureRect = QRect(QPoint(pl, pt), QPoint(pr - 1, pb - 1));
    if (rebuildPicture)
        preparePicture(pr - pl, pb - pt, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Shapes

void mgButton::buildButtonRegion()
{
    // Builds the window outline and, for round and picture shapes, two regions lying one and two
    // pixels further in. It can change the widget's size, and it paints the rim of shaped buttons
    // into the canvas, so it has to follow each replacement of the canvas. The clip is lifted
    // first so that this painting reaches the border.
    const int SH = sh();
    m_bottomLeftX = 0;
    m_topRightX = sw();
    setCanvasClip(nullptr);
    m_edgeRegion = QRegion();
    m_innerRegion = QRegion();
    m_hasShapeRegions = false;
    QRegion rgn;

    auto cutPixel = [&rgn](int x, int y) { rgn -= QRegion(x, y, 1, 1); };
    auto cutTriangle = [&rgn](QPoint a, QPoint b, QPoint c) {
        rgn -= QRegion(QPolygon({a, b, c}), Qt::WindingFill);
    };
    const bool enabled = isEnabled();
    // The corners trimmed depend on the face style: single pixels for style 1, small triangles for
    // 2 and 7, and one lower left pixel for an enabled style 3. The other styles keep square
    // corners. cutRight() does the same at the right side.
    auto cutLeft = [&](int style) {
        const int SW = sw();
        Q_UNUSED(SW);
        if (style == 1) {
            cutPixel(0, 0);
            cutPixel(0, SH - 1);
        } else if (style == 3) {
            if (enabled)
                cutPixel(0, SH - 1);
        } else if (style == 2 || style == 7) {
            cutTriangle({0, 0}, {2, 0}, {0, 2});
            cutTriangle({0, SH}, {3, SH}, {0, SH - 3});
        }
    };
    auto cutRight = [&](int style) {
        const int SW = sw();
        if (style == 1) {
            cutPixel(SW - 1, SH - 1);
            cutPixel(SW - 1, 0);
        } else if (style == 3) {
            if (enabled)
                cutPixel(SW - 1, 0);
        } else if (style == 2 || style == 7) {
            cutTriangle({SW, 0}, {SW - 2, 0}, {SW, 2});
            cutTriangle({SW, SH}, {SW - 3, SH}, {SW, SH - 3});
        }
    };

    switch (m_buttonShape) {
    case 0:
        rgn = QRegion(0, 0, sw() + 1, SH + 1);
        cutLeft(m_buttonStyle);
        cutRight(m_buttonStyle);
        break;
    case 1:
    case 2:
    case 3: {
        // The slant is as wide as the height plus one, which makes a slope of about 45 degrees. At
        // least 5 pixels must remain: with height 24 the slant is 25, so a width of 20 grows by
        // fives to 30.
        const int S = nearest(4.0f * (float(SH + 1) / 4.0f));
        int W = sw();
        while (W - S < 5)
            W += 5;
        if (W != sw()) {
            // The delay keeps the resize event raised here from coming back into this method
            // through sizeChange(). The flag is then cleared directly, without a redraw, because
            // the caller still has layout and redraw to do.
            delayDrawing(true);
            resize(W, height());
            ensureCanvasSize();
            m_topRightX = sw();
            m_drawingDelayed = false;
        }
        const int SW = sw();
        const int T = SW - S;
        // The corners run from top left to bottom left, bottom right and top right. Shape 1 moves
        // the bottom left corner inwards, shape 2 the top right one, and shape 3 both. The two
        // positions are kept for the layout, the edge lines and the focus outline.
        QPoint P0(0, 0), P1(0, SH + 1), P2(SW + 1, SH + 1), P3(SW + 1, 0);
        if (m_buttonShape == 1 || m_buttonShape == 3) {
            P1 = QPoint(S, SH + 1);
            m_bottomLeftX = S;
        }
        if (m_buttonShape == 2 || m_buttonShape == 3) {
            P3 = QPoint(T + 1, 0);
            m_topRightX = T;
        }
        rgn = QRegion(QPolygon({P0, P1, P2, P3}), Qt::WindingFill);
        // Only an upright side has corners to trim: the left one in shape 2, the right one in
        // shape 1.
        if (m_buttonShape == 2)
            cutLeft(m_buttonStyle);
        else if (m_buttonShape == 1)
            cutRight(m_buttonStyle);
        break;
    }
    case 4:
    case 5:
    case 6: {
        const int SW = sw();
        rgn = QRegion(0, 0, SW, SH, QRegion::Ellipse);
        // The rim is painted once over the whole canvas, light at the top and grey at the bottom.
        // Later faces are clipped to the edge region, so a one-pixel ring of it stays visible as a
        // bevel. Style 5 is left out because prepareClipping() paints its rim when it is wanted.
        if (m_buttonStyle != 5) {
            if (m_buttonShape != 6)
                paintGradient(0xFFFFFF, 0x808080, 3);
            else
                frameRegion(rgn, 0);
        }
        m_edgeRegion = QRegion(1, 1, SW - 2, SH - 2, QRegion::Ellipse);
        m_innerRegion = QRegion(2, 2, SW - 4, SH - 4, QRegion::Ellipse);
        m_hasShapeRegions = true;
        break;
    }
    case 7:
    case 8: {
        if (m_pictureWidth == 0 || m_pictureHeight == 0)
            return;   // keeps the previous window region
        // The button takes the picture's proportions: one side stays and the other shrinks, so 100
        // by 100 with a 64 by 32 picture becomes 100 by 50. As with the slanted shapes, the delay
        // stops the resize from re-entering this method.
        delayDrawing(true);
        const QSize fit = fitPictureSize(sw(), sh());
        resize(fit);
        ensureCanvasSize();
        m_topRightX = sw();
        m_drawingDelayed = false;
        const int SW = sw(), H = sh();
        rgn = QRegion(0, 0, SW, H);
        preparePicture(SW, H, &rgn);
        const QRect box = rgn.boundingRect();
        // Places the corner of a region's bounding box one or two pixels inside that of the
        // outline, also where the picture reaches the window's border and no transparent pixel
        // trimmed the region there. An empty region has no corner and is left alone.
        auto moveTo = [](QRegion &r, QPoint corner) {
            const QRect b = r.boundingRect();
            if (!r.isEmpty())
                r.translate(corner - b.topLeft());
        };
        moveTo(m_edgeRegion, box.topLeft() + QPoint(1, 1));
        moveTo(m_innerRegion, box.topLeft() + QPoint(2, 2));
        m_hasShapeRegions = true;
        if (m_buttonShape == 8)
            paintGradient(0xFFFFFF, 0x808080, 3);
        else
            frameRegion(rgn, mgColor::resolve(m_backColor));
        setCanvasClip(&m_edgeRegion);
        break;
    }
    default:
        break;
    }
    endPainter();
    applyWindowRegion(rgn);
    if (m_topRightX == 0)
        m_topRightX = sw();
}

// ---------------------------------------------------------------------------------------------
// Pictures

void mgButton::preparePicture(int width, int height, QRegion *region)
{
    // Makes two scaled copies: one with the transparent colour made uniform and one with it cut
    // out. When a region is passed in, the transparent pixels are also taken out of it, and the
    // edge and inner regions are rebuilt. Icons get no copy because drawButtonPicture() draws them
    // directly.
    if (m_picture.isNull())
        return;
    m_pictureBitmap = QImage();
    m_pictureMasked = QImage();
    if (m_pictureIsIcon)
        return;
    if (width <= 0 || height <= 0)
        return;
    QImage source = m_picture.image();
    if (source.isNull() && m_picture.type() == mgPicture::Metafile) {
        source = QImage(m_picture.size(), QImage::Format_RGB32);
        source.fill(Qt::white);
        QPainter p(&source);
        p.drawPicture(-m_picture.metafile().boundingRect().topLeft(), m_picture.metafile());
    }
    if (source.isNull())
        return;
    // Fast scaling picks existing pixels and blends none, so the transparent colour keeps its
    // value along the outlines and can still be recognised below.
    QImage copy = source.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                      .convertToFormat(QImage::Format_RGB32);
    // The top left pixel of the scaled copy defines the transparent colour.
    const QRgb t = copy.pixel(0, 0) | 0xFF000000u;
    const int tr = qRed(t), tg = qGreen(t), tb = qBlue(t);
    QImage masked(width, height, QImage::Format_ARGB32);
    if (region) {
        m_edgeRegion = QRegion(0, 0, sw(), sh());
        m_innerRegion = QRegion(0, 0, sw(), sh());
    }
    QRegion cut, cutEdge, cutInner;
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<QRgb *>(copy.scanLine(y));
        auto *mrow = reinterpret_cast<QRgb *>(masked.scanLine(y));
        int runStart = -1;
        // A run of transparent pixels is cut with a border of one pixel for the edge region and
        // two for the inner one. A run over x 4 to 6 in row 10 removes x 3 to 7 in rows 9 to 11
        // from the first and x 2 to 8 in rows 8 to 12 from the second.
        auto endRun = [&](int end) {
            if (region) {
                const int len = end - runStart;
                cut += QRect(runStart, y, len, 1);
                cutEdge += QRect(runStart - 1, y - 1, len + 2, 3);
                cutInner += QRect(runStart - 2, y - 2, len + 4, 5);
            }
            runStart = -1;
        };
        for (int x = 0; x < width; ++x) {
            const QRgb px = row[x];
            // A channel may differ by up to 3, so slight colour noise still counts as transparent:
            // with 255 in the corner, 252 matches and 251 does not. All three channels must match.
            const bool like = std::abs(qRed(px) - tr) <= 3 && std::abs(qGreen(px) - tg) <= 3 && std::abs(qBlue(px) - tb) <= 3;
            if (like) {
                row[x] = t;
                mrow[x] = 0;
                if (runStart < 0)
                    runStart = x;
                // A run that reaches the last column has no opaque pixel after it to end it, so it
                // is closed here.
                if (x == width - 1)
                    endRun(width);
            } else {
                mrow[x] = px | 0xFF000000u;
                if (runStart >= 0)
                    endRun(x);
            }
        }
    }
    if (region) {
        *region -= cut;
        m_edgeRegion -= cutEdge;
        m_innerRegion -= cutInner;
    }
    m_pictureBitmap = copy;
    m_pictureMasked = masked;
}

void mgButton::drawButtonPicture(QRect dest)
{
    if (m_pictureWidth + m_pictureHeight == 0)
        return;
    // The copy is made at the first drawing if the layout did not prepare one. Once present it is
    // reused, and scaled to the rectangle if the sizes differ.
    if (m_pictureBitmap.isNull() && !m_pictureIsIcon)
        preparePicture(dest.width(), dest.height(), nullptr);
    if (m_buttonShape == 7 || m_buttonShape == 8) {
        // For picture shapes the picture is the button, so the laid out rectangle is ignored. The
        // pressed look shrinks it by one pixel at each side instead of moving it.
        dest = QRect(0, 0, sw(), sh());
        if (pressedLook())
            dest.adjust(1, 1, -1, -1);
    }
    const int W = dest.width(), H = dest.height();
    if (W <= 0 || H <= 0)
        return;
    auto paintPicture = [&](QPainter &p, const QRect &r) {
        if (m_pictureIsIcon)
            p.drawPixmap(r, m_picture.icon().pixmap(QSize(W, H)));
        else if (!m_pictureMasked.isNull())
            p.drawImage(r, m_pictureMasked);
    };
    if (isEnabled()) {
        paintPicture(painter(), dest);
        return;
    }
    // Greyed: where the picture (drawn on white) has a 1 bit the face shows, where it has a 0
    // bit the grey shows.
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter ip(&img);
        paintPicture(ip, QRect(0, 0, W, H));
    }
    // Two steps give the grey look. A white picture pixel leaves the face as it is in the AND and
    // adds 0 in the OR; a black one clears the face to 0 and then adds 0x808080, so it ends up
    // grey.
    QImage greyPart(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y) {
        const auto *src = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        auto *dst = reinterpret_cast<QRgb *>(greyPart.scanLine(y));
        for (int x = 0; x < W; ++x)
            dst[x] = 0xFF000000u | (~src[x] & 0x808080u);
    }
    QPainter &p = painter();
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(dest.topLeft(), img);
    p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
    p.drawImage(dest.topLeft(), greyPart);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// ---------------------------------------------------------------------------------------------
// Face fill, clipping and gradient

bool mgButton::applyCustomClick()
{
    // Moves the whole button while it is pressed, in command mode only. The flag makes sure that
    // the offset is added once and taken back once: option 4 moves (20, 30) to (21, 31) and back.
    // The way back is computed from the current option, so that must not change while the flag is
    // set.
    if (m_customClick == 0 || m_mode > CommandMode)
        return false;
    static const QPoint kOffsets[9] = {{0, 0}, {0, -1}, {1, -1}, {-1, -1}, {1, 1}, {-1, 1}, {1, 0}, {0, 1}, {-1, 0}};
    const QPoint off = kOffsets[m_customClick];
    if (pressedLook() && !(m_stateFlags & CustomClickMoved)) {
        move(pos() + off);
        m_stateFlags |= CustomClickMoved;
        manageCanvas(false);
        // True tells prepareClipping() to skip the face in this pass. The move back returns false,
        // so the released face is painted at once.
        return true;
    }
    if ((m_stateFlags & CustomClickMoved) && !pressedLook()) {
        move(pos() - off);
        m_stateFlags &= ~CustomClickMoved;
    }
    return false;
}

void mgButton::prepareClipping(int &showResult)
{
    // Chooses the clip for the coming face and paints the rim of shaped buttons. For shapes 0 to 3
    // clipTo() lifts the clip because they have no inner regions, and the face then covers the
    // gradients painted here.
    if (applyCustomClick()) {
        showResult = 0;
        return;
    }
    showResult = 1;
    const bool pressed = pressedLook();
    // Style 5 at rest has no rim, so the face fills the whole canvas.
    if (m_buttonStyle == 5 && !m_hovering && !pressed && !m_value) {
        setCanvasClip(nullptr);
        return;
    }
    setCanvasClip(nullptr);
    const bool not67 = m_buttonShape != 6 && m_buttonShape != 7;
    if (m_buttonStyle == 5 && (m_value || not67)) {
        paintGradient(0xFFFFFF, 0x808080, 3);
        clipTo(m_innerRegion);
        showResult = 4;
    }
    if ((pressed || m_value) && not67) {
        clipTo(m_edgeRegion);
        // A pressed or set button looks sunken because the gradient runs the other way, dark at
        // the top. It is painted inside the edge region, and the face is then held one pixel
        // further in so that this second ring stays visible.
        paintGradient(0x808080, 0xFFFFFF, 3);
        clipTo(m_innerRegion);
        showResult = 4;
    } else if (not67) {
        clipTo(m_edgeRegion);
        showResult = 3;
    } else if (m_buttonShape == 7 || (m_buttonShape == 6 && m_hovering)) {
        // The frame lies on the outermost pixels, outside the edge region, so the clip is lifted
        // to draw it and set again for the face.
        setCanvasClip(nullptr);
        frameRegion(windowRegion(), m_buttonShape == 6 ? 0 : mgColor::resolve(m_backColor));
        clipTo(m_edgeRegion);
        showResult = 3;
    }
}

void mgButton::paintGradient(int32_t colour1, int32_t colour2, int mode)
{
    // Modes 1 and 2 run across the button, 3 and 4 down it; odd modes go from colour1 to colour2
    // and even ones the other way.
    const bool rows = mode >= 3;
    const int W = sw(), H = sh();
    const int S = rows ? H : W;
    if (S <= 0 || (rows ? W : H) <= 0)
        return;
    int screen = 0;
    if (const QScreen *scr = QGuiApplication::primaryScreen())
        screen = rows ? scr->geometry().height() : scr->geometry().width();
    // A button longer than about a quarter of the screen is painted in bands of two pixels with
    // half as many colours. On a screen 1080 high, a height of 300 gives 1080 / 300 = 3 and 150
    // bands, while 270 gives 4 and single rows.
    const bool wide = screen > 0 && screen / S < 4;
    const int band = wide ? 2 : 1;
    const int count = wide ? S / 2 : S;
    const QVector<uint32_t> list = mgColor::gradient(count, uint32_t(colour1), uint32_t(colour2));
    for (int i = 0; i < count; ++i) {
        const uint32_t c = (mode % 2) ? list[i] : list[count - 1 - i];
        if (rows)
            drawRect(0, i * band, W, (i + 1) * band, int32_t(c));
        else
            drawRect(i * band, 0, (i + 1) * band, H, int32_t(c));
    }
}

void mgButton::paintFace(int32_t faceColour, int &edgeState, int &showResult, int32_t &gradientEnd, int32_t hoverColour)
{
    // Clipping comes first, since it decides whether a face is painted at all and which pixels it
    // may touch. A zero result must be passed on, and the renderers stop on it.
    prepareClipping(showResult);
    if (showResult == 0)
        return;
    const bool pressed = pressedLook();
    edgeState = pressed ? 2 : ((m_stateFlags & ShowsDefault) ? 1 : 0);
    if (hoverColour < 0)
        hoverColour = faceColour;
    // A command button shows the hover colour unless it is pressed; a check box or option button
    // shows it only while not set, so the set colour stays visible under the pointer.
    const bool useHover = m_hovering && ((m_mode == CommandMode && !pressed) || (m_mode > CommandMode && !m_value));
    const int32_t fill = useHover ? hoverColour : faceColour;
    const int W = sw(), H = sh();
    if (W <= 0 || H <= 0)
        return;
    // The gradient gives way to a plain face when the button is set and is not used for the
    // picture shapes. Under the pointer a plain hover colour replaces it, except when that colour
    // equals the gradient colour.
    if (m_gradientMode != 0 && !m_value && m_buttonShape < 7) {
        if (m_hovering && !pressed && m_gradientColor != m_hoverBackColor) {
            drawRect(0, 0, W, H, hoverColour);
        } else {
            if (gradientEnd < 0)
                gradientEnd = faceColour;
            paintGradient(faceColour, gradientEnd, m_gradientMode);
        }
    } else if (m_buttonStyle == 2 && (isEnabled() || m_mode > CommandMode)) {
        // Vertical shading, 25 units darker at the bottom.
        for (int i = 0; i <= H; ++i) {
            // With a height of 50, row 0 is unchanged, row 25 gets -12.5 rounded to -12, and the
            // amount reaches -25 at i = 50, which lies just below the canvas.
            const int amount = nearest(-(25.0 / H) * i);
            drawRect(0, i, W, i + 1, int32_t(mgColor::shadeBy(uint32_t(fill), amount, true)));
        }
    } else {
        drawRect(0, 0, W, H, fill);
    }
}

// ---------------------------------------------------------------------------------------------
// Caption, edges and focus outline

void mgButton::drawCaption(int32_t faceColour, int32_t textColour, bool pressedLookArg, bool &checkMode,
                           std::optional<uint32_t> hoverForeColour)
{
    // Works on copies of the laid out rectangles, so the pressed shift does not add up over
    // redraws. Shapes 0 to 3 shift right and down, the others down only, and style 3 does not
    // shift. The picture is drawn first and the caption over it.
    QRect cap = m_captionRect, pic = m_pictureRect;
    if ((pressedLookArg || pressedLook()) && m_buttonStyle != 3) {
        const QPoint d = m_buttonShape <= 3 ? QPoint(1, 1) : QPoint(0, 1);
        cap.translate(d);
        pic.translate(d);
    }
    if (!(m_value && (m_buttonShape == 7 || m_buttonShape == 8)))
        drawButtonPicture(pic);
    // From shape 5 on the caption appears only while the button is set. For the picture shapes it
    // then takes the place of the picture, which was skipped just above.
    if (m_caption.isEmpty() || (m_buttonShape >= 5 && !m_value))
        return;
    QString text = m_captionOneLine ? m_shownCaption : m_caption;
    text.replace("||", "\r\n");
    int flags = Qt::AlignTop | (m_captionOneLine ? 0 : Qt::TextWordWrap) | Qt::TextShowMnemonic;
    flags |= m_captionAlign == 0 ? Qt::AlignLeft : m_captionAlign == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    if (isEnabled()) {
        // The order of choice is the hover colour under the pointer, then the caller's colour for
        // a set or gradient-free style 7, then the text colour. textColour does not matter for an
        // enabled button of another style.
        const uint32_t hoverFore = hoverForeColour.value_or(m_hoverForeColor);
        uint32_t colour;
        if (m_hovering && !pressedLook())
            colour = mgColor::resolve(hoverFore);
        else if (m_buttonStyle == 7 && (m_value || m_gradientMode == 0))
            colour = uint32_t(textColour);
        else
            colour = mgColor::resolve(m_foreColor);
        if (m_captionStyle == 0) {
            drawText(text, cap, flags, colour);
        } else {
            // Embossed and engraved differ only in sign: the shades of the upper left and lower
            // right copies are exchanged. The text itself comes last, between them.
            const int d = m_captionStyle == 1 ? -40 : 40;
            drawText(text, cap.translated(-1, 0), flags, mgColor::shadeBy(uint32_t(faceColour), d));
            drawText(text, cap.translated(1, 2), flags, mgColor::shadeBy(uint32_t(faceColour), -d));
            drawText(text, cap.translated(0, 1), flags, colour);
        }
    } else if (textColour < 0 || m_gradientMode != 0) {
        // A negative textColour asks for the two-tone disabled text: a white copy one pixel to the
        // lower right with grey over it. On a gradient this form is used whatever colour was
        // passed.
        drawText(text, cap.translated(1, 1), flags, 0xFFFFFF);
        drawText(text, cap, flags, 0x808080);
        checkMode = false;
    } else {
        drawText(text, cap, flags, uint32_t(textColour));
        if (!checkMode)
            drawText(text, cap.translated(-1, -1), flags, 0x808080);
    }
}

void mgButton::drawEdges(Shades &shades, int outerPenStyle)
{
    // Draws three rings of four segments in the order left, top, right, bottom: shades 1 to 4 the
    // inner ring, 5 to 8 the middle and 9 to 12 the outermost. A and B move the corners for a
    // slanted left or right side.
    const int W = sw(), H = sh();
    const int A = (m_buttonShape == 1 || m_buttonShape == 3) ? 1 : 0;
    const int B = (m_buttonShape == 2 || m_buttonShape == 3) ? 1 : 0;
    const int DL = m_bottomLeftX, TR = m_topRightX;
    QPoint P[16];
    // For shape 0 at 100 by 30 the inner ring runs (2, 27), (2, 2), (97, 2), (97, 27) and ends at
    // (1, 27). The end lies one pixel too far because lineTo() leaves it out; otherwise the pixel
    // at (2, 27) would be missing from the bottom line.
    P[0] = {DL + 2 - 4 * A, H - 3};
    P[1] = {2 + 2 * A, 2};
    P[2] = {TR - 3 + 3 * B, 2};
    P[3] = {W - 3 - 3 * B, H - 3};
    P[4] = {DL + 1 - 4 * A, H - 3};
    P[5] = P[0] + QPoint(A - 1, 1);
    P[6] = P[1] + QPoint(-A - 1, -1);
    P[7] = P[2] + QPoint(1 - B, -1);
    P[8] = P[3] + QPoint(B + 1, 1);
    P[9] = P[4] + QPoint(-1, 1);
    P[10] = {DL - A, H - 1 + A};
    P[11] = {0, 0};
    P[12] = {TR - 1 + B, 0};
    P[13] = {W - 1, H - 1 + B};
    P[14] = {DL - 1 - 2 * A, H - 1};
    P[15] = {W - 1, H - 1};
    static const int kSeg[13][2] = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}, {7, 8}, {8, 9},
                                    {10, 11}, {11, 12}, {12, 13}, {13, 14}};
    int32_t last = -1;
    for (int e = 1; e <= 12; ++e) {
        const int32_t c = shades[e];
        if (c < 0)
            continue;
        if (c != last) {
            selectPen(uint32_t(c), (e >= 9 && outerPenStyle >= 0) ? outerPenStyle : 0);
            last = c;
        }
        lineTo(P[kSeg[e][0]], P[kSeg[e][1]]);
    }
    // Closes the bottom row with whatever pen is current. After a ring this is the last shade
    // drawn; when no shade was given it is the pen left by the face fill, so the line takes the
    // face's colour.
    if (W != B)
        lineTo(P[14], P[15]);
}

void mgButton::drawFocusOutline(int32_t colour, bool solid, bool useContentRect)
{
    // Drawn only in the default look and not on picture shapes. Round shapes always follow the
    // content, because an outline near the window's corners would fall outside them, and style 2
    // shows a frame there instead.
    if (!(m_stateFlags & ShowsDefault))
        return;
    if (m_buttonShape == 7 || m_buttonShape == 8)
        return;
    if (m_buttonShape >= 4) {
        if (m_buttonStyle == 2)
            return;
        useContentRect = true;
    }
    const int W = sw(), H = sh();
    const int DL = m_bottomLeftX, TR = m_topRightX;
    if (m_buttonShape >= 1 && m_buttonShape <= 3) {
        const int L = DL != 0 ? 1 : 0, R = W > TR ? 1 : 0;
        const QPoint pts[5] = {{DL + 4 - 6 * L, H - 5}, {4 + 4 * L, 4}, {TR - 5 + 4 * R, 4}, {W - 5 - 6 * R, H - 5},
                               {DL + 3 - 4 * L, H - 5}};
        // On slanted shapes the outline is solid and parallel to the sides, whatever solid and
        // useContentRect say. A negative colour becomes black.
        selectPen(uint32_t(std::max(colour, 0)), 0);
        for (int i = 0; i < 4; ++i)
            lineTo(pts[i], pts[i + 1]);
        return;
    }
    if (colour < 0)
        colour = 0;
    selectPen(uint32_t(colour), 0);
    int l, t, r, b;
    if (useContentRect) {
        QRect base = m_captionRect;
        if (m_caption.isEmpty()) {
            base = m_pictureRect;
            l = base.left();
            t = base.top();
            r = std::min(base.left() + base.width(), W - 4);
            b = std::min(base.top() + base.height(), H - 4);
        } else {
            l = base.left();
            t = base.top();
            r = base.left() + base.width();
            b = base.top() + base.height();
        }
        const int capR = m_captionRect.left() + m_captionRect.width(), capL = m_captionRect.left();
        // The gap around the content is two pixels, or one when the caption comes within four
        // pixels of the left or right limit.
        const int m = (capR >= TR - 4 || capL <= DL + 4) ? 1 : 2;
        // Follows the shift of the pressed or set caption in drawCaption(). Round shapes shift
        // down only, hence the separate value for the horizontal direction, and style 3 does not
        // shift.
        const int p = ((m_value || pressedLook()) && m_buttonStyle != 3) ? 1 : 0;
        const int px = m_buttonShape <= 3 ? p : 0;
        l = l - m + px;
        t = t - m + p;
        r = r + m + 2 * px;
        b = b + m + 2 * p;
        if (!solid) {
            drawFocusRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
        } else {
            lineTo({l, t}, {r - 1, t});
            lineTo({r - 1, t}, {r - 1, b - 1});
            lineTo({r - 1, b - 1}, {l, b - 1});
            lineTo({l, b - 1}, {l, t});
        }
    } else {
        l = DL + 4;
        t = 4;
        r = TR - 4;
        b = H - 4;
        if (!solid) {
            drawFocusRect(QRect(QPoint(l, t), QPoint(r - 1, b - 1)));
        } else {
            lineTo({l, b}, {l, t});
            lineTo({l, t}, {r, t});
            lineTo({r, t}, {r, b});
            lineTo({r, b}, {l, b});
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The eight face styles

void mgButton::standardTail(Shades &s, int &showResult)
{
    // Shapes 0 to 5, and a resting shape 6, are complete on the canvas, so their result drops to 1
    // and redrawButton() adds no frame. The others keep their result and pass a black frame colour
    // in entry 12, which redrawButton() may replace for picture shapes.
    const bool pressed = pressedLook();
    if (m_buttonShape < 6 || (m_buttonShape == 6 && !m_hovering && !pressed))
        showResult = 1;
    else
        s[12] = 0;
}

// Gives a renderer its shared starting values. setLook covers a set button and a check box or
// option button held down but not yet set. T0 is grey only for a disabled check box or option
// button; otherwise its -1 makes drawCaption() use the two-tone disabled text.
#define MG_COMMON                                                                                         \
    const bool setLook = (m_heldDown && m_mode > CommandMode) || m_value;                               \
    const int32_t F0 = (m_mode > CommandMode && m_value) ? int32_t(m_checkedFaceColor) : int32_t(m_faceColor); \
    const int32_t G0 = int32_t(mgColor::resolve(m_gradientColor));                                       \
    const int32_t T0 = (!isEnabled() && m_mode > CommandMode) ? kGrey : -1;                               \
    Q_UNUSED(G0)

void mgButton::renderPlainStyle(Shades &s, int &edgeState, int &showResult,
                                const std::function<void(Shades &, int &, bool, int32_t)> &fillShades)
{
    MG_COMMON;
    int32_t F = F0, G = G0;
    paintFace(F, edgeState, showResult, G, int32_t(m_hoverFaceColor));
    if (showResult == 0)
        return;
    bool cm = m_mode > CommandMode;
    drawCaption(F, T0, m_value, cm);
    int32_t focus = T0;
    if (m_buttonShape <= 3) {
        // The focus outline is black on a set button and a darker tone of the face on a slanted
        // one. This is fixed before fillShades() runs, which may change edgeState but not the face
        // colour.
        focus = setLook ? 0 : (m_buttonShape >= 1 ? Sh(F, -48) : T0);
        fillShades(s, edgeState, setLook, F);
        drawEdges(s, -1);
    }
    standardTail(s, showResult);
    drawFocusOutline(focus, m_value, false);
}

void mgButton::renderStyle0(Shades &s, int &edgeState, int &showResult)
{
    // Three rings: raised at rest, moved one ring inwards in the default look, sunken when set.
    renderPlainStyle(s, edgeState, showResult, [this](Shades &s, int &edgeState, bool setLook, int32_t) {
        const int32_t L = 0xE9E9E9;
        if (setLook)
            edgeState = 3;
        const int32_t X = (m_stateFlags & ShowsDefault) ? kBlack : kWhite;
        // The rows stand for resting, default look, pressed and set. The columns are pairs, one
        // colour for left and top and one for right and bottom, going from the inner ring to the
        // outer; -1 leaves those lines undrawn.
        const int32_t table[4][6] = {
            {-1, -1, L, kGrey, X, kBlack},
            {L, kGrey, kWhite, kBlack, X, kBlack},
            {-1, -1, -1, kGrey, X, kBlack},
            {-1, -1, -1, L, kBlack, kWhite},
        };
        const auto &row = table[std::clamp(edgeState, 0, 3)];
        s[1] = s[2] = row[0];
        s[3] = s[4] = row[1];
        s[5] = s[6] = row[2];
        s[7] = s[8] = row[3];
        s[9] = s[10] = row[4];
        s[11] = s[12] = row[5];
    });
}

void mgButton::renderStyle1(Shades &s, int &edgeState, int &showResult)
{
    // Two raised rings in a black frame; never the plain look at rest.
    renderPlainStyle(s, edgeState, showResult, [](Shades &s, int &edgeState, bool setLook, int32_t) {
        edgeState = setLook ? 2 : std::max(edgeState, 1);
        const bool down = edgeState == 2;
        s[1] = s[2] = s[5] = s[6] = down ? kGrey : kWhite;
        s[3] = s[4] = s[7] = s[8] = down ? kWhite : kGrey;
        s[9] = s[10] = s[11] = s[12] = kBlack;
    });
}

void mgButton::renderStyle2(Shades &s, int &edgeState, int &showResult)
{
    MG_COMMON;
    const bool pressed = pressedLook();
    // B is the base for the edge shades and F the fill. They differ only for a command button:
    // pressed without a gradient it takes the darker shade, and disabled it is darkened by 24.
    int32_t B = int32_t(m_faceColor), F;
    if (m_mode == CommandMode)
        F = (pressed && m_gradientMode == 0) ? int32_t(m_faceShade) : (isEnabled() ? B : ShB(B, -24));
    else
        B = F = m_value ? int32_t(m_checkedFaceColor) : int32_t(m_faceColor);
    int32_t G = m_buttonShape < 7 ? (m_gradientMode != 0 ? ShB(G0, 48) : F) : G0;
    paintFace(F, edgeState, showResult, G, int32_t(m_hoverFaceColor));
    if (showResult == 0)
        return;
    bool cm = true;
    drawCaption(F, isEnabled() ? 0 : ShB(F, -104), m_value, cm);
    // Round and picture shapes have no edge lines here; the highlight is the frame that
    // redrawButton() lays over the canvas in the colour of entry 12. With neither the default look
    // nor the pointer on it, the result 1 leaves the frame out.
    if (m_buttonShape >= 4) {
        if ((m_stateFlags & ShowsDefault) && !m_hovering)
            s[12] = 0xEF826B;
        else if (m_hovering)
            s[12] = 0x96E7;
        else
            showResult = 1;
        return;
    }
    int32_t O;
    if (isEnabled()) {
        if (setLook)
            edgeState = (m_stateFlags & ShowsDefault) ? 1 : 2;
        // The pointer over an unpressed button outranks the set and default looks. The default
        // ring is shown only when the focus rectangle is enabled; otherwise the button falls back
        // to its resting edges.
        if ((m_stateFlags & PointerOver) && !(m_stateFlags & ButtonDown))
            edgeState = 3;
        else if (edgeState == 1 && !m_showFocusRect)
            edgeState = 0;
        // Unlike the pairs in style 0, each column here is one segment, so the four sides can
        // differ in tone. The rows are resting, default, pressed or set, and hovered.
        const int32_t table[4][8] = {
            {ShB(B, -10), ShB(B, 10), ShB(B, -24), ShB(B, -32), ShB(B, -5), ShB(B, 16), ShB(B, -36), ShB(B, -48)},
            {0xF0D1B5, 0xF7D7BD, 0xF0D1B5, 0xE7AE8C, 0xE7AE8C, 0xFFDFBF, 0xE7AE8C, 0xEF826B},
            {ShB(B, -22), ShB(B, -24), B, ShB(B, 10), ShB(B, -32), ShB(B, -32), ShB(B, 5), ShB(B, 16)},
            {0x6BCBFF, 0x8CDBFF, 0x6BCBFF, 0x31B2FF, 0x31B2FF, 0xA6E9FF, 0x31B2FF, 0x96E7},
        };
        const auto &row = table[std::clamp(edgeState, 0, 3)];
        for (int i = 0; i < 8; ++i)
            s[i + 1] = row[i];
        O = 0x733C00;
    } else {
        for (int i = 1; i <= 8; ++i)
            s[i] = -1;
        O = ShB(B, -84);
    }
    s[9] = s[10] = s[11] = s[12] = O;
    drawEdges(s, -1);
    const int W = sw(), H = sh();
    // buildButtonRegion() cut the corners of this style off, so (0, 0), (1, 0) and (0, 1) are
    // gone. The diagonal pixel at (1, 1) carries the outline round the corner. A slanted side has
    // no such corner and is skipped.
    if (m_bottomLeftX == 0) {
        setPixel(1, H - 2, uint32_t(O));
        setPixel(1, 1, uint32_t(O));
    }
    if (W == m_topRightX) {
        setPixel(W - 2, H - 2, uint32_t(O));
        setPixel(W - 2, 1, uint32_t(O));
    }
}

void mgButton::renderStyle3(Shades &s, int &edgeState, int &showResult)
{
    MG_COMMON;
    int32_t F;
    if (m_mode > CommandMode)
        F = m_value ? int32_t(m_checkedFaceColor) : int32_t(m_faceColor);
    else
        F = pressedLook() ? int32_t(m_faceShade) : int32_t(m_faceColor);
    int32_t G = G0;
    paintFace(F, edgeState, showResult, G, int32_t(m_hoverFaceColor));
    if (showResult == 0)
        return;
    bool cm = true;
    drawCaption(F, isEnabled() ? kGrey : Sh(kGrey, -16), false, cm);
    if (m_buttonShape <= 3) {
        const int32_t D = Sh(kGrey, -26);
        int32_t E = kWhite;
        if (isEnabled() || m_mode > CommandMode) {
            for (int i = 1; i <= 4; ++i)
                s[i] = -1;
            // A check box or option button ignores the state from paintFace() and looks pressed
            // only while set or held down. In the pressed look the upper left highlight takes the
            // face colour and so disappears.
            if (m_mode > CommandMode)
                edgeState = (m_value || m_heldDown) ? 2 : 3;
            if (edgeState < 2)
                edgeState = 1;
            s[5] = s[6] = edgeState == 2 ? F : kWhite;
            s[7] = s[8] = D;
        } else {
            for (int i = 1; i <= 8; ++i)
                s[i] = F;
            E = D;
        }
        s[9] = s[10] = D;
        s[11] = s[12] = E;
        drawEdges(s, -1);
    }
    standardTail(s, showResult);
    drawFocusOutline(0xCC9999, true, true);
}

void mgButton::renderStyle4(Shades &s, int &edgeState, int &showResult)
{
    // One thin frame: raised, or sunken when set.
    renderPlainStyle(s, edgeState, showResult, [](Shades &s, int &edgeState, bool setLook, int32_t) {
        for (int i = 1; i <= 8; ++i)
            s[i] = -1;
        edgeState = setLook ? 2 : std::max(edgeState, 1);
        s[9] = s[10] = edgeState == 2 ? kGrey : kWhite;
        s[11] = s[12] = edgeState == 2 ? kWhite : kGrey;
    });
}

void mgButton::renderStyle5(Shades &s, int &edgeState, int &showResult)
{
    MG_COMMON;
    const int32_t focus = ((m_mode > CommandMode && m_value) || m_buttonShape == 0) ? 0 : Sh(int32_t(m_containerBackColor), -32);
    int32_t F = F0, G = G0;
    paintFace(F, edgeState, showResult, G, int32_t(m_hoverFaceColor));
    if (showResult == 0)
        return;
    bool cm = m_mode > CommandMode;
    drawCaption(F, T0, m_value, cm);
    // While a design is edited, a dotted ellipse makes the outline of a round button visible. It
    // lies on the border pixels, so the clip is lifted for it and set again afterwards.
    if (m_buttonShape >= 4 && m_buttonShape <= 6 && m_designMode) {
        setCanvasClip(nullptr);
        selectPen(uint32_t(Sh(int32_t(m_containerBackColor), -32)), 2);
        QPainter &p = painter();
        QPen pen(QColor(rgbOf(m_penColour)), 0, Qt::DotLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(0, 0, sw() - 1, sh() - 1));
        clipTo(m_edgeRegion);
    }
    if (m_buttonShape <= 3) {
        for (int i = 1; i <= 8; ++i)
            s[i] = -1;
        // Edges appear only under the pointer or while set. At rest the lines are left out, except
        // in design mode, where a tone of the container's colour marks the border; if that tone is
        // black, white is used.
        if ((m_stateFlags & PointerOver) || m_value) {
            edgeState = setLook ? 2 : std::max(edgeState, 1);
            s[9] = s[10] = edgeState == 2 ? kGrey : kWhite;
            s[11] = s[12] = edgeState == 2 ? kWhite : kGrey;
        } else {
            int32_t c = -1;
            if (m_designMode) {
                c = Sh(int32_t(m_containerBackColor), -64);
                if (c == 0)
                    c = kWhite;
            }
            s[9] = s[10] = s[11] = s[12] = c;
        }
        drawEdges(s, m_designMode ? 2 : 0);
    }
    standardTail(s, showResult);
    drawFocusOutline(focus, m_value, false);
}

void mgButton::renderStyle6(Shades &s, int &edgeState, int &showResult)
{
    // Two soft rings whose colours swap when pressed or set.
    renderPlainStyle(s, edgeState, showResult, [this](Shades &s, int &edgeState, bool setLook, int32_t) {
        const int32_t Lt = Sh(0xDFDFDF, 8);
        for (int i = 1; i <= 4; ++i)
            s[i] = -1;
        edgeState = setLook ? 1 : (pressedLook() ? 1 : 0);
        s[5] = s[6] = s[9] = s[10] = edgeState == 0 ? Lt : kGrey;
        s[7] = s[8] = s[11] = s[12] = edgeState == 0 ? kGrey : Lt;
    });
}

void mgButton::renderStyle7(Shades &s, int &edgeState, int &showResult)
{
    MG_COMMON;
    const bool pressed = pressedLook();
    const bool enabled = isEnabled();
    int32_t F, focus;
    if (m_mode == CommandMode) {
        F = pressed ? int32_t(m_faceShade) : int32_t(m_faceColor);
        focus = m_buttonShape >= 1 ? Sh(F, -64) : 0;
    } else if (m_value) {
        F = int32_t(m_checkedFaceColor);
        focus = Sh(kGrey, -32);
    } else {
        F = int32_t(m_faceColor);
        focus = 0;
    }
    int32_t G;
    // With a gradient the pressed button starts from the normal face colour again, so the gradient
    // looks the same whether pressed or not. Without one both ends are the face colour.
    if (!m_value && m_gradientMode != 0) {
        G = Sh(G0, 31);
        if (pressed)
            F = int32_t(m_faceColor);
    } else {
        G = F;
    }
    paintFace(F, edgeState, showResult, G, int32_t(m_hoverFaceColor));
    if (showResult == 0)
        return;
    int32_t T;
    // On the darker face of a pressed or set button the caption takes the normal face colour,
    // which reverses the usual contrast. The -1 arises only for a disabled button and selects the
    // two-tone text.
    if ((pressed && m_mode == CommandMode) || m_value)
        T = (!enabled && m_value) ? ShB(F, -32) : int32_t(m_faceColor);
    else if (!enabled && m_mode > CommandMode)
        T = kGrey;
    else if (enabled)
        T = int32_t(mgColor::resolve(m_foreColor));
    else
        T = -1;
    // A hovered caption shows in the text colour of this look; the stored hover colour stays.
    std::optional<uint32_t> hoverFore;
    // The override is used when the hover colour equals the text colour or the button is set; a
    // hover colour chosen separately still wins otherwise. drawCaption() reads it only for an
    // enabled button, so a T of -1 is not painted as a colour.
    if (m_hoverForeColor == m_foreColor || m_value)
        hoverFore = uint32_t(T);
    bool cm = m_mode > CommandMode;
    drawCaption(F, T, m_value, cm, hoverFore);
    if (m_buttonShape <= 3) {
        // A check box held down but not yet set keeps its raised edges; they turn sunken once the
        // value is set.
        if (setLook)
            edgeState = m_value ? 2 : 0;
        int32_t A = kWhite, Bc = ShB(F, 31), C = ShB(F, -64);
        if (edgeState == 2) {
            const int32_t F2 = m_gradientMode == 0 ? kGrey : int32_t(m_faceColor);
            F = F2;
            A = Sh(F2, -32);
            Bc = Sh(F2, -64);
            C = Sh(F2, -16);
        }
        s[1] = s[2] = A;
        s[3] = s[4] = F;
        s[5] = s[6] = Bc;
        s[7] = s[8] = C;
        s[9] = s[10] = s[11] = s[12] = kBlack;
        drawEdges(s, -1);
        const int W = sw(), H = sh();
        // As in style 2, the window's corners are trimmed on upright sides, so the black outline
        // is continued at (1, 1) and (1, H - 2). The other pixels smooth the joints of the inner
        // rings. This must follow drawEdges(), which would paint over them.
        if (m_bottomLeftX == 0) {
            setPixel(3, 3, uint32_t(A));
            setPixel(1, H - 3, uint32_t(F));
            setPixel(2, 2, uint32_t(Bc));
            setPixel(1, H - 2, 0);
            setPixel(1, 1, 0);
        }
        if (W == m_topRightX) {
            setPixel(W - 4, H - 4, uint32_t(F));
            setPixel(W - 3, 1, uint32_t(F));
            setPixel(W - 3, H - 3, uint32_t(C));
            setPixel(W - 2, H - 2, 0);
            setPixel(W - 2, 1, 0);
        }
    }
    standardTail(s, showResult);
    drawFocusOutline(focus, m_value, true);
}
