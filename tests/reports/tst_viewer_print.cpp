// The report viewer's print on a printer: the pages go to the printer as one job only once every page is
// written, so a print stopped on its progress box (Cancel, Escape, the box's close, the viewer's close) sends
// nothing; a print the printer or the print system does not take is told plainly, naming the printer and what
// to do; a computer whose print service is not running is told so.
#include "AppState.h"
#include "LongTask.h"
#include "Messages.h"
#include "RecordingPrintSystem.h"
#include "SilentPrintService.h"
#include "ReportHandOff.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include "frmCRViewer.h"

#include <QComboBox>
#include <QDir>
#include <QProgressDialog>
#include <QSpinBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include "TaskControl.h"

using Reports::JobAnswer;
using Reports::PrintLine;
using Reports::PrintLines;
using Reports::QueueState;

Q_DECLARE_METATYPE(Reports::QueueState::Kind)
Q_DECLARE_METATYPE(Reports::JobAnswer::Kind)
Q_DECLARE_METATYPE(Msg::Icon)

namespace {
enum class Stop { CancelButton, Escape, BoxClosed, ViewerClosed };
enum class StopAt { Nowhere, BeforeHandOver, WhileHandedOver };
} // namespace

Q_DECLARE_METATYPE(Stop)
Q_DECLARE_METATYPE(StopAt)

class TestViewerPrint : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void answersOfThePrinterAreTold_data();
    void answersOfThePrinterAreTold();
    void stoppedPrintSendsNothing_data();
    void stoppedPrintSendsNothing();
    void printServiceDownIsToldPlainly();
    void printGoesThroughTheDialogOfOurs();
    void aStopWhileTheServiceHoldsThePrint_data();
    void aStopWhileTheServiceHoldsThePrint();
    void aServiceThatNeverAnswers();
    void aStopAroundTheHandOverIsTold_data();
    void aStopAroundTheHandOverIsTold();

private:
    frmCRViewer *viewerOf(int rows);
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
};

void TestViewerPrint::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    frmCRViewer::setProgressTiming(0, 0);
}

void TestViewerPrint::cleanup()
{
    delete frmCRViewer::instance();
    frmCRViewer::setProgressTiming(500, 30);
    m_pf.reset();
}

frmCRViewer *TestViewerPrint::viewerOf(int rows)
{
    // The fees register of receipts "P-1" to "P-<rows>".
    PrintLines lines;
    for (int i = 1; i <= rows; ++i)
        lines << PrintLine().set("N1", i).set("T2", QStringLiteral("P-%1").arg(i)).set("T4", QStringLiteral("Student %1").arg(i)).set("N2", 100);
    if (!ShowCompiledReport(rptFeesRegister, lines, "FEES REGISTER"))
        return nullptr;
    frmCRViewer *v = frmCRViewer::instance();
    return v && v->finishLayout() ? v : nullptr;
}

void TestViewerPrint::answersOfThePrinterAreTold_data()
{
    QTest::addColumn<bool>("up");
    QTest::addColumn<QueueState::Kind>("state");
    QTest::addColumn<QString>("stateSays");
    QTest::addColumn<JobAnswer::Kind>("answer");
    QTest::addColumn<bool>("printed");   // the print's result: the printer's queue took the job
    QTest::addColumn<int>("handed");     // jobs handed to the print system
    QTest::addColumn<Msg::Icon>("icon");
    QTest::addColumn<QStringList>("said");   // parts of the one box shown; none for no box
    using Q = QueueState::Kind;
    using A = JobAnswer::Kind;
    QTest::newRow("taken") << true << Q::Ready << "" << A::Taken << true << 1 << Msg::Icon::None << QStringList();
    QTest::newRow("queue refusing jobs")
        << true << Q::Refusing << "Paper jam" << A::Taken << false << 0 << Msg::Icon::Warning
        << QStringList{"The report was not printed", "the printer \"Office\" is not accepting print jobs", "Paper jam",
                       "accept jobs again", "print again"};
    QTest::newRow("refused when handed over")
        << true << Q::Ready << "" << A::Refused << false << 1 << Msg::Icon::Warning
        << QStringList{"The report was not printed", "the printer \"Office\" is not accepting print jobs"};
    QTest::newRow("printer stopped")
        << true << Q::Stopped << "Out of paper" << A::Taken << true << 1 << Msg::Icon::Information
        << QStringList{"The report was sent to the printer \"Office\"", "stopped", "Out of paper", "started again"};
    QTest::newRow("printer unknown")
        << true << Q::Unknown << "" << A::NoSuchPrinter << false << 1 << Msg::Icon::Warning
        << QStringList{"The report was not printed", "does not know the printer \"Office\"", "Choose another printer"};
    QTest::newRow("job not taken")
        << true << Q::Ready << "" << A::Failed << false << 1 << Msg::Icon::Warning
        << QStringList{"The report was not printed on the printer \"Office\": Forbidden", "Check the printer"};
    QTest::newRow("print service down")
        << false << Q::Ready << "" << A::Taken << false << 0 << Msg::Icon::Warning
        << QStringList{"The report was not printed", "print service of this computer is not running", "\"Office\"",
                       "Start the print service"};
}

