#pragma once
// Keeping a company database whole: compacting ("refreshing") it in place, which mends damage that lies
// only in its indexes, and the thorough check of the open school made beside the clerk's work.
#include "DatabaseCheck.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>
#include <optional>
#include <memory>

class DbError;
class TaskControl;

// Compacts `file` in place: the database is checked and rewritten without its free space inside one
// transaction of the engine, so the file never stops being a whole database and another copy of the
// program working on it loses nothing (its saves wait for the rewrite or are refused as busy). Damage
// that lies only in indexes (their entries disagree with their tables, every page and record whole) is
// mended first: every index is rebuilt from its table in one transaction, which stands only when the
// database then passes the thorough check. Other damage is refused: DbError DatabaseCheck::ErrDamaged
// with a text that points to the last good backup. On any failure the file is left as it was and
// DbError is thrown with the engine's number and text. A temporary file left by an older crash is
// removed first. `password` is accepted for the callers' sake; SQLite files carry none.
// Long work, for a thread of its own: given `task`, each step (the check, the rebuilding of indexes, the
// rewrite) is named there, and a stop asked there ends the step under way at once and leaves the file as it
// was. True when the file was refreshed, false when it was left as it was because a stop was asked for.
bool CompactRepairAccessDB(const QString &file, const QString &password = QString(), TaskControl *task = nullptr);
// On the window's thread, once a refresh of `file` was refused with `refusal`: damage that the refresh cannot mend
// in the school open for the clerk's work leaves nothing more to be saved in it (Database::saves()).
void refreshRefused(const QString &file, const DbError &refusal);
// Tests: `look` is called on the refresh's thread each time a statement of a step looks whether a stop was asked
// for (as it begins and every thousand steps of the engine), with the step's caption; unset with an empty function.
void setRefreshStopLook(std::function<void(const QString &step)> look);
// Tests: `read` is called on the refresh's thread as each step lets go of its connection, with the step's caption
// and the pages of the file that connection read; unset with an empty function.
void setRefreshPagesRead(std::function<void(const QString &step, qint64 pages)> read);

// The quick check of the school `file` as it is opened for sign-in (DatabaseCheck::quickProblemOf on a read-only
// connection of its own, after DatabaseCheck::headerProblem), for a task's
// thread: a stop asked on `task` ends it at once, a wait for another program's lock too, and nothing is
// returned then. `changeCounter` receives the file's change counter as it was checked.
std::optional<QString> quickProblemUnlessStopped(const QString &file, std::optional<quint32> &changeCounter, TaskControl *task);

// Why work on the school that failed on its way (`thrown`: what it threw, there or on a thread it shared its
// work with) was not done, in the words of the clerk's message: "there was not enough memory for it", "it failed
// on its way (...)", "reading the school failed (...)" for an error of the engine.
QString failedText(const std::exception_ptr &thrown);

// The temporary file an older compaction left beside `file` (removed when found).
QString compactionTempFile(const QString &file);

class Database;
class SaveState;
class TaskControl;
struct CheckShared;

// The thorough check of a school's database made once the school is opened for sign-in, on a thread of its
// own beside the clerk's work (DatabaseCheck::besideWork: the clerk's saves wait a moment at most for its
// reads). It starts at once. Deleting the object stops the check and returns at once: the check's thread ends
// on its own, holding what it still needs, and the program's end waits for it (for a while at most).
// Given `guarded` (the school's connection), it sets what the school allows its saves (Database::saves()), for as
// long as it holds its claim on that state: from its start until it is deleted, another check of the connection
// starts or the connection opens another school; whatever its thread finds after that changes nothing.
// a save's look-ups went through the school's indexes, so a save made before the check knows them sound
// (every index holding exactly its table's rows, which the check usually finds before its verdict, in a
// fraction of its time) waits for that, or for the verdict, and then goes; on the window's thread it waits
// under the program's one progress box (the save waiter that the windows set), whose Cancel leaves the entry
// unsaved. Saves are refused only for damage found: a save that was waiting when damage was found, and every
// save until the clerk has answered what was found (answered()), since a look-up through a damaged index may
// have found another student's record; and every save into a school whose damage the refresh cannot mend.
class SchoolCheck : public QObject {
    Q_OBJECT
public:
    // `quickCheckedAt`: the file's change counter when a quick check passed it (quickProblemUnlessStopped),
    // which spares saves the wait for the quick check of the copy when nothing was written since.
    explicit SchoolCheck(const QString &file, QObject *parent = nullptr, Database *guarded = nullptr,
                         std::optional<quint32> quickCheckedAt = std::nullopt);
    ~SchoolCheck() override;
    SchoolCheck(const SchoolCheck &) = delete;
    SchoolCheck &operator=(const SchoolCheck &) = delete;
    QString file() const { return m_file; }
    // True once the check has ended (with or without a verdict).
    bool isDone() const;
    // True once saves wait no longer: the school's look-ups are known sound, or damage was found, or the
    // check ended.
    bool savesMayGo() const;
    // True once checked() was emitted; found() and indexesOnly() then hold what it said last.
    bool hasVerdict() const { return m_hasVerdict; }
    QString found() const { return m_found; }
    bool indexesOnly() const { return m_indexesOnly; }
    // Why the check could not be made, once notRun() was emitted; empty before.
    QString notRunWhy() const { return m_notRunWhy; }
    // Once notRun() was emitted: why the school's file could not be read, when that was why (no damage: nothing
    // is known of what it holds, and saves are not refused for it).
    const std::optional<DatabaseCheck::Unreadable> &unreadable() const { return m_unreadable; }
    // The clerk has seen (and answered) what the check found: saves go on again, unless nothing more is to be
    // saved in the school.
    void answered();
    // True when the file was written (by anyone) since the check began: its verdict may not hold for it.
    bool fileChangedSinceStart() const;
    // How a save made on the window's thread waits: runs `wait` (which returns once saves may go, or once
    // the task was asked to stop) as the program's long work under its one progress box, and returns false
    // when the clerk stopped it. Without a waiter a save waits on its own thread.
    using SaveWaiter = std::function<bool(const std::function<void(TaskControl &)> &wait)>;
    void setSaveWaiter(SaveWaiter waiter);
    // The number of a save that the clerk stopped while it waited for the check (one refused for damage
    // found has DatabaseCheck::ErrDamaged).
    static constexpr qint64 ErrCheckRunning = 3050;
    // Waits up to `ms` for the thread of every check to have ended (a check deleted stops it); false when one
    // still runs then. (The program's end stops and waits for them among the program's works.)
    static bool waitForEndedChecks(int ms);

signals:
    // On the object's thread, when the check came to a verdict: what it found (empty when the database is
    // whole) and whether the damage lies only in indexes (the refresh mends it). Damage in the indexes of
    // a table is told as soon as it is certain, before the verdict; should the verdict find other damage
    // besides, it is told again with that. A check stopped, or one that could not be made, says nothing.
    void checked(const QString &found, bool indexesOnly);
    // On the object's thread, when the check could not be made: why (no room for its copy of the school in
    // the temporary folder, say). Saves go on: the quick check of the school's opening passed it.
    void notRun(const QString &why);

private:
    QString m_file;
    QString m_stamp;   // the file's size and time of its last change when the check began
    // What the check's thread shares with the object: its stop, its end, and the school's state.
    std::shared_ptr<CheckShared> m_shared;
    bool m_hasVerdict = false;
    QString m_found;
    bool m_indexesOnly = false;
    QString m_notRunWhy;
    std::optional<DatabaseCheck::Unreadable> m_unreadable;
};
