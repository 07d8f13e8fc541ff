#pragma once
// A summary list as a report window's list shows it, for its print lines (Kind27Rows.h).
#include "SummaryAmounts.h"

class QTreeWidget;

namespace Summary {

// What a report list shows: its column heads and the texts of its rows, hidden columns included.
SummaryList shownList(const QTreeWidget *list);

} // namespace Summary
