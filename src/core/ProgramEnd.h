#pragma once
// The end of the program. However it is asked for (the company list's close, or the desktop's log-out or
// shutdown, which sends SIGTERM, or a closed terminal, SIGHUP), the program ends the same way: a task
// running is stopped, its loop ends, the works left running after a stop are given a few seconds to end,
// and then every window goes, the school's connection and the others are closed and this copy's private
// folder in the temporary folder is removed. Nothing of the school's is left open or behind.
class QApplication;

namespace ProgramEnd {

// The program's run, from its loop to its end: SIGTERM and SIGHUP are taken as a close of the program
// (end()), the loop runs, then finish(). Returns the loop's exit code; ends the process there and then (its
// tidying done) when a work left after a stop is still running after the wait, so that nothing of the
// program goes from under it.
int run(QApplication &app);

// From now on SIGTERM and SIGHUP reach the window's thread and end the program there (end()).
void takeEndSignals();

// Ends the program on the window's thread: a task running is stopped as Cancel stops it and, once it has
// given the window back, the program's loop ends. Asked again meanwhile, it does nothing more.
void end();

// True once the end of the program has begun: nothing opens anew (the company list after the main window).
bool ending();

// How long the end waits for works left running after a stop, in ms.
constexpr int kLeftWorksWaitMs = 3000;

// What follows the program's loop: the works left running after a stop are waited for (kLeftWorksWaitMs at
// most), every window goes (the main window's going closes the school), the program's connections are
// closed and this copy's private folder is removed. True when no work is left running.
bool finish();

} // namespace ProgramEnd
