// Scrolling: the vertical position is the display position of the first row shown, the
// horizontal one the display position of the first scrollable column. Both live in the grid's
// own scroll state, which the scroll bar widgets show.
#include "ZereZive.h"
#include <QCoreApplication>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

using namespace ZereZiveDefs;

// Page is first held between 0 and the number of positions, then Pos between Min and the last
// position that still fills a page. With Min 0, Max 20 and Page 5 the top is 20 - 4 = 16. A Page
// of 0 counts as 1, so Pos may then reach Max. An empty range (Max below Min) gives Page 0 and Pos
// Min, because top is never allowed below Min.
void ZereZive::ClampScroll(ScrollInfo &s) const
{
    const int span = s.Max - s.Min + 1;
    s.Page = std::clamp(s.Page, 0, std::max(0, span));
    const int page = std::max(1, s.Page);
    const int top = std::max(s.Min, s.Max - (page - 1));
    s.Pos = std::clamp(s.Pos, s.Min, top);
}

// Copies one bar's state from the grid to its widget; the grid's state is the master. The range
// ends at the same top position that ClampScroll uses, so the widget can reach just the positions
// the grid accepts.
void ZereZive::SyncScrollBar(int bar)
{
    if (!ScrollBarsAttached)
        return;
    QScrollBar *sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    const ScrollInfo &s = Bars[bar];
    const int page = std::max(1, s.Page);
    // setRange and setValue can both emit valueChanged. The flag makes OnScrollBarMoved ignore
    // those signals, which would otherwise commit an edit and repaint as if the user had scrolled.
    SyncingBars = true;
    sb->setRange(s.Min, std::max(s.Min, s.Max - (page - 1)));
    sb->setPageStep(page);
    sb->setSingleStep(1);
    sb->setValue(s.Pos);
    SyncingBars = false;
}

void ZereZive::AttachScrollBars()
{
    // Dropping earlier connections first keeps a second call from handling each signal twice.
    DetachScrollBars();
    ScrollBarsAttached = true;
    InitScrollBars();
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { OnScrollBarMoved(0, v); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) { OnScrollBarMoved(1, v); });
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnScrollBarAction(0, a); });
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int a) { OnScrollBarAction(1, a); });
    // With ScrollTrackValue off, OnScrollBarMoved stores the position during a drag without
    // painting, so the rows are drawn here once the thumb is let go.
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (!ScrollTrackValue)
            PaintGrid(RedrawEnabled, false);
    });
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        if (!ScrollTrackValue)
            PaintGrid(RedrawEnabled, false);
    });
    // This has to come after ScrollBarsAttached is set, since SyncScrollBar does nothing before
    // that.
    SyncScrollBar(0);
    SyncScrollBar(1);
}

void ZereZive::DetachScrollBars()
{
    if (ScrollBarsAttached) {
        horizontalScrollBar()->disconnect(this);
        verticalScrollBar()->disconnect(this);
    }
    ScrollBarsAttached = false;
}

void ZereZive::InitScrollBars()
{
    // The grid draws one kind of scroll bar; the flat look is a style of it.
    if (ScrollBarStyleValue != 1)
        SetFlatBarStyle(FlatBarStyle);
    else
        RegularScrollBars = true;
}

void ZereZive::SetFlatBarStyle(int style)
{
    // Once InitScrollBars has chosen regular bars, later style changes are ignored.
    if (RegularScrollBars)
        return;
    FlatBarStyle = style;
}

int ZereZive::ScrollValue(int bar) const
{
    const int v = Bars[bar & 1].Pos;
    // The vertical position is capped at LastRow because Pos can still point past the end after
    // rows have gone. For an empty grid (LastRow -1) the result is -1.
    return bar == 1 ? std::min(v, LastRow) : v;
}

// Moves a bar by code, without painting or emitting Scroll; that is left to the caller. Nothing
// happens while the bar is not shown, or when the value is already current.
void ZereZive::SetScrollValue(int bar, int v)
{
    bar &= 1;
    if (!ScrollBarShown(bar))
        return;
    // Frozen columns stay in view, so a horizontal position at or before the last of them is
    // refused.
    if (bar == 0 && v <= FreezeAtColValue)
        return;
    if (v == ScrollValue(bar))
        return;
    Bars[bar].Pos = v;
    ClampScroll(Bars[bar]);
    SyncScrollBar(bar);
}

void ZereZive::SetScrollMin(int bar, int v)
{
    bar &= 1;
    // The maximum is read before Min changes and stored back with the page added, the same form
    // SetScrollMax writes.
    const int max = ScrollMax(bar) + SBLargeChange(bar);
    Bars[bar].Min = v;
    Bars[bar].Max = max;
    ClampScroll(Bars[bar]);
    SyncScrollBar(bar);
}

