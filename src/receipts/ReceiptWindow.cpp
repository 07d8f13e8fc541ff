/*
 * Carries what the receipt windows share: building the common boxes, the mode of the window,
 * taking a student, saving and cancelling. The boxes must be built before loadWindow, which clears
 * and colours them. An entry then runs from openEntry through the student lookup, which ends in
 * putStudent, to storeReceipt and back to idle. m_mode decides what the Add button does, m_student
 * is the student the receipt is saved for, and m_lastSave keeps the outcome of the last save for
 * the messages and numbers shown after it.
 */
#include "ReceiptWindow.h"
#include "BusyControls.h"
#include "EntrySteps.h"
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "MiscReceipt.h"
#include "Rights.h"
#include "Workspace.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace Receipts;

const QString ReceiptWindow::kAdd = QStringLiteral("&Add");
const QString ReceiptWindow::kSave = QStringLiteral("&Save");
const QString ReceiptWindow::kUpdate = QStringLiteral("&Update");

ReceiptWindow::ReceiptWindow(QWidget *parent) : QWidget(parent) {}

// Goes by the mode and not by the caption: Idle begins an entry, every other mode stores the one
// that is open.
void ReceiptWindow::cmdAdd_Click()
{
    if (m_mode == Mode::Idle)
        AddEntry();
    else
        SaveEntry();
}

// Changes of mode go through here so that the button's caption follows; setting m_mode alone would
// leave the old caption on it.
void ReceiptWindow::setMode(Mode m)
{
    m_mode = m;
    showMode();
}

void ReceiptWindow::showMode()
{
    cmdAdd->setCaption(m_mode == Mode::Idle ? kAdd : m_mode == Mode::Adding ? kSave : kUpdate);
}

// --- Building ------------------------------------------------------------------------------------

void ReceiptWindow::makeDatePicker(QWidget *parent, int left, int top)
{
    dtpDate = Form::datePicker(parent, QStringLiteral("dtpDate"), left, top, 1560, 330, QStringLiteral("Click to Choose Start Date"));
}

// Only the width of the two right-hand boxes, Father's Name and Category, differs between callers.
// The admission number is the one box here meant for typing; the display boxes are filled from the
// student taken.
void ReceiptWindow::makeStudentBlock(QWidget *f, int rightWidth)
{
    Form::label(f, QString(), QStringLiteral("Admission No."), 240, 750, 1300, 300);
    txtRegnNo = Form::box(f, QStringLiteral("txtRegnNo"), 1560, 720, 1800, 330);
    Form::hint(f, QStringLiteral("[F4] - Search"), 3480, 750, 1500, 300);

    Form::label(f, QString(), QStringLiteral("Name"), 240, 1170, 1300, 300);
    txtStudent1 = Form::displayBox(f, QStringLiteral("txtStudent1"), 1560, 1140, 3240, 330);
    Form::label(f, QString(), QStringLiteral("Father's Name"), 5040, 1170, 1400, 300);
    txtStudent2 = Form::displayBox(f, QStringLiteral("txtStudent2"), 6480, 1140, rightWidth, 330);
    Form::label(f, QString(), QStringLiteral("Class"), 240, 1590, 1300, 300);
    txtStudent3 = Form::displayBox(f, QStringLiteral("txtStudent3"), 1560, 1560, 1800, 330);
    Form::label(f, QString(), QStringLiteral("Roll No."), 3480, 1590, 800, 300);
    txtRollNo = Form::displayBox(f, QStringLiteral("txtRollNo"), 4320, 1560, 480, 330);
    Form::label(f, QString(), QStringLiteral("Category"), 5040, 1590, 1400, 300);
    txtStudent4 = Form::displayBox(f, QStringLiteral("txtStudent4"), 6480, 1560, rightWidth, 330);
}

void ReceiptWindow::makePhoto(QWidget *parent, int left)
{
    fraPhoto = Form::frame(parent, QStringLiteral("fraPhoto"), QString(), left, 180, 1680, 1740);
    imgPhoto = new QLabel(fraPhoto);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(60, 60, 1560, 1620));
    imgPhoto->setScaledContents(true);
}

