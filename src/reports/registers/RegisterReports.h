#pragma once
// Registers the windows of the receipt registers and the fee set-up reports with the main
// window's command table:
//     RegisterReports::registerWindows(&CommandTable::registerWindow);
#include <QString>
#include <functional>

class QWidget;

namespace RegisterReports {

using Registrar = std::function<void(const QString &name, std::function<QWidget *()> factory)>;
void registerWindows(const Registrar &reg);

} // namespace RegisterReports
