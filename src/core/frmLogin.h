#pragma once
// The sign-in window "Login Here": the users of the current company, the password compared
// without regard to letter case, then the main window.
#include "FormKit.h"
#include "RecordLookups.h"
#include "Users.h"
#include <QPointer>
#include <QWidget>

class QComboBox;
class SchoolCheck;
class QLineEdit;
class QPushButton;

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    // Opens the sign-in window for the current company (App::CurrentCompanyFolder): shown when its
    // database opened and passed the quick check, else nothing stays open (the box said why) and the
    // result is null.
    static frmLogin *openForCurrentCompany();
    // The window's loading: opens the company's database and lists its users. False when the school
    // was refused (it could not be opened, or the check found it damaged; a box said why): no
    // connection to it stays open and the window is not to be shown.
    bool load();
    void signIn();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *cboUserName;
    QLineEdit *txtPassword;
    CommandButton *cmdOK;
    QPushButton *cmdCancel;
    // The thorough check of the school, begun when the window opened it; handed to the main window.
    QPointer<SchoolCheck> m_check;
};
