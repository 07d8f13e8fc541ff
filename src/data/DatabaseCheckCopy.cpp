// The check beside the clerk's work: its private copy of the school's pages, and the check of that copy.
#include "DatabaseCheck.h"
#include "Database.h"
#include "DatabaseCheckParts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace DatabaseCheck {

namespace {

qint64 nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

namespace {

std::function<void(const QString &)> g_stageHook;   // tests: see setStageHook

// The threads of the machine this program may run on (all of them, unless it was kept to fewer).
int machineThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// The threads of the thorough check of the copy, which no save waits for: half the cores the program may run
// on (the rest are the window's and the other programs'), two at least and four at most.
int checkThreads() { return std::clamp(machineThreads() / 2, 2, 4); }

// The threads of what saves wait for, the copy and the comparison of the indexes: two for each core, since the
// system shares a busy machine's cores among the threads that ask for them; on a quiet machine the second
// thread of a core changes little.
int waitedForThreads() { return 2 * machineThreads(); }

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
    // Parts of a megabyte at least: a step of the copy (a few megabytes) is shared too, so that on a machine
    // other programs keep busy the copy keeps a fair part of its cores.
    constexpr qint64 partMin = qint64(1) << 20;
    const int parts = int(std::clamp<qint64>(len / partMin, 1, qint64(to.buffers.size())));
    const qint64 each = (len + parts - 1) / parts;
    std::atomic<int> failed{SQLITE_OK};
    const std::function<void(int)> copy = [&](int i) {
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
    fanOut("copy", parts, copy, [&failed] {
        int ok = SQLITE_OK;
        failed.compare_exchange_strong(ok, SQLITE_ABORT);
    });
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
        // (The engine's extended code, taken before the read ends: a lock the system refused is no failed read.)
        if (rc != SQLITE_OK)
            return sqlite3_extended_errcode(src);
        unsigned char head[100];
        if ((rc = fh->pMethods->xRead(fh, head, sizeof head, 0)) != SQLITE_OK)
            return rc;
        // A database kept with a write-ahead log does not hold its last saves in the file itself.
        if (head[18] != 1 || head[19] != 1)
            return SQLITE_CANTOPEN;
        const qint64 pageSize = head[16] == 0 && head[17] == 1 ? 65536 : qint64(head[16]) << 8 | head[17];
        QString error;
        const qint64 size = pageSize * firstColumn(src, "PRAGMA page_count", error).value(0).toLongLong();
        if (!error.isEmpty())
            return sqlite3_extended_errcode(src);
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
            return rc;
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

} // namespace

bool openCopy(Connection &c, const QString &file, const std::atomic<bool> *stops[2])
{
    const QByteArray uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, copyFiles()->zName) != SQLITE_OK)
        return false;
    keepFewPages(c.db);
    // Not mapped: every page a connection touched would stay counted in the program's memory for as long as
    // it is open, once for each connection (the whole school several times over by the end of the check). A
    // call for each page costs the thorough check about a tenth more time.
    sqlite3_progress_handler(
        c.db, 1000,
        [](void *s) {
            const auto *const *flags = static_cast<const std::atomic<bool> *const *>(s);
            return flags[0]->load() || flags[1]->load() ? 1 : 0;
        },
        const_cast<const std::atomic<bool> **>(stops));
    return true;
}

namespace {

// The damage the check has found so far, kept apart from the work that goes on: should that work fail afterwards
// (a thread of it out of memory, or what the caller does with damage told throwing), the damage found is the
// check's verdict, never a check that could not be made. Damage of pages, records or tables outweighs damage in
// indexes alone.
class DamageFound {
public:
    // On the thread that found `f`: noted, then told to the stage hook ("damage").
    void note(const Finding &f)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_first || (m_first->indexesOnly && !f.indexesOnly))
                m_first = f;
        }
        atStage("damage");
    }
    std::optional<Finding> first() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_first;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<Finding> m_first;
};

// The engine's thorough check of the table `table` and its indexes.
QByteArray tableCheckSql(QString table)
{
    table.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("PRAGMA integrity_check('%1')").arg(table).toUtf8();
}

} // namespace

void fanOut(const char *stage, int count, const std::function<void(int)> &work, const std::function<void()> &onFault)
{
    std::mutex faultLock;
    std::exception_ptr fault;   // under faultLock
    const auto failed = [&](std::exception_ptr e) {
        {
            const std::lock_guard<std::mutex> hold(faultLock);
            if (!fault)
                fault = std::move(e);
        }
        if (onFault)
            onFault();
    };
    const auto guarded = [&](int i) {
        try {
            if (i > 0)
                atStage(stage);
            work(i);
        } catch (...) {
            failed(std::current_exception());
        }
    };
    std::vector<std::thread> others;
    try {
        others.reserve(size_t(std::max(0, count - 1)));
        for (int i = 1; i < count; ++i)
            others.emplace_back(guarded, i);
    } catch (...) {
        // No thread more (the system gave none, or no memory for one): the threads begun end, the part left
        // undone fails the whole.
        failed(std::current_exception());
    }
    guarded(0);
    for (std::thread &t : others)
        t.join();
    if (fault)
        std::rethrow_exception(fault);
}

