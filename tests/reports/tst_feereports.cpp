// The fee set-up reports: the fees structure, the category-wise details, the fee-head-wise
// concessions and the concession register with its pages, on the hand-worked school.
#include "RegistersFixture.h"
#include "feereports/FeeReports.h"

#include <QTest>

using namespace FeeReports;
using RegistersFixture::d;

// Checks the fee set-up reports by running their queries on a small school and comparing captions,
// cells, ids and totals with figures worked out by hand. Qt Test calls the private slots; one with
// a matching _data slot runs once per row of that table, fetching the columns by name. Every test
// that queries a database builds its own school with makeSchool, so none depends on what another
// left behind. The pages test needs no database: it fills a register table in memory and cuts a
// page from it. Texts are compared exactly, so spacing and decimals in the expected strings
// matter.
class TestFeeReports : public QObject {
    Q_OBJECT
private slots:
    void feesStructure();
    void feesStructureWithoutRouteOrClass();
    void categoryWise();
    void headWise_data();
    void headWise();
    void concessionRegister_data();
    void concessionRegister();
    void concessionRegisterRefusesUnknownField();
    void pages_data();
    void pages();
};

void TestFeeReports::feesStructure()
{
    auto school = RegistersFixture::makeSchool();
    // The ids are class, category and route, in the order the title names them: class II, General,
    // Bus 1.
    const ListTable t = queryFeesStructure(school.db(), 2, 1, 1);
    QCOMPARE(t.captions(), QStringList({"Fees Head", "Frequency", "Months", "Fees Value", "Count", "Total Fees"}));
    QCOMPARE(t.rows.size(), 5);
    QCOMPARE(t.rows[0].cells, QStringList({"Tuition", "Monthly", "Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec", "500.00",
                                           "12", "6000.00"}));
    QCOMPARE(t.rows[1].cells, QStringList({"Annual", "Yearly", "Apr, ", "300.00", "1", "300.00"}));
    // A plan row whose fee head is gone reads as empty values and does not stop the list.
    QCOMPARE(t.rows[2].cells, QStringList({"Old Head", "", "", "100.00", "0", "0.00"}));
    // June is absent from the route's months, so the count is 11 and the total 11 x 200.00 =
    // 2200.00.
    QCOMPARE(t.rows[3].cells, QStringList({"Transportation From Bus 1", "Monthly", "Jan, Feb, Mar, Apr, May, Jul, Aug, Sep, Oct, Nov, Dec",
                                           "200.00", "11", "2200.00"}));
    // The totals line adds the last column only: 6000.00 + 300.00 + 0.00 + 2200.00 = 8500.00. Its
    // label sits in the second column with leading spaces.
    QCOMPARE(t.rows[4].cells, QStringList({"", "         Totals", "", "", "", "8500.00"}));
    // The route plan whose route is gone still closes with the totals line.
    const ListTable gone = queryFeesStructure(school.db(), 2, 1, 5);
    QCOMPARE(gone.rows[3].cells, QStringList({"Transportation From Gone Road", "", "", "90.00", "0", "0.00"}));
    // With no months counted, the missing route adds 0.00, which leaves the heads alone: 6000.00 +
    // 300.00 = 6300.00.
    QCOMPARE(gone.rows.last().cells[5], QStringLiteral("6300.00"));
    QCOMPARE(feesStructureTitle("II", "General", "Bus 1"), QStringLiteral("FEES STRUCTURE FOR THE CLASS : II CATEGORY : General ROUTE : Bus 1"));
}

void TestFeeReports::feesStructureWithoutRouteOrClass()
{
    auto school = RegistersFixture::makeSchool();
    const ListTable noRoute = queryFeesStructure(school.db(), 2, 1, 0);
    // Route 0 drops the transportation row altogether, leaving three fee heads and the totals
    // line.
    QCOMPARE(noRoute.rows.size(), 4);
    QCOMPARE(noRoute.rows.last().cells[5], QStringLiteral("6300.00"));
    // Class 0 gives a wholly empty list, without even a totals line.
    QVERIFY(queryFeesStructure(school.db(), 0, 1, 1).rows.isEmpty());
}

