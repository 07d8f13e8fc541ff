/*
 * Runs the item master window: the constructor builds the controls, wires them to the handlers and
 * fills the list from the company database. A double-click reads the item of the current row
 * again, puts it in the boxes and switches to Editing with its key in m_loadedId; cmdSave_Click
 * then adds or updates by the mode. A successful save empties the boxes, refills the list and goes
 * back to Adding. Database work runs inside trapped, whose false result tells cmdSave_Click to
 * leave the entry on screen.
 */
#include "frmItems.h"
#include "AccountRules.h"
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "MaterialVoucher.h"
#include "Messages.h"
#include "ReceiptLogic.h"
#include "ZereZive.h"

#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
using namespace Accounts;

namespace {
const QString kTitle = QStringLiteral("Item Entry");
// The two captions of cmdSave; the show step set in the constructor picks one from the mode.
const QString kSave = QStringLiteral("&Save");
const QString kUpdate = QStringLiteral("&Update");
} // namespace

frmItems::frmItems(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmItems"));
    setWindowTitle(kTitle);
    Form::applyWindowFont(this);
    setFixedSize(tw(9120), tw(7560));

    Label17 = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("ITEM ENTRY"), 120, 60, 5400, 600, Form::Heading::NarrowBlue);
    Label17->setObjectName(QStringLiteral("Label17"));

    Form::label(this, QStringLiteral("Label1"), QStringLiteral("Item Name"), 240, 900, 1200, 300);
    txtItemName = Form::box(this, QStringLiteral("txtItemName"), 1440, 870, 4800, 345);
    Form::label(this, QStringLiteral("Label2"), QStringLiteral("Rate"), 240, 1380, 1200, 300);
    txtSalePrice = Form::box(this, QStringLiteral("txtSalePrice"), 1440, 1350, 1800, 345);
    txtSalePrice->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fraItemID = Form::frame(this, QStringLiteral("fraItemID"), QString(), 3480, 1230, 2760, 540);
    Form::label(fraItemID, QStringLiteral("Label3"), QStringLiteral("ItemID"), 120, 180, 800, 300);
    txtItemID = Form::box(fraItemID, QStringLiteral("txtItemID"), 960, 150, 1680, 330);
    // Disabling the frame disables the box inside it as well, so the item key can be seen but not
    // typed.
    fraItemID->setEnabled(false);

    cmdSave = Form::button(this, QStringLiteral("cmdSave"), kSave, 6600, 870, 1140, 450);
    cmdClose = Form::closeButton(this, 7860, 870, 1080, 450);

    fraList = Form::frame(this, QStringLiteral("fraList"), QStringLiteral("List Of Delivery Modes"), 120, 1980, 8880, 5040);
    lv1 = new ZereZive(fraList);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 300, 8640, 4620));
    Form::styleMasterGrid(lv1);
    Label4 = Form::label(this, QStringLiteral("Label4"), QStringLiteral("Double Click on item to Update,  Press Delete to Delete"), 240,
                      7080, 8000, 300);
    Label4->setStyleSheet(QStringLiteral("color: #0000C0;"));

    setTabOrder(txtItemName, txtSalePrice);
    setTabOrder(txtSalePrice, cmdSave);
    setTabOrder(cmdSave, cmdClose);
    setTabOrder(cmdClose, lv1);

    installEnterAsTab(this);
    installKeyFilter(txtItemName, KeyFilterKind::SqlSafe);
    installKeyFilter(txtSalePrice, KeyFilterKind::Amount);
    // The buttons' own look needs nothing from the filter: cmdSave is watched so that moving on to
    // it takes the focus colour off the boxes.
    for (QWidget *w : std::initializer_list<QWidget *>{txtItemName, txtSalePrice, cmdSave})
        w->installEventFilter(this);

    connect(cmdSave, &CommandButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { close(); });
    connect(lv1, &ZereZive::DblClick, this, [this] { lv1_DblClick(); });
    connect(lv1, &ZereZive::KeyDown, this, [this](int &key, int &) {
        if (key == 46)
            lv1_DeleteKey();
    });

    // The order counts: the columns must exist before FillItemList adds rows, and the company
    // database must be ready before it is read. The mode and focus are set outside this block, so
    // they do not depend on its success.
    trapped(ErrorForm::Vendor, [&] {
        SetUpItemGrid();
        ClearTextBoxes();
        EnsureCompanyDatabase();
        FillItemList();
        ResetTextBoxColours();
    });
    // Set before the first setMode, so that the caption follows the mode from the start.
    m_steps.setSteps({.show = [this](EntryMode m) { cmdSave->setCaption(m == EntryMode::Editing ? kUpdate : kSave); }});
    m_steps.setMode(EntryMode::Adding);
    txtItemName->setFocus();
}

bool frmItems::eventFilter(QObject *o, QEvent *e)
{
    // The boxes are first put back to their plain colour and then the one gaining focus is
    // coloured, so no box keeps the colour after focus has left it.
    if (e->type() == QEvent::FocusIn) {
        ResetTextBoxColours();
        if (auto *box = qobject_cast<QLineEdit *>(o)) {
            Form::setFocusColour(box);
            Form::selectAllOnFocus(box, e);
        }
    }
    // The event is only watched; false lets the control handle it as usual.
    return false;
}

