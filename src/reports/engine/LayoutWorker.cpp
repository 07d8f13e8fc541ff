#include "LayoutWorker.h"
#include "PrintTable.h"

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace Reports {

namespace {
// How long one step of the worker's layout runs before it looks whether it is to stop: a stop (a new print,
// the viewer closing, a PDF asked for) waits at most about this long.
constexpr int kStepMs = 10;
} // namespace

LayoutWorker::LayoutWorker(PageLayouter &layouter, const QString &file, Database &back, std::function<void()> moved)
    : m_layouter(layouter), m_moved(std::move(moved)), m_thread([this, file, &back] { run(file, back); })
{
}

LayoutWorker::~LayoutWorker()
{
    m_stop = true;
    m_thread.join();
}

void LayoutWorker::run(const QString &file, Database &back)
{
#ifdef __linux__
    // Behind the window's thread when the processors are busy (a two-core office PC): the window answers
    // first, the rest of the report comes as soon as the processor is free.
    setpriority(PRIO_PROCESS, id_t(gettid()), 10);
#endif
    std::exception_ptr failure;
    try {
        // The print read on a connection of this thread; the caller's own again afterwards.
        Database reader(QStringLiteral("print-layout"));
        openPrintFile(reader, file);
        struct ReadBack {
            PageLayouter &layouter;
            Database &back;
            ~ReadBack() { layouter.readFrom(back); }
        } readBack{m_layouter, back};
        m_layouter.readFrom(reader);
        int told = m_layouter.pagesReady();
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_pages = told;
        }
        while (!m_stop && !m_layouter.finished()) {
            m_layouter.step(kStepMs);
            if (m_layouter.pagesReady() != told && !m_layouter.finished()) {
                told = m_layouter.pagesReady();
                {
                    const std::lock_guard<std::mutex> lock(m_lock);
                    m_pages = told;
                }
                m_changed.notify_all();
                m_moved();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_failure = failure;
        m_ended = true;
    }
    m_changed.notify_all();
    m_moved();
}

void LayoutWorker::waitForPage(int page)
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [&] { return m_ended || m_pages > page; });
}

bool LayoutWorker::ended() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_ended;
}

std::exception_ptr LayoutWorker::failure() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_failure;
}

} // namespace Reports
