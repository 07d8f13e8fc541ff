// The end of the program as a desktop's log-out or shutdown asks for it (SIGTERM), or a closed terminal
// (SIGHUP): the program ends as its close ends it, whatever runs then. The copy is this test program started
// again ("--signed-in-copy"): it opens a school as sign-in does, shows the main window, prints a report (its file
// in the copy's private folder) and starts one kind of long work, held where the test wants it, then says
// "working" and waits for the signal. The end stops every work and waits for them all once, up to its one limit:
// a work that ends after the stop gives the tidy end, one that never ends the quick exit, which the copy says
// (the end's own outcome, not a clock's). Either way no private folder of the copy is left, the school's file is
// whole and its connection was closed (no journal of a half-made save left beside it).
#include "AppState.h"
#include "ChildCopy.h"
#include "Compaction.h"
#include "LayoutWorker.h"
#include "LongTask.h"
#include "PrintTable.h"
#include "ProgramEnd.h"
#include "ProgramWindows.h"
#include "ReportHandOff.h"
#include "ReportList.h"
#include "TestSupport.h"
#include "WriteGate.h"
#include "export/SpreadsheetExport.h"
#include "Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <ctime>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// The system's monotonic clock, in ns.
qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// When the copy "signal-at-start-limit" raised its signal: just before and just after.
qint64 g_raisedFrom = 0, g_raisedTo = 0;

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Holds a work's thread where the copy wants it: once the program's loop has ended (the end has stopped every
// work by then), or for good.
struct Latch {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    bool reached = false;
    // On the work's thread: says "working" the first time, then waits until opened.
    void hold()
    {
        std::unique_lock<std::mutex> l(lock);
        if (!std::exchange(reached, true))
            say("working");
        opened.wait(l, [this] { return open; });
    }
    void release()
    {
        {
            const std::lock_guard<std::mutex> l(lock);
            open = true;
        }
        opened.notify_all();
    }
};

// The copy: `mode` "save" runs a save that waits for a stop, with its first row written; "answered" and "silent" run a
// question to another program that is left waiting after a stop, answered on the copy's input once its loop has ended,
// or never; "layout" shows a long report in the viewer whose layout's thread is held until the loop has ended,
// "layout-held" for good; "check" runs the check of the school, its thread held as it would let saves go until the loop
// has ended, "check-held" for good; "workbook" writes a workbook into the folder "Workbooks" of the program folder,
// held once it is packed under its part's name until it is asked to stop, "workbook-held" for good; "signal-at-start"
// was sent SIGTERM before its application was made; "letting-go-held" lets go of a report's rows whose freeing is held
// for good; "window-held" holds the window's thread for good, "window-writing-held" inside a write to the copy's errors
// (a full pipe nobody reads); "signal-at-start-limit" is "signal-at-start" that says, once its loop has ended, how long
// after the moment it raised the signal its end's limit falls, and how long the raise took ("limit <ns> <ns>").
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
    // A work held for good still holds it as the quick exit ends the process, which leaves it be; the tidy end
    // comes only once every work has ended, and frees it (with the hooks that reach it).
    const auto owned = std::make_unique<Latch>();
    Latch *latch = owned.get();
    const bool heldForGood = mode.endsWith(QLatin1String("-held"));
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [latch, heldForGood] {
        say("loop ended");
        if (!heldForGood)
            latch->release();
    });
    ProgramEnd::setBeforeQuickExit([] { say("quick exit"); });
    const QString school = App::companyDatabaseFile(schoolFolder);
    if (mode.startsWith(QLatin1String("signal-at-start"))) {
        if (mode.endsWith(QLatin1String("-limit")))
            QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
                std::printf("limit %lld %lld\n", ProgramEnd::limit().deadlineNSecs() - g_raisedFrom, g_raisedTo - g_raisedFrom);
                std::fflush(stdout);
            });
        say("working");   // its signal came before the application was made, and waits for the loop
    } else if (mode.startsWith(QLatin1String("layout"))) {
        Reports::LayoutWorker::setStepGate([latch] { latch->hold(); });
        QTimer::singleShot(0, main, [] {
            Reports::PrintLines lines;
            for (int i = 1; i <= 3000; ++i)
                lines << Reports::PrintLine().set("N1", i).set("T2", QStringLiteral("R-%1").arg(i)).set("T4", QStringLiteral("Student %1").arg(i)).set("N2", 100);
            ShowCompiledReport(rptFeesRegister, std::move(lines), QStringLiteral("FEES REGISTER"));
        });
    } else if (mode.startsWith(QLatin1String("check"))) {
        const std::thread::id windows = std::this_thread::get_id();
        SaveState::setChangeLook([latch, windows](SaveState::Saves) {
            if (std::this_thread::get_id() != windows)
                latch->hold();
        });
        new SchoolCheck(school, main, &App::CompanyDatabase());
    } else if (mode == QLatin1String("window-held")) {
        // The window's thread held by work of its own, for good: it never reads the signal.
        QTimer::singleShot(0, main, [latch] { latch->hold(); });
    } else if (mode == QLatin1String("window-writing-held")) {
        // The window's thread held inside a write to the copy's errors, for good: they go to a pipe nobody reads
        // (its reading end kept open, so that a write to it waits rather than fails), full. The thread holds the
        // stream, as a write to it does, from before it says it works, and its write never returns.
        QTimer::singleShot(0, main, [] {
            int ends[2];
            if (::pipe(ends) != 0)
                return;
            ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
            const char block[4096] = {};
            while (::write(ends[1], block, sizeof block) > 0) {
            }
            while (::write(ends[1], block, 1) > 0) {
            }
            ::fcntl(ends[1], F_SETFL, 0);
            ::dup2(ends[1], STDERR_FILENO);
            ::flockfile(stderr);
            say("working");
            std::fputs("a warning nobody reads\n", stderr);
        });
    } else if (mode == QLatin1String("letting-go-held")) {
        // A report's rows let go of as its window went, their freeing held for good: memory alone, which the
        // end does not wait for (the last share of the rows goes on the thread that lets memory go).
        releaseAway(std::shared_ptr<void>(nullptr, [latch](void *) { latch->hold(); }));
    } else if (mode.startsWith(QLatin1String("workbook"))) {
        SpreadsheetExport::setFolder(QDir(programFolder).filePath(QStringLiteral("Workbooks")));
        SpreadsheetExport::setCharacterPixels(7);
        QTimer::singleShot(0, main, [main, latch, heldForGood] {
            const bool ran = LongTask::run(main, QStringLiteral("Report"), QStringLiteral("Working..."), [latch, heldForGood](TaskControl &task) {
                SpreadsheetExport::Sheet sheet;
                sheet.setText(1, 1, QStringLiteral("a line"));
                bool saving = false;
                const Reports::Progress told = task.progressFunction();
                // Held once packed (the last figure of its saving step), before it takes the workbook's name: for
                // good, or until the stop (the packing then ends, and the stop is seen).
                const Reports::Progress progress = [&saving, &task, told, latch, heldForGood](qint64 done, qint64 all) {
                    if (saving && all > 0 && done == all) {
                        if (heldForGood)
                            latch->hold();
                        say("working");
                        while (!task.stopped())
                            std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    }
                    return told(done, all);
                };
                try {
                    SpreadsheetExport::write(sheet, QStringLiteral("End Test"), progress,
                                             [&saving](const QString &step) { saving = step.startsWith(QLatin1String("Saving")); });
                } catch (const Reports::Stopped &) {
                }
            });
            say(ran ? "task ran to its end" : "task stopped");
        });
    } else {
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
    }
    const int code = ProgramEnd::run(app);
    say("tidy end");
    Reports::LayoutWorker::setStepGate({});
    SaveState::setChangeLook({});
    return code;
}

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void aSignalEndsTheProgramAsItsClose_data();
    void aSignalEndsTheProgramAsItsClose();
    void theLimitCountsFromTheSignal();
};

