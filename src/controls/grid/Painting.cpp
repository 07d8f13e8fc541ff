// The paint pass: one call redraws the whole grid into its persistent picture (caption bar,
// headers, rows with their cells and lines, the bottom or totals line, the vertical lines and the
// focus rectangle), then shows it. The cell stage paints the content of one cell.
#include "ZereZive.h"
#include <QPaintEvent>
#include <QPainter>

using namespace ZereZiveDefs;

namespace {
QRect qr(const GRect &r) { return QRect(r.left, r.top, r.width(), r.height()); }
} // namespace

// Only copies from the picture that PaintGrid() has drawn; no cell is painted here. Changes to the
// grid therefore become visible only after a PaintGrid(true).
void ZereZive::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    if (Surface.isNull()) {
        p.fillRect(e->rect(), Rgb(TranslateColor(BackColorBkgValue)));
        return;
    }
    // Target and source use the same coordinates, so the exposed part is copied one to one without
    // scaling.
    p.drawImage(e->rect().topLeft(), Surface, e->rect());
    // Any part the picture does not cover yet shows the background.
    const QRegion uncovered = QRegion(e->rect()) - QRegion(Surface.rect());
    // This happens when the viewport has grown and PaintGrid() has not yet made a picture of the
    // new size.
    if (!uncovered.isEmpty()) {
        const QColor bkg = Rgb(TranslateColor(BackColorBkgValue));
        for (const QRect &r : uncovered)
            p.fillRect(r, bkg.isValid() ? bkg : QColor(Qt::white));
    }
}

// Computes the rectangle of the whole cell (Kind 0), its check box (1) or its image (2) from an
// alignment code. The horizontal place comes from col.Left, not from the x of the paint loop, so
// Left must hold the column's current position, without the row-number column. For a row or column
// out of range, rect is left as it was.
void ZereZive::PlaceCellElement(int Row, int ColPos, int Top, GRect &rect, int Kind) const
{
    if (Row < 0 || Row > LastRow || ColPos < 0 || ColPos >= Cols())
        return;
    const GridColumn &col = Columns[size_t(ColumnOrder[size_t(ColPos)])];
    const GridRow &row = RowAt(Row);
    int w = 0, h = 0, code = 0;
    switch (Kind) {
    case 0: w = col.PixelWidth; h = row.Height; code = col.Alignment; break;
    case 1: w = h = Metrics.CheckBoxSize; code = col.Alignment; break;
    case 2: w = Metrics.ImageWidth; h = Metrics.ImageHeight; code = col.ImageAlignment; break;
    default: break;
    }
    const int L = col.Left, W = col.PixelWidth, H = row.Height;
    int x = 0, y = 0;
    // The low two bits choose left, centre or right (0, 1, 2), the next two top, centre or bottom
    // (0, 4, 8). Code 6 is thus right and vertically centred.
    const int hcode = code & 3;
    const int vcode = code & 12;
    // Leaves 0, 1, 2, 4, 5, 6, 8, 9 and 10 as valid codes. Others put the element at the top of
    // the picture, beside the row-number column.
    if (code < 0 || code > 10 || code == 3 || code == 7) {
        x = y = 0;
    } else {
        // With Left 50, a column 100 wide and an element 14 wide, x is 51, 93 or 135 for left,
        // centre and right.
        if (hcode == 0)
            x = L + 1;
        else if (hcode == 1)
            x = RoundEven(W / 2.0 + L - w / 2.0);
        else
            x = W + L - (w + 1);
        // With Top 100, a row 25 high and an element 13 high, y is 102, 106 or 110 for top, centre
        // and bottom.
        if (vcode == 0)
            y = Top + 2;
        else if (vcode == 4)
            y = RoundEven(Top + H / 2.0 - h / 2.0);
        else
            y = Top + H - h - 2;
    }
    rect = GRect{x + RowNumberWidth, y, x + RowNumberWidth + w, y + h};
}

