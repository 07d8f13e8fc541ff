#pragma once
// The program-wide state that the windows share, in one place. Everything starts empty; nothing
// is persisted. One user interface thread reads and writes it.
#include "Database.h"
#include "ReportKind.h"
#include <QString>
#include <cstdint>
#include <optional>

class QColor;

// Which window asked the company picker or the student search, and so where its answer goes.
enum DialogCallerCode : int {
    NoCaller = 0,
    PickCompanyForLogin = 21,
    PickCompanyForBackup = 22,
    PickCompanyForNewSession = 23,
    PickCompanyForCreate = 24,
    PickCompanyForDelete = 25,
    PickCompanyForRestore = 26,
    PickCompanyForMapPath = 27,
    SearchForFeesReceipt = 101,
    SearchForReceiptModify = 102,
    SearchForMiscReceipt = 103,
};

namespace App {

// The three connections: the current company, the company list, the company being made.
Database &CompanyDatabase();
Database &CompaniesDatabase();
Database &TargetCompanyDatabase();

inline QString CurrentCompanyFolder;     // folder of the current company, no trailing separator
inline QString TargetCompanyFolder;      // folder of the session being made
inline QString CurrentUserPosition;      // "SUPER USER" for a user without a position
inline DialogCallerCode CallerType = NoCaller;
inline ReportKind ReportCode = NoReport;
inline QString InputBackColor;           // decimal colour value, "15987693"
inline uint32_t FocusBackColor = 0;      // colour value, 0xFFFFFF

// The input colours as the windows use them (both set once at start-up; AppWindows.cpp).
void SetProgramColours();
QColor inputBackColour();
QColor focusBackColour();

// Back to the state of a fresh start (tests).
void reset();

// Hands the memory freed after long work (a print's lines, a closed report and its list, a written workbook)
// back to the system at once: the allocator keeps freed memory a few seconds for reuse otherwise, and a large
// school's print frees hundreds of megabytes. Runs on the calling thread for as long as there is memory to hand
// back; the program's allocator takes no lock meanwhile that another thread's memory waits on (the C library's
// own, in a build without it, holds each of its pools in turn, the window's thread's too): the program asks for
// it only through giveMemoryBackElsewhere() (tests watch it with MemoryGiving.h).
void giveMemoryBack();
// The same on the one thread that gives memory back, so that the caller (the window's thread as a window
// closes, a work as it ends) goes on at once; asked again while it runs, it runs once more afterwards. Every
// giving back of the program goes there: two never run at once.
void giveMemoryBackElsewhere();
// Waits until the memory asked to be given back elsewhere has been (a measurement of what stays).
void waitForMemoryGivenBack();

// The program folder: ORCHARDINE_HOME when set; else the executable's folder when it can be
// written; else the per-user data folder, filled from the shipped files on first use.
QString ProgramFolder();
void setProgramFolder(const QString &folder);   // tests and tools

// File names of the program's databases.
inline const char *kCompanyFile = "Corebook12.mdb";
inline const char *kCompaniesFile = "Companies12.mdb";
inline const char *kTemplateFile = "DB/Corebook12_Backup.bk";
QString companyDatabaseFile(const QString &folder);
QString companiesDatabaseFile();
QString templateFile();

} // namespace App

// The open procedures (AppWindows.cpp, with the windows): each open replaces the previous connection of its role. A failed open
// shows the standard error box (vendor form), leaves the role with no connection and returns false.
bool OpenCompanyDatabase();
// Keeps the company connection when it is open on the current company's file, still in place; opens it
// as OpenCompanyDatabase() does otherwise (none open, another company chosen, or the file deleted or
// replaced since). What other windows keep on the connection, the dashboard's change tracking among
// it, stays with a connection kept.
bool KeepOrOpenCompanyDatabase();
// The open of a company for sign-in: the database is checked first, and a damaged one is not opened
// (the box names the file, what the check found and the restore of the last good backup). `quickCheckedAt`,
// when given, receives the file's change counter as its quick check passed it (when it could be read), for
// the check after sign-in. The check is a task with the program's one progress box (LongTask): the window
// answers meanwhile, and a stop leaves the school unopened without a box (false).
bool OpenCheckedCompanyDatabase(std::optional<quint32> *quickCheckedAt = nullptr);
// What a box says first of a school's database `file` that could not be opened: The database "…" could not be opened.
QString notOpenedWords(const QString &file);
bool OpenTargetCompanyDatabase();
bool OpenCompaniesDatabase();

// Runs one action query on the current company's database. Untrapped: a failure reaches the caller.
qint64 ExecuteSql(const QString &sql, const QVariantList &params = {});
