/*
 * Shows a stored fee receipt and lets it be changed, deleted or printed. openRecord clears the
 * window and loads a receipt by its id: the student and months first, then the grid worked out
 * from them, then the stored amounts over the computed ones. m_voucherId names the receipt held,
 * with 0 for none, and Update and Delete stop on 0. m_quiet mutes the signal handlers while code
 * fills the controls, and m_changed notes that the receipt was altered since it was loaded. Update
 * brings the amounts up to date and checks them against the grid before it writes.
 */
#include "frmFeesTransactionModify.h"
#include "AppState.h"
#include "FeeGridView.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "ReceiptModify.h"
#include "ReceiptSlipPrint.h"
#include "Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopedValueRollback>
#include <QTreeWidget>

using namespace Receipts;

static const QString kCloseCaption = QStringLiteral("&Close");

// The window's picture beside its heading: a receipt page with its lines and a total.
static QPixmap receiptPicture(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // All measures are shares of the size, so the picture scales. The page leaves 18% free on
    // either side (18 + 64 + 18) and 6% above and below.
    const QRectF page(size.width() * 0.18, size.height() * 0.06, size.width() * 0.64, size.height() * 0.88);
    p.setPen(QPen(QColor(0x1F, 0x3C, 0x88), 1.5));
    p.setBrush(QColor(0xF3, 0xF3, 0xED));
    p.drawRoundedRect(page, 3, 3);
    p.setPen(QPen(QColor(0x7A, 0x8C, 0xB8), 1.2));
    // The lines lie at 0.12 + 0.13 * i of the page height: 0.25 for the first, 0.77 for the fifth,
    // which ends at half the page width. The total line below sits at 0.90.
    for (int i = 1; i <= 5; ++i) {
        const double y = page.top() + page.height() * (0.12 + 0.13 * i);
        p.drawLine(QPointF(page.left() + page.width() * 0.15, y), QPointF(page.right() - page.width() * (i == 5 ? 0.5 : 0.15), y));
    }
    p.setPen(QPen(QColor(0x1F, 0x3C, 0x88), 2));
    const double y = page.bottom() - page.height() * 0.1;
    p.drawLine(QPointF(page.left() + page.width() * 0.55, y), QPointF(page.right() - page.width() * 0.15, y));
    return pm;
}

