// Every report print and every spreadsheet export of a school year at a large school, each in a fresh copy
// of this program (a child process), so that the peak memory measured is that one step's own.
//
// The child opens the school and makes its step as the program does: a report's list is asked as its
// window asks it and handed to the print (ShowCompiledReport), the viewer shows page 1, then writes the
// PDF (every page laid out) and closes, the list still held as its window holds it; an export's list is
// asked and its workbook laid out and written by the window's export (exportAndOpen). The child then reports
// its peak (VmHWM of /proc/self/status), its memory once the school was open (VmRSS, before) and once the
// viewer had closed and the list was let go as the window closing lets it go (after), the seconds to page 1
// and the pages.
//
// Goals of every step: a peak of at most 1 GiB, and at most 100 MB more memory held after than before. Each
// is printed as a ratio line ("met" / "NOT MET"), then a table of every step; the program exits with 1 when
// a goal is not met or a step failed.
//
// Counters (per step): peak_mb, before_mb, after_mb (MiB; after, the memory freed is handed back to the
// system as the program does when the report's window closes), page1_s (from asking the list to page 1 shown;
// reports only), lines_s (asking the list and making the print lines), seconds (the whole step), pages
// (reports only), rows (of the list).
//
//   QT_QPA_PLATFORM=offscreen bench_report_peaks           (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_report_peaks   (that school, only read)
//   bench_report_peaks --child STEP SCHOOL_FILE           (one step, as the benchmark runs it)
#include "BenchMain.h"
#include "LargeSchool.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "Messages.h"
#include "ProgramWorks.h"
#include "ReportHandOff.h"
#include "SchoolYearSteps.h"
#include "frmCRViewer.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr double kPeakGoalMb = 1024;   // 1 GiB
constexpr double kKeptGoalMb = 100e6 / (1 << 20);   // 100 MB held after the step beyond what was held before it, in MiB

double seconds(const QElapsedTimer &clock) { return double(clock.nsecsElapsed()) / 1e9; }

// A report shown in the program's viewer: page 1 painted, then the PDF written and the viewer closed.
class InViewer : public SchoolYear::Printer {
public:
    InViewer(const QElapsedTimer &clock, const QString &pdf) : m_clock(clock), m_pdf(pdf) {}

    qint64 print(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading) override
    {
        linesSeconds = seconds(m_clock);
        if (!ShowCompiledReport(kind, lines, title, heading))
            throw std::runtime_error("the report had no lines to print");
        m_viewer = frmCRViewer::instance();
        if (!m_viewer)
            throw std::runtime_error("no viewer opened");
        m_viewer->repaint();   // page 1 on the screen
        page1Seconds = seconds(m_clock);
        return lines.size();
    }

    void shown() override
    {
        if (!m_viewer)
            throw std::runtime_error("no report to show");
        m_viewer->writePdf(m_pdf);   // every page laid out, then written
        pages = m_viewer->pageCount();
        m_viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        if (frmCRViewer::instance())
            throw std::runtime_error("the viewer did not close");
        if (QFileInfo(m_pdf).size() <= 0)
            throw std::runtime_error("no PDF written");
    }

    double linesSeconds = -1, page1Seconds = -1;
    int pages = -1;

private:
    const QElapsedTimer &m_clock;
    QString m_pdf;
    frmCRViewer *m_viewer = nullptr;
};

const SchoolYear::Step *findStep(const QVector<SchoolYear::Step> &steps, const QString &key)
{
    for (const SchoolYear::Step &s : steps)
        if (key == QLatin1String(s.key))
            return &s;
    return nullptr;
}

// The child: makes step `key` on the school whose database is `file`; writes "name value" lines.
int stepChild(const QString &key, const QString &file)
{
    const QVector<SchoolYear::Step> steps = SchoolYear::steps();
    const SchoolYear::Step *step = findStep(steps, key);
    if (!step) {
        std::fprintf(stderr, "no step named %s\n", qPrintable(key));
        return 2;
    }
    QTemporaryDir program;
    App::setProgramFolder(program.path());
    SpreadsheetExport::setFolder(program.path());
    SpreadsheetExport::setOpener([](const QString &) { return true; });
    frmCRViewer::setProgressTiming(1 << 30, 1 << 30);   // no progress box: nobody here presses it
    Msg::ScriptGuard boxes;                               // a box would wait for a click: each is recorded
    double before = -1, page1 = -1, linesSeconds = -1, wholeStep = -1;
    int pages = -1;
    qint64 rows = -1;
    try {
        App::CurrentCompanyFolder = QFileInfo(file).absolutePath();
        App::CompanyDatabase().open(file);
        SchoolYear::Context context(App::CompanyDatabase());
        before = LargeSchool::statusMb("VmRSS");
        QElapsedTimer clock;
        clock.start();
        if (step->report) {
            InViewer viewer(clock, QDir(program.path()).filePath(QStringLiteral("report.pdf")));
            rows = step->report(context, viewer);
            page1 = viewer.page1Seconds;
            linesSeconds = viewer.linesSeconds;
            pages = viewer.pages;
        } else {
            rows = step->workbook(context, [](const SpreadsheetExport::SheetMaker &make, const QString &what) {
                const QString written = SpreadsheetExport::exportAndOpen(make, what);
                if (written.isEmpty() || QFileInfo(written).size() <= 0)
                    throw std::runtime_error("no workbook written");
            });
        }
        wholeStep = seconds(clock);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s: error %d: %s\n", step->key, e.number(), qPrintable(e.text()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", step->key, e.what());
        return 1;
    }
    // The viewer is closed and the step's list let go (the context with it), as when the report's window
    // closes; the program then hands the memory freed back to the system. The letting go runs among the
    // program's works: it is waited for, as the program's end waits for its works, before the memory is read
    // and before the child ends (a work still running as the process ends would meet the toolkit gone). So
    // is the giving back it asked for, which the program's giver makes on its own thread (memory it is
    // handing back just then would still count as held here); then what is left is handed back.
    ProgramWorks::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever));
    App::waitForMemoryGivenBack();
    App::giveMemoryBack();
    const double after = LargeSchool::statusMb("VmRSS");
    App::CompanyDatabase().close();
    for (const Msg::Box &b : boxes.shown())
        std::fprintf(stderr, "%s: a box was shown: %s\n", step->key, qPrintable(b.text));
    if (!boxes.shown().isEmpty())
        return 1;
    std::printf("peak_mb %.1f\nbefore_mb %.1f\nafter_mb %.1f\npage1_s %.3f\nlines_s %.3f\nseconds %.3f\npages %d\nrows %lld\n",
                LargeSchool::statusMb("VmHWM"), before, after, page1, linesSeconds, wholeStep, pages, static_cast<long long>(rows));
    return 0;
}

