#pragma once
// "Create School ": makes a new school data set from the company template.
#include "frmSelectCompany.h"
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class mgButton;

class frmCreateCompany : public QWidget, public CompanyPickTarget {
    Q_OBJECT
public:
    explicit frmCreateCompany(QWidget *parent = nullptr);
    // The loading: empties the boxes and prepares the window for a new school.
    void load();
    void receiveCompanyPick(const CompanyPick &pick) override;

    // The commands, as the buttons run them.
    void cmdAdd_Click();
    void dtpStartDate_Change();

private:
    void prepare();
    void create();
    QLineEdit *requiredEmpty();

    mgButton *cmdAdd, *cmdClose;
    QLineEdit *txtCompanyName, *txtDealsIn, *txtAddress, *txtAddress2, *txtCity, *txtPhone, *txtMobile, *txtEmail,
        *txtWebsite, *txtSessionName, *txtUserName, *txtPassword, *txtCompanyID, *txtPath, *txtCompany;
    QDateEdit *dtpStartDate, *dtpEndDate;
    QCheckBox *chkCopyMasters;
    mgButton *cmdSelectCompany;
    QGroupBox *fraPicker;
    QList<QGroupBox *> m_frames;
    bool m_prepared = false;   // the boxes are open for a new school: cmdAdd creates it
};
