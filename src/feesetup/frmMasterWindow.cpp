/*
 * Runs one entry window for several kinds of master record: the MasterKind passed in selects the
 * settings that supply the texts, column names and a few differences in behaviour. Records are
 * listed in the grid; Add opens an empty entry, and a double click loads a stored row for Update
 * or Delete. m_id ties the steps together, with 0 meaning that no record is shown, and the entry
 * mode kept by FeeEntryWindow decides what the handlers accept. Saving, updating and deleting end
 * by emptying the fields, locking the entry frame and refilling the list.
 */
#include "frmMasterWindow.h"
#include "AppState.h"
#include "BusyControls.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Schema.h"
#include "ZereZive.h"
#include "SearchTrapped.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

using namespace FeeSetup;

// The controls are built first, then the tab order, filters and signals are set, and the data is
// loaded last. The loading part needs that order: FillList reads the search boxes and fills the
// grid, so both must exist and the company database must have been ensured.
frmMasterWindow::frmMasterWindow(MasterKind kind, QWidget *parent) : FeeEntryWindow(parent), m_kind(kind)
{
    const MasterSettings &s = settings();
    setObjectName(s.window);
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(11400), tw(8460));

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), s.header, 120, 60, 7200, 600, Form::Heading::NarrowBlue);
    Form::label(this, QStringLiteral("Label1"), s.idLabel, 7560, 210, 1000, 300);
    txtID = Form::box(this, s.idBox, 8580, 165, 1200, 345);
    txtID->setReadOnly(true);

    fraInformation = Form::frame(this, s.frame, s.frameCaption, 120, 720, 9300, 3480);
    Form::label(fraInformation, QStringLiteral("Label2"), s.nameLabel, 240, 420, 1500, 300);
    txtName = Form::box(fraInformation, s.nameBox, 1800, 390, 4560, 345);
    Form::label(fraInformation, QStringLiteral("Label3"), QStringLiteral("Frequency"), 240, 870, 1500, 300);
    cboFrequency = new QComboBox(fraInformation);
    cboFrequency->setObjectName(s.frequencyBox);
    cboFrequency->setGeometry(twRect(1800, 840, 2400, 345));
    cboFrequency->setEditable(false);
    for (const Frequency &f : frequencies())
        cboFrequency->addItem(f.text);
    lblMsg = Form::label(fraInformation, QStringLiteral("lblMsg"), QString(), 4380, 870, 4700, 300);
    lblMsg->setStyleSheet(QStringLiteral("color: #C00000;"));
    Form::label(fraInformation, QStringLiteral("Label5"), s.monthsInstruction, 240, 1380, 8800, 300);
    // The ampersand marks the Alt shortcut of each box. All twelve letters differ (J, F, M, A, Y,
    // N, L, G, E, O, V, C), so a changed caption must not reuse one of them.
    static const char *const months[12] = {"&January", "&February", "&March",     "&April",   "Ma&y",     "Ju&ne",
                                           "Ju&ly",    "Au&gust",   "S&eptember", "&October", "No&vember", "De&cember"};
    for (int i = 0; i < 12; ++i) {
        auto *c = new QCheckBox(QString::fromLatin1(months[i]), fraInformation);
        // The object name is built from the month column at the same index, so the captions above
        // must stay in the order of Schema::monthColumns().
        c->setObjectName(QStringLiteral("chk") + Schema::monthColumns()[i]);
        // Four boxes to a row, three rows, filled from left to right. June has i = 5: column 5 % 4
        // = 1 gives x = 480 + 2160 = 2640, and row 5 / 4 = 1 gives y = 1800 + 480 = 2280.
        c->setGeometry(twRect(480 + (i % 4) * 2160, 1800 + (i / 4) * 480, 2000, 345));
        chkMonth[size_t(i)] = c;
    }

    makeCommands(9600, 840, 1620);

    QGroupBox *list = Form::frame(this, QStringLiteral("fraList"), s.listFrame, 120, 4320, 11100, 4020);
    Form::label(list, QStringLiteral("Label6"), s.nameFilterLabel, 240, 390, 1200, 300);
    txtSearch = Form::box(list, QStringLiteral("txtSearch"), 1440, 360, 3000, 345);
    Form::label(list, QStringLiteral("Label4"), QStringLiteral("Frequency"), 4680, 390, 1100, 300);
    txtSearch1 = Form::box(list, QStringLiteral("txtSearch1"), 5820, 360, 2400, 345);
    lv1 = new ZereZive(list);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(240, 840, 10620, 3000));
    Form::styleMasterGrid(lv1);

    // Tab order: the name, the frequency, January to December, then the commands and the list.
    setTabOrder(txtName, cboFrequency);
    // Each setTabOrder call puts its second widget right after its first, so the calls form a
    // chain and must stay in this order. A new control has to be linked in on both sides.
    setTabOrder(cboFrequency, chkMonth[0]);
    for (int i = 1; i < 12; ++i)
        setTabOrder(chkMonth[size_t(i - 1)], chkMonth[size_t(i)]);
    setTabOrder(chkMonth[11], cmdAdd);
    setTabOrder(cmdAdd, cmdUpdate);
    setTabOrder(cmdUpdate, cmdDelete);
    setTabOrder(cmdDelete, cmdClose);
    setTabOrder(cmdClose, txtSearch);
    setTabOrder(txtSearch, txtSearch1);
    setTabOrder(txtSearch1, lv1);

    installEnterAsTab(this);
    installKeyFilter(txtName, KeyFilterKind::SqlSafe);
    installKeyFilter(txtSearch, KeyFilterKind::SqlSafe);
    // Qt asks the filter installed last first, so eventFilter below sees a key before any filter
    // put on the same widget earlier.
    for (QWidget *w : std::initializer_list<QWidget *>{txtName, cboFrequency, txtSearch, txtSearch1})
        w->installEventFilter(this);
    for (QCheckBox *c : chkMonth)
        c->installEventFilter(this);
    // Save (Add while adding) checks the name itself; Close drops the entry.
    Form::checkOnLeaving(txtName, [this] { return NameTakenOnLeaving(); }, {cmdAdd, cmdClose});

    connect(lv1, &ZereZive::DblClick, this, [this] { lv1_DblClick(); });
    connect(cboFrequency, &QComboBox::currentIndexChanged, this, [this] { ShowFrequencyHint(); });
    // textChanged also fires when code changes the text, not just on typing, so emptying a filled
    // search box in ClearFields refills the list too.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { FillList(); });
    connect(txtSearch1, &QLineEdit::textChanged, this, [this] { FillList(); });

    // Loading.
    trapped(ErrorForm::Short, [&] {
        ClearFields();
        EnsureCompanyDatabase();
        SetupListColumns();
        FillList();
        fraInformation->setEnabled(false);
        cboFrequency->setCurrentIndex(0);
        // Called directly because the signal cannot be relied on here: the combo box already chose
        // its first item when the items were added, so setting index 0 again changes nothing, and
        // ClearFields has just blanked the hint.
        ShowFrequencyHint();
        cmdUpdate->setEnabled(false);
        cmdDelete->setEnabled(false);
        ResetInputColours();
    });
}

