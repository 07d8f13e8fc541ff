/*
 * Runs one window for keeping any of five simple name lists: classes, sections, castes, categories
 * and houses. The kind given at construction selects a Definition with the texts, table and
 * column, so the same code serves them all. Saving adds an entry while m_mode is Adding; a double
 * click in the grid loads an entry, notes its key in m_id and makes the next save a rename. After
 * a successful save or deletion the boxes are cleared and the grid is read again. Refusals from
 * Masters are shown through Refuse and leave the typed text in place.
 */
#include "frmLookupList.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "StudentPick.h"
#include "StudentRegister.h"
#include "FormKit.h"
#include "Workspace.h"
#include "ZereZive.h"
#include "SearchTrapped.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

using namespace Masters;

// Picks the window class for a kind. No parent is passed, so the caller has to see to the window's
// lifetime.
frmLookupList *frmLookupList::make(Kind kind)
{
    switch (kind) {
    case Kind::Class: return new frmClass;
    case Kind::Section: return new frmSection;
    case Kind::Caste: return new frmCaste;
    case Kind::Category: return new frmCategory;
    case Kind::House: return new frmHouse;
    }
    // Reached only by a value outside the five kinds above, so a new kind needs its own case or
    // the caller gets null.
    return nullptr;
}

frmLookupList::frmLookupList(Kind kind, QWidget *parent) : QWidget(parent), m_kind(kind)
{
    const Definition &d = def();
    setObjectName(d.windowName);
    setFont(Form::windowFont());
    setWindowTitle(d.caption);
    setFixedSize(tw(7110), tw(6765));

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), d.header, 120, 120, 5400, 480, Form::Heading::Red);
    auto *nameLabel = Form::label(this, QString(), d.nameLabel, 120, 810, 1560, 300);
    // The object name is built from the definition's word: the word "Class" would give
    // txtClassName.
    txtName = Form::box(this, QStringLiteral("txt%1Name").arg(d.word), 1680, 780, 3480, 345);
    cmdSave = Form::button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 5280, 735, 1680, 435);
    lv1 = new ZereZive(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 1320, 6870, 4440));
    Form::styleRecordGrid(lv1);
    lv1->SetAllowColumnSwap(true);
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    lv1->SetFont(f);
    lv1->SetFontHeader(f);
    auto *searchLabel = Form::label(this, QString(), d.searchLabel, 120, 5925, 1320, 300);
    txtSearch = Form::box(this, QStringLiteral("txtSearch"), 1440, 5895, 2400, 345);
    cmdClose = Form::closeButton(this, 6420, 105, 540, 480);
    auto *hint = Form::label(this, QString(), QStringLiteral("Double Click on item to Update,  Press Delete to Delete"), 3960, 5850, 3030, 540);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #FF0000;"));
    // Hidden and for display only: renaming takes the key from m_id, never from this text.
    txtID = Form::box(this, QStringLiteral("txt%1ID").arg(d.word), 5280, 6360, 900, 300);
    txtID->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    txtID->hide();

    // Tab order: name, Save, grid, then Close and search box (class and section) or the other way.
    setTabOrder(txtName, cmdSave);
    setTabOrder(cmdSave, lv1);
    if (d.searchBeforeClose) {
        setTabOrder(lv1, txtSearch);
        setTabOrder(txtSearch, cmdClose);
    } else {
        setTabOrder(lv1, cmdClose);
        setTabOrder(cmdClose, txtSearch);
    }

    Workspace::onActivation(this, [this] {
        // Replaced only when there is an earlier window, so a later activation without one keeps
        // the window to return to on closing.
        if (QWidget *before = StudentPick::windowBefore(this))
            m_returnTo = before;
        Workspace::RegMDIChild(this);
    });
    Form::centreWhenShown(this, 2600);
    installEnterAsTab(this);
    installKeyFilter(txtName, KeyFilterKind::SqlSafe);
    // These two filters feed eventFilter, which moves the focus colour on to the name box and off
    // it again.
    txtName->installEventFilter(this);
    cmdSave->installEventFilter(this);

    connect(cmdSave, &CommandButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { trapped(ErrorForm::Vendor, [&] { close(); }); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { FillLookupGrid(); });
    connect(lv1, &ZereZive::DblClick, this, [this] { lv1_DblClick(); });
    connect(lv1, &ZereZive::KeyDown, this, [this](int &keyCode, int &) { lv1_KeyDown(keyCode); });

    trapped(ErrorForm::Vendor, [&] {
        // The columns must exist before FillLookupGrid adds rows, and the database must be ensured
        // before it is read.
        SetUpLookupGrid();
        ClearTextBoxes();
        EnsureCompanyDatabase();
        FillLookupGrid();
        ResetInputColours();
    });
}

