// From the key press to the progress box, and how the window's thread answers, for the prints a clerk waits on
// longest at a large school: the Fees Day Book's Summary (plain layout, the whole fee year), the full-year Fees
// Register's Print (fast search off: every receipt in the list), the Receipt Book's Print, and the Fees Day
// Book's workbook (its Print, with the students' details as the window opens: the whole year's list written to a
// workbook). The windows are the program's own, their list filled by OK as a clerk fills it (not timed); then the
// button is pressed and the clock runs until the viewer shows page 1, or the workbook is written and handed to be
// opened (no program opens it here).
//
// A timer that fires every 5 ms while the window's thread answers, and the probe of the thread's own clocks
// (Bench::AnswerWatch), tell whether the progress box is on the screen, the longest time without an answer, the
// longest stretch of the thread's processor time and its longest wait on another thread, over four steps of the
// clerk: the press up to page 1 (counters answer_ms, cpu_ms, wait_ms); Page Down right after page 1, a press
// every 33 ms as a held key repeats (ten presses; forty on the Fees Register's held key, BM_FeesRegister_Held),
// and the 2 s after page 1 (down_answer_ms, down_cpu_ms, down_wait_ms); the rest of the layout, up to 5 s after
// page 1 (rest_…); and the 3 s after the viewer is closed, its report let go and its memory given back, the
// report window painted meanwhile (close_…). Besides: box_s, from
// the press to the first firing that finds the box shown (-1: it never showed); still_at_s, when the longest
// stretch up to page 1 began; page1_s, from the press to the viewer on page 1; pages_ready, the viewer's pages
// then; page_after_down, the page shown 2 s after page 1 (0-based); page_s, from the first Page Down to the page
// asked for shown (-1: not within 3 minutes); file_s, from the press to the workbook written and handed to be
// opened.
//
// The run's own baseline of page 1 (BM_..._Bare): the same print's steps without a window, on this thread: its
// lines made from the same list, written into a print file, and its first page laid out. The viewer on page 1
// after the press may take at most 1.25 times as long.
//
// Ratios: the box within 0.5 s; the window's goals (Bench::printAnswerGoals) for each of the four steps; the
// page asked for by Page Down shown within 3 minutes; page 1 against the baseline. A press after which no viewer
// came (or no workbook was written) fails its run. So does a print that differs from its baseline's: the viewer
// of the measured press lays out every page before it is closed (the clerk waits, not measured), the baseline's
// layout is finished after its run, and the pages and what page 1, the last page (its totals) and every page
// say are compared (a FAILED line, exit code 1); a print whose baseline was left out by a filter, or a baseline
// whose print was, is compared with nothing (a "nothing compared" line, exit code 2).
//
//   QT_QPA_PLATFORM=offscreen bench_print_keys            (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_print_keys   (that school instead; it is written to: a copy)
//   ORCH_BENCH_SPINNER=1 bench_print_keys                  (beside twice as many busy threads as cores)
#include "BenchMain.h"
#include "PrintOutput.h"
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
#include <map>
#include <optional>
#include <set>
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

// What each run's print said, every page laid out, by the run.
std::map<std::string, Bench::PrintOutput> g_prints;

// Page Down `times` on the viewer right after page 1, one press every 33 ms as a held key repeats.
void pageDown(frmCRViewer *viewer, int times)
{
    for (int i = 0; i < times && frmCRViewer::instance() == viewer; ++i) {
        QWidget *keys = viewer->focusWidget() ? viewer->focusWidget() : viewer;
        QTest::keyClick(keys, Qt::Key_PageDown);
        QElapsedTimer repeat;
        repeat.start();
        Bench::waitUntil([&] { return repeat.elapsed() >= 33; });
    }
}

