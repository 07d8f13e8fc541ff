#pragma once
// Long work of the program (a print from the key press to page 1, a PDF, a workbook, a printer job, a
// backup, a restore) as one task: the work runs as one of the program's works (ProgramWorks) and reports to
// a TaskControl, while the window's thread shows the program's one progress box, keeps answering and reads the control.
//
// The box ("progressWindow", the step's caption as its text, a bar with Cancel) appears within a moment of
// the start; Cancel, Escape, the box's close and Alt+F4 (on the box or on any window of the program, before
// the box shows too) ask the work to stop. Until the work has ended or been stopped nothing else of the program takes a key
// or a click: the box is modal to the whole program, and before it shows the clicks meant for the program's
// windows are held back. Every key typed meanwhile but Escape, before the box shows and while it is up, is held
// back whole and in order: once the work has ended by itself the keys go on, in the order typed, to whatever has
// the keyboard then, as if typed at that moment (keys typed while they go on follow them). A stop drops the keys
// typed before it; those typed after it, while the stopped work ends, go on once it has, in the same way. After a
// failure none does. The work's own thread opens any database
// connection it needs (a connection belongs to the thread that opened it).
#include "TaskControl.h"

#include <QString>

#include <functional>

class QObject;
class QProgressDialog;
class QWidget;

namespace LongTask {

// Runs `work` on a thread of its own and returns when it has ended, the box gone: true when it ran to its
// end, false when it ended after a stop was asked for (the work saw TaskControl::stopped() and left things as
// they were). An exception thrown by the work is thrown again here, on the window's thread, once the box is
// gone. `parent` is the window the box stands over (the active window when null). Not to be called from a
// work's own thread.
//
// A stop gives the window back at once, whatever the work still waits for. A work that owns all it uses
// (TaskControl::mayBeLeft) and waits in a call that may never be answered (MayNotAnswer) is left there: false
// is returned at once, the caller may go on, close its window or start the next task, and the work ends on its
// own later, its outcome and anything it throws dropped. Any other work reaches its caller's state and is
// waited for, the box up saying "Stopping..." and the program's windows still held (no window closes meanwhile);
// it reads the stop
// between its steps, in its statements and in its waits for another program's lock (StopStatements), so that
// is a moment. If `parent` goes meanwhile, the work is stopped and false returned.
bool run(QWidget *parent, const QString &title, const QString &caption, const std::function<void(TaskControl &)> &work);

// True while a task runs (a second one is not started from the window that waits for it).
bool running();
// How many works left after a stop are still running; each ends on its own, one of the program's works
// (ProgramWorks), which the program's end waits for with the rest.
int leftRunning();
// Asks every task running to stop, as Cancel on its box does (the program's end).
void stopAll();

// Runs `step` on the window's thread once no task runs: at once when none does, else with the window's next
// round of events after the running task has ended and its box is gone, the steps in the order asked for
// (nothing when `context` is gone by then; a step that starts a task makes the next wait for that one too). A
// question that may start work of its own (a refresh, say) waits this way rather than open over a task's box.
void afterTasks(QObject *context, std::function<void()> step);

// When the box appears after a task has started and how often its bar is brought up to date, in ms.
// Tests make the box appear at once; benchmarks that press nothing make it never appear.
void setTiming(int showAfterMs, int everyMs);
// What a work's own thread does as the work ends after a stop, before the task hears it has ended: nothing unless
// a test sets it (a work that ends slowly, as a large print may). From any thread; an empty function sets none.
void setStoppedWorkEnding(std::function<void()> what);

// The program's progress box over `parent` with the stops described above: Cancel, Escape, its close and
// Alt+F4 anywhere in the program cancel it (QProgressDialog::wasCanceled). A window whose property
// "closesAfterItsWork" is true is not held open by it: its close stops the box and goes on. Its figures go to
// its bar (a ProgressBar), which the event loop paints: never QProgressDialog::setValue, which paints at once
// and, the box being modal, runs the events there and then. Long work goes through run().
QProgressDialog *makeBox(QWidget *parent, const QString &title, const QString &caption);

} // namespace LongTask
