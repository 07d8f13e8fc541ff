#pragma once
// Registers the windows of the receipt registers and the fee set-up reports with the main
// window's command table:
//     RegisterReports::registerWindows(&Workspace::registerWindow);
#include "WindowRegistry.h"
#include <QString>
#include <functional>

class QWidget;

namespace RegisterReports {

using Registrar = Workspace::Registrar;
void registerWindows(const Registrar &reg);

} // namespace RegisterReports