// Keeps what the pages of `run`'s print say; a repetition whose print differs from the one before fails.
void keepPrint(const std::string &run, const Bench::PrintOutput &made)
{
    const auto before = g_prints.find(run);
    if (before != g_prints.end()) {
        const std::string d = Bench::PrintOutput::difference(made, before->second);
        if (!d.empty())
            Bench::fail(run + ": a repetition's print differs from the one before: " + d);
    }
    g_prints[run] = made;
}

// Fills `window`'s list for the whole year (`untick`: a box to clear first), then presses `print` and measures;
// Page Down is pressed `presses` times right after page 1. What the pages of the measured press's print say,
// every page laid out before the viewer is closed, is kept as the print of `run`.
void measure(benchmark::State &state, const char *run, QWidget *window, const char *untick, const char *print, Ends ends = Ends::Page1,
             int presses = 10)
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    window->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(s.from);
    window->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(s.to);
    if (untick)
        window->findChild<QCheckBox *>(QString::fromLatin1(untick))->setChecked(false);
    window->show();
    Bench::click(window, "cmdOK");
    double boxS = -1, stillAtS = 0, page1S = 0, pageS = -1;
    Bench::Answers press, down, rest, closing;
    std::vector<std::pair<qint64, QString>> steps;
    int pages = 0, pageAfterDown = -1;
    bool viewer = false;
    for (auto _ : state) {
        Bench::AnswerWatch watch;
        Bench::click(window, print);
        watch.noteEnd();
        watch.look();
        page1S = watch.elapsedMs() / 1000.0;
        boxS = watch.boxMs() < 0 ? -1 : watch.boxMs() / 1000.0;
        press.add(watch);
        stillAtS = watch.longestStartMs() / 1000.0;
        // How long each step of the print's task took, from its caption first seen to the next one's, the last
        // to page 1 shown (the hand-off to the viewer included).
        steps.clear();
        for (const auto &[caption, at] : watch.captions())
            steps.push_back({at, caption});
        std::sort(steps.begin(), steps.end());
        frmCRViewer *shown = frmCRViewer::instance();
        viewer = shown != nullptr;
        if (viewer)
            pages = shown->pageCount();
        if (ends == Ends::Page1 && viewer) {
            // Page Down at once, as a clerk who holds the key, and the 2 s after page 1; then whatever the
            // window's thread does while the rest of the report is laid out, up to 5 s after page 1; then, not
            // measured, until the page asked for is shown.
            watch.restart();
            QElapsedTimer more;
            more.start();
            const auto asked = [&] {
                return frmCRViewer::instance() == shown && shown->layoutFinished() ? std::min(presses, shown->pageCount() - 1) : presses;
            };
            const auto askedShown = [&] {
                if (pageS < 0 && frmCRViewer::instance() == shown && shown->currentPage() == asked())
                    pageS = more.elapsed() / 1000.0;
                return pageS >= 0;
            };
            pageDown(shown, presses);
            watch.longestWhile([&] {
                askedShown();
                return more.elapsed() < 2000;
            });
            down.add(watch);
            if (frmCRViewer::instance() == shown)
                pageAfterDown = shown->currentPage();
            watch.restart();
            watch.longestWhile([&] {
                askedShown();
                return more.elapsed() < 5000 && frmCRViewer::instance() && !frmCRViewer::instance()->layoutFinished();
            });
            rest.add(watch);
            Bench::waitUntil([&] { return askedShown() || frmCRViewer::instance() != shown || more.elapsed() >= 180000; });
            // The measured press's own print, every page laid out by its viewer as the clerk waits (not measured),
            // to compare with its baseline.
            const auto ended = [&] {
                return frmCRViewer::instance() != shown || shown->layoutFinished() || !shown->layoutFailure().isEmpty();
            };
            Bench::waitUntil([&] { return ended() || more.elapsed() >= 180000; });
            if (frmCRViewer::instance() == shown && shown->layoutFinished())
                keepPrint(run, Bench::PrintOutput::of(shown->model()));
        }
        if (frmCRViewer::instance()) {
            // The viewer closed as a clerk closes it: the 3 s after (its report let go, its memory given back),
            // the report window painted all the while as a screen paints it (every 10 ms), so that the window's
            // thread takes and gives memory meanwhile as it does on a desktop.
            QTimer paints;
            QObject::connect(&paints, &QTimer::timeout, window, [window] { window->update(); });
            paints.start(10);
            watch.restart();
            frmCRViewer::instance()->close();
            QElapsedTimer after;
            after.start();
            watch.longestWhile([&] { return after.elapsed() < 3000; });
            closing.add(watch);
        }
        state.PauseTiming();
        delete frmCRViewer::instance();
        state.ResumeTiming();
    }
    state.counters["box_s"] = boxS;
    press.put(state);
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
    else if (!g_prints.count(run))
        state.SkipWithError("the viewer of the press did not lay out every page of its print within 3 minutes");
    down.put(state, "down_");
    rest.put(state, "rest_");
    closing.put(state, "close_");
    state.counters["page1_s"] = page1S;
    state.counters["pages_ready"] = pages;
    state.counters["page_after_down"] = pageAfterDown;
    state.counters["page_s"] = pageS;
}