// Max is stored with the page added, so with a page of 1 or more the last reachable position is v
// + 1. For v 10 and Page 5, Max is 15 and ClampScroll allows up to 15 - 4 = 11. UpdateScrollBars
// counts on that extra step.
void ZereZive::SetScrollMax(int bar, int v)
{
    bar &= 1;
    Bars[bar].Max = v + SBLargeChange(bar);
    ClampScroll(Bars[bar]);
    SyncScrollBar(bar);
}

int ZereZive::SBLargeChange(int eBar) const { return Bars[eBar & 1].Page; }

void ZereZive::SetSBLargeChange(int eBar, int iLargeChange)
{
    ScrollInfo &s = Bars[eBar & 1];
    // The old page is taken out of Max and the new one put in, so the maximum without the page
    // stays the same: Max 15 with Page 5 becomes Max 18 with Page 8, and both leave 10.
    s.Max = s.Max - s.Page + iLargeChange;
    s.Page = iLargeChange;
    ClampScroll(s);
    SyncScrollBar(eBar & 1);
}

void ZereZive::SetScrollBarShown(int bar, bool show)
{
    // The wish is recorded even while the bars are not attached; just the widget policy has to
    // wait for that.
    if (bar == 0)
        HorzBarShown = show;
    else
        VertBarShown = show;
    if (!ScrollBarsAttached)
        return;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar == 0) {
        if (horizontalScrollBarPolicy() != policy)
            setHorizontalScrollBarPolicy(policy);
    } else if (verticalScrollBarPolicy() != policy) {
        setVerticalScrollBarPolicy(policy);
    }
}

// Works out from the visible column widths and row heights whether each bar is needed and how far
// it may go. The horizontal bar is decided first, because its height takes room from the rows.
void ZereZive::UpdateScrollBars()
{
    if (LastRow == -1) {
        SetScrollBarShown(0, false);
        SetScrollBarShown(1, false);
        return;
    }
    if (!ScrollBarsAttached)
        return;
    ScrollBarsPending = false;

    long long totalW = 0;
    for (int p = 0; p < Cols(); ++p) {
        const GridColumn &c = Columns[size_t(ColumnOrder[size_t(p)])];
        if (c.Visible)
            totalW += c.PixelWidth;
    }
    // Before the grid is first shown its viewport keeps a stale size: the room inside the frame is
    // what the rows and columns will get (a list filled while its window is being made).
    const bool laidOut = isVisible() && !testAttribute(Qt::WA_PendingResizeEvent);
    const int innerW = laidOut ? viewport()->width() : contentsRect().width();
    bool showH;
    if (innerW < totalW) {
        SetScrollMax(0, Cols() - 2);
        showH = true;
    } else {
        SetScrollMax(0, Cols() - 1);
        // Even when all columns fit, the bar stays while the view is scrolled to the right, so
        // that the user can get back.
        showH = ScrollValue(0) > ScrollMin(0);
    }

    long long totalH = CaptionTextHeight(FontValue) + Metrics.HeaderHeight;
    for (int p = 0; p <= LastRow; ++p) {
        const GridRow &r = RowAt(p);
        if (r.Visible)
            totalH += r.Height;
    }
    bool showV;
    const int inner = laidOut ? viewport()->height()
                              : contentsRect().height() - (showH ? horizontalScrollBar()->sizeHint().height() : 0);
    if (inner >= totalH) {
        SetScrollMax(1, LastRow);
        // Done before the bar is hidden below, because SetScrollValue ignores a bar that is not
        // shown.
        SetScrollValue(1, 0);
        showV = false;
    } else {
        // Counts from the last row upward how many rows fit under the header. With a header of 20,
        // rows of 20 and an inner height of 100, fit is 4. Hidden rows add no height but are still
        // counted, since fit is subtracted from a row position.
        long long acc = Metrics.HeaderHeight;
        int fit = 0;
        for (int p = LastRow; p >= 0; --p) {
            const GridRow &r = RowAt(p);
            if (r.Visible)
                acc += r.Height;
            if (inner < acc)
                break;
            ++fit;
        }
        // With LastRow 9 and fit 4 this passes 5, and the extra step in SetScrollMax lets row 6
        // come to the top, showing rows 6 to 9. A totals line needs room of its own, so the limit
        // goes two rows further.
        SetScrollMax(1, TotalsLineShowValue ? LastRow - fit + 2 : LastRow - fit);
        showV = true;
    }
    // By this test a ScrollBarsValue of 0 allows the horizontal bar, 1 the vertical one and 2
    // both.
    SetScrollBarShown(0, showH && (ScrollBarsValue == 0 || ScrollBarsValue == 2));
    SetScrollBarShown(1, showV && (ScrollBarsValue == 1 || ScrollBarsValue == 2));
}

