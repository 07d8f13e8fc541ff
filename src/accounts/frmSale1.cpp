/*
 * Enters, shows, prints and deletes material issue vouchers: one student, a date, a number, terms
 * and a list of item lines. The controls themselves hold the voucher on screen; currentVoucher
 * gathers them for totals, saving and printing, and ShowMaterialVoucher spreads a stored voucher
 * back over them. Beside the controls, m_voucherId (0 while unsaved) and m_student carry what the
 * boxes cannot. m_steps holds the mode, Idle, Adding or Editing, and cmdNew begins a voucher when
 * idle and saves it otherwise. A mode change is followed by applyRights, since the buttons a user
 * may see depend on the mode.
 */
#include "frmSale1.h"
#include "EntrySteps.h"
#include "AccountCommands.h"
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "MaterialBill.h"
#include "Messages.h"
#include "ReceiptLogic.h"
#include "Rights.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>
using namespace Accounts;
using Receipts::plain;
using Receipts::readNumber;

namespace {
// cmdNew carries the first three in turn: New when idle, Save when adding, Update when editing.
const QString kNew = QStringLiteral("&New");
const QString kSave = QStringLiteral("&Save");
const QString kUpdate = QStringLiteral("&Update");
const QString kClose = QStringLiteral("&Close");
const QString kCancel = QStringLiteral("&Cancel");

// Item data of a list line: the quantity and the price and amount in paise.
constexpr int kQtyRole = Qt::UserRole + 1;
// The price is held as a double in rupees, just as readNumber gives it from the box, not in paise.
constexpr int kPriceRole = Qt::UserRole + 2;
// The amount is a whole number of paise; column 4 shows the same amount in rupees.
constexpr int kAmountRole = Qt::UserRole + 3;

// True means the right is denied, so applyRights negates it to decide whether a button is visible.
bool refused(RightsAction a) { return currentUserRefused(RightsEntry::Sales, a); }

} // namespace

