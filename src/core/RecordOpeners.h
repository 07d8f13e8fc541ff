#pragma once
// Opening the record behind a row of a report or list window: the receipt, the student's
// register entry, the student ledger. The windows are found in the window register
// (WindowRegistry.h) by name, so core never includes them; each receives the record it is opened
// on as a RecordRequest.
//
// The program-wide hand-over keeps the last record opened: App::VoucherToModify (receipts) and
// App::StudentToEdit (students). A window that reads App::EditFlag when it loads sets it back to 0
// once it has shown the record it was opened on, so a later "new" command never opens an old one.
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
// Writes the student into the ledger window's boxes (txtStudentID, txtRegnNo, txtStudent1,
// txtStudent2, txtStudent3) and shows it. A student that does not exist gives the short error box
// "No current record."; empty fields are written as empty text.
void OpenStudentLedger(qint64 studentId);
// Whether a voucher (Voucher, or failing that Tran rows) with this id exists. Errors: vendor box.
bool FindVoucher(qint64 voucherId);
bool FindVoucherTransactions(qint64 voucherId);
