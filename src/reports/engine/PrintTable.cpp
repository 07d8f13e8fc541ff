#include "PrintTable.h"
#include "ProgramWorks.h"
#include "EngineQuery.h"
#include "Schema.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QHash>
#include <QIODevice>
#include <QMutex>
#include <QVarLengthArray>
#include <QSqlError>
#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <map>
#include <sqlite3.h>
#include <utility>

namespace Reports {

PrintLines printLines(const QVector<QVector<QPair<QString, QVariant>>> &rows)
{
    PrintLines lines;
    lines.reserve(rows.size());
    std::vector<PrintLine::Cell> cells;
    for (const auto &r : rows) {
        cells.clear();
        for (const auto &c : r)
            cells.push_back({PrintColumn(c.first), c.second});
        lines.push_back(PrintLine::of(cells.data(), qsizetype(cells.size())));
    }
    return lines;
}

namespace {

// The column names of print lines, each given a number once (upper case; a few hundred at most).
class ColumnNames {
public:
    quint16 idOf(const QString &upper)
    {
        thread_local QHash<QString, quint16> known;
        const auto it = known.constFind(upper);
        if (it != known.constEnd())
            return *it;
        QMutexLocker lock(&m_mutex);
        auto found = m_ids.constFind(upper);
        if (found == m_ids.constEnd()) {
            if (m_names.size() >= 0xffff)
                throw std::runtime_error("Too many print columns.");
            found = m_ids.insert(upper, quint16(m_names.size()));
            m_names << upper;
        }
        known.insert(upper, *found);
        return *found;
    }
    QString name(quint16 id)
    {
        thread_local QStringList known;
        if (id >= known.size()) {
            QMutexLocker lock(&m_mutex);
            known = m_names;
        }
        return known.value(id);
    }

private:
    QMutex m_mutex;
    QHash<QString, quint16> m_ids;
    QStringList m_names;
};

ColumnNames &columnNames()
{
    static ColumnNames names;
    return names;
}

// How a packed value is kept.
enum Packed : quint8 { Invalid, Real, Whole32, Whole64, Text, NullText, Other };

template <class T> void put(QByteArray &out, const T &v) { out.append(reinterpret_cast<const char *>(&v), sizeof v); }
template <class T> T take(const char *&at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    at += sizeof v;
    return v;
}

// Room for `n` more bytes at the end of `out`, where they are written.
char *grow(QByteArray &out, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    return out.data() + at;
}

// The characters of `text` as a column's limit counts them: one for each, a character outside the Basic
// Multilingual Plane (a pair of UTF-16 units) included.
qsizetype characters(QStringView text)
{
    qsizetype pairs = 0;
    for (qsizetype i = 1; i < text.size(); ++i)
        if (text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            ++pairs;
    return text.size() - pairs;
}

void pack(QByteArray &out, quint16 column, const QVariant &value)
{
    // A cell is written straight into its place: a print packs millions of cells.
    constexpr qsizetype head = sizeof(quint16) + sizeof(quint8);
    auto start = [&](Packed k, qsizetype more) {
        char *at = grow(out, head + more);
        std::memcpy(at, &column, sizeof column);
        at[sizeof column] = char(k);
        return at + head;
    };
    auto fixed = [&](Packed k, const auto &v) { std::memcpy(start(k, sizeof v), &v, sizeof v); };
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        start(Invalid, 0);
        return;
    case QMetaType::Double:
        fixed(Real, *static_cast<const double *>(value.constData()));
        return;
    case QMetaType::Int:
        fixed(Whole32, qint32(*static_cast<const int *>(value.constData())));
        return;
    case QMetaType::LongLong:
        fixed(Whole64, qint64(*static_cast<const qlonglong *>(value.constData())));
        return;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull()) {
            start(NullText, 0);
            return;
        }
        // Kept as the engine stores it (UTF-8), with its length in characters as a column's limit counts them.
        const qint32 size = qint32(characters(text));
        const qsizetype cellAt = out.size();
        char *at = start(Text, 2 * qsizetype(sizeof(qint32)) + 3 * text.size());
        std::memcpy(at, &size, sizeof size);
        char *utf8 = at + 2 * sizeof(qint32);
        const qint32 bytes = qint32(QStringEncoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless).appendToBuffer(utf8, text) - utf8);
        std::memcpy(at + sizeof(qint32), &bytes, sizeof bytes);
        out.resize(cellAt + head + 2 * qsizetype(sizeof(qint32)) + bytes);
        return;
    }
    default:
        break;
    }
    QByteArray bytes;
    {
        QDataStream s(&bytes, QIODevice::WriteOnly);
        s << value;
    }
    put(out, column);
    put(out, quint8(Other));
    put(out, qint32(bytes.size()));
    out.append(bytes);
}

