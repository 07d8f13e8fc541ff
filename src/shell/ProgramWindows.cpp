#include "ProgramWindows.h"

#include "AccountCommands.h"
#include "CommandTable.h"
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

// The main window's commands open windows by name: each part of the program registers a factory
// for every window it supplies, e.g.
//     CommandTable::registerWindow("frmFeesRegister", [] { return new frmFeesRegister; });
void registerProgramWindows()
{
    // The company list's company windows.
    registerCompanyWindows();
    // The main window, the users and positions windows, school information, options and the
    // company maintenance windows of the main window's commands.
    ShellWindows::registerAll();

    // The student records: the student window, the address book, the five lookup lists, subjects
    // and activities, and the student search. F3 in the student window opens lists of other parts
    // (the route window) through the main window.
    StudentCommands::registerWindows(&CommandTable::registerWindow);
    // Fee set-up: fee heads, routes, fee plans, route plans and student concessions.
    FeeSetupCommands::registerWindows(&CommandTable::registerWindow);
    StudentCommands::setWindowShower([](const QString &name) {
        if (auto *main = qobject_cast<MdiMain *>(Workspace::mainWindow()))
            main->showWindow(name);
    });

    // The fee receipts: the receipt window and the miscellaneous receipt window (also opened on a
    // stored miscellaneous receipt by the record openers).
    ReceiptCommands::registerWindows(&CommandTable::registerWindow);
    // The monthly and class-wise fees summaries and the home dashboard.
    SummaryReports::registerWindows(&CommandTable::registerWindow);
    // The class report, the fees register and the fees card.
    CollectionReports::registerWindows(&CommandTable::registerWindow);
    // Dues and defaulters: fees dues, defaulters, demand register, yearly receivable, balance fees.
    DuesReports::registerWindows(&CommandTable::registerWindow);
    // Student accounts: the item master and the material issue window.
    AccountCommands::registerWindows(&CommandTable::registerWindow);
    // Student accounts, part two: the payment and receipt voucher, the payment and receipt
    // registers, the material issue register, the student ledger and the student balances.
    AccountReports::registerWindows(&CommandTable::registerWindow);
    // The receipt registers and the fee set-up reports.
    RegisterReports::registerWindows(&CommandTable::registerWindow);
}
