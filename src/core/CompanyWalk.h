#pragma once
// Finding the companies below a data folder: every folder that holds a company database
// ("Corebook12.mdb", exact case) whose Company table has a row. Used by the company list and
// the company picker.
#include <QDate>
#include <QString>
#include <QVector>
#include <functional>

struct CompanyEntry {
    QString name;        // Company.CompanyName of the first row
    QString file;        // full path of the company database file
    QString folder;      // the folder that holds it, no trailing separator
    QDate sessionStart;  // FinancialYear.StartDate of the first row; invalid when there is none
    // Empty when the school was read; else, in plain words, why it could not be (another program kept its
    // database busy for longer than the wait). The name and the date are then not known.
    QString unread;
    bool isRead() const { return unread.isEmpty(); }
    QString sessionFrom() const { return sessionStart.isValid() ? sessionStart.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }
};

namespace CompanyWalk {

// What reading one database file came to.
enum class Read {
    Company,       // a school: its first company was read
    NotACompany,   // damaged, not a database, or no Company row: not a school
    Busy,          // another program kept it busy for the whole wait (or the wait was stopped)
};

// The longest the walk itself waits, all schools together, for schools that other programs keep busy: a
// moment, as the window waits for a save's gate. A school still busy then is listed unread, for readAgain.
constexpr int WalkWaitMs = 200;

// The plain words beside a school that could not be read.
QString busyText();

// Reads the first company of one database file, waiting for another program's lock in short, even steps,
// as a save waits, for up to `waitMs` and while `stopped` (when given) says false. Nothing is ever written
// to the file.
Read readCompany(const QString &file, CompanyEntry &out, int waitMs, const std::function<bool()> &stopped = {});

// Walks `folder` and every folder below it, depth first: a folder's own company before those of
// its sub-folders, sub-folders in name order. A folder that cannot be read, or a file that is no school,
// is skipped and the walk goes on. A school that other programs keep busy is never left out: after the
// walk's wait (WalkWaitMs for all of them together) it is in the list with its file and folder and the
// plain word (busyText) in `unread`.
QVector<CompanyEntry> walk(const QString &folder, int waitMs = WalkWaitMs);

// Reads again each entry that was not read, each waiting for the other program as a save waits (up to
// LockWaitMs, in short, even steps) and no longer once `stopped` says so; an entry still busy keeps its
// word, one that turned out to be no school goes. For a thread of its own. The number of entries still
// unread.
int readAgain(QVector<CompanyEntry> &entries, const std::function<bool()> &stopped);

// The stored data folder text: Path.DefaultPath of the company-list database (opened anew), or
// the program folder when there is no row or the value is empty. Throws DbError when the
// company-list database cannot be read.
QString storedDataFolder();

// The folder a data-folder text names: a relative text is taken below the program folder.
QString resolveFolder(const QString &text);

} // namespace CompanyWalk
