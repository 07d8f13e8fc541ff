/*
 * Hands the window register a key, a description and a factory for each company and maintenance
 * window, so what is registered is a way to build the window, not the window itself. Company
 * windows go straight to Workspace::registerWindow, while maintenance windows go through the
 * registrar the caller passes and keep the default frame.
 */
#include "CompanyWindowsRegistration.h"
#include "Workspace.h"
#include "frmBackup.h"
#include "frmChangeSession.h"
#include "frmCreateCompany.h"
#include "frmDeleteCompany.h"
#include "frmResetFinancialYear.h"
#include "frmSessionTransfer.h"

namespace {
// The window is constructed first, and load() runs on the finished object before the caller
// receives it. W needs a default constructor and a load(), and must derive from QWidget.
template <typename W>
QWidget *loaded()
{
    auto *w = new W;
    w->load();
    return w;
}

void company(const char *key, const char *description, Workspace::WindowFactory make)
{
    // A top-level window of its own: closing the company list leaves it open. It places itself
    // (the company windows open at the top left of the screen).
    Workspace::registerWindow({QLatin1String(key), QLatin1String(description), Workspace::Reuse::Single, std::move(make),
                               Workspace::Frame::OwnWindow});
}

void maintenance(const Workspace::Registrar &reg, const char *key, const char *description, Workspace::WindowFactory make)
{
    reg({QLatin1String(key), QLatin1String(description), Workspace::Reuse::Single, std::move(make)});
}
} // namespace

void registerCompanyWindows()
{
    company("frmCreateCompany", "The window for creating a new school", loaded<frmCreateCompany>);
    company("frmChangeSession", "The session transfer window", loaded<frmChangeSession>);
    company("frmBackup", "The backup window", loaded<frmBackup>);
    company("frmRestore", "The restore window", loaded<frmRestore>);
    company("frmDeleteCompany", "The window for deleting a school", loaded<frmDeleteCompany>);
    company("frmChangeDatabasePath", "The database path window", loaded<frmChangeDatabasePath>);
    company("frmMapCompanyPath", "The map company path window", loaded<frmMapCompanyPath>);
}

void registerMaintenanceWindows(const Workspace::Registrar &reg)
{
    maintenance(reg, "frmResetFinancialYear", "The window for resetting the session dates", loaded<frmResetFinancialYear>);
    maintenance(reg, "frmSessionTransfer", "The session transfer of students", loaded<frmSessionTransfer>);
    // This factory returns the window without calling load(), unlike those made by loaded.
    maintenance(reg, "frmRemoveNull", "The repair of empty fields", [] { return static_cast<QWidget *>(new frmRemoveNull); });
}
