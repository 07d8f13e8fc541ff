#pragma once
// A stored fee receipt taken up again: reading it back, the months it pays, its fee-head by month
// grid, and writing it back changed or deleting it.
//
// The grid of a stored receipt is built by the same rules as the grid of a new one, with two
// differences: the receipt's own lines never count as received, so its heads and months stay on
// the grid; and a row is ticked only when the receipt has a line of that head (the transport row:
// a line named "Transport Fees"). The old balance is the one stored with the receipt.
#include "ReceiptLogic.h"

namespace Receipts {

// A receipt row as the modification window shows it. A column without a value reads as empty text.
struct StoredReceipt {
    qint64 voucherId = 0;
    QDate date;
    QString receiptNo;
    Student student;   // ids and names as stored with the receipt
    QString oldBalance, totalFees, lateFees, concessionRate, concessionAmt, netFees, receiptAmt, balAmt;
    QString reason;
    Payment payment;
    bool misc = false;   // OT1 "Misc"
};
// Nothing when there is no such receipt.
std::optional<StoredReceipt> loadStoredReceipt(Database &db, qint64 voucherId);

// The months in which the receipt has lines, in fee-year order (April first).
QVector<int> receiptMonths(Database &db, qint64 voucherId);

// The grid of receipt `voucherId` for the student, class, category and route of `key` and the
// ticked months.
DuesGrid buildStoredReceiptGrid(Database &db, const DueKey &key, qint64 voucherId, double oldBalance, const QVector<int> &tickedMonths);

// Replaces receipt `voucherId` by `e` under the same voucher id, with the receipt number and date
// of `e`, in one transaction: the old row and lines go and the new ones are written, or nothing
// changes at all. Refused before anything is written: a receipt no longer on file, a receipt
// number that is not a whole number above 0 or that another receipt has, and everything a new
// receipt is refused for (a grid built for other months or for another student among them).
SaveResult updateReceipt(Database &db, qint64 voucherId, const ReceiptEntry &e);

// Deletes the receipt's row and lines in one transaction. False when there was no such receipt.
bool deleteReceipt(Database &db, qint64 voucherId);

} // namespace Receipts
