/*
 * Runs the entry window that puts one amount on a head or route for the ticked classes and
 * categories, and the searchable list of plans below it. A new plan goes from AddEntry through
 * cboMaster_LostFocus, which fills the two tick lists, to SaveEntry; an existing one goes from
 * lv1_DblClick through LoadPlanForEdit to cmdUpdate_Click or cmdDelete_Click. Both paths use the
 * same controls, and ReadEntry turns these into the PlanEntry that is written. m_planId ties the
 * steps together: 0 means that no plan is in hand, and Update and Delete then refuse. A successful
 * write is followed by FillPlanList, so the list shows what the database holds.
 */
#include "frmPlanWindow.h"
#include "AppState.h"
#include "BusyControls.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"
#include "SearchTrapped.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace FeeSetup;

namespace {
// True when rightRefused says so of the current user's right. "Not refused" is not the same as
// "granted": LoadPlanForEdit asks rightGranted separately where the difference matters.
bool refused(const QString &entry, const char *action)
{
    return rightRefused(GetUserRight(App::CurrentUserPosition, entry, QString::fromLatin1(action)));
}
} // namespace

// Builds the controls from the settings of the kind, wires them, and only then runs the opening
// steps, because FillPlanList reads the search boxes and writes to lv1.
frmPlanWindow::frmPlanWindow(PlanKind kind, QWidget *parent) : FeeEntryWindow(parent), m_kind(kind)
{
    const PlanSettings &s = settings();
    setObjectName(s.window);
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(11400), tw(8760));

    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), s.header, 120, 60, 7200, 600, Form::Heading::NarrowBlue);

    fraInformation = Form::frame(this, s.frame, QString(), 120, 720, 9300, 3900);
    auto *h1 = Form::label(fraInformation, QStringLiteral("lblHeading1"), s.heading1, 240, 240, 8800, 300);
    QFont bold = h1->font();
    bold.setBold(true);
    h1->setFont(bold);
    Form::label(fraInformation, QStringLiteral("lblHeading2"), s.heading2, 240, 540, 8800, 300);
    Form::label(fraInformation, QString(), s.masterLabel, 240, 990, 1800, 300);
    cboMaster = new QComboBox(fraInformation);
    cboMaster->setObjectName(s.masterBox);
    cboMaster->setGeometry(twRect(2100, 960, 3600, 345));
    cboMaster->setEditable(false);
    Form::label(fraInformation, QString(), s.valueLabel, 5880, 990, 1100, 300);
    txtValue = Form::box(fraInformation, s.valueBox, 7020, 960, 1860, 345);
    txtValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Form::label(fraInformation, QString(), QStringLiteral("Choose Classes "), 240, 1470, 3000, 300);
    // The id column gets width 0 and is only text. Code that needs the id reads it from
    // Qt::UserRole of column 0, where FillChoices puts it.
    lvClass = Form::reportList(fraInformation, QStringLiteral("lvClass"), {QStringLiteral("Class"), QStringLiteral("ClassID")},
                            {3900, 0}, 240, 1770, 4260, 1980);
    Form::label(fraInformation, QString(), QStringLiteral("Choose Category"), 4740, 1470, 3000, 300);
    lvCategory = Form::reportList(fraInformation, QStringLiteral("lvCategory"),
                               {QStringLiteral("Category"), QStringLiteral("CategoryID")}, {3900, 0}, 4740, 1770, 4260, 1980);

    makeCommands(9600, 840, 1620);

    QGroupBox *list = Form::frame(this, QStringLiteral("fraList"), s.listFrame, 120, 4740, 11100, 3900);
    Form::label(list, QString(), s.masterFilterLabel, 240, 300, 2500, 300);
    // The numbers of the search boxes do not follow their places: from left to right they are 2,
    // 1, 3, 4. FillPlanList passes them to listPlans by number, so moving a box must not renumber
    // it.
    txtSearch2 = Form::box(list, QStringLiteral("txtSearch2"), 240, 600, 3000, 345);
    Form::label(list, QString(), QStringLiteral("Class"), 3360, 300, 2300, 300);
    txtSearch1 = Form::box(list, QStringLiteral("txtSearch1"), 3360, 600, 2400, 345);
    Form::label(list, QString(), QStringLiteral("Category"), 5880, 300, 2300, 300);
    txtSearch3 = Form::box(list, QStringLiteral("txtSearch3"), 5880, 600, 2400, 345);
    Form::label(list, QString(), QStringLiteral("Fees Value"), 8400, 300, 2000, 300);
    txtSearch4 = Form::box(list, QStringLiteral("txtSearch4"), 8400, 600, 2000, 345);
    lv1 = Form::reportList(list, QStringLiteral("lv1"),
                        {QStringLiteral("FeesPlanID"), QStringLiteral("Class"), QStringLiteral("Category"), s.masterListCaption,
                         QStringLiteral("Value")},
                        {0, 2400, 2400, 4000, 1500}, 240, 1020, 10620, 2700);
    lv1->headerItem()->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);

    auto *hidden = Form::frame(this, QStringLiteral("fraHidden"), QString(), 120, 8700, 3000, 600);
    // The box is made inside a hidden frame, so the number is never seen; decisions are taken on
    // m_planId, not on this text.
    txtPlanID = Form::box(hidden, s.planIdBox, 120, 120, 1200, 345);
    hidden->hide();

    // Each call places its second widget right after its first, so the calls form one chain and a
    // new control has to be linked in at both ends. The search boxes are chained as they stand on
    // screen.
    setTabOrder(cboMaster, txtValue);
    setTabOrder(txtValue, lvClass);
    setTabOrder(lvClass, lvCategory);
    setTabOrder(lvCategory, cmdAdd);
    setTabOrder(cmdAdd, cmdUpdate);
    setTabOrder(cmdUpdate, cmdDelete);
    setTabOrder(cmdDelete, cmdClose);
    setTabOrder(cmdClose, txtSearch2);
    setTabOrder(txtSearch2, txtSearch1);
    setTabOrder(txtSearch1, txtSearch3);
    setTabOrder(txtSearch3, txtSearch4);
    setTabOrder(txtSearch4, lv1);

    StripeListView(lv1);
    StripeListView(lvClass);
    StripeListView(lvCategory);
    installEnterAsTab(this);
    installKeyFilter(txtValue, KeyFilterKind::Amount);
    for (QLineEdit *f : {txtSearch1, txtSearch2, txtSearch3, txtSearch4}) {
        installKeyFilter(f, KeyFilterKind::SqlSafe);
        f->installEventFilter(this);
        // Every change of a search text runs the query again, including a change made by code.
        connect(f, &QLineEdit::textChanged, this, [this] { FillPlanList(); });
    }
    txtValue->installEventFilter(this);
    cboMaster->installEventFilter(this);
    installDropDownOnFocus(cboMaster);

    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });

    // Opening.
    trapped(ErrorForm::Short, [&] {
        cmdUpdate->setEnabled(s.updateDeleteAtOpening);
        cmdDelete->setEnabled(s.updateDeleteAtOpening);
        // Hidden rather than disabled: BackToBrowsing enables cmdAdd again, which would undo a
        // disabling but does not bring back a hidden button.
        if (refused(s.rightsEntry, "Add"))
            cmdAdd->hide();
        ClearPlanEntry();
        // Has to come before FillPlanList, which queries App::CompanyDatabase().
        EnsureCompanyDatabase();
        FillPlanList();
        // Disabling the frame disables every control in it. AddEntry and lv1_DblClick open it
        // again.
        fraInformation->setEnabled(false);
        ColourTextBoxes();
    });
}

