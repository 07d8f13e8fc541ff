#pragma once
// The seventeen compiled-in report kinds: their layouts (resources of the program) and the reading of
// the print table that feeds them.
#include "Database.h"
#include "Layout.h"
#include "PageModel.h"
#include "ReportKind.h"

namespace Reports {

// True for the seventeen kinds that have a layout (11, 12, 13, 21 to 34).
bool hasLayout(int kind);
// The resource path of a kind's layout (":/layouts/kind_11.layout").
QString layoutResource(int kind);
// The parsed layout of `kind`. Throws LayoutError for a kind without a layout or a faulty layout.
Layout layoutForKind(int kind);

// The rows of `table` of `db` that `layout` reads, in the order they were written. Throws DbError; a column
// that the layout reads and the table lacks is a LayoutError naming both.
ReportData readReportData(Database &db, const Layout &layout, const QString &table = QStringLiteral("Printing"));

// The same rows read a part at a time, for a layout made in steps. The source reads `db` for as long as it
// lives. Throws as readReportData when the table or a column is missing.
RowSource tableRows(Database &db, const Layout &layout, const QString &table = QStringLiteral("Printing"));
// A layout in steps of the report of `kind` over the rows in `Printing` of `db`.
std::unique_ptr<PageLayouter> printTableLayouter(Database &db, int kind);

// The pages of the report of `kind` over the rows now in `Printing` of `db`.
PageModel buildPrintTableReport(Database &db, int kind);

} // namespace Reports
