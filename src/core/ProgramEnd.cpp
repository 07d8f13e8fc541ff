#include "ProgramEnd.h"
#include "AppState.h"
#include "LongTask.h"
#include "PrivateFolder.h"
#include "ProgramWorks.h"
#include "UnfinishedFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace ProgramEnd {

namespace {
bool g_ending = false;
QDeadlineTimer g_limit;   // the end's one limit, set when the end begins
std::function<void()> g_beforeQuickExit;
int g_signalPipe[2] = {-1, -1};   // the signal's end writes, the window's thread reads
// The moment the end was first asked for, on the system's monotonic clock, in ns (0: not yet): by a signal
// (written by its handler) or on the window's thread. Read by the window's thread and the backstop.
std::atomic<std::int64_t> g_askedAt{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "a signal's handler writes the moment it came");
// Wakes the backstop once the end is asked for (posting it is safe in a signal's handler); posted only once the
// backstop waits on it.
sem_t g_endAsked;
std::atomic<bool> g_backstopWaits{false};
// The last steps (the tidy and the process's end) have begun, on the window's thread or the backstop's: the
// other thread leaves them to it.
std::atomic<bool> g_lastSteps{false};

// How long after the end was asked for the backstop ends the process, should the window's thread not have
// ended it by then: held by work of its own on a machine other programs keep busy (a sign-in, a list being
// read), it may not even have read the signal. Past the works' limit and the window's own tidy, within the five
// seconds a log-out allows.
constexpr std::int64_t kBackstopMs = kEndLimitMs + 1000;

std::int64_t monotonicNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Notes the moment the end was asked for (the first time) and wakes the backstop. Safe in a signal's handler.
void noteAsked()
{
    std::int64_t none = 0;
    if (g_askedAt.compare_exchange_strong(none, monotonicNow()) && g_backstopWaits.load())
        ::sem_post(&g_endAsked);
}

// A signal handler may do next to nothing: it notes when the signal came (the first one) and hands it to the
// window's thread through the pipe.
void handOver(int signal)
{
    const int saved = errno;
    noteAsked();
    const char c = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &c, 1);
    errno = saved;
}

// The tidy any thread may do: this copy's private folders and the files its works were writing under names of
// their own go. (The school's connections are the window's thread's; the process's end closes their files,
// and a save they had begun is rolled back by the next opening of the school, as after a power cut.)
void tidyFiles()
{
    PrivateFolder::removeOwn();
    UnfinishedFile::removeAll();
}

