#pragma once
// The collection summary windows and the home dashboard as the main window's commands open them:
// frmFeesMonthlySummary, frmFeesSummary and frmHome. The composition root registers them:
//     SummaryReports::registerWindows(&Workspace::registerWindow);
#include "WindowRegistry.h"
#include <QString>
#include <functional>

class QWidget;

namespace SummaryReports {

using Registrar = Workspace::Registrar;

void registerWindows(const Registrar &reg);

} // namespace SummaryReports
