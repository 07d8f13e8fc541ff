// Keys that reach the program together, typed ahead by a quick clerk or handed over in one go by a busy
// computer, do what the same keys typed one by one do: each window's entry typed from the main window's
// keys alone stores the same rows, says the same boxes and leaves the keyboard in the same place, and a
// sign-in typed at once from the company list signs in. Every row is typed both ways: one by one (each
// key delivered and everything it started run before the next) and typed ahead (all the keys queued by
// the window system first, then let go in one turn of the event loop).
#include "AppState.h"
#include "CompanyListView.h"
#include "KeyboardReturn.h"
#include "MainWindowUp.h"
#include "MdiMain.h"
#include "Messages.h"
#include "TestSupport.h"
#include "TypedKeys.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "frmCompanyMaster.h"
#include "frmLogin.h"
#include "../receipts/ReceiptFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

using namespace WindowDriver;

namespace {

// Which control each key reached, in order ("2>txtReceiptNo"), and the action a key worked as a
// shortcut ("Alt+S>cmdSave"): what a failure shows.
class KeyJourney : public QObject {
public:
    KeyJourney() { qApp->installEventFilter(this); }
    ~KeyJourney() override { qApp->removeEventFilter(this); }
    QString text() const { return m_keys.join(QLatin1Char(' ')); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && o->isWidgetType() && o == keyTarget()) {
            const auto *k = static_cast<QKeyEvent *>(e);
            const QString name = k->text().size() == 1 && k->text()[0].isPrint() && k->modifiers() == Qt::NoModifier
                                     ? k->text()
                                     : QKeySequence(k->keyCombination()).toString();
            m_keys << name + QLatin1Char('>') + nameOf(o);
        } else if (e->type() == QEvent::Shortcut) {
            m_keys << static_cast<QShortcutEvent *>(e)->key().toString() + QLatin1Char('>') + nameOf(o);
        }
        return false;
    }

private:
    QStringList m_keys;
};

// Types `keys` one by one or typed ahead.
void typeAt(const QString &keys, bool ahead)
{
    const QList<Stroke> s = strokes(keys);
    QVERIFY(!s.isEmpty());
    if (ahead)
        typeAhead(s);
    else
        typeSlowly(s);
    settleClosing();
}

// Adds the row `name` typed one by one and typed ahead.
template <typename... Columns>
void bothPaces(const char *name, const Columns &...columns)
{
    for (bool ahead : {false, true}) {
        QTestData &row = QTest::addRow("%s, %s", name, ahead ? "typed ahead" : "one by one");
        row << ahead;
        (row << ... << columns);
    }
}

} // namespace

class TestTypeAhead : public QObject {
    Q_OBJECT
    std::unique_ptr<ReceiptFixture::School> s;
    QPointer<MdiMain> main;


private slots:
    void init();
    void cleanup();
    void entryTypedFromTheMainWindow_data();
    void entryTypedFromTheMainWindow();
    void signInTypedAtOnce_data();
    void signInTypedAtOnce();
    void clickAfterKeysTypedAhead_data();
    void clickAfterKeysTypedAhead();
};

void TestTypeAhead::init()
{
    if (QString(QTest::currentTestFunction()) == QLatin1String("signInTypedAtOnce"))
        return;
    s = std::make_unique<ReceiptFixture::School>();
    SchoolBuilder(s->db()).sections({{1, "A"}}).houses({{1, "Blue"}, {2, "Red"}});
    // The program gives the keyboard back to its window when a box closes (nothing else does here).
    KeyboardReturn::install();
    main = MainWindowUp::open();
    QVERIFY(main->isActiveWindow());
}

void TestTypeAhead::cleanup()
{
    if (s)
        MainWindowUp::close(main);
    s.reset();
    // Keys still waiting for a window to take them are not the next row's.
    TypedKeys::clear();
}

