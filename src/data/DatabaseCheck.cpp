#include "DatabaseCheck.h"
#include "Database.h"
#include "Schema.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace DatabaseCheck {

QStringList firstColumn(sqlite3 *db, const char *sql, QString &error)
{
    QStringList rows;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return rows;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rows;
}

namespace {
// Another program that keeps the database busy for the whole wait says nothing about its state.
void raiseWhenBusy(sqlite3 *db, const QString &error)
{
    const int rc = sqlite3_errcode(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        throw DbError(rc, error);
}
} // namespace

namespace {

// What the engine's check of the pages said: the text of pagesProblem, and each finding.
struct PagesCheck {
    QString text;
    QStringList findings;
};

// The text of what the check of the pages found: the first MaxFindingsShown `findings` and how many there
// were in all (`complete`: every finding is there).
QString findingsText(const QStringList &findings, bool complete = true)
{
    QString text = QStringLiteral("the database is damaged:\r") + findings.mid(0, MaxFindingsShown).join(QLatin1Char('\r'));
    if (findings.size() > MaxFindingsShown)
        text += complete ? QStringLiteral("\r(%1 findings in all, the first %2 shown)").arg(findings.size()).arg(MaxFindingsShown)
                         : QStringLiteral("\r(%1 findings and more, the first %2 shown)").arg(findings.size()).arg(MaxFindingsShown);
    return text;
}

// The engine's check `sql` (a form of integrity_check or quick_check) on `db`.
PagesCheck checkPages(sqlite3 *db, const QByteArray &sql)
{
    QString error;
    const QStringList rows = firstColumn(db, sql.constData(), error);
    if (!error.isEmpty()) {
        raiseWhenBusy(db, error);
        // A page so damaged that the check itself cannot go past it.
        const int rc = sqlite3_errcode(db);
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
            return {QStringLiteral("the database is damaged:\r") + error, {}};
        return {error, {}};
    }
    if (rows == QStringList{QStringLiteral("ok")})
        return {};
    // A row may hold several findings, one a line, after a line that names the database.
    PagesCheck c;
    for (const QString &row : rows)
        for (const QString &line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("*** in database ")))
                c.findings << line.trimmed();
    if (c.findings.isEmpty())
        return {QStringLiteral("the database is damaged (the check of its pages gave no answer)"), {}};
    c.text = findingsText(c.findings);
    return c;
}

PagesCheck checkPages(sqlite3 *db, Depth depth)
{
    // Every finding is asked for, so that the text can tell how many there were.
    return checkPages(db, depth == Depth::Thorough ? QByteArrayLiteral("PRAGMA integrity_check(2147483647)")
                                                   : QByteArrayLiteral("PRAGMA quick_check(2147483647)"));
}

// True when `finding` of the thorough check says only that an index disagrees with its table: what the
// quick check leaves out.
bool aboutIndexEntries(const QString &finding)
{
    static const QRegularExpression index(QStringLiteral(
        "^(row \\d+ missing from index \\S+|wrong # of entries in index \\S+|non-unique entry in index \\S+)$"));
    return index.match(finding).hasMatch();
}

} // namespace

QString pagesProblem(sqlite3 *db, Depth depth)
{
    return checkPages(db, depth).text;
}

QString columnsProblem(sqlite3 *db)
{
    for (const Schema::Table &t : Schema::companyTables()) {
        const QByteArray table = t.name.toUtf8();
        for (const Schema::Column &c : t.columns) {
            const char *type = nullptr, *collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            const int rc = sqlite3_table_column_metadata(db, "main", table.constData(), c.name.toUtf8().constData(), &type,
                                                         &collation, &notNull, &primaryKey, &autoIncrement);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
            if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
                return QStringLiteral("the database is damaged:\r") + QString::fromUtf8(sqlite3_errmsg(db));
            if (rc != SQLITE_OK)
                return QStringLiteral("it is not a company database (the column %1 of the table %2 is missing)").arg(c.name, t.name);
            // The type as the schema declares it: "TEXT COLLATE NOCASE" is the type TEXT compared
            // without regard to case.
            const QString want = Schema::sqlType(c.kind);
            const QString wantType = want.section(QLatin1Char(' '), 0, 0);
            const QString wantCollation = want.contains(QLatin1String("NOCASE")) ? QStringLiteral("NOCASE") : QStringLiteral("BINARY");
            const QString haveType = QString::fromUtf8(type ? type : "").trimmed();
            const QString haveCollation = QString::fromUtf8(collation ? collation : "BINARY");
            if (haveType.compare(wantType, Qt::CaseInsensitive) != 0 || haveCollation.compare(wantCollation, Qt::CaseInsensitive) != 0) {
                QString have = haveType.isEmpty() ? QStringLiteral("no type") : haveType.toUpper();
                if (haveCollation.compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                    have += QStringLiteral(" COLLATE ") + haveCollation.toUpper();
                return QStringLiteral("it is not a company database of this program (the column %1 of the table %2 is "
                                      "declared %3, not %4)")
                    .arg(c.name, t.name, have, want);
            }
        }
    }
    return {};
}

QString problemOf(sqlite3 *db, Depth depth, Holds holds)
{
    if (QString pages = pagesProblem(db, depth); !pages.isEmpty())
        return pages;
    return schemaProblem(db, holds);
}

Finding findingOf(sqlite3 *db, Holds holds)
{
    Finding f;
    const PagesCheck pages = checkPages(db, Depth::Thorough);
    f.found = pages.text;
    if (f.found.isEmpty()) {
        f.found = schemaProblem(db, holds);
        return f;
    }
    if (!schemaProblem(db, holds).isEmpty())
        return f;
    // The quick check reads every page and record but leaves out whether each index holds exactly the
    // rows of its table: what only the thorough check finds lies in the indexes alone. Findings that all
    // say so need no second reading; any other finding is weighed by the quick check itself.
    f.indexesOnly = !pages.findings.isEmpty() && std::all_of(pages.findings.begin(), pages.findings.end(), aboutIndexEntries);
    if (!f.indexesOnly)
        f.indexesOnly = pagesProblem(db, Depth::Quick).isEmpty();
    return f;
}

QString schemaProblem(sqlite3 *db, Holds holds)
{
    QString error;
    QStringList tables = firstColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table'", error);
    if (!error.isEmpty()) {
        raiseWhenBusy(db, error);
        return error;
    }
    for (QString &t : tables)
        t = t.toLower();
    for (const Schema::Table &t : Schema::companyTables())
        if (!tables.contains(t.name.toLower()))
            return QStringLiteral("it is not a company database (the table %1 is missing)").arg(t.name);
    if (QString columns = columnsProblem(db); !columns.isEmpty())
        return columns;
    if (holds == Holds::NoSchool)
        return {};
    const QStringList n = firstColumn(db, "SELECT COUNT(*) FROM Company", error);
    if (!error.isEmpty()) {
        raiseWhenBusy(db, error);
        return error;
    }
    if (n.value(0).toLongLong() < 1)
        return QStringLiteral("it holds no school (the Company table is empty)");
    return {};
}

QString headerProblem(const QString &file)
{
    const QFileInfo fi(file);
    if (!fi.isFile())
        return QStringLiteral("the file does not exist");
    if (fi.size() == 0)
        return QStringLiteral("the file is empty (0 bytes)");
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be read: %1").arg(f.errorString());
    if (f.read(16) != QByteArrayLiteral("SQLite format 3\0"))
        return QStringLiteral("it is not a database");
    return {};
}

namespace {

// `check` run on a read-only connection of its own to `file`, after headerProblem; a file that cannot
// be opened is found as what the engine says of it.
Finding onOwnConnection(const QString &file, const std::function<Finding(sqlite3 *)> &check)
{
    if (QString header = headerProblem(file); !header.isEmpty())
        return {header, false};
    Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return {c.error(), false};
    // Another copy of the program saving meanwhile holds the file for a moment at most.
    waitForLocksInSteps(c.db);
    return check(c.db);
}

} // namespace

QString fileProblem(const QString &file, Depth depth, Holds holds)
{
    return onOwnConnection(file, [&](sqlite3 *db) { return Finding{problemOf(db, depth, holds), false}; }).found;
}

namespace {
quint32 bigEndian32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// The change counter of the database open on `db`, read under the read lock of a transaction begun on it.
std::optional<quint32> changeCounterOf(sqlite3 *db)
{
    sqlite3_file *fh = nullptr;
    unsigned char head[28];
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &fh) != SQLITE_OK || !fh || !fh->pMethods
        || fh->pMethods->xRead(fh, head, sizeof head, 0) != SQLITE_OK)
        return std::nullopt;
    return bigEndian32(head + 24);
}
} // namespace

