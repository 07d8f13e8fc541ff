// A restore survives the program being killed at any moment: a child program restores two backups
// of one school by turns (the second with half the receipt lines gone and the file rebuilt, so that
// nearly every page and the file's size differ) and is killed with SIGKILL at random moments. After
// each kill, once the database has been opened, it is one of the two schools byte for byte (but for
// the header's change counters, which every change moves on) and sound.
#include "DatabaseCheck.h"
#include "AppState.h"
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "CrashHarness.h"
#include "Database.h"
#include "DemoSchool.h"
#include "TestSupport.h"
#include "clsHuffman.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Companies;

namespace {

// The file's bytes with the header fields that a change of the engine moves on (change counter and
// size, schema cookie, version) set to zero.
QByteArray comparable(QByteArray bytes)
{
    for (const auto &[at, len] : {std::pair{24, 8}, std::pair{40, 4}, std::pair{92, 4}})
        if (bytes.size() >= at + len)
            std::memset(bytes.data() + at, 0, size_t(len));
    return bytes;
}

QByteArray fileBytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestRestoreCrash : public QObject {
    Q_OBJECT
private slots:
    void killedWhileRestoring();
};

void TestRestoreCrash::killedWhileRestoring()
{
    const QString child = TestSupport::childProgram(QStringLiteral("orchardine-restore-crash-child"));
    QVERIFY2(QFileInfo::exists(child), qPrintable(child));

    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 5);
    const QString live = App::companyDatabaseFile(folder);
    QTemporaryDir backups;
    const QString first = QDir(backups.path()).filePath(QStringLiteral("first.bk"));
    const QString second = QDir(backups.path()).filePath(QStringLiteral("second.bk"));
    clsHuffman h;
    backupCompany(folder, first, h);
    {
        Database db(QStringLiteral("thin-out"));
        db.open(live);
        db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE rowid % 2 = 0"));
        db.exec(QStringLiteral("VACUUM"));
    }
    backupCompany(folder, second, h);
    QByteArray raw[2], schools[2];
    for (int k = 0; k < 2; ++k) {
        QTemporaryDir unpacked;
        const QString file = QDir(unpacked.path()).filePath(QStringLiteral("Corebook12.mdb"));
        h.DecodeFile(k == 0 ? first : second, file, [](const QString &f) { return DatabaseCheck::fileProblem(f, DatabaseCheck::Depth::Thorough); });
        raw[k] = fileBytes(file);
        schools[k] = comparable(raw[k]);
    }
    QVERIFY(schools[0].size() != schools[1].size());

    // The kills are spread over a few restores' time, measured here on this machine, so that a slow or
    // busy machine still sees restores complete between kills.
    QElapsedTimer timer;
    timer.start();
    restoreCompany(first, folder, h);
    const int window = int(std::max<qint64>(300, 3 * timer.elapsed()));

    QRandomGenerator rng(20261212);
    const int rounds = TestSupport::crashRounds(30);
    TestSupport::CrashLog log(live);
    int restores = 0, fullReplays = 0;
    for (int round = 0; round < rounds; ++round) {
        const TestSupport::KilledChild k = TestSupport::killAtRandomMoment(child, {folder, first, second}, rng, window);
        QVERIFY2(k.fault.isEmpty(), qPrintable(QStringLiteral("round %1: %2").arg(round + 1).arg(k.fault)));
        log.afterRound(k);
        restores += int(k.out.count("R "));
        // A kill after the journal was complete: the same journal must also put back the old school
        // when every page of the new one had been written (tried on a copy).
        QTemporaryDir scratch;
        const QString copy = QDir(scratch.path()).filePath(QStringLiteral("Corebook12.mdb"));
        const QByteArray left = fileBytes(live + QStringLiteral("-journal"));
        const bool complete = left.size() > 12 && left.mid(8, 4) != QByteArray(4, '\0');
        if (complete)
            QVERIFY(QFile::copy(live + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
        {
            // Opening the database plays back what a kill in the middle of a restore left behind.
            Database db(QStringLiteral("after-kill"));
            db.open(live);
            QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
        }
        // A journal may stay only when the kill came before its first bytes were written: the engine
        // finds no use for it, and the next restore removes it.
        const QByteArray journal = fileBytes(live + QStringLiteral("-journal"));
        QVERIFY2(journal.isEmpty() || journal.at(0) == '\0', "the journal was not played back");
        const QByteArray now = comparable(fileBytes(live));
        QVERIFY2(now == schools[0] || now == schools[1],
                 qPrintable(QStringLiteral("round %1: the database is neither school (%2 bytes)").arg(round + 1).arg(now.size())));
        if (complete) {
            // Each child restores the first backup first, then the second, and so on by turns.
            const QByteArray &into = raw[k.out.count("R ") % 2];
            QFile f(copy);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(into) == into.size());
            f.close();
            try {
                Database db(QStringLiteral("replay"));
                db.open(copy);
                QCOMPARE(TestSupport::integrityCheck(db), QStringLiteral("ok"));
            } catch (const DbError &e) {
                QFAIL(qPrintable(QStringLiteral("round %1: the journal played over the new school: %2").arg(round + 1).arg(e.text())));
            }
            QVERIFY2(fileBytes(copy) == fileBytes(live),
                     qPrintable(QStringLiteral("round %1: the journal does not put back the old school").arg(round + 1)));
            ++fullReplays;
        }
    }
    qInfo("%d rounds, %d restores completed, %d kills left a journal behind, %d complete journals replayed over the "
          "new school", rounds, restores, log.killedMidWrite(), fullReplays);
    QVERIFY2(restores > 0, qPrintable(log.childErrors()));
}

QTEST_GUILESS_MAIN(TestRestoreCrash)
#include "tst_restore_crash.moc"
