#include "Database.h"
#include "DatabaseCheck.h"
#include "LockWait.h"
#include "WriteGate.h"
#include "NextNumber.h"
#include "Schema.h"

#include <QAtomicInt>
#include <mutex>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QRegularExpression>
#include <QSqlRecord>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

DbError::DbError(qint64 number, const QString &text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(text)
{
}

DbError DbError::toldWhole(qint64 number, const QString &text)
{
    DbError e(number, text);
    e.markToldWhole();
    return e;
}

DbError DbError::toBeRead(qint64 number, const QString &text, ToRead read)
{
    DbError e(number, text);
    e.m_toRead = std::move(read);
    return e;
}

DbError DbError::fromSql(const QSqlError &e)
{
    bool ok = false;
    qint64 n = e.nativeErrorCode().toLongLong(&ok);
    if (!ok)
        n = e.type() == QSqlError::NoError ? 0 : 1;
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.driverText();
    return DbError(n, t);
}

QString textValue(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

double amountValue(const QVariant &v)
{
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

qint64 idValue(const QVariant &v)
{
    if (v.isNull())
        return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return ok ? n : qint64(v.toDouble());
}

bool anyNull(const QSqlQuery &q, int columns)
{
    for (int i = 0; i < columns; ++i)
        if (q.value(i).isNull())
            return true;
    return false;
}

QString Row::text(const QString &name) const { return textValue(value(name)); }
double Row::amount(const QString &name) const { return amountValue(value(name)); }
qint64 Row::id(const QString &name) const { return idValue(value(name)); }

int Row::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
QAtomicInt g_serial;

void bindAll(QSqlQuery &q, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
}
} // namespace

Database::Database(QString role) : m_role(std::move(role)), m_saves(std::make_shared<SaveState>())
{
    m_conn = QStringLiteral("orch-%1-%2").arg(m_role).arg(g_serial.fetchAndAddRelaxed(1));
}

Database::~Database() { close(); }

QSqlDatabase Database::handle() const { return QSqlDatabase::database(m_conn, false); }

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_conn) && handle().isOpen();
}

void Database::close()
{
    m_prepared.clear();   // the statements go before their connection
    if (QSqlDatabase::contains(m_conn)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_conn, false);
            if (db.isOpen()) {
                if (m_inTransaction)
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_conn);
    }
    m_inTransaction = false;
    m_ownPrintTables = false;
    m_school = false;
    m_file.clear();
    m_identityKnown = false;
    // What went with the connection goes after it (a print's file once the connection no longer reads it).
    const QHash<QString, std::shared_ptr<void>> kept = std::exchange(m_kept, {});
}

std::shared_ptr<void> Database::keepWhileOpen(const QString &key, std::shared_ptr<void> thing)
{
    return std::exchange(m_kept[key], std::move(thing));
}

void Database::noteFileIdentity()
{
    m_identityPath = QFileInfo(m_file).absoluteFilePath();
    struct stat st {};
    m_identityKnown = ::stat(QFile::encodeName(m_identityPath).constData(), &st) == 0;
    m_device = m_identityKnown ? quint64(st.st_dev) : 0;
    m_inode = m_identityKnown ? quint64(st.st_ino) : 0;
}

bool Database::fileStillInPlace() const
{
    if (!isOpen())
        return false;
    if (!m_identityKnown)
        return true;
    struct stat st {};
    return ::stat(QFile::encodeName(m_identityPath).constData(), &st) == 0 && quint64(st.st_dev) == m_device && quint64(st.st_ino) == m_inode;
}

void Database::requireSameFile() const
{
    if (!m_identityKnown || !isOpen())
        return;
    // The place looked at through the engine's own call of the system: what the engine cannot see, this cannot either.
    struct stat st {};
    errno = 0;
    if (DatabaseCheck::statAsEngine(m_identityPath, st) == 0) {
        if (quint64(st.st_dev) == m_device && quint64(st.st_ino) == m_inode)
            return;
        throw DbError(ErrFileGone, DatabaseCheck::goneText(m_file, QString()));
    }
    const int error = errno;
    // No file of that name, or no folder of that name any more: it was deleted, or moved away (with its folder, as
    // another copy of the program deletes a school). Anything else (the folder closed to the program or not reached,
    // an error of the disk) says nothing of the file itself.
    if (error == ENOENT)
        throw DbError(ErrFileGone, DatabaseCheck::goneText(m_file, QString()));
    const DatabaseCheck::Unreadable u = DatabaseCheck::unreadableBySystem(m_file, error != 0 ? error : EIO);
    throw DbError(u.number, DatabaseCheck::unreadableText(m_file, u, QStringLiteral("Nothing was saved.")));
}