void TestProgramEnd::aSignalEndsTheProgramAsItsClose_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("task");        // a task behind the progress box, which says it was stopped
    QTest::addColumn<QString>("outcome");  // how the end ended: all its works ended within the limit, or not
    QTest::addColumn<bool>("loopEnds");    // the loop ended first (a task that never gives the window back holds it)
    const QString tidy = QStringLiteral("tidy end"), quick = QStringLiteral("quick exit");
    QTest::newRow("log-out during a save") << int(SIGTERM) << QStringLiteral("save") << true << tidy << true;
    QTest::newRow("terminal closed during a save") << int(SIGHUP) << QStringLiteral("save") << true << tidy << true;
    QTest::newRow("log-out, a question answered after the stop") << int(SIGTERM) << QStringLiteral("answered") << true << tidy << true;
    QTest::newRow("log-out, a question never answered") << int(SIGTERM) << QStringLiteral("silent") << true << quick << true;
    QTest::newRow("log-out while a report is laid out") << int(SIGTERM) << QStringLiteral("layout") << false << tidy << true;
    QTest::newRow("log-out, a layout that never ends") << int(SIGTERM) << QStringLiteral("layout-held") << false << quick << true;
    QTest::newRow("log-out during the school's check") << int(SIGTERM) << QStringLiteral("check") << false << tidy << true;
    QTest::newRow("terminal closed, a check that never ends") << int(SIGHUP) << QStringLiteral("check-held") << false << quick << true;
    QTest::newRow("log-out while a workbook is written") << int(SIGTERM) << QStringLiteral("workbook") << true << tidy << true;
    QTest::newRow("log-out, a report's rows let go of for good") << int(SIGTERM) << QStringLiteral("letting-go-held") << false << quick << true;
    QTest::newRow("log-out while the program starts") << int(SIGTERM) << QStringLiteral("signal-at-start") << false << tidy << true;
    QTest::newRow("log-out, a workbook's packing that never ends") << int(SIGTERM) << QStringLiteral("workbook-held") << false << quick << false;
    QTest::newRow("log-out, the window's thread held by its own work") << int(SIGTERM) << QStringLiteral("window-held") << false << quick << false;
    QTest::newRow("log-out, the window's thread held writing to errors nobody reads") << int(SIGTERM) << QStringLiteral("window-writing-held") << false << quick << false;
}

