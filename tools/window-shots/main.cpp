// Opens each registered window in the main window on a demo school of 60 students and saves what
// it shows (the window's own area, without the child-window frame) as FOLDER/NAME.png; then the
// windows that open on their own (sign-in, splash, company list and company windows, the receipt
// opened for modification), each shown as a window of its own. Boxes the
// windows would show are answered Ok (or Yes) and listed on the standard error.
// The text cursor does not blink, so two runs on the same tree give the same pictures; the restore
// window lists the working folder, so run both from the same folder with the same files in it.
#include "AppState.h"
#include "CommandTable.h"
#include "Database.h"
#include "PreviewSchool.h"
#include "MdiMain.h"
#include "Messages.h"
#include "ProgramWindows.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmBackup.h"
#include "frmChangeSession.h"
#include "frmCompanyMaster.h"
#include "frmCreateCompany.h"
#include "frmDeleteCompany.h"
#include "frmFeesTransactionModify.h"
#include "frmLogin.h"
#include "frmSelectCompany.h"
#include "frmSplash.h"

#include <functional>

#include <QApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QTextStream>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setCursorFlashTime(0);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << "usage: orchardine-window-shots FOLDER [NAME...]\n";
        return 2;
    }
    const QString out = QDir(args.first()).absolutePath();
    QDir().mkpath(out);
    TestSupport::ProgramFolder folder;
    PreviewSchool::open(folder, QStringLiteral("Demo"), 60);
    registerProgramWindows();

    Msg::Script script;
    QString current;
    script.handler = [&current](const Msg::Box &b) {
        QTextStream(stderr) << current << ": box \"" << b.text << "\"\n";
        return b.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok
               : b.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::No;
    };
    Msg::installScript(&script);

    auto *main = new MdiMain;
    main->resize(1280, 900);
    main->show();
    QStringList names = args.mid(1);
    const bool all = names.isEmpty();
    if (all) {
        for (const QString &n : CommandTable::windowNames())
            if (Workspace::hasWindow(n))
                names << n;
        // Registered, but opened from other windows rather than from a command of the tables.
        for (const QString &n : {QStringLiteral("frmActivity"), QStringLiteral("frmSearch")})
            if (Workspace::hasWindow(n) && !names.contains(n))
                names << n;
    }
    int saved = 0;
    // Shown as windows of their own below, though some are registered too.
    const QStringList own{"frmLogin", "frmSplash", "frmSelectCompany", "frmCompanyMaster", "frmFeesTransactionModify",
                          "frmCreateCompany", "frmChangeSession", "frmBackup", "frmRestore", "frmDeleteCompany",
                          "frmChangeDatabasePath", "frmMapCompanyPath"};
    for (const QString &n : names) {
        if (!Workspace::hasWindow(n) || own.contains(n))
            continue;   // one of the windows that open on their own (below)
        current = n;
        QWidget *w = main->showWindow(n);
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (!w) {
            QTextStream(stderr) << n << ": not opened\n";
            continue;
        }
        if (w->grab().save(QDir(out).filePath(n + QStringLiteral(".png"))))
            ++saved;
        if (auto *sw = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            sw->close();
        else
            w->close();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    // The windows that open on their own.
    const QVector<QPair<QString, std::function<QWidget *()>>> ownWindows{
        {QStringLiteral("frmLogin"), [] { return new frmLogin; }},
        {QStringLiteral("frmSplash"), [] { return new frmSplash; }},
        {QStringLiteral("frmSelectCompany"), [] { return new frmSelectCompany; }},
        {QStringLiteral("frmCompanyMaster"), [] { auto *w = new frmCompanyMaster; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmFeesTransactionModify"), [] { return new frmFeesTransactionModify; }},
        {QStringLiteral("frmCreateCompany"), [] { auto *w = new frmCreateCompany; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmChangeSession"), [] { auto *w = new frmChangeSession; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmBackup"), [] { auto *w = new frmBackup; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmRestore"), [] { auto *w = new frmRestore; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmDeleteCompany"), [] { auto *w = new frmDeleteCompany; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmChangeDatabasePath"), [] { auto *w = new frmChangeDatabasePath; w->load(); return static_cast<QWidget *>(w); }},
        {QStringLiteral("frmMapCompanyPath"), [] { auto *w = new frmMapCompanyPath; w->load(); return static_cast<QWidget *>(w); }},
    };
    for (const auto &[n, make] : ownWindows) {
        if (!all && !names.contains(n))
            continue;
        current = n;
        QWidget *w = make();
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        if (w->grab().save(QDir(out).filePath(n + QStringLiteral(".png"))))
            ++saved;
        w->close();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    QTextStream(stdout) << saved << " windows saved in " << out << "\n";
    Msg::installScript(nullptr);
    delete main;
    return 0;
}