// Sleeps until `ns` on the monotonic clock.
void sleepUntil(std::int64_t ns)
{
    const timespec until {time_t(ns / 1000000000), long(ns % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The backstop's own end: the tidy any thread may do, and the process's end there and then. The window's thread is
// held by work of its own, maybe inside a write to the program's output or its errors that never returns (to a
// pipe nobody reads, a terminal stopped), holding that stream's lock: nothing here takes a lock it may hold. So no
// stream is flushed (a flush takes its stream's lock, and even with the lock free it writes to the same blocked
// pipe); nothing waits in them (the program writes nothing of its own to its output, and its errors are written
// unbuffered). The tidy takes only the locks of the private folders and of the unfinished files, held by their
// owners for a moment and never across a write to a stream, and writes nothing to a stream.
[[noreturn]] void backstopEnd()
{
    tidyFiles();
    if (g_beforeQuickExit)
        g_beforeQuickExit();
    ::_exit(0);
}

// The backstop: a thread of its own, waiting from the program's start for the end to be asked for. Should the
// process still be there when the backstop's time has come, it takes the last steps itself: the tidy any thread
// may do, and the process's end. When the window's thread has begun them, it gives it a moment more (should it
// hang even so, in a flush of a stream another thread holds, say, the process ends without it). Throws
// std::system_error when the system gives no thread for it.
void startBackstop()
{
    if (::sem_init(&g_endAsked, 0, 0) != 0)
        return;
    std::thread backstop([] {
        while (::sem_wait(&g_endAsked) != 0) {
        }
        const std::int64_t at = g_askedAt.load();
        sleepUntil(at + kBackstopMs * 1000000);
        if (g_lastSteps.exchange(true)) {
            // The window's thread is on its last steps (the tidy, the statics' end): they may not be read here.
            sleepUntil(at + (kBackstopMs + 1000) * 1000000);
            ::_exit(0);
        }
        backstopEnd();
    });
    g_backstopWaits = true;
    backstop.detach();
}

// On the window's thread, before the last steps: they are this thread's from now on, unless the backstop has
// begun them, which then ends the process in a moment; the window's thread waits for that.
void takeLastSteps()
{
    if (!g_lastSteps.exchange(true))
        return;
    for (;;)
        ::pause();
}

// The end begins, once: its limit is counted from the signal that asked for it (the window's thread may read
// the signal late on a busy machine), else from now.
void begin()
{
    if (g_ending)
        return;
    g_ending = true;
    g_limit = QDeadlineTimer(kEndLimitMs);
    noteAsked();
    if (const std::int64_t at = g_askedAt.load()) {
        // The deadline timer counts on the same monotonic clock.
        const std::int64_t deadline = at + std::int64_t(kEndLimitMs) * 1000000;
        QDeadlineTimer fromSignal;
        fromSignal.setPreciseDeadline(deadline / 1000000000, deadline % 1000000000);
        if (fromSignal < g_limit)
            g_limit = fromSignal;
    }
}

// What the window's thread holds of the schools goes: its connections are closed (what a save had begun and
// not committed is rolled back by the database), this copy's private folders are removed, whatever still holds
// them, and so is every file a work still running was writing in a folder of the clerk's under a name of its own.
void tidy()
{
    App::CompanyDatabase().close();
    App::TargetCompanyDatabase().close();
    App::CompaniesDatabase().close();
    tidyFiles();
}

// On the window's thread, the process ends there and then, its tidying done: a work still runs (in the print
// service's library, say), and the program's statics are not torn down under it. (The output streams alone are
// flushed: a work may hold the lock of another stream, its input, for good. Should a work hold one of them for good,
// inside a write that never returns, the flush waits for it and the backstop ends the process a second later.)
[[noreturn]] void quickExit(int code)
{
    // The note of the tests, set before the loop ran and never changed, is read on either thread.
    if (g_beforeQuickExit)
        g_beforeQuickExit();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}
} // namespace

void endAtOnce(int code)
{
    takeLastSteps();
    if (qApp && QThread::currentThread() == qApp->thread())
        tidy();
    else
        tidyFiles();
    quickExit(code);
}

bool ending() { return g_ending; }

QDeadlineTimer limit() { return g_limit; }

void setBeforeQuickExit(std::function<void()> note) { g_beforeQuickExit = std::move(note); }

void takeEndSignals()
{
    if (g_signalPipe[0] < 0) {
        if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        startBackstop();
        struct sigaction action {};
        action.sa_handler = handOver;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGHUP, &action, nullptr);
    }
    // A signal that came before the application was there waits in the pipe: the loop reads it once it runs.
    static bool watched = false;
    if (watched || !qApp)
        return;
    watched = true;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char drained[16];
        while (::read(g_signalPipe[0], drained, sizeof drained) > 0) {
        }
        end();
    });
}

void end()
{
    if (g_ending)
        return;
    begin();
    LongTask::stopAll();
    ProgramWorks::stopAll();
    // A task that does not give the window back within the limit (its work reads no stop) is not waited for
    // beyond it: the loop it waits in ends the process, the window's side of the school tidied first.
    QTimer::singleShot(std::max<qint64>(g_limit.remainingTime(), 0), qApp, [] {
        takeLastSteps();
        tidy();
        quickExit(0);
    });
    LongTask::afterTasks(qApp, [] { QCoreApplication::exit(0); });
}

bool finish()
{
    begin();
    // Every window goes, as closing it would make it go; the main window's going closes the school and stops
    // its check. What a window's going hands to a work of its own (a report let go) is waited for below.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows.push_back(w);
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
    // The one wait of the end: every work still running, asked to stop, until the limit at most. A work owns
    // what it uses; the program's state (its globals, the engine, Qt's own) outlasts it or the process ends.
    // Works that only let memory go (the rows of the windows just gone) are not waited for: the process's
    // end gives their memory back at once, so the process ends there and then if they still run.
    ProgramWorks::stopAll();
    const bool holdersEnded = ProgramWorks::waitForAllThatHold(g_limit);
    takeLastSteps();
    tidy();
    return holdersEnded && ProgramWorks::waitForAll(QDeadlineTimer(0));
}

int run(QApplication &app)
{
    takeEndSignals();
    const int code = app.exec();
    if (!finish())
        quickExit(code);
    return code;
}

} // namespace ProgramEnd
