#pragma once
// The miscellaneous receipt window: takes, shows, changes, deletes and reprints receipts of free
// fee lines (any fee head, any amount) that are not tied to months.
//
// Modes: idle (cmdAdd "&Add"), entry (cmdAdd "&Save") and update of the stored receipt on screen
// (cmdAdd "&Update", cmdClose "&Cancel").
#include "MiscReceipt.h"
#include "ReceiptWindow.h"
#include "RecordOpeners.h"
#include "Workspace.h"

class frmMiscFeesReceipt : public ReceiptWindow, public EntryWindow, public StudentPickTarget, public RecordWindow {
    Q_OBJECT
public:
    explicit frmMiscFeesReceipt(QWidget *parent = nullptr);

    bool hasEntryInProgress() const override;
    void openRecord(const RecordRequest &request) override;
    void takePickedStudent(const PickedStudent &student) override;

    // The handlers, as the controls call them (cmdAdd_Click: ReceiptWindow).
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdAddItem_Click();
    void lv1_DeleteKey();
    void lv1_DblClick();
    bool LookupStudent() override;
    void ShowMiscReceipt(qint64 voucherId);
    void RecalculateMiscTotals();

    Receipts::MiscEntry currentEntry() const;

    // The rest of the window is ReceiptWindow's.
    CommandButton *cmdDelete = nullptr;
    CommandButton *cmdPrint = nullptr;
    QComboBox *cboFeesName = nullptr;
    QLineEdit *txtAmount = nullptr;
    CommandButton *cmdAddItem = nullptr;
    // In the hidden frame.
    QLineEdit *txtFeesID = nullptr;
    QLineEdit *txtFeesConcessionID = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    bool updateState() const;
    void showMode() override;
    void AddEntry() override;
    void SaveEntry() override;
    void BackToIdle() override;
    void ClearWindow() override { ClearMiscReceipt(); }
    void OpenStudentSearch() override;
    void PrintSlip() override;
    void ClearMiscReceipt();
    void ShowStudent(const Receipts::Student &s);
    void FillFeesNames();
    QVector<Receipts::MiscLine> lines() const;
    // Net, received and balance from the total, late fees and concession amount as they stand.
    Receipts::MiscFromAmount RunMiscNetChain();

    // The stored receipt on screen (0: none).
    qint64 m_voucherId = 0;
};
