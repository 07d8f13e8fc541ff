// From the start of the program to a signed-in main window and back, driven as a user would.
#include "AppState.h"
#include "CommandTable.h"
#include "DemoSchool.h"
#include "MdiMain.h"
#include "Rights.h"
#include "ShellWindows.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmCompanyMaster.h"
#include "frmLogin.h"
#include "frmPosition.h"
#include "frmSplash.h"
#include "frmUsers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

// Drives the program's windows with simulated keys and clicks and checks what then shows: window
// titles, list rows, message boxes and the App state. Each test works on a temporary program
// folder and holds a Msg::ScriptGuard, whose record of boxes is read back. Windows open and close
// themselves in response to input, so the tests look them up afresh among the application's
// top-level widgets. Since the App and Workspace state is shared by the whole process, cleanup()
// has to take down windows and hooks after each test.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void emptyProgramFolderReachesTheList();
    void splashHandsOverToTheList();
    void signInAndBack();
    void listIsBuiltAnewOnReturn();
    void demoSchoolUserAndPositionThatRefuses();

private:
    // From the company list on screen: opens the only school and signs in as `user`.
    static MdiMain *signInFromTheList(const QString &user, const QString &password);
    // Top-level widgets include hidden windows, so one that was merely hidden does not count as
    // shown. With several visible windows of type T, the first in Qt's list is returned; with
    // none, nullptr.
    template <class T> static T *shown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
};

// Qt Test calls this after each test function, including one that stopped at a failed check, so
// windows left open by a failure do not reach the next test. Windows go first, then the hooks and
// App state.
void TestStartup::cleanup()
{
    // Deleting one window may take another in the list with it. QPointer turns null in that case,
    // and deleting null does nothing, where a plain pointer would be deleted twice.
    QList<QPointer<QWidget>> open;
    // A window with a parent is left out because its parent deletes it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    // Runs deletions requested with deleteLater() now, before the state below is reset, instead of
    // in the middle of the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Workspace::setMainWindowFactory(nullptr);
    Workspace::setEndProgram(nullptr);
    Workspace::clearWindows();
    // inputBox() hands out a reference to the hook, so assigning null here removes the answer that
    // the demo school test plants.
    frmUsers::inputBox() = nullptr;
    App::reset();
    App::setProgramFolder(QString());
}

// Starts from a folder with nothing in it: PrepareProgramFolder() must create the companies
// database and the Data folder without any box, and the list must then open with no rows. The
// folder is set after App::reset() and before the preparation that reads it.
void TestStartup::emptyProgramFolderReachesTheList()
{
    QTemporaryDir dir;
    App::reset();
    App::setProgramFolder(dir.path());
    Msg::ScriptGuard boxes;
    PrepareProgramFolder();
    QVERIFY(QFileInfo::exists(QDir(dir.path()).filePath("Companies12.mdb")));
    QVERIFY(QFileInfo(QDir(dir.path()).filePath("Data")).isDir());
    Workspace::showCompanyList();
    auto *list = shown<frmCompanyMaster>();
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), QStringLiteral("Welcome"));
    QCOMPARE(list->findChild<QTreeWidget *>("lv1")->topLevelItemCount(), 0);
    QVERIFY(boxes.shown().isEmpty());
}

void TestStartup::splashHandsOverToTheList()
{
    TestSupport::ProgramFolder prog;
    QDir(prog.path()).mkpath("Data");
    Msg::ScriptGuard boxes;
    auto *splash = new frmSplash;
    // Closing the splash now deletes it, which is what turns the guard below null.
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QVERIFY(!splash->showsProgramPicture());
    QCOMPARE(splash->timer()->interval(), 5000);
    QVERIFY(splash->timer()->isActive());
    QCOMPARE(App::InputBackColor, QStringLiteral("15987693"));
    QCOMPARE(App::FocusBackColor, 0xFFFFFFu);
    QCOMPARE(splash->size(), QSize(625, 415));
    QPointer<frmSplash> guard(splash);
    // Calls the timer's handler directly, so the test need not sit through the 5000 ms interval.
    splash->timerFired();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(shown<frmCompanyMaster>());

    // The program folder's own picture replaces the built-in one.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The picture has to be on disk before the next splash is constructed, because
    // showsProgramPicture() is asked straight after construction, without a show().
    QVERIFY(img.save(QDir(prog.path()).filePath("2.jpg")));
    frmSplash withPicture;
    QVERIFY(withPicture.showsProgramPicture());
    withPicture.timer()->stop();
}

