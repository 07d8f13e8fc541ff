// The report viewer: opens on a print, registers in the open-window strip, re-binds on the next print without
// a second window, moves through pages, exports a PDF, tells plainly when there is no printer, closes with Esc.
// Every long step (the fill, the reading, the adding up and the first page of a print; the layout, the export
// and the print in the viewer) moves its progress bar and stops alike on Cancel, Escape, the box's close and
// Alt+F4 (which never closes the main window); a print stopped so keeps the previous report and opens nothing.
#include "BoxesShown.h"
#include "AppState.h"
#include "MemoryGiving.h"
#include "Messages.h"
#include "RecordingPrintSystem.h"
#include "ProgramWorks.h"
#include "ReportHandOff.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "WindowDriver.h"
#include "Report.h"
#include "frmCRViewer.h"

#include <QKeyEvent>
#include <unistd.h>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QScopeGuard>
#include <algorithm>
#include <thread>
#include <tuple>
#include <QDeadlineTimer>
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

using Reports::Heading;
using Reports::PrintLine;
using Reports::PrintLines;

namespace {
struct RecordingHost : Workspace::WindowHost {
    QVector<QWidget *> registered;
    void registerChild(QWidget *w) override { registered << w; }
    QWidget *activeChild() const override { return nullptr; }
};

PrintLines registerRows(int n, const QString &prefix)
{
    PrintLines lines;
    for (int i = 1; i <= n; ++i)
        lines << PrintLine().set("N1", i).set("T2", QStringLiteral("%1-%2").arg(prefix).arg(i)).set("T4", QStringLiteral("Student %1").arg(i)).set("N2", 100);
    return lines;
}

// Print lines of a cross table (the fees summary): `n` cells, ten to a row.
PrintLines crossRows(int n)
{
    PrintLines lines;
    for (int i = 0; i < n; ++i)
        lines << PrintLine().set("N1", i / 10).set("T1", QStringLiteral("Receipt %1").arg(i / 10)).set("N3", i % 10 + 1)
                     .set("T2", QStringLiteral("Head %1").arg(i % 10 + 1)).set("N2", 10.5);
    return lines;
}

// The ways a clerk stops a long step: the box's Cancel, Escape on the box, the box's close, and Alt+F4
// pressed as the box comes up, which the window manager hands to the main window.
enum class Way { Cancel, Escape, CloseBox, AltF4 };

// Watches the progress window whenever the program answers during a step: the bar's values under each
// caption, and the step stopped (`way`) once the box shows `escapeOn`.
struct ProgressWatch {
    QString escapeOn;
    Way way = Way::Escape;
    bool escaped = false;
    QWidget *mainWindow = nullptr;   // the program's main window, which the window manager hands Alt+F4
    bool mainWindowClosed = false;
    QMap<QString, QVector<int>> values;
    QTimer timer;
    explicit ProgressWatch(const QString &escape = QString(), Way how = Way::Escape) : escapeOn(escape), way(how)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *d = qobject_cast<QProgressDialog *>(w);
                if (!d || d->objectName() != "progressWindow" || !d->isVisible())
                    continue;
                values[d->labelText()] << d->value();
                if (!qEnvironmentVariableIsEmpty("ORCH_PROGRESS_SHOT") && d->value() > 0)
                    d->grab().save(QDir(qEnvironmentVariable("ORCH_PROGRESS_SHOT")).filePath(d->labelText().section(' ', 0, 1) + ".png"));
                if (!escaped && d->labelText() == escapeOn) {
                    escaped = true;
                    stop(d);
                }
            }
        });
        timer.start();
    }
    // Pressed the moment the box shows the caption: the press waits, as a clerk's does, until the program next
    // looks at its events.
    void stop(QProgressDialog *d)
    {
        switch (way) {
        case Way::Cancel:
            for (QPushButton *b : d->findChildren<QPushButton *>())
                QMetaObject::invokeMethod(b, &QPushButton::click, Qt::QueuedConnection);
            break;
        case Way::Escape:
            QCoreApplication::postEvent(d, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            break;
        case Way::CloseBox:
            QMetaObject::invokeMethod(d, &QWidget::close, Qt::QueuedConnection);
            break;
        case Way::AltF4:
            if (mainWindow)
                QMetaObject::invokeMethod(mainWindow, [this] { mainWindowClosed = mainWindow->close(); }, Qt::QueuedConnection);
            else
                QFAIL("no main window to press Alt+F4 on");
            break;
        }
    }
};