DbError Database::failure(const QSqlError &e, bool saving) const
{
    DbError err = DbError::fromSql(e);
    // A print's own tables lie in the connection's temporary file: their failures are the print's to tell.
    if (!m_school || m_file.isEmpty() || (m_inTransaction && m_printTablesOnly))
        return err;
    sqlite3 *engine = this->engine();
    if (!engine || err.number() <= 0)
        return err;
    const DatabaseCheck::EngineFailure f = DatabaseCheck::engineFailure(engine, int(err.number()));
    const std::optional<DbError> told =
        DatabaseCheck::causeOf(m_file, f, saving ? DatabaseCheck::Step::Save : DatabaseCheck::Step::Read,
                               saving ? QStringLiteral("Nothing was saved.") : QString(), false);
    return told ? *told : err;
}

namespace {
// Waits for another program's lock in short, even steps. A copy of the program that saves at full
// speed takes the lock again and again and leaves only short gaps between its saves; a wait whose
// steps grow, as the engine's own does, would sleep through those gaps until it gives up.
int waitForLock(void *patience, int tries)
{
    const auto *p = static_cast<const LockPatience *>(patience);
    if (p && p->stopped && p->stopped())
        return 0;
    if (p && !p->until.isForever() ? p->until.hasExpired() : qint64(tries) * LockWaitStepUs >= qint64(LockWaitMs) * 1000)
        return 0;
    ::usleep(LockWaitStepUs);
    return 1;
}

// The engine's own connection under a QSqlDatabase; null when it is not open or not an SQLite one.
sqlite3 *engineOf(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3 *const *>(v.constData());
    return nullptr;
}

void waitForLocksInSteps(QSqlDatabase &db)
{
    if (sqlite3 *engine = engineOf(db))
        waitForLocksInSteps(engine);
}
} // namespace

void waitForLocksInSteps(sqlite3 *engine, const LockPatience *patience)
{
    sqlite3_busy_handler(engine, &waitForLock, const_cast<LockPatience *>(patience));
}

sqlite3 *Database::engine() const { return isOpen() ? engineOf(handle()) : nullptr; }


static void configure(QSqlDatabase &db)
{
    QSqlQuery q(db);
    // One file per company: the rollback journal keeps the database in a single file that can
    // be copied, backed up and replaced.
    q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
}

// The column definitions of a stored CREATE TABLE statement ("\"T1\" TEXT COLLATE NOCASE", ...), as written.
static QStringList columnDefinitions(const QString &createSql)
{
    const qsizetype open = createSql.indexOf(QLatin1Char('(')), close = createSql.lastIndexOf(QLatin1Char(')'));
    QStringList out;
    if (open < 0 || close <= open)
        return out;
    QString part;
    int depth = 0;
    QChar quote;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar ch = createSql[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'') || ch == QLatin1Char('`') || ch == QLatin1Char('[')) {
            quote = ch == QLatin1Char('[') ? QLatin1Char(']') : ch;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
        } else if (ch == QLatin1Char(')')) {
            --depth;
        } else if (ch == QLatin1Char(',') && depth == 0) {
            out << part.trimmed();
            part.clear();
            continue;
        }
        part += ch;
    }
    if (!part.trimmed().isEmpty())
        out << part.trimmed();
    return out;
}

