#pragma once
// The rest of a report laid out on a thread of its own while its first pages are shown: the window's thread
// only reads the pages as they are published (PageLayouter's complete pages) and hears of them through
// `moved`, so it never waits on the layout.
#include "PageModel.h"

#include <QFuture>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace Reports {

class LayoutWorker {
public:
    // Lays out the rest of `layouter` as one of the program's works (ProgramWorks), reading the print `file`
    // (printFileOf) on a read-only connection of its own. `moved` is called on the worker's thread whenever more
    // pages are complete, and once when the layout has ended (finished or failed), each time after what it
    // tells can be read here: the caller hops to its own thread from there. The worker holds nothing of the
    // caller's but the layouter, which the caller leaves alone until the worker has ended (ended(), or its
    // destructor); afterwards the layouter reads through a connection of the caller's again only once the
    // caller says so (PageLayouter::readFrom): the worker's own has gone with it.
    LayoutWorker(PageLayouter &layouter, const QString &file, std::function<void()> moved);
    // Stops the layout at its next short step and waits for the work; the layout can go on later. The
    // program's end stops it the same way.
    ~LayoutWorker();
    // Asks its thread to stop before its next step, without waiting for it (the destructor waits).
    void stop() { m_stop->store(true); }
    LayoutWorker(const LayoutWorker &) = delete;
    LayoutWorker &operator=(const LayoutWorker &) = delete;

    // True once the layout has ended (finished, failed or stopped).
    bool ended() const;
    // What made the layout fail, or nullptr.
    std::exception_ptr failure() const;

    // How many workers' layouts run now, over the whole program.
    static int running();

    // Tests hold the worker's thread before each step of its layout (the step goes on when `gate` returns);
    // nullptr: no gate.
    static void setStepGate(std::function<void()> gate);

private:
    void run(const QString &file);

    PageLayouter &m_layouter;
    std::function<void()> m_moved;
    // Shared with the program's end, which may ask for a stop as the worker goes.
    const std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    mutable std::mutex m_lock;
    bool m_ended = false;             // under m_lock
    std::exception_ptr m_failure;     // under m_lock
    QFuture<void> m_work;             // last: started once the rest is set
};

} // namespace Reports
