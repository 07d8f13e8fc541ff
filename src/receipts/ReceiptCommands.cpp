#include "ReceiptCommands.h"
#include "frmFeesTransaction.h"
#include "frmFeesTransactionModify.h"
#include "frmMiscFeesReceipt.h"

namespace ReceiptCommands {

void registerWindows(const Registrar &reg)
{
    using Workspace::Reuse;
    reg({QStringLiteral("frmFeesTransaction"), QStringLiteral("The fees receipt window"), Reuse::Single,
         [] { return new frmFeesTransaction; }});
    // Also the window a stored miscellaneous receipt opens in (OpenVoucherForModify); when it is
    // open already, it is pointed at that receipt.
    reg({QStringLiteral("frmMiscFeesReceipt"), QStringLiteral("The miscellaneous fees receipt window"), Reuse::Single,
         [] { return new frmMiscFeesReceipt; }});
    // A stored fee receipt opens in the one receipt modification window.
    reg({QStringLiteral("frmFeesTransactionModify"), QStringLiteral("The receipt modification window"), Reuse::Single,
         [] { return new frmFeesTransactionModify; }});
}

void openFeesReceiptWindow() { Workspace::openWindow(QStringLiteral("frmFeesTransaction")); }
void openMiscFeesReceiptWindow() { Workspace::openWindow(QStringLiteral("frmMiscFeesReceipt")); }

} // namespace ReceiptCommands