// Places the amount boxes one below the other, `step` apart. A left-out old balance takes no room:
// with top 300 and step 420, Total Fees stands at 720 with the old balance and at 300 without it.
// In that case txtOldBalance is not set here, and the caller must provide it, since readWindow
// reads it without a null check.
void ReceiptWindow::makeAmountColumn(QWidget *f, bool withOldBalance, const AmountColumn &at)
{
    // Each row holds the address of the member, so the loop can store the new box in it. The order
    // of the rows is the order on screen.
    const struct {
        QLineEdit **box;
        const char *name;
        const char *label;
    } amounts[] = {{&txtOldBalance, "txtOldBalance", "Old Balance"},
                   {&txtTotalFees, "txtTotalFees", "Total Fees"},
                   {&txtLateFees, "txtLateFees", "Late Fees"},
                   {&txtConcessionRate, "txtConcessionRate", "Concession [%]"},
                   {&txtConcessionAmt, "txtConcessionAmt", "Concession Amt"},
                   {&txtNetFees, "txtNetFees", "Net Fees"},
                   {&txtReceiptAmt, "txtReceiptAmt", "Receipt Amt"},
                   {&txtBalAmt, "txtBalAmt", "Balance Amt"}};
    int y = at.top;
    for (const auto &a : amounts) {
        if (a.box == &txtOldBalance && !withOldBalance)
            continue;
        Form::label(f, QString(), QString::fromLatin1(a.label), at.labelLeft, y + 30, at.labelWidth, 300);
        *a.box = Form::box(f, QString::fromLatin1(a.name), at.boxLeft, y, at.boxWidth, 330);
        (*a.box)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Form::fitFigures(*a.box);
        y += at.step;
    }
    // The total is worked out and not typed, so the box refuses typing and Tab passes it by.
    txtTotalFees->setReadOnly(true);
    txtTotalFees->setFocusPolicy(Qt::NoFocus);
}

void ReceiptWindow::makePaymentRow(QWidget *f, const PaymentRow &at)
{
    Form::label(f, QString(), QStringLiteral("Payment Mode"), 240, at.top + 30, 1300, 300);
    cboPaymentMode = new QComboBox(f);
    cboPaymentMode->setObjectName(QStringLiteral("cboPaymentMode"));
    cboPaymentMode->setGeometry(twRect(1560, at.top, 1560, 330));
    // Cash must stay first, because openEntry selects index 0 for a new receipt. The text itself
    // goes into the entry through readWindow, so changing the wording changes what the save is
    // given.
    cboPaymentMode->addItems({QStringLiteral("Cash"), QStringLiteral("Cheque / DD")});
    Form::label(f, QString(), QStringLiteral("Bank Name"), 3300, at.top + 30, 1000, 300);
    txtBankName = Form::box(f, QStringLiteral("txtBankName"), 4320, at.top, at.bankWidth, 330);
    Form::label(f, QString(), QStringLiteral("Cheque / DD No."), at.chequeNoLabelLeft, at.top + 30, at.chequeNoLabelWidth, 300);
    txtChequeNo = Form::box(f, QStringLiteral("txtChequeNo"), at.chequeNoLeft, at.top, at.chequeNoWidth, 330);
    Form::label(f, QString(), QStringLiteral("Cheque Date"), at.chequeDateLabelLeft, at.top + 30, at.chequeDateLabelWidth, 300);
    txtChequeDate = Form::box(f, QStringLiteral("txtChequeDate"), at.chequeDateLeft, at.top, at.chequeDateWidth, 330);
    Form::label(f, QString(), QStringLiteral("Remarks"), 240, at.remarksTop + 30, 1300, 300);
    txtReason = Form::box(f, QStringLiteral("txtReason"), 1560, at.remarksTop, at.remarksWidth, 330);
    Form::hint(f, QStringLiteral("{e.g. Reason for ceoncession)"), at.remarksHintLeft, at.remarksTop + 30, 3000, 300);
}

// These boxes carry ids and names that the user does not see. They are still children of the
// window, so clearBoxes empties them with the rest.
QWidget *ReceiptWindow::makeHiddenFrame()
{
    auto *hidden = Form::frame(this, QStringLiteral("fraHidden"), QString(), 0, 0, 600, 300);
    for (auto [box, name] : {std::pair{&txtVoucherID, "txtVoucherID"}, std::pair{&txtStudentID, "txtStudentID"},
                             std::pair{&txtFirstName, "txtFirstName"}, std::pair{&txtLastName, "txtLastName"},
                             std::pair{&txtClassID, "txtClassID"}, std::pair{&txtClassName, "txtClassName"},
                             std::pair{&txtCategoryID, "txtCategoryID"}, std::pair{&txtCategoryName, "txtCategoryName"},
                             std::pair{&txtRouteID, "txtRouteID"}, std::pair{&txtRouteName, "txtRouteName"}})
        *box = Form::hiddenBox(hidden, QString::fromLatin1(name));
    hidden->hide();
    return hidden;
}

