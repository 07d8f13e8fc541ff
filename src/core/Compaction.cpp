#include "Compaction.h"
#include "AppState.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "TaskControl.h"
#include "WriteGate.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <optional>
#include <QThread>
#include <QCoreApplication>
#include <sqlite3.h>

QString compactionTempFile(const QString &file)
{
    const QFileInfo fi(file);
    return fi.dir().filePath(QStringLiteral("tmp") + fi.fileName());
}

namespace {

std::function<void(const QString &)> g_stopLook;                 // tests: sees each look for a stop inside a step
std::function<void(const QString &, qint64)> g_pagesRead;       // tests: the pages a step's connection read

// What a refresh asks of its task: whether to stop, and to name the step under way.
class Steps {
public:
    explicit Steps(TaskControl *task) : m_task(task) {}
    bool stopped() const { return m_task && m_task->stopped(); }
    TaskControl *task() const { return m_task; }
    const QString &caption() const { return m_caption; }
    // Names the step that begins now; false when a stop was asked for (the step is not to begin).
    bool begin(const QString &caption) const
    {
        m_caption = caption;
        if (m_task)
            m_task->setCaption(caption);
        return !stopped();
    }
    // A look of a statement of the step whether a stop was asked for.
    bool look() const
    {
        if (g_stopLook)
            g_stopLook(m_caption);
        return stopped();
    }

private:
    TaskControl *m_task;
    mutable QString m_caption;
};

bool isRollback(sqlite3_stmt *statement)
{
    const char *sql = sqlite3_sql(statement);
    return sql && QByteArray(sql).trimmed().left(8).toUpper() == "ROLLBACK";
}

// While it lives, a stop ends the statement under way on `db` at once, whatever the engine is doing (its walk
// of the pages in a check reads no stop of its own): the stop interrupts the engine from the thread that asks for
// it. Each statement also looks as it begins (the engine forgets an interruption that came before its statement)
// and every thousand steps of the engine. Made after the connection is opened, gone before it is closed.
class Interruptible {
public:
    Interruptible(const Steps &steps, sqlite3 *db) : m_steps(steps), m_db(db)
    {
        if (!steps.task())
            return;
        sqlite3_progress_handler(
            db, 1000, [](void *steps) { return static_cast<const Steps *>(steps)->look() ? 1 : 0; }, const_cast<Steps *>(&steps));
        sqlite3_trace_v2(
            db, SQLITE_TRACE_STMT,
            [](unsigned, void *steps, void *statement, void *) {
                auto *begun = static_cast<sqlite3_stmt *>(statement);
                // A rollback puts the file back as it was: it runs to its end.
                if (static_cast<const Steps *>(steps)->look() && !isRollback(begun))
                    sqlite3_interrupt(sqlite3_db_handle(begun));
                return 0;
            },
            const_cast<Steps *>(&steps));
        m_reach.emplace(steps.task(), [db] { sqlite3_interrupt(db); });
    }
    ~Interruptible()
    {
        m_reach.reset();
        if (g_pagesRead) {
            int read = 0, unused = 0;
            sqlite3_db_status(m_db, SQLITE_DBSTATUS_CACHE_MISS, &read, &unused, 0);
            g_pagesRead(m_steps.caption(), read);
        }
        if (!m_steps.task())
            return;
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    Interruptible(const Interruptible &) = delete;
    Interruptible &operator=(const Interruptible &) = delete;

private:
    const Steps &m_steps;
    sqlite3 *m_db;
    std::optional<TaskControl::StopReach> m_reach;
};

// The thorough check of `file` (DatabaseCheck::fileFinding) on a read-only connection of its own that a stop
// interrupts; nothing when a stop was asked for.
std::optional<DatabaseCheck::Finding> checkedUnlessStopped(const QString &file, const Steps &steps)
{
    if (QString header = DatabaseCheck::headerProblem(file); !header.isEmpty())
        return DatabaseCheck::Finding{header, false};
    DatabaseCheck::Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return DatabaseCheck::Finding{c.error(), false};
    waitForLocksInSteps(c.db);
    const Interruptible stops(steps, c.db);
    DatabaseCheck::Finding found = DatabaseCheck::findingOf(c.db);
    if (steps.stopped())
        return std::nullopt;
    return found;
}

// Rebuilds every index of `file` from its table in one transaction, which is kept only when the
// database then passes the thorough check; otherwise it is undone and the damage refused. False when it
// was undone because a stop was asked for.
bool rebuildIndexes(const QString &file, const Steps &steps)
{
    DatabaseCheck::Connection c;
    const int opened = sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READWRITE, nullptr);
    if (opened != SQLITE_OK)
        throw DbError(opened, c.error());
    sqlite3 *const db = c.db;
    waitForLocksInSteps(db);
    const Interruptible stops(steps, db);
    const auto exec = [db](const char *sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(rc, QString::fromUtf8(sqlite3_errmsg(db)));
    };
    exec("PRAGMA synchronous=FULL");
    exec("BEGIN IMMEDIATE");
    QString still;
    try {
        exec("REINDEX");
        still = DatabaseCheck::problemOf(db, DatabaseCheck::Depth::Thorough);
    } catch (const DbError &e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (steps.stopped())
            return false;
        if (e.number() == SQLITE_BUSY || e.number() == SQLITE_LOCKED)
            throw;
        still = e.text();
    }
    if (steps.stopped()) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (!still.isEmpty()) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DbError(DatabaseCheck::ErrDamaged,
                      DatabaseCheck::damagedText(file, still, QStringLiteral("Rebuilding its indexes did not mend it; it was left as it was.")));
    }
    exec("COMMIT");
    return true;
}

} // namespace