void TestTypeAhead::entryTypedFromTheMainWindow_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("stored");        // reads what the entry stores
    QTest::addColumn<QStringList>("rows");      // and what it must read
    QTest::addColumn<QStringList>("boxes");     // the boxes the entry says
    QTest::addColumn<QString>("keyboard");      // where the keyboard is left

    // F5 opens the receipt on Add: Return begins it at the date, Returns walk on to the Receipt No. and
    // the admission number; the student's first month due ticked; OK fills the grid; Returns walk on to
    // the amount received.
    bothPaces("fee receipt", QStringLiteral("F5 Return*3 A-1 Return Space Return Return Return*5 1000 Alt+S"),
              QStringLiteral("SELECT ReceiptNo, RegnNo, MonthsSelected, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher"),
              QStringList{QStringLiteral("1|A-1|Apr |1250|1000|250")},
              QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")},
              QStringLiteral("frmFeesTransaction/cmdAdd"));
    // Ctrl+M: a line of Tuition 1500 for A-1 (the old balance of 50 comes with it).
    bothPaces("miscellaneous receipt", QStringLiteral("Ctrl+M Return*3 A-1 Return Down*3 Return 1500 Return Return Escape Alt+S"),
              QStringLiteral("SELECT ReceiptNo, RegnNo, OT1, TotalFees FROM FeesVoucher"),
              QStringList{QStringLiteral("1|A-1|Misc|1550")},
              QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")},
              QStringLiteral("frmMiscFeesReceipt/cmdAdd"));
    // Two payment vouchers one after the other and a receipt voucher, from the Transaction menu: the date
    // typed, Returns on to the admission number and the amount, the line added, Alt+S; the next begins at
    // the date.
    bothPaces("payment voucher", QStringLiteral("Alt+T P 15062024 Return Return A-1 Return 250 Return Return Return Alt+S "
                                                 "16062024 Return Return D-4 Return 50 Return Return Return Alt+S"),
              QStringLiteral("SELECT TranType, VchNo, RegnNo, Amount FROM Tran"),
              QStringList{QStringLiteral("Payment|1|A-1|250"), QStringLiteral("Payment|2|D-4|50")},
              QStringList{QStringLiteral("Payment Transaction Saved"), QStringLiteral("Payment Transaction Saved")},
              QStringLiteral("frmCombinedPayment/dtpDate"));
    bothPaces("receipt voucher", QStringLiteral("Alt+T R 15062024 Return Return D-4 Return 75 Return Return Return Alt+S"),
              QStringLiteral("SELECT TranType, VchNo, RegnNo, Amount FROM Tran"),
              QStringList{QStringLiteral("Receipt|1|D-4|75")}, QStringList{QStringLiteral("Receipt Transaction Saved")},
              QStringLiteral("frmCombinedPayment/dtpDate"));
    // Ctrl+S: a new student, the admission number, on past the roll number to the name, the next class,
    // the section, past the route and caste, the category and the house from their lists (which drop down
    // as they take the keyboard).
    bothPaces("student", QStringLiteral("Ctrl+S Return Z-9 Return Return Zara Return Down Return Down Return Return Return "
                                         "Down Return Down Return Alt+S"),
              QStringLiteral("SELECT RegnNo, FirstName, ClassName, SectionName, CategoryName, HouseName FROM Student "
                             "WHERE RegnNo = 'Z-9'"),
              QStringList{QStringLiteral("Z-9|Zara|II|A|General|Blue")}, QStringList{QStringLiteral("New Student has been Added.")},
              QStringLiteral("frmStudent/cmdAdd"));
    // Fees Head from the Administration menu, Alt+A for a new one: its name, Half Yearly, January and July
    // ticked (Return moves on from month to month).
    bothPaces("fee head", QStringLiteral("Alt+A H Alt+A Sports Return Down Down Return Space Return*6 Space Alt+S"),
              QStringLiteral("SELECT FeesName, FeesFrequency, Jan, Feb, Jul FROM Fees WHERE FeesName = 'Sports'"),
              QStringList{QStringLiteral("Sports|Half Yearly|1|0|1")}, QStringList{QStringLiteral("New Fees has been Added.")},
              QStringLiteral("frmFees/cmdAdd"));
    // Fees Plan from the Administration menu, Return on Add: the first fee head (Annual), its amount, class
    // II ticked in the class list, General in the category list.
    bothPaces("fee plan", QStringLiteral("Alt+A P Return Return 700 Return Down Space Tab Space Alt+S"),
              QStringLiteral("SELECT FeesName, ClassName, CategoryName, FeesValue FROM FeesPlan WHERE FeesValue = 700"),
              QStringList{QStringLiteral("Annual|II|General|700")}, QStringList{QStringLiteral("New Fees has been Added.")},
              QStringLiteral("frmFeesPlan/cmdAdd"));
}

