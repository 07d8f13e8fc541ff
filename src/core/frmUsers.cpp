/*
 * Adds, finds, changes and deletes the users of the current company on one small form whose
 * buttons change meaning with the mode kept in m_entry. New runs startNew(), and the same button,
 * then captioned Save, runs save(), which uses the id kept in m_nextId. Search loads a user and
 * switches to Editing, where that button runs update(). m_foundUserId and m_searchedName carry the
 * loaded user from search() to update() and deleteUser(), and toIdle() drops them when an entry
 * ends.
 */
#include "frmUsers.h"
#include "AppState.h"
#include "FormKit.h"
#include "Database.h"
#include "InputHelpers.h"
#include "KeyTrace.h"
#include "Messages.h"
#include "Rights.h"
#include "Users.h"

#include <QComboBox>
#include <QFrame>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace {
// A listed error number or SQLite's own message text is enough to count as a duplicate. The
// pointer form of dynamic_cast gives null for other exceptions, which therefore count as no
// duplicate.
bool isDuplicateKey(const std::exception &e)
{
    if (auto *d = dynamic_cast<const DbError *>(&e))
        return d->number() == 19 || d->number() == 2067 || d->number() == 3022 ||
               d->text().contains(QLatin1String("UNIQUE constraint failed"), Qt::CaseInsensitive);
    return false;
}
} // namespace

// Returns a reference to one shared function, so assigning to it replaces the prompt for every
// frmUsers window. Cancel gives an empty string, the same as OK on an empty box.
std::function<QString(QWidget *, const QString &, const QString &)> &frmUsers::inputBox()
{
    static std::function<QString(QWidget *, const QString &, const QString &)> box =
        [](QWidget *owner, const QString &prompt, const QString &title) {
            bool ok = false;
            const QString s = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, QString(), &ok);
            return ok ? s : QString();
        };
    return box;
}

frmUsers::frmUsers(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmUsers"));
    setWindowTitle(QStringLiteral("User's Information"));
    setFixedSize(tw(7260), tw(4035));
    Form::applyWindowFont(this);

    auto *header = Form::label(this, QStringLiteral("Label4"), QStringLiteral("User's Information"), 840, 120, 6000, 480);
    header->setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
    header->setStyleSheet(QStringLiteral("color: #800000;"));
    auto *img = new QLabel(this);
    img->setObjectName(QStringLiteral("Image3"));
    img->setGeometry(twRect(120, 60, 600, 600));
    img->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(32, 32));

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setGeometry(twRect(120, 720, 4920, 1920));
    auto lbl = [&](const char *name, const QString &text, QRect r) {
        auto *l = new QLabel(text, Frame1);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(r);
    };
    lbl("Label1", QStringLiteral("User Name:"), twRect(120, 240, 1320, 300));
    lbl("Label5", QStringLiteral("Position:"), twRect(120, 780, 1320, 300));
    lbl("Label7", QStringLiteral("Password:"), twRect(120, 1320, 1320, 300));
    txtUserName = Form::box(Frame1, QStringLiteral("txtUserName"), 1560, 180, 3120, 375);
    txtUserName->setMaxLength(15);
    cboPosition = new QComboBox(Frame1);
    cboPosition->setObjectName(QStringLiteral("cboPosition"));
    cboPosition->setGeometry(twRect(1560, 720, 3120, 375));
    txtPassword = Form::box(Frame1, QStringLiteral("txtPassword"), 1560, 1260, 3120, 375);
    txtPassword->setEchoMode(QLineEdit::Password);
    KeyTrace::markSecret(txtPassword);
    // A star for every character typed.
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    txtPassword->setMaxLength(15);
    // Disabling the frame disables the three inputs inside it. This matches the Idle state, and
    // showMode() opens the frame again for Adding and Editing.
    Frame1->setEnabled(false);

    // The hidden box just mirrors the id. save() works from m_nextId, and update() and
    // deleteUser() from m_foundUserId, so changing this text changes no record.
    txtUserID = new QLineEdit(this);
    txtUserID->setObjectName(QStringLiteral("txtUserID"));
    txtUserID->setReadOnly(true);
    txtUserID->setGeometry(twRect(5280, 3600, 900, 300));
    txtUserID->hide();

    cmdAdd = Form::button(this, QStringLiteral("cmdAdd"), QStringLiteral("&New"), 5280, 720, 1800, 600);
    cmdUpdate = Form::button(this, QStringLiteral("cmdUpdate"), QStringLiteral("&Search"), 5280, 1380, 1800, 600);
    cmdDelete = Form::button(this, QStringLiteral("cmdDelete"), QStringLiteral("&Delete"), 5280, 2040, 1800, 600);
    cmdClose = Form::button(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"), 5280, 2700, 1800, 600);
    // The steps go by position: show the mode, begin an entry, save it. The last two are empty
    // because update and delete run straight from their buttons.
    m_entry.setSteps({[this](EntryMode m) { showMode(m); }, [this] { return startNew(); }, [this] { return save(); }, {}, {}});
    connect(cmdAdd, &CommandButton::clicked, this, [this] { newOrSave(); });
    connect(cmdUpdate, &CommandButton::clicked, this, [this] { searchOrUpdate(); });
    connect(cmdDelete, &CommandButton::clicked, this, [this] { deleteUser(); });
    connect(cmdClose, &CommandButton::clicked, this, [this] { close(); });

    installEnterAsTab(this);
    // The filter sees keys before the inputs do, which lets Escape reach the form's own handling
    // whichever input has the focus. The casts give the list one common pointer type.
    for (QWidget *w : {static_cast<QWidget *>(txtUserName), static_cast<QWidget *>(cboPosition), static_cast<QWidget *>(txtPassword)})
        w->installEventFilter(this);

    // Loading.
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        // Refused commands are hidden, not disabled: showMode() switches the enabled flags with
        // each mode but leaves visibility alone, so a hidden button stays away.
        if (currentUserRefused(RightsEntry::User, RightsAction::Add))
            cmdAdd->setVisible(false);
        if (currentUserRefused(RightsEntry::User, RightsAction::Modify))
            cmdUpdate->setVisible(false);
        if (currentUserRefused(RightsEntry::User, RightsAction::Delete))
            cmdDelete->setVisible(false);
    });
    move(tw(200), tw(200));
}

