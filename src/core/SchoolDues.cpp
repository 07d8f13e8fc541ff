/*
 * Reads whole tables once into hashes and vectors and works out every student's figures in memory.
 * compute() first builds one row per student with an index from id to row number, then fills in
 * the parts asked for, each from its own queries. The row number ties everything together: the
 * result rows, the placements and the opening balances are parallel vectors, so an entry must be
 * added to all of them at once. Amounts are summed unrounded and rounded to paise at the end.
 */
#include "SchoolDues.h"
#include "FeeArithmetic.h"

#include <QSqlQuery>

namespace SchoolDues {

namespace {

// Three ids that serve several lookups. The first two are class and category; the third is a route
// in placements and route plans, but a fee head in fee plans.
struct Key {
    qint64 a, b, c;
    bool operator==(const Key &o) const { return a == o.a && b == o.b && c == o.c; }
};
// Must hash the same three fields that operator== compares, or equal keys would not be found in a
// QHash.
size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.a, k.b, k.c); }

struct Head {
    qint64 feesId;
    bool charged[13];
};


// The month dues of every student.
void monthDues(Database &db, QVector<StudentDues> &rows, const QVector<Key> &placement)
{
    // Fee heads in the order the per-student rule adds them, with their flags by position.
    QVector<Head> heads;
    // The order matters because adding doubles in another order can change the last digits of a
    // sum before it is rounded.
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM Fees ORDER BY FeesName"))) {
        Head h{r.id(QStringLiteral("FeesID")), {}};
        for (int m = 1; m <= 12; ++m)
            h.charged[m] = FeeMonths::flagSet(r.value(m + 2));
        heads.push_back(h);
    }
    // Routes: every row of an id counts (there is normally one).
    QHash<qint64, QVector<std::array<bool, 13>>> routes;
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM Route"))) {
        if (r.isNull(QStringLiteral("RouteID")))
            continue;   // found by no student's route
        std::array<bool, 13> f{};
        for (int m = 1; m <= 12; ++m)
            f[m] = FeeMonths::flagSet(r.value(m + 2));
        routes[r.id(QStringLiteral("RouteID"))].push_back(f);
    }
    // The first plan, route plan and concession of each key.
    QHash<Key, double> plans, routePlans;
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT ClassID, CategoryID, FeesID, FeesValue FROM FeesPlan ORDER BY FeesPlanID"));
        while (q.next()) {
            if (anyNull(q, 3))
                continue;   // a Null key column matches no lookup
            const Key k{idValue(q.value(0)), idValue(q.value(1)), idValue(q.value(2))};
            // The first row in FeesPlanID order wins and later duplicates are ignored; the route
            // plans and concessions below keep to the same rule with their own ids.
            if (!plans.contains(k))
                plans.insert(k, amountValue(q.value(3)));
        }
    }
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT ClassID, CategoryID, RouteID, RouteValue FROM RoutePlan ORDER BY RoutePlanID"));
        while (q.next()) {
            if (anyNull(q, 3))
                continue;
            const Key k{idValue(q.value(0)), idValue(q.value(1)), idValue(q.value(2))};
            if (!routePlans.contains(k))
                routePlans.insert(k, amountValue(q.value(3)));
        }
    }
    QHash<qint64, QHash<qint64, double>> concessions;   // student -> head -> ActualValue
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT StudentID, FeesID, ActualValue FROM FeesConcession ORDER BY FeesConcessionID"));
        while (q.next()) {
            if (anyNull(q, 2))
                continue;
            QHash<qint64, double> &own = concessions[idValue(q.value(0))];
            const qint64 feesId = idValue(q.value(1));
            if (!own.contains(feesId))
                own.insert(feesId, amountValue(q.value(2)));
        }
    }

    // Students without concessions owe what their class, category and route owe: work that out
    // once per placement.
    QHash<Key, std::array<double, 13>> byPlacement;
    // Gives the twelve month totals of one placement; `own` holds the student's concessions by fee
    // head, or is null when there are none. Example for a month: heads of 500 and 200 are charged,
    // a concession sets the first to 300 and the route plan is 150, so the month owes 300 + 200 +
    // 150 = 650.
    const auto dues = [&](const Key &p, const QHash<qint64, double> *own) {
        std::array<double, 13> out{};
        const auto routeRows = routes.constFind(p.c);
        const auto routePlan = routePlans.constFind(Key{p.a, p.b, p.c});
        for (int m = 1; m <= 12; ++m) {
            double total = 0.0;
            for (const Head &h : heads) {
                if (!h.charged[m])
                    continue;
                if (own) {
                    const auto c = own->constFind(h.feesId);
                    // A concession replaces the plan's amount and is not subtracted from it, so
                    // one of 0 makes the head free. It counts even where the class has no plan for
                    // that head, but only in months in which the head is charged.
                    if (c != own->constEnd()) {
                        total += c.value();
                        continue;
                    }
                }
                const auto plan = plans.constFind(Key{p.a, p.b, h.feesId});
                if (plan != plans.constEnd())
                    total += plan.value();
            }
            // The route is owed only when both the route and a plan for it exist. Two rows of one
            // RouteID flagged for the same month add the plan's value twice.
            if (routeRows != routes.constEnd() && routePlan != routePlans.constEnd())
                for (const auto &f : routeRows.value())
                    if (f[m])
                        total += routePlan.value();
            out[m] = Money::roundPaise(total);
        }
        return out;
    };
    for (int i = 0; i < rows.size(); ++i) {
        const Key &p = placement[i];
        const auto own = concessions.constFind(rows[i].studentId);
        // Concessions belong to one student, so these totals are worked out afresh and kept out of
        // byPlacement, where they would reach others of the same class, category and route.
        if (own != concessions.constEnd()) {
            rows[i].month = dues(p, &own.value());
            continue;
        }
        auto known = byPlacement.constFind(p);
        if (known == byPlacement.constEnd())
            known = byPlacement.insert(p, dues(p, nullptr));
        rows[i].month = known.value();
    }
}

} // namespace