frmSale1::frmSale1(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSale1"));
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(13080), tw(8040));

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("MATERIAL ISSUE"), 120, 60, 5400, 600, Form::Heading::NarrowBlue);
    cmdNew = Form::button(this, QStringLiteral("cmdNew"), kNew, 6600, 150, 1380, 450);
    cmdPrint = Form::button(this, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 8040, 150, 1380, 450);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), 9480, 150, 1380, 450);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), kClose, 10920, 150, 1380, 450);

    // The voucher head.
    fraParty = Form::frame(this, QStringLiteral("fraParty"), QStringLiteral("Party Information"), 120, 720, 12840, 1740);
    // The controls below are children of the frame: their positions count from its corner, and
    // showMode switches them on and off together by enabling the frame.
    QWidget *p = fraParty;
    Form::label(p, QString(), QStringLiteral("Date"), 240, 360, 600, 300);
    dtpDate = Form::datePicker(p, QStringLiteral("dtpDate"), 960, 330, 1560, 345, QStringLiteral("Click to Choose Start Date"));
    lblDay = Form::label(p, QStringLiteral("lblDay"), QString(), 2580, 360, 700, 300);
    Form::label(p, QString(), QStringLiteral("Vch No"), 3360, 360, 720, 300);
    txtVchNo = Form::box(p, QStringLiteral("txtVchNo"), 4080, 330, 1200, 345);
    txtVchNo->setAlignment(Qt::AlignCenter);
    Form::label(p, QString(), QStringLiteral("Terms"), 5520, 360, 720, 300);
    cboTerms = new QComboBox(p);
    cboTerms->setObjectName(QStringLiteral("cboTerms"));
    cboTerms->setGeometry(twRect(6240, 330, 1500, 345));
    // The order is relied on: cmdNew_Click and ShowMaterialVoucher select cash as index 0 and
    // credit as index 1.
    cboTerms->addItems({kCash, kCredit});
    Form::label(p, QString(), QStringLiteral("Admission No."), 240, 840, 1300, 300);
    txtRegnNo = Form::box(p, QStringLiteral("txtRegnNo"), 1560, 810, 1560, 345);
    Form::label(p, QString(), QStringLiteral("Name"), 3360, 840, 720, 300);
    txtStudent1 = Form::displayBox(p, QStringLiteral("txtStudent1"), 4080, 810, 3660, 345);
    Form::label(p, QString(), QStringLiteral("Father / Guardian"), 7980, 840, 1500, 300);
    txtStudent2 = Form::displayBox(p, QStringLiteral("txtStudent2"), 9480, 810, 3120, 345);
    Form::label(p, QString(), QStringLiteral("Class"), 240, 1290, 1300, 300);
    txtStudent3 = Form::displayBox(p, QStringLiteral("txtStudent3"), 1560, 1260, 1560, 345);
    Form::label(p, QString(), QStringLiteral("Category"), 3360, 1290, 720, 300);
    txtStudent4 = Form::displayBox(p, QStringLiteral("txtStudent4"), 4080, 1260, 3660, 345);

    // The item lines.
    fraItem = Form::frame(this, QStringLiteral("fraItem"), QStringLiteral("Item Entry"), 120, 2520, 12840, 4200);
    QWidget *f = fraItem;
    Form::label(f, QString(), QStringLiteral("Item Name"), 240, 300, 3000, 300);
    cboItemName = new QComboBox(f);
    cboItemName->setObjectName(QStringLiteral("cboItemName"));
    installDropDownOnFocus(cboItemName);
    cboItemName->setGeometry(twRect(240, 600, 5400, 345));
    Form::label(f, QString(), QStringLiteral("Qty"), 5760, 300, 1500, 300);
    txtQty = Form::box(f, QStringLiteral("txtQty"), 5760, 600, 1800, 345);
    Form::label(f, QString(), QStringLiteral("Price"), 7680, 300, 1500, 300);
    txtPrice = Form::box(f, QStringLiteral("txtPrice"), 7680, 600, 1800, 345);
    Form::label(f, QString(), QStringLiteral("Amount"), 9600, 300, 1500, 300);
    txtSubTotal = Form::box(f, QStringLiteral("txtSubTotal"), 9600, 600, 1800, 345);
    for (QLineEdit *b : {txtQty, txtPrice, txtSubTotal})
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmdAddItem = Form::button(f, QStringLiteral("cmdAddItem"), QStringLiteral("&Add Item"), 11520, 570, 1200, 400);
    // The ID column is given width 0: it is part of each line but takes no room on screen.
    lv1 = Form::reportList(f, QStringLiteral("lv1"),
                        {QStringLiteral("ID"), QStringLiteral("Item Name"), QStringLiteral("Qty"), QStringLiteral("Price"),
                         QStringLiteral("Amount")},
                        {0, 5400, 1900, 1900, 2400}, 240, 1080, 12360, 2640);
    lv1->setToolTip(QStringLiteral("Double Click to edit.  Press <Delete> to Delete."));
    for (int c = 2; c <= 4; ++c)
        lv1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    lblQty = Form::label(f, QStringLiteral("lblQty"), QString(), 5640, 3780, 1800, 300);
    lblQty->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    Form::label(this, QString(), QStringLiteral("Narration [F4]"), 240, 6840, 1400, 300);
    txtLongNarration = Form::box(this, QStringLiteral("txtLongNarration"), 1680, 6810, 6600, 345);
    txtLongNarration->setMaxLength(250);
    Form::label(this, QString(), QStringLiteral("Total Amount:"), 8760, 6840, 1500, 300);
    txtTotalAmount = Form::box(this, QStringLiteral("txtTotalAmount"), 10320, 6810, 2280, 345);
    txtTotalAmount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The total is worked out by RecalcItemTotals from the lines, so the box takes neither typing
    // nor focus.
    txtTotalAmount->setReadOnly(true);
    txtTotalAmount->setFocusPolicy(Qt::NoFocus);

    cmdFirst = Form::button(this, QStringLiteral("cmdFirst"), QStringLiteral("|<<"), 240, 7380, 900, 450);
    cmdPrev = Form::button(this, QStringLiteral("cmdPrev"), QStringLiteral("<<"), 1200, 7380, 900, 450);
    cmdNext = Form::button(this, QStringLiteral("cmdNext"), QStringLiteral(">>"), 2160, 7380, 900, 450);
    cmdLast = Form::button(this, QStringLiteral("cmdLast"), QStringLiteral(">>|"), 3120, 7380, 900, 450);

    // The order follows the work and not the layout: after the narration comes cmdNew, which is
    // then Save, although it stands at the top of the window.
    const QList<QWidget *> order{dtpDate,    txtVchNo,         cboTerms, txtRegnNo, cboItemName, txtQty,    txtPrice,
                                 txtSubTotal, cmdAddItem,      lv1,      txtLongNarration, cmdNew, cmdPrint, cmdDelete,
                                 cmdClose,   cmdFirst,         cmdPrev,  cmdNext,   cmdLast};
    // setTabOrder links just two widgets, so the list is walked in pairs from front to back; 19
    // controls give 18 links.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    installEnterAsTab(this);
    for (QLineEdit *b : {txtQty, txtVchNo})
        installKeyFilter(b, KeyFilterKind::Numeric);
    for (QLineEdit *b : {txtPrice, txtSubTotal})
        installKeyFilter(b, KeyFilterKind::Amount);
    // Save checks the number itself: leaving the box for Save or Close tells nothing twice.
    Form::checkOnLeaving(txtVchNo, [this] { return vchNoTakenOnLeaving(); }, {cmdNew, cmdClose});
    for (QWidget *w : std::initializer_list<QWidget *>{dtpDate, txtVchNo, txtRegnNo, cboItemName, txtQty, txtPrice, txtSubTotal, lv1,
                                                        txtLongNarration, cmdNew})
        w->installEventFilter(this);

    connect(cmdNew, &CommandButton::clicked, this, [this] { cmdNew_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdPrint, &CommandButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdAddItem, &CommandButton::clicked, this, [this] { cmdAddItem_Click(); });
    // The step type is written out as Accounts::Browse because inside the class the bare name
    // Browse means the member function.
    connect(cmdFirst, &CommandButton::clicked, this, [this] { Browse(Accounts::Browse::First); });
    connect(cmdPrev, &CommandButton::clicked, this, [this] { Browse(Accounts::Browse::Previous); });
    connect(cmdNext, &CommandButton::clicked, this, [this] { Browse(Accounts::Browse::Next); });
    connect(cmdLast, &CommandButton::clicked, this, [this] { Browse(Accounts::Browse::Last); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });
    // textEdited is sent for typing but not for setText. That lets ComputeSubTotal write the
    // amount and SubTotalTyped write the price without setting each other off in a loop.
    connect(txtQty, &QLineEdit::textEdited, this, [this] { ComputeSubTotal(); });
    connect(txtPrice, &QLineEdit::textEdited, this, [this] { ComputeSubTotal(); });
    connect(txtSubTotal, &QLineEdit::textEdited, this, [this] { SubTotalTyped(); });
    // An admission number changed after a lookup no longer names the looked-up student.
    connect(txtRegnNo, &QLineEdit::textEdited, this, [this] {
        // A stored voucher being edited keeps its student, because LookupStudent does nothing
        // outside Adding and could not bring a dropped one back.
        if (m_steps.adding() && m_student)
            putStudent(std::nullopt);
    });
    // Once F3 has opened the item master, coming back to this window refills the combo, so items
    // added there can be chosen. The refill leaves no item selected.
    Workspace::onActivation(this, [this] {
        if (m_itemMasterOpened)
            trapped(ErrorForm::Short, [&] { FillItemCombo(); });
    });

    // Loading.
    cmdAddItem->setEnabled(false);
    StripeListView(lv1);
    ColourInputControls(this);
    // Handed over before the first setMode below, so that captions and enabled states are right
    // from the first Idle. The cancel step clears the window without writing to the database.
    m_steps.setSteps({.show = [this](EntryMode m) { showMode(m); },
                      .cancel = [this] { trapped(ErrorForm::Short, [&] { ClearForm(); applyRights(); }); },
                      .close = [this] { close(); }});
    trapped(ErrorForm::Short, [&] {
        EnsureCompanyDatabase();
        ResetInputColours();
        dtpDate->setDate(QDate::currentDate());
        m_steps.setMode(EntryMode::Idle);
        // Must come after setMode, whose mode it reads. It may hide cmdNew, which is why the focus
        // test below asks isHidden: isVisible is still false for the children of a window that has
        // not been shown.
        applyRights();
    });
    // The window opens on New: Return begins a voucher.
    if (!cmdNew->isHidden())
        cmdNew->setFocus();
}

