#pragma once
// The five lookup-list windows (class, section, caste, category, house): one design, five members.
// A name box with Save/Update above the grid of entries; double-click picks an entry for renaming,
// the Delete key removes one that no student uses, the search box lists names by their beginning.
#include "FormKit.h"
#include "EntrySteps.h"
#include "Masters.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class ZereZive;

class frmLookupList : public QWidget {
    Q_OBJECT
public:
    frmLookupList(Masters::Kind kind, QWidget *parent = nullptr);
    static frmLookupList *make(Masters::Kind kind);
    Masters::Kind kind() const { return m_kind; }

    void cmdSave_Click();
    void lv1_DblClick();
    void lv1_KeyDown(int keyCode);
    void FillLookupGrid();
    void DeleteEntry(qint64 id);

    QLabel *lblHeader = nullptr;
    QLineEdit *txtName = nullptr;     // txtClassName etc.
    QLineEdit *txtID = nullptr;       // txtClassID etc., hidden
    QLineEdit *txtSearch = nullptr;
    CommandButton *cmdSave = nullptr;
    CommandButton *cmdClose = nullptr;
    ZereZive *lv1 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    // Closing gives the front back to the window this one was opened from.
    void closeEvent(QCloseEvent *e) override;

private:
    void SetUpLookupGrid();
    void ClearTextBoxes();
    void ResetInputColours();
    // Tells a refusal of the list's rules with the title it names.
    void Refuse(const Refusal &r);
    QString caption() const { return windowTitle(); }
    const Masters::Definition &def() const { return Masters::definition(m_kind); }
    Masters::Kind m_kind;
    // Save adds a new entry; after a double click on the list it renames the entry opened (m_id).
    EntryMode m_mode = EntryMode::Adding;
    qint64 m_id = 0;
    // The window that was in front when this one came (F3 in the student window: that window).
    QPointer<QWidget> m_returnTo;
};

class frmClass : public frmLookupList {
public:
    explicit frmClass(QWidget *p = nullptr) : frmLookupList(Masters::Kind::Class, p) {}
};
class frmSection : public frmLookupList {
public:
    explicit frmSection(QWidget *p = nullptr) : frmLookupList(Masters::Kind::Section, p) {}
};
class frmCaste : public frmLookupList {
public:
    explicit frmCaste(QWidget *p = nullptr) : frmLookupList(Masters::Kind::Caste, p) {}
};
class frmCategory : public frmLookupList {
public:
    explicit frmCategory(QWidget *p = nullptr) : frmLookupList(Masters::Kind::Category, p) {}
};
class frmHouse : public frmLookupList {
public:
    explicit frmHouse(QWidget *p = nullptr) : frmLookupList(Masters::Kind::House, p) {}
};
