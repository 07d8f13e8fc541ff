#pragma once
// What the fee set-up entry windows (fee heads and routes, their plans, the concessions) share:
// the column of four commands and the mode of the entry, kept as a value and shown in their
// captions. Browsing: cmdAdd "&Add", cmdClose "&Close". Adding: cmdAdd "&Save", cmdClose "&Cancel".
// Editing a stored row: cmdAdd "&Add" (disabled by the window), cmdClose "&Cancel".
#include "EntrySteps.h"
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
    static const QString kClose;

    explicit FeeEntryWindow(QWidget *parent);
    // Makes the four commands one under the other (480 twips high, 600 apart) and wires them.
    void makeCommands(int left, int top, int width);
    QString caption() const { return windowTitle(); }
    // The mode, shown at once in the captions of cmdAdd and cmdClose; the window sets the other
    // enabled flags that go with it.
    void setMode(EntryMode mode) { m_entry.setMode(mode); }
    bool adding() const { return m_entry.adding(); }
    // While a new entry is being typed a stored row cannot be loaded: says so and returns true.
    bool refusedWhileAdding() const;
    // Shows an id kept by the window in its box: empty for 0.
    static void showId(QLineEdit *box, qint64 id);

    virtual void AddEntry() = 0;
    virtual void SaveEntry() = 0;
    // The entry is given up (after the clerk said yes to the Cancel question).
    virtual void CancelEntry() = 0;

private:
    EntrySteps m_entry;
};