enum class Step { Fill, Reading, AddingUp, FirstPage, Layout, Export, Print };

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensRegistersAndRebinds();
    void pageAndZoomCommands();
    void longReportShowsItsFirstPageFirst();
    void closingOrRebindingWhileLayingOut();
    void theRestIsLaidOutOffTheWindowsThread();
    void pagingNeverWaitsForTheLayout();
    void aFailedLayoutIsNeverABlankReport();
    void exportsThePdf();
    void bindingFailureIsShownAndLeavesTheViewEmpty();
    void printGoneFromTheTemporaryFolderLeavesNoViewer();
    void kindWithoutLayoutShowsNothing();
    void noPrinterIsToldPlainly();
    void aPrinterDeviceGetsEveryPage();
    void escapeCloses();
    void aClosedReportsMemoryGoesBackByTheOneGiver();
    void memoryFreedOnAWorksThreadGoesBackToTheSystem();
    void escapeStopsEachStep_data();
    void escapeStopsEachStep();
    void eachStepMovesTheBar();
    void pdfWhileLayingOutIsOneTask();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    RecordingHost m_host;
    QTemporaryDir m_tmp;
};

void TestViewer::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    m_host.registered.clear();
    Workspace::setWindowHost(&m_host);
    frmCRViewer::setProgressTiming(0, 0);
}

void TestViewer::cleanup()
{
    Reports::LayoutWorker::setStepGate({});
    if (frmCRViewer::instance())
        delete frmCRViewer::instance();
    Workspace::setWindowHost(nullptr);
    frmCRViewer::setSaveChooser({});
    frmCRViewer::setFileOpener({});
    frmCRViewer::setProgressTiming(500, 30);
    m_pf.reset();
}

void TestViewer::opensRegistersAndRebinds()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3, "R"), "FEES REGISTER FROM 01-04-2026 TO 30-04-2026"));
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(v);
    QVERIFY(v->isVisible());
    QCOMPARE(v->windowTitle(), QStringLiteral("Report"));
    QCOMPARE(v->zoom(), 1.15);
    QCOMPARE(v->pageCount(), 1);
    QVERIFY(v->model().pageLines(0).join('\n').contains("R-3"));
    if (!qEnvironmentVariableIsEmpty("ORCH_VIEWER_SHOT"))
        v->grab().save(qEnvironmentVariable("ORCH_VIEWER_SHOT"));
    v->activateWindow();
    QTRY_VERIFY(m_host.registered.contains(v));

    // A second print, of another kind, while the viewer is open: the same window shows the new rows.
    v->setZoomPercent(200);
    QVERIFY(ShowCompiledReport(rptClassReport, {PrintLine().set("T1", "VII").set("T5", "Zoya Khan").set("T15", "1")}, ""));
    QCOMPARE(frmCRViewer::instance(), v);
    QCOMPARE(v->zoom(), 1.15);
    const QString page = v->model().pageLines(0).join('\n');
    QVERIFY(page.contains("Zoya Khan"));
    QVERIFY(!page.contains("R-3"));
}

void TestViewer::pageAndZoomCommands()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(120, "R"), "FEES REGISTER"));
    frmCRViewer *v = frmCRViewer::instance();
    // The first page is shown at once; the number of pages is known once the rest is laid out.
    QCOMPARE(v->findChild<QLabel *>("lblPage")->text(), QStringLiteral("Page 1 of %1").arg(QChar(0x2026)));
    QVERIFY(v->findChild<QToolButton *>("cmdNextPage")->isEnabled());
    QVERIFY(v->finishLayout());
    const int n = v->pageCount();
    QVERIFY(n >= 3);
    QCOMPARE(v->currentPage(), 0);
    v->previousPage();
    QCOMPARE(v->currentPage(), 0);
    v->nextPage();
    QCOMPARE(v->currentPage(), 1);
    v->lastPage();
    QCOMPARE(v->currentPage(), n - 1);
    v->nextPage();
    QCOMPARE(v->currentPage(), n - 1);
    QTest::keyClick(v->findChild<QWidget *>("CRViewer1"), Qt::Key_PageUp);
    QCOMPARE(v->currentPage(), n - 2);
    v->firstPage();
    QCOMPARE(v->currentPage(), 0);
    QCOMPARE(v->findChild<QLabel *>("lblPage")->text(), QStringLiteral("Page 1 of %1").arg(n));
    v->zoomIn();
    QCOMPARE(v->zoom(), 1.25);
    v->zoomOut();
    v->zoomOut();
    QCOMPARE(v->zoom(), 1.0);
    // The page view grows with the zoom.
    const int w100 = v->findChild<QWidget *>("pageView")->width();
    v->setZoomPercent(200);
    QVERIFY(v->findChild<QWidget *>("pageView")->width() > w100 * 19 / 10);
}

