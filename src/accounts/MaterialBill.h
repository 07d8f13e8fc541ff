#pragma once
// The bill of a material voucher: one print line per item line, each repeating the voucher head, the
// totals and the amount in words, written into the print table of the company-list database with the
// school's heading and laid out by the bill layout "StudentBill.rpt" of the program folder.
//
// Columns: T1 name, T2 father's name, T3 class, T4 category, T5 admission number, T6 terms,
// T9 date (dd-MMM-yyyy), T10 one blank and the voucher number, T11 class, T12 category, T13 house,
// T14 section, N1 line number, T15 item, T16 quantity, T17 price (0.00), T18 amount (0.00),
// T24 total quantity, T30 total amount (0.00), M7 the total in words, M10 narration. The heading
// (C1 to C9 and C13) is added by the print.
#include "MaterialVoucher.h"
#include "PrintTable.h"

namespace Accounts {

// The print lines of the voucher as shown; none for a voucher without lines.
Reports::PrintLines billLines(const MaterialVoucher &v);
// Prints the bill of the voucher in the preview: the company list opened afresh, its print table
// filled in one transaction, the layout run. False (and nothing printed) for a voucher without lines.
// Throws on failure (the caller's error box); a failed fill leaves the previous rows whole.
bool printBill(const MaterialVoucher &v);

} // namespace Accounts
