// The current cell and the row selection: the one move of the current cell that the keyboard,
// the mouse, editing and the host use, the range selection, and the host's members for both.
#include "ZereZive.h"

using namespace ZereZiveDefs;

// A column or row that is hidden or outside the grid, or a locked column, falls back to its
// current value and sets ColLockHit or RowLockHit; -1 passes unchecked and means none. True does
// not prove that the cell moved: a refused column on an unchanged row still returns true and, with
// Commit, emits RowColChanged.
bool ZereZive::SetCurrentCell(int NewRow, int NewColPos, bool EnsureColVisible, bool Commit)
{
    if (RowLocked(NewRow))
        return false;
    if (NewColPos == CurColPos && NewRow == CurRow)
        return false;
    if (NewColPos != -1) {
        if (NewColPos < 0 || NewColPos >= Cols()) {
            NewColPos = CurColPos;
            ColLockHit = true;
        } else {
            const GridColumn &c = Columns[size_t(ColumnOrder[size_t(NewColPos)])];
            if (!c.Visible || c.Locked) {
                NewColPos = CurColPos;
                ColLockHit = true;
            }
        }
    }
    if (NewRow != -1) {
        if (NewRow < 0 || NewRow > LastRow || !RowAt(NewRow).Visible) {
            NewRow = CurRow;
            RowLockHit = true;
        }
    }
    if (Commit) {
        CurColPos = NewColPos;
        CurRow = NewRow;
        emit RowColChanged();
    }
    if (EnsureColVisible) {
        if (NewColPos != -1) {
            GRect r;
            ColumnEdges(NewColPos, r);
            const int w = Columns[size_t(ColumnOrder[size_t(NewColPos)])].PixelWidth;
            if (r.left < RowNumberWidth) {
                // The step count is taken before the loop because each step changes ScrollValue.
                // From value 3 with minimum 0 there are at most 4 steps, so the loop ends even if
                // the column never comes into view.
                for (int i = 0, n = ScrollValue(0) - ScrollMin(0) + 1; i < n; ++i) {
                    if (r.left > RowNumberWidth)
                        break;
                    SetScrollValue(0, ScrollValue(0) - 1);
                    ColumnEdges(NewColPos, r);
                }
            } else {
                for (int i = 0, n = ScrollMax(0) - ScrollValue(0) + 1; i < n; ++i) {
                    if (viewport()->width() > r.left + w)
                        break;
                    SetScrollValue(0, ScrollValue(0) + 1);
                    ColumnEdges(NewColPos, r);
                }
            }
        }
        if (ScrollValue(0) == ScrollMin(0))
            UpdateScrollBars();
        // One call scrolls vertically by a single row: with v at 10 and 5 visible rows, row 15 is
        // past 14 and v becomes 11. RowColSet handles longer jumps itself.
        const int v = ScrollValue(1);
        if (NewRow < v)
            SetScrollValue(1, v - 1);
        else if (NewRow > v + VisibleRowCount() - 1)
            SetScrollValue(1, v + 1);
        emit Scroll();
    }
    return true;
}

// Takes display positions in either direction, so 5 to 2 walks 5, 4, 3, 2. The -1 defaults are
// written back resolved, which is why callers pass variables. Positions outside the rows are
// stepped over, and true means at least one flag changed.
bool ZereZive::SelectRowRange(bool Select, int &FromRow, int &ToRow)
{
    if (FromRow == -1)
        FromRow = 0;
    // -1 is the last row: the spare records beyond it are never walked.
    if (ToRow == -1)
        ToRow = std::max(0, LastRow);
    bool changed = false;
    if (LastRow < 0)
        return false;
    const int step = FromRow <= ToRow ? 1 : -1;
    for (int p = FromRow;; p += step) {
        if (p >= 0 && p <= LastRow) {
            GridRow &r = RowRecords[size_t(RowOrder[size_t(p)])];
            const bool sel = r.Flags & FlagSelected;
            if (sel != Select) {
                r.Flags = int16_t(Select ? (r.Flags | FlagSelected) : (r.Flags & ~FlagSelected));
                changed = true;
            }
        }
        if (p == ToRow)
            break;
    }
    return changed;
}

void ZereZive::RowColSet(int lNewRow, int lNewCol)
{
    try {
        bool colOk = true;
        // SetCurrentCell wants a display position, while lNewCol is an index into Columns. Left at
        // -1, this leaves the grid without a current column.
        int colPos = -1;
        if (lNewCol != -1) {
            if (lNewCol < 0 || lNewCol >= Cols())
                return;
            if (!Columns[size_t(lNewCol)].Visible) {
                colOk = false;
            } else {
                colPos = std::min(ColumnPosition(lNewCol), Cols() - 1);
                CurColPos = colPos;
                SetScrollValue(0, colPos);
            }
        }
        int c = -1;
        if (!FixRef(lNewRow, c))
            return;
        if (!(lNewRow >= 0 && lNewRow <= LastRow && RowAt(lNewRow).Visible && colOk))
            return;
        bool selChanged = false;
        // Going to another row first drops the whole selection, as -1 to -1 covers row 0 to
        // LastRow; staying on the row keeps it.
        if (lNewRow != CurRow) {
            int a = -1, b = -1;
            selChanged = SelectRowRange(false, a, b);
        }
        SetCurrentCell(lNewRow, colPos, false, true);
        if (!(RowAt(lNewRow).Flags & FlagSelected)) {
            RowAt(lNewRow).Flags = int16_t(RowAt(lNewRow).Flags | FlagSelected);
            emit SelectionChanged();
            selChanged = true;
        }
        // This asks for the cell just set, so it normally stops at the no-change test; it matters
        // when a signal handler has moved the cell meanwhile.
        const bool changed = SetCurrentCell(lNewRow, colPos, true, true);
        if (changed || selChanged) {
            CurRow = lNewRow;
            if (lNewRow < RowFirstVisibleValue || lNewRow > RowLastVisibleValue)
                SetScrollValue(1, lNewRow);
            Repaint();
        }
    } catch (...) {
    }
}

void ZereZive::SetMultiSelect(int vNewValue)
{
    MultiSelectValue = vNewValue;
    Notice("MultiSelect");
    if (vNewValue == 0) {
        int a = -1, b = -1;
        SelectRowRange(false, a, b);
        RowColSet(-1, -1);
        RefreshOrDefer();
    }
}

int ZereZive::SelectedCount() const
{
    int n = 0;
    for (int r = 0; r <= LastRow; ++r)
        if (RowRecords[size_t(r)].Flags & FlagSelected)
            ++n;
    return n;
}

// Clears flags only, without a signal or repaint; those are left to the caller.
void ZereZive::SelectedClearAll()
{
    for (int p = 0; p <= LastRow; ++p)
        RowAt(p).Flags = int16_t(RowAt(p).Flags & ~FlagSelected);
}

void ZereZive::DeleteSelected()
{
    if (MultiSelectValue != 0) {
        EnablePainting(false);
        int p = 0;
        // After a removal the next row slides into position p, so p advances only past a kept row.
        // With rows 1 and 2 of four selected, both are removed while p is 1.
        while (p < Rows()) {
            if (RowAt(p).Flags & FlagSelected)
                RemoveItem(p);
            else
                ++p;
        }
        RowColSet(0, -1);
        EnablePainting(true);
        Repaint();
    } else if (CurRow >= 0 && CurRow <= LastRow) {
        RemoveItem(-1);
    }
}
