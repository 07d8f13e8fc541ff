#include "TypedKeys.h"
#include "KeyTrace.h"
#include "LongTask.h"
#include "WindowSystemEvents.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <cstddef>
#include <cstdlib>
#include <deque>

#include <xcb/xcb.h>

// What happens to each key on its way is written to the key trace (KeyTrace.h) when it is on: where the window
// system handed it, whether it waited and for what, and which control it reached.

namespace {

using KeyTrace::nameOf;

// How many steps left for a later turn are still to run (StepPending), and how many of them are window openings
// waiting for their window to have the keyboard.
int g_stepsPending = 0;
int g_openings = 0;
// The steps still to run, the last begun first (for the key trace: what a key waits for).
TypedKeys::StepPending *g_lastStep = nullptr;
// How many keys the window system has handed over so far: a press of the mouse keeps the count it came at, so that
// two presses with a key typed between them are never taken for one double click.
quint64 g_keysTaken = 0;

// One thing the clerk did that waits its turn: a key, or the mouse's press, release, move or wheel turn, kept with
// its place on the screen (it goes to whatever is there when its turn comes).
struct Input {
    std::unique_ptr<QKeyEvent> key;   // a key; else the mouse, as below
    QEvent::Type type = QEvent::None;   // MouseButtonPress, MouseButtonRelease, MouseMove or Wheel
    QPointF global;
    Qt::MouseButton button = Qt::NoButton;
    Qt::MouseButtons buttons;
    Qt::KeyboardModifiers modifiers;
    Qt::MouseEventSource source = Qt::MouseEventNotSynthesized;
    ulong timestamp = 0;
    QPoint pixelDelta;
    QPoint angleDelta;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    bool inverted = false;
    // Where the mouse was made: the window and the control under it then (a wheel turn goes back only over them), and
    // how many keys had come before it.
    QPointer<QWindow> over;
    QPointer<QWidget> under;
    quint64 keysBefore = 0;
};

// The line the key trace writes for `input` at `place`.
void trace(const char *place, const Input &input, const QObject *at, const QString &why)
{
    if (input.key)
        KeyTrace::key(place, *input.key, at, why);
    else if (input.type == QEvent::Wheel)
        KeyTrace::wheel(place, input.global, input.angleDelta, input.modifiers, at, why);
    else if (input.type != QEvent::MouseMove)
        KeyTrace::mouse(place, input.type, input.button, input.global, input.modifiers, at, why);
}

// True when the keyboard is in `to` but at a place that takes no keys: a child window's frame or the workspace
// around the child windows (the keyboard passes there as a child window closes, on its way to the control of the
// window behind), or no control at all. A key typed then waits until a control has the keyboard.
bool noControlHasKeyboard(const QWindow *to)
{
    if (!to || to != QGuiApplication::focusWindow() || QApplication::activePopupWidget())
        return false;
    const QWidget *f = QApplication::focusWidget();
    if (!f)
        return QApplication::activeWindow() != nullptr;
    return qobject_cast<const QMdiSubWindow *>(f) || qobject_cast<const QMdiArea *>(f)
           || (f->parentWidget() && qobject_cast<const QMdiArea *>(f->parentWidget()));
}

// What a key that waits now waits for, for the key trace.
QString waitsFor(std::size_t keysBefore)
{
    QString why;
    if (LongTask::running())
        why = QStringLiteral("a work runs");
    else if (g_stepsPending > 0)
        why = QStringLiteral("%1 step(s) pending, last begun: %2").arg(g_stepsPending).arg(TypedKeys::StepPending::lastName());
    else if (noControlHasKeyboard(QGuiApplication::focusWindow()))
        why = QStringLiteral("the keyboard is at %1, which takes no keys: for the control it goes on to").arg(nameOf(QApplication::focusWidget()));
    else
        why = QStringLiteral("no window takes keys now (focus window %1)").arg(nameOf(QGuiApplication::focusWindow()));
    if (keysBefore > 0)
        why += QStringLiteral("; behind %1 event(s)").arg(keysBefore);
    return why;
}

// How long an opened window may take to have the keyboard before the keys typed for it are let go (dropped): the
// window system gives it within a moment; a window it never gives it to must not hold the keyboard for good.
constexpr int kOpeningWaitMs = 5000;

// True when a key handed to `window` reaches it. The window system hands a key to the window it has given the
// keyboard, and tells the program of a change of keyboard a moment after the program has made it: it may still hand
// keys to a window under a box just shown (Qt drops a key for a window a box covers) or to a window just hidden (a
// list just closed: the key would go to a control no longer shown).
bool reaches(QWindow *window)
{
    return window && window->isVisible() && !QGuiApplicationPrivate::instance()->isWindowBlocked(window);
}

// True unless a box is up that `to` does not belong to (the box itself, or a list dropped down from it). An open
// list or menu takes the keys whatever it was opened from (a completion list of a box's text in a dialog, say):
// the toolkit hands every key to it while it is open.
bool takesKeysNow(QWindow *to)
{
    if (QWidget *popup = QApplication::activePopupWidget(); popup && popup->windowHandle() == to)
        return true;
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !modal->windowHandle())
        return true;
    for (QWindow *w = to; w; w = w->transientParent())
        if (w == modal->windowHandle())
            return true;
    return false;
}

// How many turns of the event loop keys wait at a place that takes no keys, with no step pending, for a control to
// take the keyboard: the workspace hands it on within a turn or two; where no control comes (a window with none),
// the keys go on to the window as they are.
constexpr int kTurnsForAControl = 4;

void holdKeysFromTheWindowSystem();

// Keys the display server addressed to a window the program no longer has. The server sends a key to the window
// that holds the keyboard at the moment it is typed: a list or menu that has just closed still holds it until the
// server learns of the close, so the keys typed right after the pick that closed it are addressed to a window already
// gone, and the toolkit drops a key for a window it does not know. Such a key is readdressed to the window that has the
// keyboard in the program (or the program's active window) and so goes the way of every other key: on to the control
// that has the keyboard, or waiting in the queue while a step is pending. The mouse likewise: a click made as a menu or
// list closes is addressed to it, and goes instead to the program's window at its place now.
class KeysForGoneWindows : public QAbstractNativeEventFilter {
public:
    KeysForGoneWindows()
    {
        // The mouse comes through the input extension's events when the display server has it (Qt asks for them so).
        if (auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            xcb_connection_t *c = x11->connection();
            static const char name[] = "XInputExtension";
            xcb_query_extension_reply_t *reply = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr);
            if (reply && reply->present)
                m_inputExtension = reply->major_opcode;
            free(reply);
        }
    }

    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        auto *generic = static_cast<xcb_generic_event_t *>(message);
        const uint8_t kind = generic->response_type & ~0x80;
        if (kind == XCB_KEY_PRESS || kind == XCB_KEY_RELEASE)
            readdressKey(reinterpret_cast<xcb_key_press_event_t *>(generic), kind == XCB_KEY_PRESS);
        else if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE || kind == XCB_MOTION_NOTIFY)
            readdressCoreMouse(reinterpret_cast<xcb_button_press_event_t *>(generic), kind);
        else if (kind == XCB_GE_GENERIC && m_inputExtension >= 0)
            readdressDeviceMouse(reinterpret_cast<DeviceEvent *>(generic));
        return false;
    }

