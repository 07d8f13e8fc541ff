/*
 * Hands the users, positions, school information and options windows to a registrar, each with a
 * name, a description, a reuse rule and a lambda that makes the window when called, then lets
 * registerMaintenanceWindows() add its own.
 */
#include "ShellWindows.h"
#include "CompanyWindowsRegistration.h"
#include "MdiMain.h"
#include "Workspace.h"
#include "frmCompany.h"
#include "frmOptions.h"
#include "frmPosition.h"
#include "frmUsers.h"

namespace ShellWindows {

void registerWindows(const Workspace::Registrar &reg)
{
    using Workspace::Reuse;
    reg({QStringLiteral("frmUsers"), QStringLiteral("The users window"), Reuse::Single, [] { return new frmUsers; }});
    reg({QStringLiteral("frmPosition"), QStringLiteral("The user positions window"), Reuse::Single, [] { return new frmPosition; }});
    reg({QStringLiteral("frmCompany"), QStringLiteral("The school information window"), Reuse::Single, [] { return new frmCompany; }});
    reg({QStringLiteral("frmOptions"), QStringLiteral("The options window"), Reuse::Single, [] { return new frmOptions; }});
    // The maintenance windows of the signed-in company.
    registerMaintenanceWindows(reg);
}

void registerAll()
{
    // This stores only the way to make the main window; no MdiMain is built here.
    Workspace::setMainWindowFactory([] { return new MdiMain; });
    registerWindows(&Workspace::registerWindow);
}

} // namespace ShellWindows
