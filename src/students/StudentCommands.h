#pragma once
// The student records' windows as the main window's commands open them.
//
// The composition root registers them with the command table of the main window:
//     StudentCommands::registerWindows(&CommandTable::registerWindow);
// and lets F3 in the student window open windows of other parts of the program (the route window)
// through the main window:
//     StudentCommands::setWindowShower([](const QString &name) { ...show the single instance... });
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace StudentCommands {

using WindowFactory = std::function<QWidget *()>;
using Registrar = std::function<void(const QString &name, WindowFactory factory)>;

// The windows of the student records: frmStudent, frmAddressBook, frmClass, frmSection, frmCaste,
// frmCategory, frmHouse, frmActivity, frmSearch.
const QStringList &windowNames();

// Registers a factory for each window with `reg` (each factory gives the window's single shared
// instance: the open one, or a new one), and a new student window per call with the record openers
// (OpenStudentForEdit).
void registerWindows(const Registrar &reg);

// The single shared instance of one of these windows: the open one, else a new one (loaded now,
// not yet shown); nullptr for another name.
QWidget *singleInstance(const QString &name);
// The open single instance, or nullptr.
QWidget *openInstance(const QString &name);

// Shows a window by name as its single shared instance. Without a shower set, these windows are
// shown through Workspace::showChild and any other name is "not there yet".
using WindowShower = std::function<void(const QString &name)>;
void setWindowShower(WindowShower shower);
void showWindow(const QString &name);

} // namespace StudentCommands
