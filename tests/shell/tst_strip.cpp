// The open-window strip: button widths, and the strip following the opening, activating and
// closing of child windows, with each button keyed to its own window.
#include "OpenWindowStrip.h"
#include "ShellFixture.h"
#include "WindowDriver.h"
#include "dues/DuesWindows.h"
#include "FeeSetupCommands.h"
#include "mgButton.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

class TestStrip : public QObject {
    Q_OBJECT
private slots:
    void widths_data();
    void widths();
    void followsOpeningAndActivation();
    void feeWindowStaysBehindOnTopLevelActivation();
    void workspaceScrollsToATallWindow();
    void twoWindowsOfOneKind();
    void closingRebuilds();
    void closingBringsBackTheWindowActiveBefore_data();
    void closingBringsBackTheWindowActiveBefore();
    void windowWithAListOpenOnFocusShowsItsHeading();
    void windowFocusedAsItIsAddedShowsItsHeading_data();
    void windowFocusedAsItIsAddedShowsItsHeading();
    void noChildShowsProgramButton();
    void closingTheLastWindowLeavesTheKeyboardInTheStrip_data();
    void closingTheLastWindowLeavesTheKeyboardInTheStrip();
    void placesButtonsEdgeToEdge();
    void longCaptionsShortenedWithTheWholeOnHover();

};

void TestStrip::widths_data()
{
    QTest::addColumn<double>("bar");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    QTest::newRow("one window gets the widest") << 23115.0 << 1 << 2895;
    QTest::newRow("ten windows, half to even") << 23115.0 << 10 << 2312;
    QTest::newRow("2312.5 to even") << 4625.0 << 2 << 2312;
    QTest::newRow("2313.5 to even") << 4627.0 << 2 << 2314;
    QTest::newRow("just at the widest") << 5790.0 << 2 << 2895;
    QTest::newRow("hundred and fifty windows") << 23115.0 << 150 << 154;
}

void TestStrip::widths()
{
    QFETCH(double, bar);
    QFETCH(int, count);
    QTEST(OpenWindowStrip::buttonWidthTwips(bar, count, 2895), "expected");
}

void TestStrip::followsOpeningAndActivation()
{
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING"));
    ShellFixture::standIn(QStringLiteral("frmRoute"), QStringLiteral("CREATE ROUTE MASTER"));
    OpenWindowStrip *s = f.main->strip();
    f.main->runMenuCommand(QStringLiteral("mnuFeesHead"));
    f.main->runMenuCommand(QStringLiteral("mnuRoute"));
    f.main->runRibbonCommand(QStringLiteral("57"));   // a window without a header label shows its caption
    QCOMPARE(s->buttonCount(), 3);
    QCOMPARE(s->button(0)->caption(), QStringLiteral("CREATE FEES HEADING"));
    QCOMPARE(s->button(1)->caption(), QStringLiteral("CREATE ROUTE MASTER"));
    QCOMPARE(s->button(2)->caption(), QStringLiteral("School Information"));
    // The active window's button is highlighted; the others are plain.
    QCOMPARE(s->button(2)->buttonStyle(), 4);
    QCOMPARE(s->button(2)->backColor(), OpenWindowStrip::ActiveColour);
    QVERIFY(s->button(2)->font().bold());
    QCOMPARE(s->button(0)->buttonStyle(), 5);
    QCOMPARE(s->button(0)->backColor(), OpenWindowStrip::FaceColour);
    QVERIFY(!s->button(0)->font().bold());
    // The highlighted button carries the window's icon, also for a window without one of its own.
    QVERIFY(!s->button(2)->picture().isNull());
    // Activating another window moves the highlight.
    f.main->workspace()->setActiveSubWindow(s->windowOf(0));
    QCOMPARE(s->button(0)->buttonStyle(), 4);
    QVERIFY(!s->button(0)->picture().isNull());
    QCOMPARE(s->button(2)->buttonStyle(), 5);
    // A click on a button brings its window forward.
    emit s->button(1)->clicked();
    QCOMPARE(f.active()->objectName(), QStringLiteral("frmRoute"));
    QCOMPARE(s->button(1)->buttonStyle(), 4);
    // A header that changes shows at the window's next registration.
    f.active()->findChild<QLabel *>(QStringLiteral("lblHeader"))->setText(QStringLiteral("ROUTES"));
    Workspace::RegMDIChild(f.active());
    QCOMPARE(s->button(1)->caption(), QStringLiteral("ROUTES"));
}

