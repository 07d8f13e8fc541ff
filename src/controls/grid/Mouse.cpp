// The mouse: hit testing, selection by click and drag, check boxes, button and hand cells, column
// and row resizing, header clicks that sort, column swap and drag, clicks and double clicks, and
// text dropped onto a cell. Each handler raises the host event of the same name as its last step.
#include "ZereZive.h"
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

using namespace ZereZiveDefs;

namespace {
// Turns Qt's mouse and drop events into grid actions and host signals. The event overrides at the
// end translate buttons, modifiers and positions and pass them to the Handle methods, which find
// the cell through ColumnFromX and RowFromY. A move without a button records the cell under the
// pointer and any border ready for resizing; a press adds its row or header, later moves carry out
// the gesture, and the release completes it and clears most of these marks. Column values come in
// two kinds, display positions and column numbers, and ColumnOrder turns the first into the second
// before Columns or Cells is indexed.
int buttonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}
// Adds up the same numbers buttonOf returns, so left and right held together give 3.
int buttonsOf(Qt::MouseButtons b)
{
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) | ((b & Qt::MiddleButton) ? 4 : 0);
}
} // namespace

// Gives the column number under the pointer, not its display position. A grid without columns
// answers 0, and a pointer outside the columns gives -1.
int ZereZive::MouseCol() const
{
    if (Cols() == 0)
        return 0;
    if (MouseColPos < 0 || MouseColPos >= Cols())
        return -1;
    return ColumnOrder[size_t(MouseColPos)];
}

// Finds the display position under X by adding up the widths of the columns in view; the first
// match wins. With RowNumberWidth 30 and widths 50 and 60, X up to 84 gives position 0 and X up to
// 144 gives position 1. X of 0 or less, or past the last column, gives -1. A grid without columns
// gives 0, so callers must still compare the result with Cols().
int ZereZive::ColumnFromX(float X) const
{
    if (Cols() == 0)
        return 0;
    long long acc = 0;
    const int h = ScrollValue(0);
    for (int p = 0; p < Cols(); ++p) {
        // Positions scrolled off to the left take no room, except frozen ones. With a scroll value
        // of 3 and FreezeAtColValue 0, positions 1 and 2 are skipped and 0 is kept.
        // HandleMouseMove repeats this test when it looks for borders, and the two must agree.
        if (p < h && p > FreezeAtColValue)
            continue;
        const GridColumn &c = Columns[size_t(ColumnOrder[size_t(p)])];
        if (!c.Visible)
            continue;
        // The extra 4 pixels give the strip just right of a border to the column on its left. That
        // matches the resize zone in HandleMouseMove, so a double click on either side of the
        // border sizes the same column.
        if (X > acc && X <= acc + c.PixelWidth + RowNumberWidth + 4)
            return p;
        acc += c.PixelWidth;
    }
    return -1;
}

// Adds up the heights of the visible rows from the first scrolled row down. With a header of 20
// and rows of 18, Y = 38 is still the first row and Y = 39 the second. The header, the space below
// the last row and an empty grid all give -1, so callers cannot tell these apart from the result
// alone.
int ZereZive::RowFromY(float Y) const
{
    if (LastRow == -1)
        return -1;
    long long bottom = Metrics.HeaderHeight;
    if (Metrics.HeaderHeight >= 1) {
        if (Y <= Metrics.HeaderHeight)
            return -1;
    } else {
        bottom = 0;
    }
    // A negative scroll value would otherwise be used as a row index.
    for (int r = std::max(0, ScrollValue(1)); r <= LastRow; ++r) {
        const GridRow &row = RowAt(r);
        if (!row.Visible)
            continue;
        bottom += row.Height;
        if (Y <= bottom)
            return r;
    }
    return -1;
}

// Keeps the number even where the default arrow is shown, because other handlers read it back: 9
// tells a press and a double click that the pointer is on a column border.
void ZereZive::SetMousePointer(int v)
{
    MousePointerValue = v;
    switch (v) {
    case 7: viewport()->setCursor(Qt::SizeVerCursor); break;
    case 9: viewport()->setCursor(Qt::SizeHorCursor); break;
    case 99: viewport()->setCursor(Qt::PointingHandCursor); break;
    default: viewport()->setCursor(Qt::ArrowCursor); break;
    }
}

