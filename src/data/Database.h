#pragma once
// The database layer: one small class per connection role over QSqlDatabase (SQLite).
//
// Every value reaches SQL as a bound parameter. Failures raise DbError, which carries the
// engine's own error number and text for the standard error box.
#include "LockWait.h"
#include "WriteGate.h"
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <memory>
#include <optional>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    DbError(qint64 number, const QString &text);
    qint64 number() const { return m_number; }
    const QString &text() const { return m_text; }
    // The engine's error of a failed statement or open.
    static DbError fromSql(const QSqlError &e);
    // A failure that `text` tells whole in the program's own words: what happened, the folder, what to do (no
    // room left in a folder, a file grown to the largest size the system lets the program write). No fault of
    // the program: it is told as a notice, without the engine's number.
    static DbError toldWhole(qint64 number, const QString &text);
    bool isToldWhole() const { return m_toldWhole; }

    // A failure of a school's database that only the file read to its end tells apart: damage, or pages the system
    // did not give (DatabaseCheck::causeOf). Its teller has the file read, off the window's thread and with the
    // program's progress box, then tells what the reading found (DatabaseCheck::toldOnceRead); the text meanwhile
    // says that the cause is not known yet.
    struct ToRead {
        QString file;
        QString outcome;      // what was not done ("Nothing was saved.")
        QString engineWords;  // what the engine said of it
        bool opening = false; // the school's opening: a stop of the reading leaves it unopened and says nothing more
    };
    static DbError toBeRead(qint64 number, const QString &text, ToRead read);
    const std::optional<ToRead> &toRead() const { return m_toRead; }

protected:
    void markToldWhole() { m_toldWhole = true; }

private:
    qint64 m_number;
    QString m_text;
    bool m_toldWhole = false;
    std::optional<ToRead> m_toRead;
};

// A step that was not done because something it needs is still busy (a check still running, say):
// nothing was lost, and the same step a moment later goes through. It is told as a plain notice, not
// as an error with the engine's number.
class DbWait : public DbError {
public:
    using DbError::DbError;
};

// Null-safe readers of one value, as Row reads its columns and as readers of a cursor read theirs:
// a Null text reads as empty text, a Null or non-numeric amount as 0, a Null id as 0.
QString textValue(const QVariant &v);
double amountValue(const QVariant &v);
qint64 idValue(const QVariant &v);
// True when any of the first `columns` values of the cursor's current row is Null.
bool anyNull(const QSqlQuery &q, int columns);

// One row of a result, addressed by column name (without regard to case) or by position.
class Row {
public:
    Row() = default;
    Row(QStringList names, QVariantList values) : m_names(std::move(names)), m_values(std::move(values)) {}
    int size() const { return int(m_values.size()); }
    bool has(const QString &name) const { return indexOf(name) >= 0; }
    QVariant value(int i) const { return i >= 0 && i < m_values.size() ? m_values[i] : QVariant(); }
    QVariant value(const QString &name) const { return value(indexOf(name)); }
    QVariant operator[](const QString &name) const { return value(name); }
    QVariant operator[](int i) const { return value(i); }
    bool isNull(const QString &name) const { return value(name).isNull(); }
    // Null-safe readers: a Null amount reads as 0, a Null text as empty text.
    QString text(const QString &name) const;
    double amount(const QString &name) const;
    qint64 id(const QString &name) const;
    int indexOf(const QString &name) const;
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
    QVariantList m_values;
};

using Rows = QVector<Row>;

struct sqlite3;

class Database {
public:
    // `role` names the connection ("company", "companies", "target", or a test's own).
    explicit Database(QString role);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens `file`, replacing any earlier connection of this role. The file must exist and be
    // an SQLite database; otherwise DbError, and the role is left with no connection at all. A connection
    // of the role "company" to a school's database keeps the print tables for itself (Schema::printTables).
    // ReadOnly opens a connection that never writes the file (a reader of a print on a thread of its own).
    enum class Access { ReadWrite, ReadOnly };
    void open(const QString &file, Access access = Access::ReadWrite);
    // Creates a new, empty database file (used by the schema builder) and opens it.
    void create(const QString &file);
    void close();
    bool isOpen() const;
    QString fileName() const { return m_file; }
    QString role() const { return m_role; }
    QSqlDatabase handle() const;
    // The engine's own connection under the handle (for writing or reading many rows at engine speed), or
    // nullptr when none is open.
    sqlite3 *engine() const;

    // Runs one statement with bound parameters; returns the number of rows changed.
    qint64 exec(const QString &sql, const QVariantList &params = {});
    // Runs a query and returns every row.
    Rows query(const QString &sql, const QVariantList &params = {});
    // The first row, or std::nullopt.
    std::optional<Row> first(const QString &sql, const QVariantList &params = {});
    // The first column of the first row (an invalid QVariant when there is no row).
    QVariant scalar(const QString &sql, const QVariantList &params = {});
    // True when the query returns at least one row.
    bool hasRows(const QString &sql, const QVariantList &params = {});
    // A forward-only query already run, for readers that walk many rows.
    QSqlQuery cursor(const QString &sql, const QVariantList &params = {});

    // A new key: the largest stored `column` of `table` plus one, or 1 for an empty table.
    // Call it inside the transaction that inserts the row.
    qint64 nextKey(const QString &table, const QString &column);

    // Column names of a table in their stored order.
    QStringList columns(const QString &table);
    bool tableExists(const QString &table);

