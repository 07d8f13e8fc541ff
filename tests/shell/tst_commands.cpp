// The main window's two command tables: the ribbon it builds, what each command opens, the
// flags the commands set, the voucher and register sequences, the home toggle, outside programs
// and the menu rights.
#include "ShellFixture.h"
#include "OpenWindowStrip.h"
#include "mgButton.h"
#include "mgRibbon.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

// A working window that offers Form_Refresh.
class RefreshableWindow : public StandInWindow {
    Q_OBJECT
public:
    using StandInWindow::StandInWindow;
    // Counts the calls of the slot below, so a test can tell one refresh from none or two.
    int refreshed = 0;
public slots:
    // Declared as a slot so that moc lists it in the meta-object, where it can be found by name at
    // run time.
    void Form_Refresh() { ++refreshed; }
};

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    void ribbonAsBuilt();
    void menuTree();
    void builtWindowsOpenOnce_data();
    void builtWindowsOpenOnce();
    void missingWindowSaysSo();
    void missingWindowMessages_data();
    void missingWindowMessages();
    void windowlessItemsReportInTheErrorBox();
    void voucherSequence();
    void registerSequence();
    void homeToggle();
    void outsidePrograms_data();
    void outsidePrograms();
    void calculatorFallsBackToDesktop();
    void rights_data();
    void rights();
    void refreshActiveForm();
};

// Checks in two layers: the loop compares the ribbon with the command table index by index, and
// the literals pin single entries. The loop alone would accept a wrong text as long as table and
// ribbon agreed on it.
void TestCommands::ribbonAsBuilt()
{
    ShellFixture f;
    mgRibbon *r = f.main->ribbon();
    QCOMPARE(r->TabCount(), 3);
    QCOMPARE(r->CatCount(), 12);
    // Pinned before any indexing: the loops below read the table at each button's index and the
    // ribbon up to index 36.
    QCOMPARE(r->ButtonCount(), 37);
    QCOMPARE(r->Theme(), 1);
    QCOMPARE(r->CurrentTab(), QStringLiteral("1"));
    QCOMPARE(r->Tab(0).Caption, QStringLiteral("Main"));
    // Categories 8 and 9 carry the same caption, so a caption alone does not identify a category.
    QCOMPARE(r->Cat(8).Caption, QStringLiteral("Concession"));
    QCOMPARE(r->Cat(9).Caption, QStringLiteral("Concession"));
    // Button i must come from table row i, so reordering the table reorders the ribbon and shifts
    // the fixed indexes used further down.
    for (int i = 0; i < r->ButtonCount(); ++i) {
        const auto &b = r->Button(i);
        const CommandTable::RibbonButton &want = CommandTable::ribbonButtons().at(i);
        QCOMPARE(b.ID, want.key);
        QCOMPARE(b.SubCat, want.group);
        QCOMPARE(b.Caption, want.caption);
    }
    // The caption holds a CR LF pair as its line break, and the tooltip of this button is a text
    // of its own rather than a copy of the caption.
    QCOMPARE(r->Button(13).Caption, QStringLiteral("Defaulters\r\nList"));
    QCOMPARE(r->Button(13).ToolTip, QStringLiteral("List of Defaulters"));
    // The space at the end belongs to the caption; trimming it in the table would fail here.
    QCOMPARE(r->Button(3).Caption, QStringLiteral("Misc. Fees "));
    // The last seven carry their caption as tooltip.
    for (int i = 30; i < 37; ++i)
        QCOMPARE(r->Button(i).ToolTip, r->Button(i).Caption);
    QCOMPARE(f.main->windowTitle(), QStringLiteral("A Complete Orchardine"));
    // Tested as a bit, because windowState() is a set of flags and may hold others besides the
    // maximized one.
    QVERIFY(f.main->windowState() & Qt::WindowMaximized);
    // The input colour is kept as decimal text and the focus colour as a number, so the two are
    // compared in different types.
    QCOMPARE(App::InputBackColor, QStringLiteral("15987693"));
    QCOMPARE(App::FocusBackColor, 0xFFFFFFu);
    QCOMPARE(f.main->OpenFormsButtonWidth, 2895);
    // An unknown key does nothing.
    f.main->runRibbonCommand(QStringLiteral("5"));
    QVERIFY(f.boxes.shown().isEmpty());
    QVERIFY(f.main->childWindows().isEmpty());
}

