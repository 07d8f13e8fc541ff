// The collection summaries on a school whose figures were worked out by hand (SummaryFixture.h):
// the monthly summary, the class-wise fees summary in both modes and the rows of report kind 27;
// and the grouped computation against the cell-by-cell one on the fixture and on a demo school.
#include "DemoSchool.h"
#include "SummaryFixture.h"
#include "summary/FeesSummary.h"
#include "summary/Kind27Rows.h"
#include "summary/MonthlySummary.h"
#include "summary/SummaryPrint.h"

#include <QDir>
#include <QtTest>

using namespace Summary;
using SummaryFixture::kFrom;
using SummaryFixture::kTo;

namespace {

// Scans the cells in turn and returns the first whose name matches, in either case. A column that
// was not set comes back as an invalid QVariant, which reads as 0 or an empty string once
// converted, so a check that a column is absent has to ask isValid().
QVariant cell(const Reports::PrintLine &line, const QString &column)
{
    for (const auto &[c, v] : line.cells())
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

// Drops the ids and keeps the order, so a comparison with the result checks the sorting of the
// heads as well as which were found.
QStringList names(const QVector<QPair<qint64, QString>> &heads)
{
    QStringList n;
    for (const auto &h : heads)
        n << h.second;
    return n;
}

// Stands for the amount cells of a row without money: 13 in the monthly list (twelve months and
// the total), 11 in the plain fees summary with all five heads (the heads and six fixed columns).
QStringList zeros(int n)
{
    QStringList z;
    for (int i = 0; i < n; ++i)
        z << QStringLiteral("0.00");
    return z;
}

} // namespace

// The class has no fields. Tests that need data build their own school or demo database, so they
// pass nothing on and can run singly or in any order. A slot ending in _data supplies the rows for
// the slot of the same name without that ending, and Qt Test pairs the two by name.
class TestSummaryRules : public QObject {
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();

    void feeHeadSearch_data();
    void feeHeadSearch();
    void monthlySummaryList();
    void monthlySummaryPrint();

    void feesSummaryList_data();
    void feesSummaryList();
    void kind27Rows();
    void receiptRange();

    void groupedEqualsPerCell_data();
    void groupedEqualsPerCell();
    void groupedEqualsPerCellOnDemoSchool();
};

// Units are ten-thousandths of a rupee, so 10.125 is 101250. The three texts are the same amount
// rounded half to even, rounded half away from zero, and in the plain form without needless zeros.
void TestSummaryRules::amounts_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QString>("halfEven");
    QTest::addColumn<QString>("halfAway");
    QTest::addColumn<QString>("plain");
    // A tie on an even paisa: 1012.5 paise stays at 1012 by half to even and goes to 1013 by half
    // away. This row and the next are needed together, since only an even last digit tells the two
    // roundings apart.
    QTest::newRow("10.125") << qint64(101250) << "10.12" << "10.13" << "10.13";
    // A tie on an odd paisa: 1013.5 goes to 1014 by either rule.
    QTest::newRow("10.135") << qint64(101350) << "10.14" << "10.14" << "10.14";
    QTest::newRow("0.005") << qint64(50) << "0.00" << "0.01" << "0.01";
    QTest::newRow("1250.5") << qint64(12505000) << "1250.50" << "1250.50" << "1250.5";
    QTest::newRow("1250") << qint64(12500000) << "1250.00" << "1250.00" << "1250";
    QTest::newRow("zero") << qint64(0) << "0.00" << "0.00" << "0";
    // Below zero the tie at 234.5 paise goes to the even 234 or away from zero to 235, so half
    // away makes the amount more negative.
    QTest::newRow("-2.345") << qint64(-23450) << "-2.34" << "-2.35" << "-2.35";
    // Less than half a paisa below zero rounds to nothing, and the minus sign must go with it:
    // "0.00", not "-0.00".
    QTest::newRow("-0.004") << qint64(-40) << "0.00" << "0.00" << "0";
    QTest::newRow("large") << qint64(123456789012340000) << "12345678901234.00" << "12345678901234.00" << "12345678901234";
    // A stored 7777777761439.77 summed in ten-thousandths of a rupee comes back with binary noise.
    QTest::newRow("13 digits with noise") << qint64(77777777614397696) << "7777777761439.77" << "7777777761439.77" << "7777777761439.77";
}

