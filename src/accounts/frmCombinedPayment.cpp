/*
 * Runs the entry window for payment and receipt vouchers made of one line per student. A student
 * is looked up by admission number into m_student, AddStudentLine moves it with amount and remarks
 * into m_lines, and showLines rebuilds the list and the total from there; Save writes m_lines out
 * as one voucher. m_steps tells a new entry from a shown voucher, which is kept in m_shown.
 * m_enterPressed and m_changed together mark an entry in progress, and closing, browsing or
 * opening another voucher asks first while either is set.
 */
#include "frmCombinedPayment.h"
#include "EntrySteps.h"

#include "AppState.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "Rights.h"
#include "FormKit.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace CombinedVoucher;

namespace {

const QColor kNotRequiredGrey(0xE0, 0xE0, 0xE0);

// The wait pointer for the length of a scope, restored whatever happens.
struct WaitPointer {
    // Qt keeps override cursors on a stack, so each set needs exactly one restore; tying the pair
    // to a scope gives that even when the work inside throws.
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height = 315)
{
    return Form::box(parent, name, left, top, width, height);
}

QLabel *label(QWidget *parent, const QString &text, int left, int top, int width, int height = 240)
{
    return Form::label(parent, QString(), text, left, top, width, height);
}

QPushButton *button(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height = 400)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(twRect(left, top, width, height));
    return b;
}

QLineEdit *detailBox(QWidget *parent, const QString &name, int left, int top, int width)
{
    QLineEdit *e = box(parent, name, left, top, width);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    // Reachable by mouse only, so Tab, and Enter through focusNextChild, pass over these looked-up
    // values while their text can still be selected.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// Gives the 21 texts of a list row in column order: the first seven belong to the headed columns,
// the rest to hidden ones. Count and order have to match the headers set in the constructor.
QStringList lineTexts(const StudentLine &l)
{
    const StudentSummary &s = l.student;
    return {QString::number(s.studentId), s.regnNo, s.firstName, s.fatherName, s.className, l.remarks, plainAmount(l.amountPaise),
            s.categoryName, QString::number(s.routeId), s.routeName, QString::number(s.categoryId), s.categoryName,
            QString::number(s.classId), s.className, QString::number(s.sectionId), s.sectionName,
            QString::number(s.casteId), s.casteName, QString::number(s.houseId), s.houseName, QString()};
}

} // namespace

