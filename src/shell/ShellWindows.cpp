#include "ShellWindows.h"
#include "CompanyWindowsRegistration.h"
#include "MdiMain.h"
#include "Workspace.h"
#include "frmCompany.h"
#include "frmOptions.h"
#include "frmPosition.h"
#include "frmUsers.h"

namespace ShellWindows {

void registerAll()
{
    using Workspace::Reuse;
    Workspace::setMainWindowFactory([] { return new MdiMain; });
    Workspace::registerWindow({QStringLiteral("frmUsers"), QStringLiteral("The users window"), Reuse::Single, [] { return new frmUsers; }});
    Workspace::registerWindow(
        {QStringLiteral("frmPosition"), QStringLiteral("The user positions window"), Reuse::Single, [] { return new frmPosition; }});
    Workspace::registerWindow(
        {QStringLiteral("frmCompany"), QStringLiteral("The school information window"), Reuse::Single, [] { return new frmCompany; }});
    Workspace::registerWindow({QStringLiteral("frmOptions"), QStringLiteral("The options window"), Reuse::Single, [] { return new frmOptions; }});
    // The maintenance windows of the signed-in company.
    registerMaintenanceWindows();
}

} // namespace ShellWindows
