// Keys: moving the current cell, extending the selection, starting, committing and cancelling
// edits, check boxes and button cells on Space, inserting and deleting rows, and the type-ahead
// search. Every key reaches the host's KeyDown with the code it came with, after the grid acted.
#include "ZereZive.h"
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

using namespace ZereZiveDefs;

namespace {
// Turns Qt key events into the grid's own key handling. A press is translated to a numeric key
// code and a shift mask and goes through HandleKeyDown, which acts on the grid; its character, if
// there is one, then goes through HandleKeyPress, which serves the editor and the type-ahead
// search. In both, the code is passed by reference and set to 0 once the grid has used it up, yet
// the character is worked out from the event afresh, so a consumed key down does not stop the key
// press. LastKeyCode, LastShift, EditPendingFlag and TypeAheadBlocked carry state from one key to
// the next.
qint64 steadyMilliseconds()
{
    // The timer starts on the first call and keeps running, so the result counts from that call
    // and not from any calendar time. Only differences between two readings have a meaning.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}
} // namespace

// Translates a Qt key into the Windows virtual-key number that HandleKeyDown switches on. Letters
// and digits have the same value in both sets and pass through unchanged; a key that is not listed
// gives 0.
int ZereZive::KeyCodeOf(const QKeyEvent *e)
{
    const int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return k;
    // The function keys are consecutive in both sets, so an offset is enough: F1 gives 112 and F2
    // gives 113, the code HandleKeyDown uses to start an edit.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 8;
    // Qt reports Shift+Tab as a key of its own, Backtab; both give 9, and the direction has to be
    // read from the shift mask.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Menu: return 93;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 187;
    // Qt names the character and not the physical key, so the plain and the shifted character of
    // one key on a US layout are folded into one code here and in the pairs below.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
    }
}

// Packs the modifiers into a bit mask: Shift is 1, Ctrl is 2, Alt is 4, so Ctrl+Shift gives 3.
// HandleKeyDown tests bits 1 and 2 of this mask.
int ZereZive::ShiftOf(Qt::KeyboardModifiers m)
{
    return ((m & Qt::ShiftModifier) ? 1 : 0) | ((m & Qt::ControlModifier) ? 2 : 0) | ((m & Qt::AltModifier) ? 4 : 0);
}

// Gives the character code for HandleKeyPress, or 0 when the key stands for no character;
// keyPressEvent then skips the key press altogether.
int ZereZive::KeyAsciiOf(const QKeyEvent *e)
{
    const int k = e->key();
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    // Delete is answered before the event's text is looked at, so it is handled as a key down
    // only.
    case Qt::Key_Delete: return 0;
    default: break;
    }
    if (e->modifiers() & Qt::AltModifier)
        return 0;
    // Ctrl with a letter gives the classic control code, counted from 1: Ctrl+A is 1, Ctrl+C is 3,
    // Ctrl+Z is 26.
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z)
        return k - Qt::Key_A + 1;
    const QString t = e->text();
    // Keys without text are dropped here, and so is text of more than one UTF-16 unit, because the
    // result holds a single unit.
    if (t.size() != 1)
        return 0;
    return t.at(0).unicode();
}

// Finds the row that Up or Down should go to. It takes the neighbour offered by the visible-row
// search and walks on in the same direction while RowLocked refuses the row. An empty grid gives
// -1, which the caller must accept as no row.
int ZereZive::NearestUnlockedRow(bool up)
{
    if (LastRow < 0)
        return -1;
    int t = up ? PrevVisibleRow(1, FlagLocked) : NextVisibleRow(1, FlagLocked);
    while (t >= 0 && t <= LastRow && RowLocked(t)) {
        if (up) {
            // The walk ends at the first or last row instead of stepping outside the rows, which
            // would make the next RowLocked call ask for a row that does not exist.
            if (t == 0)
                break;
            --t;
        } else {
            if (t == LastRow)
                break;
            ++t;
        }
    }
    return t;
}

// Finds the new top row for Page Up by stacking visible rows upwards from A until one no longer
// fits under the header. With a viewport of 100, a header of 20 and rows of 20, starting at row
// 10, rows 10 to 7 fit and row 6 is returned, so rows 6 to 9 come into view. Hidden rows take no
// space. Running past the top gives -1, which HandleKeyDown raises to 0.
int ZereZive::PageUpRow(int A)
{
    int bottom = Metrics.HeaderHeight;
    if (A < 0)
        return A;
    // The start may lie beyond the last row, so it is pulled back before RowAt is asked for it.
    A = std::min(A, LastRow);
    for (;;) {
        const GridRow &r = RowAt(A);
        if (r.Visible) {
            if (viewport()->height() >= bottom + r.Height)
                bottom += r.Height;
            else
                return A;
        }
        --A;
        if (A < 0)
            return A;
    }
}

