#pragma once
// The student register: what the student window reads and writes, as plain functions on a database.
//
// A student is handed over as a StudentEntry: the values of the window's controls, keyed by the
// register's column names (text columns as typed, the two dates as typed "dd-MM-yyyy", the old
// balance as typed, lookup ids as numbers, certificate flags as 0/1). `toColumns` turns it into the
// stored row in column order; `checkStudent` tells the first reason not to store it.
#include "Database.h"
#include "Numbers.h"
#include "Refusal.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Students {

// The 54 columns the student window writes, in stored order.
const QStringList &writtenColumns();
// Columns of text kind among them that the window takes as typed (everything but ids, flags,
// the two dates, the old balance and Sex).
bool isTypedTextColumn(const QString &column);

struct StudentEntry {
    QHash<QString, QVariant> values;   // column name -> value as the window holds it
    QVariant operator[](const QString &c) const { return values.value(c); }
    QString text(const QString &c) const { return values.value(c).toString(); }
    void set(const QString &c, const QVariant &v) { values.insert(c, v); }
};

// The first reason a student cannot be stored is a Refusal (Refusal.h) whose field is the column it
// concerns: "FirstName", "RegnNo", "ClassID", "SectionID", "CategoryID", "DOB" or "DOR".

// Checks in the order the window asks them: name, admission number, class, section, category,
// the admission number in use by another student (`ownId` excluded; 0 for a new student), then the
// two dates. Returns nothing when the entry can be stored.
std::optional<Refusal> checkStudent(Database &db, const StudentEntry &e, qint64 ownId);

// True when a student other than `ownId` already has this admission number.
bool admissionNumberInUse(Database &db, const QString &regnNo, qint64 ownId = 0);

// The number a text begins with and a number's plain form: Numbers.h.
using Numbers::leadingNumber;
using Numbers::plainNumber;

// The stored values in column order. Dates that are no dates throw DbError; check first.
QVariantList toColumns(const StudentEntry &e, bool includeSex);

// Adds the student under the next key and returns it. Checks first and throws Refused
// when a check fails; nothing is written then.
qint64 addStudent(Database &db, const StudentEntry &e);
// Rewrites the student's row and carries its name into the receipts and vouchers, in one
// transaction. A Sex that is not chosen keeps the stored value.
void updateStudent(Database &db, qint64 studentId, const StudentEntry &e);

// The row of a student, or nothing.
std::optional<Row> studentRow(Database &db, qint64 studentId);
// The stored row shown as the window's values (dates as "dd-MM-yyyy", Null as empty, the old
// balance as its plain number text).
StudentEntry entryFromRow(const Row &r);

// Why a student cannot be deleted, with the message the window shows in a box of the program's
// title (no field); nothing when it can.
std::optional<Refusal> deleteRefusal(Database &db, qint64 studentId);
// Deletes the student when nothing refers to it (checked again inside the transaction); returns
// false and deletes nothing otherwise.
bool deleteStudent(Database &db, qint64 studentId);

// The hint of Add: the admission number of the latest student that has one.
std::optional<QString> latestAdmissionNumber(Database &db);

enum class Browse { First, Prev, Next, Last };
// The student a browse button goes to from `current` (0: none shown), or nothing.
std::optional<qint64> browseTarget(Database &db, Browse b, qint64 current);


} // namespace Students
