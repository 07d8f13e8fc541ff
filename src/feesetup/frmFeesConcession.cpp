/*
 * Lets the clerk enter, find, change and delete the fee concession of one student. Typed numbers
 * become m_valuePaise, m_rate and m_amountPaise through the textChanged handlers, and ReadEntry
 * builds the Concession from these members for the FeeSetup functions, which hold the rules and
 * throw Refused. A new entry runs through AddEntry, StudentLookup, lv1_Pick and SaveEntry; a
 * stored one through cmdSearch_Click, lv2_DblClick and ShowConcession, then an update or a delete.
 * m_student, m_feesId and m_concessionId say what the entry is about, and an empty m_student or a
 * 0 means not chosen.
 */
#include "frmFeesConcession.h"
#include "BusyControls.h"
#include "SearchTrapped.h"
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

using namespace FeeSetup;

namespace {
// The bytes run blue, green, red from the high end, so the 0xFF at the low end is the red part.
constexpr uint32_t kCurrentTab = 0xC0C0FF;   // red 255, green 192, blue 192
constexpr uint32_t kOtherTab = 0xF3F3ED;

// Marks the read-only student boxes. It has to run after the input colour has been given to the
// line edits, which would otherwise paint over the grey.
void setGrey(QLineEdit *b)
{
    QPalette p = b->palette();
    p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    b->setPalette(p);
}
} // namespace

