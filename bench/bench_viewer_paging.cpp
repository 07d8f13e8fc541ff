// The report viewer as a clerk pages through a long report right after its first page, and closes it: the Fees
// Day Book's Summary, the full-year Fees Register (fast search off) and the Receipt Book at a large school. The
// list is filled with OK and printed (neither timed); as soon as the viewer shows page 1, Page Down is pressed
// `presses` times, one press every `everyMs` (ten quick presses; a held key's repeat), and the clock runs until
// the page asked for is shown; then the viewer is closed and the second after it is watched.
//
// A timer fires every 5 ms while the window's thread answers; at each firing the wall time and the thread's own
// processor time (CLOCK_THREAD_CPUTIME_ID) since the firing before are taken. Counters: still_ms, the longest
// wall stretch between two firings (the window not answering, a key press that returned late included);
// cpu_ms, the longest stretch of the window's own processor time between two firings; page_s, from the first
// press to the page asked for shown (-1: not within 3 minutes); close_ms and close_cpu_ms, the same two over the
// 1.5 s after the close.
//
// ORCH_BENCH_SPIN=<n> starts n threads that keep the processors busy at the program's own priority for the whole
// run (a busy office PC); the goals are then those for a busy machine.
//
// Ratios: no stretch without an answer longer than 100 ms (300 ms beside the spinner), no stretch of the window's
// own processor time longer than 50 ms, the page asked for shown within 3 minutes.
//
//   ORCH_BENCH_SCHOOL=/path/to/company/folder QT_QPA_PLATFORM=offscreen bench_viewer_paging
#include "BenchMain.h"
#include "LargeSchool.h"
#include "frmCRViewer.h"
#include "collection/frmFeesRegister.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmReceiptBook.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The window's thread's answers: the longest wall stretch and the longest stretch of its own processor time
// between two firings of a 5 ms timer (or a blocking call's end, noteEnd).
class Answers {
public:
    Answers()
    {
        restart();
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { noteEnd(); });
        m_tick.start();
    }
    void restart()
    {
        m_clock.start();
        m_lastWall = 0;
        m_lastCpu = threadCpuMs();
        m_wall = m_cpu = 0;
    }
    void noteEnd()
    {
        const double wall = double(m_clock.nsecsElapsed()) / 1e6, cpu = threadCpuMs();
        m_wall = std::max(m_wall, wall - m_lastWall);
        m_cpu = std::max(m_cpu, cpu - m_lastCpu);
        m_lastWall = wall;
        m_lastCpu = cpu;
    }
    // Lets the window's thread answer while `goOn` says so.
    void answerWhile(const std::function<bool()> &goOn)
    {
        while (goOn()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
            noteEnd();
        }
    }
    double elapsedMs() const { return double(m_clock.nsecsElapsed()) / 1e6; }
    double wallMs() const { return m_wall; }
    double cpuMs() const { return m_cpu; }

private:
    QTimer m_tick;
    QElapsedTimer m_clock;
    double m_lastWall = 0, m_lastCpu = 0, m_wall = 0, m_cpu = 0;
};

