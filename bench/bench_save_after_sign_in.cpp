// How long a save waits after sign-in while the thorough check of the school runs, as the program runs: a
// whole demo school of 5,000 or 20,000 students, the sign-in window's Return (at once after the window
// opened it, or 1500 ms later, a clerk typing the password), the real main window, and at once a fee receipt
// of 12 lines saved on the window's thread as the receipt window saves it. A save refused is made again at
// once, as a clerk would press Save again, until it lands. Then a receipt every 100 ms until the check has
// ended.
//   BM_SaveAfterSignIn/N/T counters: first_save_ms (from the main window shown to the first receipt saved,
//                          its waits and saves made again included), of it first_gate_ms (until the check let saves
//                          go: the save waited for it under the progress box, the window answering) and
//                          first_commit_ms (from there to the receipt saved: its writes and the disk's syncs, on
//                          the window's thread), refused (saves refused on the way, the
//                          first and the later ones: a whole school refuses none), longest_later_ms (the
//                          longest of the later receipts beside the check), later (how many), check_ms (the
//                          Return to the end of the check); how the window's thread answered (Bench::AnswerWatch)
//                          from the opening of the school for sign-in (the company list's Enter) to the first
//                          receipt saved (answer_ms, cpu_ms, wait_ms) and from there to the end of the check
//                          (beside_answer_ms, beside_cpu_ms, beside_wait_ms).
//   BM_SignOutWhileChecking/N: the Return at once, the main window closed 50 ms after it showed, the check still
//                          running: how the window's thread answered from the close over the next second
//                          (answer_ms, cpu_ms, wait_ms); the run fails when the check had ended before the close.
// At the end: the first save's wait against its goal (1 s) at each size, the saves refused (goal 0), at 20,000
// students the longest later save beside the check against its goal (250 ms), and the window's goals
// (Bench::printAnswerGoals) of each step, for each run made; the exit code is 1 when a goal was missed, a save
// was refused or the check did not end within two minutes.
//
//   bench_save_after_sign_in [--benchmark_filter=...]        (taskset -c 0,1 for a two-core office PC)
// ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders "s5000" and "s20000" hold demo schools
// made by orchardine-demo; they are copied, never changed. ORCH_BENCH_SPINNER=1: beside twice as many busy
// threads as cores; ORCH_BENCH_DISK=1: beside a disk load on the schools' file system (BenchMain.h). Two builds
// side by side, beside either or both: bench/save_after_sign_in_builds.sh.
#include "BenchMain.h"
#include "WindowAnswers.h"
#include "Compaction.h"
#include "Messages.h"
#include "ReceiptBenchSchool.h"
#include "ReceiptLogic.h"
#include "SignInBench.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

bool g_wrong = false;

