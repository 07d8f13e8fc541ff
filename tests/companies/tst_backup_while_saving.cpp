// Backup and restore while another copy of the program saves receipts into the same company file at
// full speed (the receipt-saving child program), twenty of each in a row: each waits for a gap between
// the other copy's saves, as a save waits, and none is refused; nothing that copy reported saved is
// lost, a backup holds every receipt reported before it began, and the other copy's saves go on landing
// after the operation (none refused as read-only, none written into a file that is no longer the
// company's).
#include "DatabaseCheck.h"
#include "AppState.h"
#include "BackupRestore.h"
#include "CrashHarness.h"
#include "CompanyFiles.h"
#include "Database.h"
#include "DemoSchool.h"
#include "TestSupport.h"
#include "clsHuffman.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Companies;
using TestSupport::missingFrom;
using TestSupport::reported;

namespace {

// Reads what the child printed until `enough` says it is enough, for at most about 60 s.
bool readUntil(QProcess &p, QByteArray &out, const std::function<bool(const QList<qint64> &)> &enough)
{
    for (int i = 0; i < 200; ++i) {
        out += p.readAllStandardOutput();
        if (enough(reported(out)))
            return true;
        if (p.state() != QProcess::Running)
            return false;
        p.waitForReadyRead(300);
    }
    return false;
}

// Receipt numbers far above the school's, one for each backup to restore: receipts numbered above the
// mark of a restored backup were saved into the school it restored.
constexpr qint64 kRestoredMark = 1000000;
constexpr int kRuns = 20;

} // namespace

class TestBackupWhileSaving : public QObject {
    Q_OBJECT
private slots:
    void nothingSavedIsLost_data();
    void nothingSavedIsLost();
    void heldLongerIsRefusedSayingSo_data();
    void heldLongerIsRefusedSayingSo();
};

void TestBackupWhileSaving::nothingSavedIsLost_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