// The baseline: the print's lines made by `lines`, written into a print file with its heading, and its first
// page laid out, on this thread, without a window. Once the run is over, the rest is laid out and what the pages
// say kept as the print of `run`.
void bare(benchmark::State &state, const char *run, ReportKind kind, const QString &title, Reports::Heading heading,
          const std::function<Reports::PrintLines()> &lines)
{
    std::unique_ptr<Reports::PrintFile> print;
    std::unique_ptr<Reports::PageLayouter> page;
    for (auto _ : state) {
        page.reset();
        print.reset();
        Reports::PrintLines made = lines();
        print = std::make_unique<Reports::PrintFile>();
        print->write(made, Reports::printTableExtras(App::CompanyDatabase(), title, heading));
        made = Reports::PrintLines();
        page = Reports::printTableLayouter(print->db(), kind);
        page->layOutPages(1);
    }
    if (!page) {
        state.SkipWithError("no page laid out");
        return;
    }
    page->finish();
    keepPrint(run, Bench::PrintOutput::of(page->model()));
}

Registers::ReceiptFilter wholeYear()
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    return {s.from, s.to, QString(), QString(), QString(), QString(), QString()};
}

void BM_DayBookSummary(benchmark::State &state)
{
    frmFeesDayBook w;
    measure(state, "BM_DayBookSummary", &w, "chkStudentDetails", "cmdSummary");
}
BENCHMARK(BM_DayBookSummary)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DayBookSummary_Bare(benchmark::State &state)
{
    const Registers::ListTable list = Registers::queryDayBook(App::CompanyDatabase(), wholeYear(), Registers::DayBookLayout::Plain).list;
    bare(state, "BM_DayBookSummary_Bare", rptFeesSummary, Registers::dayBookSummaryTitle(LargeSchool::openYear().from, LargeSchool::openYear().to), Reports::Heading::None,
         [&] { return Registers::crossTableLines(list); });
}
BENCHMARK(BM_DayBookSummary_Bare)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FeesRegister(benchmark::State &state)
{
    frmFeesRegister w;
    measure(state, "BM_FeesRegister", &w, "chkEnableFastSearch", "cmdPrint");
}
BENCHMARK(BM_FeesRegister)->Unit(benchmark::kSecond)->Iterations(1);