QString quickProblem(const QString &file, std::optional<quint32> &changeCounter, Holds holds)
{
    changeCounter.reset();
    return onOwnConnection(file, [&](sqlite3 *db) {
               // One read transaction: the counter read is that of the pages checked.
               if (sqlite3_exec(db, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr) == SQLITE_OK)
                   changeCounter = changeCounterOf(db);
               Finding f{problemOf(db, Depth::Quick, holds), false};
               sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
               return f;
           })
        .found;
}

Finding fileFinding(const QString &file, Holds holds)
{
    return onOwnConnection(file, [&](sqlite3 *db) { return findingOf(db, holds); });
}

Connection::~Connection() { sqlite3_close_v2(db); }

QString Connection::error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace {


// The threads that share a large read of the copy, and the check of the copy.
int checkThreads() { return std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4); }

// The threads of the machine this program may run on (all of them, unless it was kept to fewer).
int machineThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// The copy of the school's pages that the check reads: a file of its own in the system's temporary folder,
// which only the program's user may read, which has no name there from before its first byte (made
// without one where the file system can, else its name taken out at once) and which goes with the object,
// or with the program however it ends. The check's connections reach it through the program's handle
// (path()). The pages pass through the system's file cache and a small buffer for each thread of the copy;
// the check's connections read them from there. A copy held in the program's own memory would need fresh
// memory the size of the school, which the system gives page by page and which alone took seconds at
// 20,000 students.
class CopyFile {
public:
    CopyFile() = default;
    CopyFile(const CopyFile &) = delete;
    CopyFile &operator=(const CopyFile &) = delete;
    ~CopyFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The file in the folder `in` and the buffers, made (and the buffers touched) before any lock on the
    // school is taken. The buffers are small: fresh memory is slow to come by. False, with the system's word
    // in `error`, when no file could be made.
    bool open(const QString &in, int threads, QString &error)
    {
        const QByteArray folder = QFile::encodeName(in);
        m_fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (m_fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            // A file system that makes no file without a name: the name goes before the first byte.
            QByteArray name = folder + "/orchardine-check-XXXXXX";
            m_fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (m_fd >= 0)
                ::unlink(name.constData());
        }
        if (m_fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        buffers.assign(size_t(threads), std::vector<char>(size_t(256) << 10));
        olds = buffers;
        return true;
    }
    int fd() const { return m_fd; }
    // The name by which the check's connections open the copy: the program's own handle of it.
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }
    // Makes the file `size` bytes long; false when the system refused.
    bool resize(qint64 size)
    {
        written = std::min(written, size);
        return ::ftruncate(fd(), off_t(size)) == 0;
    }
    // One buffer for each thread of the copy, and one for what the file held there before.
    std::vector<std::vector<char>> buffers, olds;
    // The bytes at the start of the file that hold pages of an earlier pass of the copy.
    qint64 written = 0;

private:
    int m_fd = -1;
};

// The system's open as the engine calls it, and the same for the program's own handles (/proc/self/fd/N, a
// link to a file that may have no name): the engine opens files without following links, and a handle's
// link is followed.
sqlite3_syscall_ptr g_systemOpen = nullptr;
int openFollowingHandles(const char *path, int flags, int mode)
{
    if (std::strncmp(path, "/proc/self/fd/", 14) == 0)
        flags &= ~O_NOFOLLOW;
    return reinterpret_cast<int (*)(const char *, int, int)>(g_systemOpen)(path, flags, mode);
}

// The copies of schools that an earlier version of the program left in the temporary folder `folder` when it
// was ended in the middle of its check (it named its copy "orchardine-check-" and six characters), removed the
// first time this program checks a school there: one not written for ten minutes is left over (a check of
// that version wrote its copy without pause and took its name out as soon as the copy was written).
void removeEarlierCopies(const QString &folder)
{
    static std::mutex mutex;
    static QStringList swept;
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (swept.contains(folder))
            return;
        swept << folder;
    }
    const QDir dir(folder);
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-600);
    for (const QFileInfo &f : dir.entryInfoList({QStringLiteral("orchardine-check-??????")}, QDir::Files | QDir::Hidden | QDir::System))
        if (f.isFile() && !f.isSymLink() && f.lastModified().toUTC() < before && f.ownerId() == ::getuid())
            QFile::remove(f.absoluteFilePath());
}

