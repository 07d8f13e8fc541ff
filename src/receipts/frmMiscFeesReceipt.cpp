#include "frmMiscFeesReceipt.h"
#include "AppState.h"
#include "FeeSetupWidgets.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "ReceiptWidgets.h"
#include "Rights.h"
#include "Twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace Receipts;
namespace W = FeeSetupWidgets;
namespace R = ReceiptWidgets;

namespace {
const QString kAdd = QStringLiteral("&Add");
const QString kSave = QStringLiteral("&Save");
const QString kUpdate = QStringLiteral("&Update");
const QString kClose = QStringLiteral("&Close");
const QString kCancel = QStringLiteral("&Cancel");
} // namespace

frmMiscFeesReceipt::frmMiscFeesReceipt(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMiscFeesReceipt"));
    setWindowTitle(QString());
    W::applyWindowFont(this);
    setFixedSize(tw(11880), tw(7620));

    lblHeader = W::header(this, QStringLiteral("MISC. FEES RECEIPT"), 120, 60, 6300, 600);
    cmdAdd = makeCommandButton(QStringLiteral("cmdAdd"), kAdd, this, 6600, 150, 1140, 450);
    cmdPrint = makeCommandButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"), this, 7800, 150, 1140, 450);
    cmdDelete = makeCommandButton(QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), this, 9000, 150, 1140, 450);
    cmdClose = R::closeButton(this, 10200, 150, 1500, 450);

    fraFeesInformation = W::frame(this, QStringLiteral("fraFeesInformation"), QStringLiteral("Fees Information"), 120, 720, 11640, 6780);
    QWidget *f = fraFeesInformation;

    W::label(f, QString(), QStringLiteral("Receipt No."), 240, 330, 1300, 300);
    txtReceiptNo = W::box(f, QStringLiteral("txtReceiptNo"), 1560, 300, 1200, 330);
    txtReceiptNo->setAlignment(Qt::AlignCenter);
    W::label(f, QString(), QStringLiteral("Date"), 3000, 330, 600, 300);
    dtpDate = new QDateEdit(f);
    dtpDate->setObjectName(QStringLiteral("dtpDate"));
    dtpDate->setGeometry(twRect(3600, 300, 1560, 330));
    dtpDate->setCalendarPopup(true);
    dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    dtpDate->setToolTip(QStringLiteral("Click to Choose Start Date"));

    W::label(f, QString(), QStringLiteral("Admission No."), 240, 750, 1300, 300);
    txtRegnNo = W::box(f, QStringLiteral("txtRegnNo"), 1560, 720, 1800, 330);
    R::hint(f, QStringLiteral("[F4] - Search"), 3480, 750, 1500, 300);
    W::label(f, QString(), QStringLiteral("Name"), 240, 1170, 1300, 300);
    txtStudent1 = R::displayBox(f, QStringLiteral("txtStudent1"), 1560, 1140, 3240, 330);
    W::label(f, QString(), QStringLiteral("Father's Name"), 5040, 1170, 1400, 300);
    txtStudent2 = R::displayBox(f, QStringLiteral("txtStudent2"), 6480, 1140, 3000, 330);
    W::label(f, QString(), QStringLiteral("Class"), 240, 1590, 1300, 300);
    txtStudent3 = R::displayBox(f, QStringLiteral("txtStudent3"), 1560, 1560, 1800, 330);
    W::label(f, QString(), QStringLiteral("Roll No."), 3480, 1590, 800, 300);
    txtRollNo = R::displayBox(f, QStringLiteral("txtRollNo"), 4320, 1560, 480, 330);
    W::label(f, QString(), QStringLiteral("Category"), 5040, 1590, 1400, 300);
    txtStudent4 = R::displayBox(f, QStringLiteral("txtStudent4"), 6480, 1560, 3000, 330);
    W::label(f, QString(), QStringLiteral("Old Balance"), 240, 2010, 1300, 300);
    txtOldBalance = W::box(f, QStringLiteral("txtOldBalance"), 1560, 1980, 1200, 330);
    txtOldBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtOldBalance->setFocusPolicy(Qt::ClickFocus);

    fraPhoto = W::frame(f, QStringLiteral("fraPhoto"), QString(), 9840, 180, 1680, 1740);
    imgPhoto = new QLabel(fraPhoto);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(60, 60, 1560, 1620));
    imgPhoto->setScaledContents(true);

    W::label(f, QString(), QStringLiteral("Fees Head Name"), 240, 2490, 1300, 300);
    cboFeesName = new QComboBox(f);
    cboFeesName->setObjectName(QStringLiteral("cboFeesName"));
    cboFeesName->setGeometry(twRect(1560, 2460, 3240, 330));
    W::label(f, QString(), QStringLiteral("Amount"), 5040, 2490, 800, 300);
    txtAmount = W::box(f, QStringLiteral("txtAmount"), 5880, 2460, 1200, 330);
    txtAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdAddItem = makeCommandButton(QStringLiteral("cmdAddItem"), QStringLiteral("&Add Item"), f, 7200, 2430, 1200, 400);

    lv1 = W::reportList(f, QStringLiteral("lv1"), {QStringLiteral("FeesID"), QStringLiteral("Fees Head Name"), QStringLiteral("Amount")},
                        {800, 4200, 1500}, 240, 2940, 7200, 2700);
    lv1->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);

    const struct {
        QLineEdit **box;
        const char *name;
        const char *label;
    } amounts[] = {{&txtTotalFees, "txtTotalFees", "Total Fees"},         {&txtLateFees, "txtLateFees", "Late Fees"},
                   {&txtConcessionRate, "txtConcessionRate", "Concession [%]"}, {&txtConcessionAmt, "txtConcessionAmt", "Concession Amt"},
                   {&txtNetFees, "txtNetFees", "Net Fees"},               {&txtReceiptAmt, "txtReceiptAmt", "Receipt Amt"},
                   {&txtBalAmt, "txtBalAmt", "Balance Amt"}};
    int y = 2940;
    for (const auto &a : amounts) {
        W::label(f, QString(), QString::fromLatin1(a.label), 7680, y + 30, 1560, 300);
        *a.box = W::box(f, QString::fromLatin1(a.name), 9360, y, 1500, 330);
        (*a.box)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        y += 390;
    }
    txtTotalFees->setReadOnly(true);
    txtTotalFees->setFocusPolicy(Qt::NoFocus);

    W::label(f, QString(), QStringLiteral("Payment Mode"), 240, 5850, 1300, 300);
    cboPaymentMode = new QComboBox(f);
    cboPaymentMode->setObjectName(QStringLiteral("cboPaymentMode"));
    cboPaymentMode->setGeometry(twRect(1560, 5820, 1560, 330));
    cboPaymentMode->addItems({QStringLiteral("Cash"), QStringLiteral("Cheque / DD")});
    W::label(f, QString(), QStringLiteral("Bank Name"), 3300, 5850, 1000, 300);
    txtBankName = W::box(f, QStringLiteral("txtBankName"), 4320, 5820, 2040, 330);
    W::label(f, QString(), QStringLiteral("Cheque / DD No."), 6480, 5850, 1400, 300);
    txtChequeNo = W::box(f, QStringLiteral("txtChequeNo"), 7920, 5820, 1300, 330);
    W::label(f, QString(), QStringLiteral("Cheque Date"), 9360, 5850, 1080, 300);
    txtChequeDate = W::box(f, QStringLiteral("txtChequeDate"), 10440, 5820, 1080, 330);
    W::label(f, QString(), QStringLiteral("Remarks"), 240, 6270, 1300, 300);
    txtReason = W::box(f, QStringLiteral("txtReason"), 1560, 6240, 6000, 330);
    R::hint(f, QStringLiteral("{e.g. Reason for ceoncession)"), 7680, 6270, 3000, 300);

    auto *hidden = W::frame(this, QStringLiteral("fraHidden"), QString(), 0, 0, 600, 300);
    for (auto [box, name] : {std::pair{&txtVoucherID, "txtVoucherID"}, std::pair{&txtStudentID, "txtStudentID"},
                             std::pair{&txtFirstName, "txtFirstName"}, std::pair{&txtLastName, "txtLastName"},
                             std::pair{&txtClassID, "txtClassID"}, std::pair{&txtClassName, "txtClassName"},
                             std::pair{&txtCategoryID, "txtCategoryID"}, std::pair{&txtCategoryName, "txtCategoryName"},
                             std::pair{&txtRouteID, "txtRouteID"}, std::pair{&txtRouteName, "txtRouteName"},
                             std::pair{&txtFeesID, "txtFeesID"}, std::pair{&txtFeesConcessionID, "txtFeesConcessionID"}})
        *box = R::hiddenBox(hidden, QString::fromLatin1(name));
    hidden->hide();

    const QList<QWidget *> order{dtpDate,      txtReceiptNo,     txtRegnNo,        cboFeesName, txtAmount,     cmdAddItem,
                                 txtLateFees,  txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt, txtBalAmt,
                                 cboPaymentMode, txtBankName,    txtChequeNo,      txtChequeDate, txtReason,   cmdAdd,
                                 cmdPrint,     cmdDelete,        cmdClose,         lv1};
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    StripeListView(lv1);
    installEnterAsTab(this);
    for (QLineEdit *b : {txtAmount, txtOldBalance, txtTotalFees, txtLateFees, txtConcessionRate, txtConcessionAmt, txtNetFees, txtReceiptAmt,
                         txtBalAmt})
        installKeyFilter(b, KeyFilterKind::Numeric);
    for (QWidget *w : findChildren<QWidget *>())
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QDateEdit *>(w) || qobject_cast<QTreeWidget *>(w) ||
            w == cmdAddItem)
            w->installEventFilter(this);

    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdAddItem, &CommandButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });
    // An old balance or late fees typed by hand count at once, so what is shown is what is stored.
    connect(txtOldBalance, &QLineEdit::textEdited, this, [this] { RecalculateMiscTotals(); });
    connect(txtLateFees, &QLineEdit::textEdited, this, [this] {
        const MiscFromAmount t = concessionAmountChanged(txtTotalFees->text(), txtLateFees->text(), txtConcessionAmt->text());
        txtNetFees->setText(t.netFees);
        txtReceiptAmt->setText(t.receiptAmt);
        txtBalAmt->setText(t.balAmt);
    });

    // Loading.
    trapped(ErrorForm::Short, [&] {
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Add))
            cmdAdd->hide();
        App::CallerType = SearchForMiscReceipt;
        StudentPick::setTarget(SearchForMiscReceipt, this);
        ClearMiscReceipt();
        if (EnsureCompanyDatabase())
            ensureReceiptIndexes(App::CompanyDatabase());
        fraFeesInformation->setEnabled(false);
        ColourMiscReceiptFields();
        cmdPrint->setEnabled(false);
        cmdDelete->setEnabled(false);
        if (App::EditFlag == 1) {
            ShowMiscReceipt(App::VoucherToModify);
            App::EditFlag = 0;
        }
    });
}