// Links each widget to the one after it: A, B, C gives A to B and B to C. A list of fewer than two
// widgets changes nothing.
void ReceiptWindow::chainTabOrder(const QList<QWidget *> &order)
{
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Run once the window's widgets exist. A student picked in the search is sent to the window
// registered here for `code`.
void ReceiptWindow::loadWindow(DialogCallerCode code)
{
    // Hidden and not disabled, since a later setEnabled would bring a disabled button back. The
    // focus step at the end tests for this.
    if (currentUserRefused(RightsEntry::Fees, RightsAction::Add))
        cmdAdd->hide();
    App::CallerType = code;
    StudentPick::setTarget(code, this);
    ClearWindow();
    // The buttons read as the window's mode says from the first moment (Add, Close).
    showMode();
    EnsureCompanyDatabase();
    fraFeesInformation->setEnabled(false);
    colourInputs();
    // The window opens on Add: Return begins a receipt.
    if (!cmdAdd->isHidden())
        cmdAdd->setFocus();
}

// --- Behaviour -----------------------------------------------------------------------------------

void ReceiptWindow::clearBoxes()
{
    // The search goes through all levels, so boxes inside frames, hidden ones too, are emptied.
    for (QLineEdit *b : findChildren<QLineEdit *>()) {
        if (qobject_cast<QDateEdit *>(b->parentWidget()) || qobject_cast<QComboBox *>(b->parentWidget()))
            continue;   // the editors inside the date picker and the combo boxes
        b->clear();
    }
    // The student goes with the boxes. If m_student stayed, typing its number again would satisfy
    // studentReady although the other boxes are empty.
    m_student.reset();
}

// Also serves to remove the focus colour, as it repaints every input.
void ReceiptWindow::colourInputs()
{
    const QColor input = App::inputBackColour();
    for (QWidget *w : findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) && !qobject_cast<QDateEdit *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget())) ||
            qobject_cast<QComboBox *>(w))
            Form::setBack(w, input);
    // Must follow the loop, which has just given these boxes the input colour as well.
    for (QLineEdit *b : {txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo, txtOldBalance, txtTotalFees})
        Form::setBack(b, Form::displayGrey());
}

// Repaints all inputs before marking `w`, so the box left before loses its focus colour.
// Everything in `selecting` must be a QLineEdit because of the static cast; widgets in `combos`
// are only coloured. A widget in neither list changes nothing.
void ReceiptWindow::markFocus(QWidget *w, const QEvent *focusIn, std::initializer_list<QWidget *> selecting, std::initializer_list<QWidget *> combos)
{
    for (QWidget *s : selecting)
        if (w == s) {
            colourInputs();
            Form::setBack(w, App::focusBackColour());
            Form::selectAllOnFocus(static_cast<QLineEdit *>(w), focusIn);
        }
    for (QWidget *c : combos)
        if (w == c) {
            colourInputs();
            Form::setBack(w, App::focusBackColour());
        }
}

// Returns true when the key was dealt with here, and only then sets `eaten`, which tells whether
// the key stops here. On false `eaten` is untouched and the caller goes on with its own keys.
bool ReceiptWindow::commonKey(QObject *o, QKeyEvent *ke, bool &eaten)
{
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (o == txtRegnNo && entryState()) {
        if (enter) {
            // After a successful lookup Enter is not eaten and goes on as in any other box.
            eaten = !LookupStudent();   // a student not taken keeps the focus here
            return true;
        }
        if (ke->key() == Qt::Key_F4) {
            OpenStudentSearch();
            eaten = true;
            return true;
        }
    }
    // The date picker takes Enter itself: Enter moves on from it as from any box.
    if (enter && (o == dtpDate || o->parent() == dtpDate)) {
        focusNextChild();
        eaten = true;
        return true;
    }
    return false;
}

// Net fees of 500 with 300 received leave 200; with 600 received the balance is -100, as nothing
// holds it at 0.
void ReceiptWindow::showBalance()
{
    txtBalAmt->setText(plain(readNumber(txtNetFees->text()) - readNumber(txtReceiptAmt->text())));
}

void ReceiptWindow::openEntry(Database &db)
{
    dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // Read before the mode changes, so an error from the database leaves the window in the mode it
    // had.
    dtpDate->setDate(defaultReceiptDate(db));
    dtpDate->setFocus();
    setMode(Mode::Adding);
    cboPaymentMode->setCurrentIndex(0);
    colourInputs();
}

