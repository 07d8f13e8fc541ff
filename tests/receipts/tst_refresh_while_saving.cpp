// The company list's refresh (compaction) while another copy of the program saves receipts into the
// same company file: every receipt that copy reported as saved is there afterwards, the database is
// sound, and the other copy's saves go on landing after the refresh (none is refused as read-only).
// A refresh that finds the file busy for its whole wait is refused plainly.
#include "Compaction.h"
#include "CrashHarness.h"
#include "ReceiptFixture.h"

#include <QProcess>
#include <QTest>

using namespace Receipts;

class TestRefreshWhileSaving : public QObject {
    Q_OBJECT
private slots:
    void nothingSavedMeanwhileIsLost();
};

void TestRefreshWhileSaving::nothingSavedMeanwhileIsLost()
{
    const QString child = TestSupport::childProgram(QStringLiteral("orchardine-receipt-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    ReceiptFixture::School school;
    Database &db = school.db();
    ReceiptFixture::addPupils(db, 100, 1100);
    const QString file = db.fileName();
    db.close();

    QProcess p;
    p.start(child, {file, QStringLiteral("7")});
    QVERIFY(p.waitForStarted());
    QVERIFY2(p.waitForReadyRead(30000), "the other copy saved nothing");

    auto reported = [](const QByteArray &out, QSet<qint64> &into) {
        for (const QList<QByteArray> &f : TestSupport::reportedLines(out))
            if (f.size() == 2)
                into.insert(f[0].toLongLong());
    };
    QSet<qint64> saved;
    QByteArray out;
    // Refresh again and again while the other copy saves.
    // A refresh either rewrites the file or, when the other copy keeps it busy for the whole wait,
    // is refused plainly; neither may lose a receipt.
    int done = 0, refused = 0;
    for (int i = 0; i < 4; ++i) {
        try {
            CompactRepairAccessDB(file);
            ++done;
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QLatin1String("file already in use")), qPrintable(e.text()));
            ++refused;
        }
        out += p.readAllStandardOutput();
    }
    qInfo("%d refreshes done, %d refused as busy", done, refused);
    QVERIFY(done > 0);
    // The other copy still saves after the last refresh.
    reported(out, saved);
    const qsizetype before = saved.size();
    for (int waited = 0; saved.size() < before + 5 && waited < 100; ++waited) {
        p.waitForReadyRead(300);
        out += p.readAllStandardOutput();
        saved.clear();
        reported(out, saved);
    }
    p.kill();
    p.waitForFinished(5000);
    out += p.readAllStandardOutput();
    saved.clear();
    reported(out, saved);
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(!err.contains("readonly"), err.constData());
    QVERIFY2(saved.size() >= before + 5, "the other copy stopped saving after the refresh");

    db.open(file);
    QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
    int lost = 0;
    for (qint64 no : std::as_const(saved))
        if (!db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE ReceiptNo = ?"), {no}))
            ++lost;
    QCOMPARE(lost, 0);
    QVERIFY(saved.size() > 5);
}

QTEST_MAIN(TestRefreshWhileSaving)
#include "tst_refresh_while_saving.moc"