// A print's rows are this connection's own: each print table of the file gets a table of the same name and
// columns in the connection's temporary schema, which every statement that names the table finds before
// the file's. Its rows live in a temporary file, gone when the connection closes, so a print never makes the
// school's file larger or goes into its backup, and two copies of the program printing at once each read
// their own print.
static bool keepPrintTablesApart(QSqlDatabase &db, const QString &file)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA temp_store=FILE"));
    QVector<QPair<QString, QStringList>> tables;   // name, column definitions as stored
    if (!q.exec(QStringLiteral("SELECT name, sql FROM main.sqlite_master WHERE type = 'table'")))
        throw DbError::fromSql(q.lastError());
    while (q.next())
        if (Schema::printTables().contains(q.value(0).toString(), Qt::CaseInsensitive))
            tables.push_back({q.value(0).toString(), columnDefinitions(q.value(1).toString())});
    q.finish();
    // A school's database has every print table; the company list keeps its small slip table in its file.
    if (tables.size() != Schema::printTables().size())
        return false;
    for (const auto &table : tables) {
        // Empty until the first print puts the print's own file in its place (Reports::PrintFile).
        const QString sql = QStringLiteral("CREATE TEMP TABLE \"%1\" (%2)").arg(table.first, table.second.join(QStringLiteral(", ")));
        if (!q.exec(sql))
            throw DbError(DbError::fromSql(q.lastError()).number(),
                          QStringLiteral("The print tables of \"%1\" could not be made: %2").arg(QDir::toNativeSeparators(file), q.lastError().text()));
    }
    return !tables.isEmpty();
}

// The engine's error of an open, with the file it was about (the engine's text does not name it).
static DbError openError(const QSqlError &e, const QString &file)
{
    const DbError err = DbError::fromSql(e);
    return DbError(err.number(), QStringLiteral("%1: \"%2\"").arg(err.text(), QDir::toNativeSeparators(file)));
}

void Database::open(const QString &file, Access access)
{
    DatabaseCheck::prepareEngine();
    close();
    const QFileInfo fi(file);
    // A school's file that cannot be read is told so, in words of its own.
    const bool school = m_role == QLatin1String("company") || m_role == QLatin1String("target") || m_role == QLatin1String("print-school");
    m_school = false;
    if (school && !file.isEmpty())
        if (const std::optional<DatabaseCheck::Unreadable> u = DatabaseCheck::unreadable(file))
            DatabaseCheck::raiseUnreadable(file, *u, QStringLiteral("It was not opened."));
    if (file.isEmpty() || !fi.exists() || !fi.isFile())
        throw DbError(3024, QStringLiteral("Could not find file '%1'.").arg(QDir::toNativeSeparators(file)));
    // What another school allowed its saves says nothing of this one.
    // (The file is taken as this one's only once its saves were set: an open that failed there sets them again.)
    if (fi.absoluteFilePath() != m_savesFile) {
        m_saves->set(SaveState::Saves::Go);
        m_savesFile = fi.absoluteFilePath();
    }
    // A fresh name per open: earlier QSqlQuery objects can never reach the new file.
    m_conn = QStringLiteral("orch-%1-%2").arg(m_role).arg(g_serial.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(LockWaitMs) +
                         (access == Access::ReadOnly ? QStringLiteral(";QSQLITE_OPEN_READONLY") : QString()));
    // A school's file that the system did not give, or that is damaged, is told so, not as what the engine made of
    // it. Telling the two apart reads the whole file: its teller has that done as a task (DbError::toRead).
    const auto unreadableSchool = [&](const DbError &err, sqlite3 *engine) {
        if (school && err.number() > 0)
            if (std::optional<DbError> told = DatabaseCheck::causeOf(file, DatabaseCheck::engineFailure(engine, int(err.number())),
                                                                     DatabaseCheck::Step::Open, QStringLiteral("It was not opened."), false))
                return *told;
        return err;
    };
    if (!db.open()) {
        DbError err = unreadableSchool(openError(db.lastError(), file), nullptr);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_conn);
        throw err;
    }
    waitForLocksInSteps(db);
    // A file that is not a database opens without complaint; the first read tells.
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        DbError err = unreadableSchool(openError(probe.lastError(), file), engineOf(db));
        probe = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_conn);
        throw err;
    }
    probe = QSqlQuery();
    configure(db);
    try {
        // The program's connection to its school ("company") prints; tools and checks see the file as it is.
        m_ownPrintTables = m_role == QLatin1String("company") && keepPrintTablesApart(db, file);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_conn);
        throw;
    }
    m_file = file;
    m_school = school;
    noteFileIdentity();
}