// Rebuilds the list from the database on each call, so it must run before a position is selected.
// The super user position is offered just to a user who holds it. With no positions the index
// stays at -1 and the current text is empty.
void frmUsers::fillPositions()
{
    cboPosition->clear();
    cboPosition->addItems(Users::positionNames(App::CompanyDatabase()));
    if (App::CurrentUserPosition == QLatin1String(Rights::kSuperUser))
        cboPosition->addItem(QString::fromLatin1(Rights::kSuperUser));
    if (cboPosition->count() > 0)
        cboPosition->setCurrentIndex(0);
}

void frmUsers::clearBoxes()
{
    txtUserName->clear();
    txtPassword->clear();
    txtUserID->clear();
}

// Idle offers New, Search and Delete with the inputs locked; Adding offers Save; Editing offers
// Update and Delete. Delete stays enabled in Idle, where deleteUser() itself refuses because no
// user is loaded.
void frmUsers::showMode(EntryMode mode)
{
    cmdAdd->setCaption(mode == EntryMode::Adding ? QStringLiteral("&Save") : QStringLiteral("&New"));
    cmdAdd->setEnabled(mode != EntryMode::Editing);
    cmdUpdate->setCaption(mode == EntryMode::Editing ? QStringLiteral("&Update") : QStringLiteral("&Search"));
    cmdUpdate->setEnabled(mode != EntryMode::Adding);
    cmdDelete->setEnabled(mode != EntryMode::Adding);
    Frame1->setEnabled(mode != EntryMode::Idle);
}

// Besides emptying the boxes this forgets the loaded user. Without that, update() and deleteUser()
// could still act on a user who is no longer on the screen.
void frmUsers::toIdle()
{
    clearBoxes();
    m_entry.setMode(EntryMode::Idle);
    m_foundUserId.reset();
    m_searchedName.clear();
}

// The duplicate message takes the name from the box, so call this before the boxes are cleared.
void frmUsers::reportNewSaveError(const std::exception &e)
{
    if (isDuplicateKey(e)) {
        Msg::box(QStringLiteral("User Name: ") + txtUserName->text() + QStringLiteral(" already exists."), caption(),
                 Msg::Icon::Information);
        return;
    }
    const auto *d = dynamic_cast<const DbError *>(&e);
    Msg::box(d ? d->text() : QString::fromUtf8(e.what()), caption(), Msg::Icon::Information);
}

void frmUsers::newOrSave() { m_entry.addOrSave(); }

