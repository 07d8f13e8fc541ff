#include "DatabaseCheck.h"
#include "Database.h"
#include "Schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace DatabaseCheck {

namespace {

// Calls `pump` at most every 40 ms while a statement of `db` runs.
class Pump {
public:
    Pump(sqlite3 *db, const std::function<void()> &pump) : m_db(db), m_pump(pump)
    {
        if (!m_pump || !m_db)
            return;
        m_clock.start();
        sqlite3_progress_handler(m_db, 5000, &Pump::tick, this);
    }
    ~Pump()
    {
        if (m_pump && m_db)
            sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    }
    Pump(const Pump &) = delete;
    Pump &operator=(const Pump &) = delete;

private:
    static int tick(void *self)
    {
        auto *p = static_cast<Pump *>(self);
        if (p->m_clock.elapsed() >= 40) {
            p->m_clock.restart();
            p->m_pump();
        }
        return 0;
    }
    sqlite3 *m_db;
    std::function<void()> m_pump;
    QElapsedTimer m_clock;
};

} // namespace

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

QString pagesProblem(sqlite3 *db, Depth depth, const std::function<void()> &keepAnswering)
{
    QString error;
    const Pump pump(db, keepAnswering);
    // Every finding is asked for, so that the text can tell how many there were.
    const QStringList rows = firstColumn(db, depth == Depth::Thorough ? "PRAGMA integrity_check(2147483647)"
                                                                      : "PRAGMA quick_check(2147483647)", error);
    if (!error.isEmpty()) {
        raiseWhenBusy(db, error);
        // A page so damaged that the check itself cannot go past it.
        const int rc = sqlite3_errcode(db);
        if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB)
            return QStringLiteral("the database is damaged:\r") + error;
        return error;
    }
    if (rows == QStringList{QStringLiteral("ok")})
        return {};
    // A row may hold several findings, one a line, after a line that names the database.
    QStringList findings;
    for (const QString &row : rows)
        for (const QString &line : row.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.startsWith(QLatin1String("*** in database ")))
                findings << line.trimmed();
    if (findings.isEmpty())
        return QStringLiteral("the database is damaged (the check of its pages gave no answer)");
    QString text = QStringLiteral("the database is damaged:\r") + findings.mid(0, MaxFindingsShown).join(QLatin1Char('\r'));
    if (findings.size() > MaxFindingsShown)
        text += QStringLiteral("\r(%1 findings in all, the first %2 shown)").arg(findings.size()).arg(MaxFindingsShown);
    return text;
}

QString problemOf(sqlite3 *db, Depth depth, const std::function<void()> &keepAnswering, Holds holds)
{
    if (QString pages = pagesProblem(db, depth, keepAnswering); !pages.isEmpty())
        return pages;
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

QString fileProblem(const QString &file, Depth depth, const std::function<void()> &keepAnswering, Holds holds)
{
    if (QString header = headerProblem(file); !header.isEmpty())
        return header;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    struct Close {
        sqlite3 *db;
        ~Close() { sqlite3_close_v2(db); }
    } close{db};
    if (rc != SQLITE_OK)
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    // Another copy of the program saving meanwhile holds the file for a moment at most.
    waitForLocksInSteps(db);
    return problemOf(db, depth, keepAnswering, holds);
}

QString damagedText(const QString &file, const QString &found, const QString &outcome)
{
    return QStringLiteral("The school's database \"%1\" is damaged.\rThe check of the database found: %2.\r%3\r"
                          "Restore the school's last good backup with \"Restore My Data\" on the company list.")
        .arg(QDir::toNativeSeparators(file), found, outcome);
}

} // namespace DatabaseCheck
