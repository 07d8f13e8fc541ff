#pragma once
// The fees monthly summary window: per fee head and fee month, what the receipt lines of a period
// hold, with row totals and a totals row; prints as report kind 12.
#include "ReportWindowFrame.h"
#include "SummaryAmounts.h"

class QLineEdit;

class frmFeesMonthlySummary : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmFeesMonthlySummary(QWidget *parent = nullptr);

    // The list as it was last filled (empty before the first filling or after a failed one).
    const Summary::SummaryList &shownList() const { return m_list; }

public slots:
    // OK and every change of the fee-head text: the list for the text and the dates now chosen.
    void FillMonthlySummary();
    void Print();

private:
    QLineEdit *txtSearch = nullptr;
    Summary::SummaryList m_list;
};