void TestFeeReports::categoryWise()
{
    auto school = RegistersFixture::makeSchool();
    const ListTable t = queryCategoryWise(school.db(), 1);
    QCOMPARE(t.captions(), QStringList({"Student", "Father", "Class", "Regn No.", "Roll No.", "Fees Amt", "Rec. Amt.", "Bal. Amt."}));
    QCOMPARE(t.rows.size(), 4);
    // The balance never shows below zero here: 250 less 250.25 reads "0", as does Chand's -50 less
    // 0. Asha's is a plain difference, 1410 - 1234.5 = 175.5. Amounts in this report are not
    // padded to two decimals.
    QCOMPARE(t.rows[0].cells, QStringList({"Dev", "Sean O'Neil", "I", "O'10", "4", "250", "250.25", "0"}));
    QCOMPARE(t.rows[1].cells, QStringList({"Asha", "Mohan Rawat", "II", "A-101", "1", "1410", "1234.5", "175.5"}));
    // A Null father's name reads as empty text.
    QCOMPARE(t.rows[2].cells, QStringList({"Chand", "", "V*A", "A-103", "3", "-50", "0", "0"}));
    QVERIFY(queryCategoryWise(school.db(), 0).rows.isEmpty());
    QCOMPARE(categoryWiseTitle("Staff"), QStringLiteral("CATEGORY WISE REPORT FOR : Staff"));
}

void TestFeeReports::headWise_data()
{
    QTest::addColumn<QStringList>("boxes");   // fee head, class, name
    QTest::addColumn<QStringList>("firstColumn");
    QTest::addColumn<QString>("total");
    // Empty boxes filter nothing, so this row gives the full total that the filtered rows take a
    // share of.
    QTest::newRow("all, by fee head") << QStringList{"", "", ""} << QStringList{"II", "II", "II", "III", "     Totals"} << "330.25";
    QTest::newRow("fee head prefix") << QStringList{"t", "", ""} << QStringList{"II", "III", "     Totals"} << "150.00";
    // Matching ignores case, since "iii" finds class III, and leaves out II because the typed text
    // must begin the value.
    QTest::newRow("class prefix") << QStringList{"", "iii", ""} << QStringList{"III", "     Totals"} << "100.00";
    QTest::newRow("name prefix") << QStringList{"", "", "As"} << QStringList{"II", "II", "     Totals"} << "200.00";
    // The percent sign is taken literally; as a wildcard it would bring back every row.
    QTest::newRow("nothing matches: totals line alone") << QStringList{"%", "", ""} << QStringList{"     Totals"} << "0.00";
    QTest::newRow("a quote matches itself") << QStringList{"", "", "O'"} << QStringList{"     Totals"} << "0.00";
}

void TestFeeReports::headWise()
{
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, firstColumn);
    QFETCH(QString, total);
    auto school = RegistersFixture::makeSchool();
    const ListTable t = queryHeadWiseConcession(school.db(), {boxes[0], boxes[1], boxes[2]});
    QStringList got;
    for (const ListRow &r : t.rows)
        got << r.cell(0);
    QCOMPARE(got, firstColumn);
    // The totals line closes the list even when nothing matched, with the sum in the eighth of ten
    // cells.
    QCOMPARE(t.rows.last().cells, QStringList({"     Totals", "", "", "", "", "", "", total, "", ""}));
}

void TestFeeReports::concessionRegister_data()
{
    QTest::addColumn<int>("field1");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<int>("field2");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QList<qint64>>("ids");
    // Fields are chosen by number: 1 is the name, 3 the class, 5 the category. An empty text sets
    // no condition, which is why receipt 6 with its Null category stays.
    QTest::newRow("every receipt with a concession, Null category kept") << 1 << "" << 5 << "" << QList<qint64>{5, 6};
    // Chand contains an "a" but does not begin with one, so only Asha's receipt 5 is left.
    QTest::newRow("first name") << 1 << "a" << 3 << "" << QList<qint64>{5};
    // Both conditions must hold. The star is an ordinary character that matches the one in class
    // V*A.
    QTest::newRow("class with a star") << 3 << "V*" << 3 << "v" << QList<qint64>{6};
    QTest::newRow("category typed: Null never matches") << 5 << "G" << 1 << "" << QList<qint64>{5};
    QTest::newRow("quote matches itself") << 0 << "O'" << 1 << "" << QList<qint64>{};
}

