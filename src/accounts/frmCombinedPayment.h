#pragma once
// The payment and receipt voucher window: one voucher of either kind for many students, one line
// per student. It is opened on its kind (a payment or a receipt voucher), and shows its header
// ("PAYMENT" or "RECEIPT") from that kind.
//
// The window keeps its kind, its mode (adding a new voucher, or editing a saved one shown) and
// the voucher's lines as values of its own; the list and the boxes show them. Amounts are whole
// paise.
#include "CombinedVoucher.h"
#include "EntrySteps.h"
#include "WindowRegistry.h"
#include "Workspace.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmCombinedPayment : public QWidget, public EntryWindow, public RecordWindow {
    Q_OBJECT
public:
    explicit frmCombinedPayment(QWidget *parent = nullptr);

    // Adding (a new voucher) or Editing (a saved voucher shown).
    EntryMode mode() const { return m_steps.mode(); }
    CombinedVoucher::Kind kind() const { return m_kind; }
    const QVector<CombinedVoucher::StudentLine> &lines() const { return m_lines; }
    bool hasEntryInProgress() const override;

    // Operations of the window (the buttons and keys run them).
    void LookUpStudent();          // Enter in the admission number box
    void AddStudentLine();         // cmdAddItemDr
    void TakeBackLine();           // double-click on a line
    void DeleteLine();             // Delete in the list
    void Save();                   // cmdSave, F2 on cmdSave
    void DeleteVoucher();          // cmdDelete
    void Browse(CombinedVoucher::Step step);
    void CloseOrCancel();          // cmdClose, Esc
    void LastNarration();          // F4 in the narration

    // A payment or receipt voucher (id 0: the kind only). A kind other than the one on screen
    // asks first while an entry is in progress; what is shown stays, and is saved as a new voucher
    // of the chosen kind. A voucher id shows that saved voucher in place of what is on screen,
    // asking first ("Do you want to Cancel Transaction?") while an entry is in progress.
    void openRecord(const RecordRequest &request) override;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void setKind(CombinedVoucher::Kind kind);
    void applyMode();
    void showStored(qint64 voucherId);
    void showVoucher(const CombinedVoucher::Voucher &v);
    void showLines();
    void clearStudentLine();
    void showStudent(const StudentSummary &s);   // the four student boxes
    void clearVoucherBoxes();
    void resetToNewEntry();
    void setBrowseEnabled(bool on);
    void notRequiredLook();
    bool askCancel();
    // The number typed in Vch No as the clerk leaves the box: false after saying why it is refused.
    bool vchNoTakenOnLeaving();

    QLabel *lblHeader;
    QDateEdit *dtpDate;
    QLineEdit *txtVchNo, *txtRegnNo, *txtAmount, *txtShortNarration, *txtStudent1, *txtStudent2, *txtStudent3, *txtStudent4,
        *txtLongNarration, *txtTotalDrAmount;
    QPushButton *cmdAddItemDr, *cmdSave, *cmdDelete, *cmdClose, *cmdFirst, *cmdPrev, *cmdNext, *cmdLast;
    QTreeWidget *LVDr;

    CombinedVoucher::Kind m_kind = CombinedVoucher::Kind::Payment;
    EntrySteps m_steps;
    CombinedVoucher::Voucher m_shown;                 // the saved voucher shown (while editing it)
    QVector<CombinedVoucher::StudentLine> m_lines;    // the lines of the voucher on screen
    CombinedVoucher::StudentLine m_student;           // the student looked up for the next line
    bool m_enterPressed = false;                      // Enter was pressed in this entry
    bool m_changed = false;                           // lines or texts changed since load, show or save
};
