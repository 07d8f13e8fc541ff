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

// ---- the copy

// How a connection to the copy reads its pages.
enum class Reads {
    Mapped,   // the system's file cache mapped into the program: for reads that go from page to page at random
    Copied,   // a call to the system for each page: for reads from the first page of a table or index to its last
};

// A read-only connection of its own to the copy `file` (which nobody changes, so it is read without
// locks); the statements it runs end early once `stop` or `enough` is set.
bool openCopy(Connection &c, const QString &file, const std::atomic<bool> *stops[2], Reads reads);

// `work` run at once on `first` and on `count - 1` connections more, each opened by `open` and worked on a
// thread of its own, until all have ended; what the engine said of one that could not be opened (nothing ran
// then), else nothing.
std::optional<QString> onThreads(Connection &first, int count, const std::function<bool(Connection &)> &open,
                                 const std::function<void(Connection *)> &work);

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
