// The company windows end to end, offscreen: from an empty program folder a school is created,
// backed up and restored, its next session made with students promoted, a student transferred, the
// financial year reset, empty fields repaired, the data folder changed and a company deleted.
// Boxes are answered by a script; the company picker is driven as the user drives it.
#include "CompanyFiles.h"
#include "WindowWait.h"
#include "CompanyFixture.h"
#include "WindowDriver.h"
#include "CompanyWalk.h"
#include "BackupRestore.h"
#include "LongTask.h"
#include "CompanyWindowParts.h"
#include "FormKit.h"
#include "CompanyWindowsRegistration.h"
#include "DemoSchool.h"
#include "Workspace.h"
#include "frmBackup.h"
#include "frmChangeSession.h"
#include "frmCreateCompany.h"
#include "frmDeleteCompany.h"
#include "frmResetFinancialYear.h"
#include "frmSelectCompany.h"
#include "frmSessionTransfer.h"
#include "frmLogin.h"
#include "frmCompanyMaster.h"
#include "mgButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

using namespace CompanyFixture;

namespace {

// Looks the control up by object name and by type, through all levels of children. A missing name
// or a control of another class ends the whole test program with qFatal, so callers use the result
// without a null check. Callers that need no more than the common widget members ask for a plain
// QWidget.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

using WindowDriver::press;

// Sends real key strokes instead of calling setText, so that a box's own key handling takes part:
// schoolLifeCycle relies on this to see characters swallowed as they are typed.
void type(QWidget *w, const char *box, const QString &text)
{
    auto *e = child<QLineEdit>(w, box);
    e->setFocus();
    // Emptied first, so a second call for the same box replaces the text instead of adding to it.
    e->clear();
    QTest::keyClicks(e, text);
}

// Opens a window by its registered name, as the program does, and returns the instance the
// workspace then holds, or null when there is none; callers that go on to use the window without a
// check count on its being registered in init(). Opening a window that is still open returns the
// same pointer, which schoolLifeCycle compares.
QWidget *open(const char *window)
{
    // A window closed before is gone once its deletion has run.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Workspace::openWindow(QLatin1String(window));
    QWidget *w = Workspace::openInstance(QLatin1String(window));
    // The outcome of the wait is dropped on purpose: this helper has no test to fail by itself,
    // and a caller for which exposure matters waits again with QVERIFY.
    if (w)
        (void)QTest::qWaitForWindowExposed(w, TestSupport::kWindowWaitMs);
    return w;
}

// Picks the company in `folder` in the open company picker, as a user does: select, Enter.
bool pickCompany(const QString &folder)
{
    // False here means that no picker is open, for instance because the press on the window's
    // select button had no effect. The caller's QVERIFY then stops the test at the pick instead of
    // at some later check.
    frmSelectCompany *p = CompanyPicker::openPicker();
    if (!p)
        return false;
    auto *lv = p->findChild<QTreeWidget *>(QStringLiteral("lv1"));
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *it = lv->topLevelItem(i);
        // The list shows paths with the platform's separators while the tests build theirs with
        // forward slashes, so both sides are brought to one form before they are compared.
        if (QDir::cleanPath(QDir::fromNativeSeparators(it->text(2))) == QDir::cleanPath(folder)) {
            lv->setCurrentItem(it);
            lv->setFocus();
            // The picker closes on Enter, so neither the list nor the item is touched after this
            // line.
            QTest::keyClick(lv, Qt::Key_Return);
            // True says that the company was listed and Enter was sent; whether the window behind
            // took the pick is for the caller to check.
            return true;
        }
    }
    // The picker is open but does not list the folder; it stays open and nothing has been picked.
    return false;
}

using WindowDriver::texts;

} // namespace

// Each test function, and each row of a data-driven one, runs between init() and cleanup() and so
// has a program folder, a template and window registrations of its own. No test may count on
// schools or windows left by another.
class tst_companywindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void companyListButtonsOpenWindows_data();
    void companyListButtonsOpenWindows();
    void schoolLifeCycle();
    void createRefusesEmptyBoxes_data();
    void createRefusesEmptyBoxes();
    void createFailureShowsErrorAndKeepsWindow_data();
    void createFailureShowsErrorAndKeepsWindow();
    void backupWithoutPickOrPath();
    void backupNamesOfSessionsDiffer();
    void backupProgressMovesDuringTheCopy();
    void restoreRefusesForeignFile();
    void deleteAsksForTheWord();
    void companyListNamesTheSelectedSchool();
    void listReadsTheSchoolAgainAfterItsWork_data();
    void listReadsTheSchoolAgainAfterItsWork();
    void dataFolderWindow();
    void mapPathWindow();
    void sessionPairs();
    void repairStopsWithoutCompany();
    void financialYearWithoutRow();
    void transferRefusals();
    void transferCurrentSessionAndMasters();

private:
    // Held by pointer so that every test gets a new folder and cleanup() decides when it goes,
    // which must be after the windows using it have closed.
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    // Set by the handler that init() installs in place of ending the program. The restore tests
    // read it: true after a successful restore, still false after a refused one.
    bool m_ended = false;
};

void tst_companywindows::init()
{
    // Comes before everything else, since the template, the data folder and the company register
    // used below are looked for in the program folder.
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    App::SetProgramColours();
    // Made again for each test because createFailureShowsErrorAndKeepsWindow deletes the template
    // or overwrites it with a useless one.
    makeTemplate();
    // Registration starts over for each test: transferCurrentSessionAndMasters puts factories of
    // its own under the names of two master windows, and these must not reach the tests after it.
    Workspace::clearWindows();
    registerCompanyWindows();
    registerMaintenanceWindows();
    m_ended = false;
    // A restore asks the program to end. Noting the request instead lets the test go on and look
    // at the restored files.
    Workspace::setEndProgram([this] { m_ended = true; });
    Companies::setFolderChooser({});
}

// QtTest also runs this after a test that failed halfway, so it takes nothing for granted about
// which windows are open or which chooser is set.
void tst_companywindows::cleanup()
{
    // Before the folder is dropped, so that no window is left working on files that are about to
    // disappear.
    WindowDriver::closeEveryWindow();
    // The choosers the tests install hold references to local variables, such as a temporary
    // folder, which are gone once the test function has returned. Dropping the chooser here keeps
    // a later call from reaching them.
    Companies::setFolderChooser({});
    m_pf.reset();
}

// One row for each button: the button's object name, the object name of the window it opens and
// that window's caption. The blank at the end of "Create School " belongs to the caption and is
// compared.
void tst_companywindows::companyListButtonsOpenWindows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("underMore");   // the button lies in the part that "More" shows
    QTest::newRow("create") << "cmdCreateCompany" << "frmCreateCompany" << "Create School " << false;
    QTest::newRow("data folder") << "cmdSetDatabasePath" << "frmChangeDatabasePath" << "Database Path" << false;
    QTest::newRow("backup") << "cmdBackup" << "frmBackup" << "Backup" << true;
    QTest::newRow("restore") << "cmdRestore" << "frmRestore" << "Restore" << true;
    QTest::newRow("new session") << "cmdTransferSession" << "frmChangeSession" << "Change Session" << true;
    QTest::newRow("delete") << "cmdDeleteCompany" << "frmDeleteCompany" << "Delete Company" << true;
}

void tst_companywindows::companyListButtonsOpenWindows()
{
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(bool, underMore);
    Msg::ScriptGuard guard;
    // The program makes its data folder "Data" on its first start.
    QDir().mkpath(QDir(m_pf->path()).filePath(QStringLiteral("Data")));
    // Made directly rather than through open(), so the list needs no registration of its own.
    // Deleting itself on close lets cleanup() get rid of it by closing it.
    auto *list = new frmCompanyMaster;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->load();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list, TestSupport::kWindowWaitMs));
    // The list starts with this part folded away; the four rows marked true need it unfolded
    // before their button can be pressed.
    if (underMore)
        press(list, "cmdMore");
    press(list, button.toLatin1().constData());
    // Searches by object name among the visible top-level windows, so a window that was made but
    // never shown counts as not opened. It is called straight after the press: the window must be
    // up by the time the button's handler returns.
    auto opened = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == window && w->isVisible())
                return w;
        return static_cast<QWidget *>(nullptr);
    };
    QWidget *w = opened();
    QVERIFY2(w, qPrintable(window));
    QCOMPARE(w->windowTitle(), caption);
    // The window must also load without a complaint although the data folder is still empty.
    QVERIFY2(guard.shown().isEmpty(), qPrintable(texts(guard).join(" | ")));
    // A second press brings the open window forward: still one instance.
    press(list, button.toLatin1().constData());
    // Each visible window of that name adds 1, so a second press that made a new window instead of
    // raising the first would give 2.
    int instances = 0;
    for (QWidget *t : QApplication::topLevelWidgets())
        instances += t->objectName() == window && t->isVisible();
    QCOMPARE(instances, 1);
}

