#pragma once
// The day book's spreadsheet: the list as shown, under a title line with the period.
//   A1 "FEES ", B1 "DAY BOOK", C1 "FROM ", D1 from, E1 " TO ", F1 to; row 3 the headings of the
//   columns from the second on; row 3 + i the i-th row of the list (the totals row too), the
//   second column in A as text, the others from B on (amounts as numbers). Every cell bold.
#include "RegisterList.h"
#include "export/SpreadsheetExport.h"

namespace Registers {

// `progress` follows the rows laid out; Reports::Stopped is thrown when it says stop.
SpreadsheetExport::Sheet dayBookSheet(const ListTable &shown, const QDate &from, const QDate &to, const Reports::Progress &progress = {});

} // namespace Registers
