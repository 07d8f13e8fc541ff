// The figures of the home dashboard on the hand-worked school of SummaryFixture.h: the strength
// lists, the period summary, the three collections (the month list from one grouped query against
// one query per month), the chart points and the lines of the daily summary print.
#include "DemoSchool.h"
#include "SummaryFixture.h"
#include "home/DayTotals.h"
#include "Numbers.h"
#include "home/HomeFigures.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <functional>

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
    void periodSummaryToThePaisa();
    void collections_data();
    void collections();
    void monthListOneQuery();
    void chartPoints();
    void amountAxis_data();
    void amountAxis();
    void dailySummaryPrint();
    void dayTotalsFollowSaves();
    void dayTotalsTellWhatChanged_data();
    void dayTotalsTellWhatChanged();
    void dayTotalsReadOnAnotherConnection();

private:
    // The lists the day totals give for several periods are those read whole from the database.
    static void sameAsDatabase(const DayTotals &totals, Database &db);
    // One refresh of every part, as the dashboard runs it; what it had to do.
    static DayTotals::Work refresh(DayTotals &totals, Database &db, const QDate &from, const QDate &to);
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
        << QDate(2024, 9, 1) << kTo << periodRows({"2300", "0", "0", "0", "2300", "2300", "0", kDashes14, "500", "", kDashes14});
    QTest::newRow("no receipt") << QDate(2023, 1, 1) << QDate(2023, 12, 31)
                                << periodRows({"", "", "", "", "", "", "", kDashes14, "", "", kDashes14});
    QTest::newRow("dates the wrong way round")
        << kTo << kFrom << periodRows({"", "", "", "", "", "", "", kDashes14, "", "", kDashes14});
}

void TestHomeRules::periodSummary()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(ListRows, rows);
    SummaryFixture::School s;
    QCOMPARE(Home::periodSummary(s.db(), from, to), rows);
}

// Thirteen-digit amounts, past what a double holds in ten-thousandths of a rupee, show to the paisa.
void TestHomeRules::periodSummaryToThePaisa()
{
    SummaryFixture::School s;
    const QDate day(2023, 5, 2);
    const double amount = 7777777761439.77;
    SummaryFixture::addReceipt(s.db(), 99, day, 1, QStringLiteral("A"), QStringLiteral("Cash"), {{"Tuition", 1, "May", amount}}, 0, 0,
                               amount, amount, amount, 0, 0);
    QCOMPARE(Home::periodSummary(s.db(), day, day),
             periodRows({"7777777761439.77", "0", "0", "0", "7777777761439.77", "7777777761439.77", "0", kDashes14,
                         "7777777761439.77", "", kDashes14}));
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
    const QVector<ChartPoint> points = Home::chartPoints({{"Annual", "1,234.50", 1234.5}, {"", "0.00", 0.0}, {"Tuition", "10", 10.0}, {"--", "--", std::nullopt}});
    QCOMPARE(points.size(), 4);
    QCOMPARE(points[0].label, QStringLiteral("Annual"));
    QCOMPARE(points[0].value, 1234.5);
    QCOMPARE(points[1].label, QString());
    QCOMPARE(points[1].value, 0.0);
    QCOMPARE(points[2].value, 10.0);
    QCOMPARE(points[3].value, 0.0);   // a row without a figure
}

void TestHomeRules::amountAxis_data()
{
    QTest::addColumn<double>("top");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("crores") << 148500000.0
                            << QStringList{"0", "50,000,000", "100,000,000", "150,000,000"};
    QTest::newRow("steps of 2.5") << 9000.0 << QStringList{"0", "2,500", "5,000", "7,500", "10,000"};
    QTest::newRow("whole rupees under ten") << 9.0 << QStringList{"0", "5", "10"};
    QTest::newRow("steps of 5") << 11000.0 << QStringList{"0", "5,000", "10,000", "15,000"};
    QTest::newRow("exactly on a step") << 3000.0 << QStringList{"0", "1,000", "2,000", "3,000"};
    // Paise only, or nothing at all: one rupee, never two marks of the same text.
    QTest::newRow("a paisa") << 0.01 << QStringList{"0", "1"};
    QTest::newRow("nothing") << 0.0 << QStringList{"0", "1"};
}

