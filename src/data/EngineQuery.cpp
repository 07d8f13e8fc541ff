/*
 * Compiles one SQL statement on the SQLite connection that Qt already holds open, binds its
 * parameters by type, and turns column bytes into QString. Construction keeps a fixed order: fetch
 * the engine pointer, prepare, then bind everything, so rows can be stepped as soon as the object
 * exists. The connection is borrowed and must stay open while the query lives; the statement is
 * owned. Since a destructor does not run when its constructor throws, prepare() and bindAll()
 * finalize the statement themselves before throwing.
 */
#include "EngineQuery.h"

#include <QSqlDriver>
#include <cstring>
#include <limits>

namespace {

// The engine's connection under the Qt connection of `db`; DbError when there is none.
sqlite3 *engineOf(Database &db)
{
    const auto invalid = [] { return DbError(3420, QStringLiteral("Object invalid or no longer set.")); };
    if (!db.isOpen())
        throw invalid();
    const QSqlDatabase h = db.handle();
    const QVariant v = h.driver() ? h.driver()->handle() : QVariant();
    // The cast below is valid only if the variant really holds a sqlite3*, so the type name is
    // compared first; another driver's handle ends in the same error as a closed connection.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        throw invalid();
    sqlite3 *engine = *static_cast<sqlite3 *const *>(v.constData());
    if (!engine)
        throw invalid();
    return engine;
}

int bindOne(sqlite3_stmt *st, int at, const QVariant &v)
{
    // Tested before the switch, whose default would bind a Pointer as text. The null destructor
    // leaves ownership with the caller, so the address must outlive the statement's use of it.
    if (v.metaType() == QMetaType::fromType<EngineQuery::Pointer>()) {
        const auto *p = static_cast<const EngineQuery::Pointer *>(v.constData());
        return sqlite3_bind_pointer(st, at, p->address, p->type, nullptr);
    }
    if (v.isNull())
        return sqlite3_bind_null(st, at);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return sqlite3_bind_int64(st, at, v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        // SQLite integers are signed 64-bit: 9223372036854775807 still binds as an integer, while
        // 9223372036854775808 goes in as a real and may lose low digits.
        return u <= qulonglong(std::numeric_limits<qint64>::max()) ? sqlite3_bind_int64(st, at, qint64(u))
                                                                   : sqlite3_bind_double(st, at, double(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes the engine copy the bytes at once, because `b` is gone when this
        // returns; the text case below needs it too.
        return sqlite3_bind_blob64(st, at, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        return sqlite3_bind_text64(st, at, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

} // namespace

int EngineQuery::bind(sqlite3_stmt *statement, int at, const QVariant &value) { return bindOne(statement, at, value); }

EngineQuery::EngineQuery(Database &db, const QString &sql, const QVariantList &params) : m_db(engineOf(db))
{
    prepare(sql.toUtf8());
    bindAll(params);
}

EngineQuery::EngineQuery(Database &db, const QString &sql, const QVariantList &params, std::initializer_list<Function> functions)
    : m_db(engineOf(db))
{
    const QByteArray text = sql.toUtf8();
    try {
        prepare(text);
    } catch (const DbError &) {
        // The first statement on this connection that calls our functions registers those not
        // there yet and tries again; any other fault fails again and is reported as it is.
        bool added = false;
        for (const Function &a : functions) {
            sqlite3_stmt *known = nullptr;
            // Name and argument count are matched together, since SQLite keeps f(x) and f(x, y) as
            // separate functions.
            const char *ask = "SELECT 1 FROM pragma_function_list WHERE name = ?1 COLLATE NOCASE AND narg = ?2";
            bool there = false;
            if (sqlite3_prepare_v2(m_db, ask, -1, &known, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(known, 1, a.name, -1, SQLITE_STATIC);
                sqlite3_bind_int(known, 2, a.args);
                there = sqlite3_step(known) == SQLITE_ROW;
            }
            sqlite3_finalize(known);
            if (there)
                continue;
            // SQLITE_DIRECTONLY keeps the function out of views and triggers. A failure here leaks
            // nothing, as the failed prepare() left m_st null.
            if (sqlite3_create_function_v2(m_db, a.name, a.args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, a.scalar, a.step,
                                           a.final, nullptr) != SQLITE_OK)
                fail();
            added = true;
        }
        if (!added)
            throw;
        prepare(text);
    }
    bindAll(params);
}

void EngineQuery::prepare(const QByteArray &text)
{
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_st, nullptr) != SQLITE_OK) {
        // Read before finalizing, because the error belongs to the connection and later calls may
        // replace it.
        const DbError e = error();
        sqlite3_finalize(m_st);
        m_st = nullptr;
        throw e;
    }
    if (!m_st)   // only blanks or a comment
        throw DbError(SQLITE_MISUSE, QStringLiteral("The statement is empty."));
}

void EngineQuery::bindAll(const QVariantList &params)
{
    // The engine reports the highest parameter number, not the number of uses: ?1 written twice
    // needs one value, a lone ?2 needs two.
    if (params.size() != sqlite3_bind_parameter_count(m_st)) {
        sqlite3_finalize(m_st);
        m_st = nullptr;
        throw DbError(SQLITE_RANGE, QStringLiteral("Parameter count mismatch"));
    }
    for (int i = 0; i < params.size(); ++i)
        if (bindOne(m_st, i + 1, params[i]) != SQLITE_OK) {
            const DbError e = error();
            sqlite3_finalize(m_st);
            m_st = nullptr;
            throw e;
        }
}

EngineQuery::~EngineQuery() { sqlite3_finalize(m_st); }

DbError EngineQuery::error() const { return DbError(sqlite3_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db))); }

void EngineQuery::fail() const { throw error(); }

QString EngineQuery::textOf(const char *t, qsizetype n)
{
    // ORing the bytes shows whether one has its high bit set: "AB" gives 0x43 and is widened, "é"
    // (0xC3 0xA9) gives 0xEB and is decoded.
    unsigned char any = 0;
    for (qsizetype k = 0; k < n; ++k)
        any |= static_cast<unsigned char>(t[k]);
    return any < 0x80 ? QString::fromLatin1(t, n) : QString::fromUtf8(t, n);
}

QString EngineQuery::sharedText(int i, Seen &seen) const
{
    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
    if (!t)
        return QString();
    // Asked after the text, since fetching that may convert the value and change its length.
    const int n = sqlite3_column_bytes(m_st, i);
    const Seen::Value *values = seen.values.constData();
    const qsizetype count = seen.values.size();
    // Short values, compared in place.
    const auto same = [&](qsizetype k) {
        const QByteArray &b = values[k].bytes;
        if (b.size() != n)
            return false;
        const char *u = b.constData();
        for (int j = 0; j < n; ++j)
            if (u[j] != t[j])
                return false;
        return true;
    };
    // The value of the row before is the likeliest.
    if (seen.last < count && same(seen.last))
        return values[seen.last].text;
    for (qsizetype k = 0; k < count; ++k)
        if (same(k)) {
            seen.last = k;
            return values[k].text;
        }
    QString value = textOf(t, n);
    // The cap bounds the linear search: a 65th distinct value is still returned correctly, but
    // built anew for each row unless it is stored already.
    if (count < 64) {
        seen.last = count;
        seen.values.push_back({QByteArray(t, n), value});
    }
    return value;
}
