#include "BackupRestore.h"
#include "AppState.h"
#include "CompanyFiles.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "HuffmanCodec.h"
#include "clsHuffman.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QSqlDriver>
#include <QUuid>
#include <unistd.h>
#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#include <optional>
#include <chrono>
#include <future>
#include <QPointer>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>
#include <QRandomGenerator>
#include <fcntl.h>
#include <atomic>
#include <vector>

namespace Companies {

namespace {

// A failure of the packer as the program's error; a stop asked by the caller passes as it is.
[[noreturn]] void failHuffman(const HuffmanError &e)
{
    if (e.kind() == HuffmanError::Kind::Stopped)
        throw e;
    if (e.kind() == HuffmanError::Kind::NoRoom)
        throw DbError::toldWhole(e.number(), e.description());
    fail(e.number(), e.description());
}

} // namespace

QString safeFileNamePart(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('-');
        else
            out += c;
    }
    // A name made only of dots would name a folder ("." or "..").
    if (!out.isEmpty() && out.count(QLatin1Char('.')) == out.size())
        out.fill(QLatin1Char('-'));
    return out;
}

QString backupFileName(const QString &folder, const QString &id, const QString &companyName)
{
    const QString name = safeFileNamePart(id) + QLatin1Char('_') + safeFileNamePart(companyName) + QStringLiteral("_Backup.bk");
    return QDir(folder).filePath(name);
}

namespace {

bool startsAsDatabase(const char *bytes, qint64 size)
{
    return size >= 100 && std::memcmp(bytes, "SQLite format 3\0", 16) == 0;
}

// Reports the share done of a phase as `from` to `to` of the bar through the packer's Progress, only
// when the shown value changes; asks the packer's stop each time.
class PhaseProgress {
public:
    PhaseProgress(clsHuffman &h, int from, int to) : m_h(&h), m_from(from), m_to(to) {}
    void at(qint64 done, qint64 total)
    {
        m_h->ThrowIfStopped();
        if (total <= 0)
            return;
        const int v = m_from + int((m_to - m_from) * std::min(done, total) / total);
        if (v != m_last) {
            m_last = v;
            emit m_h->Progress(v);
        }
    }
    void stopHere() const { m_h->ThrowIfStopped(); }

private:
    clsHuffman *m_h;
    int m_from, m_to;
    int m_last = -1;
};

// The thorough check of a database (DatabaseCheck, as the refresh checks) on a thread of its own while
// other work goes on; the connection is the check's alone until its result is taken. Leaving the scope without taking
// it stops the check.
class CheckAlongside {
public:
    explicit CheckAlongside(sqlite3 *db) : m_db(db)
    {
        const auto check = [db] { return DatabaseCheck::problemOf(db, DatabaseCheck::Depth::Thorough); };
        try {
            m_result = std::async(std::launch::async, check);
        } catch (const std::system_error &) {
            m_result = std::async(std::launch::deferred, check);   // no thread to be had: run when asked
        }
    }
    ~CheckAlongside()
    {
        // A check that never started (no thread was to be had) is not run just to be thrown away.
        if (m_result.valid() && m_result.wait_for(std::chrono::seconds(0)) != std::future_status::deferred) {
            sqlite3_interrupt(m_db);
            m_result.wait();
        }
    }
    CheckAlongside(const CheckAlongside &) = delete;
    CheckAlongside &operator=(const CheckAlongside &) = delete;
    // What the check found (empty: the database is whole), awaited; a stop asked of `h` meanwhile
    // ends the wait (and the check, when the scope is left).
    QString result(const clsHuffman &h)
    {
        while (m_result.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
            h.ThrowIfStopped();
        return m_result.get();
    }

private:
    sqlite3 *m_db;
    std::future<QString> m_result;
};

const QString kNothingBackedUp = QStringLiteral("Nothing was backed up; an earlier backup of this school was kept as it was.");
const QString kNothingRestored = QStringLiteral("Nothing was restored.");

// Refuses the backup of `live`, which the system did not give whole (how it failed: the engine's code `rc`),
// when it could not be read; returns otherwise.
void failWhenUnreadable(const QString &live, int rc)
{
    if (const std::optional<DatabaseCheck::Unreadable> u = DatabaseCheck::unreadableOnFailure(live, rc))
        DatabaseCheck::raiseUnreadable(live, *u, kNothingBackedUp);
}

// Refuses the backup of the damaged database `live`: nothing is written, an earlier backup stays. What the
// check found is damage only in a file the system reads to its end.
[[noreturn]] void failDamaged(const QString &live, const QString &found)
{
    failWhenUnreadable(live, SQLITE_CORRUPT);
    fail(DatabaseCheck::ErrDamaged,
         DatabaseCheck::damagedText(live, found, kNothingBackedUp));
}

// Refuses the restore of the damaged backup `backupFile`: nothing was written.
[[noreturn]] void failDamagedBackup(const QString &backupFile, const QString &why)
{
    fail(ErrDamagedBackup,
         QStringLiteral("The backup file \"%1\" is damaged: %2. Nothing was restored; the school was left as it was. "
                        "Restore an earlier backup of this school, or back it up again from a computer that holds it.")
             .arg(QDir::toNativeSeparators(backupFile), why));
}

// Why a database image of this size cannot be whole (empty when it can): its size is a whole number of
// its pages, and of as many as its header says when the header's count is current.
QString imageSizeProblem(const QByteArray &image)
{
    const uchar *h = reinterpret_cast<const uchar *>(image.constData());
    const int v = h[16] << 8 | h[17];
    const qint64 pageSize = v == 1 ? 65536 : v;
    const qint64 size = image.size();
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0 || size % pageSize != 0)
        return QStringLiteral("the database it holds is not made of whole pages");
    const auto be32 = [h](int at) { return quint32(h[at]) << 24 | quint32(h[at + 1]) << 16 | quint32(h[at + 2]) << 8 | h[at + 3]; };
    if (be32(92) == be32(24) && be32(28) != 0 && qint64(be32(28)) * pageSize != size)
        return QStringLiteral("the database it holds is not as long as its header says");
    return {};
}

constexpr int kPagesPerStep = 512;
// The share of the backup's bar that reading the database's pages into memory takes.
constexpr int kReadShare = 10;

// Writes `data` to a work file beside `live` and puts it in place of `live` in one rename.
void replaceByFile(const QByteArray &data, const QString &live)
{
    const QString work = QFileInfo(live).dir().filePath(QStringLiteral("Corebook12_bk.mdb"));
    WorkFile cleanup(work);
    {
        QFile f(work);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size() || !f.flush()
            || ::fsync(f.handle()) != 0)
            fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(work), f.errorString()));
    }
    std::optional<ExclusiveHold> hold;
    if (QFileInfo(live).isFile()) {
        hold.emplace(live);
        QFile::setPermissions(work, QFile::permissions(live));
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(work.toStdU16String()), std::filesystem::path(live.toStdU16String()), ec);
    if (ec)
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be replaced: %2")
                                .arg(QDir::toNativeSeparators(live), QString::fromLocal8Bit(ec.message().c_str())));
    cleanup.keep();
    if (hold)
        hold->release();
    // A journal of the database that was replaced must never be played into the restored one.
    removeSidecars(live);
}

