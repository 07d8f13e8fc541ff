// A print as one task from the press to page 1: its lines made, its file written and its first page laid out
// off the window's thread, the window answering meanwhile, Escape on the box stopping it at any moment with the
// previous report kept. And a print made in a temporary folder that is gone or full (a file-size limit stands in
// for a full disk): at each step (the print's file, its first page, later pages in the viewer, the PDF, a job for
// the printer) the clerk
// is told plainly which folder and what to do, the previous report stays whole and nothing crashes.
#include "AppState.h"
#include "WriteSizeLimit.h"
#include "Messages.h"
#include "RecordingPrintSystem.h"
#include "PrintTable.h"
#include "Report.h"
#include "ReportHandOff.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "frmCRViewer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTest>
#include <atomic>
#include <csignal>
#include <thread>
#include <sys/resource.h>

using Reports::Heading;
using Reports::PrintLine;
using Reports::PrintLines;

namespace {
PrintLines registerRows(int n, const QString &prefix)
{
    PrintLines lines;
    for (int i = 1; i <= n; ++i)
        lines << PrintLine().set("N1", i).set("T2", QStringLiteral("%1-%2").arg(prefix).arg(i)).set("T4", QStringLiteral("Student %1").arg(i)).set("N2", 100);
    return lines;
}

using SizeLimit = FileSizeLimit;

struct RecordingHost : Workspace::WindowHost {
    void registerChild(QWidget *) override {}
    QWidget *activeChild() const override { return nullptr; }
};
} // namespace

class TestPrintTask : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void theWorkRunsOffTheWindowsThread();
    void escapeStopsTheTaskAtAnyMoment();
    void aRemovedFolderIsNotNeeded();
    void failedPrintSaysWhereAndKeepsThePrevious_data();
    void failedPrintSaysWhereAndKeepsThePrevious();
    void firstPageThatCannotBeKeptFailsThePrint_data();
    void firstPageThatCannotBeKeptFailsThePrint();
    void laterPagesAndThePdfSayWhere();
    void aFailedStepNeverPrintsBlank();
    void aPdfIntoAFullFolderSaysWhatToDo();
    void aPrinterJobSaysWhereAndKeepsThePrevious_data();
    void aPrinterJobSaysWhereAndKeepsThePrevious();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    QTemporaryDir m_folder;
    RecordingHost m_host;
    Database &db() { return App::CompanyDatabase(); }
    QStringList printed()
    {
        QStringList out;
        for (const Row &r : db().query(QStringLiteral("SELECT T2, T16 FROM Printing ORDER BY rowid")))
            out << r.text("T2") + QLatin1Char('/') + r.text("T16");
        return out;
    }
    static void toldPlainly(const QString &text, const QString &folder)
    {
        QVERIFY2(text.contains(QStringLiteral("temporary folder \"%1\"").arg(QDir::toNativeSeparators(folder))), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("then print again")), qPrintable(text));
    }
};

void TestPrintTask::initTestCase()
{
    // A write over the limit fails with an error rather than ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
}

void TestPrintTask::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    Workspace::setWindowHost(&m_host);
    frmCRViewer::setProgressTiming(0, 0);
}

void TestPrintTask::cleanup()
{
    if (frmCRViewer::instance())
        delete frmCRViewer::instance();
    Workspace::setWindowHost(nullptr);
    m_pf.reset();
}

void TestPrintTask::theWorkRunsOffTheWindowsThread()
{
    // The lines are made while the window's thread answers: they wait for a timer of the window's thread.
    std::atomic<bool> answered{false};
    QThread *madeOn = nullptr;
    QTimer::singleShot(0, [&] { answered = true; });
    const bool shown = ShowCompiledReport(rptFeesRegister, Reports::LinesMaker([&](Database &school, const Reports::Progress &) {
        madeOn = QThread::currentThread();
        QElapsedTimer waited;
        waited.start();
        while (!answered && waited.elapsed() < 20000)
            std::this_thread::yield();
        // The school read on this thread's own connection.
        const QString name = school.scalar("SELECT CompanyName FROM Company").toString();
        return registerRows(3, name);
    }), "OFF THE THREAD");
    QVERIFY(shown);
    QVERIFY(answered);
    QVERIFY(madeOn && madeOn != qApp->thread());
    QCOMPARE(printed(), (QStringList{"Test School-1/OFF THE THREAD", "Test School-2/OFF THE THREAD", "Test School-3/OFF THE THREAD"}));
    QVERIFY(frmCRViewer::instance());
}

