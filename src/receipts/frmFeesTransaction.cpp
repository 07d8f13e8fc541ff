/*
 * Takes a new fee receipt from Add to Save. A student taken by number or from the search fills the
 * list of due months, OK turns the ticked months into m_grid and shows it in lv1, and the amount
 * boxes follow from that grid. Each step depends on the one before, so taking a student first
 * clears the grid and the amounts. m_fillingGrid and m_clearing keep the controls' signals from
 * recalculating while code fills or empties them, and currentEntry gathers the window's state when
 * a save asks for it.
 */
#include "frmFeesTransaction.h"
#include "FeeArithmeticTrapped.h"
#include "AppState.h"
#include "FeeArithmetic.h"
#include "FeeGridView.h"
#include "ReceiptSlipPrint.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QTreeWidget>

using namespace Receipts;

frmFeesTransaction::frmFeesTransaction(QWidget *parent) : FeeReceiptWindow(parent)
{
    setObjectName(QStringLiteral("frmFeesTransaction"));
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(12720), tw(7860));
    Workspace::onActivation(this, [this] { Form_Activate(); });

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("FEES RECEIPT"), 120, 60, 7200, 600, Form::Heading::NarrowBlue);
    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), kAdd, 9840, 150, 1500, 450);
    cmdClose = Form::closeButton(this, 12180, 60, 420, 420);

    // The controls chained, filtered and connected below are created here, so both calls must stay
    // ahead of them.
    makeFeesFrame();
    makeHiddenFrame();

    // Tab order: date, receipt number, admission number, months, OK, grid, the amounts, payment,
    // remarks, Add, old balance, Select All, Close.
    const QList<QWidget *> order{dtpDate,      txtReceiptNo,  txtRegnNo,        lv2,          cmdOK,         lv1,
                                 txtLateFees,  txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt,
                                 cboPaymentMode, txtBankName, txtChequeNo,      txtChequeDate, txtReason,    cmdAdd,
                                 txtOldBalance, chkSelectAll, cmdClose};
    chainTabOrder(order);

    StripeListView(lv1);
    StripeListView(lv2);
    installEnterAsTab(this);
    for (QLineEdit *b : {txtOldBalance, txtTotalFees, txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt})
        installKeyFilter(b, KeyFilterKind::Amount);
    // Installed after Enter-as-Tab, so these handlers see a key first.
    filterInputs();
    // A new receipt has no voucher yet; with 0 as its own id, a number held by a stored receipt
    // counts as another receipt's.
    checkReceiptNoOnLeaving([] { return qint64(0); });

    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdOK, &CommandButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    // clicked follows the user's click and not setChecked, so AddEntry and ClearReceiptEntry can
    // set the box without running this handler.
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    connect(lv1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { lv1_ItemCheck(item); });
    // textChanged also fires when code sets the rate, so the concession follows either way;
    // m_clearing stops it from being worked out from half-emptied boxes.
    connect(txtConcessionRate, &QLineEdit::textChanged, this, [this] {
        if (m_clearing)
            return;
        concessionFromRate();
    });
    // textEdited fires for typing alone: a rate or amount the clerk types ends the link to the
    // heads' concession, while one written by code leaves it as it is.
    connect(txtConcessionRate, &QLineEdit::textEdited, this, [this] { m_concessionFromHeads = false; });
    connect(txtConcessionAmt, &QLineEdit::textEdited, this, [this] { m_concessionFromHeads = false; });
    connect(txtOldBalance, &QLineEdit::textEdited, this, [this] { RecalculateTotals(); });

    // Loading.
    trapped(ErrorForm::Short, [&] { loadWindow(SearchForFeesReceipt); });
}

bool frmFeesTransaction::hasEntryInProgress() const { return entryState(); }

// --- Events --------------------------------------------------------------------------------------

void frmFeesTransaction::Form_Activate()
{
    Workspace::RegMDIChild(this);
    // Coming back to the window with a student on it (after a search pick, or a receipt saved
    // elsewhere meanwhile): the months still due are listed again, those the clerk had ticked still
    // ticked (a month paid elsewhere meanwhile is gone, and the save asks for the fees to be shown again).
    if (student())
        ListDueMonths(true);
}

