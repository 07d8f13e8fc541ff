// The wait between the print of the fees day book's summary and its first page in the viewer, on the demo
// school of 5,000 students (the whole fee year's receipts): the print table filled, the rows read, the
// cross table gathered and its first page laid out, a progress bar showing meanwhile.
//
// The program answers (and the progress bar moves) only when the bar is set; a timer that fires whenever
// the program answers tells how long it went without: counter longest_still_ms is the longest such
// stretch in wall time, longest_still_cpu_ms in this program's processor time (the machine may be shared),
// counter rows the print lines, counter pages_ready the pages laid out when the viewer opened.
// The bar shows itself after half a second, so the first stretch is at least that long.
//
//   QT_QPA_PLATFORM=offscreen bench_report_progress [--benchmark_filter=...]
#include "BenchMain.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "ReportHandOff.h"
#include "frmCRViewer.h"
#include "registers/DayBook.h"
#include "registers/RegisterPrints.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>

namespace {

struct School {
    QTemporaryDir dir;
    Reports::PrintLines lines;
    QString title;
    School()
    {
        const QString file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), 5000, 1).file;
        App::setProgramFolder(dir.path());
        App::CurrentCompanyFolder = QFileInfo(file).absolutePath();
        App::CompanyDatabase().open(file);
        Database &db = App::CompanyDatabase();
        const QDate from = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
        const QDate to = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
        const Registers::DayBook book = Registers::queryDayBook(db, {from, to, {}, {}, {}, {}, {}}, Registers::DayBookLayout::Plain);
        lines = Registers::crossTableLines(book.list, 1);
        title = Registers::dayBookSummaryTitle(from, to);
    }
};

School &school()
{
    static School s;
    return s;
}

void BM_DayBookSummaryToFirstPage(benchmark::State &state)
{
    School &s = school();
    double longest = 0, longestCpu = 0;
    int pages = 0;
    auto cpuMs = [] { return double(std::clock()) * 1000.0 / CLOCKS_PER_SEC; };
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = 0, still = 0;
        double lastCpu = cpuMs(), stillCpu = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            still = std::max(still, now - last);
            last = now;
            stillCpu = std::max(stillCpu, cpuMs() - lastCpu);
            lastCpu = cpuMs();
        });
        tick.start();
        clock.start();
        ShowCompiledReport(rptFeesSummary, s.lines, s.title, Reports::Heading::None, Reports::WhenEmpty::ShowEmptyReport);
        still = std::max(still, clock.elapsed() - last);
        stillCpu = std::max(stillCpu, cpuMs() - lastCpu);
        longest = std::max(longest, double(still));
        longestCpu = std::max(longestCpu, stillCpu);
        state.PauseTiming();
        if (frmCRViewer *v = frmCRViewer::instance()) {
            pages = v->pageCount();
            delete v;
        }
        state.ResumeTiming();
    }
    state.counters["longest_still_ms"] = longest;
    state.counters["longest_still_cpu_ms"] = longestCpu;
    state.counters["rows"] = double(s.lines.size());
    state.counters["pages_ready"] = pages;
}
BENCHMARK(BM_DayBookSummaryToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes, {[] { school(); }, nullptr, {}});
}
