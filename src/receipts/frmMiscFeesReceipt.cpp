/*
 * Runs the window that takes a miscellaneous fee receipt and shows a stored one for change,
 * deletion or printing. The mode and m_voucherId decide what a command acts on: in Editing the
 * stored id goes with the entry, and otherwise currentEntry sends 0. Fee lines live in the list's
 * item data, and RecalculateMiscTotals turns them and the typed boxes into totals, while the key
 * handlers redo just the part after the total. SaveEntry, cmdDelete_Click and openRecord all pass
 * through ClearMiscReceipt, which must run before another receipt is shown because lines are
 * appended to the list.
 */
#include "frmMiscFeesReceipt.h"
#include "ReceiptSlipPrint.h"
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Receipts;

namespace {
const QString kClose = QStringLiteral("&Close");
const QString kCancel = QStringLiteral("&Cancel");
} // namespace

frmMiscFeesReceipt::frmMiscFeesReceipt(QWidget *parent) : ReceiptWindow(parent)
{
    setObjectName(QStringLiteral("frmMiscFeesReceipt"));
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(11880), tw(7620));
    Workspace::onActivation(this, [this] { Workspace::RegMDIChild(this); });

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("MISC. FEES RECEIPT"), 120, 60, 6300, 600, Form::Heading::NarrowBlue);
    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), kAdd, 6600, 150, 1140, 450);
    cmdPrint = Form::button(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 7800, 150, 1140, 450);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), 9000, 150, 1140, 450);
    cmdClose = Form::closeButton(this, 10200, 150, 1500, 450);

    fraFeesInformation = Form::frame(this, QStringLiteral("fraFeesInformation"), QStringLiteral("Fees Information"), 120, 720, 11640, 6780);
    QWidget *f = fraFeesInformation;

    Form::label(f, QString(), QStringLiteral("Receipt No."), 240, 330, 1300, 300);
    txtReceiptNo = Form::box(f, QStringLiteral("txtReceiptNo"), 1560, 300, 1200, 330);
    txtReceiptNo->setAlignment(Qt::AlignCenter);
    Form::label(f, QString(), QStringLiteral("Date"), 3000, 330, 600, 300);
    makeDatePicker(f, 3600, 300);

    makeStudentBlock(f, 3000);
    Form::label(f, QString(), QStringLiteral("Old Balance"), 240, 2010, 1300, 300);
    txtOldBalance = Form::box(f, QStringLiteral("txtOldBalance"), 1560, 1980, 1200, 330);
    txtOldBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Click focus keeps the box out of the Tab chain, and it is absent from the order list below
    // too, but the clerk can still click into it and type another balance.
    txtOldBalance->setFocusPolicy(Qt::ClickFocus);

    makePhoto(f, 9840);

    Form::label(f, QString(), QStringLiteral("Fees Head Name"), 240, 2490, 1300, 300);
    cboFeesName = new QComboBox(f);
    cboFeesName->setObjectName(QStringLiteral("cboFeesName"));
    installDropDownOnFocus(cboFeesName);
    cboFeesName->setGeometry(twRect(1560, 2460, 3240, 330));
    Form::label(f, QString(), QStringLiteral("Amount"), 5040, 2490, 800, 300);
    txtAmount = Form::box(f, QStringLiteral("txtAmount"), 5880, 2460, 1200, 330);
    txtAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdAddItem = Form::button(f, QStringLiteral("cmdAddItem"), QStringLiteral("&Add Item"), 7200, 2430, 1200, 400);

    lv1 = Form::reportList(f, QStringLiteral("lv1"), {QStringLiteral("FeesID"), QStringLiteral("Fees Head Name"), QStringLiteral("Amount")},
                        {800, 4200, 1500}, 240, 2940, 7200, 2700);
    lv1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    makeAmountColumn(f, false, {.labelLeft = 7680, .labelWidth = 1560, .boxLeft = 9360, .boxWidth = 1500, .top = 2940, .step = 390});

    makePaymentRow(f, {.top = 5820,
                       .bankWidth = 2040,
                       .chequeNoLabelLeft = 6480,
                       .chequeNoLabelWidth = 1400,
                       .chequeNoLeft = 7920,
                       .chequeNoWidth = 1300,
                       .chequeDateLabelLeft = 9360,
                       .chequeDateLabelWidth = 1080,
                       .chequeDateLeft = 10440,
                       .chequeDateWidth = 1080,
                       .remarksTop = 6240,
                       .remarksWidth = 6000,
                       .remarksHintLeft = 7680});
    QWidget *hidden = makeHiddenFrame();
    txtFeesID = Form::hiddenBox(hidden, QStringLiteral("txtFeesID"));
    txtFeesConcessionID = Form::hiddenBox(hidden, QStringLiteral("txtFeesConcessionID"));

    // The pointers are copied into this list, so it has to stand after the make helpers and Form
    // calls that create the controls. A new control needs an entry here to take its place in the
    // Tab order.
    const QList<QWidget *> order{dtpDate,      txtReceiptNo,     txtRegnNo,        cboFeesName, txtAmount,     cmdAddItem,
                                 txtLateFees,  txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt,
                                 cboPaymentMode, txtBankName,    txtChequeNo,      txtChequeDate, txtReason,   cmdAdd,
                                 cmdPrint,     cmdDelete,        cmdClose,         lv1};
    chainTabOrder(order);

    StripeListView(lv1);
    installEnterAsTab(this);
    for (QLineEdit *b : {txtAmount, txtOldBalance, txtTotalFees, txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt,
                         txtBalAmt})
        installKeyFilter(b, KeyFilterKind::Amount);
    // Only widgets that exist at this moment are found, so controls added later in the constructor
    // would miss eventFilter. cmdAddItem is named by itself because it is none of the four input
    // types, yet its FocusIn is handled as well.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w) || qobject_cast<QTreeWidget *>(w) ||
            w == cmdAddItem)
            w->installEventFilter(this);
    // The check is given the id of the stored receipt being edited, or 0 for a new one, the same
    // choice as in currentEntry, so both must change together.
    checkReceiptNoOnLeaving([this] { return updateState() ? m_voucherId : 0; });

    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdAddItem, &CommandButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });
    // An old balance or late fees typed by hand count at once, so what is shown is what is stored.
    connect(txtOldBalance, &QLineEdit::textEdited, this, [this] { RecalculateMiscTotals(); });
    // textEdited fires for typing and not for setText, so filling the boxes from code does not
    // start these handlers. Late fees keep the concession amount as it stands, whereas an old
    // balance goes through the full recalculation, which works the concession amount out again
    // from the rate.
    connect(txtLateFees, &QLineEdit::textEdited, this, [this] { RunMiscNetChain(); });

    // Loading.
    trapped(ErrorForm::Short, [&] {
        loadWindow(SearchForMiscReceipt);
        // Nothing is on screen to print or delete yet; ShowMiscReceipt enables both buttons.
        cmdPrint->setEnabled(false);
        cmdDelete->setEnabled(false);
    });
}

