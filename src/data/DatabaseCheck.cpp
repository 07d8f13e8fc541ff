/*
 * Tells whether an SQLite file is sound and is a company database with the expected tables and
 * columns, and puts what is wrong into words; an empty text means that nothing was found. The
 * pages are checked first, then the schema, then whether the Company table holds a row. Checks by
 * file path look at the header, open a read-only connection of their own and hand it to the same
 * checks that run on a connection already open. A failure that says nothing about the content,
 * such as a busy database, is raised as DbError instead of being returned as a finding.
 */
#include "DatabaseCheck.h"
#include "Database.h"
#include "DatabaseCheckParts.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace DatabaseCheck {

// Gives the rows read so far even when the reading fails, so callers must look at `error` before
// they use them. `error` is written only on failure: pass it in empty.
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
    // The loop ends on anything that is not a row, and only SQLITE_DONE means that the result was
    // read whole.
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rows;
}

namespace {
// Another program that keeps the database busy for the whole wait says nothing about its state, nor does a
// failure of the system to give its pages (their file could not be read): DbError with the engine's number.
void raiseWhenBusy(sqlite3 *db, const QString &error)
{
    // Reads the state left by the last call on `db`, so it must run before anything else is done
    // on that connection. It returns normally on other errors, which the caller then words itself.
    // The primary code picks the case, while the DbError carries the extended one, which tells
    // more closely what failed.
    const int rc = sqlite3_errcode(db);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_IOERR || rc == SQLITE_CANTOPEN || rc == SQLITE_PERM)
        throw DbError(sqlite3_extended_errcode(db), error);
}
} // namespace

// With `complete` false the count is told as a lower bound ("and more"), for a check that stopped
// before its end.
QString findingsText(const QStringList &findings, bool complete)
{
    QString text = QStringLiteral("the database is damaged:\r") + findings.mid(0, MaxFindingsShown).join(QLatin1Char('\r'));
    if (findings.size() > MaxFindingsShown)
        text += complete ? QStringLiteral("\r(%1 findings in all, the first %2 shown)").arg(findings.size()).arg(MaxFindingsShown)
                         : QStringLiteral("\r(%1 findings and more, the first %2 shown)").arg(findings.size()).arg(MaxFindingsShown);
    return text;
}

// Three kinds of result: no text for sound pages, a text with its findings listed, and a text with
// an empty list when the check itself failed or gave no answer. findingOf relies on the last kind
// to tell "nothing but index findings" from "no findings to go by".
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
    // Sound pages give exactly one row, "ok".
    if (rows == QStringList{QStringLiteral("ok")})
        return {};
    // A row may hold several findings, one a line, after a line that names the database.
    PagesCheck c;
    for (const QString &row : rows)
        for (const QString &line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("*** in database ")))
                c.findings << line.trimmed();
    // No rows, or only lines naming the database, is not the "ok" of sound pages, so it must not
    // pass as an empty text.
    if (c.findings.isEmpty())
        return {QStringLiteral("the database is damaged (the check of its pages gave no answer)"), {}};
    c.text = findingsText(c.findings);
    return c;
}

// The engine's check of the kind `depth` on `db`.
static PagesCheck checkPages(sqlite3 *db, Depth depth)
{
    // Every finding is asked for, so that the text can tell how many there were.
    return checkPages(db, depth == Depth::Thorough ? QByteArrayLiteral("PRAGMA integrity_check(2147483647)")
                                                   : QByteArrayLiteral("PRAGMA quick_check(2147483647)"));
}

// The pattern is anchored at both ends, so the whole finding has to be of this form: "row 12
// missing from index IX_A" matches, the same words with more text after them do not. An index name
// with a space in it does not match either; findingOf then lets the quick check decide.
bool aboutIndexEntries(const QString &finding)
{
    static const QRegularExpression index(QStringLiteral(
        "^(row \\d+ missing from index \\S+|wrong # of entries in index \\S+|non-unique entry in index \\S+)$"));
    return index.match(finding).hasMatch();
}

QString pagesProblem(sqlite3 *db, Depth depth)
{
    return checkPages(db, depth).text;
}

