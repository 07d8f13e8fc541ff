#pragma once
// Keeping a company database whole: compacting ("refreshing") it in place, which mends damage that lies
// only in its indexes, and the thorough check of the open school made beside the clerk's work.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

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
// Tests: `look` is called on the refresh's thread each time a statement of a step looks whether a stop was asked
// for (as it begins and every thousand steps of the engine), with the step's caption; unset with an empty function.
void setRefreshStopLook(std::function<void(const QString &step)> look);
// Tests: `read` is called on the refresh's thread as each step lets go of its connection, with the step's caption
// and the pages of the file that connection read; unset with an empty function.
void setRefreshPagesRead(std::function<void(const QString &step, qint64 pages)> read);

// The temporary file an older compaction left beside `file` (removed when found).
QString compactionTempFile(const QString &file);

class Database;
class TaskControl;

// The thorough check of a school's database made once the school is opened for sign-in, on a thread of its
// own beside the clerk's work (DatabaseCheck::besideWork: the clerk's saves wait a moment at most for its
// reads). It starts at once; deleting the object stops the check and waits for its thread.
// Given `guarded` (the school's connection), every save on it passes the check first. A save's look-ups went
// through the school's indexes: a save made before the check knows them sound (every index holding exactly
// its table's rows, which the check usually finds before its verdict, in a fraction of its time) waits for
// that, or for the verdict, and then goes; on the window's thread it waits under the program's one progress
// box (the save waiter that the windows set), whose Cancel leaves the entry unsaved. It is refused only for damage found:
// a save that was waiting when damage was found, and every save until the clerk has answered what was
// found (answered()), since a look-up through a damaged index may have found another student's record;
// and every save into a school whose damage the refresh cannot mend, for as long as it stays open.
class SchoolCheck : public QObject {
    Q_OBJECT
public:
    // `quickCheckedAt`: the file's change counter when a quick check passed it (DatabaseCheck::quickProblem),
    // which spares saves the wait for the quick check of the copy when nothing was written since.
    explicit SchoolCheck(const QString &file, QObject *parent = nullptr, Database *guarded = nullptr,
                         std::optional<quint32> quickCheckedAt = std::nullopt);
    ~SchoolCheck() override;
    SchoolCheck(const SchoolCheck &) = delete;
    SchoolCheck &operator=(const SchoolCheck &) = delete;
    QString file() const { return m_file; }
    // True once the check has ended (with or without a verdict).
    bool isDone() const { return m_done.load(); }
    // True once the school's look-ups are known sound, or damage was found, or the check ended: saves wait
    // no longer.
    bool savesMayGo() const;
    // True once checked() was emitted; found() and indexesOnly() then hold what it said last.
    bool hasVerdict() const { return m_hasVerdict; }
    QString found() const { return m_found; }
    bool indexesOnly() const { return m_indexesOnly; }
    // Why the check could not be made, once notRun() was emitted; empty before.
    QString notRunWhy() const { return m_notRunWhy; }
    // The clerk has seen (and answered) what the check found: saves go on again, unless the refresh cannot
    // mend the damage.
    void answered();
    // True when the file was written (by anyone) since the check began: its verdict may not hold for it.
    bool fileChangedSinceStart() const;
    // How a save made on the window's thread waits: runs `wait` (which returns once saves may go, or once
    // the task was asked to stop) as the program's long work under its one progress box, and returns false
    // when the clerk stopped it. Without a waiter a save waits on its own thread.
    using SaveWaiter = std::function<bool(const std::function<void(TaskControl &)> &wait)>;
    void setSaveWaiter(SaveWaiter waiter) { m_waiter = std::move(waiter); }
    // The number of a save that the clerk stopped while it waited for the check (one refused for damage
    // found has DatabaseCheck::ErrDamaged).
    static constexpr qint64 ErrCheckRunning = 3050;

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
    // The gate of every save on the guarded connection (above).
    void passSave();
    // Under m_mutex: whether saves wait no longer.
    bool savesMayGoLocked() const { return m_lookupsSound || m_damageFound > 0 || m_done.load(); }
    // On the check's thread: damage found (`found` not empty) published under m_mutex, and the check ended
    // when `last`; waiting saves are woken once it is published. Then told on the object's thread.
    void publish(const QString &found, bool indexesOnly, bool last, bool tell);

    QString m_file;
    QString m_stamp;   // the file's size and time of its last change when the check began
    Database *m_guarded = nullptr;
    SaveWaiter m_waiter;   // used on the object's thread only
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    // Set by the check's thread, under m_mutex: the look-ups are known sound; damage was found, how many
    // times it was told (damage in indexes told at once, then other damage the verdict found besides), and
    // whether any of it is more than the refresh can mend.
    bool m_lookupsSound = false;
    int m_damageFound = 0;
    bool m_unmendable = false;
    // On the object's thread: how many of those the clerk was shown, and had answered when last asked.
    int m_damageShown = 0;
    std::atomic<int> m_damageAnswered{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hasVerdict = false;
    QString m_found;
    bool m_indexesOnly = false;
    QString m_notRunWhy;
    std::thread m_thread;
};
