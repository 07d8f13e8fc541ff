// Payment and receipt vouchers survive a program killed at any moment: a child program saves new
// vouchers, saves stored ones again and deletes them in a loop and is killed with SIGKILL at random
// moments, again and again. Afterwards the database is sound, every voucher is whole (a header with
// at least one account line, its total the sum of its lines, every line on the voucher's side), no
// key is used twice, and every change the child reported as committed is there.
//
// Slow (a minute or so): runs only when ORCH_SLOW_TESTS=1.
#include "tst_ledger_fixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>
#include <signal.h>
#include <sys/types.h>

using namespace LedgerFixture;

class TestCombinedCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving();
};

void TestCombinedCrash::killedWhileSaving()
{
    if (qEnvironmentVariable("ORCH_SLOW_TESTS") != QLatin1String("1"))
        QSKIP("slow: set ORCH_SLOW_TESTS=1");
    const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/orchardine-combined-crash-child"));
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

    struct State {
        bool deleted = false;
        int lines = 0;
        qint64 paise = 0;
    };
    QHash<qint64, State> known;
    QSet<qint64> uncertain;   // a change was begun and the child died before it said it committed
    QRandomGenerator rng(20240701);
    const int rounds = qEnvironmentVariableIntValue("ORCH_CRASH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("ORCH_CRASH_ROUNDS") : 220;
    int changes = 0, killedMidWrite = 0;
    QStringList childErrors;
    for (int round = 0; round < rounds; ++round) {
        QProcess p;
        p.start(child, {file, QString::number(round + 1)});
        QVERIFY(p.waitForStarted());
        QVERIFY2(p.waitForReadyRead(30000), "the child saved nothing");
        QTest::qWait(int(rng.bounded(60)));
        ::kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(5000));
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        const QByteArray err = p.readAllStandardError().trimmed();
        if (!err.isEmpty() && childErrors.size() < 3)
            childErrors << QString::fromLocal8Bit(err);
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = line.trimmed().split(' ');
            if (f.size() < 2)
                continue;
            const qint64 id = f[1].toLongLong();
            if (f[0] == "A") {
                uncertain.insert(id);
            } else if (f[0] == "D") {
                known[id] = State{true};
                uncertain.remove(id);
                ++changes;
            } else if (f[0] == "S" && f.size() == 4) {
                known[id] = State{false, f[2].toInt(), f[3].toLongLong()};
                uncertain.remove(id);
                ++changes;
            }
        }
        if (QFileInfo::exists(file + QStringLiteral("-journal")))
            ++killedMidWrite;
    }
    qInfo("%d rounds, %d changes reported committed, %d kills left a journal behind", rounds, changes, killedMidWrite);
    QVERIFY2(changes > rounds, qPrintable(childErrors.join(QLatin1Char('\n'))));

    db.open(file);
    QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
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
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (uncertain.contains(it.key()))
            continue;
        const QString who = QStringLiteral("voucher %1").arg(it.key());
        const std::optional<Row> h = db.first(QStringLiteral("SELECT TotalAmount FROM Voucher WHERE VoucherID = ?"), {it.key()});
        if (it->deleted) {
            QVERIFY2(!h, qPrintable(who + QStringLiteral(" was deleted and is back")));
            continue;
        }
        QVERIFY2(h, qPrintable(who + QStringLiteral(" was committed and is lost")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = ?"), {it.key()}).toInt(), it->lines);
        QCOMPARE(qint64(std::llround(h->amount(QStringLiteral("TotalAmount")) * 100)), it->paise);
        ++checked;
    }
    qInfo("%d vouchers checked against what the child reported, %lld in the database", checked,
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher")).toLongLong());
}

QTEST_MAIN(TestCombinedCrash)
#include "tst_combined_crash.moc"
