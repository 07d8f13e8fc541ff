// The home dashboard on a demo school with about 100,000 receipts: a full refresh of the window
// (every list and chart) against the bare grouped queries it needs run alone, and the month list
// from one grouped query against twelve queries of one month each, with the figures compared.
//
//   QT_QPA_PLATFORM=offscreen bench_home [--benchmark_filter=...]
#include "BenchMain.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "Messages.h"
#include "home/HomeFigures.h"
#include "home/frmHome.h"
#include "summary/SummaryAmounts.h"

#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

constexpr int kStudents = 15300;
const QDate kFrom(2024, 4, 1), kTo(2025, 3, 31);

struct School {
    QTemporaryDir dir;
    DemoSchool::Summary made;
    School()
    {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("School"));
        made = DemoSchool::make(folder, kStudents, 1);
        App::CurrentCompanyFolder = folder;
        App::CompanyDatabase().open(made.file);
    }
};

School &school()
{
    static School s;
    return s;
}

// Processor time of this program: the machine may be shared, and waiting for it is no work of ours.
struct Clock {
    static double now() { return double(std::clock()) / CLOCKS_PER_SEC; }
};
double g_bare = 0, g_twelve = 0;

// The queries of one refresh, read to their last row and nothing more.
void bareQueries(Database &db)
{
    const QVariantList period{dateValue(kFrom), dateValue(kTo)};
    const QString units = Summary::sumUnits(QStringLiteral("%1"));
    const QStringList sqls{
        QStringLiteral("SELECT ClassName, COUNT(*) FROM Student WHERE OT1 <> 'Discontinued' GROUP BY ClassName ORDER BY ClassName"),
        QStringLiteral("SELECT RouteName, COUNT(*) FROM Student WHERE OT1 <> 'Discontinued' GROUP BY RouteName ORDER BY RouteName"),
        QStringLiteral("SELECT %1 FROM FeesVoucher WHERE Date BETWEEN ? AND ?")
            .arg(QStringList{units.arg("TotalFees"), units.arg("OldBalance"), units.arg("LateFees"), units.arg("ConcessionAmt"),
                             units.arg("NetFees"), units.arg("ReceiptAmt"), units.arg("BalAmt"),
                             units.arg("CASE WHEN PaymentMode = 'Cash' THEN ReceiptAmt END"),
                             units.arg("CASE WHEN PaymentMode = 'Cheque / DD' THEN ReceiptAmt END")}
                     .join(QStringLiteral(", "))),
        QStringLiteral("SELECT FeesName, %1 FROM FeesTransaction WHERE Date BETWEEN ? AND ? GROUP BY FeesName ORDER BY FeesName")
            .arg(units.arg("FeesValue")),
        QStringLiteral("SELECT ClassName, %1 FROM FeesVoucher WHERE Date BETWEEN ? AND ? GROUP BY ClassName ORDER BY ClassName")
            .arg(units.arg("NetFees")),
        QStringLiteral("SELECT Month, %1 FROM FeesTransaction WHERE Date BETWEEN ? AND ? AND Month IS NOT NULL GROUP BY Month")
            .arg(units.arg("FeesValue")),
    };
    for (int i = 0; i < sqls.size(); ++i) {
        QSqlQuery q = db.cursor(sqls[i], i < 2 ? QVariantList() : period);
        while (q.next())
            benchmark::DoNotOptimize(q.value(1));
    }
}

void BM_Dashboard_BareQueries(benchmark::State &state)
{
    School &s = school();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        bareQueries(App::CompanyDatabase());
        seconds += (Clock::now() - start);
    }
    g_bare = seconds / double(state.iterations());
    state.counters["receipts"] = s.made.receipts;
    state.counters["lines"] = s.made.lines;
}

void BM_Dashboard_FullRefresh(benchmark::State &state)
{
    school();
    frmHome w;
    w.resize(1024, 560);
    w.show();
    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(kFrom);
    w.findChild<QDateEdit *>(QStringLiteral("dtpDayBook"))->setDate(kTo);
    QApplication::processEvents();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        w.RefreshDashboard();
        QApplication::processEvents();   // the lists and charts take their new rows
        seconds += (Clock::now() - start);
    }
    seconds /= double(state.iterations());
    if (g_bare > 0)
        state.counters["x_bare"] = seconds / g_bare;
}

void BM_MonthList_TwelveQueries(benchmark::State &state)
{
    school();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(Home::monthCollectionPerMonth(App::CompanyDatabase(), kFrom, kTo));
        seconds += (Clock::now() - start);
    }
    g_twelve = seconds / double(state.iterations());
}

void BM_MonthList_Grouped(benchmark::State &state)
{
    school();
    Home::ListRows rows;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        rows = Home::monthCollection(App::CompanyDatabase(), kFrom, kTo);
        seconds += (Clock::now() - start);
    }
    seconds /= double(state.iterations());
    if (rows != Home::monthCollectionPerMonth(App::CompanyDatabase(), kFrom, kTo) || rows.size() != 12) {
        state.SkipWithError("the grouped month list differs from the twelve queries");
        return;
    }
    state.counters["months_identical"] = double(rows.size());
    if (g_twelve > 0)
        state.counters["speedup"] = g_twelve / seconds;
}

} // namespace

BENCHMARK(BM_Dashboard_BareQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dashboard_FullRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthList_TwelveQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthList_Grouped)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    Msg::ScriptGuard boxes;   // no box may wait for a click here
    return Bench::run(argc, argv, Bench::Windows::Yes);
}
