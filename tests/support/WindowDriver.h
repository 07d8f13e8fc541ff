#pragma once
// Driving a window in a test as the office drives it: let queued work run, press keys and type into
// the box with the focus, tick a row of a list with the mouse, and read what the message boxes said.
#include "Messages.h"

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

namespace WindowDriver {

// Lets queued work (Enter moving on as Tab, a box opened later) run.
void settle();
// Closed windows go (as the event loop would delete them) and the workspace settles.
void settleClosing();
// A key on the widget with the focus (a test failure when nothing has it), then settle().
void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
// Text typed into the widget with the focus, then settle().
void type(const QString &text);
// The name of the widget with the focus; the open list or the edit box of a combo box stands for the
// combo box. Empty when nothing has the focus.
QString focusName();
// Clicks the tick box of a row of a list, then settle().
void clickTick(QTreeWidget *list, QTreeWidgetItem *item);
// The texts of the boxes a script answered, in order.
QStringList texts(const Msg::ScriptGuard &g);

} // namespace WindowDriver
