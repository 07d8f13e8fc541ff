#pragma once
// What the fee receipt window and the miscellaneous receipt window share: the header with the
// date, receipt number and student, the amount boxes, the payment details, the hidden frame of
// ids, and the way both take a student, colour their boxes, save and cancel.
//
// The window keeps its mode (idle, entering a new receipt, changing a stored one) and the student
// it took as values; captions follow the mode, and a save writes the student taken, never what a
// box happens to show.
#include "FormKit.h"
#include "EntrySteps.h"
#include "ReceiptLogic.h"
#include "StudentPick.h"

#include <QWidget>
#include <functional>
#include <initializer_list>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTreeWidget;

class ReceiptWindow : public QWidget {
public:
    explicit ReceiptWindow(QWidget *parent = nullptr);

    using Mode = EntryMode;   // editing: a stored receipt being changed
    Mode mode() const { return m_mode; }
    // The student the window took (by admission number, from the search or with a stored receipt).
    const std::optional<Receipts::Student> &student() const { return m_student; }

    // Idle: Add starts an entry; otherwise it saves.
    void cmdAdd_Click();
    // Enter in the admission-number box: true when the student was taken and the focus may move on.
    virtual bool LookupStudent() = 0;
    // The result of the last save (tests, the slip).
    const Receipts::SaveResult &lastSave() const { return m_lastSave; }

    QLabel *lblHeader = nullptr;
    QGroupBox *fraFeesInformation = nullptr;
    CommandButton *cmdAdd = nullptr;
    CommandButton *cmdClose = nullptr;
    QDateEdit *dtpDate = nullptr;
    QLineEdit *txtReceiptNo = nullptr;
    QLineEdit *txtRegnNo = nullptr;
    QLineEdit *txtStudent1 = nullptr;
    QLineEdit *txtStudent2 = nullptr;
    QLineEdit *txtStudent3 = nullptr;
    QLineEdit *txtStudent4 = nullptr;
    QLineEdit *txtRollNo = nullptr;
    QLineEdit *txtOldBalance = nullptr;
    QGroupBox *fraPhoto = nullptr;
    QLabel *imgPhoto = nullptr;
    QTreeWidget *lv1 = nullptr;
    QLineEdit *txtTotalFees = nullptr;
    QLineEdit *txtLateFees = nullptr;
    QLineEdit *txtConcessionRate = nullptr;
    QLineEdit *txtConcessionAmt = nullptr;
    QLineEdit *txtNetFees = nullptr;
    QLineEdit *txtReceiptAmt = nullptr;
    QLineEdit *txtBalAmt = nullptr;
    QComboBox *cboPaymentMode = nullptr;
    QLineEdit *txtBankName = nullptr;
    QLineEdit *txtChequeNo = nullptr;
    QLineEdit *txtChequeDate = nullptr;
    QLineEdit *txtReason = nullptr;
    // The hidden frame of ids.
    QLineEdit *txtStudentID = nullptr;
    QLineEdit *txtFirstName = nullptr;
    QLineEdit *txtLastName = nullptr;
    QLineEdit *txtClassID = nullptr;
    QLineEdit *txtClassName = nullptr;
    QLineEdit *txtCategoryID = nullptr;
    QLineEdit *txtCategoryName = nullptr;
    QLineEdit *txtRouteID = nullptr;
    QLineEdit *txtRouteName = nullptr;
    QLineEdit *txtVoucherID = nullptr;

protected:
    static const QString kAdd;
    static const QString kSave;
    static const QString kUpdate;

    QString caption() const { return windowTitle(); }
    bool entryState() const { return m_mode == Mode::Adding; }
    // Sets the mode and shows it (showMode).
    void setMode(Mode m);
    // The captions of the mode: cmdAdd "&Add", "&Save" or "&Update".
    virtual void showMode();

