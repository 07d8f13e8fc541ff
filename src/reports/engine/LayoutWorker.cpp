#include "LayoutWorker.h"
#include "PrintTable.h"
#include "ProgramWorks.h"
#include "TestHook.h"

namespace Reports {

namespace {
// How long one step of the worker's layout runs before it looks whether it is to stop: a stop (a new print,
// the viewer closing, a PDF asked for, the program's end) waits at most about this long.
constexpr int kStepMs = 10;

TestHook g_stepGate;
std::atomic<int> g_running{0};
} // namespace

void LayoutWorker::setStepGate(std::function<void()> gate) { g_stepGate.set(std::move(gate)); }

int LayoutWorker::running() { return g_running.load(); }

LayoutWorker::LayoutWorker(PageLayouter &layouter, const QString &file, std::function<void()> moved)
    : m_layouter(layouter), m_moved(std::move(moved))
{
    ++g_running;
    m_work = ProgramWorks::start([this, file] { run(file); }, [stop = m_stop] { stop->store(true); });
}

LayoutWorker::~LayoutWorker()
{
    m_stop->store(true);
    m_work.waitForFinished();
}

void LayoutWorker::run(const QString &file)
{
    // The thread keeps the program's own priority. The window's thread never waits for it, so it needs no
    // lead; and a clerk who pages ahead waits for this thread alone, which a lowered priority would leave
    // behind every other busy program of the computer (nor may a program raise its priority again once lowered).
    std::exception_ptr failure;
    try {
        // The print read on a connection of this thread, which goes with it.
        Database reader(QStringLiteral("print-layout"));
        openPrintFile(reader, file);
        m_layouter.readFrom(reader);
        int told = m_layouter.pagesReady();
        while (!m_stop->load() && !m_layouter.finished()) {
            g_stepGate();
            if (m_stop->load())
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
    --g_running;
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
