// The program as the real-program tests run it (orchardine-testhooks, built with the tests): the program itself,
// with the hooks those tests set through its environment. The program a school runs (orchardine) has none of them.
#include "LongTask.h"

#include <QtGlobal>

#include <chrono>
#include <thread>

void installTestHooks()
{
    // ORCH_TEST_STOP_TAKES_MS=N: a stopped work takes N ms more to end, busy on its own thread, as a large print
    // may: for the real-program test of the keys typed while a stopped work ends.
    const int ms = qEnvironmentVariableIntValue("ORCH_TEST_STOP_TAKES_MS");
    if (ms > 0)
        LongTask::setStoppedWorkEnding([ms] {
            // Busy, as a work that ends slowly is (what waits for the program to go quiet waits for it too).
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        });
}
