// Material vouchers survive a program killed at any moment: a child program saves new vouchers,
// saves stored ones again and deletes them in a loop and is killed with SIGKILL at random moments,
// again and again. Afterwards the database is sound, every voucher is whole (header, item lines and,
// on credit, its account line), no key is used twice, and every change the child reported as
// committed is there.
//
// Slow (a minute or so): runs only when ORCH_SLOW_TESTS=1.
#include "SaleFixture.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <csignal>
#include <signal.h>
#include <sys/types.h>

using namespace Accounts;

class TestSaleCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving();
};

void TestSaleCrash::killedWhileSaving()
{
    if (qEnvironmentVariable("ORCH_SLOW_TESTS") != QLatin1String("1"))
        QSKIP("slow: set ORCH_SLOW_TESTS=1");
    const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/orchardine-material-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    SaleFixture::School school;
    Database &db = school.db();
    {
        Transaction tx(db);
        for (qint64 id = 100; id < 300; ++id)
            SaleFixture::addStudent(db, id, QStringLiteral("S-%1").arg(id), QStringLiteral("Pupil %1").arg(id), QStringLiteral("Parent"),
                                    QStringLiteral("Active"));
        tx.commit();
    }
    const QString file = db.fileName();
    db.close();

    // The last committed state of each voucher the child reported: lines, terms and total, or gone.
    struct State {
        bool deleted = false;
        int lines = 0;
        QString terms;
        qint64 paise = 0;
    };
    QHash<qint64, State> known;
    QSet<qint64> uncertain;   // a change was begun and the child died before it said it committed
    QRandomGenerator rng(20240601);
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
            } else if (f[0] == "S" && f.size() == 5) {
                known[id] = State{false, f[2].toInt(), QString::fromLatin1(f[3]), f[4].toLongLong()};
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
    QCOMPARE(SaleFixture::materialFaults(db), QString());
    int checked = 0;
    for (auto it = known.cbegin(); it != known.cend(); ++it) {
        if (uncertain.contains(it.key()))
            continue;
        const auto h = voucherHeader(db, it.key());
        const QString who = QStringLiteral("voucher %1").arg(it.key());
        if (it->deleted) {
            QVERIFY2(!h, qPrintable(who + QStringLiteral(" was deleted and is back")));
            continue;
        }
        QVERIFY2(h, qPrintable(who + QStringLiteral(" was committed and is lost")));
        QCOMPARE(int(voucherItems(db, it.key()).size()), it->lines);
        QCOMPARE(h->text(QStringLiteral("Terms")), it->terms);
        QCOMPARE(qint64(std::llround(h->amount(QStringLiteral("TotalAmount")) * 100)), it->paise);
        ++checked;
    }
    qInfo("%d vouchers checked against what the child reported, %lld in the database", checked,
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher")).toLongLong());
}

QTEST_MAIN(TestSaleCrash)
#include "tst_sale_crash.moc"