void frmLookupList::SetUpLookupGrid()
{
    // Drawing stays off when this returns; FillLookupGrid turns it on again once the rows are in.
    lv1->SetRedraw(false);
    lv1->AddColumn(QStringLiteral("ID"), 0, 4, 1, QString(), QString(), 4, true, 0, false, true);
    lv1->AddColumn(def().word, 6000, 4, 0, QString(), QString(), 4, true, 0, true, false);
    lv1->ColForceFit();
}

void frmLookupList::FillLookupGrid()
{
    searchTrapped(this, {txtSearch}, ErrorForm::Vendor, [&] {
        // Read before the grid is cleared, so a failed search leaves the old list in place.
        const QVector<Entry> entries = Masters::list(App::CompanyDatabase(), m_kind, txtSearch->text());
        lv1->SetRedraw(false);
        lv1->Clear();
        // The key goes in twice, as the hidden first cell and as the row's data. The row data is
        // what double click and Delete read back, and it is an int, so keys have to fit in one.
        for (const Entry &e : entries)
            lv1->AddItem(QString::number(e.id) + QLatin1Char('\t') + e.name, -1, false, false, false, true, int(e.id));
        lv1->ColForceFit();
        lv1->SetRedraw(true);
        lv1->Refresh();
    });
}

// Clearing a search box that holds text also fires textChanged and so refills the grid. An m_id of
// 0 means that no entry is chosen.
void frmLookupList::ClearTextBoxes()
{
    txtName->clear();
    txtSearch->clear();
    txtID->clear();
    m_id = 0;
}

void frmLookupList::ResetInputColours()
{
    const QColor c = App::inputBackColour();
    for (QLineEdit *b : {txtName, txtSearch}) {
        // Works on a copy of the box's own palette, so only the background changes and its other
        // colours stay.
        QPalette p = b->palette();
        p.setColor(QPalette::Base, c);
        b->setPalette(p);
    }
}

void frmLookupList::cmdSave_Click()
{
    const Definition &d = def();
    if (txtName->text().isEmpty()) {
        Msg::box(QStringLiteral("Fill up %1 Name").arg(d.word), caption(), Msg::Icon::Information);
        txtName->setFocus();
        return;
    }
    // A return inside the block leaves only the block, so this flag tells success from a refusal
    // or an error. Unless it is set, the name, mode and button caption stay as they were for
    // another try.
    bool done = false;
    trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        const QString name = txtName->text();
        if (m_mode == EntryMode::Adding) {
            ResetInputColours();
            // Only a forecast for the hidden box; the key that Masters::add reports replaces it
            // after the entry is stored.
            txtID->setText(QString::number(db.nextKey(d.table(), d.idColumn())));
            qint64 id = 0;
            if (const auto refused = Masters::add(db, m_kind, name, &id)) {
                Refuse(*refused);
                return;
            }
            txtID->setText(QString::number(id));
            Msg::box(QStringLiteral("New %1 has been Added.").arg(d.word), caption(), Msg::Icon::Information);
        } else {
            // The key can be 0 while editing, because a deletion clears m_id but leaves m_mode
            // alone; the user is then sent back to the list.
            const qint64 id = m_id;
            if (id == 0) {
                Msg::box(QStringLiteral("No %1 has been selected to update").arg(d.word) + QLatin1Char('\r') +
                             QStringLiteral("Double click properly on the %1 in the list").arg(d.word),
                         caption(), Msg::Icon::Information);
                lv1->setFocus();
                return;
            }
            if (const auto refused = Masters::rename(db, m_kind, id, name)) {
                Refuse(*refused);
                return;
            }
            Msg::box(QStringLiteral("%1 Updated successfully").arg(d.word), caption(), Msg::Icon::Information);
        }
        done = true;
    });
    if (!done)
        return;
    ClearTextBoxes();
    // Needed even though clearing the search box can refill the grid: a box that was already empty
    // sends no signal, and the saved name would not appear.
    FillLookupGrid();
    m_mode = EntryMode::Adding;
    cmdSave->setCaption(QStringLiteral("&Save"));
    txtName->setFocus();
}

