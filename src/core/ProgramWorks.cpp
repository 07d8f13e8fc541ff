#include "ProgramWorks.h"
#include "AppState.h"

#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ProgramWorks {

namespace {
// A pool of at most `threads` threads, never destroyed: a work may outlive the program's statics after a quick
// exit. Its idle threads go after a while.
QThreadPool *newPool(int threads)
{
    auto *p = new QThreadPool;
    p->setMaxThreadCount(threads);
    return p;
}

// The works' own pool: a work that waits long (on the print service, say) never holds another back, so the
// pool is as large as need be.
QThreadPool &pool()
{
    static QThreadPool *const works = newPool(1024);
    return *works;
}

// The pool of the works that only let memory go, which the end does not wait for. One thread is enough: they
// free one after the other what the window's thread let go of.
QThreadPool &lettingGo()
{
    static QThreadPool *const works = newPool(1);
    return *works;
}

int msLeft(QDeadlineTimer deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : int(std::min<qint64>(left, std::numeric_limits<int>::max()));
}

// The stops of the works still running, by work.
struct Stops {
    std::mutex lock;
    quint64 last = 0;                                  // under lock
    std::map<quint64, std::function<void()>> byWork;   // under lock
};
Stops &stops()
{
    static Stops *const s = new Stops;
    return *s;
}
} // namespace

QFuture<void> start(std::function<void()> work, std::function<void()> stop)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    quint64 id = 0;
    if (stop) {
        Stops &s = stops();
        const std::lock_guard<std::mutex> hold(s.lock);
        id = ++s.last;
        s.byWork.emplace(id, std::move(stop));
    }
    pool().start([promise, id, work = std::move(work)]() mutable {
        try {
            work();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        work = nullptr;   // what it captured goes here, on its own thread, before it is seen to have ended
        if (id) {
            Stops &s = stops();
            const std::lock_guard<std::mutex> hold(s.lock);
            s.byWork.erase(id);
        }
        promise->finish();
    });
    return future;
}

void letGo(std::function<void()> work)
{
    lettingGo().start([work = std::move(work)]() mutable {
        try {
            work();
        } catch (...) {
        }
        work = nullptr;   // what it captured goes here
        // And the memory it held goes back to the system, by the program's one giver.
        App::giveMemoryBackElsewhere();
    });
}

void stopAll()
{
    std::vector<std::function<void()>> asked;
    {
        Stops &s = stops();
        const std::lock_guard<std::mutex> hold(s.lock);
        for (const auto &[id, stop] : s.byWork)
            asked.push_back(stop);
    }
    // Outside the lock: a stop may reach into the work (its own locks), and a work ending takes this lock.
    for (const std::function<void()> &stop : asked)
        stop();
}

bool waitForAll(QDeadlineTimer deadline)
{
    // A work may let go of something as it ends: the works first, then what they let go of.
    return pool().waitForDone(msLeft(deadline)) && lettingGo().waitForDone(msLeft(deadline));
}

bool waitForAllThatHold(QDeadlineTimer deadline) { return pool().waitForDone(msLeft(deadline)); }

int running() { return pool().activeThreadCount() + lettingGo().activeThreadCount(); }

} // namespace ProgramWorks
