// From the start of the program to a signed-in main window and back, driven as a user would.
#include "AppState.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmCompanyMaster.h"
#include "frmLogin.h"
#include "frmSplash.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void emptyProgramFolderReachesTheList();
    void splashHandsOverToTheList();
    void signInAndBack();
    void listIsBuiltAnewOnReturn();

private:
    template <class T> static T *shown()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }
};

void TestStartup::cleanup()
{
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    App::reset();
    App::setProgramFolder(QString());
}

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
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    QVERIFY(!splash->showsProgramPicture());
    QCOMPARE(splash->timer()->interval(), 5000);
    QVERIFY(splash->timer()->isActive());
    QCOMPARE(App::InputBackColor, QStringLiteral("15987693"));
    QCOMPARE(App::FocusBackColor, 0xFFFFFFu);
    QCOMPARE(splash->size(), QSize(625, 415));
    QPointer<frmSplash> guard(splash);
    splash->timerFired();
    QTRY_VERIFY(guard.isNull());
    QVERIFY(shown<frmCompanyMaster>());

    // The program folder's own picture replaces the built-in one.
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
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
    QTest::keyClick(lv1, Qt::Key_Return);
    QCOMPARE(App::CurrentCompanyFolder, folder);
    auto *login = shown<frmLogin>();
    QVERIFY(login);
    QCOMPARE(login->findChild<QComboBox *>("cboUserName")->currentText(), QStringLiteral("admin"));
    auto *pw = login->findChild<QLineEdit *>("txtPassword");
    QTest::keyClicks(pw, "ADMIN");
    QTest::keyClick(pw, Qt::Key_Return);
    QVERIFY(boxes.shown().isEmpty());
    QMainWindow *main = Workspace::mainWindow();
    QVERIFY(main && main->isVisible());
    QCOMPARE(main->windowTitle(), QStringLiteral("Orchardine [School Name: Orchard Public School, Shimla]"));
    QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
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
    QVERIFY(QTest::qWaitForWindowActive(list));
    auto *lv1 = list->findChild<QTreeWidget *>("lv1");
    QCOMPARE(lv1->topLevelItemCount(), 1);
    // Another window of the program takes over (a company window), a company is made, the user
    // comes back to the list.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    prog.makeCompany("Data/Data 2", "Second");
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    QTRY_COMPARE(lv1->topLevelItemCount(), 2);
    // A box of the list's own does not make it list again.
    prog.makeCompany("Data/Data 3", "Third");
    auto *own = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Orchardine"), QStringLiteral("x"), QMessageBox::Ok, list);
    own->show();
    own->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(own));
    delete own;
    list->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(list));
    QCOMPARE(lv1->topLevelItemCount(), 2);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
