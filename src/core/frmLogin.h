#pragma once
// The sign-in window "Login Here": the users of the current company, the password compared
// without regard to letter case, then the main window.
#include "FormKit.h"
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

// The outcome of checking a user's password against the stored one.
enum class SignInResult { Accepted, Denied };

// Checks `password` for user `userId` on the current company's database and, when it matches
// (letter case ignored; a Null stored password never matches), sets App::CurrentUserPosition
// ("SUPER USER" for a user without a position). Throws DbError when the database fails.
SignInResult checkSignIn(qint64 userId, const QString &password);

// The text appended to the main window's caption: " [School Name: " name ", " city "]".
QString schoolCaptionSuffix();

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
