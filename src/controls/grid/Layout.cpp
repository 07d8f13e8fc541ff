// Layout of the grid: units, the shared sizes, row tops, rows that fit, fitting rows to wrapped
// text, sizing columns, the visible width and height, and the reaction to a resize.
#include "ZereZive.h"
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <cmath>

using namespace ZereZiveDefs;

namespace {
// Works out the sizes the rest of the grid draws and scrolls by. ComputeLayoutMetrics derives the
// shared sizes from the fonts and settings and leaves them in Metrics and DefaultRowHeight, which
// the row and height calculations here read, so it has to run before them. Widths pass between
// pixels, twips and the host's chosen unit through TwipsPerUnit. Column fitting measures text
// through cached fonts and metrics, and a resize adapts the stored picture, scrolls to the current
// row and refreshes.
const QString kSample = QStringLiteral("ABCDWXYZ");
constexpr int kCxBorder = 1; // width of a window border line, in pixels
} // namespace

// Gives the number of twips in one unit of the given scale, with 1440 twips to the inch. Only the
// character scale differs between the two directions.
double ZereZive::TwipsPerUnit(int scaleMode, bool horizontal) const
{
    switch (scaleMode) {
    case 2: return 20.0;                            // points
    case 3: return double(TwipsPerPixel);           // pixels
    case 4: return horizontal ? 120.0 : 240.0;      // characters
    case 5: return 1440.0;                          // inches
    case 6: return 1440.0 / 25.4;                   // millimetres
    case 7: return 1440.0 / 2.54;                   // centimetres
    default: return 1.0;                            // twips (and user-defined scales)
    }
}

int ZereZive::UnitsToPixelsX(double v) const
{
    // Goes through twips: at 15 twips to the pixel, one inch is 1440 twips and gives 96 pixels.
    return RoundEven(v * TwipsPerUnit(ScaleUnitsValue, true) / TwipsPerPixel);
}

int ZereZive::UnitsToPixelsY(double v) const
{
    return RoundEven(v * TwipsPerUnit(ScaleUnitsValue, false) / TwipsPerPixel);
}

double ZereZive::PixelsToUnitsX(double px) const
{
    return px * TwipsPerPixel / TwipsPerUnit(ScaleUnitsValue, true);
}

// Returns the font for a family name and style from a cache. The styles form an index from 0 to 7,
// so bold with underline is 1 + 4 = 5. An empty name keeps the family of the base font.
QFont ZereZive::CellFont(const QString &name, bool bold, bool italic, bool underline) const
{
    const int variant = (bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0);
    // The cached fonts are copies of the base font with a few properties changed, so they are
    // worthless once the base font is another one.
    if (FontCacheBase != FontValue) {
        FontCache.clear();
        FontCacheBase = FontValue;
    }
    auto it = FontCache.find(name);
    if (it == FontCache.end()) {
        FontSet set;
        // The eight style variants of a family are built together, so a later request for another
        // style of it is a plain lookup.
        for (int v = 0; v < 8; ++v) {
            QFont f = FontValue;
            if (!name.isEmpty())
                f.setFamily(name);
            f.setBold(v & 1);
            f.setItalic(v & 2);
            f.setUnderline(v & 4);
            set.fonts[v] = f;
        }
        it = FontCache.insert(name, set);
    }
    return it->fonts[variant];
}

// Returns metrics by reference to an object owned by the cache; the reference is good as long as
// the cache or LastMetrics holds that object.
const QFontMetrics &ZereZive::MetricsFor(const QFont &f) const
{
    // Most calls ask for the font asked for last.
    if (LastMetrics && LastMetricsFont == f)
        return *LastMetrics;
    const QString key = f.key();
    auto it = MetricsCache.constFind(key);
    std::shared_ptr<QFontMetrics> fm;
    if (it != MetricsCache.constEnd()) {
        fm = *it;
    } else {
        fm = std::make_shared<QFontMetrics>(f);
        MetricsCache.insert(key, fm);
    }
    LastMetrics = fm;
    LastMetricsFont = f;
    return *fm;
}

int ZereZive::CaptionTextHeight(const QFont &f) const { return MetricsFor(f).height(); }

