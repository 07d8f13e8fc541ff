// From the key press to the progress box, and how long the window's thread goes without answering, for the
// prints a clerk waits on longest at a large school: the Fees Day Book's Summary (plain layout, the whole fee
// year), the full-year Fees Register's Print (fast search off: every receipt in the list), the Receipt Book's
// Print, and the Fees Day Book's workbook (its Print, with the students' details as the window opens: the
// whole year's list written to a workbook). The windows are the program's own, their list filled by OK as a
// clerk fills it (not timed); then the button is pressed and the clock runs until the viewer shows page 1, or
// the workbook is written and handed to be opened (no program opens it here).
//
// A timer that fires every 5 ms while the window's thread answers (Bench::AnswerWatch) tells, at each firing,
// whether the progress box is on the screen. Counters: box_s, from the press to the first firing that finds the
// box shown (-1: it never showed); still_ms, the longest stretch between two firings (the window not answering),
// the end of the print included; still_at_s, when that stretch began; page1_s, from the press to the viewer on
// page 1; pages_ready, the viewer's pages then; file_s, from the press to the workbook written and handed to be
// opened; after_ms, the longest stretch without an answer over the 2 s after page 1 (the viewer's first paint and
// what follows it); slice_ms, the same over the 5 s after page 1 while the viewer lays out the rest of the report;
// close_ms, the same over the second after the viewer is closed (its report let go).
//
// The run's own baseline of page 1 (BM_..._Bare): the same print's steps without a window, on this thread: its
// lines made from the same list, written into a print file, and its first page laid out. The viewer on page 1
// after the press may take at most 1.25 times as long.
//
// Ratios: the box within 0.5 s; no stretch without an answer longer than 100 ms, up to page 1 and over the 2 s
// after it (and over the rest of the layout); page 1 against the baseline. A press after which no viewer came
// (or no workbook was written) fails its run.
//
//   QT_QPA_PLATFORM=offscreen bench_print_keys            (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_print_keys   (that school instead)
#include "BenchMain.h"
#include "LargeSchool.h"
#include "WindowAnswers.h"
#include "AppState.h"
#include "PrintTable.h"
#include "Report.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesRegister.h"
#include "collection/frmFeesRegister.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"
#include "frmCRViewer.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmReceiptBook.h"
#include "export/SpreadsheetExport.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// What the press ends with: the viewer on page 1, or a workbook written.
enum class Ends { Page1, Workbook };

// Fills `window`'s list for the whole year (`untick`: a box to clear first), then presses `print` and measures.
void measure(benchmark::State &state, QWidget *window, const char *untick, const char *print, Ends ends = Ends::Page1)
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    window->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(s.from);
    window->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(s.to);
    if (untick)
        window->findChild<QCheckBox *>(QString::fromLatin1(untick))->setChecked(false);
    window->show();
    Bench::click(window, "cmdOK");
    double boxS = -1, stillMs = 0, stillAtS = 0, page1S = 0, afterMs = 0, sliceMs = 0, closeMs = 0;
    std::vector<std::pair<qint64, QString>> steps;
    int pages = 0;
    bool viewer = false;
    for (auto _ : state) {
        Bench::AnswerWatch watch;
        Bench::click(window, print);
        watch.noteEnd();
        watch.look();
        page1S = watch.elapsedMs() / 1000.0;
        boxS = watch.boxMs() < 0 ? -1 : watch.boxMs() / 1000.0;
        stillMs = double(watch.longestMs());
        stillAtS = watch.longestStartMs() / 1000.0;
        // How long each step of the print's task took, from its caption first seen to the next one's, the last
        // to page 1 shown (the hand-off to the viewer included).
        steps.clear();
        for (const auto &[caption, at] : watch.captions())
            steps.push_back({at, caption});
        std::sort(steps.begin(), steps.end());
        viewer = frmCRViewer::instance() != nullptr;
        if (viewer)
            pages = frmCRViewer::instance()->pageCount();
        if (ends == Ends::Page1 && viewer) {
            // What the window's thread does after page 1: the viewer's first paint, then whatever it does while
            // the rest of the report is laid out. The longest stretch without an answer over the next 2 s, and
            // over the next 5 s while the layout goes on.
            watch.restart();
            QElapsedTimer more;
            more.start();
            afterMs = double(watch.longestWhile([&] { return more.elapsed() < 2000; }));
            sliceMs = double(watch.longestWhile([&] {
                return more.elapsed() < 5000 && frmCRViewer::instance() && !frmCRViewer::instance()->layoutFinished();
            }));
        }
        if (viewer) {
            // The viewer closed as a clerk closes it: the longest stretch without an answer over the second
            // after (its report let go, its memory given back).
            watch.restart();
            frmCRViewer::instance()->close();
            QElapsedTimer after;
            after.start();
            closeMs = double(watch.longestWhile([&] { return after.elapsed() < 1000; }));
        }
        state.PauseTiming();
        delete frmCRViewer::instance();
        state.ResumeTiming();
    }
    state.counters["box_s"] = boxS;
    state.counters["still_ms"] = stillMs;
    state.counters["still_at_s"] = stillAtS;
    for (size_t i = 0; i < steps.size(); ++i) {
        const qint64 end = i + 1 < steps.size() ? steps[i + 1].first : qint64(page1S * 1000);
        std::printf("  %s, step \"%s\": %.3f s\n", qPrintable(window->objectName()), qPrintable(steps[i].second), (end - steps[i].first) / 1000.0);
    }
    if (ends == Ends::Workbook) {
        state.counters["file_s"] = page1S;
        return;
    }
    if (!viewer)
        state.SkipWithError("no viewer came after the press");
    for (const auto &[name, value] : {std::pair<const char *, double>{"page1_s", page1S}, {"pages_ready", pages}, {"after_ms", afterMs},
                                      {"slice_ms", sliceMs}, {"close_ms", closeMs}})
        state.counters[name] = value;
}