// Builds the controls first, then the tab order, the filters and the signals, and only at the end
// tests the company database and the user's rights and enters adding mode. The order matters: each
// later step works on controls that must already exist.
frmCombinedPayment::frmCombinedPayment(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmCombinedPayment"));
    Form::applyWindowFont(this);
    resize(tw(15300), tw(8300));

    lblHeader = Form::label(this, QStringLiteral("lblHeader"), QStringLiteral("PAYMENT"), 120, 60, 6000, 420);
    lblHeader->setFont(QFont(QStringLiteral("Liberation Sans"), 14, QFont::Bold));
    lblHeader->setStyleSheet(QStringLiteral("color: #C00000;"));
    setWindowTitle(lblHeader->text());

    auto *fraVoucher = Form::frame(this, QStringLiteral("fraVoucher"), QStringLiteral("Voucher Information"), 120, 540, 5200, 800);
    label(this, QStringLiteral("Date"), 300, 800, 600);
    dtpDate = Form::datePicker(this, QStringLiteral("dtpDate"), 900, 760, 1600, 315, QStringLiteral("Click to Choose Date"));
    dtpDate->setDate(QDate::currentDate());
    label(this, QStringLiteral("Vch No"), 2800, 800, 700);
    txtVchNo = box(this, QStringLiteral("txtVchNo"), 3500, 760, 1500);
    txtVchNo->setAlignment(Qt::AlignCenter);

    auto *fraDr = Form::frame(this, QStringLiteral("fraDr"), QStringLiteral("Transactions"), 120, 1440, 15060, 5400);
    label(this, QStringLiteral("Admission No."), 300, 1680, 1600);
    txtRegnNo = box(this, QStringLiteral("txtRegnNo"), 300, 1920, 1600);
    txtRegnNo->setAlignment(Qt::AlignCenter);
    label(this, QStringLiteral("Amount"), 2000, 1680, 1500);
    txtAmount = box(this, QStringLiteral("txtAmount"), 2000, 1920, 1500);
    txtAmount->setAlignment(Qt::AlignRight);
    label(this, QStringLiteral("Remarks"), 3600, 1680, 4000);
    txtShortNarration = box(this, QStringLiteral("txtShortNarration"), 3600, 1920, 5000);
    txtShortNarration->setMaxLength(50);
    cmdAddItemDr = button(this, QStringLiteral("cmdAddItemDr"), QStringLiteral("&Add Item"), 8800, 1880, 1300);
    // Stays off until the amount text first changes.
    cmdAddItemDr->setEnabled(false);

    label(this, QStringLiteral("Name"), 300, 2340, 3000);
    txtStudent1 = detailBox(this, QStringLiteral("txtStudent1"), 300, 2580, 3000);
    label(this, QStringLiteral("Father / Guardian"), 3400, 2340, 3000);
    txtStudent2 = detailBox(this, QStringLiteral("txtStudent2"), 3400, 2580, 3000);
    label(this, QStringLiteral("Class"), 6500, 2340, 1500);
    txtStudent3 = detailBox(this, QStringLiteral("txtStudent3"), 6500, 2580, 1500);
    label(this, QStringLiteral("Category"), 8100, 2340, 2000);
    txtStudent4 = detailBox(this, QStringLiteral("txtStudent4"), 8100, 2580, 2000);

    LVDr = new QTreeWidget(this);
    LVDr->setObjectName(QStringLiteral("LVDr"));
    LVDr->setGeometry(twRect(240, 3000, 14820, 3700));
    LVDr->setRootIsDecorated(false);
    LVDr->setUniformRowHeights(true);
    LVDr->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVDr->setAllColumnsShowFocus(true);
    LVDr->setAlternatingRowColors(true);
    LVDr->setToolTip(QStringLiteral("Double Click to edit.  Press <Delete> to Delete."));
    {
        const QStringList heads{QStringLiteral("ID"), QStringLiteral("Adm No."), QStringLiteral("Name"), QStringLiteral("Father"),
                                QStringLiteral("Class"), QStringLiteral("Remarks"), QStringLiteral("Amount")};
        QStringList all = heads;
        // Pads the seven headings with blanks to 21 columns, the length of a lineTexts row.
        while (all.size() < 21)
            all << QString();
        LVDr->setHeaderLabels(all);
        const int widths[] = {0, 2000, 3000, 2000, 1500, 4000, 1900};
        for (int i = 0; i < 21; ++i) {
            // Column 0, the student id, has width 0 and is hidden, as are columns 7 to 20; they
            // hold data without showing it.
            if (i < 7 && widths[i] > 0)
                LVDr->setColumnWidth(i, tw(widths[i]));
            else
                LVDr->setColumnHidden(i, true);
        }
        LVDr->headerItem()->setTextAlignment(1, Qt::AlignHCenter);
        LVDr->headerItem()->setTextAlignment(3, Qt::AlignRight);
        LVDr->headerItem()->setTextAlignment(6, Qt::AlignRight);
    }
    StripeListView(LVDr);
    Form::keepRowCursor(LVDr);

    label(this, QStringLiteral("Long Narration [F4]"), 240, 7000, 2000);
    txtLongNarration = box(this, QStringLiteral("txtLongNarration"), 240, 7240, 8400);
    txtLongNarration->setMaxLength(250);
    label(this, QStringLiteral("Total Amount"), 11400, 7000, 1400);
    txtTotalDrAmount = box(this, QStringLiteral("txtTotalDrAmount"), 12800, 6960, 2260);
    txtTotalDrAmount->setAlignment(Qt::AlignRight);
    txtTotalDrAmount->setReadOnly(true);
    txtTotalDrAmount->setFocusPolicy(Qt::NoFocus);

    cmdSave = button(this, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 8900, 7650, 1200);
    cmdDelete = button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), 10200, 7650, 1200);
    cmdClose = button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 11500, 7650, 1200);
    cmdFirst = button(this, QStringLiteral("cmdFirst"), QStringLiteral("|<<"), 12900, 7650, 540);
    cmdPrev = button(this, QStringLiteral("cmdPrev"), QStringLiteral("<<"), 13460, 7650, 540);
    cmdNext = button(this, QStringLiteral("cmdNext"), QStringLiteral(">>"), 14020, 7650, 540);
    cmdLast = button(this, QStringLiteral("cmdLast"), QStringLiteral(">>|"), 14580, 7650, 540);
    for (QPushButton *b : {cmdAddItemDr, cmdSave, cmdDelete, cmdClose, cmdFirst, cmdPrev, cmdNext, cmdLast})
        b->setAutoDefault(false);

    // Tab order of the entry.
    QWidget *order[] = {dtpDate, txtVchNo, txtRegnNo, txtAmount, txtShortNarration, cmdAddItemDr, txtLongNarration, cmdSave,
                        cmdDelete, cmdClose, cmdFirst, cmdPrev, cmdNext, cmdLast};
    // Links the 14 controls in 13 pairs. focusNextChild follows this chain, so it also settles
    // where Enter leads.
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
    // A click still gives the list the focus, which it needs for the Delete key to reach
    // DeleteLine.
    LVDr->setFocusPolicy(Qt::ClickFocus);

    installKeyFilter(txtAmount, KeyFilterKind::Amount);
    installKeyFilter(txtVchNo, KeyFilterKind::Numeric);
    // Save checks the number itself: leaving the box for Save or Close tells nothing twice.
    Form::checkOnLeaving(txtVchNo, [this] { return vchNoTakenOnLeaving(); }, {cmdSave, cmdClose});
    ColourInputControls(this);
    installFocusColouring(this);
    // The window sees every key before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    connect(cmdAddItemDr, &QPushButton::clicked, this, [this] { AddStudentLine(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { DeleteVoucher(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { CloseOrCancel(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { Browse(Step::First); });
    connect(cmdPrev, &QPushButton::clicked, this, [this] { Browse(Step::Previous); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { Browse(Step::Next); });
    connect(cmdLast, &QPushButton::clicked, this, [this] { Browse(Step::Last); });
    // textChanged also fires when code sets the text, so an amount put back by TakeBackLine
    // enables the button too.
    connect(txtAmount, &QLineEdit::textChanged, this, [this] { cmdAddItemDr->setEnabled(true); });
    connect(LVDr, &QTreeWidget::itemDoubleClicked, this, [this] { TakeBackLine(); });
    // textEdited fires for the user's typing, not for setText. Filling the boxes from a stored
    // voucher or with a proposed number therefore does not count as a change, and code that does
    // change the entry sets m_changed itself.
    for (QLineEdit *e : {txtVchNo, txtLongNarration, txtRegnNo, txtAmount, txtShortNarration})
        connect(e, &QLineEdit::textEdited, this, [this] { m_changed = true; });

    trapped(ErrorForm::VendorTrailing, [&] {
        if (!EnsureCompanyDatabase())
            return;
        if (currentUserRefused(RightsEntry::AccountVouchers, RightsAction::Add))
            cmdSave->hide();
    });
    // applyMode is hooked up before the first mode is set, so that Delete can start out matching
    // it.
    m_steps.setSteps({.show = [this](EntryMode) { applyMode(); }});
    m_steps.setMode(EntryMode::Adding);
    setBrowseEnabled(true);
}

