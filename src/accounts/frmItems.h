#pragma once
// The item master "Item Entry": the priced items that material vouchers issue. Lists every item,
// adds one, changes the name and rate of an item double-clicked in the list, deletes the item of
// the current row with the Delete key.
//
// The window keeps its mode (adding, or updating the loaded item) and the loaded item's key as
// values of its own; cmdSave's caption ("&Save" / "&Update") is shown from the mode.
#include "EntrySteps.h"
#include "FormKit.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class ZereZive;

class frmItems : public QWidget {
    Q_OBJECT
public:
    explicit frmItems(QWidget *parent = nullptr);

    // Adding (a new item) or Editing (the loaded item).
    EntryMode mode() const { return m_steps.mode(); }
    qint64 loadedItem() const { return m_loadedId; }

    // The handlers, as the controls call them.
    void cmdSave_Click();
    void lv1_DblClick();
    void lv1_DeleteKey();
    void FillItemList();

    QLabel *Label17 = nullptr;
    QLabel *Label4 = nullptr;
    QLineEdit *txtItemName = nullptr;
    QLineEdit *txtSalePrice = nullptr;
    QGroupBox *fraItemID = nullptr;
    QLineEdit *txtItemID = nullptr;
    CommandButton *cmdSave = nullptr;
    CommandButton *cmdClose = nullptr;
    QGroupBox *fraList = nullptr;
    ZereZive *lv1 = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void SetUpItemGrid();
    void ClearTextBoxes();
    void ResetTextBoxColours();
    // The key in column 0 of the current row (the first row when none is current); 0 for an empty list.
    qint64 currentRowItem() const;

    EntrySteps m_steps;
    qint64 m_loadedId = 0;
};
