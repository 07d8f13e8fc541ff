#pragma once
// The session transfer window: chosen students of one session, class and section copied into
// another session, class and section of the same company.
#include <QWidget>

class QCheckBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class mgButton;

class frmSessionTransfer : public QWidget {
    Q_OBJECT
public:
    explicit frmSessionTransfer(QWidget *parent = nullptr);
    void load();

    // Look-up box codes: 1 session, 2 class, 3 new session, 4 new class, 5 section, 6 new section.
    void runLookup(int code);
    void pick();
    void cmdGo_Click();
    void chkSelectAll_Click();
    void txtTransfer_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // F3 in a look-up box: the master window of its table.
    void showMaster(int code);
    QLineEdit *nameBox(int code) const;
    QLineEdit *idBox(int code) const;
    int codeOf(QObject *o) const;
    static qint64 idOf(const QLineEdit *box);

    QLineEdit *txtSessionName, *txtClassName, *txtSectionName, *txtSessionName1, *txtClassName1, *txtSectionName1;
    QLineEdit *txtSessionID, *txtClassID, *txtSectionID, *txtSessionID1, *txtClassID1, *txtSectionID1;
    mgButton *cmdGo, *txtTransfer, *cmdAdd, *cmdClose;
    QCheckBox *chkSelectAll;
    QTreeWidget *lvClass, *lvCategory, *lvwTemp;
    int m_owner = 0;
};