// A packed cell as it lies: its column, how its value is kept and where (a text's length in characters and
// its UTF-8 bytes, or another value's length).
struct RawCell {
    quint16 column;
    quint8 kind;
    const char *data;
    qint32 size;
    qint32 bytes;
};

// Calls `cell(const RawCell &)` for each packed cell in order, until it returns false.
template <class F> void walk(const QByteArray &packed, F cell)
{
    const char *at = packed.constData();
    const char *end = at + packed.size();
    while (at < end) {
        RawCell c;
        c.column = take<quint16>(at);
        c.kind = take<quint8>(at);
        c.size = 0;
        c.bytes = 0;
        switch (c.kind) {
        case Real:
        case Whole64:
            c.data = at;
            at += 8;
            break;
        case Whole32:
            c.data = at;
            at += 4;
            break;
        case Text:
            c.size = take<qint32>(at);
            c.bytes = take<qint32>(at);
            c.data = at;
            at += c.bytes;
            break;
        case Other:
            c.size = take<qint32>(at);
            c.data = at;
            at += c.size;
            break;
        default:
            c.data = at;
            break;
        }
        if (!cell(c))
            return;
    }
}

QVariant valueOf(const RawCell &c)
{
    const char *at = c.data;
    switch (c.kind) {
    case Real:
        return take<double>(at);
    case Whole32:
        return take<qint32>(at);
    case Whole64:
        return qlonglong(take<qint64>(at));
    case Text:
        return QString::fromUtf8(c.data, c.bytes);
    case NullText:
        return QString();
    case Other: {
        QVariant v;
        QDataStream s(QByteArray::fromRawData(c.data, c.size));
        s >> v;
        return v;
    }
    default:
        return {};
    }
}

// Calls `cell(column, value)` for each packed cell in order, until it returns false.
template <class F> void unpack(const QByteArray &packed, F cell)
{
    walk(packed, [&](const RawCell &c) { return cell(c.column, valueOf(c)); });
}

QString upperName(const QString &column)
{
    // A name given in upper case already (as the report rules write them) is taken as given.
    for (QChar ch : column)
        if (ch.isLower())
            return column.toUpper();
    return column;
}

} // namespace

PrintColumn::PrintColumn(const QString &name) : m_id(columnNames().idOf(upperName(name))) {}

PrintLine &PrintLine::set(const QString &column, const QVariant &value) { return set(PrintColumn(column), value); }

