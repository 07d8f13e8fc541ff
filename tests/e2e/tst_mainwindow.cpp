// End to end: sign in to a school, work in the main window (commands, shortcuts, the strip),
// close it and come back to the company list; sign in again.
#include "AppState.h"
#include "CommandTable.h"
#include "FeeSetupCommands.h"
#include "MdiMain.h"
#include "ProgramWindows.h"
#include "Messages.h"
#include "OpenWindowStrip.h"
#include "ReceiptCommands.h"
#include "ShellWindows.h"
#include "StudentCommands.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "WindowDriver.h"
#include "FormKit.h"
#include "frmLogin.h"
#include "mgButton.h"
#include "mgRibbon.h"

#include "EntryHolder.h"
#include "../receipts/ReceiptFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>
#include <QTreeWidget>
#include <QWindow>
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
    void closingTellsOfAHalfEnteredReceipt();
    void altF4KeepsAReceiptTypedInTheReceiptWindow();
    void builtCommandsOpenTheirWindowOnce_data();
    void builtCommandsOpenTheirWindowOnce();
    void commandsOfWindowsNotBuiltSaySo();
    void childAccessKeyBeforeMenuTitle();
    void keyboardInTheWindowAfterItsShortcut();
    void windowsOpenAtTheirSize();

private:
    // The windows of every part of the program, registered as the program itself does.
    static void registerBuiltWindows();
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
    Workspace::clearWindows();
    ShellWindows::registerAll();
    Workspace::registerWindow({QStringLiteral("frmFeesTransaction"), QStringLiteral("The fees receipt window"), Workspace::Reuse::Single,
                               [] { return new Working(QStringLiteral("frmFeesTransaction"), QStringLiteral("FEES RECEIPT")); }});
}

void TestMainWindow::cleanup()
{
    // A box a closing window asks is answered, never left waiting for a clerk.
    Msg::ScriptGuard boxes;
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    WindowDriver::settleClosing();
    Workspace::clearWindows();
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
    WindowDriver::settleClosing();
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
    WindowDriver::settleClosing();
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
    WindowDriver::settleClosing();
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
    WindowDriver::settleClosing();
    QVERIFY(main);
    QVERIFY(App::CompanyDatabase().isOpen());
    entry->keepOpen = false;
    main->close();
    WindowDriver::settleClosing();
    QVERIFY(!main);
    QVERIFY(topLevel("frmCompanyMaster"));
}

// Brings another window in front of `receipt`, which holds an entry not saved, and closes the school: by the
// main window's close (its close box) or as the window system sends Alt+F4. Nothing closes; the clerk is told
// which window holds the entry, and it is shown in front.
static void closingWaitsForTheReceipt(const QPointer<MdiMain> &main, const QPointer<QWidget> &receipt, Msg::ScriptGuard &boxes, bool altF4)
{
    main->runRibbonCommand(QStringLiteral("21"));   // another window in front of it
    WindowDriver::settleClosing();
    QVERIFY(main->activeChild() != receipt.data());
    boxes.clear();
    if (altF4) {
        QVERIFY(main->windowHandle());
        main->windowHandle()->close();
    } else {
        main->close();
    }
    WindowDriver::settleClosing();
    QVERIFY(main);
    QVERIFY(receipt);
    QVERIFY(App::CompanyDatabase().isOpen());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Closing the school waits: the window \"FEES RECEIPT\" holds an entry that is "
                                               "not saved.\rSave it or cancel it there first."));
    QCOMPARE(main->activeChild(), receipt.data());
}

void TestMainWindow::closingTellsOfAHalfEnteredReceipt()
{
    // Closing the school (Alt+F4 on the main window, its close box) while a receipt is half-entered: nothing
    // closes; the clerk is told which window holds the entry, and it is shown in front.
    Workspace::registerWindow({QStringLiteral("frmFeesTransaction"), QStringLiteral("The fees receipt window"), Workspace::Reuse::Single,
                               [] {
                                   auto *w = new EntryHolder(QStringLiteral("FEES RECEIPT"));
                                   w->setObjectName(QStringLiteral("frmFeesTransaction"));
                                   return w;
                               }});
    Workspace::registerWindow({QStringLiteral("frmStudent"), QStringLiteral("The student window"), Workspace::Reuse::Single,
                               [] { return new Working(QStringLiteral("frmStudent"), QStringLiteral("STUDENT ENTRY FORM")); }});
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    main->runRibbonCommand(QStringLiteral("104"));
    QPointer<EntryHolder> receipt = dynamic_cast<EntryHolder *>(main->activeChild());
    QVERIFY(receipt);
    closingWaitsForTheReceipt(main, QPointer<QWidget>(receipt.data()), boxes, false);
    if (QTest::currentTestFailed())
        return;
    // Saved or cancelled: the school closes without a word.
    receipt->inProgress = false;
    boxes.clear();
    main->close();
    WindowDriver::settleClosing();
    QVERIFY(!main);
    QVERIFY(boxes.shown().isEmpty());
}

