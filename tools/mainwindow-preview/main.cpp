// Opens the main window on a temporary school for a look at it: the arguments are ribbon keys
// ("57") or menu item names ("mnuOptions") whose commands run after the window has opened;
// "--menu mnuDisplay" (or "menu:mnuDisplay") pops a top-level menu open; "position:Clerk" signs in
// as a Clerk; "caption:mnuSep443=-Reports" gives a menu item another caption first (a titled
// separator, a picture tag) to look at how the menus draw it; "demo:N" opens a demo school of N
// students (with a year of receipts, materials and vouchers) instead of an empty one.
#include "AppState.h"
#include "PreviewSchool.h"
#include "ProgramWindows.h"
#include "CommandTable.h"
#include "Database.h"
#include "FeeSetupCommands.h"
#include "MdiMain.h"
#include "ReceiptCommands.h"
#include "StudentCommands.h"
#include "ShellWindows.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::ProgramFolder folder;
    int demoStudents = 0;
    for (const QString &a : app.arguments())
        if (a.startsWith(QLatin1String("demo:")))
            demoStudents = a.mid(5).toInt();
    if (demoStudents > 0) {
        PreviewSchool::open(folder, QStringLiteral("Demo"), demoStudents);
    } else {
        folder.openCompany(QStringLiteral("Data 1"));
        App::SetProgramColours();
    }
    // "position:NAME" signs in with that position, refused the users window ("User" / "View" = "N").
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    for (const QString &a : app.arguments())
        if (a.startsWith(QLatin1String("position:"))) {
            App::CurrentUserPosition = a.mid(9);
            App::CompanyDatabase().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) "
                                                       "VALUES (?, 'User', 'N', 'N', 'N', 'N', 'N')"),
                                        {App::CurrentUserPosition});
        }
    registerProgramWindows();
    auto *main = new MdiMain;
    main->setWindowTitle(main->windowTitle() + QStringLiteral(" [School Name: Test School, Dehradun]"));
    main->show();
    main->activateWindow();   // keys sent to the display reach the program
    QStringList commands;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--menu") && i + 1 < args.size())
            commands << QStringLiteral("menu:") + args[++i];
        else
            commands << args[i];
    }
    QTimer::singleShot(200, main, [main, commands] {
        for (const QString &c : commands) {
            if (c.startsWith(QLatin1String("position:")) || c.startsWith(QLatin1String("demo:")))
                continue;
            if (c.startsWith(QLatin1String("caption:"))) {
                const QString spec = c.mid(8);
                const int eq = int(spec.indexOf(QLatin1Char('=')));
                if (QAction *a = main->menuAction(spec.left(eq))) {
                    a->setSeparator(false);
                    a->setText(spec.mid(eq + 1));
                }
                continue;
            }
            if (c.startsWith(QLatin1String("menu:"))) {
                // Pops a top-level menu open, as a click on its title does.
                if (QMenu *m = main->topMenu(c.mid(5)))
                    main->menuBar()->setActiveAction(m->menuAction());
            } else if (c.startsWith(QLatin1String("mnu")))
                main->runMenuCommand(c);
            else
                main->runRibbonCommand(c);
        }
    });
    return app.exec();
}
