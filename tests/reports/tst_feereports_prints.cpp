// The prints of the receipt book and the fee set-up reports: the print-table rows each writes from
// the list shown, its title and company heading, and a print of an empty list.
#include "RegistersFixture.h"
#include "ReportHandOff.h"
#include "feereports/FeeReports.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"

#include <QTest>

using namespace Registers;
using namespace FeeReports;
using RegistersFixture::d;

// These tests stop at the print table: they call a print function, then read back the rows, the
// report code and the number of times the viewer was opened. No page is rendered, so a failure
// here points at the writing of the rows and not at a layout.
class TestFeeReportPrints : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiptBook();
    void feesStructure();
    void categoryWise();
    void headWiseConcession();
    void concessionRegisterPage();
    void emptyListKeepsEarlierReport();
    void amountsFromRowValues_data();
    void amountsFromRowValues();

private:
    Rows printed(Database &db)
    {
        // The rowid order is the order of writing, so rows[0] is the first line of the list and
        // the last index is its totals line where one is written.
        return db.query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    }
    // Openings of the viewer since init(), or since a test last set it back to 0.
    int m_opened = 0;
};

void TestFeeReportPrints::init()
{
    // Qt Test runs all test functions on one object, so a count left by the test before would
    // carry over.
    m_opened = 0;
    // The opener holds `this`, so cleanup() has to take it out again before the test object goes
    // away.
    Reports::setViewerOpener([this] { ++m_opened; });
}

void TestFeeReportPrints::cleanup() { Reports::setViewerOpener({}); }

void TestFeeReportPrints::receiptBook()
{
    auto school = RegistersFixture::makeSchool();
    // The text must be in Company before the print runs, since the print copies it into the rows,
    // where it is checked as C13.
    school.db().exec(QStringLiteral("UPDATE Company SET DealsIn = 'State Board'"));
    const ReceiptBook book = queryReceiptBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), {}, {}, {}, {}, {}});
    QVERIFY(printReceiptBook(book.list, receiptBookTitle(d(2024, 4, 1), d(2024, 5, 31))));
    QCOMPARE(m_opened, 1);
    QCOMPARE(App::ReportCode, rptReceiptBook);
    const Rows rows = printed(school.db());
    // One row for each receipt and none for the total: the "Total (4 receipts)" line of the
    // printed page is not a row of this table.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].amount("N1"), 1.0);
    QCOMPARE(rows[0].text("T1"), QStringLiteral("05-04-2024"));
    QCOMPARE(rows[0].text("T3"), QStringLiteral("Asha Rawat"));
    QCOMPARE(rows[0].text("T8"), QStringLiteral("1"));
    QCOMPARE(rows[0].amount("N2"), 1234.5);
    // This compares equal for a null and for an empty text; where the difference matters the tests
    // ask isNull instead.
    QCOMPARE(rows[1].text("T6"), QString());   // no section
    QCOMPARE(rows[3].amount("N1"), 4.0);
    // Title and company heading are read from the last row, so writing them into the first row
    // alone would not pass.
    QCOMPARE(rows[3].text("T16"), QStringLiteral("RECEIPT BOOK FROM : 01-04-2024 TO 31-05-2024"));
    QCOMPARE(rows[3].text("C1"), QStringLiteral("Test School"));
    QCOMPARE(rows[3].text("C13"), QStringLiteral("State Board"));
    QVERIFY(rows[0].isNull("T9"));   // the hidden id is not written
}

void TestFeeReportPrints::feesStructure()
{
    auto school = RegistersFixture::makeSchool();
    const ListTable t = queryFeesStructure(school.db(), 2, 1, 1);
    QVERIFY(printFeesStructure(t, feesStructureTitle("II", "General", "Bus 1")));
    QCOMPARE(App::ReportCode, rptFeesStructure);
    const Rows rows = printed(school.db());
    QCOMPARE(rows.size(), 5);   // the totals line included
    QCOMPARE(rows[1].text("T1"), QStringLiteral("Annual"));
    // The list of months keeps its closing comma and blank even when it holds a single month.
    QCOMPARE(rows[1].text("T3"), QStringLiteral("Apr, "));
    // The amounts of this report travel as finished texts in T columns, so the decimals are part
    // of the comparison.
    QCOMPARE(rows[1].text("T6"), QStringLiteral("300.00"));
    QCOMPARE(rows[4].text("T1"), QString());
    // The label stands in the second column with its leading blanks, and the first column of the
    // totals line stays empty.
    QCOMPARE(rows[4].text("T2"), QStringLiteral("         Totals"));
    QCOMPARE(rows[4].text("T6"), QStringLiteral("8500.00"));
    QCOMPARE(rows[4].text("T16"), QStringLiteral("FEES STRUCTURE FOR THE CLASS : II CATEGORY : General ROUTE : Bus 1"));
}

