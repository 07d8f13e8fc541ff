// The receipt book's list: which receipts a choice lists, in which order, with which texts, and
// the total received; the amount formats the registers share.
#include "registers/ReceiptBook.h"
#include "RegistersFixture.h"

#include <QTest>

using namespace Registers;
using RegistersFixture::d;

// Each test makes its own school through the fixture and puts one question to it with
// queryReceiptBook, so a table that one test renames is not missed by the next. The request gives
// the two dates first and then five search texts, where an empty one leaves that field open. The
// answer is checked through the list's columns, its rows and the total text built from them. The
// two data functions feed the test of the same name without the _data ending, once for each row.
class TestReceiptBook : public QObject {
    Q_OBJECT
private slots:
    void amountTexts_data();
    void amountTexts();
    void wholeRangeListsEveryReceiptInOrder();
    void filters_data();
    void filters();
    void emptyResultTotalsZero();
    void failedQueryThrows();
};

// The column names and types here must match the QFETCH calls in amountTexts, which look them up
// by name.
void TestReceiptBook::amountTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("grouped");
    // 0.125 and 0.375 are exact in binary, so both are true ties between two cents. The tie goes
    // to the even digit: 0.125 gives 0.12, where rounding half up would give 0.13.
    QTest::newRow("half to even, down") << 0.125 << "0.12" << "0.12";
    QTest::newRow("half to even, up") << 0.375 << "0.38" << "0.38";
    QTest::newRow("thousands") << 1234.5 << "1234.50" << "1,234.50";
    QTest::newRow("millions") << 1234567.0 << "1234567.00" << "1,234,567.00";
    QTest::newRow("negative") << -50.0 << "-50.00" << "-50.00";
    // The comma is placed by the digits alone: the minus sign does not count as one, and -50.00
    // above gets no comma.
    QTest::newRow("negative thousands") << -1234.5 << "-1234.50" << "-1,234.50";
    // Rounded to two places this is minus zero, and the sign has to go, or a register would show
    // -0.00.
    QTest::newRow("tiny negative is zero") << -0.001 << "0.00" << "0.00";
    QTest::newRow("zero") << 0.0 << "0.00" << "0.00";
}

void TestReceiptBook::amountTexts()
{
    QFETCH(double, value);
    QFETCH(QString, plain);
    QFETCH(QString, grouped);
    QCOMPARE(amountText(value), plain);
    QCOMPARE(groupedAmountText(value), grouped);
}

void TestReceiptBook::wholeRangeListsEveryReceiptInOrder()
{
    auto school = RegistersFixture::makeSchool();
    const ReceiptBook book = queryReceiptBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), {}, {}, {}, {}, {}});
    QCOMPARE(book.list.captions(), QStringList({"VoucherID", "Date", "Rec No", "Name", "Father", "Class", "Sec", "Adm. No", "Roll No",
                                                "Rec. Fees"}));
    // VoucherID has no width but stays in the list as its first cell.
    QCOMPARE(book.list.columns[0].widthTwips, 0);
    QCOMPARE(book.list.columns[9].align, Qt::Alignment(Qt::AlignRight));
    // The receipt with no section and no route is listed; same-day receipts in receipt-number order.
    QCOMPARE(book.list.rows.size(), 4);
    QCOMPARE(book.list.rows[0].cells, QStringList({"5", "05-04-2024", "1", "Asha Rawat", "Mohan Rawat", "II", "A", "A-101", "1",
                                                   "1234.50"}));
    QCOMPARE(book.list.rows[1].cells, QStringList({"2", "05-04-2024", "2", "Bela Negi", "Hari Negi", "II", "", "A-102", "2", "800.00"}));
    QCOMPARE(book.list.rows[2].id, 3);
    QCOMPARE(book.list.rows[3].cells, QStringList({"6", "06-05-2024", "4", "Chand Bisht", "", "V*A", "A", "A-103", "3", "0.00"}));
    // 1234.50 + 800.00 + 250.25 + 0.00 = 2284.75, grouped for display.
    QCOMPARE(book.totalText(), QStringLiteral("2,284.75"));
}

