// The caption bar, the column headers, and the drawing primitives every painting step uses:
// lines, rectangles, text in a rectangle, button and check-box shapes, the sort triangle and the
// word wrapper.
#include "ZereZive.h"
#include <cmath>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>

using namespace ZereZiveDefs;

namespace {
// Both edges of a GRect are exclusive, so its width passes over unchanged: left 2 and right 5
// cover the pixels 2, 3 and 4.
QRect qr(const GRect &r) { return QRect(r.left, r.top, r.width(), r.height()); }

// The top bit marks the value as a system colour index for TranslateColor rather than a plain
// colour.
QColor sys(int index) { return ZereZive::Rgb(ZereZive::TranslateColor(0x80000000u | uint32_t(index))); }

// Text of letters, digits and signs of the Latin alphabets needs no shaping: its glyphs and
// advances come straight from the font.
bool isSimpleText(QStringView t)
{
    for (const QChar c : t) {
        // Control characters such as tabs and line breaks fail the test, and so do combining marks
        // and surrogates, which all lie above the limit. Such text goes through Qt's own layout.
        const ushort u = c.unicode();
        if (u < 0x20 || u >= 0x250)
            return false;
    }
    return true;
}

// Only unaccented letters and the underscore hold a word together. WrapText may therefore break a
// line after a digit, a hyphen or an accented letter.
bool isWordChar(QChar ch)
{
    const ushort u = ch.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
}
} // namespace

// Horizontal and vertical lines are filled as rectangles, which makes the pixels covered exact and
// leaves the painter's pen alone. Two equal points draw nothing.
void ZereZive::DrawLine(QPainter &p, int x1, int y1, int x2, int y2, const QColor &colour, int width)
{
    if (!colour.isValid() || width <= 0)
        return;
    // Lines run from the first point up to, not including, the second one.
    if (y1 == y2) {
        if (x1 == x2)
            return;
        // Running leftwards, the first point is still included and the second is not: from 5 to 2
        // the pixels 3, 4 and 5 are filled, with left = 3 and right = 6.
        const int left = x1 < x2 ? x1 : x2 + 1;
        const int right = x1 < x2 ? x2 : x1 + 1;
        p.fillRect(QRect(left, y1 - width / 2, right - left, width), colour);
    } else if (x1 == x2) {
        const int top = y1 < y2 ? y1 : y2 + 1;
        const int bottom = y1 < y2 ? y2 : y1 + 1;
        p.fillRect(QRect(x1 - width / 2, top, width, bottom - top), colour);
    } else {
        p.save();
        p.setPen(QPen(colour, width));
        p.drawLine(x1, y1, x2, y2);
        p.restore();
    }
}

void ZereZive::FillOrFrameRect(QPainter &p, const GRect &rect, const QColor &colour, bool fill)
{
    if (!colour.isValid() || rect.width() <= 0 || rect.height() <= 0)
        return;
    if (fill) {
        p.fillRect(qr(rect), colour);
    } else {
        // The frame lies wholly inside the rectangle, since right and bottom are exclusive.
        p.fillRect(QRect(rect.left, rect.top, rect.width(), 1), colour);
        p.fillRect(QRect(rect.left, rect.bottom - 1, rect.width(), 1), colour);
        p.fillRect(QRect(rect.left, rect.top, 1, rect.height()), colour);
        p.fillRect(QRect(rect.right - 1, rect.top, 1, rect.height()), colour);
    }
}

