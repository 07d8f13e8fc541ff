// The one start of every benchmark program: the application object (windows drawn offscreen unless
// QT_QPA_PLATFORM names a platform), Google Benchmark's own arguments (an unknown one is refused rather
// than ignored), a step run once before any timing (making the demo school, say), the benchmarks, the
// ratio of each measured way to its anchor, and a step after them that may print a summary and gives the
// exit code.
//
// Every ratio is printed by printRatio, one line each, the same way in every program:
//   ratio: <what>: <figure> / <figure> = <ratio>x; goal <at most|at least> <goal>x: met|NOT MET
// so that a reader (or grep '^ratio:') compares it with its goal at a glance. Every ratio has a goal, and
// these lines are a program's only ratios: each is worked out once, after the runs, from the mean of a run's
// repetitions over the mean of its anchor's, or from their medians where a ratio says so (no counter divides
// one run by another).
// A run that ends in an error (SkipWithError: its results differ from its anchor's, say), and a difference
// found after the runs (fail(): what two runs made differs), is named again after the ratios, one line each
// beginning "FAILED:".
//
// The exit code of every benchmark program, this main's or its own (through exitCode()):
//   0  every goal met and every run ended well;
//   1  a goal not met (its ratio line says NOT MET) or a run failed (a FAILED line names it);
//   2  nothing was measured: the program's arguments were wrong, a filter matched no benchmark, or what it
//      measures could not be set up (its step before the runs threw: a school that is not there, say); or
//      what a run made was compared with nothing, its anchor left out by a filter (a "nothing compared" line
//      names it; a failed run, whose FAILED line names it, gives 1 instead).
//
// ORCH_BENCH_SPINNER=1 runs the benchmarks beside a spinner: twice as many busy threads as the program may use
// cores (taskset counted), at the program's own priority, started after the step before the runs and stopped
// after the runs, so that figures "on a busy machine" are made the same way each time.
//
// ORCH_BENCH_DISK=1 runs the benchmarks beside a disk load: two threads, each writing a scratch file of its own
// in the system's temporary folder (the file system the benchmarks' schools are copied to; ORCH_BENCH_DISK_DIR
// names another folder) a megabyte at a time at 64 MB/s at most, handing every 128 MB to the disk (fdatasync) and
// writing the file over from its start once it holds 512 MB, as another program that writes and saves large files
// would: the disk's queue is seldom empty, and a sync of the program's own waits behind the writes queued before it. It is
// started and stopped with the spinner's steps, and prints what it wrote and its own longest sync, so that a run
// beside it can be told from one on a quiet disk. Both may be set.
#pragma once

#include "DisplayPaint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace Bench {

// What a ratio is held to: at most or at least `limit`.
struct Goal {
    enum Kind { AtMost, AtLeast } kind = AtMost;
    double limit = 0;
};
inline Goal atMost(double limit) { return {Goal::AtMost, limit}; }
inline Goal atLeast(double limit) { return {Goal::AtLeast, limit}; }

// How many ratio lines said NOT MET so far.
inline int &missedGoals()
{
    static int n = 0;
    return n;
}

// The exit code of a program whose own steps ended with `code` (0, or 1 for a failure of its own): 1 as well
// when a goal was missed.
inline int exitCode(int code) { return code == 0 && missedGoals() > 0 ? 1 : code; }

// The one ratio line: `what` names the two figures as "this / that", each measured the same way in the
// same run; `unit` is their unit; `goal` what the ratio is held to. Returns whether the goal is met.
inline bool printRatio(const std::string &what, double over, double under, const char *unit, Goal goal)
{
    const char *held = goal.kind == Goal::AtMost ? "at most" : "at least";
    if (!(under > 0) || !(over >= 0)) {
        std::printf("ratio: %s: not measured; goal %s %gx: NOT MET\n", what.c_str(), held, goal.limit);
        std::fflush(stdout);
        ++missedGoals();
        return false;
    }
    const double r = over / under;
    const bool met = goal.kind == Goal::AtMost ? r <= goal.limit : r >= goal.limit;
    std::printf("ratio: %s: %.4g %s / %.4g %s = %.2fx; goal %s %gx: %s\n", what.c_str(), over, unit, under, unit, r,
                held, goal.limit, met ? "met" : "NOT MET");
    std::fflush(stdout);
    if (!met)
        ++missedGoals();
    return met;
}

// Says that nothing was measured, and why; the exit code for it (2).
inline int nothingMeasured(const std::string &why)
{
    std::printf("nothing measured: %s\n", why.c_str());
    std::fflush(stdout);
    return 2;
}

// How many "nothing compared" lines were printed so far.
inline int &notCompared()
{
    static int n = 0;
    return n;
}

