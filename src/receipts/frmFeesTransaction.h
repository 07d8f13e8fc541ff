#pragma once
// The fee receipt window: Add, the student by admission number or from the student search (F4),
// the months still due (April to March), the fee-head by month grid built by OK, the amounts, the
// payment details, and Save.
//
// Two states, kept in the caption of cmdAdd: idle ("&Add", the frame disabled) and entry ("&Save").
#include "CommandButton.h"
#include "ReceiptLogic.h"
#include "StudentPick.h"
#include "Workspace.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class frmFeesTransaction : public QWidget, public EntryWindow, public StudentPickTarget {
    Q_OBJECT
public:
    explicit frmFeesTransaction(QWidget *parent = nullptr);

    bool hasEntryInProgress() const override;
    void takePickedStudent(const PickedStudent &student) override;

    // The handlers, as the controls call them.
    void cmdAdd_Click();
    void cmdOK_Click();
    void cmdClose_Click();
    void chkSelectAll_Click();
    void Form_Activate();
    // Enter in the admission-number box: true when the student was taken and the focus may move on.
    bool LookupStudent();
    void OpenStudentSearch();
    void ListDueMonths(bool tellWhenNoDues, bool keepTicks);
    void BuildDuesGrid();
    void RecalculateTotals();
    void RunNetChain();

    // What a save would store, read from the window as it stands.
    Receipts::ReceiptEntry currentEntry() const;
    const Receipts::DuesGrid &grid() const { return m_grid; }
    // The result of the last save (tests, the slip).
    const Receipts::SaveResult &lastSave() const { return m_lastSave; }

    QLabel *lblHeader = nullptr;
    QGroupBox *fraFeesInformation = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLineEdit *txtReceiptNo = nullptr;
    QLineEdit *txtRegnNo = nullptr;
    QTreeWidget *lv2 = nullptr;
    CommandButton *cmdOK = nullptr;
    QTreeWidget *lv1 = nullptr;
    QLineEdit *txtOldBalance = nullptr;
    QLineEdit *txtTotalFees = nullptr;
    QLineEdit *txtLateFees = nullptr;
    QLineEdit *txtConcessionRate = nullptr;
    QLineEdit *txtConcessionAmt = nullptr;
    QLineEdit *txtNetFees = nullptr;
    QLineEdit *txtReceiptAmt = nullptr;
    QLineEdit *txtBalAmt = nullptr;
    QComboBox *cboPaymentMode = nullptr;
    QLineEdit *txtBankName = nullptr;
    QLineEdit *txtChequeNo = nullptr;
    QLineEdit *txtChequeDate = nullptr;
    QLineEdit *txtReason = nullptr;
    QCheckBox *chkSelectAll = nullptr;
    QLineEdit *txtStudent1 = nullptr;
    QLineEdit *txtStudent2 = nullptr;
    QLineEdit *txtStudent3 = nullptr;
    QLineEdit *txtRollNo = nullptr;
    QLineEdit *txtStudent4 = nullptr;
    QGroupBox *fraPhoto = nullptr;
    QLabel *imgPhoto = nullptr;
    CommandButton *cmdAdd = nullptr;
    CommandButton *cmdClose = nullptr;
    // The hidden frame of ids.
    QLineEdit *txtStudentID = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtClassID = nullptr;
    QLineEdit *txtClassName = nullptr;
    QLineEdit *txtCategoryID = nullptr;
    QLineEdit *txtCategoryName = nullptr;
    QLineEdit *txtRouteID = nullptr;
    QLineEdit *txtRouteName = nullptr;
    QLineEdit *txtVoucherID = nullptr;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QString caption() const { return windowTitle(); }
    bool entryState() const;
    void AddEntry();
    void SaveEntry();
    void BackToIdle();
    void ClearReceiptEntry();
    void ClearStudent();
    void ShowStudent(const Receipts::Student &s, bool withRollAndPhoto);
    void ColourReceiptInputs();
    void FillGrid();
    void lv1_ItemCheck(QTreeWidgetItem *item);
    Receipts::DueKey dueKey() const;

    Receipts::DuesGrid m_grid;
    Receipts::SaveResult m_lastSave;
    bool m_fillingGrid = false;
    bool m_clearing = false;
    // The concession box holds the concession of the ticked heads (not a typed one).
    bool m_concessionFromHeads = false;
    QString m_lateFeesApplied;
};