void frmSale1::openRecord(const RecordRequest &request)
{
    if (request.kind != RecordRequest::Kind::MaterialVoucher)
        return;
    // Makes SaveMaterialVoucher close the window after a save instead of staying for the next
    // voucher. cmdNew_Click takes the mark away when a fresh voucher is begun.
    m_openedForRecord = true;
    ShowMaterialVoucher(request.id);
}

// --- Modes and rights -----------------------------------------------------------------------------------

void frmSale1::showMode(EntryMode m)
{
    // Both entry modes open the two frames; in Idle their boxes cannot be changed.
    const bool entry = m != EntryMode::Idle;
    cmdNew->setCaption(m == EntryMode::Idle ? kNew : m == EntryMode::Adding ? kSave : kUpdate);
    cmdClose->setCaption(EntrySteps::closeCaption(m));
    fraParty->setEnabled(entry);
    fraItem->setEnabled(entry);
    // Printing and deleting need a stored voucher, which Adding and Idle do not have.
    cmdPrint->setEnabled(m == EntryMode::Editing);
    cmdDelete->setEnabled(m == EntryMode::Editing);
    // Browsing stays possible from a shown voucher, so the user can step from one to the next, but
    // not while a new one is being typed, because showing another would clear it.
    for (CommandButton *b : {cmdFirst, cmdPrev, cmdNext, cmdLast})
        b->setEnabled(m != EntryMode::Adding);
}