// Returns the first difference only. Each expected column must exist with the declared type and
// collation; columns beyond those of the schema are not looked for.
QString columnsProblem(sqlite3 *db)
{
    for (const Schema::Table &t : Schema::companyTables()) {
        const QByteArray table = t.name.toUtf8();
        for (const Schema::Column &c : t.columns) {
            const char *type = nullptr, *collation = nullptr;
            int notNull = 0, primaryKey = 0, autoIncrement = 0;
            // The engine owns the texts behind `type` and `collation`, and they hold only until
            // the next call on it, so they are copied into strings below before anything else is
            // asked.
            const int rc = sqlite3_table_column_metadata(db, "main", table.constData(), c.name.toUtf8().constData(), &type,
                                                         &collation, &notNull, &primaryKey, &autoIncrement);
            // Busy and damaged databases are sorted out before the test for a missing column, so
            // that neither is told as a file of the wrong kind.
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
                throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
            if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
                return QStringLiteral("the database is damaged:\r") + QString::fromUtf8(sqlite3_errmsg(db));
            if (rc != SQLITE_OK)
                return QStringLiteral("it is not a company database (the column %1 of the table %2 is missing)").arg(c.name, t.name);
            // The type as the schema declares it: "TEXT COLLATE NOCASE" is the type TEXT compared
            // without regard to case.
            const QString want = Schema::sqlType(c.kind);
            // For "TEXT COLLATE NOCASE" the wanted type is TEXT and the wanted collation NOCASE. A
            // column declared plain "text" agrees in type but has the collation BINARY, so it is
            // told as "declared TEXT, not TEXT COLLATE NOCASE".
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

// The schema is read only once the pages are found sound: on damaged pages its answer could be an
// effect of the damage.
QString problemOf(sqlite3 *db, Depth depth, Holds holds)
{
    if (QString pages = pagesProblem(db, depth); !pages.isEmpty())
        return pages;
    return schemaProblem(db, holds);
}

// Beyond the text, works out whether the damage lies in the indexes alone, so that rebuilding them
// from the tables would mend it. That takes a sound schema, findings that concern index entries
// only or a quick check that finds nothing, and no repeated records under a unique index.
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
    return f.indexesOnly ? withDuplicates(f, duplicatesProblem(db)) : f;
}

namespace {
// A quote inside the name is doubled, as SQL asks: a"b becomes "a""b".
QString quoted(QString name)
{
    name.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The text of the values `st` holds in its first `n` columns, each quoted ("admin"), Null as NULL.
QString valuesText(sqlite3_stmt *st, int n)
{
    QStringList values;
    for (int i = 0; i < n; ++i)
        values << (sqlite3_column_type(st, i) == SQLITE_NULL
                       ? QStringLiteral("NULL")
                       : QLatin1Char('"') + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i))) + QLatin1Char('"'));
    return values.join(QStringLiteral(", "));
}
} // namespace