// A fee set-up window behind another child window does not take the highlight when the main
// window becomes active again (after a message box, say): the strip highlights the window in front.
void TestStrip::feeWindowStaysBehindOnTopLevelActivation()
{
    ShellFixture f;
    FeeSetupCommands::registerWindows(&Workspace::registerWindow);
    OpenWindowStrip *s = f.main->strip();
    f.main->runMenuCommand(QStringLiteral("mnuFeesHead"));
    f.main->runRibbonCommand(QStringLiteral("57"));
    WindowDriver::settleClosing();
    QCOMPARE(s->buttonCount(), 2);
    QCOMPARE(f.active()->objectName(), QStringLiteral("frmCompany"));
    QWidget *fees = s->windowOf(0)->widget();
    QCOMPARE(fees->objectName(), QStringLiteral("frmFees"));
    QCOMPARE(s->button(1)->buttonStyle(), 4);
    // What every widget of the main window receives when it becomes the active window again.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(fees, &activate);
    WindowDriver::settleClosing();
    QCOMPARE(s->button(1)->buttonStyle(), 4);
    QCOMPARE(s->button(0)->buttonStyle(), 5);
    // Its own activation in the workspace still highlights it.
    f.main->workspace()->setActiveSubWindow(s->windowOf(0));
    WindowDriver::settleClosing();
    QCOMPARE(s->button(0)->buttonStyle(), 4);
}

// On a small screen a window taller than the workspace is reached by scrolling the workspace.
void TestStrip::workspaceScrollsToATallWindow()
{
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING"));
    f.main->resize(1366, 768);
    f.main->runMenuCommand(QStringLiteral("mnuFeesHead"));
    QMdiSubWindow *sw = f.main->strip()->windowOf(0);
    sw->resize(600, 1400);
    WindowDriver::settleClosing();
    QMdiArea *area = f.main->workspace();
    QScrollBar *bar = area->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());
    WindowDriver::settleClosing();
    QVERIFY(sw->geometry().bottom() <= area->viewport()->height());
    QVERIFY(sw->geometry().bottom() > area->viewport()->height() - 40);
}

void TestStrip::twoWindowsOfOneKind()
{
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmPaymentRegister"), QStringLiteral("PAYMENT REGISTER"));
    f.main->runMenuCommand(QStringLiteral("mnuCombinePaymentRegister"));
    f.main->runMenuCommand(QStringLiteral("mnuCombineReceiptRegister"));
    f.main->runMenuCommand(QStringLiteral("mnuCombinePaymentRegister"));
    OpenWindowStrip *s = f.main->strip();
    QCOMPARE(s->buttonCount(), 3);
    const QList<QWidget *> windows = f.main->childWindows();
    // Each button brings its own window forward, though all three share one window name.
    for (int i : {1, 0, 2, 1}) {
        emit s->button(i)->clicked();
        QCOMPARE(f.active(), windows.at(i));
        QCOMPARE(s->button(i)->buttonStyle(), 4);
    }
}

