// The print rows of the material bill in the company-list database: one per line, each with the
// head, totals, words and the school's heading; the table replaced in one transaction.
#include "MaterialBill.h"
#include "SaleFixture.h"

#include <QTest>

using namespace Accounts;
using namespace SaleFixture;

class TestBillRows : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    Database &db() { return s->db(); }
    Database &companies()
    {
        if (!App::CompaniesDatabase().isOpen())
            App::CompaniesDatabase().open(App::companiesDatabaseFile());
        return App::CompaniesDatabase();
    }
    Rows printed() { return companies().query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid")); }

private slots:
    void init() { s = std::make_unique<School>(); }
    void cleanup()
    {
        App::CompaniesDatabase().close();
        s.reset();
    }
    void threeLines();
    void numberAndHeadingEdges();
    void replacedInOneTransaction();
};

void TestBillRows::threeLines()
{
    MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCredit, {{1, 2.5, 5}, {2, 1, 12.5}, {3, 2, 1250.25}});
    v.vchNoText = QStringLiteral("7");
    fillBillPrintTable(companies(), billRows(v, billHeading(db())));
    const Rows r = printed();
    QCOMPARE(r.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(r[i].amount("N1"), double(i + 1));
        QCOMPARE(r[i].text("T1"), QStringLiteral("Asha"));
        QCOMPARE(r[i].text("T2"), QStringLiteral("Ravi"));
        QCOMPARE(r[i].text("T3"), QStringLiteral("I"));
        QCOMPARE(r[i].text("T4"), QStringLiteral("General"));
        QCOMPARE(r[i].text("T5"), QStringLiteral("A-1"));
        QCOMPARE(r[i].text("T6"), QStringLiteral("Credit"));
        QCOMPARE(r[i].text("T9"), QStringLiteral("05-Jun-2024"));
        QCOMPARE(r[i].text("T10"), QStringLiteral(" 7"));
        QCOMPARE(r[i].text("T13"), QStringLiteral("Red"));
        QCOMPARE(r[i].text("T14"), QStringLiteral("A"));
        QCOMPARE(r[i].text("T24"), QStringLiteral("5.5"));
        QCOMPARE(r[i].text("T30"), QStringLiteral("2525.50"));
        QCOMPARE(r[i].text("M7"), QStringLiteral("TWO THOUSAND FIVE HUNDRED TWENTY FIVE PAISE: FIFTY ONLY"));
        QCOMPARE(r[i].text("M10"), QStringLiteral("Session kit"));
        QCOMPARE(r[i].text("C1"), QStringLiteral("Test School"));
        QCOMPARE(r[i].text("C2"), QStringLiteral("1 Mall Road"));
        QCOMPARE(r[i].text("C13"), QStringLiteral("Books"));
    }
    QCOMPARE(r[0].text("T15"), QStringLiteral("Pencil"));
    QCOMPARE(r[0].text("T16"), QStringLiteral("2.5"));
    QCOMPARE(r[0].text("T17"), QStringLiteral("5.00"));
    QCOMPARE(r[0].text("T18"), QStringLiteral("12.50"));
    QCOMPARE(r[1].text("T17"), QStringLiteral("12.50"));
    QCOMPARE(r[2].text("T18"), QStringLiteral("2500.50"));
    // Columns the bill does not name stay empty.
    QVERIFY(r[0].isNull("T7") && r[0].isNull("M1") && r[0].isNull("C10"));
}

void TestBillRows::numberAndHeadingEdges()
{
    MaterialVoucher v = voucherFor(db(), QStringLiteral("O'Neil"), kCash, {{2, 1, 0.5}});
    v.vchNoText.clear();
    db().exec(QStringLiteral("DELETE FROM Company"));
    const auto rows = billRows(v, billHeading(db()));
    QCOMPARE(rows.size(), 1);
    fillBillPrintTable(companies(), rows);
    const Row r = printed().value(0);
    QCOMPARE(r.text("T10"), QStringLiteral(" "));
    QCOMPARE(r.text("T2"), QString());
    QCOMPARE(r.text("C1"), QString());
    QCOMPARE(r.text("M7"), QStringLiteral("PAISE: FIFTY ONLY"));
    QVERIFY(billRows(voucherFor(db(), QStringLiteral("A-1"), kCash, {}), billHeading(db())).isEmpty());
}

void TestBillRows::replacedInOneTransaction()
{
    companies().exec(QStringLiteral("INSERT INTO Printing (T1) VALUES ('old slip'), ('old slip')"));
    const MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}, {2, 1, 12.5}});
    QVector<Fields> rows = billRows(v, billHeading(db()));
    rows[1] << qMakePair(QStringLiteral("NoSuchColumn"), QVariant(1));
    QVERIFY_THROWS_EXCEPTION(DbError, fillBillPrintTable(companies(), rows));
    QCOMPARE(printed().size(), 2);
    QCOMPARE(printed()[0].text("T1"), QStringLiteral("old slip"));
    fillBillPrintTable(companies(), billRows(v, billHeading(db())));
    QCOMPARE(printed().size(), 2);
    QCOMPARE(printed()[1].text("T15"), QStringLiteral("Notebook"));
}

QTEST_GUILESS_MAIN(TestBillRows)
#include "tst_bill_rows.moc"