// Looks for records that repeat a key which a unique index allows once, and tells the first such
// group. The indexes are listed in full first, then each one's columns are read and its table is
// grouped by them.
QString duplicatesProblem(sqlite3 *db)
{
    struct Unique {
        QString table, index;
    };
    std::vector<Unique> uniques;
    sqlite3_stmt *st = nullptr;
    // The message is copied before the statement is finalized, and the statement is finalized
    // before raiseWhenBusy may throw, so that it is not left open on the connection.
    const auto fail = [db, &st] {
        const QString error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        st = nullptr;
        raiseWhenBusy(db, error);
    };
    // The list includes the indexes the engine makes itself for UNIQUE and PRIMARY KEY
    // constraints. Partial indexes are left out: they cover only some rows, and the others may
    // repeat.
    if (sqlite3_prepare_v2(db,
                           "SELECT m.name, l.name FROM sqlite_master m, pragma_index_list(m.name) l "
                           "WHERE m.type = 'table' AND l.\"unique\" AND NOT l.partial ORDER BY m.name, l.name",
                           -1, &st, nullptr) != SQLITE_OK) {
        fail();
        return {};
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        uniques.push_back({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))),
                           QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)))});
    // The loop above stops alike at the end and at an error; finalizing returns the error of the
    // last step and so tells the two apart. The statement is gone by then, hence `st` is cleared
    // before fail() would finalize it again.
    if (sqlite3_finalize(st) != SQLITE_OK) {
        st = nullptr;
        fail();
        return {};
    }
    st = nullptr;
    for (const Unique &u : uniques) {
        // The index's columns as the schema names them, each compared as the index compares it.
        QStringList columns, names, keys, notNull;
        bool plain = true;
        const QByteArray index = u.index.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT cid, name, coll FROM pragma_index_xinfo(?1) WHERE key ORDER BY seqno", -1, &st, nullptr) != SQLITE_OK) {
            fail();
            return {};
        }
        sqlite3_bind_text(st, 1, index.constData(), int(index.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            // A key part that is an expression or the rowid has no column name to group by, so the
            // whole index is passed over.
            if (sqlite3_column_int(st, 0) < 0 || sqlite3_column_type(st, 1) == SQLITE_NULL) {
                plain = false;
                continue;
            }
            const QString name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            const QString coll = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 2)));
            names << name;
            columns << quoted(name);
            // Under NOCASE "Admin" and "admin" are one key, under BINARY two; grouping with
            // another collation than the index's would miss repeats or make them up.
            keys << quoted(name) + QStringLiteral(" COLLATE ") + quoted(coll.isEmpty() ? QStringLiteral("BINARY") : coll);
            // A unique index takes Nulls as different from one another, so a row with a Null in
            // any key column never clashes.
            notNull << quoted(name) + QStringLiteral(" IS NOT NULL");
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (!plain || columns.isEmpty())
            continue;
        // Read from the table itself: the index is what may be wrong.
        const QByteArray sql = QStringLiteral("SELECT %1, count(*) FROM %2 NOT INDEXED WHERE %3 GROUP BY %4 HAVING count(*) > 1 LIMIT 1")
                                   .arg(columns.join(QStringLiteral(", ")), quoted(u.table), notNull.join(QStringLiteral(" AND ")),
                                        keys.join(QStringLiteral(", ")))
                                   .toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            fail();
            return {};
        }
        QString found;
        // One step is enough because of LIMIT 1. The count stands after the key columns: with two
        // of them the values are in columns 0 and 1 and the count in column 2.
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            found = QStringLiteral("the table %1 holds %2 rows with the same %3 (%4), which its unique index %5 allows only once: "
                                   "rebuilding the indexes cannot mend that, since the records themselves repeat")
                        .arg(u.table)
                        .arg(sqlite3_column_int64(st, int(columns.size())))
                        .arg(names.join(QStringLiteral(", ")), valuesText(st, int(columns.size())), u.index);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            fail();
            return {};
        }
        sqlite3_finalize(st);
        st = nullptr;
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// Repeated records turn index damage into damage that a rebuild cannot mend, since building the
// unique index would fail on them. A finding not of the indexes alone passes through unchanged.
Finding withDuplicates(Finding f, const QString &duplicates)
{
    if (f.indexesOnly && !duplicates.isEmpty()) {
        f.found += QLatin1Char('\r') + duplicates;
        f.indexesOnly = false;
    }
    return f;
}