// Works in two stages. The switch acts on the key and only records where the current cell should
// go, in targetRow and targetCol; the block after it makes the move, and does so only if KeyCode
// was set to 0. A case that leaves KeyCode alone therefore neither moves the cell nor touches the
// selection.
void ZereZive::HandleKeyDown(int &KeyCode, int Shift)
{
    HideToolTip();
    RowLockHit = ColLockHit = false;
    LastShift = Shift;
    // Painting is held back so that half-finished steps of the switch do not show. It is turned on
    // again after the catch, so an error in the switch does not leave the grid frozen.
    EnablePainting(false);
    const int origKey = KeyCode;
    int targetRow = CurRow, targetCol = CurColPos;
    // clearOthers decides whether moving to another row drops the existing selection; cases that
    // keep or extend the selection set it to false. repaint records a change of content that needs
    // drawing even if the current cell stays put.
    bool clearOthers = true, repaint = false;
    const bool shiftHeld = Shift & 1, ctrlHeld = Shift & 2;

    try {
        switch (KeyCode) {
        case 13:
        case 27:
            clearOthers = false;
            LastKeyCode = KeyCode;
            // With this trigger bit set, Enter and Escape are only marked as used here; the commit
            // or cancel itself happens in HandleKeyPress, which receives the same key next.
            if (EditTriggerValue & 32) {
                KeyCode = 0;
            } else if (KeyCode == 27) {
                CancelCellEdit();
                KeyCode = 0;
            } else if (ToggleCellEdit(false)) {
                KeyCode = 0;
            }
            break;
        case 45:
            LastKeyCode = 45;
            if (AllowInsertValue && !EditPendingFlag) {
                bool cancel = false;
                emit BeforeInsert(CurRow, cancel);
                if (!cancel) {
                    // Without a current row the new one is inserted at position 0, since -1 is no
                    // valid place for it.
                    if (CurRow == -1)
                        CurRow = 0;
                    AddItem(QString(), CurRow, false, true, false, true, 0);
                    CurRow = CurRow + 1;
                    RowColSet(CurRow - 1, -1);
                    emit AfterInsert(CurRow);
                    repaint = true;
                }
            }
            KeyCode = 0;
            break;
        case 46:
            if (AllowDeleteValue && !EditPendingFlag) {
                // Without a current row there is nothing to delete.
                if (LastRow >= 0 && CurRow >= 0 && CurRow <= LastRow) {
                    // Focus mode 2 works on single cells: Delete then empties the current cell. In
                    // the other modes it removes the whole row.
                    if (FocusRectModeValue != 2) {
                        bool cancel = false;
                        emit BeforeDelete(CurRow, cancel);
                        // The handlers of BeforeDelete may have changed the rows, so the current
                        // row is checked again before it is used.
                        if (!cancel && CurRow >= 0 && CurRow <= LastRow) {
                            RemoveItem(-1);
                            emit AfterDelete();
                            repaint = true;
                        }
                    } else if (CurColPos >= 0 && CurColPos < Cols()) {
                        const int col = Col();
                        const GridColumn &c = Columns[size_t(col)];
                        if (c.DataType != TypeCheckBox && !c.Locked) {
                            bool cancel = false;
                            emit BeforeEdit(CurRow, col, cancel);
                            // Both signals share one cancel flag, so the BeforeDelete handler sees
                            // what the BeforeEdit handler left in it, and the final value decides.
                            emit BeforeDelete(CurRow, cancel);
                            if (!cancel && CurRow >= 0 && CurRow <= LastRow && col < Cols()) {
                                SetTextOf(RowAt(CurRow).Cells[size_t(col)], QString());
                                // Changing a cell's text makes the column sums stale; the flag has
                                // them worked out again before the totals are next used.
                                SumsDirty = true;
                                MarkCellChanged(CurRow, col, true);
                                QString empty;
                                bool ignored = false;
                                emit AfterEdit(CurRow, col, empty, ignored);
                                emit AfterDelete();
                                repaint = true;
                            }
                        }
                    }
                }
                // If the removed row was the last one, the remembered target no longer exists.
                // With rows 0 to 4 and row 4 deleted, LastRow is 3 and the target becomes -1, so
                // no row is selected below.
                if (LastRow < targetRow)
                    targetRow = -1;
                KeyCode = 0;
            }
            break;
        case 113:
            clearOthers = false;
            LastKeyCode = 113;
            if ((EditTriggerValue & 4) && ToggleCellEdit(false))
                KeyCode = 0;
            break;
        case 32:
            clearOthers = false;
            // Space has one meaning at a time, tried in this order: the row's check box, a cell
            // showing the hand cursor, a button cell, a check box cell. Row check boxes therefore
            // win over whatever the current column holds.
            if (RowCheckBoxesValue && CurRow >= 0 && CurRow <= LastRow) {
                TypeAheadBlocked = true;
                repaint = true;
                GridRow &r = RowAt(CurRow);
                SetFlagBits(r.Flags, FlagChecked, !(r.Flags & FlagChecked));
                emit RowCheckChanged(CurRow);
                KeyCode = 0;
            } else if (IsHandCursorShown()) {
                emit CellHandClick(MouseRowPos, Col(), LastShift);
            } else if (CurColPos >= 0 && CurColPos < Cols() && Columns[size_t(Col())].DataType == TypeButton) {
                emit CellButtonClick(CurRow, Col());
            } else if (CurRow >= 0 && CurRow <= LastRow && CurColPos >= 0 && CurColPos < Cols()
                       && Columns[size_t(Col())].DataType == TypeCheckBox && CanEdit()) {
                repaint = true;
                const int col = Col();
                if (!Columns[size_t(col)].Locked) {
                    bool cancel = false;
                    emit BeforeEdit(CurRow, col, cancel);
                    // The handler may have removed rows or columns, so the position is checked
                    // again before a reference to the cell is taken.
                    if (!cancel && CurRow >= 0 && CurRow <= LastRow && col < Cols()) {
                        GridCell &cell = RowAt(CurRow).Cells[size_t(col)];
                        const bool now = !(cell.Flags & FlagChecked);
                        SetFlagBits(cell.Flags, FlagChecked, now);
                        // The state is held twice, as a flag and as the text True or False; both
                        // must change together.
                        SetTextOf(cell, now ? QStringLiteral("True") : QStringLiteral("False"));
                        SumsDirty = true;
                        MarkCellChanged(CurRow, col, true);
                        QString value = now ? QStringLiteral("True") : QStringLiteral("False");
                        bool ignored = false;
                        emit AfterEdit(CurRow, col, value, ignored);
                        PaintGrid(true, false);
                    }
                }
                KeyCode = 0;
            }
            break;
        case 65:
            clearOthers = false;
            if (ctrlHeld && (MultiSelectValue & 2)) {
                // Blocks the type-ahead search for the key press that belongs to this key down.
                // HandleKeyUp lifts the block.
                TypeAheadBlocked = true;
                int a = -1, b = -1;
                SelectRowRange(true, a, b);
                emit SelectionChanged();
                KeyCode = 0;
            }
            break;
        case 67:
        case 86:
            if (ctrlHeld)
                TypeAheadBlocked = true;
            break;
        case 38:
        case 40:
            LastKeyCode = KeyCode;
            // Shift keeps the rows already selected, so each step adds the row reached to the
            // selection.
            if ((MultiSelectValue & 1) && shiftHeld)
                clearOthers = false;
            // If UpdateCell refuses, KeyCode stays set and the current cell does not move.
            if (UpdateCell(false)) {
                const int t = NearestUnlockedRow(KeyCode == 38);
                targetRow = t;
                // A target already on screen, or none, needs no scrolling; the move below is
                // enough. Otherwise the view is scrolled to the row first, and without a vertical
                // scroll bar the current row is kept.
                if (t == -1 || (RowFirstVisibleValue <= t && t <= RowLastVisibleValue)) {
                    KeyCode = 0;
                } else if (ScrollBarShown(1)) {
                    SetScrollValue(1, t);
                    KeyCode = 0;
                } else {
                    targetRow = CurRow;
                    KeyCode = 0;
                }
            }
            break;
        case 37:
        case 39: {
            if (!EditPendingFlag) {
                targetCol = KeyCode == 37 ? PrevEditableCol(false) : NextEditableCol(false);
                // Replaces a 33 or 34 left by an earlier paging key; with either still there, the
                // block below would skip the column move.
                LastKeyCode = 0;
                // While an edit is open, Left and Right belong to the editor until the caret
                // reaches its edge. An edit started with F2 leaves 113 in LastKeyCode and keeps
                // the arrows to itself.
                KeyCode = 0;
            } else if (LastKeyCode != 113 && txtEdit->isVisible()) {
                // The caret as the start of the selection, where there is one.
                const int selStart = txtEdit->hasSelectedText() ? txtEdit->selectionStart() : txtEdit->cursorPosition();
                // For the text "abc" Left ends the edit at position 0 and Right at position 3.
                // Anywhere between, KeyCode stays set and the grid does nothing.
                const bool atEdge = KeyCode == 37 ? selStart == 0 : selStart == txtEdit->text().size();
                if (atEdge) {
                    LastKeyCode = KeyCode;
                    if (ToggleCellEdit(false))
                        KeyCode = 0;
                }
            }
            break;
        }
        case 33:
            LastKeyCode = 33;
            KeyCode = 0;
            // Paging scrolls the view only: the codes 33 and 34 in LastKeyCode make the block
            // below repaint without moving the current cell.
            if (!EditPendingFlag && UpdateCell(false) && CurRow != -1) {
                const int t = std::max(0, PageUpRow(RowFirstVisibleValue));
                repaint = true;
                SetScrollValue(1, t);
            }
            break;
        case 34:
            LastKeyCode = 34;
            KeyCode = 0;
            if (!EditPendingFlag && UpdateCell(false) && CurRow < LastRow) {
                // The last row in view becomes the new top row, so it stays visible as a link
                // between the two pages.
                const int t = std::min(RowLastVisibleValue, LastRow);
                repaint = true;
                SetScrollValue(1, t);
            }
            break;
        case 36:
        case 35: {
            const bool home = KeyCode == 36;
            LastKeyCode = KeyCode;
            if (shiftHeld) {
                if (UpdateCell(false) && LastRow >= 0) {
                    // With multiple selection the old selection is dropped and replaced by the
                    // rows from the current one to the end that was asked for. From row 5 of rows
                    // 0 to 9, Shift+Home selects 0 to 5 and Shift+End selects 5 to 9.
                    if (MultiSelectValue != 0) {
                        clearOthers = false;
                        int a = -1, b = -1;
                        SelectRowRange(false, a, b);
                        if (home) {
                            int from = 0;
                            SelectRowRange(true, from, CurRow);
                        } else {
                            int to = LastRow;
                            SelectRowRange(true, CurRow, to);
                        }
                        emit SelectionChanged();
                    }
                    targetRow = home ? 0 : LastRow;
                    // The range first: a totals line shown since the last layout lengthens it.
                    UpdateScrollBars();
                    SetScrollValue(1, home ? ScrollMin(1) : ScrollMax(1));
                    KeyCode = 0;
                }
            } else if (ctrlHeld) {
                if (UpdateCell(false) && LastRow >= 0) {
                    targetRow = home ? 0 : LastRow;
                    // The range first: a totals line shown since the last layout lengthens it.
                    UpdateScrollBars();
                    SetScrollValue(1, home ? ScrollMin(1) : ScrollMax(1));
                    KeyCode = 0;
                }
            } else if (!EditPendingFlag) {
                targetCol = home ? NextEditableCol(true) : PrevEditableCol(true);
                SetScrollValue(0, home ? ScrollMin(0) : ScrollMax(0));
                KeyCode = 0;
            }
            break;
        }
        default: break;
        }
    } catch (const ZereZiveError &) {
        // A key that meets a missing row or column does nothing further.
    }

    EnablePainting(true);
    if (KeyCode == 0) {
        try {
            if (LastKeyCode != 33 && LastKeyCode != 34) {
                // The target was recorded before the switch changed anything, so it is limited to
                // the rows that exist now.
                if (targetRow > LastRow)
                    targetRow = LastRow;
                if (targetRow != -1) {
                    // The old selection goes only when the row really changes; moving sideways
                    // within a row leaves other selected rows as they are.
                    if (clearOthers && targetRow != CurRow) {
                        int a = -1, b = -1;
                        if (SelectRowRange(false, a, b))
                            repaint = true;
                    }
                    GridRow &r = RowAt(targetRow);
                    if (!(r.Flags & FlagSelected)) {
                        SetFlagBits(r.Flags, FlagSelected, true);
                        repaint = true;
                        emit SelectionChanged();
                    }
                }
                const bool changed = SetCurrentCell(targetRow, targetCol, true, true);
                if (changed || repaint)
                    Repaint();
            } else if (repaint) {
                Repaint();
            }
        } catch (const ZereZiveError &) {
        }
    }
    // The signal gets copies, so whatever a handler writes into them does not come back into the
    // grid's handling of this key.
    int hostKey = origKey, hostShift = Shift;
    emit KeyDown(hostKey, hostShift);
}

