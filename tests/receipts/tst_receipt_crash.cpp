// Receipts survive a program killed at any moment: a child program saves receipts in a loop and is
// killed with SIGKILL at random moments, again and again. Afterwards the database is sound, every
// receipt is whole and adds up, no receipt number is used twice, and every receipt the child
// reported as committed is there.
//
// Slow (a minute or so): runs only when ORCH_SLOW_TESTS=1.
#include "ReceiptFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <sys/types.h>
#include <signal.h>

using namespace Receipts;

class TestReceiptCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving();
};

void TestReceiptCrash::killedWhileSaving()
{
    if (qEnvironmentVariable("ORCH_SLOW_TESTS") != QLatin1String("1"))
        QSKIP("slow: set ORCH_SLOW_TESTS=1");
    const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/orchardine-receipt-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    ReceiptFixture::School school;
    Database &db = school.db();
    {
        // Enough students that the child never runs out of months to receive.
        Transaction tx(db);
        for (qint64 id = 100; id < 2100; ++id)
            ReceiptFixture::addStudent(db, id, QStringLiteral("S-%1").arg(id), QStringLiteral("Pupil %1").arg(id), QStringLiteral("Parent"), 1,
                                       QStringLiteral("I"), id % 2, QStringLiteral("Active"), double(id % 7) * 10.0);
        tx.commit();
    }
    const QString file = db.fileName();
    db.close();

    QHash<qint64, int> committed;   // receipt number -> lines, as the child reported them
    QRandomGenerator rng(20240401);
    const int rounds = qEnvironmentVariableIntValue("ORCH_CRASH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("ORCH_CRASH_ROUNDS") : 220;
    int killedMidWrite = 0;
    QStringList childErrors;   // what the child said on its error channel, for a failure's report
    for (int round = 0; round < rounds; ++round) {
        QProcess p;
        p.start(child, {file, QString::number(round + 1)});
        QVERIFY(p.waitForStarted());
        // Once the child is saving (its first receipt is reported), it is killed at a random moment,
        // so a busy machine that starts the child slowly does not turn every kill into one before
        // the first save.
        QVERIFY2(p.waitForReadyRead(30000), "the child saved nothing");
        QTest::qWait(int(rng.bounded(80)));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        const QByteArray err = p.readAllStandardError().trimmed();
        if (!err.isEmpty() && childErrors.size() < 3)
            childErrors << QString::fromLocal8Bit(err);
        const QList<QByteArray> out = p.readAllStandardOutput().split('\n');
        for (const QByteArray &line : out) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() == 2)
                committed.insert(f[0].toLongLong(), f[1].toInt());
        }
        if (QFileInfo::exists(file + QStringLiteral("-journal")))
            ++killedMidWrite;
    }
    qInfo("%d rounds, %lld receipts reported committed, %d kills left a journal behind", rounds, qint64(committed.size()),
          killedMidWrite);
    QVERIFY2(committed.size() > rounds, qPrintable(childErrors.join(QLatin1Char('\n'))));

    db.open(file);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT ReceiptNo FROM FeesVoucher GROUP BY ReceiptNo HAVING COUNT(*) > 1)")).toInt(),
             0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT VoucherID FROM FeesVoucher GROUP BY VoucherID HAVING COUNT(*) > 1)")).toInt(),
             0);
    // Lines without their receipt.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction t WHERE NOT EXISTS "
                                      "(SELECT 1 FROM FeesVoucher v WHERE v.VoucherID = t.VoucherID)")).toInt(),
             0);
    int receipts = 0;
    for (const Row &v : db.query(QStringLiteral("SELECT v.*, (SELECT COUNT(*) FROM FeesTransaction t WHERE t.VoucherID = v.VoucherID) AS n, "
                                                "(SELECT SUM(FeesValue) FROM FeesTransaction t WHERE t.VoucherID = v.VoucherID) AS s "
                                                "FROM FeesVoucher v"))) {
        ++receipts;
        const qint64 no = v.id(QStringLiteral("ReceiptNo"));
        const qint64 total = toPaise(v.amount(QStringLiteral("TotalFees")));
        const qint64 net = toPaise(v.amount(QStringLiteral("NetFees")));
        QCOMPARE(net, total + toPaise(v.amount(QStringLiteral("LateFees"))) - toPaise(v.amount(QStringLiteral("ConcessionAmt"))));
        QCOMPARE(toPaise(v.amount(QStringLiteral("BalAmt"))), net - toPaise(v.amount(QStringLiteral("ReceiptAmt"))));
        // Every line is there: the lines add up to the fees of the receipt.
        QCOMPARE(toPaise(v.amount(QStringLiteral("s"))), total - toPaise(v.amount(QStringLiteral("OldBalance"))));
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
