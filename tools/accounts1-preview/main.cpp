// Opens the item master and the material issue window on a temporary demo school, for a look at them.
#include "AccountCommands.h"
#include "AppState.h"
#include "CommandTable.h"
#include "PreviewSchool.h"
#include "MdiMain.h"
#include "ShellWindows.h"
#include "TestSupport.h"
#include "frmSale1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

// Works through the remaining arguments in order, each against the subwindow active at that
// moment. "first", "last" and "new" drive a frmSale1; any other word, and those three too while no
// such window is active, goes to showWindow as a key. A window's key therefore has to come before
// the words meant for it.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::ProgramFolder folder;
    QStringList args = app.arguments().mid(1);
    // Takes the option off `args` before the lambda below copies them: "--students 25 last" leaves
    // only "last".
    PreviewSchool::open(folder, QStringLiteral("Data 1"), PreviewSchool::takeStudents(args, 60));
    ShellWindows::registerAll();
    AccountCommands::registerWindows(&Workspace::registerWindow);
    auto *main = new MdiMain;
    main->show();
    QTimer::singleShot(200, main, [main, args] {
        for (const QString &a : args) {
            QMdiSubWindow *s = main->workspace()->activeSubWindow();
            auto *sale = s ? qobject_cast<frmSale1 *>(s->widget()) : nullptr;
            if (a == QLatin1String("first") && sale)
                sale->Browse(Accounts::Browse::First);
            else if (a == QLatin1String("last") && sale)
                sale->Browse(Accounts::Browse::Last);
            else if (a == QLatin1String("new") && sale)
                sale->cmdNew_Click();
            else
                main->showWindow(a);
            // `sale` was looked up before the command ran.
            if (sale)
                sale->cboItemName->hidePopup();
        }
    });
    return app.exec();
}
