#include "DayBookExport.h"

namespace Registers {

SpreadsheetExport::Sheet dayBookSheet(const ListTable &shown, const QDate &from, const QDate &to)
{
    SpreadsheetExport::Sheet sheet;
    sheet.setAllBold(true);
    sheet.setText(1, 1, QStringLiteral("FEES "), true);
    sheet.setText(1, 2, QStringLiteral("DAY BOOK"), true);
    sheet.setText(1, 3, QStringLiteral("FROM "), true);
    sheet.setText(1, 4, dateText(from), true);
    sheet.setText(1, 5, QStringLiteral(" TO "), true);
    sheet.setText(1, 6, dateText(to), true);
    for (int c = 1; c < shown.columnCount(); ++c)
        sheet.setText(3, c, shown.columns[c].caption, true);
    for (int i = 0; i < shown.rows.size(); ++i) {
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
    return sheet;
}

} // namespace Registers