struct Spinner {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    explicit Spinner(int n)
    {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!stop.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    ~Spinner()
    {
        stop = true;
        for (std::thread &t : threads)
            t.join();
    }
};

int spinning() { return qEnvironmentVariableIntValue("ORCH_BENCH_SPIN"); }

void measure(benchmark::State &state, QWidget *window, const char *untick, const char *print, int presses, int everyMs)
{
    const LargeSchool::Year &s = LargeSchool::openYear();
    window->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(s.from);
    window->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(s.to);
    if (untick)
        window->findChild<QCheckBox *>(QString::fromLatin1(untick))->setChecked(false);
    window->show();
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    double stillMs = -1, cpuMs = -1, pageS = -1, closeMs = -1, closeCpuMs = -1;
    int pages = 0;
    for (auto _ : state) {
        QTest::mouseClick(window->findChild<QWidget *>(QString::fromLatin1(print)), Qt::LeftButton);
        QPointer<frmCRViewer> v = frmCRViewer::instance();
        if (!v) {
            state.SkipWithError("no viewer came after the press");
            return;
        }
        QWidget *view = v->findChild<QWidget *>(QStringLiteral("CRViewer1"));
        Answers answers;
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(view, Qt::Key_PageDown);
            answers.noteEnd();
            const double next = answers.elapsedMs() + everyMs;
            answers.answerWhile([&] { return answers.elapsedMs() < next; });
        }
        answers.answerWhile([&] { return v && v->currentPage() < presses && !v->layoutFinished() && answers.elapsedMs() < 180000; });
        answers.answerWhile([&] { return v && v->currentPage() < std::min(presses, v->pageCount() - 1) && answers.elapsedMs() < 180000; });
        if (v && v->currentPage() == std::min(presses, v->pageCount() - 1))
            pageS = answers.elapsedMs() / 1000;
        stillMs = answers.wallMs();
        cpuMs = answers.cpuMs();
        pages = v ? v->pageCount() : 0;
        answers.restart();
        v->close();
        answers.noteEnd();
        answers.answerWhile([&] { return answers.elapsedMs() < 1500; });
        closeMs = answers.wallMs();
        closeCpuMs = answers.cpuMs();
        state.PauseTiming();
        delete frmCRViewer::instance();
        state.ResumeTiming();
    }
    state.counters["still_ms"] = stillMs;
    state.counters["cpu_ms"] = cpuMs;
    state.counters["page_s"] = pageS;
    state.counters["pages_then"] = pages;
    state.counters["close_ms"] = closeMs;
    state.counters["close_cpu_ms"] = closeCpuMs;
}

void BM_DayBookSummary_PageDown10(benchmark::State &state)
{
    frmFeesDayBook w;
    measure(state, &w, "chkStudentDetails", "cmdSummary", 10, 60);
}
BENCHMARK(BM_DayBookSummary_PageDown10)->Unit(benchmark::kSecond)->Iterations(1);

void BM_FeesRegister_PageDownHeld(benchmark::State &state)
{
    frmFeesRegister w;
    measure(state, &w, "chkEnableFastSearch", "cmdPrint", 40, 33);
}
BENCHMARK(BM_FeesRegister_PageDownHeld)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ReceiptBook_PageDown10(benchmark::State &state)
{
    frmReceiptBook w;
    measure(state, &w, nullptr, "cmdPrint", 10, 60);
}
BENCHMARK(BM_ReceiptBook_PageDown10)->Unit(benchmark::kSecond)->Iterations(1);

int goals()
{
    const double answerMs = spinning() > 0 ? 300 : 100;
    for (const char *name : {"BM_DayBookSummary_PageDown10", "BM_FeesRegister_PageDownHeld", "BM_ReceiptBook_PageDown10"}) {
        if (!Bench::results().find(name))
            continue;
        const std::string n(name + 3);
        const auto counter = [name](const char *key) { return Bench::results().counter(name, key); };
        Bench::printRatio(n + ": longest not answering while paging / " + std::to_string(int(answerMs)) + " ms", counter("still_ms"),
                          answerMs, "ms", Bench::atMost(1));
        Bench::printRatio(n + ": longest stretch of the window's processor time while paging / 50 ms", counter("cpu_ms"), 50, "ms",
                          Bench::atMost(1));
        Bench::printRatio(n + ": longest not answering after the close / " + std::to_string(int(answerMs)) + " ms", counter("close_ms"),
                          answerMs, "ms", Bench::atMost(1));
        Bench::printRatio(n + ": longest stretch of the window's processor time after the close / 50 ms", counter("close_cpu_ms"), 50,
                          "ms", Bench::atMost(1));
        const double page = counter("page_s");
        Bench::printRatio(n + ": the page asked for shown / 180 s", page < 0 ? -1 : page * 1000, 180000, "ms", Bench::atMost(1));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::unique_ptr<Spinner> spinner;
    Bench::Steps steps;
    steps.before = [&] {
        LargeSchool::openYear();
        if (spinning() > 0)
            spinner = std::make_unique<Spinner>(spinning());
    };
    steps.after = goals;
    return Bench::run(argc, argv, Bench::Windows::Yes, steps);
}
