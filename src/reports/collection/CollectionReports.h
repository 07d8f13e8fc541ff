#pragma once
// The collection report windows as the main window's commands open them: the class report, the
// fees register and the fees card. The composition root registers them:
//     CollectionReports::registerWindows(&Workspace::registerWindow);
#include "WindowRegistry.h"
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace CollectionReports {
using Registrar = Workspace::Registrar;

const QStringList &windowNames();
// A new window of that name (loaded now, not shown); nullptr for another name.
QWidget *makeWindow(const QString &name);
void registerWindows(const Registrar &reg);
} // namespace CollectionReports
