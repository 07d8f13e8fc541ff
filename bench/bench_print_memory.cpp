// A print at a large school: the program's peak memory, the wait for page 1, the memory left once the
// viewer closes, and what the print leaves in the school's file and its backup.
//
// Each report is printed by a fresh copy of this program (a child process), so that its peak (VmHWM of
// /proc/self/status) is the print's own: the day-book summary of the whole fee year (a cross table of every
// receipt by every fee head), the full-year fees register and the full-year receipt book. The child opens the school, asks the list
// as the window does, hands the print lines to the viewer (page 1 shown), lays out every page, writes the
// PDF, closes the viewer and reports. The parent then measures the school's file and packs a backup of it.
//
// The stopped prints: the child prints the day-book summary (its viewer stays open), then starts it three times
// more and stops each with Escape half-way through adding up its table, as a clerk who changed their mind would;
// counters first_mb (VmRSS with the first viewer open), after_stops_mb (after the three stops, the viewer still
// open), closed_mb (once the viewer has closed) and stops (the prints stopped).
//
// Counters (per report; every "_mb" in MiB): peak_mb (VmHWM), before_mb / after_mb (VmRSS once the school is open, and once
// the viewer has closed), page1_s (from asking the list to page 1 shown), page1_cpu_s (the processor time of
// every thread meanwhile) and page1_faults (the pages of memory first touched meanwhile, each a trip into the
// system: on a virtual machine they can be most of the wait), pages, file_mb_before /
// file_mb_after (the school's database), backup_mb_before / backup_mb_after (a backup packed before and
// after the print).
//
// The run's own baseline of page 1 (the "_bare" runs): the same print's steps in a child without the viewer:
// the list asked as the window asks it, the print's lines made, written into a print file of their own and the
// first page laid out. Ratios: the peak at most 700 MB; page 1 at most 1.25 times its baseline; the school's
// file no larger after the print. What the print made is compared with its baseline's (the baseline's child lays
// out the rest once its figures are taken): the pages and what page 1, the last page (its totals) and every page
// say, and the pages of the PDF written; a difference fails the run (a FAILED line, exit code 1).
//
//   QT_QPA_PLATFORM=offscreen bench_print_memory            (makes a demo school of 20,000 students)
//   ORCH_BENCH_SCHOOL=/path/to/company/folder bench_print_memory   (a copy of that school instead)
#include "BenchMain.h"
#include "PrintOutput.h"
#include "LargeSchool.h"
#include "AppState.h"
#include "BackupRestore.h"
#include "DemoSchool.h"
#include "PrintTable.h"
#include "ProgramWorks.h"
#include "Report.h"
#include "ReportHandOff.h"
#include "clsHuffman.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesRegister.h"
#include "frmCRViewer.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstring>
#include <map>
#include <optional>
#include <sys/resource.h>

namespace {

// The processor time of the whole process (every thread, user and system) and its minor page faults so far.
struct Usage {
    double cpuS;
    long long faults;
};
Usage usage()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_minflt};
}

double fileMb(const QString &file) { return double(QFileInfo(file).size()) / (1024.0 * 1024.0); }

