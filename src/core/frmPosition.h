#pragma once
// The positions window "USER POSITION ENTRY FORM": positions and their grid of rights, five
// actions for each of the seven entries, written through the positions rules (Positions.h).
#include "EntrySteps.h"
#include "Positions.h"
#include "Rights.h"
#include "FormKit.h"
#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QTreeWidget;

class frmPosition : public QWidget {
    Q_OBJECT
public:
    explicit frmPosition(QWidget *parent = nullptr);

    QCheckBox *box(RightsEntry entry, RightsAction action) const;
    void addOrSave();      // cmdAdd
    void updatePosition(); // cmdUpdate
    void deletePosition(); // cmdDelete
    void closeOrCancel();  // cmdClose
    void openSelected();   // double-click, Enter or Space in lv1

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearForm();
    void fillList(const QString &search);
    void showPosition(qint64 id);
    bool nameExists(const QString &name);
    // The name box left while adding: false (having said why) when the name is missing or taken.
    bool nameTakenOnLeaving();
    PositionRights gridState() const;
    void setFramesEnabled(bool on);
    // Captions and enabled flags of the commands and frames for the mode.
    void showMode(EntryMode mode);
    bool beginEntry();
    bool saveEntry();
    void toBrowsing();

    QGroupBox *fraPositionInformation;
    QGroupBox *fraRights;
    QLineEdit *txtPositionName;
    QLineEdit *txtPositionID;
    QLineEdit *txtSearch;
    QTreeWidget *lv1;
    CommandButton *cmdAdd;
    CommandButton *cmdUpdate;
    CommandButton *cmdDelete;
    CommandButton *cmdClose;
    QCheckBox *m_boxes[7][5] = {};
    EntrySteps m_entry;
    qint64 m_positionId = 0;   // the position loaded, 0 when none
};