// One long story in which each stage works on what the stage before left: "Data 1" is created,
// filled, backed up and restored, "Data 2" is made from it, changed and at last deleted. A failed
// check ends the function, since the later stages would mean nothing. The script is cleared
// between stages so that the messages looked at belong to the stage at hand.
void tst_companywindows::schoolLifeCycle()
{
    Msg::ScriptGuard guard;
    // --- Create a school ---
    QWidget *create = open("frmCreateCompany");
    QVERIFY(create);
    QCOMPARE(create->windowTitle(), QStringLiteral("Create School "));
    QCOMPARE(child<mgButton>(create, "cmdAdd")->caption(), QStringLiteral("Create School"));
    // In an empty program folder the first number offered is 1, and with the folder "Data" it
    // gives "Data/Data 1", the school's folder checked after the creation.
    QCOMPARE(child<QLineEdit>(create, "txtCompanyID")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(create, "txtPath")->text(), QStringLiteral("Data"));
    // The number and folder boxes lie beyond the window's right edge.
    QVERIFY(child<QLineEdit>(create, "txtCompanyID")->mapTo(create, QPoint(0, 0)).x() >= create->width());
    type(create, "txtCompanyName", "Green [Valley]'s #1");   // ] ' # [ are swallowed as typed
    // Without the four characters, "Green " + "Valley" + "s " + "1" is left, so the box reads
    // "Green Valleys 1". The other characters, the blanks among them, must come through.
    QCOMPARE(child<QLineEdit>(create, "txtCompanyName")->text(), QStringLiteral("Green Valleys 1"));
    type(create, "txtCompanyName", "Green Valley");
    type(create, "txtCity", "Dehradun");
    // Just the start is set; the window has to bring the end to 31-03-2025 by itself, the last day
    // of the year that begins on 01-04-2024.
    child<QDateEdit>(create, "dtpStartDate")->setDate(QDate(2024, 4, 1));
    QCOMPARE(child<QDateEdit>(create, "dtpEndDate")->date(), QDate(2025, 3, 31));
    type(create, "txtSessionName", "2024-25");
    type(create, "txtUserName", "admin");
    type(create, "txtPassword", "admin");
    press(create, "cmdAdd");
    QCOMPARE(guard.last().title, QStringLiteral("Company Created Successfully"));
    QCOMPARE(guard.last().text, QStringLiteral("New Company has been successflly created.\r\rIn the next screen you will be "
                                               "prompted to add user information"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!Workspace::openInstance(QStringLiteral("frmCreateCompany")));
    const QString school = QDir(m_pf->path()).filePath(QStringLiteral("Data/Data 1"));
    // The creation makes the new school the current one. The sign-in check and the sign-in window
    // below are given no folder and work on this one.
    QCOMPARE(App::CurrentCompanyFolder, school);
    // The first user signs in to the new school through the sign-in window (the password without
    // regard to case).
    QCOMPARE(checkSignIn(2, QStringLiteral("wrong")), SignInResult::Denied);
    {
        // The sign-in window is made by hand, like the company list elsewhere, and its signIn() is
        // called directly once the password has been typed.
        auto *login = new frmLogin;
        login->setAttribute(Qt::WA_DeleteOnClose);
        login->load();
        login->show();
        auto *users = child<QComboBox>(login, "cboUserName");
        QCOMPARE(users->count(), 1);
        QCOMPARE(users->currentText(), QStringLiteral("admin"));
        // Stored as "admin" and typed as "ADMIN": the sign-in must succeed, while "wrong" was
        // denied above.
        type(login, "txtPassword", "ADMIN");
        login->signIn();
        QMainWindow *main = Workspace::mainWindow();
        QVERIFY(main);
        // The caption joins the school's name and city as typed in the create window. Just the end
        // is compared, so the text in front of it may change without breaking this test.
        QVERIFY(main->windowTitle().endsWith(QStringLiteral(" [School Name: Green Valley, Dehradun]")));
        QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
        main->close();
        // Deferred deletions wait for an event loop that does not run between two lines of a test,
        // so they are carried out by hand before the remaining windows are walked through.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMainWindow *>(w))
                w->close();   // the company list the main window's closing shows again
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The company list finds it, and the first user is there to sign in.
    const QVector<CompanyEntry> found = CompanyWalk::walk(CompanyWalk::resolveFolder(CompanyWalk::storedDataFolder()));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found[0].name, QStringLiteral("Green Valley"));
    QCOMPARE(found[0].sessionFrom(), QStringLiteral("01-04-2024"));
    {
        Open o(school);
        const Row u = *o.db.first(QStringLiteral("SELECT * FROM Users"));
        QCOMPARE(u.text("UserName"), QStringLiteral("admin"));
        QCOMPARE(u.text("UserPosition"), QStringLiteral("SUPER USER"));
    }
    // The program's own connection is closed before the test writes to the school's file through
    // another one and then has it backed up.
    App::CompanyDatabase().close();
    fillSchool(school);

    // --- Back it up ---
    guard.clear();
    QTemporaryDir backups;
    // Answers for this exact title and otherwise returns an empty path, which counts as a
    // cancelled choice. A window asking with another title would get no folder, and the check of
    // txtPath below would fail.
    Companies::setFolderChooser([&](QWidget *, const QString &title) {
        return title == QLatin1String("Please select a folder") ? backups.path() : QString();
    });
    QWidget *backup = open("frmBackup");
    QVERIFY(!child<QProgressBar>(backup, "ProgressBar1")->isVisible());
    press(backup, "cmdSelectCompany");
    QVERIFY(pickCompany(school));
    QCOMPARE(child<QLineEdit>(backup, "txtCompanyName")->text(), QStringLiteral("Green Valley"));
    QCOMPARE(child<QLineEdit>(backup, "txtCompanyID")->text(), QStringLiteral("1"));
    // A pick made for another window afterwards does not change what this window backs up.
    App::CurrentCompanyFolder = m_pf->path();
    press(backup, "cmdBrowse");
    QCOMPARE(child<QLineEdit>(backup, "txtPath")->text(), backups.path());
    QList<int> bar;
    connect(child<QProgressBar>(backup, "ProgressBar1"), &QProgressBar::valueChanged, this, [&](int v) { bar << v; });
    bool answered = false;
    QTimer::singleShot(0, this, [&] { answered = true; });   // the window keeps answering events
    // Latches: one value change seen with the button disabled is enough and stays noted, since the
    // button may be enabled again by the time press() returns. Disabled commands keep a second
    // backup from starting while events are handled in the middle of the first.
    bool commandsOffWhileBusy = false;
    connect(child<QProgressBar>(backup, "ProgressBar1"), &QProgressBar::valueChanged, this,
            [&] { commandsOffWhileBusy = commandsOffWhileBusy || !child<QWidget>(backup, "cmdCreateBackup")->isEnabled(); });
    press(backup, "cmdCreateBackup");
    QVERIFY(answered);
    QVERIFY(commandsOffWhileBusy);
    // Looks for 100 anywhere in the list instead of at its end, because the window puts the bar
    // back to 0 when it has finished.
    QVERIFY(bar.contains(100));
    QCOMPARE(guard.last().text, QStringLiteral("Your database is now Backed up and saved.\r\nRemember to Back your database everyday"));
    // The name is made of the company number, the school's name and a fixed ending, so number 1
    // and "Green Valley" give "1_Green Valley_Backup.bk".
    const QString backupFile = QDir(backups.path()).filePath(QStringLiteral("1_Green Valley_Backup.bk"));
    QVERIFY(QFileInfo(backupFile).isFile());
    // Exactly one file: no working copy made on the way to the packed backup may stay in the
    // clerk's folder.
    QCOMPARE(listing(backups.path()), QStringList{QFileInfo(backupFile).fileName()});

    // --- Work goes on; then restore ---
    {
        Open o(school, QStringLiteral("test-change"));
        // Changes the school after its backup. The student can be back below just because the
        // backup's contents replaced the live file.
        o.db.exec(QStringLiteral("DELETE FROM Student WHERE StudentID = 10"));
    }
    guard.clear();
    QWidget *restore = open("frmRestore");
    press(restore, "cmdSelectCompany");
    QVERIFY(pickCompany(school));
    static_cast<frmRestore *>(restore)->showFolder(backups.path());
    auto *files = child<QListWidget>(restore, "File1");
    QCOMPARE(files->count(), 1);
    // An item view takes its mouse events in the viewport, so the click goes there, to the middle
    // of the row, in the viewport's own coordinates.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, files->visualItemRect(files->item(0)).center());
    QCOMPARE(QDir::fromNativeSeparators(child<QLabel>(restore, "Label1_1")->text()), backupFile);
    press(restore, "cmdRestore");
    QCOMPARE(guard.last().text, QStringLiteral("Database restored successfully\rPlease restart the application"));
    // The program was asked to end after the success box. Here the request just sets the flag, and
    // the window is closed by hand before the file is read.
    QVERIFY(m_ended);
    restore->close();
    {
        Open o(school);
        QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Student WHERE StudentID = 10"), 1);
    }
    // The restored database stands alone in the school's folder: neither the file it replaced nor
    // an unpacked working copy is left beside it.
    QCOMPARE(listing(school), QStringList{"Corebook12.mdb"});

    // --- The next session, students promoted ---
    guard.clear();
    QWidget *session = open("frmChangeSession");
    press(session, "cmdSelectCompany");
    QVERIFY(pickCompany(school));
    // The dates of the picked school, 01-04-2024 to 31-03-2025, are shown, and the new session is
    // proposed as the same days one year later.
    QCOMPARE(child<QLineEdit>(session, "txtFinancialYear")->text(), QStringLiteral("01-04-2024 To 31-03-2025"));
    QCOMPARE(child<QDateEdit>(session, "dtpStartDate")->date(), QDate(2025, 4, 1));
    QCOMPARE(child<QDateEdit>(session, "dtpEndDate")->date(), QDate(2026, 3, 31));
    auto *from = child<QComboBox>(session, "cboClassName");
    auto *to = child<QComboBox>(session, "cboClassName1");
    // findText gives -1 for a class that is not listed, which clears the combo box instead of
    // choosing a wrong class; the expected result would then be missing further down.
    auto pair = [&](const QString &a, const QString &b) {
        from->setCurrentIndex(from->findText(a));
        to->setCurrentIndex(to->findText(b));
        press(session, "cmdAddItem");
    };
    pair("II", "III");
    pair("I", "II");
    // The apostrophe is deliberate: the name has to reach the new company's database unchanged,
    // which fails where it is pasted bare into an SQL text.
    type(session, "txtSessionName", "St. Mary's 2025-26");
    press(session, "cmdCreateCompany");
    QCOMPARE(guard.last().text, QStringLiteral("Financial Year Changed Successfully"));
    const QString next = QDir(m_pf->path()).filePath(QStringLiteral("Data/Data 2"));
    // Making a session involves the source and the target company, so both of the program's
    // connections are closed before the test opens the new file itself.
    App::CompanyDatabase().close();
    App::TargetCompanyDatabase().close();
    {
        Open o(next);
        QCOMPARE(o.db.first(QStringLiteral("SELECT SessionName FROM Company"))->text("SessionName"), QStringLiteral("St. Mary's 2025-26"));
        // Student 10 is found by class number and student 11 by class name, so both columns that
        // hold a student's class are looked at after the promotion. The count of 2 shows that
        // nobody was dropped or copied twice.
        QCOMPARE(o.db.first(QStringLiteral("SELECT ClassID FROM Student WHERE StudentID = 10"))->id("ClassID"), 2);
        QCOMPARE(o.db.first(QStringLiteral("SELECT ClassName FROM Student WHERE StudentID = 11"))->text("ClassName"), QStringLiteral("III"));
        QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Student"), 2);
    }

    // --- Transfer a student inside the new session's company (signed in there) ---
    {
        // Sessions are not carried into a new session's company; this one gets two.
        Open o(next, QStringLiteral("test-sessions"));
        o.db.exec(QStringLiteral("INSERT INTO Session (SessionID, SessionName) VALUES (1, '2024-25'), (2, '2025-26')"));
        // The transfer window lists students by session, class and section, so the students need a
        // session number that matches one of the two rows just added.
        o.db.exec(QStringLiteral("UPDATE Student SET SessionID = 1"));
    }
    // Stands for having signed in to the new session: the transfer window has no picker and works
    // in the current company.
    App::CurrentCompanyFolder = next;
    QWidget *transfer = open("frmSessionTransfer");
    QVERIFY(QTest::qWaitForWindowExposed(transfer, TestSupport::kWindowWaitMs));
    // Fills one of the boxes as a user does: typing narrows the drop-down list, and Enter in that
    // list takes the row, which also sets the id belonging to the name. Typing alone would leave
    // the id empty, as transferRefusals shows.
    auto choose = [&](const char *box, const QString &typed) {
        auto *e = child<QLineEdit>(transfer, box);
        e->setFocus();
        QTest::keyClicks(e, typed);
        auto *temp = child<QTreeWidget>(transfer, "lvwTemp");
        QVERIFY2(temp->topLevelItemCount() >= 1, box);
        temp->setFocus();
        QTest::keyClick(temp, Qt::Key_Return);
    };
    choose("txtSessionName", "2024");
    choose("txtClassName", "II");
    choose("txtSectionName", "A");
    press(transfer, "cmdGo");
    auto *lvClass = child<QTreeWidget>(transfer, "lvClass");
    // Just Asha K is expected: the promotion moved student 10 into class II and student 11 out of
    // it into III.
    QCOMPARE(lvClass->topLevelItemCount(), 1);
    QCOMPARE(lvClass->topLevelItem(0)->text(0), QStringLiteral("Asha K"));
    lvClass->topLevelItem(0)->setCheckState(0, Qt::Checked);
    choose("txtSessionName1", "2025");
    choose("txtClassName1", "III");
    choose("txtSectionName1", "B");
    // Despite its name this control is the button that carries out the transfer.
    press(transfer, "txtTransfer");
    QCOMPARE(child<QTreeWidget>(transfer, "lvCategory")->topLevelItemCount(), 1);
    {
        Open o(next);
        // A transfer adds a row instead of moving the old one. With students 10 and 11 present the
        // copy becomes number 12, holding the new session, class and section beside the old first
        // name.
        const Row copy = *o.db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = 12"));
        QCOMPARE(copy.text("FirstName"), QStringLiteral("Asha"));
        QCOMPARE(copy.text("SessionName"), QStringLiteral("2025-26"));
        QCOMPARE(copy.text("ClassName"), QStringLiteral("III"));
        QCOMPARE(copy.text("SectionName"), QStringLiteral("B"));
    }
    transfer->close();

    // --- Reset the financial year of the signed-in company ---
    guard.clear();
    QWidget *fy = open("frmResetFinancialYear");
    QCOMPARE(fy->windowTitle(), QStringLiteral("Reset Session Dates"));
    {
        // The heading is larger than the window's own text, never shrunk to nothing.
        auto *heading = child<QLabel>(fy, "lblHeading");
        QCOMPARE(heading->text(), QStringLiteral("Reset Date Range for the current session"));
        QVERIFY(QFontInfo(heading->font()).pixelSize() > QFontInfo(fy->font()).pixelSize());
    }
    QCOMPARE(child<QDateEdit>(fy, "dtpStartDate")->date(), QDate(2025, 4, 1));
    // Moves the end from 31-03-2026 to 28-02-2026, a date the window would not propose by itself,
    // so finding it in the file proves that the typed value was stored.
    child<QDateEdit>(fy, "dtpEndDate")->setDate(QDate(2026, 2, 28));
    // Meant for the first press alone: one box is shown, the question, and nothing follows it. The
    // second press is agreed to, so the boxes are then question, question, success, and index 1 is
    // the second question.
    guard.answer(QMessageBox::No);
    press(fy, "cmdCreateCompany");
    QCOMPARE(guard.shown().size(), 1);
    press(fy, "cmdCreateCompany");
    QCOMPARE(guard.shown()[1].text, QStringLiteral("Are you sure to reset financial year of current company"));
    QCOMPARE(guard.last().text, QStringLiteral("Financial Year has been reset successfully"));
    // Asking for the window again while it is open must give the same object and not a second one
    // with dates of its own.
    QCOMPARE(open("frmResetFinancialYear"), fy);   // one instance
    fy->close();
    {
        Open o(next);
        // The date is kept as text in year-month-day order, whatever way the window displays it.
        QCOMPARE(o.db.first(QStringLiteral("SELECT EndDate FROM FinancialYear"))->text("EndDate"), QStringLiteral("2026-02-28"));
    }

    // --- Repair empty fields ---
    guard.clear();
    {
        Open o(next, QStringLiteral("test-items"));
        // The columns not named here, OT1 among them, are left null, which gives the repair
        // something to fill.
        o.db.exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName) VALUES (1, 'Tie')"));
    }
    QWidget *repair = open("frmRemoveNull");
    press(repair, "cmdRemoveNull");
    QCOMPARE(texts(guard), QStringList{"OK"});
    repair->close();
    {
        Open o(next);
        QVERIFY(!o.db.first(QStringLiteral("SELECT OT1 FROM Items"))->isNull("OT1"));
    }

    // --- Delete the test company (the new session) ---
    guard.clear();
    // The school about to be deleted is the one the last stages worked in, so the program must let
    // go of its file first.
    App::CompanyDatabase().close();
    QWidget *del = open("frmDeleteCompany");
    press(del, "cmdSelectCompany");
    QVERIFY(pickCompany(next));
    type(del, "txtPassword", "vuj");
    guard.answer(QMessageBox::Yes);
    press(del, "cmdDelete");
    QCOMPARE(guard.last().text, QStringLiteral("Company has been deleted successfully"));
    // The whole folder has to be gone, not just the database in it, while the older session beside
    // it is untouched.
    QVERIFY(!QFileInfo::exists(next));
    QVERIFY(QFileInfo(App::companyDatabaseFile(school)).isFile());
    App::CompaniesDatabase().open(App::companiesDatabaseFile());
    // Two companies were registered in this test, Green Valley and its next session. One row left
    // shows that the deletion also took the company out of the register, and just that one.
    QCOMPARE(count(App::CompaniesDatabase(), "SELECT COUNT(*) FROM Company"), 1);
}