frmFeesTransactionModify::frmFeesTransactionModify(QWidget *parent) : FeeReceiptWindow(parent)
{
    setObjectName(QStringLiteral("frmFeesTransactionModify"));
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(12720), tw(7860));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twRect(120, 60, 600, 600));
    // Image1 must have its geometry by now, because the picture is drawn to the label's size.
    Image1->setPixmap(receiptPicture(Image1->size()));
    // The heading names the window; it is no strip header of its own.
    QLabel *heading = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("FEES RECEIPT"), 780, 60, 5400, 600, Form::Heading::NarrowBlue);
    heading->setObjectName(QStringLiteral("lblHeading"));
    cmdPrint = Form::button(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 6840, 150, 1500, 450);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), 8340, 150, 1500, 450);
    cmdUpdate = Form::button(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), 9840, 150, 1500, 450);
    cmdAdd = cmdUpdate;   // the shared receipt steps see a window that is never entering a new receipt
    cmdClose = Form::closeButton(this, 12180, 60, 420, 420);

    makeFeesFrame();
    // No payment mode is chosen until a stored receipt brings one.
    cboPaymentMode->setCurrentIndex(-1);
    makeHiddenFrame();

    const QList<QWidget *> order{dtpDate,        txtReceiptNo,  txtRegnNo,   lv2,           cmdOK,         lv1,
                                 chkSelectAll,   txtLateFees,   txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt,
                                 txtBalAmt,      cboPaymentMode, txtBankName, txtChequeNo,   txtChequeDate, txtReason,
                                 cmdUpdate,      cmdPrint,      cmdDelete,   txtOldBalance, cmdClose};
    chainTabOrder(order);
    // The old balance can be typed over here, and RetotalFeesGrid then carries it into the
    // amounts.
    txtOldBalance->setReadOnly(false);
    txtOldBalance->setFocusPolicy(Qt::StrongFocus);

    StripeListView(lv1);
    StripeListView(lv2);
    installEnterAsTab(this);
    // Installed after Enter-as-Tab, so these handlers see a key first.
    filterInputs();
    // The id is read when the check runs, not now, so it follows whichever receipt is loaded and
    // that receipt's own number is not refused as taken.
    checkReceiptNoOnLeaving([this] { return m_voucherId; });

    connect(cmdOK, &CommandButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdUpdate, &CommandButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    connect(lv1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { lv1_ItemCheck(item); });
    // Ticking a month only marks the receipt as changed; the grid keeps its old months until OK
    // builds it again.
    connect(lv2, &QTreeWidget::itemChanged, this, [this] {
        if (!m_quiet)
            m_changed = true;
    });
    // Loading sets the stored rate under m_quiet; without that check the concession worked out
    // from it would come into play before the stored amounts are all in place.
    connect(txtConcessionRate, &QLineEdit::textChanged, this, [this] {
        if (m_quiet)
            return;
        concessionFromRate();
    });
    connect(txtConcessionRate, &QLineEdit::textEdited, this, [this] { m_concessionFromHeads = false; });
    connect(txtConcessionAmt, &QLineEdit::textEdited, this, [this] { m_concessionFromHeads = false; });
    connect(txtOldBalance, &QLineEdit::textEdited, this, [this] { RetotalFeesGrid(); });
    // Reaches every line edit that exists by now, those inside the date picker and combo box
    // included, so it must follow the building of the window. textEdited is not raised by setText,
    // hence no m_quiet check.
    for (QLineEdit *b : findChildren<QLineEdit *>())
        connect(b, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    // activated comes from the user's choice alone, so the index set by LoadReceipt does not count
    // as a change.
    connect(cboPaymentMode, &QComboBox::activated, this, [this] { m_changed = true; });
    // dateChanged also fires for setDate, so here m_quiet has to tell loading from typing.
    connect(dtpDate, &QDateEdit::dateChanged, this, [this] {
        if (!m_quiet)
            m_changed = true;
    });

    // Loading.
    trapped(ErrorForm::Short, [&] {
        ClearReceiptWindow();
        if (!EnsureCompanyDatabase())
            return;
        fraFeesInformation->setEnabled(true);
        // A refused action loses its button altogether. The right to view is checked in
        // LoadReceipt, for each receipt opened.
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Modify))
            cmdUpdate->hide();
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Delete))
            cmdDelete->hide();
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Print))
            cmdPrint->hide();
    });
    ResetBoxColours();
    dtpDate->setFocus();
}

// --- Loading -------------------------------------------------------------------------------------

void frmFeesTransactionModify::openRecord(const RecordRequest &request)
{
    trapped(ErrorForm::Short, [&] {
        ClearReceiptWindow();
        // An update or a deletion leaves the frame disabled, so it is enabled again for the next
        // receipt.
        fraFeesInformation->setEnabled(true);
        LoadReceipt(request.id);
    });
    ResetBoxColours();
}