// Goes from the coarse to the fine and stops at the first problem: tables, columns, then the
// school's own row. The count on Company may be asked because the table is known to exist by then.
QString schemaProblem(sqlite3 *db, Holds holds)
{
    QString error;
    QStringList tables = firstColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table'", error);
    if (!error.isEmpty()) {
        raiseWhenBusy(db, error);
        return error;
    }
    // SQLite ignores the case of table names, so both sides are compared in lower case.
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

// Whether the file can be read is settled first, by a DbError, so that a file the system withholds
// is not told as empty or as no database. The empty file needs its own test because the engine
// opens one of 0 bytes as a valid database without tables.
QString headerProblem(const QString &file)
{
    if (const std::optional<Unreadable> u = unreadable(file))
        raiseUnreadable(file, *u);
    const QFileInfo fi(file);
    if (fi.size() == 0)
        return QStringLiteral("the file is empty (0 bytes)");
    QFile f(file);
    // The signature is 16 bytes long, its closing zero byte included. A shorter file gives fewer
    // bytes and so differs as well.
    if (!f.open(QIODevice::ReadOnly) || f.read(16) != QByteArrayLiteral("SQLite format 3\0"))
        return QStringLiteral("it is not a database");
    return {};
}

// A finding may come from pages the system did not give rather than from damage. The file is
// examined for that only when something was found, which spares sound files the extra reading.
void raiseWhenUnreadable(const QString &file, const QString &found)
{
    if (found.isEmpty())
        return;
    if (const std::optional<Unreadable> u = unreadableToItsEnd(file))
        raiseUnreadable(file, *u);
}

// Returns when the file is not the cause, leaving the caller to tell `failure` itself.
void raiseWhenUnreadable(const QString &file, const DbError &failure)
{
    if (const std::optional<Unreadable> u = unreadableOnFailure(file, int(failure.number())))
        raiseUnreadable(file, *u);
}

namespace {

// `check` run on a read-only connection of its own to `file`, after headerProblem; a file that cannot
// be opened is found as what the engine says of it.
Finding onOwnConnection(const QString &file, const std::function<Finding(sqlite3 *)> &check)
{
    if (QString header = headerProblem(file); !header.isEmpty())
        return {header, false};
    Connection c;
    // Opened read-only, so a missing file is not created. A failed open may still leave a handle,
    // which carries the error text and is closed by the destructor of `c`.
    if (const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK) {
        raiseWhenUnreadable(file, DbError(rc, c.error()));
        return {c.error(), false};
    }
    // Another copy of the program saving meanwhile holds the file for a moment at most.
    waitForLocksInSteps(c.db);
    keepFewPages(c.db);
    Finding f;
    try {
        // An error of the check is replaced by the file's own trouble when there is one; otherwise
        // the bare "throw" passes the same exception on with its type kept.
        f = check(c.db);
    } catch (const DbError &e) {
        raiseWhenUnreadable(file, e);
        throw;
    }
    raiseWhenUnreadable(file, f.found);
    return f;
}

} // namespace

// Only the text is wanted here, so the second member of Finding is a filler that nobody reads.
QString fileProblem(const QString &file, Depth depth, Holds holds)
{
    return onOwnConnection(file, [&](sqlite3 *db) { return Finding{problemOf(db, depth, holds), false}; }).found;
}

// The bytes are widened before they are shifted, so a first byte of 0x80 or more does not run into
// the sign of an int. The bytes 0, 0, 1, 2 give 258.
quint32 bigEndian32(const unsigned char *p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

namespace {
// The change counter of the database open on `db`, read under the read lock of a transaction begun on it.
std::optional<quint32> changeCounterOf(sqlite3 *db)
{
    // Reads through the engine's own file handle: on POSIX systems, opening and closing the file a
    // second time within the process would drop the locks the engine holds on it. The counter is
    // the four bytes at offset 24 of the header, hence a read of 28 bytes; a shorter file gives no
    // value.
    sqlite3_file *fh = nullptr;
    unsigned char head[28];
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &fh) != SQLITE_OK || !fh || !fh->pMethods
        || fh->pMethods->xRead(fh, head, sizeof head, 0) != SQLITE_OK)
        return std::nullopt;
    return bigEndian32(head + 24);
}
} // namespace

// Call it with no transaction open on `db`, since it begins and ends its own. BEGIN alone takes no
// lock; the SELECT after it does. `changeCounter` stays empty when the transaction or the reading
// of the counter fails, and the check is made all the same.
QString quickProblemOf(sqlite3 *db, std::optional<quint32> &changeCounter, Holds holds)
{
    changeCounter.reset();
    // One read transaction: the counter read is that of the pages checked.
    if (sqlite3_exec(db, "BEGIN; SELECT COUNT(*) FROM sqlite_master;", nullptr, nullptr, nullptr) == SQLITE_OK)
        changeCounter = changeCounterOf(db);
    QString found;
    try {
        found = problemOf(db, Depth::Quick, holds);
    } catch (...) {
        // The transaction must end on this way out too, or the connection would keep its read lock
        // and hold up writers.
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        throw;
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return found;
}

Finding fileFinding(const QString &file, Holds holds)
{
    return onOwnConnection(file, [&](sqlite3 *db) { return findingOf(db, holds); });
}

void keepFewPages(sqlite3 *db)
{
    // A negative cache size is an amount of memory in KiB, a positive one a number of pages. It
    // holds for this connection only and is not stored in the file.
    const QByteArray pragma = "PRAGMA cache_size=-" + QByteArray::number(KeptPagesKB);
    sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
}

// Closing a null handle does nothing, so a Connection that was never opened is fine.
Connection::~Connection() { sqlite3_close_v2(db); }

// A null handle after an open means that the engine had no memory even for the connection, so
// there is nothing to ask for a message.
QString Connection::error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

// `found` goes into the middle of a sentence, so it should come without a full stop. An empty
// `outcome` leaves no blank line. All three texts are put in by one arg() call, so a "%2" in the
// file's path stays as it is.
QString damagedText(const QString &file, const QString &found, const QString &outcome)
{
    return QStringLiteral("The school's database \"%1\" is damaged.\rThe check of the database found: %2.\r%3"
                          "Restore the school's last good backup with \"Restore My Data\" on the company list.")
        .arg(QDir::toNativeSeparators(file), found, outcome.isEmpty() ? QString() : outcome + QLatin1Char('\r'));
}

} // namespace DatabaseCheck