// Each row leaves one of the three required boxes empty and names the message that must ask for
// it.
void tst_companywindows::createRefusesEmptyBoxes_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("message");
    QTest::newRow("name") << "txtCompanyName" << "Fill up Company Name";
    QTest::newRow("user") << "txtUserName" << "Fill up User Name";
    QTest::newRow("password") << "txtPassword" << "Fill up Password";
}

void tst_companywindows::createRefusesEmptyBoxes()
{
    QFETCH(QString, empty);
    QFETCH(QString, message);
    Msg::ScriptGuard guard;
    QWidget *w = open("frmCreateCompany");
    // Fills the two other boxes, so that the one left empty is the sole reason for the refusal and
    // the order in which the window checks them plays no part.
    for (const char *b : {"txtCompanyName", "txtUserName", "txtPassword"})
        if (empty != QLatin1String(b))
            type(w, b, "x");
    press(w, "cmdAdd");
    QCOMPARE(texts(guard), QStringList{message});
    QCOMPARE(guard.last().title, QStringLiteral("Create School "));
    QCOMPARE(guard.last().icon, Msg::Icon::Information);
    // Focus may arrive after press() has returned, so it is waited for. The clerk should be able
    // to type the missing entry at once.
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, empty.toLatin1().constData()));
    // A refusal comes before any work on the disk: no school folder has been started.
    QVERIFY(listing(QDir(m_pf->path()).filePath(QStringLiteral("Data"))).isEmpty());
}

