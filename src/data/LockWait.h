#pragma once
// How long a statement of the program waits for another program's lock before it is refused as busy, and
// the step of that wait: a copy of the program that saves at full speed leaves only short gaps between its
// saves, which a wait in short, even steps finds (a wait whose steps grow sleeps through them).
inline constexpr int LockWaitMs = 5000;
inline constexpr int LockWaitStepUs = 2000;