// Runs with the window shown as adding; false when the company database is not there.
bool frmUsers::startNew()
{
    try {
        if (!EnsureCompanyDatabase())
            return false;
        clearBoxes();
        txtUserName->setFocus();
        // A user found earlier must not stay the target of a later delete once a new entry begins.
        m_foundUserId.reset();
        fillPositions();
        m_nextId = Users::nextId(App::CompanyDatabase());
        txtUserID->setText(QString::number(m_nextId));
    } catch (const DbError &e) {
        reportNewSaveError(e);
    } catch (...) {
        tellThrown(ErrorForm::Vendor);
    }
    return true;
}

// Returns true just after the user has been stored; a refused entry, a missing database and a
// reported error give false, and the boxes keep what was typed.
bool frmUsers::save()
{
    try {
        if (txtUserName->text().isEmpty() || txtPassword->text().isEmpty()) {
            Msg::box(QStringLiteral("Fill up all the required fields."), caption(), Msg::Icon::Information);
            return false;
        }
        if (!EnsureCompanyDatabase())
            return false;
        Database &db = App::CompanyDatabase();
        const QString name = txtUserName->text();
        // Checked ahead of the insert so that the user can correct the name at once. A duplicate
        // that appears between this check and the insert arrives as a DbError and is told by
        // reportNewSaveError().
        if (Users::nameTaken(db, name)) {
            Msg::box(QStringLiteral("Username : ") + name + QStringLiteral(" already exists"));
            // Back in the name refused, ready to be typed over.
            txtUserName->setFocus();
            txtUserName->selectAll();
            return false;
        }
        // The id shown since New, unless another user took it meanwhile.
        Users::add(db, m_nextId, name, cboPosition->currentText(), txtPassword->text());
        Msg::box(QStringLiteral("New user has been added."), caption(), Msg::Icon::Information);
        // The form is emptied and set to Idle before it closes, so neither the password nor the
        // Adding mode stays behind in it.
        toIdle();
        close();
        return true;
    } catch (const DbError &e) {
        reportNewSaveError(e);
    } catch (...) {
        tellThrown(ErrorForm::Vendor, QStringLiteral("The user could not be saved"));
    }
    return false;
}

// The mode decides which job the shared button does. In this class update() means the user update
// and hides QWidget::update(), so a repaint request needs the qualified name.
void frmUsers::searchOrUpdate()
{
    if (m_entry.editing())
        update();
    else
        search();
}

void frmUsers::search()
{
    trapped(ErrorForm::Vendor, [&] {
        if (!EnsureCompanyDatabase())
            return;
        const QString answer = inputBox()(this, QStringLiteral("Enter User Name: "), caption());
        const std::optional<Users::User> r = Users::findByName(App::CompanyDatabase(), answer);
        if (!r) {
            Msg::box(QStringLiteral("User Name: ") + answer + QStringLiteral(" not found!"), caption(), Msg::Icon::Information);
            return;
        }
        const bool super = App::CurrentUserPosition == QLatin1String(Rights::kSuperUser);
        // A user may load users of the same position; the super user may load anyone. A "Clerk"
        // can open another "Clerk" but is refused a "Manager". A user with no stored position
        // matches nobody, not even a current user whose position is empty.
        const bool samePosition = r->positionStored && r->position == App::CurrentUserPosition;
        if (!samePosition && !super) {
            Msg::box(QStringLiteral("No Rights"), QString(), Msg::Icon::Critical);
            return;
        }
        trapped(ErrorForm::Vendor, [&] {
            // Must come before the search for the index below, as it replaces the items and
            // selects the first.
            fillPositions();
            txtUserID->setText(QString::number(r->id));
            txtUserName->setText(r->name);
            txtPassword->setText(r->password);
            int idx = -1;
            for (int i = 0; i < cboPosition->count(); ++i)
                if (r->positionStored && cboPosition->itemText(i) == r->position)
                    idx = i;
            // A position that is not in the list falls back to the first item, or to -1 when the
            // list is empty. With "Clerk" and "Manager" listed and "Teacher" stored, the box shows
            // "Clerk", and an update stores what the box shows.
            cboPosition->setCurrentIndex(idx >= 0 ? idx : (cboPosition->count() > 0 ? 0 : -1));
        });
        m_entry.setMode(EntryMode::Editing);
        // Keeps the stored name, not the typed answer, because update() compares against it to see
        // whether the name was changed.
        m_searchedName = r->name;
        m_foundUserId = r->id;
    });
}

