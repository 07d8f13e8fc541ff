// End to end: sign in to a school, work in the main window (commands, shortcuts, the strip),
// close it and come back to the company list; sign in again.
#include "AppState.h"
#include "CommandTable.h"
#include "MdiMain.h"
#include "Messages.h"
#include "OpenWindowStrip.h"
#include "ShellWindows.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "frmLogin.h"
#include "mgButton.h"
#include "mgRibbon.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

namespace {
// A working window with a header, which can hold an entry that is not saved.
class Working : public QWidget {
public:
    explicit Working(const QString &name, const QString &header)
    {
        setObjectName(name);
        setWindowTitle(name);
        auto *l = new QLabel(header, this);
        l->setObjectName(QStringLiteral("lblHeader"));
        (new QVBoxLayout(this))->addWidget(l);
    }
    bool keepOpen = false;

protected:
    void closeEvent(QCloseEvent *e) override
    {
        if (keepOpen)
            e->ignore();
        else
            e->accept();
    }
};

void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// Clicks a ribbon button as the user does: its tab first, then the button.
void clickRibbon(MdiMain *main, int tab, const QString &key)
{
    mgRibbon *r = main->ribbon();
    QTest::mouseClick(r, Qt::LeftButton, {}, r->elementPixelRect(RibbonEl::TabMouse, tab).center());
    for (int e = 1; e <= r->highestIndex(RibbonEl::ButMouse); ++e)
        if (r->element(RibbonEl::ButMouse, e)->tag == key && r->element(RibbonEl::ButMouse, e)->visible) {
            QTest::mouseClick(r, Qt::LeftButton, {}, r->elementPixelRect(RibbonEl::ButMouse, e).center());
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no ribbon button ") + key));
}

QWidget *topLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}
} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void signInWorkAndReturn();
    void closingWaitsForAnEntryInProgress();

private:
    MdiMain *signIn(const QString &password);
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    QString m_company;
};

void TestMainWindow::init()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
    m_company = m_folder->makeCompany(QStringLiteral("Data 1"), QStringLiteral("Alpha"), QStringLiteral("Beta"));
    App::CurrentCompanyFolder = m_company;
    QDir(m_folder->path()).mkpath(QStringLiteral("Data"));   // the company list's data folder
    Workspace::setEndProgram([] {});
    CommandTable::clearWindows();
    ShellWindows::registerAll();
    CommandTable::registerWindow(QStringLiteral("frmFeesTransaction"),
                                 [] { return new Working(QStringLiteral("frmFeesTransaction"), QStringLiteral("FEES RECEIPT")); });
}

void TestMainWindow::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    settle();
    CommandTable::clearWindows();
    CommandTable::setProcessStarter(nullptr);
    m_folder.reset();
}

MdiMain *TestMainWindow::signIn(const QString &password)
{
    auto *login = new frmLogin;
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->load();
    login->show();
    auto *users = login->findChild<QComboBox *>(QStringLiteral("cboUserName"));
    users->setCurrentIndex(users->findText(QStringLiteral("admin")));
    login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(password);
    login->signIn();
    settle();
    return qobject_cast<MdiMain *>(Workspace::mainWindow());
}

void TestMainWindow::signInWorkAndReturn()
{
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("ADMIN"));
    QVERIFY(main);
    QCOMPARE(main->windowTitle(), QStringLiteral("A Complete Orchardine [School Name: Alpha, Beta]"));
    QCOMPARE(App::CurrentUserPosition, QStringLiteral("SUPER USER"));
    QVERIFY(main->menuAction(QStringLiteral("mnuUserProfile"))->isVisible());
    QVERIFY(!topLevel("frmLogin"));

    // Two working windows from the ribbon's Settings tab; the strip lists both.
    clickRibbon(main, 2, QStringLiteral("57"));
    clickRibbon(main, 2, QStringLiteral("141"));
    clickRibbon(main, 2, QStringLiteral("57"));   // open already: only brought forward
    QCOMPARE(main->activeChild()->objectName(), QStringLiteral("frmCompany"));
    emit main->strip()->button(1)->clicked();
    QCOMPARE(main->activeChild()->objectName(), QStringLiteral("frmOptions"));
    QCOMPARE(main->strip()->buttonCount(), 2);
    QCOMPARE(main->strip()->button(0)->caption(), QStringLiteral("School Information"));
    QCOMPARE(main->strip()->button(1)->caption(), QStringLiteral("OPTIONS"));

    // Shortcuts work from inside a child window: F5 opens the fee receipt, F11 the calculator.
    QStringList started;
    CommandTable::setProcessStarter([&](const QString &p, const QString &) {
        started << p;
        return true;
    });
    QFile calc(QDir(m_folder->path()).filePath(QStringLiteral("Calc.exe")));
    QVERIFY(calc.open(QIODevice::WriteOnly));
    calc.close();
    QApplication::setActiveWindow(main);
    QWidget *inChild = main->activeChild()->findChild<QLineEdit *>(QStringLiteral("txtOT6"));
    QVERIFY(inChild);
    inChild->setFocus();
    QTest::keyClick(inChild, Qt::Key_F5);
    QCOMPARE(main->activeChild()->objectName(), QStringLiteral("frmFeesTransaction"));
    QTest::keyClick(main->activeChild(), Qt::Key_F11);
    QCOMPARE(started, QStringList{calc.fileName()});
    QCOMPARE(main->strip()->buttonCount(), 3);

    // Closing the main window closes its windows and the company, and shows the company list.
    main->runMenuCommand(QStringLiteral("mnuExit"));
    settle();
    QVERIFY(!main);
    QVERIFY(!Workspace::mainWindow());
    QVERIFY(!App::CompanyDatabase().isOpen());
    QVERIFY(topLevel("frmCompanyMaster"));
    QVERIFY(!topLevel("frmOptions"));
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));

    // Signing in again makes the main window anew, with one school suffix only.
    App::CurrentCompanyFolder = m_company;
    QPointer<MdiMain> again = signIn(QStringLiteral("admin"));
    QVERIFY(again);
    QCOMPARE(again->windowTitle(), QStringLiteral("A Complete Orchardine [School Name: Alpha, Beta]"));
    QCOMPARE(again->strip()->buttonCount(), 1);
    QVERIFY(again->childWindows().isEmpty());
    again->close();
    settle();
}

void TestMainWindow::closingWaitsForAnEntryInProgress()
{
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    main->runRibbonCommand(QStringLiteral("104"));
    auto *entry = static_cast<Working *>(main->activeChild());
    entry->keepOpen = true;
    main->close();
    settle();
    QVERIFY(main);
    QVERIFY(App::CompanyDatabase().isOpen());
    entry->keepOpen = false;
    main->close();
    settle();
    QVERIFY(!main);
    QVERIFY(topLevel("frmCompanyMaster"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
