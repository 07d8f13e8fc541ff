#pragma once
// Driving a window in a test as the office drives it: let queued work run, press keys and type into
// the box with the focus, tick a row of a list with the mouse, and read what the message boxes said.
#include "Messages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace WindowDriver {

// Lets queued work (Enter moving on as Tab, a box opened later) run, and the keys typed ahead go on.
void settle();
// Closed windows go (as the event loop would delete them) and the workspace settles.
void settleClosing();
// Every window of the program closed and gone, and the workspace's stand-ins (the program's end) and open
// windows forgotten: the clean-up of a test that opened the program's windows.
void closeEveryWindow();
// Where a key goes: the open drop-down list of the control with the focus, else that widget.
QWidget *keyTarget();
// A key on the key target (a test failure when nothing has the focus), then settle().
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
// A key as the keyboard sends it: to the key target, else to the active window (a menu's access key),
// a test failure when no window takes it; then closed windows go (settleClosing()).
void press(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
// Tab (or Shift+Tab, `back`) until the control named has the focus: a test failure when it does not
// within `most` presses.
void tabTo(const QString &name, int most = 30, bool back = false);
// Text typed into the key target, a key a character (letters beyond ASCII too), then settle().
void type(const QString &text);

// One press and release of a key, with the text it types.
struct Stroke {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};
// The strokes of a short script, words apart: "F5 Return*3 12345 Return Space Alt+S". A word is a key by
// its name (Return, Enter, Tab, Backtab, Space, Escape, Backspace, Delete, Insert, Home, End, Up, Down,
// Left, Right, PageUp, PageDown, F1-F12), with Ctrl, Alt, Shift or Meta before it ("Shift+Tab", and
// "Alt+S" for a letter or digit); any other word ("admin", "12345", "a") is typed a character a stroke,
// and so is the text between double quotes ("\"Asha Rao\"", "\"End\""). "*N" after a word repeats it N
// times. A modifier before no key, a bad count or a quote left open is a test failure (and no strokes).
QList<Stroke> strokes(const QString &script);
// The window system giving a window the keyboard a moment after the program has asked for it (a box shown, a window
// activated), as X does: while a LateKeyboard lives, the window system's words that a window has the keyboard are kept
// back (the keyboard stays where it was, the window system still handing keys there) until giveNow() passes them on,
// in order.
class LateKeyboard {
public:
    LateKeyboard();
    ~LateKeyboard();
    LateKeyboard(const LateKeyboard &) = delete;
    LateKeyboard &operator=(const LateKeyboard &) = delete;
    // How many words it keeps back.
    int kept() const;
    void giveNow();

private:
    struct Step;
    std::unique_ptr<Step> m_step;
};

// The strokes as a clerk types them slowly: each delivered as typeAhead() delivers keys, then closed
// windows go and queued work runs before the next one.
void typeSlowly(const QList<Stroke> &keys);
// Keys as a busy computer delivers them: every stroke's press and release queued through the window
// system (each goes to the window that has the keyboard when it arrives), then all let go in one turn of
// the event loop, then settle(). Work that a key queued (Enter moving on as Tab) runs after the keys. As on
// a desktop, a window that pops up (a menu, an open list) takes the keys without becoming the active window
// (from the first call on).
void typeAhead(const QList<Stroke> &keys);
// The strokes queued through the window system as typeAhead() queues them, left for the event loop to hand over
// when it next runs (keys typed while the program is busy with something else).
void queueKeys(const QList<Stroke> &keys);
// A click of the mouse's left button at `global` on the screen (`clicks` 2: a double click), queued through the
// window system as the mouse gives it: to the window of the program under that place now (or to none), left for the
// event loop to hand over with the keys queued around it.
void queueClick(const QPoint &global, int clicks = 1);
// What queueKeys() and queueClick() queued, handed over in one turn of the event loop as typeAhead() does; then settle().
void handOverQueued();
// Gives `box` the focus, empties it and types `text` into it (no settle).
void typeInto(QLineEdit *box, const QString &text);
// A left click in the middle of `w`, then settle().
void click(QWidget *w);
// The office pressing a button with the mouse: a test failure when it is missing, disabled or hidden
// on a shown window; else a left click in its middle (no settle).
void press(QWidget *button);
// The same for the child of `window` named `name`.
void press(QWidget *window, const char *name);
// The name a control goes by: the open list or the edit box of a combo box stands for the combo box, and an
// unnamed part of a control for its nearest named parent.
QString nameOf(QObject *o);
// The name of the widget with the focus, as nameOf() says it. Empty when nothing has the focus.
QString focusName();
// The working window the focus is in and its control: "frmFeesTransaction/cmdAdd" ("(nothing)" when nothing
// has the focus; a window that is not a working window goes by its own name).
QString focusAt();
// Clicks the tick box of a row of a list, then settle().
void clickTick(QTreeWidget *list, QTreeWidgetItem *item);
// The texts of the boxes a script answered, in order.
QStringList texts(const Msg::ScriptGuard &g);
// Makes the boxes of `g` take the focus while they are up, as a box on the screen does: a window of
// their own is shown and made the active one (the control with the focus is left, for another
// window), answered by `answer` (else by its first button of OK and Yes) and closed as on a display
// without a window manager: nothing but the program makes the window under it active again.
// Answers queued on `g` come first and take no focus.
void boxesTakeTheFocus(Msg::ScriptGuard &g, std::function<QMessageBox::StandardButton(const Msg::Box &)> answer = {});

// A window a factory made (`made`, named `name` in the messages), shown as a window of its own that
// deletes itself when closed, made the active window and waited for. A window that is missing ends
// the test program; one that does not become active is warned of.
QWidget *showActive(QWidget *made, const QString &name);
// Calls `act` once with the program's modal dialog named `name` (the progress box "progressWindow", a
// dialog) when it is up and `ready` (when given) says so, from the event loop that its caller runs.
void whenUp(const QString &name, std::function<void(QWidget *)> act, std::function<bool(QWidget *)> ready = {});
template <typename W>
W *showActive(QWidget *made, const QString &name)
{
    W *w = qobject_cast<W *>(made);
    if (!w)
        qFatal("no window %s", qPrintable(name));
    showActive(static_cast<QWidget *>(w), name);
    return w;
}

} // namespace WindowDriver