void tst_companywindows::createFailureShowsErrorAndKeepsWindow_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("template missing") << "missing";
    QTest::newRow("template without an intact database") << "damaged";
}

// A template that cannot be used is told by its file, in words: no error number.
void tst_companywindows::createFailureShowsErrorAndKeepsWindow()
{
    QFETCH(QString, fault);
    Msg::ScriptGuard guard;
    // Done for both rows; the damaged one then puts its own file in the same place.
    QFile::remove(App::templateFile());
    if (fault == QLatin1String("damaged")) {
        // A packed file that holds no database.
        QTemporaryDir work;
        const QString text = QDir(work.path()).filePath(QStringLiteral("notes.txt"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 times the same letter, packed below with the program's own packer. Unpacking
        // therefore works, and the fault shows when the result is looked at as a database, a later
        // step than for a missing template.
        f.write(QByteArray(4096, 'x'));
        // Closed before packing, since the packer reads the file by its name and must find the
        // bytes written out.
        f.close();
        clsHuffman h;
        h.EncodeFile(text, App::templateFile());
    }
    QWidget *w = open("frmCreateCompany");
    type(w, "txtCompanyName", "School");
    type(w, "txtUserName", "u");
    type(w, "txtPassword", "p");
    press(w, "cmdAdd");
    QCOMPARE(guard.shown().size(), 1);
    QVERIFY2(guard.last().text.startsWith(QStringLiteral("The company template \"%1\"").arg(QDir::toNativeSeparators(App::templateFile()))),
             qPrintable(guard.last().text));
    QVERIFY2(!guard.last().text.contains(QStringLiteral("Error No.")), qPrintable(guard.last().text));
    QCOMPARE(guard.last().icon, Msg::Icon::Information);
    if (fault == QLatin1String("damaged"))
        QVERIFY2(guard.last().text.contains(QStringLiteral("does not hold an intact empty school database")), qPrintable(guard.last().text));
    QVERIFY(Workspace::openInstance(QStringLiteral("frmCreateCompany")));
    // The window is ready for another try: it is still open and its button carries its normal
    // caption.
    QCOMPARE(child<mgButton>(w, "cmdAdd")->caption(), QStringLiteral("Create School"));
    // Nothing half made may stay behind, or the next attempt and the company list would come
    // across a folder without a usable school.
    QVERIFY(listing(QDir(m_pf->path()).filePath(QStringLiteral("Data"))).isEmpty());
}

void tst_companywindows::backupWithoutPickOrPath()
{
    Msg::ScriptGuard guard;
    QTemporaryDir backups;
    QWidget *w = open("frmBackup");
    // With neither folder nor company chosen, the folder is asked for first; once it is there, the
    // company is. The messages below depend on this order.
    press(w, "cmdCreateBackup");
    QCOMPARE(guard.last().text, QStringLiteral("Select Backup File Path and then Click Create Backup Button..."));
    QCOMPARE(guard.last().title, QStringLiteral("Select Backup Path ..."));
    Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
    press(w, "cmdBrowse");
    // A folder left by another window's pick is never backed up in place of this window's own.
    App::CurrentCompanyFolder = m_pf->makeCompany();
    press(w, "cmdCreateBackup");
    QCOMPARE(guard.last().text, QStringLiteral("Select Company to backup"));
    QVERIFY(listing(backups.path()).isEmpty());
    // A cancelled chooser empties the folder, and Create Backup asks for it again.
    Companies::setFolderChooser([&](QWidget *, const QString &) { return QString(); });
    press(w, "cmdBrowse");
    // A cancelled choice clears the earlier one instead of keeping it, unlike the data folder
    // window, where a cancelled choice leaves the text alone.
    QVERIFY(child<QLineEdit>(w, "txtPath")->text().isEmpty());
    press(w, "cmdCreateBackup");
    QCOMPARE(guard.last().title, QStringLiteral("Select Backup Path ..."));
    QVERIFY(listing(backups.path()).isEmpty());
}

void tst_companywindows::backupNamesOfSessionsDiffer()
{
    Msg::ScriptGuard guard;
    // Creates a registered school under the same name each time it is called. The slash in the
    // name cannot stand in a file name, so the backup has to write it differently.
    auto make = [] {
        Companies::NewCompany c;
        c.school.name = QStringLiteral("Green Valley / Senior");
        c.userName = c.password = QStringLiteral("a");
        return Companies::createCompany(c).folder;
    };
    // Two sessions of one school, and a copy of it that is not in the company register.
    const QStringList folders{make(), make(), m_pf->makeCompany(QStringLiteral("Data/Copy"), QStringLiteral("Green Valley / Senior"))};
    QTemporaryDir backups;
    Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
    QStringList names;
    for (const QString &folder : folders) {
        QWidget *w = open("frmBackup");
        press(w, "cmdSelectCompany");
        QVERIFY(pickCompany(folder));
        press(w, "cmdBrowse");
        // The proposed name is read before the backup runs, so it is the name the window will use
        // for this pick.
        names << QFileInfo(static_cast<frmBackup *>(w)->backupFile()).fileName();
        press(w, "cmdCreateBackup");
    }
    // The registered sessions differ by their numbers 1 and 2. The copy has no register row and
    // gets 0, which several copies could share, so its folder name "Copy" is added in brackets.
    // The slash has become a hyphen in all three.
    QCOMPARE(names, (QStringList{"1_Green Valley - Senior_Backup.bk", "2_Green Valley - Senior_Backup.bk",
                                 "0_Green Valley - Senior (Copy)_Backup.bk"}));
    // Three files for three backups: none was written over another although the school's name is
    // the same.
    QCOMPARE(listing(backups.path()).size(), 3);
}

void tst_companywindows::backupProgressMovesDuringTheCopy()
{
    // The bar moves while the database is being copied, not only once the packing starts: each value
    // the bar takes is noted with whether the backup held the database then (another connection
    // cannot take it for writing while the copy runs).
    Msg::ScriptGuard guard;
    const QString folder = QDir(m_pf->path()).filePath(QStringLiteral("Data/Demo"));
    // Larger than the school other tests fill, so that the copy takes long enough for the bar to
    // move several times; the checks at the end need more than 20 values, at least 5 of them
    // during the copy.
    DemoSchool::make(folder, 1500, 5);
    QTemporaryDir backups;
    Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
    QWidget *w = open("frmBackup");
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(folder));
    press(w, "cmdBrowse");

    QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    probe.setDatabaseName(App::companyDatabaseFile(folder));
    // With no waiting time a locked file answers at once. A probe that waited for the lock would
    // hold up the very work whose progress is being measured.
    probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    QVERIFY(probe.open());
    struct Seen {
        int value;
        bool duringCopy;
    };
    QList<Seen> seen;
    auto *bar = child<QProgressBar>(w, "ProgressBar1");
    // The connection is kept so that it can be cut right after the backup: the slot uses the
    // probe, which is closed before the window is.
    const QMetaObject::Connection c = connect(bar, &QProgressBar::valueChanged, this, [&](int v) {
        QSqlQuery q(probe);
        // A failed start means that the backup has the file. One that succeeds is rolled back at
        // once, or the probe itself would lock the school against the backup.
        const bool held = !q.exec(QStringLiteral("BEGIN EXCLUSIVE"));
        if (!held)
            q.exec(QStringLiteral("ROLLBACK"));
        seen.push_back({v, held});
    });
    // The closing message comes while the bar still shows the finished work.
    int barAtMessage = -1;
    guard.s.handler = [&](const Msg::Box &) {
        barAtMessage = bar->isVisible() ? bar->value() : -1;
        return QMessageBox::Ok;
    };
    press(w, "cmdCreateBackup");
    disconnect(c);
    QCOMPARE(barAtMessage, 100);
    probe.close();
    // The handle has to let go of the connection before the name is removed; Qt complains about a
    // connection that is removed while still in use. The queries were local to the slot and are
    // gone already.
    probe = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));

    QStringList values;
    QList<int> rising;
    int duringCopy = 0;
    for (const Seen &s : std::as_const(seen)) {
        values << QString::number(s.value) + (s.duringCopy ? QStringLiteral("c") : QString());
        // The value 0 is left out: it is where the bar starts and does not show that it moved
        // while the copy ran.
        duringCopy += s.duringCopy && s.value > 0;
    }
    qInfo("bar values (c: while the database was being copied): %s", qPrintable(values.join(QLatin1Char(' '))));
    QCOMPARE(texts(guard), QStringList{clsHuffman::BackupSavedText() + QStringLiteral("\r\n") + clsHuffman::BackupReminderText()});
    // The values rise from 0 to 100; the window sets the bar back to 0 at the end.
    QVERIFY(seen.size() > 20);
    QCOMPARE(seen.last().value, 0);
    // The closing 0 has just been checked and would spoil the test for rising values: 0, 40, 100,
    // 0 is not sorted, 0, 40, 100 is.
    seen.removeLast();
    for (const Seen &s : std::as_const(seen))
        rising << s.value;
    QVERIFY(std::is_sorted(rising.begin(), rising.end()));
    QCOMPARE(rising.last(), 100);
    QVERIFY2(duringCopy >= 5, "the bar stood still while the database was copied");
}

