// Receipts survive a program killed at any moment: a child program saves receipts in a loop and is
// killed with SIGKILL at random moments, again and again. Afterwards the database is sound, every
// receipt is whole and adds up, no receipt number is used twice, and every receipt the child
// reported as committed is there.
//
// Slow (a minute or so): runs only when ORCH_SLOW_TESTS=1.
#include "CrashHarness.h"
#include "ReceiptFixture.h"

#include <QTest>

using namespace Receipts;

class TestReceiptCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving();
};

void TestReceiptCrash::killedWhileSaving()
{
    if (!TestSupport::slowTestsOn())
        QSKIP("slow: set ORCH_SLOW_TESTS=1");
    const QString child = TestSupport::childProgram(QStringLiteral("orchardine-receipt-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    ReceiptFixture::School school;
    Database &db = school.db();
    // Enough students that the child never runs out of months to receive.
    ReceiptFixture::addPupils(db, 100, 2100);
    const QString file = db.fileName();
    db.close();

    QHash<qint64, int> committed;   // receipt number -> lines, as the child reported them
    QRandomGenerator rng(20240401);
    const int rounds = TestSupport::crashRounds(220);
    TestSupport::CrashLog log(file);
    const QString fault = TestSupport::killRepeatedly(child, file, rounds, rng, 80, log, [&](const QByteArray &out) {
        for (const QList<QByteArray> &f : TestSupport::reportedLines(out))
            if (f.size() == 2)
                committed.insert(f[0].toLongLong(), f[1].toInt());
    });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    qInfo("%d rounds, %lld receipts reported committed, %d kills left a journal behind", rounds, qint64(committed.size()),
          log.killedMidWrite());
    QVERIFY2(committed.size() > rounds, qPrintable(log.childErrors()));

    db.open(file);
    QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
    QCOMPARE(ReceiptFixture::feeReceiptFaults(db), QString());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT VoucherID FROM FeesVoucher GROUP BY VoucherID HAVING COUNT(*) > 1)")).toInt(),
             0);
    int receipts = 0;
    for (const Row &v : db.query(QStringLiteral("SELECT v.ReceiptNo, (SELECT COUNT(*) FROM FeesTransaction t WHERE t.VoucherID = v.VoucherID) "
                                                "AS n FROM FeesVoucher v"))) {
        ++receipts;
        const qint64 no = v.id(QStringLiteral("ReceiptNo"));
        if (committed.contains(no))
            QCOMPARE(int(v.id(QStringLiteral("n"))), committed.value(no));
    }
    for (auto it = committed.cbegin(); it != committed.cend(); ++it)
        QVERIFY2(db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE ReceiptNo = ?"), {it.key()}),
                 qPrintable(QStringLiteral("receipt %1 was committed and is lost").arg(it.key())));
    qInfo("%d receipts in the database", receipts);
}

QTEST_MAIN(TestReceiptCrash)
#include "tst_receipt_crash.moc"
