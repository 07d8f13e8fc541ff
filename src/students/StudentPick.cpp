/*
 * Remembers which window asked for a student under each caller code, hands it the student picked,
 * and gives the front back to the asking window when the one it opened closes. setTarget must come
 * before deliver, which finds the receiver through App::CallerType. Windows are held in QPointer,
 * so a destroyed one reads as null.
 */
#include "StudentPick.h"
#include "Database.h"
#include "Workspace.h"
#include "TypedKeys.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace StudentPick {

namespace {
QHash<int, QPointer<QWidget>> &targets()
{
    static QHash<int, QPointer<QWidget>> t;
    return t;
}
} // namespace

void setTarget(DialogCallerCode code, QWidget *window)
{
    // Replaces the window named earlier for the same code.
    targets()[int(code)] = window;
    App::CallerType = code;
}

QWidget *target(DialogCallerCode code)
{
    QWidget *w = targets().value(int(code)).data();
    // The cast gives null for a window that does not implement StudentPickTarget, which then
    // counts as no target.
    return w && dynamic_cast<StudentPickTarget *>(w) ? w : nullptr;
}

bool deliver(Database &db, qint64 studentId)
{
    const DialogCallerCode code = App::CallerType;
    // Other caller codes are turned away even when a target is set for them.
    if (code != SearchForFeesReceipt && code != SearchForReceiptModify && code != SearchForMiscReceipt)
        return false;
    QWidget *w = target(code);
    if (!w)
        return false;
    const auto s = StudentSummary::byId(db, studentId);
    if (!s)
        return false;
    dynamic_cast<StudentPickTarget *>(w)->takePickedStudent(*s);
    return true;
}

namespace {
QMdiSubWindow *subWindowOf(QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p))
            return sub;
    return nullptr;
}

bool inFront(QWidget *w)
{
    if (QMdiSubWindow *sub = subWindowOf(w))
        return sub->mdiArea() && sub->mdiArea()->activeSubWindow() == sub;
    return w->isActiveWindow();
}
} // namespace

void bringForward(QWidget *w) { Workspace::WindowHost::showInFront(w); }

QWidget *windowBefore(QWidget *w)
{
    QMdiSubWindow *sub = subWindowOf(w);
    if (!sub || !sub->mdiArea())
        return nullptr;
    // The activation history ends with the window active now; the one before it asked.
    const QList<QMdiSubWindow *> order = sub->mdiArea()->subWindowList(QMdiArea::ActivationHistoryOrder);
    // Goes from newest to oldest: with A, B and then the search in the history, the search gets B.
    for (qsizetype i = order.size() - 1; i >= 0; --i)
        if (order[i] != sub && order[i]->isVisible() && order[i]->widget())
            return order[i]->widget();
    return nullptr;
}

void returnWhenClosed(QWidget *w, QWidget *back)
{
    if (!w || !back || back == w)
        return;
    // The sub-window goes last (after the workspace made another window active): then the front
    // goes back to the window that asked.
    QObject *last = subWindowOf(w);
    if (!last)
        last = w;
    QPointer<QWidget> target(back);
    // Using `back` as context drops the connection when it is destroyed. The delayed call checks
    // again, since the window may have closed or come to the front meanwhile.
    QObject::connect(last, &QObject::destroyed, back, [target] {
        TypedKeys::later(target, [target] {
            if (target && target->isVisible() && !inFront(target))
                bringForward(target);
        });
    });
}

} // namespace StudentPick
