#pragma once
// The sign-in window "Login Here": the users of the current company, the password compared
// without regard to letter case, then the main window.
#include "Compaction.h"
#include "FormKit.h"
#include "RecordLookups.h"
#include "Users.h"
#include <QPointer>
#include <functional>
#include <optional>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

class frmLogin : public QWidget {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    // Opens the sign-in window for the current company (App::CurrentCompanyFolder): shown when its
    // database opened and passed the quick check, else nothing stays open (the box said why, or the clerk
    // stopped the check) and the result is null. The keys typed from the call on go to the sign-in once it
    // has the keyboard; `opener`, the window the school was picked in, closes then.
    static frmLogin *openForCurrentCompany(QWidget *opener = nullptr);
    // The window's loading: opens the company's database and lists its users. False when the school
    // was refused (it could not be opened, or the check found it damaged; a box said why) or the clerk
    // stopped its check: no connection to it stays open and the window is not to be shown.
    bool load();
    void signIn();
    // How a save on the window's thread waits for the check after sign-in: under the program's one progress
    // box, whose Cancel leaves the entry unsaved.
    static SchoolCheck::SaveWaiter saveWaiter();
    void cancel();
    // Tests: called on the window's thread as each step of the window begins, with its name: "users" (the user
    // list is filled), "check" (the check after sign-in is made), "password" (the password is checked), "after"
    // (the main window is up and is given the school's caption and the check), "keyboard" (the main window is named
    // as the one the keys go to, the sign-in's last step); unset with an empty function.
    static void setStepLook(std::function<void(const QString &step)> look);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The check of the school `file` on the school's connection, its saves waiting under the progress box;
    // `quickCheckedAt` as SchoolCheck takes it.
    SchoolCheck *newCheck(const QString &file, std::optional<quint32> quickCheckedAt);
    QComboBox *cboUserName;
    QLineEdit *txtPassword;
    CommandButton *cmdOK;
    QPushButton *cmdCancel;
    // The thorough check of the school, begun when the window opened it; handed to the main window.
    QPointer<SchoolCheck> m_check;
};
