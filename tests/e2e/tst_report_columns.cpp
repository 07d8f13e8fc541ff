// Every report kind's layout reads the print-table columns its prints write: for each kind, the
// print rows its rules make on a demo school (with the title and the company heading the hand-off
// adds) are held against the columns the layout reads. A column the layout reads that no print
// writes would print blank on every page; a column written that the layout does not read is lost.
#include "AppState.h"
#include "Database.h"
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "PrintTable.h"
#include "Report.h"
#include "TestSupport.h"
#include "collection/ClassReport.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesCard.h"
#include "collection/FeesRegister.h"
#include "dues/DuesLists.h"
#include "dues/DuesWindows.h"
#include "feereports/FeeReports.h"
#include "home/HomeFigures.h"
#include "registers/DateWiseSummary.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"
#include "reports/AccountReports.h"
#include "summary/FeesSummary.h"
#include "summary/Kind27Rows.h"
#include "summary/MonthlySummary.h"
#include "summary/SummaryPrint.h"

#include <QSet>
#include <QTest>
#include <functional>

using Reports::Heading;
using Reports::PrintLines;

namespace {

// One print of a kind: its rows, and whether the hand-off adds a title (T16) and which heading.
struct Print {
    QString name;
    PrintLines lines;
    // True when the hand-off adds a title to this print; written() then counts T16 as written even
    // though no row in lines sets it.
    bool titled = true;
    Heading heading = Heading::Company;
};

// The columns a print writes: every column its rows set, the title, the heading.
QSet<QString> written(const Print &p)
{
    // Names go in upper case here, and the test upper-cases the layout's names as well, so a
    // difference in case alone is never reported as a missing column.
    QSet<QString> out;
    // The result is a union over the rows: a column that one row sets counts as written, even if
    // the other rows leave it out.
    for (const Reports::PrintLine &l : p.lines)
        for (const auto &c : l.cells())
            out.insert(c.first.toUpper());
    if (p.titled)
        out.insert(QStringLiteral("T16"));
    for (const Reports::HeadingColumn &h : Reports::headingColumns(p.heading))
        out.insert(QString::fromLatin1(h.column).toUpper());
    return out;
}

} // namespace

// Builds every print once on one demo school, then runs one check per report kind over the stored
// results. The checks only read m_prints, so they do not depend on each other's order.
class TestReportColumns : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    // Prints by report kind, as an int. The value is a list because one kind can be printed in
    // several ways; kind 27 collects three. A kind that no print was added for reads back as an
    // empty list.
    QHash<int, QVector<Print>> m_prints;

private slots:
    void initTestCase();
    void cleanupTestCase() { m_pf.reset(); }
    void layoutReadsWhatThePrintsWrite_data();
    void layoutReadsWhatThePrintsWrite();
};