void TestStrip::closingRebuilds()
{
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING"));
    ShellFixture::standIn(QStringLiteral("frmRoute"), QStringLiteral("CREATE ROUTE MASTER"));
    ShellFixture::standIn(QStringLiteral("frmHouse"), QStringLiteral("HOUSE ENTRY"));
    OpenWindowStrip *s = f.main->strip();
    f.main->runMenuCommand(QStringLiteral("mnuFeesHead"));
    f.main->runMenuCommand(QStringLiteral("mnuRoute"));
    f.main->runMenuCommand(QStringLiteral("mnuHouse"));
    QCOMPARE(s->buttonCount(), 3);
    // The middle window closes itself (its own Close button).
    f.main->defaultInstance(QStringLiteral("frmRoute"))->close();
    WindowDriver::settleClosing();
    QCOMPARE(f.main->childWindows().size(), 2);
    QCOMPARE(s->buttonCount(), 2);
    QCOMPARE(s->button(0)->caption(), QStringLiteral("CREATE FEES HEADING"));
    QCOMPARE(s->button(1)->caption(), QStringLiteral("HOUSE ENTRY"));
    // Closing the frame of the active window (its close box).
    s->windowOf(1)->close();
    WindowDriver::settleClosing();
    QCOMPARE(s->buttonCount(), 1);
    QCOMPARE(s->button(0)->caption(), QStringLiteral("CREATE FEES HEADING"));
    QCOMPARE(s->button(0)->buttonStyle(), 4);
    // A command for the closed window opens it anew.
    f.main->runMenuCommand(QStringLiteral("mnuRoute"));
    QCOMPARE(StandInWindow::made.value(QStringLiteral("frmRoute")), 2);
    QCOMPARE(s->buttonCount(), 2);
}

void TestStrip::closingBringsBackTheWindowActiveBefore_data()
{
    // Windows opened in turn ("!" brings an open one forward first); the last one then closes.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a report, then a register and its viewer") << QStringList{"frmFees", "frmRoute", "frmHouse"} << "frmRoute";
    QTest::newRow("opened from a window brought forward") << QStringList{"frmFees", "frmRoute", "!frmFees", "frmHouse"}
                                                          << "frmFees";
    QTest::newRow("the first of two") << QStringList{"frmFees", "frmRoute", "!frmFees", "!frmRoute", "frmHouse"} << "frmRoute";
}

void TestStrip::closingBringsBackTheWindowActiveBefore()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    ShellFixture f;
    for (const char *n : {"frmFees", "frmRoute", "frmHouse"})
        ShellFixture::standIn(QLatin1String(n), QString::fromLatin1(n).toUpper());
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1Char('!')))
            f.main->bringToFront(f.main->defaultInstance(step.mid(1)));
        else
            f.main->showWindow(step);
    }
    f.main->defaultInstance(steps.last())->close();
    WindowDriver::settleClosing();
    QVERIFY(f.active());
    QCOMPARE(f.active()->objectName(), expected);
    // The strip highlights it.
    OpenWindowStrip *s = f.main->strip();
    const int i = s->indexOf(f.main->workspace()->activeSubWindow());
    QVERIFY(i >= 0);
    QCOMPARE(s->button(i)->caption(), expected.toUpper());
    QCOMPARE(s->button(i)->buttonStyle(), 4);
}

// The yearly receivable drops its class list open as it is shown: the strip names it all the same.
void TestStrip::windowWithAListOpenOnFocusShowsItsHeading()
{
    ShellFixture f;
    DuesReports::registerWindows(&Workspace::registerWindow);
    f.main->runRibbonCommand(QStringLiteral("129"));
    WindowDriver::settle();
    OpenWindowStrip *s = f.main->strip();
    QCOMPARE(s->buttonCount(), 1);
    QCOMPARE(s->button(0)->caption(), QStringLiteral("YEARLY FEES RECEIVABLE "));
}

void TestStrip::windowFocusedAsItIsAddedShowsItsHeading_data()
{
    QTest::addColumn<QStringList>("steps");      // ribbon keys; "close" closes the active window
    QTest::addColumn<QStringList>("captions");   // the strip afterwards, left to right
    const QString yearly = QStringLiteral("YEARLY FEES RECEIVABLE ");
    QTest::newRow("alone") << QStringList{"129"} << QStringList{yearly};
    QTest::newRow("after another window") << QStringList{"141", "129"} << QStringList{"OPTIONS", yearly};
    QTest::newRow("before another window") << QStringList{"129", "141"} << QStringList{yearly, "OPTIONS"};
    QTest::newRow("closed and opened again") << QStringList{"129", "close", "141", "129"} << QStringList{"OPTIONS", yearly};
}

