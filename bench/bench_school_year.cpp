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
#include "FeeArithmetic.h"
#include "PrintTable.h"
#include "Report.h"
#include "Schema.h"
#include "clsHuffman.h"
#include "collection/ClassReport.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesCard.h"
#include "collection/FeesRegister.h"
#include "dues/DuesExport.h"
#include "dues/DuesLists.h"
#include "dues/DuesWindows.h"
#include "export/SpreadsheetExport.h"
#include "feereports/FeeReports.h"
#include "home/HomeFigures.h"
#include "registers/DateWiseSummary.h"
#include "registers/DayBook.h"
#include "registers/DayBookExport.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"
#include "reports/AccountReports.h"
#include "summary/FeesSummary.h"
#include "summary/Kind27Rows.h"
#include "summary/MonthlySummary.h"
#include "summary/SummaryPrint.h"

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

// The pages of a PDF written by Qt: its page objects ("/Type /Page", not "/Type /Pages").
int pdfPages(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray b = f.readAll();
    int n = 0;
    for (qsizetype at = b.indexOf("/Type /Page"); at >= 0; at = b.indexOf("/Type /Page", at + 1))
        if (at + 11 >= b.size() || b[at + 11] != 's')
            ++n;
    return n;
}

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
        s.pages = pdfPages(pdf);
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