void frmCombinedPayment::setKind(Kind kind)
{
    m_kind = kind;
    lblHeader->setText(headerOf(kind));
    setWindowTitle(lblHeader->text());
}

// Opens a stored voucher when the request carries an id, otherwise turns the window to a new entry
// of the asked kind. Requests of other kinds are ignored. Both questions come before setKind, so a
// No leaves the window and its entry as they were.
void frmCombinedPayment::openRecord(const RecordRequest &request)
{
    using K = RecordRequest::Kind;
    if (request.kind != K::PaymentVoucher && request.kind != K::ReceiptVoucher)
        return;
    const Kind chosen = request.kind == K::PaymentVoucher ? Kind::Payment : Kind::Receipt;
    if (request.id != 0) {
        // A stored voucher takes the place of what is on screen: an entry not saved is not lost
        // without asking, as Browse and Close ask.
        if (hasEntryInProgress() && !askCancel())
            return;
        setKind(chosen);
        showStored(request.id);
        return;
    }
    // Never change the kind of an entry in progress behind the user's back.
    if (chosen != m_kind && hasEntryInProgress() &&
        !Msg::askYesNo(QStringLiteral("The %1 on screen is not saved yet.\rChange it into a %2?").arg(headerOf(m_kind), headerOf(chosen)),
                       windowTitle()))
        return;
    setKind(chosen);
    // What is shown stays; it is a new entry of the chosen kind from now on.
    if (m_steps.editing()) {
        // Emptying m_shown cuts the tie to the stored voucher, so Save writes a new one. Lines
        // carried over set m_changed, since they are not yet stored under the new entry.
        m_shown = {};
        m_changed = !m_lines.isEmpty();
        m_steps.setMode(EntryMode::Adding);
    }
}