// Serves the character of a key. In the mode with trigger bit 32 it opens, commits or cancels the
// edit, and otherwise it feeds the type-ahead search. Setting KeyAscii to 0 marks the character as
// used, and suppress keeps KeyPress from being emitted for it.
void ZereZive::HandleKeyPress(int &KeyAscii)
{
    if (!StoredEnabled)
        return;
    bool suppress = false;
    if (EditTriggerValue & 32) {
        if (EditPendingFlag) {
            if (KeyAscii == 27) {
                CancelCellEdit();
                KeyAscii = 0;
                suppress = true;
            } else if (KeyAscii == 13) {
                if (ToggleCellEdit(true)) {
                    KeyAscii = 0;
                    suppress = true;
                }
            }
        } else if (KeyAscii >= 32 && KeyAscii != 127) {
            // Only a character that is text opens the editor; Escape, backspace and Ctrl
            // combinations do not.
            if (ToggleCellEdit(false) && EditPendingFlag && txtEdit->isVisible()) {
                int k = KeyAscii;
                EditKeyFilter(k);
                if (k != 0 && k != 13) {
                    const QValidator *v = txtEdit->validator();
                    // The validator is taken off while the old text is cleared, so it has no say
                    // over the empty text, and is back before the first character goes in.
                    txtEdit->setValidator(nullptr);
                    txtEdit->clear();
                    txtEdit->setValidator(v);
                    InsertIntoEditor(k);
                    txtEdit->setCursorPosition(1);
                }
            }
        }
    }
    if ((KeyAscii == 27 || KeyAscii == 13) && (EditTriggerValue & 2)) {
        KeyAscii = 0;
        suppress = true;
    } else if (!TypeAheadBlocked && !EditPendingFlag && KeyAscii > 0 && QChar(char16_t(KeyAscii)).isLetterOrNumber()) {
        TypeAheadSearch(KeyAscii);
    }
    if (!suppress)
        emit KeyPress(KeyAscii);
}

