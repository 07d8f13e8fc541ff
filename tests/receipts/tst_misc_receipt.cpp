// Miscellaneous receipts: the old balance shown, the amount boxes, the rows written, changing and
// deleting a stored receipt all-or-nothing.
#include "FeeArithmetic.h"
#include "MiscReceipt.h"
#include "ReceiptFixture.h"

#include <QTest>

using namespace Receipts;
using namespace ReceiptFixture;

class TestMiscReceipt : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    MiscEntry entry(qint64 student, const QVector<MiscLine> &lines)
    {
        MiscEntry m;
        m.student = *StudentSummary::byId(s->db(), student);
        m.date = QDate(2024, 4, 5);
        m.receiptNo = QString::number(nextReceiptNo(s->db()).value());
        m.lines = lines;
        m.oldBalance = fixed2(miscOldBalance(s->db(), student));
        const MiscTotals t = recalculateMiscTotals(lines, m.oldBalance, QString(), QString());
        m.concessionAmt = t.concessionAmt;
        m.netFees = t.netFees;
        m.receiptAmt = t.receiptAmt;
        return m;
    }

private slots:
    void init() { s = std::make_unique<School>(); }
    void cleanup() { s.reset(); }
    void amountBoxes();
    void oldBalanceIncludesOpeningBalance();
    void rowsWritten();
    void refusals();
    void changeAndDelete();
    void failedChangeKeepsTheReceipt();
    void lineBeyondAnyReceiptRefused_data();
    void lineBeyondAnyReceiptRefused();
    void typedLineAmounts_data();
    void typedLineAmounts();
};

void TestMiscReceipt::amountBoxes()
{
    // One line of 1500, no old balance, late fees or concession.
    const QVector<MiscLine> one{{1, QStringLiteral("Tuition"), 150000}};
    MiscTotals t = recalculateMiscTotals(one, QString(), QString(), QString());
    QCOMPARE(t.totalFees, QStringLiteral("1500.00"));
    QCOMPARE(t.concessionAmt, QStringLiteral("0.00"));
    QCOMPARE(t.netFees, QStringLiteral("1500"));
    QCOMPARE(t.receiptAmt, QStringLiteral("1500.00"));
    QCOMPARE(t.balAmt, QStringLiteral("0.00"));
    // A rate typed key by key: 1, then 10.
    QCOMPARE(concessionRateChanged(t.totalFees, QString(), QStringLiteral("1")).concessionAmt, QStringLiteral("15"));
    const MiscTotals ten = concessionRateChanged(t.totalFees, QString(), QStringLiteral("10"));
    QCOMPARE(ten.concessionAmt, QStringLiteral("150"));
    QCOMPARE(ten.netFees, QStringLiteral("1350"));
    QCOMPARE(ten.receiptAmt, QStringLiteral("1350"));
    QCOMPARE(ten.balAmt, QStringLiteral("0"));
    // An amount of 100 on 1500 works the rate back.
    const MiscFromAmount a = concessionAmountChanged(t.totalFees, QString(), QStringLiteral("100"));
    QCOMPARE(a.netFees, QStringLiteral("1400"));
    QCOMPARE(a.concessionRate, QStringLiteral("6.66666666666667"));
    // With a total of 0 there is no rate: 0, never a division by zero.
    QCOMPARE(concessionAmountChanged(QString(), QString(), QStringLiteral("100")).concessionRate, QStringLiteral("0"));
    // Removing the only line leaves the old balance.
    QCOMPARE(recalculateMiscTotals({}, QStringLiteral("200.00"), QString(), QString()).totalFees, QStringLiteral("200.00"));
    // The concession follows the rate when lines change.
    QCOMPARE(recalculateMiscTotals(one, QString(), QString(), QStringLiteral("10")).concessionAmt, QStringLiteral("150.00"));
}