void TestHomeRules::amountAxis()
{
    QFETCH(double, top);
    QFETCH(QStringList, labels);
    const QVector<AxisMark> marks = amountAxisMarks(top);
    QStringList got;
    for (const AxisMark &m : marks)
        got << m.label;
    QCOMPARE(got, labels);
    QVERIFY(marks.constLast().value >= top);
    for (int i = 1; i < marks.size(); ++i)
        QCOMPARE(marks[i].value - marks[i - 1].value, marks[1].value);
}

void TestHomeRules::sameAsDatabase(const DayTotals &totals, Database &db)
{
    const std::pair<QDate, QDate> periods[] = {{kFrom, kTo},
                                                {QDate(2024, 6, 15), QDate(2024, 6, 15)},
                                                {kTo, QDate(2025, 4, 1)},
                                                {QDate(2020, 1, 1), QDate(2030, 1, 1)},
                                                {kTo, kFrom}};
    for (const auto &[from, to] : periods) {
        const QByteArray when = (from.toString(Qt::ISODate) + QStringLiteral(" to ") + to.toString(Qt::ISODate)).toLatin1();
        QVERIFY2(totals.periodSummary(from, to) == Home::periodSummary(db, from, to), when);
        QVERIFY2(totals.feeHeads(from, to) == feeHeadCollection(db, from, to), when);
        QVERIFY2(totals.classes(from, to) == classCollection(db, from, to), when);
        QVERIFY2(totals.months(from, to) == monthCollection(db, from, to), when);
    }
}

DayTotals::Work TestHomeRules::refresh(DayTotals &totals, Database &db, const QDate &from, const QDate &to)
{
    const DayTotals::Work w = totals.plan(db, from, to);
    if (w == DayTotals::Work::Saves || w == DayTotals::Work::Everything) {
        for (DayTotals::Part p : {DayTotals::Part::Summary, DayTotals::Part::Classes, DayTotals::Part::FeeHeads, DayTotals::Part::Months})
            totals.bring(db, p);
        totals.finish(db);
    }
    return w;
}