// A held Page Down: forty presses, far beyond the pages laid out when page 1 shows.
void BM_FeesRegister_Held(benchmark::State &state)
{
    frmFeesRegister w;
    measure(state, "BM_FeesRegister_Held", &w, "chkEnableFastSearch", "cmdPrint", Ends::Page1, 40);
}
BENCHMARK(BM_FeesRegister_Held)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FeesRegister_Bare(benchmark::State &state)
{
    FeesRegister::Filter f;
    f.from = LargeSchool::openYear().from;
    f.to = LargeSchool::openYear().to;
    const QVector<FeesRegister::Receipt> list = FeesRegister::listReceipts(App::CompanyDatabase(), f);
    const FeesRegister::Amounts totals = FeesRegister::totals(list, 0, int(list.size()));
    bare(state, "BM_FeesRegister_Bare", rptFeesRegister, CollectionPrint::feesRegisterTitle(f.from, f.to), Reports::Heading::Company,
         [&] { return CollectionPrint::feesRegisterLines(list, totals); });
}
BENCHMARK(BM_FeesRegister_Bare)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiptBook(benchmark::State &state)
{
    frmReceiptBook w;
    measure(state, "BM_ReceiptBook", &w, nullptr, "cmdPrint");
}
BENCHMARK(BM_ReceiptBook)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiptBook_Bare(benchmark::State &state)
{
    const Registers::ListTable list = Registers::queryReceiptBook(App::CompanyDatabase(), wholeYear()).list;
    bare(state, "BM_ReceiptBook_Bare", rptReceiptBook, Registers::receiptBookTitle(LargeSchool::openYear().from, LargeSchool::openYear().to), Reports::Heading::CompanyWithDealsIn,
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
        measure(state, "BM_DayBookWorkbook", &w, nullptr, "cmdPrint", Ends::Workbook);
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
    // Each run and its baseline (the held key's is the Fees Register's own); a workbook has none.
    const std::pair<const char *, const char *> runs[] = {{"BM_DayBookSummary", "BM_DayBookSummary_Bare"},
                                                          {"BM_FeesRegister", "BM_FeesRegister_Bare"},
                                                          {"BM_FeesRegister_Held", "BM_FeesRegister_Bare"},
                                                          {"BM_ReceiptBook", "BM_ReceiptBook_Bare"},
                                                          {"BM_DayBookWorkbook", nullptr}};
    const auto printOf = [](const std::string &run) {
        const auto it = g_prints.find(run);
        return it == g_prints.end() ? std::nullopt : std::optional<Bench::PrintOutput>(it->second);
    };
    std::set<std::string> compared;   // the baselines compared with a print of the program
    for (const auto &run : runs) {
        const char *name = run.first, *baselineName = run.second;
        const std::string n(name + 3);
        if (!Bench::results().find(name))
            continue;   // left out by a filter (or failed: its FAILED line says so)
        const auto counter = [name](const char *key) { return Bench::results().counter(name, key); };
        const double box = counter("box_s");
        Bench::printRatio(n + ": box / 0.5 s", box < 0 ? -1 : box * 1000, 500, "ms", Bench::atMost(1));
        Bench::printAnswerGoals(n + ": the press up to page 1", name);
        if (counter("page1_s") < 0)
            continue;   // a workbook: no page 1
        Bench::printAnswerGoals(n + ": Page Down right after page 1", name, "down_");
        const double page = counter("page_s");
        Bench::printRatio(n + ": the page asked for by Page Down shown / 180 s", page < 0 ? -1 : page * 1000, 180000, "ms", Bench::atMost(1));
        Bench::printAnswerGoals(n + ": while the rest is laid out", name, "rest_");
        Bench::printAnswerGoals(n + ": closing the viewer", name, "close_");
        const std::string baseline = baselineName;
        if (Bench::results().find(baseline))
            Bench::printRatio(n + ": page 1 after the press / its steps without a window", counter("page1_s") * 1000,
                              Bench::results().seconds(baseline) * 1000, "ms", Bench::atMost(1.25));
        Bench::comparePrints(n + ": the print / its steps without a window", printOf(name), printOf(baseline));
        compared.insert(baseline);
    }
    // A baseline whose program's runs were all left out by a filter is compared with nothing.
    for (const auto &run : runs)
        if (run.second && Bench::results().find(run.second) && compared.insert(run.second).second)
            Bench::comparePrints(std::string(run.first + 3) + ": the print / its steps without a window", std::nullopt,
                                 printOf(run.second));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { LargeSchool::openYear(); }, .after = goals});
}
