#pragma once
// The payment and receipt voucher window: one voucher of either kind for many students, one line
// per student. The header ("PAYMENT" or "RECEIPT") names the kind; the main window's two menu
// items set it and call voucherKindChosen().
//
// The window keeps its mode (a new entry, or a saved voucher shown) and the voucher's lines as
// values of its own; the list and the boxes show them. Amounts are whole paise.
#include "CombinedVoucher.h"
#include "Workspace.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmCombinedPayment : public QWidget, public EntryWindow {
    Q_OBJECT
public:
    explicit frmCombinedPayment(QWidget *parent = nullptr);

    enum class Mode { New, Shown };
    Mode mode() const { return m_mode; }
    const QVector<CombinedVoucher::StudentLine> &lines() const { return m_lines; }
    bool hasEntryInProgress() const override;

    // Operations of the window (the buttons and keys run them).
    void LookUpStudent();          // Enter in the admission number box
    void AddStudentLine();         // cmdAddItemDr
    void TakeBackLine();           // double-click on a line
    void DeleteLine();             // Delete in the list
    void Save();                   // cmdSave, F2 on cmdSave
    void DeleteVoucher();          // cmdDelete
    void Browse(CombinedVoucher::Step step);
    void CloseOrCancel();          // cmdClose, Esc
    void LastNarration();          // F4 in the narration

public slots:
    // The main window chose a kind ("&Payment" / "&Receipt") for this window: what is shown stays,
    // and it is saved as a new voucher of the chosen kind.
    void voucherKindChosen();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    std::optional<CombinedVoucher::Kind> kind() const;
    void applyMode();
    void showVoucher(const CombinedVoucher::Voucher &v);
    void showLines();
    void clearStudentLine();
    void clearVoucherBoxes();
    void resetToNewEntry();
    void setBrowseEnabled(bool on);
    void notRequiredLook();
    bool askCancel();

    QLabel *lblHeader;
    QDateEdit *dtpDate;
    QLineEdit *txtVchNo, *txtRegnNo, *txtAmount, *txtShortNarration, *txtStudent1, *txtStudent2, *txtStudent3, *txtStudent4,
        *txtLongNarration, *txtTotalDrAmount;
    QPushButton *cmdAddItemDr, *cmdSave, *cmdDelete, *cmdClose, *cmdFirst, *cmdPrev, *cmdNext, *cmdLast;
    QTreeWidget *LVDr;

    Mode m_mode = Mode::New;
    CombinedVoucher::Voucher m_shown;                 // the saved voucher shown (Mode::Shown)
    QVector<CombinedVoucher::StudentLine> m_lines;    // the lines of the voucher on screen
    CombinedVoucher::StudentLine m_student;           // the student looked up for the next line
    bool m_enterPressed = false;                      // Enter was pressed in this entry
    bool m_changed = false;                           // lines or texts changed since load, show or save
};
