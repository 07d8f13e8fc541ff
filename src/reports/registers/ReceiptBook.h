#pragma once
// The receipt book: every receipt dated within a range and narrowed by the five filters, one row
// per receipt, ordered by date, receipt number, class, admission number and id, with the sum
// received.
#include "ReceiptFilter.h"
#include "RegisterList.h"

class Database;

namespace Registers {

struct ReceiptBook {
    ListTable list;          // column 0 "VoucherID" (hidden), then Date ... "Rec. Fees"
    double totalReceived = 0; // the unrounded sum of ReceiptAmt
    QString totalText() const { return groupedAmountText(totalReceived); }
};

// The empty list with its ten columns.
ListTable receiptBookColumns();
// Runs the query. Throws DbError; nothing is half-done.
ReceiptBook queryReceiptBook(Database &db, const ReceiptFilter &filter);
// "RECEIPT BOOK FROM : dd-MM-yyyy TO dd-MM-yyyy"
QString receiptBookTitle(const QDate &from, const QDate &to);

} // namespace Registers
