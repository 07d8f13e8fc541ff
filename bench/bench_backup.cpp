// Backup and restore of the 5,000-student demo school (a session of receipts), measured whole and
// in parts: a rewritten snapshot (VACUUM INTO, for comparison: the backup reads the pages into memory
// under a short read transaction instead, checks and packs them there), the packing from file to file, and a plain file
// copy of the database (and the same copy synced and put in place of an earlier one, as a backup
// must be). At the end the backup's and the restore's times are printed as multiples of the thorough
// check's by real time, each against its goal, and the backup, the restore, the thorough and the quick
// check and the plain copy side by side, by real time and by processor time (of all threads). The
// backup includes the SHA-256 digest of the pages it writes after the container, the restore the
// proof of the unpacked pages against it. The counters "longest_gap_ms" give
// the longest stretch without a Progress report, that is without the bar moving, and the reports that
// open and close it (how long the windows go without answering is bench_backup_window's). The backup includes the
// check of the database that runs beside the packing; the check alone, quick and thorough, is
// measured as well (the quick one is what the opening of a company for sign-in costs).
//
// The restore puts the school in place over a school that differs in nearly every page (the school
// after half its receipt lines were deleted and the file rebuilt, put there outside the timing), so
// that each restore rewrites the whole file; restoring the backup the file already equals is measured apart. Packing
// and unpacking in memory, beside zlib and on one thread against several, are measured by
// bench_huffman.
#include "BenchMain.h"
#include "AppState.h"
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "DemoSchool.h"
#include "Schema.h"
#include "clsHuffman.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace {

struct School {
    QTemporaryDir home;
    QString folder;
    QString backups;
    QString backupFile;
    QString otherBackupFile;   // the school with half its receipt lines gone, the file rebuilt
    School()
    {
        App::setProgramFolder(home.path());
        {
            Database db(QStringLiteral("bench-companies"));
            db.create(App::companiesDatabaseFile());
            Schema::createCompaniesDatabase(db);
        }
        folder = QDir(home.path()).filePath(QStringLiteral("Data/Data 1"));
        DemoSchool::make(folder, 5000, 1);
        backups = QDir(home.path()).filePath(QStringLiteral("Backups"));
        QDir().mkpath(backups);
        backupFile = QDir(backups).filePath(QStringLiteral("1_Demo_Backup.bk"));
        const QString live = App::companyDatabaseFile(folder);
        otherBackupFile = QDir(backups).filePath(QStringLiteral("2_Demo_Backup.bk"));
        const QString saved = QDir(backups).filePath(QStringLiteral("saved.mdb"));
        QFile::copy(live, saved);
        {
            Database db(QStringLiteral("bench-other"));
            db.open(live);
            db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE rowid % 2 = 0"));
            db.exec(QStringLiteral("VACUUM"));
        }
        clsHuffman h;
        Companies::backupCompany(folder, otherBackupFile, h);
        QFile::remove(live);
        QFile::rename(saved, live);
        Companies::backupCompany(folder, backupFile, h);
    }
};

School &school()
{
    static School s;
    return s;
}

// Follows Progress as a window does and keeps the longest stretch between two reports, with the
// reports that open and close it (101 the end of the whole operation).
struct GapMeter {
    QElapsedTimer t;
    qint64 longest = 0;
    qint64 last = 0;
    int lastMark = 0;
    int gapFrom = 0, gapTo = 0;
    int reports = 0;
    void mark(int value)
    {
        const qint64 now = t.elapsed();
        if (now - last > longest) {
            longest = now - last;
            gapFrom = lastMark;
            gapTo = value;
        }
        last = now;
        lastMark = value;
    }
    void attach(clsHuffman &h)
    {
        t.start();
        QObject::connect(&h, &clsHuffman::Progress, [this](int p) {
            mark(p);
            ++reports;
        });
    }
    void finish() { mark(101); }
};

void setSizes(benchmark::State &state)
{
    const qint64 db = QFileInfo(App::companyDatabaseFile(school().folder)).size();
    const qint64 bk = QFileInfo(school().backupFile).size();
    state.counters["db_MiB"] = double(db) / (1 << 20);
    state.counters["backup_MiB"] = double(bk) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * db);
}

// Runs `work` (a backup or a restore through `h`) once per iteration and
// keeps the longest stretch without events over all of them.
// `untimed`, when given, runs before each iteration outside the timing.
void measureAnswering(benchmark::State &state,
                      const std::function<void(clsHuffman &h)> &work,
                      const std::function<void()> &untimed = {})
{
    qint64 gap = 0;
    int reports = 0, gapFrom = 0, gapTo = 0;
    for (auto _ : state) {
        if (untimed) {
            state.PauseTiming();
            untimed();
            state.ResumeTiming();
        }
        clsHuffman h;
        GapMeter m;
        m.attach(h);
        work(h);
        m.finish();
        if (m.longest >= gap) {
            gap = m.longest;
            gapFrom = m.gapFrom;
            gapTo = m.gapTo;
        }
        reports = m.reports;
    }
    state.counters["longest_gap_ms"] = double(gap);
    state.counters["progress_reports"] = reports;
    state.counters["gap_from"] = gapFrom;
    state.counters["gap_to"] = gapTo;
    setSizes(state);
}

void BM_Backup(benchmark::State &state)
{
    School &s = school();
    const QString target = QDir(s.backups).filePath(QStringLiteral("bench_Backup.bk"));
    measureAnswering(state, [&](clsHuffman &h) {
        Companies::backupCompany(s.folder, target, h);
    });
}

