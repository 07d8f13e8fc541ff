#include "ProgramEnd.h"
#include "AppState.h"
#include "LongTask.h"
#include "PrivateFolder.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ProgramEnd {

namespace {
bool g_ending = false;
int g_signalPipe[2] = {-1, -1};   // the signal's end writes, the window's thread reads

// A signal handler may do next to nothing: it hands the signal to the window's thread through the pipe.
void handOver(int signal)
{
    const int saved = errno;
    const char c = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &c, 1);
    errno = saved;
}
} // namespace

bool ending() { return g_ending; }

void takeEndSignals()
{
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char drained[16];
        while (::read(g_signalPipe[0], drained, sizeof drained) > 0) {
        }
        end();
    });
    struct sigaction action {};
    action.sa_handler = handOver;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

void end()
{
    if (g_ending)
        return;
    g_ending = true;
    LongTask::stopAll();
    LongTask::afterTasks(qApp, [] { QCoreApplication::exit(0); });
}

bool finish()
{
    g_ending = true;
    // A work left after a stop owns what it uses, but the program's state (its globals, the engine, Qt's own)
    // must outlast it.
    const bool allEnded = LongTask::waitForLeftWorks(kLeftWorksWaitMs);
    // Every window goes, as closing it would make it go; the main window's going closes the school.
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows.push_back(w);
    for (const QPointer<QWidget> &w : std::as_const(windows))
        delete w.data();
    App::CompanyDatabase().close();
    App::TargetCompanyDatabase().close();
    App::CompaniesDatabase().close();
    PrivateFolder::removeOwn();
    return allEnded;
}

int run(QApplication &app)
{
    takeEndSignals();
    const int code = app.exec();
    if (!finish()) {
        // A work still runs in the print service's library or the engine: the program's statics are not torn
        // down under it. Everything of the school's is closed and removed already.
        // (The output streams alone: a work may hold the lock of another stream, its input, for good.)
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(code);
    }
    return code;
}

} // namespace ProgramEnd
