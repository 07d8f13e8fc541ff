#pragma once
// The class report's rules: which students a choice of up to three student fields and a status
// lists, and the texts of each list row. Widget-free; the window frmClassReport shows the rows and
// prints the same rows.
#include "Database.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace ClassReport {

// The eleven Student columns a chooser may name, in the choosers' order.
const QStringList &searchColumns();
// The status chooser's items: "-Select Status-", "Active", "Discontinued".
const QStringList &statusItems();

struct Choice {
    QString column1 = QStringLiteral("ClassName");
    QString text1;
    QString column2 = QStringLiteral("SectionName");
    QString text2;
    QString column3 = QStringLiteral("CategoryName");
    QString text3;
    QString status;   // an item of statusItems(); "-Select Status-" or empty for no status
};

// One listed student, as read (a Null value reads as an empty text or an invalid date).
struct StudentRow {
    qint64 studentId = 0;
    QString className, sectionName, regnNo, firstName, lastName, fatherName, motherName, routeName;
    QDate born, registered;
    QString houseName, phone, mobile;
};

// The thirteen texts of a student's list row: the hidden id, "Class", "Section", "Adm. No.",
// "Student " (first name, one blank, last name), "Father", "Mother", "Route", "Dt. Brth" and
// "Dt. Regn" (dd-MM-yyyy, empty for none), "House", "Phone", "Mobile".
QStringList rowTexts(const StudentRow &r);

// The students of `choice`, in order of class and roll number. Each text matches the start of its
// column's value without regard to case; "*", "?", "#" and "[abc]" typed in a box are the look-up's patterns, while "%" and "_" match themselves. A
// student whose value in a chosen column is missing (Null) does not match, even an empty box. The
// discontinued students are left out, unless the status chosen is "Discontinued": then only they
// are listed. A column name outside searchColumns() throws std::invalid_argument; a database
// failure throws DbError.
QVector<StudentRow> listStudents(Database &db, const Choice &choice);

// The list's column heads: caption, width in twips (0 hidden).
struct Column {
    QString caption;
    int widthTwips;
};
const QVector<Column> &listColumns();

} // namespace ClassReport
