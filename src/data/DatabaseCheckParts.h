#pragma once
// The pieces the parts of the database check share among themselves (not for callers of the check: they
// read DatabaseCheck.h). The verdict (DatabaseCheck.cpp) reads what the engine's check says; the copy
// (DatabaseCheckCopy.cpp) makes the check's private copy of the school and checks it; the comparison of
// indexes (DatabaseCheckIndexes.cpp) weighs every index of that copy against its table.
#include "DatabaseCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace DatabaseCheck {

// ---- the verdict

// What the engine's check of the pages said: the text of pagesProblem, and each finding.
struct PagesCheck {
    QString text;
    QStringList findings;
};

// The text of what the check of the pages found: the first MaxFindingsShown `findings` and how many there
// were in all (`complete`: every finding is there).
QString findingsText(const QStringList &findings, bool complete = true);

// The engine's check `sql` (a form of integrity_check or quick_check) on `db`.
PagesCheck checkPages(sqlite3 *db, const QByteArray &sql);

// True when `finding` of the thorough check says only that an index disagrees with its table: what the
// quick check leaves out.
bool aboutIndexEntries(const QString &finding);

// The number of four bytes at `p`, the most significant first (as the database's header keeps numbers).
quint32 bigEndian32(const unsigned char *p);

// A connection of the check set to keep no more than KeptPagesKB of the pages it read (DatabaseCheck.h).
void keepFewPages(sqlite3 *db);

// What setStageHook set, called at `stage` (nothing when no hook is set).
void atStage(const char *stage);

// ---- the copy

// A read-only connection of its own to the copy `file` (which nobody changes, so it is read without
// locks); the statements it runs end early once `stop` or `enough` is set. It reads each page by a call to
// the system, never mapping the copy into the program.
bool openCopy(Connection &c, const QString &file, const std::atomic<bool> *stops[2]);

// `work(i)` for every i below `count` at once: 0 on the calling thread, the others on threads of their own (each
// told to atStage(`stage`) as it begins); returns once all have ended. What one of them threw is thrown here then
// (the first of it), never on its own thread; `onFault`, when given, is called at once on the thread that threw
// (or when a thread could not be started), so that the others may end early.
void fanOut(const char *stage, int count, const std::function<void(int)> &work, const std::function<void()> &onFault = {});

// `work` run at once on `first` and on `count - 1` connections more, each opened by `open` and worked on a
// thread of its own (fanOut), until all have ended; what the engine said of one that could not be opened (nothing
// ran then), else nothing. What a work threw is thrown here, `enough` set as it was thrown (the connections'
// statements end early then).
std::optional<QString> onThreads(const char *stage, Connection &first, int count, const std::function<bool(Connection &)> &open,
                                 const std::function<void(Connection *)> &work, std::atomic<bool> &enough);

// ---- the comparison of indexes

// How the comparison of every index with its table came out.
struct IndexComparison {
    enum Outcome { Agree, Disagree, Unknown } outcome = Unknown;
    QStringList suspects;           // the tables whose indexes disagree, or could not be compared
};

// The comparison that besideWork makes of every index of the copy `file` with its table, on `threads`
// connections of its own: the same entries, counted and summed under a 64-bit digest (the table read in parts
// by row number, every index's entries made from its rows; each index read from itself alone, in parts of its
// first column where that holds whole numbers). A table whose indexes disagree with it is told to `onDisagree`
// (on the thread that found it) as soon as its own part of the comparison has ended.
IndexComparison compareIndexes(const QString &file, const std::atomic<bool> &stop, int threads,
                               const std::function<void(const QString &)> &onDisagree = {});

} // namespace DatabaseCheck