void TestSummaryRules::amounts()
{
    QFETCH(qint64, units);
    QFETCH(QString, halfEven);
    QFETCH(QString, halfAway);
    QFETCH(QString, plain);
    QCOMPARE(amountText(units, Rounding::HalfEven), halfEven);
    QCOMPARE(amountText(units, Rounding::HalfAway), halfAway);
    QCOMPARE(plainText(units), plain);
}

void TestSummaryRules::feeHeadSearch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("heads");
    // In order of name, not of id: in the fixture these heads have the ids 5, 2, 3, 4 and 1. The
    // digit sorts before the letters.
    const QStringList all{"50% Rebate", "Annual", "D'Souza Fund", "Tiffin", "Tuition"};
    QTest::newRow("empty: every head, by name") << "" << all;
    QTest::newRow("t, either case") << "t" << QStringList{"Tiffin", "Tuition"};
    QTest::newRow("T") << "T" << QStringList{"Tiffin", "Tuition"};
    QTest::newRow("apostrophe simply matches") << "d'" << QStringList{"D'Souza Fund"};
    QTest::newRow("percent is a letter") << "50%" << QStringList{"50% Rebate"};
    // In an SQL LIKE pattern the underscore would stand for any one character and find "50%
    // Rebate". The empty result shows that it is taken literally.
    QTest::newRow("underscore is a letter") << "5_" << QStringList{};
    QTest::newRow("star is any run") << "*" << all;
    // The pattern covers the beginning of the name and the rest may follow, so "T?" finds names
    // much longer than two characters.
    QTest::newRow("question mark is one character") << "T?" << QStringList{"Tiffin", "Tuition"};
    QTest::newRow("only the beginning of a name") << "uition" << QStringList{};
}

void TestSummaryRules::feeHeadSearch()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, heads);
    SummaryFixture::School s;
    QCOMPARE(names(feeHeads(s.db(), typed)), heads);
    // Both summaries take their columns or rows from the same search.
    QCOMPARE(int(monthlySummary(s.db(), typed, kFrom, kTo).size()), int(heads.size()));
}

void TestSummaryRules::monthlySummaryList()
{
    SummaryFixture::School s;
    // The Summary:: prefix is needed. Inside this slot the bare name finds the slot itself, which
    // takes no arguments and hides the function brought in by the using directive. The same holds
    // in feesSummaryList and kind27Rows.
    const SummaryList list = Summary::monthlySummaryList(monthlySummary(s.db(), QString(), kFrom, kTo));
    // The extra parentheses keep the braced list as one macro argument. Without them the
    // preprocessor would split it at its commas.
    QCOMPARE(list.headers, (QStringList{"FeesID", "Fees Head", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                        "Nov", "Dec", "Total"}));
    // Builds the 15 cells of a row from just the months that hold money. Month m lands at index m
    // + 1, so June is cell 7, and months left out of the map read "0.00".
    auto row = [](const QString &id, const QString &name, QMap<int, QString> months, const QString &total) {
        QStringList r{id, name};
        for (int m = 1; m <= 12; ++m)
            r << months.value(m, QStringLiteral("0.00"));
        r << total;
        return r;
    };
    // The columns run January to December although the period runs April to March, so the March
    // 2025 amounts stand to the left of those for April 2024.
    const QVector<QStringList> expected{
        row("5", "50% Rebate", {}, "0.00"),
        // The miscellaneous line has no month and counts nowhere.
        row("2", "Annual", {{6, "500.00"}}, "500.00"),
        // 10.125 shows half to even; the row total adds the sums as fetched (10.125 + 0.005).
        row("3", "D'Souza Fund", {{6, "10.12"}, {7, "0.00"}}, "10.13"),
        row("4", "Tiffin", {{3, "200.00"}}, "200.00"),
        // Transport lines and the receipt after the period never count.
        row("1", "Tuition", {{3, "1200.00"}, {4, "1000.00"}, {5, "1000.00"}}, "3200.00"),
        // The totals row adds what is shown: June 510.12, while the total column adds the shown
        // row totals, 3910.13.
        row("", "     Totals", {{3, "1400.00"}, {4, "1000.00"}, {5, "1000.00"}, {6, "510.12"}, {7, "0.00"}}, "3910.13"),
    };
    // The corner cell cannot be had by adding the totals row across: 1400.00 + 1000.00 + 1000.00 +
    // 510.12 + 0.00 is 3910.12, while the total column added down gives 3910.13.
    QCOMPARE(list.texts(), expected);

    // No head matches: the totals row alone.
    const SummaryList none = Summary::monthlySummaryList(monthlySummary(s.db(), QStringLiteral("zz"), kFrom, kTo));
    QCOMPARE(none.texts(), (QVector<QStringList>{QStringList{"", "     Totals"} + zeros(13)}));
    // Both ends of the period count: a period of the first day alone holds receipt 1.
    const SummaryList firstDay = Summary::monthlySummaryList(monthlySummary(s.db(), QStringLiteral("Tuition"), kFrom, kFrom));
    // An amount goes under the month its fee line is for, not the month of the receipt: a receipt
    // of 1 April fills both April and May. After id and name are cut off, the row is three zeros,
    // the two months, seven zeros and the total.
    QCOMPARE(firstDay.texts()[0].mid(2), (QStringList{"0.00", "0.00", "0.00", "1000.00", "1000.00"} + zeros(7) + QStringList{"2000.00"}));
    const SummaryList lastDay = Summary::monthlySummaryList(monthlySummary(s.db(), QStringLiteral("Tuition"), kTo, kTo));
    // Index 4 is March, after id, name, January and February.
    QCOMPARE(lastDay.texts()[0][4], QStringLiteral("1200.00"));
}

