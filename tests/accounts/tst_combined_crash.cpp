// Payment and receipt vouchers survive a program killed at any moment: a child program saves new
// vouchers, saves stored ones again and deletes them in a loop and is killed with SIGKILL at random
// moments, again and again. Afterwards the database is sound, every voucher is whole (a header with
// at least one account line, its total the sum of its lines, every line on the voucher's side), no
// key is used twice, and every change the child reported as committed is there.
//
// Slow (a minute or so): runs only when ORCH_SLOW_TESTS=1.
#include "CrashHarness.h"
#include "tst_ledger_fixture.h"

#include <QTest>

using namespace LedgerFixture;

class TestCombinedCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving();
};

void TestCombinedCrash::killedWhileSaving()
{
    if (!TestSupport::slowTestsOn())
        QSKIP("slow: set ORCH_SLOW_TESTS=1");
    const QString child = TestSupport::childProgram(QStringLiteral("orchardine-combined-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    School school;
    Database &db = school.db();
    {
        Transaction tx(db);
        for (qint64 id = 100; id < 300; ++id) {
            const QByteArray regn = QStringLiteral("S-%1").arg(id).toLatin1();
            school.addStudent({id, regn.constData(), "Pupil", "Parent", "V", "A", "Active"});
        }
        tx.commit();
    }
    const QString file = db.fileName();
    db.close();

    // The last committed state of each voucher the child reported: lines and total, or gone.
    TestSupport::ReportedChanges known;
    QRandomGenerator rng(20240701);
    const int rounds = TestSupport::crashRounds(220);
    TestSupport::CrashLog log(file);
    const QString fault = TestSupport::killRepeatedly(child, file, rounds, rng, 60, log, [&](const QByteArray &out) { known.read(out, 4); });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    qInfo("%d rounds, %d changes reported committed, %d kills left a journal behind", rounds, known.changes, log.killedMidWrite());
    QVERIFY2(known.changes > rounds, qPrintable(log.childErrors()));

    db.open(file);
    QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
    // Keys unique; no header without lines and no lines without a header.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT VoucherID) FROM Voucher")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher v WHERE NOT EXISTS "
                                      "(SELECT 1 FROM Tran t WHERE t.VoucherID = v.VoucherID)")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran t WHERE NOT EXISTS "
                                      "(SELECT 1 FROM Voucher v WHERE v.VoucherID = t.VoucherID)")).toInt(), 0);
    // Whole vouchers: the total is the sum of the lines, every line carries the voucher's kind, side and number.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher v WHERE ROUND(v.TotalAmount * 100) <> "
                                      "(SELECT ROUND(SUM(t.Amount) * 100) FROM Tran t WHERE t.VoucherID = v.VoucherID)")).toInt(), 0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran t JOIN Voucher v ON v.VoucherID = t.VoucherID WHERE "
                                      "t.TranType <> v.TransactionType OR t.VchNo <> v.VchNo OR t.Date <> v.Date OR "
                                      "t.DC <> CASE v.TransactionType WHEN 'Payment' THEN 'D' ELSE 'C' END")).toInt(), 0);
    int checked = 0;
    for (auto it = known.last.cbegin(); it != known.last.cend(); ++it) {
        if (known.uncertain.contains(it.key()))
            continue;
        const QString who = QStringLiteral("voucher %1").arg(it.key());
        const std::optional<Row> h = db.first(QStringLiteral("SELECT TotalAmount FROM Voucher WHERE VoucherID = ?"), {it.key()});
        if (!*it) {
            QVERIFY2(!h, qPrintable(who + QStringLiteral(" was deleted and is back")));
            continue;
        }
        const QList<QByteArray> &saved = **it;   // lines, paise
        QVERIFY2(h, qPrintable(who + QStringLiteral(" was committed and is lost")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = ?"), {it.key()}).toInt(), saved[0].toInt());
        QCOMPARE(qint64(std::llround(h->amount(QStringLiteral("TotalAmount")) * 100)), saved[1].toLongLong());
        ++checked;
    }
    qInfo("%d vouchers checked against what the child reported, %lld in the database", checked,
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher")).toLongLong());
}

QTEST_MAIN(TestCombinedCrash)
#include "tst_combined_crash.moc"
