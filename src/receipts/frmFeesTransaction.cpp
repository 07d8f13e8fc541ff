#include "frmFeesTransaction.h"
#include "AppState.h"
#include "FeeArithmetic.h"
#include "FeeSetupWidgets.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "ReceiptWidgets.h"
#include "Rights.h"
#include "Twips.h"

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
namespace W = FeeSetupWidgets;
namespace R = ReceiptWidgets;

namespace {
const QString kAdd = QStringLiteral("&Add");
const QString kSave = QStringLiteral("&Save");
const QString kTotals = QStringLiteral("     Totals");

QTreeWidget *checkList(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setAllColumnsShowFocus(true);
    l->header()->setSectionsMovable(false);
    l->setSortingEnabled(false);
    return l;
}
} // namespace

frmFeesTransaction::frmFeesTransaction(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmFeesTransaction"));
    setWindowTitle(QString());
    W::applyWindowFont(this);
    setFixedSize(tw(12720), tw(7860));

    lblHeader = W::header(this, QStringLiteral("FEES RECEIPT"), 120, 60, 7200, 600);
    cmdAdd = makeCommandButton(QStringLiteral("cmdAdd"), kAdd, this, 9840, 150, 1500, 450);
    cmdClose = R::closeButton(this, 12180, 60, 420, 420);

    fraFeesInformation = W::frame(this, QStringLiteral("fraFeesInformation"), QStringLiteral("Fees Information"), 120, 720, 12480, 7020);
    QWidget *f = fraFeesInformation;

    W::label(f, QString(), QStringLiteral("Date"), 240, 330, 1200, 300);
    dtpDate = new QDateEdit(f);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setGeometry(twRect(1560, 300, 1560, 330));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtpDate->setToolTip(QStringLiteral("Click to Choose Start Date"));
    W::label(f, QString(), QStringLiteral("Receipt No."), 3300, 330, 1100, 300);
    txtReceiptNo = W::box(f, QStringLiteral("txtReceiptNo"), 4440, 300, 1320, 330);
    txtReceiptNo->setAlignment(Qt::AlignCenter);

    W::label(f, QString(), QStringLiteral("Admission No."), 240, 750, 1300, 300);
    txtRegnNo = W::box(f, QStringLiteral("txtRegnNo"), 1560, 720, 1800, 330);
    R::hint(f, QStringLiteral("[F4] - Search"), 3480, 750, 1500, 300);

    W::label(f, QString(), QStringLiteral("Name"), 240, 1170, 1300, 300);
    txtStudent1 = R::displayBox(f, QStringLiteral("txtStudent1"), 1560, 1140, 3240, 330);
    W::label(f, QString(), QStringLiteral("Father's Name"), 5040, 1170, 1400, 300);
    txtStudent2 = R::displayBox(f, QStringLiteral("txtStudent2"), 6480, 1140, 3360, 330);
    W::label(f, QString(), QStringLiteral("Class"), 240, 1590, 1300, 300);
    txtStudent3 = R::displayBox(f, QStringLiteral("txtStudent3"), 1560, 1560, 1800, 330);
    W::label(f, QString(), QStringLiteral("Roll No."), 3480, 1590, 800, 300);
    txtRollNo = R::displayBox(f, QStringLiteral("txtRollNo"), 4320, 1560, 480, 330);
    W::label(f, QString(), QStringLiteral("Category"), 5040, 1590, 1400, 300);
    txtStudent4 = R::displayBox(f, QStringLiteral("txtStudent4"), 6480, 1560, 3360, 330);

    fraPhoto = W::frame(f, QStringLiteral("fraPhoto"), QString(), 10560, 180, 1680, 1740);
    imgPhoto = new QLabel(fraPhoto);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(60, 60, 1560, 1620));
    imgPhoto->setScaledContents(true);

    lv2 = checkList(f, QStringLiteral("lv2"), 240, 2100, 1560, 3480);
    lv2->setHeaderLabels({QStringLiteral("Month"), QStringLiteral("ID")});
    lv2->setColumnWidth(0, tw(1300));
    lv2->setColumnHidden(1, true);
    cmdOK = makeCommandButton(QStringLiteral("cmdOK"), QStringLiteral("&OK"), f, 240, 5700, 1560, 450);

    lv1 = checkList(f, QStringLiteral("lv1"), 1920, 2100, 7800, 3480);
    lv1->setHeaderLabels({QStringLiteral("Fees Head")});
    chkSelectAll = new QCheckBox(QStringLiteral("Select &All"), f);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setGeometry(twRect(1920, 5700, 1800, 330));

    const struct {
        QLineEdit **box;
        const char *name;
        const char *label;
    } amounts[] = {{&txtOldBalance, "txtOldBalance", "Old Balance"},       {&txtTotalFees, "txtTotalFees", "Total Fees"},
                   {&txtLateFees, "txtLateFees", "Late Fees"},             {&txtConcessionRate, "txtConcessionRate", "Concession [%]"},
                   {&txtConcessionAmt, "txtConcessionAmt", "Concession Amt"}, {&txtNetFees, "txtNetFees", "Net Fees"},
                   {&txtReceiptAmt, "txtReceiptAmt", "Receipt Amt"},       {&txtBalAmt, "txtBalAmt", "Balance Amt"}};
    int y = 2100;
    for (const auto &a : amounts) {
        W::label(f, QString(), QString::fromLatin1(a.label), 9900, y + 30, 1260, 300);
        *a.box = W::box(f, QString::fromLatin1(a.name), 11160, y, 1200, 330);
        (*a.box)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        y += 435;
    }
    txtTotalFees->setReadOnly(true);
    txtTotalFees->setFocusPolicy(Qt::NoFocus);

    W::label(f, QString(), QStringLiteral("Payment Mode"), 240, 6270, 1300, 300);
    cboPaymentMode = new QComboBox(f);
    cboPaymentMode->setObjectName(QStringLiteral("cboPaymentMode"));
    cboPaymentMode->setGeometry(twRect(1560, 6240, 1560, 330));
    cboPaymentMode->addItems({QStringLiteral("Cash"), QStringLiteral("Cheque / DD")});
    W::label(f, QString(), QStringLiteral("Bank Name"), 3300, 6270, 1000, 300);
    txtBankName = W::box(f, QStringLiteral("txtBankName"), 4320, 6240, 2280, 330);
    W::label(f, QString(), QStringLiteral("Cheque / DD No."), 6780, 6270, 1500, 300);
    txtChequeNo = W::box(f, QStringLiteral("txtChequeNo"), 8280, 6240, 1440, 330);
    W::label(f, QString(), QStringLiteral("Cheque Date"), 9900, 6270, 1260, 300);
    txtChequeDate = W::box(f, QStringLiteral("txtChequeDate"), 11160, 6240, 1200, 330);
    W::label(f, QString(), QStringLiteral("Remarks"), 240, 6660, 1300, 300);
    txtReason = W::box(f, QStringLiteral("txtReason"), 1560, 6630, 6600, 330);
    R::hint(f, QStringLiteral("{e.g. Reason for ceoncession)"), 8280, 6660, 3000, 300);

    auto *hidden = W::frame(this, QStringLiteral("fraHidden"), QString(), 0, 0, 600, 300);
    txtStudentID = R::hiddenBox(hidden, QStringLiteral("txtStudentID"));
    txtFirstName = R::hiddenBox(hidden, QStringLiteral("txtFirstName"));
    txtLastName = R::hiddenBox(hidden, QStringLiteral("txtLastName"));
    txtClassID = R::hiddenBox(hidden, QStringLiteral("txtClassID"));
    txtClassName = R::hiddenBox(hidden, QStringLiteral("txtClassName"));
    txtCategoryID = R::hiddenBox(hidden, QStringLiteral("txtCategoryID"));
    txtCategoryName = R::hiddenBox(hidden, QStringLiteral("txtCategoryName"));
    txtRouteID = R::hiddenBox(hidden, QStringLiteral("txtRouteID"));
    txtRouteName = R::hiddenBox(hidden, QStringLiteral("txtRouteName"));
    txtVoucherID = R::hiddenBox(hidden, QStringLiteral("txtVoucherID"));
    hidden->hide();

    // Tab order: date, receipt number, admission number, months, OK, grid, the amounts, payment,
    // remarks, Add, old balance, Select All, Close.
    const QList<QWidget *> order{dtpDate,      txtReceiptNo,  txtRegnNo,        lv2,          cmdOK,         lv1,
                                 txtLateFees,  txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt,
                                 cboPaymentMode, txtBankName, txtChequeNo,      txtChequeDate, txtReason,    cmdAdd,
                                 txtOldBalance, chkSelectAll, cmdClose};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    StripeListView(lv1);
    StripeListView(lv2);
    installEnterAsTab(this);
    for (QLineEdit *b : {txtOldBalance, txtTotalFees, txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt})
        installKeyFilter(b, KeyFilterKind::Numeric);
    // Installed after Enter-as-Tab, so these handlers see a key first.
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w) ||
            qobject_cast<QTreeWidget *>(w) || qobject_cast<QCheckBox *>(w))
            w->installEventFilter(this);

    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdOK, &CommandButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    connect(lv1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) { lv1_ItemCheck(item); });
    connect(txtConcessionRate, &QLineEdit::textChanged, this, [this] {
        if (m_clearing)
            return;
        txtConcessionAmt->setText(plain(round2Even(readNumber(txtTotalFees->text()) * (readNumber(txtConcessionRate->text()) / 100.0))));
        RunNetChain();
    });
    connect(txtConcessionRate, &QLineEdit::textEdited, this, [this] { m_concessionFromHeads = false; });
    connect(txtConcessionAmt, &QLineEdit::textEdited, this, [this] { m_concessionFromHeads = false; });
    connect(txtOldBalance, &QLineEdit::textEdited, this, [this] { RecalculateTotals(); });

    // Loading.
    trapped(ErrorForm::Short, [&] {
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Add))
            cmdAdd->hide();
        App::CallerType = SearchForFeesReceipt;
        StudentPick::setTarget(SearchForFeesReceipt, this);
        ClearReceiptEntry();
        if (EnsureCompanyDatabase())
            ensureReceiptIndexes(App::CompanyDatabase());
        fraFeesInformation->setEnabled(false);
        ColourReceiptInputs();
    });
}

