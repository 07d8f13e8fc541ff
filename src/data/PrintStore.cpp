/*
 * Keeps a table's rows in an append-only temporary file and lets SQLite read and change them as a
 * virtual table. RowBuilder packs a row's non-null cells into bytes, SpillFile gives those bytes a
 * place, and a Snapshot lists the places by rowid, which RowReader follows back to cells.
 * Transactions and savepoints work by holding on to a snapshot: a change first copies one that is
 * held elsewhere, so a rollback just returns to the older one. The module's callbacks and Table's
 * own methods work on the same current snapshot. install() has to run before the statement of
 * createSql(), and enlistSql()'s statement before direct writes that a transaction should cover.
 */
#include "PrintStore.h"
#include "Database.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace PrintStore {

// ---- Values ---------------------------------------------------------------------------------------------

Affinity affinityOf(const QString &declaredType)
{
    // The engine's rules, in its order.
    const QString t = declaredType.toUpper();
    // The order decides for names that match more than once: FLOATING POINT has INT inside POINT
    // and so becomes Integer, not Real.
    if (t.contains(QLatin1String("INT")))
        return Affinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    // A column declared without a kind lands here too; its values are kept with the type they
    // arrive in.
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty())
        return Affinity::None;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    // DECIMAL(10,2) and DATE match none of the words above and end here.
    return Affinity::Numeric;
}

