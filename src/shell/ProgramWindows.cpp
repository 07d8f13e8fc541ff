#include "ProgramWindows.h"

#include "AccountCommands.h"
#include "CompanyWindowsRegistration.h"
#include "FeeSetupCommands.h"
#include "MdiMain.h"
#include "ReceiptCommands.h"
#include "ShellWindows.h"
#include "StudentCommands.h"
#include "Workspace.h"
#include "collection/CollectionReports.h"
#include "dues/DuesWindows.h"
#include "registers/RegisterReports.h"
#include "reports/AccountReportWindows.h"
#include "summary/SummaryReports.h"

#include <QHash>

// The main window's commands and the record openers open windows by name through the window
// register: each part of the program registers every window it supplies once, e.g.
//     reg({"frmFeesRegister", "The fees register", Workspace::Reuse::Single, [] { return new frmFeesRegister; }});
void registerCommandWindows(const Workspace::Registrar &reg)
{
    // The users and positions windows, school information, options and the company maintenance
    // windows of the main window's commands.
    ShellWindows::registerWindows(reg);

    // The student records: the student window, the address book, the five lookup lists, subjects
    // and activities, and the student search. F3 in the student window opens lists of other parts
    // (the route window) through the register.
    StudentCommands::registerWindows(reg);
    // Fee set-up: fee heads, routes, fee plans, route plans and student concessions.
    FeeSetupCommands::registerWindows(reg);

    // The fee receipts: the receipt window, the miscellaneous receipt window and the receipt
    // modification window (the last two also opened on a stored receipt by the record openers).
    ReceiptCommands::registerWindows(reg);
    // The monthly and class-wise fees summaries and the home dashboard.
    SummaryReports::registerWindows(reg);
    // The class report, the fees register and the fees card.
    CollectionReports::registerWindows(reg);
    // Dues and defaulters: fees dues, defaulters, demand register, yearly receivable, balance fees.
    DuesReports::registerWindows(reg);
    // Student accounts: the item master and the material issue window.
    AccountCommands::registerWindows(reg);
    // Student accounts, part two: the payment and receipt voucher, the payment and receipt
    // registers, the material issue register, the student ledger and the student balances.
    AccountReports::registerWindows(reg);
    // The receipt registers and the fee set-up reports.
    RegisterReports::registerWindows(reg);
}

void registerProgramWindows()
{
    // The company list's company windows.
    registerCompanyWindows();
    // MdiMain is the main window a sign-in opens.
    Workspace::setMainWindowFactory([] { return new MdiMain; });
    registerCommandWindows(&Workspace::registerWindow);
}

QString commandWindowDescription(const QString &key)
{
    // Read once from the registrations themselves; no window is made.
    static const QHash<QString, QString> descriptions = [] {
        QHash<QString, QString> d;
        registerCommandWindows([&d](Workspace::WindowKind kind) { d.insert(kind.key, kind.description); });
        return d;
    }();
    return descriptions.value(key);
}