void TestSummaryRules::monthlySummaryPrint()
{
    SummaryFixture::School s;
    // "D" finds a single head, so the totals row must repeat that head's figures.
    const SummaryList list = Summary::monthlySummaryList(monthlySummary(s.db(), QStringLiteral("D"), kFrom, kTo));
    const Reports::PrintLines lines = monthlySummaryPrintLines(list);
    QCOMPARE(lines.size(), 2);   // the head and the totals row
    // The print line carries the id as a number in N1, the name in T1, month m in T(m + 1) and the
    // row total in T14.
    QCOMPARE(cell(lines[0], "N1").toDouble(), 3.0);
    QCOMPARE(cell(lines[0], "T1").toString(), QStringLiteral("D'Souza Fund"));
    QCOMPARE(cell(lines[0], "T7").toString(), QStringLiteral("10.12"));   // June
    QCOMPARE(cell(lines[0], "T8").toString(), QStringLiteral("0.00"));    // July
    QCOMPARE(cell(lines[0], "T14").toString(), QStringLiteral("10.13"));
    // The totals row has an empty id in the list, which reads as 0 here.
    QCOMPARE(cell(lines[1], "N1").toDouble(), 0.0);
    QCOMPARE(cell(lines[1], "T1").toString(), QStringLiteral("     Totals"));
    QCOMPARE(cell(lines[1], "T14").toString(), QStringLiteral("10.13"));
    QVERIFY(!cell(lines[0], "T15").isValid());
    QCOMPARE(monthlySummaryTitle(), QStringLiteral(" FEES MONTHLY SUMMARY "));
}

