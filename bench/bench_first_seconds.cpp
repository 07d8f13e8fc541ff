// The first seconds after sign-in, as the program runs them: a whole demo school of 5,000 or 20,000 students,
// the sign-in window's Return, the real main window, and nothing more pressed (BM_FirstSeconds/N/0) or the home
// screen asked for at once (BM_FirstSeconds/N/1) until the thorough check of the school made after sign-in has
// ended. Meanwhile a timer on the window's thread fires every 5 ms and a thread of its own
// reads the program's resident memory every 5 ms.
//   BM_FirstSeconds/N/H counters: still_ms (the longest time the window's thread did not answer, from the Return
//                     on, the Return's own handling included), still_at_ms (when that stretch began, from the
//                     Return), still_cpu_ms (the window thread's own processor time in that stretch: near
//                     still_ms when it worked, near 0 when it waited or was not given a core), check_ms (the Return
//                     to the end of the check), peak_MB (the largest resident memory of the program seen from the
//                     Return to the end of the check, in MB of 10^6 bytes), base_MB (the resident memory just
//                     before the Return).
// At the end: the longest time without an answer against its goal (100 ms) and, at 20,000 students, the resident
// peak against its goal (400 MB = 400,000,000 bytes); the exit code is 1 when a goal was missed, a box came or
// the check did not end within two minutes.
//
//   bench_first_seconds [--benchmark_filter=...]       (taskset -c 0,1 for a two-core office PC)
// ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders "s5000" and "s20000" hold demo schools made
// by orchardine-demo; they are copied, never changed. ORCH_BENCH_STACKS=1 prints where the window's thread was
// each time it had not answered for 60 ms (the addresses are resolved with addr2line against the program).
#include "BenchMain.h"
#include "Compaction.h"
#include "Messages.h"
#include "SignInBench.h"
#include "WindowAnswers.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace {

bool g_wrong = false;

// The program's resident memory in bytes, as the system counts it now.
qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

qint64 threadCpuUs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Where the window's thread was when it was asked (ORCH_BENCH_STACKS).
void *g_frames[64];
std::atomic<int> g_frameCount{0};
void noteFrames(int)
{
    g_frameCount.store(::backtrace(g_frames, 64));
}

// A thread of its own that reads the resident memory every 5 ms and, when asked, tells where the window's
// thread is whenever it has not answered for 60 ms.
class Watch {
public:
    explicit Watch(bool stacks) : m_stacks(stacks), m_main(::pthread_self())
    {
        if (m_stacks) {
            std::signal(SIGUSR2, noteFrames);
            ::backtrace(g_frames, 1);   // loads what backtrace needs before any signal comes
        }
        m_clock.start();
        m_thread = std::thread([this] { run(); });
    }
    ~Watch()
    {
        m_stop.store(true);
        m_thread.join();
    }
    void beat() { m_beat.store(m_clock.elapsed()); }
    qint64 peak() const { return m_peak.load(); }
    void resetPeak() { m_peak.store(residentBytes()); }

private:
    void run()
    {
        qint64 toldFor = -1;
        while (!m_stop.load()) {
            m_peak.store(std::max(m_peak.load(), residentBytes()));
            const qint64 beat = m_beat.load(), now = m_clock.elapsed();
            if (m_stacks && now - beat > 60 && toldFor != beat) {
                toldFor = beat;
                g_frameCount.store(-1);
                ::pthread_kill(m_main, SIGUSR2);
                for (int i = 0; i < 400 && g_frameCount.load() < 0; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                std::printf("window's thread still for %lld ms (at %lld ms):\n", now - beat, beat);
                if (g_frameCount.load() > 0)
                    ::backtrace_symbols_fd(g_frames, g_frameCount.load(), fileno(stdout));
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool m_stacks;
    pthread_t m_main;
    QElapsedTimer m_clock;
    std::atomic<qint64> m_beat{0}, m_peak{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_FirstSeconds(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const SignInBench::School school(int(state.range(0)));
        Msg::ScriptGuard boxes;
        frmLogin *login = SignInBench::typedSignInOrSkip(state, 0, g_wrong);
        if (!login)
            return;
        Watch watch(qEnvironmentVariableIntValue("ORCH_BENCH_STACKS") != 0);
        // The window's thread: a firing every 5 ms, each noting the time and the thread's processor time.
        QElapsedTimer clock;
        qint64 last = 0, lastCpu = threadCpuUs(), longest = 0, longestAt = 0, longestCpu = 0;
        const auto fired = [&] {
            const qint64 now = clock.elapsed(), cpu = threadCpuUs();
            if (now - last > longest) {
                longest = now - last;
                longestAt = last;
                longestCpu = cpu - lastCpu;
            }
            last = now;
            lastCpu = cpu;
            watch.beat();
        };
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, fired);
        const qint64 base = residentBytes();
        watch.resetPeak();
        state.ResumeTiming();

        clock.start();
        watch.beat();
        tick.start();
        login->signIn();
        fired();
        QMainWindow *main = Workspace::mainWindow();
        // The home screen asked for at once (Ctrl+Q), as a clerk who looks at the day's figures first does.
        if (state.range(1) && main)
            if (auto *home = main->findChild<QAction *>(QStringLiteral("mnuShowHomeScreen")))
                home->trigger();
        auto *check = main ? main->findChild<SchoolCheck *>() : nullptr;
        while (check && !check->isDone() && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const qint64 checkMs = clock.elapsed();
        // What follows the check's end on the window's thread is counted too.
        SignInBench::processFor(300);
        fired();
        tick.stop();

        state.PauseTiming();
        const bool ended = check && check->isDone();
        const qint64 peak = watch.peak();
        SignInBench::closeAll();
        for (const auto &box : boxes.shown())
            std::printf("a box came: %s: %s\n", qPrintable(box.title), qPrintable(box.text));
        if (!ended || !boxes.shown().isEmpty()) {
            g_wrong = true;
            state.SkipWithError(!ended ? "no main window, or the check did not end within two minutes" : "a box came");
            return;
        }
        state.counters["still_ms"] = double(longest);
        state.counters["still_at_ms"] = double(longestAt);
        state.counters["still_cpu_ms"] = double(longestCpu) / 1000;
        state.counters["check_ms"] = double(checkMs);
        state.counters["peak_MB"] = double(peak) / 1e6;
        state.counters["base_MB"] = double(base) / 1e6;
        state.ResumeTiming();
    }
}

BENCHMARK(BM_FirstSeconds)
    ->ArgsProduct({{5000, 20000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int after()
{
    const Bench::Results &r = Bench::results();
    for (const char *home : {"0", "1"})
        for (const char *size : {"5000", "20000"}) {
            const std::string run = std::string("BM_FirstSeconds/") + size + "/" + home;
            if (!r.find(run))
                continue;   // left out by a filter
            const std::string where = std::string(size) + " students" + (home[0] == '1' ? ", the home screen at once" : "");
            Bench::printRatio("longest time the window did not answer after sign-in / its goal (100 ms), " + where,
                              r.counter(run, "still_ms"), 100, "ms", Bench::atMost(1));
            if (std::string(size) == "20000")
                Bench::printRatio("resident peak of the program during the check after sign-in / its goal (400 MB), " + where,
                                  r.counter(run, "peak_MB") * 1e6, 400e6, "bytes", Bench::atMost(1));
        }
    return g_wrong ? (std::printf("a box came, or the check did not end\n"), 1) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {.after = after});
}
