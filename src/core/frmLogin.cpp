#include "frmLogin.h"
#include "AppState.h"
#include "Artwork.h"
#include "CompanyListView.h"
#include "Compaction.h"
#include "DatabaseCheck.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "KeyTrace.h"
#include "LongTask.h"
#include "Messages.h"
#include "PickLists.h"
#include "Rights.h"
#include "TypedKeys.h"
#include "Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace {
std::function<void(const QString &)> g_stepLook;   // tests: sees each step begin

void stepBegins(const QString &step)
{
    if (g_stepLook)
        g_stepLook(step);
}
} // namespace

void frmLogin::setStepLook(std::function<void(const QString &step)> look) { g_stepLook = std::move(look); }

frmLogin::frmLogin(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login Here"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::CustomizeWindowHint);
    setFixedSize(tw(10380), tw(4155));
    Form::applyWindowFont(this);

    auto *bg = new QLabel(this);
    bg->setObjectName(QStringLiteral("imgBackground"));
    bg->setGeometry(rect());
    bg->setPixmap(Artwork::loginBackground(size()));

    cboUserName = new QComboBox(this);
    cboUserName->setObjectName(QStringLiteral("cboUserName"));
    cboUserName->setGeometry(twRect(825, 1470, 3375, 480));
    cboUserName->setFont(QFont(QStringLiteral("Liberation Sans"), 14, QFont::Bold));

    txtPassword = Form::box(this, QStringLiteral("txtPassword"), 831, 2760, 3375, 480);
    txtPassword->setEchoMode(QLineEdit::Password);
    KeyTrace::markSecret(txtPassword);
    // A star for every character typed.
    txtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    txtPassword->setAlignment(Qt::AlignCenter);
    txtPassword->setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));

    cmdOK = Form::button(this, QStringLiteral("cmdOK"), QStringLiteral("&Login"), 4320, 1920, 1455, 855);
    // The cancel button lies beyond the right edge: Esc presses it.
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(twRect(10560, 3120, 1140, 390));
    cmdCancel->setAutoDefault(false);

    setTabOrder(cboUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);

    connect(cmdOK, &CommandButton::clicked, this, [this] { signIn(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cancel(); });
    installDropDownOnFocus(cboUserName);
    cboUserName->installEventFilter(this);
    txtPassword->installEventFilter(this);
    cmdOK->installEventFilter(this);
    installEventFilter(this);
}

frmLogin *frmLogin::openForCurrentCompany(QWidget *opener)
{
    TypedKeys::WindowOpening opening;
    std::unique_ptr<frmLogin> login;
    trapped(ErrorForm::Vendor, notOpenedWords(App::companyDatabaseFile(App::CurrentCompanyFolder)),
            [&] { login = std::make_unique<frmLogin>(); });
    if (!login || !login->load())
        return nullptr;
    login->setAttribute(Qt::WA_DeleteOnClose);
    opening.opens(login.get(), opener);
    login->show();
    login->activateWindow();
    return login.release();
}

SchoolCheck::SaveWaiter frmLogin::saveWaiter()
{
    return [](const std::function<void(TaskControl &)> &wait) {
        return LongTask::run(nullptr, QStringLiteral("Saving"),
                             QStringLiteral("The check of the school's database made after sign-in is under way: the save "
                                            "waits for it..."),
                             wait);
    };
}

SchoolCheck *frmLogin::newCheck(const QString &file, std::optional<quint32> quickCheckedAt)
{
    stepBegins(QStringLiteral("check"));
    auto *check = new SchoolCheck(file, this, &App::CompanyDatabase(), quickCheckedAt);
    // A save made before the check knows the school's look-ups sound waits for it under the progress box.
    check->setSaveWaiter(saveWaiter());
    return check;
}

bool frmLogin::load()
{
    move(tw(20), tw(20));
    bool opened = false;
    std::optional<quint32> quickCheckedAt;
    // A step that fails once the school is open (its users listed, its check begun) leaves it unopened, told as
    // its opening's failure.
    trapped(ErrorForm::Vendor, notOpenedWords(App::companyDatabaseFile(App::CurrentCompanyFolder)), [&] {
        cboUserName->clear();
        if (!OpenCheckedCompanyDatabase(&quickCheckedAt))
            return;
        stepBegins(QStringLiteral("users"));
        FillCombo(cboUserName, PickLists::users, false, QString());
        // The thorough check begins while the clerk types the password: damage in the indexes, which the
        // quick check passes, is found by the time the main window is up. Saves wait for its verdict.
        delete m_check;
        m_check = newCheck(App::CompanyDatabase().fileName(), quickCheckedAt);
        opened = true;
    });
    if (!opened) {
        // Nothing of a school that was refused stays open.
        delete m_check;
        App::CompanyDatabase().close();
        return false;
    }
    // The window opens with the focus in the user list, whose focus handler selects the first user;
    // the first user is selected even when the desktop does not hand the new window the focus.
    if (cboUserName->currentIndex() < 0 && cboUserName->count() > 0)
        cboUserName->setCurrentIndex(0);
    cboUserName->setFocus();
    return true;
}

