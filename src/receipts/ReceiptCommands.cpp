#include "ReceiptCommands.h"
#include "AppState.h"
#include "Messages.h"
#include "RecordOpeners.h"
#include "Workspace.h"
#include "frmFeesTransaction.h"
#include "frmFeesTransactionModify.h"
#include "frmMiscFeesReceipt.h"


namespace ReceiptCommands {

namespace {

QWidget *make(const QString &name)
{
    if (name == QLatin1String("frmFeesTransaction"))
        return new frmFeesTransaction;
    if (name == QLatin1String("frmMiscFeesReceipt"))
        return new frmMiscFeesReceipt;
    if (name == QLatin1String("frmFeesTransactionModify"))
        return new frmFeesTransactionModify;
    return nullptr;
}
} // namespace

const QStringList &windowNames()
{
    static const QStringList n{QStringLiteral("frmFeesTransaction"), QStringLiteral("frmMiscFeesReceipt")};
    return n;
}

static Workspace::SingleInstances &instances()
{
    static Workspace::SingleInstances i(make);
    return i;
}

QWidget *openInstance(const QString &name) { return instances().open(name); }

QWidget *singleInstance(const QString &name) { return instances().get(name); }

void registerWindows(const Registrar &reg)
{
    for (const QString &name : windowNames())
        reg(name, [name] { return singleInstance(name); });
    // A stored miscellaneous receipt opens in the one miscellaneous receipt window; when that is
    // already open (from the command), it is pointed at the receipt.
    RecordOpeners::registerWindow(QStringLiteral("frmMiscFeesReceipt"), []() -> QWidget * {
        if (auto *open = qobject_cast<frmMiscFeesReceipt *>(openInstance(QStringLiteral("frmMiscFeesReceipt")))) {
            if (open->hasUnsavedChanges() &&
                !Msg::askYesNo(QStringLiteral("The receipt on screen has changes that are not saved.\rOpen the other receipt and lose them?"),
                               open->windowTitle()))
                return open;
            open->openRecord(App::VoucherToModify);
            return open;
        }
        return singleInstance(QStringLiteral("frmMiscFeesReceipt"));
    });
    // A stored fee receipt opens in the one receipt modification window, which reads
    // App::VoucherToModify when it is made; an open one is pointed at the receipt by the opener.
    RecordOpeners::registerWindow(QStringLiteral("frmFeesTransactionModify"),
                                  [] { return singleInstance(QStringLiteral("frmFeesTransactionModify")); });
}

void openFeesReceiptWindow() { Workspace::showChild(singleInstance(QStringLiteral("frmFeesTransaction"))); }
void openMiscFeesReceiptWindow()
{
    App::EditFlag = 0;
    Workspace::showChild(singleInstance(QStringLiteral("frmMiscFeesReceipt")));
}

} // namespace ReceiptCommands
