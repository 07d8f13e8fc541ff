// The home dashboard in the main window: Ctrl+Q shows it and the command reads "Hide &Home Screen";
// again hides it, never closing it (its dates, page and lists stay); its frame's close box hides it
// too and the command reads "Show &Home Screen" again; coming back to it from another child window
// refreshes it; closing the main window is not held up by it.
#include "../reports/SummaryFixture.h"
#include "WindowWait.h"
#include "../shell/ShellFixture.h"
#include "home/frmHome.h"
#include "summary/SummaryReports.h"

#include <QDateEdit>
#include <QMdiArea>
#include <QTabWidget>
#include <QTest>

class TestHomeToggle : public QObject {
    Q_OBJECT

private slots:
    void toggleKeepsTheWindow();
    void summaryCommands_data();
    void summaryCommands();
};

void TestHomeToggle::toggleKeepsTheWindow()
{
    ShellFixture f(QStringLiteral("SUPER USER"), [] { SummaryFixture::fill(App::CompanyDatabase()); });
    SummaryReports::registerWindows(&Workspace::registerWindow);
    ShellFixture::standIn(QStringLiteral("frmFeesRegister"), QStringLiteral("FEES REGISTER"));
    QVERIFY(QTest::qWaitForWindowActive(f.main, TestSupport::kWindowWaitMs));
    QAction *item = f.main->menuAction(QStringLiteral("mnuShowHomeScreen"));
    QCOMPARE(item->text(), QStringLiteral("Show &Home Screen"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    item->trigger();
    QCOMPARE(item->text(), QStringLiteral("Hide &Home Screen"));
    auto *home = qobject_cast<frmHome *>(f.main->defaultInstance(QStringLiteral("frmHome")));
    QVERIFY(home && home->isVisible());
    QVERIFY(home->refreshes() >= 1);
    auto *tabs = home->findChild<QTabWidget *>(QStringLiteral("SSTab1"));
    tabs->setCurrentIndex(1);
    home->findChild<QDateEdit *>(QStringLiteral("dtpDayBook"))->setDate(QDate(2024, 12, 31));

    // Hidden, not closed: the same window comes back with its page and dates, refreshed.
    item->trigger();
    QCOMPARE(item->text(), QStringLiteral("Show &Home Screen"));
    QVERIFY(!home->isVisible());
    const int before = home->refreshes();
    item->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(f.main->defaultInstance(QStringLiteral("frmHome")), home);
    QVERIFY(home->isVisible());
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(home->findChild<QDateEdit *>(QStringLiteral("dtpDayBook"))->date(), QDate(2024, 12, 31));
    QCOMPARE(home->refreshes(), before + 1);

    // Another child window and back: one refresh more.
    f.main->showWindow(QStringLiteral("frmFeesRegister"));
    QCOMPARE(home->refreshes(), before + 1);
    f.main->showWindow(QStringLiteral("frmHome"));
    QCOMPARE(home->refreshes(), before + 2);

    // The frame's close box puts it away like the command.
    f.main->findChild<QMdiArea *>()->activeSubWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(f.main->defaultInstance(QStringLiteral("frmHome")), home);
    QVERIFY(!home->isVisible());
    QCOMPARE(item->text(), QStringLiteral("Show &Home Screen"));
    QVERIFY(f.boxes.shown().isEmpty());

    // The main window still closes.
    QVERIFY(f.main->close());
}

void TestHomeToggle::summaryCommands_data()
{
    QTest::addColumn<bool>("ribbon");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("window");
    QTest::newRow("ribbon Fees Summary") << true << "124" << "frmFeesSummary";
    QTest::newRow("menu &Fees Summary") << false << "mnuFeesSummary" << "frmFeesSummary";
    QTest::newRow("ribbon Monthly") << true << "126" << "frmFeesMonthlySummary";
    QTest::newRow("menu Fees &Monthly Summary") << false << "mnuFeesMonthlySumary" << "frmFeesMonthlySummary";
}

void TestHomeToggle::summaryCommands()
{
    QFETCH(bool, ribbon);
    QFETCH(QString, command);
    QFETCH(QString, window);
    ShellFixture f;
    SummaryReports::registerWindows(&Workspace::registerWindow);
    auto run = [&] { ribbon ? f.main->runRibbonCommand(command) : f.main->runMenuCommand(command); };
    run();
    QWidget *w = f.main->activeChild();
    QVERIFY(w);
    QCOMPARE(w->objectName(), window);
    // A second command brings the same window to the front.
    run();
    QCOMPARE(f.main->activeChild(), w);
    QCOMPARE(f.main->childWindows().size(), 1);
    QVERIFY(f.boxes.shown().isEmpty());
}

QTEST_MAIN(TestHomeToggle)
#include "tst_home_toggle.moc"