bool frmFeesTransaction::entryState() const { return cmdAdd->caption() == kSave; }

bool frmFeesTransaction::hasEntryInProgress() const { return entryState(); }

DueKey frmFeesTransaction::dueKey() const
{
    DueKey k;
    k.studentId = qint64(readNumber(txtStudentID->text()));
    k.classId = qint64(readNumber(txtClassID->text()));
    k.categoryId = qint64(readNumber(txtCategoryID->text()));
    k.routeId = qint64(readNumber(txtRouteID->text()));
    return k;
}

// --- Events --------------------------------------------------------------------------------------

bool frmFeesTransaction::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Form_Activate();
    return QWidget::event(e);
}

void frmFeesTransaction::Form_Activate()
{
    Workspace::RegMDIChild(this);
    // Coming back with a student on the window: the months due are listed again (a receipt may
    // have been saved elsewhere meanwhile); the months still ticked stay ticked.
    if (readNumber(txtStudentID->text()) != 0)
        ListDueMonths(false, true);
}

bool frmFeesTransaction::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        auto *w = qobject_cast<QWidget *>(o);
        static const char *const selecting[] = {"txtReceiptNo", "txtRegnNo", "txtLateFees", "txtConcessionRate", "txtConcessionAmt", "txtNetFees",
                                                "txtReceiptAmt", "txtBalAmt", "txtBankName", "txtChequeNo", "txtChequeDate", "txtReason"};
        for (const char *n : selecting)
            if (w->objectName() == QLatin1String(n)) {
                ColourReceiptInputs();
                R::setBack(w, App::focusBackColour());
                R::selectAllSoon(static_cast<QLineEdit *>(w));
            }
        if (w == cboPaymentMode) {
            ColourReceiptInputs();
            R::setBack(w, App::focusBackColour());
        }
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        if (o == txtReceiptAmt)
            txtBalAmt->setText(plain(readNumber(txtNetFees->text()) - readNumber(txtReceiptAmt->text())));
        else if (o == txtLateFees && txtLateFees->text() != m_lateFeesApplied)
            RunNetChain();   // late fees typed and left without Enter count as well
        return false;
    }
    if (e->type() == QEvent::KeyRelease && o == txtConcessionAmt) {
        RunNetChain();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (o == txtRegnNo && entryState()) {
        if (enter)
            return !LookupStudent();   // a student not taken keeps the focus here
        if (ke->key() == Qt::Key_F4) {
            OpenStudentSearch();
            return true;
        }
    }
    if (o == txtLateFees && (enter || ke->key() == Qt::Key_Tab))
        RunNetChain();
    // The date picker takes Enter itself: Enter moves on from it as from any box.
    if (enter && (o == dtpDate || o->parent() == dtpDate)) {
        focusNextChild();
        return true;
    }
    // Enter moves on from the lists and the check box too.
    if (enter && (o == lv1 || o == lv2 || o == chkSelectAll)) {
        focusNextChild();
        return true;
    }
    return false;
}