void TestFeeReportPrints::categoryWise()
{
    auto school = RegistersFixture::makeSchool();
    QVERIFY(printCategoryWise(queryCategoryWise(school.db(), 1), categoryWiseTitle("General")));
    QCOMPARE(App::ReportCode, rptCategoryWiseDetails);
    const Rows rows = printed(school.db());
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].text("T1"), QStringLiteral("Asha"));
    QCOMPARE(rows[1].text("T4"), QStringLiteral("A-101"));
    QCOMPARE(rows[1].amount("N5"), 1410.0);
    QCOMPARE(rows[1].amount("N6"), 1234.5);
    // What is left after payment: 1410.0 - 1234.5 = 175.5.
    QCOMPARE(rows[1].amount("N7"), 175.5);
    // A negative amount must reach the table with its sign.
    QCOMPARE(rows[2].amount("N5"), -50.0);
    QCOMPARE(rows[0].text("T16"), QStringLiteral("CATEGORY WISE REPORT FOR : General"));
}

void TestFeeReportPrints::headWiseConcession()
{
    auto school = RegistersFixture::makeSchool();
    QVERIFY(printHeadWiseConcession(queryHeadWiseConcession(school.db(), {}), headWiseConcessionTitle()));
    QCOMPARE(App::ReportCode, rptFeesHeadWiseConcession);
    const Rows rows = printed(school.db());
    // Four concessions and the totals line.
    QCOMPARE(rows.size(), 5);
    QCOMPARE(rows[0].text("T1"), QStringLiteral("II"));
    QCOMPARE(rows[0].text("T2"), QStringLiteral("A"));       // the section
    // The admission number goes to T17, out of step with the cells around it, so the T numbers
    // cannot be read as cell positions.
    QCOMPARE(rows[0].text("T17"), QStringLiteral("A-101"));  // the admission number
    QCOMPARE(rows[0].text("T4"), QStringLiteral("Annual"));
    // T7 is a text as well: "150" is expected as it stands, and "150.00" would fail.
    QCOMPARE(rows[0].text("T7"), QStringLiteral("150"));
    // The student who is gone reads as an empty section.
    QCOMPARE(rows[3].text("T3"), QStringLiteral("Ghost"));
    QCOMPARE(rows[3].text("T2"), QString());
    QCOMPARE(rows[4].text("T1"), QStringLiteral("     Totals"));
    QCOMPARE(rows[4].text("T7"), QStringLiteral("330.25"));
    QVERIFY(rows[1].isNull("T9"));   // the reason is not printed
}

void TestFeeReportPrints::concessionRegisterPage()
{
    auto school = RegistersFixture::makeSchool();
    const ListTable all = queryConcessionRegister(school.db(), {d(2024, 4, 1), d(2024, 5, 31), 1, {}, 3, {}});
    const ConcessionPage page = concessionPage(all, 0);
    // Only the rows of the page are passed on, so the print follows the page shown and not the
    // whole register.
    QVERIFY(printConcessionRegister(page.rows, concessionRegisterTitle(d(2024, 4, 1), d(2024, 5, 31))));
    QCOMPARE(App::ReportCode, rptConcessionRegister);
    const Rows rows = printed(school.db());
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].amount("N1"), 6.0);
    QCOMPARE(rows[1].text("T1"), QStringLiteral("06-05-2024"));
    QCOMPARE(rows[1].text("T2"), QStringLiteral("4"));
    QCOMPARE(rows[1].text("T3"), QStringLiteral("A-103"));
    QCOMPARE(rows[1].text("T17"), QStringLiteral("3"));
    QCOMPARE(rows[1].text("T4"), QStringLiteral("Chand Bisht"));
    QCOMPARE(rows[1].text("T8"), QStringLiteral("Bus 1"));
    QCOMPARE(rows[1].amount("N2"), 150.0);
    QCOMPARE(rows[1].text("T16"), QStringLiteral("CONCESSION REGISTER FROM 01-04-2024 TO 31-05-2024"));
    QCOMPARE(rows[1].text("C1"), QStringLiteral("Test School"));
    QVERIFY(rows[1].isNull("C13"));
}

