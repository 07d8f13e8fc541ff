#pragma once
// Whether a company database is whole: the engine's check of its pages, then every table of the
// company schema with a school in them. One check for every place that must not go on with a damaged
// database: the company template (before it becomes a new school's database), the backup (before it
// replaces an earlier backup), the restore (before the backup goes in place), the refresh (before the
// database is rewritten) and the opening of a company for sign-in.
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;

namespace DatabaseCheck {

enum class Depth {
    Quick,      // the structure of every page and record (the engine's quick check)
    Thorough,   // besides, every index against its table (the engine's integrity check)
};

// What the company database must hold besides every table of the schema.
enum class Holds {
    School,     // a school in its Company table (a school's database)
    NoSchool,   // nothing more (the company template, before a school is made from it)
};

// The most findings of the engine's check a text of this check names; how many there were in all
// follows them.
constexpr int MaxFindingsShown = 5;

// Why the database open on `db` is no intact company database of this program; empty when it is one.
// `keepAnswering`, when given, is called every few hundredths of a second while the check runs, on
// the caller's thread. A database that another program keeps busy for the whole wait raises DbError
// with the engine's number (5 or 6) instead.
QString problemOf(sqlite3 *db, Depth depth, const std::function<void()> &keepAnswering = {}, Holds holds = Holds::School);

// The first part of problemOf: what the engine's check of the pages of the database open on `db`
// found (at most MaxFindingsShown findings and how many there were in all); empty when it found
// nothing.
QString pagesProblem(sqlite3 *db, Depth depth, const std::function<void()> &keepAnswering = {});

// Why the file `file` cannot be a database at all (missing, empty, unreadable, another kind of file);
// empty when it starts as a database.
QString headerProblem(const QString &file);

// problemOf for the database file `file`, read on a connection of its own, after headerProblem.
QString fileProblem(const QString &file, Depth depth, const std::function<void()> &keepAnswering = {},
                    Holds holds = Holds::School);

// The first column of every row that `sql` gives on `db`, as text; `error` receives the engine's text
// of a failure.
QStringList firstColumn(sqlite3 *db, const char *sql, QString &error);

// The error number of a company database found damaged.
constexpr qint64 ErrDamaged = 3049;

// What the user is told when the company database `file` failed the check: the file, what the check
// found (a text of problemOf), `outcome` (what was not done), and that the last good backup is to be
// restored.
QString damagedText(const QString &file, const QString &found, const QString &outcome);

} // namespace DatabaseCheck
