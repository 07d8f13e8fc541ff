// Opens the student records' windows on a temporary demo school, for a look at them.
#include "AppState.h"
#include "PreviewSchool.h"
#include "MdiMain.h"
#include "PlaceholderPhoto.h"
#include "RecordOpeners.h"
#include "ShellWindows.h"
#include "StudentCommands.h"
#include "Subjects.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmSearch.h"
#include "frmStudent.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TestSupport::ProgramFolder folder;
    QStringList args = app.arguments().mid(1);
    const QString company = PreviewSchool::open(folder, QStringLiteral("Data 1"), PreviewSchool::takeStudents(args, 60));
    PlaceholderPhoto::write(QDir(folder.path()).filePath(QStringLiteral("HAPPY.jpg")));
    if (args.contains(QLatin1String("subjects"))) {
        // A few subjects with their activities, for a look at the subjects window.
        Database &db = App::CompanyDatabase();
        Subjects::addSubject(db, QStringLiteral("English"), QStringLiteral("100"),
                             {{QStringLiteral("Reading"), QStringLiteral("20")}, {QStringLiteral("Recitation"), QStringLiteral("10")}});
        Subjects::addSubject(db, QStringLiteral("Mathematics"), QStringLiteral("100"),
                             {{QStringLiteral("Mental Maths"), QStringLiteral("20")}, {QStringLiteral("Maths Lab"), QStringLiteral("20")}});
        Subjects::addSubject(db, QStringLiteral("Art"), QStringLiteral("50"), {});
        args.removeAll(QStringLiteral("subjects"));
    }
    ShellWindows::registerAll();
    StudentCommands::registerWindows(&Workspace::registerWindow);
    auto *main = new MdiMain;
    main->show();
    // The whole screen, as a clerk keeps it (no window manager maximises it under a bare display).
    main->setGeometry(main->screen()->availableGeometry());
    main->activateWindow();   // keys sent to the display reach the program
    QTimer::singleShot(200, main, [main, args] {
        for (const QString &a : args) {
            if (a.startsWith(QLatin1String("student:"))) {
                OpenStudentForEdit(a.mid(8).toLongLong());
            } else if (a == QLatin1String("official")) {
                if (auto *w = qobject_cast<frmStudent *>(main->workspace()->activeSubWindow()->widget()))
                    emit w->cmdOfficialInfo->clicked();
            } else if (a.startsWith(QLatin1String("search:"))) {
                auto *s = qobject_cast<frmSearch *>(main->showWindow(QStringLiteral("frmSearch")));
                if (s)
                    s->txtSearch->setText(a.mid(7));
            } else {
                main->showWindow(a);
            }
        }
    });
    return app.exec();
}
