#pragma once
// The keys a clerk typed ahead, handed on whole and in the order typed. The keys held back while a long work
// ran (LongTask) go on once it has ended by itself: each reaches the control that has the keyboard when its turn
// comes, one key a turn of the event loop, as if typed then (Return moves on or presses the default button, Tab
// moves on, Alt and a letter work the button it names, letters go into the box that has the keyboard by then).
// Keys typed while some still wait join them at the back, so none overtakes another. While a work runs the keys
// wait; its own held keys join them when it ends.
#include <QKeyEvent>

#include <memory>
#include <vector>

class QWidget;

namespace TypedKeys {

// Hands on `keys`, in their order, after those still waiting.
void handOn(std::vector<std::unique_ptr<QKeyEvent>> keys);
// Drops every key still waiting (a stop drops what was typed for the work's window).
void clear();
// Goes on handing keys on, unless a work runs (its end calls this again).
void resume();

// A step the program has left for a later turn while it handled a key (Enter moving on as Tab does, once the box
// has had the key): no key is handed on while one is held, so the keys typed after that key reach the control the
// step leaves the keyboard on. Hold it in what the step captures; it is let go with it, run or dropped.
class StepPending {
public:
    StepPending();
    ~StepPending();
    StepPending(const StepPending &) = delete;
    StepPending &operator=(const StepPending &) = delete;
};

} // namespace TypedKeys
