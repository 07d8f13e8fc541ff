// From the press of OK in a report window to the progress box or the first rows of its list, and how long the
// window's thread goes without answering meanwhile, at a large school: the Fees Register (as it opens, twenty
// receipts a page, and with fast search off: every receipt of the year in the list), the Receipt Book and the
// Fees Day Book (with the students' details, as the window opens, and plain), each for the whole fee year. The
// windows are the program's own, a new one for each press.
//
// A timer firing every 5 ms while the window's thread answers (Bench::AnswerWatch) tells when the box was first
// on the screen and when the list first held rows. Counters: box_s (-1: no box), rows_s, from the press to the
// first rows seen; ready_s, from the press to the list filled; still_ms, the longest stretch in which the window
// did not answer (the press's own end included); rows, the rows listed. The anchor of each ("_OnTheWindowsThread"):
// the same list read by the window's rules as a plain call on the window's thread, as OK read it before it was
// a task (the window then held its thread at least that long). Ratios: the box or the first rows within 0.5 s,
// no stretch without an answer longer than 100 ms, nor longer than a tenth of the anchor.
//
//   QT_QPA_PLATFORM=offscreen bench_list_keys            (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_list_keys   (that school instead)
//   taskset -c 0,1 bench_list_keys                        (on two cores, as a small office PC)
#include "BenchMain.h"
#include "LargeSchool.h"
#include "WindowAnswers.h"
#include "AppState.h"
#include "collection/frmFeesRegister.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmReceiptBook.h"
#include "collection/FeesRegister.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Sets the whole year in `window` (`untick`: a box to clear first), presses OK and measures.
void measure(benchmark::State &state, const std::function<QWidget *()> &make, const char *untick)
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    double boxS = -1, rowsS = -1, readyS = 0, stillMs = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QWidget> window(make());
        window->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(s.from);
        window->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(s.to);
        if (untick)
            window->findChild<QCheckBox *>(QString::fromLatin1(untick))->setChecked(false);
        window->show();
        auto *list = window->findChild<QTreeWidget *>(QStringLiteral("lv1"));
        list->clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();

        Bench::AnswerWatch watch([list] { return list->topLevelItemCount() > 0; });
        Bench::click(window.get(), "cmdOK");
        watch.noteEnd();
        watch.look();
        readyS = watch.elapsedMs() / 1000.0;
        boxS = watch.boxMs() < 0 ? -1 : watch.boxMs() / 1000.0;
        rowsS = watch.seenMs() < 0 ? -1 : watch.seenMs() / 1000.0;
        stillMs = double(watch.longestMs());
        rows = list->topLevelItemCount();
        state.PauseTiming();
        window.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (rows == 0)
        state.SkipWithError("OK listed nothing");
    state.counters["box_s"] = boxS;
    state.counters["rows_s"] = rowsS;
    state.counters["ready_s"] = readyS;
    state.counters["still_ms"] = stillMs;
    state.counters["rows"] = rows;
}

// The windows pressed, each with the box it clears first (none: as the window opens), and the reading of its
// list by its rules as a call on this thread: how long the window held its thread for it when OK read the list
// there (the anchor, "_OnTheWindowsThread").
struct Pressed {
    const char *name;
    std::function<QWidget *()> make;
    const char *untick;
    std::function<qsizetype(Database &db, const QDate &from, const QDate &to)> read;
};
Registers::ReceiptFilter year(const QDate &from, const QDate &to) { return {from, to, {}, {}, {}, {}, {}}; }
const std::vector<Pressed> &pressed()
{
    using namespace Registers;
    const auto receipts = [](Database &db, const QDate &from, const QDate &to) {
        FeesRegister::Filter f;
        f.from = from;
        f.to = to;
        return FeesRegister::listReceipts(db, f).size();
    };
    static const std::vector<Pressed> p = {
        {"BM_FeesRegister", [] { return new frmFeesRegister; }, nullptr, receipts},
        {"BM_FeesRegisterAll", [] { return new frmFeesRegister; }, "chkEnableFastSearch", receipts},
        {"BM_ReceiptBook", [] { return new frmReceiptBook; }, nullptr,
         [](Database &db, const QDate &from, const QDate &to) { return queryReceiptBook(db, year(from, to)).list.rows.size(); }},
        {"BM_DayBookStudents", [] { return new frmFeesDayBook; }, nullptr,
         [](Database &db, const QDate &from, const QDate &to) {
             return queryDayBook(db, year(from, to), DayBookLayout::StudentDetails).list.rows.size();
         }},
        {"BM_DayBookPlain", [] { return new frmFeesDayBook; }, "chkStudentDetails",
         [](Database &db, const QDate &from, const QDate &to) { return queryDayBook(db, year(from, to), DayBookLayout::Plain).list.rows.size(); }},
    };
    return p;
}

const bool g_registered = [] {
    for (const Pressed &p : pressed()) {
        benchmark::RegisterBenchmark(p.name, [&p](benchmark::State &state) { measure(state, p.make, p.untick); })
            ->Unit(benchmark::kSecond)
            ->Iterations(1);
        benchmark::RegisterBenchmark((std::string(p.name) + "_OnTheWindowsThread").c_str(), [&p](benchmark::State &state) {
            const LargeSchool::Year &y = LargeSchool::openYear();
            qsizetype rows = 0;
            for (auto _ : state)
                rows = p.read(App::CompanyDatabase(), y.from, y.to);
            state.counters["rows"] = double(rows);
        })->Unit(benchmark::kSecond)->Iterations(1);
    }
    return true;
}();

int goals()
{
    for (const Pressed &p : pressed()) {
        const char *name = p.name;
        if (!Bench::results().find(name))
            continue;   // left out by a filter
        const std::string n(name + 3);
        // The clerk sees that the press was taken: the box, or the list itself when it came first.
        const double box = Bench::results().counter(name, "box_s"), rows = Bench::results().counter(name, "rows_s");
        double first = box >= 0 && (rows < 0 || box < rows) ? box : rows;
        Bench::printRatio(n + ": box or first rows / 0.5 s", first < 0 ? -1 : first * 1000, 500, "ms", Bench::atMost(1));
        Bench::printRatio(n + ": longest not answering / 100 ms", Bench::results().counter(name, "still_ms"), 100, "ms", Bench::atMost(1));
        // What the window held its thread for when OK read the list there, against the longest it holds it now.
        const std::string anchor = std::string(name) + "_OnTheWindowsThread";
        if (Bench::results().find(anchor))
            Bench::printRatio(n + ": longest not answering / the list read on the window's thread", Bench::results().counter(name, "still_ms"),
                              Bench::results().seconds(anchor) * 1000, "ms", Bench::atMost(0.1));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { LargeSchool::openYear(); }, .after = goals});
}
