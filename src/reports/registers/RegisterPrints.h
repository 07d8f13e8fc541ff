#pragma once
// The prints of the registers and fee reports: the print lines of each report, made from the list
// as it is shown (its texts, and the amounts its rows carry: ListRow::amounts), and the hand-off to
// the report viewer. The lines of a print are made within the print's one task, off the window's thread, from a
// copy of the list (which shares the window's rows).
//
// A print title names the choice the list was filled for (its dates, class, category), so the
// rows and their title always belong together. A receipt book with no receipts, or a cross table
// whose list holds only its totals row, prints an empty report: the print table is emptied and the
// viewer opens on it, never on the rows of another report under this report's name; a cross table
// of no rows at all prints nothing. The print* functions return whether the viewer opened; they
// throw DbError or std::exception on failure (the print table then keeps its previous rows whole).
#include "PrintTable.h"
#include "RegisterList.h"

namespace Registers {

// Receipt book (kind 22): N1 the row's position, T1..T8 the texts of columns 1 to 8, N2 the row's amount.
Reports::PrintLines receiptBookLines(const ListTable &shown, const Reports::Progress &progress = {});
bool printReceiptBook(const ListTable &shown, const QString &title);

// Kind 27, the cross table: one line per cell of every row but the totals row, from the third
// column on (N1 the row's key: its receipt's id or its day of the month, T1 the label, T2 the caption, N3 the column
// number from 1, N2 the amount). No company heading. The label T1 is the text of `labelColumn`:
// the second column (the day book's receipt number), or the first (the date-wise summary's day).
// `progress` (when set) hears how far the lines are made; returning false stops with Reports::Stopped.
Reports::PrintLines crossTableLines(const ListTable &shown, int labelColumn = 1, const Reports::Progress &progress = {});
bool printCrossTable(const ListTable &shown, const QString &title, int labelColumn = 1);

} // namespace Registers

namespace FeeReports {
using Registers::ListTable;
// Fees structure (kind 23): T1..T6 the six columns, the totals line included; heading with C13.
Reports::PrintLines feesStructureLines(const ListTable &shown);
bool printFeesStructure(const ListTable &shown, const QString &title);
// Category-wise details (kind 28): T1..T5 the texts, N5..N7 the row's three amounts; heading with C13.
Reports::PrintLines categoryWiseLines(const ListTable &shown);
bool printCategoryWise(const ListTable &shown, const QString &title);
// Concessions by fee head (kind 24): T1, T2, T17, T3..T8 from columns 0..8, totals line included;
// heading with C13.
Reports::PrintLines headWiseConcessionLines(const ListTable &shown);
bool printHeadWiseConcession(const ListTable &shown, const QString &title);
// Concession register (kind 25): N1 the id, T1, T2, T3, T17, T4..T8, N2 the row's amount; heading
// without C13.
Reports::PrintLines concessionRegisterLines(const QVector<Registers::ListRow> &shown);
bool printConcessionRegister(const QVector<Registers::ListRow> &shown, const QString &title);
} // namespace FeeReports