void TestMiscReceipt::oldBalanceIncludesOpeningBalance()
{
    Database &db = s->db();
    // The opening balance counts, as in the receipt window.
    QCOMPARE(miscOldBalance(db, A1), 50.0);
    QCOMPARE(miscOldBalance(db, D4), 0.0);
    // A monthly receipt that left 200 unpaid: 200 here too.
    ReceiptEntry e = entryFor(db, D4, {4});
    e.receiptAmt = QStringLiteral("800");
    QVERIFY(saveReceipt(db, e).ok());
    QCOMPARE(miscOldBalance(db, D4), 200.0);
    QCOMPARE(GetStudentOldBalance(D4, db), 200.0);
    // A miscellaneous receipt that took it: 0 after.
    MiscEntry m = entry(D4, {{3, QStringLiteral("Exam"), 0}});
    QCOMPARE(m.oldBalance, QStringLiteral("200.00"));
    QVERIFY(saveMiscReceipt(db, m).ok());
    QCOMPARE(miscOldBalance(db, D4), 0.0);
}

void TestMiscReceipt::rowsWritten()
{
    Database &db = s->db();
    MiscEntry m = entry(C3, {{1, QStringLiteral("Tuition"), 15000}, {0, QString(), 2550}});
    m.payment.mode = QStringLiteral("Cheque / DD");
    m.payment.chequeNo = QStringLiteral("00123");
    const SaveResult r = saveMiscReceipt(db, m);
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.voucherId, 1);
    const Row v = *db.first(QStringLiteral("SELECT * FROM FeesVoucher"));
    QCOMPARE(v.text(QStringLiteral("OT1")), QStringLiteral("Misc"));
    QCOMPARE(v.text(QStringLiteral("MonthsSelected")), QStringLiteral("Apr"));
    QCOMPARE(v.amount(QStringLiteral("TotalFees")), 175.5);
    QCOMPARE(v.amount(QStringLiteral("NetFees")), 175.5);
    QCOMPARE(v.amount(QStringLiteral("ReceiptAmt")), 175.5);
    QCOMPARE(v.text(QStringLiteral("PaymentMode")), QStringLiteral("Cheque / DD"));
    QCOMPARE(v.text(QStringLiteral("ChequeNo")), QStringLiteral("00123"));
    const Rows lines = db.query(QStringLiteral("SELECT * FROM FeesTransaction ORDER BY rowid"));
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].isNull(QStringLiteral("Month")));
    QVERIFY(lines[0].isNull(QStringLiteral("ReceiptAmt")));
    QCOMPARE(lines[0].text(QStringLiteral("MonthsSelected")), QStringLiteral("Apr"));
    QCOMPARE(lines[0].amount(QStringLiteral("FeesValue")), 150.0);
    QCOMPARE(lines[1].id(QStringLiteral("FeesID")), 0);
    QCOMPARE(lines[1].amount(QStringLiteral("FeesValue")), 25.5);
    QCOMPARE(lines[1].text(QStringLiteral("SectionName")), QStringLiteral("A"));

    // A stored receipt reads back as it was saved.
    const auto stored = loadMiscReceipt(db, 1);
    QVERIFY(stored);
    QCOMPARE(stored->entry.lines.size(), 2);
    QCOMPARE(stored->entry.lines[0].paise, 15000);
    QCOMPARE(stored->entry.receiptNo, QStringLiteral("1"));
    QCOMPARE(stored->totalFees, QStringLiteral("175.5"));
    QVERIFY(!loadMiscReceipt(db, 99));
}

