#pragma once
// Subjects and activities: a list page of every activity with its subject (and every subject
// without activities), and an entry page with one subject and its activity lines.
#include "FormKit.h"
#include "EntrySteps.h"
#include "Subjects.h"

#include <QWidget>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;

class frmActivity : public QWidget {
    Q_OBJECT
public:
    explicit frmActivity(QWidget *parent = nullptr);

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void cmdAddItem_Click();
    void cmdList_Click();
    void lv1_DblClick();
    void lv2_DblClick();
    void lv2_Delete();
    void FillSubjectList();
    void ShowSubject(qint64 id);

    QLabel *Label4 = nullptr;
    CommandButton *cmdAdd = nullptr, *cmdUpdate = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr, *cmdList = nullptr,
                  *cmdAddItem = nullptr;
    QFrame *fraList = nullptr;
    QComboBox *cboSearch = nullptr;
    QLineEdit *txtSearch = nullptr;
    QTreeWidget *lv1 = nullptr;
    QGroupBox *fraGrade = nullptr;
    QLineEdit *txtSubjectName = nullptr, *txtMaxMarks = nullptr, *txtActivityName = nullptr, *txtActivityMaxMarks = nullptr;
    QTreeWidget *lv2 = nullptr;
    QLineEdit *txtSubjectID = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    // The subject box left while adding: false (having said why) when the name is missing or taken.
    bool subjectNameTakenOnLeaving();
    QVector<Subjects::ActivityLine> lines() const;
    void ClearEntry();
    void ClearActivityBoxes();
    void ShowEntryPage();
    void ShowListPage();
    void toIdle();
    // Captions and enabled flags of the commands for the mode (editing: a stored subject shown).
    void showMode(EntryMode mode);
    bool beginEntry();
    bool saveEntry();
    void cancelEntry();
    // cmdAddItem adds a line, or changes the line being edited.
    void showItemCommand();
    QString caption() const { return windowTitle(); }
    int m_editLine = -1;        // the activity line being edited
    bool m_listNext = true;     // cmdList shows the list next (else the entry)
    qint64 m_subjectId = 0;     // the stored subject shown, 0 when none
    EntrySteps m_entry;
};
