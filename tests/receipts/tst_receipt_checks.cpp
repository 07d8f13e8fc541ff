// What a fee receipt stores for the months, and which box its checks name when the concession is
// larger than the fees.
#include "ReceiptFixture.h"

#include <QTest>

using namespace Receipts;
using namespace ReceiptFixture;

class TestReceiptChecks : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;

private slots:
    void init() { s = std::make_unique<School>(); }
    void cleanup() { s.reset(); }
    void noMonthTickedStoresEmptyText();
    void concessionAboveTheFees_data();
    void concessionAboveTheFees();
};

// A receipt of the old balance alone (no month ticked) stores the empty text, not Null.
void TestReceiptChecks::noMonthTickedStoresEmptyText()
{
    ReceiptEntry e = entryFor(s->db(), A1, {});
    QCOMPARE(e.receiptAmt, QStringLiteral("50"));
    QVERIFY(saveReceipt(s->db(), e).ok());
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT typeof(MonthsSelected) FROM FeesVoucher")).toString(), QStringLiteral("text"));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT MonthsSelected FROM FeesVoucher")).toString(), QString());
    // With months ticked the text names them.
    ReceiptEntry april = entryFor(s->db(), D4, {4});
    QVERIFY(saveReceipt(s->db(), april).ok());
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT MonthsSelected FROM FeesVoucher WHERE StudentID = ?"), {qint64(D4)}).toString(),
             QStringLiteral("Apr "));
}

// A concession over the fees (a rate above 100 %) makes the net and the amount received negative:
// the concession is named, not the amount received the window worked out from it.
void TestReceiptChecks::concessionAboveTheFees_data()
{
    QTest::addColumn<double>("rate");   // concession as a share of the total; 0: none
    QTest::addColumn<QString>("receiptAmt");   // empty: as the window works it out
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    const QString tooLarge = QStringLiteral("Concession Amt can not be more than the Total Fees and Late Fees.");
    QTest::newRow("150 %") << 1.5 << QString() << tooLarge << "ConcessionAmt";
    QTest::newRow("100.5 %") << 1.005 << QString() << tooLarge << "ConcessionAmt";
    QTest::newRow("150 %, amount received typed as 0") << 1.5 << "0" << tooLarge << "ConcessionAmt";
    QTest::newRow("10 %, amount received not a number") << 0.1 << "12a" << "Receipt Amt must be an amount (digits and a point)."
                                                      << "ReceiptAmt";
    QTest::newRow("10 %, amount received negative") << 0.1 << "-5" << "Receipt Amt must be an amount (digits and a point)."
                                                  << "ReceiptAmt";
}

void TestReceiptChecks::concessionAboveTheFees()
{
    QFETCH(double, rate);
    QFETCH(QString, receiptAmt);
    QFETCH(QString, message);
    QFETCH(QString, field);
    ReceiptEntry e = entryFor(s->db(), D4, {4});
    const QString total = fixed2(e.grid.gridTotal());
    e.concessionRate = plain(rate * 100.0);
    e.concessionAmt = plain(round2Even(readNumber(total) * rate));
    const NetChain c = netChain(total, QString(), e.concessionAmt);
    e.netFees = c.netFees;
    e.receiptAmt = receiptAmt.isNull() ? c.receiptAmt : receiptAmt;
    const SaveResult r = saveReceipt(s->db(), e);
    QCOMPARE(r.status, SaveResult::Refused);
    QCOMPARE(r.refusal.message, message);
    QCOMPARE(r.refusal.field, field);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
}

QTEST_GUILESS_MAIN(TestReceiptChecks)
#include "tst_receipt_checks.moc"