// Enter alone counts as a start, even when no text was changed.
bool frmCombinedPayment::hasEntryInProgress() const { return m_enterPressed || m_changed; }

void frmCombinedPayment::setBrowseEnabled(bool on)
{
    for (QPushButton *b : {cmdFirst, cmdPrev, cmdNext, cmdLast})
        b->setEnabled(on);
}

// Greys the number box and takes it out of the tab chain, so Enter goes from the date straight to
// the admission number; a click still reaches the box.
void frmCombinedPayment::notRequiredLook()
{
    QPalette p = txtVchNo->palette();
    p.setColor(QPalette::Base, kNotRequiredGrey);
    txtVchNo->setPalette(p);
    txtVchNo->setFocusPolicy(Qt::ClickFocus);
    txtVchNo->setProperty("notRequired", true);
}

void frmCombinedPayment::applyMode()
{
    cmdDelete->setEnabled(m_steps.editing());
}

// --- The student line ------------------------------------------------------------------------------

void frmCombinedPayment::clearStudentLine()
{
    // Cleared with the boxes, so that the remembered student and what is on screen stay in step.
    m_student = {};
    for (QLineEdit *e : {txtRegnNo, txtStudent1, txtStudent2, txtStudent3, txtStudent4, txtShortNarration, txtAmount})
        e->clear();
}

void frmCombinedPayment::LookUpStudent()
{
    trapped(ErrorForm::VendorTrailing, [&] {
        // Filled apart from m_student, which changes only once the result is known: to this
        // student when found, to none otherwise.
        StudentLine found;
        const LookupResult r = lookupStudent(App::CompanyDatabase(), txtRegnNo->text(), &found);
        if (r != LookupResult::Found) {
            // A failed lookup leaves no student behind for the next line.
            m_student = {};
            for (QLineEdit *e : {txtStudent1, txtStudent2, txtStudent3, txtStudent4})
                e->clear();
            Msg::box(r == LookupResult::NotFound ? QStringLiteral("No Student Found for this Registration No.")
                                                 : QStringLiteral("Student has been discontinued and can not be entered"));
            // Deferred because on Enter eventFilter moves the focus on after this function
            // returns, which would undo a focus set right here.
            TypedKeys::later(this, [this] {
                txtRegnNo->setFocus();
                txtRegnNo->selectAll();
            });
            return;
        }
        m_student = found;
        showStudent(found.student);
    });
}