// Draws only type 4. The low five bits of state choose the shape, 0x10 a push button and 0 a check
// box; 0x4000 makes a button flat and outweighs 0x200, which makes it pressed, and 0x400 adds the
// tick. Other bits have no effect.
void ZereZive::DrawFrameControl(QPainter &p, const GRect &rect, int type, int state)
{
    if (type != 4 || rect.width() <= 0 || rect.height() <= 0)
        return;
    const GRect r = rect;
    const bool flat = state & 0x4000;
    if ((state & 0x1F) == 0x10) { // push button
        p.fillRect(qr(r), sys(15));
        if (flat) {
            FillOrFrameRect(p, r, sys(16), false);
        } else if (state & 0x200) {
            FillOrFrameRect(p, r, sys(21), false);
            FillOrFrameRect(p, GRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, sys(16), false);
        } else {
            // The light top and left lines stop a pixel short, which leaves the top right and
            // bottom left corners to the dark edge.
            DrawLine(p, r.left, r.top, r.right - 1, r.top, sys(20), 1);
            DrawLine(p, r.left, r.top, r.left, r.bottom - 1, sys(20), 1);
            DrawLine(p, r.left, r.bottom - 1, r.right, r.bottom - 1, sys(21), 1);
            DrawLine(p, r.right - 1, r.top, r.right - 1, r.bottom, sys(21), 1);
            DrawLine(p, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 2, sys(16), 1);
            DrawLine(p, r.right - 2, r.top + 1, r.right - 2, r.bottom - 1, sys(16), 1);
        }
        return;
    }
    if ((state & 0x1F) == 0) { // check box
        p.fillRect(qr(r), sys(5));
        FillOrFrameRect(p, r, sys(16), false);
        if (state & 0x400) {
            // The tick: two strokes, drawn with three-pixel-high columns.
            const int w = r.width(), h = r.height();
            // In a 13 by 13 box at 0,0 the strokes run over x = 2 to 11 and turn at x = 5. The top
            // of the stroke goes down from y = 5 to 8 and then up to y = 2.
            const int x0 = r.left + std::max(2, w / 5);
            const int midX = r.left + w * 2 / 5;
            const int x1 = r.right - std::max(2, w / 5);
            const int yMid = r.top + h / 2;
            const QColor ink = sys(8);
            for (int x = x0; x <= x1; ++x) {
                int y;
                if (x <= midX)
                    y = yMid + (x - x0) - 1;
                else
                    y = yMid + (midX - x0) - 1 - (x - midX);
                p.fillRect(QRect(x, y, 1, 3), ink);
            }
        }
    }
}

// Draws a triangle row by row, each row two pixels shorter: width 9 and height 5 give 9, 7, 5, 3,
// 1. Direction 2 starts at the bottom and points up, other non-zero values point down. Height must
// not exceed half the width, rounded up, or w turns negative and the rows grow again.
void ZereZive::DrawSortArrow(QPainter &p, int x, int y, int width, int height, int direction)
{
    if (direction == 0)
        return;
    const QColor c = Rgb(TranslateColor(0x80000015));
    int w = width;
    int ly = direction == 2 ? y + height - 1 : y;
    const int step = direction == 2 ? -1 : 1;
    for (int i = 0; i < height; ++i) {
        DrawLine(p, x, ly, x + w, ly, c, 1);
        x += 1;
        w -= 2;
        ly += step;
    }
}