void frmPlanWindow::FillPlanList()
{
    searchTrapped(this, {txtSearch1, txtSearch2, txtSearch3, txtSearch4}, ErrorForm::Short, [&] {
        // The query runs before the list is cleared, so if it throws, the rows already on screen
        // stay.
        const QVector<PlanLine> lines = listPlans(App::CompanyDatabase(), m_kind, txtSearch1->text(), txtSearch2->text(),
                                                  txtSearch3->text(), txtSearch4->text());
        lv1->clear();
        QList<QTreeWidgetItem *> items;
        for (const PlanLine &l : lines) {
            auto *it = new QTreeWidgetItem(
                QStringList{QString::number(l.planId), l.className, l.categoryName, l.masterName, plainNumber(l.value)});
            it->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
            // lv1_DblClick takes the plan number from here and not from the text of the column.
            it->setData(0, Qt::UserRole, l.planId);
            items << it;
        }
        // The rows are inserted in one call, so the view handles one insertion instead of one per
        // plan.
        lv1->addTopLevelItems(items);
    });
}

// Empties the amount, the plan number and both tick lists, but leaves cboMaster alone. AddEntry
// and LoadPlanForEdit therefore refill that box themselves after calling this.
void frmPlanWindow::ClearPlanEntry()
{
    txtValue->clear();
    ShowPlanId(0);
    lvClass->clear();
    lvCategory->clear();
}

