#pragma once
// The five dues windows: class-wise fees dues, defaulters, demand register, yearly fees receivable and
// balance fees. Each stands on the report window frame, asks DuesLists.h for its list on OK, and hands
// the list on: the balance fees report to the report viewer, the other four to a spreadsheet.
#include "WindowRegistry.h"
#include "ReportHandOff.h"
#include "ReportWindowFrame.h"
#include "dues/DuesLists.h"

#include <functional>

class QFrame;
class ProgressBar;

namespace DuesReports {
using Registrar = Workspace::Registrar;
// Registers frmFeesDues, frmDefaultersList, frmDemandRegister, frmFeesReceivable and frmBalanceFeesReport.
void registerWindows(const Registrar &reg);
// Puts a dues list into a report list: its columns, then its rows (read by the list as they are, shared,
// not copied) with the student (or class) id of each as its record.
void showDuesList(ReportList *list, const Dues::ListTable &table);
} // namespace DuesReports

class frmFeesDues : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesDues();
    bool filterViewShown() const;
    const Dues::ListTable &list() const { return m_list; }

private:
    ReportList *lv1 = nullptr;
    void runOK();
    void runClose();
    void runPrint();
    void resizeEvent(QResizeEvent *e) override;

    QFrame *fraDetails = nullptr;
    QComboBox *cboClassName = nullptr, *cboSectionName = nullptr, *cboRouteName = nullptr;
    QCheckBox *chkShowOldBalance = nullptr;
    QLineEdit *txtMin = nullptr, *txtMax = nullptr;
    ProgressBar *ProgressBar1 = nullptr;
    Dues::ListTable m_list;
    QStringList m_tickedMonths;   // the ticked months as the last OK read them
    QString m_classText;
};

class frmDefaultersList : public ReportWindowFrame {
    Q_OBJECT
public:
    frmDefaultersList();
    const Dues::ListTable &list() const { return m_list; }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    ReportList *lv1 = nullptr;
    void runOK();
    void runPrint();
    void showPhoto();

    QTreeWidget *lv3 = nullptr;
    QLineEdit *txtMin = nullptr, *txtMax = nullptr;
    QCheckBox *chkShowOldBalance = nullptr;
    QLabel *imgPhoto = nullptr;
    Dues::ListTable m_list;
};

class frmDemandRegister : public ReportWindowFrame {
    Q_OBJECT
public:
    frmDemandRegister();
    const Dues::ListTable &list() const { return m_list; }

private:
    ReportList *lv1 = nullptr;
    void runOK();
    void runPrint();

    QComboBox *cboMonth = nullptr;
    Dues::ListTable m_list;
    QString m_monthText;
};

class frmFeesReceivable : public ReportWindowFrame {
    Q_OBJECT
public:
    frmFeesReceivable();
    const Dues::ListTable &list() const { return m_list; }

private:
    ReportList *lv1 = nullptr;
    void runOK();
    void runPrint();

    QComboBox *cboClassName = nullptr, *cboCategoryName = nullptr;
    Dues::ListTable m_list;
    QString m_classText;
};

class frmBalanceFeesReport : public ReportWindowFrame {
    Q_OBJECT
public:
    frmBalanceFeesReport();
    const Dues::BalanceList &list() const { return m_list; }
    // The print lines of a balance list: T1 to T8 the shown columns, T11 the total as shown.
    static Reports::PrintLines printLines(const Dues::BalanceList &list);

private:
    ReportList *lv1 = nullptr;
    void runOK();
    void runPrint();

    QLineEdit *txtSearch = nullptr, *txtSearch1 = nullptr, *txtSearch2 = nullptr, *txtSearch3 = nullptr, *txtSearch4 = nullptr,
              *txtSearch5 = nullptr, *txtTotalCr = nullptr;
    Dues::BalanceList m_list;
};