private:
    // An input extension's device event as the display server's library hands it over: the protocol's event with the
    // library's full sequence number put in after its first 32 bytes. Positions are 16.16 fixed point, in the
    // screen's pixels.
    struct DeviceEvent {
        uint8_t response_type;
        uint8_t extension;
        uint16_t sequence;
        uint32_t length;
        uint16_t event_type;
        uint16_t deviceid;
        uint32_t time;
        uint32_t detail;
        xcb_window_t root;
        xcb_window_t event;
        xcb_window_t child;
        uint32_t full_sequence;
        int32_t root_x;
        int32_t root_y;
        int32_t event_x;
        int32_t event_y;
    };
    static_assert(offsetof(DeviceEvent, root_x) == 36 && offsetof(DeviceEvent, event_y) == 48);
    // The input extension's kinds of device event for the mouse.
    enum : uint16_t { kDevicePress = 4, kDeviceRelease = 5, kDeviceMotion = 6 };

    void readdressKey(xcb_key_press_event_t *key, bool press)
    {
        if (ours(key->event))
            return;
        if (const QWindow *to = readdressTo()) {
            if (KeyTrace::on())
                KeyTrace::note("readdressed", to,
                               QStringLiteral("display server's %1 of keycode %2 for a window gone")
                                   .arg(QLatin1String(press ? "press" : "release"),
                                        KeyTrace::keyHidden(to) ? QStringLiteral("(hidden)") : QString::number(int(key->detail))));
            key->event = xcb_window_t(to->winId());
        }
    }

    // The mouse the display server addressed to a window gone (a menu, a list or a box just closed, which held the
    // pointer when the button went down) or no longer shown: the toolkit would drop it unseen. It goes to the
    // program's window at its place now (the open list or menu, if one is open), and from there on as any click does
    // (waiting its turn behind keys held).
    void readdressCoreMouse(xcb_button_press_event_t *m, uint8_t kind)
    {
        const QWindow *addressed = ours(m->event);
        if (addressed && addressed->isVisible())
            return;
        const QPoint screen(m->root_x, m->root_y);
        const QWindow *to = windowAt(screen);
        traceMouse(kind == XCB_BUTTON_PRESS ? "press" : kind == XCB_BUTTON_RELEASE ? "release" : nullptr, m->detail, to);
        if (!to)
            return;
        const QPoint local = screen - nativeTopLeft(to);
        m->event = xcb_window_t(to->winId());
        m->event_x = int16_t(local.x());
        m->event_y = int16_t(local.y());
    }

    void readdressDeviceMouse(DeviceEvent *m)
    {
        if (m->extension != uint8_t(m_inputExtension)
            || (m->event_type != kDevicePress && m->event_type != kDeviceRelease && m->event_type != kDeviceMotion))
            return;
        const QWindow *addressed = ours(m->event);
        if (addressed && addressed->isVisible())
            return;
        const QPoint screen(m->root_x >> 16, m->root_y >> 16);
        const QWindow *to = windowAt(screen);
        traceMouse(m->event_type == kDevicePress ? "press" : m->event_type == kDeviceRelease ? "release" : nullptr, m->detail, to);
        if (!to)
            return;
        const QPoint origin = nativeTopLeft(to);
        m->event = xcb_window_t(to->winId());
        m->event_x = m->root_x - origin.x() * 65536;
        m->event_y = m->root_y - origin.y() * 65536;
    }

    // Presses and releases readdressed or left for no window are lines of the key trace (moves are not).
    static void traceMouse(const char *what, uint32_t button, const QWindow *to)
    {
        if (!what || !KeyTrace::on())
            return;
        if (to)
            KeyTrace::note("readdressed", to, QStringLiteral("display server's mouse %1 of button %2 for a window gone, to the window at its place")
                                                   .arg(QLatin1String(what)).arg(button));
        else
            KeyTrace::note("dropped", nullptr, QStringLiteral("display server's mouse %1 of button %2 for a window gone: no window of the program at its place")
                                                   .arg(QLatin1String(what)).arg(button));
    }

    // The program's window at `screen` (the screen's own pixels) now: an open list or menu takes the mouse wherever it
    // is, as it would from the display server.
    static const QWindow *windowAt(const QPoint &screen)
    {
        if (const QWidget *popup = QApplication::activePopupWidget(); popup && popup->windowHandle() && popup->windowHandle()->handle())
            return popup->windowHandle();
        const QScreen *s = QGuiApplication::primaryScreen();
        if (!s)
            return nullptr;
        const QPointF logical = QHighDpi::fromNativePixels(QPointF(screen), s);
        const QWindow *w = QGuiApplication::topLevelAt(logical.toPoint());
        return w && w->handle() ? w : nullptr;
    }

    // Where the window's inside begins on the screen, in the screen's own pixels.
    static QPoint nativeTopLeft(const QWindow *w)
    {
        return QHighDpi::toNativeGlobalPosition(QPointF(w->mapToGlobal(QPoint(0, 0))), w).toPoint();
    }

    // The program's window of the display server's window `id`, if the toolkit still has it.
    static const QWindow *ours(xcb_window_t id)
    {
        for (const QWindow *w : QGuiApplication::allWindows())
            if (w->handle() && xcb_window_t(w->winId()) == id)
                return w;
        return nullptr;
    }

    static const QWindow *readdressTo()
    {
        if (const QWindow *w = QGuiApplication::focusWindow(); w && w->handle())
            return w;
        if (const QWidget *active = QApplication::activeWindow(); active && active->windowHandle() && active->windowHandle()->handle())
            return active->windowHandle();
        for (const QWindow *w : QGuiApplication::topLevelWindows())
            if (w->handle() && w->isVisible() && w->type() != Qt::Popup && w->type() != Qt::ToolTip)
                return w;
        return nullptr;
    }

    int m_inputExtension = -1;
};