void setRefreshStopLook(std::function<void(const QString &step)> look) { g_stopLook = std::move(look); }
void setRefreshPagesRead(std::function<void(const QString &step, qint64 pages)> read) { g_pagesRead = std::move(read); }

bool CompactRepairAccessDB(const QString &file, const QString &password, TaskControl *task)
{
    Q_UNUSED(password);
    const Steps steps(task);
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.isFile())
        throw DbError(3024, QStringLiteral("Could not find file '%1'.").arg(file));
    // A copy left by an older program that crashed while compacting is no reason to fail now.
    const QString tmp = compactionTempFile(fi.absoluteFilePath());
    if (QFileInfo::exists(tmp) && !QFile::remove(tmp))
        throw DbError(3112, QStringLiteral("Could not delete the temporary file '%1'.").arg(tmp));

    // The database is rewritten in place, inside one transaction of the engine: the file keeps its
    // identity, so another copy of the program working on it keeps a valid connection, and every
    // save of that copy either lands before the rewrite, waits for it, or is refused as busy. A
    // failure rolls back through the journal and leaves the file as it was. The program's own
    // connection stays open; the rewrite goes through a connection of its own.
    auto busy = [](const DbError &e) {
        // SQLITE_BUSY (5) and SQLITE_LOCKED (6): another copy of the program kept the file busy for
        // the whole wait.
        return e.number() == 5 || e.number() == 6 || e.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
    };
    Database db(QStringLiteral("compact"));
    try {
        // A damaged database (an empty file too) is not rewritten: a rewrite could lose what is left.
        // Damage in the indexes alone is mended first: the tables hold every record whole.
        if (!steps.begin(QStringLiteral("Checking the school's database")))
            return false;
        const std::optional<DatabaseCheck::Finding> found = checkedUnlessStopped(fi.absoluteFilePath(), steps);
        if (!found)
            return false;
        if (!found->found.isEmpty()) {
            if (!found->indexesOnly)
                throw DbError(DatabaseCheck::ErrDamaged,
                              DatabaseCheck::damagedText(fi.absoluteFilePath(), found->found,
                                                         QStringLiteral("It was not refreshed and was left as it was.")));
            if (!steps.begin(QStringLiteral("Rebuilding the indexes of the school's database")) ||
                !rebuildIndexes(fi.absoluteFilePath(), steps))
                return false;
        }
        if (!steps.begin(QStringLiteral("Rewriting the school's database without its free space")))
            return false;
        db.open(fi.absoluteFilePath());
        const Interruptible stops(steps, db.engine());
        db.exec(QStringLiteral("VACUUM"));
    } catch (const DbError &e) {
        // Nothing was changed: a stop is no failure; anything else refuses the refresh plainly.
        if (steps.stopped())
            return false;
        if (busy(e))
            throw DbError(3045, QStringLiteral("Could not use '%1'; file already in use. Another program is working in this "
                                               "company's database: close it there and try again.")
                                    .arg(fi.fileName()));
        throw;
    }
    db.close();
    return true;
}

namespace {
QString fileStamp(const QString &file)
{
    const QFileInfo fi(file);
    return QStringLiteral("%1 %2").arg(fi.size()).arg(fi.fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());
}
} // namespace