PrintLine PrintLine::of(const Cell *cells, qsizetype count)
{
    PrintLine line;
    for (qsizetype i = 0; i < count; ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (cells[j].column.id() == cells[i].column.id()) {
                // A column named twice keeps its first place and its last value, as set() does.
                for (qsizetype k = 0; k < count; ++k)
                    line.set(cells[k].column, cells[k].value);
                return line;
            }
    thread_local QByteArray packed;
    packed.resize(0);   // keeps its room from line to line
    for (qsizetype i = 0; i < count; ++i)
        pack(packed, cells[i].column.id(), cells[i].value);
    line.m_packed = QByteArray(packed.constData(), packed.size());
    return line;
}

PrintLine &PrintLine::set(PrintColumn column, const QVariant &value)
{
    const quint16 id = column.id();
    bool again = false;
    walk(m_packed, [&](const RawCell &c) {
        again = c.column == id;
        return !again;
    });
    if (again) {
        // Setting a column twice keeps its place and the last value.
        QByteArray packed;
        unpack(m_packed, [&](quint16 c, const QVariant &v) {
            pack(packed, c, c == id ? value : v);
            return true;
        });
        m_packed = packed;
        return *this;
    }
    thread_local QByteArray cell;
    cell.resize(0);   // keeps its room: a print sets millions of cells
    pack(cell, id, value);
    m_packed.reserve(m_packed.size() + cell.size());   // no room to spare in each of a print's lines
    m_packed.append(cell);
    return *this;
}

QVariant PrintLine::value(const QString &column) const
{
    const quint16 id = columnNames().idOf(upperName(column));
    QVariant found;
    unpack(m_packed, [&](quint16 c, const QVariant &v) {
        if (c != id)
            return true;
        found = v;
        return false;
    });
    return found;
}

QVector<QPair<QString, QVariant>> PrintLine::cells() const
{
    QVector<QPair<QString, QVariant>> out;
    unpack(m_packed, [&](quint16 c, const QVariant &v) {
        out.push_back({columnNames().name(c), v});
        return true;
    });
    return out;
}

const QVector<HeadingColumn> &headingColumns(Heading heading)
{
    static const QVector<HeadingColumn> plain{{"C1", "CompanyName"}, {"C2", "Address"}, {"C3", "Address2"},
                                              {"C4", "City"},        {"C5", "Phone"},   {"C6", "Mobile"},
                                              {"C7", "Email"},       {"C8", "TINNo"},   {"C9", "CSTNo"}};
    static const QVector<HeadingColumn> dealsIn = plain + QVector<HeadingColumn>{{"C13", "DealsIn"}};
    static const QVector<HeadingColumn> none;
    switch (heading) {
    case Heading::Company:
        return plain;
    case Heading::CompanyWithDealsIn:
        return dealsIn;
    case Heading::None:
        break;
    }
    return none;
}

QVariantList readHeading(Database &companyDb, Heading heading)
{
    const auto &cols = headingColumns(heading);
    if (cols.isEmpty())
        return {};
    const std::optional<Row> company = companyDb.first(QStringLiteral("SELECT * FROM Company"));
    if (!company)
        throw DbError(3021, QStringLiteral("No current record: the company has no Company row for the report heading."));
    QVariantList out;
    for (const HeadingColumn &c : cols) {
        const QVariant v = company->value(QString::fromLatin1(c.field));
        out << (v.isNull() ? QVariant() : v);
    }
    return out;
}

namespace {

QString quoted(const QString &name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

// The engine's error of the connection as a DbError.
[[noreturn]] void engineFailed(sqlite3 *engine)
{
    throw DbError(sqlite3_errcode(engine), QString::fromUtf8(sqlite3_errmsg(engine)));
}

// The lines written by one step of the engine when many lines in a row set the same columns: each step
// of an INSERT costs as much again as the row it writes in a table of two hundred columns.
constexpr int kLinesPerStep = 64;

// The INSERTs of the print table for lines of one set of columns, prepared on the engine itself: a print
// writes millions of rows. `stmt` writes one line; `batch` (made when first wanted) kLinesPerStep lines.
struct Statement {
    sqlite3_stmt *stmt = nullptr;
    sqlite3_stmt *batch = nullptr;
    QByteArray sql;        // the INSERT of one line ("... VALUES (?, ?)")
    QByteArray values;     // its values part, repeated for a batch ("(?, ?)")
    QVector<int> limits;   // the longest text of each bound position (0: no limit)
    // The values a line takes from the extras, after its own cells (`own` of them): the same for every line
    // the statement writes, so bound once (a binding stays through each reset), by their place in the extras.
    int own = 0;
    QVector<int> extras;
    Statement() = default;
    Statement(Statement &&o) noexcept
        : stmt(std::exchange(o.stmt, nullptr)), batch(std::exchange(o.batch, nullptr)), sql(std::move(o.sql)),
          values(std::move(o.values)), limits(std::move(o.limits)), own(o.own), extras(std::move(o.extras))
    {
    }
    Statement &operator=(Statement &&) = delete;
    ~Statement()
    {
        sqlite3_finalize(stmt);
        sqlite3_finalize(batch);
    }
};

// Binds `v` as the program's SQL driver stores it: a null text, date or bytes as Null, anything else as the
// engine's reader binds it (numbers as numbers, the rest as text).
int bindValue(sqlite3_stmt *stmt, int i, const QVariant &v)
{
    bool null = !v.isValid() || v.isNull();
    switch (v.typeId()) {
    case QMetaType::QString:
        null = null || static_cast<const QString *>(v.constData())->isNull();
        break;
    case QMetaType::QByteArray:
        null = null || static_cast<const QByteArray *>(v.constData())->isNull();
        break;
    case QMetaType::QDate:
        null = null || v.toDate().isNull();
        break;
    case QMetaType::QDateTime:
        null = null || v.toDateTime().isNull();
        break;
    default:
        break;
    }
    return null ? sqlite3_bind_null(stmt, i) : EngineQuery::bind(stmt, i, v);
}

} // namespace

QStringList printTableColumns(Database &db, const QString &table)
{
    QSqlQuery q(db.handle());
    QStringList out;
    if (!q.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(table))))
        return out;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

void fillTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extra,
               const QHash<QString, int> &maxLength, const Progress &progress)
{
    const Database::Writes writes = Schema::printTables().contains(table, Qt::CaseInsensitive) ? db.printWrites() : Database::Writes::File;
    Transaction tx(db, writes);
    writeTable(db, table, lines, extra, maxLength, progress);
    tx.commit();
}

void writeTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extra,
                const QHash<QString, int> &maxLength, const Progress &progress)
{
    QHash<QString, QString> known;   // upper-case name -> stored name
    for (const QString &c : printTableColumns(db, table))
        known.insert(c.toUpper(), c);
    if (known.isEmpty())
        throw DbError(3078, QStringLiteral("The table '%1' does not exist in %2.").arg(table, db.fileName()));

    QVector<quint16> extraIds;
    QVariantList extraValues;
    for (const auto &e : extra) {
        extraIds << columnNames().idOf(upperName(e.first));
        extraValues << e.second;
    }
    db.exec(QStringLiteral("DELETE FROM %1").arg(quoted(table)));
    sqlite3 *engine = db.engine();
    if (!engine)
        throw DbError(3078, QStringLiteral("The table '%1' cannot be written: no database is open.").arg(table));

    // Each line is bound straight from its packed cells: a print of millions of lines makes no value twice.
    // Lines that set the same columns wait until a step writes kLinesPerStep of them at once.
    std::map<std::pair<QVector<quint16>, int>, Statement> statements;   // by the line's columns, its own first
    Statement *current = nullptr;
    QVector<quint16> ids, currentIds;
    QVarLengthArray<RawCell, 16> cells;
    struct Waiting {
        QVarLengthArray<RawCell, 16> cells;
    };
    std::vector<Waiting> waiting(kLinesPerStep);
    int waitingLines = 0;
    auto tooLongFor = [&](int limit, quint16 id, qsizetype size) {
        if (limit > 0 && size > limit)
            throw DbError(3163, QStringLiteral("The field '%1' is too small to accept the amount of data you attempted to add "
                                               "(%2 characters; it takes %3).")
                                    .arg(columnNames().name(id)).arg(size).arg(limit));
    };
    auto tooLong = [&](int i, qsizetype size) { tooLongFor(current->limits[i], currentIds[i], size); };
    // Binds the extras of `s` to the line of `stmt` whose values start at position `first` (1 for the first).
    auto bindExtras = [&](const Statement &s, sqlite3_stmt *stmt, int first) {
        for (int j = 0; j < s.extras.size(); ++j)
            if (bindValue(stmt, first + s.own + j, extraValues[s.extras[j]]) != SQLITE_OK)
                engineFailed(engine);
    };
    // Binds a waiting line's own values from position `first` (1 for the first) of `stmt`.
    auto bindLine = [&](sqlite3_stmt *stmt, int first, const Waiting &line) {
        int i = 0;
        for (const RawCell &c : line.cells) {
            int rc = SQLITE_OK;
            const char *at = c.data;
            switch (c.kind) {
            case Real:
                rc = sqlite3_bind_double(stmt, first + i, take<double>(at));
                break;
            case Whole32:
                rc = sqlite3_bind_int64(stmt, first + i, take<qint32>(at));
                break;
            case Whole64:
                rc = sqlite3_bind_int64(stmt, first + i, take<qint64>(at));
                break;
            case Text:
                tooLong(i, c.size);
                rc = sqlite3_bind_text(stmt, first + i, c.data, c.bytes, SQLITE_STATIC);
                break;
            case Other: {
                const QVariant v = valueOf(c);
                if (v.typeId() == QMetaType::QString)
                    tooLong(i, characters(v.toString()));
                rc = bindValue(stmt, first + i, v);
                break;
            }
            default:
                rc = sqlite3_bind_null(stmt, first + i);
                break;
            }
            if (rc != SQLITE_OK)
                engineFailed(engine);
            ++i;
        }
    };
    auto step = [&](sqlite3_stmt *stmt) {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            engineFailed(engine);
        sqlite3_reset(stmt);
    };
    // Writes the waiting lines: a whole batch in one step, fewer one by one.
    auto flush = [&] {
        if (waitingLines == kLinesPerStep && !currentIds.isEmpty() && !current->batch && !current->values.isEmpty()) {
            QByteArray sql = current->sql;
            for (int k = 1; k < kLinesPerStep; ++k)
                sql += ", " + current->values;
            // An engine that takes no statement this long writes the lines one by one.
            if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &current->batch, nullptr) != SQLITE_OK) {
                sqlite3_finalize(current->batch);
                current->batch = nullptr;
                current->values.clear();
            } else {
                for (int k = 0; k < kLinesPerStep; ++k)
                    bindExtras(*current, current->batch, 1 + k * int(currentIds.size()));
            }
        }
        if (waitingLines == kLinesPerStep && current->batch) {
            const int perLine = int(currentIds.size());
            for (int k = 0; k < waitingLines; ++k)
                bindLine(current->batch, 1 + k * perLine, waiting[size_t(k)]);
            step(current->batch);
        } else {
            for (int k = 0; k < waitingLines; ++k) {
                bindLine(current->stmt, 1, waiting[size_t(k)]);
                step(current->stmt);
            }
        }
        waitingLines = 0;
    };
    const qint64 total = lines.size();
    qint64 written = 0;
    for (const PrintLine &line : lines) {
        ids.clear();
        cells.clear();
        walk(line.packed(), [&](const RawCell &c) {
            ids << c.column;
            cells.push_back(c);
            return true;
        });
        // The extras a line takes follow its own cells. A statement binds them once, so the lines it writes
        // are those whose own cells and extras are the same columns: a line that sets the title itself and
        // one that takes it from the extras have statements of their own, however alike their columns.
        const int own = int(ids.size());
        QVarLengthArray<int, 16> extras;
        for (int k = 0; k < extraIds.size(); ++k)
            if (!ids.contains(extraIds[k])) {
                ids << extraIds[k];
                extras.append(k);
            }
        if (!current || ids != currentIds || own != current->own) {
            if (current)
                flush();
            auto it = statements.find({ids, own});
            if (it == statements.end()) {
                Statement s;
                QStringList names, marks;
                for (quint16 id : ids) {
                    const QString c = columnNames().name(id);
                    const auto k = known.constFind(c);
                    if (k == known.constEnd())
                        throw DbError(3265, QStringLiteral("Item not found in this collection: the table %1 has no column '%2'.")
                                                .arg(table, c));
                    names << quoted(*k);
                    marks << QStringLiteral("?");
                    s.limits << maxLength.value(c, 0);
                }
                s.values = (QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')')).toUtf8();
                s.sql = (ids.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table))
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(quoted(table), names.join(QStringLiteral(", "))))
                            .toUtf8();
                if (!ids.isEmpty())
                    s.sql += s.values;
                if (sqlite3_prepare_v2(engine, s.sql.constData(), int(s.sql.size()), &s.stmt, nullptr) != SQLITE_OK)
                    engineFailed(engine);
                s.own = own;
                for (int j = 0; j < extras.size(); ++j) {
                    const QVariant &v = extraValues[extras[j]];
                    if (v.typeId() == QMetaType::QString)
                        tooLongFor(s.limits[s.own + j], ids[s.own + j], characters(v.toString()));
                    s.extras << extras[j];
                }
                bindExtras(s, s.stmt, 1);
                it = statements.try_emplace({ids, own}, std::move(s)).first;
            }
            current = &it->second;
            currentIds = ids;
        }
        Waiting &w = waiting[size_t(waitingLines++)];
        w.cells = cells;
        if (waitingLines == kLinesPerStep)
            flush();
        if (progress && ((++written & 511) == 0 || written == total) && !progress(written, total))
            throw Stopped();
    }
    if (current)
        flush();
}