// Switching off resets any special pointer, the resize ones included. HandleMouseMove therefore
// calls this only when no border is marked for resizing.
void ZereZive::SetHandCursor(bool On)
{
    if (On) {
        if (MousePointerValue != 99)
            SetMousePointer(99);
    } else if (MousePointerValue != 0) {
        SetMousePointer(0);
    }
}

void ZereZive::RedrawHeaders(bool SingleLine)
{
    PaintOnSurface([this, SingleLine](QPainter &p) { PaintColumnHeaders(p, SingleLine); });
}

// State 1 draws the header at rest, 2 under the pointer and 3 pressed. The range test matters
// because HandleMouseMove can pass a position of -1.
void ZereZive::RedrawHeader(int Position, int State)
{
    if (Position < 0 || Position >= Cols())
        return;
    PaintOnSurface([this, Position, State](QPainter &p) { PaintColumnHeader(p, Position, State, false, false); });
}

// Starts whatever gesture the press belongs to: a resize, a header click, a check box, or a new
// current cell and selection. Errors end the gesture but not the method, so the MouseDown signal
// still goes out. The exception is a locked row, where the method returns before any signal.
void ZereZive::HandleMouseDown(int Button, int Shift, float X, float Y)
{
    HideToolTip();
    ToolTipCancel = true;
    RowLockHit = ColLockHit = false;
    LastShift = Shift;
    bool selChanged = false;
    try {
        if (Button != 0 && LastRow >= 0) {
            LastKeyCode = 0;
            AutoScrollDirection = 0;
            const int colPos = ColumnFromX(X);
            // A border can be grabbed from a few pixels below it, where RowFromY would name the
            // next row. The row marked by the last move without a button takes precedence.
            const int R = RowResizeRow != -1 ? RowResizeRow : RowFromY(Y);
            MouseDownX = RoundEven(X);
            if (Button != 1) {
                MouseDownRow = R;
                // With multiple selection on, another button pressed on a row that is already
                // selected leaves the selection alone, so a group of rows survives a right click.
                // Otherwise the row under the pointer becomes the only selected one, provided
                // UpdateCell returns true.
                if (R != -1 && R <= LastRow && (!(RowAt(R).Flags & FlagSelected) || MultiSelectValue == 0)
                    && UpdateCell(false)) {
                    SetCurrentCell(R, colPos, false, true);
                    int a = -1, b = -1;
                    const bool c1 = SelectRowRange(false, a, b);
                    int r1 = R, r2 = R;
                    const bool c2 = SelectRowRange(true, r1, r2);
                    Repaint();
                    if (c1 || c2)
                        emit SelectionChanged();
                }
            } else {
                if (R != -1 && R <= LastRow && (RowAt(R).Flags & FlagLocked)) {
                    RowLockHit = ColLockHit = true;
                    return;
                }
                MouseDownRow = R;
                MouseIsDown = true;
                if (Y < Metrics.HeaderHeight) {
                    // Pointer 9 means the press is on a column border; it then starts a resize and
                    // must not count as a header click.
                    if ((AllowColumnSortValue || AllowColumnSwapValue || AllowColumnDragValue) && MousePointerValue != 9) {
                        HeaderDownCol = colPos;
                        if (colPos != -1)
                            RedrawHeader(colPos, 3);
                    }
                } else if (MouseDownRow >= 0 && UpdateCell(false) && R <= LastRow) {
                    bool needPaint = false;
                    // The check box strip reaches 15 pixels past the row numbers. Clearing
                    // MouseIsDown keeps a later move from dragging a selection, and neither the
                    // current cell nor the selection changes.
                    if (RowCheckBoxesValue && X <= RowNumberWidth + 15) {
                        needPaint = true;
                        MouseIsDown = false;
                        GridRow &row = RowAt(R);
                        SetFlagBits(row.Flags, FlagChecked, !(row.Flags & FlagChecked));
                        emit RowCheckChanged(R);
                    } else {
                        if (colPos >= 0 && colPos < Cols() && CanEdit()) {
                            const int colNo = ColumnOrder[size_t(colPos)];
                            const GridColumn &column = Columns[size_t(colNo)];
                            if (column.DataType == TypeCheckBox && !column.Locked) {
                                GRect box;
                                // Only the left and top of the rectangle are used below; the
                                // clickable square takes its size from CheckBoxSize. A press
                                // elsewhere in the cell just selects.
                                PlaceCellElement(R, colPos, RowTop(R, -1), box, 1);
                                const int s = Metrics.CheckBoxSize;
                                if (X >= box.left && Y >= box.top && X <= box.left + s && Y <= box.top + s) {
                                    needPaint = true;
                                    bool cancel = false;
                                    emit BeforeEdit(R, colNo, cancel);
                                    // A host handler may have removed rows during the signal, so
                                    // the row is checked again and fetched afresh after each one,
                                    // and no reference is kept across them.
                                    if (!cancel && R <= LastRow) {
                                        const bool now = !(RowAt(R).Cells[size_t(colNo)].Flags & FlagChecked);
                                        QString value = now ? QStringLiteral("True") : QStringLiteral("False");
                                        emit AfterEdit(R, colNo, value, cancel);
                                        if (!cancel && R <= LastRow) {
                                            GridCell &cell = RowAt(R).Cells[size_t(colNo)];
                                            // The flag and the text describe the same state and
                                            // have to change together.
                                            SetFlagBits(cell.Flags, FlagChecked, now);
                                            SetTextOf(cell, now ? QStringLiteral("True") : QStringLiteral("False"));
                                            SumsDirty = true;
                                            MarkCellChanged(R, colNo, true);
                                        }
                                    }
                                }
                            }
                        }
                        if (R <= LastRow) {
                            GridRow &row = RowAt(R);
                            // Read before SelectRowRange(false, ...) clears the flags. Otherwise
                            // Ctrl on a selected row would find it unselected and select it again.
                            const bool wasSelected = row.Flags & FlagSelected;
                            const bool ctrl = Shift & 2, shift = Shift & 1;
                            int a = -1, b = -1;
                            if (MultiSelectValue != 0) {
                                // In mode 2 each plain click toggles its row, as Ctrl does in the
                                // other multiple mode, and the remaining rows keep their state.
                                if (ctrl || MultiSelectValue == 2) {
                                    SetFlagBits(row.Flags, FlagSelected, !wasSelected);
                                    selChanged = true;
                                } else if (shift) {
                                    const bool c1 = SelectRowRange(false, a, b);
                                    int to = R;
                                    // CurRow is still the row from before this press, since
                                    // SetCurrentCell runs further down. With row 2 current, Shift
                                    // and a click on row 5 select rows 2 to 5.
                                    const bool c2 = SelectRowRange(true, CurRow, to);
                                    selChanged = c1 || c2;
                                } else {
                                    SelectRowRange(false, a, b);
                                    SetFlagBits(RowAt(R).Flags, FlagSelected, true);
                                    selChanged = true;
                                }
                            } else if (ctrl) {
                                // In single selection Ctrl can also leave nothing selected: on the
                                // selected row it clears the flag and does not set it again.
                                SelectRowRange(false, a, b);
                                SetFlagBits(RowAt(R).Flags, FlagSelected, !wasSelected);
                                selChanged = true;
                            } else if (!wasSelected) {
                                SelectRowRange(false, a, b);
                                SetFlagBits(RowAt(R).Flags, FlagSelected, true);
                                selChanged = true;
                            }
                            if (SetCurrentCell(R, colPos, false, true))
                                needPaint = true;
                        }
                    }
                    // A press beside the last column still moves the current cell and the
                    // selection, so the picture follows it there too; a button cell always
                    // repaints so that it shows pressed.
                    const bool onButton = colPos >= 0 && colPos < Cols()
                        && Columns[size_t(ColumnOrder[size_t(colPos)])].DataType == TypeButton;
                    if (onButton || needPaint || selChanged)
                        Repaint();
                }
            }
        }
    } catch (const ZereZiveError &) {
    }
    // Raised after the repaint and outside the try block, so the host finds the selection
    // finished.
    if (selChanged)
        emit SelectionChanged();
    int b = Button, s = Shift;
    float x = X, y = Y;
    emit MouseDown(b, s, x, y);
}

