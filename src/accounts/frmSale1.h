#pragma once
// The material issue window "MATERIAL ISSUE": items issued to one student on one voucher, on cash
// or credit terms, with a narration and a total; numbering, browsing, saving again, deleting and
// the bill.
//
// The window keeps its mode (idle, adding a new voucher, editing a shown voucher), the shown
// voucher's key, the looked-up student and the item lines (prices as given, amounts in paise, as
// item data of the list) as values of its own; captions, enabled flags and the texts of the boxes
// are shown from them. Saving writes from those values, never from a caption or a box. It is
// opened on a stored voucher by a request naming it.
#include "EntrySteps.h"
#include "FormKit.h"
#include "MaterialVoucher.h"
#include "WindowRegistry.h"
#include "Workspace.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

class frmSale1 : public QWidget, public EntryWindow, public RecordWindow {
    Q_OBJECT
public:
    explicit frmSale1(QWidget *parent = nullptr);

    // Idle, Adding (a new voucher) or Editing (a stored voucher shown).
    EntryMode mode() const { return m_steps.mode(); }
    qint64 shownVoucher() const { return m_voucherId; }
    const std::optional<Accounts::StudentCopy> &student() const { return m_student; }
    // The voucher as the window holds it now (what Save stores and the bill prints).
    Accounts::MaterialVoucher currentVoucher() const;
    bool hasEntryInProgress() const override { return m_steps.inProgress(); }
    // A material voucher (its VoucherID): shown, and the window closes after it is saved again.
    void openRecord(const RecordRequest &request) override;

    // The handlers, as the controls call them.
    void cmdNew_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdClose_Click();
    void cmdAddItem_Click();
    void lv1_DblClick();
    void lv1_DeleteKey();
    void Browse(Accounts::Browse step);
    // Shows a stored voucher (the browse buttons, and the load when opened for a record).
    void ShowMaterialVoucher(qint64 voucherId);
    // Enter in the admission-number box: true when a student was taken.
    bool LookupStudent();
    // Fills the bill of what the window shows into the print table and shows it. False when there
    // is nothing to print.
    bool PrintMaterialBill();

    QLabel *lblHeader = nullptr;
    CommandButton *cmdNew = nullptr;
    CommandButton *cmdPrint = nullptr;
    CommandButton *cmdDelete = nullptr;
    CommandButton *cmdClose = nullptr;
    CommandButton *cmdFirst = nullptr;
    CommandButton *cmdPrev = nullptr;
    CommandButton *cmdNext = nullptr;
    CommandButton *cmdLast = nullptr;
    QGroupBox *fraParty = nullptr;
    QGroupBox *fraItem = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLabel *lblDay = nullptr;
    QLineEdit *txtVchNo = nullptr;
    QComboBox *cboTerms = nullptr;
    QLineEdit *txtRegnNo = nullptr;
    QLineEdit *txtStudent1 = nullptr;
    QLineEdit *txtStudent2 = nullptr;
    QLineEdit *txtStudent3 = nullptr;
    QLineEdit *txtStudent4 = nullptr;
    QComboBox *cboItemName = nullptr;
    QLineEdit *txtQty = nullptr;
    QLineEdit *txtPrice = nullptr;
    QLineEdit *txtSubTotal = nullptr;
    CommandButton *cmdAddItem = nullptr;
    QTreeWidget *lv1 = nullptr;
    QLabel *lblQty = nullptr;
    QLineEdit *txtLongNarration = nullptr;
    QLineEdit *txtTotalAmount = nullptr;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void showMode(EntryMode m);
    // Enter or Tab on a chosen item: its price from the item master.
    void itemChosen();
    void applyRights();
    void FillItemCombo();
    void ProposeMaterialVchNo();
    // A typed number that cannot be stored is told, and the number box gets the focus back.
    bool VchNoRefused();
    void ComputeSubTotal();
    void SubTotalTyped();
    void RecalcItemTotals();
    void ClearItemEntry();
    void ClearForm();
    void ResetInputColours();
    void putStudent(const std::optional<Accounts::StudentCopy> &s);
    void addLine(const Accounts::MaterialLine &l);
    Accounts::MaterialLine lineOf(const QTreeWidgetItem *item) const;
    void SaveMaterialVoucher();
    void EntryShortcutKeys(QWidget *source, int key);
    void showDay();
    bool askCancel();
    // The number typed in Vch No as the clerk leaves the box: false after saying why it is refused.
    bool vchNoTakenOnLeaving();

    EntrySteps m_steps;
    qint64 m_voucherId = 0;
    std::optional<Accounts::StudentCopy> m_student;
    bool m_openedForRecord = false;   // opened to show a voucher: closes after its save
    bool m_itemMasterOpened = false;  // F3 opened the item master: the item list is read again on activation
};