// Puts the line edits back to their resting colour. eventFilter calls it on each focus change
// before colouring the box that gains the focus, so no earlier box keeps the mark.
void frmPlanWindow::ColourTextBoxes()
{
    for (QLineEdit *b : {txtValue, txtSearch1, txtSearch2, txtSearch3, txtSearch4, txtPlanID})
        Form::setInputColour(b);
}

void frmPlanWindow::FillMasterBox()
{
    const PlanSettings &s = settings();
    FillCombo(cboMaster, [&s](Database &db) { return PickLists::master(db, s.masterTable, s.masterIdColumn, s.masterNameColumn); });
    // A combo box that gets its first items selects one by itself. With -1 the clerk has to
    // choose, and SaveEntry can tell that nothing was chosen.
    cboMaster->setCurrentIndex(-1);
}

// Builds the rows with no tick set; LoadPlanForEdit adds the ticks of a stored plan afterwards.
// Ticked relies on the id stored here.
void frmPlanWindow::FillChoices(QTreeWidget *list, const QVector<Pick> &picks)
{
    list->clear();
    QList<QTreeWidgetItem *> items;
    for (const Pick &p : picks) {
        auto *it = new QTreeWidgetItem(QStringList{p.name, QString::number(p.id)});
        it->setData(0, Qt::UserRole, p.id);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, Qt::Unchecked);
        items << it;
    }
    list->addTopLevelItems(items);
}

// Gives the ticked rows in list order, and an empty vector when the list is empty or has no ticks.
QVector<Pick> frmPlanWindow::Ticked(QTreeWidget *list) const
{
    QVector<Pick> out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = list->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked)
            out.push_back({it->data(0, Qt::UserRole).toLongLong(), it->text(0)});
    }
    return out;
}

// Takes the plan number from m_planId, so SaveEntry must set the new number before calling this.
// With nothing selected the master's name is empty.
PlanEntry frmPlanWindow::ReadEntry() const
{
    PlanEntry e;
    e.planId = m_planId;
    e.master = {GetComboID(cboMaster), cboMaster->currentIndex() >= 0 ? cboMaster->currentText() : QString()};
    e.value = leadingNumber(txtValue->text());
    e.classes = Ticked(lvClass);
    e.categories = Ticked(lvCategory);
    return e;
}

// Shows one box per skipped pair of class and category: one class skipped for two categories gives
// two boxes. With no skipped pairs it shows nothing.
void frmPlanWindow::ShowSkipped(const PlanOutcome &o)
{
    const PlanSettings &s = settings();
    for (const auto &pair : o.skipped)
        Msg::box(s.duplicateLead + QLatin1Char('\r') + QStringLiteral("Class: ") + pair.first.name + QLatin1Char('\r') +
                     QStringLiteral("Category : ") + pair.second.name + QLatin1Char('\r') + s.duplicateTail,
                 s.duplicateTitle, Msg::Icon::Critical);
}

// --- Add and Save --------------------------------------------------------------------------------

void frmPlanWindow::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        // Must come before setFocus below, because cboMaster lies in this frame and a disabled
        // widget does not take the focus.
        fraInformation->setEnabled(true);
        cmdDelete->setEnabled(false);
        cmdUpdate->setEnabled(false);
        ClearPlanEntry();
        setMode(EntryMode::Adding);
        ColourTextBoxes();
        FillMasterBox();
        cboMaster->setFocus();
    });
}

// Offers the classes and categories once a master is chosen for a new plan. Each leaving of the
// box builds both lists anew, so a second visit starts with no ticks.
void frmPlanWindow::cboMaster_LostFocus()
{
    trapped(ErrorForm::Short, [&] {
        // When a plan is being edited the lists already carry its ticks from LoadPlanForEdit, and
        // filling them here would wipe those.
        if (!adding() || GetComboID(cboMaster) == 0)
            return;
        Database &db = App::CompanyDatabase();
        FillChoices(lvClass, allClasses(db));
        FillChoices(lvCategory, allCategories(db));
    });
}

