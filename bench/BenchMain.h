// The one start of every benchmark program: the application object (windows drawn offscreen unless
// QT_QPA_PLATFORM names a platform), Google Benchmark's own arguments (an unknown one is refused rather
// than ignored), a step run once before any timing (making the demo school, say), the benchmarks, and a
// step after them that may print a summary and gives the exit code.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace Bench {

enum class Windows { No, Yes };

struct Steps {
    std::function<void()> before;                 // once, before any timing
    benchmark::BenchmarkReporter *reporter = nullptr;
    std::function<int()> after;                   // once, after the runs: the exit code
};

inline int run(int argc, char **argv, Windows windows, const Steps &steps = {})
{
    if (windows == Windows::Yes && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app;
    if (windows == Windows::Yes)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (steps.before)
        steps.before();
    if (steps.reporter)
        benchmark::RunSpecifiedBenchmarks(steps.reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    const int code = steps.after ? steps.after() : 0;
    benchmark::Shutdown();
    return code;
}

} // namespace Bench