void frmCombinedPayment::showStudent(const StudentSummary &s)
{
    txtStudent1->setText(s.firstName);
    txtStudent2->setText(s.fatherName);
    txtStudent3->setText(s.className);
    txtStudent4->setText(s.categoryName);
}

void frmCombinedPayment::showLines()
{
    // Rebuilt whole in the order of m_lines, so a list row and its line share one index;
    // TakeBackLine and DeleteLine rely on that.
    LVDr->clear();
    for (const StudentLine &l : m_lines) {
        auto *it = new QTreeWidgetItem(lineTexts(l));
        it->setTextAlignment(1, Qt::AlignHCenter);
        it->setTextAlignment(3, Qt::AlignRight);
        it->setTextAlignment(6, Qt::AlignRight);
        LVDr->addTopLevelItem(it);
    }
    qint64 total = 0;
    for (const StudentLine &l : m_lines)
        total += l.amountPaise;
    txtTotalDrAmount->setText(plainAmount(total));
}

void frmCombinedPayment::AddStudentLine()
{
    // The student is checked against the name looked up for the admission number now in the box.
    StudentLine l = m_student;
    // The box can have been edited since the lookup. With student 101 remembered and 102 now
    // typed, the line is emptied before lineRefusal judges it, so the amount is not booked to 101.
    if (l.student.studentId != 0 && l.student.regnNo != txtRegnNo->text())
        l = {};
    if (const std::optional<Refusal> refusal = lineRefusal(l, txtAmount->text())) {
        Msg::box(refusal->message);
        (refusal->field == QLatin1String("RegnNo") ? txtRegnNo : txtAmount)->setFocus();
        return;
    }
    // Used without a test of its own: this step depends on lineRefusal turning away text that
    // parseAmount cannot read.
    l.amountPaise = *parseAmount(txtAmount->text());
    l.remarks = txtShortNarration->text();
    m_lines.push_back(l);
    m_changed = true;
    clearStudentLine();
    showLines();
    txtRegnNo->setFocus();
}

// Moves a line out of the list and back into the entry boxes for editing, replacing whatever stood
// there. Adding it again appends it, so the first of three lines comes back as the third.
void frmCombinedPayment::TakeBackLine()
{
    QTreeWidgetItem *it = LVDr->currentItem();
    if (!it)
        return;
    const int row = LVDr->indexOfTopLevelItem(it);
    if (row < 0 || row >= m_lines.size())
        return;
    const StudentLine l = m_lines.takeAt(row);
    // Kept together with the admission number set below, so the line can be added again without a
    // new lookup.
    m_student = l;
    txtRegnNo->setText(l.student.regnNo);
    showStudent(l.student);
    txtShortNarration->setText(l.remarks);
    txtAmount->setText(plainAmount(l.amountPaise));
    m_changed = true;
    showLines();
    txtRegnNo->setFocus();
}

void frmCombinedPayment::DeleteLine()
{
    QTreeWidgetItem *it = LVDr->currentItem();
    if (!it)
        return;
    const int row = LVDr->indexOfTopLevelItem(it);
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    m_changed = true;
    showLines();
    // Keeps the selection near the deleted row, so Delete can be pressed repeatedly. Of three
    // lines, deleting row 1 selects the new row 1; deleting row 2, the last, gives min(2, 1) = 1.
    if (LVDr->topLevelItemCount() > 0)
        LVDr->setCurrentItem(LVDr->topLevelItem(std::min(row, LVDr->topLevelItemCount() - 1)));
}

// --- Voucher ------------------------------------------------------------------------------------

void frmCombinedPayment::clearVoucherBoxes()
{
    clearStudentLine();
    txtVchNo->clear();
    txtLongNarration->clear();
    txtTotalDrAmount->clear();
}

