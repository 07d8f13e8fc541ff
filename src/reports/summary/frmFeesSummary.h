#pragma once
// The class-wise fees summary window: per class, what the receipts of a period (one section or
// all) hold per fee head, transport, late fees, total, concession, net fees and amount received;
// with "Show Old Balance" also the old balance and the balance left. Prints as report kind 27.
#include "ReportWindowFrame.h"
#include "SummaryAmounts.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class frmFeesSummary : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmFeesSummary(QWidget *parent = nullptr);

    const Summary::SummaryList &shownList() const { return m_list; }

public slots:
    // OK: the mode the check box selects. A change of either search text: the plain mode.
    void FillSummary(bool oldBalance);
    void Print();

private:
    QLineEdit *txtSearch = nullptr;
    QLineEdit *txtSearch1 = nullptr;
    QComboBox *cboSectionName = nullptr;
    QCheckBox *chkShowOldBalance = nullptr;
    // What the list shows and the period it was filled for (the print's title and receipt range).
    Summary::SummaryList m_list;
    QDate m_from, m_to;
};
