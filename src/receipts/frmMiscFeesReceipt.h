#pragma once
// The miscellaneous receipt window: takes, shows, changes, deletes and reprints receipts of free
// fee lines (any fee head, any amount) that are not tied to months.
//
// States, kept in the captions: idle (cmdAdd "&Add"), entry (cmdAdd "&Save") and update (cmdAdd
// "&Update", cmdClose "&Cancel").
#include "CommandButton.h"
#include "MiscReceipt.h"
#include "RecordOpeners.h"
#include "StudentPick.h"
#include "Workspace.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

class frmMiscFeesReceipt : public QWidget, public EntryWindow, public StudentPickTarget, public RecordWindow {
    Q_OBJECT
public:
    explicit frmMiscFeesReceipt(QWidget *parent = nullptr);

    bool hasEntryInProgress() const override;
    bool hasUnsavedChanges() const override { return hasEntryInProgress(); }
    void openRecord(qint64 voucherId) override;
    void takePickedStudent(const PickedStudent &student) override;

    // The handlers, as the controls call them.
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdAddItem_Click();
    void lv1_DeleteKey();
    void lv1_DblClick();
    bool LookupStudent();
    void ShowMiscReceipt(qint64 voucherId);
    void RecalculateMiscTotals();

    Receipts::MiscEntry currentEntry() const;
    const Receipts::SaveResult &lastSave() const { return m_lastSave; }

    QLabel *lblHeader = nullptr;
    QGroupBox *fraFeesInformation = nullptr;
    CommandButton *cmdAdd = nullptr;
    CommandButton *cmdDelete = nullptr;
    CommandButton *cmdPrint = nullptr;
    CommandButton *cmdClose = nullptr;
    QLineEdit *txtReceiptNo = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLineEdit *txtRegnNo = nullptr;
    QLineEdit *txtStudent1 = nullptr;
    QLineEdit *txtStudent2 = nullptr;
    QLineEdit *txtStudent3 = nullptr;
    QLineEdit *txtStudent4 = nullptr;
    QLineEdit *txtRollNo = nullptr;
    QLineEdit *txtOldBalance = nullptr;
    QGroupBox *fraPhoto = nullptr;
    QLabel *imgPhoto = nullptr;
    QComboBox *cboFeesName = nullptr;
    QLineEdit *txtAmount = nullptr;
    CommandButton *cmdAddItem = nullptr;
    QTreeWidget *lv1 = nullptr;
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
    // The hidden frame.
    QLineEdit *txtVoucherID = nullptr;
    QLineEdit *txtStudentID = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtClassID = nullptr;
    QLineEdit *txtClassName = nullptr;
    QLineEdit *txtCategoryID = nullptr;
    QLineEdit *txtCategoryName = nullptr;
    QLineEdit *txtRouteID = nullptr;
    QLineEdit *txtRouteName = nullptr;
    QLineEdit *txtFeesID = nullptr;
    QLineEdit *txtFeesConcessionID = nullptr;

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    QString caption() const { return windowTitle(); }
    bool entryState() const;
    bool updateState() const;
    void AddEntry();
    void SaveEntry();
    void BackToIdle();
    void ClearMiscReceipt();
    void ColourMiscReceiptFields();
    void ShowStudent(const Receipts::Student &s);
    void FillFeesNames();
    QVector<Receipts::MiscLine> lines() const;

    Receipts::SaveResult m_lastSave;
};