// A run: the school of `state.range(0)` students, the Return `state.range(1)` ms after the sign-in window opened.
void BM_SaveAfterSignIn(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Receipts::ReceiptEntry entry;
        qint64 nextNo = 0;
        const SignInBench::School school(int(state.range(0)));
        {
            Database db(QStringLiteral("bench-entry"));
            db.open(school.file);
            const qint64 student = db.scalar(QStringLiteral("SELECT MIN(StudentID) FROM Student WHERE OT1 = 'Active'")).toLongLong();
            entry = BenchSchool::fourMonthEntry(db, student);
            nextNo = Receipts::nextReceiptNo(db).value_or(1);
        }
        Msg::ScriptGuard boxes;
        state.ResumeTiming();

        // The sign-in step begins as the school is opened for sign-in (its quick check, its users).
        Bench::AnswerWatch watch;
        frmLogin *login = SignInBench::typedSignInOrSkip(state, int(state.range(1)), g_wrong);
        watch.noteEnd();
        if (!login)
            return;
        QElapsedTimer clock;
        clock.start();
        login->signIn();
        QMainWindow *main = Workspace::mainWindow();
        auto *check = main ? main->findChild<SchoolCheck *>() : nullptr;
        int refused = 0;
        // A receipt saved as the receipt window saves it: made again at once when refused.
        const auto saveReceipt = [&] {
            QElapsedTimer t;
            t.start();
            for (;;) {
                entry.receiptNo = QString::number(nextNo);
                if (Receipts::saveReceipt(App::CompanyDatabase(), entry).ok())
                    break;
                ++refused;
                QCoreApplication::processEvents();
            }
            ++nextNo;
            return double(t.nsecsElapsed()) / 1e6;
        };
        // When the check lets saves go (the school's state changed to Go on the check's thread): until then the
        // first save waits under the progress box, the window answering; the rest of it is its own writes and
        // the disk's syncs.
        // (Shared with the look: a change published as the look is taken away may still call it.)
        struct Gate {
            QElapsedTimer clock;
            std::atomic<qint64> goAtNs{-1};
        };
        const auto gate = std::make_shared<Gate>();
        gate->clock.start();
        SaveState::setChangeLook([gate](SaveState::Saves now) {
            qint64 none = -1;
            if (now == SaveState::Saves::Go)
                gate->goAtNs.compare_exchange_strong(none, gate->clock.nsecsElapsed());
        });
        const bool goesAtOnce = !check || check->savesMayGo();
        const double first = saveReceipt();
        SaveState::setChangeLook({});
        const qint64 goAtNs = gate->goAtNs.load();
        const double gateMs = goesAtOnce || goAtNs < 0 ? 0.0 : std::min(first, double(goAtNs) / 1e6);
        watch.noteEnd();
        Bench::Answers signIn, beside;
        signIn.add(watch);
        watch.restart();
        double longestLater = 0;
        int later = 0;
        while (check && !check->isDone() && clock.elapsed() < 120000) {
            SignInBench::processFor(100);
            longestLater = std::max(longestLater, saveReceipt());
            ++later;
        }
        const qint64 checkMs = clock.elapsed();
        watch.noteEnd();
        beside.add(watch);

        state.PauseTiming();
        const bool ended = check && check->isDone();
        SignInBench::closeAll();
        if (!ended || refused > 0 || !boxes.shown().isEmpty())
            g_wrong = true;
        for (const auto &box : boxes.shown())
            std::printf("a box came: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
        if (!ended) {
            state.SkipWithError("no main window, or the check did not end within two minutes");
            return;
        }
        state.counters["first_save_ms"] = first;
        state.counters["first_gate_ms"] = gateMs;
        state.counters["first_commit_ms"] = first - gateMs;
        state.counters["refused"] = refused;
        state.counters["longest_later_ms"] = longestLater;
        state.counters["later"] = later;
        state.counters["check_ms"] = double(checkMs);
        signIn.put(state);
        beside.put(state, "beside_");
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SaveAfterSignIn)->Apply(SignInBench::sizesAndTyping);

// The school of `state.range(0)` students signed in at once; the main window closed 50 ms after it showed (the check
// of a small school ends soon after).
void BM_SignOutWhileChecking(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const SignInBench::School school(int(state.range(0)));
        Msg::ScriptGuard boxes;
        frmLogin *login = SignInBench::typedSignInOrSkip(state, 0, g_wrong);
        if (!login)
            return;
        login->signIn();
        QMainWindow *main = Workspace::mainWindow();
        auto *check = main ? main->findChild<SchoolCheck *>() : nullptr;
        SignInBench::processFor(50);
        const bool running = check && !check->isDone();
        state.ResumeTiming();

        Bench::AnswerWatch watch;
        if (main)
            main->close();
        watch.noteEnd();
        SignInBench::processFor(1000);
        watch.noteEnd();

        state.PauseTiming();
        SignInBench::closeAll();
        if (!running) {
            state.SkipWithError("no main window, or the check had ended before the sign-out");
            return;
        }
        Bench::Answers signOut;
        signOut.add(watch);
        signOut.put(state);
        state.ResumeTiming();
    }
}

BENCHMARK(BM_SignOutWhileChecking)->Arg(5000)->Arg(20000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int after()
{
    const Bench::Results &r = Bench::results();
    for (const char *typing : {"0", "1500"})
        for (const char *size : {"5000", "20000"}) {
            const std::string run = std::string("BM_SaveAfterSignIn/") + size + "/" + typing;
            if (!r.find(run))
                continue;   // left out by a filter
            const std::string where = std::string(size) + " students, Return " + typing + " ms after the sign-in window";
            Bench::printRatio("first save's wait after sign-in / its goal (1 s), " + where, r.counter(run, "first_save_ms"), 1000,
                              "ms", Bench::atMost(1));
            Bench::printRatio("saves refused on a whole school / one save, " + where, r.counter(run, "refused"), 1, "saves",
                              Bench::atMost(0));
            if (std::string(size) == "20000")
                Bench::printRatio("longest save beside the check / its goal (250 ms), " + where, r.counter(run, "longest_later_ms"),
                                  250, "ms", Bench::atMost(1));
            Bench::printAnswerGoals("sign-in and the first save, " + where, run);
            Bench::printAnswerGoals("saves beside the check, " + where, run, "beside_");
        }
    for (const char *size : {"5000", "20000"})
        Bench::printAnswerGoals(std::string("sign-out while the check runs, ") + size + " students",
                                std::string("BM_SignOutWhileChecking/") + size);
    return g_wrong ? (std::printf("a save was refused on a whole school, a box came, or the check did not end\n"), 1) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.after = after});
}
