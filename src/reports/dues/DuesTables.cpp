/*
 * Reads the fee tables into hashes, so that a student's dues are found by lookup instead of by a
 * query per student, month and head. DuesTables answers for a single month and YearlyPlans for the
 * whole year, and each must be filled by its load before its lookups. An unset result means that
 * nothing is charged, which differs from an amount of 0. Repeated plan rows are treated
 * differently: the monthly tables keep the first, the yearly sums add them all.
 */
#include "DuesTables.h"
#include "DuesLists.h"
#include "FeeArithmetic.h"

#include <QSqlQuery>

namespace Dues {

namespace {

// `where` lands between the status test and the ORDER BY, so it must be empty or begin with "
// AND", and its values follow the status. Fields are read by position: the SELECT list and the
// q.value numbers must change together.
QVector<ActiveStudent> activeStudents(Database &db, const QString &where, const QVariantList &params)
{
    QVector<ActiveStudent> out;
    QSqlQuery q = db.cursor(
        QStringLiteral("SELECT StudentID, ClassID, SectionID, RouteID, CategoryID, RegnNo, RollNo, FirstName, LastName, FName, "
                       "ClassName, SectionName, Phone1, FMobile FROM Student WHERE (OT1 <> ?) AND StudentID IS NOT NULL") +
            where + QStringLiteral(" ORDER BY StudentID"),
        QVariantList{QStringLiteral("Discontinued")} + params);
    while (q.next()) {
        ActiveStudent s;
        s.studentId = idValue(q.value(0));
        s.classId = idValue(q.value(1));
        s.sectionId = idValue(q.value(2));
        s.routeId = idValue(q.value(3));
        s.categoryId = idValue(q.value(4));
        s.regnNo = textValue(q.value(5));
        s.rollNo = textValue(q.value(6));
        s.firstName = textValue(q.value(7));
        s.name = s.firstName + QLatin1Char(' ') + textValue(q.value(8));
        s.father = textValue(q.value(9));
        s.className = textValue(q.value(10));
        s.section = textValue(q.value(11));
        s.phone = textValue(q.value(12));
        s.mobile = textValue(q.value(13));
        out.push_back(std::move(s));
    }
    return out;
}

} // namespace

QVector<ActiveStudent> loadActiveStudents(Database &db) { return activeStudents(db, QString(), {}); }

QVector<ActiveStudent> loadActiveStudents(Database &db, qint64 classId, qint64 categoryId)
{
    // The values follow the placeholders, category before class, the reverse of the parameters.
    return activeStudents(db, QStringLiteral(" AND (CategoryID = ?) AND ClassID = ?"), {categoryId, classId});
}

QHash<qint64, ReceiptSums> loadReceiptSums(Database &db, qint64 classId, qint64 categoryId)
{
    // Each student's receipts through the index on their student: the class's students only.
    QHash<qint64, ReceiptSums> out;
    // The join condition stands in the WHERE, so only a student's own vouchers pair with him.
    // COALESCE makes a missing amount count as 0. A student without vouchers forms no group and
    // gets no entry, so a lookup must allow for his absence.
    QSqlQuery q = db.cursor(QStringLiteral("SELECT v.StudentID, Sum(COALESCE(v.ReceiptAmt, 0)), Sum(COALESCE(v.ConcessionAmt, 0)) "
                                           "FROM Student s CROSS JOIN FeesVoucher v WHERE v.StudentID = s.StudentID AND (s.OT1 <> ?) "
                                           "AND (s.CategoryID = ?) AND s.ClassID = ? GROUP BY v.StudentID"),
                            {QStringLiteral("Discontinued"), categoryId, classId});
    while (q.next())
        out.insert(idValue(q.value(0)), {Money::roundPaise(amountValue(q.value(1))), Money::roundPaise(amountValue(q.value(2)))});
    return out;
}

// The name order is also the order of the fee head columns in the lists.
QVector<FeeHead> loadFeeHeads(Database &db)
{
    QVector<FeeHead> heads;
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM Fees ORDER BY FeesName"))) {
        FeeHead h;
        h.feesId = r.id(QStringLiteral("FeesID"));
        h.name = r.text(QStringLiteral("FeesName"));
        for (int m = 1; m <= 12; ++m)
            h.charged[m] = FeeMonths::flagSet(r.value(m + 2));   // id, name, frequency, then Jan ... Dec
        heads.push_back(h);
    }
    return heads;
}

