/*
 * Turns the monthly list into print lines, one per row, with the cell texts taken from rowTexts.
 */
#include "SummaryPrint.h"

namespace Summary {

Reports::PrintLines monthlySummaryPrintLines(const SummaryList &list)
{
    Reports::PrintLines lines;
    for (const SummaryRow &row : list.rows) {
        const QStringList texts = rowTexts(row);
        Reports::PrintLine line;
        line.set(QStringLiteral("N1"), double(row.key.value_or(0))).set(QStringLiteral("T1"), row.label);
        // Field number and text index agree because index 0 is the key and 1 the label; a missing
        // cell prints as an empty text.
        for (int c = 2; c <= 14; ++c)
            line.set(QStringLiteral("T%1").arg(c), texts.value(c));
        lines.push_back(line);
    }
    return lines;
}

QString monthlySummaryTitle() { return QStringLiteral(" FEES MONTHLY SUMMARY "); }

} // namespace Summary