void tst_companywindows::restoreRefusesForeignFile()
{
    Msg::ScriptGuard guard;
    // The function is written in place and called at once, giving a filled NewCompany without a
    // named variable. This school goes through the real creation and is therefore in the company
    // register.
    const Companies::MadeCompany m = Companies::createCompany([] {
        Companies::NewCompany c;
        c.school.name = QStringLiteral("Hill Side");
        c.userName = c.password = QStringLiteral("a");
        c.startDate = QDate(2024, 4, 1);
        c.endDate = QDate(2025, 3, 31);
        return c;
    }());
    // Taken before the window opens and compared after the refusal: a restore that fails must
    // leave the live database the same to the last byte.
    const QByteArray live = hashOf(App::companyDatabaseFile(m.folder));
    QTemporaryDir files;
    {
        QFile f(QDir(files.path()).filePath(QStringLiteral("notes.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Homework for class IV: read chapter 3.\n");
    }
    QWidget *w = open("frmRestore");
    // This window asks for the company first and the file second, the reverse of the backup
    // window.
    press(w, "cmdRestore");
    QCOMPARE(guard.last().text, QStringLiteral("Select Company to restore"));
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(m.folder));
    press(w, "cmdRestore");
    QCOMPARE(guard.last().text, QStringLiteral("Select Backup File Path and then Click Restore Button..."));
    QCOMPARE(guard.last().title, QStringLiteral("Select Path ..."));
    static_cast<frmRestore *>(w)->showFolder(files.path());
    // Called directly with the bare file name, which belongs to the folder shown just before. The
    // folder has to be set first.
    static_cast<frmRestore *>(w)->File1_Click(QStringLiteral("notes.txt"));
    guard.clear();
    press(w, "cmdRestore");
    QCOMPARE(guard.shown().size(), 1);
    // A chosen file that is no backup is reported as an error with its number, unlike a bad
    // company template, which is described in words alone.
    QVERIFY(guard.last().text.startsWith(QStringLiteral("Error No. : ")));
    // After a failed restore the program goes on: it is not asked to end, the button works again
    // and the bar is hidden.
    QVERIFY(!m_ended);
    QVERIFY(child<QWidget>(w, "cmdRestore")->isEnabled());
    QVERIFY(!child<QProgressBar>(w, "ProgressBar1")->isVisible());
    QCOMPARE(hashOf(App::companyDatabaseFile(m.folder)), live);
    QCOMPARE(listing(m.folder), QStringList{"Corebook12.mdb"});
    // Changing the folder empties the chosen file.
    static_cast<frmRestore *>(w)->showFolder(files.path());
    QVERIFY(child<QLabel>(w, "Label1_1")->text().isEmpty());
    // A drive that cannot be read is said so, and the lists go back to the system drive.
    static_cast<frmRestore *>(w)->File1_Click(QStringLiteral("notes.txt"));
    guard.clear();
    // A folder that does not exist plays the unreadable drive. The file chosen before must be
    // forgotten along with it, or Restore would still act on a file that is no longer shown.
    static_cast<frmRestore *>(w)->Drive1_Change(QDir(files.path()).filePath(QStringLiteral("no such drive")));
    QCOMPARE(texts(guard), QStringList{"Drive Can not be Accessed ..."});
    QCOMPARE(guard.last().title, QStringLiteral("Drive not Accessed ..."));
    QVERIFY(child<QLabel>(w, "Label1_1")->text().isEmpty());
    QCOMPARE(child<QComboBox>(w, "Drive1")->currentText(), QDir::rootPath());
}

void tst_companywindows::deleteAsksForTheWord()
{
    Msg::ScriptGuard guard;
    const QString folder = m_pf->makeCompany(QStringLiteral("Data/Data 3"));
    QWidget *w = open("frmDeleteCompany");
    QCOMPARE(w->windowTitle(), QStringLiteral("Delete Company"));
    // Near misses in case and in blanks at either end: the word is compared exactly, neither
    // trimmed nor folded, unlike the sign-in password.
    for (const QString &word : {QStringLiteral("VUJ"), QStringLiteral(" vuj"), QStringLiteral("vuj ")}) {
        type(w, "txtPassword", word);
        press(w, "cmdDelete");
        QCOMPARE(guard.last().text, QStringLiteral("Please Enter [vuj] to confirm delete"));
        QCOMPARE(guard.last().title, QStringLiteral("Can not delete"));
    }
    // With the right word the next thing missing is the company, so the word is checked first and
    // the confirming question comes last of all.
    type(w, "txtPassword", "vuj");
    press(w, "cmdDelete");
    QCOMPARE(guard.last().text, QStringLiteral("No company has been selected to delete"));
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(folder));
    // Answering No leaves the database in place and the window open, so the clerk can pick again
    // or close it.
    guard.answer(QMessageBox::No);
    press(w, "cmdDelete");
    QCOMPARE(guard.last().text, QStringLiteral("Are you sure to delete the company\r\rThis Action will be irreversible"));
    QCOMPARE(guard.last().title, QStringLiteral("Confirm Delete"));
    QCOMPARE(guard.last().icon, Msg::Icon::Critical);
    QVERIFY(QFileInfo(App::companyDatabaseFile(folder)).isFile());
    QVERIFY(Workspace::openInstance(QStringLiteral("frmDeleteCompany")));
}