namespace {

// Offers the refresh that mends damage found in the indexes of the school `file` open in `main`. The
// question's default is "No", and it takes no key typed for the window behind it. It is answered (`answered`,
// and saves go on) by "No", by a refresh made, or by a refresh refused as damage it cannot mend (which leaves
// nothing more to be saved in the school). A refresh refused otherwise (another program kept the file busy,
// the clerk stopped it) leaves the question open: it comes again. A refresh never starts while a window holds
// an entry not saved: the clerk is told which, saves go on so that the entry can be saved, and the question
// comes again once every entry is saved or cancelled.
void offerRefresh(QPointer<QWidget> main, const QString &file, const QString &text, const std::function<void()> &answered)
{
    for (;;) {
        if (Msg::askUntyped(text, QStringLiteral("Refresh Database"), Msg::Icon::Warning, QMessageBox::Yes | QMessageBox::No,
                            QMessageBox::No)
            != QMessageBox::Yes) {
            answered();
            return;
        }
        if (main && Workspace::toldEntriesInProgress(QStringLiteral("The refresh"))) {
            answered();
            auto *again = new QTimer(main);
            again->setInterval(250);
            QObject::connect(again, &QTimer::timeout, main, [again, main, file, text] {
                if (QApplication::activeModalWidget() || LongTask::running() || !Workspace::windowsWithEntryInProgress().isEmpty())
                    return;
                again->stop();
                again->deleteLater();
                offerRefresh(main, file, text, [] {});
            });
            again->start();
            return;
        }
        const bool refreshed = CompanyListView::refreshCompanyFile(file, ErrorForm::Vendor);
        if (main)
            main->activateWindow();
        if (refreshed || App::CompanyDatabase().saves()->saves() == SaveState::Saves::NothingMore) {
            answered();
            return;
        }
    }
}

// Tells once what the thorough check after sign-in found in the school `file` open in `main`, and offers
// the mend: the refresh where the damage lies only in indexes, else the last good backup. Saves are refused
// until the clerk has answered.
void tellCheckFound(QWidget *main, SchoolCheck *check)
{
    const QString file = check->file();
    const QString found = check->found();
    const QPointer<SchoolCheck> told(check);
    const auto answered = [told] {
        if (told)
            told->answered();
    };
    if (!check->indexesOnly()) {
        StandardErrorMessage(DatabaseCheck::ErrDamaged,
                             DatabaseCheck::damagedText(file, found,
                                                        QStringLiteral("It was found by the check made after sign-in and the "
                                                                       "refresh cannot mend it: close the school and save "
                                                                       "nothing more in it.")),
                             ErrorForm::Vendor);
        answered();
        return;
    }
    QString findings = found;
    findings.remove(QRegularExpression(QStringLiteral("^the database is damaged:\\r")));
    const QString text =
        QStringLiteral("The check of the school's database \"%1\", made after sign-in, found that its indexes (the lists by "
                       "which its records are looked up) disagree with its records:\r%2.\rThe records themselves are whole. "
                       "Until the indexes are mended a look-up may find the wrong record and a new receipt or voucher may "
                       "repeat a number. The refresh rebuilds them from the records, keeps every record and checks the "
                       "database again; should it fail, restore the school's last good backup with \"Restore My Data\" on "
                       "the company list.\rRefresh the database now?")
            .arg(QDir::toNativeSeparators(file), findings);
    offerRefresh(main, file, text, answered);
}

// The check of the school began when the sign-in window opened it; it now belongs to the main window,
// for as long as that is open, and tells what it found as soon as the main window is up.
// Tells that the check after sign-in could not be made, and why.
void tellCheckNotRun(const SchoolCheck *check)
{
    if (const std::optional<DatabaseCheck::Unreadable> &u = check->unreadable()) {
        Msg::box(DatabaseCheck::unreadableText(check->file(), *u,
                                               QStringLiteral("The check made after sign-in could not read the file. Work goes on with the school "
                                                              "as it was opened.")),
                 QStringLiteral("Check After Sign-in"), Msg::Icon::Warning);
        return;
    }
    Msg::box(QStringLiteral("The school's database \"%1\" could not be checked thoroughly after sign-in: %2.\rThe quick check "
                            "made when the school was opened found it whole, and work goes on. To have it checked "
                            "thoroughly, see to that and sign in again.")
                 .arg(QDir::toNativeSeparators(check->file()), check->notRunWhy()),
             QStringLiteral("Check After Sign-in"), Msg::Icon::Information);
}

void checkAfterSignIn(QWidget *main, SchoolCheck *check)
{
    check->setParent(main);
    // What it found is told once no task's box is up (a print's, say): its question never opens over a task,
    // and a refresh never starts while a task still reads the school.
    const auto tell = [main = QPointer<QWidget>(main), check] {
        LongTask::afterTasks(check, [main, check] { tellCheckFound(main, check); });
    };
    if (check->hasVerdict() && !check->found().isEmpty())
        QTimer::singleShot(0, check, tell);
    // That it could not run is told the same way (never over a task's box, nor inside a save's wait).
    const auto tellNotRun = [check] { LongTask::afterTasks(check, [check] { tellCheckNotRun(check); }); };
    if (!check->notRunWhy().isEmpty())
        QTimer::singleShot(0, check, tellNotRun);
    QObject::connect(check, &SchoolCheck::notRun, main, tellNotRun);
    // What it finds from now on (damage in indexes is told before the verdict, which may find more).
    QObject::connect(check, &SchoolCheck::checked, main, [tell](const QString &found, bool) {
        if (!found.isEmpty())
            tell();
    });
}

} // namespace