bool frmMiscFeesReceipt::entryState() const { return cmdAdd->caption() == kSave; }
bool frmMiscFeesReceipt::updateState() const { return cmdAdd->caption() == kUpdate; }
bool frmMiscFeesReceipt::hasEntryInProgress() const { return entryState() || cmdClose->caption() == kCancel; }

bool frmMiscFeesReceipt::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        Workspace::RegMDIChild(this);
    return QWidget::event(e);
}

bool frmMiscFeesReceipt::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (e->type() == QEvent::FocusIn) {
        static const char *const selecting[] = {"txtReceiptNo",     "txtRegnNo",  "txtAmount",     "txtLateFees", "txtConcessionRate",
                                                "txtConcessionAmt", "txtNetFees", "txtReceiptAmt", "txtBalAmt",   "txtBankName",
                                                "txtChequeNo",      "txtChequeDate", "txtReason"};
        for (const char *n : selecting)
            if (w->objectName() == QLatin1String(n)) {
                ColourMiscReceiptFields();
                R::setBack(w, App::focusBackColour());
                R::selectAllSoon(static_cast<QLineEdit *>(w));
            }
        if (w == cboPaymentMode || w == cboFeesName) {
            ColourMiscReceiptFields();
            R::setBack(w, App::focusBackColour());
        }
        if (w == cboFeesName && static_cast<QFocusEvent *>(e)->reason() != Qt::PopupFocusReason)
            ComboDropDown(cboFeesName);
        if (w == cmdAddItem)
            ColourInputControls(this);
        return false;
    }
    if (e->type() == QEvent::FocusOut && o == txtReceiptAmt) {
        txtBalAmt->setText(plain(readNumber(txtNetFees->text()) - readNumber(txtReceiptAmt->text())));
        return false;
    }
    if (e->type() == QEvent::KeyRelease) {
        if (o == txtConcessionRate) {
            const MiscTotals t = concessionRateChanged(txtTotalFees->text(), txtLateFees->text(), txtConcessionRate->text());
            txtConcessionAmt->setText(t.concessionAmt);
            txtNetFees->setText(t.netFees);
            txtReceiptAmt->setText(t.receiptAmt);
            txtBalAmt->setText(t.balAmt);
        } else if (o == txtConcessionAmt) {
            const MiscFromAmount t = concessionAmountChanged(txtTotalFees->text(), txtLateFees->text(), txtConcessionAmt->text());
            txtNetFees->setText(t.netFees);
            txtReceiptAmt->setText(t.receiptAmt);
            txtBalAmt->setText(t.balAmt);
            txtConcessionRate->setText(t.concessionRate);
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (o == txtRegnNo && entryState()) {
        if (enter)
            return !LookupStudent();
        if (ke->key() == Qt::Key_F4) {
            StudentPick::openSearchFor(this, SearchForMiscReceipt);
            return true;
        }
    }
    // The date picker takes Enter itself: Enter moves on from it as from any box.
    if (enter && (o == dtpDate || o->parent() == dtpDate)) {
        focusNextChild();
        return true;
    }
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

void frmMiscFeesReceipt::cmdAdd_Click()
{
    if (cmdAdd->caption() == kAdd)
        AddEntry();
    else
        SaveEntry();
}

void frmMiscFeesReceipt::FillFeesNames()
{
    FillCombo(cboFeesName, QStringLiteral("SELECT FeesID, FeesName FROM Fees ORDER BY FeesName"));
}

void frmMiscFeesReceipt::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        App::EditFlag = 0;
        fraFeesInformation->setEnabled(true);
        ClearMiscReceipt();
        FillFeesNames();
        Database &db = App::CompanyDatabase();
        txtReceiptNo->setText(QString::number(nextReceiptNo(db)));
        dtpDate->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        dtpDate->setDate(defaultReceiptDate(db));
        dtpDate->setFocus();
        cmdAdd->setCaption(kSave);
        cboPaymentMode->setCurrentIndex(0);
        ColourMiscReceiptFields();
    });
}

