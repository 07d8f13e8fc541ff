#pragma once
// What the windows of core need from the rest of the program, without including it. The
// composition root (src/app/main.cpp) and the main window set the hooks; each hook has a
// working default so core runs and is tested on its own.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QMainWindow;
class QMdiSubWindow;
class QWidget;

namespace Workspace {

// --- The main window -------------------------------------------------------------------------
// Makes the main window a sign-in shows. The default makes an empty main window titled
// "Orchardine". showMainWindow() makes the window delete itself when it is closed and calls
// mainWindowClosed() when it is gone; the window itself does neither.
using MainWindowFactory = std::function<QMainWindow *()>;
void setMainWindowFactory(MainWindowFactory factory);
// Makes the main window and shows it (its loading runs now). The caller extends its caption.
QMainWindow *showMainWindow();
// Takes back the main window that a sign-in which could not be finished made: it goes as if it had never been
// shown, the school left open and no company list shown. Nothing without a main window.
void withdrawMainWindow();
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

// --- Child-window contract ---------------------------------------------------------------------
// What a working window may ask of the main window that holds it. The main window installs itself
// as the host; with no host every call is a harmless no-op, so each window library is tested on
// its own. A working child window:
//   - carries a QLabel named "lblHeader" whose text names it in the open-window strip;
//   - may call Workspace::RegMDIChild(this) whenever its header changed (the strip follows
//     opening, activating and closing by itself);
//   - may offer a public slot Form_Refresh(), which RefreshActiveForm() calls;
//   - implements EntryWindow when it can hold an entry in progress, so that whatever would change
//     it under the user's hands (another receipt opened in it) asks first.

// Implemented by a working window that can hold an entry that is not saved yet.
class EntryWindow {
public:
    virtual ~EntryWindow() = default;
    // True while the window holds typed data that is not saved.
    virtual bool hasEntryInProgress() const = 0;
};

namespace Workspace {

// The main window's side of the contract.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // A child window announces itself (after a change of its header): the strip is rebuilt and
    // the window's button highlighted.
    virtual void registerChild(QWidget *window) = 0;
    // The working window that is active, or nullptr.
    virtual QWidget *activeChild() const = 0;
    // Shows an open working window again and makes it the active one.
    virtual void bringToFront(QWidget *window) { showInFront(window); }
    // Without a main window of its own: the window's sub-window of the workspace is shown and
    // activated, a window standing alone is raised and activated.
    static void showInFront(QWidget *window);
};

// Installed by the main window while it exists (nullptr removes it).
void setWindowHost(WindowHost *host);
WindowHost *windowHost();

// Rebuilds the strip and highlights `window`'s button. Nothing without a main window.
void RegMDIChild(QWidget *window);
// Calls the public slot Form_Refresh() of the active child window, when it has one.
void RefreshActiveForm();
// The caption the strip shows for a window: its lblHeader text, else its window title.
QString headerCaption(const QWidget *window);
// True when `window` (or its EntryWindow) holds an entry that is not saved.
bool hasEntryInProgress(const QWidget *window);
// Every open window of the program that holds an entry not saved yet (a working window of the main
// window or one standing alone), in the order of the strip's captions; empty when none does.
QList<QWidget *> windowsWithEntryInProgress();
// Says which windows hold an entry not saved (windowsWithEntryInProgress) and that `what` ("The refresh",
// "Closing the school") waits until each is saved or cancelled; shows the first of them in front, where the
// clerk finishes it. False (nothing said) when no window holds one.
bool toldEntriesInProgress(const QString &what);
// Calls `activated` every time `window` becomes the active child window of the workspace (also
// when it is first shown); a window that stands alone, every time it becomes the active window.
// A message box closing over the main window is no new activation of the child.
void onActivation(QWidget *window, std::function<void()> activated);
// Puts the keyboard on `control`, where the clerk's next step begins (Add after a save, the box a
// refusal names): at once when its window is the one in front (with a box up over the program, once
// the box is gone); when another child window is in front of it (a slip's viewer), as soon as its
// window comes to the front again.
void focusNextStep(QWidget *control);
// A child window of the workspace gets the keyboard back on the control it had (or was named for
// the next step) whenever it comes to the front again: when the child window in front of it closes,
// from the strip, from the menu.
void keepKeyboard(QMdiSubWindow *sub);

} // namespace Workspace

#include "WindowRegistry.h"