void tst_companywindows::companyListNamesTheSelectedSchool()
{
    // The company list's path box names the selected school, or nothing, when the list comes back
    // after a school was created or deleted.
    Msg::ScriptGuard guard;
    const QString alpha = m_pf->makeCompany(QStringLiteral("Data/Data 1"), QStringLiteral("Alpha"));
    const QString bravo = m_pf->makeCompany(QStringLiteral("Data/Data 2"), QStringLiteral("Bravo"));
    auto *list = new frmCompanyMaster;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->load();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list, TestSupport::kWindowWaitMs));
    list->activateWindow();
    // The list has to be the active window before keys are sent to it, and the activation arrives
    // with later events.
    QTRY_VERIFY(list->isActiveWindow());
    auto *lv1 = child<QTreeWidget>(list, "lv1");
    auto *path = child<QLineEdit>(list, "txtSearch");
    // Brings the clerk back to the list: closes every other window, lets the deletions run and
    // activates the list, waiting until it is active, since that is when the box and the rows are
    // compared.
    const auto backToList = [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != list && w->isVisible())
                w->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        list->activateWindow();
        QTRY_VERIFY(list->isActiveWindow());
    };
    lv1->setFocus();
    // Down goes from the first school to the second, so the box must follow from Alpha's folder to
    // Bravo's.
    QTest::keyClick(lv1, Qt::Key_Down);
    QCOMPARE(path->text(), bravo);

    press(list, "cmdCreateCompany");
    QWidget *create = Workspace::openInstance(QStringLiteral("frmCreateCompany"));
    QVERIFY(create);
    QTRY_VERIFY(create->isActiveWindow());
    type(create, "txtCompanyName", "Charlie");
    type(create, "txtSessionName", "2024-25");
    type(create, "txtUserName", "admin");
    type(create, "txtPassword", "admin");
    press(create, "cmdAdd");
    QCOMPARE(guard.last().title, QStringLiteral("Company Created Successfully"));
    backToList();
    QCOMPARE(lv1->topLevelItemCount(), 3);
    QVERIFY(lv1->currentItem());
    // Compares the box with the row that is current instead of with a fixed folder: which school
    // is selected after the reload is left open, but the two must agree.
    QCOMPARE(path->text(), lv1->currentItem()->text(2));

    press(list, "cmdMore");
    press(list, "cmdDeleteCompany");
    QWidget *del = Workspace::openInstance(QStringLiteral("frmDeleteCompany"));
    QVERIFY(del);
    QTRY_VERIFY(del->isActiveWindow());
    press(del, "cmdSelectCompany");
    QVERIFY(pickCompany(bravo));
    type(del, "txtPassword", "vuj");
    guard.answer(QMessageBox::Yes);
    press(del, "cmdDelete");
    QCOMPARE(guard.last().text, QStringLiteral("Company has been deleted successfully"));
    backToList();
    QCOMPARE(lv1->topLevelItemCount(), 2);
    QVERIFY(lv1->currentItem());
    QCOMPARE(path->text(), lv1->currentItem()->text(2));
    // The deleted school was the one selected earlier, so its path is what a box that had not been
    // refreshed would still show.
    QVERIFY(path->text() != bravo);
    // The two schools left are Alpha and Charlie. Charlie was given "Data 3" because "Data 1" and
    // "Data 2" were taken when it was created.
    QVERIFY(path->text() == alpha || path->text().endsWith(QLatin1String("Data 3")));
}

// A school listed unread because another program was saving into it while the company list read it is read
// again once a refresh, a backup or a restore of it has succeeded: by the time the clerk is told it succeeded,
// the list shows the school by its name and session, as it is now.
void tst_companywindows::listReadsTheSchoolAgainAfterItsWork_data()
{
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("succeeded");   // the box that says so
    QTest::newRow("refresh") << "refresh" << "Company has been refreshed successfully";
    QTest::newRow("backup") << "backup" << "Your database is now Backed up and saved.\r\nRemember to Back your database everyday";
    QTest::newRow("restore") << "restore" << "Database restored successfully\rPlease restart the application";
}