// What the clerk did that waits to be handed on, keys and the mouse in one line, in order; the one filter that holds
// keys typed meanwhile behind them.
class KeyQueue : public QObject {
public:
    // The queue, when the program has made it.
    static KeyQueue *existing() { return queue(); }
    // Whether an event the window system hands over now is one this queue is giving back (some versions of the
    // toolkit pass what is given back through the window system's handler again): not one typed anew.
    bool givingBack() const { return delivering(); }
    static KeyQueue &instance()
    {
        QPointer<KeyQueue> &q = queue();
        if (!q) {
            q = new KeyQueue(qApp);
            qApp->installEventFilter(q);
            connect(qApp, &QApplication::focusChanged, q, [q = q.data()] { q->focusMoved(); });
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                q->m_goneWindows = std::make_unique<KeysForGoneWindows>();
                qApp->installNativeEventFilter(q->m_goneWindows.get());
            }
            holdKeysFromTheWindowSystem();
        }
        return *q;
    }

    // A key typed that cannot go on yet: it waits behind those before it. Escape while a window is being opened is
    // a stop instead: what was typed for the window goes nowhere.
    void take(const QKeyEvent &key)
    {
        if (g_openings > 0 && key.key() == Qt::Key_Escape) {
            if (KeyTrace::on())
                KeyTrace::key("dropped", key, QApplication::focusWidget(), QStringLiteral("Escape while a window is being opened: a stop"));
            if (key.type() == QEvent::KeyPress)
                clear("typed for a window whose opening Escape stopped");
            return;
        }
        if (KeyTrace::on())
            KeyTrace::key("held", key, QApplication::focusWidget(), waitsFor(m_waiting.size()));
        Input input;
        input.key.reset(static_cast<QKeyEvent *>(key.clone()));
        m_waiting.push_back(std::move(input));
        resume();
    }

    void append(std::unique_ptr<QKeyEvent> key)
    {
        Input input;
        input.key = std::move(key);
        m_waiting.push_back(std::move(input));
        resume();
    }
    void clear(const char *why)
    {
        for (const Input &input : m_waiting) {
            if (KeyTrace::on())
                trace("dropped", input, nullptr, QLatin1String(why));
            // A press dropped whose release is still to come: the release, and the moves before it, go nowhere too.
            if (!input.key && input.type == QEvent::MouseButtonPress && (m_buttonsHeld & input.button)) {
                m_buttonsHeld &= ~input.button;
                m_buttonsDropped |= input.button;
            }
        }
        m_waiting.clear();
        disconnect(m_waitForWindow);
        m_waitForWindow = {};
    }
    bool waiting() const { return !m_waiting.empty(); }
    void resume()
    {
        if (m_waiting.empty() || m_scheduled || LongTask::running() || g_stepsPending > 0)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            next();
        });
    }

    // The mouse as the window system hands it over (`event`, on `window`): true when it waits in the line, behind
    // the keys typed before it. While keys are held or a step that moves the keyboard is pending, a press, a wheel
    // turn, and the moves and release that follow a press held wait in their turn, to go where they were made on the
    // screen, to whatever is there then (the window the keys before opened). A press that went on at once has its
    // moves and release go on at once too. A click on a box that has the keyboard while nothing waits in the line
    // goes at once (a box's answer is never held behind a step under it); so does everything while a work runs
    // (its box's Cancel is always at hand: the work's guard decides).
    bool holdsMouse(const Input &mouse, QWindow *window, bool nonClientArea)
    {
        if (delivering())
            return false;
        const QString why = KeyTrace::on() ? waitsFor(m_waiting.size()) : QString();
        switch (mouse.type) {
        case QEvent::MouseButtonPress:
            if (m_buttonsAhead != Qt::NoButton) {
                // Another button of a gesture already under way goes the way of its first.
                m_buttonsAhead |= mouse.button;
                return false;
            }
            if (m_buttonsHeld == Qt::NoButton && !(holdsTyped() && takesInLine(window, nonClientArea))) {
                m_buttonsAhead |= mouse.button;
                m_buttonsDropped &= ~mouse.button;
                pressGoes(mouse, window);
                return false;
            }
            m_buttonsHeld |= mouse.button;
            hold(mouse, why);
            return true;
        case QEvent::MouseButtonRelease:
            if (m_buttonsHeld & mouse.button) {
                m_buttonsHeld &= ~mouse.button;
                hold(mouse, why);
                return true;
            }
            if (m_buttonsDropped & mouse.button) {
                m_buttonsDropped &= ~mouse.button;
                if (KeyTrace::on())
                    trace("dropped", mouse, QApplication::widgetAt(mouse.global.toPoint()), QStringLiteral("its press was dropped"));
                return true;
            }
            m_buttonsAhead &= mouse.buttons;
            return false;
        case QEvent::MouseMove:
            if (m_buttonsHeld != Qt::NoButton) {
                hold(mouse, why);
                return true;
            }
            m_buttonsAhead &= mouse.buttons;
            m_buttonsDropped &= mouse.buttons;
            return m_buttonsDropped != Qt::NoButton;
        case QEvent::Wheel:
            if (m_buttonsHeld == Qt::NoButton && !(holdsTyped() && takesInLine(window, nonClientArea)))
                return false;
            hold(mouse, why);
            return true;
        default:
            return false;
        }
    }

    // A press goes on to `window` now, as the window system handed it. Paired into a double click with the press
    // before it only as the window system pairs two presses: the same button, on the same window and control, with
    // no key typed between them (the toolkit sees only their times and places).
    void pressGoes(const Input &press, QWindow *window)
    {
        const QWidget *under = QApplication::widgetAt(press.global.toPoint());
        if (m_lastPress.button != press.button || m_lastPress.window != window || m_lastPress.widget != under
            || m_lastPress.keysBefore != press.keysBefore)
            QGuiApplicationPrivate::mousePressButton = Qt::NoButton;
        m_lastPress = {press.button, window, const_cast<QWidget *>(under), press.keysBefore};
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t == QEvent::Polish || t == QEvent::Wheel)
            return wheelOnly(watched, event);
        if ((t == QEvent::WindowUnblocked || t == QEvent::Show) && m_waitForWindow && watched->isWidgetType()) {
            // A box gone, or a window shown: the window that has the keyboard may take the keys now.
            retry();
            return false;
        }
        if ((t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseButtonDblClick)
            && KeyTrace::on() && event->spontaneous()) {
            // Once per click, at the control it is first given to: the window under it has it first, then hands
            // the control under it one of its own (and that control's parents others, should it not take it).
            if (!watched->isWidgetType()) {
                m_clickTraced = !qobject_cast<QWindow *>(watched);
            } else if (!m_clickTraced) {
                m_clickTraced = true;
                const auto *mouse = static_cast<QMouseEvent *>(event);
                KeyTrace::mouse("delivered", t, mouse->button(), mouse->globalPosition(), mouse->modifiers(), watched,
                                LongTask::running() ? QStringLiteral("a work runs: its guard sees it next") : QString());
            }
            return false;
        }
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!watched->isWidgetType()) {
            // A key from the keyboard reaches the window that has it first, which hands it to its control.
            if (event->spontaneous() && qobject_cast<QWindow *>(watched)) {
                m_fromKeyboard = {event, t, key->key(), key->timestamp()};
                // A new key (Qt may make it where it made the one before): traced at the control it reaches.
                m_traced = nullptr;
            }
            return false;
        }
        if (!holds(watched, event)) {
            // Once per key, at the control it is first given to (Qt gives one a control leaves to the controls
            // around it too).
            if (KeyTrace::on() && t != QEvent::ShortcutOverride && event != m_traced) {
                m_traced = event;
                KeyTrace::key("delivered", *key, watched, LongTask::running() ? QStringLiteral("a work runs: its guard sees it next") : QString());
            }
            return false;
        }
        // A key typed while a step is pending or earlier ones wait goes behind them: kept from the shortcuts (the
        // override accepted, so that the press itself comes here), its press and release held.
        event->accept();
        if (t == QEvent::ShortcutOverride)
            return true;
        take(*key);
        return true;
    }

    // A drop-down, a date box or a number box takes the wheel only while it has the keyboard: turned over one the
    // clerk is not in, the wheel goes on to the window beneath (which scrolls), and never changes its value. The
    // toolkit gives such a box the keyboard at a wheel turn over it before the box sees the turn: a box here takes the
    // keyboard by a click or a key only. Every wheel turn a control is given is a line of the key trace.
    bool wheelOnly(QObject *watched, QEvent *event)
    {
        if (!watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const bool valueBox = qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractSpinBox *>(w);
        if (event->type() == QEvent::Polish) {
            if (valueBox && w->focusPolicy() == Qt::WheelFocus)
                w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QWidget *focus = QApplication::focusWidget();
        const bool refused = valueBox && !(focus && (focus == w || w->isAncestorOf(focus)));
        // Once per turn: only at the control it is first given to is it the window system's own.
        if (KeyTrace::on() && event->spontaneous()) {
            Input turn;
            turn.type = QEvent::Wheel;
            turn.global = wheel->globalPosition();
            turn.angleDelta = wheel->angleDelta();
            turn.pixelDelta = wheel->pixelDelta();
            turn.modifiers = wheel->modifiers();
            trace("delivered", turn, watched,
                  refused ? QStringLiteral("a box without the keyboard: on to the window beneath") : QString());
        }
        if (!refused)
            return false;
        event->ignore();
        return true;
    }

public:
    // True when the key event `event` on the control `watched` waits behind a pending step or earlier keys.
    bool holds(QObject *watched, QEvent *event) const
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        if (!watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // While a work runs its own guard holds the keys.
        if (LongTask::running())
            return false;
        // The key being handed on goes through, with everything Qt sends for it (its override, its shortcut, the
        // key itself to the control and on to the controls around it). A key typed meanwhile comes only in a loop
        // that key has started (a box it opened), a level deeper.
        if (delivering())
            return false;
        // A key the program gives a control itself (a Tab it sends to move on) is no key typed: it goes as it is.
        if (t != QEvent::ShortcutOverride && !event->spontaneous())
            return false;
        // Keys wait behind those still waiting; while a step is pending, the keys from the keyboard wait for it (a
        // key given to one control by name, as a test's does, goes to it). Those the window system hands over wait
        // before they reach the program at all (holdsTyped()).
        const bool fromKeyboard = m_fromKeyboard.event == event && m_fromKeyboard.type == t && m_fromKeyboard.key == key->key()
                                  && m_fromKeyboard.timestamp == key->timestamp();
        return !(m_waiting.empty() && (g_stepsPending == 0 || !fromKeyboard));
    }

    // True when a key the keyboard types now waits behind a pending step or the keys still waiting: taken where the
    // window system hands it over, before any of the toolkit's own handlers of keys sees it (the workspace's Ctrl+Tab,
    // which would otherwise go to the next window before a window being opened is up). Not the key being handed on
    // (it goes through at the level it is handed on at), nor while a work runs (its guard holds the keys).
    bool holdsTyped() const
    {
        if (LongTask::running())
            return false;
        if (delivering())
            return false;
        return !m_waiting.empty() || g_stepsPending > 0;
    }

private:
    using QObject::QObject;

    static QPointer<KeyQueue> &queue()
    {
        static QPointer<KeyQueue> q;
        return q;
    }

    // True while something waiting is being handed on, at the loop level it is handed on at.
    bool delivering() const { return m_deliveringAt >= 0 && QThread::currentThread()->loopLevel() == m_deliveringAt; }

    // True when the mouse on `window` waits in the line while keys are held: a window of the program's, but a box
    // that has the keyboard with nothing waiting (a step pending under the box holds no answer to it), and the
    // frame a window manager draws.
    bool takesInLine(QWindow *window, bool nonClientArea) const
    {
        if (!window || nonClientArea)
            return false;
        if (!m_waiting.empty())
            return true;
        const QWidget *modal = QApplication::activeModalWidget();
        const QWindow *focus = QGuiApplication::focusWindow();
        if (!modal || !modal->isVisible() || !modal->windowHandle() || focus != modal->windowHandle())
            return true;
        for (const QWindow *w = window; w; w = w->transientParent())
            if (w == modal->windowHandle())
                return false;
        return true;
    }

    void hold(const Input &mouse, const QString &why)
    {
        if (KeyTrace::on() && mouse.type != QEvent::MouseMove)
            trace("held", mouse, QApplication::widgetAt(mouse.global.toPoint()), why);
        Input copy;
        copy.type = mouse.type;
        copy.global = mouse.global;
        copy.button = mouse.button;
        copy.buttons = mouse.buttons;
        copy.modifiers = mouse.modifiers;
        copy.source = mouse.source;
        copy.timestamp = mouse.timestamp;
        copy.pixelDelta = mouse.pixelDelta;
        copy.angleDelta = mouse.angleDelta;
        copy.phase = mouse.phase;
        copy.inverted = mouse.inverted;
        copy.over = mouse.over;
        copy.under = mouse.under;
        copy.keysBefore = mouse.keysBefore;
        m_waiting.push_back(std::move(copy));
        resume();
    }

    void next()
    {
        // A step left by the key before goes first; its end resumes.
        if (m_waiting.empty() || LongTask::running() || g_stepsPending > 0)
            return;
        if (!m_waiting.front().key) {
            // The mouse goes where it was on the screen: it needs no window with the keyboard.
            Input mouse = std::move(m_waiting.front());
            m_waiting.pop_front();
            resume();
            deliverMouse(mouse);
            return;
        }
        QWindow *to = QGuiApplication::focusWindow();
        if (!reaches(to) || !takesKeysNow(to)) {
            // No window has the keyboard at this moment (a box just gone, the window it stood over not yet given the
            // keyboard back; a list just closed, the window it dropped from not yet given it back), or a box just
            // shown has not been given it yet: the keys wait for the window that takes it (a Return meant for the
            // box's button would otherwise go to the window under it, and be lost).
            if (!m_waitForWindow)
                m_waitForWindow = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
                    if (w)
                        retry();
                });
            return;
        }
        if (noControlHasKeyboard(to) && !m_noControlComes) {
            // The keyboard is on its way to a control (a child window just closed): the keys wait for it.
            waitForAControl();
            return;
        }
        std::unique_ptr<QKeyEvent> key = std::move(m_waiting.front().key);
        m_waiting.pop_front();
        // The next one comes in the following turn, also inside a loop this key may start (a box it opens takes the
        // keys typed after it, as it would have from the keyboard).
        resume();
        deliver(to, *key);
    }

    // Waits, a turn of the event loop at a time, for a control to take the keyboard; after a few turns with no step
    // pending and none come, the keys go on where the keyboard is.
    void waitForAControl()
    {
        if (m_waitingForAControl)
            return;
        m_waitingForAControl = true;
        if (KeyTrace::on())
            KeyTrace::note("waits-for-a-control", QApplication::focusWidget(),
                           QStringLiteral("the keyboard is at a place that takes no keys; %1 event(s) waiting").arg(m_waiting.size()));
        m_turnsWithoutAControl = 0;
        QTimer::singleShot(0, this, [this] { aTurnWithoutAControl(); });
    }
    void aTurnWithoutAControl()
    {
        if (!m_waitingForAControl)
            return;
        if (!noControlHasKeyboard(QGuiApplication::focusWindow())) {
            m_waitingForAControl = false;
            resume();
            return;
        }
        if (g_stepsPending > 0) {
            // A step has begun (it may give a control the keyboard): its end resumes the keys, which wait for a
            // control anew then. No turn is counted, or spent, meanwhile.
            m_waitingForAControl = false;
            return;
        }
        if (++m_turnsWithoutAControl >= kTurnsForAControl) {
            m_waitingForAControl = false;
            m_noControlComes = true;
            if (KeyTrace::on())
                KeyTrace::note("no-control-comes", QApplication::focusWidget(), QStringLiteral("the keys go on where the keyboard is"));
            resume();
            return;
        }
        QTimer::singleShot(0, this, [this] { aTurnWithoutAControl(); });
    }