void frmFeesTransactionModify::LoadReceipt(qint64 voucherId)
{
    // FillMonthList and FillFeesGrid trap their own errors and answer false, so the outer trap
    // never sees them. `whole` carries that answer out to the check at the end.
    bool whole = true;
    const bool ran = trapped(ErrorForm::Short, [&] {
        // A refusal returns with nothing loaded: the window stays as openRecord cleared it and
        // m_voucherId stays 0.
        if (currentUserRefused(RightsEntry::Fees, RightsAction::View))
            return;
        Database &db = App::CompanyDatabase();
        // Read whole before anything is shown: a receipt is either on the window or not at all.
        const auto stored = loadStoredReceipt(db, voucherId);
        // A receipt that is gone, or a miscellaneous one, is not shown either.
        if (!stored || stored->misc)
            return;
        const QScopedValueRollback quiet(m_quiet, true);
        // Set before the months and the grid are filled, since both look the receipt up by this
        // id.
        m_voucherId = stored->voucherId;
        const Student &s = stored->student;
        txtVoucherID->setText(QString::number(stored->voucherId));
        // Without a valid stored date the picker keeps the date it shows.
        if (stored->date.isValid())
            dtpDate->setDate(stored->date);
        txtReceiptNo->setText(stored->receiptNo);
        txtRegnNo->setText(s.regnNo);
        putStudent(s);
        txtStudent1->setText(s.firstName + QLatin1Char(' ') + s.lastName);
        txtLastName->setText(s.lastName);
        txtRollNo->setText(s.rollNo);
        // Must be in its box before FillFeesGrid, which reads the old balance from there.
        txtOldBalance->setText(stored->oldBalance);
        // The order matters: the grid is built from the months ticked in lv2, so it is not tried
        // when listing them failed.
        whole = FillMonthList() && FillFeesGrid();
        if (!whole)
            return;
        // The stored amounts over those worked out from today's fee set-up.
        txtTotalFees->setText(stored->totalFees);
        txtLateFees->setText(stored->lateFees);
        txtConcessionRate->setText(stored->concessionRate);
        txtConcessionAmt->setText(stored->concessionAmt);
        txtNetFees->setText(stored->netFees);
        txtReceiptAmt->setText(stored->receiptAmt);
        txtBalAmt->setText(stored->balAmt);
        txtReason->setText(stored->reason);
        txtBankName->setText(stored->payment.bankName);
        txtChequeNo->setText(stored->payment.chequeNo);
        txtChequeDate->setText(stored->payment.chequeDate);
        // The stored late fees count as applied. Otherwise an Update with nothing altered would
        // run the net chain and replace the stored amounts.
        m_lateFeesApplied = stored->lateFees;
        // Tells whether the stored concession is the one the ticked heads give. 50.00 against
        // heads giving 50 compares 5000 with 5000 paise and is true; 75.00 gives 7500 and is
        // treated like a typed amount.
        m_concessionFromHeads = Money::paise(readNumber(stored->concessionAmt)) == Money::paise(m_grid.tickedConcession());
        // Any other stored mode leaves the choice in the box as it stands.
        if (stored->payment.mode == QLatin1String("Cash"))
            cboPaymentMode->setCurrentIndex(0);
        else if (stored->payment.mode == QLatin1String("Cheque / DD"))
            cboPaymentMode->setCurrentIndex(1);
        LoadStudentPhoto(s.studentId, imgPhoto);
        // Filling the window is no change by the clerk, so the mark is cleared last.
        m_changed = false;
    });
    // A receipt that could not be read whole is not shown in part.
    if (!ran || !whole)
        ClearReceiptWindow();
}

bool frmFeesTransactionModify::FillMonthList()
{
    return trapped(ErrorForm::Short, [&] {
        const QScopedValueRollback quiet(m_quiet, true);
        lv2->clear();
        // With no receipt loaded, the months are listed without a tick.
        const QVector<int> paid = m_voucherId ? receiptMonths(App::CompanyDatabase(), m_voucherId) : QVector<int>();
        // Lists the whole fee year, not just the months due, and ticks those the receipt paid. As
        // ShowStudent calls this too, taking another student puts the ticks back to the receipt's
        // own months.
        FeeGridView::fillMonths(lv2, FeeMonths::feeYear(), paid);
        lv2->setCurrentItem(lv2->topLevelItem(0));
    });
}

void frmFeesTransactionModify::ClearReceiptWindow()
{
    const QScopedValueRollback quiet(m_quiet, true);
    clearBoxes();
    chkSelectAll->setChecked(false);
    lv1->clear();
    lv2->clear();
    m_grid = DuesGrid();
    // From here on Update and Delete answer that there is no transaction.
    m_voucherId = 0;
    m_concessionFromHeads = false;
    m_lateFeesApplied.clear();
    imgPhoto->clear();
    m_changed = false;
}