// Searches down from CurRow, so a caller wanting another start sets CurRow first. Locked rows are
// passed over unless Flags contains FlagLocked. Running past the end gives LastRow, even if that
// row is hidden or locked. With CurRow 3, Step 1 and row 4 hidden, the result is 5.
int ZereZive::NextVisibleRow(int Step, int Flags)
{
    auto acceptable = [&](int p) {
        const GridRow &r = RowAt(p);
        return r.Visible && ((Flags & FlagLocked) || !(r.Flags & FlagLocked));
    };
    int c = CurRow < LastRow ? CurRow + Step : CurRow;
    if (c > LastRow)
        return LastRow;
    if (c < 0)
        c = 0;
    if (acceptable(c))
        return c;
    for (;;) {
        // The search goes on in whole steps, and by at least 1 so that a Step of 0 cannot loop
        // forever.
        c += std::max(1, Step);
        if (c > LastRow)
            return LastRow;
        if (acceptable(c))
            return c;
    }
}

// The mirror of NextVisibleRow: it searches up from CurRow and falls back to row 0, whether or not
// that row is acceptable.
int ZereZive::PrevVisibleRow(int Step, int Flags)
{
    auto acceptable = [&](int p) {
        const GridRow &r = RowAt(p);
        return r.Visible && ((Flags & FlagLocked) || !(r.Flags & FlagLocked));
    };
    int c = CurRow <= 0 ? CurRow : std::max(0, CurRow - Step);
    if (c < 0)
        c = 0;
    if (c > LastRow)
        c = LastRow;
    if (acceptable(c))
        return c;
    for (;;) {
        c -= std::max(1, Step);
        if (c < 0)
            return 0;
        if (acceptable(c))
            return c;
    }
}

// Finds the next visible, unlocked column by display position, wrapping from the last to the
// first; ToEnd starts the search at the first. With five columns, CurColPos 3 and position 4
// locked, the result is 0. The result is also kept in LastChosenCol.
int ZereZive::NextEditableCol(bool ToEnd)
{
    const int last = Cols() - 1;
    if (last < 0)
        return LastChosenCol = 0;
    auto enterable = [&](int p) {
        const GridColumn &c = Columns[size_t(ColumnOrder[size_t(p)])];
        return c.Visible && !c.Locked;
    };
    const int start = (ToEnd || CurColPos >= last) ? 0 : CurColPos + 1;
    int result = start;
    if (!enterable(start)) {
        int p = start;
        for (;;) {
            p = p >= last ? 0 : p + 1;
            // A full round found no column to enter, so the starting position is returned although
            // it is hidden or locked.
            if (p == start) {
                result = start;
                break;
            }
            if (enterable(p)) {
                result = p;
                break;
            }
        }
    }
    LastChosenCol = result;
    return result;
}

int ZereZive::PrevEditableCol(bool ToEnd)
{
    const int last = Cols() - 1;
    if (last < 0)
        return LastChosenCol = 0;
    auto enterable = [&](int p) {
        const GridColumn &c = Columns[size_t(ColumnOrder[size_t(p)])];
        return c.Visible && !c.Locked;
    };
    // ToEnd means the last column here, and the search wraps from the first column back to the
    // last.
    const int start = ToEnd ? last : (CurColPos < 1 ? last : CurColPos - 1);
    int result = start;
    if (!enterable(start)) {
        int p = start;
        for (;;) {
            p = p <= 0 ? last : p - 1;
            if (p == start) {
                result = start;
                break;
            }
            if (enterable(p)) {
                result = p;
                break;
            }
        }
    }
    LastChosenCol = result;
    return result;
}

void ZereZive::ColumnEdges(int col, GRect &rect) const
{
    const int H = ScrollValue(0);
    const int F = FreezeAtColValue;
    // A column scrolled away behind the frozen ones gets just a left edge, one pixel inside the
    // row number area; right keeps the caller's value. A col out of range leaves the whole rect
    // untouched.
    if (F < col && col < H && H > 0) {
        rect.left = RowNumberWidth - 1;
        return;
    }
    if (col < 0 || col >= Cols())
        return;
    int x = RowNumberWidth;
    for (int j = 0; j < col; ++j) {
        const GridColumn &c = Columns[size_t(ColumnOrder[size_t(j)])];
        // Just the frozen columns and those from the scroll position on take up room. With F 0, H
        // 3, a row number width of 30 and columns of 50, column 4 starts at 30 + 50 + 50 = 130.
        if ((j <= F || j >= H) && c.Visible)
            x += c.PixelWidth;
    }
    const int w = Columns[size_t(ColumnOrder[size_t(col)])].PixelWidth;
    // The indent moves the left edge only, so the first column gets narrower and the columns after
    // it stay in place.
    if (col == 0 && Metrics.FirstColumnIndent >= 4) {
        rect.left = RowNumberWidth + Metrics.FirstColumnIndent;
        rect.right = RowNumberWidth + w;
    } else {
        rect.left = x;
        rect.right = x + w;
    }
}