// A new entry follows the "Add" right; a shown voucher "Modify", "Delete" and "Print".
void frmSale1::applyRights()
{
    // Reads the mode, so call it after setMode. Rights decide whether a button is seen and
    // showMode whether it is enabled; neither undoes the other.
    if (m_steps.editing()) {
        cmdNew->setVisible(!refused(RightsAction::Modify));
        cmdDelete->setVisible(!refused(RightsAction::Delete));
        cmdPrint->setVisible(!refused(RightsAction::Print));
    } else {
        cmdNew->setVisible(!refused(RightsAction::Add));
        cmdDelete->setVisible(!refused(RightsAction::Delete));
        cmdPrint->setVisible(!refused(RightsAction::Print));
    }
}

// --- Filling the window ------------------------------------------------------------------------------------

void frmSale1::ResetInputColours()
{
    for (QLineEdit *b : findChildren<QLineEdit *>())
        Form::setInputColour(b);
    // The loop has recoloured the total box along with the rest, so its display grey is put back
    // last.
    Form::setBack(txtTotalAmount, Form::displayGrey());
}

void frmSale1::FillItemCombo()
{
    // Read before the combo is cleared, so a failed read keeps the present choices. The item key
    // travels as item data; cmdAddItem_Click, itemChosen and lv1_DblClick find items by it and not
    // by name.
    const QVector<Item> items = itemChoices(App::CompanyDatabase());
    cboItemName->clear();
    for (const Item &i : items)
        cboItemName->addItem(i.name, QVariant::fromValue<qint64>(i.id));
    // A combo box makes the first entry added to an empty list current. Without this line that
    // item would count as chosen although nobody picked it.
    cboItemName->setCurrentIndex(-1);
}

void frmSale1::putStudent(const std::optional<StudentCopy> &s)
{
    // m_student and the four boxes change together here, so what is shown is what will be saved.
    // With no student a default StudentCopy fills the boxes. The admission number is left to the
    // caller.
    m_student = s;
    const StudentCopy c = s.value_or(StudentCopy{});
    txtStudent1->setText(c.firstName);
    txtStudent2->setText(c.fatherName);
    txtStudent3->setText(c.className);
    txtStudent4->setText(c.categoryName);
}

void frmSale1::ClearForm()
{
    // The date box and combo boxes may hold line edits of their own, which findChildren also
    // returns. They are passed over so that the date on screen is not blanked.
    for (QLineEdit *b : findChildren<QLineEdit *>())
        if (b->parent() != dtpDate && !qobject_cast<QComboBox *>(b->parentWidget()))
            b->clear();
    // Removes the lines but keeps the column headers.
    lv1->clear();
    cboItemName->clear();
    lblQty->clear();
    lblDay->clear();
    m_student.reset();
    // From here the window holds no stored voucher. Code that still needs the old key, such as a
    // delete, must run before ClearForm.
    m_voucherId = 0;
}

void frmSale1::ClearItemEntry()
{
    // The chosen item stays in the combo; just the figures are emptied.
    txtQty->clear();
    txtPrice->clear();
    txtSubTotal->clear();
}

// The C locale gives English day names whatever the system language, so a Monday reads "(Mon)".
void frmSale1::showDay() { lblDay->setText(QStringLiteral("(") + QLocale::c().toString(dtpDate->date(), QStringLiteral("ddd")) + QStringLiteral(")")); }

void frmSale1::ProposeMaterialVchNo()
{
    const Numbering n = numberingSetting(App::CompanyDatabase(), QStringLiteral("Sale"));
    // When numbers are not required none is proposed, and ClickFocus makes Tab pass over the
    // greyed box while a click still reaches it.
    if (n == Numbering::NotRequired) {
        Form::setBack(txtVchNo, Form::displayGrey());
        txtVchNo->setFocusPolicy(Qt::ClickFocus);
        return;
    }
    // Undoes the ClickFocus an earlier voucher may have left behind.
    txtVchNo->setFocusPolicy(Qt::StrongFocus);
    // The proposal depends on the voucher date, so the date must be set first. With no proposal
    // the box keeps what it has.
    if (const auto next = proposeMaterialVchNo(App::CompanyDatabase(), n, dtpDate->date()))
        txtVchNo->setText(QString::number(*next));
}

bool frmSale1::VchNoRefused()
{
    // The check made on saving. Unlike vchNoTakenOnLeaving it puts the focus back itself and does
    // not look for duplicates.
    const std::optional<Refusal> bad = vchNoRefusal(txtVchNo->text());
    if (!bad)
        return false;
    Msg::box(bad->message, Msg::titleOf(*bad, windowTitle()));
    txtVchNo->setFocus();
    return true;
}

