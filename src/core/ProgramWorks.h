#pragma once
// The program's long work, one kind of thing wherever it runs: a task behind the progress box, the check of a
// school made after sign-in, the rest of a report laid out, a page painted, a report's rows let go. Each runs as
// a future (QFuture over a QPromise) on the program's own pool of threads and is known to the program until it
// has ended, with what asks it to stop. The program's end asks every one of them to stop and then waits for them
// all at once, once, for as long as one limit lets it (waitForAll); nothing else of the end waits for a thread.
#include <QDeadlineTimer>
#include <QFuture>

#include <functional>

namespace ProgramWorks {

// Runs `work` on a thread of the program's works and returns its future, finished once `work` has returned
// and let go of everything it captured (what it threw is the future's exception). `stop`, when given, is
// what asks the work to stop: called on the thread that asks (the window's, at the program's end), it never
// waits; it holds what it reaches by value or shared pointer, for it may be called just as the work ends. A
// work is never queued behind another: each starts at once on a thread of its own.
QFuture<void> start(std::function<void()> work, std::function<void()> stop = {});

// Lets go of what `work` holds, on a thread of the program's works: a work that only frees memory (a closed
// report's rows, say), which holds nothing else (no file, no connection, nothing of the program's state). The
// memory freed then goes back to the system (App::giveMemoryBackElsewhere()).
// The program's end does not wait for it: the process's own end gives that memory back at once.
void letGo(std::function<void()> work);

// Asks every work still running to stop (the `stop` each was started with).
void stopAll();

// Waits until no work runs any more, those letting memory go included, until `deadline` at most: true when
// none runs.
bool waitForAll(QDeadlineTimer deadline);

// Waits until no work runs any more but those letting memory go, until `deadline` at most: true when none
// does. The program's end is this one wait.
bool waitForAllThatHold(QDeadlineTimer deadline);

// How many works run now, those letting memory go included.
int running();

} // namespace ProgramWorks
