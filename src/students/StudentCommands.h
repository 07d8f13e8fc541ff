#pragma once
// The student records' windows as the main window's commands open them. The composition root
// registers them with the window register:
//     StudentCommands::registerWindows(&Workspace::registerWindow);
// F3 in the student window opens windows of other parts of the program (the route window) through
// the same register (Workspace::openWindow).
#include "WindowRegistry.h"

#include <QString>
#include <QStringList>

namespace StudentCommands {

using Registrar = Workspace::Registrar;

// The windows of the student records: frmStudent, frmAddressBook, frmClass, frmSection, frmCaste,
// frmCategory, frmHouse, frmActivity, frmSearch.
const QStringList &windowNames();

// Registers each window with `reg`: single windows, but for the student window, which is one for
// the commands and a new one for each student opened for editing (OpenStudentForEdit).
void registerWindows(const Registrar &reg);

} // namespace StudentCommands
