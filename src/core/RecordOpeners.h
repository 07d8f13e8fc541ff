#pragma once
// Opening the record behind a row of a report or list window: the receipt, the student's
// register entry, the student ledger. The working windows live in later parts of the program;
// each registers a factory here under its window name, so core never includes them.
//
//   RecordOpeners::registerWindow("frmFeesTransactionModify", [] { return new frmFeesTransactionModify; });
//
// A window made for an existing record reads the hand-over when it is constructed:
// App::VoucherToModify (receipts), App::StudentToEdit (students), with App::EditFlag = 1. The
// opener sets EditFlag back to 0 as soon as the window is made, so a later "new" command never
// opens an old record.
#include <QString>
#include <functional>

class QWidget;

// Implemented by a single-instance window that can be pointed at another record while it is
// open (the receipt windows).
class RecordWindow {
public:
    virtual ~RecordWindow() = default;
    // True while the window holds changes that are not saved.
    virtual bool hasUnsavedChanges() const = 0;
    // Shows record `id` in place of the one shown.
    virtual void openRecord(qint64 id) = 0;
};

namespace RecordOpeners {

using Factory = std::function<QWidget *()>;
// Window names: "frmFeesTransactionModify", "frmMiscFeesReceipt", "frmStudent", "frmStudentLedger".
void registerWindow(const QString &windowName, Factory factory);
bool hasWindow(const QString &windowName);
// The open single instance of a window made through here, or nullptr.
QWidget *openInstance(const QString &windowName);
// Forgets every registration (tests).
void clear();

} // namespace RecordOpeners

// Opens receipt `voucherId` for viewing and changing: nothing when the signed-in position's
// "Fees"/"View" right is "N" or the receipt does not exist; a miscellaneous receipt (OT1 "Misc")
// in frmMiscFeesReceipt, any other in frmFeesTransactionModify. When that window is already open
// it is pointed at the new receipt (asking first when it holds unsaved changes). Errors: the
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