void TestBackupWhileSaving::nothingSavedIsLost()
{
    QFETCH(QString, operation);
    const bool restoring = operation == QLatin1String("restore");
    const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/orchardine-receipt-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    const QString live = App::companyDatabaseFile(folder);
    QTemporaryDir backups;
    const auto restoreFrom = [&](int i) { return QDir(backups.path()).filePath(QStringLiteral("earlier%1.bk").arg(i)); };
    if (restoring) {
        // The backups to restore: the school with its last receipt numbered (i + 1) * kRestoredMark, so
        // that the other copy numbers what it saves into the restored file above that mark.
        Database db(QStringLiteral("mark"));
        db.open(live);
        const QVariant last = db.scalar(QStringLiteral("SELECT MAX(VoucherID) FROM FeesVoucher"));
        const QVariant no = db.scalar(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = ?"), {last});
        clsHuffman h;
        for (int i = 0; i < kRuns; ++i) {
            db.exec(QStringLiteral("UPDATE FeesVoucher SET ReceiptNo = ? WHERE VoucherID = ?"), {(i + 1) * kRestoredMark, last});
            backupCompany(folder, restoreFrom(i), h);
        }
        db.exec(QStringLiteral("UPDATE FeesVoucher SET ReceiptNo = ? WHERE VoucherID = ?"), {no, last});
    }

    QProcess p;
    p.start(child, {live, QStringLiteral("11")});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QVERIFY2(readUntil(p, out, [](const QList<qint64> &n) { return n.size() >= 5; }), "the other copy saved nothing");

    int done = 0;
    QStringList refused;
    clsHuffman h;
    for (int i = 0; i < kRuns; ++i) {
        // Everything read so far was committed before the operation began.
        out += p.readAllStandardOutput();
        const QList<qint64> before = reported(out);
        const QString bk = QDir(backups.path()).filePath(QStringLiteral("b%1.bk").arg(i));
        try {
            if (restoring) {
                restoreCompany(restoreFrom(i), folder, h);
            } else {
                backupCompany(folder, bk, h);
                // The backup holds every receipt reported before it began, in a sound database.
                QTemporaryDir unpacked;
                const QString db = QDir(unpacked.path()).filePath(QStringLiteral("Corebook12.mdb"));
                h.DecodeFile(bk, db, [](const QString &f) { return DatabaseCheck::fileProblem(f, DatabaseCheck::Depth::Thorough); });
                const QList<qint64> missing = missingFrom(db, before);
                QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 receipts missing from backup %2").arg(missing.size()).arg(i)));
                QFile::remove(bk);
            }
            ++done;
        } catch (const DbError &e) {
            refused << e.text();
        }
        // The other copy saves a few receipts between two operations.
        const qsizetype soFar = reported(out).size();
        QVERIFY2(readUntil(p, out, [soFar](const QList<qint64> &n) { return n.size() >= soFar + 3; }), "the other copy stopped saving");
    }
    qInfo("%d %ss done, %d refused, while the other copy saved %d receipts", done, qPrintable(operation), int(refused.size()),
          int(reported(out).size()));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));

    // The other copy goes on saving, into the company's file.
    const qint64 lastMark = kRuns * kRestoredMark;
    if (restoring) {
        QVERIFY2(readUntil(p, out,
                           [lastMark](const QList<qint64> &n) {
                               return std::count_if(n.begin(), n.end(), [lastMark](qint64 x) { return x > lastMark; }) >= 10;
                           }),
                 "the other copy saved nothing into the restored school");
    } else {
        const qsizetype soFar = reported(out).size();
        QVERIFY2(readUntil(p, out, [soFar](const QList<qint64> &n) { return n.size() >= soFar + 10; }),
                 "the other copy stopped saving");
    }
    p.kill();
    p.waitForFinished(5000);
    out += p.readAllStandardOutput();
    const QByteArray err = p.readAllStandardError();
    QVERIFY2(!err.contains("readonly"), err.constData());
    qInfo("the other copy's saves refused: %d", int(err.count("save failed")));

    // Receipts saved into the last restored school, or every receipt when the file was only backed up.
    QList<qint64> after;
    for (qint64 no : reported(out))
        if (!restoring || no > lastMark)
            after << no;
    const QList<qint64> missing = missingFrom(live, after);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 receipts lost").arg(missing.size()).arg(after.size())));
}

void TestBackupWhileSaving::heldLongerIsRefusedSayingSo_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
}

void TestBackupWhileSaving::heldLongerIsRefusedSayingSo()
{
    // Another program holding the school for longer than a save waits: the backup or the restore waits
    // as long as a save would and is then refused, saying so; nothing was written.
    QFETCH(QString, operation);
    TestSupport::ProgramFolder pf;
    const QString folder = pf.makeCompany(QStringLiteral("Data/Data 1"));
    const QString live = App::companyDatabaseFile(folder);
    QTemporaryDir backups;
    const QString earlier = QDir(backups.path()).filePath(QStringLiteral("earlier.bk"));
    clsHuffman h;
    backupCompany(folder, earlier, h);
    const QByteArray before = TestSupport::fileBytes(live), earlierBefore = TestSupport::fileBytes(earlier);

    Database other(QStringLiteral("other-program"));
    other.open(live);
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    QElapsedTimer waited;
    waited.start();
    QString refusal;
    try {
        if (operation == QLatin1String("backup"))
            backupCompany(folder, earlier, h);
        else
            restoreCompany(earlier, folder, h);
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(ErrFileInUse));
        refusal = e.text();
    }
    other.exec(QStringLiteral("ROLLBACK"));
    QVERIFY2(refusal.contains(QLatin1String("busy for more than five seconds")), qPrintable(refusal));
    QVERIFY2(waited.elapsed() >= 4500, qPrintable(QString::number(waited.elapsed())));
    QVERIFY(TestSupport::fileBytes(live) == before);
    QVERIFY(TestSupport::fileBytes(earlier) == earlierBefore);
    QCOMPARE(QDir(backups.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.bk")});
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Corebook12.mdb")});
}

QTEST_MAIN(TestBackupWhileSaving)
#include "tst_backup_while_saving.moc"