// The child: prints `report` ("daybook", "register" or "receipts", "-bare" for the baseline) from the school whose database is `file`; writes "name value" lines.
// The school of a child opened as the program opens it, with a program folder of its own, and the fee year
// of its receipts.
struct ChildSchool {
    QTemporaryDir program;
    QDate from, to;
    explicit ChildSchool(const QString &file)
    {
        App::setProgramFolder(program.path());
        App::CurrentCompanyFolder = QFileInfo(file).absolutePath();
        App::CompanyDatabase().open(file);
        from = dateFrom(App::CompanyDatabase().scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
        to = dateFrom(App::CompanyDatabase().scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
    }
};

// What each printing child's print said, by its report ("daybook", "daybook-bare", …).
std::map<std::string, Bench::PrintOutput> g_prints;

// The counters a child wrote ("name value" lines) into `state`, and what the print of `report` said.
void takeCounters(benchmark::State &state, QProcess &child, const std::string &report = {})
{
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            state.counters[parts[0].toStdString()] = parts[1].toDouble();
        else if (const auto made = Bench::PrintOutput::fromLine(line))
            g_prints[report] = *made;
    }
}

int printChild(const QString &report, const QString &file)
{
    const ChildSchool school(file);
    Database &db = App::CompanyDatabase();
    frmCRViewer::setProgressTiming(1 << 30, 1 << 30);   // no progress box: nothing here presses it
    const double before = LargeSchool::statusMb("VmRSS");
    const QDate from = school.from, to = school.to;
    const Usage start = usage();
    QElapsedTimer clock;
    clock.start();
    const bool bareSteps = report.endsWith(QLatin1String("-bare"));
    // Without the viewer: the lines written into a print file of their own and the first page laid out here.
    std::unique_ptr<Reports::PrintFile> print;
    std::unique_ptr<Reports::PageLayouter> layout;
    const auto bare = [&](ReportKind kind, const QString &title, Reports::Heading heading, Reports::PrintLines lines) {
        print = std::make_unique<Reports::PrintFile>();
        print->write(lines, Reports::printTableExtras(db, title, heading));
        lines = Reports::PrintLines();
        layout = Reports::printTableLayouter(print->db(), kind);
        layout->layOutPages(1);
    };
    if (report.startsWith(QLatin1String("daybook"))) {
        const Registers::DayBook book = Registers::queryDayBook(db, {from, to, {}, {}, {}, {}, {}}, Registers::DayBookLayout::Plain);
        const QString title = Registers::dayBookSummaryTitle(from, to);
        if (bareSteps)
            bare(rptFeesSummary, title, Reports::Heading::None, Registers::crossTableLines(book.list, 1));
        else
            Registers::printCrossTable(book.list, title, 1);
    } else if (report.startsWith(QLatin1String("receipts"))) {
        const Registers::ListTable list = Registers::queryReceiptBook(db, {from, to, {}, {}, {}, {}, {}}).list;
        const QString title = Registers::receiptBookTitle(from, to);
        if (bareSteps)
            bare(rptReceiptBook, title, Reports::Heading::CompanyWithDealsIn, Registers::receiptBookLines(list));
        else
            Registers::printReceiptBook(list, title);
    } else {
        FeesRegister::Filter filter;
        filter.from = from;
        filter.to = to;
        const QVector<FeesRegister::Receipt> list = FeesRegister::listReceipts(db, filter);
        const FeesRegister::Amounts totals = FeesRegister::totals(list, 0, int(list.size()));
        if (bareSteps)
            bare(rptFeesRegister, CollectionPrint::feesRegisterTitle(from, to), Reports::Heading::Company,
                 CollectionPrint::feesRegisterLines(list, totals));
        else
            CollectionPrint::printFeesRegister(list, totals, from, to);
    }
    const double page1 = clock.elapsed() / 1000.0;
    const Usage atPage1 = usage();
    if (bareSteps) {
        const double peak = LargeSchool::statusMb("VmHWM");
        // The rest laid out once the figures are taken, to compare the pages with the program's.
        layout->finish();
        const Bench::PrintOutput made = Bench::PrintOutput::of(layout->model());
        layout.reset();
        print.reset();
        App::CompanyDatabase().close();
        std::printf("peak_mb %.1f\nbefore_mb %.1f\npage1_s %.2f\npage1_cpu_s %.2f\n%s\n", peak, before, page1, atPage1.cpuS - start.cpuS,
                    made.line().constData());
        return 0;
    }
    frmCRViewer *viewer = frmCRViewer::instance();
    if (!viewer) {
        std::fprintf(stderr, "no viewer came after the print\n");
        return 1;
    }
    const QString pdf = QDir(school.program.path()).filePath(QStringLiteral("report.pdf"));
    viewer->writePdf(pdf);   // every page laid out, then written
    const int pages = viewer->pageCount();
    const Bench::PrintOutput made = Bench::PrintOutput::of(viewer->model());
    viewer->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ProgramWorks::waitForAll(QDeadlineTimer::Forever);   // the viewer's report let go off the window's thread
    App::waitForMemoryGivenBack();
    const double after = LargeSchool::statusMb("VmRSS");
    App::CompanyDatabase().close();
    std::printf("peak_mb %.1f\nbefore_mb %.1f\nafter_mb %.1f\npage1_s %.2f\npage1_cpu_s %.2f\npage1_faults %lld\npages %d\npdf_mb %.1f\n"
                "pdf_pages %d\n%s\n",
                LargeSchool::statusMb("VmHWM"), before, after, page1, atPage1.cpuS - start.cpuS, atPage1.faults - start.faults, pages, fileMb(pdf),
                Bench::pdfPages(pdf), made.line().constData());
    return 0;
}

// The child of the stopped prints: the day-book summary shown, then three more stopped half-way.
int stopsChild(const QString &file)
{
    const ChildSchool school(file);
    const auto print = [&school] {
        const Registers::DayBook book =
            Registers::queryDayBook(App::CompanyDatabase(), {school.from, school.to, {}, {}, {}, {}, {}}, Registers::DayBookLayout::Plain);
        return Registers::printCrossTable(book.list, Registers::dayBookSummaryTitle(school.from, school.to), 1);
    };
    frmCRViewer::setProgressTiming(1 << 30, 1 << 30);
    if (!print() || !frmCRViewer::instance())
        return 1;
    QCoreApplication::processEvents();
    const double first = LargeSchool::statusMb("VmRSS");
    // Escape on the box half-way through adding up the table.
    frmCRViewer::setProgressTiming(0, 1);
    QTimer presser;
    presser.setInterval(2);
    QObject::connect(&presser, &QTimer::timeout, [] {
        auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        if (box && box->isVisible() && box->labelText() == QLatin1String("Adding up the report's table...") && box->maximum() > 0
            && box->value() * 2 >= box->maximum())
            QTest::keyClick(box, Qt::Key_Escape);
    });
    presser.start();
    int stops = 0;
    for (int i = 0; i < 3; ++i)
        stops += print() ? 0 : 1;
    presser.stop();
    QCoreApplication::processEvents();
    App::waitForMemoryGivenBack();
    const double afterStops = LargeSchool::statusMb("VmRSS");
    frmCRViewer::instance()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ProgramWorks::waitForAll(QDeadlineTimer::Forever);
    App::waitForMemoryGivenBack();
    const double closed = LargeSchool::statusMb("VmRSS");
    App::CompanyDatabase().close();
    std::printf("peak_mb %.1f\nfirst_mb %.1f\nafter_stops_mb %.1f\nclosed_mb %.1f\nstops %d\n", LargeSchool::statusMb("VmHWM"), first,
                afterStops, closed, stops);
    return stops == 3 ? 0 : 1;
}

double backupMb(const QString &folder)
{
    const QString out = QDir(folder).filePath(QStringLiteral("backup.bk"));
    clsHuffman huffman;
    Companies::backupCompany(folder, out, huffman);
    const double mb = fileMb(out);
    QFile::remove(out);
    return mb;
}

void BM_Print(benchmark::State &state, const char *report)
{
        for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir work;
        const QString folder = QDir(work.path()).filePath(QStringLiteral("School"));
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QStringLiteral("Corebook12.mdb"));
        QFile::copy(LargeSchool::file(), file);
        state.counters["file_mb_before"] = fileMb(file);
        state.counters["backup_mb_before"] = backupMb(folder);
        state.ResumeTiming();
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-child"), QString::fromLatin1(report), file});
        child.waitForFinished(-1);
        state.PauseTiming();
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the printing child failed");
            break;
        }
        takeCounters(state, child, report);
        state.counters["file_mb_after"] = fileMb(file);
        state.counters["backup_mb_after"] = backupMb(folder);
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_Print, daybook_summary, "daybook")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Print, daybook_summary_bare, "daybook-bare")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Print, fees_register, "register")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Print, fees_register_bare, "register-bare")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Print, receipt_book, "receipts")->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_Print, receipt_book_bare, "receipts-bare")->Unit(benchmark::kSecond)->Iterations(1);

