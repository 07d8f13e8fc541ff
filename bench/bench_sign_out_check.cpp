// A sign-out while the check of the school made after sign-in runs: the check's object is deleted on the
// window's thread (as the main window closing deletes it), at several moments of the check, on demo schools of
// 5,000 and 20,000 students. Each run's counters: the wall time the window's thread spent deleting it
// (window_ms), its own processor time meanwhile (window_cpu_ms), and the time from the delete until the check's
// thread had ended (thread_end_ms): what the window waited when the delete joined the thread.
// At the end: the window's time against that wait, and against the longest wait on another thread the
// window's thread may make (20 ms).
//
//   bench_sign_out_check [--benchmark_filter=...]
// ORCH_BENCH_DEMO_DIR, when set, names a folder whose sub-folders "s5000" and "s20000" hold demo schools made
// by orchardine-demo; they are copied, never changed.
#include "BenchMain.h"
#include "Compaction.h"
#include "Database.h"
#include "SignInBench.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <time.h>

namespace {

bool g_wrong = false;   // a check's thread did not end after its stop

struct School {
    QTemporaryDir dir;
    QString file;
    explicit School(int students) : file(SignInBench::schoolIn(QDir(dir.path()).filePath(QStringLiteral("School")), students)) {}
};

School &school(int students)
{
    static std::map<int, std::unique_ptr<School>> made;
    auto &s = made[students];
    if (!s)
        s = std::make_unique<School>(students);
    return *s;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Signs out `range(1)` ms after the check began, on a school of `range(0)` students.
void BM_SignOutMidCheck(benchmark::State &state)
{
    School &s = school(int(state.range(0)));
    Database db(QStringLiteral("bench-sign-out"));
    db.open(s.file);
    double windowMs = 0, windowCpuMs = 0, endMs = 0;
    for (auto _ : state) {
        auto *check = new SchoolCheck(s.file, nullptr, &db);
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
        const bool running = !check->isDone();
        QElapsedTimer wall;
        const qint64 cpu0 = threadCpuNs();
        wall.start();
        delete check;
        windowMs = double(wall.nsecsElapsed()) / 1e6;
        windowCpuMs = double(threadCpuNs() - cpu0) / 1e6;
        if (!SchoolCheck::waitForEndedChecks(60000))
            g_wrong = true;
        endMs = double(wall.nsecsElapsed()) / 1e6;
        if (!running)
            state.SkipWithError("the check had ended before the sign-out");
    }
    db.close();
    state.counters["window_ms"] = windowMs;
    state.counters["window_cpu_ms"] = windowCpuMs;
    state.counters["thread_end_ms"] = endMs;
}

void sizes(benchmark::internal::Benchmark *b)
{
    for (const int at : {100, 250, 500})
        b->Args({5000, at});
    for (const int at : {200, 600, 1200})
        b->Args({20000, at});
    b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_SignOutMidCheck)->Apply(sizes);

int after()
{
    const Bench::Results &r = Bench::results();
    for (const char *n : {"5000", "20000"})
        for (const char *at : {"100", "250", "500", "200", "600", "1200"}) {
            const std::string run = std::string("BM_SignOutMidCheck/") + n + "/" + at;
            const double window = r.counter(run, "window_ms");
            const double ended = r.counter(run, "thread_end_ms");
            if (window < 0 || ended < 0)
                continue;
            const std::string what = std::string(n) + " students, " + at + " ms into the check";
            Bench::printRatio("sign-out on the window's thread / the check's thread ending after its stop, " + what, window, ended,
                              "ms", Bench::atMost(0.1));
            Bench::printRatio("sign-out on the window's thread / the longest wait on another thread (20 ms), " + what, window, 20,
                              "ms", Bench::atMost(1));
        }
    if (g_wrong)
        std::printf("a check's thread did not end within a minute of its stop\n");
    return g_wrong ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::No, {.after = after});
}