// The engine's way to files for the connections to a copy: the system's own, except that a name is taken as
// it is given (the system's resolves links, and the link to a file that has no name leads nowhere). Made once,
// by prepareEngine (the engine's system calls are changed only before any connection is open).
sqlite3_vfs *copyFiles()
{
    static sqlite3_vfs vfs;
    static std::once_flag made;
    std::call_once(made, [] {
        sqlite3_vfs *system = sqlite3_vfs_find(nullptr);
        if (system->iVersion >= 3 && system->xGetSystemCall && system->xSetSystemCall) {
            g_systemOpen = system->xGetSystemCall(system, "open");
            if (g_systemOpen)
                system->xSetSystemCall(system, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openFollowingHandles));
        }
        vfs = *system;
        vfs.pNext = nullptr;
        vfs.zName = "orchardine-copy";
        vfs.xFullPathname = [](sqlite3_vfs *, const char *name, int size, char *out) {
            const size_t n = std::strlen(name);
            if (name[0] != '/' || n + 1 > size_t(size))
                return SQLITE_CANTOPEN;
            std::memcpy(out, name, n + 1);
            return SQLITE_OK;
        };
        sqlite3_vfs_register(&vfs, 0);
    });
    return &vfs;
}

// Writes `len` bytes of `from` at `offset` of the file `fd`: SQLITE_OK, or the engine's code of the failure.
int writeAt(int fd, const char *from, qint64 len, qint64 offset)
{
    while (len > 0) {
        const ssize_t n = ::pwrite(fd, from, size_t(len), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            // No room on the disk, or the largest file the system lets the program write.
            return n < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        from += n;
        len -= n;
        offset += n;
    }
    return SQLITE_OK;
}

// Copies `len` bytes of the file at `offset` into the same place of `to`, reading through the engine's own
// file handle `fh` (under the lock its connection holds). A large read is shared among the threads of the
// copy, each copying a part of its own, so that a save waiting for the lock waits as short a time as the
// machine allows. Where `to` holds an earlier pass already, only what differs is written: a pass begun
// anew after a save reads the school and the copy and writes the few pages the save changed. The
// engine's answer: SQLITE_OK, or the first failure.
int copyInParts(sqlite3_file *fh, CopyFile &to, qint64 len, qint64 offset)
{
    constexpr qint64 partMin = qint64(32) << 20;
    const int parts = int(std::clamp<qint64>(len / partMin, 1, qint64(to.buffers.size())));
    const qint64 each = (len + parts - 1) / parts;
    std::atomic<int> failed{SQLITE_OK};
    const auto copy = [&](int i) {
        std::vector<char> &buffer = to.buffers[size_t(i)];
        std::vector<char> &old = to.olds[size_t(i)];
        for (qint64 off = i * each, end = std::min(len, off + each); off < end && failed.load() == SQLITE_OK;) {
            const int n = int(std::min<qint64>(end - off, qint64(buffer.size())));
            int rc = fh->pMethods->xRead(fh, buffer.data(), n, offset + off);
            const bool same = rc == SQLITE_OK && offset + off + n <= to.written
                              && ::pread(to.fd(), old.data(), size_t(n), off_t(offset + off)) == n
                              && std::memcmp(old.data(), buffer.data(), size_t(n)) == 0;
            if (rc == SQLITE_OK && !same)
                rc = writeAt(to.fd(), buffer.data(), n, offset + off);
            if (rc != SQLITE_OK) {
                int ok = SQLITE_OK;
                failed.compare_exchange_strong(ok, rc);
            }
            off += n;
        }
    };
    std::vector<std::thread> others;
    for (int i = 1; i < parts; ++i)
        others.emplace_back(copy, i);
    copy(0);
    for (std::thread &t : others)
        t.join();
    if (failed.load() == SQLITE_OK)
        to.written = std::max(to.written, offset + len);
    return failed.load();
}

// The copy of the pages of the database open on `src` made by besideWork into `to`. The engine's answer:
// SQLITE_DONE when the copy is whole.
int copyInSteps(sqlite3 *src, CopyFile &to, const std::atomic<bool> &stop, BesideFigures &fig, qint64 pagesPerStep, quint32 &copiedAt)
{
    // The pages are read through the engine's own file handle, under the engine's read lock (a second
    // handle of the program on the file would drop the engine's locks when closed).
    sqlite3_file *fh = nullptr;
    if (sqlite3_file_control(src, "main", SQLITE_FCNTL_FILE_POINTER, &fh) != SQLITE_OK || !fh || !fh->pMethods)
        return SQLITE_CANTOPEN;
    // The copy's file is filled once before any lock is taken, so that the steps under the lock mostly
    // compare pages rather than write them (writing pages the file never held is what takes long). What
    // this reads may be half of a save: every step below reads its pages again under the lock and writes
    // those that differ.
    sqlite3_int64 fileSize = 0;
    if (fh->pMethods->xFileSize(fh, &fileSize) == SQLITE_OK && fileSize > 0 && to.resize(fileSize))
        copyInParts(fh, to, fileSize, 0);
    quint32 counter = 0;     // the file's change counter when the copy began
    qint64 at = 0;           // the bytes copied
    qint64 copySize = -1;    // the size of the file being copied
    bool begun = false;
    qint64 busySince = 0;
    while (!stop.load()) {
        const qint64 t0 = nowUs();
        int rc = sqlite3_exec(src, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            sqlite3_exec(src, "ROLLBACK", nullptr, nullptr, nullptr);
            // Another program holds the file: wait for it, but not for ever.
            if (!busySince)
                busySince = t0;
            if (t0 - busySince > qint64(60) * 1000 * 1000)
                return rc;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        busySince = 0;
        struct EndRead {
            sqlite3 *db;
            ~EndRead() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
        } endRead{src};
        if (rc != SQLITE_OK)
            return rc;
        unsigned char head[100];
        if ((rc = fh->pMethods->xRead(fh, head, sizeof head, 0)) != SQLITE_OK)
            return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_CORRUPT : rc;
        // A database kept with a write-ahead log does not hold its last saves in the file itself.
        if (head[18] != 1 || head[19] != 1)
            return SQLITE_CANTOPEN;
        const qint64 pageSize = head[16] == 0 && head[17] == 1 ? 65536 : qint64(head[16]) << 8 | head[17];
        QString error;
        const qint64 size = pageSize * firstColumn(src, "PRAGMA page_count", error).value(0).toLongLong();
        if (!error.isEmpty())
            return sqlite3_errcode(src);
        const quint32 now = bigEndian32(head + 24);
        if (!begun || now != counter || size != copySize) {
            if (begun) {
                // Another connection saved since the copy began: it begins anew, in larger steps, so that it
                // ends even while the program saves again and again.
                ++fig.restarts;
                pagesPerStep = std::min<qint64>(pagesPerStep * 2, qint64(1) << 40);
            }
            begun = true;
            counter = now;
            at = 0;
            if (size != copySize && !to.resize(size))
                return SQLITE_FULL;
            copySize = size;
        }
        const qint64 len = std::min(size - at, pagesPerStep * pageSize);
        if ((rc = copyInParts(fh, to, len, at)) != SQLITE_OK)
            return rc == SQLITE_IOERR_SHORT_READ ? SQLITE_CORRUPT : rc;
        at += len;
        ++fig.steps;
        fig.longestStepUs = std::max(fig.longestStepUs, nowUs() - t0);
        if (at >= size) {
            copiedAt = counter;
            return SQLITE_DONE;
        }
        // The lock is let go (EndRead): room for a save that waits for the file.
    }
    return SQLITE_INTERRUPT;
}

// How a connection to the copy reads its pages.
enum class Reads {
    Mapped,   // the system's file cache mapped into the program: for reads that go from page to page at random
    Copied,   // a call to the system for each page: for reads from the first page of a table or index to its last
};

// A read-only connection of its own to the copy `file` (which nobody changes, so it is read without
// locks); the statements it runs end early once `stop` or `enough` is set.
bool openCopy(Connection &c, const QString &file, const std::atomic<bool> *stops[2], Reads reads)
{
    const QByteArray uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, copyFiles()->zName) != SQLITE_OK)
        return false;
    // A page mapped into the program costs the system a fault the first time each connection touches it, and
    // the faults of the threads of one program wait for one another: worth it for the seeks of the thorough
    // check, which come back to the same pages; a read from end to end touches each page once and is quicker
    // by the system's calls.
    if (reads == Reads::Mapped)
        sqlite3_exec(c.db, "PRAGMA mmap_size = 4294967296", nullptr, nullptr, nullptr);
    sqlite3_progress_handler(
        c.db, 1000,
        [](void *s) {
            const auto *const *flags = static_cast<const std::atomic<bool> *const *>(s);
            return flags[0]->load() || flags[1]->load() ? 1 : 0;
        },
        const_cast<const std::atomic<bool> **>(stops));
    return true;
}

