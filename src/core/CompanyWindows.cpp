/*
 * Opens each maintenance window from a table that maps the kind of window to its factory and to a
 * weak pointer at the window last built. A factory has to be registered before show can build
 * anything; until then show only tells the user so. Closing a window deletes it and empties the
 * pointer, so the next show builds a fresh one.
 */
#include "CompanyWindows.h"
#include "Workspace.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace CompanyWindows {

namespace {
struct Entry {
    Factory factory;
    QPointer<QWidget> instance;
};
QHash<int, Entry> &registry()
{
    static QHash<int, Entry> r;
    return r;
}

QString title(CompanyWindow w)
{
    switch (w) {
    case CompanyWindow::CreateCompany: return QStringLiteral("The window for creating a new school");
    case CompanyWindow::ChangeDatabasePath: return QStringLiteral("The database path window");
    case CompanyWindow::ChangeSession: return QStringLiteral("The session transfer window");
    case CompanyWindow::DeleteCompany: return QStringLiteral("The window for deleting a school");
    case CompanyWindow::Backup: return QStringLiteral("The backup window");
    case CompanyWindow::Restore: return QStringLiteral("The restore window");
    case CompanyWindow::MapCompanyPath: return QStringLiteral("The map company path window");
    }
    return QString();
}
} // namespace

void registerWindow(CompanyWindow which, Factory factory) { registry()[int(which)].factory = std::move(factory); }

QWidget *openInstance(CompanyWindow which)
{
    // Uses find, not the index operator, so that asking about a window adds no entry.
    auto it = registry().find(int(which));
    return it == registry().end() ? nullptr : it->instance.data();
}

void show(CompanyWindow which)
{
    // The index operator adds an empty entry for an unregistered kind, which the factory test
    // catches. The reference is used again after the factory returns, so a factory must not add to
    // or clear the table.
    Entry &e = registry()[int(which)];
    if (!e.factory) {
        Workspace::notThereYet(title(which));
        return;
    }
    QWidget *w = e.instance.data();
    if (!w) {
        w = e.factory();
        if (!w)
            return;
        // A top-level window of its own: closing the company list leaves it open. It places
        // itself (the company windows open at the top left of the screen).
        w->setAttribute(Qt::WA_DeleteOnClose);
        e.instance = w;
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void clear() { registry().clear(); }

} // namespace CompanyWindows