void TestViewer::longReportShowsItsFirstPageFirst()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "L"), "FEES REGISTER"));
    const Reports::PageModel whole = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(!v->layoutFinished());
    QVERIFY(v->pageCount() >= 1 && v->pageCount() < whole.pages.size());
    QVERIFY(v->model().pageLines(0).join('\n').contains("L-1 "));
    // Moving on while the rest is laid out: the next page comes.
    v->nextPage();
    QTRY_COMPARE_WITH_TIMEOUT(v->currentPage(), 1, 60000);
    QCOMPARE(v->model().pageLines(1).mid(0, 10), whole.pageLines(1).mid(0, 10));

    // The window lays the rest out as it goes on answering, and comes to the same pages.
    QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
    QCOMPARE(v->pageCount(), int(whole.pages.size()));
    for (int p = 0; p < whole.pages.size(); ++p)
        QCOMPARE(v->model().pageLines(p), whole.pageLines(p));
    QCOMPARE(v->currentPage(), 1);
    QTRY_COMPARE(v->findChild<QLabel *>("lblPage")->text(), QStringLiteral("Page 2 of %1").arg(whole.pages.size()));

    // An export asked for before the layout has ended writes every page.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "E"), "FEES REGISTER"));
    QVERIFY(!v->layoutFinished());
    const QString target = m_tmp.filePath("long.pdf");
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return target; });
    frmCRViewer::setFileOpener([](const QString &) {});
    QCOMPARE(v->exportPdf(), target);
    QProcess p;
    p.start("pdftotext", {target, "-"});
    QVERIFY(p.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), whole.pages.size());
    QVERIFY(pages.last().contains("E-3000"));
    QVERIFY(pages.first().contains(QStringLiteral("Page 1 of %1").arg(whole.pages.size())));
}

namespace {
// Holds the layout's own thread before each step of its layout until the test opens it; a thread held a minute
// goes on by itself and says so (a window that waited for it would have held the test that long).
struct LayoutLatch {
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    bool expired = false;
    int steps = 0;   // the steps the thread came to
    LayoutLatch()
    {
        Reports::LayoutWorker::setStepGate([this] {
            std::unique_lock<std::mutex> hold(lock);
            ++steps;
            if (!opened.wait_for(hold, std::chrono::minutes(1), [this] { return open; }))
                expired = open = true;
        });
    }
    ~LayoutLatch() { Reports::LayoutWorker::setStepGate({}); }
    void release()
    {
        {
            const std::lock_guard<std::mutex> hold(lock);
            open = true;
        }
        opened.notify_all();
    }
    int stepsTaken()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return steps;
    }
    bool heldTooLong()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return expired;
    }
};
} // namespace

void TestViewer::closingOrRebindingWhileLayingOut()
{
    // Closed while the rest of its report is laid out: nothing is left running on the closed window.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "C"), "FEES REGISTER"));
    QPointer<frmCRViewer> v = frmCRViewer::instance();
    QVERIFY(!v->layoutFinished());
    v->close();
    WindowDriver::settleClosing();
    QVERIFY(!v);
    for (int i = 0; i < 20; ++i)   // a slice left running on the closed window would crash here
        QCoreApplication::processEvents();
    // The layout stopped with its window, and what it made was let go: no work of the program runs on.
    QTRY_VERIFY_WITH_TIMEOUT(ProgramWorks::running() == 0, 60000);

    // A print of another report while the first is laid out: the viewer lays out the new rows only.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "F"), "FEES REGISTER"));
    v = frmCRViewer::instance();
    QVERIFY(!v->layoutFinished());   // its first page only: the rest waits for the event loop
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(200, "S"), "SECOND REGISTER"));
    QCOMPARE(frmCRViewer::instance(), v.data());
    QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
    const Reports::PageModel whole = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    QCOMPARE(v->pageCount(), int(whole.pages.size()));
    for (int p = 0; p < whole.pages.size(); ++p)
        QCOMPARE(v->model().pageLines(p), whole.pageLines(p));
    QVERIFY(!v->model().pageLines(0).join('\n').contains("F-1"));

    // Another print made meanwhile and dropped (stopped or failed before it was put in place): its rows never
    // reach the report being laid out.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "G"), "FEES REGISTER"));
    QVERIFY(!v->layoutFinished());
    Database &db = App::CompanyDatabase();
    {
        Reports::PrintFile dropped;
        dropped.write(registerRows(3000, "X"), Reports::printTableExtras(db, "OTHER", Heading::Company));
        for (int i = 0; i < 50; ++i)
            QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
    const Reports::PageModel third = Reports::buildPrintTableReport(db, rptFeesRegister);
    QCOMPARE(v->pageCount(), int(third.pages.size()));
    for (int p = 0; p < third.pages.size(); ++p)
        QCOMPARE(v->model().pageLines(p), third.pageLines(p));
}

