/*
 * Moves students from one session, class and section to another. Six name boxes, known by codes 1
 * to 6, share one lookup list: focus or typing in a box fills the list, and pick copies the chosen
 * name into the box and its id into a hidden partner box. Go lists the students for the first
 * three ids, and the transfer sends the ticked ones to the other three. The commands work from the
 * hidden ids, so a name that was typed but not picked does not supply one. m_owner remembers which
 * box the list currently serves.
 */
#include "frmSessionTransfer.h"
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Maintenance.h"
#include "Messages.h"
#include "Workspace.h"
#include "mgButton.h"
#include "SearchTrapped.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace {
// Builds a list whose column 1 is hidden. That column carries the row's id as text, and pick and
// txtTransfer_Click read it from there, so the column order must be kept. At least two headings
// are needed for the hidden column to exist.
QTreeWidget *list(QWidget *parent, const QString &name, const QStringList &heads, int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(heads);
    l->setColumnHidden(1, true);
    Form::keepRowCursor(l);
    return l;
}
} // namespace

frmSessionTransfer::frmSessionTransfer(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmSessionTransfer"));
    Form::applyWindowFont(this);
    setFixedSize(tw(11400), tw(8520));

    QGroupBox *head = Form::frame(this, QStringLiteral("fraHeading"), QString(), 120, 60, 11160, 660);
    Form::heading(head, QStringLiteral("lblHeading"), QStringLiteral("SESSION TRANSFER"), 120, 120, 6000, 450, Form::Heading::Maroon);

    // The label's name comes from the box's name with its first three letters cut off:
    // "txtClassName" gives "lblClassName". The label sits 45 units lower than the box to line up
    // with its text.
    auto nameRow = [](QWidget *fra, const QString &name, const QString &caption, int top) {
        Form::label(fra, QStringLiteral("lbl") + name.mid(3), caption, 120, top + 45, 1800, 285);
        return Form::box(fra, name, 1920, top, 3360, 390);
    };
    QGroupBox *fraFeesInformation = Form::frame(this, QStringLiteral("fraFeesInformation"), QStringLiteral("Current Session Info"), 120,
                                               840, 5520, 2160);
    txtSessionName = nameRow(fraFeesInformation, QStringLiteral("txtSessionName"), QStringLiteral("Current Session"), 300);
    txtClassName = nameRow(fraFeesInformation, QStringLiteral("txtClassName"), QStringLiteral("From Class"), 780);
    txtSectionName = nameRow(fraFeesInformation, QStringLiteral("txtSectionName"), QStringLiteral("From Section"), 1260);
    cmdGo = Form::button(fraFeesInformation, QStringLiteral("cmdGo"), QStringLiteral("&Go"), 4080, 1680, 1200, 420);

    QGroupBox *fraNewSession = Form::frame(this, QStringLiteral("fraNewSession"), QStringLiteral("New Session Info"), 120, 3060, 5520, 1740);
    txtSessionName1 = nameRow(fraNewSession, QStringLiteral("txtSessionName1"), QStringLiteral("Transfer to Session"), 300);
    txtClassName1 = nameRow(fraNewSession, QStringLiteral("txtClassName1"), QStringLiteral("To new class"), 780);
    txtSectionName1 = nameRow(fraNewSession, QStringLiteral("txtSectionName1"), QStringLiteral("To Section"), 1260);

    lvwTemp = list(this, QStringLiteral("lvwTemp"), {QStringLiteral("Fees"), QStringLiteral("ID")}, 5760, 840, 5520, 3960);

    QGroupBox *fraClasses = Form::frame(this, QStringLiteral("fraClasses"), QStringLiteral("Select Students to upgrade to next class"),
                                       120, 4860, 5520, 3000);
    // The hidden column headed ClassID holds the student's id here, as cmdGo_Click fills it.
    lvClass = list(fraClasses, QStringLiteral("lvClass"),
                   {QStringLiteral("Student"), QStringLiteral("ClassID"), QStringLiteral("Adm No")}, 120, 300, 5280, 1980);
    lvClass->header()->resizeSection(0, tw(3600));
    chkSelectAll = new QCheckBox(QStringLiteral("Select All"), fraClasses);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setGeometry(twRect(120, 2400, 1800, 330));
    txtTransfer = Form::button(fraClasses, QStringLiteral("txtTransfer"),
                              QStringLiteral("Transfer the Selected Students to Next Class >>>"), 1920, 2340, 3480, 540);

    QGroupBox *fraCategory = Form::frame(this, QStringLiteral("fraCategory"), QStringLiteral("List of Students got upgraded to next class"),
                                        5760, 4860, 5520, 3000);
    lvCategory = list(fraCategory, QStringLiteral("lvCategory"), {QStringLiteral("Category"), QStringLiteral("CategoryID")}, 120, 300,
                      5280, 2580);

    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), 7440, 7920, 1800, 495);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 9480, 7920, 1800, 495);

    // The ids of the last picks, in a frame that is never shown.
    QGroupBox *fraIds = Form::frame(this, QStringLiteral("fraIds"), QString(), 12000, 0, 1800, 3000);
    fraIds->hide();
    txtSessionID = Form::box(fraIds, QStringLiteral("txtSessionID"), 0, 0, 1500, 390);
    txtClassID = Form::box(fraIds, QStringLiteral("txtClassID"), 0, 420, 1500, 390);
    txtSectionID = Form::box(fraIds, QStringLiteral("txtSectionID"), 0, 840, 1500, 390);
    txtSessionID1 = Form::box(fraIds, QStringLiteral("txtSessionID1"), 0, 1260, 1500, 390);
    txtClassID1 = Form::box(fraIds, QStringLiteral("txtClassID1"), 0, 1680, 1500, 390);
    txtSectionID1 = Form::box(fraIds, QStringLiteral("txtSectionID1"), 0, 2100, 1500, 390);

    // The codes must match the cases in nameBox and idBox. textEdited fires for typing only, so
    // the setText and clear calls in load and pick do not start a lookup.
    for (int code = 1; code <= 6; ++code) {
        QLineEdit *b = nameBox(code);
        installKeyFilter(b, KeyFilterKind::SqlSafe);
        b->installEventFilter(this);
        connect(b, &QLineEdit::textEdited, this, [this, code] { runLookup(code); });
    }
    lvwTemp->installEventFilter(this);
    connect(lvwTemp, &QTreeWidget::itemDoubleClicked, this, [this] { pick(); });
    connect(cmdGo, &mgButton::clicked, this, [this] { cmdGo_Click(); });
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    connect(txtTransfer, &mgButton::clicked, this, [this] { txtTransfer_Click(); });
    connect(cmdClose, &mgButton::clicked, this, [this] { close(); });

    // Each call links a pair, and the next one continues from the second widget, so the calls form
    // one chain and their order matters. Enter in a filled name box follows the same chain through
    // focusNextChild.
    setTabOrder(txtSessionName, txtClassName);
    setTabOrder(txtClassName, txtSectionName);
    setTabOrder(txtSectionName, cmdGo);
    setTabOrder(cmdGo, txtSessionName1);
    setTabOrder(txtSessionName1, txtClassName1);
    setTabOrder(txtClassName1, lvClass);
    setTabOrder(lvClass, lvCategory);
    setTabOrder(lvCategory, cmdAdd);
    setTabOrder(cmdAdd, cmdClose);
    setTabOrder(cmdClose, lvwTemp);
    setTabOrder(lvwTemp, chkSelectAll);
    setTabOrder(chkSelectAll, txtTransfer);
    setTabOrder(txtTransfer, txtSectionName1);
}

