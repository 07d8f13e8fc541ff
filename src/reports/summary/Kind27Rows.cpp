#include "Kind27Rows.h"

#include <QTreeWidget>

namespace Summary {

Reports::PrintLines kind27Rows(const SummaryList &list, const QString &secondHeading)
{
    Reports::PrintLines lines;
    const int columns = int(list.headers.size());
    for (int r = 0; r + 1 < list.rows.size(); ++r) {
        const QStringList &row = list.rows[r];
        const double key = leadingNumber(row.value(0));
        const QString label = row.value(1);
        for (int c = 2; c < columns; ++c) {
            Reports::PrintLine line;
            if (!secondHeading.isEmpty())
                line.set(QStringLiteral("T17"), secondHeading);
            line.set(QStringLiteral("N1"), key)
                .set(QStringLiteral("T1"), label)
                .set(QStringLiteral("T2"), list.headers[c])
                .set(QStringLiteral("N3"), c - 1)
                .set(QStringLiteral("N2"), leadingNumber(row.value(c)));
            lines.push_back(line);
        }
    }
    return lines;
}

SummaryList shownList(const QTreeWidget *list)
{
    SummaryList shown;
    const int columns = list->columnCount();
    for (int c = 0; c < columns; ++c)
        shown.headers << list->headerItem()->text(c);
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << list->topLevelItem(r)->text(c);
        shown.rows.push_back(cells);
    }
    return shown;
}

} // namespace Summary