std::optional<QString> onThreads(const char *stage, Connection &first, int count, const std::function<bool(Connection &)> &open,
                                 const std::function<void(Connection *)> &work, std::atomic<bool> &enough)
{
    std::vector<Connection> theirs(size_t(std::max(0, count - 1)));
    for (Connection &c : theirs)
        if (!open(c))
            return c.error();
    fanOut(stage, std::max(1, count), [&](int i) { work(i == 0 ? &first : &theirs[size_t(i - 1)]); }, [&enough] { enough.store(true); });
    return std::nullopt;
}

namespace {

// The thorough check (findingOf) of the copy `file` of a database, its parts at once on threads of their
// own, each on a connection of its own to the copy: the quick check of every page and record, and the
// check of each table with its indexes. Together they are the engine's integrity check. The quick check
// and the largest tables (those the clerk's work looks things up in) go first: the whole check takes as
// long as its longest part. Damage comes to a verdict as soon as it is known (the parts left are
// stopped): damage of pages or records at once; damage of indexes alone once the quick check found
// nothing else. Damage in the indexes of a table is told to `onIndexDamage` (on the thread that found
// it) as soon as that table's check found it, and damage that makes the verdict to `onDamage` (on the thread
// that found it) as soon as it is known. No verdict when `stop` was set meanwhile or the copy could not be read.
std::optional<Finding> copyFinding(const QString &file, const std::atomic<bool> &stop,
                                   const std::function<void(const Finding &)> &onIndexDamage, const QStringList &suspects,
                                   const std::function<void()> &onPagesSound, const std::function<void(const Finding &)> &onDamage)
{
    std::atomic<bool> enough{false};
    const std::atomic<bool> *stops[2] = {&stop, &enough};
    Connection first;
    if (!openCopy(first, file, stops))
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
        onDamage(*early);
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
    if (const std::optional<QString> unread = onThreads("check", first, threads, [&](Connection &c) { return openCopy(c, file, stops); }, work, enough))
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

// besideWork, the damage it finds noted in `damage` as soon as it is known.
std::optional<Finding> checkBeside(const QString &file, const std::atomic<bool> &stop, BesideFigures *figures, int pagesPerStep,
                                   const std::function<void(const Finding &)> &onIndexDamage,
                                   const std::function<void()> &onLookupsSound, std::optional<quint32> quickCheckedAt,
                                   DamageFound &damage)
{
    BesideFigures local;
    BesideFigures &fig = figures ? *figures : local;
    fig = BesideFigures{};
    // A file that cannot be read is no damage: nothing is known of what it holds.
    const auto unreadableFinding = [&file](const Unreadable &u) {
        return Finding{{}, false, QStringLiteral("the school's file could not be read: %1").arg(u.why), u};
    };
    if (std::optional<Unreadable> u = unreadable(file))
        return unreadableFinding(*u);
    if (QString header = headerProblem(file); !header.isEmpty())
        return Finding{header, false};
    atStage("work");
    // The system's temporary folder, as the environment names it when it is not there.
    const QString folder = QDir::toNativeSeparators(QDir::tempPath().isEmpty() ? qEnvironmentVariable("TMPDIR") : QDir::tempPath());
    const auto notRun = [&](const QString &why) { return Finding{{}, false, why}; };
    removeEarlierCopies(QDir::fromNativeSeparators(folder));
    // The copy's file and buffers are made before any lock is taken, so that no step waits for them.
    CopyFile copy;
    QString why;
    // Eight buffers at most: a step of the copy is shared in parts of a megabyte or more.
    if (!copy.open(QDir::fromNativeSeparators(folder), std::min(waitedForThreads(), 8), why))
        return notRun(QStringLiteral("its copy of the school could not be made in the temporary folder \"%1\" (%2)").arg(folder, why));
    Connection src;
    if (const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr);
        opened != SQLITE_OK) {
        const EngineFailure f = engineFailure(src.db, opened);
        if (std::optional<Unreadable> u = unreadableOnFailure(file, f.code, f.systemError))
            return unreadableFinding(*u);
        return notRun(QStringLiteral("the school's file could not be read (%1)").arg(src.error()));
    }
    // A lock that another program holds is waited for as the program's connections wait, but no longer once
    // the check is asked to stop (the school closing waits for nothing).
    const LockPatience patience{[&stop] { return stop.load(); }};
    waitForLocksInSteps(src.db, &patience);

    const qint64 started = nowUs();
    quint32 copiedAt = 0;
    const int rc = copyInSteps(src.db, copy, stop, fig, std::max(1, pagesPerStep), copiedAt);
    fig.copyMs = (nowUs() - started) / 1000;
    // The system's error of a failed call on the school's file, as the engine kept it.
    const int systemError = (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN ? sqlite3_system_errno(src.db) : 0;
    sqlite3_close_v2(src.db);
    src.db = nullptr;
    if (stop.load())
        return std::nullopt;
    // What the system did not give of the school's file says nothing of what it holds: the file read to its end
    // tells whether it is damage (a file shorter than it says it is) or the file could not be read.
    // (A failure to write the copy is the temporary folder's, told below.)
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || rc == SQLITE_IOERR || rc == SQLITE_IOERR_READ || rc == SQLITE_IOERR_SHORT_READ
        || rc == SQLITE_IOERR_FSTAT || rc == SQLITE_PERM) {
        if (std::optional<Unreadable> u = unreadableOnFailure(file, rc, systemError))
            return unreadableFinding(*u);
        if (rc == SQLITE_IOERR_SHORT_READ)
            return Finding{QStringLiteral("the database is damaged:\rthe file ends before its last page"), false};
    }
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
    // A call on the school's file that is no read (its lock, say) the system refused: no word of the file's state, nor
    // of the temporary folder. (A failed write is the copy's, told below.)
    if ((rc & 0xff) == SQLITE_IOERR && rc != SQLITE_IOERR_WRITE && rc != SQLITE_IOERR_FSYNC && rc != SQLITE_IOERR_TRUNCATE) {
        const bool lock = rc == SQLITE_IOERR_LOCK || rc == SQLITE_IOERR_RDLOCK || rc == SQLITE_IOERR_UNLOCK
                          || rc == SQLITE_IOERR_CHECKRESERVEDLOCK || rc == SQLITE_IOERR_SHMLOCK;
        const QString words = systemError != 0 ? QString::fromLocal8Bit(std::strerror(systemError)) : QString::fromUtf8(sqlite3_errstr(rc));
        return notRun(lock ? QStringLiteral("the system would not lock the school's file for the check (%1)").arg(words)
                           : QStringLiteral("the system failed the check's use of the school's file (%1)").arg(words));
    }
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
    // Rows that a unique index forbids are more than damage in indexes: they are looked for on the copy (once)
    // before damage in indexes is told, and make it damage that the verdict tells.
    std::once_flag duplicatesSought;
    QString duplicates;
    const auto unlessDuplicates = [&](Finding f) {
        if (!f.indexesOnly)
            return f;
        std::call_once(duplicatesSought, [&] {
            const std::atomic<bool> never{false};
            const std::atomic<bool> *stops[2] = {&stop, &never};
            Connection own;
            if (openCopy(own, copy.path(), stops)) {
                try {
                    duplicates = duplicatesProblem(own.db);
                } catch (const DbError &) {
                }
            }
        });
        return withDuplicates(f, duplicates);
    };
    std::atomic<bool> toldIndexDamage{false};
    const std::function<void(const Finding &)> tellIndexDamage = [&](const Finding &index) {
        if (toldIndexDamage.load())
            return;
        const Finding found = unlessDuplicates(index);
        damage.note(found);
        if (onIndexDamage && found.indexesOnly && !toldIndexDamage.exchange(true))
            onIndexDamage(index);
    };
    const auto checkTableAtOnce = [&](const QString &table) {
        if (!onIndexDamage || toldIndexDamage.load())
            return;
        const std::atomic<bool> never{false};
        const std::atomic<bool> *stops[2] = {&stop, &never};
        Connection own;
        if (!openCopy(own, copy.path(), stops))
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
    const IndexComparison onCopy = compareIndexes(copy.path(), stop, waitedForThreads(), checkTableAtOnce);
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
        f = copyFinding(copy.path(), stop, tellIndexDamage, onCopy.suspects, pagesSound,
                        [&](const Finding &early) { damage.note(unlessDuplicates(early)); });
    } catch (const DbError &e) {
        return notRun(QStringLiteral("its copy of the school could not be read (%1)").arg(e.text()));
    }
    fig.checkMs = (nowUs() - checkStarted) / 1000;
    if (stop.load())
        return std::nullopt;
    if (f && f->notRun.isEmpty())
        f = unlessDuplicates(*f);
    if (stop.load())
        return std::nullopt;
    return f;
}

} // namespace

