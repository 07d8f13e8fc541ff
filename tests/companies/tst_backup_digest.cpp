// A backup carries the SHA-256 digest of the database it holds after its container, and the restore
// proves the unpacked database against it before anything is written: a backup with any bit changed is
// refused, naming the backup file, and the school stays as it was to the byte. A backup made before the
// digest existed still restores with the container's own checks.
#include "BackupRestore.h"
#include "CompanyFixture.h"
#include "DemoSchool.h"
#include "PackedFile.h"

#include <QTest>
#include <QtEndian>
#include <sqlite3.h>

using namespace Companies;
using namespace CompanyFixture;

namespace {

constexpr int kTrailer = PackedFile::kTrailerSize;

// Where the parts of a packed backup file lie.
struct Layout {
    qint64 codeTable = 11;   // the (value, length) pairs
    qint64 codeBits = 0;     // the codes' own bits
    qint64 data = 0;         // the data bits
    qint64 trailer = 0;      // the end of the container
};

Layout layoutOf(const QByteArray &file)
{
    Layout l;
    const auto *p = reinterpret_cast<const uchar *>(file.constData());
    const int symbols = qFromLittleEndian<qint16>(p + 9);
    qint64 bits = 0;
    for (int k = 0; k < symbols; ++k)
        bits += p[11 + 2 * k + 1];
    l.codeBits = 11 + 2 * qint64(symbols);
    l.data = l.codeBits + (bits + 7) / 8;
    l.trailer = file.size() - kTrailer;
    return l;
}

} // namespace

class tst_backup_digest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void backupEndsInItsDigest();
    void flippedBitIsRefused_data();
    void flippedBitIsRefused();
    void alteredDataPassingTheCheckByteIsRefused();
    void backupWithoutDigestStillRestores();
    void backupWithoutMemoryForPages();

private:
    // Restores `backup` and expects the refusal of a damaged backup; the school is compared to the byte.
    void expectRefused(const QString &backup);

    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    QTemporaryDir m_backups;
    QString m_folder, m_backup;
    QByteArray m_database;   // the school's database file as it was backed up
};

