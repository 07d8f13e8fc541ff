/*
 * Maintains named user positions and the rights each one carries, shown as a grid of check boxes.
 * A row picked in the list gives an id; the position is read again by that id, its flags are
 * spread over the boxes, and an update gathers the boxes back into a PositionRights for
 * Positions::save. m_entry decides between idle, adding and editing and calls back into the window
 * through the steps given to it in the constructor. The loaded position is kept in m_positionId,
 * where 0 stands for none. Database work runs inside trapped or searchTrapped, so the helpers may
 * throw, and the connection is ensured before it is used.
 */
#include "frmPosition.h"
#include "SearchTrapped.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "InputHelpers.h"
#include "Messages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
// The grid rows from top to bottom: entry, caption, box top, check box name prefix.
struct GridRow {
    // Also decides the box's first index in m_boxes, through entryIndex; the row's place on the
    // screen does not.
    RightsEntry entry;
    const char *label;
    const char *caption;
    int top;
    // Joined with the action's text to make the object name of each box in the row.
    const char *prefix;
};
// Each of the seven entries has to appear exactly once: loading and saving walk m_boxes from 0 to
// 6, and a slot without a row here would get no box. The order of the rows sets only the layout
// and the tab order.
const GridRow kRows[7] = {
    {RightsEntry::Student, "Label8", "Students", 600, "chkCustomer"},
    {RightsEntry::Fees, "Label4", "Fees Receipts", 1390, "chkPurchase"},
    {RightsEntry::Sales, "Label3", "Material Issue", 2180, "chkSales"},
    {RightsEntry::FeesPlan, "Label9", "Fees Plan", 2970, "chkItems"},
    {RightsEntry::RoutePlan, "Label11", "Route Plan", 3760, "chkRoutePlan"},
    {RightsEntry::AccountVouchers, "Label7", "Payment / Receipts", 4550, "chkAV"},
    {RightsEntry::User, "Label5", "User", 5340, "chkUser"},
};
// One left edge per action, in the order of Rights::actions(). The narrowest step is 1800 (8460 to
// 10260), which leaves 225 between boxes 1575 wide.
const int kLefts[5] = {2880, 4740, 6660, 8460, 10260};

// The entry must be in Rights::entries(), since the result is used as an array index without a
// check. The same holds for actionIndex and Rights::actions().
int entryIndex(RightsEntry e) { return int(Rights::entries().indexOf(e)); }
int actionIndex(RightsAction a) { return int(Rights::actions().indexOf(a)); }

const QString kBack = QStringLiteral("#EDF3F3");
} // namespace