frmFeesConcession::frmFeesConcession(QWidget *parent) : FeeEntryWindow(parent)
{
    setObjectName(QStringLiteral("frmFeesConcession"));
    setWindowTitle(QString());
    Form::applyWindowFont(this);
    setFixedSize(tw(12660), tw(9000));

    // The student block.
    fraBasic = Form::frame(this, QStringLiteral("fraBasic"), QString(), 120, 60, 10440, 2160);
    auto *fraPhoto = Form::frame(fraBasic, QStringLiteral("fraPhoto"), QString(), 4020, 150, 1380, 1860);
    imgPhoto = new QLabel(fraPhoto);
    imgPhoto->setObjectName(QStringLiteral("imgPhoto"));
    imgPhoto->setGeometry(twRect(60, 60, 1260, 1740));
    imgPhoto->setAlignment(Qt::AlignCenter);
    Form::label(fraBasic, QString(), QStringLiteral("Enter Admission No."), 5580, 180, 1900, 300);
    txtRegnNo = Form::box(fraBasic, QStringLiteral("txtRegnNo"), 7500, 150, 2820, 345);
    // A labelWidth of 0 marks a box that shares its row with another: its label is then placed to
    // the left of `left` instead of starting there.
    const struct {
        const char *name, *label;
        int left, top, labelWidth, width;
    } studentBoxes[] = {
        {"txtStudent1", "Name", 5580, 570, 1900, 2820},
        {"txtStudent2", "Father / Guardian", 5580, 960, 1900, 2820},
        {"txtStudent3", "Class", 5580, 1350, 1900, 900},
        {"txtStudent4", "Category", 9240, 1350, 0, 1080},
        {"txtRollNo", "Roll No.", 5580, 1740, 1900, 1080},
    };
    // Paired with studentBoxes by index, so both lists must keep the same order and length as the
    // loop's count.
    QLineEdit **targets[] = {&txtStudent1, &txtStudent2, &txtStudent3, &txtStudent4, &txtRollNo};
    for (int i = 0; i < 5; ++i) {
        const auto &b = studentBoxes[i];
        // "Name" starts its label at 5580 and its box at 5580 + 1900 = 7480. "Category" has no
        // label width, so its box starts at 9240 and its label runs from 8420 to 9200, ending 40
        // twips before the box.
        const int boxLeft = b.labelWidth ? b.left + b.labelWidth : b.left;
        if (b.labelWidth)
            Form::label(fraBasic, QString(), QString::fromLatin1(b.label), b.left, b.top + 30, b.labelWidth, 300);
        else
            Form::label(fraBasic, QString(), QString::fromLatin1(b.label), b.left - 820, b.top + 30, 780, 300)->setAlignment(
                Qt::AlignRight | Qt::AlignVCenter);
        QLineEdit *e = Form::box(fraBasic, QString::fromLatin1(b.name), boxLeft, b.top, b.width, 345);
        e->setReadOnly(true);
        // Keeps the box out of the tab chain and off the mouse focus; it only shows what
        // ShowStudent puts there.
        e->setFocusPolicy(Qt::NoFocus);
        *targets[i] = e;
    }
    lblHeader = Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("CONFIGURE STUDENT WISE FEES CONCESSION"), 240, 240, 3840, 1500, Form::Heading::NarrowBlue);
    lblHeader->setWordWrap(true);

    // Hidden boxes.
    for (auto [box, name] : {std::pair{&txtStudentID, "txtStudentID"}, std::pair{&txtFirstName, "txtFirstName"},
                             std::pair{&txtFeesID, "txtFeesID"}, std::pair{&txtFeesConcessionID, "txtFeesConcessionID"}}) {
        *box = Form::box(this, QString::fromLatin1(name), 0, 0, 600, 300);
        (*box)->hide();
    }

    // The two tabs.
    cmdBasicDetails = Form::button(this, QStringLiteral("cmdBasicDetails"), QStringLiteral("Fees Concession Entry"), 120,
                                        2310, 3300, 420);
    cmdOfficialInfo = Form::button(this, QStringLiteral("cmdOfficialInfo"), QStringLiteral("List of students availing Fees Concession"), 3480, 2310, 4200, 420);

    fraFeesInformation = Form::frame(this, QStringLiteral("fraFeesInformation"), QString(), 120, 2760, 10440, 6120);
    // The two id columns have width 0 and are hidden. lv1_Pick takes the plan id from the item's
    // UserRole data, not from the column text.
    lv1 = Form::reportList(fraFeesInformation, QStringLiteral("lv1"),
                        {QStringLiteral("FeesPlanID"), QStringLiteral("Fees ID"), QStringLiteral("Fees Heading"),
                         QStringLiteral("Value")},
                        {0, 0, 3300, 1500}, 120, 240, 5220, 5700);
    lv1->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    const struct {
        const char *name, *label;
    } entryBoxes[] = {{"txtFeesName", "Fees Name"},          {"txtFeesValue", "Fees Value"},
                      {"txtConcessionRate", "Concession [%]"}, {"txtConcessionAmt", "Concession Amt"},
                      {"txtActualValue", "Actual Value"},    {"txtReason", "Reason For Concession"}};
    // Same index pairing as above: the order must match entryBoxes.
    QLineEdit **entryTargets[] = {&txtFeesName, &txtFeesValue, &txtConcessionRate, &txtConcessionAmt, &txtActualValue, &txtReason};
    for (int i = 0; i < 6; ++i) {
        // Rows are 480 twips apart: the third, "Concession [%]" (i = 2), has its box at 300 + 960
        // = 1260 and its label 30 lower at 1290.
        Form::label(fraFeesInformation, QString(), QString::fromLatin1(entryBoxes[i].label), 5520, 330 + i * 480, 1900, 300);
        *entryTargets[i] = Form::box(fraFeesInformation, QString::fromLatin1(entryBoxes[i].name), 7440, 300 + i * 480, 2880, 345);
    }
    for (QLineEdit *b : {txtFeesValue, txtConcessionRate, txtConcessionAmt, txtActualValue})
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Takes exactly the same rectangle as fraFeesInformation, so one of the two must be hidden at
    // any time; ShowEntryTab and ShowListTab see to that.
    fraList = Form::frame(this, QStringLiteral("fraList"), QString(), 120, 2760, 10440, 6120);
    cboSearch = new QComboBox(fraList);
    cboSearch->setObjectName(QStringLiteral("cboSearch"));
    cboSearch->setGeometry(twRect(120, 240, 2280, 345));
    // The choices are the very list searchConcessions accepts, and the current text is passed on
    // as the column name, so these texts may not be reworded here.
    cboSearch->addItems(concessionSearchColumns());
    txtSearch = Form::box(fraList, QStringLiteral("txtSearch"), 2520, 240, 3600, 345);
    txtSearch->setMaxLength(50);
    cmdSearch = Form::button(fraList, QStringLiteral("cmdSearch"), QStringLiteral("&Search"), 6240, 200, 1500, 420);
    lv2 = Form::reportList(fraList, QStringLiteral("lv2"),
                        {QStringLiteral("FeesConcessionID"), QStringLiteral("Class"), QStringLiteral("Regn No."),
                         QStringLiteral("Student"), QStringLiteral("Category"), QStringLiteral("Fees"), QStringLiteral("Value"),
                         QStringLiteral("Conc. %"), QStringLiteral("Conc Amt"), QStringLiteral("Actual Val."),
                         QStringLiteral("Reason")},
                        {0, 900, 1100, 2000, 1200, 1700, 900, 800, 900, 1000, 1800}, 120, 720, 10200, 5280);
    // Columns 6 to 9 are the numbers: value, percent, amount and actual value. cmdSearch_Click
    // aligns the same columns in the rows, so both loops change together when a column is added.
    for (int c = 6; c <= 9; ++c)
        lv2->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);

    makeCommands(10740, 120, 1800);

    // Tab order.
    QWidget *order[] = {txtRegnNo, lv1,     txtFeesName, txtFeesValue, txtConcessionRate, txtConcessionAmt, txtActualValue,
                        txtReason, cmdAdd,  cmdUpdate,   cmdDelete,    cmdClose,          cboSearch,        txtSearch,
                        lv2,       cmdBasicDetails, cmdOfficialInfo, cmdSearch};
    // setTabOrder links two widgets at a time, so each one is chained to the one before it and the
    // loop starts at 1.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    StripeListView(lv1);
    StripeListView(lv2);
    installEnterAsTab(this);
    installKeyFilter(txtFeesName, KeyFilterKind::SqlSafe);
    installKeyFilter(txtSearch, KeyFilterKind::SqlSafe);
    // Qt runs the filter installed last on an object first, so eventFilter sees a key before the
    // filters put on the same box above.
    for (QWidget *w : std::initializer_list<QWidget *>{txtRegnNo, lv1, txtFeesName, txtSearch, txtConcessionAmt})
        w->installEventFilter(this);

    connect(cmdSearch, &CommandButton::clicked, this, [this] { cmdSearch_Click(); });
    connect(cmdBasicDetails, &CommandButton::clicked, this, [this] { ShowEntryTab(); });
    connect(cmdOfficialInfo, &CommandButton::clicked, this, [this] { ShowListTab(); });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_Pick(); });
    connect(lv2, &QTreeWidget::itemDoubleClicked, this, [this] { lv2_DblClick(); });
    // What the clerk types becomes the window's values once, as it is typed; the texts the window
    // puts in the boxes are worked out from the values.
    connect(txtFeesValue, &QLineEdit::textChanged, this, [this](const QString &t) { m_valuePaise = typedPaise(t); });
    // m_rate must be set before RateChanged, which reads it. With a value of 1001.00, typing 12.5
    // passes through 1 (amount 10.01) and 12 (120.12) and ends at 125.12.
    connect(txtConcessionRate, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_rate = leadingNumber(t);
        RateChanged();
    });
    // Also fires when ShowAmount writes the box, which is why ShowAmount sets m_amountPaise again
    // after the text.
    connect(txtConcessionAmt, &QLineEdit::textChanged, this, [this](const QString &t) { m_amountPaise = typedPaise(t); });

    // Loading.
    trapped(ErrorForm::Short, [&] {
        ClearConcessionForm();
        EnsureCompanyDatabase();
        // Both blocks stay disabled until AddEntry or lv2_DblClick opens them, so nothing can be
        // typed outside an entry.
        fraFeesInformation->setEnabled(false);
        fraBasic->setEnabled(false);
        cboSearch->setCurrentIndex(0);
        ShowListTab();
        ResetConcessionColours();
        cmdDelete->setEnabled(false);
        cmdUpdate->setEnabled(false);
    });
}

