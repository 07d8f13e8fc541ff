/*
 * Works out the dues lists one student at a time: an outer query picks the active students, then
 * inner queries and the GetStudent routines price each of them while his row is built. Cells are
 * pushed in the order of the headers fetched first, so an amount that does not apply must still
 * push an empty text, or the later amounts slide under the wrong header. Three of the lists close
 * with a totals row summed from the finished cells. The balance list keeps its total apart, and
 * the unpaid rows are returned unmerged.
 */
#include "DuesPerStudent.h"
#include "FeeArithmetic.h"
#include "SearchClause.h"

#include <QSet>

namespace Dues::PerStudent {

namespace {

// The status that takes a student out of the lists, compared with OT1 by <>. In SQL a null OT1
// makes that comparison null rather than true, so a student without a status is left out as well.
const QString kActive = QStringLiteral("Discontinued");

// The student's row texts as the lists show them.
QString nameOf(const Row &s) { return s.text(QStringLiteral("FirstName")) + QLatin1Char(' ') + s.text(QStringLiteral("LastName")); }

// Active students of a month without a receipt line for it. A receipt line without a student takes
// nobody off the list.
QString unpaidStudents(const QString &extra)
{
    // Placeholders are filled by position: the status, then whatever `extra` brings, then the
    // month name. The null test inside the subquery matters because NOT IN is never true against a
    // set that holds a null, so one receipt line without a student would empty the whole list.
    return QStringLiteral("SELECT * FROM Student WHERE (OT1 <> ?) AND StudentID IS NOT NULL") + extra +
           QStringLiteral(" AND StudentID NOT IN (SELECT StudentID FROM FeesTransaction WHERE Month = ? AND StudentID IS NOT NULL) "
                          "ORDER BY StudentID");
}

} // namespace

// Runs the student query once per ticked month. The month due only decides whether a student is
// listed; the cells are worked out separately from the concessions and plans.
ListTable feesDuesList(Database &db, const FeesDuesFilter &f)
{
    ListTable t;
    t.columns = feesDuesColumns(db, f.includeOldBalance);
    // The conditions and their values grow side by side; a condition without its value, or in
    // another order, would put the later values on the wrong placeholders.
    QString extra;
    QVariantList filterParams;
    if (f.classId) {
        extra += QStringLiteral(" AND ClassID = ?");
        filterParams << f.classId;
    }
    if (f.sectionId) {
        extra += QStringLiteral(" AND SectionID = ?");
        filterParams << f.sectionId;
    }
    if (f.routeId) {
        extra += QStringLiteral(" AND RouteID = ?");
        filterParams << f.routeId;
    }
    const double min = leadingNumber(f.minText), max = leadingNumber(f.maxText);
    for (int m : f.months) {
        // The month number also picks a column of the Fees and Route rows below, so one outside 1
        // to 12 would read a column that is no month flag.
        if (m < 1 || m > 12)
            continue;
        QVariantList params{kActive};
        params += filterParams;
        params << FeeMonths::name(m);
        for (const Row &s : db.query(unpaidStudents(extra), params)) {
            const qint64 id = s.id(QStringLiteral("StudentID"));
            // The bounds test the month due alone: with a lower bound of 1000, a due of 900 is
            // dropped even if the student has an old balance of 500.
            const double due = GetStudentMonthDue(id, m, db);
            if (!(due > 0.0) || !withinBounds(due, min, max))
                continue;
            QStringList row{QString::number(id), FeeMonths::name(m), s.text(QStringLiteral("RegnNo")), s.text(QStringLiteral("RollNo")),
                            nameOf(s), s.text(QStringLiteral("FName"))};
            double total = 0.0;
            if (f.includeOldBalance) {
                // Repeated in every listed month of the student, so 500 on his Apr and May rows
                // adds 1000 to the totals row.
                const double old = GetStudentOldBalance(id, db);
                row << fixed2(old);
                total = old;
            }
            const qint64 classId = s.id(QStringLiteral("ClassID")), categoryId = s.id(QStringLiteral("CategoryID"));
            for (const Row &head : db.query(QStringLiteral("SELECT * FROM Fees ORDER BY FeesName"))) {
                // Three columns come before the months, so January is column 3 and April (m = 4)
                // column 6.
                if (!FeeMonths::flagSet(head.value(m + 2))) {
                    row << QString();
                    continue;
                }
                const qint64 feesId = head.id(QStringLiteral("FeesID"));
                // A concession row replaces the plan's amount instead of being subtracted from it:
                // a plan of 1000 with an ActualValue of 800 shows 800. The test is on the row
                // being found, so an ActualValue of 0 still wins over the plan. Among several rows
                // the lowest FeesConcessionID counts.
                std::optional<Row> v = db.first(
                    QStringLiteral("SELECT ActualValue AS v FROM FeesConcession WHERE StudentID = ? AND FeesID = ? ORDER BY FeesConcessionID"),
                    {id, feesId});
                if (!v)
                    v = db.first(QStringLiteral("SELECT FeesValue AS v FROM FeesPlan WHERE ClassID = ? AND CategoryID = ? AND FeesID = ? "
                                                "ORDER BY FeesPlanID"),
                                 {classId, categoryId, feesId});
                row << (v ? plainNumber(v->amount(QStringLiteral("v"))) : QString());
                if (v)
                    total += v->amount(QStringLiteral("v"));
            }
            // Stays unset until a flagged route row with a plan is found, so that no transport
            // shows as empty rather than as 0. If two flagged rows share the RouteID, the plan's
            // value is added for each: 300 gives 600.
            std::optional<double> transport;
            const qint64 routeId = s.id(QStringLiteral("RouteID"));
            for (const Row &route : db.query(QStringLiteral("SELECT * FROM Route WHERE RouteID = ?"), {routeId})) {
                if (!FeeMonths::flagSet(route.value(m + 2)))
                    continue;
                if (const std::optional<Row> p = db.first(QStringLiteral("SELECT RouteValue FROM RoutePlan WHERE ClassID = ? AND "
                                                                         "CategoryID = ? AND RouteID = ? ORDER BY RoutePlanID"),
                                                          {classId, categoryId, routeId}))
                    transport = transport.value_or(0.0) + p->amount(QStringLiteral("RouteValue"));
            }
            row << (transport ? plainNumber(*transport) : QString());
            row << plainNumber(total + transport.value_or(0.0));
            t.rows.push_back(row);
        }
    }
    // The label goes under Adm. No.; column 6 is the old balance when it is included and otherwise
    // the first fee head.
    appendTotalsRow(t, 2, 6);
    return t;
}

// Applies no bounds and keeps rows with nothing due, since mergeDefaulters tests the sum of each
// student's months instead.
QVector<UnpaidRow> unpaidMonthRows(Database &db, const QVector<qint64> &classIds, const QVector<int> &months, bool includeOldBalance)
{
    QVector<UnpaidRow> out;
    // Shared by all classes and months of the call: with an old balance of 500 and dues of 1000
    // for Apr and May, the rows hold 1500 and 1000 and merge to 2500. A set per month would count
    // the balance twice.
    QSet<qint64> balanceTaken;
    for (qint64 classId : classIds) {
        for (int m : months) {
            if (m < 1 || m > 12)
                continue;
            for (const Row &s : db.query(unpaidStudents(QStringLiteral(" AND ClassID = ?")), {kActive, classId, FeeMonths::name(m)})) {
                UnpaidRow r;
                r.studentId = s.id(QStringLiteral("StudentID"));
                r.month = FeeMonths::name(m);
                r.regnNo = s.text(QStringLiteral("RegnNo"));
                r.rollNo = s.text(QStringLiteral("RollNo"));
                r.name = nameOf(s);
                r.father = s.text(QStringLiteral("FName"));
                r.className = s.text(QStringLiteral("ClassName"));
                r.section = s.text(QStringLiteral("SectionName"));
                r.phone = s.text(QStringLiteral("Phone1"));
                r.mobile = s.text(QStringLiteral("FMobile"));
                r.amount = GetStudentMonthDue(r.studentId, m, db);
                if (includeOldBalance && !balanceTaken.contains(r.studentId)) {
                    balanceTaken.insert(r.studentId);
                    r.amount = Money::roundPaise(r.amount + GetStudentOldBalance(r.studentId, db));
                }
                out.push_back(r);
            }
        }
    }
    return out;
}

// States what is charged, not what is unpaid: no receipt is looked at, so a student who has paid
// the month counts like the others.
ListTable demandRegister(Database &db, int monthNo)
{
    ListTable t;
    t.columns = demandRegisterColumns(db);
    const auto students = [&](qint64 classId, qint64 sectionId) {
        return db.query(QStringLiteral("SELECT * FROM Student WHERE (OT1 <> ?) AND StudentID IS NOT NULL AND ClassID = ? AND SectionID = ?"),
                        {kActive, classId, sectionId});
    };
    for (const Row &c : db.query(QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassName"))) {
        for (const Row &sec : db.query(QStringLiteral("SELECT SectionID, SectionName FROM Section ORDER BY SectionName"))) {
            const qint64 classId = c.id(QStringLiteral("ClassID")), sectionId = sec.id(QStringLiteral("SectionID"));
            // The id cell holds the class, so the rows of its sections share one id.
            QStringList row{c.isNull(QStringLiteral("ClassID")) ? QString() : QString::number(classId), c.text(QStringLiteral("ClassName")),
                            sec.text(QStringLiteral("SectionName"))};
            double total = 0.0;
            for (const Row &head : db.query(QStringLiteral("SELECT * FROM Fees ORDER BY FeesName"))) {
                // A month outside 1 to 12 charges no head: the row keeps its empty cells, and the
                // transport below stays 0.
                if (monthNo < 1 || monthNo > 12 || !FeeMonths::flagSet(head.value(monthNo + 2))) {
                    row << QString();
                    continue;
                }
                const qint64 feesId = head.id(QStringLiteral("FeesID"));
                double a = 0.0;
                for (const Row &s : students(classId, sectionId)) {
                    const std::optional<Row> plan = db.first(
                        QStringLiteral("SELECT FeesValue FROM FeesPlan WHERE ClassID = ? AND FeesID = ? AND CategoryID = ? ORDER BY FeesPlanID"),
                        {classId, feesId, s.id(QStringLiteral("CategoryID"))});
                    // Without a plan the student adds nothing to the head, and his concession is
                    // not subtracted either.
                    if (!plan)
                        continue;
                    double v = plan->amount(QStringLiteral("FeesValue"));
                    // Here all concession amounts are subtracted, unlike the fees dues list, which
                    // takes the first ActualValue: 1000 with amounts of 100 and 50 gives 850. The
                    // sum over no rows is null, and then the plan's value stands.
                    const QVariant conceded = db.scalar(
                        QStringLiteral("SELECT Sum(ConcessionAmt) AS a FROM FeesConcession WHERE StudentID = ? AND FeesID = ?"),
                        {s.id(QStringLiteral("StudentID")), feesId});
                    if (!conceded.isNull())
                        v -= conceded.toDouble();
                    a += v;
                }
                // Rounded before it is shown and added, so that the row's total agrees with the
                // head amounts beside it.
                a = Money::roundPaise(a);
                row << plainNumber(a);
                total += a;
            }
            double transport = 0.0;
            if (monthNo >= 1 && monthNo <= 12)
                for (const Row &s : students(classId, sectionId)) {
                    const qint64 routeId = s.id(QStringLiteral("RouteID")), categoryId = s.id(QStringLiteral("CategoryID"));
                    for (const Row &route : db.query(QStringLiteral("SELECT * FROM Route WHERE RouteID = ?"), {routeId})) {
                        if (!FeeMonths::flagSet(route.value(monthNo + 2)))
                            continue;
                        if (const std::optional<Row> p = db.first(QStringLiteral("SELECT RouteValue FROM RoutePlan WHERE ClassID = ? AND "
                                                                                 "CategoryID = ? AND RouteID = ? ORDER BY RoutePlanID"),
                                                                  {classId, categoryId, routeId}))
                            transport += p->amount(QStringLiteral("RouteValue"));
                    }
                }
            transport = Money::roundPaise(transport);
            row << plainNumber(transport) << plainNumber(total + transport);
            t.rows.push_back(row);
        }
    }
    appendTotalsRow(t, 2, 3);
    return t;
}

// Makes no test on the balance, so a student with nothing left to pay keeps his row.
ListTable feesReceivableList(Database &db, qint64 classId, qint64 categoryId)
{
    ListTable t;
    t.columns = receivableColumns();
    for (const Row &s : db.query(QStringLiteral("SELECT * FROM Student WHERE (OT1 <> ?) AND (CategoryID = ?) AND ClassID = ? "
                                                "AND StudentID IS NOT NULL ORDER BY StudentID"),
                                 {kActive, categoryId, classId})) {
        const qint64 id = s.id(QStringLiteral("StudentID"));
        QStringList row{QString::number(id), s.text(QStringLiteral("RegnNo")), s.text(QStringLiteral("FirstName")),
                        s.text(QStringLiteral("FName"))};
        row << plainNumber(GetStudentYearlyReceivable(id, db)) << plainNumber(GetStudentTotalConcession(id, db))
            << plainNumber(GetStudentTotalReceipts(id, db));
        // The balance asks the three routines again.
        row << plainNumber(GetStudentYearlyReceivable(id, db) - GetStudentTotalConcession(id, db) - GetStudentTotalReceipts(id, db));
        t.rows.push_back(row);
    }
    // The label stands under the father's name, the last text column; the four amounts after it
    // are summed.
    appendTotalsRow(t, 3, 4);
    return t;
}

// Reads all active students and applies the search in memory; the old balance is asked for only
// after a match, which saves that call for everyone ruled out.
BalanceList balanceFeesList(Database &db, const BalanceSearch &search)
{
    BalanceList out;
    out.table.columns = balanceColumns();
    // The search boxes' test on each student's values; a field without a value matches no box.
    const auto clause = [](const char *column, const QString &typed) {
        return std::pair{QString::fromLatin1(column), SearchClause(QString::fromLatin1(column), typed, SearchClause::NeverMatches)};
    };
    const std::pair<QString, SearchClause> boxes[] = {clause("ClassName", search.className), clause("RegnNo", search.regnNo),
                                                      clause("RouteName", search.route),     clause("FirstName", search.name),
                                                      clause("RollNo", search.rollNo),       clause("SectionName", search.section)};
    // All six boxes must match. A student without a RouteName is dropped even when the route box
    // was left empty.
    const auto matchesAll = [&boxes](const Row &s) {
        for (const auto &[column, box] : boxes)
            if (!box.matches(s.value(column)))
                return false;
        return true;
    };
    // StudentID comes last so that students alike in class, section and admission number still
    // keep a fixed order.
    for (const Row &s : db.query(QStringLiteral("SELECT * FROM Student WHERE (OT1 <> ?) AND StudentID IS NOT NULL "
                                                "ORDER BY ClassName, SectionName, RegnNo, StudentID"),
                                 {kActive})) {
        if (!matchesAll(s))
            continue;
        const qint64 id = s.id(QStringLiteral("StudentID"));
        const double balance = GetStudentOldBalance(id, db);
        // A zero or negative balance enters neither the list nor the total, so it cannot offset
        // what others owe.
        if (!(balance > 0.0))
            continue;
        out.table.rows.push_back({QString::number(id), nameOf(s), s.text(QStringLiteral("FName")), s.text(QStringLiteral("Phone1")),
                                  s.text(QStringLiteral("ClassName")), s.text(QStringLiteral("SectionName")), s.text(QStringLiteral("RegnNo")),
                                  s.text(QStringLiteral("RollNo")), Money::text(Money::paiseHalfEven(balance))});
        // Adds the balance itself, not the text of its cell; the sum is rounded once, after the
        // loop.
        out.total += balance;
    }
    out.total = Money::roundPaise(out.total);
    out.totalText = grouped2(out.total);
    return out;
}

} // namespace Dues::PerStudent