QVector<MiscLine> frmMiscFeesReceipt::lines() const
{
    QVector<MiscLine> out;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lv1->topLevelItem(i);
        out.push_back({qint64(readNumber(it->text(0))), it->text(1), it->text(2)});
    }
    return out;
}

MiscEntry frmMiscFeesReceipt::currentEntry() const
{
    MiscEntry e;
    e.voucherId = updateState() ? qint64(readNumber(txtVoucherID->text())) : 0;
    e.date = dtpDate->date();
    e.receiptNo = txtReceiptNo->text();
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
    e.lines = lines();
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

void frmMiscFeesReceipt::SaveEntry()
{
    m_lastSave = SaveResult();
    trapped(ErrorForm::Short, [&] {
        if (txtStudentID->text().isEmpty() || txtRegnNo->text().isEmpty()) {
            Msg::box(QStringLiteral("Please select a student"), caption(), Msg::Icon::Information);
            txtRegnNo->setFocus();
            return;
        }
        if (lv1->topLevelItemCount() == 0) {
            Msg::box(QStringLiteral("No Fees has been added to save"), caption(), Msg::Icon::Information);
            cboFeesName->setFocus();
            return;
        }
        ColourMiscReceiptFields();
        txtBalAmt->setText(plain(readNumber(txtNetFees->text()) - readNumber(txtReceiptAmt->text())));
        cmdAdd->setEnabled(false);
        m_lastSave = saveMiscReceipt(App::CompanyDatabase(), currentEntry());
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
        cmdAdd->setCaption(kAdd);
        cmdAdd->setEnabled(false);
        txtVoucherID->setText(QString::number(m_lastSave.voucherId));
        trapped(ErrorForm::Short, [&] {
            Msg::box(QStringLiteral("New Fees has been Added."), caption(), Msg::Icon::Information);
            if (Msg::box(QStringLiteral("Do you want to Print Slip"), QStringLiteral("Slip Printing"), Msg::Icon::Question,
                         QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
                Workspace::notThereYet(QStringLiteral("The receipt slip"));
        });
        BackToIdle();
    });
    if (m_lastSave.ok() && (entryState() || updateState()))
        BackToIdle();
}

void frmMiscFeesReceipt::BackToIdle()
{
    ClearMiscReceipt();
    cmdAdd->setCaption(kAdd);
    cmdAdd->setEnabled(true);
    cmdClose->setCaption(kClose);
    fraFeesInformation->setEnabled(false);
}

void frmMiscFeesReceipt::cmdDelete_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (txtVoucherID->text().isEmpty()) {
            Msg::box(QStringLiteral("No Fees Transaction to Delete."), caption(), Msg::Icon::Information);
            return;
        }
        if (Msg::box(QStringLiteral("Are you sure you want to Delete this Fees Transaction?"), caption(), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        deleteMiscReceipt(App::CompanyDatabase(), qint64(readNumber(txtVoucherID->text())));
        ClearMiscReceipt();
        cmdClose->setCaption(kClose);
        fraFeesInformation->setEnabled(false);
        Msg::box(QStringLiteral("Fees Transaction Deleted"), caption(), Msg::Icon::Information);
        cmdClose_Click();
    });
}

void frmMiscFeesReceipt::cmdPrint_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (txtVoucherID->text().isEmpty() || lv1->topLevelItemCount() == 0)
            return;   // nothing on screen to print
        Workspace::notThereYet(QStringLiteral("The receipt slip"));
    });
}

