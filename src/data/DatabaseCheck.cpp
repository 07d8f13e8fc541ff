#include "DatabaseCheck.h"
#include "Database.h"
#include "Schema.h"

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
#include <mutex>
#include <thread>
#include <vector>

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

quint32 bigEndian32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// The threads that share a large read of the copy, and the check of the copy.
int checkThreads() { return std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4); }

// The copy of the school's pages that the check reads: a file of its own in the system's temporary folder,
// which only the program's user may read and which goes with the object. The pages pass through the
// system's file cache and a small buffer for each thread of the copy; the check's connections read them
// from there. A copy held in the program's own memory would need fresh memory the size of the school,
// which the system gives page by page and which alone took seconds at 20,000 students.
class CopyFile {
public:
    // The file and the buffers, made (and the buffers touched) before any lock on the school is taken. The
    // buffers are small: fresh memory is slow to come by.
    bool open(int threads)
    {
        m_file.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("orchardine-check-XXXXXX")));
        if (!m_file.open())
            return false;
        buffers.assign(size_t(threads), std::vector<char>(size_t(256) << 10));
        olds = buffers;
        return true;
    }
    int fd() const { return int(m_file.handle()); }
    QString path() const { return m_file.fileName(); }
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
    QTemporaryFile m_file;
};

// Writes `len` bytes of `from` at `offset` of the file `fd`: SQLITE_OK, or the engine's code of the failure.
int writeAt(int fd, const char *from, qint64 len, qint64 offset)
{
    while (len > 0) {
        const ssize_t n = ::pwrite(fd, from, size_t(len), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && (errno == ENOSPC || errno == EDQUOT) ? SQLITE_FULL : SQLITE_IOERR_WRITE;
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
int copyInSteps(sqlite3 *src, CopyFile &to, const std::atomic<bool> &stop, BesideFigures &fig, qint64 pagesPerStep)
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
        if (at >= size)
            return SQLITE_DONE;
        // The lock is let go (EndRead): room for a save that waits for the file.
    }
    return SQLITE_INTERRUPT;
}

// A read-only connection of its own to the copy `file` (which nobody changes, so it is read without
// locks); the statements it runs end early once `stop` or `enough` is set.
bool openCopy(Connection &c, const QString &file, const std::atomic<bool> *stops[2])
{
    const QByteArray uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    if (sqlite3_open_v2(uri.constData(), &c.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK)
        return false;
    sqlite3_progress_handler(
        c.db, 1000,
        [](void *s) {
            const auto *const *flags = static_cast<const std::atomic<bool> *const *>(s);
            return flags[0]->load() || flags[1]->load() ? 1 : 0;
        },
        const_cast<const std::atomic<bool> **>(stops));
    return true;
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
                                   const std::function<void(const Finding &)> &onIndexDamage)
{
    std::atomic<bool> enough{false};
    const std::atomic<bool> *stops[2] = {&stop, &enough};
    Connection first;
    if (!openCopy(first, file, stops))
        return std::nullopt;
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
        quoted = t;
        quoted.replace(QLatin1Char('\''), QLatin1String("''"));
        sized.emplace_back(rows, QStringLiteral("PRAGMA integrity_check('%1')").arg(quoted).toUtf8());
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<QByteArray> parts{QByteArrayLiteral("PRAGMA quick_check(2147483647)")};
    for (auto &p : sized)
        parts.push_back(std::move(p.second));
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
        const bool quickClean = done[0].done && done[0].found.text.isEmpty();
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
            const std::lock_guard<std::mutex> lock(mutex);
            done[i] = {true, std::move(found)};
            decide();
        }
    };
    const int threads = int(std::min<size_t>(parts.size(), size_t(checkThreads())));
    // Every connection of the check is open before its threads start; the copy's name then goes from the
    // folder (the connections read it through their open handles, and the file goes with the last of them),
    // so that no copy of the school's data is left behind by a program killed while it checks.
    std::vector<Connection> theirs(size_t(threads - 1));
    for (Connection &c : theirs)
        if (!openCopy(c, file, stops))
            return std::nullopt;
    ::unlink(QFile::encodeName(file).constData());
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back(work, &theirs[size_t(i - 1)]);
    work(&first);
    for (std::thread &t : others)
        t.join();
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

std::optional<Finding> besideWork(const QString &file, const std::atomic<bool> &stop, BesideFigures *figures, int pagesPerStep,
                                  const std::function<void(const Finding &)> &onIndexDamage)
{
    BesideFigures local;
    BesideFigures &fig = figures ? *figures : local;
    fig = BesideFigures{};
    if (QString header = headerProblem(file); !header.isEmpty())
        return Finding{header, false};
    // The copy's file and buffers are made before any lock is taken, so that no step waits for them.
    CopyFile copy;
    if (!copy.open(checkThreads()))
        return std::nullopt;
    Connection src;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return std::nullopt;
    // A lock that another program holds is waited for in short steps, as the program's connections
    // wait, but no longer once the check is asked to stop (the school closing waits for nothing).
    sqlite3_busy_handler(
        src.db,
        [](void *s, int tries) {
            if (static_cast<const std::atomic<bool> *>(s)->load() || tries >= 2500)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return 1;
        },
        const_cast<std::atomic<bool> *>(&stop));

    const qint64 started = nowUs();
    const int rc = copyInSteps(src.db, copy, stop, fig, std::max(1, pagesPerStep));
    fig.copyMs = (nowUs() - started) / 1000;
    sqlite3_close_v2(src.db);
    src.db = nullptr;
    if (stop.load())
        return std::nullopt;
    if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
        return Finding{QStringLiteral("the database is damaged:\r") + QString::fromUtf8(sqlite3_errstr(rc)), false};
    if (rc != SQLITE_DONE)
        return std::nullopt;

    // The copy is private to the check's own connections, which hold nothing of the school's file; the
    // check ends early when asked to stop.
    const qint64 checkStarted = nowUs();
    std::optional<Finding> f;
    try {
        f = copyFinding(copy.path(), stop, onIndexDamage);
    } catch (const DbError &) {
        return std::nullopt;
    }
    fig.checkMs = (nowUs() - checkStarted) / 1000;
    if (stop.load())
        return std::nullopt;
    return f;
}

QString damagedText(const QString &file, const QString &found, const QString &outcome)
{
    return QStringLiteral("The school's database \"%1\" is damaged.\rThe check of the database found: %2.\r%3\r"
                          "Restore the school's last good backup with \"Restore My Data\" on the company list.")
        .arg(QDir::toNativeSeparators(file), found, outcome);
}

} // namespace DatabaseCheck