// The rest of a long report is laid out on a thread of its own once page 1 is shown: it goes on while the
// window's thread handles no event at all, and comes to the pages and totals of the report laid out at once. A
// page asked for meanwhile is shown once it is there; a close or another print while it runs stops it.
void TestViewer::theRestIsLaidOutOffTheWindowsThread()
{
    auto untilFinishedWithoutEvents = [](frmCRViewer *v) {
        QDeadlineTimer limit(120000);
        while (!v->layoutFinished() && !limit.hasExpired())
            std::this_thread::yield();
        return v->layoutFinished();
    };
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(20000, "W"), "FEES REGISTER"));
    QPointer<frmCRViewer> v = frmCRViewer::instance();
    QVERIFY(!v->layoutFinished());
    QCOMPARE(v->pageCount(), 1);
    QTRY_VERIFY(v->pageCount() > 1);   // started by the window's event loop once page 1 is shown
    const int asked = v->pageCount() + 5;
    for (int i = 0; i < asked; ++i)
        v->nextPage();   // the last pages beyond those laid out when asked: shown when they come
    QVERIFY(untilFinishedWithoutEvents(v));
    QTRY_COMPARE(v->currentPage(), asked);
    const Reports::PageModel whole = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    QCOMPARE(v->pageCount(), int(whole.pages.size()));
    for (int p = 0; p < whole.pages.size(); ++p)
        QCOMPARE(v->model().pageLines(p), whole.pageLines(p));
    QVERIFY(whole.pageLines(whole.pages.size() - 1).join('\n').contains("W-20000"));
    // The window hears of the end: the number of pages in its label.
    QTRY_COMPARE(v->findChild<QLabel *>("lblPage")->text(), QStringLiteral("Page %1 of %2").arg(asked + 1).arg(whole.pages.size()));

    // Closed while its thread lays out: the thread stops with it and ends, taking no step more and holding
    // nothing of the closed viewer.
    {
        LayoutLatch latch;
        QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(20000, "X"), "FEES REGISTER"));
        QTRY_VERIFY(latch.stepsTaken() > 0);   // held before a step of its layout
        QVERIFY(!v->layoutFinished());
        v->close();
        WindowDriver::settleClosing();
        QVERIFY(!v);
        const int steps = latch.stepsTaken();
        latch.release();
        QVERIFY(ProgramWorks::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever)));
        QCOMPARE(Reports::LayoutWorker::running(), 0);
        QCOMPARE(latch.stepsTaken(), steps);
        QVERIFY(!latch.heldTooLong());
    }

    // Another print while its thread lays out: the new print's pages only.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(20000, "Y"), "FEES REGISTER"));
    v = frmCRViewer::instance();
    QTRY_VERIFY(v->pageCount() > 1);
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(200, "Z"), "SECOND REGISTER"));
    QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
    const Reports::PageModel second = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    QCOMPARE(v->pageCount(), int(second.pages.size()));
    for (int p = 0; p < second.pages.size(); ++p)
        QCOMPARE(v->model().pageLines(p), second.pageLines(p));
}


// Page Down past the pages laid out: the window says which page it lays out and goes on taking keys, in their
// order, while the layout's thread is held; the page is drawn once that thread has laid it out. Nothing the
// window does waits for that thread.
void TestViewer::pagingNeverWaitsForTheLayout()
{
    auto label = [](frmCRViewer *v) { return v->findChild<QLabel *>("lblPage")->text(); };
    const QString dots(QChar(0x2026));
    {
        LayoutLatch latch;
        QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "K"), "FEES REGISTER"));
        frmCRViewer *v = frmCRViewer::instance();
        QWidget *pages = v->findChild<QWidget *>("CRViewer1");
        QCOMPARE(v->pageCount(), 1);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(pages, Qt::Key_PageDown);
        QCOMPARE(v->currentPage(), 0);
        QCOMPARE(label(v), QStringLiteral("Laying out page 11") + dots);
        // The window answers meanwhile, and further keys count from the page asked for.
        QTest::keyClick(pages, Qt::Key_PageUp);
        QCOMPARE(label(v), QStringLiteral("Laying out page 10") + dots);
        v->zoomIn();
        QCOMPARE(v->zoom(), 1.25);
        QTest::keyClick(pages, Qt::Key_PageDown);
        QCOMPARE(label(v), QStringLiteral("Laying out page 11") + dots);
        QCOMPARE(v->pageCount(), 1);
        QVERIFY(!latch.heldTooLong());

        latch.release();
        QTRY_COMPARE_WITH_TIMEOUT(v->currentPage(), 10, 60000);
        QVERIFY(!latch.heldTooLong());
        QVERIFY(label(v).startsWith(QStringLiteral("Page 11 of ")));
        QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
        const Reports::PageModel whole = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
        QCOMPARE(v->model().pageLines(10), whole.pageLines(10));
        QCOMPARE(v->currentPage(), 10);
        QTRY_COMPARE(label(v), QStringLiteral("Page 11 of %1").arg(whole.pages.size()));
    }
    {
        // Asked for beyond the report's end: its last page, once the report is laid out.
        LayoutLatch latch;
        QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(150, "S"), "FEES REGISTER"));
        frmCRViewer *v = frmCRViewer::instance();
        QWidget *pages = v->findChild<QWidget *>("CRViewer1");
        for (int i = 0; i < 30; ++i)
            QTest::keyClick(pages, Qt::Key_PageDown);
        QCOMPARE(label(v), QStringLiteral("Laying out page 31") + dots);
        latch.release();
        QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
        const int n = v->pageCount();
        QVERIFY(n > 1 && n < 31);
        QTRY_COMPARE(v->currentPage(), n - 1);
        QCOMPARE(label(v), QStringLiteral("Page %1 of %1").arg(n));
        QVERIFY(!latch.heldTooLong());
    }
}

