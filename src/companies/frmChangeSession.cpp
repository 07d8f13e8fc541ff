/*
 * Collects what is needed to carry a school into a new session and passes it to
 * Companies::createNewSession in one NewSession record. The school comes in through
 * receiveCompanyPick, which answers the pick asked for by the select button; load() registers the
 * window as the target of that pick. The class pairs live only in the rows of lv1: the add, delete
 * and double-click handlers change them there, and pairs() reads them back when the session is
 * made. The window closes itself after a success and stays open with its entries after a failure.
 */
#include "frmChangeSession.h"
#include "BusyControls.h"
#include "AppState.h"
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "mgButton.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

frmChangeSession::frmChangeSession(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmChangeSession"));
    Form::applyWindowFont(this);
    setWindowTitle(QStringLiteral("Change Session"));
    setFixedSize(tw(11400), tw(7800));

    Form::heading(this, QStringLiteral("lblHeader"), QStringLiteral("CHANGE SESSION"), 120, 120, 6000, 500, Form::Heading::Maroon);
    cmdClose = Form::closeButton(this, 10440, 0, 840, 855, Form::ClosePicture::Fitted);

    QGroupBox *fra = Form::frame(this, QStringLiteral("fraCurrent"), QStringLiteral("Current Session Info"), 120, 840, 11160, 1935);
    cmdSelectCompany = Form::button(fra, QStringLiteral("cmdSelectCompany"), QStringLiteral("&Select School"), 120, 300, 1800, 450);
    Form::label(fra, QStringLiteral("lblCompanyName"), QStringLiteral("School Name"), 2040, 360, 1560, 285);
    txtCompanyName = Form::box(fra, QStringLiteral("txtCompanyName"), 3600, 300, 7440, 390, true);
    Form::label(fra, QStringLiteral("lblCompany"), QStringLiteral("Database Path"), 2040, 840, 1560, 285);
    txtCompany = Form::box(fra, QStringLiteral("txtCompany"), 3600, 780, 7440, 390, true);
    Form::label(fra, QStringLiteral("lblSession"), QStringLiteral("Session"), 2040, 1320, 1560, 285);
    txtSession = Form::box(fra, QStringLiteral("txtSession"), 3600, 1260, 3000, 390, true);
    txtFinancialYear = Form::box(fra, QStringLiteral("txtFinancialYear"), 6720, 1260, 4320, 390, true);

    Form::label(this, QStringLiteral("lblSessionName"), QStringLiteral("Enter New Session Name"), 120, 2940, 2640, 285);
    txtSessionName = Form::box(this, QStringLiteral("txtSessionName"), 2760, 2880, 3360, 390, false, 50);
    Form::label(this, QStringLiteral("lblStartDate"), QStringLiteral("From"), 6360, 2940, 600, 285);
    dtpStartDate = Form::datePicker(this, QStringLiteral("dtpStartDate"), 6960, 2880, 1920, 390, Companies::kChooseDateTip);
    Form::label(this, QStringLiteral("lblEndDate"), QStringLiteral("To"), 9000, 2940, 400, 285);
    dtpEndDate = Form::datePicker(this, QStringLiteral("dtpEndDate"), 9360, 2880, 1920, 390, Companies::kChooseDateTip);

    Form::label(this, QStringLiteral("lblClassName"), QStringLiteral("Select Class in current session"), 120, 3480, 4200, 285);
    cboClassName = new QComboBox(this);
    cboClassName->setObjectName(QStringLiteral("cboClassName"));
    cboClassName->setGeometry(twRect(120, 3780, 4200, 390));
    Form::label(this, QStringLiteral("lblClassName1"), QStringLiteral("Shift students to this Next Class (for next session)"), 4440,
               3480, 5040, 285);
    cboClassName1 = new QComboBox(this);
    cboClassName1->setObjectName(QStringLiteral("cboClassName1"));
    cboClassName1->setGeometry(twRect(4440, 3780, 4200, 390));
    cmdAddItem = Form::button(this, QStringLiteral("cmdAddItem"), QStringLiteral("&Add Item"), 8760, 3720, 2520, 495);

    lv1 = new QTreeWidget(this);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setGeometry(twRect(120, 4320, 11160, 2160));
    lv1->setRootIsDecorated(false);
    lv1->setHeaderLabels({QStringLiteral("ClassID"), QStringLiteral("Class"), QStringLiteral("ClassID1"), QStringLiteral("Higher Class")});
    // Columns 0 and 2 carry the class IDs behind the names in columns 1 and 3. cmdAddItem_Click,
    // lv1_DblClick and pairs() all address the columns by number, so the order of the four must
    // stay the same in all of them.
    lv1->setColumnHidden(0, true);
    lv1->setColumnHidden(2, true);
    Form::keepRowCursor(lv1);
    lv1->header()->resizeSection(1, tw(5400));
    // The Delete key on the list reaches lv1_Delete through eventFilter, not through a signal.
    lv1->installEventFilter(this);
    StripeListView(lv1);

    cmdCreateCompany = Form::button(this, QStringLiteral("cmdCreateCompany"),
                                   QStringLiteral("OK, Proceed further to Create my new session"), 120, 6600, 11160, 975);
    // Not shown: the new number and the new folder.
    txtCompanyID = Form::box(this, QStringLiteral("txtCompanyID"), 12000, 0, 1000, 390, true);
    txtPath = Form::box(this, QStringLiteral("txtPath"), 12000, 480, 1000, 390, true);
    txtCompanyID->hide();
    txtPath->hide();

    connect(cmdSelectCompany, &mgButton::clicked, this, [this] { CompanyPicker::ask(PickCompanyForNewSession, this); });
    connect(cmdClose, &mgButton::clicked, this, [this] { close(); });
    connect(cmdAddItem, &mgButton::clicked, this, [this] { cmdAddItem_Click(); });
    connect(cmdCreateCompany, &mgButton::clicked, this, [this] { cmdCreateCompany_Click(); });
    // A new start date carries the end date along. endDateFollowing also gets the present end
    // date, so it must be called before that date is overwritten.
    connect(dtpStartDate, &QDateEdit::dateChanged, this, [this] {
        dtpEndDate->setDate(Companies::endDateFollowing(dtpStartDate->date(), dtpEndDate->date()));
    });
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });
    // Both boxes are watched for FocusIn, so that eventFilter can choose the first class when none
    // is chosen yet.
    cboClassName->installEventFilter(this);
    cboClassName1->installEventFilter(this);
    installEnterAsTab(this);
}