void TestStartup::signInAndBack()
{
    TestSupport::ProgramFolder prog;
    const QString folder = prog.makeCompany("Data/Data 1", "Orchard Public School", "Shimla");
    Msg::ScriptGuard boxes;
    Workspace::showCompanyList();
    auto *list = shown<frmCompanyMaster>();
    auto *lv1 = list->findChild<QTreeWidget *>("lv1");
    QCOMPARE(lv1->topLevelItemCount(), 1);
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Orchard Public School"));
    // keyClick delivers the key synchronously and the next lines check at once, so the company
    // folder must be set and the sign-in visible by the time it returns.
    QTest::keyClick(lv1, Qt::Key_Return);
    QCOMPARE(App::CurrentCompanyFolder, folder);
    auto *login = shown<frmLogin>();
    QVERIFY(login);
    // The user is already chosen when the sign-in opens, so only the password is typed.
    QCOMPARE(login->findChild<QComboBox *>("cboUserName")->currentText(), QStringLiteral("admin"));
    auto *pw = login->findChild<QLineEdit *>("txtPassword");
    QTest::keyClicks(pw, "ADMIN");
    QTest::keyClick(pw, Qt::Key_Return);
    QVERIFY(boxes.shown().isEmpty());
    QMainWindow *main = Workspace::mainWindow();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Orchardine [School Name: Orchard Public School, Shimla]"));
    QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
    // These windows may go away only once the event loop turns, hence the retrying checks.
    QTRY_VERIFY(!shown<frmLogin>());
    QTRY_VERIFY(!shown<frmCompanyMaster>());

    // Closing the main window closes the company's database and lists the companies again.
    main->close();
    QTRY_VERIFY(!Workspace::mainWindow());
    QVERIFY(!App::CompanyDatabase().isOpen());
    QVERIFY(shown<frmCompanyMaster>());
    QCOMPARE(shown<frmCompanyMaster>()->findChild<QTreeWidget *>("lv1")->topLevelItemCount(), 1);
}

void TestStartup::listIsBuiltAnewOnReturn()
{
    TestSupport::ProgramFolder prog;
    prog.makeCompany("Data/Data 1", "First");
    Msg::ScriptGuard boxes;
    Workspace::showCompanyList();
    auto *list = shown<frmCompanyMaster>();
    // The list must really be active first; otherwise activating the other window would take
    // nothing away from it, and coming back would be no change.
    QVERIFY(QTest::qWaitForWindowActive(list, TestSupport::kWindowWaitMs));
    auto *lv1 = list->findChild<QTreeWidget *>("lv1");
    QCOMPARE(lv1->topLevelItemCount(), 1);
    // Another window of the program takes over (a company window), a company is made, the user
    // comes back to the list.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::kWindowWaitMs));
    // Made while the list is inactive, so the count can go from 1 to 2 only by reading the folder
    // again on return.
    prog.makeCompany("Data/Data 2", "Second");
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list, TestSupport::kWindowWaitMs));
    QTRY_COMPARE(lv1->topLevelItemCount(), 2);
    // A box of the list's own does not make it list again.
    prog.makeCompany("Data/Data 3", "Third");
    // "Third" already exists on disk at this point. If closing this box made the list read again,
    // it would show 3 rows; the expected 2 shows that it did not.
    auto *own = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Orchardine"), QStringLiteral("x"), QMessageBox::Ok, list);
    own->show();
    own->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(own, TestSupport::kWindowWaitMs));
    delete own;
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list, TestSupport::kWindowWaitMs));
    QCOMPARE(lv1->topLevelItemCount(), 2);
}

