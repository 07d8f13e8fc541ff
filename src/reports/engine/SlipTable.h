#pragma once
// The print table of receipt slips and bills: `Printing` of the company list "Companies12.mdb", read by the
// layout files "Fees.rpt" and "StudentBill.rpt" of the program folder.
#include "Database.h"
#include "PageModel.h"
#include "PrintTable.h"

namespace Reports {

// The layout files of the program folder.
inline const char *kFeesSlipFile = "Fees.rpt";
inline const char *kBillFile = "StudentBill.rpt";

// Empties `Printing` of `slipDb` (the company list) and writes `lines` with the company heading (c1..C9 and
// C13, read once from `companyDb`'s `Company` row), in one transaction: on any failure the previous slip's
// rows stay whole and DbError is thrown.
void fillSlipTable(Database &slipDb, Database &companyDb, const PrintLines &lines);

// Where a receipt slip goes: the printer when `OT9` of the company's `Options` row is exactly "Y", else the
// preview. Read afresh at every run. A company without its `Options` row is a DbError.
bool slipGoesToPrinter(Database &companyDb);

// The pages of the layout file `layoutFile` over the rows now in `Printing` of `slipDb`. Throws LayoutError
// (missing, unreadable or faulty file) or DbError.
PageModel buildSlipReport(Database &slipDb, const QString &layoutFile);

} // namespace Reports