bool frmSale1::vchNoTakenOnLeaving()
{
    // An empty box may be left, so the clerk can move about freely; the text is tested again by
    // VchNoRefused on saving.
    if (txtVchNo->text().isEmpty())
        return true;
    if (const std::optional<Refusal> bad = vchNoRefusal(txtVchNo->text())) {
        Msg::box(bad->message, Msg::titleOf(*bad, windowTitle()));
        return false;
    }
    // A stored voucher would find its own number already in use, so the search for duplicates is
    // made for new ones alone.
    if (m_voucherId != 0)
        return true;
    // Stays true when numbering is not Manual or the database read fails; past this point, leaving
    // is held back just for a number found in use.
    bool taken = true;
    trapped(ErrorForm::Short, [&] {
        if (numberingSetting(App::CompanyDatabase(), QStringLiteral("Sale")) != Numbering::Manual)
            return;
        if (materialVchNoUsed(App::CompanyDatabase(), typedVchNo(txtVchNo->text()).value_or(0))) {
            Msg::box(QStringLiteral("Vch No Already exists"), windowTitle());
            taken = false;
        }
    });
    return taken;
}

// --- Lines and totals -----------------------------------------------------------------------------------------

void frmSale1::addLine(const MaterialLine &l)
{
    // Giving the list as parent appends the item as the last line and makes the list its owner.
    auto *it = new QTreeWidgetItem(lv1);
    it->setText(0, QString::number(l.itemId));
    it->setData(0, Qt::UserRole, QVariant::fromValue<qint64>(l.itemId));
    it->setText(1, l.itemName);
    it->setText(2, plain(l.qty));
    it->setText(3, plain(l.price));
    it->setText(4, plain(Money::rupees(l.amountPaise)));
    // The texts above are for reading; these values are what lineOf takes back. An amount of 12550
    // paise is shown as 125.5 rupees but goes back as 12550, with no rounding through the text.
    it->setData(0, kQtyRole, l.qty);
    it->setData(0, kPriceRole, l.price);
    it->setData(0, kAmountRole, QVariant::fromValue<qint64>(l.amountPaise));
    for (int c = 2; c <= 4; ++c)
        it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
}

MaterialLine frmSale1::lineOf(const QTreeWidgetItem *it) const
{
    // The reverse of addLine: the roles and the order of the fields must match what is written
    // there.
    return MaterialLine{it->data(0, Qt::UserRole).toLongLong(), it->text(1), it->data(0, kQtyRole).toDouble(),
                        it->data(0, kPriceRole).toDouble(), it->data(0, kAmountRole).toLongLong()};
}

void frmSale1::RecalcItemTotals()
{
    // The totals are taken afresh from the lines in the list and not adjusted step by step, so
    // call this after lines are added or removed.
    const MaterialVoucher v = currentVoucher();
    lblQty->setText(plain(v.totalQty()));
    txtTotalAmount->setText(plain(Money::rupees(v.totalPaise())));
}

void frmSale1::ComputeSubTotal()
{
    const double qty = readNumber(txtQty->text());
    const double price = readNumber(txtPrice->text());
    // With quantity or price zero or empty, the amount is left alone, so one typed directly is not
    // wiped out. A quantity of 3 at 12.50 gives 3750 paise, shown as rupees.
    if (qty != 0 && price != 0)
        txtSubTotal->setText(plain(Money::rupees(lineAmountPaise(qty, price))));
    cmdAddItem->setEnabled(cboItemName->currentIndex() >= 0);
}

void frmSale1::SubTotalTyped()
{
    // Works backwards from the amount: 4 pieces for 50 rupees set the price to 1250 paise, shown
    // as 12.5. With quantity or price empty, or no price to be had, the price box is left as it
    // is.
    if (!txtQty->text().isEmpty() && !txtPrice->text().isEmpty())
        if (const auto price = priceForAmountPaise(readNumber(txtQty->text()), readNumber(txtSubTotal->text())))
            txtPrice->setText(plain(Money::rupees(*price)));
    // The button is enabled here without looking at the combo; cmdAddItem_Click makes that test
    // itself.
    cmdAddItem->setEnabled(true);
}

MaterialVoucher frmSale1::currentVoucher() const
{
    // Takes the voucher from the screen as it stands, with the lines in list order, and writes
    // nothing. Without a looked-up student the voucher keeps its default one, which is why
    // cmdNew_Click tests m_student before saving.
    MaterialVoucher v;
    v.voucherId = m_voucherId;
    v.vchNoText = txtVchNo->text();
    v.date = dtpDate->date();
    v.terms = cboTerms->currentText();
    if (m_student)
        v.student = *m_student;
    v.narration = txtLongNarration->text();
    for (int i = 0; i < lv1->topLevelItemCount(); ++i)
        v.lines << lineOf(lv1->topLevelItem(i));
    return v;
}