// Leaves `amount` at 0.0; the month due and any old balance are still to be added.
UnpaidRow unpaidRowOf(const ActiveStudent &s, int monthNo)
{
    UnpaidRow r;
    r.studentId = s.studentId;
    r.month = FeeMonths::name(monthNo);
    r.regnNo = s.regnNo;
    r.rollNo = s.rollNo;
    r.name = s.name;
    r.father = s.father;
    r.className = s.className;
    r.section = s.section;
    r.phone = s.phone;
    r.mobile = s.mobile;
    return r;
}

// Each block mirrors one query of the per-student lists, so its order and null handling decide
// whether both ways agree.
DuesTables DuesTables::load(Database &db)
{
    DuesTables t;
    t.heads = loadFeeHeads(db);
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT ClassID, CategoryID, FeesID, FeesValue FROM FeesPlan ORDER BY FeesPlanID"));
        while (q.next()) {
            // The per-student queries compare these columns with =, which a null never satisfies,
            // so such a row is left out here too.
            if (anyNull(q, 3))
                continue;
            const Triple k{idValue(q.value(0)), idValue(q.value(1)), idValue(q.value(2))};
            // Rows come by FeesPlanID, so the first one seen for a key wins, as when a query takes
            // only its first row.
            if (!t.m_plans.contains(k))
                t.m_plans.insert(k, amountValue(q.value(3)));
        }
    }
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT ClassID, CategoryID, RouteID, RouteValue FROM RoutePlan ORDER BY RoutePlanID"));
        while (q.next()) {
            if (anyNull(q, 3))
                continue;
            const Triple k{idValue(q.value(0)), idValue(q.value(1)), idValue(q.value(2))};
            if (!t.m_routePlans.contains(k))
                t.m_routePlans.insert(k, amountValue(q.value(3)));
        }
    }
    {
        QSqlQuery q = db.cursor(
            QStringLiteral("SELECT StudentID, FeesID, ActualValue, ConcessionAmt FROM FeesConcession ORDER BY FeesConcessionID"));
        while (q.next()) {
            if (anyNull(q, 2))
                continue;
            const QPair<qint64, qint64> k{idValue(q.value(0)), idValue(q.value(1))};
            // One table feeds two rules: the first ActualValue is kept for the month's dues, while
            // the amounts of all rows add up for the demand register.
            if (!t.m_actual.contains(k))
                t.m_actual.insert(k, amountValue(q.value(2)));
            // A key whose amounts are all null gets no entry, as SQL's Sum would give null.
            if (!q.value(3).isNull())
                t.m_conceded[k] += amountValue(q.value(3));
        }
    }
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM Route"))) {
        if (r.isNull(QStringLiteral("RouteID")))
            continue;
        // Thirteen places let the month number index directly; place 0 stays unused. Rows that
        // repeat a RouteID are all kept, because transport charges for each.
        std::array<bool, 13> f{};
        for (int m = 1; m <= 12; ++m)
            f[m] = FeeMonths::flagSet(r.value(m + 2));
        t.m_routes[r.id(QStringLiteral("RouteID"))].push_back(f);
    }
    return t;
}

// A concession's ActualValue comes before the plan and replaces it, even when it is 0: with a plan
// of 1000 and an ActualValue of 800 the result is 800.
std::optional<double> DuesTables::headAmount(const ActiveStudent &s, const FeeHead &h, int monthNo) const
{
    if (monthNo < 1 || monthNo > 12 || !h.charged[monthNo])
        return std::nullopt;
    const auto c = m_actual.constFind({s.studentId, h.feesId});
    if (c != m_actual.constEnd())
        return c.value();
    const auto p = m_plans.constFind(Triple{s.classId, s.categoryId, h.feesId});
    if (p != m_plans.constEnd())
        return p.value();
    return std::nullopt;
}

