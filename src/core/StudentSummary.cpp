/*
 * Turns a Student row into a StudentSummary value. Both lookups put columns() into their SELECT
 * and hand the first row found to fromRow, so the column list and the reader must stay in step: a
 * column read in one has to be named in the other.
 */
#include "StudentSummary.h"

QString StudentSummary::columns()
{
    return QStringLiteral("StudentID, RegnNo, RollNo, FirstName, LastName, FName, OT1, Photo, ClassID, ClassName, SectionID, "
                          "SectionName, CategoryID, CategoryName, RouteID, RouteName, HouseID, HouseName, CasteID, CasteName");
}

StudentSummary StudentSummary::fromRow(const Row &r)
{
    StudentSummary s;
    s.studentId = r.id(QStringLiteral("StudentID"));
    s.regnNo = r.text(QStringLiteral("RegnNo"));
    s.rollNo = r.text(QStringLiteral("RollNo"));
    // The text above is empty for Null as well as for an empty RollNo; this flag keeps the two
    // apart.
    s.rollNoNull = r.isNull(QStringLiteral("RollNo"));
    s.firstName = r.text(QStringLiteral("FirstName"));
    s.lastName = r.text(QStringLiteral("LastName"));
    s.fatherName = r.text(QStringLiteral("FName"));
    // Kept exactly as read, since discontinued() compares the whole text.
    s.status = r.text(QStringLiteral("OT1"));
    s.photo = r.text(QStringLiteral("Photo"));
    s.classId = r.id(QStringLiteral("ClassID"));
    s.className = r.text(QStringLiteral("ClassName"));
    s.sectionId = r.id(QStringLiteral("SectionID"));
    s.sectionName = r.text(QStringLiteral("SectionName"));
    s.categoryId = r.id(QStringLiteral("CategoryID"));
    s.categoryName = r.text(QStringLiteral("CategoryName"));
    s.routeId = r.id(QStringLiteral("RouteID"));
    s.routeName = r.text(QStringLiteral("RouteName"));
    s.houseId = r.id(QStringLiteral("HouseID"));
    s.houseName = r.text(QStringLiteral("HouseName"));
    s.casteId = r.id(QStringLiteral("CasteID"));
    s.casteName = r.text(QStringLiteral("CasteName"));
    return s;
}

std::optional<StudentSummary> StudentSummary::byId(Database &db, qint64 studentId)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT %1 FROM Student WHERE StudentID = ?").arg(columns()), {studentId});
    return r ? std::optional(fromRow(*r)) : std::nullopt;
}

std::optional<StudentSummary> StudentSummary::byRegnNo(Database &db, const QString &regnNo)
{
    // The order settles which row wins when several share the number: of StudentIDs 12 and 7, the
    // student with 7 is returned.
    const std::optional<Row> r =
        db.first(QStringLiteral("SELECT %1 FROM Student WHERE RegnNo = ? ORDER BY StudentID").arg(columns()), {regnNo});
    return r ? std::optional(fromRow(*r)) : std::nullopt;
}