void TestSummaryRules::feesSummaryList_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<bool>("oldBalance");
    QTest::addColumn<QString>("classTyped");
    QTest::addColumn<QVector<QStringList>>("rows");
    // Heads: 50% Rebate, Annual, D'Souza Fund, Tiffin, Tuition; then Transport, Late Fees, Total,
    // Concession, Net Fees, Rec. Fees.
    QTest::newRow("all sections: Null sections and misc receipts count")
        << "" << false << ""
        << QVector<QStringList>{
               {"1", "I", "0.00", "500.00", "10.13", "0.00", "2000.00", "300.00", "10.00", "2820.13", "50.00", "2770.13", "2510.13"},
               {"2", "II", "0.00", "500.00", "0.00", "200.00", "1200.00", "400.00", "0.00", "2300.00", "0.00", "2300.00", "2300.00"},
               {"", "     Totals", "0.00", "1000.00", "10.13", "200.00", "3200.00", "700.00", "10.00", "5120.13", "50.00", "5070.13",
                "4810.13"}};
    QTest::newRow("section A is not AB")
        << "A" << false << ""
        << QVector<QStringList>{
               {"1", "I", "0.00", "0.00", "0.00", "0.00", "2000.00", "300.00", "10.00", "2310.00", "50.00", "2260.00", "2000.00"},
               {"2", "II", "0.00", "500.00", "0.00", "0.00", "0.00", "0.00", "0.00", "500.00", "0.00", "500.00", "500.00"},
               {"", "     Totals", "0.00", "500.00", "0.00", "0.00", "2000.00", "300.00", "10.00", "2810.00", "50.00", "2760.00",
                "2500.00"}};
    // A class that matches the search keeps its row even when nothing in the chosen section counts
    // for it. A missing class and a class of zeros are different results.
    QTest::newRow("section AB, classes beginning with ii")
        << "AB" << false << "ii"
        << QVector<QStringList>{{"2", "II", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"},
                                QStringList{"", "     Totals"} + zeros(11)};
    // Old Bal. first, then the heads ... Rec. Fees, Bal. Amt.; Total and Net Fees include the old balance.
    QTest::newRow("old-balance mode")
        << "" << true << ""
        << QVector<QStringList>{{"1", "I", "100.00", "0.00", "500.00", "10.13", "0.00", "2000.00", "300.00", "10.00", "2920.13", "50.00",
                                 "2870.13", "2510.13", "260.00"},
                                {"2", "II", "0.00", "0.00", "500.00", "0.00", "200.00", "1200.00", "400.00", "0.00", "2300.00", "0.00",
                                 "2300.00", "2300.00", "0.00"},
                                {"", "     Totals", "100.00", "0.00", "1000.00", "10.13", "200.00", "3200.00", "700.00", "10.00",
                                 "5220.13", "50.00", "5170.13", "4810.13", "260.00"}};
    QTest::newRow("no class matches: the totals row alone") << "" << false << "x" << QVector<QStringList>{QStringList{"", "     Totals"} + zeros(11)};
}

void TestSummaryRules::feesSummaryList()
{
    QFETCH(QString, section);
    QFETCH(bool, oldBalance);
    QFETCH(QString, classTyped);
    QFETCH(QVector<QStringList>, rows);
    SummaryFixture::School s;
    // The choice is filled by position: from, to, section, fee head search, class search. The last
    // three are all strings, so two of them swapped would still compile. An empty string there
    // sets no limit.
    const SummaryList list = Summary::feesSummaryList(feesSummary(s.db(), {kFrom, kTo, section, QString(), classTyped}), oldBalance);
    QStringList headers{"ID", "Class"};
    if (oldBalance)
        headers << "Old Bal.";
    headers << "50% Rebate" << "Annual" << "D'Souza Fund" << "Tiffin" << "Tuition" << "Transport" << "Late Fees" << "Total"
            << "Concession" << "Net Fees" << "Rec. Fees";
    if (oldBalance)
        headers << "Bal. Amt.";
    QCOMPARE(list.headers, headers);
    QCOMPARE(list.texts(), rows);
}

