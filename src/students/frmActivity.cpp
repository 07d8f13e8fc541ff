/*
 * Runs the window that keeps subjects and their activities: a list page and an entry page lie on
 * the same spot and take turns. Add and Close go to m_entry, which works through the steps given
 * to it in the constructor. A double click on the list loads a subject into the boxes and lv2; its
 * activity lines are then changed in lv2 alone and reach the database when the subject is saved as
 * a whole. m_subjectId is 0 while no stored subject is loaded, and m_editLine is negative while no
 * line is being edited.
 */
#include "frmActivity.h"
#include "SearchTrapped.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "StudentRegister.h"
#include "FormKit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>

namespace {
const QString kAdd = QStringLiteral("&Add");
const QString kClose = QStringLiteral("&Close");
const QString kAddItem = QStringLiteral("Add &Item");
const QString kUpdateItem = QStringLiteral("Update &Item");
const QString kShowList = QStringLiteral("Click here to Show List");
const QString kShowEntry = QStringLiteral("Click here to Show Entry");
} // namespace

// Builds both pages, connects the signals, and fills the list last, after EnsureCompanyDatabase().
// ClearEntry() may run before that, because clearing boxes that are still empty emits no
// textChanged and so asks for no list.
frmActivity::frmActivity(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmActivity"));
    setFont(Form::windowFont());
    setWindowTitle(QString());
    setFixedSize(tw(11400), tw(7620));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    Label4 = Form::heading(this, QStringLiteral("Label4"), QStringLiteral("SUBJECTS & ACTIVITIES"), 120, 120, 4200, 480, Form::Heading::Red);
    cmdList = Form::button(this, QStringLiteral("cmdList"), kShowList, 4440, 120, 3000, 450);

    // The list page.
    fraList = new QFrame(this);
    fraList->setObjectName(QStringLiteral("fraList"));
    fraList->setGeometry(twRect(120, 720, 9120, 6780));
    auto *l3 = Form::label(fraList, QStringLiteral("Label3"), QStringLiteral("LIST OF SUBJECTS"), 0, 60, 3000, 300);
    l3->setFont(QFont(QStringLiteral("Liberation Sans"), 10, QFont::Bold));
    cboSearch = new QComboBox(fraList);
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    cboSearch->addItems(Subjects::searchFields());
    cboSearch->setGeometry(twRect(3240, 30, 2100, 330));
    txtSearch = new QLineEdit(fraList);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setMaxLength(50);
    txtSearch->setGeometry(twRect(5460, 30, 3600, 330));
    lv1 = new QTreeWidget(fraList);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(0, 480, 9120, 6300));
    lv1->setRootIsDecorated(false);
    lv1->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Subject"), QStringLiteral("Sub. Max M."), QStringLiteral("Activity"),
                          QStringLiteral("Acti Max M.")});
    const int w1[] = {15, 3000, 1300, 3300, 1300};
    for (int i = 0; i < 5; ++i)
        lv1->setColumnWidth(i, tw(w1[i]));
    // The id column is kept out of sight; the code reads the id from the item's UserRole data in
    // that column.
    lv1->setColumnHidden(0, true);
    Form::keepRowCursor(lv1);
    lv1->headerItem()->setTextAlignment(4, Qt::AlignCenter);
    StripeListView(lv1);

    // The entry page.
    fraGrade = Form::frame(this, QStringLiteral("fraGrade"), QStringLiteral("Configure grading system for the above group"), 120, 720, 9120, 6780);
    auto lbl = [&](const QString &t, int left, int top, int width) {
        auto *l = Form::label(fraGrade, QString(), t, left, top, width, 285);
        return l;
    };
    auto edit = [&](const char *name, int left, int top, int width) {
        auto *e = Form::box(fraGrade, QLatin1String(name), left, top, width, 345);
        QPalette p = e->palette();
        p.setColor(QPalette::Text, QColor(128, 0, 0));
        p.setColor(QPalette::Base, Qt::white);
        e->setPalette(p);
        return e;
    };
    lbl(QStringLiteral("Subject"), 240, 420, 1200);
    txtSubjectName = edit("txtSubjectName", 1440, 390, 4200);
    lbl(QStringLiteral("Max. Marks"), 5880, 420, 1200);
    txtMaxMarks = edit("txtMaxMarks", 7080, 390, 1500);
    auto *l12 = lbl(QStringLiteral("Enter Activities related to above subject (req. for Formative Assessment)"), 240, 1020, 8400);
    l12->setObjectName(QStringLiteral("Label12"));
    lbl(QStringLiteral("Activity"), 240, 1500, 1200);
    txtActivityName = edit("txtActivityName", 1440, 1470, 4200);
    lbl(QStringLiteral("Max Marks"), 5880, 1500, 1200);
    txtActivityMaxMarks = edit("txtActivityMaxMarks", 7080, 1470, 1500);
    txtActivityMaxMarks->setMaxLength(50);
    cmdAddItem = Form::button(fraGrade, QStringLiteral("cmdAddItem"), kAddItem, 7080, 1920, 1500, 420);
    lv2 = new QTreeWidget(fraGrade);
    lv2->setObjectName(QStringLiteral("lv2"));
    lv2->setGeometry(twRect(240, 2460, 8640, 4140));
    lv2->setRootIsDecorated(false);
    lv2->setHeaderLabels({QStringLiteral("Activity Name"), QStringLiteral("Activity Max. Marks"), QStringLiteral("ID")});
    lv2->setColumnWidth(0, tw(5400));
    lv2->setColumnWidth(1, tw(2400));
    lv2->setColumnHidden(2, true);
    Form::keepRowCursor(lv2);
    StripeListView(lv2);

    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), kAdd, 9420, 780, 1860, 540);
    cmdUpdate = Form::button(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Update"), 9420, 1380, 1860, 540);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("De&lete"), 9420, 1980, 1860, 540);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), kClose, 9420, 2580, 1860, 540);

    // The frame stays hidden, and with it txtSubjectID; findChildren() in ClearEntry() still
    // reaches the box there.
    auto *hidden = new QFrame(this);
    hidden->hide();
    txtSubjectID = new QLineEdit(hidden);
    txtSubjectID->setObjectName(QStringLiteral("txtSubjectID"));

    setTabOrder(txtSubjectName, txtMaxMarks);
    setTabOrder(txtMaxMarks, txtActivityName);
    setTabOrder(txtActivityName, txtActivityMaxMarks);
    setTabOrder(txtActivityMaxMarks, cmdAddItem);
    setTabOrder(cmdAddItem, lv2);
    setTabOrder(lv2, cmdAdd);
    setTabOrder(cmdAdd, cmdUpdate);
    setTabOrder(cmdUpdate, cmdDelete);
    setTabOrder(cmdDelete, cmdClose);

    installEnterAsTab(this);
    installKeyFilter(txtSubjectName, KeyFilterKind::SqlSafe);
    installKeyFilter(txtActivityName, KeyFilterKind::SqlSafe);
    installKeyFilter(txtMaxMarks, KeyFilterKind::Numeric);
    installKeyFilter(txtActivityMaxMarks, KeyFilterKind::Numeric);
    for (QLineEdit *e : {txtSubjectName, txtMaxMarks, txtActivityName, txtActivityMaxMarks})
        e->installEventFilter(this);
    lv2->installEventFilter(this);
    // Save (Add while adding) checks the name itself; Close drops the entry.
    Form::checkOnLeaving(txtSubjectName, [this] { return subjectNameTakenOnLeaving(); }, {cmdAdd, cmdClose});

    connect(cmdAdd, &CommandButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdUpdate, &CommandButton::clicked, this, [this] { cmdUpdate_Click(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { cmdClose_Click(); });
    connect(cmdAddItem, &CommandButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(cmdList, &CommandButton::clicked, this, [this] { cmdList_Click(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });
    connect(lv2, &QTreeWidget::itemDoubleClicked, this, [this] { lv2_DblClick(); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { FillSubjectList(); });
    // The search box is called what it searches, as the list heads that column ("Subject", "Activity"), not
    // by the name of the column its chooser shows.
    const auto nameSearchBox = [this] { txtSearch->setAccessibleName(lv1->headerItem()->text(cboSearch->currentIndex() == 1 ? 3 : 1)); };
    connect(cboSearch, &QComboBox::currentIndexChanged, this, nameSearchBox);
    // Called once by hand, since the index is already 0 after addItems() and no change signal will
    // come for it.
    nameSearchBox();

    // The steps in order: show the buttons for a mode, begin an entry, save it, cancel it, close
    // the window. The two that return bool report whether the step succeeded.
    m_entry.setSteps({[this](EntryMode m) { showMode(m); }, [this] { return beginEntry(); }, [this] { return saveEntry(); },
                      [this] { cancelEntry(); }, [this] { close(); }});
    trapped(ErrorForm::Vendor, [&] {
        move(0, tw(12));
        ClearEntry();
        EnsureCompanyDatabase();
        ShowListPage();
        cboSearch->setCurrentIndex(0);
        FillSubjectList();
    });
}

// --- Pages and clearing ---------------------------------------------------------------------------

void frmActivity::ShowEntryPage()
{
    fraGrade->setVisible(true);
    fraGrade->setEnabled(true);
    fraList->setVisible(false);
}

void frmActivity::ShowListPage()
{
    fraGrade->setVisible(false);
    fraList->setVisible(true);
    fraList->setEnabled(true);
}

// findChildren() goes through the whole window, so the search box is emptied too; if it held text,
// its textChanged refills the list at once. With m_subjectId back at 0, Update and Delete answer
// that there is no item.
void frmActivity::ClearEntry()
{
    m_subjectId = 0;
    for (QLineEdit *e : findChildren<QLineEdit *>())
        e->clear();
    lv2->clear();
}

void frmActivity::ClearActivityBoxes()
{
    txtActivityName->clear();
    txtActivityMaxMarks->clear();
}

// m_listNext tells which page this press brings up. It is turned over afterwards, and the caption
// then names the page the next press will show.
void frmActivity::cmdList_Click()
{
    if (m_listNext)
        ShowListPage();
    else
        ShowEntryPage();
    m_listNext = !m_listNext;
    cmdList->setCaption(m_listNext ? kShowList : kShowEntry);
}

// --- The list ---------------------------------------------------------------------------------------

void frmActivity::FillSubjectList()
{
    searchTrapped(this, {txtSearch}, ErrorForm::Vendor, [&] {
        const auto rows = Subjects::list(App::CompanyDatabase(), cboSearch->currentIndex(), txtSearch->text());
        // Cleared after the query has returned, so a query that fails leaves the old rows
        // standing.
        lv1->clear();
        for (const Subjects::ListRow &r : rows) {
            auto *item = new QTreeWidgetItem(lv1, QStringList{QString::number(r.subjectId), r.subjectName, r.maxMarks,
                                                              r.activityName, r.activityMaxMarks});
            item->setData(0, Qt::UserRole, r.subjectId);
            item->setTextAlignment(4, Qt::AlignCenter);
        }
    });
}

// Fills the entry page from the database and not from the list row, which may be out of date and
// holds one activity at most. If the subject has been deleted meanwhile, the error is thrown
// before m_subjectId and the boxes are touched.
void frmActivity::ShowSubject(qint64 id)
{
    trapped(ErrorForm::Vendor, [&] {
        lv2->clear();
        const auto s = Subjects::load(App::CompanyDatabase(), id);
        if (!s)
            throw DbError(3021, QStringLiteral("No current record."));
        m_subjectId = s->id;
        txtSubjectID->setText(QString::number(s->id));
        txtSubjectName->setText(s->name);
        txtMaxMarks->setText(s->maxMarks);
        for (const Subjects::ActivityLine &l : s->lines) {
            auto *item = new QTreeWidgetItem(lv2, QStringList{l.name, l.maxMarks, QString::number(l.activityId)});
            // Carries the activity's key along with the line, so that rewriteSubject() can store
            // it under the same key.
            item->setData(0, Qt::UserRole, l.activityId);
            item->setTextAlignment(1, Qt::AlignCenter);
        }
    });
}

// Refused while a new subject is being added, because loading another one would overwrite what has
// been typed. The entry page is shown before the name box gets the focus, so the box is visible by
// then.
void frmActivity::lv1_DblClick()
{
    if (m_entry.refusedWhileAdding())
        return;
    trapped(ErrorForm::Vendor, [&] {
        if (lv1->topLevelItemCount() == 0 || !lv1->currentItem())
            return;
        ShowSubject(lv1->currentItem()->data(0, Qt::UserRole).toLongLong());
        ShowEntryPage();
        txtSubjectName->setFocus();
        txtSubjectName->selectAll();
        m_entry.setMode(EntryMode::Editing);
    });
}

// --- Activity lines ---------------------------------------------------------------------------------

QVector<Subjects::ActivityLine> frmActivity::lines() const
{
    QVector<Subjects::ActivityLine> out;
    for (int i = 0; i < lv2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lv2->topLevelItem(i);
        // A line added by hand has no UserRole data, which reads as 0, the mark Subjects uses for
        // a line not stored yet.
        out.push_back({it->text(0), it->text(1), it->data(0, Qt::UserRole).toLongLong()});
    }
    return out;
}

// Adds a line or, when m_editLine points at one, writes the boxes back into it. Nothing reaches
// the database here; lines() gathers the result when the subject is saved.
void frmActivity::cmdAddItem_Click()
{
    if (m_editLine < 0) {
        if (txtActivityName->text().isEmpty()) {
            txtActivityName->setFocus();
            return;
        }
        // Names are compared without regard to case, so with Reading in the list a typed READING
        // is turned away.
        for (int i = 0; i < lv2->topLevelItemCount(); ++i)
            if (lv2->topLevelItem(i)->text(0).compare(txtActivityName->text(), Qt::CaseInsensitive) == 0) {
                Msg::box(QStringLiteral("Activity Already Exists"), Msg::kProgramTitle, Msg::Icon::Critical);
                txtActivityName->setFocus();
                return;
            }
        auto *item = new QTreeWidgetItem(lv2, QStringList{txtActivityName->text(), txtActivityMaxMarks->text(), QString()});
        item->setTextAlignment(1, Qt::AlignCenter);
        ClearActivityBoxes();
        txtActivityName->setFocus();
    } else {
        if (QTreeWidgetItem *it = lv2->topLevelItem(m_editLine)) {
            // Just the two texts change. The key in UserRole stays, so a stored activity can be
            // renamed and rows that refer to it still find it.
            it->setText(0, txtActivityName->text());
            it->setText(1, txtActivityMaxMarks->text());
        }
        ClearActivityBoxes();
        m_editLine = -1;
        showItemCommand();
    }
}

void frmActivity::showItemCommand()
{
    cmdAddItem->setCaption(m_editLine < 0 ? kAddItem : kUpdateItem);
}

// Copies the line into the boxes and remembers its position, which turns Add Item into Update
// Item. The position is a plain index, so lv2_Delete() has to correct it when a line above goes
// away.
void frmActivity::lv2_DblClick()
{
    if (lv2->topLevelItemCount() == 0 || !lv2->currentItem())
        return;
    QTreeWidgetItem *it = lv2->currentItem();
    txtActivityName->setText(it->text(0));
    txtActivityMaxMarks->setText(it->text(1));
    m_editLine = lv2->indexOfTopLevelItem(it);
    showItemCommand();
}

// Takes the line off the list; its stored row goes when Update rewrites the subject from the lines
// that remain. A line not stored yet has key 0, for which activityInUse() returns false, so it can
// be removed freely.
void frmActivity::lv2_Delete()
{
    if (lv2->topLevelItemCount() == 0 || !lv2->currentItem())
        return;
    trapped(ErrorForm::VendorInformation, [&] {
        QTreeWidgetItem *it = lv2->currentItem();
        if (Subjects::activityInUse(App::CompanyDatabase(), it->data(0, Qt::UserRole).toLongLong())) {
            Msg::box(QStringLiteral("This Activity has been used in entries") + QLatin1Char('\r') + QStringLiteral("It can not be deleted"),
                     QStringLiteral("Entry Exists"), Msg::Icon::Information);
            return;
        }
        // Read before the delete, which also takes the item out of the tree.
        const int index = lv2->indexOfTopLevelItem(it);
        delete it;
        // The line being edited keeps its place in the list.
        if (m_editLine == index) {
            m_editLine = -1;
            ClearActivityBoxes();
            showItemCommand();
        } else if (m_editLine > index) {
            --m_editLine;
        }
    });
}

// --- Commands ---------------------------------------------------------------------------------------

void frmActivity::showMode(EntryMode mode) { EntrySteps::showCommands(mode, cmdAdd, cmdUpdate, cmdDelete, cmdClose); }

// Ends an entry after a save, rewrite or delete. ClearEntry() resets m_subjectId, so a caller that
// still needs the id has to copy it first. The list is read again because the stored rows have
// changed.
void frmActivity::toIdle()
{
    m_entry.setMode(EntryMode::Idle);
    ClearEntry();
    FillSubjectList();
    ShowListPage();
}

// One button for two jobs: it starts a new entry, and while adding it saves that entry.
void frmActivity::cmdAdd_Click() { m_entry.addOrSave(); }

// Forgets a line still being edited, since its index would point into the list that is emptied
// here.
bool frmActivity::beginEntry()
{
    ShowEntryPage();
    m_editLine = -1;
    showItemCommand();
    ClearEntry();
    txtSubjectName->setFocus();
    return true;
}

// The result turns true at the very end of the trapped block, so an empty name, a taken name or an
// error before that gives false. An empty or taken name leaves the boxes as typed, ready to be
// corrected.
bool frmActivity::saveEntry()
{
    if (txtSubjectName->text().isEmpty()) {
        Msg::box(QStringLiteral("Fill up Subject Name"), caption(), Msg::Icon::Information);
        txtSubjectName->setFocus();
        return false;
    }
    bool stored = false;
    trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        const qint64 id = Subjects::addSubject(db, txtSubjectName->text(), txtMaxMarks->text(), lines());
        if (id == 0) {
            Msg::box(QStringLiteral("Master Already Exists"), QStringLiteral("Cannot Create Item"), Msg::Icon::Information);
            txtSubjectName->setFocus();
            return;
        }
        txtSubjectID->setText(QString::number(id));
        Msg::box(QStringLiteral("New Subject has been Added."), caption(), Msg::Icon::Information);
        toIdle();
        stored = true;
    });
    return stored;
}

// Works on the subject that ShowSubject() loaded. The full set of lines is handed over, and a
// stored activity missing from it is deleted.
void frmActivity::cmdUpdate_Click()
{
    if (m_subjectId == 0) {
        Msg::box(QStringLiteral("No Item to Update"), QString(), Msg::Icon::Information);
        return;
    }
    if (txtSubjectName->text().isEmpty()) {
        Msg::box(QStringLiteral("Fill up Subject Name"), caption(), Msg::Icon::Information);
        txtSubjectName->setFocus();
        return;
    }
    trapped(ErrorForm::Vendor, [&] {
        const qint64 id = m_subjectId;
        if (!Subjects::rewriteSubject(App::CompanyDatabase(), id, txtSubjectName->text(), txtMaxMarks->text(), lines()))
            throw DbError(3021, QStringLiteral("No current record."));
        // Goes back to the list first, so the message appears over the refreshed list.
        toIdle();
        Msg::box(QStringLiteral("Subject updated"), caption(), Msg::Icon::Information);
    });
}

// Looks for Marks rows twice: here first, to spare the user a question that leads nowhere, and
// again inside deleteSubject(), as rows may be added while the question stands open.
void frmActivity::cmdDelete_Click()
{
    if (m_subjectId == 0) {
        Msg::box(QStringLiteral("No Item to delete."), caption(), Msg::Icon::Information);
        return;
    }
    trapped(ErrorForm::Vendor, [&] {
        Database &db = App::CompanyDatabase();
        const qint64 id = m_subjectId;
        const auto refuse = [] {
            Msg::box(QStringLiteral("This master has been used in transaction and can not be deleted"), QStringLiteral("Can Not Delete"),
                     Msg::Icon::Critical);
        };
        if (Subjects::subjectInUse(db, id)) {
            refuse();
            return;
        }
        // Loaded again so that the question shows the stored name, even if the box has been
        // changed.
        const auto s = Subjects::load(db, id);
        if (!s)
            throw DbError(3021, QStringLiteral("No current record."));
        if (!Msg::askYesNo(QStringLiteral("Subject Name: ") + s->name + QStringLiteral("\r\r") +
                               QStringLiteral("Are you sure you want to Delete this Item?"),
                           caption()))
            return;
        if (!Subjects::deleteSubject(db, id)) {
            refuse();
            return;
        }
        toIdle();
        Msg::box(QStringLiteral("Subject Deleted."), caption(), Msg::Icon::Information);
    });
}

void frmActivity::cmdClose_Click() { m_entry.closeOrCancel(); }

void frmActivity::cancelEntry()
{
    ClearEntry();
    ShowListPage();
}

// Reached by the Close step, which calls close(), as well as by the window's own closing, so the
// question covers both ways out. Ignoring the event keeps the window open with the entry in it.
void frmActivity::closeEvent(QCloseEvent *e)
{
    // A new subject that is not saved is not dropped without a question.
    if (m_entry.adding() && !EntrySteps::askCancelTransaction()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// --- Keys and focus ---------------------------------------------------------------------------------

bool frmActivity::eventFilter(QObject *o, QEvent *e)
{
    if (o == lv2) {
        // Delete removes the current line and goes no further; other keys pass on to the list
        // itself.
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Delete) {
            lv2_Delete();
            return true;
        }
        return false;
    }
    auto *box = qobject_cast<QLineEdit *>(o);
    if (!box)
        return false;
    if (e->type() == QEvent::FocusIn) {
        Form::selectAllOnFocus(box, e);
    }
    return false;
}

// True means the name box may be left, false that the name is empty or taken; the local variable
// follows the same sense. If the lookup ends in an error, true stands, so the user is not held in
// the box.
bool frmActivity::subjectNameTakenOnLeaving()
{
    // Outside adding the check does not apply: a loaded subject's own name is already stored and
    // would be reported as taken.
    if (!m_entry.adding())
        return true;
    // A new subject needs its name first.
    if (txtSubjectName->text().isEmpty())
        return false;
    bool taken = true;
    trapped(ErrorForm::Vendor, [&] {
        if (Subjects::nameTaken(App::CompanyDatabase(), txtSubjectName->text())) {
            Msg::box(QStringLiteral("Master Already Exists"), QStringLiteral("Cannot Create Item"), Msg::Icon::Information);
            taken = false;
        }
    });
    return taken;
}