void frmPlanWindow::SaveEntry()
{
    const PlanSettings &s = settings();
    trapped(ErrorForm::Short, [&] {
        if (cboMaster->currentIndex() < 0 || GetComboID(cboMaster) == 0) {
            Msg::box(s.noMaster, caption(), Msg::Icon::Information);
            cboMaster->setFocus();
            return;
        }
        ColourTextBoxes();
        Database &db = App::CompanyDatabase();
        // Set before ReadEntry, which copies m_planId into the entry. If nothing gets written, the
        // number is put back to 0 below.
        ShowPlanId(nextPlanNumber(db, m_kind));
        BusyControls busy(this, {cmdAdd, cmdClose});
        const PlanOutcome o = savePlan(db, m_kind, ReadEntry());
        if (o.written == 0) {
            // Nothing was written: the entry stays on screen to be put right, from where the clerk was.
            busy.notStored();
            ShowSkipped(o);
            ShowPlanId(0);
            Msg::box(s.nothingWritten, caption(), Msg::Icon::Information);
            return;
        }
        busy.stored();
        // Reaching this point with skipped pairs is normal: one written row is enough for a save.
        // The clerk then sees a box for each skipped pair, followed by the saved message.
        ShowSkipped(o);
        // The number reported by savePlan replaces the one taken beforehand.
        ShowPlanId(o.planId);
        FillPlanList();
        setMode(EntryMode::Idle);
        cmdDelete->setEnabled(true);
        cmdUpdate->setEnabled(true);
        fraInformation->setEnabled(false);
        Msg::box(s.saved, caption(), Msg::Icon::Information);
        // This also sets m_planId to 0, so Update and Delete, though enabled above, answer that
        // there is nothing to act on until a row is loaded.
        ClearPlanEntry();
        cmdAdd->setFocus();
    });
}

// --- Loading, Update, Delete, Close --------------------------------------------------------------

void frmPlanWindow::lv1_DblClick()
{
    trapped(ErrorForm::Short, [&] {
        // Loading a row would overwrite a new plan that has not been saved yet.
        if (refusedWhileAdding())
            return;
        QTreeWidgetItem *it = lv1->currentItem();
        if (lv1->topLevelItemCount() == 0 || !it)
            return;
        fraInformation->setEnabled(true);
        LoadPlanForEdit(it->data(0, Qt::UserRole).toLongLong());
        setMode(EntryMode::Editing);
        cmdAdd->setEnabled(false);
        cmdUpdate->setEnabled(true);
        cmdDelete->setEnabled(true);
    });
}

