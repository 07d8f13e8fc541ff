#pragma once
// "Change Session": a new academic session as a new company, its students promoted class by class.
#include "CompanyFiles.h"
#include "frmSelectCompany.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTreeWidget;
class mgButton;

class frmChangeSession : public QWidget, public CompanyPickTarget {
    Q_OBJECT
public:
    explicit frmChangeSession(QWidget *parent = nullptr);
    void load();
    void receiveCompanyPick(const CompanyPick &pick) override;

    void cmdAddItem_Click();
    void lv1_Delete();
    void lv1_DblClick();
    void cmdCreateCompany_Click();
    // The class pairs as listed.
    QVector<Companies::ClassPair> pairs() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    mgButton *cmdSelectCompany, *cmdClose, *cmdAddItem, *cmdCreateCompany;
    QLineEdit *txtCompanyName, *txtCompany, *txtSession, *txtFinancialYear, *txtSessionName, *txtCompanyID, *txtPath;
    QDateEdit *dtpStartDate, *dtpEndDate;
    QComboBox *cboClassName, *cboClassName1;
    QTreeWidget *lv1;
};