void frmUsers::update()
{
    trapped(ErrorForm::Vendor, [&] {
        if (txtUserName->text().isEmpty() || txtPassword->text().isEmpty()) {
            Msg::box(QStringLiteral("Fill up all the required fields."), caption(), Msg::Icon::Information);
            return;
        }
        // The record to change is identified by the id from search(), so the name itself can be
        // edited.
        if (!m_foundUserId || !EnsureCompanyDatabase())
            return;
        Database &db = App::CompanyDatabase();
        const QString name = txtUserName->text();
        // An unchanged name skips the check, since the user's own row would make it look taken.
        // The comparison is case-sensitive: going from "ravi" to "Ravi" counts as a change and is
        // checked.
        if (name != m_searchedName && Users::nameTaken(db, name)) {
            Msg::box(QStringLiteral("User Name: ") + name + QStringLiteral(" already exists!"), caption(), Msg::Icon::Information);
            txtUserName->setFocus();
            txtUserName->selectAll();
            return;
        }
        if (!Users::update(db, *m_foundUserId, name, cboPosition->currentText(), txtPassword->text())) {
            // Deleted meanwhile (another copy of the program): nothing was updated.
            Msg::box(QStringLiteral("This user no longer exists; nothing was updated."), caption(), Msg::Icon::Information);
            toIdle();
            return;
        }
        Msg::box(QStringLiteral("User updated"), caption(), Msg::Icon::Information);
        // Unlike save(), a finished update leaves the window open, ready for the next search.
        toIdle();
    });
}

// Works on the user loaded by search(), and passes through two checks of the user count: one
// before the question and one inside Users::remove().
void frmUsers::deleteUser()
{
    trapped(ErrorForm::Vendor, [&] {
        if (txtUserName->text().isEmpty() || !m_foundUserId) {
            Msg::box(QStringLiteral("No user to delete."), caption(), Msg::Icon::Information);
            return;
        }
        if (!EnsureCompanyDatabase())
            return;
        Database &db = App::CompanyDatabase();
        // Refuses early, so that nobody is asked to confirm a delete that cannot happen.
        if (Users::count(db) <= 1) {
            Msg::box(QStringLiteral("One User must be available to operate the software"));
            return;
        }
        // The row is read again so that the question names the user as stored now, not as edited
        // in the box.
        const std::optional<Users::User> r = Users::find(db, *m_foundUserId);
        if (!r)
            throw DbError(3021, QStringLiteral("No current record."));
        const QString stars(r->password.size(), QLatin1Char('*'));
        // Anything other than Yes, including closing the question, leaves the user and the form as
        // they were.
        if (Msg::box(QStringLiteral("User Name: ") + r->name + QStringLiteral("\rPassword: ") + stars +
                         QStringLiteral("\rAre you sure you want to Delete this user?"),
                     caption(), Msg::Icon::Question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return;
        // The count is taken again under the write lock, with the delete: another copy of the
        // program may have deleted users while the question was open.
        const Users::Removal removal = Users::remove(db, *m_foundUserId);
        // Returns before the boxes are cleared: the user still exists and stays loaded for
        // editing.
        if (removal == Users::Removal::LastUser) {
            Msg::box(QStringLiteral("One User must be available to operate the software"));
            return;
        }
        // Cleared ahead of the messages, so the removed user's details are not on the form while a
        // message box is open.
        clearBoxes();
        if (removal == Users::Removal::Gone) {
            Msg::box(QStringLiteral("This user no longer exists; nothing was deleted."), caption(), Msg::Icon::Information);
            toIdle();
            return;
        }
        Msg::box(QStringLiteral("User Deleted."), caption(), Msg::Icon::Information);
        toIdle();
    });
}

// Escape is handed to the form directly and then swallowed. If it were passed on, an input that
// ignores it would let it climb to the form, and the cancel question could come twice.
bool frmUsers::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmUsers::keyPressEvent(QKeyEvent *e)
{
    if (e->key() != Qt::Key_Escape) {
        QWidget::keyPressEvent(e);
        return;
    }
    // Escape cancels a new entry and does nothing in Idle or Editing. Answering No keeps the mode
    // and the typed text.
    if (!m_entry.adding())
        return;
    trapped(ErrorForm::Vendor, [&] {
        if (!Msg::askYesNo(QStringLiteral("Cancel operation?"), caption()))
            return;
        toIdle();
    });
}
