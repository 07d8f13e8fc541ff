#pragma once
// The bill of a material voucher: one print row per item line in the print table of the
// company-list database ("Companies12.mdb"), each repeating the voucher head, the totals, the
// amount in words and the school's heading, laid out by the bill layout "StudentBill.rpt" of the
// program folder.
//
// Columns: T1 name, T2 father's name, T3 class, T4 category, T5 admission number, T6 terms,
// T9 date (dd-MMM-yyyy), T10 one blank and the voucher number, T11 class, T12 category, T13 house,
// T14 section, N1 line number, T15 item, T16 quantity, T17 price (0.00), T18 amount (0.00),
// T24 total quantity, T30 total amount (0.00), M7 the total in words, M10 narration, C1 to C9 and
// C13 the school's heading (name, address, address 2, city, phone, mobile, e-mail, TIN, CST,
// deals in).
#include "MaterialVoucher.h"

namespace Accounts {

// The school's heading from the company database's Company row (empty texts without a row).
Fields billHeading(Database &company);
// The print rows of the voucher as shown; none for a voucher without lines.
QVector<Fields> billRows(const MaterialVoucher &v, const Fields &heading);
// Empties Printing of the company-list database and writes `rows` in order, in one transaction:
// on failure the earlier rows stay whole and DbError is thrown.
void fillBillPrintTable(Database &companies, const QVector<Fields> &rows);
// The bill layout in the program folder.
QString billLayoutFile();

} // namespace Accounts