void frmLookupList::Refuse(const Refusal &r)
{
    // A name another entry has goes back to the name box; an entry in use can not be deleted at all.
    Msg::box(r.message, Msg::titleOf(r, caption()), r.field.isEmpty() ? Msg::Icon::Critical : Msg::Icon::Information);
    if (!r.field.isEmpty())
        txtName->setFocus();
}

void frmLookupList::lv1_DblClick()
{
    if (lv1->Rows() == 0)
        return;
    trapped(ErrorForm::Vendor, [&] {
        const qint64 id = lv1->RowData(lv1->Row());
        // Read afresh from the database, since the entry may have been deleted or renamed after
        // the list was filled.
        const auto e = Masters::find(App::CompanyDatabase(), m_kind, id);
        if (!e)
            throw DbError(3021, QStringLiteral("No current record."));
        // Mode, caption and key change only once the entry is found, so a failed lookup leaves the
        // window as it was.
        m_mode = EntryMode::Editing;
        cmdSave->setCaption(QStringLiteral("&Update"));
        m_id = e->id;
        txtID->setText(QString::number(e->id));
        txtName->setText(e->name);
        txtName->setFocus();
        txtName->selectAll();
    });
}

void frmLookupList::lv1_KeyDown(int keyCode)
{
    // Enter moves on from the list as from every other control of the window.
    if (keyCode == 13) {
        focusNextChild();
        return;
    }
    // Key 46 is Delete; other keys are left alone.
    if (keyCode != 46)
        return;
    // An empty grid has no row to ask, so 0 is passed and DeleteEntry answers that there is
    // nothing to delete.
    DeleteEntry(lv1->Rows() > 0 ? lv1->RowData(lv1->Row()) : 0);
}

void frmLookupList::DeleteEntry(qint64 id)
{
    const Definition &d = def();
    if (id == 0) {
        Msg::box(QStringLiteral("No %1 to Delete.").arg(d.word), caption(), Msg::Icon::Information);
        return;
    }
    trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        // Checked before the question, so the user is not asked to confirm a deletion that would
        // be refused anyway.
        if (Masters::inUse(db, m_kind, id)) {
            Refuse(Masters::inUseRefusal(m_kind));
            return;
        }
        const auto e = Masters::find(db, m_kind, id);
        if (!e)
            throw DbError(3021, QStringLiteral("No current record."));
        if (!Msg::askYesNo(QStringLiteral("%1 Name: ").arg(d.word) + e->name + QLatin1Char('\r') +
                               QStringLiteral("Are you sure you want to Delete this %1?").arg(d.word),
                           caption()))
            return;
        // Can still refuse after the earlier check, and then neither the boxes nor the grid are
        // touched.
        if (const auto refused = Masters::remove(db, m_kind, id)) {
            Refuse(*refused);
            return;
        }
        // Also drops an entry loaded for editing, which might be the one just deleted.
        ClearTextBoxes();
        FillLookupGrid();
        Msg::box(QStringLiteral("%1 Deleted").arg(d.word), caption(), Msg::Icon::Information);
    });
}


bool frmLookupList::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == txtName) {
            ResetInputColours();
            QPalette p = txtName->palette();
            p.setColor(QPalette::Base, App::focusBackColour());
            txtName->setPalette(p);
            Form::selectAllOnFocus(txtName, e);
        } else if (o == cmdSave) {
            ResetInputColours();
        }
    }
    // Returning false lets each event go on to its control; the filter only adds colour and
    // selection.
    return false;
}

void frmLookupList::closeEvent(QCloseEvent *e)
{
    // The base class goes first, because whether the close is accepted is known only afterwards; a
    // window that stays open must not hand over to the earlier one.
    QWidget::closeEvent(e);
    if (e->isAccepted())
        StudentPick::returnWhenClosed(this, m_returnTo);
}