// --- Add, Save, Close --------------------------------------------------------------------------------

void frmFeesTransaction::cmdAdd_Click()
{
    if (cmdAdd->caption() == kAdd)
        AddEntry();
    else
        SaveEntry();
}

void frmFeesTransaction::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        fraFeesInformation->setEnabled(true);
        ClearReceiptEntry();
        Database &db = App::CompanyDatabase();
        txtReceiptNo->setText(QString::number(nextReceiptNo(db)));
        const bool locked = receiptNumberLocked(db);
        txtReceiptNo->setReadOnly(locked);
        txtReceiptNo->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
        dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        dtpDate->setDate(defaultReceiptDate(db));
        dtpDate->setFocus();
        cmdAdd->setCaption(kSave);
        cboPaymentMode->setCurrentIndex(0);
        ColourReceiptInputs();
        chkSelectAll->setChecked(true);
    });
}

Receipts::ReceiptEntry frmFeesTransaction::currentEntry() const
{
    ReceiptEntry e;
    e.date = dtpDate->date();
    e.receiptNo = txtReceiptNo->text();
    e.receiptNoLocked = txtReceiptNo->isReadOnly();
    e.student.studentId = qint64(readNumber(txtStudentID->text()));
    e.student.regnNo = txtRegnNo->text();
    e.student.firstName = txtFirstName->text();
    e.student.lastName = txtLastName->text();
    e.student.fatherName = txtStudent2->text();
    e.student.rollNo = txtRollNo->text();
    e.student.classId = qint64(readNumber(txtClassID->text()));
    e.student.className = txtClassName->text();
    e.student.categoryId = qint64(readNumber(txtCategoryID->text()));
    e.student.categoryName = txtCategoryName->text();
    e.student.routeId = qint64(readNumber(txtRouteID->text()));
    e.student.routeName = txtRouteName->text();
    for (int i = 0; i < lv2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lv2->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked)
            e.tickedMonths.push_back(it->text(1).toInt());
    }
    e.grid = m_grid;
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
    return e;
}