// Checks the rights first, then fills the entry frame from the database. If viewing is refused it
// returns before any control is touched.
void frmPlanWindow::LoadPlanForEdit(qint64 planId)
{
    const PlanSettings &s = settings();
    if (refused(s.rightsEntry, "View"))
        return;
    // Three outcomes: a refusal hides the button, a grant shows it, and an answer that is neither
    // leaves it as it was.
    const QVariant modify = GetUserRight(App::CurrentUserPosition, s.rightsEntry, QStringLiteral("Modify"));
    if (rightRefused(modify))
        cmdUpdate->hide();
    else if (rightGranted(modify))
        cmdUpdate->show();
    if (refused(s.rightsEntry, "Delete"))
        cmdDelete->hide();

    Database &db = App::CompanyDatabase();
    const LoadedPlan p = loadPlan(db, m_kind, planId);
    // Cleared before the test for found, so a plan that has vanished since the list was filled
    // leaves an empty entry with number 0, not the previous plan's data.
    ClearPlanEntry();
    if (!p.found)
        return;
    ShowPlanId(p.planId);
    FillMasterBox();
    // A head or route that no longer exists selects nothing, so the plan cannot be rewritten under it.
    cboMaster->setCurrentIndex(p.masterExists ? FindComboIndex(cboMaster, p.masterId) : -1);
    txtValue->setText(plainNumber(p.value));
    // The classes offered come with the loaded plan, while the categories are the full list. The
    // ticks can only be set once these rows exist.
    FillChoices(lvClass, p.classesOffered);
    FillChoices(lvCategory, allCategories(db));
    for (int i = 0; i < lvClass->topLevelItemCount(); ++i)
        if (p.classIds.contains(lvClass->topLevelItem(i)->data(0, Qt::UserRole).toLongLong()))
            lvClass->topLevelItem(i)->setCheckState(0, Qt::Checked);
    for (int i = 0; i < lvCategory->topLevelItemCount(); ++i)
        if (p.categoryIds.contains(lvCategory->topLevelItem(i)->data(0, Qt::UserRole).toLongLong()))
            lvCategory->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// m_planId is assigned nowhere else, which keeps the number and its box in step.
void frmPlanWindow::ShowPlanId(qint64 id)
{
    m_planId = id;
    showId(txtPlanID, id);
}

// The common end of cancelling, updating and deleting. It enables cmdAdd because lv1_DblClick
// disabled it, and it sets m_planId to 0, so anything needed from the entry must be read before
// this call.
void frmPlanWindow::BackToBrowsing()
{
    setMode(EntryMode::Idle);
    cmdAdd->setEnabled(true);
    cmdDelete->setEnabled(false);
    cmdUpdate->setEnabled(false);
    ClearPlanEntry();
    fraInformation->setEnabled(false);
}

void frmPlanWindow::cmdUpdate_Click()
{
    const PlanSettings &s = settings();
    trapped(ErrorForm::Short, [&] {
        if (m_planId == 0) {
            Msg::box(s.nothingToUpdate, QString(), Msg::Icon::Information);
            return;
        }
        // Also stops a loaded plan whose head or route no longer exists, since LoadPlanForEdit
        // then selects nothing.
        if (GetComboID(cboMaster) == 0) {
            Msg::box(s.noMasterOnUpdate, caption(), Msg::Icon::Information);
            cboMaster->setFocus();
            return;
        }
        const PlanOutcome o = updatePlan(App::CompanyDatabase(), m_kind, ReadEntry());
        // Shown before the test for written, so the clerk learns which pairs were skipped even
        // when nothing was stored. In that case the plan stays loaded for another try.
        ShowSkipped(o);
        if (o.written == 0) {
            Msg::box(s.nothingWrittenOnUpdate, caption(), Msg::Icon::Information);
            return;
        }
        BackToBrowsing();
        FillPlanList();
        Msg::box(s.updated, caption(), Msg::Icon::Information);
    });
}

void frmPlanWindow::cmdDelete_Click()
{
    const PlanSettings &s = settings();
    trapped(ErrorForm::Short, [&] {
        if (m_planId == 0) {
            Msg::box(s.nothingToDelete, caption(), Msg::Icon::Information);
            return;
        }
        Database &db = App::CompanyDatabase();
        // One copy serves both the question and the deletion, so the plan named to the clerk is
        // the one deleted.
        const qint64 planId = m_planId;
        if (!Msg::askYesNo(s.deleteLead + planName(db, m_kind, planId) + QLatin1Char('\r') + s.deleteQuestion, caption()))
            return;
        // Deleted meanwhile by another copy of the program: said so, never "Deleted".
        const bool deleted = deletePlan(db, m_kind, planId) > 0;
        BackToBrowsing();
        FillPlanList();
        Msg::box(deleted ? s.deleted : s.nothingToDelete, caption(), Msg::Icon::Information);
    });
}

// Drops the entry without asking, whether it was new or loaded.
void frmPlanWindow::CancelEntry() { BackToBrowsing(); }

// --- Events ---------------------------------------------------------------------------------------

bool frmPlanWindow::eventFilter(QObject *o, QEvent *e)
{
    // Only colours and selects; the event itself is passed on to the base class at the end.
    if (e->type() == QEvent::FocusIn) {
        ColourTextBoxes();
        if (o == cboMaster) {
            Form::setFocusColour(cboMaster);
        } else if (auto *b = qobject_cast<QLineEdit *>(o)) {
            Form::setFocusColour(b);
            Form::selectAllOnFocus(b, e);
        }
    } else if (e->type() == QEvent::FocusOut && o == cboMaster) {
        // If the keyboard is only away for a while, the box does not count as left and the tick
        // lists stay as they are.
        if (!Form::keyboardGoesForAWhile(cboMaster, e))
            cboMaster_LostFocus();
    }
    return FeeEntryWindow::eventFilter(o, e);
}