public:
    // The keyboard has moved (a control has taken it, or left it): a place that takes no keys is waited at again.
    void focusMoved()
    {
        m_noControlComes = false;
        if (m_waitingForAControl && !noControlHasKeyboard(QGuiApplication::focusWindow())) {
            m_waitingForAControl = false;
            resume();
        }
    }
    // True when keys reaching `to` now wait for a control to take the keyboard.
    bool waitsForAControl(const QWindow *to) const { return !m_noControlComes && noControlHasKeyboard(to); }

private:
    // The keyboard may have come to a window that takes the keys: they go on.
    void retry()
    {
        disconnect(m_waitForWindow);
        m_waitForWindow = {};
        resume();
    }


    // The key goes to `to` as the keyboard gives it: through the window system's delivery, at once. The window hands
    // it to its control; its shortcuts, access keys and Qt's record of the keys held down see it as typed.
    void deliver(QWindow *to, const QKeyEvent &key)
    {
        // The modifiers as the window system gave them (for Ctrl, Alt or Shift itself, the state before the key:
        // QKeyEvent::modifiers() says the state after).
        const Qt::KeyboardModifiers modifiers = key.QInputEvent::modifiers();
        if (KeyTrace::on())
            KeyTrace::key("given-back", key, to,
                          QStringLiteral("in its turn, to the focus %1; %2 more waiting").arg(nameOf(QApplication::focusWidget())).arg(m_waiting.size()));
        const int before = m_deliveringAt;
        m_deliveringAt = QThread::currentThread()->loopLevel();
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
            to, ulong(key.timestamp()), key.type(), key.key(), modifiers, key.text(), key.isAutoRepeat(), ushort(key.count()));
        m_deliveringAt = before;
        // Qt's record of the keys held down is the state before the key; once it has been handled, the keys held
        // down are those after it (after Ctrl's release none, so a click that follows is a plain click).
        QGuiApplicationPrivate::modifier_buttons = key.modifiers();
    }

    // The mouse goes where it was made on the screen, to the window of the program there now (an open list or menu
    // takes every click while it is open, as from the mouse: one beside it closes it), through the window system's
    // delivery, at once: the window hands it to its control under that place (a press there gives it the keyboard).
    // The window system's own rules hold for it as for the mouse that goes at once: the moves and the release of a
    // press go to the window that took the press, wherever they are made (its grab); a press is paired into a double
    // click only with a press on the same window and control and no key between them; a wheel turn goes only to the
    // window and control it was turned over, else nowhere (a value changed in a window that was not there when the
    // wheel turned is a value the clerk never saw).
    void deliverMouse(const Input &mouse)
    {
        QWindow *to = nullptr;
        const bool ofAPress = mouse.type == QEvent::MouseMove || mouse.type == QEvent::MouseButtonRelease;
        if (ofAPress)
            to = m_pressTo.data();
        if (!to)
            if (const QWidget *popup = QApplication::activePopupWidget())
                to = popup->windowHandle();
        if (!to)
            to = QGuiApplication::topLevelAt(mouse.global.toPoint());
        if (mouse.type == QEvent::Wheel && (to != mouse.over || !mouse.under || QApplication::widgetAt(mouse.global.toPoint()) != mouse.under)) {
            if (KeyTrace::on())
                trace("dropped", mouse, QApplication::widgetAt(mouse.global.toPoint()),
                      QStringLiteral("turned over %1, which is not at its place now").arg(nameOf(mouse.under ? static_cast<QObject *>(mouse.under.data()) : mouse.over.data())));
            return;
        }
        if (!to && mouse.type == QEvent::MouseButtonRelease) {
            // The window that took the press is gone, and none is at the release's place: the release still ends the
            // press, so that no button is left down (a pressed button, a drag, an arrow stepping on).
            to = QGuiApplication::focusWindow();
            if (!to)
                if (const QWidget *active = QApplication::activeWindow())
                    to = active->windowHandle();
        }
        if (!to) {
            if (KeyTrace::on())
                trace("dropped", mouse, nullptr, QStringLiteral("no window of the program at that place now"));
            return;
        }
        if (KeyTrace::on())
            trace("given-back", mouse, QApplication::widgetAt(mouse.global.toPoint()),
                  QStringLiteral("in its turn, to %1 at its place; %2 more waiting").arg(nameOf(to)).arg(m_waiting.size()));
        if (mouse.type == QEvent::MouseButtonPress) {
            pressGoes(mouse, to);
            m_pressTo = to;
        }
        // The window system's delivery takes the screen's own pixels: a place kept from it is in the program's
        // (scaled) pixels, and goes back as the screen's (else a click on a display scaled twice lands at half).
        const QPointF local = QHighDpi::toNativeLocalPosition(to->mapFromGlobal(mouse.global), to);
        const QPointF global = QHighDpi::toNativeGlobalPosition(mouse.global, to);
        const int before = m_deliveringAt;
        m_deliveringAt = QThread::currentThread()->loopLevel();
        if (mouse.type == QEvent::Wheel) {
            // The wheel's delivery has no choice of its own: the window system's events are made synchronous for it.
            const bool synchronous = QWindowSystemInterfacePrivate::synchronousWindowSystemEvents;
            QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
            QWindowSystemInterface::handleWheelEvent(to, mouse.timestamp, local, global, mouse.pixelDelta, mouse.angleDelta,
                                                     mouse.modifiers, mouse.phase, mouse.source, mouse.inverted);
            QWindowSystemInterface::setSynchronousWindowSystemEvents(synchronous);
        } else {
            QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                to, mouse.timestamp, local, global, mouse.buttons, mouse.button, mouse.type, mouse.modifiers, mouse.source);
        }
        m_deliveringAt = before;
        // The press's grab ends with its last button's release; a wheel turn (which carries no buttons) ends none.
        if (mouse.type != QEvent::Wheel && mouse.buttons == Qt::NoButton)
            m_pressTo = nullptr;
    }

    std::deque<Input> m_waiting;
    std::unique_ptr<QAbstractNativeEventFilter> m_goneWindows;
    bool m_scheduled = false;
    bool m_waitingForAControl = false;   // keys wait at a place that takes no keys for a control to take the keyboard
    bool m_noControlComes = false;       // none came: keys go on there until the keyboard moves
    int m_turnsWithoutAControl = 0;
    const QEvent *m_traced = nullptr;   // the key event last traced as delivered
    bool m_clickTraced = true;          // the click the window system gave last has been traced as delivered
    int m_deliveringAt = -1;   // the loop level a key is being handed on at, or -1
    // The mouse buttons whose press waits in the line (their moves and release wait too), whose press went on at once
    // (their moves and release go on at once too), and whose press was dropped from the line (their release goes
    // nowhere).
    Qt::MouseButtons m_buttonsHeld;
    Qt::MouseButtons m_buttonsAhead;
    Qt::MouseButtons m_buttonsDropped;
    // The window a press given back went to: its moves and release follow it there.
    QPointer<QWindow> m_pressTo;
    // The press that went on last (at once or given back): the window and control it went to, and the keys before it.
    struct {
        Qt::MouseButton button = Qt::NoButton;
        QPointer<QWindow> window;
        QPointer<QWidget> widget;
        quint64 keysBefore = 0;
    } m_lastPress;
    // The key the keyboard last gave a window, as it goes on to the window's control.
    struct {
        const QEvent *event = nullptr;
        QEvent::Type type = QEvent::None;
        int key = 0;
        quint64 timestamp = 0;
    } m_fromKeyboard;
    QMetaObject::Connection m_waitForWindow;
};