// --- Private steps --------------------------------------------------------------------------------

void frmFeesConcession::ClearConcessionForm()
{
    m_student.reset();
    m_concessionId = 0;
    m_feesId = 0;
    // Takes in the hidden id boxes and the search text too. Clearing a filled rate box makes
    // RateChanged write an amount; the amount box was created later, so it comes later in the
    // child order and is emptied in its turn.
    for (QLineEdit *b : findChildren<QLineEdit *>())
        b->clear();
    // Set after the boxes, because clearing them fires the textChanged handlers, which write to
    // these same members.
    m_valuePaise = 0;
    m_rate = 0;
    m_amountPaise = 0;
    lv1->clear();
    lv2->clear();
}

void frmFeesConcession::ShowConcessionId(qint64 id)
{
    // Member and hidden box are set together so they cannot differ. The checks and ReadEntry use
    // the member; 0 means that no stored concession is open.
    m_concessionId = id;
    showId(txtFeesConcessionID, id);
}

void frmFeesConcession::ShowFeesId(qint64 id)
{
    // CheckEntry and ReadEntry read the member, never the box; 0 means that no head has been
    // picked.
    m_feesId = id;
    showId(txtFeesID, id);
}

void frmFeesConcession::ResetConcessionColours()
{
    // Sweeps over every line edit of the window first; the grey of the student boxes has to come
    // last or it would be lost.
    for (QLineEdit *b : findChildren<QLineEdit *>())
        Form::setInputColour(b);
    // A combo box is no QLineEdit, so the sweep above misses it.
    Form::setInputColour(cboSearch);
    for (QLineEdit *b : {txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtRollNo})
        setGrey(b);
}

