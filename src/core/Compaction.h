#pragma once
// Keeping a company database whole: compacting ("refreshing") it in place, which mends damage that lies
// only in its indexes, and the thorough check of the open school made beside the clerk's work.
#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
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

// The temporary file an older compaction left beside `file` (removed when found).
QString compactionTempFile(const QString &file);

class Database;

// The thorough check of a school's database made once the school is opened for sign-in, on a thread of its
// own beside the clerk's work (DatabaseCheck::besideWork: the clerk's saves wait a moment at most for its
// reads). It starts at once; deleting the object stops the check and waits for its thread.
// Given `guarded` (the school's connection), every save on it passes the check first: a save made before
// the verdict waits a moment for it (SaveWaitMs) and is refused when none came, the entry staying where it
// is; a save made after damage was found is refused until the clerk has answered what was found
// (answered()): a look-up through a damaged index may have found another student's record, and no save
// acts on it unseen. The window's thread waits no more than the moment either way.
class SchoolCheck : public QObject {
    Q_OBJECT
public:
    explicit SchoolCheck(const QString &file, QObject *parent = nullptr, Database *guarded = nullptr);
    ~SchoolCheck() override;
    SchoolCheck(const SchoolCheck &) = delete;
    SchoolCheck &operator=(const SchoolCheck &) = delete;
    QString file() const { return m_file; }
    // True once the check has ended (with or without a verdict).
    bool isDone() const { return m_done.load(); }
    // True once checked() was emitted; found() and indexesOnly() then hold what it said last.
    bool hasVerdict() const { return m_hasVerdict; }
    QString found() const { return m_found; }
    bool indexesOnly() const { return m_indexesOnly; }
    // The clerk has seen (and answered) what the check found: saves go on again.
    void answered();
    // True when the file was written (by anyone) since the check began: its verdict may not hold for it.
    bool fileChangedSinceStart() const;
    // The longest a save waits for the verdict, in milliseconds: a moment, for the window waits with it.
    static constexpr int SaveWaitMs = 200;
    // The number of a save refused while the check is still running (one refused after damage was found
    // has DatabaseCheck::ErrDamaged).
    static constexpr qint64 ErrCheckRunning = 3050;

signals:
    // On the object's thread, when the check came to a verdict: what it found (empty when the database is
    // whole) and whether the damage lies only in indexes (the refresh mends it). Damage in the indexes of
    // a table is told as soon as it is certain, before the verdict; should the verdict find other damage
    // besides, it is told again with that. A check stopped, or one that could not read the file, says
    // nothing.
    void checked(const QString &found, bool indexesOnly);

private:
    // The gate of every save on the guarded connection (above).
    void passSave();

    QString m_file;
    QString m_stamp;   // the file's size and time of its last change when the check began
    Database *m_guarded = nullptr;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    // Set by the check's thread, under m_mutex: damage was found, and how many times it was told (damage
    // in indexes told at once, then other damage the verdict found besides).
    bool m_damaged = false;
    int m_damageFound = 0;
    // On the object's thread: how many of those the clerk was shown, and had answered when last asked.
    int m_damageShown = 0;
    std::atomic<int> m_damageAnswered{0};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_hasVerdict = false;
    QString m_found;
    bool m_indexesOnly = false;
    std::thread m_thread;
};
