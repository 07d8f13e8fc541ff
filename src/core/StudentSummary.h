#pragma once
// The student as the windows and lists look him up: the keys, names, class, section, route,
// category, house and caste as the Student row holds them, and the status. One value and one
// reader for every subsystem; a module that needs more columns reads them beside it.
#include "Database.h"

#include <QString>
#include <optional>

struct StudentSummary {
    qint64 studentId = 0;
    QString regnNo, rollNo, firstName, lastName, fatherName, status, photo;
    bool rollNoNull = true;   // RollNo is Null (not merely empty)
    qint64 classId = 0, sectionId = 0, categoryId = 0, routeId = 0, houseId = 0, casteId = 0;
    QString className, sectionName, categoryName, routeName, houseName, casteName;

    bool operator==(const StudentSummary &) const = default;

    // Status (OT1) is exactly "Discontinued".
    bool discontinued() const { return status == QLatin1String("Discontinued"); }
    // First name, one blank, last name.
    QString fullName() const { return firstName + QLatin1Char(' ') + lastName; }

    // The student of a StudentID; nothing when there is no such row.
    static std::optional<StudentSummary> byId(Database &db, qint64 studentId);
    // The student of an admission number compared exactly as typed (bound as a parameter: a quote is
    // just a character); of several, the one with the smallest StudentID. Nothing when none has it.
    static std::optional<StudentSummary> byRegnNo(Database &db, const QString &regnNo);
    // Null columns read as empty texts and 0.
    static StudentSummary fromRow(const Row &r);
    // The columns fromRow reads, for a SELECT of one's own.
    static QString columns();
};