// Defines 15 columns in the order in which FillList writes its cells: id, name, frequency, twelve
// months. Redrawing is switched off here and comes on again at the end of FillList, so the two
// belong together.
void frmMasterWindow::SetupListColumns()
{
    lv1->SetRedraw(false);
    lv1->AddColumn(QStringLiteral("ID"), 0, 4, 1, QString(), QString(), 4, true, 0, false, true);
    lv1->AddColumn(settings().gridNameCaption, 4000, 4, 0, QString(), QString(), 4, true, 0, true, false);
    lv1->AddColumn(QStringLiteral("Frequency"), 2000, 4, 0, QString(), QString(), 4, true, 0, true, false);
    for (int i = 0; i < 12; ++i)
        lv1->AddColumn(Schema::monthColumns()[i], 1000, 5, 3, QString(), QString(), 4, true, 0, true, false);
    lv1->ColForceFit();
}

void frmMasterWindow::FillList()
{
    searchTrapped(this, {txtSearch, txtSearch1}, ErrorForm::Short, [&] {
        const QVector<MasterRow> rows = listMasters(App::CompanyDatabase(), m_kind, txtSearch->text(), txtSearch1->text());
        // Redrawing stays off while the rows are replaced, so the grid is not painted half filled.
        lv1->SetRedraw(false);
        lv1->Clear();
        for (const MasterRow &r : rows) {
            QStringList cells{QString::number(r.id), r.name, r.frequency};
            for (int m : r.months)
                cells << QString::number(m);
            // One tab-separated text makes a row: 3 leading cells plus 12 months give 15, matching
            // the columns. The id has to stay first because lv1_DblClick reads it back from cell
            // 0.
            lv1->AddItem(cells.join(QLatin1Char('\t')));
        }
        lv1->ColForceFit();
        lv1->SetRedraw(true);
        lv1->Refresh();
    });
}

