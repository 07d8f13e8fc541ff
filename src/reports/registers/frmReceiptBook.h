#pragma once
// The receipt book window: the receipts of a period narrowed by five prefix filters, the sum
// received, a receipt opened from its row, the list printed as the receipt-book report.
#include "ReceiptBook.h"
#include "ReportWindowFrame.h"

class QLineEdit;

class frmReceiptBook : public ReportWindowFrame {
    Q_OBJECT
public:
    frmReceiptBook();

    void LoadReceiptBook();     // OK
    void PrintReceiptBook();    // Print

private:
    ReportList *lv1 = nullptr;
    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr, *txtSearch2 = nullptr, *txtSearch3 = nullptr, *txtSearch4 = nullptr;
    QLineEdit *txtTotalDr = nullptr;
    Registers::ReceiptBook m_shown;       // what the list shows
    Registers::ReceiptFilter m_filledFor; // the choice it was filled for
};