void TestTypeAhead::entryTypedFromTheMainWindow()
{
    QFETCH(bool, ahead);
    QFETCH(QString, keys);
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, boxes);
    QFETCH(QString, keyboard);
    Msg::ScriptGuard g;
    // The slip (or bill) question answered No, every other box OK.
    g.s.handler = [](const Msg::Box &b) { return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; };
    const KeyJourney journey;
    typeAt(keys, ahead);
    // Keys the program holds back go on one at a time as the event loop turns: the entry's end is waited
    // for (typed one by one, it is there at once), then anything still to come has its turns.
    (void)QTest::qWaitFor([&] { return s->rows(stored) == rows && texts(g) == boxes && focusAt() == keyboard; }, 10000);
    settleClosing();
    const QString seen = QStringLiteral("\nkeys: ") + journey.text() + QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | "));
    QVERIFY2(s->rows(stored) == rows, qPrintable(s->rows(stored).join(QLatin1String(" / ")) + seen));
    QVERIFY2(texts(g) == boxes, qPrintable(seen));
    QVERIFY2(focusAt() == keyboard, qPrintable(focusAt() + seen));
}

void TestTypeAhead::signInTypedAtOnce_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<QString>("keys");
    // Return opens the school chosen in the list; the sign-in opens with its list of users dropped down:
    // the user typed, Tab to the password, Return signs in.
    bothPaces("sign-in", QStringLiteral("Return admin Tab admin Return"));
}

void TestTypeAhead::signInTypedAtOnce()
{
    QFETCH(bool, ahead);
    QFETCH(QString, keys);
    TestSupport::ProgramFolder prog;
    const QString folder = prog.makeCompany(QStringLiteral("A"), QStringLiteral("Alpha"), QStringLiteral("Beta"));
    QDir(prog.path()).mkpath(QStringLiteral("Data"));
    {
        // The company list lists the schools of the program folder's data folder.
        Database db(QStringLiteral("t"));
        db.open(App::companiesDatabaseFile());
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = ?"), {prog.path()});
    }
    App::CurrentCompanyFolder = folder;
    Msg::ScriptGuard g;
    KeyboardReturn::install();
    Workspace::showCompanyList();
    frmCompanyMaster *list = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *l = qobject_cast<frmCompanyMaster *>(w); l && l->isVisible())
            list = l;
    QVERIFY(list);
    QVERIFY(QTest::qWaitForWindowActive(list, TestSupport::kWindowWaitMs));
    QVERIFY(list->view()->select(folder));
    list->view()->list()->setFocus();
    settle();
    const KeyJourney journey;
    typeAt(keys, ahead);
    // The school is checked off the window's thread before the sign-in opens.
    (void)QTest::qWaitFor([] { return Workspace::mainWindow() && Workspace::mainWindow()->isVisible(); }, 10000);
    const QString seen = QStringLiteral("\nkeys: ") + journey.text() + QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | "));
    QMainWindow *signedIn = Workspace::mainWindow();
    if (!signedIn) {
        // Where the keys went: the user chosen and the password typed.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *login = qobject_cast<frmLogin *>(w); login && login->isVisible())
                QFAIL(qPrintable(QStringLiteral("not signed in: user \"%1\", password \"%2\", the keyboard on %3")
                                     .arg(login->findChild<QComboBox *>(QStringLiteral("cboUserName"))->currentText(),
                                          login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->text(), focusAt()) +
                                 seen));
    }
    QVERIFY2(signedIn && signedIn->isVisible(), qPrintable(focusAt() + seen));
    QVERIFY2(g.shown().isEmpty(), qPrintable(seen));
    QVERIFY2(signedIn->windowTitle().endsWith(QLatin1String("[School Name: Alpha, Beta]")), qPrintable(signedIn->windowTitle()));
    signedIn->close();
    QTRY_VERIFY(!Workspace::mainWindow());
    closeEveryWindow();
}