bool frmFeesTransaction::eventFilter(QObject *o, QEvent *e)
{
    // Returning false lets the event go on to the box itself; true swallows it. Focus events and
    // key releases are only observed here, never swallowed.
    if (e->type() == QEvent::FocusIn) {
        markFocus(qobject_cast<QWidget *>(o), e,
                  {txtReceiptNo, txtRegnNo, txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt, txtBankName,
                   txtChequeNo, txtChequeDate, txtReason},
                  {cboPaymentMode});
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        if (o == txtReceiptAmt)
            showBalance();
        else if (o == txtLateFees && txtLateFees->text() != m_lateFeesApplied)
            RunNetChain();   // late fees typed and left without Enter count as well
        return false;
    }
    // On the release the typed character is already in the box; on the press the net fees would be
    // worked out from the text before it.
    if (e->type() == QEvent::KeyRelease && o == txtConcessionAmt) {
        RunNetChain();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // The admission number box and the date picker are settled first, and `eaten` decides whether
    // the key still reaches the control.
    if (bool eaten = false; commonKey(o, ke, eaten))
        return eaten;
    // The key is not swallowed, so after the recalculation it still moves the focus on.
    if (o == txtLateFees && (enter || ke->key() == Qt::Key_Tab))
        RunNetChain();
    // Enter moves on from the lists and the check box too.
    if (enter && (o == lv1 || o == lv2 || o == chkSelectAll)) {
        focusNextChild();
        return true;
    }
    return false;
}

// --- Add, Save, Close --------------------------------------------------------------------------------

void frmFeesTransaction::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        fraFeesInformation->setEnabled(true);
        // Empties what the last entry left before the number and date of the new one are put in;
        // the other way round would wipe them.
        ClearReceiptEntry();
        Database &db = App::CompanyDatabase();
        // Without a next number the box stays empty for the clerk to fill in.
        const std::optional<qint64> next = nextReceiptNo(db);
        txtReceiptNo->setText(next ? QString::number(*next) : QString());
        const bool locked = receiptNumberLocked(db);
        txtReceiptNo->setReadOnly(locked);
        // A locked number is passed over by Tab and by the mouse as well, not merely read-only.
        txtReceiptNo->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
        openEntry(db);
        chkSelectAll->setChecked(true);
    });
}

Receipts::ReceiptEntry frmFeesTransaction::currentEntry() const
{
    // The ticks are read now, while m_grid dates from the last OK, so the two can differ. With
    // April and May ticked at OK and May unticked since, tickedMonths holds April alone and the
    // grid still holds both.
    ReceiptEntry e;
    e.date = dtpDate->date();
    e.receiptNo = txtReceiptNo->text();
    e.receiptNoLocked = txtReceiptNo->isReadOnly();
    readWindow(e);
    e.tickedMonths = FeeGridView::tickedMonths(lv2);
    e.grid = m_grid;
    return e;
}

void frmFeesTransaction::SaveEntry()
{
    // Forgets the previous save first; otherwise its success would pass the check at the end and
    // throw away an entry that was refused just now.
    m_lastSave = SaveResult();
    trapped(ErrorForm::Short, [&] {
        if (!studentReady())
            return;
        colourInputs();
        // What the boxes show is what is stored: amounts typed and not yet confirmed count now.
        if (txtLateFees->text() != m_lateFeesApplied)
            RunNetChain();
        showBalance();
        // The entry is read inside the callback, after the late fees and the balance have been
        // brought up to date.
        storeReceipt([&] { return saveReceipt(App::CompanyDatabase(), currentEntry()); }, true);
    });
    // Whatever failed above, a stored receipt never stays on screen ready to be saved again.
    if (m_lastSave.ok() && entryState())
        BackToIdle();
}

void frmFeesTransaction::BackToIdle()
{
    ClearReceiptEntry();
    fraFeesInformation->setEnabled(false);
    setMode(Mode::Idle);
    // storeReceipt holds cmdAdd down while it saves, so the button is given back here for the next
    // Add.
    cmdAdd->setEnabled(true);
}