void TestViewerPrint::answersOfThePrinterAreTold()
{
    QFETCH(bool, up);
    QFETCH(QueueState::Kind, state);
    QFETCH(QString, stateSays);
    QFETCH(JobAnswer::Kind, answer);
    QFETCH(bool, printed);
    QFETCH(int, handed);
    QFETCH(Msg::Icon, icon);
    QFETCH(QStringList, said);
    frmCRViewer *v = viewerOf(120);
    QVERIFY(v);
    RecordingPrintSystem system;
    system.up = up;
    system.state = {state, stateSays};
    system.answer = {answer, answer == JobAnswer::Kind::Taken ? 7 : 0, answer == JobAnswer::Kind::Failed ? "Forbidden" : ""};
    Reports::JobOptions options;
    options.copies = 2;
    Msg::ScriptGuard g;
    QCOMPARE(v->printOnPrinter("Office", options, v->model()), printed);
    QCOMPARE(system.handed.size(), handed);
    if (handed) {
        // One job of every page, handed over whole.
        const RecordingPrintSystem::Job &job = system.handed.first();
        QCOMPARE(job.printer, QStringLiteral("Office"));
        QCOMPARE(job.title, QStringLiteral("Report"));
        QCOMPARE(job.options.copies, 2);
        QCOMPARE(job.options.media, QStringLiteral("A4"));   // the register's paper
        QCOMPARE(job.pages.size(), v->model().pageCount());
        QVERIFY(job.pages.first().contains("P-1 ") && job.pages.last().contains("P-120"));
    }
    if (said.isEmpty()) {
        QVERIFY(g.shown().isEmpty());
        return;
    }
    QCOMPARE(g.shown().size(), 1);
    QCOMPARE(g.last().icon, icon);
    for (const QString &part : said)
        QVERIFY2(g.last().text.contains(part), qPrintable(part + " is not in: " + g.last().text));
}

void TestViewerPrint::stoppedPrintSendsNothing_data()
{
    QTest::addColumn<Stop>("stop");
    QTest::newRow("Cancel") << Stop::CancelButton;
    QTest::newRow("Escape") << Stop::Escape;
    QTest::newRow("the box's close") << Stop::BoxClosed;
    QTest::newRow("the viewer's close") << Stop::ViewerClosed;
}