// True while a stored receipt is being shown, which makes a save carry its voucher id. A new entry
// gives false here but still counts as in progress in hasEntryInProgress, which is true for every
// mode except Idle.
bool frmMiscFeesReceipt::updateState() const { return mode() == Mode::Editing; }
bool frmMiscFeesReceipt::hasEntryInProgress() const { return mode() != Mode::Idle; }

void frmMiscFeesReceipt::showMode()
{
    // The base goes first so that the caption set below is the one that stays.
    ReceiptWindow::showMode();
    // A stored receipt on screen is left with Cancel.
    cmdClose->setCaption(mode() == Mode::Editing ? kCancel : kClose);
}

// Sees the events of the inputs, the list and cmdAddItem before they do. Focus and key release
// events are passed on with false after the handler has run; a key press is stopped when commonKey
// says so, or when the list has used Delete or Enter.
bool frmMiscFeesReceipt::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (e->type() == QEvent::FocusIn) {
        markFocus(w, e,
                  {txtReceiptNo, txtRegnNo, txtAmount, txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt,
                   txtBankName, txtChequeNo, txtChequeDate, txtReason},
                  {cboPaymentMode, cboFeesName});
        if (w == cmdAddItem)
            ColourInputControls(this);
        return false;
    }
    if (e->type() == QEvent::FocusOut && o == txtReceiptAmt) {
        // The balance follows a typed receipt amount when the box is left, not at each key.
        // SaveEntry calls showBalance again because a save can start while the cursor is still in
        // this box.
        showBalance();
        return false;
    }
    if (e->type() == QEvent::KeyRelease) {
        // On key release the box already holds the new text. Typing a rate writes the amount, and
        // typing an amount writes the rate; neither branch writes the box being typed in, so the
        // cursor and half-typed text are left alone.
        if (o == txtConcessionRate) {
            const MiscTotals t = concessionRateChanged(txtTotalFees->text(), txtLateFees->text(), txtConcessionRate->text());
            txtConcessionAmt->setText(t.concessionAmt);
            txtNetFees->setText(t.netFees);
            txtReceiptAmt->setText(t.receiptAmt);
            txtBalAmt->setText(t.balAmt);
        } else if (o == txtConcessionAmt) {
            txtConcessionRate->setText(RunMiscNetChain().concessionRate);
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // The keys shared with the base window are offered first. When commonKey has dealt with one,
    // its eaten flag decides whether the control still gets the key, and the list's own keys below
    // are not tried.
    if (bool eaten = false; commonKey(o, ke, eaten))
        return eaten;
    if (o == lv1) {
        if (ke->key() == Qt::Key_Delete) {
            lv1_DeleteKey();
            return true;
        }
        if (enter) {
            focusNextChild();
            return true;
        }
    }
    return false;
}

// --- Commands ----------------------------------------------------------------------------------------

void frmMiscFeesReceipt::OpenStudentSearch()
{
    StudentPick::openSearchFor(this, SearchForMiscReceipt);
}

void frmMiscFeesReceipt::FillFeesNames()
{
    FillCombo(cboFeesName, PickLists::feeHeads);
    cboFeesName->setCurrentIndex(-1);   // no head chosen until the clerk comes to the box
}

void frmMiscFeesReceipt::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        fraFeesInformation->setEnabled(true);
        // Clearing comes before the number and the heads are filled in, and it also sets
        // m_voucherId to 0, so the new entry cannot be stored over the receipt shown before.
        ClearMiscReceipt();
        FillFeesNames();
        Database &db = App::CompanyDatabase();
        const std::optional<qint64> next = nextReceiptNo(db);
        // When no next number can be given the box is left empty for the clerk to fill.
        txtReceiptNo->setText(next ? QString::number(*next) : QString());
        openEntry(db);
    });
}