// Returns the window to an empty new entry after a save, a deletion or a cancel. The date is left
// as it was, so the next voucher starts on the same day.
void frmCombinedPayment::resetToNewEntry()
{
    m_shown = {};
    m_lines.clear();
    LVDr->clear();
    clearVoucherBoxes();
    m_enterPressed = false;
    m_changed = false;
    m_steps.setMode(EntryMode::Adding);
    setBrowseEnabled(true);
    // The FocusIn this causes lets eventFilter test for "Not Required" numbering again.
    dtpDate->setFocus();
}

void frmCombinedPayment::showVoucher(const Voucher &v)
{
    // m_shown keeps the id and kind that Save, DeleteVoucher and Browse need, while m_lines is a
    // copy the user can edit.
    m_shown = v;
    m_lines = v.lines;
    m_student = {};
    clearVoucherBoxes();
    txtVchNo->setText(QString::number(v.vchNo));
    txtLongNarration->setText(v.longNarration);
    // A voucher without a valid date leaves the picker on its earlier date.
    if (v.date.isValid())
        dtpDate->setDate(v.date);
    showLines();
    m_enterPressed = false;
    m_changed = false;
    m_steps.setMode(EntryMode::Editing);
}

void frmCombinedPayment::Browse(Step step)
{
    if (hasEntryInProgress() && !askCancel())
        return;
    std::optional<qint64> id;
    // Separates a failed search from one that found nothing, so "No More Records" appears only for
    // the latter.
    const bool ran = trapped(ErrorForm::VendorTrailing, [&] {
        // A new entry has no place among the stored vouchers yet, so 0 is passed for it.
        const qint64 shownId = m_steps.editing() ? m_shown.id : 0;
        id = CombinedVoucher::browse(App::CompanyDatabase(), step, m_kind, shownId, m_shown.tranType);
    });
    if (!ran)
        return;
    if (!id) {
        Msg::box(QStringLiteral("No More Records"), QStringLiteral("That's All"), Msg::Icon::Information);
        return;
    }
    showStored(*id);
}

// Checks the rights, then loads, then shows, so a refused view or a missing voucher leaves the
// entry on screen standing.
void frmCombinedPayment::showStored(qint64 voucherId)
{
    trapped(ErrorForm::VendorTrailing, [&] {
        Database &db = App::CompanyDatabase();
        // Rights of the signed-in position on a shown voucher.
        const QVariant view = GetUserRight(App::CurrentUserPosition, RightsEntry::AccountVouchers, RightsAction::View);
        if (rightRefused(view))
            return;
        // There are three outcomes: refused hides Save, granted brings it back, and an answer that
        // is neither leaves the button as it is.
        const QVariant modify = GetUserRight(App::CurrentUserPosition, RightsEntry::AccountVouchers, RightsAction::Modify);
        if (rightRefused(modify))
            cmdSave->hide();
        else if (rightGranted(modify))
            cmdSave->show();
        if (rightRefused(GetUserRight(App::CurrentUserPosition, RightsEntry::AccountVouchers, RightsAction::Delete)))
            cmdDelete->hide();
        const std::optional<Voucher> v = load(db, voucherId);
        // Thrown so that a missing voucher ends in trapped, the same way as a failure of the
        // database.
        if (!v)
            throw DbError(3021, QStringLiteral("No current record."));
        // Numbering is looked up for the stored kind, not for m_kind, as the two may differ; a
        // kind that kindOfStored does not know skips the test.
        const auto storedKindOfShown = kindOfStored(v->tranType);
        if (storedKindOfShown && numberingSetting(db, *storedKindOfShown) == QLatin1String("Not Required"))
            notRequiredLook();
        showVoucher(*v);
        cmdClose->setText(QStringLiteral("&Cancel"));
    });
}