// Works in stages: the cell under the pointer, header feedback, dragging with the left button, the
// search for borders without a button, and the hand pointer. Each stage has its own try block, so
// an error in one does not stop the next. The order matters, because later stages use MouseRowPos
// and MouseColPos from the first.
void ZereZive::HandleMouseMove(int Button, int Shift, float X, float Y)
{
    ColLockHit = false;
    // A move that arrives during a border search is dropped, its signal included, because the
    // search is still changing the resize marks.
    if (BorderScanBusy)
        return;
    if (LastRow >= 0) {
        try {
            const int P = ColumnFromX(X), R = RowFromY(Y);
            if (P != MouseColPos || R != MouseRowPos) {
                HideToolTip();
                MouseColPos = P;
                MouseRowPos = R;
                if (R == -1)
                    ToolTipCancel = true;
                else
                    BeginCellTip(R, P);
            }
        } catch (...) {
        }
        const bool headerActions = AllowColumnSortValue || AllowColumnSwapValue || AllowColumnDragValue;
        if (headerActions) {
            try {
                if (HeaderDownCol != -1) {
                    // The header looks pressed only while the pointer is over it, which matches
                    // HandleMouseUp: a release elsewhere does not sort.
                    if (MouseRowPos == -1 && HeaderDownCol == MouseColPos)
                        RedrawHeader(MouseColPos, 3);
                    else
                        RedrawHeader(HeaderDownCol, 1);
                }
                if (Button == 0 && AllowColumnHoverValue) {
                    if (Y < Metrics.HeaderHeight && MouseColPos != HotHeaderCol) {
                        RedrawHeaders(false);
                        RedrawHeader(MouseColPos, 2);
                        HotHeaderCol = MouseColPos;
                    } else if (Y >= Metrics.HeaderHeight && HotHeaderCol != -1) {
                        RedrawHeaders(false);
                    }
                }
            } catch (...) {
            }
        }
        if (Button == 1) {
            try {
                if (RowResizeRow != -1) {
                    const int H = RoundEven(Y - RowResizeTop);
                    // A drag cannot make a row as low as the default height or lower; such moves
                    // leave the last accepted height.
                    if (H > DefaultRowHeight && RowResizeRow <= LastRow) {
                        RowAt(RowResizeRow).Height = H;
                        Repaint();
                    }
                } else if (ColResizeCol != -1) {
                    const int W = RoundEven(X - ColResizeLeft);
                    if (W > 4 && ColResizeCol < Cols()) {
                        const int colNo = ColumnOrder[size_t(ColResizeCol)];
                        GridColumn &c = Columns[size_t(colNo)];
                        // The width is held in pixels and in the grid's scale units, and both must
                        // change together.
                        c.PixelWidth = W;
                        c.Width = float(PixelsToUnitsX(W));
                        Repaint();
                        emit ColumnSizeChanged(colNo, c.MoveControl);
                        if (EditPendingFlag)
                            PositionEditor();
                    }
                } else if (MouseDownRow != -1) {
                    if (Y < 0 && MouseIsDown) {
                        AutoScrollLoop(1);
                    } else if (Y > viewport()->height() && MouseIsDown) {
                        AutoScrollLoop(2);
                    } else if (Shift == 0 && MouseIsDown && MouseRowPos >= 0) {
                        // The move that brings the pointer back inside just clears the scroll
                        // direction; the selection follows the pointer again from the next move.
                        if (AutoScrollDirection != 0) {
                            AutoScrollDirection = 0;
                        } else {
                            int a = -1, b = -1;
                            SelectRowRange(false, a, b);
                            // After a press on row 3 with the pointer now on row 6, multiple
                            // selection takes rows 3 to 6 and single selection takes row 6 alone.
                            int from = MultiSelectValue != 0 ? MouseDownRow : MouseRowPos, to = MouseRowPos;
                            SelectRowRange(true, from, to);
                            if (SetCurrentCell(MouseRowPos, MouseColPos, false, true)) {
                                emit SelectionChanged();
                                Repaint();
                            }
                        }
                    }
                } else if (!EditPendingFlag) {
                    // Swapping wins when swapping and dragging are both allowed. The first move
                    // after a header press records the source column, and later moves shift its
                    // header.
                    int *source = AllowColumnSwapValue ? &SwapSourceCol : AllowColumnDragValue ? &DragSourceCol : nullptr;
                    if (source) {
                        RedrawHeaders(true);
                        if (HeaderDownCol >= 0 && *source == -1) {
                            *source = HeaderDownCol;
                        } else if (*source != -1 && *source < Cols()) {
                            GridColumn &c = Columns[size_t(ColumnOrder[size_t(*source)])];
                            // The shift is the whole distance from the press, as MouseDownX does
                            // not change during the drag.
                            c.Left = RoundEven(c.Left + X - MouseDownX);
                            RedrawHeader(*source, 3);
                        }
                    }
                }
            } catch (...) {
            }
        }
        if (Button == 0) {
            try {
                // Both marks are cleared and searched for again on each move without a button.
                // While a button is held they keep their values, which is what lets a resize go on
                // when the pointer leaves the border.
                ColResizeCol = -1;
                RowResizeRow = -1;
                int cursor = 0;
                if (MouseRowPos == -1 && AllowColumnResizingValue) {
                    BorderScanBusy = true;
                    long long edge = RowNumberWidth;
                    const int h = ScrollValue(0);
                    for (int p = 0; p < Cols(); ++p) {
                        if (p < h && p > FreezeAtColValue)
                            continue;
                        const GridColumn &c = Columns[size_t(ColumnOrder[size_t(p)])];
                        if (!c.Visible)
                            continue;
                        edge += c.PixelWidth;
                        // With a border at 80, whole positions 77 to 83 count as being on it.
                        if (edge - 4 < X && X < edge + 4) {
                            cursor = 9;
                            ColResizeCol = p;
                            // The grab point minus the width, so that the drag can subtract it
                            // from the new X. Width 50 grabbed at 82 gives 32; moving to 92 then
                            // gives a width of 60, with no jump at the start.
                            ColResizeLeft = RoundEven(X - c.PixelWidth);
                            break;
                        }
                    }
                    BorderScanBusy = false;
                } else if (MouseRowPos != -1 && AllowRowResizingValue) {
                    BorderScanBusy = true;
                    long long edge = Metrics.HeaderHeight;
                    for (int r = std::max(0, ScrollValue(1)); r <= LastRow; ++r) {
                        const GridRow &row = RowAt(r);
                        if (!row.Visible)
                            continue;
                        edge += row.Height;
                        if (edge - 4 < Y && Y < edge + 4) {
                            cursor = 7;
                            // Looking 8 pixels higher finds the row above the border from either
                            // side of it. With a border at 60 and the pointer at 63, the lookup
                            // uses 55, which lies in the row that ends at 60 if that row is at
                            // least 5 pixels high.
                            RowResizeRow = RowFromY(Y - 8);
                            // Measured from the height of the row being resized, whichever side
                            // of its border the pointer is on.
                            const int measured = RowResizeRow >= 0 ? RowAt(RowResizeRow).Height : RowAt(MouseRowPos).Height;
                            RowResizeTop = RoundEven(Y - measured);
                            break;
                        }
                    }
                    BorderScanBusy = false;
                }
                if (MousePointerValue != cursor)
                    SetMousePointer(cursor);
            } catch (...) {
                // Left set, this flag would make each later move return at once.
                BorderScanBusy = false;
            }
        }
        try {
            // Left out while a border is marked, since SetHandCursor(false) would take the resize
            // pointer away again.
            if (MouseRowPos != -1 && ColResizeCol == -1 && RowResizeRow == -1 && MouseRowPos <= LastRow) {
                const GridRow &row = RowAt(MouseRowPos);
                if (MouseColPos >= 0 && MouseColPos < Cols() && !row.Cells.empty()) {
                    const CellFormat *f = FormatOf(row.Cells[size_t(ColumnOrder[size_t(MouseColPos)])]);
                    SetHandCursor(f && f->HandPointer);
                } else if (MouseColPos < 0) {
                    SetHandCursor(false);
                }
            }
        } catch (...) {
        }
    }
    int b = Button, s = Shift;
    float x = X, y = Y;
    emit MouseMove(b, s, x, y);
}

