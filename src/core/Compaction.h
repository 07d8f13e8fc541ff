#pragma once
// Keeping a company database whole: compacting ("refreshing") it in place, which mends damage that lies
// only in its indexes, and the thorough check of the open school made beside the clerk's work.
#include <QObject>
#include <QString>
#include <atomic>
#include <thread>

// Compacts `file` in place: the database is checked and rewritten without its free space inside one
// transaction of the engine, so the file never stops being a whole database and another copy of the
// program working on it loses nothing (its saves wait for the rewrite or are refused as busy). Damage
// that lies only in indexes (their entries disagree with their tables, every page and record whole) is
// mended first: every index is rebuilt from its table in one transaction, which stands only when the
// database then passes the thorough check. Other damage is refused: DbError DatabaseCheck::ErrDamaged
// with a text that points to the last good backup. On any failure the file is left as it was and
// DbError is thrown with the engine's number and text. A temporary file left by an older crash is
// removed first. `password` is accepted for the callers' sake; SQLite files carry none.
void CompactRepairAccessDB(const QString &file, const QString &password = QString());

// The temporary file an older compaction left beside `file` (removed when found).
QString compactionTempFile(const QString &file);

// The thorough check of a school's database made after sign-in, on a thread of its own beside the
// clerk's work (DatabaseCheck::besideWork: the clerk's saves wait a moment at most). It starts at once;
// deleting the object stops the check and waits for its thread.
class SchoolCheck : public QObject {
    Q_OBJECT
public:
    explicit SchoolCheck(const QString &file, QObject *parent = nullptr);
    ~SchoolCheck() override;
    SchoolCheck(const SchoolCheck &) = delete;
    SchoolCheck &operator=(const SchoolCheck &) = delete;
    QString file() const { return m_file; }
    // True once the check has ended (with or without a verdict).
    bool isDone() const { return m_done.load(); }

signals:
    // Once, on the object's thread, when the check came to a verdict: what it found (empty when the
    // database is whole) and whether the damage lies only in indexes (the refresh mends it). A check
    // stopped, or one that could not read the file, says nothing.
    void checked(const QString &found, bool indexesOnly);

private:
    QString m_file;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
