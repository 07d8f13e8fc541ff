#pragma once
// The keys a clerk typed, live or held back, go by one rule: no key reaches a control while a step that moves the
// keyboard is pending (Enter moving on as Tab does, a list dropping down as its box takes the focus, a window being
// opened). Keys that arrive meanwhile (typed ahead, or handed over together by a busy computer) wait, whole and in the
// order typed, and go on to the control the step leaves the keyboard on, as if typed slowly. The keys held back
// while a long work ran (LongTask) join them once it has ended by itself. Each waiting key goes on, one a turn of the
// event loop, the way the keyboard gives keys to the program: to the window that has the keyboard, which hands it to
// its control, its access keys and its shortcuts (Return moves on or presses the default button, Tab moves on, Alt
// and a letter work the button it names, letters go into the box that has the keyboard by then), and Qt's record of
// the keys held down (Ctrl, Alt, Shift) follows the keys as they go on. Keys typed while some still wait join them at
// the back, so none overtakes another. While a work runs the keys wait; its own held keys join them when it ends.
// The mouse keeps its place among them: a press, a double click or a wheel turn made while keys are held (or a step
// that moves the keyboard is pending) waits in the same line, with the moves and the release that follow a press,
// and goes on in its turn where it was made on the screen, to what is there then (a box of the window the keys before
// it opened). A click with nothing held goes at once, and so does one while a work runs (its box's Cancel).
#include <QKeyEvent>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QWidget;

namespace TypedKeys {

// Puts the rule in place (it is made anyway when first needed): from then on, a key the window system hands to a
// window it would not reach (one a box covers before the box has the keyboard, one just hidden) waits as the keys
// held back do, and goes on to the window the window system gives the keyboard to.
void install();
// Hands on `keys`, in their order, after those still waiting.
void handOn(std::vector<std::unique_ptr<QKeyEvent>> keys);
// Drops every key still waiting (a stop drops what was typed for the work's window); `why` is for the key trace.
void clear(const char *why = "dropped by a stop");
// Goes on handing keys on, unless a work runs (its end calls this again).
void resume();
// True while keys wait to be handed on or a step that moves the keyboard is pending.
bool pending();
// True while a window is being opened (WindowOpening): the control the keys typed meanwhile will reach is not there yet.
bool windowBeingOpened();
// True when the key event `event` on `watched` waits to be handed on: a filter that acts on keys itself (an
// access key it works) leaves such a key alone, so that it goes on in its turn.
bool holds(QObject *watched, QEvent *event);

// A step the program has left for a later turn while it handled a key or a change of focus: no key reaches a
// control while one is held, so the keys typed meanwhile reach the control the step leaves the keyboard on. Hold it
// in what the step captures; it is let go with it, run or dropped.
class StepPending {
public:
    // `context` and `what` name the step in the key trace.
    explicit StepPending(const QObject *context = nullptr, const char *what = nullptr);
    ~StepPending();
    StepPending(const StepPending &) = delete;
    StepPending &operator=(const StepPending &) = delete;

    // The name of the step begun last of those still pending (for the key trace; empty when it is off).
    static QString lastName();

private:
    StepPending *m_before;   // the steps still pending, in the order begun
    StepPending *m_after = nullptr;
    QString m_name;   // only while the key trace is on
};

// Runs `step` in a later turn of the event loop, on `context`'s thread (nothing when `context` is gone by then), as a
// step that moves the keyboard: no key typed meanwhile reaches a control before it. The keys go on once it has run,
// in the turns after it, so that a box it opens takes them as it would from the keyboard.
// `what` names it in the key trace (else `context` does).
void later(QObject *context, std::function<void()> step, const char *what = nullptr);

// A window opened at the clerk's word (a key, a menu item, a ribbon button, a school picked on the company list, a
// sign-in): the keys typed from its start wait until the window has the keyboard, then go on to it in order. Made
// before the window is; opens() names the window before or as it is shown. Nothing typed for it goes anywhere when
// the opening is refused: when the scope ends without a window named, when a box shows before the window has the
// keyboard (it takes the keys typed after it), when the window goes before it has it, or when Escape is typed
// meanwhile (a stop). A window that never takes the keyboard lets the keys go after a few seconds, dropped.
class WindowOpening {
public:
    WindowOpening();
    ~WindowOpening();
    WindowOpening(const WindowOpening &) = delete;
    WindowOpening &operator=(const WindowOpening &) = delete;

    // The window the opening shows (nothing: it is refused). `opener`, the window the clerk opened it from (the
    // company list, the sign-in), closes once the opened window has the keyboard or is gone: until then the keys
    // typed into it wait for the new one.
    void opens(QWidget *window, QWidget *opener = nullptr);

private:
    QPointer<QObject> m_step;
};

} // namespace TypedKeys