SchoolCheck::SchoolCheck(const QString &file, QObject *parent, Database *guarded, std::optional<quint32> quickCheckedAt)
    : QObject(parent), m_file(file), m_guarded(guarded)
{
    m_stamp = fileStamp(m_file);
    if (m_guarded)
        setWriteGate(*m_guarded, this, [this] { passSave(); });
    m_thread = std::thread([this, quickCheckedAt] {
        bool toldIndexDamage = false;
        const std::optional<DatabaseCheck::Finding> f = DatabaseCheck::besideWork(
            m_file, m_stop, nullptr, DatabaseCheck::PagesPerStep,
            [&](const DatabaseCheck::Finding &index) {
                // Damage in indexes is told at once: saves are refused from here on until the clerk has answered.
                toldIndexDamage = true;
                publish(index.found, true, false, true);
            },
            [this] {
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_lookupsSound = true;
                }
                m_changed.notify_all();
            },
            quickCheckedAt);
        const bool stopped = m_stop.load() || !f;
        const bool couldNotRun = !stopped && !f->notRun.isEmpty();
        // The verdict, unless it only says again what was told (damage in indexes alone), is published
        // with the end of the check: no save waiting at the gate sees the end before what was found.
        const bool tell = !stopped && !couldNotRun && !(toldIndexDamage && f->indexesOnly);
        publish(tell ? f->found : QString(), tell && f->indexesOnly, true, tell);
        if (couldNotRun) {
            const QString why = f->notRun;
            QMetaObject::invokeMethod(
                this,
                [this, why] {
                    m_notRunWhy = why;
                    emit notRun(why);
                },
                Qt::QueuedConnection);
        }
    });
}

void SchoolCheck::publish(const QString &found, bool indexesOnly, bool last, bool tell)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!found.isEmpty()) {
            ++m_damageFound;
            if (!indexesOnly)
                m_unmendable = true;
        }
        if (last)
            m_done.store(true);
    }
    m_changed.notify_all();
    if (!tell)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, found, indexesOnly] {
            m_hasVerdict = true;
            m_found = found;
            m_indexesOnly = indexesOnly;
            if (!found.isEmpty())
                ++m_damageShown;
            emit checked(found, indexesOnly);
        },
        Qt::QueuedConnection);
}

SchoolCheck::~SchoolCheck()
{
    if (m_guarded)
        clearWriteGate(*m_guarded, this);
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

bool SchoolCheck::savesMayGo() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return savesMayGoLocked();
}

void SchoolCheck::answered() { m_damageAnswered.store(m_damageShown); }

bool SchoolCheck::fileChangedSinceStart() const { return fileStamp(m_file) != m_stamp; }

void SchoolCheck::passSave()
{
    int damageBefore = 0;
    bool mayGo = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        mayGo = savesMayGoLocked();
        damageBefore = m_damageFound;
    }
    if (!mayGo) {
        // The save waits for what its look-ups depend on, however long the check takes; on the window's
        // thread under the progress box, which the clerk may cancel.
        const auto waitFor = [this](const std::function<bool()> &stopped) {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!savesMayGoLocked() && !stopped())
                m_changed.wait_for(lock, std::chrono::milliseconds(50));
        };
        const QCoreApplication *app = QCoreApplication::instance();
        if (m_waiter && app && QThread::currentThread() == app->thread()) {
            if (!m_waiter([&](TaskControl &task) { waitFor([&task] { return task.stopped(); }); }))
                throw DbWait(ErrCheckRunning, QStringLiteral("The save was stopped while it waited for the check of the school's "
                                                              "database made after sign-in, so nothing was saved; the entry is "
                                                              "still there. Save it again."));
        } else {
            waitFor([] { return false; });
        }
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_unmendable)
        throw DbError(DatabaseCheck::ErrDamaged,
                      QStringLiteral("The check of the school's database made after sign-in found it damaged, and the refresh "
                                     "cannot mend it, so nothing was saved. Save nothing more in this school: close it and "
                                     "restore its last good backup with \"Restore My Data\" on the company list."));
    // Damage found while the save waited: its look-ups were made before anyone knew.
    if (m_damageFound > 0 && (m_damageAnswered.load() < m_damageFound || m_damageFound > damageBefore))
        throw DbError(DatabaseCheck::ErrDamaged,
                      QStringLiteral("The check of the school's database made after sign-in found it damaged: a look-up may "
                                     "have found the wrong record, so nothing was saved. Answer what the check found first."));
}
