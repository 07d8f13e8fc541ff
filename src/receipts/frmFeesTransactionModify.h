#pragma once
// The receipt modification window: one stored fee receipt with its student, months, fee-head by
// month grid and amounts, to be given another student, other months, heads and amounts and
// written back under its own voucher id (Update), deleted, or printed again.
//
// It is opened on a receipt by OpenVoucherForModify (a RecordRequest). States: showing a receipt (the voucher id
// kept by the window and shown in txtVoucherID, the frame enabled) and cleared after Update (no voucher id, the frame disabled,
// cmdClose "&Close"). Delete closes the window.
#include "FeeReceiptWindow.h"
#include "RecordOpeners.h"
#include "Workspace.h"

class QCheckBox;
class QTreeWidgetItem;

class frmFeesTransactionModify : public FeeReceiptWindow, public EntryWindow, public StudentPickTarget, public RecordWindow {
    Q_OBJECT
public:
    explicit frmFeesTransactionModify(QWidget *parent = nullptr);

    bool hasEntryInProgress() const override { return m_changed; }
    void openRecord(const RecordRequest &request) override;
    void takePickedStudent(const PickedStudent &student) override;

    // The handlers, as the controls call them.
    void cmdOK_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void chkSelectAll_Click();
    bool LookupStudent() override;
    void OpenStudentSearch() override;
    // False when the list or the grid could not be read (the box has been shown).
    bool FillMonthList();
    bool FillFeesGrid();
    void RetotalFeesGrid();

    // What Update would write, read from the window as it stands.
    Receipts::ReceiptEntry currentEntry() const;
    qint64 voucherId() const { return m_voucherId; }

    QLabel *Image1 = nullptr;
    CommandButton *cmdUpdate = nullptr;
    CommandButton *cmdDelete = nullptr;
    CommandButton *cmdPrint = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void LoadReceipt(qint64 voucherId);
    void ClearReceiptWindow();
    void ResetBoxColours();
    void ShowStudent(const Receipts::Student &s);
    void PrintSlip() override;
    void lv1_ItemCheck(QTreeWidgetItem *item);
    // ReceiptWindow's entry steps: this window takes no new receipts.
    void AddEntry() override {}
    void SaveEntry() override {}
    void BackToIdle() override {}
    void ClearWindow() override { ClearReceiptWindow(); }

    qint64 m_voucherId = 0;          // the receipt shown; 0 when cleared
    bool m_quiet = false;            // the program fills boxes and ticks: no handler runs
    bool m_changed = false;
};
