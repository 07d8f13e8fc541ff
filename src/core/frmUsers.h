#pragma once
// The users window "User's Information": adds a user, finds one by name to change the name,
// position or password, and deletes one. Buttons follow the "User" rights of the signed-in
// position; a user of another position opens only for "SUPER USER".
#include "FormKit.h"
#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLineEdit;

class frmUsers : public QWidget {
    Q_OBJECT
public:
    explicit frmUsers(QWidget *parent = nullptr);

    // The name prompt of Search (tests replace it). Returns the typed text, empty when cancelled.
    static std::function<QString(QWidget *, const QString &prompt, const QString &title)> &inputBox();

    void newOrSave();      // cmdAdd
    void searchOrUpdate(); // cmdUpdate
    void deleteUser();     // cmdDelete

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void startNew();
    void save();
    void search();
    void update();
    void fillPositions();
    void clearBoxes();
    void toIdle();
    void reportNewSaveError(const std::exception &e);
    QString caption() const { return windowTitle(); }

    QFrame *Frame1;
    QLineEdit *txtUserName;
    QComboBox *cboPosition;
    QLineEdit *txtPassword;
    QLineEdit *txtUserID;
    CommandButton *cmdAdd;
    CommandButton *cmdUpdate;
    CommandButton *cmdDelete;
    CommandButton *cmdClose;

    bool m_adding = false;
    qint64 m_nextId = 0;
    QString m_searchedName;
    std::optional<qint64> m_foundUserId;   // the user opened by the last search
};
