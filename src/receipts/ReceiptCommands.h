#pragma once
// The fee receipt windows: frmFeesTransaction and frmMiscFeesReceipt as the main window's commands
// open them, and the receipt modification window frmFeesTransactionModify that a receipt opened
// from a report opens in. The composition root registers them with the window register:
//     ReceiptCommands::registerWindows(&Workspace::registerWindow);
#include "WindowRegistry.h"

namespace ReceiptCommands {

using Registrar = Workspace::Registrar;
void registerWindows(const Registrar &reg);

// Shows a window without the main window's command table (tools).
void openFeesReceiptWindow();
void openMiscFeesReceiptWindow();

} // namespace ReceiptCommands
