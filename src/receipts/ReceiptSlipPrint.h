#pragma once
// Printing a receipt's slip from the receipt windows: the slip's lines read from the window's
// boxes and lists, written into the slip print table of the company-list database, and laid out
// by "Fees.rpt" of the program folder, in the preview or, for a fee receipt whose options say so
// (OT9 "Y"), straight on the printer. Errors reach the caller.
#include "ReceiptSlip.h"

class QTreeWidget;
class ReceiptWindow;

namespace ReceiptSlipPrint {

// What a fee receipt window shows, as the slip reads it (`lv2` is the window's month list).
Receipts::FeeSlipSource feeSlipSource(const ReceiptWindow *w, const QTreeWidget *lv2);
Receipts::MiscSlipSource miscSlipSource(const ReceiptWindow *w);

// The slip of the fee receipt on `w`: grouped when the options say so (OT8 "Y"), else one line
// per fee head. Nothing when the grid has no rows.
void printFeeReceiptSlip(const ReceiptWindow *w, const QTreeWidget *lv2);
// The slip of the miscellaneous receipt on `w`, always to the preview. Nothing for an empty list.
void printMiscReceiptSlip(const ReceiptWindow *w);

// Writes `lines` into the slip print table and runs "Fees.rpt" over them, the table held for this
// print until the report has read it: to the preview, or, when `byOption` (the fee receipt slips),
// straight to the printer when the options say so (OT9 "Y", read at every print).
void runSlip(const Receipts::SlipLines &lines, bool byOption);

} // namespace ReceiptSlipPrint