void frmFeesTransaction::PrintSlip()
{
    // The receipt just saved: its number as stored and its months (the student is the window's).
    ReceiptSlipPrint::printFeeReceiptSlip(this, {m_lastSave.voucherId, QString::number(m_lastSave.receiptNo), m_grid.months});
}

void frmFeesTransaction::cmdClose_Click()
{
    trapped(ErrorForm::Short, [&] { closeOrCancel(entryState()); });
}

// --- The student ----------------------------------------------------------------------------------

void frmFeesTransaction::ClearStudent()
{
    // Clearing the rate box fires textChanged. The rollback puts the old value back on leaving,
    // also after an exception, and nests within a caller that has set the flag already.
    const QScopedValueRollback quiet(m_clearing, true);
    forgetStudent();
    // A student taken again is told again that nothing is due.
    m_noDuesToldFor = 0;
    // The admission number, receipt number, date and payment boxes are not in this list: they
    // belong to the entry and outlive a change of student.
    for (QLineEdit *b : {txtStudentID, txtFirstName, txtLastName, txtClassID, txtClassName, txtCategoryID, txtCategoryName, txtRouteID,
                         txtRouteName, txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo, txtOldBalance, txtTotalFees,
                         txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt, txtReason})
        b->clear();
    ClearGrid();
    imgPhoto->clear();
}

void frmFeesTransaction::ClearGrid()
{
    m_fillingGrid = true;
    lv1->clear();
    // A built grid has columns for its months; an empty one keeps the fees head alone.
    lv1->setColumnCount(1);
    lv1->setHeaderLabels({QStringLiteral("Fees Head")});
    lv2->clear();
    m_fillingGrid = false;
    m_grid = DuesGrid();
    m_concessionFromHeads = false;
    // Both callers have emptied the late fees box by now, so the two agree and leaving the box
    // does not start a recalculation.
    m_lateFeesApplied.clear();
}

void frmFeesTransaction::ShowStudent(const Receipts::Student &s, bool withRollAndPhoto)
{
    // Must come before putStudent, since it forgets the student and empties the very boxes
    // putStudent fills.
    ClearStudent();
    putStudent(s);
    txtStudent1->setText(s.firstName + QLatin1Char(' ') + s.lastName);
    if (withRollAndPhoto)
        txtRollNo->setText(s.rollNo);
}

bool frmFeesTransaction::LookupStudent()
{
    bool moveOn = false;
    trapped(ErrorForm::Short, [&] {
        const auto s = studentOfRegnNo();
        if (!s)
            return;
        ShowStudent(*s, true);
        ListDueMonths();
        LoadStudentPhoto(s->studentId, imgPhoto);
        // With no month due the focus stays on the admission number, where ListDueMonths has put
        // it, ready for another student.
        moveOn = lv2->topLevelItemCount() > 0;
    });
    return moveOn;
}

void frmFeesTransaction::OpenStudentSearch()
{
    StudentPick::openSearchFor(this, SearchForFeesReceipt);
}

void frmFeesTransaction::takePickedStudent(const PickedStudent &p)
{
    trapped(ErrorForm::Short, [&] {
        // The pick is read again in full so the roll number and photo are this student's too.
        auto s = pickedStudent(p);
        if (!s)
            return;
        s->firstName = p.firstName;
        ShowStudent(*s, true);
        // ShowStudent has joined first and last name in this box; the name as picked replaces
        // that.
        txtStudent1->setText(p.firstName);
        ListDueMonths();
        LoadStudentPhoto(s->studentId, imgPhoto);
    });
}

// --- Months and grid -----------------------------------------------------------------------------