// A fee line of the list keeps its values as item data: the head's id, its name and the amount in
// paise. The cells only show them: the amount with two decimals for a line added here, or plain
// (150) for a line of a stored receipt, as it was saved.
namespace {
// The roles run on from Qt::UserRole, clear of the roles Qt uses itself. All four sit on column 0,
// whichever column shows the value.
enum LineRole { HeadId = Qt::UserRole, HeadName, AmountPaise, PlainAmount };

// With 15000 paise this gives 150 in the plain form and 150.00 otherwise.
QString lineAmountText(qint64 paise, bool plainForm) { return plainForm ? plain(fromPaise(paise)) : fixed2(fromPaise(paise)); }

// Giving the list as parent appends the item and hands it to the list, which frees it on clear().
// Deleting an item directly also takes it out of the list, which the Delete key and the double
// click rely on.
QTreeWidgetItem *addLine(QTreeWidget *lv1, const MiscLine &l, bool plainForm)
{
    auto *it = new QTreeWidgetItem(lv1, {QString::number(l.feesId), l.feesName, lineAmountText(l.paise, plainForm)});
    it->setData(0, HeadId, l.feesId);
    it->setData(0, HeadName, l.feesName);
    it->setData(0, AmountPaise, l.paise);
    it->setData(0, PlainAmount, plainForm);
    it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    return it;
}

MiscLine lineOf(const QTreeWidgetItem *it)
{
    // The amount comes from the stored paise and not from the cell text, so the form in which it
    // is shown cannot change what is totalled or saved.
    return {it->data(0, HeadId).toLongLong(), it->data(0, HeadName).toString(), it->data(0, AmountPaise).toLongLong()};
}
} // namespace

// Lines come out in list order. The same head added twice gives two lines, as cmdAddItem_Click
// does not merge them.
QVector<MiscLine> frmMiscFeesReceipt::lines() const
{
    QVector<MiscLine> out;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i)
        out.push_back(lineOf(lv1->topLevelItem(i)));
    return out;
}