void frmSale1::cmdAddItem_Click()
{
    // A line without a chosen item would be stored under item 0, which names no item.
    if (cboItemName->currentIndex() < 0) {
        Msg::box(QStringLiteral("Select an Item from the list"), windowTitle(), Msg::Icon::Information);
        cboItemName->setFocus();
        return;
    }
    trapped(ErrorForm::Short, [&] {
        // The amount comes from its own box and is not multiplied out again, so an amount the
        // clerk typed is the one stored.
        addLine(MaterialLine{cboItemName->currentData().toLongLong(), cboItemName->currentText(), readNumber(txtQty->text()),
                             readNumber(txtPrice->text()), Money::paiseHalfEven(readNumber(txtSubTotal->text()))});
        ClearItemEntry();
        // Back to the item box, ready for the next line.
        cboItemName->setFocus();
        RecalcItemTotals();
    });
}

void frmSale1::lv1_DblClick()
{
    // Editing a line means taking it out of the list and putting its values in the entry boxes.
    // Add Item then appends it as a new last line.
    trapped(ErrorForm::Short, [&] {
        QTreeWidgetItem *it = lv1->currentItem();
        if (!it)
            return;
        const MaterialLine l = lineOf(it);
        // Refilling clears the selection, so it has to come before the line's item is selected.
        FillItemCombo();
        // An item deleted from the master meanwhile is not replaced by another one.
        cboItemName->setCurrentIndex(FindComboIndex(cboItemName, l.itemId));
        txtQty->setText(it->text(2));
        txtPrice->setText(it->text(3));
        txtSubTotal->setText(it->text(4));
        // Deleting the item also removes it from the list. It must follow the reads above, which
        // still use its texts, and come before the totals are worked out.
        delete it;
        RecalcItemTotals();
        // setText sends no textEdited, so the amount and the state of the add button are brought
        // up to date by hand.
        ComputeSubTotal();
    });
}

void frmSale1::lv1_DeleteKey()
{
    // No question is asked, because the line goes from the screen alone; a stored voucher changes
    // when it is saved.
    trapped(ErrorForm::Short, [&] {
        if (QTreeWidgetItem *it = lv1->currentItem())
            delete it;
        RecalcItemTotals();
    });
}

// --- Student ---------------------------------------------------------------------------------------------------

bool frmSale1::LookupStudent()
{
    // True tells eventFilter to let Enter move on. A shown voucher keeps its stored student, so
    // there is nothing to look up.
    if (!m_steps.adding())
        return true;
    std::optional<StudentCopy> s;
    if (!trapped(ErrorForm::Short, [&] { s = StudentSummary::byRegnNo(App::CompanyDatabase(), txtRegnNo->text()); }))
        return false;
    if (!s) {
        // The student found earlier is dropped together with the boxes; otherwise a save could
        // still go to that student while another number stands in the box.
        putStudent(std::nullopt);
        Msg::box(QStringLiteral("No Student Found for this Registration No."));
        txtRegnNo->setFocus();
        return false;
    }
    // The student exists but may not be entered, so the number is refused just like an unknown
    // one.
    if (s->discontinued()) {
        putStudent(std::nullopt);
        Msg::box(QStringLiteral("Student has been discontinued and can not be entered"));
        txtRegnNo->setFocus();
        return false;
    }
    putStudent(s);
    return true;
}

// --- Commands ----------------------------------------------------------------------------------------------------

void frmSale1::cmdNew_Click()
{
    if (m_steps.idle()) {
        trapped(ErrorForm::Short, [&] {
            ClearForm();
            dtpDate->setDate(QDate::currentDate());
            // A voucher begun here is not the one the window was opened for, so saving it must not
            // close the window.
            m_openedForRecord = false;
            // Enables the party frame, which has to happen before the date box inside it can take
            // the focus.
            m_steps.setMode(EntryMode::Adding);
            applyRights();
            dtpDate->setFocus();
            FillItemCombo();
            cboTerms->setCurrentIndex(0);
            // Comes after the date is set, because the number proposed depends on it.
            ProposeMaterialVchNo();
            showDay();
        });
        return;
    }
    // From here the button means Save or Update. The checks stop at the first thing lacking and
    // put the focus where it can be supplied; nothing is written until they have passed.
    if (!m_student) {
        Msg::box(QStringLiteral("Student is not Valid"), Msg::kProgramTitle, Msg::Icon::Information);
        txtRegnNo->setFocus();
        return;
    }
    if (lv1->topLevelItemCount() == 0) {
        Msg::box(QStringLiteral("No Items has been entered"), Msg::kProgramTitle, Msg::Icon::Information);
        cboItemName->setFocus();
        return;
    }
    if (VchNoRefused())
        return;
    SaveMaterialVoucher();
}