void frmFeesTransaction::ListDueMonths(bool keepTicks)
{
    trapped(ErrorForm::Short, [&] {
        const DueContext ctx = DueContext::load(App::CompanyDatabase(), dueKey());
        const QTreeWidgetItem *was = keepTicks ? lv2->currentItem() : nullptr;
        // Only the id is kept, because refilling the list replaces its items; 0 means no month was
        // current.
        const int current = was ? was->data(0, FeeGridView::kIdRole).toInt() : 0;
        // The ticks are collected as an argument, before fillMonths replaces the list they are
        // read from.
        FeeGridView::fillMonths(lv2, ctx.dueMonths(), keepTicks ? FeeGridView::tickedMonths(lv2) : QVector<int>());
        if (lv2->topLevelItemCount() > 0) {
            QTreeWidgetItem *at = lv2->topLevelItem(0);
            // Finds the month that was current by its id, or stays on the first. If month 7 was
            // current and 6, 7 and 8 are listed, the second row is chosen; if 7 has gone, the
            // first.
            for (int i = 0; current && i < lv2->topLevelItemCount(); ++i)
                if (lv2->topLevelItem(i)->data(0, FeeGridView::kIdRole).toInt() == current)
                    at = lv2->topLevelItem(i);
            lv2->setCurrentItem(at);
            return;
        }
        // Said once for a student taken: listing again when the window comes back says it no more.
        if (m_noDuesToldFor == ctx.key().studentId && ctx.key().studentId != 0)
            return;
        // Marked before the message is shown, since closing a message can activate the window
        // again, which lists the months anew.
        m_noDuesToldFor = ctx.key().studentId;
        Msg::box(QStringLiteral("Fees has been deposited for all months of this particular student"), QStringLiteral("No Dues"),
                 Msg::Icon::Information);
        txtRegnNo->setFocus();
    });
}

void frmFeesTransaction::cmdOK_Click() { BuildDuesGrid(); }

void frmFeesTransaction::BuildDuesGrid()
{
    trapped(ErrorForm::Short, [&] {
        const QVector<int> months = FeeGridView::tickedMonths(lv2);
        Database &db = App::CompanyDatabase();
        const DueKey key = dueKey();
        const DueContext ctx = DueContext::load(db, key);
        // The balance is read from the database at each OK, so a figure typed into the box earlier
        // is replaced.
        const double old = Trapped::GetStudentOldBalance(key.studentId, db);
        m_grid = Receipts::buildDuesGrid(ctx, old, months);
        FillGrid();
        txtOldBalance->setText(fixed2(m_grid.oldBalance));
        // Added in whole paise so that no fraction is lost: 1500.10 and 249.90 become 150010 +
        // 24990 = 175000, shown as 1750.00.
        txtTotalFees->setText(fixed2(fromPaise(Money::paise(m_grid.gridTotal()) + Money::paise(m_grid.oldBalance))));
        takeGridConcession();
        lv1->setFocus();
        // With no month ticked or no student an empty grid is expected, so nothing is said about
        // the fees plan.
        if (!months.isEmpty() && key.studentId != 0 && !ctx.anythingPlanned())
            Msg::box(QStringLiteral("No Fees Plan has been made for the class and category of this student."), caption(),
                     Msg::Icon::Information);
    });
}

void frmFeesTransaction::FillGrid()
{
    m_fillingGrid = true;
    FeeGridView::show(lv1, m_grid);
    m_fillingGrid = false;
}

void frmFeesTransaction::lv1_ItemCheck(QTreeWidgetItem *)
{
    // Filling and retotalling change items too; only a tick by the clerk may go further.
    if (m_fillingGrid)
        return;
    RecalculateTotals();
}

void frmFeesTransaction::chkSelectAll_Click()
{
    // Held over all the heads, so the totals are worked out once at the end and not after each
    // tick.
    m_fillingGrid = true;
    tickAllHeads();
    m_fillingGrid = false;
    RecalculateTotals();
}

void frmFeesTransaction::RecalculateTotals()
{
    const int n = lv1->topLevelItemCount();
    // Before OK has built a grid, typing an old balance changes no totals.
    if (n == 0)
        return;
    // Sums written into lv1 can raise itemChanged, which would call this method again from within
    // itself.
    m_fillingGrid = true;
    FeeGridView::retotal(lv1, m_grid);
    m_fillingGrid = false;
    showGridTotals();
}

// --- Clearing and colours -------------------------------------------------------------------------

void frmFeesTransaction::ClearReceiptEntry()
{
    // Goes further than ClearStudent: the admission number, receipt number and payment boxes are
    // emptied as well.
    const QScopedValueRollback quiet(m_clearing, true);
    clearBoxes();
    m_noDuesToldFor = 0;
    chkSelectAll->setChecked(false);
    ClearGrid();
}