MiscEntry frmMiscFeesReceipt::currentEntry() const
{
    MiscEntry e;
    // m_voucherId is passed on in Editing mode only; 0 stands for a receipt not stored yet.
    e.voucherId = updateState() ? m_voucherId : 0;
    e.date = dtpDate->date();
    e.receiptNo = txtReceiptNo->text();
    readWindow(e);
    e.lines = lines();
    return e;
}

void frmMiscFeesReceipt::SaveEntry()
{
    // Emptied first, so that leaving early for a missing student or an empty list cannot be taken
    // for the success of an earlier save by the test at the end.
    m_lastSave = SaveResult();
    trapped(ErrorForm::Short, [&] {
        if (!studentReady())
            return;
        if (lv1->topLevelItemCount() == 0) {
            Msg::box(QStringLiteral("No Fees has been added to save"), caption(), Msg::Icon::Information);
            cboFeesName->setFocus();
            return;
        }
        colourInputs();
        showBalance();
        // The entry is read inside the lambda, when the save itself runs, and so after showBalance
        // has brought the balance up to date.
        storeReceipt([&] { return saveMiscReceipt(App::CompanyDatabase(), currentEntry()); }, false);
    });
    // This runs after an early return as well, hence the test of the result. The mode is tested
    // because the window may already be idle by now, and a second clearing is then not needed.
    if (m_lastSave.ok() && mode() != Mode::Idle)
        BackToIdle();
}

// Disabling the frame disables all the inputs in it. m_lastSave is left as it is, so the id of the
// last save outlives the clearing.
void frmMiscFeesReceipt::BackToIdle()
{
    ClearMiscReceipt();
    setMode(Mode::Idle);
    cmdAdd->setEnabled(true);
    fraFeesInformation->setEnabled(false);
}

void frmMiscFeesReceipt::cmdDelete_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (m_voucherId == 0) {
            Msg::box(QStringLiteral("No Fees Transaction to Delete."), caption(), Msg::Icon::Information);
            return;
        }
        if (Msg::box(QStringLiteral("Are you sure you want to Delete this Fees Transaction?"), caption(), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        const bool deleted = deleteMiscReceipt(App::CompanyDatabase(), m_voucherId);
        // The window is cleared whether or not the row was still there, since in both cases the
        // receipt on screen no longer exists.
        ClearMiscReceipt();
        setMode(Mode::Idle);
        fraFeesInformation->setEnabled(false);
        // A receipt another copy of the program deleted meanwhile is said to be gone, not deleted here.
        Msg::box(deleted ? QStringLiteral("Fees Transaction Deleted") : receiptGoneText(), caption(), Msg::Icon::Information);
        // The mode is Idle by now, so closeOrCancel is called with false, as for a window with no
        // stored receipt on screen.
        cmdClose_Click();
    });
}

void frmMiscFeesReceipt::cmdPrint_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (m_voucherId == 0 || lv1->topLevelItemCount() == 0)
            return;   // nothing on screen to print
        PrintSlip();
    });
}

// Takes its rows from the list, so it must run before ClearMiscReceipt empties it. The fallback to
// m_lastSave serves a new receipt, whose m_voucherId may be 0; cmdPrint_Click itself returns when
// that id is 0.
void frmMiscFeesReceipt::PrintSlip()
{
    // The slip's lines from the values the lines keep, their amounts written as the list shows them.
    QVector<MiscSlipRow> rows;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lv1->topLevelItem(i);
        const MiscLine l = lineOf(it);
        rows.push_back({l.feesName, lineAmountText(l.paise, it->data(0, PlainAmount).toBool())});
    }
    // The receipt shown, or the one just saved.
    ReceiptSlipPrint::printMiscReceiptSlip(this, m_voucherId ? m_voucherId : m_lastSave.voucherId, rows);
}

void frmMiscFeesReceipt::cmdClose_Click()
{
    trapped(ErrorForm::Short, [&] { closeOrCancel(mode() == Mode::Editing); });
}

// --- Showing a stored receipt -------------------------------------------------------------------------

void frmMiscFeesReceipt::openRecord(const RecordRequest &request)
{
    trapped(ErrorForm::Short, [&] {
        // ShowMiscReceipt appends lines without clearing, so the old receipt has to go first. This
        // also leaves m_voucherId at 0 and the frame disabled if the new one is refused or not
        // found.
        BackToIdle();
        ShowMiscReceipt(request.id);
    });
}

