#pragma once
// The student window "STUDENT ENTRY FORM": admits a student, shows, changes and removes one, and
// browses the register in the order of the student keys. The data area fraForm holds the header
// fields, the six lookup lists, the photo and the two pages "Basic Details" and "Official Info";
// the command column beside it holds Add/Save, Update, Delete, Close/Cancel and the browse buttons.
#include "FormKit.h"
#include "EntrySteps.h"
#include "StudentRegister.h"
#include "Workspace.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class frmStudent : public QWidget, public EntryWindow, public RecordWindow {
    Q_OBJECT
public:
    // Loads for a new entry.
    explicit frmStudent(QWidget *parent = nullptr);

    // The file chooser of the photo: returns the chosen file, or an empty text when cancelled.
    // `preset` is the path shown first. Tests replace it.
    static std::function<QString(QWidget *owner, const QString &preset)> &photoDialog();

    bool hasEntryInProgress() const override;
    // Shows the student it is opened on (OpenStudentForEdit).
    void openRecord(const RecordRequest &request) override;

    // Commands (the buttons' clicks).
    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void browse(Students::Browse b);
    void imgPhoto_Click();
    // Activation: refills the list whose window F3 opened.
    Q_INVOKABLE void Form_Activate();

    // The values of the controls as a register entry, and the other way round.
    Students::StudentEntry readControls() const;
    int lookupToRefill() const { return LookupToRefill; }

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildLayout();
    void ShowStudentRecord(qint64 studentId);
    void ClearStudentForm();
    void LockStudentForm();
    void UnlockStudentForm();
    void ShowBasicPage();
    void ShowOfficialPage();
    void ResetInputColours();
    void ShowStudentPhoto(const QString &path);
    void fillLookups();
    void fillLookup(int which);
    void showValues(const Students::StudentEntry &e);
    void toEmpty();
    // Captions and enabled flags of the commands for the mode (editing: a stored student shown).
    void showMode(EntryMode mode);
    bool beginEntry();
    bool saveEntry();
    void cancelEntry();
    void refuse(const Refusal &r);
    // The admission number box left while adding: false (having said so) when the number is in use.
    bool admissionNumberTakenOnLeaving();
    QString caption() const { return windowTitle(); }

    QLineEdit *box(const char *name, QWidget *parent, int left, int top, int width, int height = 315);
    QLabel *label(const QString &text, QWidget *parent, int left, int top, int width, int height = 285);

public:
    QFrame *fraForm = nullptr;
    QLabel *lblHeader = nullptr;
    QLabel *lblLastRegnNo = nullptr;
    QFrame *fraPhoto = nullptr;
    QLabel *imgPhoto = nullptr;
    QFrame *fraBasic = nullptr;
    QFrame *fraOfficial = nullptr;
    QHash<QString, QLineEdit *> boxes;       // every text box by object name
    QComboBox *cboClassName = nullptr, *cboSectionName = nullptr, *cboRouteName = nullptr, *cboCasteName = nullptr,
              *cboCategoryName = nullptr, *cboHouseName = nullptr, *cboStatus = nullptr, *cboSchoolStatus = nullptr;
    QRadioButton *optMale = nullptr, *optFemale = nullptr;
    QCheckBox *chkReportC = nullptr, *chkCC = nullptr, *chkTC = nullptr, *chkDOBCertificate = nullptr;
    CommandButton *cmdAdd = nullptr, *cmdUpdate = nullptr, *cmdDelete = nullptr, *cmdClose = nullptr;
    CommandButton *cmdFirst = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr, *cmdLast = nullptr;
    CommandButton *cmdBasicDetails = nullptr, *cmdOfficialInfo = nullptr, *cmdNext1 = nullptr;

private:
    int LookupToRefill = 0;
    EntrySteps m_entry;
    qint64 m_studentId = 0;   // the stored student shown, 0 when none
};