// The target is registered and the window placed before the database is opened, so both are done
// even if opening fails. The focus is set outside the trapped block and therefore happens in
// either case.
void frmChangeSession::load()
{
    trapped(ErrorForm::Vendor, [&] {
        CompanyPicker::setTarget(PickCompanyForNewSession, this);
        ColourInputControls(this);
        move(0, tw(12));
        OpenCompaniesDatabase();
    });
    cmdSelectCompany->setFocus();
}

// Both class boxes get the same list, with the name as text and the ID as item data. A pair (7,
// "Class V") appears as "Class V" and carries 7.
void frmChangeSession::receiveCompanyPick(const CompanyPick &pick)
{
    txtCompanyName->setText(pick.name);
    txtCompany->setText(pick.folder);
    txtSession->setText(pick.sessionName);
    txtFinancialYear->setText(pick.financialYear);
    {
        // The proposal is a year on from both dates; only a change by the user moves the end date.
        const QSignalBlocker block(dtpStartDate);
        dtpStartDate->setDate(pick.proposedStart);
    }
    dtpEndDate->setDate(pick.proposedEnd);
    for (QComboBox *c : {cboClassName, cboClassName1}) {
        c->clear();
        for (const auto &cls : pick.classes)
            c->addItem(cls.second, cls.first);
        // QComboBox selects its first entry by itself when an empty box is filled. Going back to
        // -1 leaves the choice open until the box gets the focus.
        c->setCurrentIndex(-1);
    }
    // Next: the new session's name.
    txtSessionName->setFocus();
}

// A class may be listed only once on the left side, compared by ID and not by name. The right side
// is not checked: with 5 to 6 listed, 5 to 7 is refused but 4 to 6 is added, so two classes can
// move into the same one.
void frmChangeSession::cmdAddItem_Click()
{
    const qint64 from = GetComboID(cboClassName);
    const QString key = QString::number(from);
    for (int i = 0; i < lv1->topLevelItemCount(); ++i) {
        if (lv1->topLevelItem(i)->text(0) == key) {
            Msg::box(cboClassName->currentText() + QStringLiteral(" Class has been already entered\rPlease select another class"));
            return;
        }
    }
    // Giving lv1 as the parent appends the row and makes the tree its owner.
    auto *item = new QTreeWidgetItem(lv1, {key, cboClassName->currentText(), QString::number(GetComboID(cboClassName1)),
                                           cboClassName1->currentText()});
    Q_UNUSED(item);
    cboClassName->setFocus();
}

