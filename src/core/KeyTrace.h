#pragma once
// The way of every key the clerk types, for a key reported lost: with the environment variable ORCH_KEY_TRACE naming
// a file, each place the program touches a key writes one line there (taken from the window system, readdressed to
// another window, held for a step or a work, given back in its turn, delivered to a window and its control, dropped
// and why), and every move of the keyboard (a control's focus-out and focus-in with their reason, the window system
// giving a window the keyboard). Each line begins with the milliseconds since the trace began (a monotonic clock).
//
// Off unless the variable is set, and then free: each place asks on() (one test of a flag read once) before it
// builds anything, so the calls below are made only behind `if (KeyTrace::on())`. The lines are written on the
// window's thread; a lock keeps any line whole should another thread write one.
#include <QEvent>
#include <Qt>

class QKeyEvent;
class QObject;
class QString;

namespace KeyTrace {

namespace detail {
extern bool g_on;
}

// True while the trace is being written.
inline bool on() noexcept { return detail::g_on; }

// Traces to `file` from now on (appending; the program starts this from ORCH_KEY_TRACE), or stops when `file` is
// empty. False (and no trace) when the file cannot be opened. Also turns on the lines of the keyboard's moves.
bool traceTo(const QString &file);

// A key event at `place` ("taken", "readdressed", "held", "given back", "delivered", "dropped", ...): its kind
// (press, release), the key's name, text and modifiers, `at` (the window or control it is for) and `why` (the step
// or work it is held for, the reason it is dropped, where it was readdressed to).
void key(const char *place, const QKeyEvent &key, const QObject *at = nullptr, const QString &why = {});
// The same for a key the program has only as its parts (the window system's own record of it).
void key(const char *place, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text,
         const QObject *at = nullptr, const QString &why = {});
// Any other line: a step begun or ended, a work's start and end, keys dropped together, the keyboard given back.
void note(const char *place, const QObject *at = nullptr, const QString &what = {});

// The name a line gives `o`: a control as "window/control" by their object names (their class when unnamed).
QString nameOf(const QObject *o);
// The name of a focus reason.
const char *reasonName(Qt::FocusReason reason);

} // namespace KeyTrace