void frmMiscFeesReceipt::cmdClose_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (cmdClose->caption() != kCancel) {
            close();
            return;
        }
        if (Msg::box(QStringLiteral("Do you want to Cancel Transaction?"), QString(), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        BackToIdle();
    });
}

// --- Showing a stored receipt -------------------------------------------------------------------------

void frmMiscFeesReceipt::openRecord(qint64 voucherId)
{
    trapped(ErrorForm::Short, [&] {
        BackToIdle();
        ShowMiscReceipt(voucherId);
        App::EditFlag = 0;
    });
}

void frmMiscFeesReceipt::ShowMiscReceipt(qint64 voucherId)
{
    trapped(ErrorForm::Short, [&] {
        cmdAdd->setCaption(kUpdate);
        cmdPrint->setEnabled(true);
        cmdDelete->setEnabled(true);
        cmdClose->setCaption(kCancel);
        if (rightRefused(GetUserRight(App::CurrentUserPosition, RightsEntry::Fees, RightsAction::View)))
            return;
        const QVariant modify = GetUserRight(App::CurrentUserPosition, RightsEntry::Fees, RightsAction::Modify);
        if (rightRefused(modify))
            cmdAdd->hide();
        else if (rightGranted(modify))
            cmdAdd->show();
        if (currentUserRefused(RightsEntry::Fees, RightsAction::Delete))
            cmdDelete->hide();
        const auto stored = loadMiscReceipt(App::CompanyDatabase(), voucherId);
        if (!stored)
            return;
        fraFeesInformation->setEnabled(true);
        const MiscEntry &e = stored->entry;
        txtVoucherID->setText(QString::number(e.voucherId));
        if (e.date.isValid())
            dtpDate->setDate(e.date);
        txtReceiptNo->setText(e.receiptNo);
        txtRegnNo->setText(e.student.regnNo);
        txtStudent1->setText(e.student.firstName + QLatin1Char(' ') + e.student.lastName);
        txtStudent2->setText(e.student.fatherName);
        txtStudent3->setText(e.student.className);
        txtStudent4->setText(e.student.categoryName);
        txtOldBalance->setText(e.oldBalance);
        txtRollNo->setText(e.student.rollNo);
        txtStudentID->setText(QString::number(e.student.studentId));
        txtFirstName->setText(e.student.firstName);
        txtLastName->setText(e.student.lastName);
        txtClassID->setText(QString::number(e.student.classId));
        txtClassName->setText(e.student.className);
        txtCategoryID->setText(QString::number(e.student.categoryId));
        txtCategoryName->setText(e.student.categoryName);
        txtRouteID->setText(QString::number(e.student.routeId));
        txtRouteName->setText(e.student.routeName);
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
        if (e.payment.mode == QLatin1String("Cash"))
            cboPaymentMode->setCurrentIndex(0);
        else if (e.payment.mode == QLatin1String("Cheque / DD"))
            cboPaymentMode->setCurrentIndex(1);
        for (const MiscLine &l : e.lines)
            new QTreeWidgetItem(lv1, {QString::number(l.feesId), l.feesName, l.amount});
        for (int i = 0; i < lv1->topLevelItemCount(); ++i)
            lv1->topLevelItem(i)->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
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
    txtStudentID->setText(QString::number(s.studentId));
    txtFirstName->setText(s.firstName);
    txtStudent1->setText(s.firstName);
    txtStudent2->setText(s.fatherName);
    txtStudent3->setText(s.className);
    txtStudent4->setText(s.categoryName);
    txtClassID->setText(QString::number(s.classId));
    txtClassName->setText(s.className);
    txtCategoryID->setText(QString::number(s.categoryId));
    txtCategoryName->setText(s.categoryName);
    txtRouteID->setText(QString::number(s.routeId));
    txtRouteName->setText(s.routeName);
    txtRollNo->setText(s.rollNo);
    LoadStudentPhoto(s.studentId, imgPhoto);
    txtOldBalance->setText(fixed2(miscOldBalance(App::CompanyDatabase(), s.studentId)));
    RecalculateMiscTotals();
}

bool frmMiscFeesReceipt::LookupStudent()
{
    bool taken = false;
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
        ShowStudent(*s);
        taken = true;
    });
    return taken;
}