// A layout that failed on the layout's own thread leaves no report that reads as finished with no pages: the
// model carries the failure, and a print or a PDF of it sends or writes nothing and says why.
void TestViewer::aFailedLayoutIsNeverABlankReport()
{
    Reports::LayoutWorker::setStepGate([] { throw std::runtime_error("No room is left for the report's pages."); });
    Msg::ScriptGuard g;
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "F"), "FEES REGISTER"));
    frmCRViewer *v = frmCRViewer::instance();
    QTRY_COMPARE_WITH_TIMEOUT(g.shown().size(), 1, 60000);
    QVERIFY(g.last().text.contains("No room is left"));
    QVERIFY(!v->layoutFinished());
    QVERIFY(v->layoutFailure().contains("No room is left"));
    const Reports::PageModel failed = v->model();
    QVERIFY(failed.failure.contains("No room is left"));

    RecordingPrintSystem system;
    QVERIFY(!v->printOnPrinter(system.printer, {}, failed));
    QVERIFY(system.handed.isEmpty());
    QCOMPARE(g.shown().size(), 2);
    QVERIFY2(g.last().text.contains("could not be laid out") && g.last().text.contains("No room is left"), qPrintable(g.last().text));
    const QString pdf = m_tmp.filePath("failed.pdf");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, Reports::renderPageModelToPdf(failed, pdf));
    QVERIFY(!QFile::exists(pdf));

    // The viewer's own export lays the report out again: whole now that the layout goes.
    Reports::LayoutWorker::setStepGate({});
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return pdf; });
    frmCRViewer::setFileOpener([](const QString &) {});
    QCOMPARE(v->exportPdf(), pdf);
    QVERIFY(v->layoutFinished());
    QVERIFY(v->layoutFailure().isEmpty());
    QVERIFY(v->model().failure.isEmpty());
    const Reports::PageModel whole = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    QCOMPARE(v->pageCount(), int(whole.pages.size()));
}

void TestViewer::exportsThePdf()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(2, "EXP"), "FEES REGISTER FROM 01-04-2026 TO 30-04-2026"));
    frmCRViewer *v = frmCRViewer::instance();
    const QString target = m_tmp.filePath("out/register");
    QDir().mkpath(m_tmp.filePath("out"));
    QString suggested, opened;
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &s) {
        suggested = s;
        return target;
    });
    frmCRViewer::setFileOpener([&](const QString &f) { opened = f; });
    const QString written = v->exportPdf();
    QCOMPARE(written, target + ".pdf");
    QCOMPARE(opened, written);
    QVERIFY(suggested.endsWith("Report.pdf"));
    QProcess p;
    p.start("pdftotext", {written, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains("FEES REGISTER FROM 01-04-2026 TO 30-04-2026") && text.contains("EXP-2"), qPrintable(text));

    // A chooser that is cancelled writes nothing; a folder that cannot be written is told.
    frmCRViewer::setSaveChooser([](QWidget *, const QString &) { return QString(); });
    opened.clear();
    QVERIFY(v->exportPdf().isEmpty());
    QVERIFY(opened.isEmpty());
    Msg::ScriptGuard g;
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return m_tmp.filePath("no/such/folder/r.pdf"); });
    QVERIFY(v->exportPdf().isEmpty());
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.contains("cannot be written"));
    QVERIFY(opened.isEmpty());
}

void TestViewer::bindingFailureIsShownAndLeavesTheViewEmpty()
{
    Msg::ScriptGuard g;
    // No print table at all: neither the connection's own nor the file's.
    App::CompanyDatabase().exec("DROP TABLE temp.Printing");
    App::CompanyDatabase().exec("DROP TABLE main.Printing");
    App::ReportCode = rptFeesRegister;
    frmCRViewer *v = frmCRViewer::showReport();
    QVERIFY(v);
    QCOMPARE(v->pageCount(), 0);
    QCOMPARE(g.shown().size(), 1);
    QVERIFY2(g.last().text.contains("\n") && g.last().text.contains("Printing"), qPrintable(g.last().text));
    QVERIFY(!g.last().text.contains("Error No."));
}

