#pragma once
// What the fee set-up entry windows (fee heads and routes, their plans, the concessions) share:
// the column of four commands and the states kept in their captions. Browsing: cmdAdd "&Add",
// cmdClose "&Close". Adding: cmdAdd "&Save", cmdClose "&Cancel". Editing a stored row: cmdAdd
// disabled, cmdClose "&Cancel".
#include "FormKit.h"
#include "Workspace.h"

#include <QWidget>

class QLineEdit;

class FeeEntryWindow : public QWidget, public EntryWindow {
    Q_OBJECT
public:
    bool hasEntryInProgress() const override;

    // The handlers, as the controls call them.
    void cmdAdd_Click();   // Add starts an entry, Save stores it
    virtual void cmdUpdate_Click() = 0;
    virtual void cmdDelete_Click() = 0;
    void cmdClose_Click(); // Close closes the window, Cancel asks and drops the entry

    CommandButton *cmdAdd = nullptr;
    CommandButton *cmdUpdate = nullptr;
    CommandButton *cmdDelete = nullptr;
    CommandButton *cmdClose = nullptr;

protected:
    static const QString kAdd;
    static const QString kSave;
    static const QString kClose;
    static const QString kCancel;

    explicit FeeEntryWindow(QWidget *parent);
    // Makes the four commands one under the other (480 twips high, 600 apart) and wires them.
    void makeCommands(int left, int top, int width);
    QString caption() const { return windowTitle(); }
    bool adding() const;
    // While a new entry is being typed a stored row cannot be loaded: says so and returns true.
    bool refusedWhileAdding() const;
    // Selects the whole text of a box that has just got the focus, once the click that gave it is done.
    static void selectAllOnFocus(QLineEdit *box);

    virtual void AddEntry() = 0;
    virtual void SaveEntry() = 0;
    // The entry is given up (after the clerk said yes to the Cancel question).
    virtual void CancelEntry() = 0;

};