// The keys as the window system hands them over, before Qt delivers them. One handed to a window it does not reach
// (a window under a box not yet given the keyboard, a window just hidden or gone) waits with the keys held back and
// goes on, in its turn, to the window the window system gives the keyboard to: as typed a moment later. While a work
// runs its guard holds the keys, on any control: a key for a window under the work's box goes to the box, to be held
// there with the others. The mouse made while keys are held waits behind them (KeyQueue::holdsMouse()).
class KeysFromTheWindowSystem : public QWindowSystemEventHandler {
public:
    // Handlers installed before this one still see every event, after it.
    explicit KeysFromTheWindowSystem(QWindowSystemEventHandler *next) : m_next(next) {}

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        // The display server says a window has the keyboard a moment after the program gave it: a menu or list
        // already closed again (a pick typed right after the key that opened it) is told it has the keyboard after
        // it is gone. Taken as said, the keyboard would leave the control that has it for no window at all, and come
        // back to it a moment later as if its window had been activated anew (a date box then starts its typing
        // over). A window no longer shown is not given the keyboard.
        if (auto *given = WindowSystemEvents::keyboardGiven(event)) {
            QWindow *activated = WindowSystemEvents::windowOf(given);
            if (activated && !activated->isVisible()) {
                if (KeyTrace::on())
                    KeyTrace::note("keyboard-not-taken", activated, QStringLiteral("the window system gave it to a window no longer shown"));
                return true;
            }
            if (KeyTrace::on())
                KeyTrace::note("window-system-gives-keyboard", activated, QLatin1String(KeyTrace::reasonName(given->reason)));
        }
        if (event->type == QWindowSystemInterfacePrivate::Key) {
            auto *key = static_cast<QWindowSystemInterfacePrivate::KeyEvent *>(event);
            // (A key given back was counted as it was taken.)
            if (KeyQueue *queue = KeyQueue::existing(); !queue || !queue->givingBack())
                ++g_keysTaken;
            if (KeyTrace::on())
                KeyTrace::key("taken", key->keyType, key->key, key->modifiers, key->unicode,
                              key->nullWindow() ? QGuiApplication::focusWindow() : key->window.data(),
                              QStringLiteral("focus window %1, focus %2").arg(nameOf(QGuiApplication::focusWindow()), nameOf(QApplication::focusWidget())));
            if (held(key))
                return true;
        }
        if (event->type == QWindowSystemInterfacePrivate::Mouse || event->type == QWindowSystemInterfacePrivate::Wheel) {
            if (KeyQueue *queue = KeyQueue::existing(); queue && heldMouse(*queue, event))
                return true;
        }
        return m_next ? m_next->sendEvent(event) : QWindowSystemEventHandler::sendEvent(event);
    }