// The engine's thorough check of the table `table` and its indexes.
QByteArray tableCheckSql(QString table)
{
    table.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("PRAGMA integrity_check('%1')").arg(table).toUtf8();
}

// `work` run at once on `first` and on `count - 1` connections more, each opened by `open` and worked on a
// thread of its own, until all have ended; what the engine said of one that could not be opened (nothing ran
// then), else nothing.
std::optional<QString> onThreads(Connection &first, int count, const std::function<bool(Connection &)> &open,
                                 const std::function<void(Connection *)> &work)
{
    std::vector<Connection> theirs(size_t(std::max(0, count - 1)));
    for (Connection &c : theirs)
        if (!open(c))
            return c.error();
    std::vector<std::thread> others;
    for (Connection &c : theirs)
        others.emplace_back(work, &c);
    work(&first);
    for (std::thread &t : others)
        t.join();
    return std::nullopt;
}

// The thorough check (findingOf) of the copy `file` of a database, its parts at once on threads of their
// own, each on a connection of its own to the copy: the quick check of every page and record, and the
// check of each table with its indexes. Together they are the engine's integrity check. The quick check
// and the largest tables (those the clerk's work looks things up in) go first: the whole check takes as
// long as its longest part. Damage comes to a verdict as soon as it is known (the parts left are
// stopped): damage of pages or records at once; damage of indexes alone once the quick check found
// nothing else. Damage in the indexes of a table is told to `onIndexDamage` (on the thread that found
// it) as soon as that table's check found it. No verdict when `stop` was set meanwhile or the copy could
// not be read.
std::optional<Finding> copyFinding(const QString &file, const std::atomic<bool> &stop,
                                   const std::function<void(const Finding &)> &onIndexDamage, const QStringList &suspects,
                                   const std::function<void()> &onPagesSound)
{
    std::atomic<bool> enough{false};
    const std::atomic<bool> *stops[2] = {&stop, &enough};
    Connection first;
    if (!openCopy(first, file, stops, Reads::Mapped))
        return Finding{{}, false, QStringLiteral("its copy of the school could not be read: %1").arg(first.error())};
    QString error;
    const QStringList tables = firstColumn(first.db, "SELECT name FROM sqlite_master WHERE type = 'table'", error);
    if (!error.isEmpty())
        return Finding{QStringLiteral("the database is damaged:\r") + error, false};
    // The parts: the quick check, then the tables from the largest (by their last row number) down.
    std::vector<std::pair<qint64, QByteArray>> sized;
    for (const QString &t : tables) {
        QString quoted = t;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        QString ignored;
        const qint64 rows = firstColumn(first.db, QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(quoted).toUtf8().constData(), ignored)
                                .value(0)
                                .toLongLong();
        sized.emplace_back(rows, tableCheckSql(t));
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // The tables whose indexes the comparison found disagreeing go first: what they hold is told soonest.
    std::vector<QByteArray> parts;
    const auto isSuspect = [&](const QByteArray &part) {
        for (const QString &t : suspects)
            if (part == tableCheckSql(t))
                return true;
        return false;
    };
    for (auto &p : sized)
        if (isSuspect(p.second))
            parts.push_back(p.second);
    parts.push_back(QByteArrayLiteral("PRAGMA quick_check(2147483647)"));
    for (auto &p : sized)
        if (!isSuspect(p.second))
            parts.push_back(std::move(p.second));
    const size_t quickPart = size_t(std::find(parts.begin(), parts.end(), QByteArrayLiteral("PRAGMA quick_check(2147483647)")) - parts.begin());
    struct Part {
        bool done = false;
        PagesCheck found;
    };
    std::vector<Part> done(parts.size());
    std::mutex mutex;
    std::atomic<size_t> next{0};
    std::optional<Finding> early;
    bool toldIndexDamage = false;
    // Whether what is known so far makes the verdict (under `mutex`).
    const auto decide = [&] {
        bool otherDamage = false, indexDamage = false;
        for (const Part &p : done) {
            if (!p.done || p.found.text.isEmpty())
                continue;
            if (p.found.findings.isEmpty()
                || !std::all_of(p.found.findings.begin(), p.found.findings.end(), aboutIndexEntries))
                otherDamage = true;
            else
                indexDamage = true;
        }
        // Damage of indexes alone is told once the quick check (every page and record of every table)
        // found nothing; any other damage at once.
        const bool quickClean = done[quickPart].done && done[quickPart].found.text.isEmpty();
        if (!otherDamage && !(indexDamage && quickClean)) {
            // Damage in the indexes of a table whose own check found its pages and records whole is certain
            // before the quick check has gone through the other tables: it is told at once, and the check
            // goes on to its verdict.
            if (indexDamage && onIndexDamage && !toldIndexDamage) {
                toldIndexDamage = true;
                QStringList findings;
                for (const Part &p : done)
                    if (p.done)
                        findings << p.found.findings;
                onIndexDamage(Finding{findingsText(findings, false), true});
            }
            return;
        }
        QStringList findings;
        QString text;
        for (const Part &p : done)
            if (p.done) {
                findings << p.found.findings;
                if (text.isEmpty() && p.found.findings.isEmpty())
                    text = p.found.text;   // an error that stopped a part
            }
        const bool complete = std::all_of(done.begin(), done.end(), [](const Part &p) { return p.done; });
        early = Finding{text.isEmpty() ? findingsText(findings, complete) : text, !otherDamage};
        enough.store(true);
        if (!otherDamage && onIndexDamage && !toldIndexDamage) {
            toldIndexDamage = true;
            onIndexDamage(*early);
        }
    };
    const std::function<void(Connection *)> work = [&](Connection *own) {
        sqlite3 *db = own->db;
        for (size_t i; (i = next.fetch_add(1)) < parts.size() && !enough.load() && !stop.load();) {
            PagesCheck found;
            try {
                found = checkPages(db, parts[i]);
            } catch (const DbError &e) {
                found = {e.text(), {}};
            }
            if (enough.load() || stop.load())
                return;
            const bool pagesWhole = i == quickPart && found.text.isEmpty();
            {
                const std::lock_guard<std::mutex> lock(mutex);
                done[i] = {true, std::move(found)};
                decide();
            }
            if (pagesWhole && onPagesSound)
                onPagesSound();
        }
    };
    const int threads = int(std::min<size_t>(parts.size(), size_t(checkThreads())));
    if (const std::optional<QString> unread = onThreads(first, threads, [&](Connection &c) { return openCopy(c, file, stops, Reads::Mapped); }, work))
        return Finding{{}, false, QStringLiteral("its copy of the school could not be read: %1").arg(*unread)};
    if (stop.load())
        return std::nullopt;
    // The rest reads the tables and columns, which the parts being stopped does not stop.
    sqlite3_progress_handler(first.db, 0, nullptr, nullptr);
    if (early) {
        if (early->indexesOnly && !schemaProblem(first.db).isEmpty())
            early->indexesOnly = false;
        return early;
    }
    // Every part found nothing: the tables and columns decide.
    return Finding{schemaProblem(first.db), false};
}

} // namespace