// Copied out bytewise because a number lies in the row wherever the cells before it end, so its
// address need not be aligned for a qint64.
qint64 Cell::integer() const
{
    qint64 v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

double Cell::real() const
{
    double v;
    std::memcpy(&v, data, sizeof v);
    return v;
}

// A row as kept: its length (after these four bytes), then per cell its column (2 bytes), its type (1) and
// its value: 8 bytes for a number, a length (4) and the bytes for a text or bytes. A Null has no cell.
void RowBuilder::head(int column, Cell::Type type)
{
    // Two bytes are enough because open() refuses a table of more than 65535 columns.
    const quint16 c = quint16(column);
    m_bytes.append(reinterpret_cast<const char *>(&c), sizeof c);
    m_bytes.append(char(type));
}

void RowBuilder::integer(int column, qint64 v)
{
    head(column, Cell::Integer);
    m_bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void RowBuilder::real(int column, double v)
{
    head(column, Cell::Real);
    m_bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void RowBuilder::text(int column, const char16_t *utf16, qsizetype length)
{
    head(column, Cell::Text);
    // The length is kept in bytes, not characters: "ab" stores 4, and its whole cell takes 2 + 1 +
    // 4 + 4 = 11 bytes.
    const quint32 bytes = quint32(length * qsizetype(sizeof(char16_t)));
    m_bytes.append(reinterpret_cast<const char *>(&bytes), sizeof bytes);
    m_bytes.append(reinterpret_cast<const char *>(utf16), qsizetype(bytes));
}

void RowBuilder::blob(int column, const void *data, qsizetype size)
{
    head(column, Cell::Blob);
    const quint32 bytes = quint32(size);
    m_bytes.append(reinterpret_cast<const char *>(&bytes), sizeof bytes);
    m_bytes.append(static_cast<const char *>(data), size);
}

// Fills in the four bytes reserved at the start of the row, which the length does not count: a
// single integer cell is 2 + 1 + 8 = 11 bytes, so 11 is stored and the row is 15 bytes long. The
// cells stay in the builder, so clear() must come before the next row is built.
const QByteArray &RowBuilder::bytes()
{
    const quint32 length = quint32(m_bytes.size() - qsizetype(sizeof(quint32)));
    std::memcpy(m_bytes.data(), &length, sizeof length);
    return m_bytes;
}

namespace {
// A whole number kept as the engine keeps a real that is one (so -0.0 reads back as 0.0, as it does there).
bool wholeReal(double r, qint64 *out)
{
    // Written as a negation so that NaN, which fails both comparisons, is refused. The upper bound
    // rounds to 2^63 as a double; the strict comparison keeps that value away from the cast below,
    // which could not hold it.
    if (!(r > -9223372036854775808.0 && r < 9223372036854775807.0))
        return false;
    const qint64 i = qint64(r);
    // The cast drops a fraction: 3.5 becomes 3, which no longer equals r.
    if (double(i) != r)
        return false;
    *out = i;
    return true;
}
} // namespace

// Works in two steps: the affinity first decides which type the value is to be read as, then the
// switch reads it through SQLite's own conversion and adds the cell. The text "12" in an Integer
// column turns into SQLITE_INTEGER and is stored as the number 12, while "abc" stays a text there.
void RowBuilder::value(int column, Affinity a, sqlite3_value *v)
{
    // What a stored table of the engine would keep of `v` in a column of affinity `a`, as it reads back.
    int type = sqlite3_value_type(v);
    // Without a cell, RowReader::cell() gives nullptr for the column and xColumn answers Null.
    if (type == SQLITE_NULL)
        return;
    if (a == Affinity::Text && (type == SQLITE_INTEGER || type == SQLITE_FLOAT))
        type = SQLITE_TEXT;   // the number's text, as the engine writes it
    else if ((a == Affinity::Real || a == Affinity::Numeric || a == Affinity::Integer) && type == SQLITE_TEXT)
        type = sqlite3_value_numeric_type(v);   // a text that is a number becomes the number
    switch (type) {
    case SQLITE_INTEGER:
        // A whole number in a Real column is kept as a double, so 5 reads back as 5.0.
        if (a == Affinity::Real)
            real(column, double(sqlite3_value_int64(v)));
        else
            integer(column, sqlite3_value_int64(v));
        return;
    case SQLITE_FLOAT: {
        const double r = sqlite3_value_double(v);
        qint64 whole = 0;
        // A Real column keeps a double either way; the detour through the whole number only
        // removes the sign of -0.0. In a Numeric or Integer column 3.0 becomes the integer 3,
        // while 3.5 stays a real.
        if (a == Affinity::Real)
            real(column, wholeReal(r, &whole) ? double(whole) : r);
        else if ((a == Affinity::Numeric || a == Affinity::Integer) && wholeReal(r, &whole))
            integer(column, whole);
        else
            real(column, r);
        return;
    }
    case SQLITE_TEXT: {
        // The text is asked for before its size, because this call may convert the value (a number
        // into a text column) and the size has to be that of the converted UTF-16.
        const void *t = sqlite3_value_text16(v);
        const int bytes = sqlite3_value_bytes16(v);
        text(column, static_cast<const char16_t *>(t), bytes / qsizetype(sizeof(char16_t)));
        return;
    }
    default:
        blob(column, sqlite3_value_blob(v), sqlite3_value_bytes(v));
        return;
    }
}

// ---- The file of a table's rows -------------------------------------------------------------------------

namespace {
// Reads errno, so it has to be called right after the system call that failed. The DbError it
// throws is turned into SQLITE_IOERR by the module's callbacks; callers of Table and RowReader get
// the exception itself.
[[noreturn]] void fileFailed(const char *what)
{
    throw DbError(3040, QStringLiteral("Disk I/O error: the rows of a print could not be %1 (%2).")
                            .arg(QString::fromLatin1(what), QString::fromLocal8Bit(std::strerror(errno))));
}
} // namespace

// The rows of a print, appended one after the other to an unnamed temporary file.
struct SpillFile {
    int fd = -1;
    qint64 written = 0;   // bytes in the file
    QByteArray waiting;   // bytes appended and not yet written
    SpillFile() = default;
    // A copy would close the same descriptor a second time; snapshots share one SpillFile through
    // a shared_ptr instead.
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;
    ~SpillFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Counts the waiting bytes as well, so a place handed out by append() stays right after a
    // flush: with 1048600 bytes written and 400 waiting, the next row starts at 1049000.
    qint64 end() const { return written + waiting.size(); }
    qint64 append(const QByteArray &row)
    {
        const qint64 at = end();
        waiting.append(row);
        // Rows are gathered to 1 MiB before they are written, so a row of a few dozen bytes does
        // not cost a system call of its own.
        if (waiting.size() >= (1 << 20))
            flush();
        return at;
    }
    void flush()
    {
        if (waiting.isEmpty())
            return;
        // The file is made at the first write, so a table that was never filled or read has none.
        if (fd < 0) {
            QByteArray name = QDir(QDir::tempPath()).filePath(QStringLiteral("orchardine-print-XXXXXX")).toLocal8Bit();
            // mkstemp puts the name it chose into the buffer, which is why `name` is a changeable
            // byte array.
            fd = ::mkstemp(name.data());
            if (fd < 0)
                fileFailed("written");
            ::unlink(name.constData());   // gone once closed, whatever happens
        }
        const char *at = waiting.constData();
        qint64 left = waiting.size();
        while (left > 0) {
            // pwrite may take only part of the bytes, so the place, the rest and the total move on
            // by what it reports until nothing is left. An interrupted call is simply made again.
            const ssize_t n = ::pwrite(fd, at, size_t(left), off_t(written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fileFailed("written");
            at += n;
            left -= n;
            written += n;
        }
        waiting.resize(0);
    }
    // Reads up to `n` bytes at `at` into `out`; the bytes read.
    qint64 read(qint64 at, char *out, qint64 n)
    {
        // pread sees only what is in the file, so rows still waiting are written first when the
        // wanted range reaches past the written part.
        if (at + n > written)
            flush();
        // Near the end of the file fewer bytes remain than a whole window asks for; the caller
        // shortens its buffer to the count returned.
        n = std::min(n, written - at);
        qint64 done = 0;
        while (done < n) {
            const ssize_t r = ::pread(fd, out + done, size_t(n - done), off_t(at + done));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                fileFailed("read");
            done += r;
        }
        return done;
    }
};

// The rows of a table at one moment: where each row starts in the file (-1: deleted), by rowid - 1.
struct Snapshot {
    // Copies of a snapshot share the file. That works because rows are only ever added at its end:
    // a place kept in an older snapshot still holds the same row, and the bytes of a deleted or
    // changed row stay until the file goes.
    std::shared_ptr<SpillFile> file = std::make_shared<SpillFile>();
    QVector<qint64> offsets;
    // The number of entries in `offsets` that are not -1, kept up to date by place() and remove()
    // so that counting rows needs no scan.
    qint64 live = 0;
};

// The state behind a Table. `columns` and `affinities` run in parallel by column index, and
// `byUpper` leads from the upper-case name to that index.
struct Table::Impl {
    QString name;
    QStringList columns;
    QVector<Affinity> affinities;
    QHash<QString, int> byUpper;
    std::shared_ptr<Snapshot> committed = std::make_shared<Snapshot>();
    std::shared_ptr<Snapshot> pending;   // while a transaction writes the table
    // By savepoint number, the rows as they stood when it was set.
    QVector<std::shared_ptr<Snapshot>> savepoints;

    // Returned by reference so that changing() and replaceAll() can put another snapshot in its
    // place, in the pending or the committed slot, whichever counts now.
    std::shared_ptr<Snapshot> &current() { return pending ? pending : committed; }
    // The rows now, to be changed: copied first when a reader or a savepoint still holds them.
    Snapshot &changing()
    {
        std::shared_ptr<Snapshot> &c = current();
        // A count above one means that a reader, a savepoint or the committed state holds the same
        // snapshot. The copy takes over the slot, so later changes go straight into it until
        // someone holds it again.
        if (c.use_count() > 1)
            c = std::make_shared<Snapshot>(*c);
        return *c;
    }
    // Puts the row written last at `rowid` (0: after the last row there is, as the engine numbers rows).
    qint64 place(Snapshot &s, qint64 offset, qint64 rowid)
    {
        if (rowid <= 0) {
            // Deleted rows at the end are dropped first, so the new rowid is one more than the
            // largest living one: with places 0, 40 and -1 the third entry goes and the new row
            // becomes rowid 3.
            while (!s.offsets.isEmpty() && s.offsets.last() < 0)
                s.offsets.removeLast();
            s.offsets.push_back(offset);
            ++s.live;
            return s.offsets.size();
        }
        // A rowid past the end leaves a gap of deleted entries: placing row 5 after 2 rows makes
        // entries 3 and 4 -1.
        if (rowid > s.offsets.size())
            s.offsets.resize(rowid, -1);
        // Only a free place adds a living row; writing over an existing one is a change and leaves
        // the count alone.
        if (s.offsets[rowid - 1] < 0)
            ++s.live;
        s.offsets[rowid - 1] = offset;
        return rowid;
    }
    void remove(Snapshot &s, qint64 rowid)
    {
        // A rowid that is out of range or already deleted is ignored, so `live` is not lowered
        // twice for one row.
        if (rowid >= 1 && rowid <= s.offsets.size() && s.offsets[rowid - 1] >= 0) {
            s.offsets[rowid - 1] = -1;
            --s.live;
        }
    }
};

const QString &Table::name() const { return d->name; }
const QStringList &Table::columns() const { return d->columns; }
Affinity Table::affinity(int column) const { return d->affinities.value(column, Affinity::None); }
// The name must already be in upper case; it is not converted here.
int Table::columnIndex(const QString &upperName) const { return d->byUpper.value(upperName, -1); }
qint64 Table::rowCount() const { return d->current()->live; }

// The new snapshot brings a new file as well. The old rows and their file live on while the
// committed state, a savepoint or a reader holds them, and that is what a rollback returns to.
void Table::replaceAll() { d->current() = std::make_shared<Snapshot>(); }

void Table::append(RowBuilder &row)
{
    // changing() has to come first: a reader may hold the current snapshot, and its list of rows
    // must not grow while it reads.
    Snapshot &s = d->changing();
    d->place(s, s.file->append(row.bytes()), 0);
}

// ---- Reading --------------------------------------------------------------------------------------------

RowReader::RowReader(const Table &table, qint64 afterRowid)
    : m_snap(table.d->current()), m_index(std::max<qint64>(0, afterRowid)), m_at(int(table.d->columns.size())),
      m_stamp(int(table.d->columns.size()), 0)
{
}

RowReader::~RowReader() = default;

// The reader holds its snapshot from construction on, so rows written meanwhile do not show up.
// Rowid n sits at index n - 1, so once m_index has been moved on it equals the rowid of the row
// just taken.
bool RowReader::next()
{
    const QVector<qint64> &offsets = m_snap->offsets;
    while (m_index < offsets.size()) {
        const qint64 at = offsets[m_index++];
        if (at < 0)
            continue;
        // -1 stands for no limit. With a limit of 20, the first living row numbered above 20 ends
        // the read.
        if (m_lastRowid >= 0 && m_index > m_lastRowid)
            break;
        m_rowid = m_index;
        return load(at);
    }
    // Moved to the end so that a further call returns false again, also after a stop at the limit.
    m_index = offsets.size();
    m_cells.clear();
    return false;
}

// Reads the row at `at` through a window of the file, so that rows lying one after the other
// mostly need no read of their own. The cells point into that window and are good only until the
// next row is loaded.
bool RowReader::load(qint64 at)
{
    constexpr qint64 kWindow = 256 * 1024;
    SpillFile &file = *m_snap->file;
    auto covered = [&](qint64 from, qint64 n) { return from >= m_windowStart && from + n <= m_windowStart + m_window.size(); };
    auto readWindow = [&](qint64 from, qint64 n) {
        m_window.resize(n);
        m_window.resize(file.read(from, m_window.data(), n));
        m_windowStart = from;
    };
    // The length has to be in the window before the size of the row can be known.
    if (!covered(at, sizeof(quint32)))
        readWindow(at, kWindow);
    quint32 length = 0;
    std::memcpy(&length, m_window.constData() + (at - m_windowStart), sizeof length);
    // A row cut off by the window's end is read again from its own start; one larger than 256 KiB
    // gets a window of its full size.
    if (!covered(at, qint64(sizeof length) + length))
        readWindow(at, std::max<qint64>(kWindow, qint64(sizeof length) + length));
    const char *p = m_window.constData() + (at - m_windowStart) + sizeof length;
    const char *end = p + length;
    m_cells.clear();
    if (++m_row == 0) {   // the stamps have gone round: none of them may say this row
        m_stamp.fill(0);
        m_row = 1;
    }
    while (p < end) {
        Cell c;
        quint16 column;
        std::memcpy(&column, p, sizeof column);
        p += sizeof column;
        c.column = column;
        c.type = Cell::Type(static_cast<unsigned char>(*p++));
        if (c.type == Cell::Integer || c.type == Cell::Real) {
            c.data = p;
            c.bytes = 8;
            p += 8;
        } else {
            quint32 bytes;
            std::memcpy(&bytes, p, sizeof bytes);
            p += sizeof bytes;
            c.data = p;
            c.bytes = int(bytes);
            p += bytes;
        }
        // The stamp marks the column as set in this row, which saves clearing m_at for some two
        // hundred columns at each row. If a column occurs twice, cell() finds the later one.
        if (c.column < m_stamp.size()) {
            m_stamp[c.column] = m_row;
            m_at[c.column] = int(m_cells.size());
        }
        m_cells.push_back(c);
    }
    return true;
}

const Cell *RowReader::cell(int column) const
{
    // The test for no cells is needed besides the stamp: before the first row both stamp and row
    // are 0, and after the last one the stamps still match the row read before.
    if (column < 0 || column >= m_stamp.size() || m_stamp[column] != m_row || m_cells.isEmpty())
        return nullptr;
    return &m_cells[m_at[column]];
}

// ---- The engine's view of a table -----------------------------------------------------------------------

namespace {

// The print tables of one connection; they outlive the engine's view of them (which the engine may make
// again, after a schema change, from the statement that made them) and go when the connection closes.
struct Connection {
    sqlite3 *engine = nullptr;
    QHash<QString, Table *> tables;   // by name in upper case
    ~Connection() { qDeleteAll(tables); }
};

// Guards the registry, which all connections share.
QMutex g_mutex;
QHash<sqlite3 *, Connection *> &registry()
{
    static QHash<sqlite3 *, Connection *> r;
    return r;
}

// The engine's destructor callback for the module; it frees the connection's tables with it.
void connectionClosed(void *data)
{
    auto *conn = static_cast<Connection *>(data);
    {
        QMutexLocker lock(&g_mutex);
        // Removes the entry only if it is still this one: when the module is registered again on
        // the same engine, install() has already put the newer Connection there.
        if (registry().value(conn->engine) == conn)
            registry().remove(conn->engine);
    }
    delete conn;
}

// SQLite's handle on a table. It borrows `table`, which belongs to the Connection, so dropping the
// handle leaves the rows alone.
struct VTab : sqlite3_vtab {
    Connection *conn = nullptr;
    Table *table = nullptr;
};

// One scan. The reader is made in xFilter, not in xOpen, so the rows are fixed when the scan
// starts, and a repeated xFilter starts anew on the rows of that moment.
struct Cursor : sqlite3_vtab_cursor {
    std::unique_ptr<RowReader> reader;
    bool eof = true;
};

VTab *tabOf(sqlite3_vtab *v) { return static_cast<VTab *>(v); }
Cursor *cursorOf(sqlite3_vtab_cursor *c) { return static_cast<Cursor *>(c); }

int failed(sqlite3_vtab *v, const char *what, int rc = SQLITE_ERROR)
{
    // The engine expects the message in memory from its own allocator, and an earlier one has to
    // be freed before it is replaced.
    sqlite3_free(v->zErrMsg);
    v->zErrMsg = sqlite3_mprintf("%s", what);
    return rc;
}

// A column of the arguments of the statement that made the table: "name" type...
QPair<QString, QString> columnOf(const char *argument)
{
    const QString a = QString::fromUtf8(argument).trimmed();
    if (!a.startsWith(QLatin1Char('"'))) {
        // An unquoted name ends at the first blank; without a blank there is no kind, which
        // affinityOf() takes as None.
        const qsizetype blank = a.indexOf(QLatin1Char(' '));
        return {blank < 0 ? a : a.left(blank), blank < 0 ? QString() : a.mid(blank + 1).trimmed()};
    }
    QString name;
    qsizetype i = 1;
    for (; i < a.size(); ++i) {
        if (a[i] == QLatin1Char('"')) {
            // A doubled quote is one quote of the name: "a""b" TEXT gives the name a"b and the
            // kind TEXT.
            if (i + 1 < a.size() && a[i + 1] == QLatin1Char('"')) {
                name += QLatin1Char('"');
                ++i;
                continue;
            }
            break;
        }
        name += a[i];
    }
    return {name, a.mid(i + 1).trimmed()};
}

// Makes the engine's view of a table: `fresh` for a new table (CREATE), else of the rows kept (a view made
// again).
int open(sqlite3 *engine, void *aux, int argc, const char *const *argv, sqlite3_vtab **out, char **error, bool fresh)
{
    auto *conn = static_cast<Connection *>(aux);
    QStringList declared;
    QStringList columns;
    QVector<Affinity> affinities;
    QHash<QString, int> byUpper;
    // The first three arguments are the module, the schema and the table's name; the column
    // definitions start at the fourth.
    for (int i = 3; i < argc; ++i) {
        const auto c = columnOf(argv[i]);
        byUpper.insert(c.first.toUpper(), int(columns.size()));
        columns << c.first;
        affinities << affinityOf(c.second);
        declared << QString::fromUtf8(argv[i]);
    }
    if (columns.isEmpty() || columns.size() > 0xffff) {
        *error = sqlite3_mprintf("a print table needs its columns");
        return SQLITE_ERROR;
    }
    // The engine learns the columns from this statement; the name x in it is not used.
    const QByteArray sql = QStringLiteral("CREATE TABLE x(%1)").arg(declared.join(QStringLiteral(", "))).toUtf8();
    const int rc = sqlite3_declare_vtab(engine, sql.constData());
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(engine));
        return rc;
    }
    const QString name = QString::fromUtf8(argv[2]);
    Table *&table = conn->tables[name.toUpper()];
    // A view made again with the same columns keeps the table and its rows. Other columns would
    // make the stored column numbers mean something else, so the table then starts empty.
    if (fresh || !table || table->d->columns != columns) {
        delete table;
        table = new Table;
        table->d = std::make_shared<Table::Impl>();
        table->d->name = name;
        table->d->columns = columns;
        table->d->affinities = affinities;
        table->d->byUpper = byUpper;
    }
    auto *tab = new VTab;
    // Only the engine's base part is cleared; it has no initial values of its own, and failed()
    // frees its zErrMsg, which must therefore start as null.
    std::memset(static_cast<sqlite3_vtab *>(tab), 0, sizeof(sqlite3_vtab));
    tab->conn = conn;
    tab->table = table;
    *out = tab;
    return SQLITE_OK;
}

int xCreate(sqlite3 *engine, void *aux, int argc, const char *const *argv, sqlite3_vtab **out, char **error)
{
    return open(engine, aux, argc, argv, out, error, true);
}

int xConnect(sqlite3 *engine, void *aux, int argc, const char *const *argv, sqlite3_vtab **out, char **error)
{
    return open(engine, aux, argc, argv, out, error, false);
}

// Called when the engine drops its view, which is not the end of the table: the rows stay with the
// Connection for a later xConnect.
int xDisconnect(sqlite3_vtab *v)
{
    sqlite3_free(v->zErrMsg);
    delete tabOf(v);
    return SQLITE_OK;
}

// DROP TABLE ends here: the name is taken out of the Connection before the table is deleted, so
// find() no longer gives it out.
int xDestroy(sqlite3_vtab *v)
{
    VTab *tab = tabOf(v);
    tab->conn->tables.remove(tab->table->d->name.toUpper());
    delete tab->table;
    return xDisconnect(v);
}

// The plan of a read: rowid equal to a value (1), or from (2: above, 4: at or above) and to (8: below,
// 16: at or below) values, in that order among the arguments; rows always come in rowid order.
int xBestIndex(sqlite3_vtab *v, sqlite3_index_info *info)
{
    int plan = 0, argument = 0;
    int eq = -1, lower = -1, upper = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &c = info->aConstraint[i];
        // Column -1 is the rowid, the only thing the rows can be looked up by. The value of an
        // unusable constraint is not available to this plan.
        if (!c.usable || c.iColumn != -1)
            continue;
        if (c.op == SQLITE_INDEX_CONSTRAINT_EQ && eq < 0)
            eq = i;
        else if ((c.op == SQLITE_INDEX_CONSTRAINT_GT || c.op == SQLITE_INDEX_CONSTRAINT_GE) && lower < 0)
            lower = i;
        else if ((c.op == SQLITE_INDEX_CONSTRAINT_LT || c.op == SQLITE_INDEX_CONSTRAINT_LE) && upper < 0)
            upper = i;
    }
    // The engine checks each constraint again (omit stays 0): a bound of another kind than a whole number
    // only narrows the rows read.
    const double rows = double(std::max<qint64>(1, tabOf(v)->table->rowCount()));
    // An equality leaves at most one row, so bounds given beside it are not passed on; the engine
    // checks them itself.
    if (eq >= 0) {
        plan = 1;
        info->aConstraintUsage[eq].argvIndex = ++argument;
        info->estimatedCost = 1;
        info->estimatedRows = 1;
    } else {
        if (lower >= 0) {
            // The bits tell xFilter which arguments come and how to read them: rowid > 10 AND
            // rowid <= 20 gives 2 + 16 = 18, with 10 as the first argument and 20 as the second.
            plan |= info->aConstraint[lower].op == SQLITE_INDEX_CONSTRAINT_GT ? 2 : 4;
            info->aConstraintUsage[lower].argvIndex = ++argument;
        }
        if (upper >= 0) {
            plan |= info->aConstraint[upper].op == SQLITE_INDEX_CONSTRAINT_LT ? 8 : 16;
            info->aConstraintUsage[upper].argvIndex = ++argument;
        }
        // Each bound is guessed to halve the rows: 1000 rows with both bounds are estimated at
        // 250.
        const double share = (lower >= 0 ? 0.5 : 1.0) * (upper >= 0 ? 0.5 : 1.0);
        info->estimatedCost = rows * share;
        info->estimatedRows = sqlite3_int64(rows * share);
    }
    info->idxNum = plan;
    // Rows are read in rising rowid order anyway, so the engine can leave out its sort for exactly
    // this ordering.
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
        info->orderByConsumed = 1;
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab *, sqlite3_vtab_cursor **out)
{
    auto *c = new Cursor;
    std::memset(static_cast<sqlite3_vtab_cursor *>(c), 0, sizeof(sqlite3_vtab_cursor));
    *out = c;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor *c)
{
    delete cursorOf(c);
    return SQLITE_OK;
}

// A bound given to a rowid: the whole numbers it lets through start at (`from`) or end at.
bool boundOf(sqlite3_value *v, bool lower, bool strict, qint64 *out)
{
    const int type = sqlite3_value_numeric_type(v);
    if (type == SQLITE_INTEGER) {
        const qint64 i = sqlite3_value_int64(v);
        // A strict bound becomes the next whole number inside it: above 10 starts at 11, below 10
        // ends at 9. At the largest or smallest number there is none, so the bound stays and the
        // engine's own check drops the row.
        if (strict && lower && i < std::numeric_limits<qint64>::max())
            *out = i + 1;
        else if (strict && !lower && i > std::numeric_limits<qint64>::min())
            *out = i - 1;
        else
            *out = i;
        return true;
    }
    if (type == SQLITE_FLOAT) {
        const double r = sqlite3_value_double(v);
        // NaN gives no bound, so the scan is not narrowed.
        if (std::isnan(r))
            return false;
        // Widened to whole numbers on the safe side; the engine checks each row again.
        const double w = lower ? std::floor(r) : std::ceil(r);
        *out = w <= -9.2e18 ? std::numeric_limits<qint64>::min() + 1 : w >= 9.2e18 ? std::numeric_limits<qint64>::max() : qint64(w);
        return true;
    }
    return false;   // a text or Null: every row is read and checked
}

int xFilter(sqlite3_vtab_cursor *cur, int plan, const char *, int argc, sqlite3_value **argv)
{
    Cursor *c = cursorOf(cur);
    VTab *tab = tabOf(cur->pVtab);
    try {
        // The widest range; each argument that gives a bound can only narrow it, and one that
        // gives none leaves it as it is.
        qint64 from = 1, to = std::numeric_limits<qint64>::max();
        int a = 0;
        qint64 b = 0;
        if (plan & 1) {
            if (a < argc && boundOf(argv[a], true, false, &b))
                from = to = b;
            ++a;
        }
        // The tests follow the order in which xBestIndex numbered the arguments. For plan 18 with
        // 10 and 20, `from` becomes 11 and `to` 20.
        if (plan & 6) {
            if (a < argc && boundOf(argv[a], true, plan & 2, &b))
                from = std::max(from, b);
            ++a;
        }
        if (plan & 24) {
            if (a < argc && boundOf(argv[a], false, plan & 8, &b))
                to = std::min(to, b);
            ++a;
        }
        // The reader wants the rowid before the first one, so `from` 11 is passed as 10.
        c->reader = std::make_unique<RowReader>(*tab->table, std::max<qint64>(0, from - 1));
        // A negative end becomes 0, below the first rowid, because the reader takes a negative
        // limit as no limit.
        c->reader->setLast(to < 0 ? 0 : to);
        c->eof = to < from || !c->reader->next();
    } catch (const DbError &e) {
        return failed(cur->pVtab, e.text().toUtf8().constData(), SQLITE_IOERR);
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor *cur)
{
    Cursor *c = cursorOf(cur);
    try {
        c->eof = !c->reader->next();
    } catch (const DbError &e) {
        return failed(cur->pVtab, e.text().toUtf8().constData(), SQLITE_IOERR);
    }
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor *cur) { return cursorOf(cur)->eof; }

int xColumn(sqlite3_vtab_cursor *cur, sqlite3_context *ctx, int column)
{
    const Cell *cell = cursorOf(cur)->reader->cell(column);
    if (!cell) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    switch (cell->type) {
    case Cell::Integer:
        sqlite3_result_int64(ctx, cell->integer());
        break;
    case Cell::Real:
        sqlite3_result_double(ctx, cell->real());
        break;
    case Cell::Text:
        // The engine has to take its own copy (SQLITE_TRANSIENT), because the bytes lie in the
        // reader's window and the next row may replace them.
        sqlite3_result_text16(ctx, cell->data, cell->bytes, SQLITE_TRANSIENT);
        break;
    case Cell::Blob:
        sqlite3_result_blob(ctx, cell->data, cell->bytes, SQLITE_TRANSIENT);
        break;
    }
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor *cur, sqlite3_int64 *rowid)
{
    *rowid = cursorOf(cur)->reader->rowid();
    return SQLITE_OK;
}

int xUpdate(sqlite3_vtab *v, int argc, sqlite3_value **argv, sqlite3_int64 *newRowid)
{
    VTab *tab = tabOf(v);
    Table::Impl &t = *tab->table->d;
    try {
        Snapshot &s = t.changing();
        // One argument is a delete by rowid. Otherwise the first is the old rowid (Null for an
        // insert), the second the new one, and the columns follow from the third.
        if (argc == 1) {
            t.remove(s, sqlite3_value_int64(argv[0]));
            return SQLITE_OK;
        }
        const bool update = sqlite3_value_type(argv[0]) != SQLITE_NULL;
        qint64 rowid = 0;
        if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
            if (sqlite3_value_numeric_type(argv[1]) != SQLITE_INTEGER)
                return failed(v, "datatype mismatch", SQLITE_MISMATCH);
            rowid = sqlite3_value_int64(argv[1]);
        }
        const qint64 old = update ? sqlite3_value_int64(argv[0]) : 0;
        // Refuses a rowid that another living row has; a row that keeps its own number passes.
        if (rowid > 0 && rowid != old && rowid <= s.offsets.size() && s.offsets[rowid - 1] >= 0)
            return failed(v, "UNIQUE constraint failed: rowid", SQLITE_CONSTRAINT);
        if (rowid < 0 || (rowid == 0 && sqlite3_value_type(argv[1]) != SQLITE_NULL))
            return failed(v, "a row of a print table is numbered from 1", SQLITE_CONSTRAINT);
        RowBuilder row;
        for (int i = 2; i < argc; ++i)
            row.value(i - 2, t.affinities[i - 2], argv[i]);
        // The row is stored before the index is touched, so a failed write leaves the list of rows
        // as it was.
        const qint64 at = s.file->append(row.bytes());
        if (update) {
            // An update that names no new rowid keeps the old one; with 0, place() would add a row
            // at the end instead.
            if (rowid == 0)
                rowid = old;
            if (rowid != old)
                t.remove(s, old);
        }
        *newRowid = t.place(s, at, rowid);
    } catch (const DbError &e) {
        return failed(v, e.text().toUtf8().constData(), SQLITE_IOERR);
    } catch (const std::bad_alloc &) {
        return SQLITE_NOMEM;
    }
    return SQLITE_OK;
}

// Pending and committed now share one snapshot, so the first change copies it and the committed
// rows stay as they were.
int xBegin(sqlite3_vtab *v)
{
    Table::Impl &t = *tabOf(v)->table->d;
    t.pending = t.committed;
    t.savepoints.clear();
    return SQLITE_OK;
}

int xSync(sqlite3_vtab *) { return SQLITE_OK; }

int xCommit(sqlite3_vtab *v)
{
    Table::Impl &t = *tabOf(v)->table->d;
    // Rows changed in the transaction become the committed ones; readers still on the former
    // snapshot keep it until they are done.
    if (t.pending)
        t.committed = std::move(t.pending);
    t.pending.reset();
    t.savepoints.clear();
    return SQLITE_OK;
}

// Dropping the pending snapshot is the whole rollback: current() falls back to the committed one.
int xRollback(sqlite3_vtab *v)
{
    Table::Impl &t = *tabOf(v)->table->d;
    t.pending.reset();
    t.savepoints.clear();
    return SQLITE_OK;
}

int xSavepoint(sqlite3_vtab *v, int n)
{
    Table::Impl &t = *tabOf(v)->table->d;
    // Without a pending snapshot, changes after the savepoint would go into the committed rows.
    if (!t.pending)
        t.pending = t.committed;
    if (t.savepoints.size() <= n)
        t.savepoints.resize(n + 1);
    // Holding the snapshot here makes the next change copy it, which keeps the rows of the
    // savepoint.
    t.savepoints[n] = t.pending;
    return SQLITE_OK;
}

int xRelease(sqlite3_vtab *v, int n)
{
    Table::Impl &t = *tabOf(v)->table->d;
    // Releasing savepoint n also ends those set after it, while the pending rows stay as they are.
    if (n < t.savepoints.size())
        t.savepoints.resize(n);
    return SQLITE_OK;
}

int xRollbackTo(sqlite3_vtab *v, int n)
{
    Table::Impl &t = *tabOf(v)->table->d;
    if (n < t.savepoints.size() && t.savepoints[n]) {
        t.pending = t.savepoints[n];
        // Savepoint n itself stays, since SQL allows rolling back to it again; the later ones go.
        t.savepoints.resize(n + 1);
    }
    return SQLITE_OK;
}

// An ALTER TABLE RENAME is refused, as the Connection finds its tables by name.
int xRename(sqlite3_vtab *v, const char *) { return failed(v, "a print table keeps its name"); }

const sqlite3_module kModule = {
    2,            // with savepoints
    xCreate,      xConnect, xBestIndex, xDisconnect, xDestroy, xOpen,     xClose,    xFilter,
    xNext,        xEof,    xColumn,    xRowid,      xUpdate,     xBegin,    xSync,     xCommit,
    xRollback,    nullptr, xRename,    xSavepoint,  xRelease,    xRollbackTo, nullptr,
};

constexpr const char *kModuleName = "orchardine_print";

} // namespace

void install(sqlite3 *engine)
{
    auto *conn = new Connection;
    conn->engine = engine;
    {
        QMutexLocker lock(&g_mutex);
        // Entered before the module is registered, because a failed registering runs
        // connectionClosed, which takes the entry out again and frees `conn`.
        registry().insert(engine, conn);
    }
    // The engine calls connectionClosed when the connection closes, or at once when the registering fails.
    if (sqlite3_create_module_v2(engine, kModuleName, &kModule, conn, connectionClosed) != SQLITE_OK)
        throw DbError(sqlite3_errcode(engine), QString::fromUtf8(sqlite3_errmsg(engine)));
}

QString createSql(const QString &table, const QStringList &columnDefinitions)
{
    // Quotes in the table's name are doubled here, but the column definitions go in as given, so
    // the caller has to quote their names.
    const QString quoted = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    return QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING %2(%3)").arg(quoted, QLatin1String(kModuleName), columnDefinitions.join(QStringLiteral(", ")));
}

Table *find(sqlite3 *engine, const QString &table)
{
    if (!engine)
        return nullptr;
    // The pointer returned stays owned by the Connection: it ends when the table is dropped or
    // made anew, or when the connection closes.
    QMutexLocker lock(&g_mutex);
    const Connection *conn = registry().value(engine);
    return conn ? conn->tables.value(table.toUpper(), nullptr) : nullptr;
}

QString enlistSql(const QString &table)
{
    // Rows are numbered from 1, so rowid 0 matches none. As a write it still makes the engine call
    // xBegin, which sets up the pending snapshot that replaceAll() and append() then change.
    return QStringLiteral("DELETE FROM temp.\"%1\" WHERE rowid = 0").arg(QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
}

} // namespace PrintStore