void frmMiscFeesReceipt::takePickedStudent(const PickedStudent &p)
{
    trapped(ErrorForm::Short, [&] {
        if (!entryState())
            return;
        const auto s = readStudent(App::CompanyDatabase(), p.studentId);
        if (!s)
            return;
        txtRegnNo->setText(s->regnNo);
        ShowStudent(*s);
    });
}

// --- Fee lines and totals --------------------------------------------------------------------------------

void frmMiscFeesReceipt::cmdAddItem_Click()
{
    trapped(ErrorForm::Short, [&] {
        auto *it = new QTreeWidgetItem(lv1, {QString::number(GetComboID(cboFeesName)), cboFeesName->currentText(),
                                             fixed2(readNumber(txtAmount->text()))});
        it->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        txtAmount->clear();
        RecalculateMiscTotals();
        cboFeesName->setFocus();
    });
}

void frmMiscFeesReceipt::lv1_DeleteKey()
{
    trapped(ErrorForm::Short, [&] {
        if (lv1->topLevelItemCount() > 0)
            delete lv1->currentItem();
        RecalculateMiscTotals();
    });
}

void frmMiscFeesReceipt::lv1_DblClick()
{
    trapped(ErrorForm::Short, [&] {
        QTreeWidgetItem *it = lv1->currentItem();
        if (!it)
            return;
        FillFeesNames();
        const int i = FindComboIndex(cboFeesName, qint64(readNumber(it->text(0))));
        cboFeesName->setCurrentIndex(i >= 0 ? i : (cboFeesName->count() > 0 ? 0 : -1));
        txtAmount->setText(it->text(2));
        delete it;
        RecalculateMiscTotals();
    });
}