// --- writing the restored pages into the live file ----------------------------------------------------

quint32 readBE32(const uchar *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }
void writeBE32(uchar *p, quint32 v)
{
    p[0] = uchar(v >> 24);
    p[1] = uchar(v >> 16);
    p[2] = uchar(v >> 8);
    p[3] = uchar(v);
}
int pageSizeOf(const uchar *header)
{
    const int v = header[16] << 8 | header[17];
    return v == 1 ? 65536 : v;
}

// The engine's rollback journal: a header of one sector (its identification bytes, the number of
// page records, the nonce of the records' check sums, the database's size in pages before the
// change, the sector size and the page size), then a record per page that the change overwrites:
// its number, its old content and a check sum. A journal left behind by a crash is played back by
// the next connection to open the database, which puts every journaled page back and cuts the file
// to its old size.
constexpr int kJournalSector = 4096;
// The engine's file methods read and write at most this much at once.
constexpr int kIoBytes = 65536;
constexpr uchar kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

quint32 journalChecksum(quint32 nonce, const uchar *page, int pageSize)
{
    quint32 sum = nonce;
    for (int i = pageSize - 200; i > 0; i -= 200)
        sum += page[i];
    return sum;
}

// What became of writing the restored pages in place.
enum class InPlace { Done, NotSuitable, NotADatabase };

