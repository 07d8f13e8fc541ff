// What the window's thread does between two looks at its input, measured so that a busy machine can neither
// hide nor fake it. The thread looks at its input each time its event loop is ready to sleep: the poll of the
// loop that may block (a poll that returns at once, as a busy processEvents() makes it, looks but does not
// sleep). Between two such polls lies a stretch in which the window answers nothing, and of each stretch the
// probe reads three clocks of the thread at both ends:
//   - its wall time;
//   - its own processor time (CLOCK_THREAD_CPUTIME_ID): work the thread did, which a busy machine only spreads
//     out, never makes larger or smaller;
//   - the time it spent runnable but not running (the second field of /proc/self/task/<tid>/schedstat, the
//     run-queue delay): what a busy machine adds.
// What is left of the wall time, wall - processor - run queue, is the time the thread slept inside the stretch
// without being ready to answer: waiting for a lock, a join, a condition, a disk. That is the probe's wait.
//
// The figures, the longest of each over the stretches seen since the probe was made (or restarted):
//   cpuMs()   the longest stretch of the thread's own processor time;
//   waitMs()  the longest time the thread slept inside one stretch (its waits on other threads);
//   busyMs()  the longest stretch by the wall clock.
// Each is -1 when the probe cannot see the thread (an event loop without the hook below, no schedstat file).
//
// Qt's event dispatcher offers the signals awake() and aboutToBlock(), but the one this platform uses (GLib's
// main loop) emits aboutToBlock() before it waits and dispatches, and awake() after both: the work lies between
// aboutToBlock() and awake(), together with the sleep. The probe therefore watches the poll itself, through
// the poll function of GLib's default main context, which the window's thread iterates.
#pragma once

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Bench {

// The three clocks of one thread at one moment, in ns.
struct ThreadClocks {
    qint64 wall = 0, cpu = 0, queued = 0;
};

class WindowProbe {
public:
    // Made on the window's thread: the stretches are counted from now on.
    WindowProbe()
    {
        m_previous = active();
        const QCoreApplication *app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread() || !hooked())
            return;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", int(gettid()));
        m_sched = ::open(path, O_RDONLY | O_CLOEXEC);
        if (m_sched < 0)
            return;
        m_start = read();
        m_stretch = m_start;
        active() = this;
    }
    ~WindowProbe()
    {
        if (active() == this)
            active() = m_previous;
        if (m_sched >= 0)
            ::close(m_sched);
    }
    WindowProbe(const WindowProbe &) = delete;
    WindowProbe &operator=(const WindowProbe &) = delete;

    bool works() const { return m_sched >= 0 && active() == this; }

    // Forgets the figures so far: counted from now on.
    void restart()
    {
        m_cpu = m_wait = m_busy = 0;
        m_cpuAt = m_waitAt = 0;
        m_start = read();
        m_stretch = m_start;
    }
    // The stretch under way ends here, as if the thread went to sleep now (a blocking call of the benchmark
    // returned: what follows is the benchmark's own).
    void noteEnd()
    {
        if (!works())
            return;
        const ThreadClocks now = read();
        end(now);
        m_stretch = now;
    }

    double cpuMs() const { return works() ? m_cpu / 1e6 : -1; }
    double waitMs() const { return works() ? m_wait / 1e6 : -1; }
    double busyMs() const { return works() ? m_busy / 1e6 : -1; }
    // When the longest stretch of processor time and the longest wait ended, in ms from the start.
    double cpuAtMs() const { return m_cpuAt / 1e6; }
    double waitAtMs() const { return m_waitAt / 1e6; }

private:
    // GLib's poll function and its file descriptor record, as GLib declares them on Unix.
    struct PollFd {
        int fd;
        unsigned short events, revents;
    };
    using PollFunc = int (*)(PollFd *fds, unsigned n, int timeout);

    static WindowProbe *&active()
    {
        static WindowProbe *probe = nullptr;
        return probe;
    }
    static PollFunc &original()
    {
        static PollFunc f = nullptr;
        return f;
    }

    // Puts the probe's poll in place of the main context's, once; false when the window's thread does not run
    // GLib's main loop (QT_NO_GLIB set, say).
    static bool hooked()
    {
        static const bool done = [] {
            const QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
            if (!d || !std::strstr(d->metaObject()->className(), "Glib"))
                return false;
            using Context = void;
            auto defaultContext = reinterpret_cast<Context *(*)()>(dlsym(RTLD_DEFAULT, "g_main_context_default"));
            auto getPoll = reinterpret_cast<PollFunc (*)(Context *)>(dlsym(RTLD_DEFAULT, "g_main_context_get_poll_func"));
            auto setPoll = reinterpret_cast<void (*)(Context *, PollFunc)>(dlsym(RTLD_DEFAULT, "g_main_context_set_poll_func"));
            if (!defaultContext || !getPoll || !setPoll)
                return false;
            Context *context = defaultContext();
            original() = getPoll(context);
            if (!original())
                return false;
            setPoll(context, &poll);
            return true;
        }();
        return done;
    }

    static int poll(PollFd *fds, unsigned n, int timeout)
    {
        WindowProbe *probe = timeout != 0 ? active() : nullptr;
        if (probe)
            probe->end(probe->read());
        const int r = original()(fds, n, timeout);
        if (probe && active() == probe)
            probe->m_stretch = probe->read();
        return r;
    }

    ThreadClocks read() const
    {
        ThreadClocks c;
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        c.wall = qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        c.cpu = qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
        // "<run time> <run-queue delay> <time slices>", in ns.
        char line[128];
        const ssize_t got = m_sched >= 0 ? pread(m_sched, line, sizeof line - 1, 0) : -1;
        if (got > 0) {
            line[got] = 0;
            char *rest = nullptr;
            std::strtoll(line, &rest, 10);
            c.queued = std::strtoll(rest, nullptr, 10);
        }
        return c;
    }

    // The stretch begun at m_stretch ends at `now`.
    void end(const ThreadClocks &now)
    {
        const qint64 wall = now.wall - m_stretch.wall, cpu = now.cpu - m_stretch.cpu;
        const qint64 wait = wall - cpu - (now.queued - m_stretch.queued);
        const qint64 at = now.wall - m_start.wall;
        if (cpu > m_cpu) {
            m_cpu = cpu;
            m_cpuAt = at;
        }
        if (wait > m_wait) {
            m_wait = wait;
            m_waitAt = at;
        }
        m_busy = std::max(m_busy, wall);
    }

    WindowProbe *m_previous = nullptr;
    int m_sched = -1;
    ThreadClocks m_start, m_stretch;
    qint64 m_cpu = 0, m_wait = 0, m_busy = 0, m_cpuAt = 0, m_waitAt = 0;
};

} // namespace Bench
