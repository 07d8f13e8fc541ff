/*
 * Runs each fee calculation through one helper that turns a failure into 0, so a caller cannot
 * tell that 0 from a true nil amount.
 */
#include "FeeArithmeticTrapped.h"
#include "FeeArithmetic.h"
#include "Messages.h"

namespace {
double orZero(const std::function<double()> &work)
{
    double result = 0.0;
    // The figure comes out through the captured result, as trapped itself returns only whether the
    // work succeeded.
    if (!trapped(ErrorForm::Short, [&] { result = work(); }))
        return 0.0;
    return result;
}
} // namespace

namespace Trapped {
double GetStudentOldBalance(qint64 studentId, Database &db)
{
    // Without the leading :: the name would find this wrapper itself.
    return orZero([&] { return ::GetStudentOldBalance(studentId, db); });
}
double GetStudentYearlyReceivable(qint64 studentId, Database &db)
{
    return orZero([&] { return ::GetStudentYearlyReceivable(studentId, db); });
}
double GetStudentTotalReceipts(qint64 studentId, Database &db)
{
    return orZero([&] { return ::GetStudentTotalReceipts(studentId, db); });
}
double GetStudentItemsBalance(qint64 studentId, const QDate &asOfDate, Database &db)
{
    return orZero([&] { return ::GetStudentItemsBalance(studentId, asOfDate, db); });
}
} // namespace Trapped