void frmFeesTransactionModify::ResetBoxColours()
{
    // Runs first, as it sets the grey that the loop below then takes off three of the boxes.
    colourInputs();
    // Here the old balance, roll number and total take the input colour; only the student's
    // boxes are grey.
    for (QLineEdit *b : {txtOldBalance, txtRollNo, txtTotalFees})
        Form::setBack(b, App::inputBackColour());
}

// --- Events --------------------------------------------------------------------------------------

bool frmFeesTransactionModify::eventFilter(QObject *o, QEvent *e)
{
    // Selects the amount on entering its box, so that typing replaces it; the other boxes keep
    // their cursor.
    if (e->type() == QEvent::FocusIn) {
        for (QLineEdit *b : {txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt})
            if (o == b)
                Form::selectAllOnFocus(b, e);
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        if (o == txtReceiptAmt)
            showBalance();
        return false;
    }
    if (e->type() == QEvent::KeyRelease && o == txtConcessionAmt) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // The release of the Tab or Enter that brought the focus here arrives in this box as well.
        // Without this check, merely passing through would work the amounts out again over the
        // stored ones.
        if (!ke->isAutoRepeat() && ke->key() != Qt::Key_Tab && ke->key() != Qt::Key_Backtab && ke->key() != Qt::Key_Return &&
            ke->key() != Qt::Key_Enter)
            RunNetChain();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (o == txtRegnNo) {
        // A student taken lets Enter through, and Enter-as-Tab then moves the focus on.
        if (enter)
            return !LookupStudent();   // a student not taken keeps the focus here
        if (ke->key() == Qt::Key_F4) {
            OpenStudentSearch();
            return true;
        }
    }
    // Not swallowed: the amounts are worked out and the key still moves the focus.
    if (o == txtLateFees && (enter || ke->key() == Qt::Key_Tab))
        RunNetChain();
    // Enter moves on from the date picker, the lists and the check box too.
    if (enter && (o == dtpDate || o->parent() == dtpDate || o == lv1 || o == lv2 || o == chkSelectAll)) {
        focusNextChild();
        return true;
    }
    return false;
}

// --- The student ----------------------------------------------------------------------------------

void frmFeesTransactionModify::ShowStudent(const Student &s)
{
    const QScopedValueRollback quiet(m_quiet, true);
    // The grid and the amounts stay those of the student before until OK is pressed;
    // cmdUpdate_Click compares the grid's ids with the window's for that reason.
    putStudent(s);
    txtRegnNo->setText(s.regnNo);
    txtLastName->setText(s.lastName);
    txtRollNo->setText(s.rollNo);
    txtStudent1->setText(s.firstName + QLatin1Char(' ') + s.lastName);
    FillMonthList();
    LoadStudentPhoto(s.studentId, imgPhoto);
    // setText raises no textEdited and the list is filled quietly, so the change has to be noted
    // by hand.
    m_changed = true;
}

bool frmFeesTransactionModify::LookupStudent()
{
    bool moveOn = false;
    trapped(ErrorForm::Short, [&] {
        const auto s = studentOfRegnNo();
        if (!s)
            return;
        ShowStudent(*s);
        // Any student taken will do; unlike in the entry window, no month needs to be due.
        moveOn = true;
    });
    return moveOn;
}

void frmFeesTransactionModify::OpenStudentSearch() { StudentPick::openSearchFor(this, SearchForReceiptModify); }

void frmFeesTransactionModify::takePickedStudent(const PickedStudent &p)
{
    // pickedStudent gives nothing while no entry is under way, and this window never enters one,
    // so the student is read by id here.
    trapped(ErrorForm::Short, [&] {
        // The pick is read again in full and taken as the admission-number lookup takes a student.
        const auto s = StudentSummary::byId(App::CompanyDatabase(), p.studentId);
        if (!s)
            return;
        // The receipt keeps the student it had.
        if (s->discontinued()) {
            Msg::box(QStringLiteral("Student has been discontinued and fees can not be entered"));
            return;
        }
        ShowStudent(*s);
    });
}

