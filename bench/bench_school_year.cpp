// A school year at full size: one demo school (5,000 students by default), and on it, each step
// timed once with a wall clock:
//  - every report's rows made by its rules function, written to the print table and rendered to a PDF;
//  - every spreadsheet export, written into a temporary folder;
//  - a backup of the school and its restore (then the receipts are counted again).
// It prints one table (step, milliseconds, rows, pages, and how the texts of the pages met their boxes:
// figures set smaller, figures wider than their box, texts cut) and the total. A step that fails is
// reported as failed and makes the program exit with 1.
//
//   bench_school_year [students] [folder]   (default 5000; run with 1000 to see how the steps grow)
// With a folder, the PDFs of the reports are kept there (kind_NN.pdf, kind_NN_2.pdf for a second report of
// a kind), to compare the pages of two builds; the folder's earlier kind_*.pdf are removed first.
#include "AppState.h"
#include "BackupRestore.h"
#include "Database.h"
#include "DemoSchool.h"
#include "PrintOutput.h"
#include "PrintTable.h"
#include "Report.h"
#include "SchoolYearSteps.h"
#include "Schema.h"
#include "clsHuffman.h"
#include "export/SpreadsheetExport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <exception>
#include <functional>

namespace {

struct Step {
    QString name;
    double ms = 0;
    double fillMs = -1;     // writing the print table
    double renderMs = -1;   // rendering the PDF
    qint64 rows = -1;
    int pages = -1;
    int shrunk = -1, overflows = -1, elided = -1;   // texts of the report's pages
    QString error;
};
QVector<Step> g_steps;
QElapsedTimer g_clock;
qint64 g_untimedNs = 0;   // counting done between steps, left out of the wall clock
double g_fillMs = -1, g_renderMs = -1;   // of the print of the step now running
int g_kind = 0;                          // the kind it printed

// Times `work` once; it returns the rows it made (and sets `pdf` when it rendered one).
void step(const QString &name, const std::function<qint64(QString &pdf)> &work)
{
    Step s;
    s.name = name;
    QString pdf;
    g_fillMs = g_renderMs = -1;
    g_kind = 0;
    QElapsedTimer t;
    t.start();
    try {
        s.rows = work(pdf);
    } catch (const DbError &e) {
        s.error = e.text();
    } catch (const std::exception &e) {
        s.error = QString::fromLocal8Bit(e.what());
    }
    s.ms = double(t.nsecsElapsed()) / 1e6;
    s.fillMs = g_fillMs;
    s.renderMs = g_renderMs;
    if (!pdf.isEmpty() && s.error.isEmpty()) {
        // The counting below is not part of the step: the wall clock of all steps stands still meanwhile.
        QElapsedTimer untimed;
        untimed.start();
        s.pages = Bench::pdfPages(pdf);
        // Laid out once more, untimed, to count the texts that did not fit their boxes as they are.
        const Reports::PageModel model = Reports::buildPrintTableReport(App::CompanyDatabase(), g_kind);
        s.shrunk = s.overflows = s.elided = 0;
        for (const Reports::Page &p : model.pages)
            for (const Reports::PageItem &it : p.items) {
                s.shrunk += it.fit == Reports::PageItem::Shrunk;
                s.overflows += it.fit == Reports::PageItem::Overflows;
                s.elided += it.fit == Reports::PageItem::Elided;
            }
        g_untimedNs += untimed.nsecsElapsed();
    }
    std::fprintf(stderr, "  %-34s %10.1f ms%s\n", qPrintable(name), s.ms, s.error.isEmpty() ? "" : " FAILED");
    g_steps << s;
}

QString g_pdfFolder;

// The print of a report as its window hands it over: the print table filled, then the PDF rendered.
qint64 print(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading, QString &pdf)
{
    Database &db = App::CompanyDatabase();
    g_kind = int(kind);
    QElapsedTimer t;
    t.start();
    Reports::fillPrintTable(db, lines, title, heading);
    g_fillMs = double(t.nsecsElapsed()) / 1e6;
    // Reports of one kind are kept apart: the second is kind_N_2.pdf, and so on.
    pdf = QDir(g_pdfFolder).filePath(QStringLiteral("kind_%1.pdf").arg(int(kind)));
    for (int n = 2; QFileInfo::exists(pdf); ++n)
        pdf = QDir(g_pdfFolder).filePath(QStringLiteral("kind_%1_%2.pdf").arg(int(kind)).arg(n));
    t.restart();
    Reports::renderPrintTableToPdf(db, kind, pdf);
    g_renderMs = double(t.nsecsElapsed()) / 1e6;
    if (!QFileInfo(pdf).size())
        throw std::runtime_error("no PDF written");
    return lines.size();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int students = argc > 1 ? QByteArray(argv[1]).toInt() : 5000;
    if (students <= 0) {
        std::fprintf(stderr, "usage: bench_school_year [students] [folder]\n");
        return 2;
    }

    QTemporaryDir home;
    App::setProgramFolder(home.path());
    {
        Database companies(QStringLiteral("bench-year-companies"));
        companies.create(App::companiesDatabaseFile());
        Schema::createCompaniesDatabase(companies);
    }
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Data/Data 1"));
    QElapsedTimer made;
    made.start();
    const DemoSchool::Summary demo = DemoSchool::make(folder, students, 1);
    const double makeMs = double(made.nsecsElapsed()) / 1e6;
    App::CurrentCompanyFolder = folder;
    App::CompanyDatabase().open(demo.file);
    Database &db = App::CompanyDatabase();

    g_pdfFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir(home.path()).filePath(QStringLiteral("Pdf"));
    const QString exports = QDir(home.path()).filePath(QStringLiteral("Exports"));
    QDir().mkpath(g_pdfFolder);
    for (const QString &old : QDir(g_pdfFolder).entryList({QStringLiteral("kind_*.pdf")}, QDir::Files))
        QFile::remove(QDir(g_pdfFolder).filePath(old));
    QDir().mkpath(exports);
    SpreadsheetExport::setFolder(exports);
    SpreadsheetExport::setOpener([](const QString &) { return true; });

    SchoolYear::Context context(db);
    std::fprintf(stderr, "demo school of %d students made in %.0f ms: %d receipts, %d lines, %d material vouchers, "
                         "%d payment and %d receipt vouchers\n",
                 demo.students, makeMs, demo.receipts, demo.lines, demo.materialVouchers, demo.paymentVouchers,
                 demo.receiptVouchers);
    g_clock.start();

    // ---- Reports and spreadsheet exports ----------------------------------------------------
    // A report is printed as its window hands it over: the print table filled and the PDF rendered.
    struct ToPdf : SchoolYear::Printer {
        QString pdf;
        qint64 print(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading) override
        {
            return ::print(kind, lines, title, heading, pdf);
        }
    };
    const SchoolYear::Exporter toWorkbook = [](const SpreadsheetExport::SheetMaker &make, const QString &what) {
        const QString file = SpreadsheetExport::write(make({}), what);
        if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
            throw std::runtime_error("no workbook written");
    };
    for (const SchoolYear::Step &s : SchoolYear::steps())
        step(s.name, [&](QString &pdf) {
            if (!s.report)
                return s.workbook(context, toWorkbook);
            ToPdf printer;
            const qint64 rows = s.report(context, printer);
            pdf = printer.pdf;
            return rows;
        });

    // ---- Backup and restore -----------------------------------------------------------------
    const qint64 receiptsBefore = db.scalar(QStringLiteral("SELECT count(*) FROM FeesVoucher")).toLongLong();
    const QString backupFile = QDir(home.path()).filePath(QStringLiteral("1_Demo_Backup.bk"));
    step(QStringLiteral("backup"), [&](QString &) {
        clsHuffman h;
        Companies::backupCompany(folder, backupFile, h);
        return qint64(QFileInfo(backupFile).size() / 1024);   // KiB
    });
    step(QStringLiteral("restore"), [&](QString &) {
        clsHuffman h;
        Companies::restoreCompany(backupFile, folder, h);
        Database again(QStringLiteral("bench-year-check"));
        again.open(demo.file);
        const qint64 after = again.scalar(QStringLiteral("SELECT count(*) FROM FeesVoucher")).toLongLong();
        if (after != receiptsBefore)
            throw std::runtime_error("the restored school has another number of receipts");
        return after;
    });
    const double totalMs = double(g_clock.nsecsElapsed() - g_untimedNs) / 1e6;

    std::printf("\nSchool year at full size: %d students, %d receipts, %d receipt lines, %d material vouchers, "
                "%d payment + %d receipt vouchers (%d account lines)\n\n",
                demo.students, demo.receipts, demo.lines, demo.materialVouchers, demo.paymentVouchers, demo.receiptVouchers,
                demo.accountLines);
    std::printf("%-36s %11s %11s %9s %10s %9s %6s %7s %7s %7s\n", "step", "total (ms)", "rules (ms)", "fill (ms)", "PDF (ms)", "rows",
                "pages", "smaller", "wider", "cut");
    auto part = [](double ms) { return ms < 0 ? QStringLiteral("-") : QString::number(ms, 'f', 1); };
    bool failed = false;
    double sum = 0;
    for (const Step &s : g_steps) {
        sum += s.ms;
        if (!s.error.isEmpty()) {
            failed = true;
            std::printf("%-36s %12.1f FAILED: %s\n", qPrintable(s.name), s.ms, qPrintable(s.error));
            continue;
        }
        // The rules part: what the step spent outside the print table and the PDF.
        const double rules = s.fillMs < 0 ? -1 : s.ms - s.fillMs - s.renderMs;
        auto count = [](int n) { return n < 0 ? QStringLiteral("-") : QString::number(n); };
        std::printf("%-36s %11.1f %11s %9s %10s %9lld %6s %7s %7s %7s\n", qPrintable(s.name), s.ms, qPrintable(part(rules)),
                    qPrintable(part(s.fillMs)), qPrintable(part(s.renderMs)), static_cast<long long>(s.rows), qPrintable(count(s.pages)),
                    qPrintable(count(s.shrunk)), qPrintable(count(s.overflows)), qPrintable(count(s.elided)));
    }
    std::printf("%-36s %11.1f   (wall clock of all steps %.1f ms)\n", "total", sum, totalMs);
    std::printf("(backup rows: size of the backup file in KiB; restore rows: receipts found after the restore;\n"
                " smaller: figures set in a smaller font to fit their column; wider: figures wider than their column even so;\n"
                " cut: texts cut with an ellipsis)\n");
    return failed ? 1 : 0;
}
