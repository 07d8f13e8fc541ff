#include "Kind27Rows.h"

namespace Summary {

Reports::PrintLines kind27Rows(const SummaryList &list, const QString &secondHeading, const Reports::Progress &progress)
{
    Reports::PrintLines lines;
    const int columns = int(list.headers.size());
    if (columns > 2 && list.rows.size() > 1)
        lines.reserve((list.rows.size() - 1) * (columns - 2));
    for (int r = 0; r + 1 < list.rows.size(); ++r) {
        if (progress && (r & 4095) == 0 && !progress(r, list.rows.size()))
            throw Reports::Stopped();
        const SummaryRow &row = list.rows[r];
        const double key = double(row.key.value_or(0));
        for (int c = 2; c < columns; ++c) {
            Reports::PrintLine line;
            if (!secondHeading.isEmpty())
                line.set(QStringLiteral("T17"), secondHeading);
            line.set(QStringLiteral("N1"), key)
                .set(QStringLiteral("T1"), row.label)
                .set(QStringLiteral("T2"), list.headers[c])
                .set(QStringLiteral("N3"), c - 1)
                .set(QStringLiteral("N2"), Money::rupees(row.paise.value(c - 2)));
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace Summary
