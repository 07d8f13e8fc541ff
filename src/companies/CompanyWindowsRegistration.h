#pragma once
// How the rest of the program reaches the company windows: both register them with the window
// register (WindowRegistry.h).
//
// registerCompanyWindows(): the company list's buttons open the company windows (create, data
// folder, new session, delete, backup, restore, company path), each a single window of its own.
// The composition root calls it once before the company list is shown.
//
// registerMaintenanceWindows(): the maintenance windows of the signed-in company, opened from the
// main window's commands, each a single child window (a second command brings it forward):
//   ribbon "Reset Dates" (key 142) and Utilities > "Reset Financial Year"  -> frmResetFinancialYear
//   Help > "Remove null"                                                  -> frmRemoveNull
//   Administration > "Transfer Session" (a hidden item)                   -> frmSessionTransfer
#include "WindowRegistry.h"

void registerCompanyWindows();
void registerMaintenanceWindows(const Workspace::Registrar &reg = &Workspace::registerWindow);
