#include "Compaction.h"
#include "AppState.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "ProgramWorks.h"
#include "TaskControl.h"
#include "WriteGate.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <optional>
#include <QThread>
#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <exception>
#include <new>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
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

// `check` of `file` on a read-only connection of its own (after DatabaseCheck::headerProblem) that a stop
// interrupts, its wait for another program's lock too; nothing when a stop was asked for.
std::optional<DatabaseCheck::Finding> checkedUnlessStopped(const QString &file, const Steps &steps,
                                                           const std::function<DatabaseCheck::Finding(sqlite3 *)> &check)
{
    // A file that cannot be read raises DbError in words of its own: nothing is known of what it holds.
    if (QString header = DatabaseCheck::headerProblem(file); !header.isEmpty())
        return DatabaseCheck::Finding{header, false};
    const LockPatience patience{[&steps] { return steps.stopped(); }};
    DatabaseCheck::Connection c;
    if (const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr); rc != SQLITE_OK) {
        DatabaseCheck::raiseWhenUnreadable(file, DbError(rc, c.error()));
        return DatabaseCheck::Finding{c.error(), false};
    }
    waitForLocksInSteps(c.db, &patience);
    const Interruptible stops(steps, c.db);
    DatabaseCheck::Finding found;
    try {
        found = check(c.db);
    } catch (const DbError &e) {
        // A wait for a lock that the stop ended says busy: it was the stop.
        if (steps.stopped())
            return std::nullopt;
        DatabaseCheck::raiseWhenUnreadable(file, e);
        throw;
    }
    if (steps.stopped())
        return std::nullopt;
    // What the engine found wrong is damage only in a file the system reads to its end.
    DatabaseCheck::raiseWhenUnreadable(file, found.found);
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
        // (The engine's number may be an extended one: busy recovering, say.)
        const int primary = int(e.number()) & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw;
        // A file the system could not read is told as that, not as damage.
        DatabaseCheck::raiseWhenUnreadable(file, e);
        still = e.text();
    }
    if (steps.stopped()) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (!still.isEmpty()) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // What the engine found wrong is damage only in a file the system reads to its end.
        DatabaseCheck::raiseWhenUnreadable(file, still);
        throw DbError(DatabaseCheck::ErrDamaged,
                      DatabaseCheck::damagedText(file, still, QStringLiteral("Rebuilding its indexes did not mend it; it was left as it was.")));
    }
    exec("COMMIT");
    return true;
}

} // namespace

void setRefreshStopLook(std::function<void(const QString &step)> look) { g_stopLook = std::move(look); }
void setRefreshPagesRead(std::function<void(const QString &step, qint64 pages)> read) { g_pagesRead = std::move(read); }

std::optional<QString> quickProblemUnlessStopped(const QString &file, std::optional<quint32> &changeCounter, TaskControl *task)
{
    changeCounter.reset();
    const Steps steps(task);
    std::optional<quint32> counter;
    const std::optional<DatabaseCheck::Finding> found = checkedUnlessStopped(
        file, steps, [&counter](sqlite3 *db) { return DatabaseCheck::Finding{DatabaseCheck::quickProblemOf(db, counter), false}; });
    if (!found)
        return std::nullopt;
    changeCounter = counter;
    return found->found;
}

