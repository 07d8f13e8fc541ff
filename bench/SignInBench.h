#pragma once
// What the benchmarks of the sign-in share: a copy of a demo school, the sign-in window with admin's password
// typed as a clerk would, and every window closed afterwards.
#include "AppState.h"
#include "WindowAnswers.h"
#include "DemoSchool.h"
#include "ProgramWindows.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "ProgramWorks.h"
#include "ShellArtwork.h"
#include "frmLogin.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>

namespace SignInBench {

// A copy of the demo school of `students` in `folder` (ORCH_BENCH_DEMO_DIR, when set, names a folder whose
// sub-folders "s5000" and "s20000" hold demo schools made by orchardine-demo), else one made there; its file.
inline QString schoolIn(const QString &folder, int students)
{
    const QString demo = qEnvironmentVariable("ORCH_BENCH_DEMO_DIR");
    const QString made = QDir(demo).filePath(QStringLiteral("s%1/Corebook12.mdb").arg(students));
    if (!demo.isEmpty() && QFile::exists(made)) {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("Corebook12.mdb"));
        QFile::copy(made, file);
        return file;
    }
    return DemoSchool::make(folder, students, 1).file;
}

// One run's school: a program folder of its own holding a copy of the demo school of `students` in "Demo",
// the program's windows registered and the school chosen for sign-in.
struct School {
    // As the program's start does, before the school is chosen.
    bool picturesAsked = (ShellArtwork::prepareElsewhere(), true);
    TestSupport::ProgramFolder prog;
    QString folder = QDir(prog.path()).filePath(QStringLiteral("Demo"));
    QString file;
    explicit School(int students) : file(schoolIn(folder, students))
    {
        // The program folder's data folder, which the company list shows once the main window closes.
        QDir(prog.path()).mkpath(QStringLiteral("Data"));
        registerProgramWindows();
        App::CurrentCompanyFolder = folder;
        // The program started seconds before its clerk signs in: what it began then has ended.
        ProgramWorks::waitForAll(QDeadlineTimer(10000));
    }
};

// The window's events for `ms` milliseconds, the thread sleeping between them as it does while a clerk types.
inline void processFor(int ms)
{
    QElapsedTimer t;
    t.start();
    Bench::waitUntil([&] { return t.elapsed() >= ms; });
}

// The sign-in window on the current company with the user "admin" chosen and the password typed, `typingMs`
// after it opened (the school's check begins as it opens); null when the school was refused.
inline frmLogin *typedSignIn(int typingMs)
{
    frmLogin *login = frmLogin::openForCurrentCompany();
    if (!login)
        return nullptr;
    auto *users = login->findChild<QComboBox *>(QStringLiteral("cboUserName"));
    users->setCurrentIndex(users->findText(QStringLiteral("admin")));
    login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("admin"));
    processFor(typingMs);
    return login;
}

// typedSignIn(typingMs), or, when the school was refused, nothing: the run is skipped with that said and `wrong`
// set (the benchmark then ends as one that failed).
inline frmLogin *typedSignInOrSkip(benchmark::State &state, int typingMs, bool &wrong)
{
    frmLogin *login = typedSignIn(typingMs);
    if (!login) {
        wrong = true;
        state.SkipWithError("the school was refused at sign-in");
    }
    return login;
}

// The runs of a sign-in benchmark: demo schools of 5,000 and 20,000 students, the Return at once after the
// sign-in window opened or after 1500 ms of a clerk typing.
inline void sizesAndTyping(benchmark::internal::Benchmark *b)
{
    for (const int typing : {0, 1500})
        for (const int students : {5000, 20000})
            b->Args({students, typing});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Closes the main window and every other window, and the school's connection.
inline void closeAll()
{
    if (QMainWindow *main = Workspace::mainWindow())
        main->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App::CompanyDatabase().close();
}

} // namespace SignInBench
