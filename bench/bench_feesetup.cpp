// The fee set-up windows' lists are rebuilt on every keystroke in a filter box. On the 5,000-student
// demo school: refilling the plan list, the fee-head grid and the concession list as the windows
// do, each against the bare read of the same rows (the anchor), and saving a plan of every class
// and category in one transaction against the same rows written one by one, each committed alone.
//
//   bench_feesetup [--benchmark_filter=...]
#include "BenchMain.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "FeeSetup.h"
#include "TestSupport.h"
#include "ZereZive.h"
#include "frmFeesConcession.h"
#include "frmMasterWindow.h"
#include "frmPlanWindow.h"

#include <QDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kStudents = 5000;

// Sets up the program's shared state rather than holding a database of its own: the benchmarks
// reach the school through `App::CompanyDatabase()`. The school is made before the database is
// opened on its folder, and `home` keeps that folder for as long as this object lives.
struct School {
    TestSupport::ProgramFolder home;
    School()
    {
        const QString folder = QDir(home.path()).filePath(QStringLiteral("School"));
        DemoSchool::make(folder, kStudents, 1);
        App::CurrentCompanyFolder = folder;
        App::SetProgramColours();
        App::CurrentUserPosition = QStringLiteral("SUPER USER");
        App::CompanyDatabase().open(App::companyDatabaseFile(folder));
    }
};

// Benchmarks that need only the side effects call this and ignore the result. The call must come
// before a window is made or the company database is used, since the first one sets the folder,
// the colours and the user's position and opens the database.
School &school()
{
    static School s;
    return s;
}

// The anchor for the plan list: the rows are fetched and counted, and no window takes part. The
// row count can be held against the one the window run reports.
void BM_PlanRows_BareQuery(benchmark::State &state)
{
    school();
    Database &db = App::CompanyDatabase();
    for (auto _ : state) {
        const Rows r = db.query(QStringLiteral("SELECT * FROM FeesPlan"));
        benchmark::DoNotOptimize(r.size());
        state.counters["rows"] = double(r.size());
    }
}

void BM_PlanList_WindowRefill(benchmark::State &state)
{
    school();
    // The window is made once, before the loop, so its construction is not timed. From the second
    // pass on, the refill works on a window that has already been filled, as it does between
    // keystrokes.
    frmFeesPlan w;
    for (auto _ : state) {
        w.FillPlanList();
        state.counters["rows"] = w.lv1->topLevelItemCount();
    }
}

void BM_FeeHeads_BareQuery(benchmark::State &state)
{
    school();
    Database &db = App::CompanyDatabase();
    for (auto _ : state) {
        // Sorted by name, so the anchor carries the cost of the ordering as well as of the read.
        const Rows r = db.query(QStringLiteral("SELECT * FROM Fees ORDER BY FeesName"));
        benchmark::DoNotOptimize(r.size());
    }
}

void BM_FeeHeads_WindowRefill(benchmark::State &state)
{
    school();
    frmFees w;
    for (auto _ : state) {
        w.FillList();
        state.counters["rows"] = w.lv1->Rows();
    }
}

void BM_Concessions_BareQuery(benchmark::State &state)
{
    school();
    Database &db = App::CompanyDatabase();
    for (auto _ : state) {
        const Rows r = db.query(QStringLiteral("SELECT * FROM FeesConcession ORDER BY RegnNo"));
        benchmark::DoNotOptimize(r.size());
        state.counters["rows"] = double(r.size());
    }
}

void BM_Concessions_WindowSearch(benchmark::State &state)
{
    school();
    frmFeesConcession w;
    for (auto _ : state) {
        // The click handler is called directly, so no mouse event is timed, and the window's
        // search fields stay as its constructor left them.
        w.cmdSearch_Click();
        state.counters["rows"] = w.lv2->topLevelItemCount();
    }
}

