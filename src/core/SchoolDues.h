#pragma once
// The dues of a whole school at once: for every student, what is charged in each calendar month,
// the old balance, and the totals received and conceded on receipts. The rules are those of
// GetStudentMonthDue, GetStudentOldBalance, GetStudentTotalReceipts and GetStudentTotalConcession
// (FeeArithmetic.h), with the same results, worked out from a handful of whole-table queries
// instead of several queries per student and month. Dues lists, defaulters, demand registers
// and balance reports ask this once and then pick their students.
#include "AppState.h"
#include "Database.h"

#include <QHash>
#include <QVector>
#include <array>

namespace SchoolDues {

struct StudentDues {
    qint64 studentId = 0;
    // month[m] for calendar month m = 1 (January) ... 12; month[0] is unused.
    std::array<double, 13> month{};
    double oldBalance = 0.0;        // as GetStudentOldBalance
    double totalReceipts = 0.0;     // as GetStudentTotalReceipts
    double totalConcession = 0.0;   // as GetStudentTotalConcession
    // Bit m (1 << m) is set when some FeesTransaction row of the student names month m: the
    // month counts as paid for the dues lists.
    quint16 paidMonths = 0;
    bool paid(int monthNo) const { return monthNo >= 1 && monthNo <= 12 && (paidMonths >> monthNo) & 1; }
};

// What to work out; the parts not asked for stay 0.
enum Part : unsigned {
    MonthDues = 1,
    OldBalances = 2,
    Receipts = 4,       // totalReceipts and totalConcession
    PaidMonths = 8,
    Everything = 15,
};

class Result {
public:
    // Every Student row's id once, in StudentID order.
    const QVector<StudentDues> &students() const { return m_rows; }
    // nullptr for an id without a Student row.
    const StudentDues *find(qint64 studentId) const;
    // 0 for an unknown student or a month outside 1-12.
    double monthDue(qint64 studentId, int monthNo) const;
    double oldBalance(qint64 studentId) const;
    int size() const { return int(m_rows.size()); }

private:
    friend Result compute(Database &, unsigned);
    QVector<StudentDues> m_rows;
    QHash<qint64, int> m_index;
};

// Works out the parts asked for, for every student of the school (active or not: the callers
// choose their students). Throws DbError when a query fails.
Result compute(Database &db, unsigned parts = Everything);

} // namespace SchoolDues