void frmSessionTransfer::load()
{
    trapped(ErrorForm::Short, [&] {
        move(0, tw(12));
        // The search goes through nested children, so the hidden id boxes are emptied too.
        // Otherwise an id from an earlier use could remain behind an empty name.
        for (QLineEdit *e : findChildren<QLineEdit *>())
            e->clear();
        lvwTemp->clear();
        lvCategory->clear();
        lvClass->clear();
        // This return leaves only the lambda; the form then stays empty, without a current
        // session.
        if (!OpenCompanyDatabase())
            return;
        ColourInputControls(this);
        // The students are listed from the company's own session unless another is picked.
        if (const auto current = Companies::currentSession(App::CompanyDatabase())) {
            // Name and id are set together, as pick does, so that cmdGo_Click accepts the session
            // without a pick.
            txtSessionName->setText(current->name);
            txtSessionID->setText(QString::number(current->id));
        }
    });
}

// Codes 1 and 3, and 0 when no box owns the list, fall through without opening a window.
void frmSessionTransfer::showMaster(int code)
{
    // Sessions have no window of their own; classes and sections open their master windows.
    if (code == 2 || code == 4)
        Workspace::openWindow(QStringLiteral("frmClass"));
    else if (code == 5 || code == 6)
        Workspace::openWindow(QStringLiteral("frmSection"));
}

