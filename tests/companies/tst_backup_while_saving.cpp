// Backup and restore while another copy of the program saves receipts into the same company file
// (the receipt-saving child program): nothing that copy reported saved is lost, a backup holds every
// receipt reported before it began, and the other copy's saves go on landing after the operation
// (none refused as read-only, none written into a file that is no longer the company's).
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

// A receipt number far above the school's: receipts numbered after it were saved into the restored file.
constexpr qint64 kRestoredMark = 1000000;

} // namespace

class TestBackupWhileSaving : public QObject {
    Q_OBJECT
private slots:
    void nothingSavedIsLost_data();
    void nothingSavedIsLost();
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
    const QString child = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/orchardine-receipt-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    const QString live = App::companyDatabaseFile(folder);
    QTemporaryDir backups;
    const QString restoreFrom = QDir(backups.path()).filePath(QStringLiteral("earlier.bk"));
    {
        // The backup to restore: the school with its last receipt numbered kRestoredMark, so that the
        // other copy numbers what it saves into the restored file above it.
        Database db(QStringLiteral("mark"));
        db.open(live);
        const QVariant last = db.scalar(QStringLiteral("SELECT MAX(VoucherID) FROM FeesVoucher"));
        const QVariant no = db.scalar(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = ?"), {last});
        db.exec(QStringLiteral("UPDATE FeesVoucher SET ReceiptNo = ? WHERE VoucherID = ?"), {kRestoredMark, last});
        clsHuffman h;
        backupCompany(folder, restoreFrom, h);
        db.exec(QStringLiteral("UPDATE FeesVoucher SET ReceiptNo = ? WHERE VoucherID = ?"), {no, last});
    }

    QProcess p;
    p.start(child, {live, QStringLiteral("11")});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QVERIFY2(readUntil(p, out, [](const QList<qint64> &n) { return n.size() >= 5; }), "the other copy saved nothing");

    int done = 0, refused = 0;
    clsHuffman h;
    // A restore refused as busy while the other copy writes is tried again, as a clerk would, until one
    // goes through; on a loaded machine the first few may all meet a save.
    const int tries = operation == QLatin1String("restore") ? 30 : 3;
    for (int i = 0; i < tries; ++i) {
        // Everything read so far was committed before the operation began.
        p.waitForReadyRead(50);
        out += p.readAllStandardOutput();
        const QList<qint64> before = reported(out);
        const QString bk = QDir(backups.path()).filePath(QStringLiteral("b%1.bk").arg(i));
        try {
            if (operation == QLatin1String("backup")) {
                backupCompany(folder, bk, h);
                // The backup holds every receipt reported before it began, in a sound database.
                QTemporaryDir unpacked;
                const QString db = QDir(unpacked.path()).filePath(QStringLiteral("Corebook12.mdb"));
                h.DecodeFile(bk, db, [](const QString &f) { return DatabaseCheck::fileProblem(f, DatabaseCheck::Depth::Thorough); });
                const QList<qint64> missing = missingFrom(db, before);
                QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 receipts missing from the backup").arg(missing.size())));
            } else {
                restoreCompany(restoreFrom, folder, h);
            }
            ++done;
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QLatin1String("file already in use")), qPrintable(e.text()));
            ++refused;
        }
        if (operation == QLatin1String("restore") && done > 0)
            break;
    }
    qInfo("%d done, %d refused as busy", done, refused);
    QVERIFY(done > 0);

    // The other copy goes on saving, into the company's file.
    QList<qint64> after;
    if (operation == QLatin1String("restore")) {
        QVERIFY2(readUntil(p, out,
                           [](const QList<qint64> &n) {
                               return std::count_if(n.begin(), n.end(), [](qint64 x) { return x > kRestoredMark; }) >= 10;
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

    // Receipts saved into the restored school, or every receipt when the file was only backed up.
    for (qint64 no : reported(out))
        if (operation == QLatin1String("backup") || no > kRestoredMark)
            after << no;
    const QList<qint64> missing = missingFrom(live, after);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 receipts lost").arg(missing.size()).arg(after.size())));
}

QTEST_MAIN(TestBackupWhileSaving)
#include "tst_backup_while_saving.moc"