void ZereZive::HeaderSort()
{
    // The sort keys are column numbers; the clicked header is mapped through the column order
    // here, so that moved columns sort the column the user clicked.
    const int col = ColumnOrder[size_t(HeaderDownCol)];
    // Ctrl keeps the first sort key with its present direction and makes the clicked column the
    // second key. Sorted by column 2, Ctrl and a click on column 5 call Sort with 2, its SortType,
    // 5 and -1. A plain click makes the clicked column the first key and drops the second key,
    // unless the column was already the first.
    if ((LastShift & 2) && SortColumn1 != -1) {
        if (SortColumn2 != col)
            Columns[size_t(col)].SortType = 0;
        Sort(SortColumn1, Columns[size_t(SortColumn1)].SortType, col, -1);
    } else {
        if (SortColumn1 != col) {
            Columns[size_t(col)].SortType = 0;
            SortColumn2 = -1;
        }
        if (SortColumn2 == -1)
            Sort(col, -1, -1, -1);
        else
            Sort(col, -1, SortColumn2, Columns[size_t(SortColumn2)].SortType);
    }
}

// Completes the gesture the press and the moves set up. The branches are tried in a fixed order:
// locked row, swap, drag, resize, header click, cell click. A drag that ends over a header is
// therefore not also taken as a request to sort. Without columns nothing happens and no signal is
// raised.
void ZereZive::HandleMouseUp(int Button, int Shift, float X, float Y)
{
    if (Cols() == 0)
        return;
    LastShift = Shift;
    try {
        if (Button == 1) {
            const int P = ColumnFromX(X), R = RowFromY(Y);
            // A release on a locked row cancels any gesture and clears the selection and the
            // current cell. It reports a ColumnClick at most, and the method returns before the
            // MouseUp signal.
            if (R != -1 && R <= LastRow && (RowAt(R).Flags & FlagLocked)) {
                RowLockHit = ColLockHit = true;
                MouseIsDown = false;
                HeaderDownCol = SwapSourceCol = DragSourceCol = ColResizeCol = -1;
                AutoScrollDirection = 0;
                SelectedClearAll();
                RowColSet(-1, -1);
                if (P != -1)
                    emit ColumnClick(ColumnOrder[size_t(P)]);
                return;
            }
            if (SwapSourceCol != -1) {
                if (P >= 0 && SwapSourceCol < Cols()) {
                    // Only the display order changes; Columns and the cells of each row stay where
                    // they are, so column numbers held elsewhere remain valid.
                    std::swap(ColumnOrder[size_t(SwapSourceCol)], ColumnOrder[size_t(P)]);
                    Repaint();
                    emit ColumnOrderChanged(P, SwapSourceCol);
                }
            } else if (DragSourceCol != -1) {
                if (P != -1 && P != DragSourceCol && DragSourceCol < Cols()) {
                    const int moved = ColumnOrder[size_t(DragSourceCol)];
                    ColumnOrder.erase(ColumnOrder.begin() + DragSourceCol);
                    // P counts positions after the column has been taken out. From the order 0, 1,
                    // 2, 3, dragging position 0 to 2 leaves 1, 2, 3 and then gives 1, 2, 0, 3.
                    ColumnOrder.insert(ColumnOrder.begin() + P, moved);
                    RowColSet(-1, LastChosenCol);
                    Repaint();
                    emit ColumnOrderChanged(P, DragSourceCol);
                }
            } else if (ColResizeCol != -1 || RowResizeRow != -1) {
                // The moves of a resize only repaint, so the scroll bars are brought up to date
                // here, once the final size is known.
                UpdateScrollBars();
                Repaint();
            } else if (R == -1) {
                // A sort needs the press and the release on the same header.
                if (P == HeaderDownCol && P != -1) {
                    if (AllowColumnSortValue) {
                        const int headerCol = ColumnOrder[size_t(HeaderDownCol)];
                        HeaderSort();
                        RowColSet(-1, headerCol);
                    } else {
                        RedrawHeaders(false);
                    }
                }
                if (P != -1)
                    emit ColumnClick(ColumnOrder[size_t(P)]);
            } else if (MouseDownRow == -1) {
                RedrawHeaders(false);
            } else if (MouseRowPos >= 0 && MouseColPos >= 0 && MouseRowPos <= LastRow && MouseColPos < Cols()) {
                LastChosenCol = MouseColPos;
                const int colNo = ColumnOrder[size_t(MouseColPos)];
                const GridCell &cell = RowAt(MouseRowPos).Cells[size_t(colNo)];
                const CellFormat *f = FormatOf(cell);
                GRect box;
                PlaceCellElement(MouseRowPos, MouseColPos, RowTop(MouseRowPos, -1), box, 2);
                const bool onImage = X >= box.left && Y >= box.top && X <= box.left + Metrics.ImageWidth
                    && Y <= box.top + Metrics.ImageHeight;
                if (f && f->Image != 0 && onImage) {
                    emit CellImageClick(MouseRowPos, colNo);
                } else if ((cell.Flags & FlagWordWrap) && AllowWordWrapValue && ExpandRowImageValue > 0 && onImage) {
                    // The height of a row showing one line: with an offset of 2 and a line height
                    // of 15 it is 2 * 2 + 15 + 2 = 21. A row at exactly this height counts as
                    // collapsed.
                    const int collapsed = 2 * MinVerticalOffsetValue + Metrics.TextLineHeight + 2;
                    if (RowHeight(MouseRowPos) != collapsed)
                        SetRowHeight(CurRow, collapsed);
                    else
                        SetRowHeight(CurRow, -1);
                }
                emit ColumnClick(colNo);
            }
        }
        // Cleared before the repaint below, so that a button cell is no longer drawn while the
        // mouse counts as held down.
        MouseIsDown = false;
        if (MouseRowPos != -1 && MouseColPos != -1 && MouseRowPos <= LastRow && MouseColPos < Cols()) {
            const int colNo = ColumnOrder[size_t(MouseColPos)];
            if (Columns[size_t(colNo)].DataType == TypeButton) {
                Repaint();
                emit CellButtonClick(MouseRowPos, colNo);
            }
            if (IsHandCursorShown())
                emit CellHandClick(MouseRowPos, Col(), LastShift);
        } else if (MouseDownRow == -1) {
            Repaint();
        }
    } catch (const ZereZiveError &) {
    }
    // Set again because an error above may have skipped the first assignment. The marks that
    // follow are cleared for the same reason: a leftover source column would turn the next release
    // into a swap or a drag.
    MouseIsDown = false;
    HeaderDownCol = SwapSourceCol = DragSourceCol = ColResizeCol = -1;
    AutoScrollDirection = 0;
    if (MouseDownRow == -1)
        RedrawHeaders(false);
    int b = Button, s = Shift;
    float x = X, y = Y;
    emit MouseUp(b, s, x, y);
    // The host may change the shift state through the signal's argument. HandleClick, which runs
    // next on a normal click, passes that value on.
    LastShift = s;
}

