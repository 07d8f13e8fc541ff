#pragma once
// The print lines of the monthly summary (report kind 12) and of the fees summary (kind 27).
#include "Kind27Rows.h"

namespace Summary {

// Kind 12: one line per list row, the totals row included: N1 the fee head's id (0 for the totals
// row), T1 its name, T2 to T13 the months and T14 the total as shown. Title " FEES MONTHLY SUMMARY ".
Reports::PrintLines monthlySummaryPrintLines(const SummaryList &list);
QString monthlySummaryTitle();

} // namespace Summary
