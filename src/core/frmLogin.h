#pragma once
// The sign-in window "Login Here": the users of the current company, the password compared
// without regard to letter case, then the main window.
#include "FormKit.h"
#include "RecordLookups.h"
#include "Users.h"
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    // The window's loading: opens the company's database and lists its users.
    void load();
    void signIn();
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QComboBox *cboUserName;
    QLineEdit *txtPassword;
    CommandButton *cmdOK;
    QPushButton *cmdCancel;
};
