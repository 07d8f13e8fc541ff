/*
 * Finds two menu items by object name and sets the enabled state of one and the visibility of the
 * other from the signed-in position.
 */
#include "Rights.h"
#include "AppState.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

static void setItem(QObject *item, const char *property, bool on)
{
    if (!item)
        return;
    // A menu is switched through its action: setVisible(true) on the QMenu itself would pop it up
    // instead of showing its entry in the menu bar.
    if (auto *m = qobject_cast<QMenu *>(item)) {
        QAction *a = m->menuAction();
        if (qstrcmp(property, "enabled") == 0)
            a->setEnabled(on);
        else
            a->setVisible(on);
        return;
    }
    item->setProperty(property, on);
}

void ApplyMenuRights(QObject *mainWindow)
{
    if (!mainWindow)
        return;
    QObject *user = mainWindow->findChild<QObject *>(QStringLiteral("mnuUser"));
    QObject *profile = mainWindow->findChild<QObject *>(QStringLiteral("mnuUserProfile"));
    // Queried before either item is set, so an exception here changes neither.
    const QVariant view = GetUserRight(App::CurrentUserPosition, RightsEntry::User, RightsAction::View);
    setItem(user, "enabled", !rightRefused(view));
    setItem(profile, "visible", App::CurrentUserPosition == QLatin1String(Rights::kSuperUser));
}