void tst_backup_digest::initTestCase()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_folder = QDir(m_program->path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(m_folder, 120, 5);
    {
        // A text in a column without an index, for the altered backup below.
        Open school(m_folder);
        school.db.exec(QStringLiteral("UPDATE Company SET Address = 'Staff Ward Road'"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-read"));
    m_backup = backupFileName(m_backups.path(), QStringLiteral("0"), DemoSchool::schoolName());
    clsHuffman h;
    backupCompany(m_folder, m_backup, h);
    m_database = TestSupport::fileBytes(App::companyDatabaseFile(m_folder));
    QVERIFY(TestSupport::fileBytes(m_backup).startsWith("HE3\r"));
}

void tst_backup_digest::backupEndsInItsDigest()
{
    // The file is the container followed by the digest of the database it holds, the container's length,
    // version 1 and the tag.
    const QByteArray file = TestSupport::fileBytes(m_backup);
    QVERIFY(file.size() > kTrailer);
    const QByteArray trailer = file.right(kTrailer);
    const auto *t = reinterpret_cast<const uchar *>(trailer.constData());
    QCOMPARE(trailer.right(8), QByteArray("OrchDgst"));
    QCOMPARE(qFromLittleEndian<quint32>(t + 40), 1u);
    QCOMPARE(qFromLittleEndian<quint64>(t + 32), quint64(file.size() - kTrailer));
    QByteArray container = file.chopped(kTrailer);
    clsHuffman h;
    h.DecodeByte(container, container.size());
    QCOMPARE(container, m_database);
    QCOMPARE(file, PackedFile::withDigest(file.chopped(kTrailer), m_database));
}

void tst_backup_digest::flippedBitIsRefused_data()
{
    QTest::addColumn<QString>("part");   // which part of the file the offset counts from
    QTest::addColumn<qint64>("offset");  // from the part's start; negative: from the part's end
    QTest::addColumn<int>("bit");

    QTest::newRow("header: identification") << "file" << qint64(2) << 0;
    QTest::newRow("header: check byte") << "file" << qint64(4) << 3;
    QTest::newRow("header: data length, low byte") << "file" << qint64(5) << 0;
    QTest::newRow("header: data length, high byte") << "file" << qint64(8) << 6;
    QTest::newRow("header: number of codes") << "file" << qint64(9) << 1;
    QTest::newRow("code table: first value") << "codeTable" << qint64(0) << 0;
    QTest::newRow("code table: a length") << "codeTable" << qint64(5) << 0;
    QTest::newRow("code table: last length") << "codeBits" << qint64(-1) << 1;
    QTest::newRow("code bits: first") << "codeBits" << qint64(0) << 0;
    QTest::newRow("code bits: last") << "data" << qint64(-1) << 0;
    QTest::newRow("data: first byte") << "data" << qint64(0) << 0;
    QTest::newRow("data: a byte further on") << "data" << qint64(5000) << 4;
    QTest::newRow("data: middle") << "middle" << qint64(0) << 2;
    QTest::newRow("data: last byte, lowest bit") << "trailer" << qint64(-1) << 0;
    QTest::newRow("data: last byte, highest bit") << "trailer" << qint64(-1) << 7;
    QTest::newRow("trailer: digest, first byte") << "trailer" << qint64(0) << 0;
    QTest::newRow("trailer: digest, last byte") << "trailer" << qint64(31) << 7;
    QTest::newRow("trailer: container length") << "trailer" << qint64(32) << 0;
    QTest::newRow("trailer: container length, high byte") << "trailer" << qint64(39) << 7;
    QTest::newRow("trailer: version") << "trailer" << qint64(40) << 1;
    QTest::newRow("trailer: tag, first byte") << "trailer" << qint64(44) << 0;
    QTest::newRow("trailer: tag, last byte") << "trailer" << qint64(51) << 5;
}

void tst_backup_digest::flippedBitIsRefused()
{
    QFETCH(QString, part);
    QFETCH(qint64, offset);
    QFETCH(int, bit);
    QByteArray file = TestSupport::fileBytes(m_backup);
    const Layout l = layoutOf(file);
    const std::map<QString, qint64> starts{{QStringLiteral("file"), 0},
                                           {QStringLiteral("codeTable"), l.codeTable},
                                           {QStringLiteral("codeBits"), l.codeBits},
                                           {QStringLiteral("data"), l.data},
                                           {QStringLiteral("middle"), (l.data + l.trailer) / 2},
                                           {QStringLiteral("trailer"), l.trailer}};
    const qint64 at = starts.at(part) + offset;
    QVERIFY(at >= 0 && at < file.size());
    file[at] = char(file[at] ^ (1 << bit));
    const QString bad = QDir(m_backups.path()).filePath(QStringLiteral("flipped_Backup.bk"));
    QVERIFY(TestSupport::writeFileBytes(bad, file));
    expectRefused(bad);
}

void tst_backup_digest::alteredDataPassingTheCheckByteIsRefused()
{
    // Two letters of a text swapped: the same bytes in another order pack to a container of the same
    // length, the same code table and the same check byte, which decodes without a fault into a database
    // that every page check passes. Only the digest tells it from what was backed up.
    const QByteArray file = TestSupport::fileBytes(m_backup);
    const qint64 container = layoutOf(file).trailer;
    QByteArray data = m_database;
    const qsizetype at = data.indexOf("Staff Ward Road");
    QVERIFY(at > 0);
    std::swap(data[at + 2], data[at + 3]);   // "Satff"
    clsHuffman h;
    h.EncodeByte(data, data.size());
    QCOMPARE(data.size(), container);
    QCOMPARE(data.at(4), file.at(4));
    const QString altered = QDir(m_backups.path()).filePath(QStringLiteral("altered_Backup.bk"));
    QVERIFY(TestSupport::writeFileBytes(altered, data + file.mid(container)));
    expectRefused(altered);
}

void tst_backup_digest::backupWithoutDigestStillRestores()
{
    // A backup written before the digest existed is the container alone: it restores, and one whose
    // container is damaged is refused in the same words as any damaged backup.
    const QString otherFolder = m_program->makeCompany(QStringLiteral("Data 2"));
    QByteArray old = m_database;
    clsHuffman h;
    h.EncodeByte(old, old.size());
    const QString bk = QDir(m_backups.path()).filePath(QStringLiteral("old_Backup.bk"));
    QVERIFY(TestSupport::writeFileBytes(bk, old));
    restoreCompany(bk, otherFolder, h);
    QCOMPARE(TestSupport::fileBytes(App::companyDatabaseFile(otherFolder)).size(), m_database.size());
    {
        Open school(otherFolder, QStringLiteral("test-old-backup"));
        QCOMPARE(school.db.scalar(QStringLiteral("SELECT Address FROM Company")).toString(), QStringLiteral("Staff Ward Road"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("test-old-backup"));

    old[4] = char(old[4] ^ 0x10);   // the check byte
    QVERIFY(TestSupport::writeFileBytes(bk, old));
    expectRefused(bk);
}

void tst_backup_digest::backupWithoutMemoryForPages()
{
    // Without memory for the pages they are packed straight from the file under the read transaction:
    // another connection cannot take the database for writing at any moment of the backup, whereas the
    // backup from memory lets it go once the pages are read. Both write the same bytes, and a damaged
    // database is refused on this path too, the earlier backup kept.
    const QString live = App::companyDatabaseFile(m_folder);
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(live).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto closeOther = qScopeGuard([&] { sqlite3_close_v2(other); });
    int tries = 0, taken = 0;
    const auto tryToWrite = [&] {
        ++tries;
        if (sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            ++taken;
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    };
    const auto unlimited = qScopeGuard([] { setPageMemoryLimit(-1); });
    const QString fromFile = QDir(m_backups.path()).filePath(QStringLiteral("file_Backup.bk"));
    const QString fromMemory = QDir(m_backups.path()).filePath(QStringLiteral("memory_Backup.bk"));
    clsHuffman h;
    // The other connection tries at every report of the backup's progress.
    const QMetaObject::Connection trying = connect(&h, &clsHuffman::Progress, &h, [&](int) { tryToWrite(); }, Qt::DirectConnection);
    const auto untried = qScopeGuard([&] { disconnect(trying); });
    setPageMemoryLimit(m_database.size() - 1);
    backupCompany(m_folder, fromFile, h);
    QVERIFY(tries > 0);
    QCOMPARE(taken, 0);

    setPageMemoryLimit(m_database.size());
    tries = taken = 0;
    backupCompany(m_folder, fromMemory, h);
    QVERIFY(taken > 0);
    QVERIFY(TestSupport::fileBytes(fromFile) == TestSupport::fileBytes(fromMemory));
    QVERIFY(TestSupport::fileBytes(fromFile) == TestSupport::fileBytes(m_backup));

    setPageMemoryLimit(0);
    disconnect(trying);
    sqlite3_close_v2(other);
    other = nullptr;
    const auto mended = qScopeGuard([&] { QVERIFY(TestSupport::writeFileBytes(live, m_database)); });
    TestSupport::damageIndexLeaf(live, QStringLiteral("ix_Student_RegnNo"));
    const QByteArray good = TestSupport::fileBytes(fromFile);
    QVERIFY_THROWS_EXCEPTION(DbError, backupCompany(m_folder, fromFile, h));
    QVERIFY(TestSupport::fileBytes(fromFile) == good);
}

void tst_backup_digest::expectRefused(const QString &backup)
{
    const QString live = App::companyDatabaseFile(m_folder);
    const QByteArray before = TestSupport::fileBytes(live);
    const QStringList entries = listing(m_folder);
    clsHuffman h;
    try {
        restoreCompany(backup, m_folder, h);
        QFAIL("the damaged backup was restored");
    } catch (const DbError &e) {
        QVERIFY2(e.text().startsWith(QStringLiteral("The backup file \"%1\" is damaged").arg(QDir::toNativeSeparators(backup))),
                 qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("the school was left as it was")), qPrintable(e.text()));
        QVERIFY2(!e.text().contains(QLatin1String("checksum")), qPrintable(e.text()));
    }
    QVERIFY(TestSupport::fileBytes(live) == before);
    QCOMPARE(listing(m_folder), entries);
}

QTEST_GUILESS_MAIN(tst_backup_digest)
#include "tst_backup_digest.moc"
