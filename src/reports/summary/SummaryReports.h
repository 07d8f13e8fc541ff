#pragma once
// The collection summary windows and the home dashboard as the main window's commands open them:
// frmFeesMonthlySummary, frmFeesSummary and frmHome. The composition root registers them:
//     SummaryReports::registerWindows(&CommandTable::registerWindow);
#include <QString>
#include <functional>

class QWidget;

namespace SummaryReports {

using WindowFactory = std::function<QWidget *()>;
using Registrar = std::function<void(const QString &name, WindowFactory factory)>;

void registerWindows(const Registrar &reg);

} // namespace SummaryReports