void TestMainWindow::altF4KeepsAReceiptTypedInTheReceiptWindow()
{
    // The real fee receipt window, a receipt half-typed there by keys; Alt+F4 on the main window (the close
    // the window system sends): the clerk is told which window holds the entry, it is shown in front, and
    // nothing closes. Once the entry is cancelled there, Alt+F4 closes the school.
    registerBuiltWindows();
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    ReceiptFixture::fill(App::CompanyDatabase());
    QApplication::setActiveWindow(main);
    const auto press = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        QVERIFY(to);
        QTest::keyClick(to, k, m);
        WindowDriver::settleClosing();
    };
    press(Qt::Key_F5);   // the fee receipt window, on Add
    QPointer<QWidget> receipt = main->activeChild();
    QVERIFY(receipt && receipt->objectName() == QLatin1String("frmFeesTransaction"));
    press(Qt::Key_Return);   // Add
    QCOMPARE(WindowDriver::focusName(), QStringLiteral("dtpDate"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    QCOMPARE(WindowDriver::focusName(), QStringLiteral("txtRegnNo"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A-1"));
    press(Qt::Key_Return);   // the student and the months due
    QCOMPARE(WindowDriver::focusName(), QStringLiteral("lv2"));
    press(Qt::Key_Space);    // the first month ticked
    auto *months = receipt->findChild<QTreeWidget *>(QStringLiteral("lv2"));
    QVERIFY(months && months->topLevelItem(0)->checkState(0) == Qt::Checked);
    const QString student = receipt->findChild<QLineEdit *>(QStringLiteral("txtStudent1"))->text();
    QCOMPARE(student, QStringLiteral("Asha "));

    closingWaitsForTheReceipt(main, receipt, boxes, true);
    if (QTest::currentTestFailed())
        return;
    // The entry is still there, its student on the window (coming back lists the months due afresh).
    QVERIFY(dynamic_cast<EntryWindow *>(receipt.data())->hasEntryInProgress());
    QCOMPARE(receipt->findChild<QLineEdit *>(QStringLiteral("txtStudent1"))->text(), student);

    // Cancelled there (Tab to its close button, Return, Yes): Alt+F4 closes the school without a word.
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    for (int i = 0; i < 30 && WindowDriver::focusName() != QLatin1String("cmdClose"); ++i)
        press(Qt::Key_Tab);
    QCOMPARE(WindowDriver::focusName(), QStringLiteral("cmdClose"));
    press(Qt::Key_Return);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    boxes.clear();
    main->windowHandle()->close();
    WindowDriver::settleClosing();
    QVERIFY(!main);
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(!App::CompanyDatabase().isOpen());
    QVERIFY(topLevel("frmCompanyMaster"));
}

void TestMainWindow::registerBuiltWindows()
{
    Workspace::clearWindows();
    ShellWindows::registerAll();
    StudentCommands::registerWindows(&Workspace::registerWindow);
    FeeSetupCommands::registerWindows(&Workspace::registerWindow);
    ReceiptCommands::registerWindows(&Workspace::registerWindow);
}

void TestMainWindow::builtCommandsOpenTheirWindowOnce_data()
{
    QTest::addColumn<QString>("command");   // a ribbon key or a menu item
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("strip");     // what its button in the strip reads
    const struct {
        const char *ribbon, *menu, *window, *strip;
    } rows[] = {
        {"21", "mnuStudent", "frmStudent", "STUDENT ENTRY FORM"},
        {"51", "mnuAddressBook", "frmAddressBook", "ADDRESS BOOK"},
        {"104", "mnuFeesTransaction", "frmFeesTransaction", "FEES RECEIPT"},
        {"105", "mnuMiscFeesReceipt", "frmMiscFeesReceipt", "MISC. FEES RECEIPT"},
        {"72", "mnuClass", "frmClass", "CLASS ENTRY"},
        {"81", "mnuSection", "frmSection", "SECTION ENTRY"},
        {"84", "mnuCaste", "frmCaste", "CASTE ENTRY"},
        {"86", "mnuCategory", "frmCategory", "CATEGORY ENTRY"},
        {"97", "mnuHouse", "frmHouse", "HOUSE ENTRY"},
        {"99", "mnuFeesHead", "frmFees", "CREATE FEES HEADING"},
        {"100", "mnuFeesPlan", "frmFeesPlan", "CONFIGURE FEES PLAN"},
        {"98", "mnuRoute", "frmRoute", "CREATE ROUTE MASTER"},
        {"101", "mnuRoutePlan", "frmRoutePlan", "CREATE ROUTE PLAN"},
        {"102", "mnuFeesConcession", "frmFeesConcession", "CONFIGURE STUDENT WISE FEES CONCESSION"},
        {"57", "mnuCompanyInfo", "frmCompany", "School Information"},
        {"6", "mnuUser", "frmUsers", "User's Information"},
        {"141", "mnuOptions", "frmOptions", "OPTIONS"},
        {"142", "mnuResetFinancialYear", "frmResetFinancialYear", "Reset Session Dates"},
        {nullptr, "mnuRemoveNull", "frmRemoveNull", "Remove Null"},
        {nullptr, "mnuUserProfile", "frmPosition", nullptr},   // no header of its own
    };
    for (const auto &r : rows) {
        if (r.ribbon)
            QTest::addRow("ribbon %s", r.ribbon) << QString::fromLatin1(r.ribbon) << r.window << QString::fromLatin1(r.strip);
        QTest::addRow("%s", r.menu) << QString::fromLatin1(r.menu) << r.window << QString::fromLatin1(r.strip);
    }
}

void TestMainWindow::builtCommandsOpenTheirWindowOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, strip);
    registerBuiltWindows();
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    auto run = [&](const QString &c) { c.startsWith(QLatin1String("mnu")) ? main->runMenuCommand(c) : main->runRibbonCommand(c); };
    auto names = [&] {
        QStringList n;
        for (QWidget *w : main->childWindows())
            n << w->objectName();
        return n;
    };

    run(command);
    WindowDriver::settleClosing();
    QCOMPARE(names(), QStringList{window});
    QPointer<QWidget> first = main->activeChild();
    QVERIFY(first);
    QCOMPARE(first->objectName(), window);
    QCOMPARE(main->strip()->buttonCount(), 1);
    if (!strip.isNull())
        QCOMPARE(main->strip()->button(0)->caption(), strip);
    QCOMPARE(main->strip()->button(0)->buttonStyle(), 4);

    // Another window comes in front; the same command again brings the first one forward, and
    // no second one is made.
    const QString other = window == QLatin1String("frmOptions") ? QStringLiteral("57") : QStringLiteral("141");
    run(other);
    WindowDriver::settleClosing();
    QVERIFY(main->activeChild() != first);
    run(command);
    WindowDriver::settleClosing();
    QCOMPARE(names().count(window), 1);
    QCOMPARE(names().size(), 2);
    QCOMPARE(main->activeChild(), first.data());
    QCOMPARE(main->strip()->buttonCount(), 2);
    QCOMPARE(main->strip()->button(0)->buttonStyle(), 4);
    QCOMPARE(main->strip()->button(1)->buttonStyle(), 5);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));

    // Ctrl+F4 typed in the window in front closes it, whichever control has the keyboard, and then the one behind.
    QVERIFY(QApplication::focusWidget() && first->isAncestorOf(QApplication::focusWidget()));
    WindowDriver::typeSlowly(WindowDriver::strokes(QStringLiteral("Ctrl+F4")));
    WindowDriver::settleClosing();
    QVERIFY(!first);
    QCOMPARE(names().size(), 1);
    WindowDriver::typeSlowly(WindowDriver::strokes(QStringLiteral("Ctrl+F4")));
    WindowDriver::settleClosing();
    QVERIFY(names().isEmpty());
    QVERIFY(main);

    main->close();
    WindowDriver::settleClosing();
    QVERIFY(!main);
}