// What one child said, by step.
struct Measured {
    QString name;
    bool report = false;
    bool ran = false;
    QString failure;
    std::map<std::string, double> figures;
    double get(const char *key) const
    {
        const auto it = figures.find(key);
        return it == figures.end() ? -1 : it->second;
    }
};
std::vector<Measured> &measured()
{
    static std::vector<Measured> m;
    return m;
}

void BM_Step(benchmark::State &state, size_t index, const SchoolYear::Step *step)
{
    const QString file = LargeSchool::file();
    Measured &m = measured()[index];
    for (auto _ : state) {
        const QFileInfo was(file);
        const qint64 size = was.size();
        const QDateTime modified = was.lastModified();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::fromLatin1(step->key), file});
        child.waitForFinished(-1);
        state.PauseTiming();
        m.ran = true;
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            m.failure = QStringLiteral("the child failed");
            state.SkipWithError("the child failed (its messages are above)");
            break;
        }
        for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2) {
                state.counters[parts[0].toStdString()] = parts[1].toDouble();
                m.figures[parts[0].toStdString()] = parts[1].toDouble();
            }
        }
        // A print keeps its rows apart from the school's file: the file is as it was.
        const QFileInfo now(file);
        if (now.size() != size || now.lastModified() != modified) {
            m.failure = QStringLiteral("the school's file was changed");
            state.SkipWithError("the step changed the school's file");
            break;
        }
        state.ResumeTiming();
    }
}

// The ratio lines of the goals, then the table of every step; 1 when a goal is not met or a step failed.
int summary()
{
    bool allMet = true;
    for (const Measured &m : measured()) {
        if (!m.ran || !m.failure.isEmpty())
            continue;
        const double kept = m.get("after_mb") - m.get("before_mb");
        allMet &= Bench::printRatio(m.name.toStdString() + ": peak / 1 GiB", m.get("peak_mb"), kPeakGoalMb, "MiB", Bench::atMost(1));
        allMet &= Bench::printRatio(m.name.toStdString() + ": kept after the step (after - before) / 100 MB", std::max(0.0, kept),
                                    kKeptGoalMb, "MiB", Bench::atMost(1));
    }
    std::printf("\nEvery report and export on its own (%s); memory in MiB; goals: peak <= %.0f, kept (after - before) <= %.0f\n",
                qPrintable(QDir::toNativeSeparators(LargeSchool::file())), kPeakGoalMb, kKeptGoalMb);
    std::printf("%-38s %8s %8s %8s %8s %9s %8s %7s %9s  %s\n", "step", "peak", "before", "after", "kept", "page 1 s",
                "step s", "pages", "rows", "goals");
    bool failed = false;
    for (const Measured &m : measured()) {
        if (!m.ran)
            continue;
        if (!m.failure.isEmpty()) {
            failed = true;
            std::printf("%-38s FAILED: %s\n", qPrintable(m.name), qPrintable(m.failure));
            continue;
        }
        const double kept = m.get("after_mb") - m.get("before_mb");
        const bool met = m.get("peak_mb") <= kPeakGoalMb && kept <= kKeptGoalMb;
        const QString page1 = m.report ? QString::number(m.get("page1_s"), 'f', 2) : QStringLiteral("-");
        const QString pages = m.report ? QString::number(qint64(m.get("pages"))) : QStringLiteral("-");
        std::printf("%-38s %8.1f %8.1f %8.1f %8.1f %9s %8.2f %7s %9lld  %s\n", qPrintable(m.name), m.get("peak_mb"),
                    m.get("before_mb"), m.get("after_mb"), kept, qPrintable(page1), m.get("seconds"), qPrintable(pages),
                    static_cast<long long>(m.get("rows")), met ? "met" : "NOT MET");
    }
    std::fflush(stdout);
    return allMet && !failed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return stepChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    static const QVector<SchoolYear::Step> steps = SchoolYear::steps();
    measured().resize(size_t(steps.size()));
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const SchoolYear::Step &s = steps[i];
        measured()[size_t(i)].name = s.name;
        measured()[size_t(i)].report = bool(s.report);
        benchmark::RegisterBenchmark((std::string("BM_Step/") + s.key).c_str(), BM_Step, size_t(i), &s)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseRealTime();
    }
    return Bench::run(argc, argv, Bench::Windows::No, {[] { LargeSchool::file(); }, nullptr, summary});
}
