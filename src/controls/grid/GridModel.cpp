// Columns, rows and cells of the grid: filling, emptying, addressing and the painting switch.
#include "ZereZive.h"
#include <QLineEdit>
#include <cmath>
#include <limits>

using namespace ZereZiveDefs;

namespace {
// Tested before a value is narrowed to int16_t, where a larger one would silently change.
bool fitsInt16(long long v) { return v >= -32768 && v <= 32767; }
} // namespace

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2, 3.5 gives 4. NaN
// and infinities give 0, and values past the int range are clamped first because casting them
// would be undefined.
int ZereZive::RoundEven(double v)
{
    if (!std::isfinite(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r < double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

void ZereZive::CheckRowPos(int pos) const
{
    // Positions run from 0 to LastRow. In an empty grid LastRow is -1, so every position is
    // refused.
    if (pos < 0 || pos > LastRow)
        throw ZereZiveError::subscript();
}

void ZereZive::CheckColumn(int col) const
{
    if (col < 0 || col >= Cols())
        throw ZereZiveError::subscript();
}

void ZereZive::CheckColPos(int pos) const
{
    // ColumnOrder keeps one entry even after ClearAll has emptied Columns, so its size alone does
    // not prove that a column exists; the record number it holds is tested too.
    if (pos < 0 || pos >= int(ColumnOrder.size()) || ColumnOrder[size_t(pos)] >= Cols())
        throw ZereZiveError::subscript();
}

// The new record goes to the end of Columns, and only ColumnOrder decides where it is shown, so
// the record numbers of the other columns stay valid. The result is the display position, not the
// record number.
int ZereZive::AddColumn(const QString &Caption, double Width, int Alignment, int DataType, const QString &Format,
                        const QString &InputFilter, int ImageAlignment, bool WordWrap, int Index, bool bVisible,
                        bool bLocked)
{
    // Everything that can fail is checked first, so a refused call leaves the grid as it was.
    if (!fitsInt16(DataType))
        throw ZereZiveError::overflow();
    // The alignment is narrowed here only for cells of existing rows. With no rows yet, a large
    // value is accepted now and AddRow refuses it later.
    if (LastRow >= 0 && !fitsInt16(Alignment))
        throw ZereZiveError::overflow();
    // The stored width is one unit wider than asked. With a unit of 15 twips, a Width of 99 is
    // kept as 100 and gives 100 pixels. The pixel count is tested as a double, since it is cast to
    // int further down.
    const double storedWidth = Width + 1;
    const double px = std::nearbyint(storedWidth * TwipsPerUnit(ScaleUnitsValue, true) / TwipsPerPixel);
    if (!std::isfinite(px) || px > std::numeric_limits<int>::max() || px < std::numeric_limits<int>::min())
        throw ZereZiveError::overflow();

    const int n = Cols();
    Columns.resize(size_t(n) + 1);
    ColumnOrder.resize(size_t(n) + 1, 0);
    TotalsColumns.resize(size_t(n) + 1);
    ColumnSums.resize(size_t(n) + 1, 0.0);

    int result;
    if (Index > 0 && Index < n) {
        // Entries move from the top down so that none is overwritten before it is copied. With
        // three columns in order 0,1,2 and Index 1, the order becomes 0,3,1,2. An Index of 0 or
        // past the end appends instead.
        for (int i = n; i > Index; --i)
            ColumnOrder[size_t(i)] = ColumnOrder[size_t(i - 1)];
        ColumnOrder[size_t(Index)] = n;
        result = Index;
    } else {
        ColumnOrder[size_t(n)] = n;
        result = n;
    }

    GridColumn &c = Columns[size_t(n)];
    c = GridColumn();
    c.Heading = Caption;
    c.Width = float(storedWidth);
    c.PixelWidth = int(px);
    c.Alignment = Alignment;
    c.ImageAlignment = ImageAlignment;
    c.SortType = 0;
    c.DataType = int16_t(DataType);
    c.Format = Format;
    // A filter given by the host wins. Otherwise only number and date columns get a default one,
    // and other types keep it empty.
    if (!InputFilter.isEmpty())
        c.InputFilter = InputFilter;
    else if (DataType == TypeNumber)
        c.InputFilter = QStringLiteral("1234567890.-,");
    else if (DataType == TypeDate)
        c.InputFilter = QStringLiteral("1234567890./-");
    c.Flags = WordWrap ? FlagWordWrap : 0;
    c.Visible = bVisible;
    c.Locked = bLocked;

    if (LastRow >= 0) {
        // Until painting is enabled again some rows have one cell fewer than there are columns.
        EnablePainting(false);
        for (int r = 0; r <= LastRow; ++r) {
            GridCell cell;
            cell.Alignment = int16_t(Alignment);
            RowRecords[size_t(r)].Cells.push_back(cell);
        }
        // The new cells take the grid's colours and font, as the cells of a new row do.
        const QString fontName = FontValue.family();
        // ApplyCellFormat takes the record number of a row, so the position r is translated
        // through RowOrder. The loop above needs no such step because it touches each record once
        // in any order.
        for (int r = 0; r <= LastRow; ++r) {
            ApplyCellFormat(RowOrder[size_t(r)], n, KindBackColor, QVariant::fromValue(BackColorValue));
            ApplyCellFormat(RowOrder[size_t(r)], n, KindForeColor, QVariant::fromValue(ForeColorValue));
            ApplyCellFormat(RowOrder[size_t(r)], n, KindFontName, fontName);
        }
        EnablePainting(true);
    }
    RefreshOrDefer();
    return result;
}

int ZereZive::AddItem(const QString &vstrItem, int vRow, bool vbRowChecked, bool vbMarkAsNew, bool vbRowLocked,
                      bool vbRowVisible, int vRowData)
{
    return AddRow(vstrItem, vRow, vbRowChecked, vbMarkAsNew, vbRowLocked, vbRowVisible, vRowData);
}

// Fills the record at LastRow + 1 and returns the display position of the row. A ZereZiveError
// raised on the way is not passed on; the caller then gets 0.
int ZereZive::AddRow(const QString &vstrItem, int vRow, bool vbRowChecked, bool vbMarkAsNew, bool vbRowLocked,
                     bool vbRowVisible, int vRowData)
{
    try {
        if (Cols() == 0)
            // As wide as the visible area, given in the grid's own units.
            AddColumn(QString(), double(VisibleWidth()) / TwipsPerUnit(ScaleUnitsValue, true), 4, 0, QString(),
                      QString(), 4, false, 0, true, false);
        const int c = Cols() - 1;
        // All alignments are tested before LastRow moves, so a refusal here leaves the row count
        // alone and the narrowing in the cell loop below cannot lose bits.
        for (int j = 0; j <= c; ++j)
            if (!fitsInt16(Columns[size_t(j)].Alignment))
                throw ZereZiveError::overflow();

        const int r = LastRow + 1;
        // Records are allocated ahead of need. After Clear there is room for one row; with an
        // increment of 10 the second row (r = 1) resizes to 12, so the rows up to index 11 come
        // without another allocation. Entries past LastRow are spare and hold no row.
        if (r > int(RowRecords.size()) - 1) {
            const int inc = std::max(0, CacheIncrementValue);
            RowRecords.resize(size_t(r) + size_t(inc) + 1);
            RowOrder.resize(size_t(r) + size_t(inc) + 1, 0);
        }
        LastRow = r;

        int result;
        // A negative vRow, or one past the existing rows, appends. Otherwise the positions from
        // vRow on move up by one while the records stay where they are.
        if (vRow < 0 || vRow >= r) {
            RowOrder[size_t(r)] = r;
            result = r;
        } else {
            for (int i = r; i > vRow; --i)
                RowOrder[size_t(i)] = RowOrder[size_t(i - 1)];
            RowOrder[size_t(vRow)] = r;
            result = vRow;
        }

        GridRow &row = RowRecords[size_t(r)];
        row = GridRow();
        row.Height = DefaultRowHeight;
        row.Cells.resize(size_t(c) + 1);

        // The cells keep their texts as parts of the row's text, which stays shared with the host's.
        row.Source = vstrItem;
        const QStringView src(row.Source);
        const QString fontName = FontValue.family();
        // Record number of the look that the first cell receives through ApplyCellFormat. The
        // later cells take it directly, which is why their use has to be counted by hand;
        // RemoveRow gives back one use for each cell.
        int sharedFormat = -1;
        qsizetype pieceStart = 0;
        bool piecesLeft = !vstrItem.isEmpty();
        for (int j = 0; j <= c; ++j) {
            GridCell &cell = row.Cells[size_t(j)];
            const GridColumn &col = Columns[size_t(j)];
            cell.Alignment = int16_t(col.Alignment);
            cell.FormatIndex = -1;
            cell.Flags = col.Flags;
            if (sharedFormat < 0) {
                ApplyCellFormat(r, j, KindBackColor, QVariant::fromValue(BackColorValue));
                ApplyCellFormat(r, j, KindForeColor, QVariant::fromValue(ForeColorValue));
                ApplyCellFormat(r, j, KindFontName, fontName);
                sharedFormat = cell.FormatIndex;
            } else {
                // Every new cell starts from the same look, so it lands on the same record.
                cell.FormatIndex = sharedFormat;
                ++CellFormats[size_t(sharedFormat)].UseCount;
            }
            // Cuts the text at tabs without copying it. For "a\t\tb" and four columns the cells
            // get start 0 length 1, start 2 length 0 and start 3 length 1; the fourth keeps SrcLen
            // -1 and has no text. Pieces beyond the last column are ignored.
            if (piecesLeft) {
                qsizetype end = src.indexOf(QLatin1Char('\t'), pieceStart);
                if (end < 0) {
                    end = src.size();
                    piecesLeft = false;
                }
                cell.SrcStart = int32_t(pieceStart);
                cell.SrcLen = int32_t(end - pieceStart);
                if (col.DataType == TypeCheckBox) {
                    if (rVal(src.mid(pieceStart, end - pieceStart)) != 0)
                        cell.Flags = int16_t(cell.Flags | FlagChecked);
                    else
                        cell.Flags = int16_t(cell.Flags & ~FlagChecked);
                }
                pieceStart = end + 1;
            }
        }
        // A row without text adds nothing to any column, so sums already worked out remain right.
        if (!vstrItem.isEmpty())
            SumsDirty = true;

        row.RowData = vRowData;
        int flags = 0;
        if (vbRowChecked)
            flags |= FlagChecked;
        if (vbRowLocked)
            flags |= FlagLocked;
        if (vbMarkAsNew)
            flags |= FlagNew;
        row.Flags = int16_t(flags);
        row.Visible = vbRowVisible;

        // Runs after the cells have their text and word-wrap flags, and takes the display position
        // rather than the record number.
        if (AllowWordWrapValue)
            FitRowHeight(result);
        RefreshOrDefer();
        emit RowCountChanged();
        return result;
    } catch (const ZereZiveError &) {
        return 0;
    }
}

void ZereZive::RemoveRow(int vRow)
{
    if (LastRow < 0)
        return;
    if (vRow == -1)
        vRow = CurRow;
    // Only -1 (with a current row) and the rows that exist are accepted.
    CheckRowPos(vRow);

    const int k = RowOrder[size_t(vRow)];
    const int removedFlags = RowRecords[size_t(k)].Flags;
    const GridRow &gone = RowRecords[size_t(k)];
    // The uses of shared formats are given back while the record still exists; after the erase its
    // cells can no longer tell which formats they held.
    for (int i = 0; i < Cols() && i < int(gone.Cells.size()); ++i) {
        const GridCell &cell = gone.Cells[size_t(i)];
        if (cell.FormatIndex >= 0 && cell.FormatIndex < int(CellFormats.size()))
            --CellFormats[size_t(cell.FormatIndex)].UseCount;
    }

    SumsDirty = true;
    // Records after k move one place down; the capacity stays.
    RowRecords.erase(RowRecords.begin() + k);
    RowRecords.emplace_back();
    RowOrder.erase(RowOrder.begin() + vRow);
    RowOrder.push_back(0);
    --LastRow;
    // Removing record k renumbers the records behind it, and RowOrder must follow. With order
    // 2,0,3,1, removing position 1 drops record 0; the remaining 2,3,1 becomes 1,2,0.
    for (int p = 0; p <= LastRow; ++p)
        if (RowOrder[size_t(p)] > k)
            --RowOrder[size_t(p)];

    // Clear also sets RedrawValue to false, so the EnablePainting(true) below leaves painting off
    // after the last row is gone.
    if (LastRow == -1) {
        Clear();
    } else {
        // Spare records are cut off only when there are more of them than the increment, so that
        // alternating adds and removes do not reallocate each time. With LastRow 4, an increment
        // of 10 and 20 records, 14 < 19 holds and 5 remain.
        if (LastRow + std::max(0, CacheIncrementValue) < int(RowRecords.size()) - 1) {
            RowRecords.resize(size_t(LastRow) + 1);
            RowOrder.resize(size_t(LastRow) + 1);
        }
        // In single selection the row that moved into the gap inherits the selection, or the new
        // last row if the removed one was last. In multiple selection nothing is selected in its
        // place and the host is only told.
        if (removedFlags & FlagSelected) {
            if (MultiSelectValue != 0) {
                emit SelectionChanged();
            } else {
                const int p = std::min(vRow, LastRow);
                RowAt(p).Flags = int16_t(RowAt(p).Flags | FlagSelected);
            }
        }
        // The current row moves only when it now lies past the end.
        if (CurRow > LastRow)
            SetCurrentCell(LastRow, CurColPos, false, true);
    }
    EnablePainting(true);
    RefreshOrDefer();
    emit RowCountChanged();
}

// Drops the rows and their formats but keeps the columns. One spare record stays in each row
// vector, so the first AddRow needs no resize. Every remembered row, column, drag or sort position
// is reset because it would point at rows that are gone.
void ZereZive::Clear()
{
    RowRecords.assign(1, GridRow());
    RowOrder.assign(1, 0);
    CellFormats.assign(1, CellFormat());
    ColumnSums.assign(Columns.size(), 0.0);
    SumsDirty = false;

    LastRow = -1;
    CurRow = -1;
    CurColPos = -1;
    MouseRowPos = -1;
    HeaderDownCol = -1;
    MouseDownRow = -1;
    HotHeaderCol = -1;
    SwapSourceCol = -1;
    DragSourceCol = -1;
    ColResizeCol = -1;
    RowResizeRow = -1;
    AutoScrollDirection = 0;
    SortColumn1 = -1;
    SortColumn2 = -1;

    RedrawValue = false;
    RedrawEnabled = false;
    EditPendingFlag = false;
    CellsChangedFlag = false;
    EditRow = EditCol = -1;
    if (txtEdit)
        txtEdit->hide();
    HideToolTip();

    // Passes true where Refresh passes RedrawEnabled, which has just been set to false.
    PaintGrid(true, false);
}

void ZereZive::ClearAll()
{
    Columns.clear();
    ColumnOrder.assign(1, 0);
    TotalsColumns.clear();
    CellFormats.assign(1, CellFormat());
    // Must come after the columns are cleared, because Clear sizes ColumnSums by the number of
    // columns.
    Clear();
}

// Brings a host's reference onto the grid. A negative row means the current one, or the first
// without a current row, and a row past the end means the last. The column leaves as a record
// number; one that is too large is not clamped but makes the result false.
bool ZereZive::FixRef(int &row, int &col) const
{
    if (LastRow < 0)
        return false;
    if (row < 0)
        row = CurRow >= 0 ? CurRow : 0;
    else if (row > LastRow)
        row = LastRow;
    // CurRow itself can lie past the end, as in RemoveRow between lowering LastRow and moving the
    // current row.
    if (row > LastRow)
        row = LastRow;
    if (col < 0) {
        col = (CurColPos >= 0 && CurColPos < int(ColumnOrder.size())) ? ColumnOrder[size_t(CurColPos)] : 0;
        return col < Cols();
    }
    return col < Cols();
}

void ZereZive::MarkCellChanged(int row, int col, bool on)
{
    GridRow &r = RowAt(row);
    GridCell &c = r.Cells[size_t(col)];
    c.Flags = int16_t(on ? (c.Flags | FlagChanged) : (c.Flags & ~FlagChanged));
    CellsChangedFlag = true;
    r.Flags = int16_t(r.Flags | FlagChanged);
}

// While painting is off, the work is only noted; SetRedraw(true) catches up on it.
void ZereZive::RefreshOrDefer()
{
    if (RedrawEnabled) {
        Refresh();
    } else {
        RepaintPending = true;
        ScrollBarsPending = true;
    }
}

// Ends a pause by going back to what the host chose, so a grid switched off with SetRedraw stays
// off. Pauses do not nest: the first true ends them.
void ZereZive::EnablePainting(bool enable) { RedrawEnabled = enable ? RedrawValue : false; }

// The reverse of ColumnOrder, from record number to display position. A number that is not found
// gives 0.
int ZereZive::ColumnPosition(int column) const
{
    for (int p = 0; p < Cols() && p < int(ColumnOrder.size()); ++p)
        if (ColumnOrder[size_t(p)] == column)
            return p;
    return 0;
}

void ZereZive::SetRedraw(bool vNewValue)
{
    RedrawValue = RedrawEnabled = vNewValue;
    Notice("Redraw");
    if (vNewValue) {
        if (ScrollBarsPending)
            UpdateScrollBars();
        if (RepaintPending) {
            ComputeLayoutMetrics();
            PaintGrid(RedrawEnabled, false);
        }
    } else {
        // Switching off starts a new account: only changes made from now on count as pending.
        RepaintPending = false;
        ScrollBarsPending = false;
    }
    // The first scrolling column must lie right of the frozen ones. With FreezeAtColValue 1,
    // positions 0 and 1 are frozen and the scroll value is at least 2.
    if (ScrollValue(0) < FreezeAtColValue + 1)
        SetScrollValue(0, FreezeAtColValue + 1);
}

void ZereZive::Refresh()
{
    if (InRefresh) {
        ResizePending = true;
        return;
    }
    InRefresh = true;
    // Showing or hiding a scroll bar resizes the surface; one more pass settles that.
    for (int pass = 0; pass < 3; ++pass) {
        // Reset before measuring, so that only a resize caused by this pass, which comes back in
        // through the InRefresh test, asks for another. The limit of three stops a scroll bar that
        // keeps appearing and disappearing from looping forever.
        ResizePending = false;
        ComputeLayoutMetrics();
        UpdateScrollBars();
        if (!ResizePending)
            break;
    }
    InRefresh = false;
    PaintGrid(RedrawEnabled, false);
}

bool ZereZive::CellChanged(int vRow, int vCol) const
{
    CheckRowPos(vRow);
    CheckColPos(vCol);
    const GridRow &r = RowAt(vRow);
    // vCol is a display position, while the cells of a row lie in record order, hence the step
    // through ColumnOrder.
    return r.Cells[size_t(ColumnOrder[size_t(vCol)])].Flags & FlagChanged;
}

bool ZereZive::RowChanged(int vRow) const
{
    CheckRowPos(vRow);
    return RowAt(vRow).Flags & FlagChanged;
}

bool ZereZive::RowAdded(int vRow) const
{
    CheckRowPos(vRow);
    return RowAt(vRow).Flags & FlagNew;
}

// Works the sums out on the first request after a change instead of on every edit. They are
// indexed by column record number, and rows that are not visible count as well.
void ZereZive::EnsureSums() const
{
    if (!SumsDirty)
        return;
    ColumnSums.assign(Columns.size(), 0.0);
    for (int r = 0; r <= LastRow; ++r) {
        const GridRow &row = RowRecords[size_t(r)];
        for (size_t j = 0; j < row.Cells.size() && j < ColumnSums.size(); ++j) {
            const GridCell &cell = row.Cells[j];
            // The text is either a slice of the row's Source or an own Text. For a row added as
            // "a\t12" the second cell has start 2 and length 2, which reads "12".
            if (cell.SrcLen >= 0)
                ColumnSums[j] += rVal(QStringView(row.Source).mid(cell.SrcStart, cell.SrcLen));
            else if (!cell.Text.isEmpty())
                ColumnSums[j] += rVal(cell.Text);
        }
    }
    SumsDirty = false;
}

double ZereZive::TotalsCol(int vCol) const
{
    if (vCol < 0 || vCol >= int(ColumnSums.size()))
        return 0;
    EnsureSums();
    return ColumnSums[size_t(vCol)];
}

QString ZereZive::TotalsLineCaption(int Index) const
{
    if (Index < 0 || Index >= int(TotalsColumns.size()))
        throw ZereZiveError::subscript();
    return TotalsColumns[size_t(Index)].Caption;
}

// An index out of range is ignored here, whereas reading the caption with such an index throws.
void ZereZive::SetTotalsLineCaption(int Index, const QString &v)
{
    if (Index >= 0 && Index < int(TotalsColumns.size()))
        TotalsColumns[size_t(Index)].Caption = v;
    Repaint();
}

bool ZereZive::TotalsLineColAvg(int Index) const
{
    if (Index < 0 || Index >= int(TotalsColumns.size()))
        throw ZereZiveError::subscript();
    return TotalsColumns[size_t(Index)].ShowAverage;
}

void ZereZive::SetTotalsLineColAvg(int Index, bool v)
{
    if (Index >= 0 && Index < int(TotalsColumns.size()))
        TotalsColumns[size_t(Index)].ShowAverage = v;
    Repaint();
}

void ZereZive::SetTotalsLineShow(bool v)
{
    TotalsLineShowValue = v;
    Notice("TotalsLineShow");
    Repaint();
}

// Sets one attribute on a block of cells; -1 as RowTo or ColTo means up to the last one. The value
// arrives as text and is read according to Mode, except for the alignment, which comes in
// vNewAlign.
void ZereZive::FormatCells(int RowFrom, int RowTo, int ColFrom, int ColTo, int Mode, const QString &vNewValue,
                           int vNewAlign)
{
    if (LastRow < 0)
        return;
    if (RowTo == -1)
        RowTo = LastRow;
    if (ColTo == -1)
        ColTo = Cols() - 1;
    // Cells outside the grid would only be skipped one by one: the loops keep to the grid.
    RowFrom = std::max(RowFrom, 0);
    RowTo = std::min(RowTo, LastRow);
    ColFrom = std::max(ColFrom, 0);
    ColTo = std::min(ColTo, Cols() - 1);
    // A colour must fit 32 bits; a value that does not is refused by every cell alike.
    const double number = rVal(vNewValue);
    const bool colourFits = number >= double(std::numeric_limits<int32_t>::min()) - 0.5
        && number <= double(std::numeric_limits<uint32_t>::max()) + 0.5;
    if ((Mode == KindBackColor || Mode == KindForeColor) && !colourFits)
        return;
    // Going through int64_t keeps negative colours defined: -1 becomes 4294967295, the same colour
    // as that number given directly.
    const uint32_t colour = uint32_t(int64_t(std::nearbyint(number)));
    for (int r = RowFrom; r <= RowTo; ++r) {
        for (int c = ColFrom; c <= ColTo; ++c) {
            try {
                switch (Mode) {
                case KindBackColor: SetCellBackColor(r, c, colour); break;
                case KindForeColor: SetCellForeColor(r, c, colour); break;
                case KindImage: SetCellImage(r, c, rVal(vNewValue)); break;
                case KindFontName:
                    if (!vNewValue.trimmed().isEmpty())
                        SetCellFontName(r, c, vNewValue);
                    break;
                // The modes are not the cell flag bits. Bold is mode 32 here although FlagBold is
                // 16, and mode 16 is the font name.
                case 32: SetCellFontBold(r, c, rVal(vNewValue) != 0); break;
                case 64: SetCellFontItalic(r, c, rVal(vNewValue) != 0); break;
                case 128: SetCellFontUnderline(r, c, rVal(vNewValue) != 0); break;
                case KindHandPointer: SetCellHandPointer(r, c, rVal(vNewValue) != 0); break;
                case 512: SetCellAlignment(r, c, vNewAlign); break;
                default: break;
                }
            } catch (const ZereZiveError &) {
                // A cell that cannot be set is skipped.
            }
        }
    }
}