// Deleting a QTreeWidgetItem also takes it out of its tree. With no current row nothing happens.
void frmChangeSession::lv1_Delete()
{
    trapped(ErrorForm::Short, [&] {
        if (QTreeWidgetItem *it = lv1->currentItem())
            delete it;
    });
}

// Takes a row back for editing: its two classes go into the boxes and the row disappears. Because
// it is gone, adding the same class again does not run into the duplicate check.
void frmChangeSession::lv1_DblClick()
{
    trapped(ErrorForm::Short, [&] {
        QTreeWidgetItem *it = lv1->currentItem();
        if (!it)
            return;
        // A class that is not found gives a negative index, which max() turns into 0, the first
        // entry.
        cboClassName->setCurrentIndex(std::max(0, FindComboIndex(cboClassName, it->text(0).toLongLong())));
        cboClassName1->setCurrentIndex(std::max(0, FindComboIndex(cboClassName1, it->text(2).toLongLong())));
        delete it;
    });
}

// Rows come out in list order, and an empty list gives an empty vector. The IDs were written as
// text by cmdAddItem_Click and are turned back into numbers here.
QVector<Companies::ClassPair> frmChangeSession::pairs() const
{
    QVector<Companies::ClassPair> out;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = lv1->topLevelItem(i);
        out.push_back({it->text(0).toLongLong(), it->text(1), it->text(2).toLongLong(), it->text(3)});
    }
    return out;
}

void frmChangeSession::cmdCreateCompany_Click()
{
    if (txtCompany->text().isEmpty()) {
        Msg::box(QStringLiteral("Select the School whose session is over"), Msg::kProgramTitle, Msg::Icon::Information);
        cmdSelectCompany->setFocus();
        return;
    }
    // Trimming serves the test only: a name of blanks is refused, while an accepted name is passed
    // on exactly as typed.
    if (txtSessionName->text().trimmed().isEmpty()) {
        Msg::box(QStringLiteral("Enter New Session Name"), Msg::kProgramTitle, Msg::Icon::Information);
        txtSessionName->setFocus();
        return;
    }
    Companies::NewSession s;
    s.sourceFolder = txtCompany->text();
    s.sessionName = txtSessionName->text();
    s.startDate = dtpStartDate->date();
    s.endDate = dtpEndDate->date();
    s.pairs = pairs();
    Companies::MadeCompany made;
    // Keeps the error beyond the block below, so that its box appears only after the BusyControls
    // object has been destroyed.
    std::exception_ptr failure;
    {
        // Off while it works; a session not made leaves the keyboard where the clerk was, before its box.
        BusyControls busy(this, {this});
        try {
            made = Companies::createNewSession(s);
            // Reached only if createNewSession did not throw; this is how the busy object learns
            // that the session was made.
            busy.stored();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        // Thrown again inside trapped() so that it is reported like the other errors of this
        // window. The return leaves the entries in place for another try.
        trapped(ErrorForm::Vendor, [&] { std::rethrow_exception(failure); });
        return;
    }
    txtCompanyID->setText(QString::number(made.number));
    txtPath->setText(made.folder);
    App::CurrentCompanyFolder = s.sourceFolder;
    Msg::box(QStringLiteral("Financial Year Changed Successfully"));
    close();
}

bool frmChangeSession::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here, so the tree does not handle the Delete key as well.
    if (watched == lv1 && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        lv1_Delete();
        return true;
    }
    if ((watched == cboClassName || watched == cboClassName1) && event->type() == QEvent::FocusIn) {
        auto *c = static_cast<QComboBox *>(watched);
        // An index below 0 means nothing is chosen. An empty box is left alone, and an existing
        // choice is not touched. The event itself still goes on to the normal handling.
        if (c->currentIndex() < 0 && c->count() > 0)
            c->setCurrentIndex(0);
    }
    return QWidget::eventFilter(watched, event);
}