// Checks date, lines and number in that order and stops at the first that fails, with the entry
// untouched. A shown voucher is written back under its own id and kind; a new one gets the kind of
// the window.
void frmCombinedPayment::Save()
{
    trapped(ErrorForm::VendorTrailing, [&] {
        Database &db = App::CompanyDatabase();
        if (const std::optional<Refusal> refusal = financialYearRefusal(db, dtpDate->date())) {
            Msg::box(refusal->message, Msg::kProgramTitle, Msg::Icon::Critical);
            dtpDate->setFocus();
            return;
        }
        if (m_lines.isEmpty()) {
            // Nothing is written; what was typed stays.
            Msg::box(QStringLiteral("No Entry to Save"), QStringLiteral("Entry Not Saved"), Msg::Icon::Information);
            return;
        }
        if (const std::optional<Refusal> bad = vchNoRefusal(txtVchNo->text())) {
            Msg::box(bad->message, Msg::titleOf(*bad, windowTitle()));
            txtVchNo->setFocus();
            return;
        }
        const bool wasShown = m_steps.editing();
        Voucher v;
        if (wasShown) {
            v.id = m_shown.id;
            v.tranType = m_shown.tranType;   // a stored older kind stays
        } else {
            v.tranType = storedKind(m_kind);
        }
        // An empty box is stored as 0.
        v.vchNo = typedVchNo(txtVchNo->text()).value_or(0);
        v.date = dtpDate->date();
        v.longNarration = txtLongNarration->text();
        v.lines = m_lines;
        // Automatic numbering applies to new vouchers only; a shown one is saved with the number
        // in the box.
        const bool autoNumber = !wasShown && numberingSetting(db, m_kind) == QLatin1String("Automatic");
        Saved saved;
        {
            // This scope ends before the message box below, so the wait pointer does not hang over
            // it.
            WaitPointer wait;
            saved = save(db, v, autoNumber);
        }
        // The number the voucher was stored with (taken at save when none was proposed) is shown.
        if (autoNumber)
            txtVchNo->setText(QString::number(saved.vchNo));
        Msg::box(v.tranType + QStringLiteral(" Transaction Saved"), QString(), Msg::Icon::Information);
        if (wasShown) {
            // A shown voucher saved again ends the window.
            resetToNewEntry();
            // Has to follow the reset: with the flags still set, closeEvent would ask about an
            // entry that is already stored.
            close();
            return;
        }
        resetToNewEntry();
    });
}

void frmCombinedPayment::DeleteVoucher()
{
    if (!m_steps.editing())
        return;
    const QString question = QStringLiteral("Date: ") + dtpDate->date().toString(QStringLiteral("dd-MM-yyyy")) +
                             QStringLiteral("\rType: ") + m_shown.tranType +
                             QStringLiteral("\rAre you sure you want to Delete this Voucher?");
    if (!Msg::askYesNo(question, windowTitle()))
        return;
    trapped(ErrorForm::VendorTrailing, [&] {
        remove(App::CompanyDatabase(), m_shown.id);
        // Comes after the removal because it empties m_shown, which supplies the id.
        resetToNewEntry();
        cmdClose->setText(QStringLiteral("&Close"));
        Msg::box(QStringLiteral("Voucher Deleted."), windowTitle(), Msg::Icon::Information);
        dtpDate->setFocus();
    });
}

bool frmCombinedPayment::askCancel()
{
    return EntrySteps::askCancelTransaction();
}

// With an entry in progress this only clears it and the window stays; a second press then closes.
// close() is reached only with nothing in progress, so closeEvent does not repeat the question.
void frmCombinedPayment::CloseOrCancel()
{
    if (!hasEntryInProgress()) {
        close();
        return;
    }
    if (!askCancel())
        return;
    resetToNewEntry();
}

void frmCombinedPayment::closeEvent(QCloseEvent *e)
{
    // The title bar's close asks as Close does while an entry is in progress.
    if (hasEntryInProgress() && !askCancel()) {
        e->ignore();
        return;
    }
    // Closing a widget may merely hide it. Left set, the flags would still mark an entry the user
    // has already given up.
    m_enterPressed = false;
    m_changed = false;
    e->accept();
}

