#pragma once
// The fee receipt windows as the main window's commands open them: frmFeesTransaction and
// frmMiscFeesReceipt. The composition root registers them with the command table:
//     ReceiptCommands::registerWindows(&CommandTable::registerWindow);
// which also registers the miscellaneous receipt window and the receipt modification window
// frmFeesTransactionModify with the record openers, so a receipt opened from a report opens in
// the window of its kind.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace ReceiptCommands {

using WindowFactory = std::function<QWidget *()>;
using Registrar = std::function<void(const QString &name, WindowFactory factory)>;

const QStringList &windowNames();
// The single instance of a window: the open one, or a new one (loaded now, not shown); nullptr for
// another name.
QWidget *singleInstance(const QString &name);
QWidget *openInstance(const QString &name);
void registerWindows(const Registrar &reg);

// Shows a window without the main window's command table (tools).
void openFeesReceiptWindow();
void openMiscFeesReceiptWindow();

} // namespace ReceiptCommands
