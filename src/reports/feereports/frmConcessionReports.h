#pragma once
// The concession windows: the concessions by fee head, and the register of receipts that carry a
// concession, page by page or all at once.
#include "FeeReports.h"
#include "ReportWindowFrame.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

class frmFeesHeadWiseConcession : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesHeadWiseConcession();
    void LoadConcessions();   // OK, a change of the fee-head or class box, each activation
    void PrintConcessions();

protected:
    void Form_Activate() override;

private:
    ReportList *lv1 = nullptr;
    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr, *txtSearch2 = nullptr;
    Registers::ListTable m_shown;
};

class frmConcessionRegister : public ReportWindowFrame {
    Q_OBJECT
public:
    frmConcessionRegister();
    void QueryConcessionRegister();               // OK, a change of txtSearch, each activation
    void ShowConcessionRegisterPage(int pageIndex);
    void PrintRegister();

protected:
    void Form_Activate() override;

private:
    ReportList *lv1 = nullptr;
    void showPage(const FeeReports::ConcessionPage &page);
    QComboBox *cboSearch = nullptr, *cboSearch1 = nullptr;
    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr, *txtNetFees = nullptr;
    QCheckBox *chkEnableFastSearch = nullptr;
    QFrame *fraWindow = nullptr;
    QLabel *T_Showing_Records = nullptr, *T_Results = nullptr;
    QVector<QLabel *> m_links;
    Registers::ListTable m_result;              // every row of the last query
    QVector<Registers::ListRow> m_listed;       // the rows the list shows
    QDate m_from, m_to;
    int m_pageSize = 20;
};
