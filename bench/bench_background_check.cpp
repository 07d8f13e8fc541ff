// The thorough check of an open school made beside the clerk's work (DatabaseCheck::besideWork, as the
// program runs it after sign-in), on demo schools of 5,000 and 20,000 students:
//   BM_CheckAlone          the check with nothing else going on: its copy of the pages and its check of the copy;
//   BM_SavesAlone          fee receipts (12 lines each) saved one after another, nothing else going on: the anchor;
//   BM_SavesBesideCheck    the same saves while the check runs: the copy begins anew after every save and its
//                          steps grow, so this is the worst a save can meet;
//   BM_PacedBesideCheck    a save every 200 ms (a quick clerk) while the check runs;
//   BM_SavesBesideOneRead  for comparison, the saves while the engine's integrity check runs on the file itself
//                          in one read transaction, as a check without steps would hold it.
// Each run's counters: the check's time (check_ms; copy_ms and indexes_ms, the comparison of every index with
// its table that follows the copy, of it), its read transactions (steps), the copies
// begun anew (restarts), its longest read transaction (longest_step_ms), the saves made (saves), the longest
// (longest_save_ms) and the median (median_save_ms) of their times, and the saves refused (refused).
// At the end: the longest save beside the check as a multiple of the median save alone (at most 25), and against
// a moment (250 ms); the exit code is 1 when a check found damage in the whole school or a save was refused.
//
//   bench_background_check [--benchmark_filter=...]
// ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders "s5000" and "s20000" hold demo schools made
// by orchardine-demo (a school of 20,000 students takes a while to make); they are copied, never changed.
#include "BenchMain.h"
#include "DatabaseCheck.h"
#include "DemoSchool.h"
#include "ReceiptBenchSchool.h"
#include "ReceiptLogic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

using namespace Receipts;

namespace {

bool g_wrong = false;   // a check found damage in a whole school, or a save was refused

struct School {
    QTemporaryDir dir;
    QString file;
    Database db{QStringLiteral("bench-check")};
    ReceiptEntry entry;
    qint64 nextNo = 0;
    explicit School(int students)
    {
        const QString demo = qEnvironmentVariable("ORCH_BENCH_DEMO_DIR");
        const QString made = QDir(demo).filePath(QStringLiteral("s%1/Corebook12.mdb").arg(students));
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("School"));
        if (!demo.isEmpty() && QFile::exists(made)) {
            QDir().mkpath(folder);
            file = QDir(folder).filePath(QStringLiteral("Corebook12.mdb"));
            QFile::copy(made, file);
        } else {
            file = DemoSchool::make(folder, students, 1).file;
        }
        db.open(file);
        const qint64 student = db.scalar(QStringLiteral("SELECT MIN(StudentID) FROM Student WHERE OT1 = 'Active'")).toLongLong();
        entry = BenchSchool::fourMonthEntry(db, student);
        nextNo = nextReceiptNo(db).value_or(1);
    }
};

// The schools made, by their number of students; closed before the program ends (the connections must
// go before the database driver's own state does).
std::map<int, std::unique_ptr<School>> &schools()
{
    static std::map<int, std::unique_ptr<School>> made;
    return made;
}

School &school(int students)
{
    auto &s = schools()[students];
    if (!s)
        s = std::make_unique<School>(students);
    return *s;
}

