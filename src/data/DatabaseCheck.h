#pragma once
// Whether a company database is whole: the engine's check of its pages, then every table and column of
// the company schema with a school in them. One check for every place that must not go on with a
// damaged database: the company template (before it becomes a new school's database), the backup
// (before it replaces an earlier backup), the restore (before the backup goes in place), the refresh
// (before the database is rewritten; damage in indexes alone it mends), the opening of a company for
// sign-in (the quick form) and the open school after sign-in (the thorough form, beside the clerk's work).
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>

struct sqlite3;
struct stat;
class DbError;

namespace DatabaseCheck {

// A connection of the engine's own (opened with sqlite3_open_v2 into `db`), closed at the end of its scope.
struct Connection {
    sqlite3 *db = nullptr;
    Connection() = default;
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
    ~Connection();
    // What the engine says of the last failure ("out of memory" when it could not even make the connection).
    QString error() const;
};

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
// A database that another program keeps busy for the whole wait raises DbError with the engine's
// number (5 or 6) instead. A long check is for a thread of its own: it calls back nobody meanwhile.
QString problemOf(sqlite3 *db, Depth depth, Holds holds = Holds::School);

// The part of problemOf after the pages: the first column of the company schema that the database
// open on `db` lacks, or holds with another type or comparison (a text column compared with regard to
// case, say), in plain words; empty when every column of every table is as the schema has it. Columns
// the schema does not know are no problem. Every table of the schema must be there.
QString columnsProblem(sqlite3 *db);

// The part of problemOf after the pages: every table of the schema there (columnsProblem), and a school
// in the Company table when `holds` asks for one.
QString schemaProblem(sqlite3 *db, Holds holds = Holds::School);

// The error numbers of a database file that could not be read: one that is not there, and any other.
constexpr qint64 ErrNotThere = 3024;
constexpr qint64 ErrUnreadable = 3051;

// Why a file could not be read, in plain words: nothing is known then of what it holds, so nothing has been
// found wrong inside it, and what to do lies outside it (the right to read it, the program that holds it, the
// folder or the disk it lies on). Never told as damage.
struct Unreadable {
    qint64 number = ErrUnreadable;   // ErrNotThere for a file that is not there
    QString why;                     // "this computer does not let the program read it (Permission denied)"
    QString todo;                    // what to do, one or two sentences
};

// What the thorough check of a database found, and whether it lies only in its indexes.
struct Finding {
    QString found;              // as problemOf says it; empty when the database is whole
    bool indexesOnly = false;   // every page, record, table and column is whole and only entries of
                                // indexes disagree with their tables: rebuilding the indexes mends it
    QString notRun;             // besideWork only: why the check could not be made at all (its copy of
                                // the school could not be made in the temporary folder, say); nothing
                                // is found then
    std::optional<Unreadable> unreadable;   // besideWork only: the school's file could not be read (notRun
                                            // says why too); nothing is found then, and it is no damage
};

// problemOf (thorough) on `db`, and whether what it found lies only in indexes (the quick check and
// the tables and columns find nothing, and no table holds rows that one of its unique indexes forbids).
Finding findingOf(sqlite3 *db, Holds holds = Holds::School);

// The rows of the database open on `db` that a unique index forbids (two users of one name, say), read from
// the tables themselves: the first table that holds such rows, the columns and the repeated values, in plain
// words; empty when no table holds any. Rebuilding the indexes cannot mend them: the records repeat.
QString duplicatesProblem(sqlite3 *db);
// `f`, or, when it lies only in indexes and `duplicates` (what duplicatesProblem found) is not empty, damage the
// refresh cannot mend, named so.
Finding withDuplicates(Finding f, const QString &duplicates);
// findingOf for the database file `file`, read on a connection of its own, after headerProblem.
Finding fileFinding(const QString &file, Holds holds = Holds::School);

// The pages copied in one step of besideWork, at first.
constexpr int PagesPerStep = 1024;

// The pages each connection of a check keeps once read, in KB. A check reads the school part by part, most pages
// once, so the engine's usual cache (2 MB for each connection, several connections at once beside the clerk's
// work) would hold pages read for good, and each page cached takes a block of the allocator a fifth larger than
// itself. This is room enough for the inner pages of a table and its indexes, which each row's look-up in an
// index reads again.
constexpr int KeptPagesKB = 512;

// What besideWork did (for the benchmarks).
struct BesideFigures {
    int steps = 0;              // read transactions on the file
    qint64 indexesMs = 0;       // the comparison of every index with its table, after the copy and before the check
    bool lookupsSound = false;  // it found every index holding its table's rows
    int restarts = 0;           // copies begun anew after another connection wrote between two steps
    qint64 longestStepUs = 0;   // the longest of them
    qint64 copyMs = 0;          // the copy, from its start to its end
    qint64 checkMs = 0;         // the check of the copy
};

// The thorough check (findingOf) of the company database file `file` made while the program goes on
// working in it: the pages are copied into a file of the check's own in the system's temporary folder,
// PagesPerStep at a time, each step in a read transaction of its own, so a save of the program waits for
// one step at most and is never refused as busy; the copy is then checked holding nothing of the file. The
// copy has no name in the folder from before its first byte (only the check's own handle reaches it), so
// nothing of the school stays there after the check, however the program ends. A save of another
// connection between two steps (the file's change counter tells) begins the copy anew, with steps twice as
// large each time, so that the copy ends even while saves follow one another (at worst in one step). For a
// thread of its own: no verdict (std::nullopt) when `stop` was set meanwhile; a Finding that says why in
// `notRun` when the check could not be made (the copy could not be made or read: no room in the temporary
// folder, say; a file kept with a write-ahead log, which the program never keeps, or held busy by another
// program for a minute); a file that is no database is found as headerProblem says.
// Before the thorough check of the copy, every index of the copy is compared with its table as a whole (the
// same entries, counted and summed under a 64-bit digest, on two threads for each core the program may run
// on, the smaller tables first), which takes a fraction of the thorough check's time; the thorough check
// follows, the tables whose indexes disagree first. Once every index holds exactly its table's rows and the
// pages and records are known whole (a quick check passed the file in the state copied: `quickCheckedAt` is
// the file's change counter when it passed; else the quick part of the thorough check), `onLookupsSound` is
// called (once, on one of the check's threads): a look-up through any index finds what its table holds.
// Damage in the indexes of a table whose own check found its pages and records whole is told at once to
// `onIndexDamage` (called once, on one of the check's threads, with findings of indexes alone): a table whose
// indexes the comparison found disagreeing is checked thoroughly as soon as its comparison has ended, and
// the damage is told at the latest with the verdict, which may still find other damage. Where a table holds
// rows that one of its unique indexes forbids (duplicatesProblem), the damage is not told as damage in indexes:
// the verdict tells it as damage the refresh cannot mend. Damage found stays found: should the check fail on its
// way after it found damage (a thread of it, or `onIndexDamage`, throwing), that damage is its verdict (the worst
// found: damage of pages, records or tables before damage in indexes alone); only a check that found nothing
// throws, or says in `notRun` that it could not be made.
std::optional<Finding> besideWork(const QString &file, const std::atomic<bool> &stop, BesideFigures *figures = nullptr,
                                  int pagesPerStep = PagesPerStep,
                                  const std::function<void(const Finding &)> &onIndexDamage = {},
                                  const std::function<void()> &onLookupsSound = {},
                                  std::optional<quint32> quickCheckedAt = std::nullopt);

// Tests: called at each stage of besideWork on the thread that runs it: "work" as the check begins on its own
// thread, and "copy", "comparison" and "check" on each thread the copy, the comparison of indexes and the
// thorough check of the copy share their work with, as it begins, and "damage" on the thread that found damage,
// once it is noted. What it throws is thrown there.
void setStageHook(std::function<void(const QString &stage)> hook);

// Readies the engine for the check's copies (their connections open the program's own handles): called once,
// before any connection of the program is open and before any thread starts, by the program's start and by
// the first open of the data layer. Later calls do nothing.
void prepareEngine();

// The comparison that besideWork makes of every index of the database `file` with its table, on `threads`
// connections of its own: true when every index holds exactly its table's rows, false when one does not,
// nothing when it could not be made.
std::optional<bool> indexesAgree(const QString &file, int threads = 1);

// The quick check (problemOf) of the database open on `db`, in one read transaction: `changeCounter`
// receives the file's change counter as it was checked (for besideWork's `quickCheckedAt`).
QString quickProblemOf(sqlite3 *db, std::optional<quint32> &changeCounter, Holds holds = Holds::School);

// The first part of problemOf: what the engine's check of the pages of the database open on `db`
// found (at most MaxFindingsShown findings and how many there were in all); empty when it found
// nothing.
QString pagesProblem(sqlite3 *db, Depth depth);

// Why the file `file` cannot be a database at all (empty, another kind of file); empty when it starts as a
// database. A file that cannot be read raises DbError of unreadableText: nothing is known of it.
QString headerProblem(const QString &file);

// What the engine found wrong in the file `file` (`found`, not empty), or how it failed reading it (`failure`),
// weighed against the file read by the system: DbError of unreadableText when the file could not be read
// (a page the system did not give is no damage of the file); nothing otherwise.
void raiseWhenUnreadable(const QString &file, const QString &found);
void raiseWhenUnreadable(const QString &file, const DbError &failure);

// problemOf for the database file `file`, read on a connection of its own, after headerProblem.
QString fileProblem(const QString &file, Depth depth, Holds holds = Holds::School);

// The first column of every row that `sql` gives on `db`, as text; `error` receives the engine's text
// of a failure.
QStringList firstColumn(sqlite3 *db, const char *sql, QString &error);

// The error number of a company database found damaged.
constexpr qint64 ErrDamaged = 3049;
// Why the file `file` cannot be opened for reading, or its first bytes read; nothing when it can. The file is
// read through the same calls of the system as the engine's own (so that what the engine cannot read, this
// cannot either): the answer of the system, in plain words.
std::optional<Unreadable> unreadable(const QString &file);

// As unreadable, and besides every byte of the file read to its end: why the system stopped reading it before
// the end its size gives (an error of the disk, a read that came back short). What the engine finds wrong in
// a file stands as damage only when this finds nothing: a page the system did not give is no damage of the
// file. Reads the whole file.
std::optional<Unreadable> unreadableToItsEnd(const QString &file);

// As unreadableToItsEnd, the reading told of how far it has got (`progress`(bytes read, the file's size)), which
// stops it when it says false: `stopped` is then set and nothing is returned.
std::optional<Unreadable> unreadableToItsEnd(const QString &file, const std::function<bool(qint64, qint64)> &progress,
                                             bool &stopped);

// Tests: called on the thread that reads a file to its end, before each part of it is read.
void setReadingHook(std::function<void()> hook);

// What the engine's failure `rc` (its primary or extended code; `systemError`, the system's error of the call that
// failed, when known) in opening or reading `file` says: why the file could not be read, when it is a failure of the
// system to give it (the file could not be opened, the right to read it, an error of the disk) or damage that the
// file read to its end does not show; nothing when it is what the file holds (damage, no database) or no failure of
// reading the file at all: another program keeping it busy, a lock, a write, a sync, or a file beside it (a journal)
// that could not be made. A failure of the system's whose kind the engine did not say (its primary code alone) is
// told as unreadable only when the file does not read to its end.
std::optional<Unreadable> unreadableOnFailure(const QString &file, int rc, int systemError = 0);

// stat() of `path` through the engine's own call of the system (which may have been changed there): what the engine
// cannot see, this cannot either. 0, or -1 with errno.
int statAsEngine(const QString &path, struct ::stat &st);

// Why the system would not give the file `file`, from its error `error` (errno): in plain words, with what to do.
Unreadable unreadableBySystem(const QString &file, int error);

// A failure of the engine as its connection tells it right after the call that failed: the engine's extended
// code, and the system's error (errno) when the failure was one of a call of the system (0 otherwise).
struct EngineFailure {
    int code = 0;
    int systemError = 0;
    QString words;   // the engine's own
};
// What the connection `db` tells of the call that just failed on it with `rc` (its primary or extended code).
EngineFailure engineFailure(sqlite3 *db, int rc);

// What a step on a school's database was doing when the engine failed: opening it, reading it (the engine's working
// files, for a sort say, lie in the system's temporary folder), or saving into it (the save's journal lies beside it).
enum class Step { Open, Read, Save };

// The one reading of the causes of a failure of the engine on the school's database `file`, as every way of the
// program tells them: the opening, a save, a print's reading of the school, a check. The cause in the program's own
// words, with `outcome` (what was not done: "Nothing was saved.") and what to do:
//  - the file could not be read (not there, the right to read it, a folder in its place, an error of the disk):
//    unreadableText, never damage;
//  - no room to write (the disk of the school's folder for a save, of the temporary folder for a read): told whole;
//  - damaged (3049, damagedText): only once the file read to its end shows that the system gave every byte;
//  - another program keeps it busy, or the system would not lock it;
//  - it could not be written (a write, a sync, a journal beside it that could not be made, a disk that can only be
//    read).
// Nothing when the failure says nothing of the file (a statement the engine refused, a value it would not take):
// the engine's words stand. A failure that only the file read to its end tells apart (damage, or pages the system
// did not give) is read to its end here when `mayReadWhole`; otherwise it is a DbError that asks its teller for
// that reading (DbError::toRead, told by toldOnceRead), so that the whole file is never read where no progress is
// shown.
std::optional<DbError> causeOf(const QString &file, const EngineFailure &failure, Step step, const QString &outcome,
                               bool mayReadWhole);

// What is told of `e`, a failure that asks for its file to be read to its end (DbError::toRead): the file read to
// its end (`progress` as for unreadableToItsEnd), then why it could not be read, or its damage. Nothing when
// `progress` stopped the reading.
std::optional<DbError> toldOnceRead(const DbError &e, const std::function<bool(qint64, qint64)> &progress = {});

// A school's file gone from its place, or another one put there, since it was opened (ErrFileGone): what is told.
QString goneText(const QString &file, const QString &outcome);

// What the user is told of the database `file` that could not be read: the file, why, that nothing has been
// found wrong inside it and it was left as it was, `outcome` (what was not done, when given) and what to do.
QString unreadableText(const QString &file, const Unreadable &u, const QString &outcome = {});

// DbError told whole in the words of unreadableText, with the number of `u`.
[[noreturn]] void raiseUnreadable(const QString &file, const Unreadable &u, const QString &outcome = {});

// What the user is told when the company database `file` failed the check: the file, what the check
// found (a text of problemOf), `outcome` (what was not done), and that the last good backup is to be
// restored.
QString damagedText(const QString &file, const QString &found, const QString &outcome);

} // namespace DatabaseCheck
