#pragma once
// The positions window "USER POSITION ENTRY FORM": positions and their grid of rights, five
// actions for each of the seven entries. The only writer of Position and UserProfile.
#include "Rights.h"
#include "FormKit.h"
#include <QWidget>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QTreeWidget;

// The rights grid of one position: ticked means "Y".
struct PositionRights {
    bool flags[7][5] = {};   // [entry in Rights::entries() order][action in Rights::actions() order]
};

namespace Positions {
// Writes position `id` / `name` and its seven rights rows in one transaction. When `replace`
// is set, the position's old row and rights rows go first, inside the same transaction. Throws
// DbError; on failure nothing has changed.
void save(qint64 id, const QString &name, const PositionRights &rights, bool replace);
// Deletes the position and its rights rows in one transaction.
void remove(qint64 id, const QString &name);
// What the rights lookup means for each box of the position: ticked unless the stored flag is "N".
PositionRights load(const QString &name);
} // namespace Positions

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
    void checkName();
    PositionRights gridState() const;
    void setFramesEnabled(bool on);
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
    bool m_checkingName = false;
};