// The codes do not follow the order on screen: 1, 2 and 5 are the current session, class and
// section, while 3, 4 and 6 are the new ones.
QLineEdit *frmSessionTransfer::nameBox(int code) const
{
    switch (code) {
    case 1: return txtSessionName;
    case 2: return txtClassName;
    case 3: return txtSessionName1;
    case 4: return txtClassName1;
    case 5: return txtSectionName;
    case 6: return txtSectionName1;
    }
    return nullptr;
}

// Must keep the same numbering as nameBox; a mismatch would store a picked id under the wrong
// name.
QLineEdit *frmSessionTransfer::idBox(int code) const
{
    switch (code) {
    case 1: return txtSessionID;
    case 2: return txtClassID;
    case 3: return txtSessionID1;
    case 4: return txtClassID1;
    case 5: return txtSectionID;
    case 6: return txtSectionID1;
    }
    return nullptr;
}

// Returns 0 for an object that is not a name box, which lets eventFilter use the result directly
// as a condition.
int frmSessionTransfer::codeOf(QObject *o) const
{
    for (int code = 1; code <= 6; ++code)
        if (nameBox(code) == o)
            return code;
    return 0;
}

// Turns empty or non-numeric text into 0, which the callers treat as "nothing picked": " 12 "
// gives 12, "abc" gives 0.
qint64 frmSessionTransfer::idOf(const QLineEdit *box)
{
    bool ok = false;
    const qint64 v = box->text().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

// Fills the shared list with the entries that match the text of one name box, and makes that box
// the owner of the list.
void frmSessionTransfer::runLookup(int code)
{
    searchTrapped(this, {nameBox(code)}, ErrorForm::Short, [&] {
        const Companies::LookupKind kind = (code == 1 || code == 3)   ? Companies::LookupKind::Session
                                           : (code == 2 || code == 4) ? Companies::LookupKind::Class
                                                                      : Companies::LookupKind::Section;
        const QVector<Companies::LookupEntry> rows = Companies::lookup(App::CompanyDatabase(), kind, nameBox(code)->text());
        // The owner changes only after the lookup has returned. If the lookup throws, the old rows
        // and their old owner still belong together.
        m_owner = code;
        lvwTemp->show();
        lvwTemp->clear();
        for (const Companies::LookupEntry &e : rows)
            new QTreeWidgetItem(lvwTemp, {e.name, QString::number(e.id)});
        // Selecting the first row lets Enter in the list pick it at once, since pick works on the
        // current item.
        if (lvwTemp->topLevelItemCount() > 0)
            lvwTemp->setCurrentItem(lvwTemp->topLevelItem(0));
        // A single match moves the focus into the list, so that Enter confirms it. With the id
        // already filled the box keeps the focus; this is what stops the list from taking it back
        // right after pick. While the window is not yet shown, isVisible is false and the focus is
        // left alone.
        if (lvwTemp->isVisible() && idBox(code)->text().isEmpty() && lvwTemp->topLevelItemCount() == 1)
            lvwTemp->setFocus();
    });
}

// Does nothing without a current row or an owner, as on an empty list.
void frmSessionTransfer::pick()
{
    QTreeWidgetItem *it = lvwTemp->currentItem();
    if (!it || m_owner == 0)
        return;
    // The id has to be set before the focus returns to the name box, because that focus starts
    // runLookup again, and it tests whether the id is empty.
    idBox(m_owner)->setText(it->text(1));
    nameBox(m_owner)->setText(it->text(0));
    lvwTemp->hide();
    nameBox(m_owner)->setFocus();
}

// Lists the students of the chosen session, class and section for ticking.
void frmSessionTransfer::cmdGo_Click()
{
    const qint64 session = idOf(txtSessionID), cls = idOf(txtClassID), section = idOf(txtSectionID);
    // The first missing id decides both the message and the box that gets the focus: with session
    // 4, class 0 and section 0 the user sees "Invalid Class..!" and lands in the class box.
    if (session == 0 || cls == 0 || section == 0) {
        QLineEdit *box = session == 0 ? txtSessionName : cls == 0 ? txtClassName : txtSectionName;
        Msg::box(session == 0 ? QStringLiteral("Invalid Session..!") : cls == 0 ? QStringLiteral("Invalid Class..!")
                                                                                : QStringLiteral("Invalid Section..!"));
        box->setFocus();
        return;
    }
    trapped(ErrorForm::Short, [&] {
        lvClass->clear();
        // The names of an earlier transfer are cleared as well, since they do not belong to the
        // new listing.
        lvCategory->clear();
        for (const Companies::ListedStudent &s : Companies::listStudents(App::CompanyDatabase(), session, cls, section)) {
            auto *item = new QTreeWidgetItem(lvClass, {s.text, QString::number(s.studentId), s.regnNo});
            // A tree item shows a check box only once a check state has been set, so this is
            // needed even for unticked rows.
            item->setCheckState(0, Qt::Unchecked);
        }
    });
}

// Sets every row to the state of the box. The caption names what the next click will do, so it
// changes to "Unselect All" once the box is ticked.
void frmSessionTransfer::chkSelectAll_Click()
{
    const bool on = chkSelectAll->isChecked();
    for (int i = 0; i < lvClass->topLevelItemCount(); ++i)
        lvClass->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    chkSelectAll->setText(on ? QStringLiteral("Unselect All") : QStringLiteral("Select All"));
}

// Clears the result list before any check, so after a refusal or a failure it does not show
// students from an earlier run.
void frmSessionTransfer::txtTransfer_Click()
{
    lvCategory->clear();
    const qint64 session = idOf(txtSessionID1), cls = idOf(txtClassID1), section = idOf(txtSectionID1);
    if (session == 0 || cls == 0 || section == 0) {
        QLineEdit *box = session == 0 ? txtSessionName1 : cls == 0 ? txtClassName1 : txtSectionName1;
        Msg::box(session == 0 ? QStringLiteral("Invalid New Session..!")
                 : cls == 0   ? QStringLiteral("Invalid New Class..!")
                              : QStringLiteral("Invalid New Section..!"));
        box->setFocus();
        return;
    }
    // Both lists are filled in the same pass: ids goes to the transfer, ticked keeps the rows for
    // the result list. The row pointers stay valid because nothing clears lvClass before they are
    // used.
    QVector<qint64> ids;
    QList<QTreeWidgetItem *> ticked;
    for (int i = 0; i < lvClass->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lvClass->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked) {
            ids << it->text(1).toLongLong();
            ticked << it;
        }
    }
    // The target carries the names beside the ids, taken from the boxes as they read at this
    // moment.
    const Companies::TransferTarget target{session, txtSessionName1->text(), cls, txtClassName1->text(), section,
                                           txtSectionName1->text()};
    // All the ticked students or none of them.
    if (!trapped(ErrorForm::Short, [&] { Companies::transferStudents(App::CompanyDatabase(), ids, target); }))
        return;
    // Runs only after a successful transfer. The rows are copied, so the students also remain in
    // lvClass with their ticks.
    for (QTreeWidgetItem *it : ticked)
        new QTreeWidgetItem(lvCategory, {it->text(0), it->text(1)});
}