void frmFeesConcession::MarkTab(CommandButton *current)
{
    // Exactly one of the two buttons gets the current colour when `current` is one of them, so no
    // earlier state needs to be remembered.
    cmdBasicDetails->setBackColor(current == cmdBasicDetails ? kCurrentTab : kOtherTab);
    cmdOfficialInfo->setBackColor(current == cmdOfficialInfo ? kCurrentTab : kOtherTab);
}

void frmFeesConcession::ShowEntryTab()
{
    // Also takes the focus colour off a box that is about to be hidden with the other frame.
    ResetConcessionColours();
    fraFeesInformation->show();
    fraList->hide();
    MarkTab(cmdBasicDetails);
}

void frmFeesConcession::ShowListTab()
{
    ResetConcessionColours();
    fraList->show();
    fraFeesInformation->hide();
    MarkTab(cmdOfficialInfo);
}

void frmFeesConcession::FillHeadList(const QVector<OpenHead> &heads)
{
    lv1->clear();
    QList<QTreeWidgetItem *> items;
    for (const OpenHead &h : heads) {
        auto *it = new QTreeWidgetItem(
            QStringList{QString::number(h.planId), QString::number(h.feesId), h.feesName, plainNumber(Money::rupees(h.valuePaise))});
        it->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        // The key lv1_Pick reads back to load the plan row.
        it->setData(0, Qt::UserRole, h.planId);
        items << it;
    }
    lv1->addTopLevelItems(items);
    // Making the first row current lets Enter or Space pick a head at once; with no heads there is
    // no current row and lv1_Pick does nothing.
    if (!items.isEmpty())
        lv1->setCurrentItem(items.first());
}

void frmFeesConcession::ShowStudent(const StudentInfo &s, bool withRollNo)
{
    txtStudentID->setText(QString::number(s.studentId));
    txtFirstName->setText(s.firstName);
    txtStudent1->setText(s.firstName);
    txtStudent2->setText(s.fatherName);
    txtStudent3->setText(s.className);
    txtStudent4->setText(s.categoryName);
    // A Null roll number leaves the box as it is. ShowConcession passes false, so the roll number
    // is shown for a looked-up student only.
    if (withRollNo && !s.rollNoNull)
        txtRollNo->setText(s.rollNo);
}

void frmFeesConcession::ShowFeesValue(qint64 paise)
{
    // setText fires textChanged, which reads the value back from the text. The exact paise are
    // therefore assigned afterwards, so the stored value never depends on how it is displayed.
    txtFeesValue->setText(plainNumber(Money::rupees(paise)));
    m_valuePaise = paise;
}

void frmFeesConcession::ShowAmount(qint64 paise)
{
    // Same order as in ShowFeesValue: the text first, then the exact amount over whatever the
    // handler read from it.
    txtConcessionAmt->setText(Money::text(paise));
    m_amountPaise = paise;
}