// First the list is made to show the school as unread, then one of the three kinds of work is
// done, and the row is looked at twice: while the success box is up and again afterwards.
void tst_companywindows::listReadsTheSchoolAgainAfterItsWork()
{
    QFETCH(QString, work);
    QFETCH(QString, succeeded);
    const QString alpha = m_pf->makeCompany(QStringLiteral("Data/Data 1"), QStringLiteral("Alpha"));
    m_pf->makeCompany(QStringLiteral("Data/Data 2"), QStringLiteral("Bravo"));
    App::CompanyDatabase().close();
    const QString file = App::companyDatabaseFile(alpha);
    QTemporaryDir backups;
    const QString backupFile = QDir(backups.path()).filePath(QStringLiteral("alpha.bk"));
    if (work == QLatin1String("restore")) {
        // The backup restored is of the school as it was; the school was renamed since.
        clsHuffman huffman;
        Companies::backupCompany(alpha, backupFile, huffman);
        Open o(alpha, QStringLiteral("test-rename"));
        // Renamed after the backup, so that after the restore the list must say "Alpha" again; a
        // name read from the file before the restore would be "Alpha Renamed".
        o.db.exec(QStringLiteral("UPDATE Company SET CompanyName = 'Alpha Renamed'"));
    }

    // Another program in the middle of a save while the list reads; the clerk stops the list's wait for it.
    LongTask::setTiming(0, 20);
    const auto timing = qScopeGuard([] { LongTask::setTiming(250, 100); });
    sqlite3 *other = nullptr;
    // A bare SQLite connection plays the other program. Its locks work against the list's
    // connection in the same way as those of another process.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    const auto closeOther = qScopeGuard([other] { sqlite3_close_v2(other); });
    // An exclusive transaction keeps readers out as well as writers, so the list cannot read the
    // school. The update sets the city to itself and changes no data.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE Company SET City = City", nullptr, nullptr, nullptr), SQLITE_OK);
    int waits = 0;
    QTimer stopper;
    // An interval of 0 fires on each pass of the event loop, including the one that runs while
    // load() waits. That is how a key can be pressed in the middle of a call that has not yet
    // returned.
    stopper.setInterval(0);
    connect(&stopper, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
        // Three signs have to agree, the window's name, its being visible and its text, so that
        // Escape cannot stop some other long task by mistake.
        if (box && box->objectName() == QLatin1String("progressWindow") && box->isVisible()
            && box->labelText().startsWith(QLatin1String("Waiting for a school"))) {
            ++waits;
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    stopper.start();
    auto *list = new frmCompanyMaster;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->load();
    list->show();
    // Stopped before any further work, or it could also cancel a wait belonging to the refresh,
    // backup or restore that follows.
    stopper.stop();
    // One wait for two schools: Alpha was waited for once and given up after Escape, and Bravo was
    // read without waiting.
    QCOMPARE(waits, 1);
    auto *lv1 = child<QTreeWidget>(list, "lv1");
    // The school's name and the start of its session, read afresh from the first row at each call,
    // so that it can be used before, during and after the work.
    const auto row = [lv1] { return QStringList{lv1->topLevelItem(0)->text(0), lv1->topLevelItem(0)->text(3)}; };
    QCOMPARE(lv1->topLevelItemCount(), 2);
    // An unread school is listed under its folder's name with the busy text in brackets and no
    // session date, instead of being left out.
    QCOMPARE(row(), (QStringList{QStringLiteral("Data 1 (%1)").arg(CompanyWalk::busyText()), QString()}));
    // The other program's save is over; without this the work below would meet the same lock.
    QCOMPARE(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);

    // What the list shows of the school when the clerk is told the work succeeded.
    Msg::ScriptGuard guard;
    QStringList shownThen;
    // Takes the row at the moment the success box appears. If that box never comes, shownThen
    // stays empty and the comparison fails.
    guard.s.handler = [&](const Msg::Box &b) {
        if (b.text == succeeded)
            shownThen = row();
        // Agrees to every question that offers Yes and closes the other boxes with Ok, so all
        // three kinds of work can share one handler.
        return b.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    };
    if (work == QLatin1String("refresh")) {
        lv1->setCurrentItem(lv1->topLevelItem(0));
        lv1->setFocus();
        // F7 refreshes the current school, which is why the row is made current and the list given
        // the focus first.
        QTest::keyClick(lv1, Qt::Key_F7);
    } else if (work == QLatin1String("backup")) {
        Companies::setFolderChooser([&](QWidget *, const QString &) { return backups.path(); });
        QWidget *backup = open("frmBackup");
        press(backup, "cmdSelectCompany");
        QVERIFY(pickCompany(alpha));
        press(backup, "cmdBrowse");
        press(backup, "cmdCreateBackup");
    } else {
        QWidget *restore = open("frmRestore");
        press(restore, "cmdSelectCompany");
        QVERIFY(pickCompany(alpha));
        static_cast<frmRestore *>(restore)->showFolder(backups.path());
        static_cast<frmRestore *>(restore)->File1_Click(QStringLiteral("alpha.bk"));
        press(restore, "cmdRestore");
        QVERIFY(m_ended);
    }
    QVERIFY2(guard.last().text == succeeded, qPrintable(guard.last().text));
    const QStringList real{QStringLiteral("Alpha"), QStringLiteral("01-04-2024")};
    // Both moments are compared: the row must already be right when the clerk reads the message,
    // and still be right when everything has finished.
    QCOMPARE(shownThen, real);
    QCOMPARE(row(), real);
    QCOMPARE(lv1->topLevelItem(1)->text(0), QStringLiteral("Bravo"));
    QCOMPARE(child<QLineEdit>(list, "txtSearch")->text(), lv1->currentItem()->text(2));
}

void tst_companywindows::dataFolderWindow()
{
    Msg::ScriptGuard guard;
    QTemporaryDir deep;
    // The part written here is 54 characters long by itself, so the whole path passes the 50
    // checked below wherever the temporary folder lies. It must be stored without being cut.
    const QString longFolder = QDir(deep.path()).filePath(QStringLiteral("schools of the trust/every session since the first one"));
    QVERIFY(QDir().mkpath(longFolder));
    QVERIFY(longFolder.size() > 50);
    QWidget *w = open("frmChangeDatabasePath");
    QCOMPARE(w->windowTitle(), QStringLiteral("Database Path"));
    QCOMPARE(child<QLineEdit>(w, "txtPath")->text(), QStringLiteral("Data"));
    // The title differs from the backup window's just in its capital letters, and the comparison
    // tells them apart.
    Companies::setFolderChooser([&](QWidget *, const QString &title) {
        return title == QLatin1String("Please Select a Folder") ? longFolder : QString();
    });
    press(w, "cmdChange");
    QCOMPARE(child<QLineEdit>(w, "txtPath")->text(), QDir::toNativeSeparators(longFolder));
    press(w, "cmdSave");
    QCOMPARE(texts(guard), QStringList{"Database Path Successfully Changed"});
    App::CompaniesDatabase().open(App::companiesDatabaseFile());
    // Read back from the register's database instead of the window, which shows that the folder
    // was stored, with the platform's separators.
    QCOMPARE(Companies::readDataFolder(App::CompaniesDatabase()), QDir::toNativeSeparators(longFolder));
    // A cancelled chooser changes nothing.
    guard.clear();
    // Saving closes the window, so this is a new one that has read the saved folder. The text
    // checked below comes from the register and not from the earlier choice.
    w = open("frmChangeDatabasePath");
    Companies::setFolderChooser([&](QWidget *, const QString &) { return QString(); });
    press(w, "cmdChange");
    QCOMPARE(child<QLineEdit>(w, "txtPath")->text(), QDir::toNativeSeparators(longFolder));
}

void tst_companywindows::mapPathWindow()
{
    Msg::ScriptGuard guard;
    const Companies::MadeCompany m = Companies::createCompany([] {
        Companies::NewCompany c;
        c.school.name = QStringLiteral("River Bank");
        c.userName = c.password = QStringLiteral("a");
        return c;
    }());
    // Lies in the data folder, so the picker lists it, but has no row in the register. Mapping it
    // therefore finds nothing to change.
    const QString unregistered = m_pf->makeCompany(QStringLiteral("Data/Data 8"));
    QWidget *w = open("frmMapCompanyPath");
    press(w, "cmdMapPath");
    QCOMPARE(guard.last().text, QStringLiteral("No company has been selected to map database path"));
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(m.folder));
    // The folder need not exist, since just the text is stored. The apostrophe checks that it
    // reaches the register whole; each doubled backslash in the source is a single one in the
    // path.
    type(w, "txtPath", "E:\\Schools\\River's Bank");
    guard.answer(QMessageBox::No);
    press(w, "cmdMapPath");
    QCOMPARE(guard.last().title, QStringLiteral("Confirm Path"));
    QVERIFY(guard.last().text.contains(QStringLiteral("\rMapped (New) Database Path : E:\\Schools\\River's Bank\r\r")));
    App::CompaniesDatabase().open(App::companiesDatabaseFile());
    // After No the register still has its row under the school's real folder.
    QCOMPARE(Companies::registerRowsOf(App::CompaniesDatabase(), m.folder).size(), 1);
    // Not in the register: said so, nothing "mapped successfully".
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(unregistered));
    guard.answer(QMessageBox::Yes);
    press(w, "cmdMapPath");
    QVERIFY(guard.last().text.contains(QStringLiteral("not in the company register")));
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(m.folder));
    // The successful mapping comes last: from then on the register names the other path, and the
    // row is no longer found under m.folder.
    guard.answer(QMessageBox::Yes);
    press(w, "cmdMapPath");
    QCOMPARE(guard.last().text, QStringLiteral("Company has been mapped successfully"));
    App::CompaniesDatabase().open(App::companiesDatabaseFile());
    QCOMPARE(App::CompaniesDatabase().first(QStringLiteral("SELECT Path FROM Company"))->text("Path"),
             QStringLiteral("E:\\Schools\\River's Bank"));
}