// Writes the restored database `image` into the live database file in one change of the engine's
// own kind, under the exclusive lock of a connection of the engine: the old content of every page
// that differs is first saved to the database's rollback journal and made durable, then the pages
// are written and made durable, and deleting the journal completes the change. A crash at any
// moment leaves a journal that the next opening plays back (the old school whole) or none (the
// restored school whole). Pages that are equal in both are neither journaled nor written.
// `beforeWriting` runs once the journal is durable, before the first page of the database is
// written: what it raises leaves the database untouched.
// `beforeCommitting` runs once every page is written and durable, before the journal is deleted;
// what it raises rolls the change back through the journal, so the database is as it was (the
// check of the restored database runs meanwhile on a thread of its own and is awaited there). `image`
// itself is only read. The file keeps its identity; another copy of the program is kept out while it runs and finds the
// restored school afterwards. NotSuitable when the database is kept in another way (a write-ahead
// log, another page size, 1 GB or more): the caller copies through the engine instead.
InPlace writeInPlace(const QString &live, const QByteArray &image, PhaseProgress &progress,
                     const std::function<void()> &beforeWriting, const std::function<void()> &beforeCommitting)
{
    // A school's file that is there but cannot be read is not replaced: it may hold everything entered since the
    // backup, whole, and nothing is known of it. One that is not there is restored.
    RawDb dest;
    // (The engine's extended code and the system's error tell a read that failed from a lock, say.)
    const auto refuseUnreadable = [&live, &dest](int rc) {
        const DatabaseCheck::EngineFailure f = DatabaseCheck::engineFailure(dest.get(), rc);
        if (const std::optional<DatabaseCheck::Unreadable> u = DatabaseCheck::unreadableOnFailure(live, f.code, f.systemError);
            u && u->number != DatabaseCheck::ErrNotThere)
            DatabaseCheck::raiseUnreadable(live, *u, kNothingRestored);
    };
    int rc = dest.open(live, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK)
        refuseUnreadable(rc);
    if (rc == SQLITE_CANTOPEN)
        return InPlace::NotADatabase;
    if (rc != SQLITE_OK)
        return InPlace::NotSuitable;
    rc = sqlite3_exec(dest.get(), "BEGIN EXCLUSIVE; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        fail(ErrFileInUse, fileInUseText(live));
    if (rc != SQLITE_OK)
        refuseUnreadable(rc);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT)
        return InPlace::NotADatabase;
    if (rc != SQLITE_OK)
        return InPlace::NotSuitable;
    struct EndTransaction {
        sqlite3 *db;
        ~EndTransaction() { sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr); }
    } endTransaction{dest.get()};

    QString error;
    const QStringList mode = DatabaseCheck::firstColumn(dest.get(), "PRAGMA journal_mode", error);
    sqlite3_file *file = nullptr;
    if (!error.isEmpty() || mode.value(0).compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0
        || sqlite3_file_control(dest.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return InPlace::NotSuitable;
    uchar header[100];
    sqlite3_int64 oldSize = 0;
    if (file->pMethods->xFileSize(file, &oldSize) != SQLITE_OK || oldSize < 100
        || file->pMethods->xRead(file, header, 100, 0) != SQLITE_OK)
        return InPlace::NotSuitable;
    const uchar *const next = reinterpret_cast<const uchar *>(image.constData());
    const int pageSize = pageSizeOf(header);
    constexpr qint64 kLockPage = qint64(1) << 30;   // the engine keeps the page at 1 GB for its locks
    if (header[18] != 1 || header[19] != 1 || pageSizeOf(next) != pageSize || image.size() % pageSize != 0
        || oldSize >= kLockPage || image.size() >= kLockPage)
        return InPlace::NotSuitable;
    // A journal still there now is one the engine found no use for while taking the lock (empty, or
    // begun and never finished): it goes, as the engine's next change would overwrite it.
    const QString journal = live + QStringLiteral("-journal");
    if (QFileInfo::exists(journal) && !QFile::remove(journal))
        return InPlace::NotSuitable;

    const qint64 oldPages = (oldSize + pageSize - 1) / pageSize;
    const qint64 newPages = image.size() / pageSize;
    std::vector<quint32> changed;   // the old pages that the change overwrites or cuts away
    changed.reserve(size_t(oldPages));
    QByteArray old;
    constexpr qint64 kPagesPerRead = 256;
    old.resize(qsizetype(kPagesPerRead * pageSize));
    QByteArray records;
    records.reserve(qsizetype(kPagesPerRead * (pageSize + 8)));

    struct RemoveJournal {
        QString name;
        bool keep = false;
        ~RemoveJournal()
        {
            if (!keep)
                QFile::remove(name);
        }
    } removeJournal{journal};
    QFile j(journal);
    if (!j.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(journal), j.errorString()));
    const quint32 nonce = QRandomGenerator::global()->generate();
    QByteArray head(kJournalSector, '\0');
    auto writeAll = [&](const char *bytes, qint64 len) {
        if (j.write(bytes, len) != len)
            fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(journal), j.errorString()));
    };
    // The header first, with no records: a journal cut short before it is complete is played back as
    // nothing to put back (the file is still untouched). The number of records follows at the end.
    {
        uchar *h = reinterpret_cast<uchar *>(head.data());
        std::memcpy(h, kJournalMagic, 8);
        writeBE32(h + 8, 0);
        writeBE32(h + 12, nonce);
        writeBE32(h + 16, quint32(oldPages));
        writeBE32(h + 20, kJournalSector);
        writeBE32(h + 24, quint32(pageSize));
    }
    writeAll(head.constData(), head.size());

    // The journal: the old content of every page that differs.
    const qint64 total = oldPages + newPages;
    for (qint64 first = 0; first < oldPages; first += kPagesPerRead) {
        const qint64 count = std::min(kPagesPerRead, oldPages - first);
        const qint64 at = first * pageSize;
        const int len = int(std::min<qint64>(count * pageSize, oldSize - at));
        std::memset(old.data(), 0, size_t(count * pageSize));
        for (int done = 0; done < len; done += kIoBytes) {
            rc = file->pMethods->xRead(file, old.data() + done, std::min(kIoBytes, len - done), at + done);
            // Only the last page of a file cut short may be read short (the rest is taken as zeros).
            if (rc != SQLITE_OK && !(rc == SQLITE_IOERR_SHORT_READ && at + len == oldSize && len - done <= kIoBytes)) {
                refuseUnreadable(rc);
                fail(ErrPathAccess, QStringLiteral("The database could not be read: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
            }
        }
        records.clear();
        for (qint64 k = 0; k < count; ++k) {
            const qint64 page = first + k;
            const uchar *was = reinterpret_cast<const uchar *>(old.constData()) + k * pageSize;
            // The first page holds the header, which always changes.
            if (page > 0 && page < newPages && std::memcmp(was, next + page * pageSize, size_t(pageSize)) == 0)
                continue;
            uchar number[4], sum[4];
            writeBE32(number, quint32(page + 1));
            writeBE32(sum, journalChecksum(nonce, was, pageSize));
            records.append(reinterpret_cast<const char *>(number), 4);
            records.append(reinterpret_cast<const char *>(was), pageSize);
            records.append(reinterpret_cast<const char *>(sum), 4);
            changed.push_back(quint32(page));
        }
        writeAll(records.constData(), records.size());
#ifdef Q_OS_LINUX
        // The disk starts on what is written while the rest is read, so that the sync at the end
        // is short and the bar keeps moving.
        if (j.flush() && !records.isEmpty())
            sync_file_range(j.handle(), j.pos() - records.size(), records.size(), SYNC_FILE_RANGE_WRITE);
#endif
        progress.at(first + count, total);
    }
    {
        uchar count[4];
        writeBE32(count, quint32(changed.size()));
        if (!j.flush() || !j.seek(8))
            fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(journal), j.errorString()));
        writeAll(reinterpret_cast<const char *>(count), 4);
    }
    // The journal and its name are made durable before any page of the database is written.
    const int journalFd = j.handle();
    const QByteArray folder = QFile::encodeName(QFileInfo(live).absolutePath());
    const auto synced = [journalFd, &folder] {
        if (::fsync(journalFd) != 0)
            return false;
        const int dir = ::open(folder.constData(), O_RDONLY);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    };
    if (!j.flush() || !synced())
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(journal), j.errorString()));
    j.close();

    // The header of the restored database tells every connection that the file changed: its change
    // counter and the schema's cookie follow the live file's, as after any change of the engine. The
    // first page is written from a copy: the image is being checked meanwhile.
    QByteArray firstPage(reinterpret_cast<const char *>(next), pageSize);
    uchar *const first = reinterpret_cast<uchar *>(firstPage.data());
    const quint32 counter = readBE32(header + 24) + 1;
    writeBE32(first + 24, counter);
    writeBE32(first + 92, counter);
    writeBE32(first + 28, quint32(newPages));
    writeBE32(first + 40, readBE32(header + 40) + 1);
    first[18] = first[19] = 1;
    // Writes `count` pages from `page` on, the first page from its copy.
    const auto writePages = [&](qint64 page, qint64 count) {
        if (page == 0) {
            if (const int r = file->pMethods->xWrite(file, first, pageSize, 0); r != SQLITE_OK)
                return r;
            ++page;
            --count;
        }
        return count > 0 ? file->pMethods->xWrite(file, next + page * pageSize, int(count * pageSize), page * pageSize)
                         : SQLITE_OK;
    };

    progress.stopHere();
    if (beforeWriting)
        beforeWriting();
    progress.stopHere();
    // From here on a failure leaves the journal to be played back: at once, by the next statement
    // after the transaction ended, or else by the next opening of the database. A stop asked while the
    // pages are written is played back the same way.
    removeJournal.keep = true;
    const auto playBack = [&] { sqlite3_exec(dest.get(), "ROLLBACK; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr); };
    try {
    auto writeFailed = [&](int code) {
        sqlite3_exec(dest.get(), "ROLLBACK; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2")
                                .arg(QDir::toNativeSeparators(live), QString::fromUtf8(sqlite3_errstr(code))));
    };
    // The pages that differ, in runs of neighbours, then the pages beyond the old end.
    const qint64 pagesPerWrite = std::max(1, kIoBytes / pageSize);
    size_t k = 0;
    while (k < changed.size() && changed[k] < newPages) {
        size_t e = k + 1;
        while (e < changed.size() && changed[e] == changed[e - 1] + 1 && changed[e] < newPages
               && qint64(e - k) < pagesPerWrite)
            ++e;
        rc = writePages(changed[k], qint64(e - k));
        if (rc != SQLITE_OK)
            writeFailed(rc);
        k = e;
        progress.at(oldPages + std::min<qint64>(changed[k - 1] + 1, newPages), total);
    }
    for (qint64 from = oldPages; from < newPages; from += pagesPerWrite) {
        const qint64 count = std::min<qint64>(pagesPerWrite, newPages - from);
        rc = writePages(from, count);
        if (rc != SQLITE_OK)
            writeFailed(rc);
        progress.at(oldPages + from + count, total);
    }
    if (newPages < oldPages && (rc = file->pMethods->xTruncate(file, newPages * pageSize)) != SQLITE_OK)
        writeFailed(rc);
    if ((rc = file->pMethods->xSync(file, SQLITE_SYNC_FULL)) != SQLITE_OK)
        writeFailed(rc);
    if (beforeCommitting)
        beforeCommitting();
    progress.stopHere();
    } catch (...) {
        playBack();
        throw;
    }
    // Deleting the journal completes the change.
    if (!QFile::remove(journal))
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be removed.").arg(QDir::toNativeSeparators(journal)));
    progress.at(total, total);
    return InPlace::Done;
}

} // namespace

