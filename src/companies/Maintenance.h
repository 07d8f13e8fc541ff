#pragma once
// Maintenance of the signed-in company: its financial-year dates, the transfer of students into
// another session, and filling empty fields of the accounting tables.
#include "Database.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace Companies {

// --- Financial year ----------------------------------------------------------------------------
struct FinancialYearDates {
    QDate start, end;
};
// The dates of the first FinancialYear row; raises DbError (3021) when there is none.
FinancialYearDates readFinancialYear(Database &db);
// Stores the two dates in the first FinancialYear row; raises DbError (3021) when there is none.
void resetFinancialYear(Database &db, const QDate &start, const QDate &end);

// --- Student transfer between sessions -----------------------------------------------------------
enum class LookupKind { Session, Class, Section };
struct LookupEntry {
    QString name;
    qint64 id = 0;
};
// The rows of the look-up table whose name begins with `typed` ("*" and "?" act as wildcards, as
// the look-up boxes always allowed), in name order.
QVector<LookupEntry> lookup(Database &db, LookupKind kind, const QString &typed);

struct ListedStudent {
    QString text;    // first name, a blank, last name
    qint64 studentId = 0;
    QString regnNo;
};
// The company's own session: the Session row whose name is the SessionName of the company's
// Company row, when there is one.
std::optional<LookupEntry> currentSession(Database &db);

// Every student of the session, class and section, in stored order.
QVector<ListedStudent> listStudents(Database &db, qint64 sessionId, qint64 classId, qint64 sectionId);

struct TransferTarget {
    qint64 sessionId = 0;
    QString sessionName;
    qint64 classId = 0;
    QString className;
    qint64 sectionId = 0;
    QString sectionName;
};
// Adds for every student a copy of his register row with a new key and the new session, class and
// section; the old rows stay as they were. All or nothing, in one transaction. Returns the new keys,
// in the order of `studentIds`. A student who is no longer there raises DbError and nothing is added.
QVector<qint64> transferStudents(Database &db, const QVector<qint64> &studentIds, const TransferTarget &target);

// --- Repair of empty fields ------------------------------------------------------------------------
struct RepairResult {
    qint64 valuesFilled = 0;        // values changed
    QStringList missingTables;      // tables the database does not have (left alone)
};
// Fills Null values of the fixed columns of Voucher, Account and Items with `fillText` (number
// columns with 0; Account's address columns also when they hold exactly "1"). One transaction.
RepairResult removeNulls(Database &db, const QString &fillText = QString());

} // namespace Companies