// Gives the student whose number is in the box, or nothing after telling the user why: no such
// number, or a discontinued student. It does not touch m_student; taking the student is left to
// the caller.
std::optional<Student> ReceiptWindow::studentOfRegnNo()
{
    const auto s = StudentSummary::byRegnNo(App::CompanyDatabase(), txtRegnNo->text());
    if (s && !s->discontinued())
        return s;
    // Refused: the window keeps the student it has, and the box says so again.
    Msg::box(s ? QStringLiteral("Student has been discontinued and fees can not be entered")
               : QStringLiteral("No Student Found for this Registration No."));
    if (m_student)
        txtRegnNo->setText(m_student->regnNo);
    txtRegnNo->setFocus();
    // With the text selected, the next typing replaces the refused number.
    txtRegnNo->selectAll();
    return std::nullopt;
}

// Passes only when the box holds exactly the number of the student taken. With student 105 taken
// and 106 typed over it, the save is refused and the box shows 105 again, so a second Save would
// be for 105.
bool ReceiptWindow::studentReady()
{
    if (m_student && txtRegnNo->text() == m_student->regnNo)
        return true;
    // A number typed over the student's own and not looked up is never saved under that student.
    Msg::box(QStringLiteral("Please select a student"), caption(), Msg::Icon::Information);
    if (m_student)
        txtRegnNo->setText(m_student->regnNo);
    txtRegnNo->setFocus();
    return false;
}

// A pick that arrives while no entry is open, or whose student is no longer found, is dropped
// without a message.
std::optional<Student> ReceiptWindow::pickedStudent(const PickedStudent &p)
{
    if (!entryState())
        return std::nullopt;
    auto s = StudentSummary::byId(App::CompanyDatabase(), p.studentId);
    if (!s)
        return std::nullopt;
    // putStudent does not write this box, and studentReady compares it with the student taken, so
    // it has to be set here.
    txtRegnNo->setText(s->regnNo);
    return s;
}

// Sets m_student and the boxes together, because both are read later: the save takes the student
// from m_student, while the slip takes names and class from the boxes.
void ReceiptWindow::putStudent(const Student &s)
{
    m_student = s;
    txtStudentID->setText(QString::number(s.studentId));
    txtFirstName->setText(s.firstName);
    txtStudent2->setText(s.fatherName);
    txtStudent3->setText(s.className);
    txtStudent4->setText(s.categoryName);
    txtClassID->setText(QString::number(s.classId));
    txtClassName->setText(s.className);
    txtCategoryID->setText(QString::number(s.categoryId));
    txtCategoryName->setText(s.categoryName);
    txtRouteID->setText(QString::number(s.routeId));
    txtRouteName->setText(s.routeName);
}

// Copies the boxes as text, without parsing or checking them. Without a student the entry gets an
// empty Student, so studentReady belongs before the save.
template <class Entry>
void ReceiptWindow::readWindow(Entry &e) const
{
    e.student = m_student.value_or(Student());
    e.oldBalance = txtOldBalance->text();
    e.lateFees = txtLateFees->text();
    e.concessionRate = txtConcessionRate->text();
    e.concessionAmt = txtConcessionAmt->text();
    e.receiptAmt = txtReceiptAmt->text();
    e.netFees = txtNetFees->text();
    e.reason = txtReason->text();
    e.payment.mode = cboPaymentMode->currentText();
    e.payment.bankName = txtBankName->text();
    e.payment.chequeNo = txtChequeNo->text();
    e.payment.chequeDate = txtChequeDate->text();
}

// The template's body is in this source file only, so each entry type used from another one needs
// its line here, or the program does not link.
template void ReceiptWindow::readWindow(ReceiptEntry &e) const;
template void ReceiptWindow::readWindow(MiscEntry &e) const;