void TestViewer::printGoneFromTheTemporaryFolderLeavesNoViewer()
{
    // The print's file, in the temporary folder, cannot be read as the viewer binds it (taken away here, as a
    // folder that fills or goes would leave it): the box names the folder and what to do, and no empty viewer
    // stays behind it.
    Msg::ScriptGuard g;
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(5, "G"), "FEES REGISTER"));
    delete frmCRViewer::instance();
    const QString file = Reports::printFileOf(App::CompanyDatabase());
    QVERIFY(!file.isEmpty());
    QVERIFY(QFile::remove(file));
    g.clear();
    QVERIFY(!frmCRViewer::showReport());
    QVERIFY(!frmCRViewer::instance());
    QCOMPARE(g.shown().size(), 1);
    QVERIFY2(g.last().text.contains(QStringLiteral("temporary folder \"%1\"").arg(Reports::printFolder())), qPrintable(g.last().text));
    QVERIFY2(g.last().text.contains("then print again"), qPrintable(g.last().text));
}

void TestViewer::kindWithoutLayoutShowsNothing()
{
    Msg::ScriptGuard g;
    Reports::fillPrintTable(App::CompanyDatabase(), registerRows(2, "R"), "T", Heading::Company);
    App::ReportCode = ReportKind(15);
    frmCRViewer *v = frmCRViewer::showReport();
    QCOMPARE(v->pageCount(), 0);
    QVERIFY(g.shown().isEmpty());
    QCOMPARE(v->findChild<QLabel *>("lblPage")->text(), QStringLiteral("No pages"));
}

void TestViewer::noPrinterIsToldPlainly()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(2, "R"), "T"));
    RecordingPrintSystem system;   // a print service without a printer
    system.printer.clear();
    Msg::ScriptGuard g;
    frmCRViewer::instance()->printReport();
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.startsWith("No printer is installed on this computer"));
}

void TestViewer::aPrinterDeviceGetsEveryPage()
{
    // The print command hands the pages to a QPrinter; one that writes a file shows what a printer receives.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(120, "P"), "FEES REGISTER"));
    QVERIFY(frmCRViewer::instance()->finishLayout());
    const Reports::PageModel &m = frmCRViewer::instance()->model();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = m_tmp.filePath("printed.pdf");
    printer.setOutputFileName(file);
    Reports::renderPageModel(m, printer);
    if (!qEnvironmentVariableIsEmpty("ORCH_KEEP_REPORTS"))
        QFile::copy(file, QDir(qEnvironmentVariable("ORCH_KEEP_REPORTS")).filePath("printed.pdf"));
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split('\f', Qt::SkipEmptyParts);
    QCOMPARE(pages.size(), m.pageCount());
    QVERIFY(pages.first().contains("P-1") && pages.last().contains("P-120"));
    QVERIFY(pages.last().contains(QStringLiteral("Page %1 of %1").arg(m.pageCount())));
    // Landscape pages reach the printer as landscape.
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
}

void TestViewer::escapeCloses()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(2, "R"), "T"));
    QPointer<frmCRViewer> v = frmCRViewer::instance();
    v->activateWindow();
    QTest::keyClick(v->findChild<QWidget *>("CRViewer1"), Qt::Key_Escape);
    WindowDriver::settleClosing();
    QVERIFY(!v);
    QVERIFY(!frmCRViewer::instance());
    // The next print opens a new viewer.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(1, "N"), "T"));
    QVERIFY(frmCRViewer::instance());
}

void TestViewer::aClosedReportsMemoryGoesBackByTheOneGiver()
{
    // Each giving back of memory: the thread it ran on, and how many ran at once. It holds each of the C
    // library's pools in turn, the window's thread's own among them: two at once would hold it twice.
    struct Seen {
        std::mutex lock;
        std::vector<std::thread::id> threads;
        int now = 0, most = 0;
    };
    auto seen = std::make_shared<Seen>();
    App::setMemoryGiving([seen] {
        {
            const std::lock_guard<std::mutex> hold(seen->lock);
            seen->most = std::max(seen->most, ++seen->now);
            seen->threads.push_back(std::this_thread::get_id());
        }
        const std::lock_guard<std::mutex> hold(seen->lock);
        --seen->now;
    });
    const auto watchEnds = qScopeGuard([] { App::setMemoryGiving({}); });

    // A report laid out in part, closed while the rest is laid out, in a main window that asks for the memory
    // of every window closed back too.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(400, "R"), "T"));
    QPointer<frmCRViewer> v = frmCRViewer::instance();
    QVERIFY(v);
    QObject::connect(v, &QObject::destroyed, qApp, [] { App::giveMemoryBackElsewhere(); });
    v->close();
    WindowDriver::settleClosing();
    QVERIFY(!v);
    QVERIFY(ProgramWorks::waitForAll(QDeadlineTimer(60000)));
    App::waitForMemoryGivenBack();

    const std::lock_guard<std::mutex> hold(seen->lock);
    QVERIFY(!seen->threads.empty());
    QCOMPARE(seen->most, 1);
    for (const std::thread::id &t : seen->threads) {
        QVERIFY(t != std::this_thread::get_id());   // never on the window's thread
        QVERIFY(t == seen->threads.front());        // and always by the one giver
    }
}

