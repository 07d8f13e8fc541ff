#pragma once
// The fee receipt window: Add, the student by admission number or from the student search (F4),
// the months still due (April to March), the fee-head by month grid built by OK, the amounts, the
// payment details, and Save.
//
// Two modes: idle (cmdAdd "&Add", the frame disabled) and entry (cmdAdd "&Save").
#include "FeeReceiptWindow.h"
#include "Workspace.h"

class QCheckBox;
class QTreeWidgetItem;

class frmFeesTransaction : public FeeReceiptWindow, public EntryWindow, public StudentPickTarget {
    Q_OBJECT
public:
    explicit frmFeesTransaction(QWidget *parent = nullptr);

    bool hasEntryInProgress() const override;
    void takePickedStudent(const PickedStudent &student) override;

    // The handlers, as the controls call them (cmdAdd_Click: ReceiptWindow).
    void cmdOK_Click();
    void cmdClose_Click();
    void chkSelectAll_Click();
    void Form_Activate();
    bool LookupStudent() override;
    void OpenStudentSearch() override;
    // The months still due of the student shown; `keepTicks` keeps the months ticked that are still due ticked.
    void ListDueMonths(bool keepTicks = false);
    void BuildDuesGrid();
    void RecalculateTotals();

    // What a save would store, read from the window as it stands.
    Receipts::ReceiptEntry currentEntry() const;
    // The rest of the window is FeeReceiptWindow's and ReceiptWindow's.

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void AddEntry() override;
    void SaveEntry() override;
    void BackToIdle() override;
    void ClearWindow() override { ClearReceiptEntry(); }
    void PrintSlip() override;
    void ClearReceiptEntry();
    void ClearStudent();
    // The months, the grid and what was worked out from it.
    void ClearGrid();
    void ShowStudent(const Receipts::Student &s, bool withRollAndPhoto);
    void FillGrid();
    void lv1_ItemCheck(QTreeWidgetItem *item);

    bool m_fillingGrid = false;
    bool m_clearing = false;
    // The student told that all months are paid (0: none yet).
    qint64 m_noDuesToldFor = 0;
};
