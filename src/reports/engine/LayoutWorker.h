#pragma once
// The rest of a report laid out on a thread of its own while its first pages are shown: the window's thread
// only reads the pages as they are published (PageLayouter's complete pages) and hears of them through
// `moved`, so it never waits on the layout.
#include "PageModel.h"

#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class Database;

namespace Reports {

class LayoutWorker {
public:
    // Lays out the rest of `layouter` on a thread of its own, reading the print `file` (printFileOf) on a
    // read-only connection of that thread; afterwards the layouter reads through `back` again (the caller's
    // connection to the same print). `moved` is called on the worker's thread whenever more pages are
    // complete, and once when the layout has ended (finished or failed), each time after what it tells can be
    // read here: the caller hops to its own thread from there. The caller leaves the layouter alone until the
    // worker has gone (its destructor).
    LayoutWorker(PageLayouter &layouter, const QString &file, Database &back, std::function<void()> moved);
    // Stops the layout at its next short step and waits for the thread; the layout can go on later.
    ~LayoutWorker();
    LayoutWorker(const LayoutWorker &) = delete;
    LayoutWorker &operator=(const LayoutWorker &) = delete;

    // True once the layout has ended (finished, failed or stopped).
    bool ended() const;
    // What made the layout fail, or nullptr.
    std::exception_ptr failure() const;

    // Tests hold the worker's thread before each step of its layout (the step goes on when `gate` returns);
    // nullptr: no gate.
    static void setStepGate(std::function<void()> gate);

private:
    void run(const QString &file, Database &back);

    PageLayouter &m_layouter;
    std::function<void()> m_moved;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_lock;
    bool m_ended = false;             // under m_lock
    std::exception_ptr m_failure;     // under m_lock
    std::thread m_thread;             // last: started once the rest is set
};

} // namespace Reports
