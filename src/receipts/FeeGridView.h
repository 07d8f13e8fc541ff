#pragma once
// The fee-head by month grid `lv1` of both fee receipt windows: its columns "Fees Head", "ID"
// (hidden), one per month of the grid and "Total"; one row per head, the transport row, and the
// totals row, always last, with "     Totals" in its ID cell and the sums of the ticked rows.
// And the month list `lv2` of both windows: "Month" and "ID" (hidden), the month's name and its
// calendar number.
//
// Both lists keep their ids as item data (kIdRole): the fee head's id on a grid row (0 on the
// transport row, none on the totals row) and the calendar month on a month. The "ID" cells only
// show them; nothing reads them back.
#include "ReceiptLogic.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace FeeGridView {

// The role of an item's id (column 0).
inline constexpr int kIdRole = Qt::UserRole;

// A list in report view whose rows carry tick boxes (the grid and the month list), placed in twips.
QTreeWidget *checkList(QWidget *parent, const QString &name, int left, int top, int width, int height);

// Builds `lv1` anew from `grid`; each row ticked as the grid says, the totals row unticked.
void show(QTreeWidget *lv1, const Receipts::DuesGrid &grid);
// Takes the ticks of the rows on screen into `grid` (the totals row left out) and writes the sums
// of the ticked rows into the totals row. Nothing when `lv1` has no rows.
void retotal(QTreeWidget *lv1, Receipts::DuesGrid &grid);
// Fills the month list `lv2` anew with `months` (calendar numbers, in the order given), those in
// `ticked` ticked, the others not.
void fillMonths(QTreeWidget *lv2, const QVector<int> &months, const QVector<int> &ticked = {});
// The months of the month list `lv2` that are ticked, in list order (calendar numbers).
QVector<int> tickedMonths(const QTreeWidget *lv2);
// The fee head's id of a grid row (0 on the transport row and the totals row).
qint64 rowFeesId(const QTreeWidgetItem *row);

} // namespace FeeGridView
