// Student balances of a whole school: the per-student procedure (one balance query per student)
// against the grouped computation of the balances window, on the 5,000-student demo school with a
// year of account vouchers; and the student ledger of one student.
//
//   bench_accounts2 [--benchmark_filter=...]
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "reports/AccountReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr int kStudents = 5000;
const QDate kAsOn(2025, 3, 31);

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
std::map<qint64, qint64> g_perStudent, g_grouped;
double g_perStudentSeconds = 0, g_groupedSeconds = 0;

// The described procedure: every student of the list with all his columns, then one balance (two
// queries) per student, and a line for each who owes.
std::map<qint64, qint64> perStudent(Database &db)
{
    std::map<qint64, qint64> out;
    const Rows students = db.query(QStringLiteral("SELECT * FROM Student WHERE COALESCE(OT1, '') <> 'Discontinued' "
                                                  "ORDER BY ClassName, RegnNo"));
    for (const Row &r : students) {
        const qint64 id = r.id(QStringLiteral("StudentID"));
        const qint64 paise = AccountReports::paiseOf(GetStudentItemsBalance(id, kAsOn, db));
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
        g_perStudent = perStudent(s.db);
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    g_perStudentSeconds = seconds / double(state.iterations());
    state.counters["listed"] = double(g_perStudent.size());
}

void BM_Balances_Grouped(benchmark::State &state)
{
    School &s = school();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const AccountReports::BalanceList list = AccountReports::studentBalances(s.db, kAsOn, {});
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        g_grouped.clear();
        for (const AccountReports::BalanceLine &l : list.lines)
            g_grouped[l.studentId] = l.balancePaise;
    }
    g_groupedSeconds = seconds / double(state.iterations());
    state.counters["listed"] = double(g_grouped.size());
    state.counters["tranRows"] = s.summary.accountLines;
}

void BM_StudentLedger(benchmark::State &state)
{
    School &s = school();
    size_t rows = 0;
    for (auto _ : state) {
        const AccountReports::Ledger l = AccountReports::studentLedger(s.db, s.busiest, true);
        rows = size_t(l.lines.size());
        benchmark::DoNotOptimize(l.chargesPaise);
    }
    state.counters["lines"] = double(rows);
}

} // namespace

BENCHMARK(BM_Balances_PerStudent)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Balances_Grouped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StudentLedger)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!g_perStudent.empty() && !g_grouped.empty()) {
        const bool same = g_perStudent == g_grouped;
        std::printf("balances identical: %s (%zu students listed); per-student %.1f ms, grouped %.1f ms, %.0fx\n",
                    same ? "yes" : "NO", g_grouped.size(), g_perStudentSeconds * 1000, g_groupedSeconds * 1000,
                    g_perStudentSeconds / g_groupedSeconds);
        return same ? 0 : 1;
    }
    return 0;
}
