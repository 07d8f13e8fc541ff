#pragma once
// The fees day book window: the receipts of a period with their amounts and fee heads, in the
// plain or the student-detail layout, exported to a spreadsheet (Print) or printed as the fee-head
// summary (Summary, plain layout only).
#include "DayBook.h"
#include "ReportWindowFrame.h"

class QCheckBox;
class QLineEdit;

class frmFeesDayBook : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesDayBook();

    void LoadDayBook();      // OK
    void ExportDayBook();    // Print: the spreadsheet
    void PrintSummary();     // Summary: kind 27

private:
    ReportList *lv1 = nullptr;
    void showSummaryButton();
    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr, *txtSearch2 = nullptr, *txtSearch3 = nullptr, *txtSearch4 = nullptr;
    QLineEdit *txtTotalDr = nullptr;
    QCheckBox *chkStudentDetails = nullptr;
    CommandButton *cmdSummary = nullptr;
    Registers::DayBook m_shown;
    Registers::ReceiptFilter m_filledFor;
    bool m_filled = false;
};