private:
    static bool held(QWindowSystemInterfacePrivate::KeyEvent *key)
    {
        KeyQueue *queue = KeyQueue::existing();
        QWindow *to = key->nullWindow() ? QGuiApplication::focusWindow() : key->window.data();
        // A key for no window at all goes nowhere, as ever.
        if (!queue || (key->nullWindow() && !to)) {
            if (KeyTrace::on() && queue)
                KeyTrace::key("dropped", key->keyType, key->key, key->modifiers, key->unicode, nullptr, QStringLiteral("for no window"));
            return false;
        }
        // A key typed while a step is pending or keys wait goes behind them, whatever it is (Ctrl+Tab too).
        if (queue->holdsTyped()) {
            hold(*queue, key);
            return true;
        }
        if (reaches(to) && !LongTask::running() && queue->waitsForAControl(to)) {
            // The keyboard is on its way to a control (a child window just closed, its neighbour's control not yet
            // given it): the key waits for the control, not lost on the frame.
            hold(*queue, key);
            return true;
        }
        if (reaches(to))
            return false;
        if (LongTask::running()) {
            QWindow *box = nullptr;
            if (to && QGuiApplicationPrivate::instance()->isWindowBlocked(to, &box) && box) {
                if (KeyTrace::on())
                    KeyTrace::key("readdressed", key->keyType, key->key, key->modifiers, key->unicode, box,
                                  QStringLiteral("a work runs: to its box, from %1").arg(nameOf(to)));
                key->window = box;
                key->flags &= ~QWindowSystemInterfacePrivate::WindowSystemEvent::NullWindow;
            }
            return false;
        }
        // The window that has the keyboard in the program takes it now (the display server still sends keys to a
        // list or menu it was told of after it closed): it goes there, as every key typed now would.
        if (QWindow *focus = QGuiApplication::focusWindow();
            focus && focus != to && !queue->waiting() && g_stepsPending == 0 && reaches(focus) && takesKeysNow(focus)) {
            if (KeyTrace::on())
                KeyTrace::key("readdressed", key->keyType, key->key, key->modifiers, key->unicode, focus,
                              QStringLiteral("the window that has the keyboard, from %1").arg(nameOf(to)));
            key->window = focus;
            key->flags &= ~QWindowSystemInterfacePrivate::WindowSystemEvent::NullWindow;
            return false;
        }
        hold(*queue, key);
        return true;
    }

    // True when the mouse's `event` waits in the queue behind the keys held.
    static bool heldMouse(KeyQueue &queue, QWindowSystemInterfacePrivate::WindowSystemEvent *event)
    {
        Input mouse;
        QWindow *window = nullptr;
        bool nonClientArea = false;
        if (event->type == QWindowSystemInterfacePrivate::Wheel) {
            auto *wheel = static_cast<QWindowSystemInterfacePrivate::WheelEvent *>(event);
            mouse.type = QEvent::Wheel;
            mouse.global = wheel->globalPos;
            mouse.modifiers = wheel->modifiers;
            mouse.source = wheel->source;
            mouse.timestamp = wheel->timestamp;
            mouse.pixelDelta = wheel->pixelDelta;
            mouse.angleDelta = wheel->angleDelta;
            mouse.phase = wheel->phase;
            mouse.inverted = wheel->inverted;
            window = wheel->window.data();
        } else {
            auto *m = static_cast<QWindowSystemInterfacePrivate::MouseEvent *>(event);
            mouse.type = m->buttonType;
            mouse.global = m->globalPos;
            mouse.button = m->button;
            mouse.buttons = m->buttons;
            mouse.modifiers = m->modifiers;
            mouse.source = m->source;
            mouse.timestamp = m->timestamp;
            window = m->window.data();
            nonClientArea = m->nonClientArea;
        }
        if (mouse.type != QEvent::MouseButtonPress && mouse.type != QEvent::MouseButtonRelease && mouse.type != QEvent::MouseMove
            && mouse.type != QEvent::Wheel)
            return false;
        if (!window || !window->isVisible()) {
            // For a window gone or no longer shown (a menu or list just closed): the toolkit would drop it unseen. It
            // goes to the program's window at its place now, as the display server would have sent it a moment later.
            QWindow *at = nullptr;
            if (const QWidget *popup = QApplication::activePopupWidget())
                at = popup->windowHandle();
            if (!at)
                at = QGuiApplication::topLevelAt(mouse.global.toPoint());
            if (at && at != window && (mouse.type != QEvent::MouseMove || mouse.buttons != Qt::NoButton)) {
                if (KeyTrace::on() && mouse.type != QEvent::MouseMove)
                    trace("readdressed", mouse, at, QStringLiteral("for a window gone (%1), to the window at its place").arg(nameOf(window)));
                if (event->type == QWindowSystemInterfacePrivate::Wheel) {
                    auto *wheel = static_cast<QWindowSystemInterfacePrivate::WheelEvent *>(event);
                    wheel->window = at;
                    wheel->localPos = at->mapFromGlobal(wheel->globalPos);
                } else {
                    auto *m = static_cast<QWindowSystemInterfacePrivate::MouseEvent *>(event);
                    m->window = at;
                    m->localPos = at->mapFromGlobal(m->globalPos);
                }
                event->flags &= ~QWindowSystemInterfacePrivate::WindowSystemEvent::NullWindow;
                window = at;
            } else if (!window) {
                window = at;
            }
        }
        mouse.over = window;
        mouse.under = QApplication::widgetAt(mouse.global.toPoint());
        mouse.keysBefore = g_keysTaken;
        if (KeyTrace::on() && mouse.type != QEvent::MouseMove)
            trace("taken", mouse, mouse.under,
                  QStringLiteral("window %1, focus %2").arg(nameOf(window), nameOf(QApplication::focusWidget())));
        return queue.holdsMouse(mouse, window, nonClientArea);
    }

    // The key waits in the queue, as the program takes it from the keyboard.
    static void hold(KeyQueue &queue, const QWindowSystemInterfacePrivate::KeyEvent *key)
    {
        QKeyEvent typed(key->keyType, key->key, key->modifiers, key->nativeScanCode, key->nativeVirtualKey, key->nativeModifiers,
                        key->unicode, key->repeat, key->repeatCount, key->device);
        typed.setTimestamp(key->timestamp);
        queue.take(typed);
    }

    QWindowSystemEventHandler *m_next;
};

