#pragma once
// What the windows of core need from the rest of the program, without including it. The
// composition root (src/app/main.cpp) and the main window set the hooks; each hook has a
// working default so core runs and is tested on its own.
#include <QString>
#include <functional>

class QMainWindow;
class QWidget;

namespace Workspace {

// --- The main window -------------------------------------------------------------------------
// Makes the main window a sign-in shows. The default makes an empty main window titled
// "Orchardine". The window must delete itself on close and call mainWindowClosed() then.
using MainWindowFactory = std::function<QMainWindow *()>;
void setMainWindowFactory(MainWindowFactory factory);
// Makes the main window and shows it (its loading runs now). The caller extends its caption.
QMainWindow *showMainWindow();
// The main window while a user is signed in, or nullptr.
QMainWindow *mainWindow();
// Called by the main window when it has closed: closes the company database and shows the
// company list again.
void mainWindowClosed();

// --- Child windows ---------------------------------------------------------------------------
// Shows a working window as a child of the main window. The default shows it as a top-level
// window. The shell replaces it with its MDI area.
using ChildHost = std::function<void(QWidget *)>;
void setChildHost(ChildHost host);
void showChild(QWidget *window);

// --- The company list -------------------------------------------------------------------------
// Loads the company list anew and shows it.
void showCompanyList();

// --- Ending the program -----------------------------------------------------------------------
// Ends the program at once (the company list's close button). Tests replace it.
void setEndProgram(std::function<void()> end);
void endProgram();

// --- Windows that later parts of the program supply --------------------------------------------
// Says plainly that a window is not part of this build yet. Every not-yet-built window goes
// through here, so finding them is one search.
void notThereYet(const QString &what);

} // namespace Workspace
