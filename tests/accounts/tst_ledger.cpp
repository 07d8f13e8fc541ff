// The student ledger: which rows are charges and which receipts, the narration shown, the order,
// the totals and the item texts of material vouchers.
#include "reports/AccountReports.h"
#include "tst_ledger_fixture.h"

#include <QTest>

using namespace AccountReports;
using namespace LedgerFixture;

// QTest calls init and cleanup around each test function and around each data row of one. Every
// row therefore starts on a new School, which is why classification can insert voucher 1 for
// student 7 each time and still expect exactly one line.
class TestLedger : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;

private slots:
    void init() { s = std::make_unique<School>(); }
    // Destroys the School before the next init. Without this the assignment in init would
    // construct the new School while the old one still existed, and both reach their data through
    // the same App::CompanyDatabase().
    void cleanup() { s.reset(); }
    void classification_data();
    void classification();
    void orderTotalsAndBalance();
    void itemTexts();
    void studentWithoutRows();
    void lookupTakesTheTextAsTyped();
    void moneyTexts_data();
    void moneyTexts();
};

// The side and the narration are checked separately because they don't go together: Material is a
// charge but shows the long narration, while Receipt and Payment both show the short one.
void TestLedger::classification_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("charge");
    QTest::addColumn<QString>("remarks");
    QTest::newRow("payment") << "Payment" << true << "short";
    QTest::newRow("combined payment") << "Combined Payment" << true << "short";
    QTest::newRow("material") << "Material" << true << "long";
    QTest::newRow("receipt") << "Receipt" << false << "short";
    QTest::newRow("combined receipt") << "Combined Receipt" << false << "short";
    QTest::newRow("unknown kind counts as a receipt") << "Adjustment" << false << "long";
    // Lower-case "payment" matches no known kind, so it ends up like "Adjustment": on the receipt
    // side, with the long narration.
    QTest::newRow("letter case matters") << "payment" << false << "long";
}

void TestLedger::classification()
{
    QFETCH(QString, type);
    QFETCH(bool, charge);
    QFETCH(QString, remarks);
    // The narrations are the literal words "short" and "long", so the remarks text of the line
    // tells which column was read.
    s->addTran(1, type, 1, QDate(2024, 5, 1), 7, 120.5, QStringLiteral("short"), QStringLiteral("long"));
    const Ledger l = studentLedger(s->db(), 7, false);
    QCOMPARE(l.lines.size(), 1);
    QCOMPARE(l.lines[0].charge, charge);
    QCOMPARE(l.lines[0].remarks, remarks);
    // The whole 120.5 must land on one side as 12050 paise and leave the other at 0.
    QCOMPARE(l.chargesPaise, charge ? 12050 : 0);
    QCOMPARE(l.receiptsPaise, charge ? 0 : 12050);
}

void TestLedger::orderTotalsAndBalance()
{
    // Rows of other students never show; same date orders by number, then voucher.
    s->addTran(5, QStringLiteral("Receipt"), 2, QDate(2024, 6, 1), 7, 300);
    s->addTran(4, QStringLiteral("Payment"), 9, QDate(2024, 6, 1), 7, 100.1);
    // Voucher 3 is inserted after voucher 4 with the same date and number, so the expected 3, 4
    // can't come from insertion order.
    s->addTran(3, QStringLiteral("Payment"), 9, QDate(2024, 6, 1), 7, 0.2);
    s->addTran(2, QStringLiteral("Payment"), 1, QDate(2024, 4, 2), 7, 50);
    s->addTran(6, QStringLiteral("Payment"), 1, QDate(2024, 4, 1), 8, 999);
    const Ledger l = studentLedger(s->db(), 7, false);
    QVector<qint64> ids;
    for (const LedgerLine &x : l.lines)
        ids << x.voucherId;
    // Voucher 2 leads by its April date, 5 follows with number 2 on 1 June, then 3 and 4 share
    // number 9 and are settled by voucher id. Voucher 6 belongs to student 8.
    QCOMPARE(ids, (QVector<qint64>{2, 5, 3, 4}));
    QCOMPARE(l.lines[0].date, QStringLiteral("02-04-2024"));
    QCOMPARE(l.lines[1].vchNo, QStringLiteral("2"));
    // 50 + 100.1 + 0.2 is 150.30, compared as whole paise so that inexact doubles can't disturb
    // the check.
    QCOMPARE(l.chargesPaise, 15030);
    QCOMPARE(l.receiptsPaise, 30000);
    // The balance is charges less receipts: 15030 - 30000 = -14970 paise. A negative balance means
    // more was received than charged.
    QCOMPARE(fixed2(l.balancePaise()), QStringLiteral("-149.70"));
}

