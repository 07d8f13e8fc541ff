// The figures of the home dashboard on the hand-worked school of SummaryFixture.h: the strength
// lists, the period summary, the three collections (the month list from one grouped query against
// one query per month), the chart points and the lines of the daily summary print.
#include "DemoSchool.h"
#include "SummaryFixture.h"
#include "home/HomeFigures.h"

#include <QDir>
#include <QtTest>

using namespace Home;
using SummaryFixture::kFrom;
using SummaryFixture::kTo;

Q_DECLARE_METATYPE(Home::ListRows)

namespace QTest {
template <> inline char *toString(const Home::ListRows &rows)
{
    QStringList parts;
    for (const ListRow &r : rows)
        parts << QStringLiteral("[%1|%2]").arg(r.name, r.figure);
    return qstrdup(parts.join(QLatin1Char(' ')).toUtf8().constData());
}
} // namespace QTest

namespace {

QVariant cell(const Reports::PrintLine &line, const QString &column)
{
    for (const auto &[c, v] : line.cells())
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

const QString kDashes30(30, QLatin1Char('-'));
const QString kDashes14(14, QLatin1Char('-'));

ListRows periodRows(const QStringList &figures)
{
    const QStringList captions{"Total Fees", "Old Balances Collected", "Late Fees Collected", "Concession Given", "Net Fees Due",
                               "Total Receipts", "Balances Left", kDashes30, "Total Receipts In Cash", "Total Receipts By Cheque/DD",
                               kDashes30};
    ListRows rows;
    for (int i = 0; i < captions.size(); ++i)
        rows.push_back({captions[i], figures[i]});
    return rows;
}

} // namespace

class TestHomeRules : public QObject {
    Q_OBJECT

private slots:
    void strength();
    void periodSummary_data();
    void periodSummary();
    void collections_data();
    void collections();
    void monthListOneQuery();
    void chartPoints();
    void dailySummaryPrint();
};

void TestHomeRules::strength()
{
    SummaryFixture::School s;
    // Discontinued students and those without status count nowhere; "Left" is on the roll; a
    // student without a class or route shows under an empty name and is counted.
    QCOMPARE(classStrength(s.db()), (ListRows{{"", "1"}, {"I", "3"}, {"II", "2"}}));
    QCOMPARE(routeStrength(s.db()), (ListRows{{"", "3"}, {"North", "2"}, {"South", "1"}}));
}

void TestHomeRules::periodSummary_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<ListRows>("rows");
    // Receipts 1, 2, 3 and the miscellaneous 5; the third has no payment mode and counts in neither
    // the cash nor the cheque row.
    QTest::newRow("whole period, both ends included")
        << kFrom << kTo
        << periodRows({"5110.13", "100", "10", "50", "5070.13", "4810.13", "260", kDashes14, "2500", "510.13", kDashes14});
    QTest::newRow("no cheque in the period")
        << QDate(2024, 9, 1) << kTo << periodRows({"2300", "0", "0", "0", "2300", "2300", "0", kDashes14, "500", "0.00", kDashes14});
    QTest::newRow("no receipt") << QDate(2023, 1, 1) << QDate(2023, 12, 31)
                                << periodRows({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", kDashes14, "0.00", "0.00", kDashes14});
    QTest::newRow("dates the wrong way round")
        << kTo << kFrom << periodRows({"0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", kDashes14, "0.00", "0.00", kDashes14});
}

void TestHomeRules::periodSummary()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(ListRows, rows);
    SummaryFixture::School s;
    QCOMPARE(Home::periodSummary(s.db(), from, to), rows);
}

void TestHomeRules::collections_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<ListRows>("feeHeads");
    QTest::addColumn<ListRows>("classes");
    QTest::addColumn<ListRows>("months");
    // The miscellaneous Annual line counts under its head and its receipt under its class, in no
    // month. June holds 500 + 10.125, shown 510.13; July 0.005, shown 0.01.
    QTest::newRow("whole period")
        << kFrom << kTo
        << ListRows{{"Annual", "1000.00"}, {"D'Souza Fund", "10.13"}, {"Tiffin", "200.00"}, {"Transport Fees", "700.00"}, {"Tuition", "3200.00"}}
        << ListRows{{"I", "2770.13"}, {"II", "2300.00"}}
        << ListRows{{"Mar", "1800.00"}, {"Apr", "1300.00"}, {"May", "1000.00"}, {"Jun", "510.13"}, {"Jul", "0.01"}};
    // April of two fee years falls in one row: 1300 + 999.
    QTest::newRow("into the next year")
        << kTo << QDate(2025, 4, 1) << ListRows{{"Tiffin", "200.00"}, {"Transport Fees", "400.00"}, {"Tuition", "2199.00"}}
        << ListRows{{"I", "1004.00"}, {"II", "1800.00"}} << ListRows{{"Mar", "1800.00"}, {"Apr", "999.00"}};
    QTest::newRow("empty") << kTo << kFrom << ListRows{} << ListRows{} << ListRows{};
}

