#pragma once
// A query read straight from the connection's engine, for lists of thousands of rows: the values
// go from the engine to the caller without a QVariant between. Database::query() stays the reader
// of everything else; this one is for the few long lists whose time the clerk notices.
//
//   EngineQuery q(db, "SELECT StudentID, RegnNo, Amount FROM Tran WHERE Date <= ?", {dateValue(d)});
//   while (q.next()) { const qint64 id = q.id(0); const QString regnNo = q.text(1); ... }
//
// Parameters are bound by their type, as Database binds them: whole numbers and flags as integers,
// fractions as reals, Null as Null, anything else as text. Every failure (no connection, a statement
// the engine refuses, a failing step) throws DbError with the engine's own number and text.
//
// A statement may call a function of ours: an aggregate, so that the engine adds up a long list
// while it walks an index and hands over the sums only, or a plain function that tells which rows
// to hand over. Such a function is registered on the connection by the first statement that needs
// it and stays there while the connection lasts. A plain function reads the caller's data through
// a pointer bound as a parameter (Pointer).
#include "Database.h"

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <initializer_list>
#include <sqlite3.h>

class EngineQuery {
public:
    // A function of ours: `scalar` for a plain function, `step` and `final` for an aggregate.
    struct Function {
        const char *name;
        int args;
        void (*scalar)(sqlite3_context *, int, sqlite3_value **);
        void (*step)(sqlite3_context *, int, sqlite3_value **);
        void (*final)(sqlite3_context *);
    };
    // A parameter that hands a function of ours the address of the caller's data; the function
    // reads it with sqlite3_value_pointer(value, type) and gets nullptr for any other value.
    struct Pointer {
        void *address = nullptr;
        const char *type = nullptr;   // a literal that outlives the statement
    };

    EngineQuery(Database &db, const QString &sql, const QVariantList &params = {});
    EngineQuery(Database &db, const QString &sql, const QVariantList &params, std::initializer_list<Function> functions);
    ~EngineQuery();
    EngineQuery(const EngineQuery &) = delete;
    EngineQuery &operator=(const EngineQuery &) = delete;

    // Steps to the next row; false after the last one, and from then on.
    bool next()
    {
        if (m_done)
            return false;
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc != SQLITE_DONE)
            fail();
        return false;
    }

    int columnCount() const { return sqlite3_column_count(m_st); }
    // The engine's storage class of a column of this row (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT,
    // SQLITE_BLOB or SQLITE_NULL).
    int type(int i) const { return sqlite3_column_type(m_st, i); }
    bool isNull(int i) const { return sqlite3_column_type(m_st, i) == SQLITE_NULL; }
    // A Null reads as 0.
    qint64 id(int i) const { return sqlite3_column_int64(m_st, i); }
    double amount(int i) const { return sqlite3_column_double(m_st, i); }
    // The UTF-8 text of a column as the engine holds it (nullptr for Null). It stays valid until
    // the next call on this column or the next row; bytes() after it gives its length.
    const unsigned char *rawText(int i) const { return sqlite3_column_text(m_st, i); }
    int bytes(int i) const { return sqlite3_column_bytes(m_st, i); }
    // The bytes of a blob column (nullptr for Null or an empty blob); bytes() after it gives its length.
    const void *rawBlob(int i) const { return sqlite3_column_blob(m_st, i); }
    // A Null reads as empty text.
    QString text(int i) const
    {
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(m_st, i));
        return t ? textOf(t, sqlite3_column_bytes(m_st, i)) : QString();
    }

    // The same as text(), for a column that holds a few values over and over (class, section, ...):
    // each distinct value is made once and shared by the rows that hold it. One Seen per column.
    class Seen {
        friend class EngineQuery;
        struct Value {
            QByteArray bytes;
            QString text;
        };
        QVector<Value> values;
        qsizetype last = 0;
    };
    QString sharedText(int i, Seen &seen) const;

    // Binds `value` to parameter `at` (from 1) of a statement of the engine, by its type as above.
    static int bind(sqlite3_stmt *statement, int at, const QVariant &value);

    // UTF-8 bytes as text; plain ASCII, the common case, is widened without decoding.
    static QString textOf(const char *t, qsizetype n);

private:
    void prepare(const QByteArray &sql);
    void bindAll(const QVariantList &params);
    DbError error() const;
    [[noreturn]] void fail() const;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_st = nullptr;
    bool m_done = false;
};