void holdKeysFromTheWindowSystem()
{
    // One for the program's life: the window system's events pass it until the end.
    static KeysFromTheWindowSystem *const handler = [] {
        auto *h = new KeysFromTheWindowSystem(QWindowSystemInterfacePrivate::eventHandler);
        QWindowSystemInterfacePrivate::eventHandler = h;
        return h;
    }();
    Q_UNUSED(handler);
}

// True when `window` has the keyboard: the control that has it lies in the window.
bool hasKeyboard(const QWidget *window)
{
    if (!window || !window->isVisible())
        return false;
    if (const QWidget *f = QApplication::focusWidget())
        return f == window || window->isAncestorOf(f);
    return window->isWindow() && QApplication::activeWindow() == window;
}

// A window being opened: holds the keys (a pending step) until the window has the keyboard, then lets them go on to
// it; drops them when the opening is refused or stopped. Closes the window it was opened from once the new one has
// the keyboard (or is gone).
class OpeningStep : public QObject {
public:
    OpeningStep() : QObject(qApp), m_pending(std::make_unique<TypedKeys::StepPending>(nullptr, "a window being opened"))
    {
        ++g_openings;
        qApp->installEventFilter(this);
    }
    ~OpeningStep() override { letGo(); }

    void name(QWidget *window, QWidget *opener)
    {
        m_window = window;
        m_opener = opener;
        m_named = true;
    }