// Every change of the rate works the amount out from the value; what is left to pay waits until
// the amount box is left.
void frmFeesConcession::RateChanged() { ShowAmount(concessionFromRate(m_valuePaise, m_rate)); }

// Runs when the amount box loses the focus. With a value of 1001.00 and an amount of 125.12 it
// shows 875.88. The box is for display: ReadEntry works the figure out again.
void frmFeesConcession::AmountLeft() { txtActualValue->setText(Money::text(actualValue(m_valuePaise, m_amountPaise))); }

// Takes ids and numbers from the members and the student from m_student, not from the boxes. Only
// the fee name and the reason are read as text, so what the clerk typed there is what gets passed
// on.
Concession frmFeesConcession::ReadEntry() const
{
    Concession c;
    c.id = m_concessionId;
    c.studentId = m_student ? m_student->id : 0;
    c.firstName = m_student ? m_student->firstName : QString();
    c.regnNo = m_student ? m_student->regnNo : QString();
    c.feesId = m_feesId;
    c.feesName = txtFeesName->text();
    c.valuePaise = m_valuePaise;
    c.rate = m_rate;
    c.amountPaise = m_amountPaise;
    // Worked out afresh, since the box may be stale when the amount box has not been left yet.
    c.actualPaise = actualValue(m_valuePaise, m_amountPaise);
    c.reason = txtReason->text();
    return c;
}

// The boxes a save or an update needs, with the window's messages; false when one is missing.
bool frmFeesConcession::CheckEntry(bool needKey)
{
    // The checks stop at the first gap and put the focus where it can be filled, in the order
    // name, student, head, key.
    if (txtFeesName->text().isEmpty()) {
        Msg::box(QStringLiteral("Fill up Fees Name"), caption(), Msg::Icon::Information);
        txtFeesName->setFocus();
        return false;
    }
    // A number typed over the student's own and never looked up is no student: the student's own
    // number comes back.
    if (!m_student || m_student->regnNo.isEmpty() || txtRegnNo->text() != m_student->regnNo) {
        Msg::box(QStringLiteral("Please select a student"), caption(), Msg::Icon::Information);
        // With no student taken yet the box is emptied; otherwise the text goes back to the number
        // m_student was taken under.
        txtRegnNo->setText(m_student ? m_student->regnNo : QString());
        txtRegnNo->setFocus();
        return false;
    }
    // A name typed by hand is not enough: the id is set only by lv1_Pick or by a stored
    // concession.
    if (m_feesId == 0) {
        Msg::box(QStringLiteral("Pick the Fees Heading from the list of fees heads."), caption(), Msg::Icon::Information);
        lv1->setFocus();
        return false;
    }
    // Asked for by an update only. A save checks before any key is shown, when m_concessionId is
    // still 0.
    if (needKey && m_concessionId == 0) {
        Msg::box(QStringLiteral("No Fees to update"), QString(), Msg::Icon::Information);
        return false;
    }
    return true;
}

// The common end of cancel, update and delete: buttons, values, frames and tab go back to the
// state between entries.
void frmFeesConcession::BackToIdle(bool updateDeleteEnabled)
{
    setMode(EntryMode::Idle);
    cmdAdd->setEnabled(true);
    // A cancel passes true, leaving both buttons enabled over an empty form. Their click handlers
    // then find m_feesId or m_concessionId at 0 and stop with a message.
    cmdDelete->setEnabled(updateDeleteEnabled);
    cmdUpdate->setEnabled(updateDeleteEnabled);
    ClearConcessionForm();
    fraFeesInformation->setEnabled(false);
    fraBasic->setEnabled(false);
    // Undoes the lock ShowConcession puts on the admission number.
    txtRegnNo->setReadOnly(false);
    ShowListTab();
}

// --- Add, lookup, pick, Save ---------------------------------------------------------------------