// Handles focus and keys for the six name boxes and keys for the lookup list. Returning true
// swallows a key; everything else goes on to its widget, so normal typing still works.
bool frmSessionTransfer::eventFilter(QObject *watched, QEvent *event)
{
    if (const int code = codeOf(watched)) {
        auto *box = static_cast<QLineEdit *>(watched);
        if (event->type() == QEvent::FocusIn) {
            // Colours all input controls first and this box afterwards; in the reverse order the
            // focus colour would be overwritten.
            ColourInputControls(this);
            runLookup(code);
            QPalette p = box->palette();
            p.setColor(QPalette::Base, App::focusBackColour());
            box->setPalette(p);
            Form::selectAllOnFocus(box, event);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_F3) {
                showMaster(code);
                return true;
            }
            if (key == Qt::Key_Down && lvwTemp->isVisible()) {
                lvwTemp->setFocus();
                return true;
            }
            // In an empty box these keys refresh the lookup and move by the table below. In a
            // filled box Enter goes to the next widget, while Right is passed on and moves the
            // cursor.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right) {
                if (box->text().isEmpty()) {
                    runLookup(code);
                    // Indexed by code; entry 0 is a filler, as code is not 0 here. An empty new
                    // class (4) goes to the new session (3), an empty class (2) to the current
                    // session (1), and codes 1, 5 and 6 stay where they are.
                    static const int next[] = {0, 1, 1, 2, 3, 5, 6};
                    nameBox(next[code])->setFocus();
                    return true;
                }
                if (key != Qt::Key_Right) {
                    focusNextChild();
                    return true;
                }
            }
        }
    } else if (watched == lvwTemp && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The keys are swallowed after the pick, so the tree does not act on them as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Right || key == Qt::Key_Space) {
            pick();
            return true;
        }
        if (key == Qt::Key_F3) {
            showMaster(m_owner);
            return true;
        }
        // Goes back to the owning box without picking, leaving its name and id as they were.
        if (key == Qt::Key_Backspace && m_owner) {
            nameBox(m_owner)->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