    // The scope that opened the window has ended: the window is shown (or refused).
    void scopeEnded()
    {
        if (!m_window) {
            // Refused: nothing typed for it goes anywhere; the window it was opened from stays.
            drop("typed for a window whose opening was refused");
            m_opener = nullptr;
            deleteLater();
            return;
        }
        connect(qApp, &QApplication::focusChanged, this, [this] { settle(); });
        connect(m_window.data(), &QObject::destroyed, this, [this] { settle(); });
        m_giveUp.setSingleShot(true);
        m_giveUp.setInterval(kOpeningWaitMs);
        connect(&m_giveUp, &QTimer::timeout, this, [this] {
            drop("typed for a window that did not take the keyboard in time");
            m_gaveUp = true;
            settle();
        });
        m_giveUp.start();
        settle();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if ((t != QEvent::Show && t != QEvent::Hide) || !watched->isWidgetType() || !m_pending)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isWindow())
            return false;
        const bool ours = m_window && (w == m_window || w->isAncestorOf(m_window));
        if (t == QEvent::Hide) {
            // The window closed before it had the keyboard: nothing typed for it goes anywhere.
            if (ours && m_named) {
                drop("typed for a window that closed before it had the keyboard");
                QTimer::singleShot(0, this, [this] { settle(); });
            }
            return false;
        }
        // A box (not a work's progress box, which holds the keys itself): it says why the window is not opened, or
        // asks first. What was typed before it has the keyboard goes nowhere; it takes the keys typed after.
        if (!ours && w->isModal() && !LongTask::running() && !m_box) {
            m_box = w;
            connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { boxSettled(); });
            connect(w, &QObject::destroyed, this, [this] { boxSettled(); });
        }
        return false;
    }

private:
    // The box that came up meanwhile has the keyboard, or is gone already.
    void boxSettled()
    {
        if (!m_box || hasKeyboard(m_box) || !m_box->isVisible())
            drop("typed for a window a box came up before (the box takes the keys typed after it)");
    }

    // The keys typed for the window go nowhere, and the keyboard is no longer held for it.
    void drop(const char *why)
    {
        if (!m_pending)
            return;
        TypedKeys::clear(why);
        letGo();
    }

    void letGo()
    {
        if (!m_pending)
            return;
        --g_openings;
        if (qApp)
            qApp->removeEventFilter(this);
        m_pending.reset();   // the keys held go on
    }

    // Once the window has the keyboard, or is gone, or has not taken it in time: the keys go on to it (or nowhere),
    // and the window it was opened from closes.
    void settle()
    {
        if (m_box)
            boxSettled();
        const bool gone = !m_window || !m_window->isVisible();
        const bool has = !gone && hasKeyboard(m_window);
        if (!gone && !has && !m_gaveUp)
            return;
        if (has)
            letGo();
        else
            drop("typed for a window gone before it had the keyboard");
        if (!gone && !has && QApplication::activeModalWidget()) {
            // A box is up (over the window it was opened from, say): that window stays until the box is answered
            // and the new one has the keyboard.
            m_gaveUp = false;
            m_giveUp.start();
            return;
        }
        m_giveUp.stop();
        disconnect(qApp, &QApplication::focusChanged, this, nullptr);
        // Not while a work runs (a save waiting under its box): a window closed then would stop it.
        if (QWidget *opener = m_opener; opener && opener != m_window && opener->isVisible())
            LongTask::afterTasks(opener, [opener] {
                if (opener->isVisible())
                    opener->close();
            });
        m_opener = nullptr;
        deleteLater();
    }

    std::unique_ptr<TypedKeys::StepPending> m_pending;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_opener;
    QPointer<QWidget> m_box;   // a box that came up while the window was being opened
    bool m_named = false;
    bool m_gaveUp = false;
    QTimer m_giveUp;
};

} // namespace

namespace TypedKeys {

void handOn(std::vector<std::unique_ptr<QKeyEvent>> keys)
{
    KeyQueue &queue = KeyQueue::instance();
    for (auto &k : keys) {
        if (KeyTrace::on())
            KeyTrace::key("held", *k, nullptr, QStringLiteral("typed during a work, to go on after it"));
        queue.append(std::move(k));
    }
}

void install() { KeyQueue::instance(); }

void clear(const char *why) { KeyQueue::instance().clear(why); }

void resume() { KeyQueue::instance().resume(); }

bool holds(QObject *watched, QEvent *event)
{
    const KeyQueue *queue = KeyQueue::existing();
    return queue && queue->holds(watched, event);
}

bool windowBeingOpened() { return g_openings > 0; }

bool pending()
{
    const KeyQueue *queue = KeyQueue::existing();
    return g_stepsPending > 0 || (queue && queue->waiting());
}

StepPending::StepPending(const QObject *context, const char *what) : m_before(g_lastStep)
{
    // The queue's filter is there from the first step on: it holds the keys typed while one is pending.
    KeyQueue::instance();
    ++g_stepsPending;
    if (m_before)
        m_before->m_after = this;
    g_lastStep = this;
    if (KeyTrace::on()) {
        m_name = what ? QString::fromLatin1(what) + QStringLiteral(" (") + nameOf(context) + QLatin1Char(')') : nameOf(context);
        KeyTrace::note("step-begins", context, QStringLiteral("%1; %2 pending").arg(m_name).arg(g_stepsPending));
    }
}

StepPending::~StepPending()
{
    if (m_before)
        m_before->m_after = m_after;
    if (m_after)
        m_after->m_before = m_before;
    if (g_lastStep == this)
        g_lastStep = m_before;
    --g_stepsPending;
    if (KeyTrace::on())
        KeyTrace::note("step-ends", nullptr, QStringLiteral("%1; %2 pending").arg(m_name).arg(g_stepsPending));
    if (g_stepsPending == 0)
        if (KeyQueue *queue = KeyQueue::existing())
            queue->resume();
}

QString StepPending::lastName() { return g_lastStep ? g_lastStep->m_name : QString(); }

void later(QObject *context, std::function<void()> step, const char *what)
{
    auto pending = std::make_shared<StepPending>(context, what);
    QMetaObject::invokeMethod(
        context,
        [pending, step = std::move(step)]() mutable {
            // Let go before the step runs: the keys go on in the turns after it, and a box it opens takes them.
            pending.reset();
            step();
        },
        Qt::QueuedConnection);
}

WindowOpening::WindowOpening() : m_step(new OpeningStep) {}

WindowOpening::~WindowOpening()
{
    if (auto *step = static_cast<OpeningStep *>(m_step.data()))
        step->scopeEnded();
}

void WindowOpening::opens(QWidget *window, QWidget *opener)
{
    if (auto *step = static_cast<OpeningStep *>(m_step.data()))
        step->name(window, opener);
}

} // namespace TypedKeys