namespace {
// The print table `table` of a school's database (Schema::printTables). Throws DbError for another name.
const Schema::Table &printTable(const QString &table)
{
    const Schema::Table *t = Schema::printTables().contains(table, Qt::CaseInsensitive) ? Schema::findCompanyTable(table) : nullptr;
    if (!t)
        throw DbError(3078, QStringLiteral("The print table '%1' does not exist.").arg(table));
    return *t;
}

// The longest text each column of print table `table` takes (names in upper case).
QHash<QString, int> printLimits(const QString &table)
{
    QHash<QString, int> h;
    for (const Schema::Column &c : printTable(table).columns)
        if (c.length > 0)
            h.insert(c.name.toUpper(), c.length);
    return h;
}
} // namespace

void fillPrintTable(Database &db, const PrintLines &lines, const QString &title, Heading heading, const Progress &progress)
{
    fillPrintTable(db, QStringLiteral("Printing"), lines, printTableExtras(db, title, heading), progress);
}

void fillPrintTable(Database &db, const QString &table, const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extras,
                    const Progress &progress)
{
    if (db.printWrites() != Database::Writes::PrintTablesOnly) {
        fillTable(db, table, lines, extras, printLimits(table), progress);
        return;
    }
    auto print = std::make_unique<PrintFile>(table);
    print->write(lines, extras, progress);
    PrintFile::putInPlace(std::move(print), db);
}

QVector<QPair<QString, QVariant>> printTableExtras(Database &db, const QString &title, Heading heading)
{
    QVector<QPair<QString, QVariant>> extra;
    if (!title.isEmpty())
        extra.push_back({QStringLiteral("T16"), title});
    const QVariantList head = readHeading(db, heading);
    const auto &headCols = headingColumns(heading);
    for (int i = 0; i < headCols.size(); ++i)
        extra.push_back({QString::fromLatin1(headCols[i].column), head[i]});
    return extra;
}

// ---- A print's own file ------------------------------------------------------------------------------

