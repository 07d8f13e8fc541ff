// What the grid's window itself tells it: the focus coming and going, scroll-bar requests and the
// mouse wheel, the mouse leaving, and the keys typed into the editor box, which the grid sees
// before the box does. The window's own handling always runs first; the grid reacts after it.
#include "ZereZive.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

using namespace ZereZiveDefs;

void ZereZive::HookedScroll(int bar, int code, bool wheel, int trackPos)
{
    bar &= 1;
    LastKeyCode = 0;
    const int oldH = ScrollValue(0), oldV = ScrollValue(1);
    HideToolTip();
    bool repaint = true;
    const int v = ScrollValue(bar), mn = ScrollMin(bar), mx = ScrollMax(bar);
    switch (code) {
    case 0:
        if (ScrollBarShown(bar) && LastRow >= 0) {
            int t;
            if (bar == 0) {
                const int saved = CurColPos, chosen = LastChosenCol;
                CurColPos = v;
                t = PrevEditableCol(false);
                CurColPos = saved;
                LastChosenCol = chosen;
            } else {
                const int saved = CurRow;
                CurRow = v;
                t = PrevVisibleRow(wheel ? 3 : 1, FlagLocked);
                CurRow = saved;
            }
            if (t > v)
                t = 0;
            SetScrollValue(bar, t < mn ? mn : t);
        }
        break;
    case 1:
        if (ScrollBarShown(bar) && LastRow >= 0) {
            int t;
            if (bar == 0) {
                const int saved = CurColPos, chosen = LastChosenCol;
                CurColPos = v;
                t = NextEditableCol(false);
                CurColPos = saved;
                LastChosenCol = chosen;
            } else {
                const int saved = CurRow;
                CurRow = v;
                t = NextVisibleRow(wheel ? 3 : 1, FlagLocked);
                CurRow = saved;
            }
            if (t < v)
                t = mx;
            SetScrollValue(bar, t > mx ? mx : t);
        }
        break;
    case 2: SetScrollValue(bar, v - SBLargeChange(bar)); break;
    case 3: SetScrollValue(bar, v + SBLargeChange(bar)); break;
    case 5:
        SetScrollValue(bar, trackPos);
        repaint = ScrollTrackValue;
        break;
    case 6: SetScrollValue(bar, mn); break;
    case 7: SetScrollValue(bar, mx); break;
    case 8:
        if (!ScrollTrackValue) {
            Repaint();
            repaint = false;
        }
        break;
    default: break;
    }
    if (ScrollValue(0) == oldH && ScrollValue(1) == oldV)
        return;
    UpdateCell(false);
    if (repaint)
        Repaint();
    emit Scroll();
}

void ZereZive::wheelEvent(QWheelEvent *e)
{
    const QPoint d = e->angleDelta();
    const int delta = d.y() != 0 ? d.y() : d.x();
    if (delta == 0) {
        e->accept();
        return;
    }
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // One notch, one step, whatever the size of the delta.
    try {
        HookedScroll(ctrl || d.y() == 0 ? 0 : 1, delta < 0 ? 1 : 0, true);
    } catch (const ZereZiveError &) {
    }
    e->accept();
}

void ZereZive::focusInEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (FocusRectHideValue && (MouseInside || IsEnglishLocale))
        PaintGrid(RedrawEnabled, false);
}

void ZereZive::focusOutEvent(QFocusEvent *e)
{
    QAbstractScrollArea::focusOutEvent(e);
    if (FocusRectHideValue && (!MouseInside || IsEnglishLocale))
        PaintGrid(RedrawEnabled, true);
}

bool ZereZive::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::Leave) {
        const bool r = QAbstractScrollArea::viewportEvent(e);
        HandleMouseLeave();
        return r;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

bool ZereZive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != txtEdit || TornDown)
        return QAbstractScrollArea::eventFilter(watched, event);
    try {
        return EditorEvent(event);
    } catch (const ZereZiveError &) {
        EnablePainting(true);
        return true;
    }
}

bool ZereZive::EditorEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *ke = static_cast<QKeyEvent *>(event);
        // The grid sees the key first, as a form that previews its controls' keys.
        int code = KeyCodeOf(ke);
        HandleKeyDown(code, ShiftOf(ke->modifiers()));
        const bool consumed = code == 0;
        int ascii = KeyAsciiOf(ke);
        if (ascii == 0)
            return consumed;
        HandleKeyPress(ascii);
        if (ascii == 0 || !EditPendingFlag || !txtEdit->isVisible())
            return true;
        if (ascii == 13 || ascii == 27)
            return true;
        EditKeyFilter(ascii);
        if (ascii == 0)
            return true;
        if (ascii < 32 || ascii == 127)
            return consumed; // backspace and the clipboard keys are the box's own work
        InsertIntoEditor(ascii);
        return true;
    }
    case QEvent::KeyRelease: {
        auto *ke = static_cast<QKeyEvent *>(event);
        if (!ke->isAutoRepeat())
            HandleKeyUp(KeyCodeOf(ke), ShiftOf(ke->modifiers()));
        // Told once: the box leaves a release to its parents, the grid among them.
        ke->accept();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        HandleDblClick();
        return true;
    default: break;
    }
    return false;
}
