#pragma once
// The fees day book: the receipts of a range, one row per receipt, with its amounts and then one
// column per fee head (what the receipt took under that head, all months together) and a last
// column for transport; a "Total:" row closes a list that has rows.
//
// Two layouts: the plain one (receipt number, then the amounts) and the student-detail one (date,
// receipt number, months, admission number, name, class, then the amounts). In both the amount
// columns run from "Total Amt." to the last column.
#include "FeeHeads.h"
#include "ReceiptFilter.h"
#include "RegisterList.h"

class Database;

namespace Registers {

enum class DayBookLayout { Plain, StudentDetails };

struct DayBook {
    DayBookLayout layout = DayBookLayout::Plain;
    ListTable list;             // column 0 "ID" (hidden, the VoucherID); the last row is the totals row when there are rows
    double totalReceived = 0;   // the unrounded sum of ReceiptAmt
    int firstAmountColumn() const { return layout == DayBookLayout::Plain ? 2 : 7; }
    QString totalText() const { return groupedAmountText(totalReceived); }
};

ListTable dayBookColumns(const QVector<FeeHead> &heads, DayBookLayout layout);

// The day book from three queries: the receipts, the fee-head sums of all of them grouped by
// receipt and head, and their transport sums grouped by receipt. Throws DbError.
DayBook queryDayBook(Database &db, const ReceiptFilter &filter, DayBookLayout layout);
// The same list asked cell by cell (one sum query per receipt and fee head, one per receipt for
// transport). Kept as the reference the grouped queries are measured and checked against.
DayBook queryDayBookPerCell(Database &db, const ReceiptFilter &filter, DayBookLayout layout);

// "FEES DAY BOOK FROM dd-MM-yyyy TO dd-MM-yyyy"
QString dayBookSummaryTitle(const QDate &from, const QDate &to);

} // namespace Registers