// Returns the window to "no record": m_id becomes 0, and the name, both searches, the month ticks
// and the hint are emptied. The frequency keeps its current choice.
void frmMasterWindow::ClearFields()
{
    ShowId(0);
    for (QLineEdit *b : {txtName, txtSearch, txtSearch1})
        b->clear();
    for (QCheckBox *c : chkMonth)
        c->setChecked(false);
    ResetInputColours();
    lblMsg->clear();
}

void frmMasterWindow::ResetInputColours()
{
    for (QWidget *w : std::initializer_list<QWidget *>{txtID, txtName, cboFrequency, txtSearch, txtSearch1})
        Form::setInputColour(w);
}

// Sets the number and its text box together. Update and Delete go by m_id and not by the text, so
// a change of record should pass through here.
void frmMasterWindow::ShowId(qint64 id)
{
    m_id = id;
    showId(txtID, id);
}

// The id comes from m_id, so ShowId must have run for the intended record before this is called.
// Months are stored as 1 or 0 from January at index 0 to December at index 11.
MasterRow frmMasterWindow::ReadFields() const
{
    MasterRow r;
    r.id = m_id;
    r.name = txtName->text();
    r.frequency = cboFrequency->currentText();
    for (int i = 0; i < 12; ++i)
        r.months[size_t(i)] = chkMonth[size_t(i)]->isChecked() ? 1 : 0;
    return r;
}

void frmMasterWindow::LoadFields(const MasterRow &row)
{
    ShowId(row.id);
    txtName->setText(row.name);
    const int i = cboFrequency->findText(row.frequency);
    if (i >= 0)
        cboFrequency->setCurrentIndex(i);
    // Only the value 1 ticks a box; any other stored number shows as unticked.
    for (int m = 0; m < 12; ++m)
        chkMonth[size_t(m)]->setChecked(row.months[size_t(m)] == 1);
}

void frmMasterWindow::ShowFrequencyHint()
{
    // A frequency that findFrequency does not know leaves the hint as it was.
    if (const Frequency *f = findFrequency(cboFrequency->currentText()))
        lblMsg->setText(f->hint);
}

// --- Add and Save --------------------------------------------------------------------------------

void frmMasterWindow::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        // The frame has to be enabled before the name box is focused, since a disabled widget
        // cannot take the focus.
        fraInformation->setEnabled(true);
        cmdDelete->setEnabled(false);
        cmdUpdate->setEnabled(false);
        ClearFields();
        txtName->setFocus();
        setMode(EntryMode::Adding);
        ResetInputColours();
        Form::setFocusColour(txtName);
    });
}

void frmMasterWindow::SaveEntry()
{
    const MasterSettings &s = settings();
    // Takes the name that NameTakenOnLeaving last reported and forgets it at once, so the message
    // is held back for one Save only. If "Bus Fee" was reported on leaving the box, the next Save
    // refuses it silently; a further Save shows the message again.
    const QString reported = std::exchange(m_reportedDuplicate, QString());
    bool ok = trapped(ErrorForm::Short, [&] {
        if (txtName->text().isEmpty()) {
            Msg::box(s.emptyName, caption(), Msg::Icon::Information);
            txtName->setFocus();
            return;
        }
        ResetInputColours();
        Database &db = App::CompanyDatabase();
        // This number is provisional. The key under which the record is really stored is returned
        // by addMaster and shown afterwards.
        ShowId(peekLedgerKey(db, s.table, s.idColumn));
        const MasterRow row = ReadFields();
        if (const std::optional<Refusal> refusal = monthCountRefusal(row.frequency, row.tickedMonths())) {
            Refuse(*refusal);
            return;
        }
        // A name refused as a duplicate when the name box was left is not stored by Save either.
        if (masterNameExists(db, m_kind, row.name)) {
            if (reported != row.name)
                Msg::box(QStringLiteral("Master Already Exists"), s.duplicateTitle, Msg::Icon::Information);
            txtName->setFocus();
            return;
        }

        // The mode and the buttons are set for the finished entry before the record is stored; the
        // catch block below has to undo each of these changes if storing fails.
        setMode(EntryMode::Idle);
        cmdDelete->setEnabled(s.updateDeleteAfterAdd);
        cmdUpdate->setEnabled(s.updateDeleteAfterAdd);
        BusyControls busy(this, {cmdAdd, cmdClose, s.disableWindowWhileSaving ? static_cast<QWidget *>(this) : fraInformation});
        qint64 key = 0;
        try {
            key = addMaster(db, m_kind, row);
        } catch (...) {
            // Nothing was stored: the entry goes back to the clerk to try again, from where the clerk was
            // (the controls come on again as `busy` ends).
            setMode(EntryMode::Adding);
            cmdDelete->setEnabled(false);
            cmdUpdate->setEnabled(false);
            // Thrown on so that trapped deals with the error and the steps for a stored record,
            // from busy.stored() on, are skipped.
            throw;
        }
        busy.stored();
        ShowId(key);
        FillList();
        fraInformation->setEnabled(false);
        Msg::box(s.added, caption(), Msg::Icon::Information);
        // This sets m_id back to 0, so if the settings left Update and Delete enabled, they only
        // answer that there is nothing to update or delete until a row is loaded.
        ClearFields();
        cmdAdd->setFocus();
    });
    Q_UNUSED(ok);
}