void frmCombinedPayment::LastNarration()
{
    trapped(ErrorForm::VendorTrailing, [&] {
        if (const std::optional<QString> n = lastNarration(App::CompanyDatabase(), m_kind)) {
            txtLongNarration->setText(*n);
            // setText does not raise textEdited, so the change is marked by hand.
            m_changed = true;
        }
    });
}

// Tells the focus check whether the number box may be left; true means yes. An empty box passes,
// and so does a failed database call, since the answer starts as true and only a refused or
// duplicate number turns it.
bool frmCombinedPayment::vchNoTakenOnLeaving()
{
    bool taken = true;
    trapped(ErrorForm::VendorTrailing, [&] {
        if (txtVchNo->text().isEmpty())
            return;
        if (const std::optional<Refusal> bad = vchNoRefusal(txtVchNo->text())) {
            Msg::box(bad->message, Msg::titleOf(*bad, windowTitle()));
            taken = false;
            return;
        }
        // The duplicate test is for new vouchers only, as a shown one would meet its own number.
        if (!m_steps.adding())
            return;
        Database &db = App::CompanyDatabase();
        if (numberingSetting(db, m_kind) == QLatin1String("Manual") && numberTaken(db, m_kind, *typedVchNo(txtVchNo->text()))) {
            Msg::box(QStringLiteral("Vch No Already exists"));
            taken = false;
        }
    });
    return taken;
}

// Sees the events of the window's child widgets. Focus events only trigger side work and go on to
// the control; a key that is acted on returns true, so the control does not handle it as well.
bool frmCombinedPayment::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn) {
        if (o == txtVchNo) {
            trapped(ErrorForm::VendorTrailing, [&] {
                // Fetches a proposal each time the box gains the focus during a new entry,
                // replacing what stood in it. The number that counts is the one save() returns.
                if (m_steps.adding() && numberingSetting(App::CompanyDatabase(), m_kind) == QLatin1String("Automatic"))
                    txtVchNo->setText(QString::number(proposeNumber(App::CompanyDatabase(), m_kind)));
            });
            Form::selectAllOnFocus(txtVchNo, e);
        } else if (o == txtAmount) {
            Form::selectAllOnFocus(txtAmount, e);
        } else if (o == dtpDate) {
            trapped(ErrorForm::VendorTrailing, [&] {
                if (numberingSetting(App::CompanyDatabase(), m_kind) == QLatin1String("Not Required"))
                    notRequiredLook();
            });
        }
        if (o == txtVchNo && txtVchNo->property("notRequired").toBool())
            return false;
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    auto *ke = static_cast<QKeyEvent *>(e);
    const int key = ke->key();
    if (key == Qt::Key_Escape) {
        CloseOrCancel();
        return true;
    }
    // From the narration F2 takes two presses: the first moves to Save, the second, with Save
    // focused, saves.
    if (key == Qt::Key_F2 && o == txtLongNarration) {
        cmdSave->setFocus();
        return true;
    }
    if (key == Qt::Key_F2 && o == cmdSave) {
        Save();
        return true;
    }
    if (key == Qt::Key_F4 && o == txtLongNarration) {
        LastNarration();
        return true;
    }
    if (key == Qt::Key_Delete && o == LVDr) {
        DeleteLine();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Set before the click below, because a click on Save can end in resetToNewEntry, which
        // clears this flag and turns browsing on again. Set afterwards, it would mark the fresh
        // entry as in progress.
        m_enterPressed = true;
        setBrowseEnabled(false);
        auto *w = qobject_cast<QWidget *>(o);
        if (o == txtRegnNo)
            LookUpStudent();
        if (qobject_cast<QPushButton *>(o)) {
            // Returns straight after the click, so the focus stays wherever the button's action
            // put it.
            static_cast<QPushButton *>(o)->click();
            return true;
        }
        // The list is left out, so Enter there goes on to the tree widget itself.
        if (w && w != LVDr) {
            focusNextChild();
            return true;
        }
    }
    return false;
}