std::optional<Finding> besideWork(const QString &file, const std::atomic<bool> &stop, BesideFigures *figures, int pagesPerStep,
                                  const std::function<void(const Finding &)> &onIndexDamage,
                                  const std::function<void()> &onLookupsSound, std::optional<quint32> quickCheckedAt)
{
    // Damage found stays found: a check that fails on its way after it found damage (there, or on a thread it
    // shares its work with, or in what `onIndexDamage` does) comes to that damage as its verdict. Only a check
    // that found nothing fails, or could not be made.
    DamageFound damage;
    std::optional<Finding> f;
    try {
        f = checkBeside(file, stop, figures, pagesPerStep, onIndexDamage, onLookupsSound, quickCheckedAt, damage);
    } catch (...) {
        if (std::optional<Finding> found = damage.first(); found && !stop.load())
            return found;
        throw;
    }
    if (f && !f->notRun.isEmpty())
        if (std::optional<Finding> found = damage.first())
            return found;
    return f;
}

void prepareEngine() { copyFiles(); }

void setStageHook(std::function<void(const QString &stage)> hook) { g_stageHook = std::move(hook); }

void atStage(const char *stage)
{
    if (g_stageHook)
        g_stageHook(QString::fromLatin1(stage));
}

} // namespace DatabaseCheck