// Collects characters typed in quick succession into one search text and goes to the row found for
// it. TickCount, where it is set, takes the place of the built-in clock.
void ZereZive::TypeAheadSearch(int KeyAscii)
{
    const qint64 now = TickCount ? TickCount() : steadyMilliseconds();
    const QString ch = QString(QChar(char16_t(KeyAscii)));
    // A pause of a second or a clock that went backwards starts a new text. With "a" at 0 and "b"
    // at 400 the text is "ab"; a "c" at 1500 comes 1100 later and the text is just "c".
    if (now - TypeAheadTick >= 1000 || now < TypeAheadTick)
        TypeAheadText = ch;
    else
        TypeAheadText += ch;
    TypeAheadTick = TickCount ? TickCount() : steadyMilliseconds();
    try {
        const int found = FindItem(TypeAheadText, SearchColumnValue, 4, false, 0);
        if (found >= 0) {
            // A row near the end may lie beyond the largest scroll value, so the scroll is limited
            // while the current cell still goes to the row itself.
            SetScrollValue(1, std::min(found, ScrollMax(1)));
            SetCurrentCell(found, CurColPos, true, true);
            Repaint();
        }
    } catch (const ZereZiveError &) {
        // A search column outside the columns finds nothing.
    }
}

void ZereZive::HandleKeyUp(int KeyCode, int Shift)
{
    TypeAheadBlocked = false;
    int k = KeyCode, s = Shift;
    emit KeyUp(k, s);
    // The handler may alter the shift mask, and it is the altered value that is kept for later
    // mouse and key signals.
    LastShift = s;
}

void ZereZive::keyPressEvent(QKeyEvent *e)
{
    // An error of the grid ends the key's handling; it never leaves the event loop.
    try {
        int code = KeyCodeOf(e);
        const int shift = ShiftOf(e->modifiers());
        HandleKeyDown(code, shift);
        // Worked out from the event and not from code, which HandleKeyDown may have set to 0.
        // Enter and Escape depend on this when trigger bit 32 leaves them to HandleKeyPress.
        int ascii = KeyAsciiOf(e);
        if (ascii != 0)
            HandleKeyPress(ascii);
    } catch (const ZereZiveError &) {
        // An error may come at a point where painting was off; without this the grid would no
        // longer draw.
        EnablePainting(true);
    }
    e->accept();
}

void ZereZive::keyReleaseEvent(QKeyEvent *e)
{
    // Holding a key down can produce releases between the repeats. They are ignored, so the
    // type-ahead block and the host's KeyUp wait for the real release.
    if (e->isAutoRepeat()) {
        e->accept();
        return;
    }
    try {
        HandleKeyUp(KeyCodeOf(e), ShiftOf(e->modifiers()));
    } catch (const ZereZiveError &) {
    }
    e->accept();
}