// Scrolls and selects row by row, up for direction 1 and down otherwise, until the limit is
// reached or AutoScrollDirection changes.
void ZereZive::AutoScrollLoop(int direction)
{
    if (LastRow < 0)
        return;
    AutoScrollDirection = direction;
    // Slots and processed events may delete the grid, so self is tested after each emit and first
    // in the loop condition, before members are touched.
    QPointer<ZereZive> self(this);
    while (self && AutoScrollDirection == direction && !TornDown && LastRow >= 0) {
        const int v = ScrollValue(1);
        if (direction == 1) {
            if (v <= ScrollMin(1))
                break;
            // PrevVisibleRow and NextVisibleRow start from CurRow, so it is set to the top row
            // first.
            CurRow = v;
            SetScrollValue(1, PrevVisibleRow(1, 0));
            const int p = ScrollValue(1);
            if (MultiSelectValue != 0) {
                RowAt(p).Flags = int16_t(RowAt(p).Flags | FlagSelected);
            } else {
                CurRow = p;
                SelectedClearAll();
                RowAt(CurRow).Flags = int16_t(RowAt(CurRow).Flags | FlagSelected);
            }
        } else {
            if (v >= ScrollMax(1))
                break;
            const int n = VisibleRowCount();
            CurRow = v;
            SetScrollValue(1, NextVisibleRow(1, 0));
            const int p = ScrollValue(1);
            if (MultiSelectValue != 0) {
                for (int r = p; r <= std::min(p + n, LastRow); ++r)
                    RowAt(r).Flags = int16_t(RowAt(r).Flags | FlagSelected);
            } else {
                // The current row becomes the lowest one shown: with top row 10 and 5 visible
                // rows, row 14.
                CurRow = std::min(p + n - 1, LastRow);
                SelectedClearAll();
                RowAt(CurRow).Flags = int16_t(RowAt(CurRow).Flags | FlagSelected);
            }
        }
        emit RowColChanged();
        if (!self)
            return;
        emit SelectionChanged();
        if (!self)
            return;
        emit Scroll();
        if (!self)
            return;
        PaintGrid(RedrawEnabled, false);
        // One step every 25 ms; the mouse handlers end the loop from the waiting events.
        QThread::msleep(25);
        QCoreApplication::processEvents();
    }
}

void ZereZive::OnScrollBarMoved(int bar, int value)
{
    if (SyncingBars)
        return;
    // The thumb dragged (or a position the bar set itself): a pending edit is committed, the
    // tooltip goes, and the rows follow the thumb while ScrollTrack is on.
    const int old = Bars[bar].Pos;
    Bars[bar].Pos = value;
    ClampScroll(Bars[bar]);
    if (Bars[bar].Pos == old)
        return;
    LastKeyCode = 0;
    HideToolTip();
    UpdateCell(false);
    QScrollBar *sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    if (ScrollTrackValue || !sb->isSliderDown())
        PaintGrid(RedrawEnabled, false);
    emit Scroll();
}

void ZereZive::OnScrollBarAction(int bar, int action)
{
    // Arrow and page clicks and the keyboard of the bar step as the grid steps: over hidden rows
    // and to the next shown column. The thumb drag comes through OnScrollBarMoved.
    int code;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = 0; break;
    case QAbstractSlider::SliderSingleStepAdd: code = 1; break;
    case QAbstractSlider::SliderPageStepSub: code = 2; break;
    case QAbstractSlider::SliderPageStepAdd: code = 3; break;
    case QAbstractSlider::SliderToMinimum: code = 6; break;
    case QAbstractSlider::SliderToMaximum: code = 7; break;
    // SliderMove ends here, which leaves the thumb to OnScrollBarMoved.
    default: return;
    }
    QScrollBar *sb = bar == 0 ? horizontalScrollBar() : verticalScrollBar();
    HookedScroll(bar, code, false);
    SyncingBars = true;
    // Qt has already proposed its own slider position and applies it after this signal. Setting it
    // to the grid's position makes the bar end up where HookedScroll left the grid, and the flag
    // keeps this from counting as a user move.
    sb->setSliderPosition(Bars[bar].Pos);
    SyncingBars = false;
}

void ZereZive::scrollContentsBy(int, int)
{
    // The grid repaints itself from its own scroll state; nothing is moved here.
}
