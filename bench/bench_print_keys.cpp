// From the key press to the progress box, and how long the window's thread goes without answering, for the
// prints a clerk waits on longest at a large school: the Fees Day Book's Summary (plain layout, the whole fee
// year), the full-year Fees Register's Print (fast search off: every receipt in the list), the Receipt Book's
// Print, and the Fees Day Book's workbook (its Print, with the students' details as the window opens: the
// whole year's list written to a workbook). The windows are the program's own, their list filled by OK as a
// clerk fills it (not timed); then the button is pressed and the clock runs until the viewer shows page 1, or
// the workbook is written and handed to be opened (no program opens it here).
//
// A timer that fires every 5 ms while the window's thread answers tells, at each firing, whether the progress box is on
// the screen. Counters: box_s, from the press to the first firing that finds the box shown (-1: it never
// showed); still_ms, the longest stretch between two firings (the window not answering), the end of the print
// included; still_at_s, when that stretch began; page1_s, from the press to the viewer on page 1; pages_ready, the viewer's pages then; file_s, from
// the press to the workbook written and handed to be opened; slice_ms, the longest stretch without an answer
// while the viewer lays out the rest of the report in the background, over the 5 s after page 1.
//
//   QT_QPA_PLATFORM=offscreen bench_print_keys            (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_print_keys   (that school instead)
#include "BenchMain.h"
#include "LargeSchool.h"
#include "AppState.h"
#include "collection/frmFeesRegister.h"
#include "frmCRViewer.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmReceiptBook.h"
#include "export/SpreadsheetExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

struct Opened {
    bool open = false;
    QDate from, to;
};

Opened &school()
{
    static Opened s;
    if (!s.open) {
        const QString file = LargeSchool::file();
        App::CurrentCompanyFolder = QFileInfo(file).absolutePath();
        App::CompanyDatabase().open(file);
        Database &db = App::CompanyDatabase();
        s.from = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
        s.to = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
        s.open = true;
    }
    return s;
}

void click(QWidget *window, const char *name)
{
    auto *b = window->findChild<QWidget *>(QString::fromLatin1(name));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

bool boxShown()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("progressWindow") && w->isVisible())
            return true;
    return false;
}

// What the press ends with: the viewer on page 1, or a workbook written.
enum class Ends { Page1, Workbook };

// Fills `window`'s list for the whole year (`untick`: a box to clear first), then presses `print` and measures.
void measure(benchmark::State &state, QWidget *window, const char *untick, const char *print, Ends ends = Ends::Page1)
{
    Opened &s = school();
    window->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(s.from);
    window->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(s.to);
    if (untick)
        window->findChild<QCheckBox *>(QString::fromLatin1(untick))->setChecked(false);
    window->show();
    click(window, "cmdOK");
    double boxS = -1, stillMs = 0, stillAtS = 0, page1S = 0, sliceMs = 0;
    int pages = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0, still = 0, stillEnd = 0, box = -1;
        QTimer tick;
        tick.setInterval(5);   // often enough to see a stretch of 100 ms, not so often that it takes a core
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            if (now - last > still) {
                still = now - last;
                stillEnd = now;
            }
            last = now;
            if (box < 0 && boxShown())
                box = now;
        });
        tick.start();
        clock.start();
        click(window, print);
        const qint64 end = clock.elapsed();
        if (end - last > still) {
            still = end - last;
            stillEnd = end;
        }
        const qint64 untilPage1 = still, untilPage1End = stillEnd;
        if (frmCRViewer *v = frmCRViewer::instance())
            pages = v->pageCount();
        if (ends == Ends::Page1 && frmCRViewer::instance()) {
            // The rest of the report is laid out in short slices on the window's thread: the longest stretch
            // without an answer over the next 5 s.
            still = 0;
            last = clock.elapsed();
            QElapsedTimer more;
            more.start();
            while (more.elapsed() < 5000 && frmCRViewer::instance() && !frmCRViewer::instance()->layoutFinished())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            sliceMs = double(std::max(still, clock.elapsed() - last));
            still = untilPage1;
            stillEnd = untilPage1End;
        }
        tick.stop();
        boxS = box < 0 ? -1 : box / 1000.0;
        stillMs = double(still);
        stillAtS = (stillEnd - still) / 1000.0;
        page1S = end / 1000.0;
        state.PauseTiming();
        delete frmCRViewer::instance();
        state.ResumeTiming();
    }
    state.counters["box_s"] = boxS;
    state.counters["still_ms"] = stillMs;
    state.counters["still_at_s"] = stillAtS;
    if (ends == Ends::Workbook) {
        state.counters["file_s"] = page1S;
        return;
    }
    state.counters["page1_s"] = page1S;
    state.counters["pages_ready"] = pages;
    state.counters["slice_ms"] = sliceMs;
}

void BM_DayBookSummary(benchmark::State &state)
{
    frmFeesDayBook w;
    measure(state, &w, "chkStudentDetails", "cmdSummary");
}
BENCHMARK(BM_DayBookSummary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FeesRegister(benchmark::State &state)
{
    frmFeesRegister w;
    measure(state, &w, "chkEnableFastSearch", "cmdPrint");
}
BENCHMARK(BM_FeesRegister)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiptBook(benchmark::State &state)
{
    frmReceiptBook w;
    measure(state, &w, nullptr, "cmdPrint");
}
BENCHMARK(BM_ReceiptBook)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DayBookWorkbook(benchmark::State &state)
{
    QTemporaryDir folder;
    SpreadsheetExport::setFolder(folder.path());
    qint64 written = 0;
    SpreadsheetExport::setOpener([&](const QString &file) {
        written = QFileInfo(file).size();
        QFile::remove(file);
        return true;
    });
    {
        frmFeesDayBook w;
        measure(state, &w, nullptr, "cmdPrint", Ends::Workbook);
    }
    SpreadsheetExport::setOpener({});
    SpreadsheetExport::setFolder(QString());
    if (written <= 0)
        state.SkipWithError("no workbook written");
    state.counters["file_mb"] = double(written) / (1024 * 1024);
}
BENCHMARK(BM_DayBookWorkbook)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {[] { school(); }, nullptr, {}});
}