void frmItems::SetUpItemGrid()
{
    // Redraw is still off when this returns; FillItemList turns it on once the rows are in.
    lv1->SetRedraw(false);
    lv1->AddColumn(QStringLiteral("ID"), 0, 4, 1, QString(), QString(), 4, true, 0, false, true);
    lv1->AddColumn(QStringLiteral("Item"), 6000, 4, 0, QString(), QString(), 4, true, 0, true, false);
    lv1->AddColumn(QStringLiteral("Rate"), 2500, 6, 1, QStringLiteral("0.00"), QString(), 4, true, 0, true, false);
    lv1->ColForceFit();
}

void frmItems::FillItemList()
{
    // Read before the grid is cleared, so a failed read leaves the rows on screen as they were.
    // The tab-separated fields below must keep the column order of SetUpItemGrid, because
    // currentRowItem takes the key from column 0.
    const QVector<Item> items = listItems(App::CompanyDatabase());
    lv1->SetRedraw(false);
    lv1->Clear();
    for (const Item &i : items)
        lv1->AddItem(QString::number(i.id) + QLatin1Char('\t') + i.name + QLatin1Char('\t') + Receipts::plain(i.salePrice));
    lv1->ColForceFit();
    lv1->SetRedraw(true);
    lv1->Refresh();
}

void frmItems::ClearTextBoxes()
{
    for (QLineEdit *b : {txtItemName, txtSalePrice, txtItemID})
        b->clear();
}

void frmItems::ResetTextBoxColours()
{
    for (QLineEdit *b : {txtItemName, txtSalePrice, txtItemID})
        Form::setInputColour(b);
}

qint64 frmItems::currentRowItem() const
{
    // An empty list has no row 0 to fall back on, so it is ruled out first. Callers treat the
    // resulting 0 as no item.
    if (lv1->Rows() < 1)
        return 0;
    const int row = lv1->Row() < 0 ? 0 : lv1->Row();
    return qint64(Receipts::readNumber(lv1->CellText(row, 0)));
}

void frmItems::cmdSave_Click()
{
    if (txtItemName->text().isEmpty()) {
        Msg::box(QStringLiteral("Fill up Item Name"), kTitle, Msg::Icon::Information);
        txtItemName->setFocus();
        return;
    }
    // This happens after lv1_DeleteKey, which sets m_loadedId to 0 but leaves the mode at Editing.
    // Without the test the update would run for key 0.
    if (m_steps.editing() && m_loadedId == 0) {
        Msg::box(QStringLiteral("No Item has been selected to update\rDouble click properly on the item in the list"), kTitle,
                 Msg::Icon::Information);
        lv1->setFocus();
        return;
    }
    const bool done = trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        const double price = Receipts::readNumber(txtSalePrice->text());
        if (m_steps.adding()) {
            ResetTextBoxColours();
            const qint64 id = addItem(db, txtItemName->text(), price);
            // Shows the new key while the message is up; ClearTextBoxes below empties the box
            // again.
            txtItemID->setText(QString::number(id));
            Msg::box(QStringLiteral("New Item has been Added."), kTitle, Msg::Icon::Information);
        } else {
            // A false result is turned into an error so that done becomes false and the typed
            // values stay in the boxes.
            if (!updateItem(db, m_loadedId, txtItemName->text(), price))
                throw DbError(3021, QStringLiteral("No current record."));
            Msg::box(QStringLiteral("Item Updated successfully"), kTitle, Msg::Icon::Information);
        }
    });
    if (!done)
        return;
    ClearTextBoxes();
    m_loadedId = 0;
    // Trapped apart from the save: the item is already stored, so a failed refill must not keep
    // the window from returning to Adding.
    trapped(ErrorForm::Vendor, [&] { FillItemList(); });
    m_steps.setMode(EntryMode::Adding);
    txtItemName->setFocus();
}

void frmItems::lv1_DblClick()
{
    trapped(ErrorForm::Vendor, [&] {
        if (lv1->Rows() < 1)
            return;
        // The item is read from the database and not from the grid cells, so the boxes get its
        // present name and rate. One that no longer exists leaves boxes and mode untouched.
        const auto item = readItem(App::CompanyDatabase(), currentRowItem());
        if (!item)
            return;
        m_steps.setMode(EntryMode::Editing);
        m_loadedId = item->id;
        txtItemID->setText(QString::number(item->id));
        txtItemName->setText(item->name);
        txtSalePrice->setText(Receipts::plain(item->salePrice));
        txtItemName->setFocus();
        txtItemName->selectAll();
    });
}

void frmItems::lv1_DeleteKey()
{
    trapped(ErrorForm::Vendor, [&] {
        const qint64 id = currentRowItem();
        if (id == 0) {
            Msg::box(QStringLiteral("No Item to Delete."), kTitle, Msg::Icon::Information);
            lv1->setFocus();
            return;
        }
        const auto item = readItem(App::CompanyDatabase(), id);
        // The row is out of date when its item has gone from the database; the list is refilled
        // and nothing is asked.
        if (!item) {
            FillItemList();
            return;
        }
        if (Msg::box(QStringLiteral("Item Name: ") + item->name + QStringLiteral("\rAre you sure you want to Delete this Item?"), kTitle,
                     Msg::Icon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        deleteItem(App::CompanyDatabase(), id);
        // The loaded item is gone from the boxes; the mode stays as it was.
        ClearTextBoxes();
        // With key 0 a window still in Editing refuses to save until another item is
        // double-clicked.
        m_loadedId = 0;
        FillItemList();
        Msg::box(QStringLiteral("Item Deleted"), kTitle, Msg::Icon::Information);
    });
}