// Draws with the pen and font already set on p, or with DT_CALCRECT only measures. Plain single
// lines go out as glyphs; if any step of that fails, the code below starts over with drawText. The
// rectangle comes back unchanged except when measuring, where left and top are kept and right and
// bottom fit the text.
GRect ZereZive::DrawTextInRect(QPainter &p, QStringView text, const GRect &rect, int flags) const
{
    flags |= Metrics.EllipsisFlag | DT_NOPREFIX;
    const bool single = flags & DT_SINGLELINE;
    const bool wrap = (flags & DT_WORDBREAK) && !single;

    if (single && !(flags & DT_CALCRECT) && rect.width() > 0 && rect.height() > 0 && !text.isEmpty()
        && isSimpleText(text) && text.size() <= 512) {
        // One plain line: glyphs and advances straight from the font, placed by hand. This spares
        // the text layout machinery on every cell of every pass.
        const QFontMetrics &fm = MetricsFor(p.font());
        const QRawFont &raw = RawFontFor(p.font());
        if (raw.isValid()) {
            QVarLengthArray<quint32, 128> glyphs(text.size() + 3);
            // Goes in as the room available and comes back as the number of glyphs.
            int count = int(glyphs.size());
            if (raw.glyphIndexesForChars(text.data(), int(text.size()), glyphs.data(), &count) && count <= text.size()) {
                glyphs.resize(count);
                bool complete = true;
                // Glyph 0 means the font lacks the character. The slower path is then taken, where
                // Qt can borrow it from another font.
                for (quint32 g : glyphs)
                    complete = complete && g != 0;
                QVarLengthArray<QPointF, 128> adv(count + 3);
                if (complete && raw.advancesForGlyphIndexes(glyphs.data(), adv.data(), count)) {
                    adv.resize(count);
                    qreal width = 0;
                    for (const QPointF &a : adv)
                        width += a.x();
                    if ((flags & DT_WORD_ELLIPSIS) && width > rect.width()) {
                        // Too long: as many glyphs as fit, then "...".
                        quint32 dot = 0;
                        int one = 1;
                        const QChar period(QLatin1Char('.'));
                        QPointF dotAdv;
                        raw.glyphIndexesForChars(&period, 1, &dot, &one);
                        raw.advancesForGlyphIndexes(&dot, &dotAdv, 1);
                        const qreal dotsWidth = 3 * dotAdv.x();
                        qreal used = 0;
                        int keep = 0;
                        // Room for the dots is reserved before each glyph is accepted. With glyphs
                        // 10 wide, dots 3 wide and 50 pixels of room, four glyphs fit (40 + 9 =
                        // 49) and a fifth would need 59. In a very narrow cell only the dots
                        // remain, and the clip below cuts them.
                        while (keep < count && used + adv[keep].x() + dotsWidth <= rect.width())
                            used += adv[keep++].x();
                        glyphs.resize(keep);
                        adv.resize(keep);
                        for (int i = 0; i < 3; ++i) {
                            glyphs.append(dot);
                            adv.append(dotAdv);
                        }
                        width = used + dotsWidth;
                    }
                    // Each glyph starts where the advances before it end: advances 7, 5, 6 give
                    // positions 0, 7, 12.
                    QVarLengthArray<QPointF, 128> positions(adv.size());
                    qreal pos = 0;
                    for (int i = 0; i < adv.size(); ++i) {
                        positions[i] = QPointF(pos, 0);
                        pos += adv[i].x();
                    }
                    const int w = int(std::ceil(width));
                    int x = rect.left;
                    if (flags & DT_CENTER)
                        x = rect.left + (rect.width() - w) / 2;
                    else if (flags & DT_RIGHT)
                        x = rect.right - w;
                    int top = rect.top;
                    if (flags & DT_VCENTER)
                        top = rect.top + (rect.height() - fm.height()) / 2;
                    else if (flags & DT_BOTTOM)
                        top = rect.bottom - fm.height();
                    QGlyphRun run;
                    run.setRawFont(raw);
                    // setRawData does not copy, so glyphs and positions must stay alive and
                    // unchanged until the run is drawn.
                    run.setRawData(glyphs.constData(), positions.constData(), int(glyphs.size()));
                    // Underline and strike-out belong to the QFont and not to the raw font, so
                    // they must be handed over separately.
                    run.setUnderline(p.font().underline());
                    run.setStrikeOut(p.font().strikeOut());
                    // Clipping costs a save and a restore, so it is set up only when the text
                    // sticks out. A clip that the caller has set is narrowed, not replaced.
                    const bool inside = x >= rect.left && x + w <= rect.right && top >= rect.top
                        && top + fm.height() <= rect.bottom;
                    if (!inside) {
                        p.save();
                        p.setClipRect(QRect(rect.left, rect.top, rect.width(), rect.height()),
                                      p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
                    }
                    // Glyph runs are placed by their baseline, hence the ascent on top of the
                    // upper edge.
                    p.drawGlyphRun(QPointF(x, top + fm.ascent()), run);
                    if (!inside)
                        p.restore();
                    return rect;
                }
            }
        }
    }

    int qf = 0;
    if (flags & DT_CENTER)
        qf |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        qf |= Qt::AlignRight;
    else
        qf |= Qt::AlignLeft;
    // Vertical alignment holds for single lines only. Text of several lines starts at the top, so
    // a caller that wants it centred moves the rectangle, as PaintColumnHeader does.
    if (single && (flags & DT_VCENTER))
        qf |= Qt::AlignVCenter;
    else if (single && (flags & DT_BOTTOM))
        qf |= Qt::AlignBottom;
    else
        qf |= Qt::AlignTop;
    if (wrap)
        qf |= Qt::TextWordWrap;

    QString t = text.toString();
    if (single) {
        // The pair is replaced first; otherwise one line break would turn into two spaces.
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        t.replace(QLatin1Char('\r'), QLatin1Char(' '));
        t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    } else {
        t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    const QFontMetrics &fm = MetricsFor(p.font());

    if (flags & DT_CALCRECT) {
        GRect out = rect;
        // A single line always has the height of the font, even when it is empty, while empty text
        // of several lines measures zero both ways.
        if (single) {
            out.right = rect.left + fm.horizontalAdvance(t);
            out.bottom = rect.top + fm.height();
        } else {
            const int w = wrap ? std::max(1, rect.width()) : 1 << 20;
            // 1 << 20 stands for unlimited room. Only the size of the result is used, so the
            // horizontal alignment is taken out of the flags.
            const QRect b = fm.boundingRect(QRect(0, 0, w, 1 << 20), qf & ~(Qt::AlignHCenter | Qt::AlignRight), t);
            out.right = rect.left + (t.isEmpty() ? 0 : b.width());
            out.bottom = rect.top + (t.isEmpty() ? 0 : b.height());
        }
        return out;
    }

    if (rect.width() <= 0 || rect.height() <= 0)
        return rect;
    if (single) {
        // One line: placed by hand, which spares the text layout machinery on every cell.
        int w = fm.horizontalAdvance(t);
        if ((flags & DT_WORD_ELLIPSIS) && w > rect.width()) {
            t = fm.elidedText(t, Qt::ElideRight, std::max(0, rect.width()));
            // Measured again because the shortened text is what gets centred or right-aligned.
            w = fm.horizontalAdvance(t);
        }
        int x = rect.left;
        if (flags & DT_CENTER)
            x = rect.left + (rect.width() - w) / 2;
        else if (flags & DT_RIGHT)
            x = rect.right - w;
        int top = rect.top;
        if (flags & DT_VCENTER)
            top = rect.top + (rect.height() - fm.height()) / 2;
        else if (flags & DT_BOTTOM)
            top = rect.bottom - fm.height();
        const QRect clip(rect.left, rect.top, rect.width(), rect.height());
        const bool needClip = x < rect.left || x + w > rect.right || top < rect.top || top + fm.height() > rect.bottom;
        if (needClip) {
            p.save();
            p.setClipRect(clip, p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
            p.drawText(QPoint(x, top + fm.ascent()), t);
            p.restore();
        } else {
            p.drawText(QPoint(x, top + fm.ascent()), t);
        }
        return rect;
    }
    if ((flags & DT_WORD_ELLIPSIS) && !wrap) {
        const int avail = rect.width();
        // Each line is shortened on its own, so a long first line does not swallow the ones after
        // it.
        QStringList lines = t.split(QLatin1Char('\n'));
        for (QString &l : lines)
            if (fm.horizontalAdvance(l) > avail)
                l = fm.elidedText(l, Qt::ElideRight, std::max(0, avail));
        t = lines.join(QLatin1Char('\n'));
    }
    p.drawText(QRect(rect.left, rect.top, rect.width(), rect.height()), qf, t);
    return rect;
}

// Looks at the last font used first, since neighbouring cells mostly share it, and then in the
// cache by font key. The reference stays good because the cache holds the object; a font without a
// valid raw form is cached too, so callers test isValid.
const QRawFont &ZereZive::RawFontFor(const QFont &f) const
{
    if (LastRawFont && LastRawFontKey == f)
        return *LastRawFont;
    const QString key = f.key();
    auto it = RawFontCache.constFind(key);
    std::shared_ptr<QRawFont> raw;
    if (it != RawFontCache.constEnd()) {
        raw = *it;
    } else {
        raw = std::make_shared<QRawFont>(QRawFont::fromFont(f));
        RawFontCache.insert(key, raw);
    }
    LastRawFont = raw;
    LastRawFontKey = f;
    return *raw;
}

bool ZereZive::DrawThemePart(QPainter &, const QString &, int, int, const GRect &)
{
    // No visual-style engine is drawn from: every caller paints its own look instead.
    return false;
}

// The rectangle is the caller's own and stays one pixel larger to the right and below after the
// call.
void ZereZive::DrawThemedButton(QPainter &p, GRect &rect, int state)
{
    rect.right += 1;
    rect.bottom += 1;
    if (!DrawThemePart(p, QStringLiteral("Button"), 1, state, rect))
        PaintHeaderOffice(p, rect, state);
}

// Fills lines greedily and joins them with CR LF; maxLines -1 means no limit. With characters 10
// wide and width 50, "ab cd ef" reaches 50 at "ab cd", so "ab" is finished and "cd" carried over;
// the same happens at "cd ef", which gives three lines.
QString ZereZive::WrapText(const QString &text, int width, int maxLines, const QFontMetrics &fm) const
{
    const QString crlf = QStringLiteral("\r\n");
    QString s = text.trimmed();
    s.replace(crlf, QLatin1String(" "));
    QString result, line;
    int breakAt = 0, lines = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s.at(i);
        line += ch;
        if (!isWordChar(ch))
            breakAt = int(line.size());
        // A line that exactly fills the width is broken as well. Without a place to break, a long
        // word simply runs past the width.
        if (fm.horizontalAdvance(line) >= width && breakAt > 0) {
            const QString finished = line.left(breakAt).trimmed();
            result = result.isEmpty() ? finished : result + crlf + finished;
            line = line.mid(breakAt).trimmed();
            breakAt = 0;
            if (maxLines != -1)
                ++lines;
        }
        if (lines == maxLines)
            break;
    }
    if (maxLines == -1) {
        if (result.isEmpty())
            result = line;
        else if (!line.isEmpty())
            result = result + crlf + line;
    } else if (lines < maxLines) {
        result = result.isEmpty() ? line.trimmed() : result + crlf + line.trimmed();
    } else {
        // The limit was reached with text left over. For "alpha beta gamma", width 100, characters
        // 10 wide and one line allowed, result is "alpha" and line is "beta"; they join to "alpha
        // bet", lose three characters and end as "alpha...".
        if (!line.isEmpty())
            line = QLatin1Char(' ') + line.left(line.size() - 1);
        const QString t = result + line;
        // Never a negative cut: a joined text of under three characters keeps nothing of itself.
        const int keep = std::max(0, int(t.size()) - 3);
        result = t.left(keep).trimmed() + QStringLiteral("...");
    }
    return result;
}

// Paints the background of a caption bar (context 0), a column header (1) or another band (2) in
// the chosen style. State 1 is the normal look and 3 the pressed one. Styles 0 and 1 heed the
// state only for headers, and a style outside 0 to 7 paints nothing.
void ZereZive::PaintBand(QPainter &p, GRect rect, int state, int context)
{
    const int style = ThemeStyleValue;
    const bool header = context == 1;
    const bool barLook = context == 0 || (context == 2 && style >= 5);
    switch (style) {
    case 0:
        if (!header || state == 1)
            DrawFrameControl(p, rect, 4, 0x10);
        else if (state == 2)
            DrawFrameControl(p, rect, 4, 0x1010);
        else if (state == 3)
            DrawFrameControl(p, rect, 4, 0x210);
        break;
    // The flat style turns raised in state 2, because 0x1010 lacks the flat bit. In style 0 the
    // same value looks like the normal button, as DrawFrameControl does not read 0x1000.
    case 1:
        if (!header || state == 1)
            DrawFrameControl(p, rect, 4, 0x4010);
        else if (state == 2)
            DrawFrameControl(p, rect, 4, 0x1010);
        else if (state == 3)
            DrawFrameControl(p, rect, 4, 0x210);
        break;
    case 2:
        if (!DrawThemePart(p, QStringLiteral("Header"), 1, state, rect))
            PaintHeaderXP(p, rect, state, false, false);
        break;
    case 3: PaintHeaderOffice(p, rect, state); break;
    case 4: PaintHeaderXP(p, rect, state, context == 0, false); break;
    case 5: PaintHeaderXP(p, rect, state, barLook, true); break;
    case 6: PaintHeaderShaded(p, rect, state, barLook, false); break;
    case 7: PaintHeaderShaded(p, rect, state, barLook, true); break;
    default: break;
    }
}

void ZereZive::PaintCaptionBar(QPainter &p)
{
    if (CaptionValue.isEmpty())
        return;
    SurfaceFont = FontHeaderValue;
    p.setFont(SurfaceFont);
    p.setPen(Rgb(TranslateColor(ForeColorHdrValue)));
    // VisibleWidth is in twips: 6000 gives 400 pixels, and with a row-number column of 30 the bar
    // ends at 431.
    const int right = RoundEven(double(VisibleWidth()) / TwipsPerPixel + 1 + RowNumberWidth);
    const GRect bar{-1, 0, right, Metrics.CaptionHeight};
    PaintBand(p, bar, 1, 0);
    const GRect text{bar.left + 15, Metrics.CaptionHeight / 8, bar.right - 15, Metrics.CaptionHeight};
    p.setPen(Rgb(TranslateColor(ForeColorHdrValue)));
    DrawTextInRect(p, CaptionValue, text, CaptionAlignmentValue);
    // SurfaceFont and the painter's font are changed together and both go back to the grid's font
    // for whatever is painted next.
    SurfaceFont = FontValue;
    p.setFont(SurfaceFont);
}

// Lays the columns out as well as painting them: each painted column gets its Left here, which
// PaintColumnHeader reads, so it must be set before that call. This also happens with headers
// switched off. Returns the x where the last column ends, row-number column included.
int ZereZive::PaintColumnHeaders(QPainter &p, bool SingleLine)
{
    if (Cols() == 0)
        return 0;
    HotHeaderCol = -1;
    if (ShowRowNumbersValue)
        PaintColumnHeader(p, -1, 1, false, true);
    int x = 0;
    for (int i = 0; i < Cols(); ++i) {
        // Skips what is scrolled away behind the frozen columns. With FreezeAtColValue 0 and a
        // scroll value of 3, positions 0, 3, 4 and so on are painted; the skipped ones keep their
        // old Left.
        if (i >= ScrollValue(0) || i <= FreezeAtColValue) {
            GridColumn &c = Columns[size_t(ColumnOrder[size_t(i)])];
            if (c.Visible) {
                c.Left = x;
                PaintColumnHeader(p, i, 1, SingleLine, false);
                x += c.PixelWidth;
            }
        }
    }
    return RowNumberWidth + x;
}

void ZereZive::PaintColumnHeader(QPainter &p, int Position, int State, bool SingleLine, bool Corner)
{
    if (!ColumnHeadersValue)
        return;
    if (Position < 0 && !Corner)
        return;
    SurfaceFont = FontHeaderValue;
    p.setFont(SurfaceFont);
    // The column being swapped or dragged looks pressed whatever the caller asked for. The next
    // test comes later and so wins: when sorting, swapping and dragging are all off, headers show
    // only the normal look.
    if (Position >= 0 && (Position == SwapSourceCol || Position == DragSourceCol))
        State = 3;
    if (!AllowColumnSortValue && !AllowColumnSwapValue && !AllowColumnDragValue)
        State = 1;
    const QColor fore = Rgb(TranslateColor(ForeColorHdrValue));
    if (Corner) {
        PaintBand(p, GRect{-1, Metrics.CaptionHeight, RowNumberWidth, Metrics.HeaderHeight}, 1, 1);
        return;
    }
    if (Position >= Cols())
        return;
    const int colNo = ColumnOrder[size_t(Position)];
    const GridColumn &c = Columns[size_t(colNo)];
    // HeaderHeight serves as the bottom edge, not as a height, so the band is HeaderHeight minus
    // CaptionHeight tall. The left edge lies one pixel early, which makes neighbouring headers
    // overlap by one pixel and share their border.
    const GRect rect{c.Left + RowNumberWidth - 1, Metrics.CaptionHeight, c.Left + c.PixelWidth + RowNumberWidth,
                     Metrics.HeaderHeight};
    PaintBand(p, rect, State, 1);

    int margin = 6;
    // The arrow starts 12 pixels before the right edge, and the margin of 13 ends the text just
    // before it. The second sort column gets the smaller arrow. Under 9 pixels the arrow is left
    // out but the margin stays.
    if (colNo == SortColumn1 || colNo == SortColumn2) {
        margin = 13;
        if (c.PixelWidth >= 9) {
            const int ax = c.Left + c.PixelWidth + RowNumberWidth - 12;
            const int ay = Metrics.CaptionHeight + 6;
            if (colNo == SortColumn1)
                DrawSortArrow(p, ax, ay, 9, 5, c.SortType);
            else
                DrawSortArrow(p, ax, ay, 6, 3, c.SortType);
        }
    }
    GRect text{c.Left + RowNumberWidth + 5, Metrics.CaptionHeight, c.Left + c.PixelWidth + RowNumberWidth - margin,
               Metrics.HeaderHeight};
    // The text moves up a pixel in state 2 and down a pixel when pressed, along with the look of
    // the band.
    if (State == 2)
        text.top -= 1;
    else if (State == 3)
        text.top += 1;
    p.setPen(fore);
    if (ColumnHeaderLinesValue <= 1 || SingleLine) {
        DrawTextInRect(p, c.Heading, text, c.Alignment | DT_SINGLELINE);
    } else {
        const QFontMetrics &fm = MetricsFor(SurfaceFont);
        const QString wrapped = WrapText(c.Heading, text.width(), ColumnHeaderLinesValue, fm);
        const int h = int(wrapped.split(QStringLiteral("\r\n")).size()) * fm.height();
        // Centres the wrapped block by hand. With the header from 20 to 60 and two lines of 15,
        // (60 - 20 - 30) / 2 = 5, so the text starts at 25.
        text.top += RoundEven(double(Metrics.HeaderHeight - Metrics.CaptionHeight - h) / 2);
        DrawTextInRect(p, wrapped, text, c.Alignment | DT_WORDBREAK | DT_WORD_ELLIPSIS);
    }
    SurfaceFont = FontValue;
    p.setFont(SurfaceFont);
}