void frmFeesConcession::AddEntry()
{
    trapped(ErrorForm::Short, [&] {
        // The frames are enabled first because Qt gives no focus to a box inside a disabled frame,
        // and the admission number is to get it at the end.
        fraFeesInformation->setEnabled(true);
        fraBasic->setEnabled(true);
        cmdDelete->setEnabled(false);
        cmdUpdate->setEnabled(false);
        ClearConcessionForm();
        ShowEntryTab();
        ResetConcessionColours();
        txtRegnNo->setReadOnly(false);
        // StudentLookup works only while adding() holds, so the mode is set before the clerk can
        // press Enter in the number box.
        setMode(EntryMode::Adding);
        txtRegnNo->setFocus();
    });
}

// Returns false only when a number was looked up and nobody has it; eventFilter then swallows the
// Enter. Outside an entry being added it does nothing and returns true.
bool frmFeesConcession::StudentLookup()
{
    bool found = true;
    trapped(ErrorForm::Short, [&] {
        if (!adding())
            return;
        Database &db = App::CompanyDatabase();
        const std::optional<StudentInfo> s = StudentSummary::byRegnNo(db, txtRegnNo->text());
        if (!s) {
            found = false;
            Msg::box(QStringLiteral("No Student Found for this Registration No."));
            // The student taken before keeps the concession: its own number comes back.
            txtRegnNo->setText(m_student ? m_student->regnNo : QString());
            txtRegnNo->setFocus();
            return;
        }
        // A head picked for another student belongs to that student's plan: it is picked again.
        if (m_student && m_student->id != s->studentId)
        {
            // Looking up the same student again keeps the picked head. For another student the id
            // goes to 0, so CheckEntry demands a new pick, and clearing the value box sets
            // m_valuePaise to 0 through its handler.
            ShowFeesId(0);
            for (QLineEdit *b : {txtFeesName, txtFeesValue})
                b->clear();
        }
        ShowStudent(*s, true);
        // Keeps the number as it stands in the box, because CheckEntry later compares the two
        // texts to notice a number typed over and not looked up.
        m_student = Taken{s->studentId, txtRegnNo->text(), s->firstName};
        // Heads the student already has a concession for are left out, so the list offers only
        // those that can still be added.
        FillHeadList(headsOpenTo(db, s->studentId, s->classId, s->categoryId));
        LoadStudentPhoto(s->studentId, imgPhoto);
    });
    return found;
}

void frmFeesConcession::lv1_Pick()
{
    trapped(ErrorForm::Short, [&] {
        QTreeWidgetItem *it = lv1->currentItem();
        if (lv1->topLevelItemCount() == 0 || !it)
            return;
        fraFeesInformation->setEnabled(true);
        fraBasic->setEnabled(true);
        // Reads the plan row again by its id instead of trusting the list's text; when the row has
        // gone since the list was filled, nothing changes.
        const std::optional<OpenHead> h = planHead(App::CompanyDatabase(), it->data(0, Qt::UserRole).toLongLong());
        if (!h)
            return;
        ShowFeesId(h->feesId);
        txtFeesName->setText(h->feesName);
        ShowFeesValue(h->valuePaise);
        txtFeesName->setFocus();
        txtFeesName->selectAll();
    });
}

void frmFeesConcession::SaveEntry()
{
    trapped(ErrorForm::Short, [&] {
        if (!CheckEntry(false))
            return;
        ResetConcessionColours();
        Database &db = App::CompanyDatabase();
        // A provisional number to show during the save. addConcession gives the key that counts,
        // and it replaces this one below.
        ShowConcessionId(db.nextKey(QStringLiteral("FeesConcession"), QStringLiteral("FeesConcessionID")));
        const Concession c = ReadEntry();
        BusyControls busy(this, {cmdAdd, cmdClose});
        qint64 key = 0;
        try {
            key = addConcession(db, c);
        } catch (const Refused &r) {
            // A refusal leaves the boxes and the adding mode as they are, so the clerk can correct
            // the entry and save again. The id returns to 0, since no row carries it.
            busy.notStored();
            ShowConcessionId(0);
            Msg::box(r.message(), caption(), Msg::Icon::Information);
            return;
        } catch (...) {
            // Any other failure also takes the provisional number back before it goes on to the
            // outer trap.
            ShowConcessionId(0);
            throw;
        }
        busy.stored();
        ShowConcessionId(key);
        setMode(EntryMode::Idle);
        cmdDelete->setEnabled(false);
        cmdUpdate->setEnabled(false);
        fraFeesInformation->setEnabled(false);
        Msg::box(QStringLiteral("Fees Concession has been Saved Successfully"), caption(), Msg::Icon::Information);
        // Cleared after the message, so the saved entry still stands in the boxes when the message
        // appears.
        ClearConcessionForm();
        fraBasic->setEnabled(false);
        ShowListTab();
        cmdAdd->setFocus();
    });
}