void frmLogin::signIn()
{
    // A step that fails leaves nobody signed in and this window as it was, for another try.
    trapped(ErrorForm::Vendor, QStringLiteral("The sign-in could not be finished"), [&] {
        // A company that cannot be opened leaves no connection: nobody signs in. The window's opening
        // checked the database already when it left a connection open; it is checked again only when not.
        std::optional<quint32> quickCheckedAt;
        if (!(App::CompanyDatabase().isOpen() ? OpenCompanyDatabase() : OpenCheckedCompanyDatabase(&quickCheckedAt)))
            return;
        stepBegins(QStringLiteral("password"));
        if (checkSignIn(GetComboID(cboUserName), txtPassword->text()) != SignInResult::Accepted) {
            Msg::box(QStringLiteral("Access Denied.\rUsername and password do not match\rPlease try again"),
                     QStringLiteral("Enter a valid password"), Msg::Icon::Critical);
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        }
        const QString file = App::CompanyDatabase().fileName();
        // The check began when the school was opened for sign-in; it begins anew when that was another file
        // or the file was written since.
        if (m_check && (m_check->file() != file || m_check->fileChangedSinceStart()))
            delete m_check;
        if (!m_check)
            m_check = newCheck(file, quickCheckedAt);
        // The keys typed from here on go to the main window once it has the keyboard; this window closes then.
        TypedKeys::WindowOpening opening;
        QMainWindow *main = Workspace::showMainWindow();
        if (!main) {
            close();
            return;
        }
        // Until the main window has the school's caption and its check, nobody is signed in: a failure takes the
        // main window back, and the keyboard comes back here.
        try {
            stepBegins(QStringLiteral("after"));
            main->setWindowTitle(main->windowTitle() + schoolCaptionSuffix());
            checkAfterSignIn(main, m_check);
            // The last step: the main window named as the one the keys typed from here on go to; this window closes
            // once it has them. Until then nobody is signed in either.
            stepBegins(QStringLiteral("keyboard"));
            opening.opens(main, this);
        } catch (...) {
            Workspace::withdrawMainWindow();
            activateWindow();
            throw;
        }
    });
}

void frmLogin::cancel()
{
    trapped(ErrorForm::Vendor, [&] {
        Workspace::showCompanyList();
        close();
    });
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtPassword)
            Form::selectAllOnFocus(txtPassword, event);
    } else if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Escape) {
            cmdCancel->click();
            return true;
        }
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == txtPassword) {
                signIn();
                return true;
            }
            if (watched == cmdOK) {
                signIn();
                return true;
            }
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