// Builds the controls, hands the steps to m_entry, connects the signals and only then loads the
// list.
frmPosition::frmPosition(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPosition"));
    setWindowTitle(QString());
    setFixedSize(tw(15210), tw(8115));
    Form::applyWindowFont(this);
    // A child widget does not paint its own background unless told to; without this the palette
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(kBack));
    setPalette(pal);

    auto *band = new QFrame(this);
    band->setGeometry(twRect(120, 0, 12180, 780));
    auto *title = Form::label(band, QStringLiteral("Label17"), QStringLiteral("USER POSITION ENTRY FORM"), 3060, 240, 6015, 435);
    title->setFont(QFont(QStringLiteral("DejaVu Sans"), 16, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: #800000;"));
    auto *pic = new QFrame(band);
    pic->setObjectName(QStringLiteral("Picture1"));
    pic->setGeometry(twRect(120, 240, 390, 390));

    fraPositionInformation = Form::frame(this, QStringLiteral("fraPositionInformation"), QStringLiteral("Position Information"), 120, 840, 12180, 975);
    fraPositionInformation->setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));
    fraPositionInformation->setStyleSheet(QStringLiteral("QGroupBox { color: #000080; }"));
    auto *l2 = Form::label(fraPositionInformation, QStringLiteral("Label2"), QStringLiteral("Position Name"), 360, 450, 1600, 300);
    txtPositionName = Form::box(fraPositionInformation, QStringLiteral("txtPositionName"), 2040, 405, 9855, 360);
    txtPositionName->setFont(QFont(QStringLiteral("Liberation Sans"), 10, QFont::Bold));
    txtPositionName->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: #000080; }"));

    fraRights = Form::frame(this, QStringLiteral("fraRights"), QStringLiteral("User Rights"), 120, 1860, 12195, 6075);
    fraRights->setFont(QFont(QStringLiteral("DejaVu Sans"), 10, QFont::Bold));
    fraRights->setStyleSheet(QStringLiteral("QGroupBox { color: #000080; }"));
    QFont rowFont(QStringLiteral("Liberation Sans"), 8, QFont::Bold);
    QFont boxFont(QStringLiteral("Liberation Sans"), 8);
    for (const GridRow &row : kRows) {
        auto *l = Form::label(fraRights, QLatin1String(row.label), QLatin1String(row.caption), 540, row.top, 2200, 375);
        l->setFont(rowFont);
        const int e = entryIndex(row.entry);
        for (int a = 0; a < 5; ++a) {
            const QString action = Rights::actionText(Rights::actions()[a]);
            auto *c = new QCheckBox(action, fraRights);
            c->setObjectName(QLatin1String(row.prefix) + action);
            c->setGeometry(twRect(kLefts[a], row.top, 1575, 375));
            c->setFont(boxFont);
            // Filed by entry and action so that the indexes match PositionRights::flags. The
            // second box of the Students row, at left 4740 and top 600, becomes
            // m_boxes[entryIndex(RightsEntry::Student)][1].
            m_boxes[e][a] = c;
        }
    }

    auto *search = Form::frame(this, QString(), QStringLiteral("Search"), 12480, 2160, 2580, 1215);
    auto *l6 = Form::label(search, QStringLiteral("Label6"), QStringLiteral("Position Name"), 120, 240, 2325, 240);
    txtSearch = Form::box(search, QStringLiteral("txtSearch"), 120, 480, 2325, 360);
    txtSearch->setMaxLength(50);
    txtSearch->setFont(QFont(QStringLiteral("Liberation Sans"), 9, QFont::Bold));

    auto *listFrame = Form::frame(this, QString(), QStringLiteral("Display Section"), 12480, 3360, 2580, 4635);
    lv1 = new QTreeWidget(listFrame);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 240, 2280, 4155));
    lv1->setRootIsDecorated(false);
    lv1->setHeaderLabels({QStringLiteral("PositionID"), QStringLiteral("Position Name")});
    lv1->setColumnHidden(0, true);
    Form::keepRowCursor(lv1);
    lv1->header()->resizeSection(1, tw(14500));
    lv1->setFont(QFont(QStringLiteral("DejaVu Sans"), 9, QFont::Bold));

    auto *buttons = new QFrame(this);
    buttons->setGeometry(twRect(12480, 0, 2535, 2055));
    cmdAdd = Form::button(buttons, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), 240, 240, 975, 795);
    cmdUpdate = Form::button(buttons, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), 1320, 240, 975, 795);
    cmdDelete = Form::button(buttons, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), 240, 1080, 975, 795);
    cmdClose = Form::button(buttons, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 1320, 1080, 975, 795);

    // A hidden text copy of the id. Decisions here go by m_positionId, not by this field.
    txtPositionID = new QLineEdit(this);
    txtPositionID->setObjectName(QStringLiteral("txtPositionID"));
    txtPositionID->hide();

    // Tab order: the name, the 35 boxes row by row, the buttons, the search box.
    QWidget *prev = txtPositionName;
    // Walks kRows rather than m_boxes, so Tab follows the rows as they are seen even where the
    // order of Rights::entries() differs.
    for (const GridRow &row : kRows)
        for (int a = 0; a < 5; ++a) {
            QWidget *c = m_boxes[entryIndex(row.entry)][a];
            setTabOrder(prev, c);
            prev = c;
        }
    for (QWidget *w : {static_cast<QWidget *>(cmdAdd), static_cast<QWidget *>(cmdUpdate), static_cast<QWidget *>(cmdDelete),
                       static_cast<QWidget *>(cmdClose), static_cast<QWidget *>(txtSearch)}) {
        setTabOrder(prev, w);
        prev = w;
    }

    // The order of the steps matters: show a mode, begin an entry, save it, return to browsing,
    // close the window. They are handed over before the first setMode at the end of the
    // constructor.
    m_entry.setSteps({[this](EntryMode m) { showMode(m); }, [this] { return beginEntry(); }, [this] { return saveEntry(); },
                      [this] { toBrowsing(); }, [this] { close(); }});
    connect(cmdAdd, &CommandButton::clicked, this, [this] { addOrSave(); });
    connect(cmdUpdate, &CommandButton::clicked, this, [this] { updatePosition(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { deletePosition(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { closeOrCancel(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { openSelected(); });
    // Runs for changes made by code too: clearForm empties this box as well, and if it held text
    // the list is filled again without a filter.
    connect(txtSearch, &QLineEdit::textChanged, this, [this](const QString &s) {
        searchTrapped(this, {txtSearch}, ErrorForm::VendorTrailing, [&] { fillList(s); });
    });
    installKeyFilter(txtPositionName, KeyFilterKind::SqlSafe);
    installKeyFilter(txtSearch, KeyFilterKind::SqlSafe);
    installEnterAsTab(this);
    // Qt asks the filter installed last on an object first, so Enter on the list opens a row
    // before an earlier filter on it can take the key.
    lv1->installEventFilter(this);
    txtSearch->installEventFilter(this);
    // Save checks the name itself; Close drops the entry.
    Form::checkOnLeaving(txtPositionName, [this] { return nameTakenOnLeaving(); }, {cmdAdd, cmdClose});

    // Loading.
    move(0, tw(12));
    trapped(ErrorForm::VendorTrailing, [&] {
        clearForm();
        if (!EnsureCompanyDatabase())
            return;
        fillList(QString());
    });
    // Stands outside the trapped block, so the window starts idle even when the list could not be
    // loaded.
    m_entry.setMode(EntryMode::Idle);
}

QCheckBox *frmPosition::box(RightsEntry entry, RightsAction action) const
{
    return m_boxes[entryIndex(entry)][actionIndex(action)];
}

// Disabling the two frames also disables the name box and the check boxes inside them.
void frmPosition::setFramesEnabled(bool on)
{
    fraPositionInformation->setEnabled(on);
    fraRights->setEnabled(on);
}

// Reached through m_entry's first step; the other methods change the mode with m_entry.setMode.
void frmPosition::showMode(EntryMode mode)
{
    EntrySteps::showCommands(mode, cmdAdd, cmdUpdate, cmdDelete, cmdClose);
    setFramesEnabled(mode != EntryMode::Idle);
}

// Forgets the loaded position and empties every line edit, the search box and the hidden id
// included. It leaves the name box read-only if it was; beginEntry and toBrowsing unlock it.
void frmPosition::clearForm()
{
    m_positionId = 0;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    for (QCheckBox *c : findChildren<QCheckBox *>())
        c->setChecked(false);
}

// Without a connection the old rows stay. Otherwise the list is emptied before the search runs, so
// a search that throws leaves it empty.
void frmPosition::fillList(const QString &search)
{
    if (!EnsureCompanyDatabase())
        return;
    lv1->clear();
    QList<QTreeWidgetItem *> items;
    for (const PickItem &p : Positions::search(App::CompanyDatabase(), search)) {
        auto *it = new QTreeWidgetItem(QStringList{QString::number(p.id), p.name});
        // openSelected reads the id from here as a number, not from the hidden column's text.
        it->setData(0, Qt::UserRole, p.id);
        items << it;
    }
    lv1->addTopLevelItems(items);
    // Makes the first match current, so Enter on the list opens it at once. With no match there is
    // no current row.
    if (!items.isEmpty())
        lv1->setCurrentItem(items.front());
}

// The caller must have ensured the connection and must trap what is thrown.
void frmPosition::showPosition(qint64 id)
{
    const std::optional<PickItem> r = Positions::find(App::CompanyDatabase(), id);
    // The record may have gone since the list was filled. Throwing before a field is touched keeps
    // the form as it was and keeps openSelected from entering edit mode.
    if (!r)
        throw DbError(3021, QStringLiteral("No current record."));
    m_positionId = r->id;
    txtPositionID->setText(QString::number(m_positionId));
    txtPositionName->setText(r->name);
    // Rights are loaded by name, not by id, so the name of a stored position is not open to
    // typing.
    txtPositionName->setReadOnly(true);
    const PositionRights rights = Positions::load(txtPositionName->text());
    // Sets every box, ticked or not, so nothing remains of a position shown before.
    for (int e = 0; e < 7; ++e)
        for (int a = 0; a < 5; ++a)
            m_boxes[e][a]->setChecked(rights.flags[e][a]);
}

// The reverse of the loop in showPosition, with the same indexes; the boxes themselves are not
// changed.
PositionRights frmPosition::gridState() const
{
    PositionRights r;
    for (int e = 0; e < 7; ++e)
        for (int a = 0; a < 5; ++a)
            r.flags[e][a] = m_boxes[e][a]->isChecked();
    return r;
}

// Does not ensure the connection itself; both callers do so first.
bool frmPosition::nameExists(const QString &name)
{
    return Positions::nameTaken(App::CompanyDatabase(), name);
}

void frmPosition::openSelected()
{
    // Opening a row would overwrite the name and boxes of a new entry not yet saved.
    if (m_entry.refusedWhileAdding())
        return;
    if (lv1->topLevelItemCount() == 0)
        return;
    trapped(ErrorForm::VendorTrailing, [&] {
        // Falls back to the first row when none is current; the count check above guarantees that
        // there is one.
        QTreeWidgetItem *it = lv1->currentItem() ? lv1->currentItem() : lv1->topLevelItem(0);
        if (!EnsureCompanyDatabase())
            return;
        showPosition(it->data(0, Qt::UserRole).toLongLong());
        // Comes after showPosition, so a failed load does not start editing, and before setFocus,
        // since a field in a disabled frame cannot take the focus.
        m_entry.setMode(EntryMode::Editing);
        txtPositionName->setFocus();
        txtPositionName->selectAll();
    });
}

// Does not change the mode; updatePosition and deletePosition set Idle themselves just before
// calling it.
void frmPosition::toBrowsing()
{
    clearForm();
    txtPositionName->setReadOnly(false);
}

// One button serves both steps: m_entry chooses between beginEntry and saveEntry.
void frmPosition::addOrSave() { m_entry.addOrSave(); }

// Returns what trapped reports, so m_entry learns whether the form was made ready.
bool frmPosition::beginEntry()
{
    return trapped(ErrorForm::VendorTrailing, [&] {
        clearForm();
        txtPositionName->setReadOnly(false);
        txtPositionName->setFocus();
    });
}

// Answers true only after the position is stored, the list filled and the form cleared. An empty
// name, a missing connection or a name already taken gives false and leaves the typed entry in
// place.
bool frmPosition::saveEntry()
{
    bool stored = false;
    trapped(ErrorForm::VendorTrailing, [&] {
        const QString name = txtPositionName->text();
        if (name.isEmpty()) {
            Msg::box(QStringLiteral("Fill up Position Name"), QString(), Msg::Icon::Information);
            txtPositionName->setFocus();
            return;
        }
        if (!EnsureCompanyDatabase())
            return;
        if (nameExists(name)) {
            Msg::box(QStringLiteral("Master Already Exists"), QStringLiteral("Can Not Create Position"), Msg::Icon::Information);
            txtPositionName->setFocus();
            return;
        }
        // Id 0 with a last argument of false stores a new position; updatePosition passes the
        // loaded id and true.
        const qint64 id = Positions::save(App::CompanyDatabase(), 0, name, gridState(), false);
        txtPositionID->setText(QString::number(id));
        const QString search = txtSearch->text();
        // Shows the new position under the current search while the message is up. toBrowsing then
        // clears the search box, which lists everything again if it held text.
        fillList(search);
        Msg::box(QStringLiteral("New Position has been Added."), QString(), Msg::Icon::Information);
        toBrowsing();
        stored = true;
    });
    return stored;
}

// True means that the name may stand, false that it is missing or already used; the local `taken`
// carries the same sense. Outside adding the answer is true at once.
bool frmPosition::nameTakenOnLeaving()
{
    if (!m_entry.adding())
        return true;
    // A new position needs its name first.
    if (txtPositionName->text().isEmpty())
        return false;
    // Starts as true, so a missing connection or a failed look-up does not count against the name.
    bool taken = true;
    trapped(ErrorForm::VendorTrailing, [&] {
        if (!EnsureCompanyDatabase())
            return;
        if (nameExists(txtPositionName->text())) {
            Msg::box(QStringLiteral("Master Already Exists"), QStringLiteral("Can Not Create Position"), Msg::Icon::Information);
            taken = false;
        }
    });
    return taken;
}

void frmPosition::updatePosition()
{
    trapped(ErrorForm::VendorTrailing, [&] {
        // 0 means that no position was opened from the list since the form was last cleared.
        if (m_positionId == 0) {
            Msg::box(QStringLiteral("No Position to update"), QString(), Msg::Icon::Information);
            return;
        }
        if (txtPositionName->text().isEmpty()) {
            Msg::box(QStringLiteral("Fill up Position Name"), QString(), Msg::Icon::Information);
            txtPositionName->setFocus();
            return;
        }
        if (!EnsureCompanyDatabase())
            return;
        // Must come before toBrowsing, which resets m_positionId and the boxes. If it throws, the
        // mode and the ticks stay as they are for another try.
        Positions::save(App::CompanyDatabase(), m_positionId, txtPositionName->text(), gridState(), true);
        m_entry.setMode(EntryMode::Idle);
        toBrowsing();
        // Needed although toBrowsing clears the search box: when that box was already empty its
        // text does not change, and no refill is triggered.
        fillList(QString());
        Msg::box(QStringLiteral("Position Updated"), QString(), Msg::Icon::Information);
    });
}

void frmPosition::deletePosition()
{
    trapped(ErrorForm::VendorTrailing, [&] {
        if (m_positionId == 0) {
            Msg::box(QStringLiteral("No Position to Delete."), QString(), Msg::Icon::Information);
            return;
        }
        if (!EnsureCompanyDatabase())
            return;
        Database &db = App::CompanyDatabase();
        const QString name = txtPositionName->text();
        // Users are matched to a position by its name, so the question is asked with the name, not
        // the id.
        if (Positions::heldByUsers(db, name)) {
            Msg::box(QStringLiteral("This Position has been used in users and can not be deleted"), QStringLiteral("Can Not Delete"),
                     Msg::Icon::Critical);
            return;
        }
        const qint64 id = m_positionId;
        // Read again so that the question shows the stored name, and so that a record already gone
        // ends here with an error instead of a question.
        const std::optional<PickItem> r = Positions::find(db, id);
        if (!r)
            throw DbError(3021, QStringLiteral("No current record."));
        // Any answer but Yes leaves the position loaded and the mode unchanged.
        if (Msg::box(QStringLiteral("Position Name: ") + r->name +
                         QStringLiteral("\rAre you sure you want to Delete this Position?"),
                     QString(), Msg::Icon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        Positions::remove(db, id, name);
        m_entry.setMode(EntryMode::Idle);
        toBrowsing();
        fillList(QString());
        Msg::box(QStringLiteral("Position Deleted"), QString(), Msg::Icon::Information);
    });
}

// m_entry chooses between dropping the entry through toBrowsing and closing the window.
void frmPosition::closeOrCancel()
{
    trapped(ErrorForm::VendorTrailing, [&] { m_entry.closeOrCancel(); });
}

// Lets the list be used from the keyboard: Down in the search box moves to the list, Enter or
// Space there opens the current row, Backspace returns to the search. These keys are consumed;
// others go on as usual.
bool frmPosition::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched == lv1) {
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Space) {
                openSelected();
                return true;
            }
            if (k->key() == Qt::Key_Backspace) {
                txtSearch->setFocus();
                return true;
            }
        } else if (watched == txtSearch && k->key() == Qt::Key_Down) {
            lv1->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
