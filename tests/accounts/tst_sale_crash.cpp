// Material vouchers survive a program killed at any moment: a child program saves new vouchers,
// saves stored ones again and deletes them in a loop and is killed with SIGKILL at random moments,
// again and again. Afterwards the database is sound, every voucher is whole (header, item lines and,
// on credit, its account line), no key is used twice, and every change the child reported as
// committed is there.
//
// Slow (a minute or so): runs only when ORCH_SLOW_TESTS=1.
#include "CrashHarness.h"
#include "SaleFixture.h"

#include <QTest>

using namespace Accounts;

class TestSaleCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving();
};

void TestSaleCrash::killedWhileSaving()
{
    if (!TestSupport::slowTestsOn())
        QSKIP("slow: set ORCH_SLOW_TESTS=1");
    const QString child = TestSupport::childProgram(QStringLiteral("orchardine-material-crash-child"));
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
    TestSupport::ReportedChanges known;
    QRandomGenerator rng(20240601);
    const int rounds = TestSupport::crashRounds(220);
    TestSupport::CrashLog log(file);
    const QString fault = TestSupport::killRepeatedly(child, file, rounds, rng, 60, log, [&](const QByteArray &out) { known.read(out, 5); });
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    qInfo("%d rounds, %d changes reported committed, %d kills left a journal behind", rounds, known.changes, log.killedMidWrite());
    QVERIFY2(known.changes > rounds, qPrintable(log.childErrors()));

    db.open(file);
    QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
    QCOMPARE(SaleFixture::materialFaults(db), QString());
    int checked = 0;
    for (auto it = known.last.cbegin(); it != known.last.cend(); ++it) {
        if (known.uncertain.contains(it.key()))
            continue;
        const auto h = voucherHeader(db, it.key());
        const QString who = QStringLiteral("voucher %1").arg(it.key());
        if (!*it) {
            QVERIFY2(!h, qPrintable(who + QStringLiteral(" was deleted and is back")));
            continue;
        }
        const QList<QByteArray> &saved = **it;   // lines, terms, paise
        QVERIFY2(h, qPrintable(who + QStringLiteral(" was committed and is lost")));
        QCOMPARE(int(voucherItems(db, it.key()).size()), saved[0].toInt());
        QCOMPARE(h->text(QStringLiteral("Terms")), QString::fromLatin1(saved[1]));
        QCOMPARE(qint64(std::llround(h->amount(QStringLiteral("TotalAmount")) * 100)), saved[2].toLongLong());
        ++checked;
    }
    qInfo("%d vouchers checked against what the child reported, %lld in the database", checked,
          db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher")).toLongLong());
}

QTEST_MAIN(TestSaleCrash)
#include "tst_sale_crash.moc"