void frmFeesTransaction::SaveEntry()
{
    m_lastSave = SaveResult();
    trapped(ErrorForm::Short, [&] {
        if (txtRegnNo->text().isEmpty() || txtStudentID->text().isEmpty()) {
            Msg::box(QStringLiteral("Please select a student"), caption(), Msg::Icon::Information);
            txtRegnNo->setFocus();
            return;
        }
        ColourReceiptInputs();
        // What the boxes show is what is stored: amounts typed and not yet confirmed count now.
        if (txtLateFees->text() != m_lateFeesApplied)
            RunNetChain();
        txtBalAmt->setText(plain(readNumber(txtNetFees->text()) - readNumber(txtReceiptAmt->text())));
        // No second Save while this one is under way.
        cmdAdd->setEnabled(false);
        m_lastSave = saveReceipt(App::CompanyDatabase(), currentEntry());
        cmdAdd->setEnabled(true);
        if (m_lastSave.status == SaveResult::Refused) {
            Msg::box(m_lastSave.message, caption(), Msg::Icon::Information);
            if (auto *w = findChild<QWidget *>(m_lastSave.focus))
                w->setFocus();
            return;
        }
        if (m_lastSave.status == SaveResult::Failed) {
            Msg::box(standardErrorText(m_lastSave.errorNumber, m_lastSave.message, ErrorForm::Short) +
                     QStringLiteral("\r\rThe receipt has not been saved."));
            return;
        }
        // Stored: from here on the window goes back to idle whatever happens.
        cmdAdd->setCaption(kAdd);
        cmdAdd->setEnabled(false);
        txtVoucherID->setText(QString::number(m_lastSave.voucherId));
        txtReceiptNo->setText(QString::number(m_lastSave.receiptNo));
        trapped(ErrorForm::Short, [&] {
            Msg::box(QStringLiteral("New Fees has been Added."), caption(), Msg::Icon::Information);
            if (Msg::box(QStringLiteral("Do you want to Print Slip"), QStringLiteral("Slip Printing"), Msg::Icon::Question,
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                Workspace::notThereYet(QStringLiteral("The receipt slip"));
        });
        BackToIdle();
    });
    // Whatever failed above, a stored receipt never stays on screen ready to be saved again.
    if (m_lastSave.ok() && entryState())
        BackToIdle();
}

void frmFeesTransaction::BackToIdle()
{
    ClearReceiptEntry();
    fraFeesInformation->setEnabled(false);
    cmdAdd->setCaption(kAdd);
    cmdAdd->setEnabled(true);
}

void frmFeesTransaction::cmdClose_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (!entryState()) {
            close();
            return;
        }
        if (Msg::box(QStringLiteral("Do you want to Cancel Transaction?"), QString(), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        BackToIdle();
    });
}

// --- The student ----------------------------------------------------------------------------------

void frmFeesTransaction::ClearStudent()
{
    const QScopedValueRollback quiet(m_clearing, true);
    for (QLineEdit *b : {txtStudentID, txtFirstName, txtLastName, txtClassID, txtClassName, txtCategoryID, txtCategoryName, txtRouteID,
                         txtRouteName, txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo, txtOldBalance, txtTotalFees,
                         txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt, txtReason})
        b->clear();
    m_fillingGrid = true;
    lv1->clear();
    lv1->setColumnCount(1);
    lv1->setHeaderLabels({QStringLiteral("Fees Head")});
    lv2->clear();
    m_fillingGrid = false;
    m_grid = DuesGrid();
    m_concessionFromHeads = false;
    m_lateFeesApplied.clear();
    imgPhoto->clear();
}

void frmFeesTransaction::ShowStudent(const Receipts::Student &s, bool withRollAndPhoto)
{
    ClearStudent();
    txtStudentID->setText(QString::number(s.studentId));
    txtFirstName->setText(s.firstName);
    txtStudent1->setText(s.firstName + QLatin1Char(' ') + s.lastName);
    txtStudent2->setText(s.fatherName);
    txtStudent3->setText(s.className);
    txtStudent4->setText(s.categoryName);
    txtClassID->setText(QString::number(s.classId));
    txtClassName->setText(s.className);
    txtCategoryID->setText(QString::number(s.categoryId));
    txtCategoryName->setText(s.categoryName);
    txtRouteID->setText(QString::number(s.routeId));
    txtRouteName->setText(s.routeName);
    if (withRollAndPhoto)
        txtRollNo->setText(s.rollNo);
}

bool frmFeesTransaction::LookupStudent()
{
    bool moveOn = false;
    trapped(ErrorForm::Short, [&] {
        const auto s = findStudentByRegnNo(App::CompanyDatabase(), txtRegnNo->text());
        if (!s) {
            Msg::box(QStringLiteral("No Student Found for this Registration No."));
            txtRegnNo->setFocus();
            return;
        }
        if (s->discontinued()) {
            Msg::box(QStringLiteral("Student has been discontinued and fees can not be entered"));
            return;
        }
        ShowStudent(*s, true);
        ListDueMonths(true, false);
        LoadStudentPhoto(s->studentId, imgPhoto);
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
        if (!entryState())
            return;
        // The pick is read again in full so the roll number and photo are this student's too.
        auto s = readStudent(App::CompanyDatabase(), p.studentId);
        if (!s)
            return;
        txtRegnNo->setText(s->regnNo);
        s->firstName = p.firstName;
        ShowStudent(*s, true);
        txtStudent1->setText(p.firstName);
        ListDueMonths(true, false);
        LoadStudentPhoto(s->studentId, imgPhoto);
    });
}

// --- Months and grid -----------------------------------------------------------------------------

void frmFeesTransaction::ListDueMonths(bool tellWhenNoDues, bool keepTicks)
{
    const auto work = [&] {
        QSet<int> ticked;
        if (keepTicks)
            for (int i = 0; i < lv2->topLevelItemCount(); ++i)
                if (lv2->topLevelItem(i)->checkState(0) == Qt::Checked)
                    ticked.insert(lv2->topLevelItem(i)->text(1).toInt());
        const DueContext ctx = DueContext::load(App::CompanyDatabase(), dueKey());
        lv2->clear();
        for (int m : ctx.dueMonths()) {
            auto *it = new QTreeWidgetItem(lv2, {monthName(m), QString::number(m)});
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(0, ticked.contains(m) ? Qt::Checked : Qt::Unchecked);
        }
        if (lv2->topLevelItemCount() > 0)
            lv2->setCurrentItem(lv2->topLevelItem(0));
        if (lv2->topLevelItemCount() == 0 && tellWhenNoDues) {
            Msg::box(QStringLiteral("Fees has been deposited for all months of this particular student"), QStringLiteral("No Dues"),
                     Msg::Icon::Information);
            txtRegnNo->setFocus();
        }
    };
    if (tellWhenNoDues) {
        trapped(ErrorForm::Short, work);
        return;
    }
    // Listing again on activation stays quiet: a box here would activate the window again when it
    // closes. A failure leaves the list as it was.
    try {
        work();
    } catch (const std::exception &) {
    }
}

void frmFeesTransaction::cmdOK_Click() { BuildDuesGrid(); }

void frmFeesTransaction::BuildDuesGrid()
{
    trapped(ErrorForm::Short, [&] {
        QVector<int> months;
        for (int i = 0; i < lv2->topLevelItemCount(); ++i)
            if (lv2->topLevelItem(i)->checkState(0) == Qt::Checked)
                months.push_back(lv2->topLevelItem(i)->text(1).toInt());
        Database &db = App::CompanyDatabase();
        const DueKey key = dueKey();
        const DueContext ctx = DueContext::load(db, key);
        const double old = GetStudentOldBalance(key.studentId, db);
        m_grid = Receipts::buildDuesGrid(ctx, old, months);
        FillGrid();
        txtOldBalance->setText(fixed2(m_grid.oldBalance));
        txtTotalFees->setText(fixed2(fromPaise(toPaise(m_grid.gridTotal()) + toPaise(m_grid.oldBalance))));
        txtConcessionAmt->setText(plain(m_grid.tickedConcession()));
        m_concessionFromHeads = true;
        if (m_grid.concessionFound())
            txtReason->setText(m_grid.reason());
        RunNetChain();
        lv1->setFocus();
        if (!months.isEmpty() && key.studentId != 0 && !ctx.anythingPlanned())
            Msg::box(QStringLiteral("No Fees Plan has been made for the class and category of this student."), caption(),
                     Msg::Icon::Information);
    });
}

void frmFeesTransaction::FillGrid()
{
    m_fillingGrid = true;
    lv1->clear();
    QStringList heads{QStringLiteral("Fees Head"), QStringLiteral("ID")};
    for (int m : m_grid.months)
        heads << monthName(m);
    heads << QStringLiteral("Total");
    lv1->setColumnCount(int(heads.size()));
    lv1->setHeaderLabels(heads);
    lv1->setColumnWidth(0, tw(2000));
    lv1->setColumnHidden(1, true);
    for (int c = 2; c < heads.size(); ++c) {
        lv1->setColumnWidth(c, tw(1200));
        lv1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const GridRow &row : m_grid.rows) {
        QStringList cells{row.name, QString::number(row.feesId)};
        for (const auto &c : row.cells)
            cells << (c ? plain(*c) : QString());
        cells << plain(row.total);
        auto *it = new QTreeWidgetItem(lv1, cells);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Checked);
        for (int c = 2; c < heads.size(); ++c)
            it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    auto *totals = new QTreeWidgetItem(lv1, QStringList{QString(), kTotals});
    totals->setFlags(totals->flags() | Qt::ItemIsUserCheckable);
    totals->setCheckState(0, Qt::Unchecked);
    const QVector<double> sums = m_grid.columnSums();
    for (int k = 0; k < sums.size(); ++k) {
        totals->setText(2 + k, fixed2(sums[k]));
        totals->setTextAlignment(2 + k, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_fillingGrid = false;
}

void frmFeesTransaction::lv1_ItemCheck(QTreeWidgetItem *)
{
    if (m_fillingGrid)
        return;
    RecalculateTotals();
}

void frmFeesTransaction::chkSelectAll_Click()
{
    m_fillingGrid = true;
    const Qt::CheckState s = chkSelectAll->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i)
        lv1->topLevelItem(i)->setCheckState(0, s);
    m_fillingGrid = false;
    RecalculateTotals();
}

void frmFeesTransaction::RecalculateTotals()
{
    const int n = lv1->topLevelItemCount();
    if (n == 0)
        return;
    // The rows of the grid and the rows on screen are the same rows in the same order; the last
    // row on screen is the totals row.
    for (int i = 0; i < m_grid.rows.size() && i < n - 1; ++i)
        m_grid.rows[i].ticked = lv1->topLevelItem(i)->checkState(0) == Qt::Checked;
    QTreeWidgetItem *totals = lv1->topLevelItem(n - 1);
    const QVector<double> sums = m_grid.columnSums();
    m_fillingGrid = true;
    for (int k = 0; k < sums.size(); ++k)
        totals->setText(2 + k, fixed2(sums[k]));
    m_fillingGrid = false;
    txtTotalFees->setText(fixed2(fromPaise(toPaise(m_grid.gridTotal()) + toPaise(readNumber(txtOldBalance->text())))));
    // A head's concession leaves the receipt with its row.
    if (m_concessionFromHeads)
        txtConcessionAmt->setText(plain(m_grid.tickedConcession()));
    RunNetChain();
}

void frmFeesTransaction::RunNetChain()
{
    const NetChain c = netChain(txtTotalFees->text(), txtLateFees->text(), txtConcessionAmt->text());
    txtNetFees->setText(c.netFees);
    txtReceiptAmt->setText(c.receiptAmt);
    txtBalAmt->setText(c.balAmt);
    m_lateFeesApplied = txtLateFees->text();
}

// --- Clearing and colours -------------------------------------------------------------------------

void frmFeesTransaction::ClearReceiptEntry()
{
    const QScopedValueRollback quiet(m_clearing, true);
    for (QLineEdit *b : findChildren<QLineEdit *>()) {
        if (qobject_cast<QDateEdit *>(b->parentWidget()) || qobject_cast<QComboBox *>(b->parentWidget()))
            continue;   // the editors inside the date picker and the combo box
        b->clear();
    }
    chkSelectAll->setChecked(false);
    m_fillingGrid = true;
    lv1->clear();
    lv1->setColumnCount(1);
    lv1->setHeaderLabels({QStringLiteral("Fees Head")});
    lv2->clear();
    m_fillingGrid = false;
    m_grid = DuesGrid();
    m_concessionFromHeads = false;
    m_lateFeesApplied.clear();
}

void frmFeesTransaction::ColourReceiptInputs()
{
    const QColor input = App::inputBackColour();
    for (QWidget *w : findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) && !qobject_cast<QDateEdit *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget())) ||
            qobject_cast<QComboBox *>(w))
            R::setBack(w, input);
    for (QLineEdit *b : {txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo, txtOldBalance, txtTotalFees})
        R::setBack(b, R::displayGrey());
}