    // Transactions: begin() takes the write lock at once (BEGIN IMMEDIATE) so two program
    // copies on one file never take the same key; commit(); rollback().
    // Every write (a transaction, or a writing statement run on its own) first makes sure, under the
    // write lock, that the file opened is still the one at its path: once another copy of the
    // program has deleted or replaced it, nothing more is written into the file no longer in use
    // and the write is refused with ErrFileGone instead.
    // A transaction that writes the connection's print tables alone (PrintTablesOnly) takes no lock on the
    // file: a long print never holds up another copy's saves. It must write nothing else.
    enum class Writes { File, PrintTablesOnly };
    void begin(Writes writes = Writes::File);
    // The transaction a print's filling runs in: PrintTablesOnly when this connection keeps its own print
    // tables (a file of the program's schema), else File.
    Writes printWrites() const { return m_ownPrintTables ? Writes::PrintTablesOnly : Writes::File; }
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }
    // The engine's own count of the rows this connection has added, changed or deleted since it
    // was opened (0 when none is open), whatever ran the statement: this class, a query made on the
    // handle, or a trigger. A reader that keeps figures compares it, and PRAGMA data_version for
    // other connections' commits, to know whether anything may have changed since it last read.
    // It counts rows written to TEMP tables and rows of a transaction rolled back too: an unchanged
    // count means nothing changed, a changed one only that something may have.
    quint64 changeCount() const;

    // True when a connection is open and the file at its path is still the one it opened (not
    // deleted or replaced by another program since).
    bool fileStillInPlace() const;

    // The error number of a write refused because the file was deleted or replaced.
    static constexpr qint64 ErrFileGone = 3024;

    // Keeps `thing` for as long as this connection stays open on its file: it is let go, after the connection,
    // when the connection closes or opens another file (the print put in place on a school's connection goes
    // with the school). One thing per `key`: keeping another under the same key hands the earlier one back (or
    // nullptr), for the caller to let go where it may take long (a large file deleted).
    std::shared_ptr<void> keepWhileOpen(const QString &key, std::shared_ptr<void> thing);

    // What the school open on this connection allows its saves (go, wait, refused, nothing more), which the
    // check of the school and the refresh set and every write passes first. It stays across open() and close()
    // and goes with the connection; whoever still needs it (a save waiting at it, a check's thread ending)
    // shares it. Opening another file than the last one lets its saves go.
    const std::shared_ptr<SaveState> &saves() const { return m_saves; }

private:
    void requireOpen() const;
    // Raises ErrFileGone when the file at m_file is no longer the file this connection opened; when its place cannot
    // be looked at (its folder closed to the program, an error of the disk), why, as the opening tells it.
    void requireSameFile() const;
    // The error of a failed statement or transaction of this connection, `step` saying whether it read or saved: on
    // a school's database, the cause in the program's words (DatabaseCheck::causeOf) when the engine's failure
    // tells one; else the engine's number and words.
    DbError failure(const QSqlError &e, bool saving) const;
    void noteFileIdentity();
    // The prepared statement of `sql` on this connection (prepared on first use and kept until the
    // connection closes), bound with `params` and run. The caller reads it and calls finish().
    QSqlQuery &run(const QString &sql, const QVariantList &params);
    QHash<QString, QSqlQuery> m_prepared;
    QString m_role;
    QString m_conn;
    QString m_file;
    // The identity (device and inode) of the file opened, when known, and its full path.
    QString m_identityPath;
    quint64 m_device = 0, m_inode = 0;
    bool m_identityKnown = false;
    bool m_inTransaction = false;
    bool m_ownPrintTables = false;
    bool m_school = false;   // a connection to a school's database: its failures are told by their causes
    bool m_printTablesOnly = false;   // the transaction open writes the connection's print tables alone
    QHash<QString, std::shared_ptr<void>> m_kept;
    std::shared_ptr<SaveState> m_saves;
    QString m_savesFile;   // the file whose saves m_saves speaks of
};

// A transaction for the length of a scope: rolled back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database &db, Database::Writes writes = Database::Writes::File);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

// Plays the recordset of the windows that add or edit one row field by field:
//   Recordset rs(db, "Class"); rs.addNew(); rs.set("ClassID", id); rs.set("ClassName", n); rs.update();
//   Recordset rs(db, "Class"); rs.edit("ClassID = ?", {id}); rs.set("ClassName", n); rs.update();
// Fields are written in the order they were set; unknown column names raise DbError at update().
class Recordset {
public:
    Recordset(Database &db, QString table);
    void addNew();
    // Edits the rows matched by `where` (normally one row by its key).
    void edit(const QString &where, const QVariantList &params);
    void set(const QString &column, const QVariant &value);
    // Writes the row; returns the number of rows written or changed.
    qint64 update();

private:
    Database &m_db;
    QString m_table;
    enum class Mode { None, Add, Edit } m_mode = Mode::None;
    QString m_where;
    QVariantList m_whereParams;
    QStringList m_cols;
    QVariantList m_vals;
};

// The text typed into a search box as the beginning of a value, with the pattern characters of
// the look-up: "*" any run of characters, "?" one character, "#" one digit, "[abc]" one of a set and
// "[!abc]" one character not in it (ranges "a-c" too); every other character, "%", "_" and "\"
// among them, matches itself. Bound to the test `lower(column) GLOB lower(?)`, which ignores the case
// of letters as the look-up does. An unclosed "[" throws DbError 93 "Invalid pattern string".
QString likePrefix(const QString &typed);
// The same test on a value the program holds (an amount as a list shows it): true when
// `lower(value) GLOB lower(pattern)` would be, `pattern` being what likePrefix() made of the typed text.
bool matchesPattern(const QString &value, const QString &pattern);
// A date as stored in the databases ('yyyy-MM-dd'); a Null QVariant for an invalid date.
QVariant dateValue(const QDate &d);
QDate dateFrom(const QVariant &v);