void TestSummaryRules::kind27Rows()
{
    SummaryFixture::School s;
    // One computed table serves both modes. The flag passed to feesSummaryList decides which
    // columns are shown.
    const FeesSummaryTable table = feesSummary(s.db(), {kFrom, kTo, QString(), QString(), QString()});
    const QString range = receiptNumberRange(s.db(), kFrom, kTo);

    // Plain mode: 2 classes x 11 amount columns, the totals row left out.
    const Reports::PrintLines plain = Summary::kind27Rows(Summary::feesSummaryList(table, false), range);
    QCOMPARE(plain.size(), 22);
    // Row by row, column by column.
    QCOMPARE(cell(plain[0], "N1").toDouble(), 1.0);
    QCOMPARE(cell(plain[0], "T1").toString(), QStringLiteral("I"));
    QCOMPARE(cell(plain[0], "T2").toString(), QStringLiteral("50% Rebate"));
    QCOMPARE(cell(plain[0], "N3").toInt(), 1);
    QCOMPARE(cell(plain[4], "T2").toString(), QStringLiteral("Tuition"));
    QCOMPARE(cell(plain[4], "N3").toInt(), 5);
    QCOMPARE(cell(plain[4], "N2").toDouble(), 2000.0);
    QCOMPARE(cell(plain[10], "T2").toString(), QStringLiteral("Rec. Fees"));
    QCOMPARE(cell(plain[10], "N3").toInt(), 11);
    QCOMPARE(cell(plain[10], "N2").toDouble(), 2510.13);
    QCOMPARE(cell(plain[11], "N1").toDouble(), 2.0);
    QCOMPARE(cell(plain[11], "N3").toInt(), 1);
    QCOMPARE(cell(plain[21], "T1").toString(), QStringLiteral("II"));
    for (const Reports::PrintLine &l : plain) {
        QCOMPARE(cell(l, "T17").toString(), QStringLiteral("Receipt No. From: 1 To 5"));
        QVERIFY(cell(l, "T1").toString() != QLatin1String("     Totals"));
    }

    // Old-balance mode: two columns more per class; the heads move one up.
    const Reports::PrintLines old = Summary::kind27Rows(Summary::feesSummaryList(table, true));
    QCOMPARE(old.size(), 26);
    QCOMPARE(cell(old[0], "T2").toString(), QStringLiteral("Old Bal."));
    QCOMPARE(cell(old[0], "N2").toDouble(), 100.0);
    QCOMPARE(cell(old[5], "T2").toString(), QStringLiteral("Tuition"));
    QCOMPARE(cell(old[5], "N3").toInt(), 6);
    QCOMPARE(cell(old[12], "T2").toString(), QStringLiteral("Bal. Amt."));
    QCOMPARE(cell(old[12], "N3").toInt(), 13);
    // Without a second heading no T17 is written.
    QVERIFY(!cell(old[0], "T17").isValid());

    // A list holding only its totals row gives no line.
    const FeesSummaryTable none = feesSummary(s.db(), {kFrom, kTo, QString(), QString(), QStringLiteral("x")});
    QVERIFY(Summary::kind27Rows(Summary::feesSummaryList(none, false)).isEmpty());
    // The same function prints any cross table of that shape (the day book's summary, say); the
    // amounts are the rows' own, whatever their size or sign.
    SummaryList other;
    other.headers = QStringList{"ID", "Date", "Cash", "Cheque"};
    // Amounts are in paise: 12345678901 is 123456789.01 rupees, and -5 is five paise below zero.
    other.rows = {{20240401, "01-04-2024", {12345678901, -5}}, {20240402, "02-04-2024", {1250, 0}}};
    other.rows.push_back(totalsRow(other.rows, 2));
    // 12345678901 + 1250 is 12345680151 paise. The second total checks that an amount under one
    // rupee keeps its minus sign.
    QCOMPARE(rowTexts(other.rows[2]), (QStringList{"", "     Totals", "123456801.51", "-0.05"}));
    const Reports::PrintLines o = Summary::kind27Rows(other);
    // Two dates x two columns. The totals row pushed above adds no lines.
    QCOMPARE(o.size(), 4);
    QCOMPARE(cell(o[0], "N1").toDouble(), 20240401.0);
    QCOMPARE(cell(o[0], "N2").toDouble(), 123456789.01);
    QCOMPARE(cell(o[1], "T2").toString(), QStringLiteral("Cheque"));
    QCOMPARE(cell(o[1], "N2").toDouble(), -0.05);
    QCOMPARE(cell(o[0], "N2").toDouble() + cell(o[2], "N2").toDouble(), Money::rupees(other.rows[2].paise[0]));
}

void TestSummaryRules::receiptRange()
{
    SummaryFixture::School s;
    QCOMPARE(feesSummaryTitle(kFrom, kTo), QStringLiteral("FEES SUMMARY FROM 01-04-2024 TO 31-03-2025"));
    // Every receipt of the period, miscellaneous included, whatever section; receipt 6 lies after it.
    QCOMPARE(receiptNumberRange(s.db(), kFrom, kTo), QStringLiteral("Receipt No. From: 1 To 5"));
    QCOMPARE(receiptNumberRange(s.db(), kTo, QDate(2025, 4, 1)), QStringLiteral("Receipt No. From: 3 To 6"));
    // With no receipt in the period both numbers are blank but the words stay, including the
    // double space and the one at the end.
    QCOMPARE(receiptNumberRange(s.db(), QDate(2023, 1, 1), QDate(2023, 2, 1)), QStringLiteral("Receipt No. From:  To "));
}

