#pragma once
// The fee set-up windows as the main window's commands open them: frmFees, frmRoute, frmFeesPlan,
// frmRoutePlan and frmFeesConcession. The composition root registers them with the command table:
//     FeeSetupCommands::registerWindows(&Workspace::registerWindow);
// The main window keeps the one instance of each and brings it to the front when it is open.
#include "WindowRegistry.h"
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace FeeSetupCommands {

using Registrar = Workspace::Registrar;

const QStringList &windowNames();
// A new window of that name (loaded now, not shown); nullptr for another name.
QWidget *makeWindow(const QString &name);
void registerWindows(const Registrar &reg);

} // namespace FeeSetupCommands
