// How long the Backup and the Restore windows go without answering while they work, and the company list
// while it refreshes a school (F7, "Refresh Database"), on a demo school of 20,000 students
// (ORCH_BENCH_STUDENTS gives another size; ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders
// "s5000" and "s20000" hold demo schools made by orchardine-demo, copied, never changed). A timer of the window's thread that asks to
// fire every 2 ms notes the longest stretch between two of its firings, from the command's click to the
// box that ends the work ("longest_unanswered_ms", the most over the runs, and when it ended,
// "it_ended_at_ms", from the click): while the thread is held
// elsewhere no event of the window (a key, a click, a repaint) is handled either. The backup and the
// restore are driven through the windows as a clerk would drive them: the school picked, the folder or
// the file chosen, the command pressed, the closing box answered. Each restore puts the school back
// over a school that differs in nearly every page (the school with half its receipt lines deleted and
// the file rebuilt, put in place outside the timing), so that it rewrites the whole file. The refresh is
// timed both ways in the same run: as it ran before it became a task (the check, the rebuilding of indexes
// and the rewrite called on the window's thread, BM_RefreshOnWindowThread) and as the list runs it now (a
// task with the one progress box, BM_RefreshWindow); its closing box is answered.
#include "BenchMain.h"
#include "WindowAnswers.h"
#include "RestoreTarget.h"
#include "SignInBench.h"
#include "AppState.h"
#include "BackupRestore.h"
#include "CompanyListView.h"
#include "CompanyWindowParts.h"
#include "Compaction.h"
#include "Database.h"
#include "DemoSchool.h"
#include "Messages.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "clsHuffman.h"
#include "frmBackup.h"
#include "frmCompanyMaster.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTreeWidget>
#include <QTimer>
#include <QCryptographicHash>
#include <QProgressDialog>
#include <QTest>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

int students()
{
    const int n = qEnvironmentVariableIntValue("ORCH_BENCH_STUDENTS");
    return n > 0 ? n : 20000;
}

struct School {
    TestSupport::ProgramFolder pf;
    QString folder, backups, backupFile, other;
    School()
    {
        folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
        {
            // The company list lists the schools of the program folder.
            Database db(QStringLiteral("bench-path"));
            db.open(App::companiesDatabaseFile());
            db.exec(QStringLiteral("UPDATE Path SET DefaultPath = ?"), {pf.path()});
        }
        SignInBench::schoolIn(folder, students());
        App::CompanyDatabase().close();
        backups = QDir(pf.path()).filePath(QStringLiteral("Backups"));
        QDir().mkpath(backups);
    }
    // The backup each restore puts back, and the school it is made over, made once before the first restore.
    void prepareRestore()
    {
        if (!other.isEmpty())
            return;
        backupFile = QDir(backups).filePath(QStringLiteral("school.bk"));
        {
            clsHuffman h;
            Companies::backupCompany(folder, backupFile, h);
        }
        other = makeRestoreTarget(App::companyDatabaseFile(folder), backups);
    }
};

School &school()
{
    static School s;
    return s;
}

CompanyPick pickOf(DialogCallerCode code)
{
    CompanyPick p;
    p.code = code;
    p.name = DemoSchool::schoolName();
    p.folder = school().folder;
    return p;
}

// What the school's file holds, to tell that a stopped refresh left it as it was.
QByteArray fileDigest(const QString &file)
{
    QFile f(file);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        h.addData(&f);
    return h.result();
}

bool shown(const Msg::ScriptGuard &guard, const QString &start)
{
    for (const Msg::Box &b : guard.shown())
        if (b.text.startsWith(start))
            return true;
    return false;
}

// Where a run's longest stretch without an answer ended, from the command, and the probe's figures.
struct Watched {
    Bench::Answers answers;
    qint64 endedAt = 0;
    void add(const Bench::AnswerWatch &w)
    {
        if (w.longestMs() >= answers.answerMs)
            endedAt = w.longestStartMs() + w.longestMs();
        answers.add(w);
    }
    void put(benchmark::State &state) const
    {
        answers.put(state);
        state.counters["it_ended_at_ms"] = double(endedAt);
    }
};

void BM_BackupWindow(benchmark::State &state)
{
    School &s = school();
    Companies::setFolderChooser([&s](QWidget *, const QString &) { return s.backups; });
    Watched watched;
    for (auto _ : state) {
        Msg::ScriptGuard guard;
        auto w = std::make_unique<frmBackup>();
        w->load();
        w->show();
        w->receiveCompanyPick(pickOf(PickCompanyForBackup));
        w->cmdBrowse_Click();
        Bench::AnswerWatch watch;
        w->cmdCreateBackup_Click();
        watch.noteEnd();
        Bench::waitUntil([&] { return !guard.shown().isEmpty(); });
        watch.noteEnd();
        watched.add(watch);
        if (!shown(guard, clsHuffman::BackupSavedText()))
            state.SkipWithError(qPrintable(QStringLiteral("the backup failed: ") + guard.last().text));
        Bench::waitUntil([&] { return !w->isVisible(); });
    }
    Companies::setFolderChooser({});
    watched.put(state);
    state.counters["db_MiB"] = double(QFileInfo(App::companyDatabaseFile(s.folder)).size()) / (1 << 20);
}