using Reports::printLines;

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

    const QDate first = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
    const QDate last = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
    const QDate yearFrom(2024, 4, 1), yearTo(2025, 3, 31);
    const Registers::ReceiptFilter year{first, last, {}, {}, {}, {}, {}};
    QVector<int> feeYear;
    for (int i = 0; i < 12; ++i)
        feeYear << FeeMonths::feeYearOrder()[i];
    QVector<qint64> classes;
    for (const Row &r : db.query(QStringLiteral("SELECT ClassID FROM Class ORDER BY ClassName")))
        classes << r.id(QStringLiteral("ClassID"));
    // The student with the most receipts (fees card), the largest class/category/route (fees structure,
    // receivable), the category with the most receipts.
    const Row busiest = *db.first(QStringLiteral(
        "SELECT s.StudentID, s.RegnNo FROM Student s JOIN FeesVoucher v ON v.StudentID = s.StudentID "
        "GROUP BY s.StudentID ORDER BY count(*) DESC, s.StudentID LIMIT 1"));
    const Row largest = *db.first(QStringLiteral(
        "SELECT ClassID, ClassName, CategoryID, CategoryName, RouteID, RouteName, count(*) AS n FROM Student "
        "GROUP BY ClassID, CategoryID, RouteID ORDER BY n DESC LIMIT 1"));
    const Row category = *db.first(QStringLiteral(
        "SELECT CategoryID, CategoryName, count(*) AS n FROM FeesVoucher GROUP BY CategoryID ORDER BY n DESC LIMIT 1"));
    const Row accountStudent = *db.first(QStringLiteral(
        "SELECT s.StudentID, s.RegnNo FROM Student s JOIN Tran t ON t.StudentID = s.StudentID "
        "GROUP BY s.StudentID ORDER BY count(*) DESC, s.StudentID LIMIT 1"));

    std::fprintf(stderr, "demo school of %d students made in %.0f ms: %d receipts, %d lines, %d material vouchers, "
                         "%d payment and %d receipt vouchers\n",
                 demo.students, makeMs, demo.receipts, demo.lines, demo.materialVouchers, demo.paymentVouchers,
                 demo.receiptVouchers);
    g_clock.start();
    using Reports::Heading;

    // ---- Reports ----------------------------------------------------------------------------
    step(QStringLiteral("fees register (11)"), [&](QString &pdf) {
        const QVector<FeesRegister::Receipt> rs = FeesRegister::listReceipts(db, {first, last, QStringLiteral("Student Name"), {},
                                                                                   QStringLiteral("Admission No."), {}});
        const FeesRegister::Amounts totals = FeesRegister::totals(rs, 0, int(rs.size()));
        return print(rptFeesRegister, printLines(CollectionPrint::feesRegisterRows(rs, totals)),
                     CollectionPrint::feesRegisterTitle(first, last), Heading::Company, pdf);
    });
    step(QStringLiteral("monthly summary (12)"), [&](QString &pdf) {
        const Summary::SummaryList list = Summary::monthlySummaryList(Summary::monthlySummary(db, QString(), first, last));
        return print(rptFeesMonthlySummary, Summary::monthlySummaryPrintLines(list), Summary::monthlySummaryTitle(), Heading::Company, pdf);
    });
    step(QStringLiteral("fees summary (27)"), [&](QString &pdf) {
        const Summary::SummaryList list = Summary::feesSummaryList(Summary::feesSummary(db, {first, last, {}, {}, {}}), true);
        return print(rptFeesSummary, Summary::kind27Rows(list, Summary::receiptNumberRange(db, first, last)),
                     Summary::feesSummaryTitle(first, last), Heading::Company, pdf);
    });
    step(QStringLiteral("fees card, one student (26)"), [&](QString &pdf) {
        const std::optional<FeesCard::Student> st = StudentSummary::byRegnNo(db, busiest.text(QStringLiteral("RegnNo")));
        if (!st)
            throw std::runtime_error("student not found");
        const QVector<FeesCard::GridRow> grid = FeesCard::monthGrid(db, st->studentId, first, last);
        const QVector<FeesCard::ReceiptRow> receipts = FeesCard::receiptList(db, st->studentId);
        return print(rptFeesCard, printLines(CollectionPrint::feesCardRows(grid, receipts)), FeesCard::printTitle(*st), Heading::Company, pdf);
    });
    step(QStringLiteral("class report, all students (29)"), [&](QString &pdf) {
        const QVector<ClassReport::StudentRow> list = ClassReport::listStudents(db, {});
        return print(rptClassReport, printLines(CollectionPrint::classReportRows(list)), QString(),
                     Heading::Company, pdf);
    });
    step(QStringLiteral("balance fees (21)"), [&](QString &pdf) {
        const Dues::BalanceList list = Dues::balanceFeesList(db, {});
        return print(rptBalanceFeesReport, frmBalanceFeesReport::printLines(list), QStringLiteral("BALANCE FEES REPORT"),
                     Heading::CompanyWithDealsIn, pdf);
    });
    step(QStringLiteral("receipt book (22)"), [&](QString &pdf) {
        const Registers::ReceiptBook book = Registers::queryReceiptBook(db, year);
        return print(rptReceiptBook, Registers::receiptBookLines(book.list), Registers::receiptBookTitle(first, last),
                     Heading::CompanyWithDealsIn, pdf);
    });
    Registers::DayBook dayBook;
    step(QStringLiteral("day book summary (27)"), [&](QString &pdf) {
        dayBook = Registers::queryDayBook(db, year, Registers::DayBookLayout::Plain);
        return print(rptFeesSummary, Registers::crossTableLines(dayBook.list, 1), Registers::dayBookSummaryTitle(first, last),
                     Heading::None, pdf);
    });
    step(QStringLiteral("date-wise summary (27)"), [&](QString &pdf) {
        const Registers::DateWiseSummary s = Registers::queryDateWise(db, first, last, QString());
        return print(rptFeesSummary, Registers::crossTableLines(s.list, 0), Registers::dateWiseTitle(first, last), Heading::None, pdf);
    });
    step(QStringLiteral("fees structure, one choice (23)"), [&](QString &pdf) {
        const FeeReports::ListTable t = FeeReports::queryFeesStructure(db, largest.id(QStringLiteral("ClassID")),
                                                                       largest.id(QStringLiteral("CategoryID")),
                                                                       largest.id(QStringLiteral("RouteID")));
        return print(rptFeesStructure, FeeReports::feesStructureLines(t),
                     FeeReports::feesStructureTitle(largest.text(QStringLiteral("ClassName")), largest.text(QStringLiteral("CategoryName")),
                                                    largest.text(QStringLiteral("RouteName"))),
                     Heading::CompanyWithDealsIn, pdf);
    });
    step(QStringLiteral("category-wise (28)"), [&](QString &pdf) {
        const FeeReports::ListTable t = FeeReports::queryCategoryWise(db, category.id(QStringLiteral("CategoryID")));
        return print(rptCategoryWiseDetails, FeeReports::categoryWiseLines(t),
                     FeeReports::categoryWiseTitle(category.text(QStringLiteral("CategoryName"))), Heading::CompanyWithDealsIn, pdf);
    });
    step(QStringLiteral("fee-head concession (24)"), [&](QString &pdf) {
        const FeeReports::ListTable t = FeeReports::queryHeadWiseConcession(db, {});
        return print(rptFeesHeadWiseConcession, FeeReports::headWiseConcessionLines(t), FeeReports::headWiseConcessionTitle(),
                     Heading::CompanyWithDealsIn, pdf);
    });
    step(QStringLiteral("concession register (25)"), [&](QString &pdf) {
        const FeeReports::ListTable t = FeeReports::queryConcessionRegister(db, {first, last, 1, {}, 3, {}});
        return print(rptConcessionRegister, FeeReports::concessionRegisterLines(t.rows), FeeReports::concessionRegisterTitle(first, last),
                     Heading::Company, pdf);
    });
    step(QStringLiteral("payment register (30)"), [&](QString &pdf) {
        const auto kind = AccountReports::RegisterKind::Payment;
        const AccountReports::RegisterList l = AccountReports::paymentRegister(db, kind, yearFrom, yearTo, {});
        return print(rptPaymentRegister, printLines(AccountReports::registerPrintRows(l, AccountReports::registerTitle(kind, yearFrom, yearTo))),
                     AccountReports::registerTitle(kind, yearFrom, yearTo), Heading::Company, pdf);
    });
    step(QStringLiteral("receipt register (30)"), [&](QString &pdf) {
        const auto kind = AccountReports::RegisterKind::Receipt;
        const AccountReports::RegisterList l = AccountReports::paymentRegister(db, kind, yearFrom, yearTo, {});
        return print(rptPaymentRegister, printLines(AccountReports::registerPrintRows(l, AccountReports::registerTitle(kind, yearFrom, yearTo))),
                     AccountReports::registerTitle(kind, yearFrom, yearTo), Heading::Company, pdf);
    });
    step(QStringLiteral("material register (31)"), [&](QString &pdf) {
        const AccountReports::MaterialList l = AccountReports::materialRegister(db, yearFrom, yearTo, {});
        const QString title = AccountReports::materialTitle(yearFrom, yearTo);
        return print(rptSaleRegister, printLines(AccountReports::materialPrintRows(l, title)), title, Heading::Company, pdf);
    });
    step(QStringLiteral("ledger, one student (32)"), [&](QString &pdf) {
        const auto st = AccountReports::findLedgerStudent(db, accountStudent.text(QStringLiteral("RegnNo")));
        if (!st)
            throw std::runtime_error("ledger student not found");
        const AccountReports::Ledger l = AccountReports::studentLedger(db, st->studentId, true);
        const QString title = AccountReports::ledgerTitle(yearFrom, yearTo);
        return print(rptStudentLedger, printLines(AccountReports::ledgerPrintRows(l, *st, title)), title, Heading::Company, pdf);
    });
    step(QStringLiteral("balances (33)"), [&](QString &pdf) {
        const AccountReports::BalanceList l = AccountReports::studentBalances(db, yearTo, {});
        return print(rptStudentBalances, printLines(AccountReports::balancesPrintRows(l, yearTo)), QString(), Heading::Company, pdf);
    });
    step(QStringLiteral("daily summary (34)"), [&](QString &pdf) {
        const Reports::PrintLines lines = Home::dailySummaryPrintLines(
            Home::periodSummary(db, first, last), Home::feeHeadCollection(db, first, last), Home::monthCollection(db, first, last),
            Home::classCollection(db, first, last));
        return print(rptDailySummary, lines, Home::dailySummaryTitle(first, last), Heading::Company, pdf);
    });

    // ---- Spreadsheet exports ----------------------------------------------------------------
    auto exported = [](const QString &file) {
        if (!QFileInfo(file).isFile() || QFileInfo(file).size() == 0)
            throw std::runtime_error("no workbook written");
    };
    step(QStringLiteral("export: fees dues, whole year"), [&](QString &) {
        const Dues::ListTable l = Dues::feesDuesList(db, {0, 0, 0, feeYear, QString(), QString(), true});
        exported(SpreadsheetExport::write(Dues::feesDuesSheet(l, QStringLiteral("<All Classes>"), {}), QStringLiteral("Fees Dues")));
        return qint64(l.rows.size());
    });
    step(QStringLiteral("export: defaulters, whole year"), [&](QString &) {
        const Dues::ListTable l = Dues::mergeDefaulterRows(db, Dues::unpaidMonthRows(db, classes, feeYear, true), QString(), QString());
        exported(SpreadsheetExport::write(Dues::defaultersSheet(l), QStringLiteral("Defaulters")));
        return qint64(l.rows.size());
    });
    step(QStringLiteral("export: demand register (April)"), [&](QString &) {
        const Dues::ListTable l = Dues::demandRegister(db, 4);
        exported(SpreadsheetExport::write(Dues::demandRegisterSheet(l, QStringLiteral("April")), QStringLiteral("Demand Register")));
        return qint64(l.rows.size());
    });
    step(QStringLiteral("export: fees receivable, one choice"), [&](QString &) {
        const Dues::ListTable l = Dues::feesReceivableList(db, largest.id(QStringLiteral("ClassID")), largest.id(QStringLiteral("CategoryID")));
        exported(SpreadsheetExport::write(Dues::receivableSheet(l, largest.text(QStringLiteral("ClassName"))), QStringLiteral("Fees Receivable")));
        return qint64(l.rows.size());
    });
    step(QStringLiteral("export: day book, whole year"), [&](QString &) {
        exported(SpreadsheetExport::write(Registers::dayBookSheet(dayBook.list, first, last), QStringLiteral("Fees Day Book")));
        return qint64(dayBook.list.rows.size());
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