// Tells the user about a save that was refused or failed and returns true; after a stored receipt
// it says nothing and returns false.
bool ReceiptWindow::toldNotStored(const QString &notDone)
{
    if (m_lastSave.status == SaveResult::Refused) {
        // Leads from the field a refusal names to the object name of its control. Renaming a
        // control means changing it here too, or the focus no longer finds it.
        static const QHash<QString, QString> controls{
            {QStringLiteral("RegnNo"), QStringLiteral("txtRegnNo")},           {QStringLiteral("FeesName"), QStringLiteral("cboFeesName")},
            {QStringLiteral("Months"), QStringLiteral("lv2")},                 {QStringLiteral("Lines"), QStringLiteral("lv1")},
            {QStringLiteral("ShowFees"), QStringLiteral("cmdOK")},             {QStringLiteral("OldBalance"), QStringLiteral("txtOldBalance")},
            {QStringLiteral("LateFees"), QStringLiteral("txtLateFees")},       {QStringLiteral("ConcessionRate"), QStringLiteral("txtConcessionRate")},
            {QStringLiteral("ConcessionAmt"), QStringLiteral("txtConcessionAmt")}, {QStringLiteral("NetFees"), QStringLiteral("txtNetFees")},
            {QStringLiteral("ReceiptAmt"), QStringLiteral("txtReceiptAmt")},   {QStringLiteral("ReceiptNo"), QStringLiteral("txtReceiptNo")}};
        // The box named has the focus before the message shows, and again once the message is gone.
        QWidget *named = findChild<QWidget *>(controls.value(m_lastSave.refusal.field));
        if (named)
            named->setFocus();
        Msg::box(m_lastSave.refusal.message, caption(), Msg::Icon::Information);
        if (named)
            named->setFocus();
        return true;
    }
    if (m_lastSave.status == SaveResult::Failed) {
        Msg::box(standardErrorText(m_lastSave.errorNumber, m_lastSave.errorText, ErrorForm::Short) + QStringLiteral("\r\r") + notDone);
        return true;
    }
    return false;
}

// Runs `save`, then tells the outcome, offers the slip and returns the window to idle. When
// nothing was stored it stops after the message, with mode and boxes as they were, so the user can
// correct the entry and save again.
void ReceiptWindow::storeReceipt(const std::function<SaveResult()> &save, bool showReceiptNo)
{
    {
        // No second Save while this one is under way.
        BusyControls busy(this, {cmdAdd});
        m_lastSave = save();
        if (m_lastSave.status == SaveResult::Saved)
            busy.stored();
        else
            busy.notStored();
    }
    if (toldNotStored(QStringLiteral("The receipt has not been saved.")))
        return;
    // Stored: from here on the window goes back to idle whatever happens.
    setMode(Mode::Idle);
    // The mode is already Idle, so a press now would begin a new entry before this receipt's slip
    // is done.
    cmdAdd->setEnabled(false);
    txtVoucherID->setText(QString::number(m_lastSave.voucherId));
    // Written before the print question, because the slip reads its heading from the window's
    // boxes.
    if (showReceiptNo)
        txtReceiptNo->setText(QString::number(m_lastSave.receiptNo));
    // An error in here, such as one from printing, is reported and goes no further: the receipt is
    // stored, and BackToIdle must still run.
    trapped(ErrorForm::Short, [&] {
        Msg::box(QStringLiteral("New Fees has been Added."), caption(), Msg::Icon::Information);
        if (Msg::box(QStringLiteral("Do you want to Print Slip"), QStringLiteral("Slip Printing"), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            PrintSlip();
    });
    // Only after the slip, which needs the boxes to hold this receipt.
    BackToIdle();
    // Return starts the next receipt (once the slip's viewer is closed, when one was shown).
    Workspace::focusNextStep(cmdAdd);
}

// One button with two jobs: it closes the window, or, during an entry, gives the entry up once the
// user agrees. Answering no leaves the entry as it is.
void ReceiptWindow::closeOrCancel(bool cancelling)
{
    if (!cancelling) {
        close();
        return;
    }
    if (!EntrySteps::askCancelTransaction())
        return;
    BackToIdle();
    Workspace::focusNextStep(cmdAdd);
}

// The check returns true when the number may stand. `ownVoucherId` is called at every check, so it
// gives the receipt shown at that moment and not the one at set-up.
void ReceiptWindow::checkReceiptNoOnLeaving(std::function<qint64()> ownVoucherId)
{
    Form::checkOnLeaving(
        txtReceiptNo,
        [this, own = std::move(ownVoucherId)] {
            const QString typed = txtReceiptNo->text();
            // An empty number, or one the user cannot change, is not checked.
            if (typed.trimmed().isEmpty() || txtReceiptNo->isReadOnly())
                return true;
            std::optional<Refusal> bad;
            // When the check itself fails on an error, the user is told and may still leave the
            // box.
            if (!trapped(ErrorForm::Short, [&] { bad = receiptNoRefusal(App::CompanyDatabase(), typed, own()); }))
                return true;
            if (!bad)
                return true;
            Msg::box(bad->message, caption(), Msg::Icon::Information);
            return false;
        },
        {cmdAdd, cmdClose});
}
