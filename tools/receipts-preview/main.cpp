// Opens the receipt windows on a temporary demo school, for a look at them.
#include "AppState.h"
#include "PreviewSchool.h"
#include "MdiMain.h"
#include "PlaceholderPhoto.h"
#include "ReceiptCommands.h"
#include "RecordOpeners.h"
#include "ShellWindows.h"
#include "StudentCommands.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmFeesTransaction.h"
#include "frmMiscFeesReceipt.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QTreeWidget>

// Sets up a demo school in a temporary folder, registers the windows and shows the main window,
// then plays the arguments as a small script. The script starts 200 ms after the event loop can
// run it and takes the arguments in order, each acting on whichever receipt window is active at
// that moment. A window therefore has to be opened by an earlier argument before one that fills it
// in.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::ProgramFolder folder;
    QStringList args = app.arguments().mid(1);
    const QString company = PreviewSchool::open(folder, QStringLiteral("Data 1"), PreviewSchool::takeStudents(args, 60));
    PlaceholderPhoto::write(QDir(folder.path()).filePath(QStringLiteral("HAPPY.jpg")));
    ShellWindows::registerAll();
    StudentCommands::registerWindows(&Workspace::registerWindow);
    ReceiptCommands::registerWindows(&Workspace::registerWindow);
    auto *main = new MdiMain;
    main->show();
    QTimer::singleShot(200, main, [main, args] {
        // Asked again for each argument, because the one before may have opened another window.
        // With no active window it gives null, the casts below give null too, and "add" or "regn:"
        // then does nothing.
        auto active = [main]() -> QWidget * {
            QMdiSubWindow *s = main->workspace()->activeSubWindow();
            return s ? s->widget() : nullptr;
        };
        for (const QString &a : args) {
            auto *fees = qobject_cast<frmFeesTransaction *>(active());
            auto *misc = qobject_cast<frmMiscFeesReceipt *>(active());
            if (a == QLatin1String("add")) {
                if (fees)
                    fees->cmdAdd_Click();
                if (misc)
                    misc->cmdAdd_Click();
            } else if (a.startsWith(QLatin1String("regn:"))) {
                QLineEdit *box = fees ? fees->txtRegnNo : misc ? misc->txtRegnNo : nullptr;
                if (box) {
                    // The number must be in the box before the lookup is called.
                    box->setText(a.mid(5));
                    if (fees)
                        fees->LookupStudent();
                    else
                        misc->LookupStudent();
                }
            } else if (a.startsWith(QLatin1String("tick:")) && fees) {
                // "tick:3" checks the top three rows, or all of them if the list is shorter; text
                // that is not a number gives 0 and checks none.
                const int n = a.mid(5).toInt();
                for (int i = 0; i < n && i < fees->lv2->topLevelItemCount(); ++i)
                    fees->lv2->topLevelItem(i)->setCheckState(0, Qt::Checked);
            } else if (a == QLatin1String("ok") && fees) {
                fees->cmdOK_Click();
            } else if (a.startsWith(QLatin1String("misc:"))) {
                OpenVoucherForModify(a.mid(5).toLongLong());
            } else {
                // Whatever no branch above has taken is used as a window name.
                main->showWindow(a);
            }
        }
    });
    return app.exec();
}
