#include "LayoutWorker.h"
#include "PrintTable.h"
#include "TestHook.h"

namespace Reports {

namespace {
// How long one step of the worker's layout runs before it looks whether it is to stop: a stop (a new print,
// the viewer closing, a PDF asked for) waits at most about this long.
constexpr int kStepMs = 10;

TestHook g_stepGate;
} // namespace

void LayoutWorker::setStepGate(std::function<void()> gate) { g_stepGate.set(std::move(gate)); }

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
    // The thread keeps the program's own priority. The window's thread never waits for it, so it needs no
    // lead; and a clerk who pages ahead waits for this thread alone, which a lowered priority would leave
    // behind every other busy program of the computer (nor may a program raise its priority again once lowered).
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
        while (!m_stop && !m_layouter.finished()) {
            g_stepGate();
            if (m_stop)
                break;
            m_layouter.step(kStepMs);
            if (m_layouter.pagesReady() != told && !m_layouter.finished()) {
                told = m_layouter.pagesReady();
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
    m_moved();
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