// --- Months, grid and amounts ------------------------------------------------------------------

void frmFeesTransactionModify::cmdOK_Click()
{
    FillFeesGrid();
    // The grid is filled under m_quiet, so its signals do not mark the change.
    m_changed = true;
}

bool frmFeesTransactionModify::FillFeesGrid()
{
    return trapped(ErrorForm::Short, [&] {
        const QScopedValueRollback quiet(m_quiet, true);
        // The old balance comes from the box and not from the student's account, so the figure
        // stored with the receipt, or typed over it, is the one that counts.
        m_grid = buildStoredReceiptGrid(App::CompanyDatabase(), dueKey(), m_voucherId, readNumber(txtOldBalance->text()),
                                        FeeGridView::tickedMonths(lv2));
        FeeGridView::show(lv1, m_grid);
        txtTotalFees->setText(fixed2(fromPaise(Money::paise(m_grid.gridTotal()) + Money::paise(readNumber(txtOldBalance->text())))));
        takeGridConcession();
    });
}

void frmFeesTransactionModify::lv1_ItemCheck(QTreeWidgetItem *)
{
    // Items also change while code fills the grid; only the clerk's own ticks mark the receipt as
    // changed and retotal it.
    if (m_quiet)
        return;
    m_changed = true;
    RetotalFeesGrid();
}

void frmFeesTransactionModify::chkSelectAll_Click()
{
    {
        // The inner block ends the quiet before the totals are worked out, once for all heads.
        const QScopedValueRollback quiet(m_quiet, true);
        tickAllHeads();
    }
    m_changed = true;
    RetotalFeesGrid();
}

void frmFeesTransactionModify::RetotalFeesGrid()
{
    if (lv1->topLevelItemCount() == 0)
        return;
    {
        // Keeps the sums written into lv1 from calling back here through lv1_ItemCheck. It ends
        // before showGridTotals, so a rate written there is acted on again by its textChanged
        // handler.
        const QScopedValueRollback quiet(m_quiet, true);
        FeeGridView::retotal(lv1, m_grid);
    }
    showGridTotals();
}

// --- Update, Delete, Print, Close -----------------------------------------------------------------

Receipts::ReceiptEntry frmFeesTransactionModify::currentEntry() const
{
    // receiptNoLocked keeps its default, as this window does not lock the number. The grid is the
    // one last built and the months are those ticked now; they differ when a tick was changed
    // after OK.
    ReceiptEntry e;
    e.date = dtpDate->date();
    e.receiptNo = txtReceiptNo->text();
    readWindow(e);
    e.tickedMonths = FeeGridView::tickedMonths(lv2);
    e.grid = m_grid;
    return e;
}