namespace {

quint64 mix64(quint64 x)
{
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

// The digest of one entry (the values of an index's columns and the row number), the same whether the
// values are read from the table or from the index: a number kept as an integer in one and as a real in the
// other (as a column of real numbers keeps whole values) counts as the same number.
quint64 entryDigest(int argc, sqlite3_value **argv)
{
    quint64 h = 0x9E3779B97F4A7C15ULL * quint64(argc + 1);
    for (int i = 0; i < argc; ++i) {
        sqlite3_value *v = argv[i];
        int type = sqlite3_value_type(v);
        quint64 word = 0;
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (d >= -9.2e18 && d <= 9.2e18 && double(qint64(d)) == d) {
                type = SQLITE_INTEGER;
                word = quint64(qint64(d));
            } else {
                std::memcpy(&word, &d, sizeof word);
            }
        } else if (type == SQLITE_INTEGER) {
            word = quint64(sqlite3_value_int64(v));
        }
        h = mix64(h ^ (quint64(type) << 56 | quint64(i)));
        if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            const auto *p = static_cast<const unsigned char *>(type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(v))
                                                                                   : sqlite3_value_blob(v));
            const int n = sqlite3_value_bytes(v);
            h = mix64(h ^ quint64(n));
            int k = 0;
            for (; k + 8 <= n; k += 8) {
                quint64 w;
                std::memcpy(&w, p + k, 8);
                h = mix64(h ^ w);
            }
            quint64 w = 0;
            if (n > k)
                std::memcpy(&w, p + k, size_t(n - k));
            h = mix64(h ^ w);
        } else if (type != SQLITE_NULL) {
            h = mix64(h ^ word);
        }
    }
    return h;
}

// The aggregate "orchardine_entries(v1, ..., vn)": the sum of the digests of the entries it was given, so
// that the same entries in any order give the same sum.
void addEntriesFunction(sqlite3 *db)
{
    sqlite3_create_function_v2(
        db, "orchardine_entries", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
        [](sqlite3_context *c, int argc, sqlite3_value **argv) {
            if (auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(c, sizeof(quint64))))
                *sum += entryDigest(argc, argv);
        },
        [](sqlite3_context *c) {
            auto *sum = static_cast<quint64 *>(sqlite3_aggregate_context(c, 0));
            sqlite3_result_int64(c, sum ? qint64(*sum) : 0);
        },
        nullptr);
}

QString quotedName(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// Runs `sql` (with `lo` and `hi` bound to ?1 and ?2 when it has them) on `db`: its first row as numbers, or
// nothing when it failed.
std::optional<std::vector<qint64>> numbersOf(sqlite3 *db, const QByteArray &sql, qint64 lo, qint64 hi)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        return std::nullopt;
    if (sqlite3_bind_parameter_count(st) >= 1)
        sqlite3_bind_int64(st, 1, lo);
    if (sqlite3_bind_parameter_count(st) >= 2)
        sqlite3_bind_int64(st, 2, hi);
    std::optional<std::vector<qint64>> out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        out.emplace();
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            out->push_back(sqlite3_column_int64(st, i));
    } else if (rc == SQLITE_DONE) {
        out.emplace();
    }
    if (sqlite3_finalize(st) != SQLITE_OK)
        out.reset();
    return out;
}

} // namespace