void TestCommands::menuTree()
{
    ShellFixture f;
    const QStringList tops{"mnuAdministration", "mnuTransaction", "mnuDisplay", "mnuUtilities", "mnuhelp"};
    for (const QString &t : tops) {
        // The menu is looked up by object name. QVERIFY2 leaves the test when it is null, so the
        // line that reads its first action cannot run on a null pointer.
        QMenu *m = f.main->topMenu(t);
        QVERIFY2(m, qPrintable(t));
        // Every menu opens with its side bar.
        QVERIFY(m->actions().first()->text().startsWith(QLatin1String("{SIDEBAR:TEXT|CAPTION:")));
    }
    // The action keeps the raw caption: the picture tag stays in text() along with the mnemonic's
    // ampersand, so code that compares or replaces this text must expect the tag.
    QCOMPARE(f.main->menuAction(QStringLiteral("mnuCompanyInfo"))->text(), QStringLiteral("{IMG:17}School &Info"));
    QCOMPARE(f.main->menuAction(QStringLiteral("mnuFeesTransaction"))->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(f.main->menuAction(QStringLiteral("mnuCalculator"))->shortcut(), QKeySequence(Qt::Key_F11));
    QCOMPARE(f.main->menuAction(QStringLiteral("mnuStudent"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    // The 25 includes the side bar, which is an action of the menu like the others, as the loop
    // above shows.
    QCOMPARE(f.main->topMenu(QStringLiteral("mnuDisplay"))->actions().size(), 25);
    // Two items of Administration are made hidden and stay so.
    QVERIFY(!f.main->menuAction(QStringLiteral("mnuSession"))->isVisible());
    QVERIFY(!f.main->menuAction(QStringLiteral("mnuTransferSession"))->isVisible());
    // Exit has to stay the last action of the menu; an item appended after it would fail here.
    QCOMPARE(f.main->topMenu(QStringLiteral("mnuAdministration"))->actions().last()->objectName(), QStringLiteral("mnuExit"));
}

// Several windows appear twice, once under a ribbon key and once under a menu item, to show that
// both tables lead to the same window: "57" and "mnuCompanyInfo" both give frmCompany. The item
// name does not always match the window: mnuUserProfile opens frmPosition.
void TestCommands::builtWindowsOpenOnce_data()
{
    QTest::addColumn<QString>("command");   // a ribbon key or a menu item
    QTest::addColumn<QString>("window");
    QTest::newRow("School Info") << "57" << "frmCompany";
    QTest::newRow("Users") << "6" << "frmUsers";
    QTest::newRow("Options") << "141" << "frmOptions";
    QTest::newRow("mnuCompanyInfo") << "mnuCompanyInfo" << "frmCompany";
    QTest::newRow("mnuUser") << "mnuUser" << "frmUsers";
    QTest::newRow("mnuUserProfile") << "mnuUserProfile" << "frmPosition";
    QTest::newRow("mnuOptions") << "mnuOptions" << "frmOptions";
    QTest::newRow("Reset Dates") << "142" << "frmResetFinancialYear";
    QTest::newRow("mnuResetFinancialYear") << "mnuResetFinancialYear" << "frmResetFinancialYear";
    QTest::newRow("mnuRemoveNull") << "mnuRemoveNull" << "frmRemoveNull";
}

void TestCommands::builtWindowsOpenOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING"));
    // The prefix picks the table: the menu items in the rows start with "mnu", the ribbon keys are
    // digits.
    auto run = [&](const QString &c) { c.startsWith(QLatin1String("mnu")) ? f.main->runMenuCommand(c) : f.main->runRibbonCommand(c); };
    run(command);
    QCOMPARE(f.openNames(), QStringList{window});
    QWidget *first = f.active();
    QCOMPARE(first->objectName(), window);
    // Another window in front, then the same command again: the first window comes forward.
    f.main->runMenuCommand(QStringLiteral("mnuFeesHead"));
    QCOMPARE(f.active()->objectName(), QStringLiteral("frmFees"));
    run(command);
    // Still two windows, listed in the order they were opened, so coming forward does not change a
    // window's place in the list.
    QCOMPARE(f.openNames(), (QStringList{window, QStringLiteral("frmFees")}));
    // Compared by pointer: a second window of the same name would pass a check on the name alone.
    QCOMPARE(f.active(), first);
    QVERIFY(f.boxes.shown().isEmpty());
}

void TestCommands::missingWindowSaysSo()
{
    ShellFixture f;
    f.main->runRibbonCommand(QStringLiteral("104"));
    // The count comes before last(), which needs at least one recorded box.
    QCOMPARE(f.boxes.shown().size(), 1);
    QCOMPARE(f.boxes.last().text, QStringLiteral("The fees receipt window is not part of this version of the program yet."));
    QVERIFY(f.main->childWindows().isEmpty());
    // Every window the tables name has a description of its own for that message.
    for (const QString &n : CommandTable::windowNames())
        QVERIFY2(CommandTable::windowDescription(n) != n, qPrintable(n));
    // One name from each side: frmCompany has a window to open and must not be listed,
    // frmFeesTransaction has none and must be.
    QVERIFY(!CommandTable::missingWindows().contains(QStringLiteral("frmCompany")));
    QVERIFY(CommandTable::missingWindows().contains(QStringLiteral("frmFeesTransaction")));
}

// The box a command shows when its window is not registered names the window as its part
// registers it; a window registered here under a text of its own is named by that text; the three
// names with no window behind them keep the table's texts in the error box.
void TestCommands::missingWindowMessages_data()
{
    QTest::addColumn<QString>("command");       // a ribbon key or a menu item
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("registeredAs");  // a stand-in registered under this text; empty: none
    QTest::addColumn<QString>("message");       // the box shown; empty: the window opens
    // The two endings separate two cases: this one is for a window that is merely not registered,
    // the next for a name with no window behind it.
    const QString later = QStringLiteral(" is not part of this version of the program yet.");
    const QString none = QStringLiteral(" is not a window of this program.");
    QTest::newRow("ribbon Fees Receipt") << "104" << "frmFeesTransaction" << QString() << "The fees receipt window" + later;
    QTest::newRow("mnuFeesRegister") << "mnuFeesRegister" << "frmFeesRegister" << QString() << "The fees register" + later;
    QTest::newRow("ribbon Structure") << "135" << "frmFeesStructure" << QString() << "The fees structure" + later;
    QTest::newRow("mnuStudent") << "mnuStudent" << "frmStudent" << QString() << "The student entry window" + later;
    QTest::newRow("mnuFeesHead") << "mnuFeesHead" << "frmFees" << QString() << "The fee heads window" + later;
    QTest::newRow("mnuMaterialsIssue") << "mnuMaterialsIssue" << "frmSale1" << QString() << "The material issue window" + later;
    // The receipt item names frmCombinedPayment, the window it shares with the payment item, so
    // the box speaks of both kinds. The register row below does the same with frmPaymentRegister.
    QTest::newRow("mnuCombinedReceipt") << "mnuCombinedReceipt" << "frmCombinedPayment" << QString()
                                        << "The payment and receipt voucher window" + later;
    QTest::newRow("mnuCombinePaymentRegister") << "mnuCombinePaymentRegister" << "frmPaymentRegister" << QString()
                                               << "The payment and receipt register" + later;
    // In the error box the number comes first and a lone carriage return, not a line feed, parts
    // it from the description.
    QTest::newRow("mnuCalendar") << "mnuCalendar" << "frmCalendar" << QString() << "Error No. : 424\rThe calendar" + none;
    QTest::newRow("mnuConversion") << "mnuConversion" << "frmConversion" << QString() << "Error No. : 424\rThe conversion house" + none;
    QTest::newRow("mnuVoucherNumbering") << "mnuVoucherNumbering" << "frmVoucherNumbering" << QString()
                                         << "Error No. : 424\rThe voucher numbering window" + none;
    // The only row with an empty message, which sends the test into the branch where the window
    // opens.
    QTest::newRow("registered here") << "mnuFeesRegister" << "frmFeesRegister" << "The register of this test" << QString();
}

void TestCommands::missingWindowMessages()
{
    QFETCH(QString, command);
    QFETCH(QString, window);
    QFETCH(QString, registeredAs);
    QFETCH(QString, message);
    ShellFixture f;
    // Registered before the command runs, so that the command finds it. The factory captures the
    // window name by value because it may be called after this block has been left.
    if (!registeredAs.isEmpty())
        Workspace::registerWindow({window, registeredAs, Workspace::Reuse::Single, [window] { return new StandInWindow(window, window); }});
    command.startsWith(QLatin1String("mnu")) ? f.main->runMenuCommand(command) : f.main->runRibbonCommand(command);
    if (message.isEmpty()) {
        QVERIFY(f.boxes.shown().isEmpty());
        QCOMPARE(f.openNames(), QStringList{window});
        // The text given at registration takes the place of the table's own description, here "The
        // register of this test" instead of "The fees register".
        QCOMPARE(CommandTable::windowDescription(window), registeredAs);
    } else {
        QCOMPARE(f.boxes.shown().size(), 1);
        QCOMPARE(f.boxes.last().text, message);
        QVERIFY(f.main->childWindows().isEmpty());
    }
}

// The calendar, the conversion house and voucher numbering have no window behind them: their menu
// items report it in the error box and open nothing.
void TestCommands::windowlessItemsReportInTheErrorBox()
{
    ShellFixture f;
    for (const char *item : {"mnuCalendar", "mnuConversion", "mnuVoucherNumbering"}) {
        // Emptied in each round, so that the count of one below belongs to this item alone.
        f.boxes.clear();
        f.main->runMenuCommand(QLatin1String(item));
        QCOMPARE(f.boxes.shown().size(), 1);
        // Only the start and the end of the text are compared, which leaves the window's name
        // between them free; the rows of missingWindowMessages hold the full texts.
        QVERIFY2(f.boxes.last().text.startsWith(QStringLiteral("Error No. : 424\r")), qPrintable(f.boxes.last().text));
        QVERIFY(f.boxes.last().text.endsWith(QStringLiteral(" is not a window of this program.")));
        QVERIFY(f.main->childWindows().isEmpty());
    }
}

// Payment and receipt share one window. The second command must reach the window that is already
// open and hand it a new request, instead of building another one or asking the user first.
void TestCommands::voucherSequence()
{
    using K = RecordRequest::Kind;
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmCombinedPayment"), QStringLiteral("PAYMENT"));
    f.main->runMenuCommand(QStringLiteral("mnuCombinedPayment"));
    auto *w = dynamic_cast<StandInWindow *>(f.active());
    QVERIFY(w);
    // The extra parentheses are needed: without them the preprocessor would split the braced list
    // at its commas and hand the macro too many arguments.
    QCOMPARE(w->requests, (QList<RecordRequest>{{K::PaymentVoucher, 0}}));
    // The one window is opened on the other kind; the window itself asks about an entry in
    // progress, the main window never does.
    w->entryInProgress = true;
    f.main->runMenuCommand(QStringLiteral("mnuCombinedReceipt"));
    QCOMPARE(f.main->childWindows().size(), 1);
    // The list holds both requests in order, so the window opened for the payment is the one that
    // received the receipt.
    QCOMPARE(w->requests, (QList<RecordRequest>{{K::PaymentVoucher, 0}, {K::ReceiptVoucher, 0}}));
    QVERIFY(f.boxes.shown().isEmpty());
    // Counts constructions, which shows that no second window was built and thrown away on the
    // way.
    QCOMPARE(StandInWindow::made.value(QStringLiteral("frmCombinedPayment")), 1);
    // The strip shows the new header at once.
    QCOMPARE(f.main->strip()->button(0)->caption(), QStringLiteral("RECEIPT"));
}

// The registers behave the other way round from the vouchers: each command opens a further window,
// even when the same item is chosen twice. Three commands therefore give three windows, two of
// them with equal headers.
void TestCommands::registerSequence()
{
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmPaymentRegister"), QStringLiteral("PAYMENT REGISTER"));
    f.main->runMenuCommand(QStringLiteral("mnuCombinePaymentRegister"));
    f.main->runMenuCommand(QStringLiteral("mnuCombinePaymentRegister"));
    f.main->runMenuCommand(QStringLiteral("mnuCombineReceiptRegister"));
    QStringList headers;
    QList<RecordRequest::Kind> kinds;
    for (QWidget *w : f.main->childWindows()) {
        auto *s = dynamic_cast<StandInWindow *>(w);
        headers << s->header();
        // One request per window: a later command must not be passed on to a register that is
        // already open.
        QCOMPARE(s->requests.size(), 1);
        kinds << s->requests.first().kind;
    }
    QCOMPARE(headers, (QStringList{"PAYMENT REGISTER", "PAYMENT REGISTER", "RECEIPT REGISTER"}));
    QCOMPARE(kinds, (QList<RecordRequest::Kind>{RecordRequest::Kind::PaymentRegister, RecordRequest::Kind::PaymentRegister,
                                                RecordRequest::Kind::ReceiptRegister}));
    // The strip has one button per window, not one per kind, so the two payment registers take
    // buttons 0 and 1.
    QCOMPARE(f.main->strip()->buttonCount(), 3);
    QCOMPARE(f.main->strip()->button(2)->caption(), QStringLiteral("RECEIPT REGISTER"));
}

void TestCommands::homeToggle()
{
    ShellFixture f;
    // The action is fetched once and its text read anew after each step, since the text is the
    // state that the toggle turns.
    QAction *item = f.main->menuAction(QStringLiteral("mnuShowHomeScreen"));
    // Without the dashboard in this version the item stays as it is.
    f.main->runMenuCommand(QStringLiteral("mnuShowHomeScreen"));
    QCOMPARE(item->text(), QStringLiteral("Show &Home Screen"));
    // The command reported the lack of a window, and the text above did not turn: it changes only
    // when there is a home window to act on.
    QCOMPARE(f.boxes.shown().size(), 1);

    // Registering the window now, with the main window already up, is enough for the same item to
    // work from here on.
    ShellFixture::standIn(QStringLiteral("frmHome"), QStringLiteral("HOME"));
    f.main->runMenuCommand(QStringLiteral("mnuShowHomeScreen"));
    QCOMPARE(item->text(), QStringLiteral("Hide &Home Screen"));
    QWidget *home = f.main->defaultInstance(QStringLiteral("frmHome"));
    QVERIFY(home && home->isVisible());
    f.main->runMenuCommand(QStringLiteral("mnuShowHomeScreen"));
    QCOMPARE(item->text(), QStringLiteral("Show &Home Screen"));
    // Hidden but not destroyed: the same pointer is used again below, when the next choice brings
    // the window back.
    QVERIFY(!home->isVisible());
    // Shown again, then closed by its own close box: the item still reads "Hide"; the next choice
    // loads it hidden, the one after shows it.
    f.main->runMenuCommand(QStringLiteral("mnuShowHomeScreen"));
    QVERIFY(home->isVisible());
    // The close goes to the parent widget, the frame around the form that carries the close box,
    // and not to the form itself.
    home->parentWidget()->close();
    // No event loop runs here, so a deletion that is only posted would stay pending; it is pushed
    // through before the instance is looked up. The old pointer is not used again after this.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!f.main->defaultInstance(QStringLiteral("frmHome")));
    QCOMPARE(item->text(), QStringLiteral("Hide &Home Screen"));
    // The choice follows the item's text and not what is on screen. The text reads "Hide", so this
    // turns it to "Show" and leaves a freshly loaded window hidden.
    f.main->runMenuCommand(QStringLiteral("mnuShowHomeScreen"));
    QCOMPARE(item->text(), QStringLiteral("Show &Home Screen"));
    QWidget *hidden = f.main->defaultInstance(QStringLiteral("frmHome"));
    // Both halves matter: the window exists again, and it is not visible.
    QVERIFY(hidden && !hidden->isVisible());
    f.main->runMenuCommand(QStringLiteral("mnuShowHomeScreen"));
    QVERIFY(hidden->isVisible());
}

void TestCommands::outsidePrograms_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("fileInFolder");   // empty: none
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("box");            // the start of the box's text when not started
    QTest::newRow("ribbon Teamviewer") << "151" << "TeamviewerQS.exe" << true << "";
    // No file is put in the folder, so the start must fail; the ribbon reports it with the "Error
    // No. :" prefix.
    QTest::newRow("ribbon Show My PC missing") << "152" << "" << false << "Error No. : 53\rFile not found: ";
    QTest::newRow("ribbon Calculator, Calc.exe") << "153" << "Calc.exe" << true << "";
    // Together with the next row this shows that the menu item accepts the file name with a
    // capital and with a small first letter.
    QTest::newRow("menu Calculator finds Calc.exe") << "mnuCalculator" << "Calc.exe" << true << "";
    QTest::newRow("menu Calculator, calc.exe") << "mnuCalculator" << "calc.exe" << true << "";
    // This item has its own box, which begins with the bare number 53 and lacks the prefix of the
    // ribbon's message.
    QTest::newRow("menu Tessaprint missing: own box") << "mnuTessaprint" << "" << false << "53\rFile not found: ";
    // The file without an extension is accepted as well.
    QTest::newRow("menu Tessaprint built for this machine") << "mnuTessaprint" << "Tessaprint" << true << "";
}

void TestCommands::outsidePrograms()
{
    QFETCH(QString, command);
    QFETCH(QString, fileInFolder);
    QFETCH(bool, started);
    QFETCH(QString, box);
    ShellFixture f;
    QStringList starts;
    // Takes the place of the real starter: it notes the program's path and reports success, so no
    // process is launched. It refers to the local list and must not be called once that list is
    // gone.
    CommandTable::setProcessStarter([&](const QString &program, const QString &) {
        starts << program;
        return true;
    });
    // An empty file will do, because the program is only looked up and never run. Opening it for
    // writing creates it, and leaving the block closes it.
    if (!fileInFolder.isEmpty()) {
        QFile file(QDir(f.folder.path()).filePath(fileInFolder));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    qputenv("PATH", QByteArray());   // no desktop calculator to fall back on
    command.startsWith(QLatin1String("mnu")) ? f.main->runMenuCommand(command) : f.main->runRibbonCommand(command);
    if (started) {
        // The starter must be given the full path inside the fixture's folder, not the bare file
        // name.
        QCOMPARE(starts, QStringList{QDir(f.folder.path()).filePath(fileInFolder)});
        QVERIFY(f.boxes.shown().isEmpty());
    } else {
        QVERIFY(starts.isEmpty());
        QCOMPARE(f.boxes.shown().size(), 1);
        // Only the start is compared, since the rows give the message no further than the point
        // where the missing file is named.
        QVERIFY2(f.boxes.last().text.startsWith(box), qPrintable(f.boxes.last().text));
    }
}

void TestCommands::calculatorFallsBackToDesktop()
{
    ShellFixture f;
    QTemporaryDir bin;
    const QString calc = QDir(bin.path()).filePath(QStringLiteral("xcalc"));
    QFile file(calc);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // The execute right is set so that a search of PATH can accept the file as a program.
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    // PATH belongs to the whole process, so the old value is kept and put back in the last line.
    const QByteArray oldPath = qgetenv("PATH");
    // PATH now names this directory alone, so a calculator installed on the machine cannot be
    // found in place of the one made here.
    qputenv("PATH", bin.path().toLocal8Bit());
    QStringList starts;
    CommandTable::setProcessStarter([&](const QString &program, const QString &) {
        starts << program;
        return true;
    });
    f.main->runMenuCommand(QStringLiteral("mnuCalculator"));
    f.main->runRibbonCommand(QStringLiteral("153"));
    // Neither command found a Calc.exe in the fixture's folder, so both went on to the same
    // desktop program.
    QCOMPARE(starts, (QStringList{calc, calc}));
    // A program that cannot be started is reported, not passed over.
    CommandTable::setProcessStarter([](const QString &, const QString &) { return false; });
    f.main->runRibbonCommand(QStringLiteral("153"));
    // One box in all, so the two successful starts before it showed none.
    QCOMPARE(f.boxes.shown().size(), 1);
    QVERIFY(f.boxes.last().text.contains(QLatin1String("could not be started")));
    qputenv("PATH", oldPath);
}

// Only an exact "N" in the View column takes the users item away; "n" and a row that is not there
// both leave it enabled. The profile item goes by the position alone and needs the exact text
// "SUPER USER".
void TestCommands::rights_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("view");       // the stored "User"/"View" flag; empty: no row
    QTest::addColumn<bool>("userEnabled");
    QTest::addColumn<bool>("profileVisible");
    QTest::newRow("SUPER USER") << "SUPER USER" << "" << true << true;
    QTest::newRow("refused View") << "Clerk" << "N" << false << false;
    QTest::newRow("granted View") << "Clerk" << "Y" << true << false;
    QTest::newRow("lower-case n allows") << "Clerk" << "n" << true << false;
    QTest::newRow("letter case of SUPER USER matters") << "Super User" << "" << true << false;
}

void TestCommands::rights()
{
    QFETCH(QString, position);
    QFETCH(QString, view);
    // The callback stores the row while the fixture is being set up, because the rights are
    // checked as soon as the main window exists. "Add" and "Delete" are quoted in the statement as
    // they are SQL keywords.
    ShellFixture f(position, [&] {
        if (!view.isEmpty())
            App::CompanyDatabase().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) "
                                                       "VALUES (?, 'User', 'Y', 'Y', 'Y', ?, 'Y')"),
                                        {position, view});
    });
    // QTEST compares with the named column of the current row, so these two columns need no
    // QFETCH.
    QTEST(f.main->menuAction(QStringLiteral("mnuUser"))->isEnabled(), "userEnabled");
    QTEST(f.main->menuAction(QStringLiteral("mnuUserProfile"))->isVisible(), "profileVisible");
    // The ribbon's Users button opens the users window whatever the menu item says.
    f.main->runRibbonCommand(QStringLiteral("6"));
    QCOMPARE(f.openNames(), QStringList{QStringLiteral("frmUsers")});
    // A disabled item's shortcut-less trigger does nothing either.
    if (!f.main->menuAction(QStringLiteral("mnuUser"))->isEnabled()) {
        f.main->menuAction(QStringLiteral("mnuUser"))->trigger();
        QCOMPARE(f.openNames().size(), 1);
    }
}

void TestCommands::refreshActiveForm()
{
    ShellFixture f;
    // Registers a factory of its own instead of using standIn(), because the window must be of the
    // class that counts its refreshes.
    Workspace::registerWindow({QStringLiteral("frmFees"), QStringLiteral("The fee heads window"), Workspace::Reuse::Single,
                               [] { return new RefreshableWindow(QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING")); }});
    Workspace::RefreshActiveForm();   // no child: nothing
    f.main->runMenuCommand(QStringLiteral("mnuFeesHead"));
    Workspace::RefreshActiveForm();
    // Exactly one: the call made while no window was open is not held back and delivered later.
    QCOMPARE(qobject_cast<RefreshableWindow *>(f.active())->refreshed, 1);
    f.main->runRibbonCommand(QStringLiteral("57"));   // a window without Form_Refresh
    Workspace::RefreshActiveForm();
    // Covers all three calls: with no window, with a window that has the slot, and with one that
    // lacks it. None of them may raise a box.
    QVERIFY(f.boxes.shown().isEmpty());
}

// The moc file is included after this because classes with Q_OBJECT are defined in this source
// file and not in a header.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