// --- Name box --------------------------------------------------------------------------------------

void frmMasterWindow::NameEnter()
{
    trapped(ErrorForm::Short, [&] {
        QString t = txtName->text();
        if (t.isEmpty()) {
            txtName->setFocus();
            return;
        }
        // A name typed wholly in capitals is kept, as are digits alone, because they equal their
        // upper-case form. "BUS FEE" stays as it is, while "bus fee" goes through ProperCase.
        if (t != t.toUpper()) {
            QString copy = t;
            txtName->setText(ProperCase(copy));
        }
    });
}

// True means the name is accepted and the box may be left, false that it may not. Outside adding
// the answer is true without any check, so browsing and editing are not held up.
bool frmMasterWindow::NameTakenOnLeaving()
{
    if (!adding())
        return true;
    // A new master needs its name first.
    if (txtName->text().isEmpty())
        return false;
    // Despite its name, true here means accepted. It starts as true, so only a duplicate that was
    // found turns it to false.
    bool taken = true;
    trapped(ErrorForm::Short, [&] {
        const QString name = txtName->text();
        if (masterNameExists(App::CompanyDatabase(), m_kind, name)) {
            // Remembered so that SaveEntry does not show the same message a second time for this
            // name.
            m_reportedDuplicate = name;
            Msg::box(QStringLiteral("Master Already Exists"), settings().duplicateTitle, Msg::Icon::Information);
            taken = false;
        }
    });
    return taken;
}

// --- Loading a row, Update, Delete, Close -------------------------------------------------------

void frmMasterWindow::lv1_DblClick()
{
    trapped(ErrorForm::Short, [&] {
        // While an entry is being added, a double click must not load a row over what has been
        // typed.
        if (refusedWhileAdding())
            return;
        if (lv1->Rows() < 1 || lv1->Row() < 0)
            return;
        // Only the id is taken from the grid; the record itself is read anew from the database. If
        // it no longer exists, the window stays unchanged.
        const qint64 id = qint64(leadingNumber(lv1->CellText(lv1->Row(), 0)));
        const std::optional<MasterRow> row = loadMaster(App::CompanyDatabase(), m_kind, id);
        if (!row)
            return;
        fraInformation->setEnabled(true);
        LoadFields(*row);
        txtName->setFocus();
        if (settings().selectNameOnLoad)
            txtName->selectAll();
        else
            txtName->deselect();
        // Editing switches Add off and Update and Delete on; BackToBrowsing makes Add available
        // again.
        setMode(EntryMode::Editing);
        cmdAdd->setEnabled(false);
        cmdUpdate->setEnabled(true);
        cmdDelete->setEnabled(true);
    });
}

// The common way back after an update, a deletion or a cancelled entry. It empties the search
// boxes as well, so a FillList that follows shows the list without a filter. The record's id is
// gone afterwards, so anything that needs it must come first.
void frmMasterWindow::BackToBrowsing(bool updateDeleteEnabled)
{
    setMode(EntryMode::Idle);
    cmdAdd->setEnabled(true);
    cmdUpdate->setEnabled(updateDeleteEnabled);
    cmdDelete->setEnabled(updateDeleteEnabled);
    ClearFields();
    fraInformation->setEnabled(false);
}

