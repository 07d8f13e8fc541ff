#include "SummaryPrint.h"

namespace Summary {

Reports::PrintLines monthlySummaryPrintLines(const SummaryList &list)
{
    Reports::PrintLines lines;
    for (const QStringList &row : list.rows) {
        Reports::PrintLine line;
        line.set(QStringLiteral("N1"), leadingNumber(row.value(0))).set(QStringLiteral("T1"), row.value(1));
        for (int c = 2; c <= 14; ++c)
            line.set(QStringLiteral("T%1").arg(c), row.value(c));
        lines.push_back(line);
    }
    return lines;
}

QString monthlySummaryTitle() { return QStringLiteral(" FEES MONTHLY SUMMARY "); }

} // namespace Summary
