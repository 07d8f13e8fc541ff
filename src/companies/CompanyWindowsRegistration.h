#pragma once
// How the rest of the program reaches the company windows.
//
// registerCompanyWindows(): the company list's buttons open the company windows (create, data
// folder, new session, delete, backup, restore, company path). The composition root calls it once
// before the company list is shown.
//
// The maintenance windows of the signed-in company are opened from the main window's commands,
// each showing its one instance as a child window (a second command brings it forward):
//   ribbon "Reset Dates" (key 142) and Utilities > "Reset Financial Year"  -> showResetFinancialYear()
//   Help > "Remove null"                                                  -> showRemoveNull()
//   Administration > "Transfer Session" (a hidden item)                   -> showSessionTransfer()
class QWidget;

void registerCompanyWindows();

QWidget *showResetFinancialYear();
QWidget *showRemoveNull();
QWidget *showSessionTransfer();