// Each restore puts the school in place over the other school (put there outside the timing): nearly
// every page is written.
void BM_Restore(benchmark::State &state)
{
    School &s = school();
    measureAnswering(
        state,
        [&](clsHuffman &h) { Companies::restoreCompany(s.backupFile, s.folder, h); },
        [&] {
            clsHuffman other;
            Companies::restoreCompany(s.otherBackupFile, s.folder, other);
        });
}

// The backup of the school as it is: only the header page differs.
void BM_RestoreUnchanged(benchmark::State &state)
{
    School &s = school();
    measureAnswering(state, [&](clsHuffman &h) {
        Companies::restoreCompany(s.backupFile, s.folder, h);
    });
}

void BM_SnapshotOnly(benchmark::State &state)
{
    School &s = school();
    const QString snap = QDir(s.backups).filePath(QStringLiteral("snap.mdb"));
    for (auto _ : state) {
        QFile::remove(snap);
        Database db(QStringLiteral("bench-snap"));
        db.open(App::companyDatabaseFile(s.folder));
        db.exec(QStringLiteral("VACUUM INTO ?"), {snap});
    }
    QFile::remove(snap);
    setSizes(state);
}

void BM_PackOnly(benchmark::State &state)
{
    School &s = school();
    const QString target = QDir(s.backups).filePath(QStringLiteral("pack_Backup.bk"));
    for (auto _ : state) {
        clsHuffman h;
        h.EncodeFile(App::companyDatabaseFile(s.folder), target);
    }
    setSizes(state);
}

// The check of a company's database: the thorough one is what the backup runs beside its packing, the
// restore beside its writing and the refresh before its rewrite; the quick one is what the opening of
// a company for sign-in costs.
void measureCheck(benchmark::State &state, DatabaseCheck::Depth depth)
{
    const QString live = App::companyDatabaseFile(school().folder);
    for (auto _ : state)
        if (!DatabaseCheck::fileProblem(live, depth).isEmpty())
            state.SkipWithError("the demo school fails the check");
    setSizes(state);
}
void BM_ThoroughCheck(benchmark::State &state) { measureCheck(state, DatabaseCheck::Depth::Thorough); }
void BM_QuickCheck(benchmark::State &state) { measureCheck(state, DatabaseCheck::Depth::Quick); }

// The anchor: copying the database file as it lies, which is what a backup cost before it was made
// from a consistent snapshot and packed.
void BM_AnchorPlainCopy(benchmark::State &state)
{
    School &s = school();
    const QString target = QDir(s.backups).filePath(QStringLiteral("copy.mdb"));
    for (auto _ : state) {
        QFile::remove(target);
        QFile::copy(App::companyDatabaseFile(s.folder), target);
    }
    QFile::remove(target);
    setSizes(state);
}

// The anchor made durable as a backup must be: the copy written beside the earlier one, synced to the
// disk and put in its place, which frees the earlier copy's space. The backup does the same work
// after its packing; this shows what of its time that part takes.
void BM_AnchorDurableCopy(benchmark::State &state)
{
    School &s = school();
    const QString target = QDir(s.backups).filePath(QStringLiteral("durable.mdb"));
    const QString work = target + QStringLiteral(".new");
    QFile::copy(App::companyDatabaseFile(s.folder), target);
    for (auto _ : state) {
        QFile::remove(work);
        QFile::copy(App::companyDatabaseFile(s.folder), work);
        QFile f(work);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            state.SkipWithError("the copy could not be synced");
        f.close();
        if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0)
            state.SkipWithError("the copy could not be put in place");
    }
    QFile::remove(target);
    setSizes(state);
}

} // namespace

// The processor time of every benchmark counts all threads of the process: the backup and the restore
// pack, unpack and check on several at once.
BENCHMARK(BM_AnchorPlainCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_AnchorDurableCopy)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_SnapshotOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PackOnly)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ThoroughCheck)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_RestoreUnchanged)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char **argv)
{
    // Side by side: real and processor time (all threads) of each, in milliseconds; then the ratios
    // to the goals, by real time: the backup at most 1.25 times the thorough check alone, the restore
    // at most 1.5 times.
    const auto sideBySide = [] {
        std::printf("%-30s %12s %16s\n", "", "real ms", "processor ms");
        for (const auto &[name, text] : {std::pair{"BM_Backup", "backup"}, std::pair{"BM_Restore", "restore"},
                                         std::pair{"BM_RestoreUnchanged", "restore over itself"},
                                         std::pair{"BM_ThoroughCheck", "thorough check"}, std::pair{"BM_QuickCheck", "quick check"},
                                         std::pair{"BM_AnchorPlainCopy", "plain copy"}})
            if (const Bench::Results::Figures *f = Bench::results().find(name))
                std::printf("%-30s %12.1f %16.1f\n", text, f->realSeconds * 1000, f->cpuSeconds * 1000);
        std::fflush(stdout);
        return 0;
    };
    return Bench::run(argc, argv, Bench::Windows::No,
                      {.before = [] { school(); },
                       .after = sideBySide,
                       .ratios = {{"backup / thorough check", "BM_Backup", "BM_ThoroughCheck", Bench::atMost(1.25)},
                                  {"restore / thorough check", "BM_Restore", "BM_ThoroughCheck", Bench::atMost(1.5)}}});
}
