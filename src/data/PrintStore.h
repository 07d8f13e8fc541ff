#pragma once
// A print table of the connection kept by the program instead of the engine (the school's connection keeps its
// report print table, `Printing`, this way: Database::open).
//
// A print of a large school writes millions of lines into a table of some two hundred columns, of which a
// line sets a handful. The engine stores every column of every row, and writing and reading those rows was
// most of the wait for a long report's first page. Here the table is one of the connection's temporary
// schema whose rows the program keeps itself: a row holds only the
// cells it has, in a temporary file (unnamed, gone with the connection), and an index of where each row
// starts. To every statement it is an ordinary table of the same name and columns: it is read, filled,
// changed and emptied in SQL, its values take the columns' kinds as a stored table's would (a number put
// into a text column reads back as its text, a whole number in an amount column as an amount), its rows
// keep the order they were written in (rowid), and it takes part in the connection's transactions (a
// rolled back fill leaves the previous rows). The print's own writer and the report reader go past SQL
// straight to the rows (PrintStore::find).
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>
#include <sqlite3.h>

namespace PrintStore {

// How a column takes the values written into it (the engine's rules for a column's declared kind).
enum class Affinity { Text, Real, Numeric, Integer, None };
Affinity affinityOf(const QString &declaredType);

// Registers the print tables' kind of table on the connection `engine` (once per connection).
void install(sqlite3 *engine);
// The statement that makes the connection's own `table` with the column definitions given ("\"T1\" TEXT").
QString createSql(const QString &table, const QStringList &columnDefinitions);

// A cell of a row as it is kept.
struct Cell {
    enum Type : unsigned char { Integer = 1, Real = 2, Text = 3, Blob = 4 };
    int column = 0;
    Type type = Integer;
    const char *data = nullptr;   // Integer, Real: 8 bytes; Text: UTF-16 in the machine's order; Blob: bytes
    int bytes = 0;                // Text, Blob
    qint64 integer() const;
    double real() const;
};

// A row being made: its cells, each already of the kind its column keeps.
class RowBuilder {
public:
    void clear() { m_bytes.resize(sizeof(quint32)); }
    void integer(int column, qint64 v);
    void real(int column, double v);
    void text(int column, const char16_t *utf16, qsizetype length);
    void blob(int column, const void *bytes, qsizetype size);
    // The value `v` as the column of affinity `a` keeps it (Null: no cell).
    void value(int column, Affinity a, sqlite3_value *v);
    // The cells made so far, to be added to other rows with add().
    QByteArray cellsMade() const { return m_bytes.mid(sizeof(quint32)); }
    void add(const QByteArray &cells) { m_bytes.append(cells); }
    const QByteArray &bytes();   // the row as kept

private:
    void head(int column, Cell::Type type);
    QByteArray m_bytes = QByteArray(sizeof(quint32), '\0');
};

class Table;
struct Snapshot;

// Reads the rows of a table in rowid order from one moment's rows.
class RowReader {
public:
    explicit RowReader(const Table &table, qint64 afterRowid = 0);
    ~RowReader();
    RowReader(const RowReader &) = delete;
    RowReader &operator=(const RowReader &) = delete;
    bool next();                // to the next row; false past the last
    qint64 rowid() const { return m_rowid; }
    const QVector<Cell> &cells() const { return m_cells; }
    // The cell of `column` in the row now read, or nullptr (Null).
    const Cell *cell(int column) const;
    // Stops at rowids above `last`.
    void setLast(qint64 last) { m_lastRowid = last; }

private:
    bool load(qint64 offset);
    std::shared_ptr<const Snapshot> m_snap;
    qint64 m_index = 0;   // of the next row to read
    qint64 m_rowid = 0;
    qint64 m_lastRowid = -1;
    QVector<Cell> m_cells;
    QVector<int> m_at;     // by column: the place of its cell in m_cells, when m_stamp says this row
    QVector<quint32> m_stamp;
    quint32 m_row = 0;
    QByteArray m_window;   // a part of the file read at once
    qint64 m_windowStart = 0;
};

// One print table of a connection.
class Table {
public:
    const QString &name() const;
    const QStringList &columns() const;
    Affinity affinity(int column) const;
    int columnIndex(const QString &upperName) const;   // -1 when there is no such column
    qint64 rowCount() const;                           // the rows now there (this connection's view)
    // Empties the table and makes it ready for rows added with append(), within the connection's open
    // transaction when there is one (a rollback brings the previous rows back).
    void replaceAll();
    void append(RowBuilder &row);
    struct Impl;
    std::shared_ptr<Impl> d;
};

// The print table `table` of the connection `engine` when it is kept here, else nullptr. The caller that
// writes through it first makes the table part of the open transaction with enlistSql().
Table *find(sqlite3 *engine, const QString &table);
// A statement that writes `table` and changes nothing: run in the open transaction, it makes the table's
// rows part of it, so that what replaceAll() and append() do is kept or undone with the transaction.
QString enlistSql(const QString &table);

} // namespace PrintStore