namespace {
QAtomicInteger<quint64> g_printSerial;

// Runs one statement on the engine of `db` as it stands (ATTACH and DETACH run outside any transaction,
// which Database::exec would open for them), with `text` bound to its one parameter when not null.
void engineExec(Database &db, const QString &sql, const QString &text = QString())
{
    sqlite3 *engine = db.engine();
    if (!engine)
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
    sqlite3_stmt *st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(engine, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        engineFailed(engine);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalize(st, sqlite3_finalize);
    if (!text.isNull() && sqlite3_bind_text16(st, 1, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT) != SQLITE_OK)
        engineFailed(engine);
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        engineFailed(engine);
}

// The tables of a print file: the print's lines, in the columns they set, and the values every line takes
// that no line sets itself (the title, the company heading), kept once in the one row of the second.
const QString kLinesTable = QStringLiteral("Lines");
const QString kSameTable = QStringLiteral("Same");

// The columns of `table` in `schema` of `db`, in their stored order (none when there is no such table).
QStringList columnsOf(Database &db, const QString &schema, const QString &table)
{
    sqlite3 *engine = db.engine();
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA %1.table_info(%2)").arg(quoted(schema), quoted(table)).toUtf8();
    if (sqlite3_prepare_v2(engine, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
        engineFailed(engine);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> finalize(st, sqlite3_finalize);
    QStringList out;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
    if (rc != SQLITE_DONE)
        engineFailed(engine);
    return out;
}

bool hasColumn(const QStringList &columns, const QString &name)
{
    return std::any_of(columns.cbegin(), columns.cend(), [&](const QString &c) { return c.compare(name, Qt::CaseInsensitive) == 0; });
}

// Makes `Printing` the view of a print. In the print's own file (`attached` empty), for any connection that
// opens it: every column of the school's print table (a line's own, the value every line takes, or Null where
// the print sets none) and the lines' rowid. On a school's connection, where the print is attached as
// `attached`: a view of the connection's temporary schema over the file's, in place of the connection's own
// empty table or of the previous print's view.
void makePrintingView(Database &db, const QString &table, const QString &attached)
{
    const QString name = quoted(printTable(table).name);
    if (!attached.isEmpty()) {
        const Row kind = db.first(QStringLiteral("SELECT type FROM sqlite_temp_master WHERE name = ? COLLATE NOCASE"), {table}).value_or(Row());
        if (kind.text(QStringLiteral("type")) == QLatin1String("table"))
            db.exec(QStringLiteral("DROP TABLE temp.%1").arg(name));
        else if (kind.text(QStringLiteral("type")) == QLatin1String("view"))
            db.exec(QStringLiteral("DROP VIEW temp.%1").arg(name));
        db.exec(QStringLiteral("CREATE TEMP VIEW %1 AS SELECT * FROM %2.%1").arg(name, quoted(attached)));
        return;
    }
    const QString main = QStringLiteral("main");
    const QStringList lines = columnsOf(db, main, kLinesTable), same = columnsOf(db, main, kSameTable);
    QStringList select;
    for (const Schema::Column &c : printTable(table).columns)
        select << (hasColumn(lines, c.name)  ? QStringLiteral("l.%1").arg(quoted(c.name))
                   : hasColumn(same, c.name) ? QStringLiteral("s.%1 AS %1").arg(quoted(c.name))
                                             : QStringLiteral("NULL AS %1").arg(quoted(c.name)));
    select << QStringLiteral("l.rowid AS rowid");
    // Named without their schema: the view reads its own file's tables wherever the file is attached.
    QString from = QStringLiteral("%1 AS l").arg(quoted(kLinesTable));
    if (!same.isEmpty())
        from += QStringLiteral(", %1 AS s").arg(quoted(kSameTable));
    db.exec(QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3").arg(name, select.join(QStringLiteral(", ")), from));
}

bool aboutTheFolder(qint64 number)
{
    switch (int(number & 0xff)) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}
} // namespace

QString printFolder() { return temporaryFolderName(); }

DbError printFolderError(const DbError &e)
{
    if (!aboutTheFolder(e.number()))
        return e;
    const QString whatToDo = (e.number() & 0xff) == SQLITE_FULL
                                 ? QStringLiteral("Make room on the disk of that folder, then print again.")
                                 : QStringLiteral("Make room on the disk of that folder, or see that the folder is there "
                                                  "and can be written, then print again.");
    return DbError::toldWhole(e.number(), QStringLiteral("The report could not be made in the temporary folder \"%1\" (%2). %3")
                                              .arg(printFolder(), e.text(), whatToDo));
}

DbError printFolderError(const QString &what, int error, const QString &systemWords)
{
    const int number = outOfRoom(error)                        ? SQLITE_FULL
                       : error == EACCES || error == EPERM    ? SQLITE_PERM
                       : error == EROFS                       ? SQLITE_READONLY
                                                              : SQLITE_IOERR;
    const QString why = notWrittenWhy(error, systemWords);
    return printFolderError(DbError(number, what.isEmpty() ? why : QStringLiteral("%1: %2").arg(what, why)));
}

PrintFile::PrintFile(const QString &table)
    : m_table(printTable(table).name), m_file(std::make_unique<PrivateFile>(QStringLiteral("report-XXXXXX.db"))), m_db(QStringLiteral("print"))
{
    try {
        if (!m_file->isOpen())
            throw DbError(SQLITE_CANTOPEN, notWrittenWhy(m_file->openError(), m_file->errorString()));
        // Made empty (the user's alone, a name of its own), then the engine's: it makes a database of it.
        m_file->close();
        m_db.open(m_file->fileName());
        // A print's file is made again from the lines if anything goes wrong: no journal, no waiting for the disk.
        engineExec(m_db, QStringLiteral("PRAGMA journal_mode=OFF"));
        engineExec(m_db, QStringLiteral("PRAGMA synchronous=OFF"));
    } catch (const DbError &e) {
        m_db.close();
        throw printFolderError(DbError(aboutTheFolder(e.number()) ? e.number() : SQLITE_CANTOPEN, e.text()));
    }
}

PrintFile::~PrintFile() = default;

QString PrintFile::path() const { return m_file->fileName(); }

void PrintFile::write(const PrintLines &lines, const QVector<QPair<QString, QVariant>> &extras, const Progress &progress)
{
    const Schema::Table *full = &printTable(m_table);
    // The columns the lines set, and the extras: those no line sets are kept once, the others on every line
    // that does not set its own.
    QVector<char> set;
    for (const PrintLine &line : lines)
        walk(line.packed(), [&](const RawCell &c) {
            if (c.column >= set.size())
                set.resize(c.column + 1, 0);
            set[c.column] = 1;
            return true;
        });
    QVector<QPair<QString, QVariant>> everyLine;
    PrintLine same;
    QSet<QString> lineNames, sameNames;
    for (int id = 0; id < set.size(); ++id)
        if (set[id])
            lineNames.insert(columnNames().name(quint16(id)));
    for (const auto &e : extras) {
        const PrintColumn column(e.first);
        if (column.id() < set.size() && set[column.id()]) {
            everyLine.push_back(e);
        } else {
            same.set(column, e.second);
            sameNames.insert(columnNames().name(column.id()));
        }
    }
    Schema::Table lineTable{kLinesTable, {}, {}}, sameTable{kSameTable, {}, {}};
    for (const Schema::Column &c : full->columns) {
        if (lineNames.remove(c.name.toUpper()))
            lineTable.columns << c;
        if (sameNames.remove(c.name.toUpper()))
            sameTable.columns << c;
    }
    lineNames.unite(sameNames);
    if (!lineNames.isEmpty())
        throw DbError(3265, QStringLiteral("Item not found in this collection: the table %1 has no column '%2'.")
                                .arg(m_table, *std::min_element(lineNames.cbegin(), lineNames.cend())));
    if (lineTable.columns.isEmpty())
        lineTable.columns << full->columns.value(full->indexOf(QStringLiteral("T1")));
    try {
        Transaction tx(m_db);
        m_db.exec(Schema::createSql(lineTable));
        const QHash<QString, int> limits = printLimits(m_table);
        writeTable(m_db, kLinesTable, lines, everyLine, limits, progress);
        if (!sameTable.columns.isEmpty()) {
            m_db.exec(Schema::createSql(sameTable));
            writeTable(m_db, kSameTable, {same}, {}, limits);
        }
        // Any connection that opens the file reads the print under its table's name (`Printing`).
        makePrintingView(m_db, m_table, QString());
        tx.commit();
    } catch (const DbError &e) {
        // A full disk, or a file at the largest size the system lets the program write, is a failed write to
        // the engine ("disk I/O error"): said as what it is.
        if (sqlite3 *engine = m_db.engine(); engine && outOfRoom(sqlite3_system_errno(engine)))
            throw printFolderError(QString(), sqlite3_system_errno(engine), QString());
        throw printFolderError(e);
    }
}

void PrintFile::closeConnection() { m_db.close(); }

namespace {
// The name a print of `table` is attached under, less its number: "print" for `Printing`, "printing2_" for
// `Printing2`.
QString schemaPrefix(const QString &table)
{
    return table.compare(QLatin1String("Printing"), Qt::CaseInsensitive) == 0 ? QStringLiteral("print") : table.toLower() + QLatin1Char('_');
}

// The prints of `table` attached to `school`'s connection, (schema, file), in the order they were attached: a
// print put in place is an attached schema named by schemaPrefix() and a number (the previous one goes as the
// next comes).
QVector<QPair<QString, QString>> attachedPrints(Database &school, const QString &table = QStringLiteral("Printing"))
{
    const QString prefix = schemaPrefix(table);
    QVector<QPair<QString, QString>> out;
    for (const Row &r : school.query(QStringLiteral("PRAGMA database_list"))) {
        const QString name = r.text(QStringLiteral("name"));
        bool number = false;
        if (name.startsWith(prefix))
            name.mid(prefix.size()).toULongLong(&number);
        if (number)
            out.push_back({name, r.text(QStringLiteral("file"))});
    }
    return out;
}
} // namespace

void PrintFile::putInPlace(std::shared_ptr<PrintFile> print, Database &school)
{
    print->m_db.close();
    const QVector<QPair<QString, QString>> earlier = attachedPrints(school, print->m_table);
    const QString schema = schemaPrefix(print->m_table) + QString::number(++g_printSerial);
    try {
        engineExec(school, QStringLiteral("ATTACH DATABASE ? AS %1").arg(schema), print->path());
    } catch (const DbError &e) {
        throw printFolderError(e);
    }
    const auto detach = [&] {
        try {
            engineExec(school, QStringLiteral("DETACH DATABASE %1").arg(schema));
        } catch (const DbError &) {
        }
    };
    try {
        Transaction tx(school, Database::Writes::PrintTablesOnly);
        makePrintingView(school, print->m_table, schema);
        tx.commit();
    } catch (const DbError &e) {
        // The view lies in the connection's temporary file, in the temporary folder.
        detach();
        throw printFolderError(e);
    } catch (...) {
        detach();
        throw;
    }
    for (const auto &e : earlier)
        try {
            engineExec(school, QStringLiteral("DETACH DATABASE %1").arg(quoted(e.first)));
        } catch (const DbError &) {
        }
    // The school's connection holds the print from now on, in place of the previous one, whose file goes on a
    // thread of the program's works: deleting a large file waits for the disk (tens of ms for a large school's
    // print), and this is the window's thread as a print ends. The program's end waits for it.
    const QString key = print->m_table;
    if (std::shared_ptr<void> earlier = school.keepWhileOpen(key, std::move(print)))
        ProgramWorks::start([earlier = std::move(earlier)]() mutable { earlier.reset(); });
}

namespace {
// Column `i` of the row `q` is on, as the layout reads the engine's values.
QVariant valueRead(const EngineQuery &q, int i)
{
    switch (q.type(i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qlonglong(q.id(i));
    case SQLITE_FLOAT:
        return q.amount(i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(q.rawBlob(i)), q.bytes(i));
    default:
        return q.text(i);
    }
}
} // namespace

PrintRows printRowsOf(Database &db, const QString &table)
{
    if (table.compare(QLatin1String("Printing"), Qt::CaseInsensitive) == 0) {
        // The view of a print reads its lines in the print's file: the one attached as the print on a school's
        // connection, the file itself on a connection of its own.
        const QVector<QPair<QString, QString>> attached = attachedPrints(db);
        const QString schema = attached.isEmpty() ? QStringLiteral("main") : attached.last().first;
        PrintRows rows{quoted(schema) + QLatin1Char('.') + quoted(kLinesTable), columnsOf(db, schema, kLinesTable), {}};
        if (!rows.columns.isEmpty()) {
            const QStringList same = columnsOf(db, schema, kSameTable);
            if (!same.isEmpty()) {
                EngineQuery q(db, QStringLiteral("SELECT * FROM %1.%2").arg(quoted(schema), quoted(kSameTable)));
                if (q.next())
                    for (int i = 0; i < same.size(); ++i)
                        rows.same.push_back({same[i], valueRead(q, i)});
            }
            return rows;
        }
    }
    return {quoted(table), printTableColumns(db, table), {}};
}

QString printFileOf(Database &school)
{
    const QVector<QPair<QString, QString>> attached = attachedPrints(school);
    return attached.isEmpty() ? QString() : attached.last().second;
}

void openPrintFile(Database &reader, const QString &file)
{
    try {
        // Gone with its folder while it was shown: told as a fault of the folder, to be printed again.
        if (!QFileInfo::exists(file))
            throw DbError(SQLITE_CANTOPEN, QStringLiteral("the report's file is no longer there"));
        reader.open(file, Database::Access::ReadOnly);
    } catch (const DbError &e) {
        reader.close();
        throw printFolderError(e);
    }
}

} // namespace Reports
