// The receipt registers on the 5,000-student demo school with a year of receipts:
// - the receipt book over the whole year against a bare query of the same rows;
// - the fees day book from its grouped queries against the cell-by-cell sums;
// - the date-wise fees summary from its grouped queries against the day-by-day, cell-by-cell sums.
// After the runs it prints the ratios and whether the two ways gave identical cells.
//
//   bench_registers [--benchmark_filter=...]
#include "BenchMain.h"
#include "Database.h"
#include "DemoSchool.h"
#include "registers/DateWiseSummary.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"

#include <QDir>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <map>
#include <string>

using namespace Registers;

namespace {

constexpr int kStudents = 5000;

struct School {
    QTemporaryDir dir;
    Database db{QStringLiteral("bench-registers")};
    QDate first, last;
    School()
    {
        db.open(DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, 1).file);
        first = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
        last = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
    }
    ReceiptFilter year() const { return {first, last, {}, {}, {}, {}, {}}; }
    // The cell-by-cell ways ask a query per cell (the date-wise summary's read every line of the
    // year for each cell): they are measured over one month and ten days.
    ReceiptFilter month() const { return {first, first.addDays(30), {}, {}, {}, {}, {}}; }
    QDate tenDaysEnd() const { return first.addDays(9); }
};

School &school()
{
    static School s;
    return s;
}

std::map<std::string, double> g_seconds;   // seconds per run, by benchmark (wall clock)
std::map<std::string, double> g_cpu;       // processor seconds per run, by benchmark
std::map<std::string, ListTable> g_tables;  // the list of the last run, by benchmark

void record(benchmark::State &state, const std::string &name, double seconds)
{
    g_seconds[name] = seconds / double(state.iterations());
}

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_ReceiptBook_BareQuery(benchmark::State &state)
{
    School &s = school();
    double secs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        QSqlQuery q = s.db.cursor(QStringLiteral("SELECT * FROM FeesVoucher WHERE Date BETWEEN ? AND ? "
                                                 "ORDER BY Date, ReceiptNo, ClassName, RegnNo, VoucherID"),
                                  {dateValue(s.first), dateValue(s.last)});
        rows = 0;
        const int n = q.record().count();
        while (q.next()) {
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(q.value(c));
            ++rows;
        }
        secs += since(t);
    }
    state.counters["rows"] = double(rows);
    record(state, "receipt_bare", secs);
}

void BM_ReceiptBook(benchmark::State &state)
{
    School &s = school();
    double secs = 0;
    qint64 rows = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        const ReceiptBook b = queryReceiptBook(s.db, s.year());
        secs += since(t);
        rows = b.list.rows.size();
    }
    state.counters["rows"] = double(rows);
    record(state, "receipt_book", secs);
}

template <typename F>
void timed(benchmark::State &state, const std::string &name, F f)
{
    double secs = 0, cpu = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        const double c = cpuNow();
        ListTable table = f();
        secs += since(t);
        cpu += cpuNow() - c;
        state.counters["rows"] = double(table.rows.size());
        g_tables[name] = std::move(table);
    }
    record(state, name, secs);
    g_cpu[name] = cpu / double(state.iterations());
}

void BM_DayBook_Grouped(benchmark::State &state)
{
    timed(state, "daybook_grouped", [] { return queryDayBook(school().db, school().month(), DayBookLayout::Plain).list; });
}

void BM_DayBook_PerCell(benchmark::State &state)
{
    timed(state, "daybook_percell", [] { return queryDayBookPerCell(school().db, school().month(), DayBookLayout::Plain).list; });
}

void BM_DayBook_GroupedWholeYear(benchmark::State &state)
{
    timed(state, "daybook_year", [] { return queryDayBook(school().db, school().year(), DayBookLayout::StudentDetails).list; });
}

void BM_DateWise_Grouped(benchmark::State &state)
{
    timed(state, "datewise_grouped", [] { return queryDateWise(school().db, school().first, school().tenDaysEnd(), {}).list; });
}

void BM_DateWise_GroupedWholeYear(benchmark::State &state)
{
    timed(state, "datewise_year", [] { return queryDateWise(school().db, school().first, school().last, {}).list; });
}

void BM_DateWise_PerCell(benchmark::State &state)
{
    timed(state, "datewise_percell", [] { return queryDateWisePerCell(school().db, school().first, school().tenDaysEnd(), {}).list; });
}

BENCHMARK(BM_ReceiptBook_BareQuery)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReceiptBook)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DayBook_Grouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DayBook_PerCell)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DayBook_GroupedWholeYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateWise_Grouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateWise_GroupedWholeYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DateWise_PerCell)->Unit(benchmark::kMillisecond)->Iterations(1);

bool sameCells(const ListTable &a, const ListTable &b)
{
    if (a.captions() != b.captions() || a.rows.size() != b.rows.size())
        return false;
    for (int i = 0; i < a.rows.size(); ++i)
        if (a.rows[i].cells != b.rows[i].cells)
            return false;
    return true;
}

} // namespace

// The cells of the two ways, as their last runs left them.
static int summary()
{
    auto same = [](const char *a, const char *b) {
        return g_tables.count(a) && g_tables.count(b) && g_tables[a].rows.size() > 1 && sameCells(g_tables[a], g_tables[b]);
    };
    const bool dayBookSame = same("daybook_grouped", "daybook_percell");
    const bool dateWiseSame = same("datewise_grouped", "datewise_percell");
    // Times in milliseconds, by the wall clock or the processor's.
    auto ratio = [](const std::string &what, std::map<std::string, double> &times, const char *a, const char *b,
                    Bench::Goal goal) {
        if (times.count(a) && times.count(b))
            Bench::printRatio(what, times[a] * 1000, times[b] * 1000, "ms", goal);
    };
    ratio("receipt book / bare query", g_seconds, "receipt_book", "receipt_bare", Bench::atMost(2));
    ratio("day book, cell by cell / grouped", g_seconds, "daybook_percell", "daybook_grouped", Bench::atLeast(20));
    ratio("day book, cell by cell / grouped (processor time)", g_cpu, "daybook_percell", "daybook_grouped",
          Bench::atLeast(20));
    ratio("date-wise summary, cell by cell / grouped", g_seconds, "datewise_percell", "datewise_grouped",
          Bench::atLeast(20));
    ratio("date-wise summary, cell by cell / grouped (processor time)", g_cpu, "datewise_percell", "datewise_grouped",
          Bench::atLeast(20));
    std::printf("identical cells: day book %s, date-wise summary %s\n", dayBookSame ? "yes" : "NO", dateWiseSame ? "yes" : "NO");
    return dayBookSame && dateWiseSame ? 0 : 1;
}

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::No, {[] { school(); }, nullptr, summary});   // the school is made before any timing
}
