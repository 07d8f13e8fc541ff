#pragma once
// What the fee receipt window and the receipt modification window share: the months list with OK,
// the fee-head by month grid with Select All, and the amounts worked out from the grid.
#include "ReceiptWindow.h"

class QCheckBox;

class FeeReceiptWindow : public ReceiptWindow {
public:
    using ReceiptWindow::ReceiptWindow;

    // Net fees, amount received and balance from the total, late fees and concession shown.
    void RunNetChain();
    const Receipts::DuesGrid &grid() const { return m_grid; }

    QTreeWidget *lv2 = nullptr;
    CommandButton *cmdOK = nullptr;
    QCheckBox *chkSelectAll = nullptr;

protected:
    // The fees frame (fraFeesInformation) with the date, the receipt number, the student, the photo,
    // the months list (lv2), OK, the grid (lv1), Select All, the amount column and the payment row.
    void makeFeesFrame();
    // After a grid is built: the concession of its ticked heads (and the reason of the concession
    // found), then the net chain.
    void takeGridConcession();
    // After heads were ticked or unticked: the total is the grid and the old balance; the concession
    // follows the heads while the box holds theirs; then the net chain.
    void showGridTotals();
    // The window filters the events of its boxes, lists and check box (installed after Enter-as-Tab,
    // so that its handlers see a key first).
    void filterInputs();
    // The concession worked out from the rate typed over the total fees, then the net chain.
    void concessionFromRate();
    // Ticks or unticks every head of the grid as Select All says (the caller keeps handlers quiet).
    void tickAllHeads();
    // The ids the dues are worked out for: those of the student the window took (by admission
    // number, from the search or with a stored receipt); the hidden boxes only show them.
    Receipts::DueKey dueKey() const;

    Receipts::DuesGrid m_grid;   // the grid on screen
    // The concession box holds the concession of the ticked heads (not a typed one).
    bool m_concessionFromHeads = false;
    QString m_lateFeesApplied;
};
