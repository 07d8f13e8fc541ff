#pragma once
// The concessions of single students ("CONFIGURE STUDENT WISE FEES CONCESSION"): a student is
// looked up by admission number, one of the fee heads of the plan of the student's class and
// category is picked, and a rate, an amount and a reason are entered. A second tab lists the
// stored concessions.
//
// States: idle (cmdAdd "&Add", cmdClose "&Close"), adding (cmdAdd "&Save", cmdClose "&Cancel")
// and editing a stored concession (cmdAdd disabled, cmdClose "&Cancel", the admission number locked).
#include "FeeEntryWindow.h"
#include "FeeSetup.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

class frmFeesConcession : public FeeEntryWindow {
    Q_OBJECT
public:
    explicit frmFeesConcession(QWidget *parent = nullptr);

    // The handlers, as the controls call them (Add and Close: FeeEntryWindow).
    void cmdUpdate_Click() override;
    void cmdDelete_Click() override;
    void cmdSearch_Click();
    void lv1_Pick();
    void lv2_DblClick();
    // Enter in the admission-number box; false when no student was found (the focus stays).
    bool StudentLookup();
    void ShowEntryTab();
    void ShowListTab();

    QLabel *lblHeader = nullptr;
    QGroupBox *fraBasic = nullptr;
    QLineEdit *txtRegnNo = nullptr;
    QLineEdit *txtStudent1 = nullptr;
    QLineEdit *txtStudent2 = nullptr;
    QLineEdit *txtStudent3 = nullptr;
    QLineEdit *txtStudent4 = nullptr;
    QLineEdit *txtRollNo = nullptr;
    QLabel *imgPhoto = nullptr;
    QLineEdit *txtStudentID = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtFeesID = nullptr;
    QLineEdit *txtFeesConcessionID = nullptr;
    CommandButton *cmdBasicDetails = nullptr;
    CommandButton *cmdOfficialInfo = nullptr;
    QGroupBox *fraFeesInformation = nullptr;
    QTreeWidget *lv1 = nullptr;
    QLineEdit *txtFeesName = nullptr;
    QLineEdit *txtFeesValue = nullptr;
    QLineEdit *txtConcessionRate = nullptr;
    QLineEdit *txtConcessionAmt = nullptr;
    QLineEdit *txtActualValue = nullptr;
    QLineEdit *txtReason = nullptr;
    QGroupBox *fraList = nullptr;
    QComboBox *cboSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    CommandButton *cmdSearch = nullptr;
    QTreeWidget *lv2 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void AddEntry() override;
    void SaveEntry() override;
    void CancelEntry() override;

private:
    void ClearConcessionForm();
    void ResetConcessionColours();
    void FillHeadList(const QVector<FeeSetup::OpenHead> &heads);
    void ShowStudent(const FeeSetup::StudentInfo &s, bool withRollNo);
    void ShowConcession(const FeeSetup::Concession &c);
    void ShowFeesValue(qint64 paise);
    void ShowAmount(qint64 paise);
    void RateChanged();
    void AmountLeft();
    bool CheckEntry(bool needKey);
    FeeSetup::Concession ReadEntry() const;
    void BackToIdle(bool updateDeleteEnabled);
    void MarkTab(CommandButton *current);
    // The student the concession is for (looked up by admission number or with a stored
    // concession); what is typed in txtRegnNo counts only once it is looked up.
    struct Taken {
        qint64 id = 0;
        QString regnNo, firstName;
    };
    std::optional<Taken> m_student;
    // The concession shown (0: a new one) and the fee head picked (0: none), with their texts in
    // the hidden boxes txtFeesConcessionID and txtFeesID.
    void ShowConcessionId(qint64 id);
    void ShowFeesId(qint64 id);
    qint64 m_concessionId = 0;
    qint64 m_feesId = 0;
    // The fee value and the amount conceded in paise, the rate in percent: the boxes show them.
    qint64 m_valuePaise = 0;
    double m_rate = 0;
    qint64 m_amountPaise = 0;
};