// Says that `what` was compared with nothing, and why (one of the two left out by a filter, say): the
// exit code is 2 unless a run failed.
inline void nothingCompared(const std::string &what, const std::string &why)
{
    std::printf("nothing compared: %s: %s\n", what.c_str(), why.c_str());
    std::fflush(stdout);
    ++notCompared();
}

// Runs the benchmarks the arguments chose with `reporter`; false when a filter left none.
inline bool runChosen(benchmark::BenchmarkReporter *reporter = nullptr)
{
    return (reporter ? benchmark::RunSpecifiedBenchmarks(reporter) : benchmark::RunSpecifiedBenchmarks()) > 0;
}

// Whether the benchmarks run beside the spinner (ORCH_BENCH_SPINNER=1).
inline bool besideSpinner() { return qEnvironmentVariableIntValue("ORCH_BENCH_SPINNER") > 0; }

// The busy threads of the spinner while they run (0 when none).
inline int &spinnerThreads()
{
    static int n = 0;
    return n;
}

class Spinner {
public:
    // Twice as many busy threads as the cores this program may use.
    Spinner()
    {
        cpu_set_t set;
        CPU_ZERO(&set);
        const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(std::thread::hardware_concurrency());
        for (int i = 0; i < 2 * std::max(cores, 1); ++i)
            m_threads.emplace_back([this] {
                unsigned long x = 1;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005UL + 1442695040888963407UL;
                m_sink.fetch_add(x, std::memory_order_relaxed);
            });
        spinnerThreads() = int(m_threads.size());
        std::printf("beside a spinner: %d busy threads on %d cores\n", spinnerThreads(), cores);
        std::fflush(stdout);
    }
    ~Spinner()
    {
        m_stop.store(true);
        for (std::thread &t : m_threads)
            t.join();
        spinnerThreads() = 0;
    }
    Spinner(const Spinner &) = delete;
    Spinner &operator=(const Spinner &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long> m_sink{0};
    std::vector<std::thread> m_threads;
};

// Whether the benchmarks run beside the disk load (ORCH_BENCH_DISK=1).
inline bool besideDiskLoad() { return qEnvironmentVariableIntValue("ORCH_BENCH_DISK") > 0; }

// The disk load (ORCH_BENCH_DISK=1): writers of scratch files on the file system of the benchmarks' schools.
class DiskLoad {
public:
    static constexpr int kWriters = 2;
    static constexpr qint64 kWrite = qint64(1) << 20;         // one write
    static constexpr qint64 kSyncEvery = qint64(128) << 20;    // written between two syncs
    static constexpr qint64 kFileSize = qint64(512) << 20;     // written over from its start beyond this
    static constexpr qint64 kBytesPerSecond = qint64(64) << 20;   // each writer at most: a load, not a flood

    DiskLoad()
        : m_dir(QDir(qEnvironmentVariableIsEmpty("ORCH_BENCH_DISK_DIR") ? QDir::tempPath() : qEnvironmentVariable("ORCH_BENCH_DISK_DIR"))
                    .filePath(QStringLiteral("bench-disk-load-XXXXXX")))
    {
        if (!m_dir.isValid()) {
            std::printf("beside a disk load: no scratch folder could be made (%s)\n", qPrintable(m_dir.errorString()));
            std::fflush(stdout);
            return;
        }
        for (int i = 0; i < kWriters; ++i) {
            const QByteArray name = QFile::encodeName(m_dir.filePath(QStringLiteral("scratch-%1").arg(i)));
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0)
                continue;
            m_threads.emplace_back([this, fd] { write(fd); });
        }
        std::printf("beside a disk load: %d writers in %s, each at %lld MB/s at most, %lld MB synced at a time, files of %lld MB "
                    "written over\n",
                    int(m_threads.size()), qPrintable(m_dir.path()), kBytesPerSecond >> 20, kSyncEvery >> 20, kFileSize >> 20);
        std::fflush(stdout);
    }
    ~DiskLoad()
    {
        m_stop.store(true);
        for (std::thread &t : m_threads)
            t.join();
        if (!m_threads.empty()) {
            std::printf("the disk load wrote %lld MB in %lld syncs, its longest sync %lld ms\n", m_written.load() >> 20,
                        m_syncs.load(), m_longestSyncUs.load() / 1000);
            std::fflush(stdout);
        }
    }
    DiskLoad(const DiskLoad &) = delete;
    DiskLoad &operator=(const DiskLoad &) = delete;

private:
    void write(int fd)
    {
        std::vector<char> block(size_t(kWrite), 'x');
        qint64 at = 0, sinceSync = 0, written = 0;
        // The time by which `written` bytes are due at the writer's pace.
        auto paceFrom = std::chrono::steady_clock::now();
        const auto dueAt = [&] { return paceFrom + std::chrono::microseconds(written * 1000000 / kBytesPerSecond); };
        while (!m_stop.load(std::memory_order_relaxed)) {
            const auto now = std::chrono::steady_clock::now();
            if (dueAt() > now) {
                std::this_thread::sleep_until(dueAt());
                continue;
            }
            // Left behind by a long sync: the pace goes on from now, without a burst to catch up.
            if (now - dueAt() > std::chrono::seconds(1))
                paceFrom += now - dueAt();
            const ssize_t n = ::pwrite(fd, block.data(), block.size(), off_t(at));
            if (n <= 0)
                break;   // no room left, say: the load ends
            at = (at + n) % kFileSize;
            sinceSync += n;
            written += n;
            m_written.fetch_add(n, std::memory_order_relaxed);
            if (sinceSync >= kSyncEvery) {
                const auto t0 = std::chrono::steady_clock::now();
                ::fdatasync(fd);
                const qint64 us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
                m_syncs.fetch_add(1, std::memory_order_relaxed);
                for (qint64 longest = m_longestSyncUs.load(); us > longest && !m_longestSyncUs.compare_exchange_weak(longest, us);) {
                }
                sinceSync = 0;
            }
        }
        ::close(fd);
    }

