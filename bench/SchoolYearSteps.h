// The reports and spreadsheet exports of a school year, each made as its window makes it: its list asked
// from the school's database, then its print lines handed to the print, or its sheet to the export. The
// benchmarks decide what a print and an export do: bench_school_year fills the print table and renders
// the PDF in one program; bench_report_peaks shows each report in the viewer, one fresh program per step.
//
// Each step holds its list (what its window shows) for as long as its report is open: a print is handed
// over by Printer::print, and Printer::shown() then runs with the list still held, as the report window
// still holds it while the clerk looks at the report, prints it or writes its PDF.
#pragma once

#include "AppState.h"
#include "Database.h"
#include "FeeArithmetic.h"
#include "PrintTable.h"
#include "Report.h"
#include "collection/ClassReport.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesCard.h"
#include "collection/FeesRegister.h"
#include "dues/DuesExport.h"
#include "dues/DuesLists.h"
#include "dues/DuesWindows.h"
#include "export/ExportAndOpen.h"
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

#include <QDate>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>

namespace SchoolYear {

// What the steps choose from the school: the fee year of its receipts, its classes, and the largest of a
// kind where a report is for one student, class or category.
struct Context {
    Database &db;
    QDate first, last;                                   // the first and last receipt
    QDate yearFrom{2024, 4, 1}, yearTo{2025, 3, 31};     // the demo school's session
    Registers::ReceiptFilter year;
    QVector<int> feeYear;                                // the months April to March
    QVector<qint64> classes;
    Row busiest;          // the student with the most receipts (fees card)
    Row largest;          // the largest class, category and route (fees structure, receivable)
    Row category;         // the category with the most receipts
    Row accountStudent;   // the student with the most account lines (ledger)

    explicit Context(Database &database) : db(database)
    {
        first = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
        last = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
        year = {first, last, {}, {}, {}, {}, {}};
        for (int i = 0; i < 12; ++i)
            feeYear << FeeMonths::feeYearOrder()[i];
        for (const Row &r : db.query(QStringLiteral("SELECT ClassID FROM Class ORDER BY ClassName")))
            classes << r.id(QStringLiteral("ClassID"));
        busiest = needed(QStringLiteral("SELECT s.StudentID, s.RegnNo FROM Student s JOIN FeesVoucher v ON v.StudentID = s.StudentID "
                                        "GROUP BY s.StudentID ORDER BY count(*) DESC, s.StudentID LIMIT 1"));
        largest = needed(QStringLiteral("SELECT ClassID, ClassName, CategoryID, CategoryName, RouteID, RouteName, count(*) AS n FROM Student "
                                        "GROUP BY ClassID, CategoryID, RouteID ORDER BY n DESC LIMIT 1"));
        category = needed(QStringLiteral("SELECT CategoryID, CategoryName, count(*) AS n FROM FeesVoucher GROUP BY CategoryID ORDER BY n DESC LIMIT 1"));
        accountStudent = needed(QStringLiteral("SELECT s.StudentID, s.RegnNo FROM Student s JOIN Tran t ON t.StudentID = s.StudentID "
                                               "GROUP BY s.StudentID ORDER BY count(*) DESC, s.StudentID LIMIT 1"));
    }