// With every window of the program registered as at start-up, every command of both tables has its
// window, but for the three menu items with no window behind them, which report that in the error box.
void TestMainWindow::commandsOfWindowsNotBuiltSaySo()
{
    Workspace::clearWindows();
    registerProgramWindows();
    QCOMPARE(CommandTable::missingWindows(),
             (QStringList{QStringLiteral("frmCalendar"), QStringLiteral("frmConversion"), QStringLiteral("frmVoucherNumbering")}));
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    int commands = 0;
    auto check = [&](const CommandTable::Command &c, const QString &name, const std::function<void()> &run) {
        using K = CommandTable::Kind;
        const bool opensWindow = c.kind == K::ShowWindow || c.kind == K::OpenOn;
        if (!opensWindow || Workspace::hasWindow(c.window))
            return;
        ++commands;
        boxes.clear();
        run();
        QVERIFY2(main->childWindows().isEmpty(), qPrintable(name));
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("Error No. : 424\r") + CommandTable::windowDescription(c.window) +
                                        QStringLiteral(" is not a window of this program."));
    };
    for (const CommandTable::RibbonButton &b : CommandTable::ribbonButtons())
        check(b.command, b.key, [&] { main->runRibbonCommand(b.key); });
    for (const CommandTable::MenuItem &m : CommandTable::menuItems())
        if (!m.hidden)
            check(m.command, m.name, [&] { main->runMenuCommand(m.name); });
    QCOMPARE(commands, 3);
    main->close();
    WindowDriver::settleClosing();
}

