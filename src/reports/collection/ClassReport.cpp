/*
 * Turns a choice of three student fields and a status into one SELECT on Student, and its result
 * into list rows. listStudents checks the column names, gathers the conditions with their bound
 * values and reads each record into a StudentRow; rowTexts then writes such a row as cell texts.
 * The order of those texts must stay that of listColumns, and the class report's print picks them
 * by position too.
 */
#include "ClassReport.h"
#include "ReportText.h"
#include "SearchClause.h"

#include <stdexcept>

namespace ClassReport {

const QStringList &searchColumns()
{
    static const QStringList c{QStringLiteral("ClassName"), QStringLiteral("SectionName"), QStringLiteral("CategoryName"),
                               QStringLiteral("RegnNo"),    QStringLiteral("FirstName"),   QStringLiteral("LastName"),
                               QStringLiteral("FName"),     QStringLiteral("RollNo"),      QStringLiteral("MName"),
                               QStringLiteral("Phone1"),    QStringLiteral("FMobile")};
    return c;
}

const QStringList &statusItems()
{
    // The first item stands for no status: listStudents compares the choice with first(), so
    // another item must not be put before it.
    static const QStringList s{QStringLiteral("-Select Status-"), QStringLiteral("Active"), QStringLiteral("Discontinued")};
    return s;
}

const QVector<Column> &listColumns()
{
    // The first column has width 0 and, under the head "VoucherID", holds the student's id from
    // rowTexts.
    static const QVector<Column> c{{QStringLiteral("VoucherID"), 0},  {QStringLiteral("Class"), 1200},
                                   {QStringLiteral("Section"), 1200}, {QStringLiteral("Adm. No."), 1500},
                                   {QStringLiteral("Student "), 3000}, {QStringLiteral("Father"), 2000},
                                   {QStringLiteral("Mother"), 2000},  {QStringLiteral("Route"), 1440},
                                   {QStringLiteral("Dt. Brth"), 1440}, {QStringLiteral("Dt. Regn"), 1440},
                                   {QStringLiteral("House"), 1000},   {QStringLiteral("Phone"), 1440},
                                   {QStringLiteral("Mobile"), 1440}};
    return c;
}

namespace {

// The column a chooser names, checked against the fixed list: never a text from a box.
QString checkedColumn(const QString &name)
{
    // The comparison is exact, so "classname" is refused although "ClassName" is accepted. A
    // column name cannot be bound as a query parameter, which is why it is held to the fixed list.
    const int i = int(searchColumns().indexOf(name));
    if (i < 0)
        throw std::invalid_argument("The class report cannot search by \"" + name.toStdString() + "\".");
    return searchColumns().at(i);
}

} // namespace

QStringList rowTexts(const StudentRow &r)
{
    return {QString::number(r.studentId), r.className, r.sectionName, r.regnNo,
            r.firstName + QLatin1Char(' ') + r.lastName, r.fatherName, r.motherName, r.routeName,
            ReportText::date(r.born), ReportText::date(r.registered), r.houseName, r.phone, r.mobile};
}

QVector<StudentRow> listStudents(Database &db, const Choice &choice)
{
    const QString c1 = checkedColumn(choice.column1);
    const QString c2 = checkedColumn(choice.column2);
    const QString c3 = checkedColumn(choice.column3);
    QString status = choice.status;
    // The caption is cleared so that it is not itself searched for in OT1.
    if (status == statusItems().first())
        status.clear();
    // Choosing "Discontinued" lists the discontinued students; otherwise they are left out.
    const bool discontinued = status == QLatin1String("Discontinued");
    QStringList where;
    QVariantList params;
    SearchClause(c1, choice.text1, SearchClause::NeverMatches).addTo(where, params);
    SearchClause(c2, choice.text2, SearchClause::NeverMatches).addTo(where, params);
    SearchClause(c3, choice.text3, SearchClause::NeverMatches).addTo(where, params);
    SearchClause(QStringLiteral("OT1"), status, SearchClause::NeverMatches).addTo(where, params);
    // For "Active" the condition reads (OT1 <> 'Discontinued') AND (the four clauses joined by
    // AND). The extra test holds a literal and no placeholder, so it can stand in front without
    // shifting the bound values. A Null OT1 does not pass it, since a comparison with Null is not
    // true.
    const QString sql =
        QStringLiteral("SELECT StudentID, ClassName, SectionName, RegnNo, FirstName, LastName, FName, MName, RouteName, "
                       "DOB, DOR, HouseName, Phone1, FMobile FROM Student WHERE ") +
        (discontinued ? QString() : QStringLiteral("(OT1 <> 'Discontinued') AND ")) + QLatin1Char('(') +
        where.join(QStringLiteral(" AND ")) + QStringLiteral(") ORDER BY ClassName, RollNo");
    QSqlQuery q = db.cursor(sql, params);
    QVector<StudentRow> rows;
    // The indexes here and below follow the order of the SELECT list; a column inserted there
    // shifts those after it.
    const auto text = [&q](int i) { return textValue(q.value(i)); };
    while (q.next()) {
        StudentRow r;
        r.studentId = q.value(0).toLongLong();
        r.className = text(1);
        r.sectionName = text(2);
        r.regnNo = text(3);
        r.firstName = text(4);
        r.lastName = text(5);
        r.fatherName = text(6);
        r.motherName = text(7);
        r.routeName = text(8);
        r.born = dateFrom(q.value(9));
        r.registered = dateFrom(q.value(10));
        r.houseName = text(11);
        r.phone = text(12);
        r.mobile = text(13);
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace ClassReport