void frmMasterWindow::cmdUpdate_Click()
{
    const MasterSettings &s = settings();
    trapped(ErrorForm::Short, [&] {
        if (m_id == 0) {
            Msg::box(s.nothingToUpdate, QString(), Msg::Icon::Information);
            return;
        }
        if (txtName->text().isEmpty()) {
            Msg::box(s.emptyName, caption(), Msg::Icon::Information);
            txtName->setFocus();
            return;
        }
        const MasterRow row = ReadFields();
        if (const std::optional<Refusal> refusal = monthCountRefusal(row.frequency, row.tickedMonths())) {
            Refuse(*refusal);
            return;
        }
        // The update can be refused even after the month check has passed. Such a refusal is shown
        // like the others and the window stays in editing with the input kept; any other exception
        // goes on to trapped.
        try {
            updateMaster(App::CompanyDatabase(), m_kind, row);
        } catch (const Refused &r) {
            Refuse(r.refusal());
            return;
        }
        BackToBrowsing(false);
        FillList();
        Msg::box(s.updated, caption(), Msg::Icon::Information);
    });
}

void frmMasterWindow::cmdDelete_Click()
{
    const MasterSettings &s = settings();
    trapped(ErrorForm::Short, [&] {
        if (m_id == 0) {
            Msg::box(s.nothingToDelete, caption(), Msg::Icon::Information);
            return;
        }
        Database &db = App::CompanyDatabase();
        const qint64 id = m_id;
        // Read again so that the question shows the stored name, not an unsaved change in the name
        // box, and so that a record already gone is noticed before asking.
        const std::optional<MasterRow> row = loadMaster(db, m_kind, id);
        if (!row) {
            Msg::box(s.nothingToDelete, caption(), Msg::Icon::Information);
            return;
        }
        // Answering No leaves the record loaded and the window in editing.
        if (!Msg::askYesNo(s.deleteQuestionLead + row->name + QLatin1Char('\r') + s.deleteQuestion, caption()))
            return;
        // Deleted meanwhile by another copy of the program: said so, never "Deleted".
        const bool deleted = deleteMaster(db, m_kind, id) > 0;
        // Done even if no row was deleted: the record is gone either way, and refilling the list
        // removes its outdated line.
        BackToBrowsing(false);
        FillList();
        Msg::box(deleted ? s.deleted : s.nothingToDelete, caption(), Msg::Icon::Information);
    });
}

// A refusal of the rules, told as the window tells it: in a box with the window's caption and the
// information icon, or in a plain box of the program; then back to the control of its field. The
// month boxes are not one control: after a wrong number of months the clerk ticks or unticks where
// he is, and the window stays as it was.
void frmMasterWindow::Refuse(const Refusal &r)
{
    if (r.title == Refusal::Title::Program)
        Msg::box(r.message);   // no title of its own, and no icon
    else
        Msg::box(r.message, Msg::titleOf(r, caption()), Msg::Icon::Information);
    const MasterSettings &s = settings();
    // The refusal names a column, which is compared with the column names of this kind to find the
    // control. The casts give the branches of the conditional one common pointer type.
    QWidget *control = r.field == s.nameColumn ? static_cast<QWidget *>(txtName)
                       : r.field == s.frequencyColumn ? static_cast<QWidget *>(cboFrequency)
                                                      : nullptr;
    if (control)
        control->setFocus();
}

// The settings decide whether Update and Delete stay enabled after a cancel; with m_id at 0 they
// then just report that there is nothing to act on.
void frmMasterWindow::CancelEntry() { BackToBrowsing(settings().updateDeleteAfterCancel); }

// --- Events ---------------------------------------------------------------------------------------

bool frmMasterWindow::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && qobject_cast<QCheckBox *>(o)) {
        // Enter on a month box moves on like everywhere else in the window.
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            focusNextChild();
            // The key is consumed here, so no other handler can move the focus a second time.
            return true;
        }
    } else if (e->type() == QEvent::KeyPress && o == txtName) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            // Read before NameEnter, which may rewrite the text. For an empty name the result is
            // true and the Enter ends here; otherwise false lets the key travel on after the name
            // has been put in its proper case.
            const bool empty = txtName->text().isEmpty();
            NameEnter();
            return empty;   // an empty name keeps the focus
        }
    } else if (e->type() == QEvent::FocusIn) {
        // All inputs are reset before the focused one is coloured, so the mark does not stay
        // behind on the box just left.
        ResetInputColours();
        Form::setFocusColour(static_cast<QWidget *>(o));
        // Only the search boxes select their text on focus. For the name box lv1_DblClick decides
        // that from the settings.
        if (auto *b = qobject_cast<QLineEdit *>(o); b && (b == txtSearch || b == txtSearch1))
            Form::selectAllOnFocus(b, e);
    }
    return FeeEntryWindow::eventFilter(o, e);
}