// --- A stored concession ---------------------------------------------------------------------------

void frmFeesConcession::lv2_DblClick()
{
    trapped(ErrorForm::Short, [&] {
        // Keeps a half-typed new entry from being overwritten by a stored one.
        if (refusedWhileAdding())
            return;
        QTreeWidgetItem *it = lv2->currentItem();
        if (lv2->topLevelItemCount() == 0 || !it)
            return;
        // Loaded afresh by id, so changes made since the search are seen; a concession deleted
        // meanwhile leaves the window untouched.
        const std::optional<Concession> c = loadConcession(App::CompanyDatabase(), it->data(0, Qt::UserRole).toLongLong());
        if (!c)
            return;
        fraFeesInformation->setEnabled(true);
        fraBasic->setEnabled(true);
        ShowConcession(*c);
        // Add stays disabled until BackToIdle, so a stored row under edit cannot be saved as a new
        // one.
        cmdAdd->setEnabled(false);
        cmdUpdate->setEnabled(true);
        cmdDelete->setEnabled(true);
        setMode(EntryMode::Editing);
        txtFeesName->setFocus();
        txtFeesName->selectAll();
    });
}

void frmFeesConcession::ShowConcession(const Concession &c)
{
    ShowEntryTab();
    ShowConcessionId(c.id);
    txtStudentID->setText(QString::number(c.studentId));
    txtFirstName->setText(c.firstName);
    txtRegnNo->setText(c.regnNo);
    // Stands in for a lookup: with the number equal to the box, CheckEntry accepts the student
    // without StudentLookup.
    m_student = Taken{c.studentId, c.regnNo, c.firstName};
    ShowFeesId(c.feesId);
    txtFeesName->setText(c.feesName);
    ShowFeesValue(c.valuePaise);
    txtConcessionRate->setText(plainNumber(c.rate));   // works an amount out, replaced by the stored one
    // Has to follow the rate. An amount of 95.00 stored with 10% of 1000.00 would otherwise be
    // turned into 100.00 just by opening the row.
    ShowAmount(c.amountPaise);
    txtActualValue->setText(Money::text(c.actualPaise));
    txtReason->setText(c.reason);
    // The admission number belongs to the stored row: it cannot be changed while the row is edited.
    txtRegnNo->setReadOnly(true);
    Database &db = App::CompanyDatabase();
    // When the student no longer exists, the names from the concession's own row stay and no head
    // list or photo is loaded.
    if (const std::optional<StudentInfo> s = StudentSummary::byId(db, c.studentId)) {
        ShowStudent(*s, false);
        // ReadEntry then passes on the student's present first name instead of the older copy in
        // the row.
        m_student->firstName = s->firstName;
        // The head being edited is not in this list, since the student has a concession for it;
        // its id and name come from the stored row.
        FillHeadList(headsOpenTo(db, s->studentId, s->classId, s->categoryId));
        LoadStudentPhoto(s->studentId, imgPhoto);
    }
}

void frmFeesConcession::cmdUpdate_Click()
{
    trapped(ErrorForm::Short, [&] {
        // Asked before CheckEntry, so Update on an empty form says there is nothing to update
        // instead of asking for a fee name.
        if (m_feesId == 0) {
            Msg::box(QStringLiteral("No Fees to update"), QString(), Msg::Icon::Information);
            return;
        }
        if (!CheckEntry(true))
            return;
        try {
            updateConcession(App::CompanyDatabase(), ReadEntry());
        } catch (const Refused &r) {
            // The row stays open for editing after a refusal, with the clerk's changes still in
            // the boxes.
            Msg::box(r.message(), caption(), Msg::Icon::Information);
            return;
        }
        BackToIdle(false);
        Msg::box(QStringLiteral("Fees Updated"), caption(), Msg::Icon::Information);
    });
}