    // The day book of the whole year, as the day-book window lists it without the students' details: asked
    // by the first step that wants it (the summary), kept for the export after it.
    const Registers::DayBook &dayBook()
    {
        if (!m_dayBook)
            m_dayBook = Registers::queryDayBook(db, year, Registers::DayBookLayout::Plain);
        return *m_dayBook;
    }

private:
    Row needed(const QString &sql)
    {
        const std::optional<Row> r = db.first(sql);
        if (!r)
            throw std::runtime_error("the school has no receipts, students or account lines to choose from");
        return *r;
    }
    std::optional<Registers::DayBook> m_dayBook;
};

// How a report step hands its report over.
class Printer {
public:
    virtual ~Printer() = default;
    // The report window's Print: `lines` are the print lines of the list. Returns the number of lines.
    virtual qint64 print(ReportKind kind, const Reports::PrintLines &lines, const QString &title, Reports::Heading heading) = 0;
    // After print(), the step's list still held: what is done with the report now open.
    virtual void shown() {}
};

// How an export step writes its workbook: `make` lays out the sheet (following the progress it is given),
// `what` names the workbook. Throws when no workbook was written.
using Exporter = std::function<void(const SpreadsheetExport::SheetMaker &make, const QString &what)>;

struct Step {
    const char *key;   // a short name without blanks ("daybook_summary")
    QString name;      // the name in tables ("day book summary (27)")
    // One of the two is set; each returns the rows of its list.
    std::function<qint64(Context &, Printer &)> report;
    std::function<qint64(Context &, const Exporter &)> workbook;
};

namespace detail {
// A report step: `hand` asks the list and hands its print to the printer, which then shows it while the list
// is still held (`hand` returns only once the report has been looked at).
inline Step report(const char *key, const char *name, std::function<qint64(Context &, Printer &)> hand)
{
    return {key, QString::fromLatin1(name), std::move(hand), {}};
}
inline Step workbook(const char *key, const char *name, std::function<qint64(Context &, const Exporter &)> write)
{
    return {key, QString::fromLatin1(name), {}, std::move(write)};
}
// The payment or the receipt register of the session: one window, opened on its kind.
inline Step accountRegister(const char *key, const char *name, AccountReports::RegisterKind kind)
{
    return report(key, name, [kind](Context &c, Printer &p) {
        const AccountReports::RegisterList l = AccountReports::paymentRegister(c.db, kind, c.yearFrom, c.yearTo, {});
        const QString title = AccountReports::registerTitle(kind, c.yearFrom, c.yearTo);
        const qint64 n = p.print(rptPaymentRegister, Reports::printLines(AccountReports::registerPrintRows(l, title)), title,
                                 Reports::Heading::Company);
        p.shown();
        return n;
    });
}
} // namespace detail

// Every report print and every spreadsheet export of the year, in the order a year's reports are run.
inline QVector<Step> steps()
{
    using Reports::Heading;
    using Reports::printLines;
    using detail::report;
    using detail::workbook;
    // Each report step prints in one full expression (its print lines gone once the print has taken them,
    // as in the window), then shows the report with its list still held.
    return {
        report("fees_register", "fees register (11)",
               [](Context &c, Printer &p) {
                   const QVector<FeesRegister::Receipt> rs = FeesRegister::listReceipts(
                       c.db, {c.first, c.last, QStringLiteral("Student Name"), {}, QStringLiteral("Admission No."), {}});
                   const FeesRegister::Amounts totals = FeesRegister::totals(rs, 0, int(rs.size()));
                   const qint64 n = p.print(rptFeesRegister, CollectionPrint::feesRegisterLines(rs, totals),
                                            CollectionPrint::feesRegisterTitle(c.first, c.last), Heading::Company);
                   p.shown();
                   return n;
               }),
        report("monthly_summary", "monthly summary (12)",
               [](Context &c, Printer &p) {
                   const Summary::SummaryList list = Summary::monthlySummaryList(Summary::monthlySummary(c.db, QString(), c.first, c.last));
                   const qint64 n = p.print(rptFeesMonthlySummary, Summary::monthlySummaryPrintLines(list), Summary::monthlySummaryTitle(),
                                            Heading::Company);
                   p.shown();
                   return n;
               }),
        report("fees_summary", "fees summary (27)",
               [](Context &c, Printer &p) {
                   const Summary::SummaryList list = Summary::feesSummaryList(Summary::feesSummary(c.db, {c.first, c.last, {}, {}, {}}), true);
                   const qint64 n = p.print(rptFeesSummary, Summary::kind27Rows(list, Summary::receiptNumberRange(c.db, c.first, c.last)),
                                            Summary::feesSummaryTitle(c.first, c.last), Heading::Company);
                   p.shown();
                   return n;
               }),
        report("fees_card", "fees card, one student (26)",
               [](Context &c, Printer &p) {
                   const std::optional<FeesCard::Student> st = StudentSummary::byRegnNo(c.db, c.busiest.text(QStringLiteral("RegnNo")));
                   if (!st)
                       throw std::runtime_error("student not found");
                   const QVector<FeesCard::GridRow> grid = FeesCard::monthGrid(c.db, st->studentId, c.first, c.last);
                   const QVector<FeesCard::ReceiptRow> receipts = FeesCard::receiptList(c.db, st->studentId);
                   const qint64 n = p.print(rptFeesCard, printLines(CollectionPrint::feesCardRows(grid, receipts)), FeesCard::printTitle(*st),
                                            Heading::Company);
                   p.shown();
                   return n;
               }),
        report("class_report", "class report, all students (29)",
               [](Context &c, Printer &p) {
                   const QVector<ClassReport::StudentRow> list = ClassReport::listStudents(c.db, {});
                   const qint64 n = p.print(rptClassReport, printLines(CollectionPrint::classReportRows(list)), QString(), Heading::Company);
                   p.shown();
                   return n;
               }),
        report("balance_fees", "balance fees (21)",
               [](Context &c, Printer &p) {
                   const Dues::BalanceList list = Dues::balanceFeesList(c.db, {});
                   const qint64 n = p.print(rptBalanceFeesReport, frmBalanceFeesReport::printLines(list), QStringLiteral("BALANCE FEES REPORT"),
                                            Heading::CompanyWithDealsIn);
                   p.shown();
                   return n;
               }),
        report("receipt_book", "receipt book (22)",
               [](Context &c, Printer &p) {
                   const Registers::ReceiptBook book = Registers::queryReceiptBook(c.db, c.year);
                   const qint64 n = p.print(rptReceiptBook, Registers::receiptBookLines(book.list), Registers::receiptBookTitle(c.first, c.last),
                                            Heading::CompanyWithDealsIn);
                   p.shown();
                   return n;
               }),
        report("daybook_summary", "day book summary (27)",
               [](Context &c, Printer &p) {
                   const Registers::DayBook &book = c.dayBook();
                   const qint64 n = p.print(rptFeesSummary, Registers::crossTableLines(book.list, 1),
                                            Registers::dayBookSummaryTitle(c.first, c.last), Heading::None);
                   p.shown();
                   return n;
               }),
        report("datewise_summary", "date-wise summary (27)",
               [](Context &c, Printer &p) {
                   const Registers::DateWiseSummary s = Registers::queryDateWise(c.db, c.first, c.last, QString());
                   const qint64 n = p.print(rptFeesSummary, Registers::crossTableLines(s.list, 0), Registers::dateWiseTitle(c.first, c.last),
                                            Heading::None);
                   p.shown();
                   return n;
               }),
        report("fees_structure", "fees structure, one choice (23)",
               [](Context &c, Printer &p) {
                   const FeeReports::ListTable t = FeeReports::queryFeesStructure(c.db, c.largest.id(QStringLiteral("ClassID")),
                                                                                  c.largest.id(QStringLiteral("CategoryID")),
                                                                                  c.largest.id(QStringLiteral("RouteID")));
                   const qint64 n = p.print(rptFeesStructure, FeeReports::feesStructureLines(t),
                                            FeeReports::feesStructureTitle(c.largest.text(QStringLiteral("ClassName")),
                                                                           c.largest.text(QStringLiteral("CategoryName")),
                                                                           c.largest.text(QStringLiteral("RouteName"))),
                                            Heading::CompanyWithDealsIn);
                   p.shown();
                   return n;
               }),
        report("category_wise", "category-wise (28)",
               [](Context &c, Printer &p) {
                   const FeeReports::ListTable t = FeeReports::queryCategoryWise(c.db, c.category.id(QStringLiteral("CategoryID")));
                   const qint64 n = p.print(rptCategoryWiseDetails, FeeReports::categoryWiseLines(t),
                                            FeeReports::categoryWiseTitle(c.category.text(QStringLiteral("CategoryName"))),
                                            Heading::CompanyWithDealsIn);
                   p.shown();
                   return n;
               }),
        report("head_concession", "fee-head concession (24)",
               [](Context &c, Printer &p) {
                   const FeeReports::ListTable t = FeeReports::queryHeadWiseConcession(c.db, {});
                   const qint64 n = p.print(rptFeesHeadWiseConcession, FeeReports::headWiseConcessionLines(t),
                                            FeeReports::headWiseConcessionTitle(), Heading::CompanyWithDealsIn);
                   p.shown();
                   return n;
               }),
        report("concession_register", "concession register (25)",
               [](Context &c, Printer &p) {
                   const FeeReports::ListTable t = FeeReports::queryConcessionRegister(c.db, {c.first, c.last, 1, {}, 3, {}});
                   const qint64 n = p.print(rptConcessionRegister, FeeReports::concessionRegisterLines(t.rows),
                                            FeeReports::concessionRegisterTitle(c.first, c.last), Heading::Company);
                   p.shown();
                   return n;
               }),
        detail::accountRegister("payment_register", "payment register (30)", AccountReports::RegisterKind::Payment),
        detail::accountRegister("receipt_register", "receipt register (30)", AccountReports::RegisterKind::Receipt),
        report("material_register", "material register (31)",
               [](Context &c, Printer &p) {
                   const AccountReports::MaterialList l = AccountReports::materialRegister(c.db, c.yearFrom, c.yearTo, {});
                   const QString title = AccountReports::materialTitle(c.yearFrom, c.yearTo);
                   const qint64 n = p.print(rptSaleRegister, printLines(AccountReports::materialPrintRows(l, title)), title, Heading::Company);
                   p.shown();
                   return n;
               }),
        report("ledger", "ledger, one student (32)",
               [](Context &c, Printer &p) {
                   const auto st = AccountReports::findLedgerStudent(c.db, c.accountStudent.text(QStringLiteral("RegnNo")));
                   if (!st)
                       throw std::runtime_error("ledger student not found");
                   const AccountReports::Ledger l = AccountReports::studentLedger(c.db, st->studentId, true);
                   const QString title = AccountReports::ledgerTitle(c.yearFrom, c.yearTo);
                   const qint64 n = p.print(rptStudentLedger, printLines(AccountReports::ledgerPrintRows(l, *st, title)), title, Heading::Company);
                   p.shown();
                   return n;
               }),
        report("balances", "balances (33)",
               [](Context &c, Printer &p) {
                   const AccountReports::BalanceList l = AccountReports::studentBalances(c.db, c.yearTo, {});
                   const qint64 n = p.print(rptStudentBalances, printLines(AccountReports::balancesPrintRows(l, c.yearTo)), QString(),
                                            Heading::Company);
                   p.shown();
                   return n;
               }),
        report("daily_summary", "daily summary (34)",
               [](Context &c, Printer &p) {
                   // The home window keeps its four figures and makes the print lines of them when it prints.
                   const Home::ListRows period = Home::periodSummary(c.db, c.first, c.last);
                   const Home::ListRows heads = Home::feeHeadCollection(c.db, c.first, c.last);
                   const Home::ListRows months = Home::monthCollection(c.db, c.first, c.last);
                   const Home::ListRows classes = Home::classCollection(c.db, c.first, c.last);
                   const qint64 n = p.print(rptDailySummary, Home::dailySummaryPrintLines(period, heads, months, classes),
                                            Home::dailySummaryTitle(c.first, c.last), Heading::Company);
                   p.shown();
                   return n;
               }),

        workbook("export_fees_dues", "export: fees dues, whole year",
                 [](Context &c, const Exporter &write) {
                     const Dues::ListTable l = Dues::feesDuesList(c.db, {0, 0, 0, c.feeYear, QString(), QString(), true});
                     write([&](const Reports::Progress &p) { return Dues::feesDuesSheet(l, QStringLiteral("<All Classes>"), {}, p); },
                           QStringLiteral("Fees Dues"));
                     return qint64(l.rows.size());
                 }),
        workbook("export_defaulters", "export: defaulters, whole year",
                 [](Context &c, const Exporter &write) {
                     const Dues::ListTable l =
                         Dues::mergeDefaulterRows(c.db, Dues::unpaidMonthRows(c.db, c.classes, c.feeYear, true), QString(), QString());
                     write([&](const Reports::Progress &p) { return Dues::defaultersSheet(l, p); }, QStringLiteral("Defaulters List"));
                     return qint64(l.rows.size());
                 }),
        workbook("export_demand_register", "export: demand register (April)",
                 [](Context &c, const Exporter &write) {
                     const Dues::ListTable l = Dues::demandRegister(c.db, 4);
                     write([&](const Reports::Progress &p) { return Dues::demandRegisterSheet(l, QStringLiteral("April"), p); },
                           QStringLiteral("Demand Register April"));
                     return qint64(l.rows.size());
                 }),
        workbook("export_receivable", "export: fees receivable, one choice",
                 [](Context &c, const Exporter &write) {
                     const Dues::ListTable l =
                         Dues::feesReceivableList(c.db, c.largest.id(QStringLiteral("ClassID")), c.largest.id(QStringLiteral("CategoryID")));
                     write([&](const Reports::Progress &p) { return Dues::receivableSheet(l, c.largest.text(QStringLiteral("ClassName")), p); },
                           QStringLiteral("Fees Receivable"));
                     return qint64(l.rows.size());
                 }),
        workbook("export_day_book", "export: day book, whole year",
                 [](Context &c, const Exporter &write) {
                     const Registers::DayBook &book = c.dayBook();
                     write([&](const Reports::Progress &p) { return Registers::dayBookSheet(book.list, c.first, c.last, p); },
                           QStringLiteral("Fees Day Book"));
                     return qint64(book.list.rows.size());
                 }),
        // The day-book window lists the students' details unless that is unticked, so this is its usual export.
        workbook("export_day_book_details", "export: day book with details, year",
                 [](Context &c, const Exporter &write) {
                     const Registers::DayBook book = Registers::queryDayBook(c.db, c.year, Registers::DayBookLayout::StudentDetails);
                     write([&](const Reports::Progress &p) { return Registers::dayBookSheet(book.list, c.first, c.last, p); },
                           QStringLiteral("Fees Day Book"));
                     return qint64(book.list.rows.size());
                 }),
    };
}

} // namespace SchoolYear