void TestHomeRules::dayTotalsFollowSaves()
{
    using Work = DayTotals::Work;
    SummaryFixture::School s;
    Database &db = s.db();
    DayTotals totals;
    auto refresh = [&](const QDate &from, const QDate &to) { return TestHomeRules::refresh(totals, db, from, to); };
    QCOMPARE(refresh(kFrom, kTo), Work::Everything);
    sameAsDatabase(totals, db);
    QCOMPARE(refresh(kFrom, kTo), Work::None);
    QCOMPARE(refresh(kTo, QDate(2025, 4, 1)), Work::Period);
    QCOMPARE(refresh(kTo, QDate(2025, 4, 1)), Work::None);

    // A new receipt of this connection: a new class-less group, a new fee head, a line without month.
    SummaryFixture::addReceipt(db, 7, QDate(2024, 6, 15), 2, QStringLiteral("A"), QStringLiteral("Cheque / DD"),
                               {{"Library", 9, "Aug", 75.5}, {"Tuition", 1, nullptr, 20}}, 0, 0, 95.5, 95.5, 95.5, 0, 0);
    QCOMPARE(refresh(kFrom, kTo), Work::Saves);
    sameAsDatabase(totals, db);
    if (QTest::currentTestFailed())
        return;
    // Changed rows: an amount, a month, a receipt moved to another day and paid another way, a
    // Null amount, a Null class.
    db.exec(QStringLiteral("UPDATE FeesTransaction SET FeesValue = FeesValue + 0.5, Month = 'Aug' WHERE VoucherID = 1 AND Month = 'May'"));
    db.exec(QStringLiteral("UPDATE FeesVoucher SET Date = '2024-07-01', PaymentMode = 'Cash' WHERE VoucherID = 2"));
    db.exec(QStringLiteral("UPDATE FeesVoucher SET ConcessionAmt = NULL, ClassName = NULL WHERE VoucherID = 5"));
    QCOMPARE(refresh(kFrom, kTo), Work::Saves);
    sameAsDatabase(totals, db);
    if (QTest::currentTestFailed())
        return;
    // A receipt taken out whole: its Tiffin line was the only one of its head.
    {
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE VoucherID = 3"));
        db.exec(QStringLiteral("DELETE FROM FeesVoucher WHERE VoucherID = 3"));
        tx.commit();
    }
    QCOMPARE(refresh(kFrom, kTo), Work::Saves);
    QVERIFY(!totals.feeHeads(kFrom, kTo).contains(ListRow{"Tiffin", "200.00"}));
    sameAsDatabase(totals, db);
    // A save rolled back leaves nothing to do.
    {
        Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM FeesTransaction"));
    }
    QCOMPARE(refresh(kFrom, kTo), Work::None);
    sameAsDatabase(totals, db);

    // Another copy of the program saves: the figures are read whole.
    {
        Database other(QStringLiteral("other copy"));
        other.open(db.fileName());
        other.exec(QStringLiteral("UPDATE FeesTransaction SET FeesValue = 1 WHERE VoucherID = 1 AND Month = 'Apr'"));
    }
    QCOMPARE(refresh(kFrom, kTo), Work::Everything);
    sameAsDatabase(totals, db);
    QCOMPARE(refresh(kFrom, kTo), Work::None);
    // And what this connection saves after that is followed again.
    db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE VoucherID = 1"));
    QCOMPARE(refresh(kFrom, kTo), Work::Saves);
    sameAsDatabase(totals, db);
}

void TestHomeRules::dayTotalsTellWhatChanged_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("onHandle");     // run as a query of its own on the connection's handle
    QTest::addColumn<bool>("rolledBack");   // inside a transaction that is rolled back
    QTest::addColumn<bool>("changed");      // the figures are to be brought up to date
    const QString print = QStringLiteral("INSERT INTO Printing (T1, N1) VALUES ('PARTICULARS', 1)");
    const QString toII = QStringLiteral("UPDATE Student SET ClassName = 'II' WHERE StudentID = 1");
    const QString receipt = QStringLiteral("UPDATE FeesVoucher SET NetFees = NetFees + 1 WHERE VoucherID = 3");
    QTest::newRow("print table filled") << print << false << false << false;
    QTest::newRow("print table filled on the handle") << print << true << false << false;
    QTest::newRow("student moved to another class") << toII << false << false << true;
    QTest::newRow("student moved on the handle") << toII << true << false << true;
    QTest::newRow("student added on the handle") << QStringLiteral("INSERT INTO Student (StudentID, ClassName, OT1) VALUES (9, 'I', 'Active')")
                                                << true << false << true;
    QTest::newRow("student left") << QStringLiteral("UPDATE Student SET OT1 = 'Discontinued' WHERE StudentID = 1") << false << false << true;
    QTest::newRow("student's name only") << QStringLiteral("UPDATE Student SET FirstName = 'Asha' WHERE StudentID = 1") << false << false
                                         << false;
    QTest::newRow("receipt changed on the handle") << receipt << true << false << true;
    QTest::newRow("receipt's months text only") << QStringLiteral("UPDATE FeesVoucher SET MonthsSelected = 'Apr ' WHERE VoucherID = 3")
                                                << false << false << false;
    QTest::newRow("student move rolled back") << toII << false << true << false;
    QTest::newRow("receipt change rolled back on the handle") << receipt << true << true << false;
}