// Keys that open an entry and type into its first boxes, then a click into a later box of it, then more keys: the
// click lands after the keys (where it was made on the screen, in the window they opened), and the keys after it go
// into the box clicked. Typed ahead, the click is made before the window is there.
void TestTypeAhead::clickAfterKeysTypedAhead_data()
{
    QTest::addColumn<bool>("ahead");
    QTest::addColumn<QString>("opens");     // the keys opening the window (Alt+C closes it), and its name
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("before");    // typed after them, before the click
    QTest::addColumn<QString>("box");       // the box clicked
    QTest::addColumn<QString>("after");     // typed after the click
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("rows");
    // The payment voucher: the date, on to the admission number, the amount, the remark, the line added; a click
    // into Long Narration; its text and Alt+S.
    bothPaces("payment voucher, a click into Long Narration", QStringLiteral("Alt+T P"), QStringLiteral("frmCombinedPayment"),
              QStringLiteral("15062024 Return Return A-1 Return 250 Return lost Return Return"), QStringLiteral("txtLongNarration"),
              QStringLiteral("Paid Alt+S"),
              QStringLiteral("SELECT t.TranType, t.RegnNo, t.Amount, t.ShortNarration, v.LongNarration FROM Tran t "
                             "JOIN Voucher v ON v.VoucherID = t.VoucherID"),
              QStringList{QStringLiteral("Payment|A-1|250|lost|Paid")});
}

void TestTypeAhead::clickAfterKeysTypedAhead()
{
    QFETCH(bool, ahead);
    QFETCH(QString, opens);
    QFETCH(QString, window);
    QFETCH(QString, before);
    QFETCH(QString, box);
    QFETCH(QString, after);
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; };
    // Where the box is on the screen: the window opened once and closed (it opens at the same place each time).
    typeAt(opens, false);
    QWidget *clicked = QApplication::focusWidget() ? QApplication::focusWidget()->window()->findChild<QWidget *>(box) : nullptr;
    QVERIFY2(clicked, qPrintable(focusAt()));
    const QPoint place = clicked->mapToGlobal(clicked->rect().center());
    QCOMPARE(QApplication::widgetAt(place), clicked);
    typeAt(QStringLiteral("Alt+C"), false);
    QVERIFY2(!main->activeChild(), qPrintable(focusAt()));

    const KeyJourney journey;
    const QString keys = opens + QLatin1Char(' ') + before;
    if (ahead) {
        queueKeys(strokes(keys));
        queueClick(place);
        queueKeys(strokes(after));
        handOverQueued();
    } else {
        typeAt(keys, false);
        queueClick(place);
        handOverQueued();
        typeAt(after, false);
    }
    (void)QTest::qWaitFor([&] { return s->rows(stored) == rows && !TypedKeys::pending(); }, 10000);
    settleClosing();
    const QString seen = QStringLiteral("\nkeys: ") + journey.text() + QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | "))
                         + QStringLiteral("\nkeyboard: ") + focusAt();
    QVERIFY2(s->rows(stored) == rows, qPrintable(s->rows(stored).join(QLatin1String(" / ")) + seen));
    QVERIFY2(focusAt().startsWith(window + QLatin1Char('/')), qPrintable(seen));
}

QTEST_MAIN(TestTypeAhead)
#include "tst_type_ahead.moc"
