// The monthly summary and the class-wise fees summary of a whole year on the 5,000-student demo
// school: one query per cell (the slow way) against the grouped queries the windows run, with every
// cell compared.
//
//   bench_summary [--benchmark_filter=...]
#include "BenchMain.h"
#include "DemoSchool.h"
#include "summary/FeesSummary.h"
#include "summary/MonthlySummary.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kStudents = 5000;
// Twelve whole months, April to March, both end dates included; the cell check further down walks
// twelve figures a row for this same span.
const QDate kFrom(2024, 4, 1), kTo(2025, 3, 31);

// Members are destroyed in reverse order, so the database goes before the temporary folder that
// holds its file; keep `dir` declared first.
struct School {
    QTemporaryDir dir;
    DemoSchool::Summary made;
    Database db{QStringLiteral("bench-summary")};
    School()
    {
        made = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, 1);
        db.open(made.file);
    }
};

// Built on the first call and shared by the four benchmarks. Each calls it ahead of its timed
// loop, so making the school is never counted in a figure.
School &school()
{
    static School s;
    return s;
}

// Built from kFrom and kTo, so it has to stay below them: constants in one file are initialised in
// the order they are written.
const Summary::FeesSummaryChoice kChoice{kFrom, kTo, QString(), QString(), QString()};

// Only what `f` does is measured; set-up before the call and checks after it stay out of the
// reported time.
template <class F> void timed(benchmark::State &state, F &&f)
{
    for (auto _ : state)
        f();
}

void BM_MonthlySummary_PerCell(benchmark::State &state)
{
    School &s = school();
    timed(state, [&] { benchmark::DoNotOptimize(Summary::monthlySummaryPerCell(s.db, QString(), kFrom, kTo)); });
    state.counters["lines"] = s.made.lines;
}

void BM_MonthlySummary_Grouped(benchmark::State &state)
{
    School &s = school();
    QVector<Summary::MonthlyRow> grouped;
    timed(state, [&] { grouped = Summary::monthlySummary(s.db, QString(), kFrom, kTo); });
    // The slow figures are worked out again here, untimed, to check the result the last timed pass
    // left in `grouped`.
    const auto perCell = Summary::monthlySummaryPerCell(s.db, QString(), kFrom, kTo);
    int cells = 0;
    // The sizes are compared before `grouped[i]` is read, so a shorter grouped result ends in the
    // error and not in a read past its end.
    for (int i = 0; i < perCell.size(); ++i)
        for (int m = 0; m < 12; ++m, ++cells)
            if (grouped.size() != perCell.size() || grouped[i].units[m] != perCell[i].units[m]) {
                state.SkipWithError("a cell differs from the one-query-per-cell figure");
                return;
            }
    // Reached only when no cell differed; 10 rows would give 10 x 12 = 120.
    state.counters["cells_identical"] = cells;
}

void BM_FeesSummary_PerCell(benchmark::State &state)
{
    School &s = school();
    timed(state, [&] { benchmark::DoNotOptimize(Summary::feesSummaryPerCell(s.db, kChoice)); });
}

void BM_FeesSummary_Grouped(benchmark::State &state)
{
    School &s = school();
    Summary::FeesSummaryTable grouped;
    timed(state, [&] { grouped = Summary::feesSummary(s.db, kChoice); });
    const Summary::FeesSummaryTable perCell = Summary::feesSummaryPerCell(s.db, kChoice);
    // Every cell of both modes, as the list shows it and as summed.
    if (Summary::feesSummaryList(grouped, true).rows != Summary::feesSummaryList(perCell, true).rows) {
        state.SkipWithError("a cell differs from the one-query-per-cell figure");
        return;
    }
    int cells = 0;
    for (int i = 0; i < perCell.rows.size(); ++i) {
        const auto &g = grouped.rows[i], &p = perCell.rows[i];
        if (g.heads != p.heads || g.transport != p.transport || g.lateFees != p.lateFees || g.concession != p.concession ||
            g.received != p.received || g.oldBalance != p.oldBalance || g.balance != p.balance) {
            state.SkipWithError("a cell differs from the one-query-per-cell figure");
            return;
        }
        // The six are transport, late fees, concession, received, old balance and balance; a row
        // with 8 heads adds 14.
        cells += int(g.heads.size()) + 6;
    }
    state.counters["cells_identical"] = cells;
}

} // namespace

// One pass is enough for the slow way; the grouped runs leave the number of passes to the library.
BENCHMARK(BM_MonthlySummary_PerCell)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MonthlySummary_Grouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeesSummary_PerCell)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FeesSummary_Grouped)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The run names must match the registered functions. Each ratio is slow time over grouped
    // time: 2,000 ms against 80 ms gives 25, which meets the goal of 20.
    return Bench::run(argc, argv, Bench::Windows::No,
                      {.ratios = {{"monthly summary, one query per cell / grouped", "BM_MonthlySummary_PerCell",
                                   "BM_MonthlySummary_Grouped", Bench::atLeast(20)},
                                  {"class-wise fees summary, one query per cell / grouped", "BM_FeesSummary_PerCell",
                                   "BM_FeesSummary_Grouped", Bench::atLeast(20)}}});
}
