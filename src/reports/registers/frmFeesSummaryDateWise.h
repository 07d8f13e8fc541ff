#pragma once
// The date-wise fees summary window: one row per day of the period, the fee heads whose name
// begins with the search text, transport, late fees, total, concession and net fees; printed as
// the cross-table summary.
#include "DateWiseSummary.h"
#include "ReportWindowFrame.h"

class QLineEdit;

class frmFeesSummaryDateWise : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesSummaryDateWise();

    void LoadDateWise();     // OK, and every change of the search box
    void PrintDateWise();    // Print

private:
    ReportList *lv1 = nullptr;
    QLineEdit *txtSearch = nullptr;
    Registers::DateWiseSummary m_shown;
    QDate m_from, m_to;
    bool m_filled = false;
};
