#pragma once
// Opening the record behind a row of a report or list window: the receipt, the student's
// register entry, the student ledger. The windows are found in the window register
// (WindowRegistry.h) by name, so core never includes them; each receives the record it is opened
// on as a RecordRequest, and nothing else.
#include <QtGlobal>

// Opens receipt `voucherId` for viewing and changing: nothing when the signed-in position's
// "Fees"/"View" right is "N" or the receipt does not exist; a miscellaneous receipt (OT1 "Misc")
// in frmMiscFeesReceipt, any other in frmFeesTransactionModify. When that window is already open
// it is pointed at the new receipt (asking first when it holds an entry in progress). Errors: the
// short standard error box.
void OpenVoucherForModify(qint64 voucherId);
// Opens a new student register window on `studentId`; nothing when the student does not exist.
// Errors: the vendor standard error box.
void OpenStudentForEdit(qint64 studentId);
// Opens the ledger window on the student (its single instance, moved to him when open). A student
// that does not exist gives the short error box "No current record." and opens nothing.
void OpenStudentLedger(qint64 studentId);
// Whether a voucher (Voucher, or failing that Tran rows) with this id exists. Errors: vendor box.
bool FindVoucher(qint64 voucherId);
bool FindVoucherTransactions(qint64 voucherId);