// A plan of one new head over every class and category, written in one transaction, then deleted.
void BM_SavePlan_EveryClassAndCategory(benchmark::State &state)
{
    school();
    Database &db = App::CompanyDatabase();
    FeeSetup::PlanEntry e;
    // The head number 999 and its name are the same in the row-by-row run, so both ways write rows
    // for the same head.
    e.master = {999, QStringLiteral("Bench Head")};
    e.value = 1234.5;
    // Classes and categories are read once before the loop; the timed part is the save alone.
    e.classes = FeeSetup::allClasses(db);
    e.categories = FeeSetup::allCategories(db);
    for (auto _ : state) {
        const FeeSetup::PlanOutcome o = FeeSetup::savePlan(db, FeeSetup::PlanKind::Fees, e);
        state.counters["rows"] = o.written;
        // The delete is untimed and takes the plan out by the key the save returned, so that each
        // pass starts without the rows of the one before.
        state.PauseTiming();
        FeeSetup::deletePlan(db, FeeSetup::PlanKind::Fees, o.planId);
        state.ResumeTiming();
    }
}

// The anchor of the plan save: the same pairs tested and written one by one, each write committed
// by itself (no transaction around the plan).
void BM_SavePlan_RowByRowAutocommit(benchmark::State &state)
{
    school();
    Database &db = App::CompanyDatabase();
    const QVector<FeeSetup::Pick> classes = FeeSetup::allClasses(db), categories = FeeSetup::allCategories(db);
    for (auto _ : state) {
        // One key is taken per plan and shared by all its rows: 15 classes and 4 categories would
        // give 60 rows with the same FeesPlanID. That lets a single delete by this key clear the
        // pass.
        const qint64 planId = db.nextKey(QStringLiteral("FeesPlan"), QStringLiteral("FeesPlanID"));
        int written = 0;
        for (const FeeSetup::Pick &c : classes)
            for (const FeeSetup::Pick &g : categories) {
                // A pair that already has a row for this head is passed over and not counted, so
                // `written` can be less than classes times categories. The lookup runs for every
                // pair and is part of the timed work.
                if (db.hasRows(QStringLiteral("SELECT 1 FROM FeesPlan WHERE FeesID = ? AND ClassID = ? AND CategoryID = ?"),
                               {999, c.id, g.id}))
                    continue;
                db.exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, FeesID, FeesName, FeesValue, ClassName, ClassID, "
                                       "CategoryName, CategoryID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {planId, 999, QStringLiteral("Bench Head"), 1234.5, c.name, c.id, g.name, g.id});
                ++written;
            }
        state.counters["rows"] = written;
        // Without this delete the test above would find every pair from the second pass on,
        // nothing would be written, and the anchor would time lookups only.
        state.PauseTiming();
        FeeSetup::deletePlan(db, FeeSetup::PlanKind::Fees, planId);
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PlanRows_BareQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlanList_WindowRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeeHeads_BareQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeeHeads_WindowRefill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Concessions_BareQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Concessions_WindowSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePlan_EveryClassAndCategory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SavePlan_RowByRowAutocommit)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // Windows are asked for because three of the benchmarks build real widgets, which Qt allows
    // only with an application object. Here the program's own work is the numerator, so the bounds
    // are upper ones: a refill of 300 µs against a bare read of 200 µs gives 1.5, within 2. The
    // last bound of 1 means the save in one transaction may not take longer than the separate
    // commits.
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.ratios = {{"plan list refill / bare read of its rows", "BM_PlanList_WindowRefill",
                                   "BM_PlanRows_BareQuery", Bench::atMost(2)},
                                  {"fee-head grid refill / bare read of its rows", "BM_FeeHeads_WindowRefill",
                                   "BM_FeeHeads_BareQuery", Bench::atMost(2)},
                                  {"concession list search / bare read of its rows", "BM_Concessions_WindowSearch",
                                   "BM_Concessions_BareQuery", Bench::atMost(2)},
                                  {"saving a plan of every class and category / the same rows written one by one",
                                   "BM_SavePlan_EveryClassAndCategory", "BM_SavePlan_RowByRowAutocommit", Bench::atMost(1)}}});
}