// The program's own memory in use as the system counts it (resident, not counting the pages of files), in bytes.
static qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

void TestViewer::memoryFreedOnAWorksThreadGoesBackToTheSystem()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's allocator keeps freed memory for its own checks");
#endif
    // A print's rows as a work makes them: a quarter of a gigabyte in blocks of many sizes, on a thread of its own,
    // a few kept (the print's heading) among them; the rest freed, and the memory given back. Nothing else of the
    // program's runs meanwhile.
    QVERIFY(ProgramWorks::waitForAll(QDeadlineTimer(60000)));
    App::waitForMemoryGivenBack();
    App::giveMemoryBack();
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    constexpr int kBlocks = 250000;
    std::vector<char *> kept;
    qint64 made = 0;
    std::thread([&] {
        std::vector<char *> blocks;
        blocks.reserve(kBlocks);
        for (int i = 0; i < kBlocks; ++i) {
            const size_t size = 64 + (i * 7919) % 1900;
            char *b = static_cast<char *>(std::malloc(size));
            std::memset(b, i, size);   // written: the system counts it
            made += qint64(size);
            blocks.push_back(b);
        }
        for (int i = 0; i < kBlocks; ++i) {
            if (i % 5000 == 0)
                kept.push_back(blocks[i]);
            else
                std::free(blocks[i]);
        }
    }).join();
    const qint64 freed = residentBytes();
    App::giveMemoryBack();
    const qint64 after = residentBytes();
    for (char *b : kept)
        std::free(b);
    // Nearly all of it is the system's again (not merely marked as free to take back).
    QVERIFY2(after - before < made / 5, qPrintable(QStringLiteral("%1 MB made, %2 MB in use once freed, %3 MB once given back (%4 MB before)")
                                                   .arg(made >> 20).arg((freed - before) >> 20).arg((after - before) >> 20).arg(before >> 20)));
}

void TestViewer::escapeStopsEachStep_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Way>("way");
    const QVector<QPair<const char *, Way>> ways{
        {"cancel", Way::Cancel}, {"escape", Way::Escape}, {"close box", Way::CloseBox}, {"alt+f4", Way::AltF4}};
    const QVector<std::tuple<const char *, Step, const char *>> steps{
        {"fill", Step::Fill, "Preparing the report..."},
        {"reading", Step::Reading, "Reading the report..."},
        {"adding up the cross table", Step::AddingUp, "Adding up the report's table..."},
        {"first page", Step::FirstPage, "Laying out the first page..."},
        {"layout", Step::Layout, "Laying out the pages..."},
        {"export", Step::Export, "Writing the PDF file..."},
        {"print", Step::Print, "Printing the report..."}};
    for (const auto &[name, step, caption] : steps)
        for (const auto &[wayName, way] : ways)
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(wayName))))
                << step << QString::fromLatin1(caption) << way;
}

void TestViewer::escapeStopsEachStep()
{
    QFETCH(Step, step);
    QFETCH(QString, caption);
    QFETCH(Way, way);
    Database &db = App::CompanyDatabase();
    // The program's main window, over which the box shows.
    QWidget main;
    main.setWindowTitle("Orchardine");
    main.resize(400, 300);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main, TestSupport::kWindowWaitMs));
    if (step <= Step::FirstPage) {
        // A print stopped before its first page keeps the previous report and opens nothing: the print
        // table, the report code, and no viewer.
        Reports::fillPrintTable(db, registerRows(2, "EARLIER"), "EARLIER", Heading::Company);
        App::ReportCode = rptFeesRegister;
        ProgressWatch watch(caption, way);
        watch.mainWindow = &main;
        const bool shown = step == Step::Fill ? ShowCompiledReport(rptFeesRegister, registerRows(3000, "N"), "NEW")
                                              : ShowCompiledReport(rptFeesSummary, crossRows(20000), "NEW");
        QVERIFY(watch.escaped);
        QVERIFY(!watch.mainWindowClosed);
        QVERIFY(main.isVisible());
        QVERIFY(!shown);
        QVERIFY(!frmCRViewer::instance());
        QCOMPARE(App::ReportCode, rptFeesRegister);
        QVERIFY(!db.inTransaction());
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Printing").toInt(), 2);
        QCOMPARE(db.scalar("SELECT T2 FROM Printing ORDER BY rowid LIMIT 1").toString(), QStringLiteral("EARLIER-1"));
        return;
    }
    // Long enough for the layout to take several slices.
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(step == Step::Layout ? 20000 : 3000, "V"), "FEES REGISTER"));
    frmCRViewer *v = frmCRViewer::instance();
    if (step != Step::Layout)
        QVERIFY(v->finishLayout());
    ProgressWatch watch(caption, way);
    watch.mainWindow = &main;
    switch (step) {
    case Step::Layout:
        QVERIFY(!v->finishLayout());
        QVERIFY(!v->layoutFinished());
        break;
    case Step::Export: {
        const QString target = m_tmp.filePath("stopped.pdf");
        frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return target; });
        frmCRViewer::setFileOpener([](const QString &) { QFAIL("a stopped export opens nothing"); });
        QVERIFY(v->exportPdf().isEmpty());
        QVERIFY(!QFile::exists(target));
        break;
    }
    default: {
        // A stopped print's work may be left while it still asks the print service, so the service outlives
        // the row, as the program's own does.
        static RecordingPrintSystem system;
        system.handed.clear();
        QVERIFY(!v->printOnPrinter(system.printer, {}, v->model()));
        QVERIFY2(system.handed.isEmpty(), "a stopped print sent a job");
        break;
    }
    }
    QVERIFY(watch.escaped);
    QVERIFY(!watch.mainWindowClosed);
    QVERIFY(main.isVisible());
    // The viewer goes on as before.
    QVERIFY(v->isVisible());
    QVERIFY(v->finishLayout());
}

