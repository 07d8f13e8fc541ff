// The home dashboard on a demo school with about 100,000 receipts, in processor time. Each row's time
// is that of the timed work alone (the refresh of an activation, say); what an iteration does besides
// (a print, a save) is left out and shown beside it as a counter:
//  - the queries the dashboard ran at every activation until now (the period's lists read whole),
//    the anchor;
//  - a refresh that reads everything (another copy of the program saved in between);
//  - an activation with nothing changed;
//  - an activation after a print of the dashboard through the report viewer (the print table filled on
//    the program's connection, nothing the figures read); "print_ms" is the print left out;
//  - an activation after one new receipt saved by this program, its figures then checked against
//    the lists read whole;
//  - the month list from one grouped query against twelve queries of one month each.
//
//   QT_QPA_PLATFORM=offscreen bench_home [--benchmark_filter=...]
#include "BenchMain.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "Messages.h"
#include "home/HomeFigures.h"
#include "frmCRViewer.h"
#include "home/frmHome.h"

#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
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

// The dashboard on screen with the period of the bench.
struct Dashboard {
    frmHome w;
    Home::DayTotals::Work work = Home::DayTotals::Work::None;   // what the last timed refresh did
    Dashboard()
    {
        w.resize(1024, 560);
        w.show();
        QApplication::processEvents();   // its activation, before any timing
        w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(kFrom);
        w.findChild<QDateEdit *>(QStringLiteral("dtpDayBook"))->setDate(kTo);
        refresh();
    }
    // One refresh as an activation runs it, until the lists and charts have taken their rows.
    double refresh()
    {
        const double start = Clock::now();
        w.RefreshDashboard();
        work = w.lastWork();
        QApplication::processEvents();
        return Clock::now() - start;
    }
    Home::ListRows shown(const char *list) const
    {
        Home::ListRows rows;
        const auto *l = w.findChild<QTreeWidget *>(QString::fromLatin1(list));
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            rows.push_back({l->topLevelItem(i)->text(0), l->topLevelItem(i)->text(1)});
        return rows;
    }
    // The lists are those of the period read whole from the database.
    bool showsTheDatabase() const
    {
        Database &db = App::CompanyDatabase();
        return shown("lv1") == Home::periodSummary(db, kFrom, kTo) && shown("lv6") == Home::feeHeadCollection(db, kFrom, kTo) &&
               shown("lv7") == Home::classCollection(db, kFrom, kTo) && shown("LV10") == Home::monthCollection(db, kFrom, kTo) &&
               shown("lv2") == Home::classStrength(db) && shown("lv5") == Home::routeStrength(db);
    }
};

// One more receipt saved on the program's connection in one transaction, as a save reaches the
// dashboard's change tracking: a copy of the first receipt and its lines under new numbers, dated the
// last day of the period (the receipt rules' own checks are not the point here and are not run).
void saveOneReceipt(Database &db)
{
    Transaction tx(db);
    const qint64 id = db.nextKey(QStringLiteral("FeesVoucher"), QStringLiteral("VoucherID"));
    const qint64 no = db.scalar(QStringLiteral("SELECT MAX(ReceiptNo) FROM FeesVoucher")).toLongLong() + 1;
    const qint64 first = db.scalar(QStringLiteral("SELECT MIN(VoucherID) FROM FeesVoucher")).toLongLong();
    for (const QString table : {QStringLiteral("FeesVoucher"), QStringLiteral("FeesTransaction")}) {
        // The column names come from our own schema, each quoted; the values are bound.
        QStringList cols = db.columns(table), values;
        QVariantList params;
        for (const QString &c : cols) {
            if (c == QLatin1String("VoucherID") || c == QLatin1String("ReceiptNo") || c == QLatin1String("Date")) {
                values << QStringLiteral("?");
                params << (c == QLatin1String("VoucherID") ? QVariant(id) : c == QLatin1String("ReceiptNo") ? QVariant(no) : dateValue(kTo));
            } else {
                values << QLatin1Char('"') + c + QLatin1Char('"');
            }
        }
        for (QString &c : cols)
            c = QLatin1Char('"') + c + QLatin1Char('"');
        params << first;
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE VoucherID = ?")
                    .arg(table, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
                params);
    }
    tx.commit();
}

void BM_Dashboard_OldRefreshQueries(benchmark::State &state)
{
    School &s = school();
    Database &db = App::CompanyDatabase();
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(Home::classStrength(db));
        benchmark::DoNotOptimize(Home::routeStrength(db));
        benchmark::DoNotOptimize(Home::periodSummary(db, kFrom, kTo));
        benchmark::DoNotOptimize(Home::feeHeadCollection(db, kFrom, kTo));
        benchmark::DoNotOptimize(Home::classCollection(db, kFrom, kTo));
        benchmark::DoNotOptimize(Home::monthCollection(db, kFrom, kTo));
        state.SetIterationTime(Clock::now() - start);
    }
    state.counters["receipts"] = double(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")).toLongLong());
    state.counters["lines"] = s.made.lines;
}

