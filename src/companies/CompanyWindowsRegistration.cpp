#include "CompanyWindowsRegistration.h"
#include "CompanyWindows.h"
#include "Workspace.h"
#include "frmBackup.h"
#include "frmChangeSession.h"
#include "frmCreateCompany.h"
#include "frmDeleteCompany.h"
#include "frmResetFinancialYear.h"
#include "frmSessionTransfer.h"

#include <QPointer>

void registerCompanyWindows()
{
    CompanyWindows::registerWindow(CompanyWindow::CreateCompany, [] {
        auto *w = new frmCreateCompany;
        w->load();
        return static_cast<QWidget *>(w);
    });
    CompanyWindows::registerWindow(CompanyWindow::ChangeSession, [] {
        auto *w = new frmChangeSession;
        w->load();
        return static_cast<QWidget *>(w);
    });
    CompanyWindows::registerWindow(CompanyWindow::Backup, [] {
        auto *w = new frmBackup;
        w->load();
        return static_cast<QWidget *>(w);
    });
    CompanyWindows::registerWindow(CompanyWindow::Restore, [] {
        auto *w = new frmRestore;
        w->load();
        return static_cast<QWidget *>(w);
    });
    CompanyWindows::registerWindow(CompanyWindow::DeleteCompany, [] {
        auto *w = new frmDeleteCompany;
        w->load();
        return static_cast<QWidget *>(w);
    });
    CompanyWindows::registerWindow(CompanyWindow::ChangeDatabasePath, [] {
        auto *w = new frmChangeDatabasePath;
        w->load();
        return static_cast<QWidget *>(w);
    });
    CompanyWindows::registerWindow(CompanyWindow::MapCompanyPath, [] {
        auto *w = new frmMapCompanyPath;
        w->load();
        return static_cast<QWidget *>(w);
    });
}

namespace {
template <typename W>
QWidget *showOne(QPointer<W> &instance)
{
    if (!instance) {
        instance = new W;
        instance->load();
        Workspace::showChild(instance);
    } else {
        instance->show();
    }
    instance->raise();
    instance->activateWindow();
    return instance;
}

} // namespace

QWidget *showResetFinancialYear()
{
    static QPointer<frmResetFinancialYear> w;
    return showOne(w);
}

QWidget *showSessionTransfer()
{
    static QPointer<frmSessionTransfer> w;
    return showOne(w);
}

QWidget *showRemoveNull()
{
    static QPointer<frmRemoveNull> w;
    if (!w) {
        w = new frmRemoveNull;
        Workspace::showChild(w);
    } else {
        w->show();
    }
    w->raise();
    w->activateWindow();
    return w;
}
