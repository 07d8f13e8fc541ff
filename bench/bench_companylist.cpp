// Filling the company list from 200 company folders, against the bare cost of opening the same
// 200 SQLite files and reading the same rows (measured in the same run).
//
//   bench_companylist [--benchmark_filter=...]
#include "BenchMain.h"
#include "AppState.h"
#include "CompanyListView.h"
#include "CompanyWalk.h"
#include "Messages.h"
#include "TestSupport.h"
#include "frmCompanyMaster.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// Counts the first company too: one is made in full and 199 are copied from it.
constexpr int kCompanies = 200;

// Only the first company is made from scratch. The others are copies of its database file with a
// new company name, so all the files have the same tables. The program folder is held by prog and
// has to live as long as the benchmarks use the paths.
struct Folders {
    std::unique_ptr<TestSupport::ProgramFolder> prog;
    QString root;
    // The database files in company order, starting with School 1; the bare benchmark opens
    // exactly these.
    QStringList files;
    Folders()
    {
        prog = std::make_unique<TestSupport::ProgramFolder>();
        root = QDir(prog->path()).filePath(QStringLiteral("Data"));
        const QString first = prog->makeCompany(QStringLiteral("Data/Data 1"), QStringLiteral("School 1"));
        files << App::companyDatabaseFile(first);
        for (int i = 2; i <= kCompanies; ++i) {
            const QString folder = QDir(root).filePath(QStringLiteral("Data %1").arg(i));
            QDir().mkpath(folder);
            const QString file = App::companyDatabaseFile(folder);
            // QFile::copy refuses to overwrite, which is no hindrance here because each folder has
            // just been made.
            QFile::copy(files.front(), file);
            Database db(QStringLiteral("bench-fill"));
            db.open(file);
            // Without this every copy would still be called School 1.
            db.exec(QStringLiteral("UPDATE Company SET CompanyName = ?"), {QStringLiteral("School %1").arg(i)});
            files << file;
        }
        Database db(QStringLiteral("bench-path"));
        db.open(App::companiesDatabaseFile());
        // Stores the data folder in the companies database, where the list window looks for it;
        // the walk benchmark is handed the same root directly.
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = ?"), {root});
    }
};

// Whichever benchmark runs first builds the folders, and it does so before its timed loop, so a
// filter can leave out any of the others.
Folders &folders()
{
    static Folders f;
    return f;
}

// The bare cost: open each file, read the first Company and FinancialYear rows, close.
void BM_BareOpenAndRead(benchmark::State &state)
{
    const QStringList &files = folders().files;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (int i = 0; i < files.size(); ++i) {
            // Each file gets a connection name of its own, since Qt replaces an existing
            // connection when its name is added again.
            const QString name = QStringLiteral("bare-%1").arg(i);
            {
                // The inner block ends the lives of db and both queries before removeDatabase,
                // which warns that the connection is still in use if any of them remains.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(files[i]);
                db.open();
                QSqlQuery c(db);
                c.exec(QStringLiteral("SELECT CompanyName FROM Company"));
                if (c.next()) {
                    ++rows;
                    benchmark::DoNotOptimize(c.value(0).toString());
                }
                QSqlQuery f(db);
                f.exec(QStringLiteral("SELECT StartDate FROM FinancialYear"));
                if (f.next())
                    benchmark::DoNotOptimize(f.value(0).toString());
                // Assigning empty queries drops both statements, so nothing still reads from the
                // file when the connection closes.
                c = QSqlQuery();
                f = QSqlQuery();
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
    }
    // Errors are not checked one by one; a count below 200 tells that some file did not open or
    // had no Company row.
    state.counters["companies"] = rows;
}
BENCHMARK(BM_BareOpenAndRead)->Unit(benchmark::kMillisecond);

// The folder walk alone.
void BM_CompanyWalk(benchmark::State &state)
{
    const QString root = folders().root;
    qsizetype n = 0;
    for (auto _ : state)
        n = CompanyWalk::walk(root).size();
    state.counters["companies"] = double(n);
}
BENCHMARK(BM_CompanyWalk)->Unit(benchmark::kMillisecond);

// The company list window filling its list: the stored data folder, the walk and the list rows.
void BM_CompanyListWindow(benchmark::State &state)
{
    // Called for its effect alone: the stored data folder must be set before the window reads it.
    folders();
    // Declared before the window, so it is destroyed after it and also records boxes raised while
    // the window is built or closed.
    Msg::ScriptGuard boxes;
    frmCompanyMaster w;
    auto *lv1 = w.findChild<QTreeWidget *>(QStringLiteral("lv1"));
    int n = 0;
    for (auto _ : state) {
        w.relist();
        n = lv1->topLevelItemCount();
    }
    state.counters["companies"] = n;
    // A box means the list was not filled in the ordinary way, so the run is reported as an error
    // and not as a time.
    if (!boxes.shown().isEmpty())
        state.SkipWithError("a message box was shown");
}
BENCHMARK(BM_CompanyListWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Both ratios share one anchor. If the bare pass takes 50 ms, the window and the walk may each
    // take up to 100 ms.
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.ratios = {{"company list window from 200 folders / bare open and read of the same files",
                                   "BM_CompanyListWindow", "BM_BareOpenAndRead", Bench::atMost(2)},
                                  {"walk of 200 company folders / bare open and read of the same files", "BM_CompanyWalk",
                                   "BM_BareOpenAndRead", Bench::atMost(2)}}});
}
