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

// The longest stretch between two firings of a 2 ms timer of the window's thread.
class Unanswered {
public:
    Unanswered()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_clock.start();
        m_timer.start(2);
    }
    ~Unanswered() { m_timer.stop(); }
    // Measures from now on only.
    void restart()
    {
        m_clock.restart();
        m_last = m_longest = m_longestAt = 0;
    }
    qint64 longest()
    {
        tick();
        return m_longest;
    }
    // When the longest stretch ended, in ms from the start.
    qint64 longestEndedAt() const { return m_longestAt; }

private:
    void tick()
    {
        const qint64 now = m_clock.elapsed();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestAt = now;
        }
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0, m_longestAt = 0;
};

CompanyPick pickOf(DialogCallerCode code)
{
    CompanyPick p;
    p.code = code;
    p.name = DemoSchool::schoolName();
    p.folder = school().folder;
    return p;
}

// Lets the window's thread run until `done`.
template <class F>
void waitUntil(const F &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

bool shown(const Msg::ScriptGuard &guard, const QString &start)
{
    for (const Msg::Box &b : guard.shown())
        if (b.text.startsWith(start))
            return true;
    return false;
}

void BM_BackupWindow(benchmark::State &state)
{
    School &s = school();
    Companies::setFolderChooser([&s](QWidget *, const QString &) { return s.backups; });
    qint64 longest = 0, endedAt = 0;
    for (auto _ : state) {
        Msg::ScriptGuard guard;
        auto w = std::make_unique<frmBackup>();
        w->load();
        w->show();
        w->receiveCompanyPick(pickOf(PickCompanyForBackup));
        w->cmdBrowse_Click();
        Unanswered meter;
        w->cmdCreateBackup_Click();
        waitUntil([&] { return !guard.shown().isEmpty(); });
        if (meter.longest() > longest) {
            longest = meter.longest();
            endedAt = meter.longestEndedAt();
        }
        if (!shown(guard, clsHuffman::BackupSavedText()))
            state.SkipWithError(qPrintable(QStringLiteral("the backup failed: ") + guard.last().text));
        waitUntil([&] { return !w->isVisible(); });
    }
    Companies::setFolderChooser({});
    state.counters["longest_unanswered_ms"] = double(longest);
    state.counters["it_ended_at_ms"] = double(endedAt);
    state.counters["db_MiB"] = double(QFileInfo(App::companyDatabaseFile(s.folder)).size()) / (1 << 20);
}

void BM_RestoreWindow(benchmark::State &state)
{
    School &s = school();
    s.prepareRestore();
    const QString live = App::companyDatabaseFile(s.folder);
    qint64 longest = 0, endedAt = 0;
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
        Unanswered meter;
        w->cmdRestore_Click();
        waitUntil([&] { return ended || !guard.shown().isEmpty(); });
        if (meter.longest() > longest) {
            longest = meter.longest();
            endedAt = meter.longestEndedAt();
        }
        if (!ended)
            state.SkipWithError(qPrintable(QStringLiteral("the restore failed: ") + guard.last().text));
        w->close();
    }
    Workspace::setEndProgram({});
    state.counters["longest_unanswered_ms"] = double(longest);
    state.counters["it_ended_at_ms"] = double(endedAt);
}

// The refresh of the school, timed by the meter from its start to its closing box. `asATask`: as the company
// list runs it, F7 pressed on the list (the meter starting at the key); else its work called on the window's
// thread, as it was before it became a task.
void refresh(benchmark::State &state, bool asATask)
{
    const QString live = App::companyDatabaseFile(school().folder);
    qint64 longest = 0, endedAt = 0;
    for (auto _ : state) {
        Msg::ScriptGuard guard;
        Unanswered meter;
        if (asATask) {
            // F7 on the company list, shown with the school in it, and Yes to its question, as the clerk does.
            frmCompanyMaster list;
            list.load();
            list.show();
            QCoreApplication::processEvents();
            guard.answer(QMessageBox::Yes);
            meter.restart();
            QKeyEvent f7(QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
            QApplication::sendEvent(list.findChild<QTreeWidget *>(QStringLiteral("lv1")), &f7);
        } else {
            trapped(ErrorForm::Vendor, [&] { CompactRepairAccessDB(live); });
            Msg::box(QStringLiteral("Company has been refreshed successfully"));
        }
        if (meter.longest() > longest) {
            longest = meter.longest();
            endedAt = meter.longestEndedAt();
        }
        if (!shown(guard, QStringLiteral("Company has been refreshed successfully")))
            state.SkipWithError(qPrintable(QStringLiteral("the refresh failed: ") + guard.shown().value(0).text));
    }
    state.counters["longest_unanswered_ms"] = double(longest);
    state.counters["it_ended_at_ms"] = double(endedAt);
}

void BM_RefreshOnWindowThread(benchmark::State &state) { refresh(state, false); }
void BM_RefreshWindow(benchmark::State &state) { refresh(state, true); }

} // namespace

BENCHMARK(BM_RefreshOnWindowThread)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_RefreshWindow)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_BackupWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestoreWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char **argv)
{
    // The goal: the window answers within 100 ms throughout.
    const auto goals = [] {
        for (const auto &[name, what] : {std::pair{"BM_BackupWindow", "longest unanswered during a backup / 100 ms"},
                                         std::pair{"BM_RestoreWindow", "longest unanswered during a restore / 100 ms"},
                                         std::pair{"BM_RefreshWindow", "longest unanswered during a refresh / 100 ms"}}) {
            const double ms = Bench::results().counter(name, "longest_unanswered_ms");
            if (ms >= 0)
                Bench::printRatio(what, ms, 100, "ms", Bench::atMost(1.0));
        }
        return 0;   // a goal missed is counted by its ratio line
    };
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { school(); }, .after = goals});
}
