#pragma once
// The fees register: the receipts of a period filtered by two typed texts, twenty to a page (fast
// search) or all at once, with six totals; a receipt opens on double-click, Enter or Space.
#include "FeesRegister.h"
#include "ReportWindowFrame.h"

class QFrame;

class frmFeesRegister : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmFeesRegister(QWidget *parent = nullptr);

    // Runs the query of the filters now shown and lists the first page (or every receipt).
    void LoadRegister();
    // Lists page `page` (from 0) of the receipts of the last listing, without a new query.
    void FillRegisterPage(int page);
    void FillRegisterRows();
    void ShowRegisterTotals();
    void printReport();

    // The page labels now shown, left to right (tests).
    QStringList pageLabelCaptions() const;
    void clickPageLabel(int index);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void clearListing();
    void showPageLabels(const QVector<FeesRegister::PageLabel> &labels);
    void showTotals(const FeesRegister::Amounts &t);
    // Shows receipts [first, end) of the last listing in the list.
    void showReceipts(int first, int end);

    ReportList *lv1 = nullptr;

    QComboBox *cboSearch, *cboSearch1;
    QLineEdit *txtSearch, *txtSearch1;
    QCheckBox *chkEnableFastSearch;
    QFrame *fraWindow;
    QLabel *T_Results, *T_Showing_Records, *lblPageNo;
    QVector<QLabel *> T_Page;
    QVector<FeesRegister::PageLabel> m_labels;
    QLineEdit *txtSubTotal, *txtLateFees, *txtConcession, *txtNetFees, *txtReceiptAmt, *txtBalAmt;

    // The receipts of the last listing and the choice they were listed for.
    QVector<FeesRegister::Receipt> m_receipts;
    // The receipts the list shows: [m_first, m_end) of m_receipts (a page, or all of them).
    int m_first = 0;
    int m_end = 0;
    FeesRegister::Filter m_listed;
    bool m_hasListing = false;
};