namespace {
std::atomic<qint64> g_pageMemoryLimit{-1};
} // namespace

void setPageMemoryLimit(qint64 bytes) { g_pageMemoryLimit.store(bytes); }

void backupCompany(const QString &companyFolder, const QString &backupFile, clsHuffman &huffman)
{
    if (companyFolder.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("No company has been selected to back up."));
    const QString live = App::companyDatabaseFile(companyFolder);
    if (const std::optional<DatabaseCheck::Unreadable> u = DatabaseCheck::unreadable(live))
        DatabaseCheck::raiseUnreadable(live, *u, kNothingBackedUp);
    const QFileInfo target(backupFile);
    if (!target.absoluteDir().exists())
        fail(ErrPathNotFound, QStringLiteral("Path not found: the folder \"%1\" does not exist.")
                                  .arg(QDir::toNativeSeparators(target.absolutePath())));
    if (QFileInfo(backupFile).exists() && QFileInfo(backupFile).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
        fail(ErrInvalidInput, QStringLiteral("The backup file cannot be the database being backed up."));

    // A damaged database never replaces an earlier backup: it is checked as a restore checks a backup,
    // on a thread of its own while its pages are packed, and the backup file goes in place only once
    // the check has passed.
    if (const QString header = DatabaseCheck::headerProblem(live); !header.isEmpty())
        failDamaged(live, header);
    // The snapshot: the database's pages copied into memory under one read transaction, so that
    // another copy of the program saving meanwhile waits a moment and the copy is consistent. The
    // file is never written; the read transaction ends before the packing starts, unless the pages
    // are packed straight from the file for want of memory.
    RawDb src;
    if (const int opened = src.open(live, SQLITE_OPEN_READONLY); opened != SQLITE_OK) {
        failWhenUnreadable(live, opened);
        fail(3049, src.error());
    }
    const int begun = sqlite3_exec(src.get(), "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
    if (begun == SQLITE_BUSY || begun == SQLITE_LOCKED)
        fail(ErrFileInUse, fileInUseText(live));
    if (begun == SQLITE_CORRUPT || begun == SQLITE_NOTADB)
        failDamaged(live, src.error());
    if (begun != SQLITE_OK) {
        failWhenUnreadable(live, begun);
        fail(3049, src.error());
    }
    // In the usual journal mode the file itself holds exactly the committed pages while the read
    // transaction lasts: they are read through the engine's own file handle (a second handle of the
    // program on the file would drop the engine's locks when closed). A database kept with a write-ahead log
    // is copied page by page through the engine into memory instead, and packed from there.

    // The backup file goes in place only once the check has passed.
    const auto passedOrFail = [&](CheckAlongside &check) {
        if (const QString found = check.result(huffman); !found.isEmpty())
            failDamaged(live, found);
    };
    QByteArray pages;
    sqlite3_int64 size = 0;
    const unsigned char *bytes = nullptr;
    RawDb copy;
    struct EndRead {
        sqlite3 *db;
        ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } endRead{src.get()};
    {
        QString error;
        const QStringList mode = DatabaseCheck::firstColumn(src.get(), "PRAGMA journal_mode", error);
        const QStringList pageSize = DatabaseCheck::firstColumn(src.get(), "PRAGMA page_size", error);
        const QStringList pageCount = DatabaseCheck::firstColumn(src.get(), "PRAGMA page_count", error);
        sqlite3_file *file = nullptr;
        if (error.isEmpty() && mode.value(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0
            && sqlite3_file_control(src.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file
            && file->pMethods) {
            size = pageSize.value(0).toLongLong() * pageCount.value(0).toLongLong();
            if (size > clsHuffman::MaxDataLength)
                fail(ErrPathAccess, QStringLiteral("The database is too large to be backed up (2 GB or more)."));
            char head[100];
            int rc = size >= 100 ? file->pMethods->xRead(file, head, 100, 0) : SQLITE_IOERR_SHORT_READ;
            if (rc != SQLITE_OK || !startsAsDatabase(head, size))
                fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made."));
            // The pages are read into memory under the read transaction, which then ends: another copy
            // of the program may save again while they are checked and packed. The check reads them from
            // memory as the restore reads a backup's pages, so the backup holds exactly the pages that
            // passed the restore's check. Without room for them they are packed straight from the file.
            QByteArray image;
            const qint64 limit = g_pageMemoryLimit.load();
            if (limit < 0 || size <= limit) {
                try {
                    image = QByteArray(qsizetype(size), Qt::Uninitialized);
                } catch (const std::bad_alloc &) {
                    image.clear();
                }
            }
            if (image.size() == size) {
                HuffmanDetail::adviseLarge(image);
                // The bar's first tenth follows the reading, in about twenty steps.
                PhaseProgress progress(huffman, 0, kReadShare);
                const qint64 chunk = std::clamp<qint64>(size / 20, qint64(64) << 10, qint64(16) << 20);
                for (qint64 at = 0; at < size; at += chunk) {
                    const int len = int(std::min(chunk, size - at));
                    if ((rc = file->pMethods->xRead(file, image.data() + at, len, at)) != SQLITE_OK) {
                        failWhenUnreadable(live, rc);
                        fail(ErrPathAccess, QStringLiteral("The database could not be read: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
                    }
                    progress.at(at + len, size);
                }
                sqlite3_exec(src.get(), "COMMIT", nullptr, nullptr, nullptr);
                RawDb checked;
                if (checked.openMemory() != SQLITE_OK
                    || sqlite3_deserialize(checked.get(), "main", reinterpret_cast<unsigned char *>(image.data()), size, size,
                                           SQLITE_DESERIALIZE_READONLY)
                           != SQLITE_OK)
                    fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made: %1").arg(checked.error()));
                CheckAlongside check(checked.get());
                try {
                    huffman.EncodeData(image.constData(), size, backupFile, kReadShare, [&] { passedOrFail(check); });
                } catch (const HuffmanError &e) {
                    failHuffman(e);
                }
                return;
            }
            // The engine's file methods read with positioned reads: several threads may read at once.
            std::atomic<int> readError{SQLITE_OK};
            const clsHuffman::Reader read = [file, &readError](qint64 at, qint64 len, char *room) {
                const int r = file->pMethods->xRead(file, room, int(len), at);
                if (r != SQLITE_OK)
                    readError.store(r);
                return r == SQLITE_OK;
            };
            CheckAlongside check(src.get());
            try {
                huffman.EncodeSource(read, size, backupFile, 0, [&] { passedOrFail(check); });
            } catch (const HuffmanError &e) {
                if ((rc = readError.load()) != SQLITE_OK) {
                    failWhenUnreadable(live, rc);
                    fail(ErrPathAccess, QStringLiteral("The database could not be read: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
                }
                failHuffman(e);
            }
            return;
        }
    }
    if (!bytes) {
        if (copy.openMemory() != SQLITE_OK)
            fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made: %1").arg(copy.error()));
        sqlite3_int64 limit = std::max<sqlite3_int64>(QFileInfo(live).size() * 2, sqlite3_int64(1) << 30);
        sqlite3_file_control(copy.get(), "main", SQLITE_FCNTL_SIZE_LIMIT, &limit);
        PhaseProgress progress(huffman, 0, 30);
        sqlite3_backup *b = sqlite3_backup_init(copy.get(), "main", src.get(), "main");
        if (!b)
            fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made: %1").arg(copy.error()));
        int rc;
        while ((rc = sqlite3_backup_step(b, kPagesPerStep)) == SQLITE_OK)
            progress.at(sqlite3_backup_pagecount(b) - sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b));
        sqlite3_backup_finish(b);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            fail(ErrFileInUse, fileInUseText(live));
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
            failDamaged(live, QString::fromUtf8(sqlite3_errstr(rc)));
        if (rc != SQLITE_DONE)
            fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made: %1")
                                    .arg(QString::fromUtf8(sqlite3_errstr(rc))));
        progress.at(1, 1);
        bytes = sqlite3_serialize(copy.get(), "main", &size, SQLITE_SERIALIZE_NOCOPY);
        if (!bytes) {
            // Not held in one piece: take a copy.
            unsigned char *c = sqlite3_serialize(copy.get(), "main", &size, 0);
            if (!c)
                fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made: out of memory"));
            pages = QByteArray(reinterpret_cast<const char *>(c), qsizetype(size));
            sqlite3_free(c);
            bytes = reinterpret_cast<const unsigned char *>(pages.constData());
        }
    }
    // The check of what was copied runs in the same read transaction, before anything is packed: the
    // copy carries the write-ahead log's mark in its header and cannot be read on its own.
    if (const QString found = DatabaseCheck::problemOf(src.get(), DatabaseCheck::Depth::Thorough); !found.isEmpty())
        failDamaged(live, found);
    sqlite3_exec(src.get(), "COMMIT", nullptr, nullptr, nullptr);   // the copy is made: others may write
    if (!startsAsDatabase(reinterpret_cast<const char *>(bytes), size))
        fail(ErrPathAccess, QStringLiteral("The snapshot of the database could not be made."));
    try {
        huffman.EncodeData(reinterpret_cast<const char *>(bytes), size, backupFile, 30);
    } catch (const HuffmanError &e) {
        failHuffman(e);
    }
}

void restoreCompany(const QString &backupFile, const QString &companyFolder, clsHuffman &huffman)
{
    if (companyFolder.isEmpty())
        fail(ErrInvalidInput, QStringLiteral("No company has been selected to restore."));
    if (!QFileInfo(companyFolder).isDir())
        fail(ErrPathNotFound, QStringLiteral("Path not found: the company folder \"%1\" does not exist.")
                                  .arg(QDir::toNativeSeparators(companyFolder)));
    const QString live = App::companyDatabaseFile(companyFolder);

    // Unpacked into memory and proven there against the digest the backup was made with: nothing is
    // written before the backup proved whole. The proof runs on threads of its own while the old
    // pages are saved to the journal, and is awaited before the first page is written.
    QByteArray data, recorded;
    try {
        data = huffman.DecodeFileData(backupFile, 40, recorded);
    } catch (const HuffmanError &e) {
        if (e.kind() == HuffmanError::Kind::Checksum || e.kind() == HuffmanError::Kind::Damaged)
            failDamagedBackup(backupFile, QStringLiteral("what it holds is not what was backed up"));
        failHuffman(e);
    }
    huffman.ThrowIfStopped();
    if (!startsAsDatabase(data.constData(), data.size()))
        fail(ErrNotACompany, QStringLiteral("The backup cannot be restored: it is not a database."));
    if (const QString wrong = imageSizeProblem(data); !wrong.isEmpty())
        failDamagedBackup(backupFile, wrong);
    std::future<bool> proof;
    if (!recorded.isEmpty()) {
        const auto prove = [&data, &recorded] { return clsHuffman::DigestOf(data) == recorded; };
        try {
            proof = std::async(std::launch::async, prove);
        } catch (const std::system_error &) {
            proof = std::async(std::launch::deferred, prove);
        }
    }
    const auto proven = [&] {
        if (!proof.valid())
            return;
        while (proof.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
            huffman.ThrowIfStopped();
        if (!proof.get())
            failDamagedBackup(backupFile, QStringLiteral("what it holds is not what was backed up"));
    };
    // The check runs on a connection of its own on another thread, while the old pages are saved to
    // the journal and the new ones written; the change is completed only once it has passed, and
    // rolled back through the journal when it fails.
    RawDb restored, checked;
    for (RawDb *db : {&restored, &checked}) {
        if (db->openMemory() != SQLITE_OK)
            fail(ErrPathAccess, QStringLiteral("The backup cannot be read: %1").arg(db->error()));
        if (sqlite3_deserialize(db->get(), "main", reinterpret_cast<unsigned char *>(data.data()), data.size(),
                                data.size(), SQLITE_DESERIALIZE_READONLY)
            != SQLITE_OK)
            fail(ErrNotACompany, QStringLiteral("The backup cannot be restored: %1.").arg(db->error()));
    }
    CheckAlongside check(checked.get());
    bool passed = false;
    const auto checkPassed = [&] {
        if (passed)
            return;
        const QString problem = check.result(huffman);
        if (!problem.isEmpty())
            fail(ErrNotACompany, QStringLiteral("The backup cannot be restored: %1.").arg(problem));
        passed = true;
        // The program's own connections to the database let go of it before the change is complete.
        // They belong to the window's thread: work run on another leaves them to its caller.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            closeConnectionsTo(live);
    };

    // The pages are written into the database file itself, in one transaction of the engine: the
    // file keeps its identity, so another copy of the program working in it keeps a valid connection
    // and sees the restored school; its saves wait for the restore or are refused as busy, and none
    // goes to a file that is no longer the company's. A failure rolls back through the journal.
    PhaseProgress progress(huffman, 40, 99);
    const InPlace inPlace = writeInPlace(live, data, progress, proven, checkPassed);
    if (inPlace == InPlace::Done) {
        emit huffman.Progress(100);
        return;
    }
    proven();
    checkPassed();
    int rc = inPlace == InPlace::NotADatabase ? SQLITE_NOTADB : SQLITE_CANTOPEN;
    if (inPlace == InPlace::NotSuitable) {
        RawDb dest;
        if (dest.open(live, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) == SQLITE_OK) {
            // The pages stay in memory until the commit: a cache that spilled to the file half-way
            // would sync the journal each time it did.
            sqlite3_exec(dest.get(), "PRAGMA synchronous=FULL; PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
            sqlite3_backup *b = sqlite3_backup_init(dest.get(), "main", restored.get(), "main");
            if (b) {
                while ((rc = sqlite3_backup_step(b, kPagesPerStep)) == SQLITE_OK)
                    progress.at(sqlite3_backup_pagecount(b) - sqlite3_backup_remaining(b), sqlite3_backup_pagecount(b));
                sqlite3_backup_finish(b);
            } else {
                rc = sqlite3_errcode(dest.get());
            }
        }
    }
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        fail(ErrFileInUse, fileInUseText(live));
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || rc == SQLITE_CANTOPEN) {
        // The file in place is no database the engine can write into (damaged, say): no other copy of
        // the program can be working in it. The restored file takes its place in one rename instead.
        replaceByFile(data, live);
        rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE)
        fail(ErrPathAccess, QStringLiteral("The file \"%1\" cannot be written: %2")
                                .arg(QDir::toNativeSeparators(live), QString::fromUtf8(sqlite3_errstr(rc))));
    emit huffman.Progress(100);
}

} // namespace Companies