void TestPrintTask::escapeStopsTheTaskAtAnyMoment()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3, "EARLIER"), "EARLIER"));
    const QStringList earlier = printed();
    delete frmCRViewer::instance();
    // The box is pressed Escape on as soon as it shows, while the lines are still being made.
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("progressWindow") && w->isVisible())
                QTest::keyClick(w, Qt::Key_Escape);
    });
    watch.start();
    bool sawStop = false;
    const bool shown = ShowCompiledReport(rptFeesCard, Reports::LinesMaker([&](Database &, const Reports::Progress &progress) {
        QElapsedTimer waited;
        waited.start();
        while (progress(0, 0) && waited.elapsed() < 20000)
            std::this_thread::yield();
        sawStop = !progress(0, 0);
        return registerRows(5000, "NEW");
    }), "NEW");
    watch.stop();
    QVERIFY(sawStop);
    QVERIFY(!shown);
    QCOMPARE(printed(), earlier);
    QCOMPARE(App::ReportCode, rptFeesRegister);
    QVERIFY(!frmCRViewer::instance());
}

void TestPrintTask::failedPrintSaysWhereAndKeepsThePrevious_data()
{
    QTest::addColumn<QString>("folder");   // under the test's own folder
    QTest::addColumn<qint64>("limit");     // the most a file may take (0: no limit)
    QTest::addColumn<int>("lines");
    QTest::newRow("full at the print's file, a short print") << "full" << qint64(4096) << 10;
    QTest::newRow("full at the print's file, a long print") << "full" << qint64(256 * 1024) << 20000;
}

void TestPrintTask::failedPrintSaysWhereAndKeepsThePrevious()
{
    QFETCH(QString, folder);
    QFETCH(qint64, limit);
    QFETCH(int, lines);
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3, "EARLIER"), "EARLIER"));
    const QStringList earlier = printed();
    QCOMPARE(earlier.size(), 3);
    App::ReportCode = rptFeesRegister;
    delete frmCRViewer::instance();

    const QString path = QDir(m_folder.path()).filePath(folder);
    QVERIFY(QDir().mkpath(path));
    {
        TemporaryFolder temp(path);
        std::optional<SizeLimit> full;
        if (limit > 0)
            full.emplace(rlim_t(limit));
        try {
            ShowCompiledReport(rptFeesCard, registerRows(lines, "NEW"), "NEW");
            QFAIL("the print should have failed");
        } catch (const DbError &e) {
            toldPlainly(e.text(), path);
        }
    }
    QCOMPARE(printed(), earlier);
    QCOMPARE(App::ReportCode, rptFeesRegister);
    QVERIFY(!frmCRViewer::instance());
    // Nothing of the failed print is left in the folder.
    if (QDir(path).exists())
        QCOMPARE(QDir(path).entryList(QDir::Files), QStringList());
    // With room again the next print goes through.
    QVERIFY(ShowCompiledReport(rptFeesCard, registerRows(2, "AFTER"), "AFTER"));
    QCOMPARE(printed(), (QStringList{"AFTER-1/AFTER", "AFTER-2/AFTER"}));
}

void TestPrintTask::aRemovedFolderIsNotNeeded()
{
    // The temporary folder named is gone: the print is made in the system's own temporary folder instead, and
    // leaves nothing behind in either.
    const QString gone = QDir(m_folder.path()).filePath("gone");
    {
        TemporaryFolder temp(gone);
        QVERIFY(QDir::tempPath() != gone);
        QVERIFY(ShowCompiledReport(rptFeesCard, registerRows(2, "MADE"), "MADE"));
    }
    QCOMPARE(printed(), (QStringList{"MADE-1/MADE", "MADE-2/MADE"}));
    QVERIFY(!QFileInfo::exists(gone));
}

