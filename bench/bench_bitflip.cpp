// How a restore meets damaged backups: a demo school is backed up, then COPIES copies of the backup,
// each with 1 to 3 bits flipped at random places of the whole file, are restored over the school one
// after the other. Each copy is either refused (the school must be the same afterwards) or
// restored; a restored copy either gave back exactly the school that was backed up or a changed one,
// which is the fault a backup must never allow. A refusal that left the engine's journal beside the
// school is counted apart; the school is compared once the journal is played back. Not a timed
// benchmark: it prints its counts and exits
// with 1 when a changed school was restored or a refusal left the school changed.
//
//   bench_bitflip [COPIES [STUDENTS [SEED]]]     (4000 copies of a 300-student school, seed 1)
#include "AppState.h"
#include "BackupRestore.h"
#include "Database.h"
#include "DemoSchool.h"
#include "Schema.h"
#include "TestSupport.h"
#include "clsHuffman.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

namespace {

// The digest of a database file's content: every byte but the header's counters of changes (change
// counter, schema cookie, the count's valid-for number and the engine's version), which every
// restore moves on.
QByteArray digest(QByteArray bytes)
{
    for (const auto &[at, len] : {std::pair{24, 4}, std::pair{40, 4}, std::pair{92, 8}})
        if (bytes.size() >= at + len)
            bytes.replace(at, len, QByteArray(len, '\0'));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// A refused restore may leave the engine's journal beside the school, to be played back by the next
// opening: the school is what the engine finds once it is played back. True when there was one.
bool settle(const QString &live)
{
    if (!QFile::exists(live + QStringLiteral("-journal")))
        return false;
    Database db(QStringLiteral("bitflip-settle"));
    db.open(live);
    db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int copies = args.size() > 1 ? args[1].toInt() : 4000;
    const int students = args.size() > 2 ? args[2].toInt() : 300;
    const quint32 seed = args.size() > 3 ? args[3].toUInt() : 1;
    if (copies <= 0 || students <= 0) {
        std::fprintf(stderr, "usage: bench_bitflip [COPIES [STUDENTS [SEED]]]\n");
        return 2;
    }

    QTemporaryDir home;
    App::setProgramFolder(home.path());
    {
        Database db(QStringLiteral("bitflip-companies"));
        db.create(App::companiesDatabaseFile());
        Schema::createCompaniesDatabase(db);
    }
    const QString folder = QDir(home.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, students, 1);
    const QString live = App::companyDatabaseFile(folder);
    const QString good = QDir(home.path()).filePath(QStringLiteral("0_Demo_Backup.bk"));
    const QString bad = QDir(home.path()).filePath(QStringLiteral("0_Flipped_Backup.bk"));
    clsHuffman h;
    Companies::backupCompany(folder, good, h);
    const QByteArray backup = TestSupport::fileBytes(good);
    const QByteArray school = digest(TestSupport::fileBytes(live));
    std::printf("school of %d students: database %lld bytes, backup %lld bytes; %d copies, seed %u\n", students,
                qint64(TestSupport::fileBytes(live).size()), qint64(backup.size()), copies, seed);

    QRandomGenerator rng(seed);
    int refused = 0, restoredSame = 0, restoredChanged = 0, refusalChangedSchool = 0, journalLeft = 0;
    std::map<QString, int> reasons;   // the start of each refusal's text
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < copies; ++k) {
        QByteArray copy = backup;
        const int flips = 1 + int(rng.bounded(3));
        for (int f = 0; f < flips; ++f) {
            const qint64 at = qint64(rng.bounded(quint32(copy.size())));
            copy[at] = char(copy[at] ^ (1 << rng.bounded(8)));
        }
        if (copy == backup) {   // two flips of the same bit
            --k;
            continue;
        }
        if (!TestSupport::writeFileBytes(bad, copy)) {
            std::fprintf(stderr, "the copy could not be written\n");
            return 2;
        }
        try {
            Companies::restoreCompany(bad, folder, h);
        } catch (const DbError &e) {
            ++refused;
            QString why = e.text();
            why.replace(QDir::toNativeSeparators(bad), QStringLiteral("<copy>"));
            ++reasons[why.left(100)];
            journalLeft += settle(live);
            if (digest(TestSupport::fileBytes(live)) != school)
                ++refusalChangedSchool;
            continue;
        }
        if (digest(TestSupport::fileBytes(live)) == school) {
            ++restoredSame;
        } else {
            ++restoredChanged;
            Companies::restoreCompany(good, folder, h);
        }
    }
    std::printf("%d copies with 1 to 3 flipped bits in %.1f s: %d refused (the school left as it was in %d of them, "
                "%d of those by a journal the next opening played back), %d restored unchanged, %d restored CHANGED\n",
                copies, double(clock.elapsed()) / 1000, refused, refused - refusalChangedSchool, journalLeft, restoredSame,
                restoredChanged);
    for (const auto &[why, n] : reasons)
        std::printf("  %5d  %s\n", n, qPrintable(why));
    return restoredChanged == 0 && refusalChangedSchool == 0 ? 0 : 1;
}