// The yearly receivable puts the focus on its class list while it is made; in an active main window
// the workspace activates its frame as it is added, before the frame shows. Once shown, the strip
// names it (not the program) and highlights it.
void TestStrip::windowFocusedAsItIsAddedShowsItsHeading()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, captions);
    ShellFixture f;
    DuesReports::registerWindows(&Workspace::registerWindow);
    QApplication::setActiveWindow(f.main);
    QTRY_VERIFY(f.main->isActiveWindow());
    for (const QString &step : steps) {
        if (step == QLatin1String("close")) {
            f.main->workspace()->activeSubWindow()->close();
            WindowDriver::settleClosing();
        } else {
            f.main->runRibbonCommand(step);
        }
    }
    OpenWindowStrip *s = f.main->strip();
    QStringList shown;
    for (int i = 0; i < s->buttonCount(); ++i)
        shown << s->button(i)->caption();
    QCOMPARE(shown, captions);
    const int active = s->indexOf(f.main->workspace()->activeSubWindow());
    QCOMPARE(active, int(captions.size()) - 1);
    QCOMPARE(s->button(active)->buttonStyle(), 4);
    QCOMPARE(s->button(active)->backColor(), OpenWindowStrip::ActiveColour);
    WindowDriver::settle();
    shown.clear();
    for (int i = 0; i < s->buttonCount(); ++i)
        shown << s->button(i)->caption();
    QCOMPARE(shown, captions);
}

void TestStrip::noChildShowsProgramButton()
{
    ShellFixture f;
    OpenWindowStrip *s = f.main->strip();
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    QCOMPARE(s->buttonCount(), 1);
    QCOMPARE(s->button(0)->caption(), program);
    f.main->runRibbonCommand(QStringLiteral("141"));
    QCOMPARE(s->button(0)->caption(), QStringLiteral("OPTIONS"));
    f.main->workspace()->closeAllSubWindows();
    WindowDriver::settleClosing();
    QCOMPARE(s->buttonCount(), 1);
    QCOMPARE(s->button(0)->caption(), program);
    QCOMPARE(s->button(0)->buttonStyle(), 4);
    QCOMPARE(s->button(0)->backColor(), OpenWindowStrip::FaceColour);
    QVERIFY(s->button(0)->font().bold());
    QVERIFY(!s->button(0)->picture().isNull());
}

// The keyboard is in the strip's first button after sign-in; once the last child window has closed, however it
// closed, it is there again (not in no control at all, where Tab, Return and the arrows reach nothing).
void TestStrip::closingTheLastWindowLeavesTheKeyboardInTheStrip_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("its own Close") << "close";
    QTest::newRow("Ctrl+F4 typed in its box") << "ctrl+f4";
    QTest::newRow("its frame closed") << "frame";
    QTest::newRow("all closed at once") << "all";
    QTest::newRow("the second of two closed, then the first") << "two";
}

void TestStrip::closingTheLastWindowLeavesTheKeyboardInTheStrip()
{
    QFETCH(QString, how);
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmFees"), QStringLiteral("CREATE FEES HEADING"));
    ShellFixture::standIn(QStringLiteral("frmRoute"), QStringLiteral("CREATE ROUTE MASTER"));
    f.main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.main));
    OpenWindowStrip *s = f.main->strip();
    QCOMPARE(QApplication::focusWidget(), s->button(0));
    const auto openWithABox = [&](const char *command, const char *name) {
        f.main->runMenuCommand(QLatin1String(command));
        QWidget *w = f.main->defaultInstance(QLatin1String(name));
        auto *box = new QLineEdit(w);
        w->layout()->addWidget(box);
        box->show();
        box->setFocus(Qt::OtherFocusReason);
        WindowDriver::settle();
        return box;
    };
    QLineEdit *box = openWithABox("mnuFeesHead", "frmFees");
    QCOMPARE(QApplication::focusWidget(), box);
    if (how == QLatin1String("close"))
        f.main->defaultInstance(QStringLiteral("frmFees"))->close();
    else if (how == QLatin1String("ctrl+f4"))
        QTest::keyClick(box, Qt::Key_F4, Qt::ControlModifier);
    else if (how == QLatin1String("frame"))
        s->windowOf(0)->close();
    else if (how == QLatin1String("all"))
        f.main->workspace()->closeAllSubWindows();
    else {
        QLineEdit *second = openWithABox("mnuRoute", "frmRoute");
        QTest::keyClick(second, Qt::Key_F4, Qt::ControlModifier);
        WindowDriver::settleClosing();
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_F4, Qt::ControlModifier);
    }
    WindowDriver::settleClosing();
    QVERIFY(f.main->childWindows().isEmpty());
    QCOMPARE(QApplication::focusWidget(), s->button(0));
}

