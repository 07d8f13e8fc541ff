#pragma once
// The rows of report kind 27: a summary list printed as a cross table, one print line per cell.
//
// The list's first column holds a numeric key, its second the row's label, its further columns
// amounts; its last row is the totals row and is not printed (the layout adds its own totals).
// For every other row, and in it for every column from the third on, one line:
//   N1 the row's key (0 for none), T1 the label, T2 the column's header,
//   N3 the column number (1 for the third column), N2 the row's amount of that column,
//   T17 the second heading line when one is given.
// A list of r rows and c columns gives (r - 1) x (c - 2) lines, row by row, column by column.
// The title (T16) and the company heading travel with the hand-off (ShowCompiledReport).
#include "PrintTable.h"
#include "SummaryAmounts.h"

namespace Summary {

// `progress` (when set) hears of the rows made every few thousand; returning false stops with Reports::Stopped.
Reports::PrintLines kind27Rows(const SummaryList &list, const QString &secondHeading = QString(), const Reports::Progress &progress = {});

} // namespace Summary
