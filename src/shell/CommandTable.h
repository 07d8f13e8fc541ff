#pragma once
// The main window's two command tables, the ribbon and the menu bar, and the names of the working
// windows they open.
//
// The windows live in the libraries of their parts of the program, which register them with the
// window register (WindowRegistry.h) under their window names. A command whose window is not
// registered says plainly that the window is not part of this version yet (Workspace::notThereYet).
// The tables themselves are fixed data.
#include "WindowRegistry.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;

namespace CommandTable {

enum class Kind {
    None,              // side bars, separators, top-level menus
    ShowWindow,        // show the window's single default instance
    Users,             // the users window (the ribbon runs it whether or not the menu item is enabled)
    StartProgram,      // start an outside program from the program folder
    OpenOn,            // open the window on the command's request (the voucher window, the registers)
    HomeToggle,        // show or hide the home dashboard
    Exit,              // close the main window
};

struct Command {
    Kind kind = Kind::None;
    QString window;          // ShowWindow, OpenOn: the window name
    QString program;         // StartProgram: the file name in the program folder
    RecordRequest request;   // OpenOn: what the window is opened on (its kind)
};

struct RibbonTab { QString key, caption; };
struct RibbonGroup { QString key, tab, caption; };
struct RibbonButton {
    QString key, group, caption;
    int picture = 0;
    QString toolTip;         // empty: the ribbon shows the caption
    Command command;
};
struct MenuItem {
    int level = 2;           // 1 a top-level menu, 2 an item of the menu above it
    QString name, caption;
    QKeySequence shortcut;
    Command command;
    bool hidden = false;     // made hidden, and nothing shows it
};

const QVector<RibbonTab> &ribbonTabs();
const QVector<RibbonGroup> &ribbonGroups();
const QVector<RibbonButton> &ribbonButtons();
const QVector<MenuItem> &menuItems();
// The ribbon button with this key, or nullptr.
const RibbonButton *ribbonButton(const QString &key);
const MenuItem *menuItem(const QString &name);

// --- The working windows -----------------------------------------------------------------------
// Every window name the tables name, and a plain description for the "not there yet" message: the
// one the window is registered with (ProgramWindows.h), or for the names with no window behind
// them a text of the table's own.
QStringList windowNames();
QString windowDescription(const QString &name);
// True for the menu items that have no window of the program behind them (the calendar, the
// conversion house, voucher numbering): their command reports that in the error box.
bool hasNoWindowBehind(const QString &name);
// The names the tables name that are not registered.
QStringList missingWindows();

// --- Outside programs --------------------------------------------------------------------------
// How a program is started (tests replace it). Returns false when it could not be started.
using ProcessStarter = std::function<bool(const QString &program, const QString &workingFolder)>;
void setProcessStarter(ProcessStarter starter);
// The file in the program folder: `fileName` in any letter case, or the same name without ".exe".
// Empty when there is none.
QString findInProgramFolder(const QString &fileName);
// The calculator of the desktop found on the PATH, or empty.
QString desktopCalculator();
// Starts `fileName` from the program folder, not waited for. The calculator falls back to the
// desktop's calculator. Returns an empty text on success, else the reason (with its path).
QString startProgram(const QString &fileName, int *errorNumber = nullptr);

} // namespace CommandTable