void TestFeeReports::concessionRegister()
{
    QFETCH(int, field1);
    QFETCH(QString, text1);
    QFETCH(int, field2);
    QFETCH(QString, text2);
    QFETCH(QList<qint64>, ids);
    auto school = RegistersFixture::makeSchool();
    // Both ends of the range included: 05-04 and 06-05.
    const ListTable t = queryConcessionRegister(school.db(), {d(2024, 4, 5), d(2024, 5, 6), field1, text1, field2, text2});
    QList<qint64> got;
    for (const ListRow &r : t.rows)
        got << r.id;
    QCOMPARE(got, ids);
    // Only the unfiltered case returns both receipts, so the full cells and the sum 100.00 +
    // 150.00 are checked there.
    if (ids == QList<qint64>{5, 6}) {
        QCOMPARE(t.rows[0].cells, QStringList({"5", "05-04-2024", "1", "A-101", "1", "Asha Rawat", "II", "A", "General", "Bus 1", "100.00"}));
        QCOMPARE(t.rows[1].cells, QStringList({"6", "06-05-2024", "4", "A-103", "3", "Chand Bisht", "V*A", "A", "", "Bus 1", "150.00"}));
        QCOMPARE(concessionTotal(t.rows), 250.0);
    }
}

void TestFeeReports::concessionRegisterRefusesUnknownField()
{
    auto school = RegistersFixture::makeSchool();
    // Field number 9 must raise an exception rather than be ignored, which would silently return
    // an unfiltered register.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, queryConcessionRegister(school.db(), {d(2024, 4, 1), d(2024, 5, 6), 9, {}, 1, {}}));
    QCOMPARE(concessionRegisterTitle(d(2024, 4, 1), d(2024, 5, 6)), QStringLiteral("CONCESSION REGISTER FROM 01-04-2024 TO 06-05-2024"));
}

void TestFeeReports::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("showing");
    QTest::addColumn<QStringList>("links");    // captions, the current page's in brackets
    QTest::addColumn<QList<int>>("targets");
    QTest::addColumn<double>("total");
    QTest::newRow("none") << 0 << 0 << "0" << QStringList{} << QList<int>{} << 0.0;
    // Page indexes start at 0 and a page holds 20 rows. The total covers the page shown, not the
    // whole register: 1 + 2 + ... + 20 = 210.
    QTest::newRow("21 rows, page 1") << 21 << 0 << "1 - 20" << QStringList{"[1]", "2"} << QList<int>{0, 1} << 210.0;
    QTest::newRow("21 rows, page 2") << 21 << 1 << "21 - 21" << QStringList{"1", "[2]"} << QList<int>{0, 1} << 21.0;
    // Page links come in blocks of five. The "->>" link leads to the first page of the next block,
    // index 5.
    QTest::newRow("120 rows, page 1") << 120 << 0 << "1 - 20" << QStringList{"[1]", "2", "3", "4", "5", "->>"}
                                      << QList<int>{0, 1, 2, 3, 4, 5} << 210.0;
    // The sixth page opens the second block, so "<<-" leads back to index 4, the last page of the
    // first. Rows 101 to 120 sum to 20 x 110.5 = 2210.
    QTest::newRow("120 rows, page 6") << 120 << 5 << "101 - 120" << QStringList{"<<-", "[6]"} << QList<int>{4, 5} << 2210.0;
    QTest::newRow("120 rows, page 5") << 120 << 4 << "81 - 100" << QStringList{"1", "2", "3", "4", "[5]", "->>"}
                                      << QList<int>{0, 1, 2, 3, 4, 5} << 1810.0;
}

void TestFeeReports::pages()
{
    QFETCH(int, rows);
    QFETCH(int, page);
    QFETCH(QString, showing);
    QFETCH(QStringList, links);
    QFETCH(QList<int>, targets);
    QFETCH(double, total);
    ListTable all = concessionRegisterColumns();
    for (int i = 1; i <= rows; ++i) {
        ListRow r;
        r.id = i;
        // Eleven cells match the width of a register row; the last, index 10, holds the
        // concession.
        r.cells = QStringList(11, QString());
        r.amounts = {double(i)};   // row i concedes i
        r.cells[10] = Registers::amountText(i);
        all.rows.push_back(r);
    }
    const ConcessionPage p = concessionPage(all, page);
    QCOMPARE(p.results, rows);
    QCOMPARE(p.showing, showing);
    QCOMPARE(p.total, total);
    QStringList gotLinks;
    QList<int> gotTargets;
    for (const PageLink &l : p.links) {
        gotLinks << (l.current ? QStringLiteral("[%1]").arg(l.caption) : l.caption);
        gotTargets << l.pageIndex;
    }
    QCOMPARE(gotLinks, links);
    QCOMPARE(gotTargets, targets);
    // An empty page has no first row to read. Otherwise ids equal row positions, so page index 5
    // must start at 5 x 20 + 1 = 101.
    if (rows > 0)
        QCOMPARE(p.rows.first().id, qint64(page * 20 + 1));
}

// The guiless main runs the tests without a display. The moc include after it is needed because
// the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFeeReports)
#include "tst_feereports.moc"