void frmFeesConcession::cmdDelete_Click()
{
    trapped(ErrorForm::Short, [&] {
        if (m_concessionId == 0) {
            Msg::box(QStringLiteral("No Fees Concession Settings to Delete."), caption(), Msg::Icon::Information);
            return;
        }
        Database &db = App::CompanyDatabase();
        const qint64 id = m_concessionId;
        // The question is built from the stored row, so it names what will really be deleted even
        // when the boxes hold unsaved changes.
        const std::optional<FeeSetup::Concession> row = FeeSetup::loadConcession(db, id);
        if (!row) {
            Msg::box(QStringLiteral("No Fees Concession Settings to Delete."), caption(), Msg::Icon::Information);
            return;
        }
        const QString question = QStringLiteral("Student Name : ") + row->firstName + QLatin1Char(' ') + row->lastName +
                                 QLatin1Char('\r') + QStringLiteral("Fees Name: ") + row->feesName + QLatin1Char('\r') +
                                 QStringLiteral("Are you sure you want to Delete this Fees Concession?");
        if (!Msg::askYesNo(question, caption()))
            return;
        // Deleted meanwhile by another copy of the program: said so, never "Deleted".
        const bool deleted = deleteConcession(db, id) > 0;
        // Goes back to idle in both cases: a row that is gone must not stay open for editing.
        BackToIdle(false);
        Msg::box(deleted ? QStringLiteral("Fees Concession Settings Deleted")
                         : QStringLiteral("No Fees Concession Settings to delete: it has been deleted meanwhile."),
                 caption(), Msg::Icon::Information);
    });
}

void frmFeesConcession::cmdSearch_Click()
{
    searchTrapped(this, {txtSearch}, ErrorForm::Short, [&] {
        const QVector<ConcessionLine> lines = searchConcessions(App::CompanyDatabase(), cboSearch->currentText(), txtSearch->text());
        // Cleared only after the search has returned, so a search that throws leaves the earlier
        // rows in place.
        lv2->clear();
        QList<QTreeWidgetItem *> items;
        for (const ConcessionLine &l : lines) {
            auto *it = new QTreeWidgetItem(QStringList{QString::number(l.id), l.className, l.regnNo, l.firstName, l.categoryName,
                                                       l.feesName, plainNumber(l.feesValue), plainNumber(l.rate),
                                                       plainNumber(l.amount), plainNumber(l.actual), l.reason});
            for (int c = 6; c <= 9; ++c)
                it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // The id lv2_DblClick loads the concession by; its column has width 0 and is hidden.
            it->setData(0, Qt::UserRole, l.id);
            items << it;
        }
        lv2->addTopLevelItems(items);
    });
}

void frmFeesConcession::CancelEntry() { BackToIdle(true); }

// --- Events ---------------------------------------------------------------------------------------

bool frmFeesConcession::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // A number that is found returns false here, so the Enter travels on to the other filters
        // and the box. Outside adding, the key skips the lookup.
        if (o == txtRegnNo && enter && adding())
            return !StudentLookup();   // a number that finds nobody keeps the focus
        if (o == lv1 && (enter || ke->key() == Qt::Key_Space)) {
            // Swallowed afterwards, because lv1_Pick has already moved the focus to the fee name
            // and the key must not act again.
            lv1_Pick();
            return true;
        }
    } else if (e->type() == QEvent::FocusIn && (o == txtFeesName || o == txtSearch)) {
        // The reset comes before the focus colour, so at most one box carries that colour at a
        // time.
        ResetConcessionColours();
        auto *b = static_cast<QLineEdit *>(o);
        Form::setFocusColour(b);
        Form::selectAllOnFocus(b, e);
    } else if (e->type() == QEvent::FocusOut && o == txtConcessionAmt) {
        // Covers each way of leaving the amount box, by key, by mouse or by a change of window;
        // the event itself still goes on to the base class.
        AmountLeft();
    }
    return FeeEntryWindow::eventFilter(o, e);
}