void BM_Dashboard_RefreshReadingEverything(benchmark::State &state)
{
    school();
    Dashboard d;
    // Another copy of the program commits between two activations.
    Database other(QStringLiteral("bench-other"));
    other.open(App::CompanyDatabase().fileName());
    int change = 1;
    for (auto _ : state) {
        // A change of one paisa there and back again (an update that changes nothing writes nothing).
        other.exec(QStringLiteral("UPDATE FeesVoucher SET NetFees = NetFees + ? WHERE VoucherID = (SELECT MIN(VoucherID) FROM FeesVoucher)"),
                   {change * 0.01});
        change = -change;
        const double t = d.refresh();
        state.SetIterationTime(t);
    }
    if (d.work != Home::DayTotals::Work::Everything) {
        state.SkipWithError("the refresh did not read everything");
        return;
    }
    if (!d.showsTheDatabase()) {
        state.SkipWithError("the lists read whole differ from the database");
        return;
    }
}

void BM_Dashboard_ActivationUnchanged(benchmark::State &state)
{
    school();
    Dashboard d;
    for (auto _ : state) {
        const double t = d.refresh();
        state.SetIterationTime(t);
    }
    if (d.work != Home::DayTotals::Work::None || !d.showsTheDatabase()) {
        state.SkipWithError("an activation with nothing changed did work, or its lists differ from the database");
        return;
    }
}

void BM_Dashboard_ActivationAfterPrint(benchmark::State &state)
{
    school();
    Dashboard d;
    auto *print = d.w.findChild<QPushButton *>(QStringLiteral("cmdPrint"));
    double printing = 0;
    for (auto _ : state) {
        // Not timed: the print, the viewer laying its pages out and showing them.
        const double printStart = Clock::now();
        print->click();
        frmCRViewer *viewer = frmCRViewer::instance();
        if (!viewer || !viewer->finishLayout()) {
            state.SkipWithError("the print did not reach the report viewer");
            return;
        }
        QApplication::processEvents();
        printing += Clock::now() - printStart;
        const double t = d.refresh();
        state.SetIterationTime(t);
        if (d.work != Home::DayTotals::Work::None) {
            state.SkipWithError("the activation after a print read the figures again");
            return;
        }
    }
    state.counters["print_ms"] = printing * 1000 / double(state.iterations());
    delete frmCRViewer::instance();
    if (!d.showsTheDatabase()) {
        state.SkipWithError("the lists after the prints differ from the database");
        return;
    }
}

void BM_Dashboard_ActivationAfterReceipt(benchmark::State &state)
{
    school();
    Dashboard d;
    for (auto _ : state) {
        saveOneReceipt(App::CompanyDatabase());   // not timed: the receipt window's work
        const double t = d.refresh();
        state.SetIterationTime(t);
        if (d.work != Home::DayTotals::Work::Saves) {
            state.SkipWithError("the activation after a receipt did not apply the save");
            return;
        }
    }
    if (!d.showsTheDatabase()) {
        state.SkipWithError("the figures after the saves differ from the lists read whole");
        return;
    }
}

void BM_MonthList_TwelveQueries(benchmark::State &state)
{
    school();
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(Home::monthCollectionPerMonth(App::CompanyDatabase(), kFrom, kTo));
        state.SetIterationTime(Clock::now() - start);
    }
}

void BM_MonthList_Grouped(benchmark::State &state)
{
    school();
    Home::ListRows rows;
    for (auto _ : state) {
        const auto start = Clock::now();
        rows = Home::monthCollection(App::CompanyDatabase(), kFrom, kTo);
        state.SetIterationTime(Clock::now() - start);
    }
    if (rows != Home::monthCollectionPerMonth(App::CompanyDatabase(), kFrom, kTo) || rows.size() != 12) {
        state.SkipWithError("the grouped month list differs from the twelve queries");
        return;
    }
    state.counters["months_identical"] = double(rows.size());
}

} // namespace

BENCHMARK(BM_Dashboard_OldRefreshQueries)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Dashboard_RefreshReadingEverything)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Dashboard_ActivationUnchanged)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Dashboard_ActivationAfterPrint)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Dashboard_ActivationAfterReceipt)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthList_TwelveQueries)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthList_Grouped)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char **argv)
{
    Msg::ScriptGuard boxes;   // no box may wait for a click here
    // An activation may take 5 ms of the processor, after a print as after nothing; a refresh that reads
    // everything at most twice the queries that read the lists whole.
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.ratios = {{"refresh reading everything / the lists read whole", "BM_Dashboard_RefreshReadingEverything",
                                   "BM_Dashboard_OldRefreshQueries", Bench::atMost(2), Bench::Clock::Real},
                                  {"activation with nothing changed / 5 ms", "BM_Dashboard_ActivationUnchanged", "",
                                   Bench::atMost(1), Bench::Clock::Real, 5},
                                  {"activation after a print (the print left out) / 5 ms", "BM_Dashboard_ActivationAfterPrint",
                                   "", Bench::atMost(1), Bench::Clock::Real, 5},
                                  {"month list, twelve queries / one grouped query", "BM_MonthList_TwelveQueries",
                                   "BM_MonthList_Grouped", Bench::atLeast(1), Bench::Clock::Real}}});
}