// The times of the saves made, in milliseconds.
struct Saves {
    std::vector<double> ms;
    int refused = 0;
    void save(School &s)
    {
        QElapsedTimer t;
        t.start();
        s.entry.receiptNo = QString::number(s.nextNo++);
        const SaveResult r = saveReceipt(s.db, s.entry);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (!r.ok()) {
            ++refused;
            g_wrong = true;
        }
    }
    void report(benchmark::State &state)
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        state.counters["saves"] = double(ms.size());
        state.counters["refused"] = refused;
        state.counters["longest_save_ms"] = sorted.empty() ? 0 : sorted.back();
        state.counters["median_save_ms"] = sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

// Runs the check beside the program's work on a thread of its own while `work` is called on this one,
// again and again until the check ends.
void checkBeside(benchmark::State &state, School &s, const std::function<void()> &work)
{
    std::atomic<bool> stop{false}, done{false};
    DatabaseCheck::BesideFigures fig;
    std::optional<DatabaseCheck::Finding> f;
    QElapsedTimer t;
    t.start();
    std::thread check([&] {
        f = DatabaseCheck::besideWork(s.file, stop, &fig);
        done.store(true);
    });
    while (!done.load())
        if (work)
            work();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    check.join();
    const double total = t.nsecsElapsed() / 1e6;
    if (!f || !f->found.isEmpty() || !f->notRun.isEmpty() || !fig.lookupsSound) {
        g_wrong = true;
        state.SkipWithError(!f ? "the check came to no verdict" : !f->notRun.isEmpty() ? qPrintable(f->notRun) : qPrintable(f->found));
        return;
    }
    state.counters["check_ms"] = total;
    state.counters["copy_ms"] = double(fig.copyMs);
    state.counters["indexes_ms"] = double(fig.indexesMs);
    state.counters["steps"] = fig.steps;
    state.counters["restarts"] = fig.restarts;
    state.counters["longest_step_ms"] = fig.longestStepUs / 1000.0;
    state.counters["db_MiB"] = double(QFileInfo(s.file).size()) / (1 << 20);
}

void BM_CheckAlone(benchmark::State &state)
{
    School &s = school(int(state.range(0)));
    for (auto _ : state)
        checkBeside(state, s, {});
}

void BM_SavesAlone(benchmark::State &state)
{
    School &s = school(int(state.range(0)));
    Saves saves;
    for (auto _ : state)
        for (int i = 0; i < 200; ++i)
            saves.save(s);
    saves.report(state);
}

void BM_SavesBesideCheck(benchmark::State &state)
{
    School &s = school(int(state.range(0)));
    Saves saves;
    for (auto _ : state)
        checkBeside(state, s, [&] { saves.save(s); });
    saves.report(state);
}

void BM_PacedBesideCheck(benchmark::State &state)
{
    School &s = school(int(state.range(0)));
    Saves saves;
    QElapsedTimer pace;
    pace.start();
    qint64 next = 0;
    for (auto _ : state)
        checkBeside(state, s, [&] {
            if (pace.elapsed() >= next) {
                next = pace.elapsed() + 200;
                saves.save(s);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    saves.report(state);
}

void BM_SavesBesideOneRead(benchmark::State &state)
{
    School &s = school(int(state.range(0)));
    Saves saves;
    const bool wrongBefore = g_wrong;
    for (auto _ : state) {
        std::atomic<bool> done{false};
        QElapsedTimer t;
        t.start();
        std::thread check([&] {
            sqlite3 *db = nullptr;
            sqlite3_open_v2(QFile::encodeName(s.file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            waitForLocksInSteps(db);
            QString error;
            DatabaseCheck::firstColumn(db, "PRAGMA integrity_check", error);
            sqlite3_close_v2(db);
            done.store(true);
        });
        while (!done.load())
            saves.save(s);
        check.join();
        state.counters["check_ms"] = t.nsecsElapsed() / 1e6;
    }
    saves.report(state);
    // A save refused here is what this way of checking does, not a fault of the program's check.
    g_wrong = wrongBefore;
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CheckAlone)->Apply(sizes);
BENCHMARK(BM_SavesAlone)->Apply(sizes);
BENCHMARK(BM_SavesBesideCheck)->Apply(sizes);
BENCHMARK(BM_PacedBesideCheck)->Apply(sizes);
BENCHMARK(BM_SavesBesideOneRead)->Apply(sizes);

int after()
{
    const Bench::Results &r = Bench::results();
    for (const char *n : {"5000", "20000"}) {
        const std::string size = n;
        // The saves beside the check wait no more than a moment; one long read transaction in its place makes
        // them wait longer than the check's own short steps do.
        for (const char *way : {"BM_SavesBesideCheck/", "BM_PacedBesideCheck/"}) {
            const double longest = r.counter(way + size, "longest_save_ms");
            if (longest < 0)
                continue;
            const std::string w = std::string(way).substr(3, std::string(way).size() - 4);
            Bench::printRatio("longest save " + w + " / a moment (250 ms), " + size + " students", longest, 250, "ms",
                              Bench::atMost(1));
            // Against the save alone: at most as long as 25 saves alone (the moment, for a save of 10 ms).
            const double alone = r.counter("BM_SavesAlone/" + size, "median_save_ms");
            if (alone >= 0)
                Bench::printRatio("longest save " + w + " / median save alone, " + size + " students", longest, alone, "ms",
                                  Bench::atMost(25));
        }
        const double oneRead = r.counter("BM_SavesBesideOneRead/" + size, "longest_save_ms");
        const double beside = r.counter("BM_SavesBesideCheck/" + size, "longest_save_ms");
        if (oneRead >= 0 && beside >= 0)
            Bench::printRatio("longest save beside one long read / beside the check, " + size + " students", oneRead, beside,
                              "ms", Bench::atLeast(1));
    }
    schools().clear();
    if (g_wrong)
        std::printf("a check found damage in a whole school, or a save beside the check was refused\n");
    return g_wrong ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::No, {.after = after});
}
