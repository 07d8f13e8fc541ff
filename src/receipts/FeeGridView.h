#pragma once
// The fee-head by month grid `lv1` of both fee receipt windows: its columns "Fees Head", "ID"
// (hidden), one per month of the grid and "Total"; one row per head, the transport row, and the
// totals row, always last, with "     Totals" in its ID cell and the sums of the ticked rows.
#include "ReceiptLogic.h"

class QTreeWidget;
class QWidget;

namespace FeeGridView {

// A list in report view whose rows carry tick boxes (the grid and the month list), placed in twips.
QTreeWidget *checkList(QWidget *parent, const QString &name, int left, int top, int width, int height);

// Builds `lv1` anew from `grid`; each row ticked as the grid says, the totals row unticked.
void show(QTreeWidget *lv1, const Receipts::DuesGrid &grid);
// Takes the ticks of the rows on screen into `grid` (the totals row left out) and writes the sums
// of the ticked rows into the totals row. Nothing when `lv1` has no rows.
void retotal(QTreeWidget *lv1, Receipts::DuesGrid &grid);
// The months of the month list `lv2` that are ticked, in list order (calendar numbers).
QVector<int> tickedMonths(const QTreeWidget *lv2);

} // namespace FeeGridView