void frmMiscFeesReceipt::ShowMiscReceipt(qint64 voucherId)
{
    trapped(ErrorForm::Short, [&] {
        setMode(Mode::Editing);
        cmdPrint->setEnabled(true);
        cmdDelete->setEnabled(true);
        if (rightRefused(GetUserRight(App::CurrentUserPosition, RightsEntry::Fees, RightsAction::View)))
            return;
        const QVariant modify = GetUserRight(App::CurrentUserPosition, RightsEntry::Fees, RightsAction::Modify);
        // A right that is neither refused nor granted leaves the button as it was.
        if (rightRefused(modify))
            cmdAdd->hide();
        else if (rightGranted(modify))
            cmdAdd->show();
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Delete))
            cmdDelete->hide();
        // With no receipt found the id stays 0, so Print does nothing and Delete reports that
        // there is no transaction.
        const auto stored = loadMiscReceipt(App::CompanyDatabase(), voucherId);
        if (!stored)
            return;
        fraFeesInformation->setEnabled(true);
        const MiscEntry &e = stored->entry;
        m_voucherId = e.voucherId;
        txtVoucherID->setText(QString::number(e.voucherId));
        if (e.date.isValid())
            dtpDate->setDate(e.date);
        txtReceiptNo->setText(e.receiptNo);
        txtRegnNo->setText(e.student.regnNo);
        putStudent(e.student);
        // Set after putStudent so that the full name stands here; ShowStudent puts the first name
        // alone in this box.
        txtStudent1->setText(e.student.firstName + QLatin1Char(' ') + e.student.lastName);
        txtLastName->setText(e.student.lastName);
        txtRollNo->setText(e.student.rollNo);
        // The amounts are shown as stored and not worked out again. setText does not raise
        // textEdited, so they stay until the clerk changes a line, the student or one of the boxes
        // that recalculate.
        txtOldBalance->setText(e.oldBalance);
        txtTotalFees->setText(stored->totalFees);
        txtLateFees->setText(e.lateFees);
        txtConcessionRate->setText(e.concessionRate);
        txtConcessionAmt->setText(e.concessionAmt);
        txtNetFees->setText(stored->netFees);
        txtReceiptAmt->setText(e.receiptAmt);
        txtBalAmt->setText(stored->balAmt);
        txtReason->setText(e.reason);
        txtBankName->setText(e.payment.bankName);
        txtChequeNo->setText(e.payment.chequeNo);
        txtChequeDate->setText(e.payment.chequeDate);
        // The indexes rely on Cash being first and Cheque / DD second in the combo box. Another
        // stored mode leaves the selection unchanged.
        if (e.payment.mode == QLatin1String("Cash"))
            cboPaymentMode->setCurrentIndex(0);
        else if (e.payment.mode == QLatin1String("Cheque / DD"))
            cboPaymentMode->setCurrentIndex(1);
        for (const MiscLine &l : e.lines)
            addLine(lv1, l, true);
    });
}

// --- The student ---------------------------------------------------------------------------------------

void frmMiscFeesReceipt::ShowStudent(const Receipts::Student &s)
{
    // Nothing of the student before stays on the window.
    for (QLineEdit *b : {txtStudentID, txtFirstName, txtLastName, txtClassID, txtClassName, txtCategoryID, txtCategoryName, txtRouteID,
                         txtRouteName, txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo, txtOldBalance, txtLateFees,
                         txtConcessionRate, txtConcessionAmt, txtReason})
        b->clear();
    imgPhoto->clear();
    putStudent(s);
    txtStudent1->setText(s.firstName);
    txtRollNo->setText(s.rollNo);
    LoadStudentPhoto(s.studentId, imgPhoto);
    // The balance must be in its box before the recalculation, which reads it from there. Fee
    // lines already in the list are kept and count towards the new student's totals, while late
    // fees and concession start empty.
    txtOldBalance->setText(fixed2(miscOldBalance(App::CompanyDatabase(), s.studentId)));
    RecalculateMiscTotals();
}

