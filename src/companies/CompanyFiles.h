#pragma once
// Company folders and the company register: making a company from the template, opening a new
// academic session as a new company, deleting a company, the data folder and a company's
// registered path.
//
// Every function here works on files and databases only (no windows, no message boxes) and
// reports failures as DbError with a number and a plain sentence.
#include "Database.h"
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

struct sqlite3;

namespace Companies {

// Error numbers of the failures raised here (they follow the database engine's numbering where
// one fits, so the standard error box reads the same as for the engine's own errors).
enum : qint64 {
    ErrPathNotFound = 76,       // a folder that does not exist
    ErrPathAccess = 75,         // a folder or file that cannot be written or removed
    ErrFileInUse = 3045,        // another program holds the database
    ErrNotACompany = 3343,      // a file that is not a company database
    ErrNoCurrentRecord = 3021,  // a table without the row a command edits
    ErrInvalidInput = 3315,     // a required value is missing
};

[[noreturn]] void fail(qint64 number, const QString &text);

// --- Dates ------------------------------------------------------------------------------------
// The end date that follows a new start date: the start's year plus 1 with the end's own day and
// month; 29 February becomes 28 February in a year without it.
QDate endDateFollowing(const QDate &start, const QDate &end);
// The same date one year on (29 February becomes 28 February).
QDate oneYearOn(const QDate &d);

// --- The data folder --------------------------------------------------------------------------
// The stored data-folder text (Path.DefaultPath), or an empty text when Path has no row.
QString readDataFolder(Database &companies);
// Stores `text` as the data folder; makes the row when Path has none.
void saveDataFolder(Database &companies, const QString &text);
// The folder in which new company folders are made for the data-folder text: "Data" (and any
// relative text) lies below the program folder; an empty text means the program folder.
QString companiesParentFolder(const QString &dataFolderText);

// --- Creating ----------------------------------------------------------------------------------
struct SchoolDetails {
    QString name, dealsIn, address, address2, city, phone, mobile, email, website;
};

struct NewCompany {
    SchoolDetails school;
    QString sessionName;
    QString userName;
    QString password;
    QDate startDate, endDate;
};

struct MadeCompany {
    qint64 number = 0;   // the register's CompanyID
    QString folder;      // the new company folder
};

// The next company number: the register's largest CompanyID plus 1, or 1.
qint64 nextCompanyNumber(Database &companies);

// Makes the folder "Data N" for a new company in the parent folder of `dataFolderText`, raising N
// past every folder that exists already. Returns the folder made; `number` holds the N used.
QString makeCompanyFolder(const QString &dataFolderText, qint64 &number);

// Makes a new company: the folder, the database unpacked from the template, its first rows
// (Company, FinancialYear, the first user) in one transaction and, once those are stored, the
// register row. On any failure the new folder is removed again and nothing is registered.
MadeCompany createCompany(const NewCompany &company);

// --- A new academic session --------------------------------------------------------------------
struct ClassPair {
    qint64 fromId = 0;
    QString fromName;
    qint64 toId = 0;
    QString toName;
};

struct NewSession {
    QString sourceFolder;   // the company of the session that ends; only read
    QString sessionName;
    QDate startDate, endDate;
    QVector<ClassPair> pairs;
};

// The class each student of a from-class moves into; pairs with an empty side are ignored and a
// from-class counts once (its first pair).
QHash<qint64, qint64> promotionMap(const QVector<ClassPair> &pairs);

// Makes the new session as a new company: the school's Company row with the new session name,
// the new financial year, the masters, the settings and the users, and the students of the paired
// classes moved into their new classes. Made completely or not at all: on failure the new folder
// is removed and nothing is registered. The source company is never written.
// Afterwards App::TargetCompanyFolder names the new folder.
MadeCompany createNewSession(const NewSession &session);

// --- The register -----------------------------------------------------------------------------
// The register rows (CompanyID) whose Path names `folder` (compared as resolved folders).
QVector<qint64> registerRowsOf(Database &companies, const QString &folder);
// Sets the registered path of the company in `folder` to `newPath` (stored as typed). Returns the
// number of register rows changed (0 when the company is not in the register).
int mapCompanyPath(Database &companies, const QString &folder, const QString &newPath);

// --- Deleting ----------------------------------------------------------------------------------
struct DeleteResult {
    bool folderRemoved = false;   // the company folder went too
    int registerRows = 0;         // register rows removed
};

// Deletes the company in `folder`: its database file first (refused while another program holds
// it), then its register row, then the folder itself when nothing but the company's own files
// was in it. Never removes the data folder, the program folder or a folder above them. Another
// copy of the program that still has the company open has its next save refused (ErrFileGone).
DeleteResult deleteCompany(const QString &folder);

// True when `folder` is the program folder, the data folder or a folder above either of them.
bool isProtectedFolder(const QString &folder);

// --- Files of a company ------------------------------------------------------------------------
// Closes the program's own connections (company, target, company list) that are open on `file`.
void closeConnectionsTo(const QString &file);

// Removes the journal, write-ahead log and shared-memory files the engine keeps beside `database`.
void removeSidecars(const QString &database);

// A work file written on the way to its place: removed, with the engine's files beside it, when the
// scope is left before keep() was called.
class WorkFile {
public:
    explicit WorkFile(QString name) : m_name(std::move(name)) {}
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;
    void keep() { m_keep = true; }

private:
    QString m_name;
    bool m_keep = false;
};

// A connection of the engine's own, closed at the end of the scope.
class RawDb {
public:
    RawDb() = default;
    ~RawDb();
    RawDb(const RawDb &) = delete;
    RawDb &operator=(const RawDb &) = delete;
    // Opens `file`; a lock of another program is waited for as a save of the program waits for one
    // (in short, even steps, up to five seconds), so another copy saving at full speed makes the
    // work of this connection wait for a gap between its saves rather than refuse.
    int open(const QString &file, int flags);
    // An empty in-memory database of the engine's memory file system, ready to take bytes or a copy.
    int openMemory();
    sqlite3 *get() const { return m_db; }
    QString error() const;
    void close();

private:
    sqlite3 *m_db = nullptr;
};

// The refusal once another program has held the database `file` for the whole of the wait a save makes too.
QString fileInUseText(const QString &file);

// Holds the database `file` exclusively for its lifetime, so that no other program is in the
// middle of reading or writing it. Another copy of the program saving into it is waited for as a
// save waits (RawDb); raises ErrFileInUse (fileInUseText) when another program holds it longer.
class ExclusiveHold {
public:
    explicit ExclusiveHold(const QString &file);
    ~ExclusiveHold();
    void release();
    ExclusiveHold(const ExclusiveHold &) = delete;
    ExclusiveHold &operator=(const ExclusiveHold &) = delete;

private:
    RawDb m_db;
    bool m_held = false;
};

} // namespace Companies
