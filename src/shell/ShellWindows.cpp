#include "ShellWindows.h"
#include "CommandTable.h"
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
    Workspace::setMainWindowFactory([] { return new MdiMain; });
    CommandTable::registerWindow(QStringLiteral("frmUsers"), [] { return new frmUsers; });
    CommandTable::registerWindow(QStringLiteral("frmPosition"), [] { return new frmPosition; });
    CommandTable::registerWindow(QStringLiteral("frmCompany"), [] { return new frmCompany; });
    CommandTable::registerWindow(QStringLiteral("frmOptions"), [] { return new frmOptions; });
    // The maintenance windows of the signed-in company keep their one instance themselves.
    CommandTable::registerWindow(QStringLiteral("frmResetFinancialYear"), [] { return showResetFinancialYear(); });
    CommandTable::registerWindow(QStringLiteral("frmRemoveNull"), [] { return showRemoveNull(); });
    CommandTable::registerWindow(QStringLiteral("frmSessionTransfer"), [] { return showSessionTransfer(); });
}

} // namespace ShellWindows