void TestStrip::placesButtonsEdgeToEdge()
{
    ShellFixture f;
    ShellFixture::standIn(QStringLiteral("frmPaymentRegister"), QStringLiteral("PAYMENT REGISTER"));
    OpenWindowStrip *s = f.main->strip();
    s->resize(23115 / 15, s->height());   // 1541 pixels
    for (int i = 0; i < 10; ++i)
        f.main->runMenuCommand(QStringLiteral("mnuCombinePaymentRegister"));
    s->resize(23115 / 15, s->height());
    QCOMPARE(s->buttonCount(), 10);
    int x = 0;
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(s->button(i)->x(), x);
        x = s->button(i)->geometry().right() + 1;
    }
    // 10 x 2311.5 twips rounded to 2312 each: the last ends at 23120 twips.
    QCOMPARE(x, int(std::lround(23120 / 15.0)));
    // More windows than the old limit of 101 each keep a button.
    for (int i = 0; i < 95; ++i)
        f.main->runMenuCommand(QStringLiteral("mnuCombinePaymentRegister"));
    QCOMPARE(s->buttonCount(), 105);
    emit s->button(104)->clicked();
    QCOMPARE(f.active(), f.main->childWindows().at(104));
}


// Six windows with long headings in a strip of a narrow main window: each button shows its caption
// on one line that fits it, whole or shortened with "…" at its end (never a first word alone, as
// "FEES" for "FEES MONTHLY SUMMARY"), and resting the mouse on it shows the whole caption.
void TestStrip::longCaptionsShortenedWithTheWholeOnHover()
{
    ShellFixture f;
    const char *names[] = {"frmFees", "frmRoute", "frmHouse", "frmClass", "frmCaste", "frmSection"};
    const QString captions[] = {"FEES MONTHLY SUMMARY", "CREATE ROUTE MASTER", "HOUSE", "FEES SUMMARY - DATE WISE",
                                "LIST OF DEFAULTERS", "YEARLY FEES RECEIVABLE "};
    for (int i = 0; i < 6; ++i)
        ShellFixture::standIn(QLatin1String(names[i]), captions[i]);
    f.main->resize(900, f.main->height());
    for (const char *n : names)
        f.main->showWindow(QLatin1String(n));
    WindowDriver::settle();
    OpenWindowStrip *s = f.main->strip();
    QCOMPARE(s->buttonCount(), 6);
    int shortened = 0;
    for (int i = 0; i < 6; ++i) {
        mgButton *b = s->button(i);
        const QString caption = captions[i];
        QCOMPARE(b->caption(), caption);
        QCOMPARE(b->toolTip(), caption);
        const QString shown = b->shownCaption();
        // Inside the button's margins, beside its picture (16 px and a gap) when it shows one.
        const int room = b->width() - 8 - (b->picture().isNull() ? 0 : 16 + 4);
        QVERIFY2(QFontMetrics(b->font()).horizontalAdvance(shown) <= room, qPrintable(shown));
        if (shown == caption.simplified())
            continue;
        ++shortened;
        QVERIFY2(shown.endsWith(QChar(0x2026)) && caption.startsWith(shown.chopped(1)) && shown.size() > 2, qPrintable(shown));
    }
    // The long headings did not fit: they are shortened, not cut.
    QVERIFY(shortened > 0);
    QCOMPARE(s->button(0)->shownCaption().startsWith(QStringLiteral("FEES M")), true);
}

QTEST_MAIN(TestStrip)
#include "tst_strip.moc"