void TestFeeReportPrints::emptyListKeepsEarlierReport()
{
    auto school = RegistersFixture::makeSchool();
    // This print leaves four rows and its report code behind; the refused prints below must not
    // disturb either.
    QVERIFY(printCategoryWise(queryCategoryWise(school.db(), 1), categoryWiseTitle("General")));
    // The print above has already opened the viewer once, so the count starts again for the
    // refused ones.
    m_opened = 0;
    // A print that has nothing to write must return false before it clears the table, sets the
    // report code or opens the viewer.
    QVERIFY(!printFeesStructure(queryFeesStructure(school.db(), 0, 0, 0), QString()));
    QVERIFY(!printConcessionRegister({}, QString()));
    QCOMPARE(m_opened, 0);
    QCOMPARE(App::ReportCode, rptCategoryWiseDetails);
    QCOMPARE(printed(school.db()).size(), 4);
    // A receipt book of no receipts is an empty receipt book, never the earlier report's rows under its name.
    QVERIFY(printReceiptBook(queryReceiptBook(school.db(), {d(2030, 1, 1), d(2030, 1, 2), {}, {}, {}, {}, {}}).list, QString()));
    QCOMPARE(m_opened, 1);
    QCOMPARE(App::ReportCode, rptReceiptBook);
    // The earlier four rows are gone although no new ones came, so the table is cleared even for
    // an empty receipt book.
    QCOMPARE(printed(school.db()).size(), 0);
}

// The amounts a print writes are the numbers the rows carry, never their texts read back: a text
// written as the printed lists group it ("1,23,456.78") would read as 1.
void TestFeeReportPrints::amountsFromRowValues_data()
{
    QTest::addColumn<int>("report");       // 0 receipt book, 1 category-wise, 2 concession register
    QTest::addColumn<int>("firstCell");    // the first amount cell
    QTest::addColumn<QStringList>("columns");
    // Nine text cells come before the one amount, so the test builds rows of 10 cells here, 5 + 3
    // = 8 for category-wise and 10 + 1 = 11 for the concession register.
    QTest::newRow("receipt book") << 0 << 9 << QStringList{"N2"};
    QTest::newRow("category-wise") << 1 << 5 << QStringList{"N5", "N6", "N7"};
    QTest::newRow("concession register") << 2 << 10 << QStringList{"N2"};
}

void TestFeeReportPrints::amountsFromRowValues()
{
    QFETCH(int, report);
    QFETCH(int, firstCell);
    QFETCH(QStringList, columns);
    // The first value takes grouping commas, the second is below one rupee and the third is
    // negative.
    const QVector<double> amounts{123456.78, 0.05, -2500.5};
    QVector<ListRow> rows;
    for (int i = 0; i < 2; ++i) {
        ListRow r;
        r.id = 10 + i;
        // Each cell starts as "x", so an amount taken from the wrong cell cannot pass as a number.
        r.cells = QStringList(firstCell + int(columns.size()), QStringLiteral("x"));
        for (int k = 0; k < columns.size(); ++k) {
            // The values are rotated by row and column: category-wise gets 123456.78, 0.05,
            // -2500.5 in row 0 and 0.05, -2500.5, 123456.78 in row 1, so a swap of columns or rows
            // shows up.
            r.amounts << amounts[(i + k) % amounts.size()];
            r.cells[firstCell + k] = Money::grouped(Money::paiseHalfEven(r.amounts.back()));
        }
        rows.push_back(r);
    }
    ListTable table;
    table.rows = rows;
    // The line builders only turn rows into print lines, so this test needs no school and no print
    // table.
    const Reports::PrintLines lines = report == 0   ? receiptBookLines(table)
                                      : report == 1 ? categoryWiseLines(table)
                                                    : concessionRegisterLines(rows);
    QCOMPARE(lines.size(), 2);
    for (int k = 0; k < columns.size(); ++k) {
        double sum = 0;
        for (int i = 0; i < 2; ++i) {
            // QCOMPARE allows doubles a tiny relative difference, but a 1 read from "1,23,456.78"
            // is far outside it.
            QCOMPARE(lines[i].value(columns[k]).toDouble(), rows[i].amounts[k]);
            sum += lines[i].value(columns[k]).toDouble();
        }
        QCOMPARE(sum, rows[0].amounts[k] + rows[1].amounts[k]);
    }
}

// A QCoreApplication is enough here, as these tests show no widget and paint no page.
QTEST_GUILESS_MAIN(TestFeeReportPrints)
#include "tst_feereports_prints.moc"
