#pragma once
// Printing a receipt's slip from the receipt windows: the slip's lines made of the receipt the
// window holds and what its boxes and grid show, written into the slip print table of the
// company-list database, and laid out by "Fees.rpt" of the program folder, in the preview or, for
// a fee receipt whose options say so (OT9 "Y"), straight on the printer. Errors reach the caller.
#include "ReceiptSlip.h"

#include <QVector>

class ReceiptWindow;

namespace ReceiptSlipPrint {

// The fee receipt a slip is printed for, as the window keeps it: its stored id, its number and the
// months it pays (calendar numbers, in list order).
struct FeeSlipReceipt {
    qint64 voucherId = 0;
    QString receiptNo;
    QVector<int> months;
};

// The slip's reading of a receipt window: the student the window took (its id and admission
// number), the names, class, roll number and amounts its boxes show; for a fee receipt the receipt
// `r` and the rows of the grid `lv1` as shown (ticks, names, totals; each row's fee head from its
// item data).
Receipts::FeeSlipSource feeSlipSource(const ReceiptWindow *w, const FeeSlipReceipt &r);
// For a miscellaneous receipt, the fee lines `rows` as the window shows them, made from the values its
// lines keep.
Receipts::MiscSlipSource miscSlipSource(const ReceiptWindow *w, const QVector<Receipts::MiscSlipRow> &rows);

// The slip of the fee receipt `r` on `w`: grouped when the options say so (OT8 "Y"), else one line
// per fee head. Nothing when the grid has no rows.
// A receipt no longer on file (another copy of the program deleted it meanwhile) is said to be gone,
// and nothing is printed: neither slip prints a receipt that is not stored.
void printFeeReceiptSlip(const ReceiptWindow *w, const FeeSlipReceipt &r);
// The slip of the miscellaneous receipt `voucherId` on `w` with its fee lines `rows`, always to the
// preview. Nothing for an empty list.
void printMiscReceiptSlip(const ReceiptWindow *w, qint64 voucherId, const QVector<Receipts::MiscSlipRow> &rows);

// Writes `lines` into the slip print table and runs "Fees.rpt" over them, the table held for this
// print until the report has read it: to the preview, or, when `byOption` (the fee receipt slips),
// straight to the printer when the options say so (OT9 "Y", read at every print).
void runSlip(const Receipts::SlipLines &lines, bool byOption);

} // namespace ReceiptSlipPrint