void TestHomeRules::dayTotalsTellWhatChanged()
{
    using Work = DayTotals::Work;
    QFETCH(QString, sql);
    QFETCH(bool, onHandle);
    QFETCH(bool, rolledBack);
    QFETCH(bool, changed);
    SummaryFixture::School s;
    Database &db = s.db();
    DayTotals totals;
    auto refresh = [&] { return TestHomeRules::refresh(totals, db, kFrom, kTo); };
    QCOMPARE(refresh(), Work::Everything);
    const quint64 before = db.changeCount();
    {
        std::optional<Transaction> tx;
        if (rolledBack)
            tx.emplace(db);
        if (onHandle) {
            QSqlQuery q(db.handle());
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        } else {
            db.exec(sql);
        }
    }
    // The engine counts every row written on the connection, however the statement was run.
    QVERIFY(db.changeCount() > before);
    QCOMPARE(refresh(), changed ? Work::Saves : Work::None);
    sameAsDatabase(totals, db);
    QCOMPARE(refresh(), Work::None);
}

// The parts read whole on a connection of a task's own (the dashboard's refresh) and handed in: the same
// figures; a save of another program while they were read is seen by the next refresh.
void TestHomeRules::dayTotalsReadOnAnotherConnection()
{
    using Work = DayTotals::Work;
    SummaryFixture::School s;
    Database &db = s.db();
    DayTotals totals;
    Database task(QStringLiteral("task"));
    task.open(db.fileName());
    const auto readElsewhere = [&](const std::function<void()> &meanwhile) {
        const QVector<DayTotals::Part> parts = totals.partsToRead();
        QVector<DayTotals::Days> days;
        for (DayTotals::Part p : parts)
            days << DayTotals::readWhole(task, p);
        meanwhile();
        for (int i = 0; i < parts.size(); ++i)
            totals.bring(parts[i], days[i]);
        totals.finish(db);
    };
    QCOMPARE(totals.plan(db, kFrom, kTo), Work::Everything);
    QCOMPARE(totals.partsToRead().size(), 4);
    readElsewhere([] {});
    sameAsDatabase(totals, db);
    QCOMPARE(totals.plan(db, kFrom, kTo), Work::None);
    QVERIFY(totals.partsToRead().isEmpty());

    // Another copy of the program saves while the parts are read.
    totals.forget();
    QCOMPARE(totals.plan(db, kFrom, kTo), Work::Everything);
    readElsewhere([&] {
        Database other(QStringLiteral("other copy"));
        other.open(db.fileName());
        other.exec(QStringLiteral("UPDATE FeesTransaction SET FeesValue = 1 WHERE VoucherID = 1 AND Month = 'Apr'"));
    });
    QCOMPARE(totals.plan(db, kFrom, kTo), Work::Everything);
    readElsewhere([] {});
    sameAsDatabase(totals, db);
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
    // The numbers printed are the rows' values, not their figures read back: a figure written as
    // the printed lists group it would read as 1, one without a value prints 0.
    const Reports::PrintLines typed = dailySummaryPrintLines({}, {{"Tuition", "1,23,456.78", 123456.78}, {"Old", "12.50", std::nullopt}},
                                                             {}, {{"I", "-0.05", -0.05}});
    QCOMPARE(typed.size(), 3);
    QCOMPARE(cell(typed[0], "N1").toDouble(), 123456.78);
    QCOMPARE(cell(typed[1], "N1").toDouble(), 0.0);
    QCOMPARE(cell(typed[2], "N1").toDouble(), -0.05);
    // The rules' rows carry the values their figures show.
    for (const ListRows *rows : {&period, &heads, &months, &classes})
        for (const ListRow &r : *rows)
            QCOMPARE(r.value.value_or(0), Numbers::leadingNumber(r.figure));
    QCOMPARE(dailySummaryTitle(kFrom, kTo), QStringLiteral("DAILY SUMMARY REPORT FROM 01-04-2024 TO 31-03-2025"));
}

QTEST_GUILESS_MAIN(TestHomeRules)
#include "tst_home_rules.moc"