void frmSale1::SaveMaterialVoucher()
{
    MaterialVoucher v = currentVoucher();
    MaterialSaved saved;
    // One transaction: on failure the stored voucher is as it was and the entry stays on screen.
    if (!trapped(ErrorForm::Short, [&] {
            saved = saveMaterialVoucher(App::CompanyDatabase(), v, numberingSetting(App::CompanyDatabase(), QStringLiteral("Sale")));
        }))
        return;
    // Set before printing, so that the bill made from currentVoucher carries the stored key.
    m_voucherId = saved.voucherId;
    // The number stored can differ from the one typed; the box takes the stored one, so that the
    // bill shows it.
    if (v.vchNo() != saved.vchNo)
        txtVchNo->setText(QString::number(saved.vchNo));
    Msg::box(kMaterial + QStringLiteral(" Transaction Saved"), windowTitle(), Msg::Icon::Information);
    // Trapped apart from the save: the voucher is already stored, so trouble with printing does
    // not stop the window from being cleared.
    trapped(ErrorForm::Short, [&] {
        if (askForBillPrinting(App::CompanyDatabase()) &&
            Msg::box(QStringLiteral("Do you want to Print Bill"), QStringLiteral("Bill Print"), Msg::Icon::Question,
                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            PrintMaterialBill();
    });
    // Not before the printing, which reads the voucher from these controls.
    ClearForm();
    m_steps.setMode(EntryMode::Idle);
    applyRights();
    // The mode is already Idle here, so closeEvent finds no entry in progress and does not ask.
    if (m_openedForRecord) {
        close();
        return;
    }
    // Return starts the next voucher (once the bill's viewer is closed, when one was shown).
    Workspace::focusNextStep(cmdNew);
}

void frmSale1::cmdDelete_Click()
{
    // Nothing stored is on screen, so there is nothing to delete.
    if (m_voucherId == 0)
        return;
    const QString text = QStringLiteral("Date: ") + QLocale::system().toString(dtpDate->date(), QLocale::ShortFormat) +
                         QStringLiteral("\rType: ") + kMaterial +
                         QStringLiteral("\rAre you sure you want to Delete this Voucher?");
    if (Msg::box(text, windowTitle(), Msg::Icon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // When the delete fails the voucher stays on screen in its present mode.
    if (!trapped(ErrorForm::Short, [&] { deleteVoucher(App::CompanyDatabase(), m_voucherId); }))
        return;
    ClearForm();
    m_steps.setMode(EntryMode::Idle);
    applyRights();
    Msg::box(QStringLiteral("Voucher Deleted."), QStringLiteral("Deleted"), Msg::Icon::Information);
}

void frmSale1::cmdPrint_Click()
{
    if (Msg::box(QStringLiteral("Do you want to Print Bill"), QStringLiteral("Bill Print"), Msg::Icon::Question,
                 QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    if (m_voucherId != 0)
        trapped(ErrorForm::Short, [&] { PrintMaterialBill(); });
}

// The bill is made from what the window shows and is not read from the database again.
bool frmSale1::PrintMaterialBill() { return printBill(currentVoucher()); }

bool frmSale1::askCancel()
{
    return EntrySteps::askCancelTransaction(windowTitle());
}

void frmSale1::cmdClose_Click()
{
    // Leads to the cancel or the close step given to m_steps in the constructor.
    m_steps.closeOrCancel(windowTitle());
}

void frmSale1::closeEvent(QCloseEvent *e)
{
    // The title bar asks as Close does while an entry is under way.
    if (m_steps.inProgress() && !askCancel()) {
        // Ignoring the event keeps the window open with the entry as it was.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void frmSale1::Browse(Accounts::Browse step)
{
    // Looks among material vouchers alone, starting from the one on screen; m_voucherId is 0 when
    // none is shown. With no further voucher in that direction the screen stays unchanged.
    std::optional<qint64> id;
    if (!trapped(ErrorForm::Short, [&] { id = browseVoucher(App::CompanyDatabase(), {kMaterial}, m_voucherId, step); }))
        return;
    if (!id) {
        Msg::box(QStringLiteral("No More Records"), QStringLiteral("That's All"), Msg::Icon::Information);
        return;
    }
    ShowMaterialVoucher(*id);
}

void frmSale1::ShowMaterialVoucher(qint64 voucherId)
{
    trapped(ErrorForm::Short, [&] {
        // A user without the View right sees no change: the window keeps what it had.
        if (refused(RightsAction::View))
            return;
        Database &db = App::CompanyDatabase();
        // Loaded before anything is cleared, so a voucher that cannot be found leaves the screen
        // as it was.
        const auto v = loadMaterialVoucher(db, voucherId);
        if (!v)
            return;
        // ClearForm resets m_voucherId and m_student and empties the combo, so the new values must
        // be put in after it.
        ClearForm();
        FillItemCombo();
        m_voucherId = v->voucherId;
        m_steps.setMode(EntryMode::Editing);
        applyRights();
        // The same focus rule as in ProposeMaterialVchNo, but no number is proposed, since the
        // voucher has its own.
        if (numberingSetting(db, QStringLiteral("Sale")) == Numbering::NotRequired) {
            Form::setBack(txtVchNo, Form::displayGrey());
            txtVchNo->setFocusPolicy(Qt::ClickFocus);
        } else {
            txtVchNo->setFocusPolicy(Qt::StrongFocus);
        }
        dtpDate->setDate(v->date);
        showDay();
        txtVchNo->setText(v->vchNoText);
        if (v->terms == kCash)
            cboTerms->setCurrentIndex(0);
        else if (v->terms == kCredit)
            cboTerms->setCurrentIndex(1);
        putStudent(v->student);
        // Set by code, so textEdited is not sent and the student just put in is not dropped again.
        txtRegnNo->setText(v->student.regnNo);
        txtLongNarration->setText(v->narration);
        for (const MaterialLine &l : v->lines)
            addLine(l);
        RecalcItemTotals();
    });
}

void frmSale1::itemChosen()
{
    trapped(ErrorForm::Short, [&] {
        // Puts the item's master price in the price box, over whatever stood there. An item no
        // longer in the master leaves the price alone. The amount follows when quantity or price
        // is next typed.
        if (const auto item = readItem(App::CompanyDatabase(), cboItemName->currentData().toLongLong()))
            txtPrice->setText(plain(item->salePrice));
    });
}

// --- Keys and focus --------------------------------------------------------------------------------------------------

void frmSale1::EntryShortcutKeys(QWidget *source, int key)
{
    // F2 carries the clerk towards the end of the entry: from the item box to the narration (in
    // eventFilter), from there to cmdNew, and on cmdNew it acts as a click, which saves.
    if (key != Qt::Key_F2)
        return;   // F4: the narration box has no search of its own
    if (source == txtLongNarration)
        cmdNew->setFocus();
    else if (source == cmdNew)
        cmdNew_Click();
}

bool frmSale1::eventFilter(QObject *o, QEvent *e)
{
    // Returning true below swallows an event and false passes it on to the control. Focus changes
    // are passed on; some keys are swallowed once they have been acted on.
    if (e->type() == QEvent::FocusIn) {
        if (o == txtVchNo || o == txtQty || o == txtPrice || o == txtSubTotal || o == txtLongNarration) {
            ResetInputColours();
            auto *box = static_cast<QLineEdit *>(o);
            Form::setFocusColour(box);
            Form::selectAllOnFocus(box, e);
        }
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        // The day name is brought up to date when the date box is left, not while a date is being
        // typed.
        if (o == dtpDate)
            showDay();
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    // Return on the main keys and Enter on the keypad have separate codes and count alike here.
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    if (o == txtRegnNo && enter)
        return !LookupStudent();   // a refused lookup keeps the focus here
    if (o == cboItemName) {
        // The price is filled in as the clerk leaves the item box, and false then lets the key
        // move the focus. With no item chosen the key passes through without a price.
        if ((enter || ke->key() == Qt::Key_Tab) && cboItemName->currentIndex() >= 0) {
            itemChosen();
            return false;
        }
        if (ke->key() == Qt::Key_F3) {
            // Read by the activation handler in the constructor, which refills the combo when the
            // clerk comes back.
            m_itemMasterOpened = true;
            AccountCommands::openItemMaster();
            return true;
        }
        if (ke->key() == Qt::Key_F2) {
            txtLongNarration->setFocus();
            return true;
        }
        return false;
    }
    if (o == txtLongNarration || o == cmdNew) {
        // F4 is swallowed here too, although EntryShortcutKeys does nothing with it.
        if (ke->key() == Qt::Key_F2 || ke->key() == Qt::Key_F4) {
            EntryShortcutKeys(static_cast<QWidget *>(o), ke->key());
            return true;
        }
        return false;
    }
    if (o == lv1 && ke->key() == Qt::Key_Delete) {
        lv1_DeleteKey();
        return true;
    }
    return false;
}
