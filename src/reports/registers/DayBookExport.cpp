#include "DayBookExport.h"

namespace Registers {

SpreadsheetExport::Sheet dayBookSheet(const ListTable &shown, const QDate &from, const QDate &to, const Reports::Progress &progress)
{
    SpreadsheetExport::Sheet sheet;
    sheet.setAllBold(true);
    const QStringList title{QStringLiteral("FEES "), QStringLiteral("DAY BOOK"), QStringLiteral("FROM "), dateText(from), QStringLiteral(" TO "),
                            dateText(to)};
    for (int i = 0; i < title.size(); ++i)
        sheet.setText(1, i + 1, title[i], true);
    for (int c = 1; c < shown.columnCount(); ++c)
        sheet.setText(3, c, shown.columns[c].caption, true);
    for (int i = 0; i < shown.rows.size(); ++i) {
        SpreadsheetExport::followRows(progress, i, shown.rows.size());
        const ListRow &r = shown.rows[i];
        const int row = 4 + i;
        // The second column stays text (receipt numbers, dates, "Total:").
        sheet.setText(row, 1, r.cell(1), true);
        for (int c = 2; c < shown.columnCount(); ++c) {
            if (shown.columns[c].align & Qt::AlignRight)
                sheet.setAmountText(row, c, r.cell(c), true);
            else
                sheet.setText(row, c, r.cell(c), true);
        }
    }
    // On paper the whole title heads every page, the captions repeat, and so do the columns before
    // the amounts (the receipt and its student), or only the receipt's first two (its date and number
    // with the student's detail) where that saves pages across.
    int keyColumns = 0;
    while (keyColumns + 1 < shown.columnCount() && !(shown.columns[keyColumns + 1].align & Qt::AlignRight))
        ++keyColumns;
    sheet.setPrintSetup({SpreadsheetExport::joinedTitle(title), 2, true, 3, keyColumns, std::min(keyColumns, 2)});
    return sheet;
}

} // namespace Registers