// The order of the steps matters: the caption height must be set before ComputeHeaderHeight reads
// it, and the text line height before the default row height uses it as a lower limit.
void ZereZive::ComputeLayoutMetrics()
{
    LayoutMetrics &m = Metrics;
    m.CheckBoxSize = DefaultRowHeight > 16 ? 16 : DefaultRowHeight - 4;
    // Room for the check box plus a gap of two pixels, or a margin of three without check boxes: a
    // box of 16 gives an indent of 18.
    m.FirstColumnIndent = RowCheckBoxesValue ? m.CheckBoxSize + 2 : 3;
    // Taken before the image width is added below, so the image starts where the text would
    // otherwise have started.
    m.RowImageLeft = m.FirstColumnIndent;

    GridImageList *il = ImageListRef.data();
    if (!il) {
        m.HasImageList = false;
    } else {
        m.HasImageList = true;
        m.ImageHeight = il->ImageHeight();
        m.ImageWidth = il->ImageWidth();
        for (int r = 0; r <= LastRow && r < int(RowRecords.size()); ++r) {
            // One row with an image is enough to indent the first column for the whole grid, so
            // texts stay aligned. The loop stops there, which also keeps the width from being
            // added twice. An indent of 18 and images 16 wide give 36.
            if (RowRecords[size_t(r)].Image != 0) {
                m.FirstColumnIndent = m.ImageWidth + m.FirstColumnIndent + 2;
                break;
            }
        }
    }

    SurfaceFont = FontHeaderValue;
    m.TextLineHeight = CaptionTextHeight(FontHeaderValue);
    m.CaptionHeight = CaptionValue.isEmpty() ? 0 : RoundEven(m.TextLineHeight * 1.5);
    m.HeaderHeight = ComputeHeaderHeight(FontHeaderValue);
    SurfaceFont = FontValue;

    long long h = UnitsToPixelsY(MinRowHeightValue);
    if (h < m.TextLineHeight)
        h = m.TextLineHeight;
    // A line height of 16 and an offset of 1 give 16 + 2 + 2 = 20. The sum is made in 64 bits so
    // that a huge stored offset is limited below and does not overflow.
    h = h + 2LL * MinVerticalOffsetValue + 2;
    // A row is never less than one pixel high, whatever the stored offsets say.
    DefaultRowHeight = int(std::clamp<long long>(h, 1, 1 << 20));
    m.EllipsisFlag = DisplayEllipsisValue ? DT_WORD_ELLIPSIS : 0;
}

// Gives the height above the first row, caption included. With a text height of 16, one header
// line and a caption of 24, the result is 16 + 16 + 24 = 56; the small style takes a third of the
// line part and gives 45. Without column headers only the caption remains.
int ZereZive::ComputeHeaderHeight(const QFont &current)
{
    if (!ColumnHeadersValue)
        return Metrics.CaptionHeight;
    const int h = CaptionTextHeight(current);
    const int L = ColumnHeaderLinesValue;
    if (ColumnHeaderSmallValue)
        return RoundEven(double(h) * L / 3.0 + h + Metrics.CaptionHeight);
    const long long v = 1LL * h * L + h + Metrics.CaptionHeight;
    return int(std::clamp<long long>(v, 0, 1 << 20));
}

int ZereZive::VisibleRowCount() const
{
    const int b = BorderStyleValue == 1 ? 4 : 0;
    // Keeps the division below from meeting a zero height.
    const int rh = std::max(1, DefaultRowHeight);
    // The quotient is rounded, not cut off, so a last row that is mostly in view counts. A
    // viewport of 300 with a header of 20, a border of 4 and rows of 20 gives 13.8, hence 14.
    return RoundEven(double(viewport()->height() - Metrics.HeaderHeight - b) / rh);
}

// Gives the top of a row in pixels when FirstPosition is the first row shown; -1 there means the
// current scroll position. A row above the first one shown gives -1. With a header of 40 and rows
// of 20, row 5 lies at 80 when row 3 is first.
int ZereZive::RowTop(int RowPosition, int FirstPosition)
{
    if (FirstPosition == -1)
        FirstPosition = ScrollValue(1);
    if (RowPosition < FirstPosition)
        return -1;
    long long y = Metrics.HeaderHeight;
    for (int p = std::max(0, FirstPosition); p < RowPosition && p <= LastRow; ++p) {
        const GridRow &r = RowAt(p);
        if (r.Visible)
            y += r.Height;
    }
    return int(std::min<long long>(y, std::numeric_limits<int>::max()));
}

