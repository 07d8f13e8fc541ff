// Student balances of a whole school: the per-student procedure (one balance query per student)
// against the grouped computation of the balances window, on the 5,000-student demo school with a
// year of account vouchers; one plain grouped statement over the balance index, joined to the
// students, as the third way; and the student ledger of one student.
//
//   bench_accounts2 --benchmark_repetitions=7 [--benchmark_filter=...]
//
// Each benchmark times its call alone; the last lines print the median of the repetitions of each,
// the ratio of the two balance medians and whether both ways list the same balances.
#include "BenchMain.h"
#include "DemoSchool.h"
#include "EngineQuery.h"
#include "FeeArithmetic.h"
#include "reports/AccountReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kStudents = 5000;
const QDate kAsOn(2025, 3, 31);
// A day inside the year: rows after it are left out, so the day is tested row by row.
const QDate kMidYear(2024, 9, 30);

struct School {
    QTemporaryDir dir;
    DemoSchool::Summary summary;
    Database db{QStringLiteral("bench-accounts2")};
    qint64 busiest = 0;   // the student with the most account rows
    School()
    {
        summary = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), kStudents, 1);
        db.open(summary.file);
        busiest = db.scalar(QStringLiteral("SELECT StudentID FROM Tran GROUP BY StudentID ORDER BY COUNT(*) DESC LIMIT 1"))
                      .toLongLong();
    }
};

School &school()
{
    static School s;
    return s;
}

using Clock = std::chrono::steady_clock;
std::map<qint64, qint64> g_perStudent, g_grouped, g_plain;
// The mean time of one call in each repetition, in seconds.
std::vector<double> g_perStudentRuns, g_groupedRuns, g_plainRuns, g_ledgerRuns, g_midYearRuns;
bool g_midYearSame = true;
size_t g_midYearListed = 0;
size_t g_ledgerLines = 0;

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The described procedure: every student of the list with all his columns, then one balance (two
// queries) per student, and a line for each who owes.
std::map<qint64, qint64> perStudent(Database &db, const QDate &asOn = kAsOn)
{
    std::map<qint64, qint64> out;
    const Rows students = db.query(QStringLiteral("SELECT * FROM Student WHERE COALESCE(OT1, '') <> 'Discontinued' "
                                                  "ORDER BY ClassName, RegnNo"));
    for (const Row &r : students) {
        const qint64 id = r.id(QStringLiteral("StudentID"));
        const qint64 paise = Money::paise(GetStudentItemsBalance(id, asOn, db));
        if (paise > 0)
            out[id] = paise;
    }
    return out;
}

void BM_Balances_PerStudent(benchmark::State &state)
{
    School &s = school();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::map<qint64, qint64> listed = perStudent(s.db);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        seconds += t;
        g_perStudent.swap(listed);
    }
    g_perStudentRuns.push_back(seconds / double(state.iterations()));
    state.counters["listed"] = double(g_perStudent.size());
}

// The balances as on a day, each call timed alone; the list of the call before is freed inside the
// timed part, as a window's refill frees it. The mean time of a call goes to `runs`; the balances
// of the last call are returned.
std::map<qint64, qint64> timedBalances(benchmark::State &state, const QDate &asOn, std::vector<double> &runs)
{
    School &s = school();
    AccountReports::BalanceList list;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        list = AccountReports::BalanceList();
        list = AccountReports::studentBalances(s.db, asOn, {});
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        seconds += t;
    }
    runs.push_back(seconds / double(state.iterations()));
    std::map<qint64, qint64> listed;
    for (const AccountReports::BalanceLine &l : list.lines)
        listed[l.studentId] = l.balancePaise;
    return listed;
}

void BM_Balances_Grouped(benchmark::State &state)
{
    g_grouped = timedBalances(state, kAsOn, g_groupedRuns);
    state.counters["listed"] = double(g_grouped.size());
    state.counters["tranRows"] = school().summary.accountLines;
}

void BM_Balances_GroupedMidYear(benchmark::State &state)
{
    School &s = school();
    const std::map<qint64, qint64> listed = timedBalances(state, kMidYear, g_midYearRuns);
    g_midYearSame = g_midYearSame && listed == perStudent(s.db, kMidYear);   // checked outside the timed part
    g_midYearListed = listed.size();
    state.counters["listed"] = double(listed.size());
}