// Makes the rows by calling the query and row functions directly, without opening a window. Qt
// Test runs this once before the checks and skips them all if it fails, so a check never sees a
// half-filled m_prints.
void TestReportColumns::initTestCase()
{
    // Held in a member, because the demo school lies under this folder and the database opened on
    // it is used after this line.
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    const QString folder = m_pf->path() + QStringLiteral("/Demo");
    const DemoSchool::Summary demo = DemoSchool::make(folder, 80, 3);
    App::CurrentCompanyFolder = folder;
    App::CompanyDatabase().open(demo.file);
    Database &db = App::CompanyDatabase();

    // The range comes from the earliest and latest voucher in the demo data, so the receipt prints
    // cover every dated voucher whatever dates the demo school was given.
    const QDate first = dateFrom(db.scalar(QStringLiteral("SELECT MIN(Date) FROM FeesVoucher")));
    const QDate last = dateFrom(db.scalar(QStringLiteral("SELECT MAX(Date) FROM FeesVoucher")));
    // The account reports take this fixed year, 1 April 2024 to 31 March 2025, and not the voucher
    // range above.
    const QDate yearTo(2025, 3, 31), yearFrom(2024, 4, 1);
    // Despite its name this spans first to last, not yearFrom to yearTo. The remaining filter
    // fields stay at their defaults; the receipt book and the day book share it.
    const Registers::ReceiptFilter year{first, last, {}, {}, {}, {}, {}};
    // The student with the most receipts, to give the fees card rows to print. Equal counts are
    // settled by the lower StudentID, so the choice is the same on every run.
    const Row busiest = *db.first(QStringLiteral(
        "SELECT StudentID, count(*) AS n FROM FeesVoucher GROUP BY StudentID ORDER BY n DESC, StudentID LIMIT 1"));
    // The class, category and route combination shared by the most students; the fees structure
    // uses all three ids, the category-wise print only the category.
    const Row largest = *db.first(QStringLiteral("SELECT ClassID, CategoryID, RouteID, count(*) AS n FROM Student "
                                                 "GROUP BY ClassID, CategoryID, RouteID ORDER BY n DESC LIMIT 1"));
    // The inner join drops students without a Tran row, so the ledger is made for a student who
    // has account entries.
    const Row accountStudent = *db.first(QStringLiteral(
        "SELECT s.RegnNo FROM Student s JOIN Tran t ON t.StudentID = s.StudentID GROUP BY s.StudentID "
        "ORDER BY count(*) DESC, s.StudentID LIMIT 1"));
    // QVERIFY2 returns from this lambda only: an empty print fails the test and is not stored, but
    // the calls after it still run, so one run can name several empty prints. Without this check,
    // an empty print would look like one that writes no columns.
    const auto add = [this](ReportKind kind, const QString &name, const PrintLines &lines, bool titled, Heading heading) {
        QVERIFY2(!lines.isEmpty(), qPrintable(name + QStringLiteral(" printed no rows on the demo school")));
        m_prints[int(kind)].push_back({name, lines, titled, heading});
    };

    const QVector<FeesRegister::Receipt> receipts = FeesRegister::listReceipts(db, {first, last});
    add(rptFeesRegister, QStringLiteral("fees register"),
        CollectionPrint::feesRegisterLines(receipts, FeesRegister::totals(receipts, 0, int(receipts.size()))), true,
        Heading::Company);
    add(rptFeesMonthlySummary, QStringLiteral("monthly summary"),
        Summary::monthlySummaryPrintLines(Summary::monthlySummaryList(Summary::monthlySummary(db, QString(), first, last))), true,
        Heading::Company);
    add(rptBalanceFeesReport, QStringLiteral("balance fees"), frmBalanceFeesReport::printLines(Dues::balanceFeesList(db, {})), true,
        Heading::CompanyWithDealsIn);
    add(rptReceiptBook, QStringLiteral("receipt book"), Registers::receiptBookLines(Registers::queryReceiptBook(db, year).list), true,
        Heading::CompanyWithDealsIn);
    add(rptFeesStructure, QStringLiteral("fees structure"),
        FeeReports::feesStructureLines(FeeReports::queryFeesStructure(db, largest.id(QStringLiteral("ClassID")),
                                                                      largest.id(QStringLiteral("CategoryID")),
                                                                      largest.id(QStringLiteral("RouteID")))),
        true, Heading::CompanyWithDealsIn);
    add(rptFeesHeadWiseConcession, QStringLiteral("fee-head concession"),
        FeeReports::headWiseConcessionLines(FeeReports::queryHeadWiseConcession(db, {})), true, Heading::CompanyWithDealsIn);
    add(rptConcessionRegister, QStringLiteral("concession register"),
        FeeReports::concessionRegisterLines(FeeReports::queryConcessionRegister(db, {first, last, 1, {}, 3, {}}).rows), true,
        Heading::Company);
    add(rptFeesCard, QStringLiteral("fees card"),
        Reports::printLines(CollectionPrint::feesCardRows(FeesCard::monthGrid(db, busiest.id(QStringLiteral("StudentID")), first, last),
                                              FeesCard::receiptList(db, busiest.id(QStringLiteral("StudentID"))))),
        true, Heading::Company);
    // The first of three prints filed under rptFeesSummary, and the only one with a company
    // heading; the two cross tables below pass Heading::None.
    add(rptFeesSummary, QStringLiteral("fees summary"),
        Summary::kind27Rows(Summary::feesSummaryList(Summary::feesSummary(db, {first, last, {}, {}, {}}), true),
                            Summary::receiptNumberRange(db, first, last)),
        true, Heading::Company);
    add(rptFeesSummary, QStringLiteral("day book summary"),
        Registers::crossTableLines(Registers::queryDayBook(db, year, Registers::DayBookLayout::Plain).list, 1), true, Heading::None);
    add(rptFeesSummary, QStringLiteral("date-wise summary"),
        Registers::crossTableLines(Registers::queryDateWise(db, first, last, QString()).list, 0), true, Heading::None);
    add(rptCategoryWiseDetails, QStringLiteral("category-wise"),
        FeeReports::categoryWiseLines(FeeReports::queryCategoryWise(db, largest.id(QStringLiteral("CategoryID")))), true,
        Heading::CompanyWithDealsIn);
    add(rptClassReport, QStringLiteral("class report"), Reports::printLines(CollectionPrint::classReportRows(ClassReport::listStudents(db, {}))),
        false, Heading::Company);
    // Payments and receipts share one layout, so both registers go under rptPaymentRegister and
    // are checked together.
    for (const auto kind : {AccountReports::RegisterKind::Payment, AccountReports::RegisterKind::Receipt}) {
        const QString title = AccountReports::registerTitle(kind, yearFrom, yearTo);
        add(rptPaymentRegister, title,
            Reports::printLines(AccountReports::registerPrintRows(AccountReports::paymentRegister(db, kind, yearFrom, yearTo, {}), title)), true,
            Heading::Company);
    }
    const QString materialTitle = AccountReports::materialTitle(yearFrom, yearTo);
    add(rptSaleRegister, QStringLiteral("material register"),
        Reports::printLines(AccountReports::materialPrintRows(AccountReports::materialRegister(db, yearFrom, yearTo, {}), materialTitle)), true,
        Heading::Company);
    const auto ledgerStudent = AccountReports::findLedgerStudent(db, accountStudent.text(QStringLiteral("RegnNo")));
    // Must come before the ledger print, which dereferences the student found.
    QVERIFY(ledgerStudent);
    const QString ledgerTitle = AccountReports::ledgerTitle(yearFrom, yearTo);
    add(rptStudentLedger, QStringLiteral("ledger"),
        Reports::printLines(AccountReports::ledgerPrintRows(AccountReports::studentLedger(db, ledgerStudent->studentId, true), *ledgerStudent,
                                                ledgerTitle)),
        true, Heading::Company);
    add(rptStudentBalances, QStringLiteral("balances"),
        Reports::printLines(AccountReports::balancesPrintRows(AccountReports::studentBalances(db, yearTo, {}), yearTo)), false, Heading::Company);
    add(rptDailySummary, QStringLiteral("daily summary"),
        Home::dailySummaryPrintLines(Home::periodSummary(db, first, last), Home::feeHeadCollection(db, first, last),
                                     Home::monthCollection(db, first, last), Home::classCollection(db, first, last)),
        true, Heading::Company);
}

