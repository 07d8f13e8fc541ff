#pragma once
// The program's own start, from its first line to the company list, in its order. The Qt it runs on is checked
// first: the key handler (TypedKeys), which reads a part of Qt that changes from one minor version to the next, is
// put in place only on the Qt the program was built with.
//
// A start that gets no thread from the system (short of memory, or at this user's limit of processes) ends
// there, in one way: it says what failed and what to do, on the standard error and, once the window system is
// up, in a box, and the program ends with kNoThreadStatus. That holds for the allocator's own thread
// (Allocator.h), for the threads the program starts itself and for those Qt starts for it (the window system's
// reader, the desktop bus's): without any of them the start would wait for good, or go on with works that never
// run.
#include <QString>

#include <functional>

namespace ProgramStart {

// The exit status of a start that got no thread (the system's own code for "cannot fork").
constexpr int kNoThreadStatus = 71;

// The first step of the program, before anything that may start a thread: from now until ended(), a thread
// Qt could not start ends the program (noThread()). And the allocator's own thread, which the allocator tried to
// make before the program's first line: without it the program ends here.
void watchThreads();

// Runs `starts`, a step of the start that starts threads of the program's own (a std::thread, or a work on a pool
// of threads) and does not wait for them. Should one not be made, the program says so and ends (noThread()), the
// box shown once the window system is up: `what` is what the thread was for.
void startThreads(const QString &what, const std::function<void()> &starts);

// The start is over (the company list is up): from now on a thread Qt cannot start is no longer the start's.
void ended();

// The words of a start that got no thread for `what` (empty: not known) and the system's reason (empty: not known).
QString noThreadWords(const QString &what, const QString &reason);

// The one end of a start without a thread: the words on the standard error, then in a box when the window system
// is up and this is the window's thread, and the program's end with kNoThreadStatus, its tidy done.
[[noreturn]] void noThread(const QString &what, const QString &reason);

// On a Qt of another minor version than the one the program was built with: says so (QtVersionCheck), does
// nothing more and returns false; the program ends. Otherwise sets the program's colours, prepares its folder
// (the company list's database), routes the grid's messages to the program's boxes, puts the key handler and the
// keyboard's return to the window beneath a closed one in place (KeyboardReturn), and returns true.
bool prepare();

} // namespace ProgramStart