    QTemporaryDir m_dir;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_written{0}, m_syncs{0}, m_longestSyncUs{0};
    std::vector<std::thread> m_threads;
};

// The clock a run's time is read by.
enum class Clock { Real, Processor };

// Which figure of a run's repetitions stands for it: their mean, or their median (which a few repetitions
// at a busy minute do not move).
enum class Of { Mean, Median };

// The results of the runs as they come, beside the usual console output: each benchmark's time per
// iteration by both clocks and its counters, by its name with its arguments ("BM_Name/1"). A benchmark
// listed twice (before and after its anchor, say) gives the mean of its runs; with repetitions, the mean
// of the repetitions.
class Results : public benchmark::ConsoleReporter {
public:
    struct Figures {
        double realSeconds = 0, cpuSeconds = 0;
        std::map<std::string, double> counters;
        int runs = 0;
        bool mean = false;
        std::vector<double> realRuns, cpuRuns;   // each run's (each repetition's) time, in s

        // The median of the runs' times by `clock`.
        double median(Clock clock) const
        {
            std::vector<double> v = clock == Clock::Real ? realRuns : cpuRuns;
            if (v.empty())
                return clock == Clock::Real ? realSeconds : cpuSeconds;
            std::sort(v.begin(), v.end());
            const size_t n = v.size();
            return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        }
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) {
                m_failed.push_back(run.benchmark_name() + ": " + run.error_message);
                continue;
            }
            if (run.iterations <= 0)
                continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate && run.aggregate_name != "mean")
                continue;
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            Figures &f = m_figures[name];
            if (f.mean && !aggregate)
                continue;
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            const double real = run.GetAdjustedRealTime() / unit, cpu = run.GetAdjustedCPUTime() / unit;
            if (aggregate) {
                f.realSeconds = real;
                f.cpuSeconds = cpu;
                f.mean = true;
            } else if (f.runs == 0) {
                f = Figures{real, cpu, {}, 1, false, {real}, {cpu}};
            } else {
                f.realRuns.push_back(real);
                f.cpuRuns.push_back(cpu);
                f.realSeconds = (f.realSeconds * f.runs + real) / (f.runs + 1);
                f.cpuSeconds = (f.cpuSeconds * f.runs + cpu) / (f.runs + 1);
                ++f.runs;
            }
            for (const auto &[key, counter] : run.counters)
                f.counters[key] = counter.value;
        }
    }

    const Figures *find(const std::string &name) const
    {
        const auto it = m_figures.find(name);
        return it == m_figures.end() ? nullptr : &it->second;
    }
    // The time per iteration of a run in seconds (the mean or the median of its repetitions), or -1 when it did
    // not run.
    double seconds(const std::string &name, Clock clock = Clock::Real, Of of = Of::Mean) const
    {
        const Figures *f = find(name);
        if (!f)
            return -1;
        if (of == Of::Median)
            return f->median(clock);
        return clock == Clock::Real ? f->realSeconds : f->cpuSeconds;
    }
    // How many runs (repetitions) a run's figures stand for, or 0.
    int runs(const std::string &name) const
    {
        const Figures *f = find(name);
        return f ? int(f->realRuns.size()) : 0;
    }
    // A counter of a run, or -1.
    double counter(const std::string &name, const std::string &key) const
    {
        const Figures *f = find(name);
        if (!f)
            return -1;
        const auto it = f->counters.find(key);
        return it == f->counters.end() ? -1 : it->second;
    }

    // The runs that ended in an error, each "name: what went wrong", and the failures found after the runs.
    const std::vector<std::string> &failed() const { return m_failed; }
    void fail(const std::string &what) { m_failed.push_back(what); }