void Database::create(const QString &file)
{
    close();
    if (QFileInfo::exists(file))
        throw DbError(3204, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(file)));
    m_savesFile = QFileInfo(file).absoluteFilePath();
    m_saves->set(SaveState::Saves::Go);
    m_conn = QStringLiteral("orch-%1-%2").arg(m_role).arg(g_serial.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_conn);
    db.setDatabaseName(file);
    if (!db.open()) {
        DbError err = DbError::fromSql(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_conn);
        throw err;
    }
    waitForLocksInSteps(db);
    configure(db);
    m_file = file;
    noteFileIdentity();
}

quint64 Database::changeCount() const
{
    if (!isOpen())
        return 0;
    sqlite3 *engine = engineOf(handle());
    return engine ? quint64(sqlite3_total_changes64(engine)) : 0;
}

namespace {
// True for a statement that changes the database (its first word tells).
bool writes(const QString &sql)
{
    static const QStringList verbs{QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
                                   QStringLiteral("REPLACE"), QStringLiteral("CREATE"), QStringLiteral("DROP"),
                                   QStringLiteral("ALTER")};
    const QStringView s = QStringView(sql).trimmed();
    qsizetype n = 0;
    while (n < s.size() && s[n].isLetter())
        ++n;
    const QStringView verb = s.first(n);
    for (const QString &v : verbs)
        if (verb.compare(v, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
} // namespace

void Database::requireOpen() const
{
    if (!isOpen())
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
}

QSqlQuery Database::cursor(const QString &sql, const QVariantList &params)
{
    requireOpen();
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw failure(q.lastError(), writes(sql));
    bindAll(q, params);
    if (!q.exec())
        throw failure(q.lastError(), writes(sql));
    return q;
}

namespace {
// Ends the use of a kept statement however its reading ends: its read lock and rows are let go.
struct Finished {
    QSqlQuery &q;
    ~Finished() { q.finish(); }
};
} // namespace

QSqlQuery &Database::run(const QString &sql, const QVariantList &params)
{
    requireOpen();
    auto it = m_prepared.find(sql);
    // A call with another number of values than the last one gets a statement of its own, so that
    // nothing an earlier call bound is used again.
    if (it != m_prepared.end() && it->boundValues().size() != params.size()) {
        m_prepared.erase(it);
        it = m_prepared.end();
    }
    if (it == m_prepared.end()) {
        if (m_prepared.size() >= 128)
            m_prepared.clear();
        QSqlQuery q(handle());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            throw failure(q.lastError(), writes(sql));
        it = m_prepared.insert(sql, q);
    }
    QSqlQuery &q = *it;
    bindAll(q, params);
    if (!q.exec()) {
        const DbError err = failure(q.lastError(), writes(sql));
        q.finish();
        throw err;
    }
    return q;
}


qint64 Database::exec(const QString &sql, const QVariantList &params)
{
    if (!m_inTransaction && m_identityKnown && writes(sql)) {
        // A write on its own gets the write lock first, so that the file is checked under it.
        std::optional<Transaction> t;
        try {
            t.emplace(*this);
        } catch (const DbError &e) {
            // A transaction begun by a statement of the caller's own: the write goes into it, once the
            // file is known to be still in place.
            if (!e.text().contains(QLatin1String("within a transaction")))
                throw;
            requireSameFile();
        }
        qint64 n = 0;
        {
            QSqlQuery &q = run(sql, params);
            Finished done{q};
            n = q.numRowsAffected();
        }
        if (t)
            t->commit();
        return n;
    }
    QSqlQuery &q = run(sql, params);
    Finished done{q};
    return q.numRowsAffected();
}

Rows Database::query(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = run(sql, params);
    Finished done{q};
    Rows rows;
    const QSqlRecord rec = q.record();
    QStringList names;
    names.reserve(rec.count());
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    while (q.next()) {
        QVariantList vals;
        vals.reserve(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            vals << q.value(i);
        rows.push_back(Row(names, vals));
    }
    if (q.lastError().isValid())
        throw failure(q.lastError(), false);
    return rows;
}

std::optional<Row> Database::first(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = run(sql, params);
    Finished done{q};
    if (!q.next()) {
        if (q.lastError().isValid())
            throw failure(q.lastError(), false);
        return std::nullopt;
    }
    const QSqlRecord rec = q.record();
    QStringList names;
    QVariantList vals;
    for (int i = 0; i < rec.count(); ++i) {
        names << rec.fieldName(i);
        vals << q.value(i);
    }
    return Row(names, vals);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = run(sql, params);
    Finished done{q};
    if (q.next())
        return q.value(0);
    if (q.lastError().isValid())
        throw failure(q.lastError(), false);
    return QVariant();
}

bool Database::hasRows(const QString &sql, const QVariantList &params)
{
    QSqlQuery &q = run(sql, params);
    Finished done{q};
    bool any = q.next();
    if (!any && q.lastError().isValid())
        throw failure(q.lastError(), false);
    return any;
}

static bool isIdentifier(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

qint64 Database::nextKey(const QString &table, const QString &column)
{
    if (!isIdentifier(table) || !isIdentifier(column))
        throw DbError(3075, QStringLiteral("Invalid table or column name."));
    return NextNumber::after({scalar(QStringLiteral("SELECT Max(\"%1\") AS a FROM \"%2\"").arg(column, table))});
}

// A stored key or number as a whole number (a fraction as the nearest, a half away from zero):
// nothing for Null, 0 for what is no number; `fits` is false (and nothing returned) for a number
// beyond the 64-bit whole numbers.
static std::optional<qint64> wholeNumber(const QVariant &v, bool &fits)
{
    fits = true;
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) {
        // Whole numbers as the engine returns them, and texts of whole numbers, exactly.
        const qint64 n = v.toLongLong(&ok);
        if (ok)
            return n;
        if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
            fits = false;
            return std::nullopt;
        }
    }
    const double d = v.toDouble(&ok);
    if (!ok || std::isnan(d))
        return qint64(0);   // no number: as an empty column
    // 2^63 is the first double past the largest 64-bit whole number.
    if (d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
        fits = false;
        return std::nullopt;
    }
    return qint64(std::llround(d));
}

qint64 NextNumber::after(std::initializer_list<QVariant> largest)
{
    std::optional<qint64> top;
    for (const QVariant &v : largest) {
        bool fits = true;
        const std::optional<qint64> n = wholeNumber(v, fits);
        if (!fits)
            throw DbError(NextNumber::ErrNoNextNumber,
                          QStringLiteral("Overflow: the largest number stored is too large for a next number to follow it."));
        if (n && (!top || *n > *top))
            top = n;
    }
    if (!top)
        return 1;
    if (*top == std::numeric_limits<qint64>::max())
        throw DbError(NextNumber::ErrNoNextNumber, QStringLiteral("Overflow: no number follows the largest number stored (%1).").arg(*top));
    return *top + 1;
}

QStringList Database::columns(const QString &table)
{
    QStringList out;
    for (const Row &r : query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        out << r.text("name");
    return out;
}

bool Database::tableExists(const QString &table)
{
    return hasRows(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name = ? COLLATE NOCASE"), {table});
}

void Database::begin(Writes writes)
{
    requireOpen();
    if (m_inTransaction)
        throw DbError(3034, QStringLiteral("A transaction is already in progress."));
    QSqlQuery q(handle());
    if (writes == Writes::PrintTablesOnly) {
        if (!q.exec(QStringLiteral("BEGIN DEFERRED")))
            throw failure(q.lastError(), false);
        m_inTransaction = true;
        m_printTablesOnly = true;
        return;
    }
    m_saves->pass();
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        throw failure(q.lastError(), true);
    // Under the write lock: another copy of the program that deletes or replaces the file does so
    // while it holds the file, so a file still in place now stays the company's until the commit.
    try {
        requireSameFile();
    } catch (const DbError &) {
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    m_inTransaction = true;
    m_printTablesOnly = false;
}

void Database::commit()
{
    requireOpen();
    QSqlQuery q(handle());
    if (!q.exec(QStringLiteral("COMMIT"))) {
        DbError err = failure(q.lastError(), true);
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
        m_inTransaction = false;
        throw err;
    }
    m_inTransaction = false;
}

void Database::rollback()
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    if (isOpen())
        QSqlQuery(handle()).exec(QStringLiteral("ROLLBACK"));
}

Transaction::Transaction(Database &db, Database::Writes writes) : m_db(db) { m_db.begin(writes); }

Transaction::~Transaction()
{
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    m_done = true;
    m_db.commit();
}

Recordset::Recordset(Database &db, QString table) : m_db(db), m_table(std::move(table)) {}

void Recordset::addNew()
{
    m_mode = Mode::Add;
    m_cols.clear();
    m_vals.clear();
}

void Recordset::edit(const QString &where, const QVariantList &params)
{
    m_mode = Mode::Edit;
    m_where = where;
    m_whereParams = params;
    m_cols.clear();
    m_vals.clear();
}

void Recordset::set(const QString &column, const QVariant &value)
{
    for (int i = 0; i < m_cols.size(); ++i)
        if (m_cols[i].compare(column, Qt::CaseInsensitive) == 0) {
            m_vals[i] = value;
            return;
        }
    m_cols << column;
    m_vals << value;
}

qint64 Recordset::update()
{
    if (m_mode == Mode::None)
        throw DbError(3020, QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (!isIdentifier(m_table))
        throw DbError(3078, QStringLiteral("The table name is not valid."));
    for (const QString &c : m_cols)
        if (!isIdentifier(c))
            throw DbError(3265, QStringLiteral("Item not found in this collection."));
    qint64 n = 0;
    if (m_mode == Mode::Add) {
        QStringList quoted, marks;
        for (const QString &c : m_cols) {
            quoted << QStringLiteral("\"%1\"").arg(c);
            marks << QStringLiteral("?");
        }
        n = m_db.exec(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(m_table, quoted.join(','), marks.join(',')), m_vals);
    } else {
        if (m_cols.isEmpty())
            return 0;
        QStringList sets;
        for (const QString &c : m_cols)
            sets << QStringLiteral("\"%1\" = ?").arg(c);
        QVariantList all = m_vals;
        all += m_whereParams;
        n = m_db.exec(QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3").arg(m_table, sets.join(','), m_where), all);
    }
    m_mode = Mode::None;
    return n;
}

QString likePrefix(const QString &typed)
{
    // GLOB knows "*", "?" and sets; a "*", "?" or "[" that stands for itself is written as a set of one.
    QString out;
    out.reserve(typed.size() + 1);
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (c == QLatin1Char('#')) {
            out += QStringLiteral("[0-9]");
        } else if (c != QLatin1Char('[')) {
            out += c;
        } else {
            const qsizetype close = typed.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                throw DbError(93, QStringLiteral("Invalid pattern string: the \"[\" at character %1 opens a set of characters that no "
                                                 "\"]\" closes.")
                                      .arg(i + 1));
            QString members = typed.mid(i + 1, close - i - 1);
            i = close;
            const bool negated = members.startsWith(QLatin1Char('!')) && members.size() > 1;
            if (negated)
                members.remove(0, 1);
            if (members.isEmpty())
                continue;   // "[]" stands for nothing
            // A "^" first in the set would turn it round: put it last.
            if (members.startsWith(QLatin1Char('^')) && members.size() > 1)
                members = members.mid(1) + QLatin1Char('^');
            if (members == QLatin1String("^") && !negated)
                out += QLatin1Char('^');
            else
                out += QLatin1Char('[') + (negated ? QStringLiteral("^") : QString()) + members + QLatin1Char(']');
        }
    }
    out += QLatin1Char('*');
    return out;
}

bool matchesPattern(const QString &value, const QString &pattern)
{
    // The engine's lower() folds the ASCII letters only; GLOB itself is the engine's own.
    auto lower = [](const QString &s) {
        QByteArray b = s.toUtf8();
        for (char &c : b)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return b;
    };
    return sqlite3_strglob(lower(pattern).constData(), lower(value).constData()) == 0;
}

QVariant dateValue(const QDate &d)
{
    if (!d.isValid())
        return QVariant(QMetaType(QMetaType::QString));
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate dateFrom(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString();
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
}
