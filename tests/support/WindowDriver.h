#pragma once
// Driving a window in a test as the office drives it: let queued work run, press keys and type into
// the box with the focus, tick a row of a list with the mouse, and read what the message boxes said.
#include "Messages.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace WindowDriver {

// Lets queued work (Enter moving on as Tab, a box opened later) run.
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
// Gives `box` the focus, empties it and types `text` into it (no settle).
void typeInto(QLineEdit *box, const QString &text);
// A left click in the middle of `w`, then settle().
void click(QWidget *w);
// The office pressing a button with the mouse: a test failure when it is missing, disabled or hidden
// on a shown window; else a left click in its middle (no settle).
void press(QWidget *button);
// The same for the child of `window` named `name`.
void press(QWidget *window, const char *name);
// The name of the widget with the focus; the open list or the edit box of a combo box stands for the
// combo box, and an unnamed part of a control for its nearest named parent. Empty when nothing has
// the focus.
QString focusName();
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