// The rows come from kReportKinds and not from m_prints, so a kind that nobody added a print for
// is still checked.
void TestReportColumns::layoutReadsWhatThePrintsWrite_data()
{
    QTest::addColumn<int>("kind");
    for (ReportKind k : kReportKinds)
        QTest::newRow(qPrintable(QString::number(int(k)))) << int(k);
}

// Compares two sets in both directions: first the columns read but not written, then those written
// but not read. The first failure ends the row, so the second is reported only once the first is
// clear.
void TestReportColumns::layoutReadsWhatThePrintsWrite()
{
    QFETCH(int, kind);
    QVERIFY(Reports::hasLayout(kind));
    const QStringList read = Reports::layoutForKind(kind).usedColumns();
    const QVector<Print> prints = m_prints.value(kind);
    if (prints.isEmpty()) {
        // The fees dues layout: no window prints it (its list goes to a spreadsheet).
        QCOMPARE(kind, int(rptFeesDues));
        return;
    }
    // A kind printed by several windows (kind 27) may leave columns to one of them: the day book's
    // summary has no company heading.
    QSet<QString> w;
    // One print writing a column is enough for the whole kind. For kind 27 the heading columns
    // come from the fees summary alone, so a column missing from just one of several prints is not
    // noticed.
    for (const Print &p : prints)
        w += written(p);
    // The class report is printed without a title; its layout keeps the title line as an optional one.
    if (kind == rptClassReport)
        w.insert(QStringLiteral("T16"));
    QStringList blank, unread;
    for (const QString &c : read)
        if (!w.contains(c.toUpper()))
            blank << c;
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("no print of kind %1 writes %2, which its layout reads")
                                             .arg(kind).arg(blank.join(QStringLiteral(", ")))));
    // And the layout shows every column the prints write, but N1: the record id or row number that
    // orders the lines and that some pages leave out.
    QSet<QString> readSet;
    for (const QString &c : read)
        readSet.insert(c.toUpper());
    // N1 is excused only here. A layout that reads N1 when no print writes it has already failed
    // above.
    for (const QString &c : w)
        if (!readSet.contains(c) && c != QLatin1String("N1"))
            unread << c;
    // QSet has no fixed order; sorting keeps the failure message the same from run to run.
    unread.sort();
    QVERIFY2(unread.isEmpty(), qPrintable(QStringLiteral("the layout of kind %1 shows none of %2, which its prints write")
                                              .arg(kind).arg(unread.join(QStringLiteral(", ")))));
}

QTEST_MAIN(TestReportColumns)
#include "tst_report_columns.moc"
