/*
 * Reads a report window's list back from its tree widget, taking the header texts by column and
 * then going through the top-level rows in their present order.
 */
#include "ShownList.h"

#include <QTreeWidget>

namespace Summary {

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