void tst_companywindows::sessionPairs()
{
    Msg::ScriptGuard guard;
    const QString folder = m_pf->makeCompany(QStringLiteral("Data/Data 4"));
    fillSchool(folder);
    QWidget *w = open("frmChangeSession");
    QCOMPARE(w->windowTitle(), QStringLiteral("Change Session"));
    press(w, "cmdCreateCompany");
    // The boxes are counted without being cleared, so 1 and then 2 show that each press was
    // refused with exactly one message.
    QCOMPARE(texts(guard).size(), 1);   // refused: no school picked
    press(w, "cmdSelectCompany");
    QVERIFY(pickCompany(folder));
    press(w, "cmdCreateCompany");
    QCOMPARE(texts(guard).size(), 2);   // refused: no session name
    QVERIFY(listing(QDir(m_pf->path()).filePath(QStringLiteral("Data"))).filter(QStringLiteral("Data 5")).isEmpty());

    auto *from = child<QComboBox>(w, "cboClassName");
    auto *to = child<QComboBox>(w, "cboClassName1");
    auto *lv1 = child<QTreeWidget>(w, "lv1");
    QCOMPARE(from->count(), 6);
    from->setCurrentIndex(from->findText("I"));
    to->setCurrentIndex(to->findText("II"));
    press(w, "cmdAddItem");
    // The same pair a second time: a class may be left just once, because its students cannot be
    // moved into two classes.
    press(w, "cmdAddItem");
    QCOMPARE(guard.last().text, QStringLiteral("I Class has been already entered\rPlease select another class"));
    QCOMPARE(lv1->topLevelItemCount(), 1);
    from->setCurrentIndex(from->findText("III"));
    to->setCurrentIndex(to->findText("IV"));
    press(w, "cmdAddItem");
    QCOMPARE(lv1->topLevelItemCount(), 2);
    // Double-click takes the pair back into the two lists.
    lv1->setCurrentItem(lv1->topLevelItem(0));
    // A hidden column has no area to click, so the position is taken from the second one.
    const QPoint row = lv1->visualRect(lv1->model()->index(0, 1)).center();   // the first column is hidden
    // A double-click begins with an ordinary click, which is sent first so that the row is pressed
    // and current as it would be with a real mouse.
    QTest::mouseClick(lv1->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QTest::mouseDClick(lv1->viewport(), Qt::LeftButton, Qt::NoModifier, row);
    QCOMPARE(lv1->topLevelItemCount(), 1);
    QCOMPARE(from->currentText(), QStringLiteral("I"));
    QCOMPARE(to->currentText(), QStringLiteral("II"));
    // Delete removes the selected pair.
    lv1->setFocus();
    lv1->setCurrentItem(lv1->topLevelItem(0));
    QTest::keyClick(lv1, Qt::Key_Delete);
    QCOMPARE(lv1->topLevelItemCount(), 0);
    // Picking the start date moves the end date's year only.
    child<QDateEdit>(w, "dtpStartDate")->setDate(QDate(2026, 6, 1));
    // From 01-06-2026 the end becomes 31-03-2027: day and month stay as they were and the year is
    // the one after the start, so it is not 31-05-2027.
    QCOMPARE(child<QDateEdit>(w, "dtpEndDate")->date(), QDate(2027, 3, 31));
}

void tst_companywindows::repairStopsWithoutCompany()
{
    Msg::ScriptGuard guard;
    // Another company is open; the current folder names a company that is gone.
    const QString other = m_pf->openCompany(QStringLiteral("Data/Data 6"));
    App::CompanyDatabase().exec(QStringLiteral("INSERT INTO Items (ItemId) VALUES (1)"));
    // The open connection and the current folder now disagree. The repair has to go by the folder
    // and fail, instead of working on whatever company happens to be open.
    App::CurrentCompanyFolder = QDir(m_pf->path()).filePath(QStringLiteral("Data/Gone"));
    QWidget *w = open("frmRemoveNull");
    QCOMPARE(w->windowTitle(), QStringLiteral("Remove Null"));
    press(w, "cmdRemoveNull");
    QCOMPARE(guard.shown().size(), 1);
    QVERIFY(guard.last().text.startsWith(QStringLiteral("Error No. : ")));
    Open o(other);
    // The empty field of the open company is still null, so the refused repair wrote nothing into
    // the wrong school.
    QVERIFY(o.db.first(QStringLiteral("SELECT OT1 FROM Items"))->isNull("OT1"));
}

void tst_companywindows::financialYearWithoutRow()
{
    Msg::ScriptGuard guard;
    m_pf->openCompany(QStringLiteral("Data/Data 2"));
    // Leaves a company without any year, a state in which there is no row to show or to change.
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM FinancialYear"));
    QWidget *w = open("frmResetFinancialYear");
    QCOMPARE(guard.shown().size(), 1);   // the load reports the missing row
    QVERIFY(guard.last().text.startsWith(QStringLiteral("Error No. : 3021")));
    guard.clear();
    // The question is still asked although the load failed, so it needs an answer before the error
    // can come.
    guard.answer(QMessageBox::Yes);
    press(w, "cmdCreateCompany");
    QCOMPARE(guard.shown().size(), 2);   // the question, then the error; no success
    QVERIFY(guard.last().text.startsWith(QStringLiteral("Error No. : 3021")));
    // The reset changes an existing year and does not invent one: after the error the table is
    // still empty.
    QCOMPARE(count(App::CompanyDatabase(), "SELECT COUNT(*) FROM FinancialYear"), 0);
    w->close();
}

void tst_companywindows::transferRefusals()
{
    Msg::ScriptGuard guard;
    const QString folder = m_pf->openCompany(QStringLiteral("Data/Data 3"));
    fillSchool(folder);
    QWidget *w = open("frmSessionTransfer");
    QVERIFY(QTest::qWaitForWindowExposed(w, TestSupport::kWindowWaitMs));
    press(w, "cmdGo");
    QCOMPARE(guard.last().text, QStringLiteral("Invalid Session..!"));
    QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w, "txtSessionName"));
    guard.clear();
    // The target boxes are checked in turn, session, then class, so each step below supplies one
    // more id and expects the next complaint.
    press(w, "txtTransfer");
    QCOMPARE(guard.last().text, QStringLiteral("Invalid New Session..!"));
    // Typing a name without picking leaves the id empty: still refused.
    type(w, "txtClassName1", "IV");
    // The id boxes are filled directly, which stands for having picked a row. The transfer goes by
    // these ids, not by the names that can be read.
    child<QLineEdit>(w, "txtSessionID1")->setText(QStringLiteral("2"));
    press(w, "txtTransfer");
    QCOMPARE(guard.last().text, QStringLiteral("Invalid New Class..!"));
    // With every id set and nothing ticked: nothing written, no message.
    child<QLineEdit>(w, "txtClassID1")->setText(QStringLiteral("4"));
    child<QLineEdit>(w, "txtSectionID1")->setText(QStringLiteral("1"));
    const qint64 before = count(App::CompanyDatabase(), "SELECT COUNT(*) FROM Student");
    guard.clear();
    press(w, "txtTransfer");
    QVERIFY(guard.shown().isEmpty());
    QCOMPARE(count(App::CompanyDatabase(), "SELECT COUNT(*) FROM Student"), before);
    // Select all ticks every listed student and relabels the box.
    child<QLineEdit>(w, "txtSessionID")->setText(QStringLiteral("1"));
    child<QLineEdit>(w, "txtClassID")->setText(QStringLiteral("1"));
    child<QLineEdit>(w, "txtSectionID")->setText(QStringLiteral("1"));
    press(w, "cmdGo");
    auto *chk = child<QCheckBox>(w, "chkSelectAll");
    // click() switches the box as a user would and runs its handler; setting the state of the rows
    // directly would leave the relabelling untested.
    chk->click();
    QCOMPARE(chk->text(), QStringLiteral("Unselect All"));
    auto *lvClass = child<QTreeWidget>(w, "lvClass");
    QCOMPARE(lvClass->topLevelItemCount(), 1);
    QCOMPARE(lvClass->topLevelItem(0)->checkState(0), Qt::Checked);
    press(w, "txtTransfer");
    // One more than before: the copy is added and the student's old row is kept.
    QCOMPARE(count(App::CompanyDatabase(), "SELECT COUNT(*) FROM Student"), before + 1);
    QCOMPARE(child<QTreeWidget>(w, "lvCategory")->topLevelItemCount(), 1);
    w->close();
}

void tst_companywindows::transferCurrentSessionAndMasters()
{
    Msg::ScriptGuard guard;
    const QString folder = m_pf->openCompany(QStringLiteral("Data/Data 3"));
    fillSchool(folder);
    // The name matches a session that the filled school has as number 1, so the window can find
    // its id when it opens.
    App::CompanyDatabase().exec(QStringLiteral("UPDATE Company SET SessionName = '2024-25'"));
    QStringList masters;
    // The master windows stand in as factories that note the opening and make nothing.
    for (const char *name : {"frmClass", "frmSection"})
        Workspace::registerWindow({QLatin1String(name), QStringLiteral("A master window"), Workspace::Reuse::Single, [&masters, name] {
                                       masters << QLatin1String(name);
                                       return static_cast<QWidget *>(nullptr);
                                   }});
    // Opened after the company's session name is set and the factories are registered, because the
    // current session is looked up as the window loads.
    QWidget *w = open("frmSessionTransfer");
    QVERIFY(QTest::qWaitForWindowExposed(w, TestSupport::kWindowWaitMs));
    // The company's own session is the one the students are listed from.
    QCOMPARE(child<QLineEdit>(w, "txtSessionName")->text(), QStringLiteral("2024-25"));
    QCOMPARE(child<QLineEdit>(w, "txtSessionID")->text(), QStringLiteral("1"));
    child<QLineEdit>(w, "txtClassID")->setText(QStringLiteral("2"));
    child<QLineEdit>(w, "txtSectionID")->setText(QStringLiteral("1"));
    press(w, "cmdGo");
    QVERIFY(guard.shown().isEmpty());
    QCOMPARE(child<QTreeWidget>(w, "lvClass")->topLevelItemCount(), 1);
    // Class 2 holds student 11, whose third column reads R11; student 10, in class 1, must not be
    // listed.
    QCOMPARE(child<QTreeWidget>(w, "lvClass")->topLevelItem(0)->text(2), QStringLiteral("R11"));
    // F3 opens the master window of the box's table; sessions have none.
    for (const char *box : {"txtSessionName", "txtClassName", "txtSectionName", "txtSessionName1", "txtClassName1", "txtSectionName1"}) {
        auto *e = child<QLineEdit>(w, box);
        e->setFocus();
        QTest::keyClick(e, Qt::Key_F3);
    }
    // Six boxes but four openings: the two session boxes add nothing, and the class and section
    // boxes add theirs in the order in which F3 was pressed.
    QCOMPARE(masters, (QStringList{"frmClass", "frmSection", "frmClass", "frmSection"}));
    // F3 in the drop-down list acts for the box that filled it.
    masters.clear();
    auto *e = child<QLineEdit>(w, "txtSectionName1");
    // Focus in the box fills the shared drop-down list for it. When the focus then moves into the
    // list, F3 must still go by the section box that filled it.
    e->setFocus();
    auto *temp = child<QTreeWidget>(w, "lvwTemp");
    temp->setFocus();
    QTest::keyClick(temp, Qt::Key_F3);
    QCOMPARE(masters, QStringList{"frmSection"});
    w->close();
}

QTEST_MAIN(tst_companywindows)
#include "tst_companywindows.moc"