// Returns nullptr if the list or the sign-in is not on screen, or if no MdiMain results, so
// callers must check. Return acts on the list's current row, which is enough with a single school.
// An unknown user gives findText() -1, which leaves the combo box with no choice.
MdiMain *TestStartup::signInFromTheList(const QString &user, const QString &password)
{
    frmCompanyMaster *list = shown<frmCompanyMaster>();
    if (!list)
        return nullptr;
    QTest::keyClick(list->findChild<QTreeWidget *>("lv1"), Qt::Key_Return);
    frmLogin *login = shown<frmLogin>();
    if (!login)
        return nullptr;
    auto *cbo = login->findChild<QComboBox *>("cboUserName");
    cbo->setCurrentIndex(cbo->findText(user));
    auto *pw = login->findChild<QLineEdit *>("txtPassword");
    QTest::keyClicks(pw, password);
    QTest::keyClick(pw, Qt::Key_Return);
    // processEvents() alone may leave deleteLater() requests pending, so they are sent explicitly.
    // Several rounds let events posted by one deletion be handled in the next.
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    return qobject_cast<MdiMain *>(Workspace::mainWindow());
}

// What a newcomer does on the first day: the demo school from the company list, the real main
// window, a position that may not add or delete users, a user who holds it, and that user's
// sign-in, which the position then restricts.
void TestStartup::demoSchoolUserAndPositionThatRefuses()
{
    TestSupport::ProgramFolder prog;
    DemoSchool::make(QDir(prog.path()).filePath("Data/Demo"), 30);
    // The window registry is emptied before the real windows are registered, and the
    // end-of-program hook is replaced by one that does nothing, so the test process carries on
    // when the main window closes.
    Workspace::clearWindows();
    ShellWindows::registerAll();
    Workspace::setEndProgram([] {});
    Msg::ScriptGuard boxes;

    Workspace::showCompanyList();
    auto *lv1 = shown<frmCompanyMaster>()->findChild<QTreeWidget *>("lv1");
    QCOMPARE(lv1->topLevelItemCount(), 1);
    QCOMPARE(lv1->topLevelItem(0)->text(0), DemoSchool::schoolName());
    // QPointer turns null when the main window is deleted, which the later waits on !main rely on.
    QPointer<MdiMain> main = signInFromTheList("admin", "ADMIN");
    QVERIFY(main);
    QCOMPARE(main->windowTitle(), QString::fromLatin1(MdiMain::DesignCaption) + " [School Name: " + DemoSchool::schoolName() + ", " +
                                      DemoSchool::schoolCity() + "]");
    QVERIFY(main->menuAction("mnuUserProfile")->isVisible());

    // The position "Clerk": every right ticked except adding and deleting users.
    main->runMenuCommand("mnuUserProfile");
    auto *pos = qobject_cast<frmPosition *>(main->defaultInstance("frmPosition"));
    QVERIFY(pos);
    // cmdAdd serves twice: this click begins a new position, and the one after the loop saves it,
    // as the box then confirms.
    QTest::mouseClick(pos->findChild<CommandButton *>("cmdAdd"), Qt::LeftButton);
    QTest::keyClicks(pos->findChild<QLineEdit *>("txtPositionName"), "Clerk");
    // Visits each pairing of entry and action and skips just User/Add and User/Delete. A click
    // toggles, so the result depends on the boxes being clear beforehand. It lands 4 pixels from
    // the left edge at mid-height, on the tick mark rather than somewhere in the width of the box.
    for (RightsEntry e : Rights::entries())
        for (RightsAction a : Rights::actions())
            if (!(e == RightsEntry::User && (a == RightsAction::Add || a == RightsAction::Delete)))
                QTest::mouseClick(pos->box(e, a), Qt::LeftButton, {}, QPoint(4, pos->box(e, a)->height() / 2));
    QTest::mouseClick(pos->findChild<CommandButton *>("cmdAdd"), Qt::LeftButton);
    QCOMPARE(boxes.last().text, QStringLiteral("New Position has been Added."));
    pos->close();

    // The user "clerk" in that position.
    main->runMenuCommand("mnuUser");
    QPointer<QWidget> users = main->defaultInstance("frmUsers");
    QVERIFY(users);
    QTest::mouseClick(users->findChild<CommandButton *>("cmdAdd"), Qt::LeftButton);
    QTest::keyClicks(users->findChild<QLineEdit *>("txtUserName"), "clerk");
    auto *cboPosition = users->findChild<QComboBox *>("cboPosition");
    QCOMPARE(cboPosition->itemText(cboPosition->count() - 1), QStringLiteral("SUPER USER"));
    // Chosen by its text, since the list also holds SUPER USER, in last place.
    cboPosition->setCurrentIndex(cboPosition->findText("Clerk"));
    QTest::keyClicks(users->findChild<QLineEdit *>("txtPassword"), "pw");
    QTest::mouseClick(users->findChild<CommandButton *>("cmdAdd"), Qt::LeftButton);
    QCOMPARE(boxes.last().text, QStringLiteral("New user has been added."));
    // The users window goes away by itself after saving; the QPointer shows when it has been
    // deleted.
    QTRY_VERIFY(!users);
    // Kept to show later that the clerk's sign-in raised no box: the count must still be the same
    // afterwards.
    const int boxesSoFar = boxes.shown().size();

    // Back to the list, and in again as the clerk.
    main->runMenuCommand("mnuExit");
    QTRY_VERIFY(!main);
    QVERIFY(shown<frmCompanyMaster>());
    // The password was entered as "pw" and is typed here as "PW", so this sign-in also depends on
    // letter case making no difference.
    main = signInFromTheList("clerk", "PW");
    QVERIFY(main);
    QCOMPARE(App::CurrentUserPosition, QStringLiteral("Clerk"));
    QCOMPARE(boxes.shown().size(), boxesSoFar);

    // The position decides: no positions window, the users window without New and Delete, and
    // the admin (another position) closed to a search.
    QVERIFY(!main->menuAction("mnuUserProfile")->isVisible());
    QVERIFY(main->menuAction("mnuUser")->isEnabled());
    QVERIFY(currentUserRefused(RightsEntry::User, RightsAction::Add));
    // The contrast to the line above: Fees/Add was ticked, so a refusal here would mean that
    // rights are denied wholesale rather than one by one.
    QVERIFY(!currentUserRefused(RightsEntry::Fees, RightsAction::Add));
    main->runMenuCommand("mnuUser");
    users = main->defaultInstance("frmUsers");
    QVERIFY(users);
    // isHidden() tells whether the button itself was hidden, whereas isVisible() would also be
    // false if just its window were not showing.
    QVERIFY(users->findChild<CommandButton *>("cmdAdd")->isHidden());
    QVERIFY(users->findChild<CommandButton *>("cmdDelete")->isHidden());
    QVERIFY(!users->findChild<CommandButton *>("cmdUpdate")->isHidden());
    // Answers the name prompt with "admin" in place of a dialog that would wait for a user. The
    // Update click then searches for someone whose position is not Clerk, and the answer must be
    // "No Rights".
    frmUsers::inputBox() = [](QWidget *, const QString &, const QString &) { return QStringLiteral("admin"); };
    QTest::mouseClick(users->findChild<CommandButton *>("cmdUpdate"), Qt::LeftButton);
    QCOMPARE(boxes.last().text, QStringLiteral("No Rights"));
    main->close();
    // Waits until the main window is gone, so that it does not outlive the program folder and the
    // box guard local to this test.
    QTRY_VERIFY(!main);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
