#pragma once
// The dues lists worked out student by student, with the queries of the fee arithmetic for every
// student, month and fee head. Far slower than the whole-school lists of DuesLists.h; kept as the plain
// statement of each rule, against which the tests and benchmarks check the fast lists row for row.
#include "DuesLists.h"

namespace Dues::PerStudent {

ListTable feesDuesList(Database &db, const FeesDuesFilter &filter);
QVector<UnpaidRow> unpaidMonthRows(Database &db, const QVector<qint64> &classIds, const QVector<int> &months, bool includeOldBalance);
ListTable demandRegister(Database &db, int monthNo);
ListTable feesReceivableList(Database &db, qint64 classId, qint64 categoryId);
BalanceList balanceFeesList(Database &db, const BalanceSearch &search);

} // namespace Dues::PerStudent