void TestMiscReceipt::refusals()
{
    Database &db = s->db();
    QCOMPARE(saveMiscReceipt(db, entry(C3, {})).refusal.message, QStringLiteral("No Fees has been added to save"));
    MiscEntry m = entry(C3, {{1, QStringLiteral("Tuition"), 10000}});
    m.receiptNo.clear();
    QCOMPARE(saveMiscReceipt(db, m).status, SaveResult::Refused);
    m.receiptNo = QStringLiteral("1");
    m.receiptAmt = QStringLiteral("100.01");
    QCOMPARE(saveMiscReceipt(db, m).refusal.message, QStringLiteral("Receipt Amt can not be more than the Net Fees."));
    m.receiptAmt = QStringLiteral("100");
    m.lateFees = QStringLiteral("ten");
    QCOMPARE(saveMiscReceipt(db, m).refusal.message, QStringLiteral("Late Fees must be an amount (digits and a point)."));
    // A rate above 100 %: the net and the amount received worked out from it turn negative, and the
    // concession is named, not the amount received.
    m.lateFees.clear();
    const MiscTotals over = recalculateMiscTotals(m.lines, m.oldBalance, QString(), QStringLiteral("150"));
    m.concessionRate = QStringLiteral("150");
    m.concessionAmt = over.concessionAmt;
    m.netFees = over.netFees;
    m.receiptAmt = over.receiptAmt;
    QVERIFY(readNumber(m.receiptAmt) < 0);
    SaveResult r = saveMiscReceipt(db, m);
    QCOMPARE(r.refusal.message, QStringLiteral("Concession Amt can not be more than the Total Fees and Late Fees."));
    QCOMPARE(r.refusal.field, QStringLiteral("ConcessionAmt"));
    // Within the fees, an amount received that is no amount is still named.
    const MiscTotals ten = recalculateMiscTotals(m.lines, m.oldBalance, QString(), QStringLiteral("10"));
    m.concessionRate = QStringLiteral("10");
    m.concessionAmt = ten.concessionAmt;
    m.netFees = ten.netFees;
    m.receiptAmt = QStringLiteral("9o");
    r = saveMiscReceipt(db, m);
    QCOMPARE(r.refusal.message, QStringLiteral("Receipt Amt must be an amount (digits and a point)."));
    QCOMPARE(r.refusal.field, QStringLiteral("ReceiptAmt"));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
}

void TestMiscReceipt::changeAndDelete()
{
    Database &db = s->db();
    QVERIFY(saveMiscReceipt(db, entry(C3, {{1, QStringLiteral("Tuition"), 10000}})).ok());
    QVERIFY(saveMiscReceipt(db, entry(D4, {{3, QStringLiteral("Exam"), 25000}})).ok());
    // Change receipt 1: same id, the number and date as they stand, the lines replaced.
    MiscEntry m = loadMiscReceipt(db, 1)->entry;
    m.receiptNo = QStringLiteral("2");   // receipt 2's number: refused
    m.lines = {{3, QStringLiteral("Exam"), 4000}, {1, QStringLiteral("Tuition"), 6000}};
    const MiscTotals t = recalculateMiscTotals(m.lines, m.oldBalance, QString(), QString());
    m.concessionAmt = t.concessionAmt;
    m.netFees = t.netFees;
    m.receiptAmt = t.receiptAmt;
    QCOMPARE(saveMiscReceipt(db, m).status, SaveResult::Refused);
    m.receiptNo = QStringLiteral("7");
    m.date = QDate(2024, 7, 1);
    const SaveResult r = saveMiscReceipt(db, m);
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.voucherId, 1);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = 1")), 1);
    QCOMPARE(s->count(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = 1")), 7);
    QCOMPARE(db.scalar(QStringLiteral("SELECT MonthsSelected FROM FeesVoucher WHERE VoucherID = 1")).toString(), QStringLiteral("Jul"));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = 1")), 2);
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(FeesValue) FROM FeesTransaction WHERE VoucherID = 1")).toDouble(), 100.0);
    // Its own number is no clash when saved again unchanged.
    const SaveResult again = saveMiscReceipt(db, loadMiscReceipt(db, 1)->entry);
    QVERIFY2(again.ok(), qPrintable(again.text()));
    QCOMPARE(again.receiptNo, 7);
    // Delete takes both tables' rows.
    QVERIFY(deleteMiscReceipt(db, 1));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = 1")), 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = 1")), 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = 2")), 1);
    QVERIFY(!deleteMiscReceipt(db, 1));
    // Saving again a receipt that was deleted meanwhile (by another copy of the program) says it is
    // gone and writes nothing: it is not made anew.
    MiscEntry gone = loadMiscReceipt(db, 2)->entry;
    QVERIFY(deleteMiscReceipt(db, 2));
    const SaveResult refused = saveMiscReceipt(db, gone);
    QCOMPARE(refused.status, SaveResult::Refused);
    QCOMPARE(refused.refusal.message, QStringLiteral("This receipt has been deleted meanwhile; it was not saved again."));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction")), 0);
}

