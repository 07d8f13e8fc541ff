#pragma once
// The four report windows of the student accounts: the payment and receipt register (one class,
// two registers told apart by the header), the material issue register, the student ledger and
// the student balances. Each fills its list from the rules of AccountReports.h and remembers what
// the list was filled for, so that a print names the period or date of the rows it prints.
#include "WindowRegistry.h"
#include "AccountReports.h"
#include "AppState.h"
#include "ReportWindowFrame.h"

class QCheckBox;
class QLineEdit;
class QTreeWidgetItem;

namespace AccountReports {
using Registrar = Workspace::Registrar;
// Registers the payment and receipt voucher window and the four report windows:
//     AccountReports::registerWindows(&Workspace::registerWindow);
void registerWindows(const Registrar &reg);
// Hands print rows to the report viewer as report `kind`; false when it failed (reported).
bool printRows(ReportKind kind, const QVector<PrintRow> &rows, const QString &title);
} // namespace AccountReports

class frmPaymentRegister : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmPaymentRegister(QWidget *parent = nullptr);
    // OK: the register named by the header, between the two dates, under the six filters.
    void Refill();
    void Print();

protected:
    void Form_Activate() override;

private:
    void lookUpVoucher();
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtShortNarration, *txtSectionName, *txtTotalDr;
    AccountReports::RegisterList m_list;
    QString m_title;   // the title of what the list was filled for
    std::optional<AccountReports::RegisterKind> m_kind;
};

class frmSaleRegister : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmSaleRegister(QWidget *parent = nullptr);
    void Refill();
    void Print();

protected:
    void Form_Activate() override;

private:
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtShortNarration, *txtSectionName, *txtQty, *txtSubTotal;
    AccountReports::MaterialList m_list;
    QString m_title;
};

class frmStudentLedger : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmStudentLedger(QWidget *parent = nullptr);
    // Enter in the admission number box.
    void LookUpStudent();
    void FillStudentLedger();
    void Print();

protected:
    void Form_Activate() override {}

private:
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtStudentID, *txtTotalDr, *txtTotalCr, *txtBalance;
    QCheckBox *cboShowItems;
    AccountReports::Ledger m_ledger;
    AccountReports::LedgerStudent m_student;   // the student and period the list was filled for
    QString m_title;
    bool m_filled = false;
};

class frmStudentBalances : public ReportWindowFrame {
    Q_OBJECT
public:
    explicit frmStudentBalances(QWidget *parent = nullptr);
    void Refill();
    void Print();
    void OpenLedger();

protected:
    void Form_Activate() override;

private:
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtSectionName, *txtCategoryName, *txtRouteName,
        *txtHouseName, *txtBalance;
    AccountReports::BalanceList m_list;
    QDate m_asOn;
};