void BM_RestoreWindow(benchmark::State &state)
{
    School &s = school();
    s.prepareRestore();
    const QString live = App::companyDatabaseFile(s.folder);
    Watched watched;
    bool ended = false;
    Workspace::setEndProgram([&ended] { ended = true; });
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(live);
        QFile::copy(s.other, live);
        state.ResumeTiming();
        ended = false;
        Msg::ScriptGuard guard;
        auto w = std::make_unique<frmRestore>();
        w->load();
        w->show();
        w->receiveCompanyPick(pickOf(PickCompanyForRestore));
        w->showFolder(s.backups);
        w->File1_Click(QFileInfo(s.backupFile).fileName());
        Bench::AnswerWatch watch;
        w->cmdRestore_Click();
        watch.noteEnd();
        Bench::waitUntil([&] { return ended || !guard.shown().isEmpty(); });
        watch.noteEnd();
        watched.add(watch);
        if (!ended)
            state.SkipWithError(qPrintable(QStringLiteral("the restore failed: ") + guard.last().text));
        w->close();
    }
    Workspace::setEndProgram({});
    watched.put(state);
}

// F7 on the company list, shown with the school in it, and Yes to its question, as the clerk does; `during`
// runs on the window's thread while the refresh's task runs (every 5 ms). Returns when the refresh has ended.
void pressF7(Bench::AnswerWatch &watch, Msg::ScriptGuard &guard, const std::function<void()> &during = {})
{
    frmCompanyMaster list;
    list.load();
    list.show();
    QCoreApplication::processEvents();
    guard.answer(QMessageBox::Yes);
    QTimer look;
    if (during) {
        QObject::connect(&look, &QTimer::timeout, during);
        look.start(5);
    }
    watch.restart();
    QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    QApplication::sendEvent(list.findChild<QTreeWidget *>(QStringLiteral("lv1")), &f7);
    watch.noteEnd();
}

// The refresh of the school, watched from its start to its closing box. `asATask`: as the company list runs
// it, F7 pressed on the list (the watch starting at the key); else its work called on the window's thread, as
// it was before it became a task.
void refresh(benchmark::State &state, bool asATask)
{
    const QString live = App::companyDatabaseFile(school().folder);
    Watched watched;
    for (auto _ : state) {
        Msg::ScriptGuard guard;
        Bench::AnswerWatch watch;
        if (asATask) {
            pressF7(watch, guard);
        } else {
            trapped(ErrorForm::Vendor, [&] { CompactRepairAccessDB(live); });
            Msg::box(QStringLiteral("Company has been refreshed successfully"));
            watch.noteEnd();
        }
        watched.add(watch);
        if (!shown(guard, QStringLiteral("Company has been refreshed successfully")))
            state.SkipWithError(qPrintable(QStringLiteral("the refresh failed: ") + guard.shown().value(0).text));
    }
    watched.put(state);
}

void BM_RefreshOnWindowThread(benchmark::State &state) { refresh(state, false); }
void BM_RefreshWindow(benchmark::State &state) { refresh(state, true); }

// Escape pressed in the refresh's progress box once its step `state.range(0)` (0 the check, 1 the rebuilding of
// indexes is skipped on a whole school, 2 the rewrite) has looked `state.range(1)` times whether to stop; from
// the Escape to the company list back ("stop_ms"), and the watch over the whole refresh. The school must be
// left as it was (the same size and content stamp).
void BM_RefreshStopped(benchmark::State &state)
{
    const QString live = App::companyDatabaseFile(school().folder);
    const QString step = state.range(0) == 0 ? QStringLiteral("Checking") : QStringLiteral("Rewriting");
    const long looksBefore = long(state.range(1));
    std::atomic<long> looks{0};
    setRefreshStopLook([&](const QString &caption) {
        if (caption.startsWith(step))
            ++looks;
    });
    Watched watched;
    double stopMs = 0;
    for (auto _ : state) {
        looks = 0;
        const QByteArray before = fileDigest(live);
        Msg::ScriptGuard guard;
        Bench::AnswerWatch watch;
        QElapsedTimer sinceEscape;
        pressF7(watch, guard, [&] {
            QProgressDialog *box = Bench::progressBox();
            if (sinceEscape.isValid() || !box || looks.load() < looksBefore)
                return;
            sinceEscape.start();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        stopMs = std::max(stopMs, sinceEscape.isValid() ? double(sinceEscape.elapsed()) : -1.0);
        watched.add(watch);
        if (!sinceEscape.isValid())
            state.SkipWithError("the refresh ended before Escape was pressed");
        else if (!guard.shown().isEmpty() && shown(guard, QStringLiteral("Company has been refreshed successfully")))
            state.SkipWithError("the refresh went on after Escape");
        else if (fileDigest(live) != before)
            state.SkipWithError("the stopped refresh changed the school");
    }
    setRefreshStopLook({});
    watched.put(state);
    state.counters["stop_ms"] = stopMs;
}

} // namespace

BENCHMARK(BM_RefreshOnWindowThread)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_RefreshWindow)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_RefreshStopped)->Args({0, 2000})->Args({2, 200})->Args({2, 2000})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_BackupWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestoreWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    const auto goals = [] {
        Bench::printAnswerGoals("backup", "BM_BackupWindow");
        Bench::printAnswerGoals("restore", "BM_RestoreWindow");
        Bench::printAnswerGoals("refresh", "BM_RefreshWindow");
        for (const char *run : {"BM_RefreshStopped/0/2000", "BM_RefreshStopped/2/200", "BM_RefreshStopped/2/2000"}) {
            const std::string what = std::string("refresh stopped (") + (run + 18) + ")";
            Bench::printAnswerGoals(what, run);
            if (Bench::results().find(run))
                Bench::printRatio(what + ": from Escape to the list back / 100 ms", Bench::results().counter(run, "stop_ms"), 100,
                                  "ms", Bench::atMost(1));
        }
        return 0;   // a goal missed is counted by its ratio line
    };
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { school(); }, .after = goals});
}