void TestProgramEnd::aSignalEndsTheProgramAsItsClose()
{
    QFETCH(int, signal);
    QFETCH(QString, mode);
    QFETCH(bool, task);
    QFETCH(QString, outcome);
    QFETCH(bool, loopEnds);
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

    if (!mode.startsWith(QLatin1String("signal-at-start")))   // that copy was signalled as it started
        QCOMPARE(::kill(pid_t(copy.processId()), signal), 0);
    if (task)
        QCOMPARE(copy.nextFile(), QStringLiteral("task stopped"));
    if (loopEnds)
        QCOMPARE(copy.nextFile(), QStringLiteral("loop ended"));
    if (mode == QLatin1String("answered")) {
        // The end waits for the work left at the question: it ends once answered, and the program after it.
        copy.answer("printed\n");
        QCOMPARE(copy.nextFile(), QStringLiteral("work ended"));
    }
    // Every work ended after its stop and the program tidily after them; or one never ends, and the program
    // ends without it once the limit is reached.
    QCOMPARE(copy.nextFile(), outcome);
    QCOMPARE(copy.ended(), 0);   // an end of its own, not the signal's

    // Nothing of the copy is left in the temporary folder.
    QVERIFY(!QFileInfo::exists(privateFolder));
    QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("orchardine*")}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // No file of a workbook is left half-written in the clerk's folder, under any name.
    const QDir workbooks(QDir(program.path()).filePath(QStringLiteral("Workbooks")));
    QCOMPARE(workbooks.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    // The school's file is whole and closed: the half-made save was rolled back, no journal of it is left.
    QVERIFY(!QFileInfo::exists(school + QStringLiteral("-journal")));
    Database db(QStringLiteral("end-test-check"));
    db.open(school);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Test School"));
}

void TestProgramEnd::theLimitCountsFromTheSignal()
{
    // The end's limit counts from the moment the signal came, however late the window's thread reads it: here it
    // comes before the application object is made, and is read once the copy's loop runs.
    TestSupport::ProgramFolder program;
    const QString schoolFolder = program.makeCompany();
    App::reset();
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    ChildCopy copy(temp.path(), QStringLiteral("--signed-in-copy"), {program.path(), schoolFolder, QStringLiteral("signal-at-start-limit")});
    QVERIFY2(copy.nextFile().startsWith(QLatin1String("print ")), copy.errors().constData());
    QCOMPARE(copy.nextFile(), QStringLiteral("working"));
    QCOMPARE(copy.nextFile(), QStringLiteral("loop ended"));
    const QStringList limit = copy.nextFile().split(QLatin1Char(' '));
    QCOMPARE(limit.size(), 3);
    QCOMPARE(limit[0], QStringLiteral("limit"));
    const qint64 afterRaise = limit[1].toLongLong(), raising = limit[2].toLongLong();
    const qint64 limitNs = qint64(ProgramEnd::kEndLimitMs) * 1000000;
    QVERIFY2(afterRaise >= limitNs && afterRaise <= limitNs + raising, qPrintable(limit.join(QLatin1Char(' '))));
    QCOMPARE(copy.nextFile(), QStringLiteral("tidy end"));
    QCOMPARE(copy.ended(), 0);
}

int main(int argc, char **argv)
{
    // The copy that is ended while it starts: the signal comes before the application object is made.
    if (argc > 4 && qstrcmp(argv[1], "--signed-in-copy") == 0 && QByteArray(argv[4]).startsWith("signal-at-start")) {
        ProgramEnd::takeEndSignals();
        g_raisedFrom = monotonicNs();
        ::raise(SIGTERM);
        g_raisedTo = monotonicNs();
    }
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
