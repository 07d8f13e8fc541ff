#pragma once
// The student account windows of this part as the main window's commands open them: the item
// master frmItems and the material issue window frmSale1. The composition root registers them:
//     AccountCommands::registerWindows(&CommandTable::registerWindow);
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace AccountCommands {

using WindowFactory = std::function<QWidget *()>;
using Registrar = std::function<void(const QString &name, WindowFactory factory)>;

const QStringList &windowNames();
// The single instance of a window: the open one, or a new one (loaded now, not shown).
QWidget *singleInstance(const QString &name);
QWidget *openInstance(const QString &name);
void registerWindows(const Registrar &reg);

// F3 in the material issue window: shows the item master (brought to the front when open).
void openItemMaster();

} // namespace AccountCommands
