#pragma once
// The rights of positions (UserRights.h) and the main window's menu rules that follow them.
#include "UserRights.h"

class QObject;

// The main window's two menu rules. Works on the children of `mainWindow` named "mnuUser" and
// "mnuUserProfile" (QAction, QMenu or any widget): mnuUser is disabled when the signed-in
// position's "User"/"View" right is "N" and enabled otherwise; mnuUserProfile is visible only to
// "SUPER USER" (exact case). Untrapped: a failing query throws DbError and leaves the items it
// had not reached as they were.
void ApplyMenuRights(QObject *mainWindow);
