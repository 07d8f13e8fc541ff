#pragma once
// The end of the program. However it is asked for (the company list's close, or the desktop's log-out or
// shutdown, which sends SIGTERM, or a closed terminal, SIGHUP), the program ends the same way and within a few
// seconds, whatever runs then: every long work of the program (a task behind the progress box, the check of a
// school, a report's layout) is asked to stop, the program's loop ends once the tasks have given the window
// back, every window goes, and the program's works are waited for, once, for what is left of one limit counted
// from the moment the end was asked for (not those that only let memory go: the process's end frees it at once).
// Then the school's connection and the others are closed and this copy's private folders in the temporary folder
// are removed, with any file a work was still writing under a name of its own in a folder of the clerk's
// (UnfinishedFile: a workbook being packed); when a work still runs after the limit
// (a call to another program that never answers, a workbook's packing, say), the process ends there and then,
// that tidying done. Nothing of the school's is left open or behind: whatever a work was writing was a
// transaction, which the end rolls back. Should the window's thread itself still be held by work of its own a
// second after the limit (it may not even have read the signal on a busy machine), a thread kept for it ends the
// process, the private folders and unfinished files removed first.
#include <QDeadlineTimer>
#include <functional>

class QApplication;

namespace ProgramEnd {

// The program's run, from its loop to its end: SIGTERM and SIGHUP are taken as a close of the program
// (end()), the loop runs, then finish(). Returns the loop's exit code; ends the process there and then (its
// tidying done) when a work is still running after the limit, so that nothing of the program goes from under
// it.
int run(QApplication &app);

// From now on SIGTERM and SIGHUP reach the window's thread and end the program there (end()). Called first at
// the program's start, before the application object is made, again once it is made and by run(): a signal that
// comes before the loop runs waits for a loop (the program's, or a box's before it) to read it, so that a log-out
// while the program starts ends it as a close too. The first call starts the thread that ends the process should
// the window's thread not (the backstop): it throws std::system_error when the system gives none.
void takeEndSignals();

// Ends the process there and then with `code`, on any thread, the tidy of the end done first (on the window's
// thread its connections closed too): for a start that cannot go on (ProgramStart::noThread()), before or after
// the application is made.
[[noreturn]] void endAtOnce(int code);

// Ends the program on the window's thread: every work running is stopped (a task as Cancel stops it) and,
// once the tasks have given the window back, the program's loop ends. Should a task not give it back within
// the limit, the process ends there, its tidying done. Asked again meanwhile, it does nothing more.
void end();

// True once the end of the program has begun: nothing opens anew (the company list after the main window).
bool ending();

// The one limit of the end: how long after the end was asked for the program's works may still run, in ms,
// counted from the moment the signal came when a signal asked for it (not from the moment the window's thread,
// slow on a busy machine, read it). The process is gone soon after, whatever still runs then: the rest of the
// five seconds a log-out allows is the tidy's (a second and more on a machine other programs keep busy).
constexpr int kEndLimitMs = 3500;

// What follows the program's loop: every window goes (the main window's going closes the school), every work
// still running is stopped and all are waited for until the limit at most (but those that only let memory
// go), the program's connections are closed and this copy's private folders removed. True when no work is
// left running, not even one letting memory go.
bool finish();

// Tests: the end's limit, once the end has begun.
QDeadlineTimer limit();

// Tests: what is done just before the process ends there and then (the quick exit), on the window's thread or on
// the backstop's (which must then take no lock the window's thread may hold: a stream it writes to, say).
void setBeforeQuickExit(std::function<void()> note);

} // namespace ProgramEnd
