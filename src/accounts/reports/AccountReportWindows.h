#pragma once
// The four report windows of the student accounts: the payment and receipt register (one class,
// two registers told apart by the kind each is opened on), the material issue register, the student ledger and
// the student balances. Each fills its list from the rules of AccountReports.h and remembers what
// the list was filled for, so that a print names the period or date of the rows it prints.
#include "WindowRegistry.h"
#include "AccountReports.h"
#include "AppState.h"
#include "StudentSummary.h"
#include "ReportWindowFrame.h"

class QCheckBox;
class QLineEdit;
class QTreeWidgetItem;

namespace AccountReports {
using Registrar = Workspace::Registrar;
// Registers the payment and receipt voucher window and the four report windows:
//     AccountReports::registerWindows(&Workspace::registerWindow);
void registerWindows(const Registrar &reg);
// Hands print rows to the report viewer as report `kind`; false when it failed (reported). The rows are made
// by `rows` within the print's task, off the window's thread: it holds copies of what the window shows.
bool printRows(ReportKind kind, std::function<QVector<PrintRow>()> rows, const QString &title);
} // namespace AccountReports

class frmPaymentRegister : public ReportWindowFrame, public RecordWindow {
    Q_OBJECT
public:
    explicit frmPaymentRegister(QWidget *parent = nullptr);
    // The payment or the receipt register; the header follows.
    void openRecord(const RecordRequest &request) override;
    // OK: the register of the window's kind, between the two dates, under the six filters.
    void Refill();
    void Print();

protected:
    void Form_Activate() override;

private:
    ReportList *lv1 = nullptr;
    void lookUpVoucher();
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtShortNarration, *txtSectionName, *txtTotalDr;
    AccountReports::RegisterList m_list;
    QString m_title;   // the title of what the list was filled for
    AccountReports::RegisterKind m_kind = AccountReports::RegisterKind::Payment;
    bool m_filled = false;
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
    ReportList *lv1 = nullptr;
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtShortNarration, *txtSectionName, *txtQty, *txtSubTotal;
    AccountReports::MaterialList m_list;
    QString m_title;
};

class frmStudentLedger : public ReportWindowFrame, public RecordWindow {
    Q_OBJECT
public:
    explicit frmStudentLedger(QWidget *parent = nullptr);
    // The ledger of a student (StudentID): his boxes filled, the list not yet. A student that does
    // not exist gives the short error box "No current record.".
    void openRecord(const RecordRequest &request) override;
    // The student the window is on; 0 for none.
    qint64 studentId() const { return m_studentNow ? m_studentNow->studentId : 0; }
    // Enter in the admission number box.
    void LookUpStudent();
    void FillStudentLedger();
    void Print();

protected:
    void Form_Activate() override {}

private:
    void showStudent(const StudentSummary &s);
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtTotalDr, *txtTotalCr, *txtBalance;
    QCheckBox *cboShowItems;
    AccountReports::Ledger m_ledger;
    std::optional<StudentSummary> m_studentNow;   // the student looked up or opened on
    AccountReports::LedgerStudent m_student;      // the student the list was filled for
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
    ReportList *lv1 = nullptr;
    QLineEdit *txtRegnNo, *txtStudent1, *txtStudent2, *txtStudent3, *txtSectionName, *txtCategoryName, *txtRouteName,
        *txtHouseName, *txtBalance;
    AccountReports::BalanceList m_list;
    QDate m_asOn;
};
