#pragma once
// The maintenance windows of the signed-in company: "Reset Session Dates" and "Remove Null".
#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPushButton;
class mgButton;

class frmResetFinancialYear : public QWidget {
    Q_OBJECT
public:
    explicit frmResetFinancialYear(QWidget *parent = nullptr);
    void load();
    void cmdCreateCompany_Click();

private:
    QDateEdit *dtpStartDate, *dtpEndDate;
    mgButton *cmdCreateCompany, *cmdClose;
};

class frmRemoveNull : public QWidget {
    Q_OBJECT
public:
    explicit frmRemoveNull(QWidget *parent = nullptr);
    void cmdRemoveNull_Click();

private:
    QPushButton *cmdRemoveNull;
    QLineEdit *Text1;
};