bool CompactRepairAccessDB(const QString &file, const QString &password, TaskControl *task)
{
    Q_UNUSED(password);
    const Steps steps(task);
    const QFileInfo fi(file);
    if (file.isEmpty())
        throw DbError(3024, QStringLiteral("Could not find file '%1'.").arg(file));
    if (const std::optional<DatabaseCheck::Unreadable> u = DatabaseCheck::unreadable(file))
        DatabaseCheck::raiseUnreadable(file, *u, QStringLiteral("It was not refreshed."));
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
        const std::optional<DatabaseCheck::Finding> found =
            checkedUnlessStopped(fi.absoluteFilePath(), steps, [](sqlite3 *db) { return DatabaseCheck::findingOf(db); });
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

// What the check's thread shares with its object, for as long as either needs it.
struct CheckShared {
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::shared_ptr<SaveState> state;   // the school's, or the check's own when it guards no connection
    SaveState::Claim claim = SaveState::NoClaim;   // the check's claim on the state, taken before its thread starts
    QPointer<SchoolCheck> owner;        // read on the object's thread only
};

namespace {

// The threads of the checks still running. Never destroyed: a thread that outlives the program's end (one of
// the program's works, stopped and waited for there with the rest) still finds it.
struct RunningChecks {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
    bool ending = false;   // the application object goes: nothing is told to a check any more
};
RunningChecks &runningChecks()
{
    static auto *r = new RunningChecks;
    return *r;
}

// As the application object goes, the checks' threads tell nothing more through it, and they are stopped.
// (The program's own end has stopped and waited for them before; this is for whatever else ends its
// application object with a check running.)
void endRunningChecks()
{
    {
        RunningChecks &r = runningChecks();
        const std::lock_guard<std::mutex> lock(r.mutex);
        r.ending = true;
    }
    ProgramWorks::stopAll();
}

// Runs `tell` with the check on its object's thread, unless the check was stopped (deleted) or the program ends.
void tellOwner(const std::shared_ptr<CheckShared> &shared, std::function<void(SchoolCheck *)> tell)
{
    RunningChecks &r = runningChecks();
    const std::lock_guard<std::mutex> lock(r.mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (shared->stop.load() || r.ending || !app)
        return;
    QMetaObject::invokeMethod(
        app,
        [owner = shared->owner, tell = std::move(tell)] {
            if (owner)
                tell(owner.data());
        },
        Qt::QueuedConnection);
}

QString answerFirstText()
{
    return QStringLiteral("The check of the school's database made after sign-in found it damaged: a look-up may have found "
                          "the wrong record, so nothing was saved. Answer what the check found first.");
}

} // namespace

QString failedText(const std::exception_ptr &thrown)
{
    try {
        std::rethrow_exception(thrown);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("there was not enough memory for it");
    } catch (const DbError &e) {
        return QStringLiteral("reading the school failed (%1)").arg(e.text());
    } catch (const std::exception &e) {
        // What it says of itself, unless that is only its name ("std::bad_cast", "bad_function_call").
        QString said = QString::fromLocal8Bit(e.what()).trimmed();
        while (said.endsWith(QLatin1Char('.')))
            said.chop(1);
        if (!said.isEmpty() && (said.contains(QLatin1Char(' ')) || !(said.contains(QLatin1String("::")) || said.contains(QLatin1Char('_')))))
            return QStringLiteral("it failed on its way (%1)").arg(said);
    } catch (...) {
    }
    return QStringLiteral("it failed on its way");
}

namespace {

QString nothingMoreText()
{
    return QStringLiteral("The check of the school's database made after sign-in found it damaged, and the refresh "
                          "cannot mend it, so nothing was saved. Save nothing more in this school: close it and "
                          "restore its last good backup with \"Restore My Data\" on the company list.");
}

} // namespace

void refreshRefused(const QString &file, const DbError &refusal)
{
    if (refusal.number() != DatabaseCheck::ErrDamaged)
        return;
    Database &db = App::CompanyDatabase();
    const QString open = db.fileName();
    if (!open.isEmpty() && QFileInfo(open).absoluteFilePath() == QFileInfo(file).absoluteFilePath())
        db.saves()->set(SaveState::Saves::NothingMore, DatabaseCheck::ErrDamaged, nothingMoreText());
}

SchoolCheck::SchoolCheck(const QString &file, QObject *parent, Database *guarded, std::optional<quint32> quickCheckedAt)
    : QObject(parent), m_file(file), m_shared(std::make_shared<CheckShared>())
{
    m_stamp = fileStamp(m_file);
    m_shared->owner = this;
    m_shared->state = guarded ? guarded->saves() : std::make_shared<SaveState>();
    // A new check of the school takes its state from any earlier one (whose thread changes nothing more): what
    // that one found is found again, or not.
    m_shared->claim = m_shared->state->claim(SaveState::Saves::Wait, ErrCheckRunning,
                         QStringLiteral("The save was stopped while it waited for the check of the school's database made "
                                        "after sign-in, so nothing was saved; the entry is still there. Save it again."));
    {
        RunningChecks &r = runningChecks();
        const std::lock_guard<std::mutex> lock(r.mutex);
        static const bool endRegistered = (qAddPostRoutine(endRunningChecks), true);
        Q_UNUSED(endRegistered);
        ++r.running;
    }
    // The check is one of the program's works: it holds what it needs (the file's name, the stop, the school's
    // state) and ends on its own; the program's end stops it with the rest. Each change it makes is made only
    // while its claim holds: once the check is deleted or another check took the school's state, whatever its
    // thread still finds changes nothing.
    ProgramWorks::start([shared = m_shared, file = m_file, quickCheckedAt] {
        SaveState &state = *shared->state;
        const SaveState::Claim claim = shared->claim;
        // What of the damage found has been made known: saves refused for damage in indexes and that damage told
        // (as soon as it was found, before the verdict), and the same for the verdict.
        std::atomic<bool> indexRefused{false}, indexTold{false};
        bool verdictRefused = false, verdictTold = false, notRunTold = false, settled = false;
        std::optional<DatabaseCheck::Finding> f;
        const auto tellChecked = [&shared](const QString &found, bool indexesOnly) {
            tellOwner(shared, [found, indexesOnly](SchoolCheck *check) {
                check->m_hasVerdict = true;
                check->m_found = found;
                check->m_indexesOnly = indexesOnly;
                emit check->checked(found, indexesOnly);
            });
        };
        // The check's end: damage found is set in the school's state before the check is seen to have ended (no
        // save waiting at the gate goes past what was found), saves wait for it no longer, and the verdict is told
        // (unless it only says again what was told: damage in indexes alone). What was made known already is not
        // made known again.
        const auto settle = [&] {
            const bool stopped = shared->stop.load();
            const bool couldNotRun = !stopped && f && !f->notRun.isEmpty();
            const bool verdict = !stopped && f && f->notRun.isEmpty();
            const bool damage = verdict && !f->found.isEmpty();
            if (damage && !(f->indexesOnly && indexRefused.load()) && !verdictRefused) {
                if (f->indexesOnly)
                    state.setUnlessNothingMore(claim, SaveState::Saves::Refused, DatabaseCheck::ErrDamaged, answerFirstText());
                else
                    state.setAs(claim, SaveState::Saves::NothingMore, DatabaseCheck::ErrDamaged, nothingMoreText());
                verdictRefused = true;
            }
            if (!stopped)
                state.change(claim, SaveState::Saves::Wait, SaveState::Saves::Go);
            shared->done.store(true);
            if (verdict && !(f->indexesOnly && indexTold.load()) && !verdictTold) {
                tellChecked(f->found, f->indexesOnly);
                verdictTold = true;
            }
            if (couldNotRun && !notRunTold) {
                tellOwner(shared, [why = f->notRun, unreadable = f->unreadable](SchoolCheck *check) {
                    check->m_notRunWhy = why;
                    check->m_unreadable = unreadable;
                    emit check->notRun(why);
                });
                notRunTold = true;
            }
            settled = true;
        };
        // However the check ends, it is seen to have ended; should making known what it found have failed on its
        // way (no memory for it, say), that is tried once more first. Damage that still could not be set in the
        // school's state leaves saves waiting (a save on the window's thread waits under the progress box, whose
        // Cancel refuses it): none goes past it.
        const auto ended = qScopeGuard([&] {
            if (!settled) {
                try {
                    settle();
                } catch (...) {
                }
            }
            shared->done.store(true);
            RunningChecks &r = runningChecks();
            {
                const std::lock_guard<std::mutex> lock(r.mutex);
                --r.running;
            }
            r.ended.notify_all();
        });
        // A check that fails on its way (no memory for it, an engine's error) having found nothing could not be
        // made: it ends as one that could not run, and says why. What it had found before it failed is its verdict.
        try {
            f = DatabaseCheck::besideWork(
                file, shared->stop, nullptr, DatabaseCheck::PagesPerStep,
                [&](const DatabaseCheck::Finding &index) {
                    // Damage in indexes is told at once: saves are refused from here on until the clerk has answered.
                    state.setUnlessNothingMore(claim, SaveState::Saves::Refused, DatabaseCheck::ErrDamaged, answerFirstText());
                    indexRefused = true;
                    tellChecked(index.found, true);
                    indexTold = true;
                },
                [&state, claim] { state.change(claim, SaveState::Saves::Wait, SaveState::Saves::Go); },
                quickCheckedAt);
        } catch (...) {
            f = DatabaseCheck::Finding{{}, false, failedText(std::current_exception())};
        }
        settle();
    }, [shared = m_shared] { shared->stop.store(true); });
}

SchoolCheck::~SchoolCheck()
{
    // The check stops; its thread ends on its own and changes nothing more. Saves wait for it no longer.
    m_shared->stop.store(true);
    m_shared->state->release(m_shared->claim);
}

bool SchoolCheck::waitForEndedChecks(int ms)
{
    RunningChecks &r = runningChecks();
    std::unique_lock<std::mutex> lock(r.mutex);
    return r.ended.wait_for(lock, std::chrono::milliseconds(ms), [&r] { return r.running == 0; });
}

bool SchoolCheck::isDone() const { return m_shared->done.load(); }

bool SchoolCheck::savesMayGo() const { return m_shared->state->saves() != SaveState::Saves::Wait; }

void SchoolCheck::answered() { m_shared->state->change(m_shared->claim, SaveState::Saves::Refused, SaveState::Saves::Go); }

bool SchoolCheck::fileChangedSinceStart() const { return fileStamp(m_file) != m_stamp; }

void SchoolCheck::setSaveWaiter(SaveWaiter waiter)
{
    if (!waiter) {
        m_shared->state->setWaiter({});
        return;
    }
    m_shared->state->setWaiter([waiter = std::move(waiter)](const std::function<void(const std::function<bool()> &)> &wait) {
        return waiter([&wait](TaskControl &task) { wait([&task] { return task.stopped(); }); });
    });
}
