#include "frmLogin.h"
#include "AppState.h"
#include "Artwork.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "PickLists.h"
#include "Rights.h"
#include "Workspace.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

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

void frmLogin::load()
{
    move(tw(20), tw(20));
    trapped(ErrorForm::Vendor, [&] {
        cboUserName->clear();
        if (!OpenCheckedCompanyDatabase())
            return;
        FillCombo(cboUserName, PickLists::users, false, QString());
    });
    // The window opens with the focus in the user list, whose focus handler selects the first user;
    // the first user is selected even when the desktop does not hand the new window the focus.
    if (cboUserName->currentIndex() < 0 && cboUserName->count() > 0)
        cboUserName->setCurrentIndex(0);
    cboUserName->setFocus();
}

void frmLogin::signIn()
{
    trapped(ErrorForm::Vendor, [&] {
        // A company that cannot be opened leaves no connection: nobody signs in. The window's opening
        // checked the database already when it left a connection open; it is checked again only when not.
        if (!(App::CompanyDatabase().isOpen() ? OpenCompanyDatabase() : OpenCheckedCompanyDatabase()))
            return;
        if (checkSignIn(GetComboID(cboUserName), txtPassword->text()) != SignInResult::Accepted) {
            Msg::box(QStringLiteral("Access Denied.\rUsername and password do not match\rPlease try again"),
                     QStringLiteral("Enter a valid password"), Msg::Icon::Critical);
            txtPassword->setFocus();
            txtPassword->selectAll();
            return;
        }
        QMainWindow *main = Workspace::showMainWindow();
        if (main)
            main->setWindowTitle(main->windowTitle() + schoolCaptionSuffix());
        close();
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
            QTimer::singleShot(0, txtPassword, [t = txtPassword] { t->selectAll(); });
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