void TestHomeRules::collections()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(ListRows, feeHeads);
    QFETCH(ListRows, classes);
    QFETCH(ListRows, months);
    SummaryFixture::School s;
    QCOMPARE(feeHeadCollection(s.db(), from, to), feeHeads);
    QCOMPARE(classCollection(s.db(), from, to), classes);
    QCOMPARE(monthCollection(s.db(), from, to), months);
    QCOMPARE(monthCollectionPerMonth(s.db(), from, to), months);
}

void TestHomeRules::monthListOneQuery()
{
    TestSupport::ProgramFolder folder;
    const DemoSchool::Summary demo = DemoSchool::make(QDir(folder.path()).filePath(QStringLiteral("Demo")), 300, 11);
    Database db(QStringLiteral("demo"));
    db.open(demo.file);
    for (const auto &[from, to] : {std::pair{kFrom, kTo}, std::pair{QDate(2024, 7, 1), QDate(2024, 9, 30)}}) {
        const ListRows grouped = monthCollection(db, from, to);
        QVERIFY(grouped.size() >= 3);
        QCOMPARE(grouped, monthCollectionPerMonth(db, from, to));
    }
    QCOMPARE(monthCollection(db, kFrom, kTo).size(), 12);
}

void TestHomeRules::chartPoints()
{
    const QVector<ChartPoint> points = Home::chartPoints({{"Annual", "1234.50"}, {"", "0.00"}, {"Tuition", "10"}});
    QCOMPARE(points.size(), 3);
    QCOMPARE(points[0].label, QStringLiteral("Annual"));
    QCOMPARE(points[0].value, 1234.5);
    QCOMPARE(points[1].label, QString());
    QCOMPARE(points[1].value, 0.0);
    QCOMPARE(points[2].value, 10.0);
}

void TestHomeRules::dailySummaryPrint()
{
    SummaryFixture::School s;
    const ListRows period = Home::periodSummary(s.db(), kFrom, kTo);
    const ListRows heads = feeHeadCollection(s.db(), kFrom, kTo), months = monthCollection(s.db(), kFrom, kTo),
                   classes = classCollection(s.db(), kFrom, kTo);
    const Reports::PrintLines lines = dailySummaryPrintLines(period, heads, months, classes);
    QCOMPARE(lines.size(), 11 + 5 + 5 + 2);
    QCOMPARE(cell(lines[0], "T1").toString(), QStringLiteral("PARTICULARS"));
    QCOMPARE(cell(lines[0], "T2").toString(), QStringLiteral("Total Fees"));
    QCOMPARE(cell(lines[0], "N1").toDouble(), 5110.13);
    // A separator is written with its hyphens and 0.
    QCOMPARE(cell(lines[7], "T2").toString(), kDashes30);
    QCOMPARE(cell(lines[7], "N1").toDouble(), 0.0);
    QCOMPARE(cell(lines[11], "T1").toString(), QStringLiteral("Fees Head"));
    QCOMPARE(cell(lines[11], "T2").toString(), QStringLiteral("Annual"));
    QCOMPARE(cell(lines[11], "N1").toDouble(), 1000.0);
    QCOMPARE(cell(lines[16], "T1").toString(), QStringLiteral("Month"));
    QCOMPARE(cell(lines[16], "T2").toString(), QStringLiteral("Mar"));
    QCOMPARE(cell(lines[19], "N1").toDouble(), 510.13);
    QCOMPARE(cell(lines[21], "T1").toString(), QStringLiteral("Class"));
    QCOMPARE(cell(lines[22], "T2").toString(), QStringLiteral("II"));
    // An empty collection adds nothing; the other sections stay.
    QCOMPARE(dailySummaryPrintLines(period, {}, months, {}).size(), 16);
    QCOMPARE(dailySummaryTitle(kFrom, kTo), QStringLiteral("DAILY SUMMARY REPORT FROM 01-04-2024 TO 31-03-2025"));
}

QTEST_GUILESS_MAIN(TestHomeRules)
#include "tst_home_rules.moc"