private:
    std::map<std::string, Figures> m_figures;
    std::vector<std::string> m_failed;
};

// Names every run that ended in an error, one line each; returns the exit code: 2 when nothing was measured
// (`code` 2), else 1 when a run failed, else 2 when something was compared with nothing, else exitCode(`code`).
inline int failedRuns(const std::vector<std::string> &failed, int code)
{
    for (const std::string &f : failed)
        std::printf("FAILED: %s\n", f.c_str());
    std::fflush(stdout);
    if (code == 2)
        return 2;
    if (!failed.empty())
        return 1;
    return notCompared() > 0 ? 2 : exitCode(code);
}

inline Results &results()
{
    static Results r;
    return r;
}

// A failure found after the runs (what a run made differs from what its anchor made, say): named on a FAILED
// line after the ratios, and the exit code 1.
inline void fail(const std::string &what) { results().fail(what); }

// A ratio of two runs' times: `over` / `under`, both by `clock`; with no `under`, a fixed time in its place
// (one frame of the screen, say).
struct RunRatio {
    std::string what;    // "this / that"
    std::string over, under;
    Goal goal;
    Clock clock = Clock::Real;
    double underMs = 0;
    Of of = Of::Mean;   // the medians of both runs' repetitions (the line says so), or their means
};

// One frame of a 60 Hz screen, the time a repaint must leave room in.
inline constexpr double kFrameMs = 1000.0 / 60;

// Prints a ratio of two runs' times, in milliseconds, by the ratio line; false when a goal is not met. A
// run left out by a filter prints nothing.
inline bool printRatio(const RunRatio &r)
{
    const double a = results().seconds(r.over, r.clock, r.of);
    const double b = r.under.empty() ? r.underMs / 1000 : results().seconds(r.under, r.clock, r.of);
    if (a < 0 || b < 0)
        return true;
    std::string what = r.what + (r.clock == Clock::Processor ? " (processor time" : "");
    if (r.of == Of::Median) {
        what += r.clock == Clock::Processor ? ", " : " (";
        what += "medians of " + std::to_string(results().runs(r.over));
        if (!r.under.empty())
            what += " and " + std::to_string(results().runs(r.under));
        what += " repetitions";
    }
    if (r.clock == Clock::Processor || r.of == Of::Median)
        what += ")";
    return printRatio(what, a * 1000, b * 1000, "ms", r.goal);
}

enum class Windows { No, Yes };

struct Steps {
    std::function<void()> before;                 // once, before any timing
    benchmark::BenchmarkReporter *reporter = nullptr;   // results() when none (its failed runs are not seen)
    std::function<int()> after;                   // once, after the runs and the ratios: the exit code
    std::vector<RunRatio> ratios;                 // printed after the runs
    // The repetitions of every run in a random order, unless the arguments say otherwise
    // (--benchmark_enable_random_interleaving): a busy minute then falls on a few repetitions of several
    // runs, not on every repetition of one.
    bool interleave = false;
};

inline int run(int argc, char **argv, Windows windows, const Steps &steps = {})
{
    if (windows == Windows::Yes && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (windows == Windows::Yes) {
        App::paintWithoutWaiting();   // as the program paints
        app = std::make_unique<QApplication>(argc, argv);
    }
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    std::vector<char *> args(argv, argv + argc);
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    if (steps.interleave && std::none_of(args.begin(), args.end(), [](const char *a) {
            return std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
        }))
        args.insert(args.begin() + 1, interleaving);
    int given = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&given, args.data());
    if (benchmark::ReportUnrecognizedArguments(given, args.data()))
        return 2;
    if (steps.before) {
        try {
            steps.before();
        } catch (const std::exception &e) {
            return nothingMeasured(e.what());
        }
    }
    bool ran = false;
    {
        std::unique_ptr<Spinner> spinner;
        if (besideSpinner())
            spinner = std::make_unique<Spinner>();
        std::unique_ptr<DiskLoad> disk;
        if (besideDiskLoad())
            disk = std::make_unique<DiskLoad>();
        ran = runChosen(steps.reporter ? steps.reporter : &results());
    }
    if (!ran)
        return nothingMeasured("no benchmark matches the filter");
    // The console's colour reset ends up at the start of the next line: an empty one, so that each ratio line
    // begins with its word.
    std::printf("\n");
    for (const RunRatio &r : steps.ratios)
        printRatio(r);
    const int code = steps.after ? steps.after() : 0;
    benchmark::Shutdown();
    return failedRuns(results().failed(), code);
}

} // namespace Bench