void TestMiscReceipt::failedChangeKeepsTheReceipt()
{
    Database &db = s->db();
    QVERIFY(saveMiscReceipt(db, entry(C3, {{1, QStringLiteral("Tuition"), 10000}})).ok());
    db.exec(QStringLiteral("CREATE TRIGGER t_fail AFTER INSERT ON FeesTransaction WHEN NEW.FeesValue = 60 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    MiscEntry m = loadMiscReceipt(db, 1)->entry;
    m.lines = {{3, QStringLiteral("Exam"), 4000}, {1, QStringLiteral("Tuition"), 6000}};
    const MiscTotals t = recalculateMiscTotals(m.lines, m.oldBalance, QString(), QString());
    m.concessionAmt = t.concessionAmt;
    m.netFees = t.netFees;
    m.receiptAmt = t.receiptAmt;
    QCOMPARE(saveMiscReceipt(db, m).status, SaveResult::Failed);
    // The delete and the rewrite were one transaction: the old receipt is whole.
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = 1")), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(FeesValue) FROM FeesTransaction WHERE VoucherID = 1")).toDouble(), 100.0);
}

// A line below 0 or beyond 13 digits before the point is refused by name, and nothing is stored.
void TestMiscReceipt::lineBeyondAnyReceiptRefused_data()
{
    QTest::addColumn<qint64>("paise");
    QTest::newRow("below 0") << qint64(-1);
    QTest::newRow("fourteen digits") << qint64(1'000'000'000'000'000);
}

void TestMiscReceipt::lineBeyondAnyReceiptRefused()
{
    QFETCH(qint64, paise);
    Database &db = s->db();
    MiscEntry m = entry(C3, {{1, QStringLiteral("Tuition"), 10000}, {3, QStringLiteral("Exam"), paise}});
    const SaveResult r = saveMiscReceipt(db, m);
    QCOMPARE(r.status, SaveResult::Refused);
    QCOMPARE(r.refusal.message, QStringLiteral("The amount of Exam is not a valid amount."));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction")), 0);
}

// Typed amounts of a fee line: the number the text begins with, to the paisa as the line shows it.
void TestMiscReceipt::typedLineAmounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("paise");   // -1: refused
    QTest::newRow("whole") << QStringLiteral("150") << qint64(15000);
    QTest::newRow("a half paisa goes up") << QStringLiteral("0.125") << qint64(13);
    QTest::newRow("1.005 is a half too") << QStringLiteral("1.005") << qint64(101);
    QTest::newRow("text after the number") << QStringLiteral("12.5abc") << qint64(1250);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("no digit") << QStringLiteral(".") << qint64(0);
    QTest::newRow("thirteen digits") << QStringLiteral("9999999999999.99") << qint64(999'999'999'999'999);
    QTest::newRow("rounded up past thirteen digits") << QStringLiteral("9999999999999.999") << qint64(-1);
    QTest::newRow("fourteen digits") << QStringLiteral("10000000000000") << qint64(-1);
    QTest::newRow("an exponent too large") << QStringLiteral("1e999") << qint64(-1);
    QTest::newRow("below 0") << QStringLiteral("-0.01") << qint64(-1);
}

void TestMiscReceipt::typedLineAmounts()
{
    QFETCH(QString, typed);
    QFETCH(qint64, paise);
    QCOMPARE(typedLineAmount(typed).value_or(-1), paise);
}

QTEST_GUILESS_MAIN(TestMiscReceipt)
#include "tst_misc_receipt.moc"