const StudentDues *Result::find(qint64 studentId) const
{
    const auto it = m_index.constFind(studentId);
    // The pointer leads into m_rows, so it must not be used after this Result is gone.
    return it == m_index.constEnd() ? nullptr : &m_rows[it.value()];
}

double Result::monthDue(qint64 studentId, int monthNo) const
{
    const StudentDues *s = find(studentId);
    // The range test also protects the array: it has 13 places, and a month such as 13 would read
    // past its end.
    return s && monthNo >= 1 && monthNo <= 12 ? s->month[monthNo] : 0.0;
}

double Result::oldBalance(qint64 studentId) const
{
    const StudentDues *s = find(studentId);
    return s ? s->oldBalance : 0.0;
}

Result compute(Database &db, unsigned parts)
{
    Result res;
    QVector<Key> placement;   // class, category, route of each student's first row
    QVector<double> opening;  // ON1 summed over the student's rows
    {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT StudentID, ClassID, CategoryID, RouteID, ON1 FROM Student ORDER BY StudentID"));
        while (q.next()) {
            if (q.value(0).isNull())
                continue;
            const qint64 id = idValue(q.value(0));
            const auto it = res.m_index.constFind(id);
            // A repeated StudentID adds only its ON1 to the opening amount: rows of 100 and 50
            // make 150, while the placement stays that of the first row met.
            if (it != res.m_index.constEnd()) {
                opening[it.value()] += amountValue(q.value(4));
                continue;
            }
            // The index is taken before the push, so it is the position the new row is about to
            // get.
            res.m_index.insert(id, int(res.m_rows.size()));
            StudentDues s;
            s.studentId = id;
            res.m_rows.push_back(s);
            placement.push_back(Key{idValue(q.value(1)), idValue(q.value(2)), idValue(q.value(3))});
            opening.push_back(amountValue(q.value(4)));
        }
    }

    if (parts & MonthDues)
        monthDues(db, res.m_rows, placement);

    // One query serves both parts, so it runs when either is asked for. Miscellaneous receipts are
    // left out of the two balance sums but do count in the receipt and concession totals.
    if (parts & (OldBalances | Receipts)) {
        // A receipt is miscellaneous only when its OT1 is exactly "Misc"; a Null OT1 is ordinary.
        // The index ix_FeesVoucher_StudentSums holds every column summed, in student order: the sums
        // come from it alone, without reading the receipts themselves nor sorting them.
        QSqlQuery q = db.cursor(QStringLiteral(
            "SELECT StudentID, "
            "Sum(CASE WHEN OT1 = ? COLLATE BINARY THEN 0 ELSE COALESCE(BalAmt, 0) END), "
            "Sum(CASE WHEN OT1 = ? COLLATE BINARY THEN 0 ELSE COALESCE(OldBalance, 0) END), "
            "Sum(COALESCE(ReceiptAmt, 0)), Sum(COALESCE(ConcessionAmt, 0)) "
            "FROM FeesVoucher GROUP BY StudentID"),
            {QStringLiteral("Misc"), QStringLiteral("Misc")});
        QVector<double> left(res.m_rows.size(), 0.0), taken(res.m_rows.size(), 0.0);
        while (q.next()) {
            const auto it = res.m_index.constFind(idValue(q.value(0)));
            // Receipts of an id without a Student row are passed over, as there is no result row
            // to hold them.
            if (it == res.m_index.constEnd())
                continue;
            const int i = it.value();
            left[i] = amountValue(q.value(1));
            taken[i] = amountValue(q.value(2));
            if (parts & Receipts) {
                res.m_rows[i].totalReceipts = Money::roundPaise(amountValue(q.value(3)));
                res.m_rows[i].totalConcession = Money::roundPaise(amountValue(q.value(4)));
            }
        }
        if (parts & OldBalances)
            for (int i = 0; i < res.m_rows.size(); ++i)
                res.m_rows[i].oldBalance = Money::roundPaise(opening[i] + left[i] - taken[i]);
    }

    if (parts & PaidMonths) {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT DISTINCT StudentID, Month FROM FeesTransaction WHERE Month IS NOT NULL"));
        while (q.next()) {
            const auto it = res.m_index.constFind(idValue(q.value(0)));
            const int m = FeeMonths::number(q.value(1).toString());
            // Month 4 sets bit 4, the value 16. A text for which number() gives nothing above 0 is
            // skipped, so bit 0 stays clear.
            if (it != res.m_index.constEnd() && m > 0)
                res.m_rows[it.value()].paidMonths |= quint16(1u << m);
        }
    }
    return res;
}

} // namespace SchoolDues