void TestViewer::eachStepMovesTheBar()
{
    ProgressWatch watch;
    auto moved = [&](const QStringList &captions) {
        for (const QString &caption : captions) {
            const QVector<int> seen = watch.values.value(caption);
            QVERIFY2(QSet<int>(seen.begin(), seen.end()).size() >= 2, qPrintable(caption));
            QVERIFY2(std::is_sorted(seen.begin(), seen.end()), qPrintable(caption));
        }
        watch.values.clear();
    };
    QVERIFY(ShowCompiledReport(rptFeesSummary, crossRows(20000), "SUMMARY"));
    moved({"Preparing the report...", "Reading the report...", "Adding up the report's table..."});
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(20000, "L"), "FEES REGISTER"));
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(v->finishLayout());
    moved({"Laying out the pages..."});
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(3000, "M"), "FEES REGISTER"));
    QVERIFY(v->finishLayout());
    const QString target = m_tmp.filePath("moved.pdf");
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return target; });
    frmCRViewer::setFileOpener([](const QString &) {});
    QCOMPARE(v->exportPdf(), target);
    RecordingPrintSystem system;
    QVERIFY(v->printOnPrinter(system.printer, {}, v->model()));
    QCOMPARE(system.handed.size(), 1);
    moved({"Writing the PDF file...", "Printing the report..."});
}

// A PDF asked for while the rest of the report is laid out: the layout and the writing are one task under one box
// (its caption moving from the one to the other), the window's thread answering throughout. Stopped while the
// pages are laid out, no file is written, nothing opens, and the layout goes on in the background.
void TestViewer::pdfWhileLayingOutIsOneTask()
{
    QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(6000, "P"), "FEES REGISTER"));
    frmCRViewer *v = frmCRViewer::instance();
    QVERIFY(!v->layoutFinished());

    struct BoxesSeen : BoxesShown {
        QStringList captions;
        int ticks = 0;
    } seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++seen.ticks;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == "progressWindow" && d->isVisible())
                if (seen.captions.isEmpty() || seen.captions.last() != d->labelText())
                    seen.captions << d->labelText();
    });
    watch.start();
    const QString target = m_tmp.filePath("one task.pdf");
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return target; });
    QStringList opened;
    frmCRViewer::setFileOpener([&](const QString &f) { opened << f; });

    {
        // Escape while the pages are laid out.
        ProgressWatch stop(QStringLiteral("Laying out the pages..."), Way::Escape);
        QVERIFY(v->exportPdf().isEmpty());
        QVERIFY(stop.escaped);
    }
    QVERIFY(!QFile::exists(target));
    QVERIFY(opened.isEmpty());
    QVERIFY(!v->layoutFinished());
    QCOMPARE(seen.count, 1);

    seen.count = 0;
    seen.captions.clear();
    seen.ticks = 0;
    QCOMPARE(v->exportPdf(), target);
    qApp->removeEventFilter(&seen);
    QCOMPARE(seen.count, 1);
    QCOMPARE(seen.captions, (QStringList{"Laying out the pages...", "Writing the PDF file..."}));
    QVERIFY(seen.ticks > 10);
    QCOMPARE(opened, QStringList{target});
    QVERIFY(v->layoutFinished());
    const Reports::PageModel whole = Reports::buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    QCOMPARE(v->pageCount(), int(whole.pages.size()));
    QCOMPARE(v->model().pageLines(whole.pages.size() - 1), whole.pageLines(whole.pages.size() - 1));
    QCOMPARE(v->findChild<QLabel *>("lblPage")->text(), QStringLiteral("Page 1 of %1").arg(whole.pages.size()));
}

QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
