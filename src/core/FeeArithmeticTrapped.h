#pragma once
// The forms of the fee arithmetic that the windows call where a failure is to be shown and the
// window goes on: the standard error box in its short form, and 0. The rules themselves
// (FeeArithmetic.h) throw; reports let the error reach their own error box instead.
#include "Database.h"

#include <QDate>

namespace Trapped {
double GetStudentOldBalance(qint64 studentId, Database &db);
double GetStudentYearlyReceivable(qint64 studentId, Database &db);
double GetStudentTotalReceipts(qint64 studentId, Database &db);
double GetStudentItemsBalance(qint64 studentId, const QDate &asOfDate, Database &db);
} // namespace Trapped