// The figures of /proc are MiB (2^20 bytes); the goal is 700 MB (10^6 bytes each), compared in MiB.
constexpr double kPeakGoalMiB = 700e6 / (1 << 20);

int goals()
{
    const std::pair<const char *, std::string> prints[] = {
        {"BM_Print/daybook_summary", "daybook"}, {"BM_Print/fees_register", "register"}, {"BM_Print/receipt_book", "receipts"}};
    const auto made = [](const std::string &run) {
        const auto it = g_prints.find(run);
        return it == g_prints.end() ? std::nullopt : std::optional<Bench::PrintOutput>(it->second);
    };
    for (const auto &print : prints) {
        const char *name = print.first;
        const std::string &report = print.second;
        const std::string n(name + 9);
        // What the print made against its steps without the viewer: a difference fails the run, and a print
        // whose other half was left out by a filter is compared with nothing (exit code 2).
        Bench::comparePrints(n + ": the print / its steps without the viewer", made(report), made(report + "-bare"));
        if (!Bench::results().find(name))
            continue;   // left out by a filter (or failed: its FAILED line says so)
        const auto counter = [name](const char *key) { return Bench::results().counter(name, key); };
        Bench::printRatio(n + ": peak / 700 MB", counter("peak_mb"), kPeakGoalMiB, "MiB", Bench::atMost(1));
        const std::string bare = std::string(name) + "_bare";
        if (Bench::results().find(bare))
            Bench::printRatio(n + ": page 1 / its steps without the viewer", counter("page1_s") * 1000,
                              Bench::results().counter(bare, "page1_s") * 1000, "ms", Bench::atMost(1.25));
        Bench::printRatio(n + ": school's file after / before the print", counter("file_mb_after"), counter("file_mb_before"), "MiB",
                          Bench::atMost(1));
        if (made(report) && counter("pdf_pages") != made(report)->pages)
            Bench::fail(n + ": its PDF has " + std::to_string(int(counter("pdf_pages"))) + " pages, the viewer " +
                        std::to_string(made(report)->pages));
    }
    // The program after three stopped prints no larger than with the first viewer open (a tenth more at
    // most): what the stopped prints made is let go.
    const std::string stopped = "BM_Print/daybook_summary_three_stopped";
    if (Bench::results().find(stopped)) {
        Bench::printRatio("daybook_summary_three_stopped: peak / 700 MB", Bench::results().counter(stopped, "peak_mb"), kPeakGoalMiB,
                          "MiB", Bench::atMost(1));
        Bench::printRatio("memory after three stopped day-book summaries / with the first viewer open",
                          Bench::results().counter(stopped, "after_stops_mb"), Bench::results().counter(stopped, "first_mb"), "MiB",
                          Bench::atMost(1.1));
    }
    return 0;
}

// The memory the three stopped day-book summaries leave with the program, the first viewer open.
void BM_StoppedPrints(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stops-child"), LargeSchool::file()});
        child.waitForFinished(-1);
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
            state.SkipWithError("the printing child failed");
            break;
        }
        takeCounters(state, child);
    }
}
BENCHMARK(BM_StoppedPrints)->Name("BM_Print/daybook_summary_three_stopped")->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--print-child") == 0) {
        QApplication app(argc, argv);
        return printChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    if (argc == 3 && std::strcmp(argv[1], "--stops-child") == 0) {
        QApplication app(argc, argv);
        return stopsChild(QString::fromLocal8Bit(argv[2]));
    }
    return Bench::run(argc, argv, Bench::Windows::Yes, {.before = [] { LargeSchool::file(); }, .after = goals});
}