std::optional<double> DuesTables::transport(const ActiveStudent &s, int monthNo) const
{
    if (monthNo < 1 || monthNo > 12)
        return std::nullopt;
    const auto rows = m_routes.constFind(s.routeId);
    const auto plan = m_routePlans.constFind(Triple{s.classId, s.categoryId, s.routeId});
    if (rows == m_routes.constEnd() || plan == m_routePlans.constEnd())
        return std::nullopt;
    // Set only by a row flagged for the month, so a route that does not run then stays unset
    // instead of giving 0. Two flagged rows at 300 give 600.
    std::optional<double> out;
    for (const auto &f : rows.value())
        if (f[monthNo])
            out = out.value_or(0.0) + plan.value();
    return out;
}

std::optional<double> DuesTables::headDemand(const ActiveStudent &s, const FeeHead &h) const
{
    const auto p = m_plans.constFind(Triple{s.classId, s.categoryId, h.feesId});
    if (p == m_plans.constEnd())
        return std::nullopt;
    const auto c = m_conceded.constFind({s.studentId, h.feesId});
    return c == m_conceded.constEnd() ? p.value() : p.value() - c.value();
}

// Multiplies each plan value by the number of months its head or route is charged, and keeps the
// sums ready for receivable.
YearlyPlans YearlyPlans::load(Database &db, qint64 classId, qint64 categoryId)
{
    YearlyPlans y;
    // The months of a head or route: its first row's flags, read by name.
    const auto monthCounts = [&](const QString &sql, const QString &idColumn) {
        QHash<qint64, int> counts;
        for (const Row &r : db.query(sql)) {
            const qint64 id = r.id(idColumn);
            if (r.isNull(idColumn) || counts.contains(id))
                continue;
            // Counts by column name and with flagIsOne, not by position with flagSet as the
            // monthly tables do.
            int n = 0;
            for (int m = 1; m <= 12; ++m)
                if (FeeMonths::flagIsOne(r.value(FeeMonths::name(m))))
                    ++n;
            counts.insert(id, n);
        }
        return counts;
    };
    const QHash<qint64, int> feesMonths = monthCounts(QStringLiteral("SELECT * FROM Fees"), QStringLiteral("FeesID"));
    const QHash<qint64, int> routeMonths = monthCounts(QStringLiteral("SELECT * FROM Route"), QStringLiteral("RouteID"));
    {
        // All heads of the class and category run into one sum: 500 in 12 months and 1000 in one
        // month give 7000. A head not found in Fees counts 0 months.
        QSqlQuery q = db.cursor(QStringLiteral("SELECT ClassID, CategoryID, FeesID, FeesValue FROM FeesPlan WHERE ClassID = ? AND CategoryID = ?"),
                                {classId, categoryId});
        while (q.next())
            if (!anyNull(q, 2))
                y.m_fees[{idValue(q.value(0)), idValue(q.value(1))}] += amountValue(q.value(3)) * feesMonths.value(idValue(q.value(2)), 0);
    }
    {
        // Routes keep a sum each, since students of one class may use different ones: 300 in 11
        // months gives 3300.
        QSqlQuery q = db.cursor(
            QStringLiteral("SELECT ClassID, CategoryID, RouteID, RouteValue FROM RoutePlan WHERE ClassID = ? AND CategoryID = ?"),
            {classId, categoryId});
        while (q.next())
            if (!anyNull(q, 3))
                y.m_routes[Triple{idValue(q.value(0)), idValue(q.value(1)), idValue(q.value(2))}] +=
                    amountValue(q.value(3)) * routeMonths.value(idValue(q.value(2)), 0);
    }
    return y;
}

// With fees of 7000 and a route of 3300 the result is 10300. A missing plan or route counts as 0,
// and concessions are not subtracted here.
double YearlyPlans::receivable(const ActiveStudent &s) const
{
    return Money::roundPaise(m_fees.value({s.classId, s.categoryId}, 0.0) +
                             m_routes.value(Triple{s.classId, s.categoryId, s.routeId}, 0.0));
}

} // namespace Dues