namespace {

// How the comparison of every index with its table came out.
struct IndexComparison {
    enum Outcome { Agree, Disagree, Unknown } outcome = Unknown;
    QStringList suspects;           // the tables whose indexes disagree, or could not be compared
};

// The comparison that besideWork makes of every index of the copy `file` with its table, on `threads`
// connections of its own: the same entries, counted and summed under a 64-bit digest (the table read in parts
// by row number, every index's entries made from its rows; each index read from itself alone, in parts of its
// first column where that holds whole numbers). A table whose indexes disagree with it is told to `onDisagree`
// (on the thread that found it) as soon as its own part of the comparison has ended.
IndexComparison compareIndexes(const QString &file, const std::atomic<bool> &stop, int threads,
                               const std::function<void(const QString &)> &onDisagree = {})
{
    IndexComparison out;
    QStringList &suspects = out.suspects;
    std::atomic<bool> enough{false};
    const std::atomic<bool> *stops[2] = {&stop, &enough};
    const auto open = [&](Connection &c) { return openCopy(c, file, stops, Reads::Copied); };
    Connection first;
    if (!open(first))
        return out;
    addEntriesFunction(first.db);
    // Every index of plain columns, by table; a table with an index of another kind (on an expression, or
    // on some rows only) is not compared here.
    struct Index {
        QString name, columns;   // the columns as a list for SQL, the row number last
        QString leading;         // the first column
        bool unique = false;
    };
    struct Table {
        QString name;
        std::vector<Index> indexes;
        qint64 lo = 0, hi = -1;  // its smallest and largest row number
    };
    std::vector<Table> tables;
    QString error;
    const QStringList indexNames = firstColumn(first.db, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY tbl_name, name", error);
    if (!error.isEmpty())
        return out;
    for (const QString &name : indexNames) {
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT m.tbl_name, l.\"unique\", l.partial FROM sqlite_master m, pragma_index_list(m.tbl_name) l "
                                              "WHERE m.name = ?1 AND m.type = 'index' AND l.name = m.name").toUtf8();
        if (sqlite3_prepare_v2(first.db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            return out;
        const QByteArray n = name.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        QString table;
        bool unique = false, partial = true;
        if (sqlite3_step(st) == SQLITE_ROW) {
            table = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
            unique = sqlite3_column_int(st, 1) != 0;
            partial = sqlite3_column_int(st, 2) != 0;
        }
        sqlite3_finalize(st);
        if (table.isEmpty())
            return out;
        auto t = std::find_if(tables.begin(), tables.end(), [&](const Table &x) { return x.name == table; });
        if (t == tables.end()) {
            tables.push_back({table, {}, 0, -1});
            t = tables.end() - 1;
        }
        QStringList columns;
        bool plain = !partial;
        if (sqlite3_prepare_v2(first.db, "SELECT cid, name FROM pragma_index_info(?1) ORDER BY seqno", -1, &st, nullptr) != SQLITE_OK)
            return out;
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_int(st, 0) < 0 || sqlite3_column_type(st, 1) == SQLITE_NULL)
                plain = false;
            else
                columns << quotedName(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1))));
        }
        sqlite3_finalize(st);
        if (!plain || columns.isEmpty()) {
            if (!suspects.contains(table))
                suspects << table;
            continue;
        }
        t->indexes.push_back({name, columns.join(QLatin1String(", ")) + QStringLiteral(", rowid"), columns.front(), unique});
    }

    struct Work {
        size_t table;
        int index = -1;          // the index read, or -1 for a part of the table
        bool duplicates = false; // the search for two equal entries of a unique index
        qint64 lo = 0, hi = 0;
        qint64 size = 0;         // the rows it reads (for the order of the work)
        QByteArray sql;
    };
    std::vector<Work> work;
    constexpr qint64 rowsPerPart = 32768;
    const qint64 mostParts = std::max(4, 4 * threads);
    const auto partsOf = [&](qint64 rows) { return std::clamp<qint64>((rows + rowsPerPart - 1) / rowsPerPart, 1, mostParts); };
    // The entries must come from the index itself, not from the rows it points at.
    const auto covering = [&](const QByteArray &read) {
        sqlite3_stmt *st = nullptr;
        bool found = false;
        if (sqlite3_prepare_v2(first.db, ("EXPLAIN QUERY PLAN " + read).constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                found = found || QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3))).contains(QLatin1String("COVERING INDEX"));
        sqlite3_finalize(st);
        return found;
    };
    for (size_t i = 0; i < tables.size(); ++i) {
        Table &t = tables[i];
        if (t.indexes.empty())
            continue;
        const QString table = quotedName(t.name);
        const std::optional<std::vector<qint64>> range =
            numbersOf(first.db, QStringLiteral("SELECT min(rowid), max(rowid), count(*) > 0 FROM %1").arg(table).toUtf8(), 0, 0);
        if (!range || range->size() != 3) {
            suspects << t.name;
            t.indexes.clear();
            continue;
        }
        if ((*range)[2]) {
            t.lo = (*range)[0];
            t.hi = (*range)[1];
        }
        const qint64 rows = t.hi >= t.lo ? t.hi - t.lo + 1 : 0;
        bool compared = true;
        for (int k = 0; compared && k < int(t.indexes.size()); ++k) {
            const Index &x = t.indexes[size_t(k)];
            const QString select = QStringLiteral("SELECT count(*), orchardine_entries(%1) FROM %2 INDEXED BY %3")
                                       .arg(x.columns, table, quotedName(x.name));
            // A large index whose first column holds whole numbers is read in parts of them: the entries without
            // one first, then ranges of them, the last taking whatever sorts after numbers (texts, blobs).
            std::vector<std::pair<QByteArray, std::pair<qint64, qint64>>> reads;
            const qint64 parts = partsOf(rows);
            std::optional<std::vector<qint64>> bounds;
            if (parts > 1)
                bounds = numbersOf(first.db,
                                   QStringLiteral("SELECT min(%1), max(%1), typeof(min(%1)) = 'integer' AND typeof(max(%1)) = 'integer' "
                                                  "FROM %2 INDEXED BY %3 WHERE %1 IS NOT NULL")
                                       .arg(x.leading, table, quotedName(x.name))
                                       .toUtf8(),
                                   0, 0);
            if (bounds && bounds->size() == 3 && (*bounds)[2] && (*bounds)[1] - (*bounds)[0] >= parts) {
                const qint64 lo = (*bounds)[0], hi = (*bounds)[1], each = (hi - lo) / parts + 1;
                reads.push_back({(select + QStringLiteral(" WHERE %1 IS NULL").arg(x.leading)).toUtf8(), {0, 0}});
                for (qint64 p = 0; p < parts; ++p) {
                    const qint64 from = lo + p * each;
                    if (p == parts - 1)
                        reads.push_back({(select + QStringLiteral(" WHERE %1 >= ?1").arg(x.leading)).toUtf8(), {from, 0}});
                    else
                        reads.push_back({(select + QStringLiteral(" WHERE %1 >= ?1 AND %1 < ?2").arg(x.leading)).toUtf8(), {from, from + each}});
                }
            } else {
                reads.push_back({select.toUtf8(), {0, 0}});
            }
            for (const auto &r : reads)
                if (!covering(r.first))
                    compared = false;
            if (!compared)
                break;
            for (const auto &r : reads)
                work.push_back({i, k, false, r.second.first, r.second.second, std::max<qint64>(1, rows / qint64(reads.size())), r.first});
            if (x.unique) {
                QString keys = x.columns;
                keys.chop(int(QStringLiteral(", rowid").size()));
                QStringList notNull;
                for (const QString &c : keys.split(QStringLiteral(", ")))
                    notNull << c + QStringLiteral(" IS NOT NULL");
                work.push_back({i, k, true, 0, 0, rows,
                                QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 INDEXED BY %2 WHERE %3 GROUP BY %4 HAVING count(*) > 1)")
                                    .arg(table, quotedName(x.name), notNull.join(QStringLiteral(" AND ")), keys)
                                    .toUtf8()});
            }
        }
        if (!compared) {
            suspects << t.name;
            t.indexes.clear();
            std::erase_if(work, [i](const Work &w) { return w.table == i; });
            continue;
        }
        QStringList sums;
        for (const Index &x : t.indexes)
            sums << QStringLiteral("orchardine_entries(%1)").arg(x.columns);
        const QByteArray part =
            QStringLiteral("SELECT count(*), %1 FROM %2 NOT INDEXED WHERE rowid BETWEEN ?1 AND ?2").arg(sums.join(QStringLiteral(", ")), table).toUtf8();
        const qint64 parts = partsOf(rows);
        const qint64 each = rows > 0 ? (rows + parts - 1) / parts : 1;
        for (qint64 p = 0; p < parts; ++p) {
            const qint64 lo = p == 0 ? std::numeric_limits<qint64>::min() : t.lo + p * each;
            const qint64 hi = p == parts - 1 ? std::numeric_limits<qint64>::max() : t.lo + (p + 1) * each - 1;
            work.push_back({i, -1, false, lo, hi, std::min(rows, each), part});
        }
    }
    // The tables from the smallest up, so that each table's comparison ends as early as it can (what disagrees
    // is told soonest); within a table the longest work first. The largest table comes last, in parts of
    // about the same length, so the whole still takes about as long as its longest piece.
    std::vector<qint64> tableRows(tables.size(), 0);
    for (const Work &w : work)
        if (w.index < 0)
            tableRows[w.table] += w.size;
    std::stable_sort(work.begin(), work.end(), [&](const Work &a, const Work &b) {
        if (a.table != b.table && tableRows[a.table] != tableRows[b.table])
            return tableRows[a.table] < tableRows[b.table];
        if (a.table != b.table)
            return a.table < b.table;
        return a.size > b.size;
    });

    std::vector<std::optional<std::vector<qint64>>> results(work.size());
    // Whether the indexes of table `t` agree with it, once every piece of its work has been read: as many
    // entries in each index as rows in the table, the same entries, and no two equal entries in a unique one.
    const auto agrees = [&](size_t t) {
        const size_t n = tables[t].indexes.size();
        qint64 rows = 0;
        std::vector<quint64> table(n, 0);
        std::vector<std::pair<qint64, quint64>> index(n, {0, 0});   // entries, their sum
        for (size_t w = 0; w < work.size(); ++w) {
            if (work[w].table != t)
                continue;
            const std::optional<std::vector<qint64>> &r = results[w];
            if (!r || r->empty())
                return false;
            if (work[w].duplicates) {
                if ((*r)[0] != 0)
                    return false;
            } else if (work[w].index >= 0) {
                if (r->size() != 2)
                    return false;
                auto &x = index[size_t(work[w].index)];
                x.first += (*r)[0];
                x.second += quint64((*r)[1]);
            } else {
                if (r->size() != n + 1)
                    return false;
                rows += (*r)[0];
                for (size_t k = 0; k < n; ++k)
                    table[k] += quint64((*r)[k + 1]);
            }
        }
        for (size_t k = 0; k < n; ++k)
            if (index[k].first != rows || index[k].second != table[k])
                return false;
        return true;
    };
    std::vector<std::atomic<int>> unread(tables.size());
    for (const Work &w : work)
        ++unread[w.table];
    std::atomic<size_t> next{0};
    const auto run = [&](Connection *own) {
        addEntriesFunction(own->db);
        for (size_t i; (i = next.fetch_add(1)) < work.size() && !stop.load();) {
            results[i] = numbersOf(own->db, work[i].sql, work[i].lo, work[i].hi);
            // The last piece of a table read: a table whose indexes disagree is told at once.
            const size_t t = work[i].table;
            if (--unread[t] == 0 && onDisagree && !stop.load() && !agrees(t))
                onDisagree(tables[t].name);
        }
    };
    if (onThreads(first, std::min(threads, int(work.size())), open, run))
        return out;
    if (stop.load())
        return IndexComparison{};

    for (size_t i = 0; i < tables.size(); ++i)
        if (!tables[i].indexes.empty() && !agrees(i) && !suspects.contains(tables[i].name))
            suspects << tables[i].name;
    out.outcome = suspects.isEmpty() ? IndexComparison::Agree : IndexComparison::Disagree;
    return out;
}

} // namespace