// The baseline: the print's lines made by `lines`, written into a print file with its heading, and its first
// page laid out, on this thread, without a window.
void bare(benchmark::State &state, ReportKind kind, const QString &title, Reports::Heading heading,
          const std::function<Reports::PrintLines()> &lines)
{
    int pages = 0;
    for (auto _ : state) {
        Reports::PrintLines made = lines();
        Reports::PrintFile print;
        print.write(made, Reports::printTableExtras(App::CompanyDatabase(), title, heading));
        made = Reports::PrintLines();
        std::unique_ptr<Reports::PageLayouter> page = Reports::printTableLayouter(print.db(), kind);
        page->layOutPages(1);
        pages = 1;
    }
    if (pages == 0)
        state.SkipWithError("no page laid out");
}

Registers::ReceiptFilter wholeYear()
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    return {s.from, s.to, QString(), QString(), QString(), QString(), QString()};
}

void BM_DayBookSummary(benchmark::State &state)
{
    frmFeesDayBook w;
    measure(state, &w, "chkStudentDetails", "cmdSummary");
}
BENCHMARK(BM_DayBookSummary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DayBookSummary_Bare(benchmark::State &state)
{
    const Registers::ListTable list = Registers::queryDayBook(App::CompanyDatabase(), wholeYear(), Registers::DayBookLayout::Plain).list;
    bare(state, rptFeesSummary, Registers::dayBookSummaryTitle(LargeSchool::openYear().from, LargeSchool::openYear().to), Reports::Heading::None,
         [&] { return Registers::crossTableLines(list); });
}
BENCHMARK(BM_DayBookSummary_Bare)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FeesRegister(benchmark::State &state)
{
    frmFeesRegister w;
    measure(state, &w, "chkEnableFastSearch", "cmdPrint");
}
BENCHMARK(BM_FeesRegister)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FeesRegister_Bare(benchmark::State &state)
{
    FeesRegister::Filter f;
    f.from = LargeSchool::openYear().from;
    f.to = LargeSchool::openYear().to;
    const QVector<FeesRegister::Receipt> list = FeesRegister::listReceipts(App::CompanyDatabase(), f);
    const FeesRegister::Amounts totals = FeesRegister::totals(list, 0, int(list.size()));
    bare(state, rptFeesRegister, CollectionPrint::feesRegisterTitle(f.from, f.to), Reports::Heading::Company,
         [&] { return CollectionPrint::feesRegisterLines(list, totals); });
}
BENCHMARK(BM_FeesRegister_Bare)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiptBook(benchmark::State &state)
{
    frmReceiptBook w;
    measure(state, &w, nullptr, "cmdPrint");
}
BENCHMARK(BM_ReceiptBook)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiptBook_Bare(benchmark::State &state)
{
    const Registers::ListTable list = Registers::queryReceiptBook(App::CompanyDatabase(), wholeYear()).list;
    bare(state, rptReceiptBook, Registers::receiptBookTitle(LargeSchool::openYear().from, LargeSchool::openYear().to), Reports::Heading::CompanyWithDealsIn,
         [&] { return Registers::receiptBookLines(list); });
}
BENCHMARK(BM_ReceiptBook_Bare)->Unit(benchmark::kSecond)->Iterations(1);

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


int goals()
{
    for (const char *name : {"BM_DayBookSummary", "BM_FeesRegister", "BM_ReceiptBook", "BM_DayBookWorkbook"}) {
        if (!Bench::results().find(name))
            continue;   // left out by a filter (or failed: its FAILED line says so)
        const std::string n(name + 3);
        const auto counter = [name](const char *key) { return Bench::results().counter(name, key); };
        const double box = counter("box_s");
        Bench::printRatio(n + ": box / 0.5 s", box < 0 ? -1 : box * 1000, 500, "ms", Bench::atMost(1));
        Bench::printRatio(n + ": longest not answering / 100 ms", counter("still_ms"), 100, "ms", Bench::atMost(1));
        if (counter("page1_s") < 0)
            continue;   // a workbook: no page 1
        Bench::printRatio(n + ": longest not answering in the 2 s after page 1 / 100 ms", counter("after_ms"), 100, "ms",
                          Bench::atMost(1));
        Bench::printRatio(n + ": longest not answering while the rest is laid out / 100 ms", counter("slice_ms"), 100, "ms",
                          Bench::atMost(1));
        Bench::printRatio(n + ": longest not answering in the second after the viewer closes / 100 ms", counter("close_ms"), 100,
                          "ms", Bench::atMost(1));
        const std::string baseline = std::string(name) + "_Bare";
        if (Bench::results().find(baseline))
            Bench::printRatio(n + ": page 1 after the press / its steps without a window", counter("page1_s") * 1000,
                              Bench::results().seconds(baseline) * 1000, "ms", Bench::atMost(1.25));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { LargeSchool::openYear(); }, .after = goals});
}