// Runs after HandleMouseUp, so LastShift and the cell under the pointer are current. Bit 8 of the
// edit trigger opens the editor, and the signals are raised only if the press was on a row.
void ZereZive::HandleClick()
{
    try {
        if (MouseRowPos != -1 && MouseRowPos <= LastRow && !(RowAt(MouseRowPos).Flags & FlagLocked)
            && (EditTriggerValue & 8))
            ToggleCellEdit(false);
    } catch (const ZereZiveError &) {
    }
    if (MouseDownRow != -1) {
        emit Click();
        emit CellClick(MouseRowPos, MouseColPos, LastShift);
    }
}

void ZereZive::HandleDblClick()
{
    try {
        if (MouseRowPos != -1 && MouseRowPos <= LastRow && !(RowAt(MouseRowPos).Flags & FlagLocked)
            && (EditTriggerValue & 16)) {
            LastKeyCode = 113;
            ToggleCellEdit(false);
        }
    } catch (const ZereZiveError &) {
    }
    if (MouseDownRow == -1) {
        // A double click on a column border fits the column to its contents. MouseColPos names the
        // column left of the border even when the pointer is slightly to its right. No DblClick is
        // raised outside the rows.
        if (MousePointerValue == 9 && AllowColumnResizingValue && MouseColPos >= 0 && MouseColPos < Cols())
            ColWidthAutoSize(ColumnOrder[size_t(MouseColPos)]);
        return;
    }
    emit DblClick();
}