void TestPrintTask::firstPageThatCannotBeKeptFailsThePrint_data()
{
    QTest::addColumn<qint64>("room");        // the most the pages' file may take
    QTest::addColumn<bool>("everyColumn");   // every column of the register filled, as a school's are
    QTest::newRow("no room for the first page") << qint64(0) << false;
    QTest::newRow("room for part of the first page") << qint64(1024) << false;
    // A page larger than the file's own buffer is handed to the system in one write, which falls short.
    QTest::newRow("room for part of a large first page") << qint64(1024) << true;
}

void TestPrintTask::firstPageThatCannotBeKeptFailsThePrint()
{
    // The print's file written, its first page laid out with no room, or room for part of it, left for the pages:
    // told as the full disk it is, in the program's words.
    QFETCH(qint64, room);
    QFETCH(bool, everyColumn);
    PrintLines lines = registerRows(400, "P");
    if (everyColumn)
        for (PrintLine &line : lines)
            line.set("T1", "14-06-2025").set("T3", "ADM-0417").set("T17", "23").set("T5", "VIII").set("T6", "B").set("T7", "General")
                .set("T8", "Route 4 - Old Market").set("N3", 50).set("N4", 120).set("N5", 4830).set("N6", 4830).set("N7", 0);
    Reports::PrintFile print;
    print.write(lines, Reports::printTableExtras(db(), "P", Heading::Company));
    const auto layouter = Reports::printTableLayouter(print.db(), rptFeesRegister);
    SizeLimit full{rlim_t(room)};
    try {
        layouter->layOutPages(3);
        QFAIL("the layout should have failed");
    } catch (const DbError &e) {
        toldPlainly(e.text(), QDir::tempPath());
        QVERIFY2(e.text().contains(QLatin1String("its pages cannot be kept there: no room is left on its disk")), qPrintable(e.text()));
        for (const char *never : {"Unknown error", "File too large", "No space left"})
            QVERIFY2(!e.text().contains(QLatin1String(never)), qPrintable(e.text()));
    }
}

void TestPrintTask::laterPagesAndThePdfSayWhere()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "V"), "VIEWED"));
    const QStringList shown = printed();
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(v && !v->layoutFinished());
    Msg::ScriptGuard boxes;
    {
        SizeLimit full(0);
        v->lastPage();   // pages not laid out yet
    }
    QVERIFY(!boxes.shown().isEmpty());
    toldPlainly(boxes.last().text, QDir::tempPath());
    QCOMPARE(printed(), shown);

    // The PDF of the same report, its pages laid out with no room left: told, no file.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "W"), "VIEWED"));
    v = frmCRViewer::instance();
    boxes.clear();
    const QString pdf = QDir(m_folder.path()).filePath("report.pdf");
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return pdf; });
    {
        SizeLimit full(0);
        QCOMPARE(v->exportPdf(), QString());
    }
    frmCRViewer::setSaveChooser({});
    QVERIFY(!boxes.shown().isEmpty());
    toldPlainly(boxes.last().text, QDir::tempPath());
    QVERIFY(!QFileInfo::exists(pdf));
}

void TestPrintTask::aFailedStepNeverPrintsBlank()
{
    // The folder fills once page 1 is shown: the later pages cannot be kept, and that is told. Export and Print
    // then lay the report out again: told again while there is no room (no file, no job), the whole report once
    // room is made. Never a blank page.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "B"), "BLANK"));
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(v && !v->layoutFinished() && v->pageCount() >= 1);
    RecordingPrintSystem system;
    Msg::ScriptGuard boxes;
    const QString pdf = QDir(m_folder.path()).filePath("blank.pdf");
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return pdf; });
    frmCRViewer::setFileOpener([](const QString &) {});
    const auto restore = qScopeGuard([] {
        frmCRViewer::setSaveChooser({});
        frmCRViewer::setFileOpener({});
    });
    {
        SizeLimit full(16 * 1024);
        QVERIFY(!v->finishLayout());
        QCOMPARE(boxes.shown().size(), 1);
        toldPlainly(boxes.last().text, QDir::tempPath());
        QCOMPARE(v->exportPdf(), QString());
        QCOMPARE(boxes.shown().size(), 2);
        toldPlainly(boxes.last().text, QDir::tempPath());
        v->printReport();
        QCOMPARE(boxes.shown().size(), 3);
        toldPlainly(boxes.last().text, QDir::tempPath());
    }
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(system.handed.isEmpty());

    // Room made again: the report laid out whole, every page of it in the PDF and in the job.
    QCOMPARE(v->exportPdf(), pdf);
    QVERIFY(v->layoutFinished());
    const int pages = v->pageCount();
    QVERIFY(pages > 10);
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QStringList written = QString::fromUtf8(text.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(written.size(), pages);
    QVERIFY(written.first().contains("B-1 ") && written.last().contains("B-3000"));
    WindowDriver::whenUp("printDialog", [](QWidget *d) { QTest::keyClick(d, Qt::Key_Return); });
    v->printReport();
    QCOMPARE(system.handed.size(), 1);
    QCOMPARE(system.handed.first().pages.size(), pages);
    QVERIFY(system.handed.first().pages.last().contains("B-3000"));
    QCOMPARE(boxes.shown().size(), 3);
}