void frmFeesTransactionModify::cmdUpdate_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (m_voucherId == 0) {
            Msg::box(QStringLiteral("No Fees Transaction to update"), QString(), Msg::Icon::Information);
            return;
        }
        // The box can be emptied while the window still holds the student taken before, so both
        // are checked.
        if (txtRegnNo->text().isEmpty() || !student()) {
            Msg::box(QStringLiteral("Please select a student"), caption(), Msg::Icon::Information);
            txtRegnNo->setFocus();
            return;
        }
        // Late fees typed and not yet confirmed count now.
        if (txtLateFees->text() != m_lateFeesApplied)
            RunNetChain();
        showBalance();
        // Read after the net chain and the balance, so that the checks and the update below all
        // work on the same final amounts.
        const ReceiptEntry e = currentEntry();
        // An amount no receipt can hold is refused at once, naming its box: working the totals out
        // again from it would give the same wrong total on every press.
        std::optional<Refusal> bad = amountBoxesRefusal(e);
        // The totals are tried only when each amount box has passed, and the first refusal found
        // is the one told.
        if (!bad)
            bad = totalsRangeRefusal(receiptTotals(Money::paise(e.grid.gridTotal()), e));
        if (bad) {
            // toldNotStored speaks from m_lastSave, so the refusal is put there. Its text for a
            // failed save is not needed for a refusal and stays empty.
            m_lastSave = SaveResult(*bad);
            toldNotStored(QString());
            return;
        }
        // The boxes must show what will be stored: a total that no longer matches the grid (the
        // stored total of a receipt whose fees have changed since, or an old balance typed over)
        // is worked out again and shown before anything is written.
        const qint64 total = Money::paise(e.grid.gridTotal()) + Money::paise(readNumber(e.oldBalance));
        const DueKey k = dueKey();
        // True when the grid was built for the months now ticked and for the same student, class,
        // category and route. A grid of another student or other months is not retotalled here but
        // goes on to updateReceipt as it is.
        const bool gridOfWindow = e.grid.built && FeeGridView::tickedMonths(lv2) == e.grid.months && e.grid.key.studentId == k.studentId &&
                                  e.grid.key.classId == k.classId && e.grid.key.categoryId == k.categoryId && e.grid.key.routeId == k.routeId;
        // Compared in paise. A grid of 1200.00 and an old balance of 50.50 make 125050; a stored
        // total of 1100.00 is 110000, so the amounts are worked out again and nothing is written.
        // On the next press the box shows 1250.50 and the update goes ahead.
        if (gridOfWindow && Money::paise(readNumber(txtTotalFees->text())) != total) {
            RetotalFeesGrid();
            Msg::box(QStringLiteral("The amounts have been worked out again from the fees shown. Please check them and press Update "
                                    "again."),
                     caption(), Msg::Icon::Information);
            txtLateFees->setFocus();
            return;
        }
        m_lastSave = updateReceipt(App::CompanyDatabase(), m_voucherId, e);
        if (toldNotStored(QStringLiteral("The receipt has not been changed.")))
            return;
        cmdClose->setCaption(kCloseCaption);
        // Drops the voucher id as well, so pressing Update again cannot store the same receipt
        // twice.
        ClearReceiptWindow();
        fraFeesInformation->setEnabled(false);
        Msg::box(QStringLiteral("Fees Updated"), caption(), Msg::Icon::Information);
        // Nothing is left to do here: Return closes the window, back to where the receipt was opened.
        Workspace::focusNextStep(cmdClose);
    });
}

void frmFeesTransactionModify::cmdDelete_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (m_voucherId == 0) {
            Msg::box(QStringLiteral("No Fees Transaction to Delete."), caption(), Msg::Icon::Information);
            return;
        }
        if (Msg::box(QStringLiteral("Are you sure you want to Delete this Fees Transaction?"), caption(), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
            return;
        // False means the receipt was no longer there. The window is cleared either way, since
        // there is nothing left to show.
        const bool deleted = deleteReceipt(App::CompanyDatabase(), m_voucherId);
        ClearReceiptWindow();
        cmdClose->setCaption(kCloseCaption);
        fraFeesInformation->setEnabled(false);
        // A receipt another copy of the program deleted meanwhile is said to be gone, not deleted here.
        Msg::box(deleted ? QStringLiteral("Fees Transaction Deleted") : receiptGoneText(), caption(), Msg::Icon::Information);
        // Comes after the clearing, so m_changed is already false when the window closes.
        close();
    });
}

void frmFeesTransactionModify::cmdPrint_Click()
{
    // PrintSlip passes its errors on to the caller, so they are caught here.
    trapped(ErrorForm::Short, [&] { PrintSlip(); });
}

void frmFeesTransactionModify::PrintSlip()
{
    // The receipt as the window holds it: the number shown and the months ticked (the student is
    // the one the window took).
    ReceiptSlipPrint::printFeeReceiptSlip(this, {m_voucherId, txtReceiptNo->text(), FeeGridView::tickedMonths(lv2)});
}

void frmFeesTransactionModify::cmdClose_Click() { close(); }