// The owing students in class and admission order from one statement the engine answers alone:
// the balances grouped over the balance index (charges less receipts, the kind told without regard to
// case, the sum rounded to paise once), joined to the students' rows. The same lines as the window's.
AccountReports::BalanceList plainStatementBalances(Database &db, const QDate &asOn)
{
    EngineQuery q(db,
                  QStringLiteral("SELECT s.StudentID, RegnNo, FirstName, FName, ClassName, SectionName, CategoryName, RouteName, "
                                 "HouseName, b.Balance FROM (SELECT StudentID, Sum(CASE WHEN TranType COLLATE NOCASE IN "
                                 "('Payment', 'Material', 'Combined Payment') THEN Amount WHEN TranType COLLATE NOCASE IN "
                                 "('Receipt', 'Combined Receipt') THEN -Amount END) AS Balance FROM Tran WHERE StudentID IS NOT NULL "
                                 "AND Date <= ? GROUP BY StudentID) AS b JOIN Student AS s ON s.StudentID = b.StudentID "
                                 "WHERE b.Balance > 0 AND (OT1 IS NULL OR OT1 <> ?) ORDER BY ClassName, RegnNo"),
                  {dateValue(asOn), QStringLiteral("Discontinued")});
    AccountReports::BalanceList out;
    AccountReports::BalanceLineReader reader;
    while (q.next())
        reader.add(out, q, Money::paise(q.amount(9)));
    return out;
}

void BM_Balances_PlainStatement(benchmark::State &state)
{
    School &s = school();
    AccountReports::BalanceList list;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        list = AccountReports::BalanceList();
        list = plainStatementBalances(s.db, kAsOn);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        seconds += t;
    }
    g_plainRuns.push_back(seconds / double(state.iterations()));
    g_plain.clear();
    for (const AccountReports::BalanceLine &l : list.lines)
        g_plain[l.studentId] = l.balancePaise;
    state.counters["listed"] = double(g_plain.size());
}

void BM_StudentLedger(benchmark::State &state)
{
    School &s = school();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const AccountReports::Ledger l = AccountReports::studentLedger(s.db, s.busiest, true);
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        seconds += t;
        g_ledgerLines = size_t(l.lines.size());
        benchmark::DoNotOptimize(l.chargesPaise);
    }
    g_ledgerRuns.push_back(seconds / double(state.iterations()));
    state.counters["lines"] = double(g_ledgerLines);
}

} // namespace

// Fixed iteration counts: every run is a reported repetition, and the time is the call's own.
BENCHMARK(BM_Balances_PerStudent)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_Balances_Grouped)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_Balances_PlainStatement)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_Balances_GroupedMidYear)->Unit(benchmark::kMillisecond)->Iterations(100)->UseManualTime();
BENCHMARK(BM_StudentLedger)->Unit(benchmark::kMicrosecond)->Iterations(2000)->UseManualTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    if (!Bench::runChosen())
        return Bench::nothingMeasured("no benchmark matches the filter");
    benchmark::Shutdown();
    if (!g_ledgerRuns.empty())
        std::printf("student ledger of the busiest student (%zu lines, with items): median %.1f us over %zu repetitions\n",
                    g_ledgerLines, median(g_ledgerRuns) * 1e6, g_ledgerRuns.size());
    if (!g_midYearRuns.empty())
        std::printf("balances as on %s (rows after the day left out): median %.2f ms, %zu students listed, same as the "
                    "per-student procedure: %s\n",
                    qPrintable(kMidYear.toString(Qt::ISODate)), median(g_midYearRuns) * 1000, g_midYearListed,
                    g_midYearSame ? "yes" : "NO");
    if (!g_midYearSame)
        return 1;
    if (!g_perStudent.empty() && !g_grouped.empty()) {
        const bool same = g_perStudent == g_grouped;
        const double per = median(g_perStudentRuns), grouped = median(g_groupedRuns);
        std::printf("balances identical: %s (%zu students listed); medians over %zu/%zu repetitions\n", same ? "yes" : "NO",
                    g_grouped.size(), g_perStudentRuns.size(), g_groupedRuns.size());
        Bench::printRatio("student balances, per-student procedure / grouped computation (medians)", per * 1000,
                          grouped * 1000, "ms", Bench::atLeast(50));
        const bool plainSame = g_plain.empty() || g_plain == g_perStudent;
        if (!g_plain.empty()) {
            const double plain = median(g_plainRuns);
            std::printf("plain grouped statement: same balances: %s; median over %zu repetitions\n", plainSame ? "yes" : "NO",
                        g_plainRuns.size());
            // The window's grouped computation may take at most twice the one plain statement.
            Bench::printRatio("student balances, plain grouped statement / grouped computation (medians)", plain * 1000,
                              grouped * 1000, "ms", Bench::atLeast(0.5));
        }
        return Bench::exitCode(same && plainSame ? 0 : 1);
    }
    return 0;
}