// The themed drawing is tried first, and the plain frame is used when it reports false. The
// rectangle is passed by value, so shrinking it does not affect the caller.
void ZereZive::DrawCheckBox(QPainter &p, GRect r, bool checked)
{
    if (DrawThemePart(p, QStringLiteral("Button"), 3, checked ? 5 : 0, r))
        return;
    // Half of what the height lacks to 14 pixels, negative for taller boxes. At height 20, d is
    // -3: the top moves down and the bottom up by 3, leaving 14 pixels around the same centre.
    // Lower boxes keep their size.
    const int d = (r.top + 14 - r.bottom) / 2;
    if (d < 0) {
        r.top -= d;
        r.bottom += d;
    }
    DrawFrameControl(p, r, 4, checked ? 17408 : 16384);
}

QString ZereZive::TotalsText(int col) const { return TotalsText(col, true); }

// With PaintNow false it only sets RepaintPending and draws nothing. Otherwise it redraws
// everything from the background up; later stages cover earlier ones, so their order matters.
// Painting is true during the pass and has to be reset on each way out, or no later call would
// paint again.
void ZereZive::PaintGrid(bool PaintNow, bool HideFocusRect)
{
    // A call that arrives while a pass is running is dropped, so two passes never draw on Surface
    // at once.
    if (Painting || TornDown)
        return;
    Painting = true;
    bool reachedEnd = false;
    try {
        RepaintPending = !PaintNow;
        if (!PaintNow) {
            Painting = false;
            return;
        }
        const QSize vs = viewport()->size();
        // The picture is replaced only when the size differs, and before the painter is opened on
        // it. A viewport without width or height keeps the old picture. The pixels of a new image
        // are undefined until the fill below.
        if (Surface.size() != vs && vs.width() > 0 && vs.height() > 0) {
            Surface = QImage(vs, QImage::Format_RGB32);
        }
        if (Surface.isNull()) {
            Painting = false;
            return;
        }

        // 3. Set-up.
        if (ScrollValue(0) < FreezeAtColValue)
            SetScrollValue(0, FreezeAtColValue + 1);
        const QColor gridLineColor = Rgb(TranslateColor(GridColorValue));
        int32_t fixedBack;
        if (ThemeStyleValue == 3 || ThemeStyleValue == 5)
            fixedBack = BlendColors(TranslateColor(CustomColorFrom), TranslateColor(CustomColorTo), 128);
        else if (ThemeStyleValue == 6)
            fixedBack = ShiftColor(TranslateColor(CustomColorTo), 50);
        else
            fixedBack = TranslateColor(0x8000000F);
        const QColor fixedBackColor = Rgb(fixedBack);
        // Derived from the header colour, so the lines between row numbers follow the chosen theme
        // style.
        const QColor fixedLineColor = Rgb(ShiftColor(fixedBack, -40));
        const QColor foreHdr = Rgb(TranslateColor(ForeColorHdrValue));
        const QColor foreSel = Rgb(TranslateColor(ForeColorSelValue));
        int y = Metrics.HeaderHeight;
        const int surfW = Surface.width(), surfH = Surface.height();

        QPainter p(&Surface);
        const QColor bkg = Rgb(TranslateColor(BackColorBkgValue));
        Surface.fill(bkg.isValid() ? bkg : QColor(Qt::white));
        SurfaceFont = FontValue;
        p.setFont(SurfaceFont);
        // Marks the position as not yet known. PaintCell() works it out at the first row image of
        // the pass, when RowNumberWidth has its new value.
        RowImageX = -1;

        // 4. Empty grid.
        if (LastRow == -1) {
            PaintCaptionBar(p);
            PaintColumnHeaders(p, false);
            p.end();
            ++PaintCount;
            viewport()->update();
            Painting = false;
            emit RequestRowData(-1);
            return;
        }

        // 5. Visible range.
        RowFirstVisibleValue = std::max(0, ScrollValue(1));
        // An estimate from the number of rows that fit. The row loop does not use it and stops by
        // the pixels really filled.
        int lastPainted = std::min(RowFirstVisibleValue + VisibleRowCount(), LastRow);

        // 6. Keep the current row visible after a step down through tall rows.
        if ((AllowWordWrapValue || AllowRowResizingValue) && CurRow > 0 && LastKeyCode == 40) {
            // Brought from twips to pixels, so that it can be compared with the row heights summed
            // in used.
            const int available = RoundEven(double(VisibleHeight()) / TwipsPerPixel - Metrics.HeaderHeight);
            const int rh = std::max(1, DefaultRowHeight);
            long long used = TotalsLineShowValue ? DefaultRowHeight : 0;
            // Counts in default row heights, starting from the scroll position. With default
            // height 20, first row 10, five visible rows and rows 40 high, lastPainted is 15. For
            // current row 14, units becomes 10 + 5 * 2 = 20 and used becomes 200 without a totals
            // line.
            int units = RowFirstVisibleValue;
            for (int pp = RowFirstVisibleValue; pp <= lastPainted; ++pp) {
                const GridRow &r = RowAt(pp);
                if (r.Visible) {
                    units += RoundEven(double(r.Height) / rh);
                    used += r.Height;
                }
                if (pp == CurRow)
                    break;
            }
            if (lastPainted < units && available < used) {
                // In that example, with 110 pixels available, the first row moves from 10 to 15.
                // That would be past the current row, so the next test brings it back to 14.
                RowFirstVisibleValue += units - lastPainted;
                if (CurRow < RowFirstVisibleValue)
                    RowFirstVisibleValue = CurRow;
                SetScrollValue(1, RowFirstVisibleValue);
                lastPainted = RowFirstVisibleValue + VisibleRowCount();
            }
            // The new estimate above may lie past the last row.
            lastPainted = std::min(lastPainted, LastRow);
        }

        // 7. Row-number column.
        if (ShowRowNumbersValue) {
            // Numbers shown are one higher than the row index. Measuring the last visible row lets
            // the column change width while scrolling; measuring the last row of the grid keeps it
            // steady.
            const int widest = ShowRowNumbersVaryValue ? lastPainted + 1 : LastRow + 1;
            // Has to be set before the headers, rows and lines, which start at RowNumberWidth.
            RowNumberWidth = std::max(19, MetricsFor(SurfaceFont).horizontalAdvance(QString::number(widest)) + 5);
        } else {
            RowNumberWidth = 0;
        }

        // 8. Caption and headers.
        PaintCaptionBar(p);
        // The returned right edge limits row backgrounds, horizontal lines, the totals band and
        // the row focus rectangle.
        const int rowsRight = PaintColumnHeaders(p, false);
        p.setFont(SurfaceFont);

        // 9. Row parity.
        int f = -1;
        for (int pp = RowFirstVisibleValue; pp <= LastRow; ++pp)
            if (RowAt(pp).Visible) {
                f = pp;
                break;
            }
        bool stripe = f >= 0 ? (f % 2 == 1) : false;

        const QColor backColor = Rgb(TranslateColor(BackColorValue));
        const QColor evenColor = Rgb(TranslateColor(BackColorEvenRowsValue));
        const int hScroll = ScrollValue(0);
        const bool highlightAllowed = MultiSelectValue > 0 || FocusRowHighlightValue;

        // 10. Row loop.
        int pos = RowFirstVisibleValue;
        bool paintedAny = false;
        for (; pos <= LastRow; ++pos) {
            const GridRow &row = RowAt(pos);
            // A group header is painted even when its Visible flag is off.
            if (!row.Visible && !row.GroupHeader)
                continue;
            const int h = row.Height;
            stripe = !stripe;
            paintedAny = true;
            if (ShowRowNumbersValue) {
                FillOrFrameRect(p, GRect{0, y, RowNumberWidth, y + h}, fixedBackColor, true);
                p.setPen(foreHdr);
                DrawTextInRect(p, QString::number(pos + 1), GRect{0, y, RowNumberWidth - 3, y + h},
                               DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            }
            const bool highlighted = (row.Flags & FlagSelected) && highlightAllowed;
            const QColor rowColor = BackColorEvenRowsEnabledValue ? (stripe ? backColor : evenColor) : backColor;
            if (!highlighted) {
                // Starts one pixel below y, which is where the horizontal grid line goes.
                FillOrFrameRect(p, GRect{RowNumberWidth, y + 1, rowsRight, y + h + 1}, rowColor, true);
            } else {
                int start;
                // While not scrolled sideways, the indent of the first column keeps the normal row
                // colour, so the selection begins beside the check box and row image. The strip is
                // never wider than the column itself.
                if (hScroll == 0) {
                    const int w0 = Cols() > 0 ? Columns[0].PixelWidth : 0;
                    const int stripRight = RowNumberWidth + std::min(Metrics.FirstColumnIndent, w0);
                    FillOrFrameRect(p, GRect{RowNumberWidth, y + 1, stripRight, y + h + 1}, rowColor, true);
                    start = stripRight - 1;
                } else {
                    start = RowNumberWidth - 1;
                }
                const GRect hr{start, y + 1, rowsRight, y + h + 1};
                int32_t highlight;
                if (AlphaBlendSelectionValue) {
                    // The first cell's own background, when it differs from the grid's, takes the
                    // place of the selection colour in the blend. A coloured row thus stays
                    // recognisable when selected.
                    const CellFormat *cf = row.Cells.empty() ? nullptr : FormatOf(row.Cells[0]);
                    const uint32_t cellBack = cf ? cf->BackColor : BackColorValue;
                    if (cellBack == BackColorValue)
                        highlight = BlendColors(TranslateColor(BackColorSelValue), TranslateColor(BackColorValue), 150);
                    else
                        highlight = BlendColors(TranslateColor(cellBack), TranslateColor(BackColorValue), 150);
                } else {
                    highlight = TranslateColor(BackColorSelValue);
                }
                switch (FocusRowHighlightStyleValue) {
                case 0: FillOrFrameRect(p, hr, Rgb(highlight), true); break;
                case 1: GradientFillRect(p, hr, highlight, TranslateColor(BackColorValue), true); break;
                case 2: GradientFillRect(p, hr, highlight, TranslateColor(BackColorValue), false); break;
                default: break;
                }
                p.setPen(foreSel);
            }

            int x = RowNumberWidth;
            for (int c = 0; c < Cols(); ++c) {
                const GridColumn &col = Columns[size_t(ColumnOrder[size_t(c)])];
                // Positions up to FreezeAtColValue are always shown, the others from the scroll
                // position on. With 1 and a scroll value of 4, positions 0, 1, 4, 5 and so on are
                // painted, and 2 and 3 are skipped.
                const bool scrolledOut = c > FreezeAtColValue && c < hScroll;
                if (!scrolledOut && col.Visible) {
                    const int w = col.PixelWidth;
                    // Keeps long text, pictures and progress bars from running into the next cell.
                    p.setClipRect(QRect(x, y, w, h));
                    // An exception in one cell costs only that cell; x still advances and the rest
                    // of the row is painted.
                    try {
                        PaintCell(p, pos, c, x, y, w, h, highlighted);
                    } catch (...) {
                    }
                    x += w;
                }
                if (x > surfW)
                    break;
            }
            // The clip must be off before the lines, which span the whole row.
            p.setClipping(false);

            // Drawn after the cells, because a cell with its own background fills from y and would
            // cover the line.
            if (GridLinesValue == 1 || GridLinesValue == 3)
                DrawLine(p, RowNumberWidth, y, rowsRight, y, gridLineColor, GridLineWidthValue);
            if (ShowRowNumbersValue)
                DrawLine(p, 0, y, RowNumberWidth, y, fixedLineColor, GridLineWidthValue);
            y += h;
            // Leaving here keeps pos on the last painted row, whereas running out of rows leaves
            // it at LastRow + 1. The code below uses this to tell whether all rows found room.
            if (y > surfH)
                break;
        }

        // 11. After the rows.
        RowLastVisibleValue = std::min(pos, LastRow);
        // Also true when the last row is the one that crossed the lower edge. It leads to the
        // request for more rows at the end of the pass.
        reachedEnd = pos >= LastRow;
        int lineBottom = paintedAny ? y : Metrics.HeaderHeight;
        if (!TotalsLineShowValue) {
            DrawLine(p, 0, y, rowsRight, y, gridLineColor, GridLineWidthValue);
        } else if (pos > LastRow) {
            // 12. Totals line.
            p.setPen(foreHdr);
            PaintBand(p, GRect{0, y + 1, rowsRight, y + DefaultRowHeight + 1}, 1, 2);
            DrawLine(p, 0, y, rowsRight, y, foreHdr, GridLineWidthValue);
            p.setFont(SurfaceFont);
            p.setPen(foreHdr);
            int x = RowNumberWidth;
            for (int c = 0; c < Cols(); ++c) {
                const int colNo = ColumnOrder[size_t(c)];
                const GridColumn &col = Columns[size_t(colNo)];
                // The same test as in the row loop, so that each total stands under its column.
                if ((c > FreezeAtColValue && c < hScroll) || !col.Visible)
                    continue;
                const int w = col.PixelWidth;
                // Uses the column's own number, not its display position c.
                const QString text = TotalsText(colNo);
                if (!text.isEmpty())
                    DrawTextInRect(p, text, GRect{x + 3, y + 3, x + w - 3, y + DefaultRowHeight}, col.Alignment);
                x += w;
            }
            lineBottom = y + DefaultRowHeight + 1;
        }

        // 13. Vertical grid lines.
        if (GridLinesValue == 1 || GridLinesValue == 2) {
            int x = RowNumberWidth;
            // Set once the last frozen position has been passed. The next visible column then gets
            // one line of double width, which marks the edge of the frozen part. With
            // FreezeAtColValue at -1 it is never set and the lines are all equal.
            bool armed = false;
            bool doubled = false;
            for (int c = 0; c < Cols(); ++c) {
                const GridColumn &col = Columns[size_t(ColumnOrder[size_t(c)])];
                if ((c <= FreezeAtColValue || c >= hScroll) && col.Visible) {
                    int width = GridLineWidthValue;
                    if (armed && !doubled && c > FreezeAtColValue) {
                        width *= 2;
                        doubled = true;
                    }
                    DrawLine(p, x, Metrics.HeaderHeight, x, lineBottom, gridLineColor, width);
                    x += col.PixelWidth;
                }
                // Stands outside the visibility test, so a hidden last frozen column still arms
                // the double line.
                if (c == FreezeAtColValue)
                    armed = true;
            }
            // Closes the right side of the last column, since the loop draws only left edges.
            DrawLine(p, x, Metrics.HeaderHeight, x, lineBottom, gridLineColor, GridLineWidthValue);
        }

        // 14. Focus rectangle.
        if (CurRow != -1 && FocusRectModeValue != 0 && !HideFocusRect && CurRow <= LastRow) {
            const int fy = RowTop(CurRow, RowFirstVisibleValue);
            if (fy != -1) {
                GRect fr;
                const int rh = RowAt(CurRow).Height;
                if (FocusRectModeValue == 2) {
                    // Starting values for ColumnEdges(). If it leaves the right edge unchanged,
                    // the test against RowNumberWidth below fails and no rectangle is drawn.
                    fr.right = RowNumberWidth;
                    fr.left = 0;
                    ColumnEdges(CurColPos, fr);
                    fr.top = fy + 1;
                    fr.bottom = fy + rh;
                } else {
                    fr = GRect{1, fy + 1, rowsRight, fy + rh};
                }
                if (fr.right > RowNumberWidth) {
                    const QColor focus = FocusRowHighlightValue ? Rgb(TranslateColor(FocusRectColorValue))
                                                                : Rgb(ShiftTranslatedColor(BackColorSelValue, -50));
                    switch (FocusRectStyleValue) {
                    case 0: {
                        p.save();
                        // White combined by exclusive-or inverts the pixels below, so the dots
                        // show on dark and light rows alike. The save and restore keep this mode
                        // from affecting later drawing.
                        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
                        QPen pen(Qt::white, 1, Qt::DotLine);
                        p.setPen(pen);
                        p.setBrush(Qt::NoBrush);
                        // Qt draws an outline one pixel beyond the given width and height, hence
                        // the minus one.
                        p.drawRect(QRect(fr.left, fr.top, fr.width() - 1, fr.height() - 1));
                        p.restore();
                        break;
                    }
                    case 1:
                        if (focus.isValid()) {
                            p.save();
                            p.setPen(QPen(focus, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                            p.setBrush(Qt::NoBrush);
                            p.drawRect(QRect(fr.left, fr.top, fr.width() - 1, fr.height() - 1));
                            p.restore();
                        }
                        break;
                    case 2: FillOrFrameRect(p, fr, focus, false); break;
                    default: break;
                    }
                }
            }
        }
        // 15. Show.
        p.end();
        ++PaintCount;
        // PaintCell() leaves the font of its last cell here, so the grid's own font is put back.
        SurfaceFont = FontValue;
        viewport()->update();
    } catch (...) {
        // A failing step ends the pass quietly; the picture keeps what was drawn.
    }
    // Reached after success and after an exception alike. The signal comes after the reset, so its
    // handler may start a new pass.
    Painting = false;
    if (reachedEnd)
        emit RequestRowData(RowLastVisibleValue);
}

// Paints from back to front: background, first-column extras, button or bar, picture or image,
// then text. The position c is in display order, while cells are stored by column number. The
// caller has set the clip and painted the row's background or highlight.
void ZereZive::PaintCell(QPainter &p, int pos, int c, int x, int y, int w, int h, bool highlighted)
{
    const GridRow &row = RowAt(pos);
    const int colNo = ColumnOrder[size_t(c)];
    const GridColumn &col = Columns[size_t(colNo)];
    // A row may hold fewer cells than there are columns; the row background then stays as it is.
    if (colNo >= int(row.Cells.size()))
        return;
    const GridCell &cell = row.Cells[size_t(colNo)];
    const CellFormat *fmt = FormatOf(cell);
    const uint32_t cellBack = fmt ? fmt->BackColor : BackColorValue;
    const uint32_t cellFore = fmt ? fmt->ForeColor : ForeColorValue;

    // 1. Colours.
    QColor textColour = Rgb(TranslateColor(ForeColorSelValue));
    // A highlighted cell does not paint its own background, since that would hide the row's
    // highlight.
    if (highlighted) {
        if (FocusRowHighlightKeepTextForecolorValue)
            textColour = Rgb(TranslateColor(cellFore));
    } else {
        // Only a differing background is filled, so that ordinary cells show the striping below
        // them.
        if (cellBack != BackColorValue)
            FillOrFrameRect(p, GRect{x, y, x + w, y + h}, Rgb(TranslateColor(cellBack)), true);
        textColour = Rgb(TranslateColor(cellFore));
    }

    // 2. Text rectangle and the first column.
    GRect textRect{x + 3, y, x + w - 3, y + h};
    GridImageList *il = ImageListRef.data();
    if (c == 0) {
        if (!row.GroupHeader && RowCheckBoxesValue)
            DrawCheckBox(p, GRect{RowNumberWidth + 3, y, RowNumberWidth + Metrics.CheckBoxSize, y + h},
                         row.Flags & FlagChecked);
        if (Metrics.HasImageList && row.Image != 0 && il) {
            // Computed once per pass, as all row images share the same left edge.
            if (RowImageX < 0)
                RowImageX = Metrics.RowImageLeft + RowNumberWidth;
            const int imageTop = CenterRowImageValue ? (h - Metrics.ImageHeight) / 2 : MinVerticalOffsetValue;
            il->Draw(p, std::abs(row.Image), RowImageX, y + imageTop,
                     highlighted && ApplySelectionToImagesValue ? 2 : 1);
        }
        // Text starts after the indent, clear of the check box and the row image.
        textRect = GRect{RowNumberWidth + Metrics.FirstColumnIndent + 3, y, x + w - 3, y + h};
    }

    // 3. Content by data type.
    if (col.DataType == TypeCheckBox) {
        // Group header rows show no box in this column, and the return leaves out text and
        // pictures for the whole column.
        if (!row.GroupHeader) {
            GRect box;
            PlaceCellElement(pos, c, y, box, 1);
            DrawCheckBox(p, box, cell.Flags & FlagChecked);
        }
        return;
    }
    if (!row.GroupHeader) {
        if (col.DataType == TypeButton) {
            GRect b{x, y, x + w, y + h};
            // Shown pressed only when the mouse went down in this row and this column is the
            // current one.
            const bool pressed = MouseIsDown && MouseDownRow == pos && CurColPos == c;
            DrawThemedButton(p, b, pressed ? 3 : 1);
            textColour = Rgb(TranslateColor(0x80000012));
            textRect = GRect{x, y, x + w, y + h};
        } else if (col.DataType == TypeProgress) {
            // In a progress column Flags holds the percentage, not flag bits. With w 102 and value
            // 50 the bar ends at x + 50, and with 100 at x + 100, two pixels before the edge.
            // Values below 1 draw no bar.
            const int value = cell.Flags;
            if (value >= 1) {
                const int barWidth = RoundEven((w - 2) / 100.0 * value);
                FillOrFrameRect(p, GRect{x + 2, y + 2, x + barWidth, y + h - 2}, Rgb(TranslateColor(ProgressBarColor)),
                                true);
            }
            textRect = GRect{x + 3, y, x + w - 3, y + h};
        }
    }

    // 4. Font.
    bool bold = cell.Flags & FlagBold, italic = cell.Flags & FlagItalic, underline = cell.Flags & FlagUnderline;
    // Flags is the percentage here, so its bits must not be read as bold, italic or underline.
    if (col.DataType == TypeProgress && !row.GroupHeader)
        bold = italic = underline = false;
    const QFont font = CellFont(fmt ? fmt->FontName : FontValue.family(), bold, italic, underline);
    if (!(p.font() == font))
        p.setFont(font);
    SurfaceFont = font;

    // 5. Text and its layout.
    int widthLimit = w - 15;
    // Holds the text while the view below points into it, so it has to live until the text is
    // drawn. Each change of owned must be followed at once by a new assignment to text.
    QString owned;
    QStringView text = TextViewOf(row, cell);
    if (!col.Format.isEmpty()) {
        // Changes only what is shown; the stored cell text keeps its form.
        owned = FormatCellText(text.toString(), col.Format);
        text = owned;
    }
    int textFlags = cell.Alignment | DT_SINGLELINE;
    int imageNumber = fmt ? fmt->Image : 0;
    bool multiline = text.contains(QLatin1Char('\r'));
    // Leaves room for an image beside the text before the line width is used for wrapping.
    if (imageNumber != 0 || (c == 0 && row.Image != 0))
        widthLimit -= Metrics.ImageWidth;
    const bool wrapCell = AllowWordWrapValue && (cell.Flags & FlagWordWrap);
    if (wrapCell && MinRowHeightValue > 0 && !multiline) {
        owned = WrapText(text.toString(), widthLimit, -1, MetricsFor(font));
        text = owned;
        // Checked again because the wrapped text can contain line breaks that the original did
        // not.
        multiline = text.contains(QLatin1Char('\r'));
    }
    const int tw = wrapCell ? MetricsFor(font).horizontalAdvance(text.toString()) : 0;
    // Text that is too wide flows over lines only when the row is higher than the default; text
    // with line breaks does so in either case. With w 100 and no image the limit is 85, so a text
    // 80 wide already counts as too wide (85 < 86).
    if (wrapCell && ((widthLimit < tw + 6 && DefaultRowHeight < h) || multiline)) {
        // Replaces the cell's alignment instead of adding to it, so wrapped text no longer follows
        // it.
        textFlags = DT_WORDBREAK;
        // DT_CALCRECT only measures. When the text takes more than one line, the image number
        // becomes ExpandRowImageValue, otherwise 0, so the format's own image is not used in a
        // wrapped cell.
        const GRect measured = DrawTextInRect(p, text, GRect{0, 0, widthLimit, h}, DT_CALCRECT | DT_WORDBREAK);
        imageNumber = measured.bottom > Metrics.TextLineHeight ? ExpandRowImageValue : 0;
        textRect.top += MinVerticalOffsetValue;
    }

    // 6. Cell picture.
    if (cell.Picture && !cell.Picture->isNull()) {
        GRect box;
        PlaceCellElement(pos, c, y, box, 0);
        double boxW = box.width(), boxH = box.height();
        // Fits the picture into the cell with its proportions kept. For 200 by 100 the aspect is
        // 0.5: a box of 100 by 80 is reduced to 100 by 50, and one of 100 by 40 to 80 by 40.
        const double aspect = double(cell.Picture->height()) / std::max(1, cell.Picture->width());
        if (boxW > 0 && boxH / boxW > aspect)
            boxH = aspect * boxW;
        else if (aspect > 0)
            boxW = boxH / aspect;
        const int pw = cell.Picture->width(); // natural width in pixels
        double left = box.left;
        const int ia = col.ImageAlignment;
        // The shift for right or centred placement applies only to pictures naturally narrower
        // than the cell.
        if ((ia == 2 || ia == 6 || ia == 10) && pw < w)
            left += w - pw - 5;
        else if (ia == 5 && pw < w)
            left += RoundEven(std::abs(w - boxW)) / 2 - 2;
        p.drawPixmap(QRectF(left, box.top, boxW, boxH), *cell.Picture, QRectF(cell.Picture->rect()));
    } else if (imageNumber != 0 && il) {
        // 7. Image-list image.
        GRect box;
        PlaceCellElement(pos, c, y, box, 2);
        int imageTop = MinVerticalOffsetValue;
        const int ia = col.ImageAlignment;
        // Gives the image its height in the row and moves the text edge on its side inwards, so
        // the two do not overlap. The centred code 5 leaves the text rectangle alone, and the text
        // is then drawn over the image.
        switch (ia) {
        case 0: case 1: imageTop = MinVerticalOffsetValue; textRect.left += Metrics.ImageWidth; break;
        case 2: imageTop = MinVerticalOffsetValue; textRect.right -= Metrics.ImageWidth; break;
        case 4: imageTop = (h - Metrics.ImageHeight) / 2; textRect.left += Metrics.ImageWidth; break;
        case 5: imageTop = (h - Metrics.ImageHeight - MinVerticalOffsetValue) / 2; break;
        case 6: imageTop = (h - Metrics.ImageHeight) / 2; textRect.right -= Metrics.ImageWidth; break;
        case 8: case 9: imageTop = h - Metrics.ImageHeight - MinVerticalOffsetValue; textRect.left += Metrics.ImageWidth; break;
        case 10: imageTop = h - Metrics.ImageHeight - MinVerticalOffsetValue; textRect.right -= Metrics.ImageWidth; break;
        default: break;
        }
        if (box.left >= 0)
            il->Draw(p, std::abs(imageNumber), box.left, y + imageTop,
                     highlighted && ApplySelectionToImagesValue ? 2 : 1);
    }

    // 8. The text.
    if (!text.isEmpty() && textColour.isValid()) {
        p.setPen(textColour);
        DrawTextInRect(p, text, textRect, textFlags);
    }
}
