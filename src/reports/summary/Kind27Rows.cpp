/*
 * Flattens a summary list into one print line per amount, walking the rows and, within each, the
 * columns from the third on. The headers decide how many lines a row gives.
 */
#include "Kind27Rows.h"

namespace Summary {

Reports::PrintLines kind27Rows(const SummaryList &list, const QString &secondHeading, const Reports::Progress &progress)
{
    Reports::PrintLines lines;
    const int columns = int(list.headers.size());
    // Keeps the product from going negative for an empty list; 6 rows and 11 columns reserve 5 x 9
    // = 45.
    if (columns > 2 && list.rows.size() > 1)
        lines.reserve((list.rows.size() - 1) * (columns - 2));
    const Reports::PrintColumn t17(QStringLiteral("T17")), n1(QStringLiteral("N1")), t1(QStringLiteral("T1")),
        t2(QStringLiteral("T2")), n3(QStringLiteral("N3")), n2(QStringLiteral("N2"));
    for (int r = 0; r + 1 < list.rows.size(); ++r) {
        // The mask lets progress be called at rows 0, 4096, 8192 and so on.
        if (progress && (r & 4095) == 0 && !progress(r, list.rows.size()))
            throw Reports::Stopped();
        const SummaryRow &row = list.rows[r];
        const double key = double(row.key.value_or(0));
        for (int c = 2; c < columns; ++c) {
            const QVariant amount = Money::rupees(row.paise.value(c - 2));
            if (secondHeading.isEmpty())
                lines.push_back(Reports::PrintLine::of({{n1, key}, {t1, row.label}, {t2, list.headers[c]}, {n3, c - 1}, {n2, amount}}));
            else
                lines.push_back(Reports::PrintLine::of(
                    {{t17, secondHeading}, {n1, key}, {t1, row.label}, {t2, list.headers[c]}, {n3, c - 1}, {n2, amount}}));
        }
    }
    return lines;
}

} // namespace Summary