void frmMiscFeesReceipt::RecalculateMiscTotals()
{
    const MiscTotals t = recalculateMiscTotals(lines(), txtOldBalance->text(), txtLateFees->text(), txtConcessionRate->text());
    txtTotalFees->setText(t.totalFees);
    txtConcessionAmt->setText(t.concessionAmt);
    txtNetFees->setText(t.netFees);
    txtReceiptAmt->setText(t.receiptAmt);
    txtBalAmt->setText(t.balAmt);
}

// --- Clearing and colours -------------------------------------------------------------------------------

void frmMiscFeesReceipt::ClearMiscReceipt()
{
    for (QLineEdit *b : findChildren<QLineEdit *>()) {
        if (qobject_cast<QDateEdit *>(b->parentWidget()) || qobject_cast<QComboBox *>(b->parentWidget()))
            continue;
        b->clear();
    }
    lv1->clear();
}

void frmMiscFeesReceipt::ColourMiscReceiptFields()
{
    const QColor input = App::inputBackColour();
    for (QWidget *w : findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) && !qobject_cast<QDateEdit *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget())) ||
            qobject_cast<QComboBox *>(w))
            R::setBack(w, input);
    for (QLineEdit *b : {txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo, txtOldBalance, txtTotalFees})
        R::setBack(b, R::displayGrey());
}