void TestViewerPrint::stoppedPrintSendsNothing()
{
    QFETCH(Stop, stop);
    QTemporaryDir spool;
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(spool.path()));
    const auto restore = qScopeGuard([&] { tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp); });
    QPointer<frmCRViewer> v = viewerOf(1500);
    QVERIFY(v);
    QVERIFY(v->model().pageCount() > 10);
    RecordingPrintSystem system;
    Msg::ScriptGuard g;
    // Stopped once a few pages are written into the spool file, while the writing goes on.
    int pagesWhenStopped = -1;
    QTimer presser;
    presser.setInterval(0);
    QObject::connect(&presser, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (pagesWhenStopped >= 0 || !d || d->objectName() != "progressWindow" || d->labelText() != "Printing the report..." || d->value() < 3)
            return;
        pagesWhenStopped = d->value();
        switch (stop) {
        case Stop::CancelButton:
            d->findChild<QPushButton *>()->click();
            break;
        case Stop::Escape:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        case Stop::BoxClosed:
            d->close();
            break;
        case Stop::ViewerClosed:
            v->close();
            break;
        }
    });
    presser.start();
    QVERIFY(!v->printOnPrinter("Office", {}, v->model()));
    presser.stop();
    QVERIFY(pagesWhenStopped >= 3 && pagesWhenStopped < v->model().pageCount());
    QVERIFY(system.handed.isEmpty());
    QVERIFY(g.shown().isEmpty());
    // No spool file is left behind (the report's own files stay beside it while the report is shown).
    QStringList jobs;
    for (const QFileInfo &f : QDir(spool.path()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        jobs += QDir(f.absoluteFilePath()).entryList({QStringLiteral("job-*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(jobs, QStringList());
    if (stop == Stop::ViewerClosed) {
        WindowDriver::settleClosing();
        QVERIFY(!v);
        return;
    }
    // The viewer goes on: the next print goes whole.
    QVERIFY(v->printOnPrinter("Office", {}, v->model()));
    QCOMPARE(system.handed.size(), 1);
    QCOMPARE(system.handed.first().pages.size(), v->model().pageCount());
}

void TestViewerPrint::printServiceDownIsToldPlainly()
{
    QVERIFY(viewerOf(2));
    RecordingPrintSystem system;
    system.up = false;
    Msg::ScriptGuard g;
    frmCRViewer::instance()->printReport();
    QCOMPARE(g.shown().size(), 1);
    QVERIFY2(g.last().text.startsWith("The print service of this computer is not running, so no printer can be reached and the "
                                      "report cannot be printed. Use \"Export to PDF\" to save it as a file."),
             qPrintable(g.last().text));
    QVERIFY(g.last().text.contains("Start the print service"));
    QVERIFY(system.handed.isEmpty());
}

using WindowDriver::whenUp;

// Print asks the print service for its printers off the window's thread and chooses over them in a dialog of
// ours, which asks the service nothing: the printer, the pages and the copies chosen reach the job.
void TestViewerPrint::printGoesThroughTheDialogOfOurs()
{
    frmCRViewer *v = viewerOf(300);
    QVERIFY(v);
    QVERIFY(v->model().pageCount() >= 4);
    RecordingPrintSystem system;
    system.others = QStringList{"Hall", "Library"};
    Msg::ScriptGuard g;
    bool chosen = false;
    whenUp("printDialog", [&](QWidget *d) {
        auto *printer = d->findChild<QComboBox *>("cboPrinter");
        QCOMPARE(printer->currentText(), QStringLiteral("Office"));   // the default printer first
        QCOMPARE(d->focusWidget(), printer);
        QTest::keyClick(printer, Qt::Key_Down);                        // Hall
        auto *from = d->findChild<QSpinBox *>("txtFromPage");
        auto *to = d->findChild<QSpinBox *>("txtToPage");
        from->setFocus();
        from->selectAll();
        QTest::keyClicks(from, "2");
        to->setFocus();
        to->selectAll();
        QTest::keyClicks(to, "3");
        auto *copies = d->findChild<QSpinBox *>("txtCopies");
        copies->setFocus();
        QTest::keyClick(copies, Qt::Key_Up);
        chosen = true;
        QTest::keyClick(copies, Qt::Key_Return);
    });
    v->printReport();
    QVERIFY(chosen);
    QVERIFY(g.shown().isEmpty());
    QCOMPARE(system.handed.size(), 1);
    const RecordingPrintSystem::Job &job = system.handed.first();
    QCOMPARE(job.printer, QStringLiteral("Hall"));
    QCOMPARE(job.options.copies, 2);
    QCOMPARE(job.pages.size(), 2);
    QCOMPARE(job.pages.first().simplified(), v->model().pageLines(1).join(' ').simplified());
    QVERIFY2(!system.askedOnTheWindowsThread, "the print service was asked on the window's thread");
}

// A print service that answers the first question but not the next, or is slow to take the job: the print waits
// in its task, and a stop gives the window back at once. A question left behind ends on its own, sending
// nothing; a job left while it was being handed over is told plainly as one that may still print, and where to
// look (it does print).
void TestViewerPrint::aStopWhileTheServiceHoldsThePrint_data()
{
    QTest::addColumn<bool>("jobHeld");
    QTest::newRow("a question about the queue unanswered") << false;
    QTest::newRow("the job being handed over") << true;
}

void TestViewerPrint::aStopWhileTheServiceHoldsThePrint()
{
    QFETCH(bool, jobHeld);
    frmCRViewer *v = viewerOf(300);
    QVERIFY(v);
    RecordingPrintSystem system;
    RecordingPrintSystem::Held &held = jobHeld ? system.jobs : system.queue;
    held.hold();
    Msg::ScriptGuard g;
    whenUp("printDialog", [](QWidget *d) { QTest::keyClick(d, Qt::Key_Return); });
    whenUp("progressWindow", [](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); },
           [&](QWidget *box) {
               return held.waiting > 0 && static_cast<QProgressDialog *>(box)->labelText() == "Printing the report...";
           });
    v->printReport();
    QCOMPARE(held.waiting.load(), 1);   // still unanswered
    QCOMPARE(LongTask::leftRunning(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    if (jobHeld) {
        QCOMPARE(g.shown().size(), 1);
        const QString told = g.shown().first().text;
        QVERIFY2(told.contains(QStringLiteral("it may still print on the printer \"Office\"")), qPrintable(told));
        QVERIFY2(told.contains(QStringLiteral("printer's queue")), qPrintable(told));
        QCOMPARE(g.shown().first().icon, Msg::Icon::Warning);
    } else {
        QVERIFY(g.shown().isEmpty());
    }
    // The viewer answers at once.
    QTest::keyClick(v->findChild<QWidget *>("CRViewer1"), Qt::Key_PageDown);
    QCOMPARE(v->currentPage(), 1);
    held.letGo();
    QTRY_COMPARE(LongTask::leftRunning(), 0);
    QCOMPARE(system.handed.size(), jobHeld ? 1 : 0);
    QVERIFY(!system.askedOnTheWindowsThread);
}

// The computer's print service on a socket that takes every question and never answers: it is given up after
// its wait and told as not answering with what to do; and a stop on the box gives the window back at once, the
// question left to end on its own.
void TestViewerPrint::aServiceThatNeverAnswers()
{
    frmCRViewer *v = viewerOf(300);
    QVERIFY(v);
    QTemporaryDir folder;
    SilentPrintService silent(folder.filePath("cups.sock"));
    QVERIFY(silent.listening());
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(silent.path()));
    const int wait = Reports::printServiceWaitMs();
    // The environment is put back only once no left question may still read it (the library reads it).
    const auto restore = qScopeGuard([&] {
        silent.close();
        if (!QTest::qWaitFor([] { return LongTask::leftRunning() == 0; }, 30000))
            qWarning("a question left behind did not end");
        server.isNull() ? qunsetenv("CUPS_SERVER") : qputenv("CUPS_SERVER", server);
        Reports::setPrintServiceWaitMs(wait);
    });
    Msg::ScriptGuard g;
    Reports::setPrintServiceWaitMs(200);
    v->printReport();
    QCOMPARE(g.shown().size(), 1);
    QVERIFY2(g.last().text.startsWith("The print service of this computer does not answer, so no printer can be reached and the "
                                      "report cannot be printed."),
             qPrintable(g.last().text));
    QVERIFY(g.last().text.contains("restart the print service"));

    g.clear();
    Reports::setPrintServiceWaitMs(10 * 60 * 1000);
    whenUp("progressWindow", [](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
    v->printReport();
    QVERIFY(g.shown().isEmpty());
    QCOMPARE(LongTask::leftRunning(), 1);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QTest::keyClick(v->findChild<QWidget *>("CRViewer1"), Qt::Key_PageDown);
    QCOMPARE(v->currentPage(), 1);
    // The service going, the question left behind ends on its own, telling nobody.
    silent.close();
    QTRY_COMPARE_WITH_TIMEOUT(LongTask::leftRunning(), 0, 30000);
    QVERIFY(g.shown().isEmpty());
}


// A stop at each moment of the hand-over, on the print's own thread as the box's Cancel asks for it: in the last
// moment before the job goes to the print service nothing is handed over and the print ends as stopped, not as
// printed; once the service has the job the stop reaches no further into it, and whatever the service then makes
// of the job is told to the clerk who asked for the stop: a job it took prints all the same and is told as sent,
// with where to cancel it; one it refused is told as not printed. Without a stop the same print goes whole and
// nothing is said.
void TestViewerPrint::aStopAroundTheHandOverIsTold_data()
{
    QTest::addColumn<StopAt>("at");
    QTest::addColumn<JobAnswer::Kind>("answer");
    QTest::addColumn<QueueState::Kind>("queue");
    QTest::addColumn<bool>("sent");       // the print's result: the printer's queue took the job
    QTest::addColumn<int>("handed");      // jobs handed to the print system
    QTest::addColumn<QStringList>("said");   // parts of the one box shown (a warning); none for no box
    const QStringList sentWhenStopped{"The report had already gone to the print service when you stopped",
                                      "it was sent to the printer \"Office\"", "printer's queue", "cancel the job there"};
    using A = JobAnswer::Kind;
    using Q = QueueState::Kind;
    QTest::newRow("no stop: printed") << StopAt::Nowhere << A::Taken << Q::Ready << true << 1 << QStringList();
    QTest::newRow("before the hand-over: nothing sent") << StopAt::BeforeHandOver << A::Taken << Q::Ready << false << 0 << QStringList();
    QTest::newRow("while the service takes the job: told as sent")
        << StopAt::WhileHandedOver << A::Taken << Q::Ready << true << 1 << sentWhenStopped;
    QTest::newRow("while the service takes the job for a stopped printer: told as sent")
        << StopAt::WhileHandedOver << A::Taken << Q::Stopped << true << 1 << sentWhenStopped;
    QTest::newRow("while the service refuses the job: told as not printed")
        << StopAt::WhileHandedOver << A::Refused << Q::Ready << false << 1
        << QStringList{"The report was not printed", "the printer \"Office\" is not accepting print jobs"};
}

void TestViewerPrint::aStopAroundTheHandOverIsTold()
{
    QFETCH(StopAt, at);
    QFETCH(JobAnswer::Kind, answer);
    QFETCH(QueueState::Kind, queue);
    QFETCH(bool, sent);
    QFETCH(int, handed);
    QFETCH(QStringList, said);
    frmCRViewer *v = viewerOf(300);
    QVERIFY(v);
    RecordingPrintSystem system;
    system.answer = {answer, answer == JobAnswer::Kind::Taken ? 7 : 0, QString()};
    system.state = {queue, QString()};
    Msg::ScriptGuard g;
    // On the print's own thread: the stop the box's Cancel asks for, in that moment.
    bool stopped = false;
    const auto stop = [&stopped] {
        if (TaskControl *task = TaskControl::current()) {
            task->stop();
            stopped = true;
        }
    };
    if (at == StopAt::BeforeHandOver)
        Reports::setBeforeHandOverHook(stop);
    const auto noHook = qScopeGuard([] { Reports::setBeforeHandOverHook({}); });
    if (at == StopAt::WhileHandedOver)
        system.whileHanded = [&stop](const QString &) { stop(); };
    QCOMPARE(v->printOnPrinter("Office", {}, v->model()), sent);
    QCOMPARE(stopped, at != StopAt::Nowhere);
    QCOMPARE(system.handed.size(), handed);
    if (handed)
        QCOMPARE(system.handed.first().pages.size(), v->model().pageCount());   // the job is whole
    if (said.isEmpty()) {
        QVERIFY(g.shown().isEmpty());   // printed, or stopped as the clerk asked: nothing to tell beyond the box gone
    } else {
        QCOMPARE(g.shown().size(), 1);
        QCOMPARE(g.last().icon, Msg::Icon::Warning);
        for (const QString &part : said)
            QVERIFY2(g.last().text.contains(part), qPrintable(part + " is not in: " + g.last().text));
    }
    if (at == StopAt::Nowhere)
        return;

    // Without the stop the same print goes whole, and the viewer takes the next print as its own.
    Reports::setBeforeHandOverHook({});
    system.whileHanded = nullptr;
    system.answer = {JobAnswer::Kind::Taken, 8, QString()};
    system.state = {QueueState::Kind::Ready, QString()};
    g.clear();
    QVERIFY(v->printOnPrinter("Office", {}, v->model()));
    QCOMPARE(system.handed.size(), handed + 1);
    QVERIFY(g.shown().isEmpty());
}

QTEST_MAIN(TestViewerPrint)
#include "tst_viewer_print.moc"