void ZereZive::HandleTextDrop(const QString &Text, float X, float Y)
{
    if (!AllowEditValue)
        return;
    const int P = ColumnFromX(X), R = RowFromY(Y);
    // The comparison with Cols() also covers a grid without columns, for which ColumnFromX returns
    // 0.
    if (P < 0 || R < 0 || P >= Cols() || R > LastRow)
        return;
    // The column shown under the pointer takes the text; locked rows and columns refuse it, and the
    // text goes in the way the column's type takes a value.
    const int col = ColumnOrder[size_t(P)];
    const GridColumn &c = Columns[size_t(col)];
    if (c.Locked || !c.Visible || (RowAt(R).Flags & FlagLocked))
        return;
    switch (c.DataType) {
    case TypeNumber: SetCellValue(R, col, Text); break;
    case TypeCheckBox: {
        const QString t = Text.trimmed();
        // The word "true" in any case checks the box, and so does any number other than 0; "0"
        // clears it.
        SetCellChecked(R, col, t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || rVal(t) != 0);
        break;
    }
    case TypeProgress: SetCellProgressValue(R, col, RoundEven(rVal(Text))); break;
    case TypeButton: break;
    default: SetCellText(R, col, Text); break;
    }
}

void ZereZive::HandleMouseEnter()
{
    // mouseMoveEvent calls this on each move, so the flag is what limits the signal to one for
    // each stay inside the grid.
    if (MouseInside)
        return;
    MouseInside = true;
    emit MouseEnter();
}

