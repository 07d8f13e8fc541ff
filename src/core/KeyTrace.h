#pragma once
// The way of every key the clerk types, for a key reported lost: with the environment variable ORCH_KEY_TRACE naming
// a file, each place the program touches a key writes one line there (taken from the window system, readdressed to
// another window, held for a step or a work, given back in its turn, delivered to a window and its control, dropped
// and why), and every move of the keyboard (a control's focus-out and focus-in with their reason, the window system
// giving a window the keyboard). Each line begins with the milliseconds since the trace began (a monotonic clock).
//
// The mouse's presses, releases and wheel turns the program takes, holds, gives back and delivers are written the
// same way, with their place on the screen and the window and control there (a wheel turn with its direction).
//
// What is typed into a box that takes a password or another secret is never written, whatever the box shows: such a
// key is written as `press (hidden)`. A secret box is one marked so where it is made (markSecret()) or one that hides
// what is typed into it. The rule looks only at the key's own control and window: the key is hidden when the control
// it is for, or the control that has the keyboard in its window or in the program, is a secret box; when that window
// (with the windows above it: a list's popup belongs to the window of its list, a working window to the main window)
// shows a marked box, since a key typed ahead is held at the control before the box and reaches the box later (a
// sign-in hides every key while it is up); while a window is being opened (the control the key will reach is not
// there yet); and on another thread than the window's.
//
// The file is written only when it is a regular file of the user running the program, of one name, never through a
// symbolic link; it is made readable by its owner only, and the trace stops, saying so in its last line, once the
// file has reached kLimitBytes.
//
// Off unless the variable is set, and then free: each place asks on() (one test of a flag) before it builds
// anything, so the calls below are made only behind `if (KeyTrace::on())`. The lines are written on the window's
// thread; a lock keeps any line whole should another thread write one.
#include <QEvent>
#include <Qt>

#include <atomic>

class QKeyEvent;
class QObject;
class QPoint;
class QPointF;
class QString;
class QWidget;

namespace KeyTrace {

namespace detail {
extern std::atomic<bool> g_on;
}

// True while the trace is being written.
inline bool on() noexcept { return detail::g_on.load(std::memory_order_relaxed); }

// The size the file may reach: then the trace stops, saying so in its last line.
inline constexpr qint64 kLimitBytes = qint64(64) << 20;

// Traces to `file` from now on (appending; the program starts this from ORCH_KEY_TRACE), or stops when `file` is
// empty. False (and no trace, `why` saying why in one line) when the file cannot be opened, is a symbolic link, is not
// a regular file (a named pipe, a folder, a device), belongs to another user, has another name (a hard link) or has
// reached `limitBytes` already: such a file is neither written nor changed. The file is made, or made again, readable
// and writable by its owner only. Also turns on the lines of the keyboard's moves.
bool traceTo(const QString &file, QString *why = nullptr, qint64 limitBytes = kLimitBytes);

// A key event at `place` ("taken", "readdressed", "held", "given back", "delivered", "dropped", ...): its kind
// (press, release), the key's name, text and modifiers, `at` (the window or control it is for) and `why` (the step
// or work it is held for, the reason it is dropped, where it was readdressed to).
void key(const char *place, const QKeyEvent &key, const QObject *at = nullptr, const QString &why = {});
// The same for a key the program has only as its parts (the window system's own record of it).
void key(const char *place, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, const QString &text,
         const QObject *at = nullptr, const QString &why = {});
// A press, release or double click of the mouse's `button` at `global` on the screen, at `place`, as key() writes a
// key. (A turn of its wheel: wheel().)
void mouse(const char *place, QEvent::Type type, Qt::MouseButton button, const QPointF &global, Qt::KeyboardModifiers modifiers,
           const QObject *at = nullptr, const QString &why = {});
// A turn of the mouse's wheel (or a touchpad's scroll) at `global` on the screen, at `place`, as mouse() writes a
// click: its direction (up, down, left, right) and `angleDelta` as the toolkit gives it (QWheelEvent::angleDelta(),
// in eighths of a degree: 120 a notch; up and left positive).
void wheel(const char *place, const QPointF &global, const QPoint &angleDelta, Qt::KeyboardModifiers modifiers,
           const QObject *at = nullptr, const QString &why = {});
// Any other line: a step begun or ended, a work's start and end, keys dropped together, the keyboard given back.
void note(const char *place, const QObject *at = nullptr, const QString &what = {});

// Marks `box` as taking a password or another secret, whatever it shows: keys for it, and for its window while it is
// shown, are written hidden (see above). Called on the window's thread where the box is made; the mark goes with the
// box, and keeps no box alive.
void markSecret(QWidget *box);

// True when a key for `at` (a control, a window, or null: the control that has the keyboard) is written hidden (see
// above): a place that writes a key in its own words writes no more of it then.
bool keyHidden(const QObject *at);

// The name a line gives `o`: a control as "window/control" by their object names (their class when unnamed).
QString nameOf(const QObject *o);
// The name of a focus reason.
const char *reasonName(Qt::FocusReason reason);

} // namespace KeyTrace
