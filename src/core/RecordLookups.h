#pragma once
// Single facts the windows look up in a school's database (or the program's register of schools)
// before they act: whether a record is there, a date, a path, a school's name.
#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class Database;

namespace RecordLookups {

// The date of the latest (last) or earliest (first) fee receipt; an invalid date when none.
QDate lastReceiptDate(Database &db);
QDate firstReceiptDate(Database &db);
// The photo file stored for a student; empty when none or Null.
QString studentPhoto(Database &db, qint64 studentId);
// Whether fee receipt `voucherId` is a miscellaneous receipt; std::nullopt when there is no such receipt.
std::optional<bool> isMiscReceipt(Database &db, qint64 voucherId);
// An account voucher of this number, and lines (Tran rows) of it.
bool voucherExists(Database &db, qint64 voucherId);
bool voucherHasLines(Database &db, qint64 voucherId);

// The register of schools: each row's key and folder (rows without a folder left out), by key.
struct RegisterRow {
    qint64 id = 0;
    QString path;
};
QVector<RegisterRow> registerRows(Database &companies);
// The register's default place of the school folders (Path.DefaultPath); empty when none.
QString defaultPath(Database &companies);

// A school's session name and fee year (invalid dates when not stored).
struct SessionFacts {
    QString sessionName;
    QDate startDate, endDate;
};
SessionFacts sessionFacts(Database &db);

} // namespace RecordLookups

// The text appended to the main window's caption: " [School Name: " name ", " city "]", from the
// current company's database.
QString schoolCaptionSuffix();