bool frmMiscFeesReceipt::LookupStudent()
{
    bool taken = false;
    trapped(ErrorForm::Short, [&] {
        const auto s = studentOfRegnNo();
        if (!s)
            return;
        ShowStudent(*s);
        // Reached only after the student is fully shown, so an unknown number or an error on the
        // way gives false.
        taken = true;
    });
    return taken;
}

void frmMiscFeesReceipt::takePickedStudent(const PickedStudent &p)
{
    trapped(ErrorForm::Short, [&] {
        const auto s = pickedStudent(p);
        if (!s)
            return;
        ShowStudent(*s);
    });
}

// --- Fee lines and totals --------------------------------------------------------------------------------

void frmMiscFeesReceipt::cmdAddItem_Click()
{
    trapped(ErrorForm::Short, [&] {
        const QString name = cboFeesName->currentText();
        // An amount that cannot be used adds nothing: the message is shown and the text is
        // selected so that typing replaces it.
        const std::optional<qint64> paise = typedLineAmount(txtAmount->text());
        if (!paise) {
            Msg::box(badLineAmount(name).message, caption(), Msg::Icon::Information);
            txtAmount->setFocus();
            txtAmount->selectAll();
            return;
        }
        addLine(lv1, {GetComboID(cboFeesName), name, *paise}, false);
        txtAmount->clear();
        RecalculateMiscTotals();
        cboFeesName->setFocus();
    });
}

void frmMiscFeesReceipt::lv1_DeleteKey()
{
    trapped(ErrorForm::Short, [&] {
        // currentItem may be null when no line is current, and deleting null does nothing. The
        // totals are redone after the line has left the list.
        if (lv1->topLevelItemCount() > 0)
            delete lv1->currentItem();
        RecalculateMiscTotals();
    });
}

// Moves a line back into the boxes for correction. The line leaves the list and the totals at
// once, and Add Item puts it back at the end, now with two decimals: a stored 150 returns as
// 150.00.
void frmMiscFeesReceipt::lv1_DblClick()
{
    trapped(ErrorForm::Short, [&] {
        QTreeWidgetItem *it = lv1->currentItem();
        if (!it)
            return;
        FillFeesNames();
        const MiscLine l = lineOf(it);
        const int i = FindComboIndex(cboFeesName, l.feesId);
        // A head no longer offered gives a negative index, and the first head is then chosen, or
        // none if the box is empty. The clerk may therefore have to pick the head again.
        cboFeesName->setCurrentIndex(i >= 0 ? i : (cboFeesName->count() > 0 ? 0 : -1));
        txtAmount->setText(lineAmountText(l.paise, it->data(0, PlainAmount).toBool()));
        // The values and the amount's form are read above, as the item is gone after this.
        delete it;
        RecalculateMiscTotals();
    });
}

// The full calculation, needed whenever lines or the old balance change. It writes txtTotalFees,
// which the rate and amount handlers then start from, and takes the concession from the rate. The
// receipt amount is written too, so one typed earlier is replaced.
void frmMiscFeesReceipt::RecalculateMiscTotals()
{
    const MiscTotals t = recalculateMiscTotals(lines(), txtOldBalance->text(), txtLateFees->text(), txtConcessionRate->text());
    txtTotalFees->setText(t.totalFees);
    txtConcessionAmt->setText(t.concessionAmt);
    txtNetFees->setText(t.netFees);
    txtReceiptAmt->setText(t.receiptAmt);
    txtBalAmt->setText(t.balAmt);
}

// Works from the total already shown and the concession amount, without reading the lines. The
// rate in the result is not written here; the key handler of txtConcessionAmt puts it in its box.
MiscFromAmount frmMiscFeesReceipt::RunMiscNetChain()
{
    const MiscFromAmount t = concessionAmountChanged(txtTotalFees->text(), txtLateFees->text(), txtConcessionAmt->text());
    txtNetFees->setText(t.netFees);
    txtReceiptAmt->setText(t.receiptAmt);
    txtBalAmt->setText(t.balAmt);
    return t;
}

// --- Clearing and colours -------------------------------------------------------------------------------

void frmMiscFeesReceipt::ClearMiscReceipt()
{
    clearBoxes();
    // 0 means no stored receipt to Delete, Print and currentEntry, so the id has to go together
    // with the boxes and lines it belongs to.
    m_voucherId = 0;
    lv1->clear();
}