void TestLedger::itemTexts()
{
    s->addTran(10, QStringLiteral("Material"), 3, QDate(2024, 7, 1), 7, 45, QString(), QStringLiteral("books"));
    s->addItemLine(10, 3, QDate(2024, 7, 1), QStringLiteral("Credit"), QStringLiteral("A1"), QStringLiteral("Notebook"), 2, 12.5, 25);
    s->addItemLine(10, 3, QDate(2024, 7, 1), QStringLiteral("Credit"), QStringLiteral("A1"), QStringLiteral("Pen"), 4, 5, 20);
    s->addTran(11, QStringLiteral("Receipt"), 1, QDate(2024, 7, 2), 7, 45);
    const Ledger with = studentLedger(s->db(), 7, true);
    // Every entry starts with \r, the first included, and both texts hold the same number of
    // entries, so each name stays level with its amounts. Quantity and price drop trailing zeros;
    // the subtotal keeps two decimals.
    QCOMPARE(with.lines[0].items, QStringLiteral("\rNotebook\rPen"));
    QCOMPARE(with.lines[0].itemLines, QStringLiteral("\r2 @ 12.5 = 25.00\r4 @ 5 = 20.00"));
    QVERIFY(with.lines[1].items.isEmpty());
    const Ledger without = studentLedger(s->db(), 7, false);
    QVERIFY(without.lines[0].items.isEmpty());
    // Leaving out the item texts doesn't touch the money: the 45 charge and the 45 receipt still
    // cancel.
    QCOMPARE(without.balancePaise(), 0);
}

void TestLedger::studentWithoutRows()
{
    // Student 42 has no row in Student or Tran, and the result is an empty ledger with zero
    // totals.
    const Ledger l = studentLedger(s->db(), 42, true);
    QVERIFY(l.lines.isEmpty());
    QCOMPARE(fixed2(l.chargesPaise), QStringLiteral("0.00"));
    QCOMPARE(fixed2(l.balancePaise()), QStringLiteral("0.00"));
}

void TestLedger::lookupTakesTheTextAsTyped()
{
    s->addStudent({7, "A1", "Asha", "Ravi", "V", "A", "Discontinued"});
    const auto found = findLedgerStudent(s->db(), QStringLiteral("A1"));
    QVERIFY(found);   // a discontinued student has a ledger like any other
    QCOMPARE(found->studentId, 7);
    QCOMPARE(found->father, QStringLiteral("Ravi"));
    // The trailing space is not trimmed, so this is a different admission number from "A1".
    QVERIFY(!findLedgerStudent(s->db(), QStringLiteral("A1 ")));
    QVERIFY(!findLedgerStudent(s->db(), QStringLiteral("x' OR '1'='1")));
    QVERIFY(!findLedgerStudent(s->db(), QString()));
}

void TestLedger::moneyTexts_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<qint64>("halfEven");
    QTest::addColumn<QString>("grouped");
    QTest::addColumn<QString>("noLeadingZero");
    // 0.125 is exact in binary, so 12.5 paise is a true tie and goes to the even 12. The tie at
    // 37.5 in the next row goes up to 38, also even.
    QTest::newRow("0.125 to the even paisa") << 0.125 << qint64(12) << "0.12" << ".12";
    QTest::newRow("0.375 up") << 0.375 << qint64(38) << "0.38" << ".38";
    QTest::newRow("0.5") << 0.5 << qint64(50) << "0.50" << ".50";
    QTest::newRow("thousands") << 1234567.5 << qint64(123456750) << "1,234,567.50" << "1,234,567.50";
    QTest::newRow("negative half") << -2.345 << qint64(-234) << "-2.34" << "-2.34";
    QTest::newRow("zero") << 0.0 << qint64(0) << "0.00" << ".00";
}

void TestLedger::moneyTexts()
{
    QFETCH(double, amount);
    QFETCH(qint64, halfEven);
    QFETCH(QString, grouped);
    QFETCH(QString, noLeadingZero);
    QCOMPARE(Money::paiseHalfEven(amount), halfEven);
    // Both text functions take paise, not rupees, so they are fed the rounded value: 123456750
    // becomes "1,234,567.50".
    QCOMPARE(grouped2(halfEven), grouped);
    QCOMPARE(groupedNoLeadingZero(halfEven), noLeadingZero);
}

QTEST_GUILESS_MAIN(TestLedger)
#include "tst_ledger.moc"