void TestPrintTask::aPdfIntoAFullFolderSaysWhatToDo()
{
    // The report laid out whole, its PDF chosen into a folder with no room: told which folder and what to do,
    // no file; with room the same export writes it.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "F"), "FULL"));
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(v && v->finishLayout());
    const QString folder = QDir(m_folder.path()).filePath("Documents");
    QVERIFY(QDir().mkpath(folder));
    const QString pdf = QDir(folder).filePath("report.pdf");
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return pdf; });
    frmCRViewer::setFileOpener([](const QString &) {});
    const auto restore = qScopeGuard([] {
        frmCRViewer::setSaveChooser({});
        frmCRViewer::setFileOpener({});
    });
    Msg::ScriptGuard boxes;
    {
        SizeLimit full(32 * 1024);
        QCOMPARE(v->exportPdf(), QString());
    }
    QCOMPARE(boxes.shown().size(), 1);
    const QString said = boxes.last().text;
    QVERIFY2(said.contains(QStringLiteral("Make room on the disk of the folder \"%1\"").arg(QDir::toNativeSeparators(folder))), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("then export again")), qPrintable(said));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(v->exportPdf(), pdf);
    QCOMPARE(boxes.shown().size(), 1);
}

void TestPrintTask::aPrinterJobSaysWhereAndKeepsThePrevious_data()
{
    QTest::addColumn<qint64>("limit");   // the most a file may take
    QTest::newRow("no room for the first page") << qint64(0);
    QTest::newRow("no room part-way") << qint64(48 * 1024);
}

void TestPrintTask::aPrinterJobSaysWhereAndKeepsThePrevious()
{
    // The viewer's job for the printer, its spool file written in a temporary folder with no room: told plainly
    // which folder and what to do, nothing handed to the printer, the report shown as it was.
    QFETCH(qint64, limit);
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "J"), "SHOWN"));
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(v && v->finishLayout());
    const QStringList shown = printed();
    const int pages = v->pageCount();
    QVERIFY(pages > 10);
    RecordingPrintSystem system;
    Msg::ScriptGuard boxes;
    const QString folder = QDir(m_folder.path()).filePath("spool");
    QVERIFY(QDir().mkpath(folder));
    bool sent = true;
    {
        TemporaryFolder temp(folder);
        SizeLimit full{rlim_t(limit)};
        sent = v->printOnPrinter("Office", {}, v->model());
    }
    QVERIFY(!sent);
    QVERIFY(system.handed.isEmpty());
    QCOMPARE(boxes.shown().size(), 1);
    toldPlainly(boxes.last().text, folder);
    QVERIFY2(boxes.last().text.startsWith(QLatin1String("The report was not printed")), qPrintable(boxes.last().text));
    QCOMPARE(frmCRViewer::instance(), v);
    QCOMPARE(v->pageCount(), pages);
    QCOMPARE(printed(), shown);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // With room again the same pages go to the printer whole.
    boxes.clear();
    QVERIFY(v->printOnPrinter("Office", {}, v->model()));
    QCOMPARE(system.handed.size(), 1);
    QCOMPARE(system.handed.first().pages.size(), pages);
}

QTEST_MAIN(TestPrintTask)
#include "tst_print_task.moc"
