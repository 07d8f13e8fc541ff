#pragma once
// The fee set-up of a whole school read once, for the dues lists: the active students, the fee heads with
// their months, the first plan, route plan and concession of every key, and the routes' months. Every
// lookup the per-student rules make with a query is a hash lookup here.
#include "Database.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

namespace Dues {

struct ActiveStudent {
    qint64 studentId = 0;
    qint64 classId = 0, sectionId = 0, routeId = 0, categoryId = 0;
    QString regnNo, rollNo, firstName, name, father, className, section, phone, mobile;
};

// The students whose status is set and is not "Discontinued", by id.
QVector<ActiveStudent> loadActiveStudents(Database &db);
// The same, of one class and category only.
QVector<ActiveStudent> loadActiveStudents(Database &db, qint64 classId, qint64 categoryId);


// What the receipts of a student come to, miscellaneous receipts included.
struct ReceiptSums {
    double received = 0.0;     // Sum(ReceiptAmt)
    double concession = 0.0;   // Sum(ConcessionAmt)
};
// The receipt sums of the active students of a class and category, by student.
QHash<qint64, ReceiptSums> loadReceiptSums(Database &db, qint64 classId, qint64 categoryId);

struct FeeHead {
    qint64 feesId = 0;
    QString name;
    bool charged[13] = {};   // by calendar month, the flag read by position
};

// The fee heads in the order of their names.
QVector<FeeHead> loadFeeHeads(Database &db);

struct UnpaidRow;
UnpaidRow unpaidRowOf(const ActiveStudent &s, int monthNo);

struct Triple {
    qint64 a = 0, b = 0, c = 0;
    bool operator==(const Triple &o) const { return a == o.a && b == o.b && c == o.c; }
};
inline size_t qHash(const Triple &k, size_t seed = 0) { return qHashMulti(seed, k.a, k.b, k.c); }

class DuesTables {
public:
    static DuesTables load(Database &db);

    QVector<FeeHead> heads;

    // The student's amount of a fee head in a month: nothing when the head is not charged then; else his
    // concession's ActualValue, or the plan of his class and category, or nothing when neither exists.
    std::optional<double> headAmount(const ActiveStudent &s, const FeeHead &h, int monthNo) const;
    // The transport of a month: the route plan of his class, category and route for every row of his route
    // that is charged in the month; nothing when none is.
    std::optional<double> transport(const ActiveStudent &s, int monthNo) const;
    // What one charged month of a head comes to for the student in the demand register: the plan of his
    // class, category and head less the sum of his concession amounts on the head; nothing without a plan.
    std::optional<double> headDemand(const ActiveStudent &s, const FeeHead &h) const;

private:
    QHash<Triple, double> m_plans;                     // class, category, head -> first FeesValue
    QHash<Triple, double> m_routePlans;                // class, category, route -> first RouteValue
    QHash<QPair<qint64, qint64>, double> m_actual;     // student, head -> first ActualValue
    QHash<QPair<qint64, qint64>, double> m_conceded;   // student, head -> Sum(ConcessionAmt), when not empty
    QHash<qint64, QVector<std::array<bool, 13>>> m_routes;
};

// The year's fees by the plans, for the fees receivable.
class YearlyPlans {
public:
    // The plans of one class and category.
    static YearlyPlans load(Database &db, qint64 classId, qint64 categoryId);
    // Every plan of the student's class and category times the months its head is charged, plus every
    // route plan of his class, category and route times the months the route is charged.
    double receivable(const ActiveStudent &s) const;

private:
    QHash<QPair<qint64, qint64>, double> m_fees;   // class, category -> sum
    QHash<Triple, double> m_routes;                // class, category, route -> sum
};

} // namespace Dues