std::optional<Finding> besideWork(const QString &file, const std::atomic<bool> &stop, BesideFigures *figures, int pagesPerStep,
                                  const std::function<void(const Finding &)> &onIndexDamage,
                                  const std::function<void()> &onLookupsSound, std::optional<quint32> quickCheckedAt)
{
    BesideFigures local;
    BesideFigures &fig = figures ? *figures : local;
    fig = BesideFigures{};
    if (QString header = headerProblem(file); !header.isEmpty())
        return Finding{header, false};
    // The system's temporary folder, as the environment names it when it is not there.
    const QString folder = QDir::toNativeSeparators(QDir::tempPath().isEmpty() ? qEnvironmentVariable("TMPDIR") : QDir::tempPath());
    const auto notRun = [&](const QString &why) { return Finding{{}, false, why}; };
    removeEarlierCopies(QDir::fromNativeSeparators(folder));
    // The copy's file and buffers are made before any lock is taken, so that no step waits for them.
    CopyFile copy;
    QString why;
    if (!copy.open(QDir::fromNativeSeparators(folder), checkThreads(), why))
        return notRun(QStringLiteral("its copy of the school could not be made in the temporary folder \"%1\" (%2)").arg(folder, why));
    Connection src;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return notRun(QStringLiteral("the school's file could not be read (%1)").arg(src.error()));
    // A lock that another program holds is waited for as the program's connections wait, but no longer once
    // the check is asked to stop (the school closing waits for nothing).
    const LockPatience patience{[&stop] { return stop.load(); }};
    waitForLocksInSteps(src.db, &patience);

    const qint64 started = nowUs();
    quint32 copiedAt = 0;
    const int rc = copyInSteps(src.db, copy, stop, fig, std::max(1, pagesPerStep), copiedAt);
    fig.copyMs = (nowUs() - started) / 1000;
    sqlite3_close_v2(src.db);
    src.db = nullptr;
    if (stop.load())
        return std::nullopt;
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return Finding{QStringLiteral("the database is damaged:\r") + QString::fromUtf8(sqlite3_errstr(rc)), false};
    if (rc == SQLITE_FULL)
        return notRun(QStringLiteral("there is no room for its copy of the school (%1 MB) in the temporary folder \"%2\"")
                          .arg((QFileInfo(file).size() + (1 << 20) - 1) >> 20)
                          .arg(folder));
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return notRun(QStringLiteral("another program kept the school's file busy for a minute"));
    if (rc == SQLITE_CANTOPEN)
        return notRun(QStringLiteral("the school's file is kept with a write-ahead log, which this program does not read beside its work"));
    if (rc != SQLITE_DONE)
        return notRun(QStringLiteral("its copy of the school could not be made in the temporary folder \"%1\" (%2)")
                          .arg(folder, QString::fromUtf8(sqlite3_errstr(rc))));

    // What the school's look-ups depend on comes first, with every thread of the machine to itself: every
    // index holding exactly its table's rows (the comparison), and every page and record whole (the quick
    // check of sign-in, when the copy is of the state it passed; else the quick part of the thorough check).
    // Both known: the look-ups are sound. The thorough check follows on fewer threads, the tables whose
    // indexes disagree first; the comparison would only slow it, and it the comparison.
    std::atomic<bool> indexesSound{false}, pagesWhole{false}, toldSound{false};
    const auto lookupsSound = [&] {
        if (indexesSound.load() && pagesWhole.load() && !toldSound.exchange(true)) {
            fig.lookupsSound = true;
            if (onLookupsSound)
                onLookupsSound();
        }
    };
    const auto pagesSound = [&] {
        pagesWhole.store(true);
        lookupsSound();
    };
    if (quickCheckedAt && copiedAt == *quickCheckedAt)
        pagesSound();
    // Damage in indexes is told once, by whichever finds it first: the thorough check of a table whose indexes
    // the comparison found disagreeing (made at once, on the thread that found it), or the thorough check.
    std::atomic<bool> toldIndexDamage{false};
    const std::function<void(const Finding &)> tellIndexDamage = [&](const Finding &index) {
        if (onIndexDamage && !toldIndexDamage.exchange(true))
            onIndexDamage(index);
    };
    const auto checkTableAtOnce = [&](const QString &table) {
        if (!onIndexDamage || toldIndexDamage.load())
            return;
        const std::atomic<bool> never{false};
        const std::atomic<bool> *stops[2] = {&stop, &never};
        Connection own;
        if (!openCopy(own, copy.path(), stops, Reads::Mapped))
            return;
        PagesCheck found;
        try {
            found = checkPages(own.db, tableCheckSql(table));
        } catch (const DbError &) {
            return;
        }
        // The table's own pages and records whole, and only entries of its indexes wrong: damage in indexes
        // alone, certain before the rest of the school is checked. Anything else is the verdict's to tell.
        if (!stop.load() && !found.findings.isEmpty() && std::all_of(found.findings.begin(), found.findings.end(), aboutIndexEntries))
            tellIndexDamage(Finding{findingsText(found.findings, false), true});
    };
    const qint64 indexesStarted = nowUs();
    const IndexComparison onCopy = compareIndexes(copy.path(), stop, machineThreads(), checkTableAtOnce);
    fig.indexesMs = (nowUs() - indexesStarted) / 1000;
    if (stop.load())
        return std::nullopt;
    indexesSound.store(onCopy.outcome == IndexComparison::Agree);
    lookupsSound();
    // The copy is private to the check's own connections, which hold nothing of the school's file; the
    // check ends early when asked to stop.
    const qint64 checkStarted = nowUs();
    std::optional<Finding> f;
    try {
        f = copyFinding(copy.path(), stop, tellIndexDamage, onCopy.suspects, pagesSound);
    } catch (const DbError &e) {
        return notRun(QStringLiteral("its copy of the school could not be read (%1)").arg(e.text()));
    }
    fig.checkMs = (nowUs() - checkStarted) / 1000;
    if (stop.load())
        return std::nullopt;
    return f;
}

void prepareEngine() { copyFiles(); }

std::optional<bool> indexesAgree(const QString &file, int threads)
{
    const std::atomic<bool> stop{false};
    const IndexComparison c = compareIndexes(file, stop, std::max(1, threads));
    if (c.outcome == IndexComparison::Unknown)
        return std::nullopt;
    return c.outcome == IndexComparison::Agree;
}

QString damagedText(const QString &file, const QString &found, const QString &outcome)
{
    return QStringLiteral("The school's database \"%1\" is damaged.\rThe check of the database found: %2.\r%3\r"
                          "Restore the school's last good backup with \"Restore My Data\" on the company list.")
        .arg(QDir::toNativeSeparators(file), found, outcome);
}

} // namespace DatabaseCheck