    // --- Building --------------------------------------------------------------------------------
    // The date picker at (left, top) of `parent`, in twips.
    void makeDatePicker(QWidget *parent, int left, int top);
    // Admission No. with its search hint, then name, father's name, class, roll number and
    // category; the father's name and category boxes are `rightWidth` twips wide.
    void makeStudentBlock(QWidget *parent, int rightWidth);
    // The photo frame at (left, 180).
    void makePhoto(QWidget *parent, int left);
    // The column of labelled amount boxes, right-aligned, one every `step` twips from `top`:
    // Old Balance (when `withOldBalance`), Total Fees (read-only, skipped by Tab), Late Fees,
    // Concession [%], Concession Amt, Net Fees, Receipt Amt, Balance Amt.
    struct AmountColumn {
        int labelLeft, labelWidth, boxLeft, boxWidth, top, step;
    };
    void makeAmountColumn(QWidget *parent, bool withOldBalance, const AmountColumn &at);
    // Payment mode, bank, cheque number and date in one row, the remarks with their hint below.
    struct PaymentRow {
        int top, bankWidth;
        int chequeNoLabelLeft, chequeNoLabelWidth, chequeNoLeft, chequeNoWidth;
        int chequeDateLabelLeft, chequeDateLabelWidth, chequeDateLeft, chequeDateWidth;
        int remarksTop, remarksWidth, remarksHintLeft;
    };
    void makePaymentRow(QWidget *parent, const PaymentRow &at);
    // The hidden frame with the student's ids and names and the voucher id; returns the frame
    // for any further hidden boxes.
    QWidget *makeHiddenFrame();
    void chainTabOrder(const QList<QWidget *> &order);
    // Loading: Add hidden from a position refused it, this window the target of the student
    // search, the window cleared, the receipt indexes in place, the frame disabled.
    void loadWindow(DialogCallerCode code);

    // --- Behaviour -------------------------------------------------------------------------------
    virtual void AddEntry() = 0;
    virtual void SaveEntry() = 0;
    virtual void BackToIdle() = 0;
    virtual void ClearWindow() = 0;
    virtual void OpenStudentSearch() = 0;
    // Prints the slip of the receipt the window shows (errors reach the caller).
    virtual void PrintSlip() = 0;

    // Every box back to empty (not the editors inside the date picker and the combo boxes).
    void clearBoxes();
    // The input colour on every box and combo box, the display grey on the student's boxes.
    void colourInputs();
    // A box or combo box took the focus: the colours again, the focus colour on it, and the text
    // of the boxes in `selecting` selected.
    void markFocus(QWidget *w, const QEvent *focusIn, std::initializer_list<QWidget *> selecting, std::initializer_list<QWidget *> combos);
    // The keys both windows take alike: Enter and F4 in the admission-number box while entering,
    // Enter on the date picker. True when the key was one of them, with the filter's answer in
    // `eaten`.
    bool commonKey(QObject *o, QKeyEvent *ke, bool &eaten);
    // BalAmt = NetFees - ReceiptAmt, as the boxes stand.
    void showBalance();
    // A new entry from `db`: the date of the latest receipt, the focus on it, cmdAdd "&Save", cash
    // and the colours.
    void openEntry(Database &db);

    // The student of the admission number typed, or nothing after telling why it is not taken;
    // then the box shows the number of the student taken before again (the typed text stays
    // when no student was taken).
    std::optional<Receipts::Student> studentOfRegnNo();
    // The picked student read again in full, with the admission number shown; nothing while no
    // entry is under way or when the student is gone.
    std::optional<Receipts::Student> pickedStudent(const PickedStudent &p);
    // Takes the student: kept as the window's student, its ids and names into the hidden frame and
    // the display boxes (not the name box).
    void putStudent(const Receipts::Student &s);
    // No student taken any more (the boxes are the caller's).
    void forgetStudent() { m_student.reset(); }
    // False after "Please select a student" when no student is taken or the admission number box
    // holds a number that has not been looked up (the student's own number is then shown again).
    bool studentReady();
    // The student taken and the amount, remarks and payment boxes as an entry holds them (made for
    // Receipts::ReceiptEntry and Receipts::MiscEntry).
    template <class Entry>
    void readWindow(Entry &e) const;

    // The last save refused (its message, the focus on its box) or failed (the standard error and
    // `notDone`): told, and true. False when it stored the receipt.
    bool toldNotStored(const QString &notDone);
    // Saves through `save` with cmdAdd held down, then tells the outcome: a refusal with the focus
    // on its box, a failure, or the stored receipt with the slip question and back to idle.
    void storeReceipt(const std::function<Receipts::SaveResult()> &save, bool showReceiptNo);
    // Close, or after confirmation cancel the entry under way.
    void closeOrCancel(bool cancelling);
    // The receipt number is checked as the clerk leaves its box, in the words of Save: no whole number
    // above 0, one after which no number could follow, or one another receipt than `ownVoucherId()`
    // has is refused and the focus goes back to the box. An empty or locked box is left to Save (the
    // box of a window that holds no receipt is disabled).
    void checkReceiptNoOnLeaving(std::function<qint64()> ownVoucherId);

    Receipts::SaveResult m_lastSave;

private:
    Mode m_mode = Mode::Idle;
    std::optional<Receipts::Student> m_student;

};