void ZereZive::HandleMouseLeave()
{
    if (!MouseInside)
        return;
    MouseInside = false;
    HideToolTip();
    SetHandCursor(false);
    SetMousePointer(0);
    // Drops the highlight of a header the pointer was over, as no further move will arrive to do
    // it.
    RedrawHeaders(false);
    emit MouseLeave();
}

// ---- Qt's mouse events ----

void ZereZive::mousePressEvent(QMouseEvent *e)
{
    try {
        const QPointF p = e->position();
        const int shift = ShiftOf(e->modifiers());
        // The grid always learns where the pointer is before a press, as a move would tell it.
        if (MouseColPos != ColumnFromX(float(p.x())) || MouseRowPos != RowFromY(float(p.y())))
            HandleMouseMove(0, shift, float(p.x()), float(p.y()));
        const int button = buttonOf(e->button());
        // Noted for the left button only; the matching release turns it into a click.
        if (button == 1)
            PendingClick = true;
        HandleMouseDown(button, shift, float(p.x()), float(p.y()));
    } catch (const ZereZiveError &) {
        // An error can get out while painting is switched off, and the grid would then stay frozen
        // on screen.
        EnablePainting(true);
    }
    e->accept();
}

void ZereZive::mouseMoveEvent(QMouseEvent *e)
{
    try {
        const QPointF p = e->position();
        // The left button takes priority over the others: left and right together would be 3, but
        // HandleMouseMove drags only when it is given 1. The right button alone arrives as 2.
        HandleMouseMove(buttonsOf(e->buttons()) & 1 ? 1 : buttonsOf(e->buttons()), ShiftOf(e->modifiers()), float(p.x()),
                        float(p.y()));
        HandleMouseEnter();
    } catch (const ZereZiveError &) {
        EnablePainting(true);
    }
    e->accept();
}

