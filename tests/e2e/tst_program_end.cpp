// The end of the program as a desktop's log-out or shutdown asks for it (SIGTERM), or a closed terminal
// (SIGHUP): the program ends as its close ends it. The copy is this test program started again
// ("--signed-in-copy"): it opens a school as sign-in does, shows the main window, prints a report (its file in
// the copy's private folder) and runs a task, then says "working" and waits for the signal. Afterwards no
// private folder of the copy is left, the school's file is whole and its connection was closed (no journal of
// a half-made save left beside it), and a work left running after the stop was waited for.
#include "AppState.h"
#include "ChildCopy.h"
#include "LongTask.h"
#include "PrintTable.h"
#include "ProgramEnd.h"
#include "ProgramWindows.h"
#include "TestSupport.h"
#include "Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// The copy: `mode` "save" runs a save that waits for a stop, with its first row written; "answered" and
// "silent" run a question to another program that is left waiting after a stop, answered on the copy's input
// once its loop has ended, or never.
int signedInCopy(QApplication &app, const QString &programFolder, const QString &schoolFolder, const QString &mode)
{
    App::setProgramFolder(programFolder);
    App::CurrentCompanyFolder = schoolFolder;
    registerProgramWindows();
    if (!OpenCompanyDatabase())
        return 3;
    QMainWindow *main = Workspace::showMainWindow();
    Reports::fillPrintTable(App::CompanyDatabase(), Reports::printLines({{{QStringLiteral("T1"), QStringLiteral("a line")}}}),
                            QStringLiteral("Class Report"), Reports::Heading::Company);
    std::printf("print %s\n", qPrintable(Reports::printFileOf(App::CompanyDatabase())));
    std::fflush(stdout);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [] { say("loop ended"); });
    const QString school = App::companyDatabaseFile(schoolFolder);
    QTimer::singleShot(0, main, [main, mode, school] {
        const bool ran = LongTask::run(main, QStringLiteral("Report"), QStringLiteral("Working..."), [mode, school](TaskControl &task) {
            if (mode == QLatin1String("save")) {
                Database db(QStringLiteral("end-test-save"));
                db.open(school);
                Transaction tx(db);
                db.exec(QStringLiteral("UPDATE Company SET CompanyName = 'Half saved'"));
                say("working");
                while (!task.stopped())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return;   // stopped: nothing of it is kept
            }
            task.mayBeLeft();
            const MayNotAnswer waiting;
            say("working");
            char answer[64];
            if (std::fgets(answer, sizeof answer, stdin))
                say("work ended");
        });
        say(ran ? "task ran to its end" : "task stopped");
    });
    return ProgramEnd::run(app);
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void aSignalEndsTheProgramAsItsClose_data();
    void aSignalEndsTheProgramAsItsClose();
};

void TestProgramEnd::aSignalEndsTheProgramAsItsClose_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("mode");
    QTest::newRow("log-out during a save") << int(SIGTERM) << QStringLiteral("save");
    QTest::newRow("terminal closed during a save") << int(SIGHUP) << QStringLiteral("save");
    QTest::newRow("log-out, a question answered after the stop") << int(SIGTERM) << QStringLiteral("answered");
    QTest::newRow("log-out, a question never answered") << int(SIGTERM) << QStringLiteral("silent");
}

void TestProgramEnd::aSignalEndsTheProgramAsItsClose()
{
    QFETCH(int, signal);
    QFETCH(QString, mode);
    TestSupport::ProgramFolder program;
    const QString schoolFolder = program.makeCompany();
    const QString school = App::companyDatabaseFile(schoolFolder);
    App::reset();
    QTemporaryDir temp;
    QVERIFY(temp.isValid());

    ChildCopy copy(temp.path(), QStringLiteral("--signed-in-copy"), {program.path(), schoolFolder, mode});
    const QString print = copy.nextFile().section(QLatin1Char(' '), 1);
    QVERIFY2(QFileInfo::exists(print), copy.errors().constData());
    const QString privateFolder = QFileInfo(print).absolutePath();
    QCOMPARE(QFileInfo(privateFolder).fileName().left(19), QStringLiteral("orchardine-private-"));
    QCOMPARE(copy.nextFile(), QStringLiteral("working"));

    QCOMPARE(::kill(pid_t(copy.processId()), signal), 0);
    QCOMPARE(copy.nextFile(), QStringLiteral("task stopped"));
    QCOMPARE(copy.nextFile(), QStringLiteral("loop ended"));
    if (mode == QLatin1String("answered")) {
        // The end waits for the work left at the question: it ends once answered, and the program after it.
        copy.answer("printed\n");
        QCOMPARE(copy.nextFile(), QStringLiteral("work ended"));
    }
    QCOMPARE(copy.ended(), 0);   // an end of its own, not the signal's

    // Nothing of the copy is left in the temporary folder.
    QVERIFY(!QFileInfo::exists(privateFolder));
    QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("orchardine*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The school's file is whole and closed: the half-made save was rolled back, no journal of it is left.
    QVERIFY(!QFileInfo::exists(school + QStringLiteral("-journal")));
    Database db(QStringLiteral("end-test-check"));
    db.open(school);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Test School"));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 4 && qstrcmp(argv[1], "--signed-in-copy") == 0) {
        try {
            return signedInCopy(app, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }
    TestProgramEnd t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_program_end.moc"