void TestReceiptBook::filters_data()
{
    QTest::addColumn<QStringList>("boxes");   // class, regn, route, first name, section
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QString>("total");
    QTest::newRow("class prefix, any case") << QStringList{"i", "", "", "", ""} << QList<qint64>{5, 2, 3} << "2,284.75";
    // Class V*A contains an A but does not begin with one, so it is left out.
    QTest::newRow("prefix, not substring") << QStringList{"A", "", "", "", ""} << QList<qint64>{} << "0.00";
    QTest::newRow("star matches itself") << QStringList{"V*", "", "", "", ""} << QList<qint64>{6} << "0.00";
    // The star also takes in V*A, whose amount is zero: four receipts are listed, with the same
    // total as the three above.
    QTest::newRow("star is any run") << QStringList{"*", "", "", "", ""} << QList<qint64>{5, 2, 3, 6} << "2,284.75";
    QTest::newRow("question mark is one character") << QStringList{"?", "", "", "", ""} << QList<qint64>{5, 2, 3, 6} << "2,284.75";
    // A percent sign is a wildcard in SQL LIKE, so it has to be made literal before it gets there;
    // otherwise this would list all four.
    QTest::newRow("percent is no wildcard") << QStringList{"%", "", "", "", ""} << QList<qint64>{} << "0.00";
    QTest::newRow("quote matches itself") << QStringList{"", "O'", "", "", ""} << QList<qint64>{3} << "250.25";
    // Receipt 2 has no section. It is listed while the box is empty and drops out as soon as a
    // section is typed.
    QTest::newRow("section: Null never matches a typed text") << QStringList{"", "", "", "", "a"} << QList<qint64>{5, 6} << "1,234.50";
    QTest::newRow("route") << QStringList{"", "", "bus 1", "", ""} << QList<qint64>{5, 6} << "1,234.50";
    QTest::newRow("name") << QStringList{"", "", "", "Be", ""} << QList<qint64>{2} << "800.00";
    QTest::newRow("all five hold") << QStringList{"II", "A-1", "Bus", "As", "A"} << QList<qint64>{5} << "1,234.50";
}

void TestReceiptBook::filters()
{
    QFETCH(QStringList, boxes);
    QFETCH(QList<qint64>, ids);
    QFETCH(QString, total);
    auto school = RegistersFixture::makeSchool();
    const ReceiptBook book =
        queryReceiptBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), boxes[0], boxes[1], boxes[2], boxes[3], boxes[4]});
    QList<qint64> got;
    for (const ListRow &r : book.list.rows)
        got << r.id;
    // The lists are compared in order, so a filter must also keep the receipts in their date and
    // number order.
    QCOMPARE(got, ids);
    QCOMPARE(book.totalText(), total);
}

void TestReceiptBook::emptyResultTotalsZero()
{
    auto school = RegistersFixture::makeSchool();
    // Both ends included: the single day 31-03-2024 holds receipt 7.
    QCOMPARE(queryReceiptBook(school.db(), {d(2024, 3, 31), d(2024, 3, 31), {}, {}, {}, {}, {}}).list.rows.size(), 1);
    const ReceiptBook none = queryReceiptBook(school.db(), {d(2025, 1, 1), d(2025, 1, 31), {}, {}, {}, {}, {}});
    QVERIFY(none.list.rows.isEmpty());
    // An empty result still carries its ten columns, so a list filled from it keeps its headings.
    QCOMPARE(none.list.columnCount(), 10);
    QCOMPARE(none.totalText(), QStringLiteral("0.00"));
    QCOMPARE(receiptBookTitle(d(2024, 4, 1), d(2024, 5, 31)), QStringLiteral("RECEIPT BOOK FROM : 01-04-2024 TO 31-05-2024"));
}

void TestReceiptBook::failedQueryThrows()
{
    auto school = RegistersFixture::makeSchool();
    // With the table renamed the query itself fails. That has to reach the caller as a DbError,
    // since an empty book would look like a period without receipts.
    school.db().exec(QStringLiteral("ALTER TABLE FeesVoucher RENAME TO Gone"));
    QVERIFY_THROWS_EXCEPTION(DbError, queryReceiptBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), {}, {}, {}, {}, {}}));
}

QTEST_GUILESS_MAIN(TestReceiptBook)
#include "tst_receiptbook.moc"