void ZereZive::mouseReleaseEvent(QMouseEvent *e)
{
    try {
        const QPointF p = e->position();
        const int button = buttonOf(e->button());
        HandleMouseUp(button, ShiftOf(e->modifiers()), float(p.x()), float(p.y()));
        // HandleMouseUp has to come first, because HandleClick uses the state it leaves. The flag
        // is used up here, so one press gives one click.
        if (button == 1 && PendingClick) {
            PendingClick = false;
            HandleClick();
        }
    } catch (const ZereZiveError &) {
        EnablePainting(true);
    }
    e->accept();
}

void ZereZive::mouseDoubleClickEvent(QMouseEvent *e)
{
    try {
        // Qt sends a second release after a double click. With the flag cleared, that release does
        // not raise another click.
        PendingClick = false;
        if (e->button() == Qt::LeftButton)
            HandleDblClick();
    } catch (const ZereZiveError &) {
        EnablePainting(true);
    }
    e->accept();
}

// Decides on the permission to edit and the presence of text alone. Whether the cell under the
// pointer takes the text is settled in HandleTextDrop.
void ZereZive::dragEnterEvent(QDragEnterEvent *e)
{
    if (AllowEditValue && e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        e->ignore();
}

// Qt asks again while the drag moves over the grid, so the test is the same as on entry.
void ZereZive::dragMoveEvent(QDragMoveEvent *e)
{
    if (AllowEditValue && e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        e->ignore();
}

void ZereZive::dropEvent(QDropEvent *e)
{
    const QPointF p = e->position();
    try {
        HandleTextDrop(e->mimeData()->text(), float(p.x()), float(p.y()));
    } catch (const ZereZiveError &) {
    }
    e->acceptProposedAction();
}
