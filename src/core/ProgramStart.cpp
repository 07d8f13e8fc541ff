#include "ProgramStart.h"
#include "Allocator.h"
#include "AppState.h"
#include "ControlMessages.h"
#include "KeyboardReturn.h"
#include "Messages.h"
#include "ProgramEnd.h"
#include "QtVersionCheck.h"
#include "frmSplash.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace ProgramStart {

namespace {
// What Qt writes when the system gives a QThread no thread: its start returns as if nothing happened and the
// thread never runs (a pool's work never begins; the window system's reader never reads, the desktop bus is waited
// for without end). The words it ends with are the system's reason: "(Resource temporarily unavailable)" on
// Qt 6, ": Resource temporarily unavailable" on earlier ones.
constexpr char kCreationError[] = "QThread::start: Thread creation error";

QtMessageHandler g_before = nullptr;
std::atomic<bool> g_watching{false};
std::atomic<bool> g_telling{false};
// Set by startThreads() on its own thread while its step runs: a thread Qt could not start then is noted here,
// and told once the step has returned (Qt holds its pool's lock while it reports it).
thread_local bool t_checking = false;
thread_local bool t_refused = false;
thread_local QString t_reason;

QString reasonIn(const QString &message)
{
    QString rest = message.mid(int(std::strlen(kCreationError))).trimmed();
    if (rest.startsWith(QLatin1Char('(')) && rest.endsWith(QLatin1Char(')')))
        return rest.mid(1, rest.size() - 2);
    if (rest.startsWith(QLatin1Char(':')))
        return rest.mid(1).trimmed();
    return rest;
}

// The window system is up, and this is its thread: a box can be shown and answered (not on the offscreen and
// minimal platforms, where nobody sees it).
bool boxCanShow()
{
    if (!qApp || QThread::currentThread() != qApp->thread())
        return false;
    const QString platform = QGuiApplication::platformName();
    return !platform.isEmpty() && platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

[[noreturn]] void tell(const QString &what, const QString &reason, bool boxAllowed)
{
    // A thread refused while the failure is told (the box's own) ends the program at once: the words are out.
    if (g_telling.exchange(true))
        ProgramEnd::endAtOnce(kNoThreadStatus);
    const QString words = noThreadWords(what, reason);
    std::fprintf(stderr, "%s\n", qPrintable(QString(words).replace(QStringLiteral("\n\n"), QStringLiteral(" "))));
    std::fflush(stderr);
    if (boxAllowed && boxCanShow()) {
        // The box may need a thread of its own (Qt reaches the desktop's accessibility bus on one as the first
        // window shows), which the system would refuse as it refused this one: the allocator's thread goes first,
        // which makes room for one.
        bool off = false;
        if (mallctl)
            mallctl("background_thread", nullptr, nullptr, &off, sizeof off);
        Msg::box(words, Msg::kProgramTitle, Msg::Icon::Critical);
    }
    ProgramEnd::endAtOnce(kNoThreadStatus);
}

void watch(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_before)
        g_before(type, context, message);
    if (!g_watching.load() || !message.startsWith(QLatin1String(kCreationError)))
        return;
    if (t_checking) {
        if (!t_refused) {
            t_refused = true;
            t_reason = reasonIn(message);
        }
        return;
    }
    // Inside Qt, which may wait next for the thread it could not start: the program ends here, without a box.
    tell(QString(), reasonIn(message), false);
}
} // namespace

void watchThreads()
{
    if (!g_before)
        g_before = qInstallMessageHandler(watch);
    g_watching = true;
    if (&orch_allocator_thread_failed && orch_allocator_thread_failed)
        tell(QStringLiteral("the memory allocator"), QString(), false);
}

void startThreads(const QString &what, const std::function<void()> &starts)
{
    t_checking = true;
    t_refused = false;
    t_reason.clear();
    try {
        starts();
    } catch (const std::system_error &e) {
        t_refused = true;
        t_reason = QString::fromLocal8Bit(e.code().message().c_str());
    }
    t_checking = false;
    if (t_refused)
        tell(what, t_reason, true);
}

void ended() { g_watching = false; }

QString noThreadWords(const QString &what, const QString &reason)
{
    QString failed = QStringLiteral("Orchardine cannot start: the system gave it no new thread");
    if (!what.isEmpty())
        failed += QStringLiteral(" for ") + what;
    if (!reason.isEmpty())
        failed += QStringLiteral(" (") + reason + QLatin1Char(')');
    return failed + QStringLiteral(".\n\n"
                                   "The computer is short of memory, or this user already runs as many programs and threads "
                                   "as the system allows. Close the programs you do not need, or have this user's limits of "
                                   "memory and processes raised (ulimit -v, ulimit -u), then start Orchardine again.");
}

void noThread(const QString &what, const QString &reason) { tell(what, reason, true); }

bool prepare()
{
    if (!QtVersionCheck::allowsStart())
        return false;
    App::SetProgramColours();
    PrepareProgramFolder();
    routeControlMessages();
    KeyboardReturn::install();
    return true;
}

} // namespace ProgramStart