QTEST_MAIN(TestMainWindow)
// Alt+A is the access key of a child window's "&Add" and of the menu title "&Administration": with the
// focus in the child window the button takes it, every time (the two never take turns); a letter no
// button of the child carries is left to the menu bar.
void TestMainWindow::childAccessKeyBeforeMenuTitle()
{
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    auto *w = new Working(QStringLiteral("frmStudent"), QStringLiteral("STUDENT"));
    auto *box = new QLineEdit(w);
    box->setObjectName(QStringLiteral("txtName"));
    w->layout()->addWidget(box);
    CommandButton *add = Form::button(w, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), 0, 0, 1200, 400);
    w->layout()->addWidget(add);
    int clicks = 0;
    connect(add, &mgButton::clicked, this, [&] { ++clicks; });
    main->addChild(w);
    WindowDriver::settleClosing();
    QApplication::setActiveWindow(main);
    for (int i = 1; i <= 3; ++i) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
        WindowDriver::settleClosing();
        QCOMPARE(clicks, i);
        QVERIFY(!QApplication::activePopupWidget());
    }
    // With the button disabled, a check box of the window with the same letter takes it.
    auto *all = new QCheckBox(QStringLiteral("Select &All"), w);
    w->layout()->addWidget(all);
    all->show();
    add->setEnabled(false);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
    WindowDriver::settleClosing();
    QCOMPARE(clicks, 3);
    QVERIFY(all->isChecked());
    QVERIFY(!QApplication::activePopupWidget());
    // Nothing of the window carries the letter: it is the menu bar's again.
    all->setEnabled(false);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_A, Qt::AltModifier);
    WindowDriver::settleClosing();
    QVERIFY(all->isChecked());
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    main->close();
    WindowDriver::settleClosing();
}

// Every window of the program opens in the workspace at least as large as it was made: none collapses
// to a title bar (a window that places its controls itself has no size hint of its own).
void TestMainWindow::windowsOpenAtTheirSize()
{
    Workspace::clearWindows();
    registerProgramWindows();
    Msg::ScriptGuard boxes;
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    int opened = 0;
    for (const CommandTable::MenuItem &m : CommandTable::menuItems()) {
        if (m.hidden || m.command.kind != CommandTable::Kind::ShowWindow || !Workspace::hasWindow(m.command.window))
            continue;
        QWidget *w = main->showWindow(m.command.window);
        WindowDriver::settleClosing();
        if (!w || !main->childWindows().contains(w))
            continue;   // a window that opens as a dialog of its own
        ++opened;
        // The strip shows it, highlighted.
        QVERIFY2(main->strip()->buttonCount() >= 1 && main->strip()->button(main->strip()->buttonCount() - 1)->buttonStyle() == 4,
                 qPrintable(m.command.window));
        QVERIFY2(w->width() >= 200 && w->height() >= 120,
                 qPrintable(QStringLiteral("%1: %2 x %3").arg(m.command.window).arg(w->width()).arg(w->height())));
        w->close();
        WindowDriver::settleClosing();
    }
    QVERIFY(opened > 20);
    main->close();
    WindowDriver::settleClosing();
}

// Every way of opening a window puts the keyboard into it: after the misc receipt window is opened
// by its shortcut, Alt+A presses its "&Add", not the menu title "&Administration".
void TestMainWindow::keyboardInTheWindowAfterItsShortcut()
{
    Msg::ScriptGuard boxes;
    registerBuiltWindows();
    QPointer<MdiMain> main = signIn(QStringLiteral("admin"));
    QVERIFY(main);
    QApplication::setActiveWindow(main);
    WindowDriver::settleClosing();
    QTest::keyClick(main, Qt::Key_M, Qt::ControlModifier);
    WindowDriver::settleClosing();
    QWidget *w = main->activeChild();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("frmMiscFeesReceipt"));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus && w->isAncestorOf(focus), focus ? qPrintable(focus->objectName()) : "no focus");
    auto *add = w->findChild<mgButton *>(QStringLiteral("cmdAdd"));
    QVERIFY(add);
    QTest::keyClick(focus, Qt::Key_A, Qt::AltModifier);
    WindowDriver::settleClosing();
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(add->caption(), QStringLiteral("&Save"));
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    // The receipt begun is not dropped by closing the school: the main window stays until it is closed there.
    main->close();
    WindowDriver::settleClosing();
    QVERIFY(main);
    QVERIFY2(boxes.last().text.startsWith(QLatin1String("Closing the school waits: the window ")), qPrintable(boxes.last().text));
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    QVERIFY(sub);
    sub->close();
    main->close();
    WindowDriver::settleClosing();
    QVERIFY(!main);
}

#include "tst_mainwindow.moc"
