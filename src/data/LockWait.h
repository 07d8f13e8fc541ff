#pragma once
// How long a statement of the program waits for another program's lock before it is refused as busy, and
// the step of that wait: a copy of the program that saves at full speed leaves only short gaps between its
// saves, which a wait in short, even steps finds (a wait whose steps grow sleeps through them).
#include <QDeadlineTimer>

#include <functional>

struct sqlite3;

inline constexpr int LockWaitMs = 5000;
inline constexpr int LockWaitStepUs = 2000;

// What may end a wait for another program's lock sooner or later than LockWaitMs from a statement's first
// try: a stop of the work that waits (true once stopped), and a time of its own (the walk of the schools
// waits as long as its reading may).
struct LockPatience {
    std::function<bool()> stopped;
    QDeadlineTimer until{QDeadlineTimer::Forever};   // Forever: LockWaitMs
};

// The engine's busy handler of a connection of the program: it waits for another program's lock in short,
// even steps, up to LockWaitMs (or `patience->until`) and no longer once `patience->stopped` says true,
// before a statement is refused as busy. `patience`, when given, lives while the connection may wait.
void waitForLocksInSteps(sqlite3 *engine, const LockPatience *patience = nullptr);