void TestSummaryRules::groupedEqualsPerCell_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("typed");
    QTest::newRow("whole period") << kFrom << kTo << "" << "";
    QTest::newRow("section A") << kFrom << kTo << "A" << "";
    QTest::newRow("section AB, heads t") << kFrom << kTo << "AB" << "t";
    QTest::newRow("one day") << kTo << kTo << "" << "";
    QTest::newRow("into the next year") << kFrom << QDate(2025, 12, 31) << "" << "";
    // No figures are laid down for this period. The test asks that both computations treat it
    // alike.
    QTest::newRow("dates the wrong way round") << kTo << kFrom << "" << "";
}

// The per-cell computation is the yardstick for the grouped one. The finished texts are compared,
// so rounding and totals rows are covered too. The monthly summary takes no section, so there a
// data row varies just the dates and the typed head.
void TestSummaryRules::groupedEqualsPerCell()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, section);
    QFETCH(QString, typed);
    SummaryFixture::School s;
    const FeesSummaryChoice c{from, to, section, typed, QString()};
    for (bool old : {false, true})
        QCOMPARE(Summary::feesSummaryList(feesSummary(s.db(), c), old).texts(), Summary::feesSummaryList(feesSummaryPerCell(s.db(), c), old).texts());
    QCOMPARE(Summary::monthlySummaryList(monthlySummary(s.db(), typed, from, to)).texts(),
             Summary::monthlySummaryList(monthlySummaryPerCell(s.db(), typed, from, to)).texts());
}

void TestSummaryRules::groupedEqualsPerCellOnDemoSchool()
{
    // Declared before the database so that it is destroyed after it: the connection has a file in
    // this folder open.
    TestSupport::ProgramFolder folder;
    const DemoSchool::Summary demo = DemoSchool::make(QDir(folder.path()).filePath(QStringLiteral("Demo")), 300, 7);
    Database db(QStringLiteral("demo"));
    db.open(demo.file);
    const QString firstSection = db.scalar(QStringLiteral("SELECT SectionName FROM Section ORDER BY SectionID")).toString();
    // An empty name would mean all sections, and the second pass of the loop would then repeat the
    // first.
    QVERIFY(!firstSection.isEmpty());
    for (const QString &section : {QString(), firstSection}) {
        const FeesSummaryChoice c{kFrom, kTo, section, QString(), QString()};
        const FeesSummaryTable grouped = feesSummary(db, c), perCell = feesSummaryPerCell(db, c);
        // Guards against two empty or tiny tables agreeing with each other and proving nothing.
        QVERIFY(grouped.rows.size() > 3);
        QVERIFY(grouped.heads.size() > 3);
        for (int i = 0; i < grouped.rows.size(); ++i) {
            const FeesSummaryRow &g = grouped.rows[i], &p = perCell.rows[i];
            QCOMPARE(g.heads, p.heads);
            QCOMPARE(g.transport, p.transport);
            QCOMPARE(g.lateFees, p.lateFees);
            QCOMPARE(g.concession, p.concession);
            QCOMPARE(g.received, p.received);
            QCOMPARE(g.oldBalance, p.oldBalance);
            QCOMPARE(g.balance, p.balance);
        }
        // Real figures, not a table of zeros.
        qint64 received = 0;
        for (const FeesSummaryRow &r : grouped.rows)
            received += r.received;
        QVERIFY(received > 0);
    }
    const auto grouped = monthlySummary(db, QString(), kFrom, kTo), perCell = monthlySummaryPerCell(db, QString(), kFrom, kTo);
    // A failed QCOMPARE leaves the test, so the loop below never indexes past the shorter result.
    QCOMPARE(grouped.size(), perCell.size());
    qint64 all = 0;
    for (int i = 0; i < grouped.size(); ++i) {
        // Compared before formatting, so a difference too small to show in the list still fails.
        QCOMPARE(grouped[i].units, perCell[i].units);
        all += grouped[i].total();
    }
    QVERIFY(all > 0);
}

// This main creates a QCoreApplication, so the test needs no display. The moc include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSummaryRules)
#include "tst_summary_rules.moc"