// Sets the row's height to that of its tallest cell text, between one line and the line limit,
// with the vertical offset added on both sides. It does nothing unless word wrap is allowed.
void ZereZive::FitRowHeight(int RowPosition)
{
    if (!AllowWordWrapValue || RowPosition < 0 || RowPosition > LastRow)
        return;
    GridRow &r = RowAt(RowPosition);
    const QFontMetrics &fm = MetricsFor(FontValue);
    int m = 0;
    for (int c = 0; c < Cols() && c < int(r.Cells.size()); ++c) {
        // A column that shows nothing (hidden, or no width) has no say in the row's height: its
        // text, wrapped into no width at all, would stand a letter to a line.
        const GridColumn &col = Columns[size_t(c)];
        if (!col.Visible || col.PixelWidth <= 0)
            continue;
        const GridCell &cell = r.Cells[size_t(c)];
        const QString text = TextOf(r, cell);
        const int pw = col.PixelWidth;
        QRect measured;
        if (cell.Flags & FlagWordWrap) {
            const int right = std::max(0, pw - 5);
            // Measured at the cell's width less five pixels, so the text wraps there. Windows line
            // ends become single ones first, so the carriage return is not measured as a
            // character.
            measured = fm.boundingRect(QRect(0, 2, right, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                       QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            measured.moveTop(2);
        } else {
            // Without the wrap flag only line breaks in the text itself add lines.
            measured = fm.boundingRect(QRect(0, 0, pw, 0), Qt::AlignLeft | Qt::AlignTop,
                                       QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
            measured.moveTop(0);
        }
        if (!text.isEmpty())
            m = std::max(m, measured.bottom() + 1);
    }
    // The height of one text line. With a default height of 20 and an offset of 1 it is 16; a
    // limit of three lines then cuts a text height of 70 to 48, and the row becomes 50 high.
    const int base = DefaultRowHeight - 2 * MinVerticalOffsetValue - 2;
    long long h;
    if (m < base)
        h = base;
    else if (MaxLineCountValue > 0 && m > 1LL * MaxLineCountValue * base)
        h = 1LL * MaxLineCountValue * base;
    else
        h = m;
    r.Height = int(std::clamp<long long>(h + 2LL * MinVerticalOffsetValue, 1, 1 << 20));
}

// Scales the columns by one factor so that the visible ones fill the visible width and keep their
// proportions. Widths of 100 and 300 in a space of 800 become 200 and 600.
void ZereZive::ColForceFit()
{
    EnablePainting(false);
    try {
        // The widths are summed as they are: rounding each sum to a whole unit would distort the
        // fit in large units (inches, centimetres).
        double s = 0;
        for (int i = 0; i < Cols(); ++i)
            if (Columns[size_t(i)].Visible)
                s += Columns[size_t(i)].Width;
        // Must come before VisibleWidth is called, which subtracts the row number strip from the
        // space to share.
        if (ShowRowNumbersValue && RowNumberWidth == 0)
            RowNumberWidth = 19;
        if (s != 0) {
            // The visible width is in twips; the widths are in ScaleUnits.
            const double visible = double(VisibleWidth()) / TwipsPerUnit(ScaleUnitsValue, true);
            const double f = visible / s;
            // Hidden columns are not part of the sum but are scaled too, so they keep their
            // proportion to the others.
            for (int i = 0; i < Cols(); ++i)
                SetColWidth(i, double(Columns[size_t(i)].Width) * f);
        }
    } catch (...) {
    }
    RepaintPending = true;
    EnablePainting(true);
    if (RedrawValue)
        Refresh();
}

// Fits one column to its content, or each column for -1; other numbers outside the columns change
// nothing but still update the scroll bars.
void ZereZive::ColWidthAutoSize(int vCol)
{
    if (vCol == -1) {
        for (int i = 0; i < Cols(); ++i)
            MeasureColumnWidth(i);
    } else if (vCol >= 0 && vCol < Cols()) {
        MeasureColumnWidth(vCol);
    }
    UpdateScrollBars();
}

void ZereZive::MeasureColumnWidth(int ColIndex)
{
    if (ColIndex < 0 || ColIndex >= Cols())
        return;
    const GridColumn &col = Columns[size_t(ColIndex)];
    if (col.DataType == TypeCheckBox) {
        SetColWidth(ColIndex, 480);
        return;
    }
    // These columns have no text to fit, and without rows there is nothing to measure, so the
    // width stays as it is.
    if (col.DataType == TypeProgress || col.DataType == TypeButton || LastRow < 0)
        return;

    int w = 0;
    if (TotalsLineShowValue && col.DataType == TypeNumber && ColIndex < int(TotalsColumns.size())) {
        // The sums may be stale after an edit and have to be brought up to date before one is
        // formatted and measured.
        EnsureSums();
        const QString t = TotalsColumns[size_t(ColIndex)].Caption
            + FormatCellText(QString::number(ColumnSums[size_t(ColIndex)], 'g', 15), col.Format);
        w = MetricsFor(FontValue).horizontalAdvance(t);
    }
    for (int r = 0; r <= LastRow; ++r) {
        const GridRow &row = RowRecords[size_t(r)];
        if (ColIndex >= int(row.Cells.size()))
            continue;
        const GridCell &cell = row.Cells[size_t(ColIndex)];
        const CellFormat *f = FormatOf(cell);
        const QFont font = CellFont(f ? f->FontName : FontValue.family(), cell.Flags & FlagBold,
                                    cell.Flags & FlagItalic, cell.Flags & FlagUnderline);
        int t = MetricsFor(font).horizontalAdvance(FormatCellText(TextOf(row, cell), col.Format));
        // In the first column the image belongs to the row; in the others it comes from the cell's
        // own format.
        if (ColIndex != 0) {
            if (f && f->Image != 0)
                t += Metrics.ImageWidth;
        } else if (row.Image != 0) {
            t += Metrics.ImageWidth;
        }
        w = std::max(w, t);
    }
    // The widest content plus fifteen pixels, given to the column in its own units.
    SetColWidth(ColIndex, PixelsToUnitsX(double(w) + TwipsPerPixel));
}

// Gives the width left for columns, in twips: the control less the vertical scroll bar if shown,
// the border, one pixel and the row number strip. A width of 400 with a bar of 17, a border of 4
// and a strip of 19 leaves 359 pixels, or 5385 twips at 15 to the pixel.
int ZereZive::VisibleWidth()
{
    // While redrawing is off the scroll bars may lag behind the content, and whether one is shown
    // changes the result.
    if (!RedrawEnabled)
        UpdateScrollBars();
    const int b = BorderStyleValue == 1 ? 4 * kCxBorder * TwipsPerPixel : 0;
    const int thumb = verticalScrollBar()->sizeHint().width() * TwipsPerPixel;
    const long long outer = 1LL * width() * TwipsPerPixel;
    const long long w = ScrollBarShown(1) ? outer - thumb - b : outer - b;
    return int(w - TwipsPerPixel - 1LL * RowNumberWidth * TwipsPerPixel);
}

// Gives the height in twips less the border and the horizontal scroll bar. Caption and headers are
// still included.
int ZereZive::VisibleHeight()
{
    if (!RedrawEnabled)
        UpdateScrollBars();
    const int b = BorderStyleValue == 1 ? 4 * kCxBorder * TwipsPerPixel : 0;
    const int thumb = horizontalScrollBar()->sizeHint().height() * TwipsPerPixel;
    const long long outer = 1LL * height() * TwipsPerPixel;
    return int(ScrollBarShown(0) ? outer - thumb - b : outer - b);
}

void ZereZive::HandleResize()
{
    // The picture must not be replaced while a painter is drawing on it. ResizeQueued lets several
    // resizes during one pass end in a single later call.
    if (Painting) {
        // The picture is being drawn: the new size is taken up once the pass is over.
        if (!TornDown && !ResizeQueued) {
            ResizeQueued = true;
            QMetaObject::invokeMethod(this, [this] {
                ResizeQueued = false;
                HandleResize();
            }, Qt::QueuedConnection);
        }
        return;
    }
    // The persistent picture follows the surface's size and keeps what it holds.
    const QSize sz = viewport()->size();
    // An empty size is passed over, so the old picture survives until the surface has an area
    // again.
    if (Surface.size() != sz && sz.width() > 0 && sz.height() > 0) {
        QImage next(sz, QImage::Format_RGB32);
        next.fill(Rgb(TranslateColor(BackColorBkgValue)));
        if (!Surface.isNull()) {
            QPainter p(&next);
            // The old picture is copied to the top left corner: a larger surface shows the
            // background colour in the new area, a smaller one cuts the picture off.
            p.drawImage(0, 0, Surface);
        }
        Surface = next;
    }
    if (!ScrollBarsAttached || TornDown)
        return;
    // A refresh already under way is not entered a second time; the resize is only noted.
    if (InRefresh) {
        ResizePending = true;
        return;
    }
    // A smaller surface could leave the current row out of view, so the grid scrolls to it, or to
    // the top when there is no current row.
    if (CurRow != -1)
        SetScrollValue(1, CurRow);
    else if (LastRow >= 0)
        SetScrollValue(1, 0);
    Refresh();
}

void ZereZive::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    HandleResize();
}
