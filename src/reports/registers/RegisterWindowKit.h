#pragma once
// What the register and fee-report windows share beyond the report frame: showing a computed
// list, and opening the receipt behind a row.
#include "RegisterList.h"

#include <functional>

class QTreeWidget;

namespace Registers {

// Replaces the columns and rows of `list` with `table`; each row keeps its record id as item data.
void showTable(QTreeWidget *list, const ListTable &table);
// Double-click, Enter or Space on a row of `list` hands the row's receipt to OpenVoucherForModify
// (nothing on a totals row or in an empty list).
void openReceiptsFrom(QTreeWidget *list);
// The receipt id of the current row of `list`, 0 for none or a totals row.
qint64 currentReceipt(const QTreeWidget *list);

} // namespace Registers
