// The memory a backup and a restore take at a school of 20,000 students, and the school's file before and after
// a backup. The program's peak (VmHWM of /proc/self/status) is set back to what it holds at the moment (writing
// 5 to /proc/self/clear_refs) just before each backup or restore, so "peak_MiB" is that operation's own, with
// "before_MiB" (VmRSS then) in it. "file_MiB_before" and "file_MiB_after" are the school's file around a
// backup; "backup_MiB" the backup file made. Each restore puts the backup in place over a school that differs
// in nearly every page (half its receipt lines deleted and the file rebuilt, put there outside the timing).
// The goal of each: a peak of at most twice the school's file (the pages held in memory once, and what is
// packed or unpacked beside them).
//
// The school: ORCH_BENCH_DEMO_DIR/s20000/Corebook12.mdb when that folder is set (copied, never changed), else
// a demo school of 20,000 students made in a temporary folder.
#include "BenchMain.h"
#include "RestoreTarget.h"
#include "AppState.h"
#include "BackupRestore.h"
#include "Database.h"
#include "DemoSchool.h"
#include "LargeSchool.h"
#include "TestSupport.h"
#include "clsHuffman.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

constexpr double kMiB = 1 << 20;

struct School {
    TestSupport::ProgramFolder pf;
    QString folder, live, backups, backupFile, other;
    School()
    {
        folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
        live = App::companyDatabaseFile(folder);
        const QString demo = qEnvironmentVariable("ORCH_BENCH_DEMO_DIR");
        const QString made = QDir(demo).filePath(QStringLiteral("s20000/Corebook12.mdb"));
        if (!demo.isEmpty() && QFile::exists(made)) {
            QDir().mkpath(folder);
            QFile::copy(made, live);
        } else {
            DemoSchool::make(folder, 20000, 1);
            App::CompanyDatabase().close();
        }
        backups = QDir(pf.path()).filePath(QStringLiteral("Backups"));
        QDir().mkpath(backups);
        backupFile = QDir(backups).filePath(QStringLiteral("school.bk"));
        // The school that each restore is made over.
        other = makeRestoreTarget(live, backups);
    }
};

School &school()
{
    static School s;
    return s;
}

// Sets the program's peak back to what it holds now; returns that (MiB).
double resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
    return LargeSchool::statusMb("VmRSS");
}

void BM_BackupMemory(benchmark::State &state)
{
    School &s = school();
    double peak = 0, before = 0, fileBefore = 0, fileAfter = 0, backup = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(s.backupFile);
        fileBefore = double(QFileInfo(s.live).size()) / kMiB;
        before = resetPeak();
        state.ResumeTiming();
        try {
            clsHuffman h;
            Companies::backupCompany(s.folder, s.backupFile, h);
        } catch (const DbError &e) {
            state.SkipWithError(qPrintable(QStringLiteral("the backup failed: ") + e.text()));
            return;
        }
        peak = std::max(peak, LargeSchool::statusMb("VmHWM"));
        fileAfter = double(QFileInfo(s.live).size()) / kMiB;
        backup = double(QFileInfo(s.backupFile).size()) / kMiB;
    }
    state.counters["peak_MiB"] = peak;
    state.counters["before_MiB"] = before;
    state.counters["file_MiB_before"] = fileBefore;
    state.counters["file_MiB_after"] = fileAfter;
    state.counters["backup_MiB"] = backup;
}

void BM_RestoreMemory(benchmark::State &state)
{
    School &s = school();
    if (!QFile::exists(s.backupFile)) {
        clsHuffman h;
        Companies::backupCompany(s.folder, s.backupFile, h);
    }
    double peak = 0, before = 0, fileAfter = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(s.live);
        QFile::copy(s.other, s.live);
        before = resetPeak();
        state.ResumeTiming();
        try {
            clsHuffman h;
            Companies::restoreCompany(s.backupFile, s.folder, h);
        } catch (const DbError &e) {
            state.SkipWithError(qPrintable(QStringLiteral("the restore failed: ") + e.text()));
            return;
        }
        peak = std::max(peak, LargeSchool::statusMb("VmHWM"));
        fileAfter = double(QFileInfo(s.live).size()) / kMiB;
    }
    state.counters["peak_MiB"] = peak;
    state.counters["before_MiB"] = before;
    state.counters["file_MiB_after"] = fileAfter;
}

} // namespace

BENCHMARK(BM_BackupMemory)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_RestoreMemory)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

int main(int argc, char **argv)
{
    const auto goals = [] {
        const double file = Bench::results().counter("BM_BackupMemory", "file_MiB_before");
        for (const auto &[name, what] : {std::pair{"BM_BackupMemory", "peak of a backup / the school's file"},
                                         std::pair{"BM_RestoreMemory", "peak of a restore / the school's file"}}) {
            const double peak = Bench::results().counter(name, "peak_MiB");
            if (peak >= 0)
                Bench::printRatio(what, peak, file, "MiB", Bench::atMost(2.0));
        }
        return 0;   // a goal missed is counted by its ratio line
    };
    return Bench::run(argc, argv, Bench::Windows::No, {.before = [] { school(); }, .after = goals});
}
