// Keys that reach the program together (typed ahead, or handed over at once by a busy computer) land as if typed
// slowly: after Enter moving on as Tab, after a key that opens a window, and after a long work; a stop or a refused
// opening drops what was typed for the window; keys handed on leave Qt's record of the keys held down as typed.
#include "FormKit.h"
#include "InputHelpers.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "Messages.h"
#include "TypedKeys.h"
#include "WindowDriver.h"
#include "WindowRegistry.h"
#include "WindowSystemEvents.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCompleter>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qwindowsysteminterface_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>

namespace {

// An entry window as the program's are: three boxes where Enter moves on as Tab, the second an amount that
// selects its figure as it takes the keyboard (typing replaces it), and Save (Alt+S) keeping what they hold.
class EntryWindow : public QWidget {
public:
    EntryWindow()
    {
        setObjectName(QStringLiteral("entry"));
        auto *layout = new QVBoxLayout(this);
        for (QLineEdit *b : {first, second, third})
            layout->addWidget(b);
        layout->addWidget(save);
        first->setObjectName(QStringLiteral("first"));
        second->setObjectName(QStringLiteral("second"));
        third->setObjectName(QStringLiteral("third"));
        second->setText(QStringLiteral("0"));
        second->installEventFilter(this);
        installEnterAsTab(this);
        connect(save, &CommandButton::clicked, this,
                [this] { saved << first->text() + QLatin1Char('|') + second->text() + QLatin1Char('|') + third->text(); });
        resize(300, 200);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == second && e->type() == QEvent::FocusIn)
            Form::selectAllOnFocus(second, e);
        return false;
    }
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    QLineEdit *third = new QLineEdit;
    CommandButton *save = Form::button(this, QStringLiteral("save"), QStringLiteral("&Save"), 0, 0, 1200, 400);
    QStringList saved;
};

// One key going down or up, as the window system hands it over (to the window that has the keyboard when it
// arrives), queued behind those before it.
void queueKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString &text = {})
{
    QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(nullptr, type, key, modifiers, text);
}

// Strokes typed while the program is busy: queued behind those before, each pressed and released, and let go in one
// go (a work's loop holds them).
void queueStrokes(const QList<WindowDriver::Stroke> &strokes)
{
    WindowDriver::queueKeys(strokes);
    QWindowSystemInterface::flushWindowSystemEvents();
}

const QString kOpened = QStringLiteral("tstOpenedByAKey");

// The main window, shown with the keyboard in its one box, whose F5 opens the test entry `make` makes (the main
// window placed at `at` when given). Returns the main window's box.
QLineEdit *mainWhoseF5OpensTheEntry(Workspace::WindowFactory make, const QRect &at = {})
{
    Workspace::registerWindow({kOpened, QStringLiteral("The test entry"), Workspace::Reuse::Single, std::move(make),
                               Workspace::Frame::OwnWindow});
    auto *main = new QMainWindow;
    if (at.isValid())
        main->setGeometry(at);
    auto *mainBox = new QLineEdit(main);
    mainBox->setObjectName(QStringLiteral("mainBox"));
    main->setCentralWidget(mainBox);
    auto *open = new QAction(main);
    open->setShortcut(Qt::Key_F5);
    main->addAction(open);
    QObject::connect(open, &QAction::triggered, main, [] { Workspace::openWindow(kOpened); });
    WindowDriver::showActive(main, QStringLiteral("main"));
    mainBox->setFocus();
    return mainBox;
}


// A press or a release of the left button at `global`, handed over as the window system does to `window` (the
// window under the place when none is named), queued behind those before.
// (`timestamp`, when given, is the time the window system says the button went; else the time it is queued.)
void queueButton(QEvent::Type type, const QPoint &global, QWindow *window = nullptr, ulong timestamp = 0)
{
    QWindow *to = window ? window : QGuiApplication::topLevelAt(global);
    const QPointF local = to ? QHighDpi::toNativeLocalPosition(to->mapFromGlobal(QPointF(global)), to) : QPointF(global);
    const QPointF native = to ? QHighDpi::toNativeGlobalPosition(QPointF(global), to) : QPointF(global);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton);
    if (timestamp)
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            to, timestamp, local, native, buttons, Qt::LeftButton, type);
    else
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
            to, local, native, buttons, Qt::LeftButton, type);
}

// One notch of the wheel turned towards the clerk (down) at `global`, queued as the window system hands it over.
void queueWheel(const QPoint &global)
{
    QWindow *to = QGuiApplication::topLevelAt(global);
    const QPointF local = to ? QHighDpi::toNativeLocalPosition(to->mapFromGlobal(QPointF(global)), to) : QPointF(global);
    const QPointF native = to ? QHighDpi::toNativeGlobalPosition(QPointF(global), to) : QPointF(global);
    QWindowSystemInterface::handleWheelEvent(to, local, native, QPoint(), QPoint(0, -120));
}

// A window with a drop-down (Cash, Cheque / DD), a date box and an amount box holding 1155, in that order, the
// keyboard in the amount.
class ValuesWindow : public QWidget {
public:
    ValuesWindow()
    {
        setObjectName(QStringLiteral("values"));
        auto *layout = new QVBoxLayout(this);
        mode->setObjectName(QStringLiteral("mode"));
        mode->addItems({QStringLiteral("Cash"), QStringLiteral("Cheque / DD")});
        date->setObjectName(QStringLiteral("date"));
        date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        date->setDate(QDate(2025, 3, 22));
        amount->setObjectName(QStringLiteral("amount"));
        amount->setText(QStringLiteral("1155"));
        for (QWidget *w : std::initializer_list<QWidget *>{mode, date, amount})
            layout->addWidget(w);
        amount->setFocus();
    }
    QComboBox *mode = new QComboBox;
    QDateEdit *date = new QDateEdit;
    QLineEdit *amount = new QLineEdit;
};

const QRect kMainAt(10, 10, 380, 280);
const QRect kOpenedAt(50, 40, 300, 200);

} // namespace

class TestTypedKeys : public QObject {
    Q_OBJECT
private slots:
    // The program gives the keyboard back to its window once a box is gone.
    void initTestCase() { KeyboardReturn::install(); }
    void init() { LongTask::setTiming(1 << 30, 1); }
    void cleanup()
    {
        TypedKeys::clear();
        WindowDriver::closeEveryWindow();
    }
    void keysTogetherLandAsTypedSlowly_data();
    void keysTogetherLandAsTypedSlowly();
    void keysAfterAKeyThatOpensAWindowGoToIt_data();
    void keysAfterAKeyThatOpensAWindowGoToIt();
    void keysHandedOnLeaveNoModifierHeld_data();
    void keysHandedOnLeaveNoModifierHeld();
    void keysForAWindowABoxCoversGoWhereTheBoxSendsThem_data();
    void keysForAWindowABoxCoversGoWhereTheBoxSendsThem();
    void keysGoOnIntoABoxWhoseCompletionListOpens();
    void aListClosedBeforeTheDisplayGivesItTheKeyboardLeavesItWhereItIs();
    void boxSelectsItsTextAsItTakesTheKeyboard_data();
    void boxSelectsItsTextAsItTakesTheKeyboard();
    void keysAfterAListClosesWaitForItsWindowToHaveTheKeyboardBack();
    void aClickWaitsItsTurnBehindTheKeysTypedBeforeIt_data();
    void aClickWaitsItsTurnBehindTheKeysTypedBeforeIt();
    void heldMouseKeepsTheWindowSystemsRules_data();
    void heldMouseKeepsTheWindowSystemsRules();
    void aValueBoxTakesTheWheelOnlyWithTheKeyboard_data();
    void aValueBoxTakesTheWheelOnlyWithTheKeyboard();
    void aKeyAsAChildWindowClosesReachesTheControlBehind_data();
    void aKeyAsAChildWindowClosesReachesTheControlBehind();
    void aKeyWaitingForAControlBehindAStepLeavesTheThreadIdle();
};

// The same keys typed slowly and delivered together in one turn end alike: a key after Enter reaches the box Enter
// moved to, a figure typed into the amount replaces the one its box held.
void TestTypedKeys::keysTogetherLandAsTypedSlowly_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("focus");
    QTest::newRow("text after Enter") << R"("ab" Return "cd" Alt+S)" << QStringList{"ab|cd|"} << "save";
    QTest::newRow("Enter twice, then text") << R"(Return Return "x" Alt+S)" << QStringList{"|0|x"} << "save";
    QTest::newRow("a whole entry") << R"("ab" Return "250" Return "n" Return Alt+S)" << QStringList{"ab|250|n"} << "save";
    QTest::newRow("Shift+Tab back after Enter") << R"(Return Shift+Tab "z")" << QStringList{} << "first";
}

void TestTypedKeys::keysTogetherLandAsTypedSlowly()
{
    QFETCH(QString, keys);
    QFETCH(QStringList, saved);
    QFETCH(QString, focus);
    for (const bool together : {false, true}) {
        auto *w = new EntryWindow;
        WindowDriver::showActive(w, QStringLiteral("entry"));
        const QPointer<EntryWindow> guard(w);
        w->first->setFocus();
        QCOMPARE(WindowDriver::focusName(), QStringLiteral("first"));
        if (together)
            WindowDriver::typeAhead(WindowDriver::strokes(keys));
        else
            WindowDriver::typeSlowly(WindowDriver::strokes(keys));
        const char *how = together ? "typed together" : "typed slowly";
        QVERIFY2(guard, how);
        QVERIFY2(!TypedKeys::pending(), how);
        QVERIFY2(w->saved == saved, qPrintable(QStringLiteral("%1: %2").arg(how, w->saved.join(QLatin1Char(',')))));
        QVERIFY2(WindowDriver::focusName() == focus, qPrintable(QStringLiteral("%1: %2").arg(how, WindowDriver::focusName())));
        if (focus == QLatin1String("first"))
            QVERIFY2(w->first->text() == QLatin1String("z"), how);
        w->close();
        WindowDriver::settleClosing();
    }
}

// A key that opens a window (F5 here) with keys typed after it, with the key or while the window reads what it shows
// (a work of its own): they go to the window it opens once it has the keyboard, in order, none to the window it was
// opened from. Escape typed meanwhile, or a refused opening, drops them all.
void TestTypedKeys::keysAfterAKeyThatOpensAWindowGoToIt_data()
{
    QTest::addColumn<QString>("keys");          // typed with F5
    QTest::addColumn<QString>("whileReading");  // typed while the window's work runs
    QTest::addColumn<bool>("refused");          // the window says why it does not open, after its work
    QTest::addColumn<QString>("boxes");         // what the opened window's boxes hold
    QTest::addColumn<QStringList>("saved");     // and what it saved
    QTest::newRow("an entry typed after the key") << R"(F5 "ab" Return "cd" Alt+S)" << "" << false << "ab|cd|"
                                                  << QStringList{"ab|cd|"};
    QTest::newRow("Enter at once") << R"(F5 Return Return "x")" << "" << false << "|0|x" << QStringList{};
    QTest::newRow("Escape stops: the keys go nowhere") << R"(F5 "ab" Escape)" << "" << false << "|0|" << QStringList{};
    QTest::newRow("refused after its work: the keys go nowhere") << "F5" << R"("ab" Return "cd")" << true << ""
                                                                 << QStringList{};
}

void TestTypedKeys::keysAfterAKeyThatOpensAWindowGoToIt()
{
    QFETCH(QString, keys);
    QFETCH(QString, whileReading);
    QFETCH(bool, refused);
    QFETCH(QString, boxes);
    QFETCH(QStringList, saved);
    Msg::ScriptGuard shown;
    WindowDriver::boxesTakeTheFocus(shown);
    QPointer<EntryWindow> opened;
    const auto read = [&whileReading] {
        if (whileReading.isEmpty())
            return;
        std::atomic<bool> typed{false};
        QTimer::singleShot(0, qApp, [&] {
            queueStrokes(WindowDriver::strokes(whileReading));
            typed = true;
            typed.notify_all();
        });
        LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Reading..."), [&typed](TaskControl &) { typed.wait(false); });
    };
    QLineEdit *mainBox = mainWhoseF5OpensTheEntry(
        [&opened, &read, refused]() -> QWidget * {
            read();
            if (refused) {
                // The opening says why it is refused, in a box that takes the keyboard.
                Msg::box(QStringLiteral("The test entry cannot be opened."));
                return nullptr;
            }
            opened = new EntryWindow;
            opened->first->setFocus();
            return opened;
        });

    WindowDriver::typeAhead(WindowDriver::strokes(keys));
    QVERIFY(!TypedKeys::pending());
    QCOMPARE(mainBox->text(), QString());
    QCOMPARE(bool(opened), !refused);
    if (opened) {
        QCOMPARE(QApplication::activeWindow(), opened.data());
        QCOMPARE(opened->first->text() + QLatin1Char('|') + opened->second->text() + QLatin1Char('|') + opened->third->text(),
                 boxes);
        QCOMPARE(opened->saved, saved);
    } else {
        QCOMPARE(shown.shown().size(), 1);
        // The keyboard is free again: the next key goes where it is typed.
        WindowDriver::typeAhead(WindowDriver::strokes(QStringLiteral("q")));
        QCOMPARE(mainBox->text(), QStringLiteral("q"));
    }
    Workspace::clearWindows();
}

// Keys held back while a work ran go on once it has ended, through the window system's own delivery: an access key
// and an editing key work as typed, and afterwards Qt does not take Alt or Ctrl for held down.
void TestTypedKeys::keysHandedOnLeaveNoModifierHeld_data()
{
    QTest::addColumn<int>("modifierKey");
    QTest::addColumn<int>("modifier");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("saved");
    QTest::newRow("Alt+S saves") << int(Qt::Key_Alt) << int(Qt::AltModifier) << int(Qt::Key_S) << "s" << ""
                                 << QStringList{"abc|0|"};
    QTest::newRow("Ctrl+A selects all") << int(Qt::Key_Control) << int(Qt::ControlModifier) << int(Qt::Key_A)
                                        << QString(QChar(1)) << "abc" << QStringList{};
}

void TestTypedKeys::keysHandedOnLeaveNoModifierHeld()
{
    QFETCH(int, modifierKey);
    QFETCH(int, modifier);
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(QStringList, saved);
    auto *w = new EntryWindow;
    WindowDriver::showActive(w, QStringLiteral("entry"));
    w->first->setText(QStringLiteral("abc"));
    w->first->setFocus();
    std::atomic<bool> typed{false};
    bool heldBack = false;
    // Typed while the work runs: held back, and handed on once it has ended.
    QTimer::singleShot(0, w, [&] {
        queueKey(QEvent::KeyPress, Qt::Key(modifierKey), Qt::KeyboardModifier(modifier));
        queueKey(QEvent::KeyPress, Qt::Key(key), Qt::KeyboardModifier(modifier), text);
        queueKey(QEvent::KeyRelease, Qt::Key(key), Qt::KeyboardModifier(modifier), text);
        // The display server gives a key's state before it: Ctrl's release comes with Ctrl still down.
        queueKey(QEvent::KeyRelease, Qt::Key(modifierKey), Qt::KeyboardModifier(modifier));
        QWindowSystemInterface::flushWindowSystemEvents();
        heldBack = !w->first->hasSelectedText() && w->saved.isEmpty();
        typed = true;
        typed.notify_all();
    });
    QVERIFY(LongTask::run(w, QStringLiteral("Test"), QStringLiteral("Working..."), [&typed](TaskControl &) { typed.wait(false); }));
    QVERIFY(heldBack);
    WindowDriver::settle();
    QVERIFY(!TypedKeys::pending());
    QCOMPARE(w->first->selectedText(), selected);
    QCOMPARE(w->saved, saved);
    QCOMPARE(QGuiApplication::keyboardModifiers(), Qt::NoModifier);
}

// A box shown while keys are still coming: the window system gives it the keyboard a moment later and hands the keys
// meanwhile to the window the box covers. They go where they would have gone typed once the box had the keyboard: a
// box of the program's takes them; a work's box holds them with the keys typed while the work runs, and they go on
// once it has ended, to the window that has the keyboard then.
void TestTypedKeys::keysForAWindowABoxCoversGoWhereTheBoxSendsThem_data()
{
    QTest::addColumn<bool>("work");
    QTest::addColumn<QString>("inBox");
    QTest::addColumn<QString>("inWindow");
    QTest::newRow("a box") << false << "xy" << "";
    QTest::newRow("a work's box") << true << "" << "xy";
}

void TestTypedKeys::keysForAWindowABoxCoversGoWhereTheBoxSendsThem()
{
    QFETCH(bool, work);
    QFETCH(QString, inBox);
    QFETCH(QString, inWindow);
    auto *w = new EntryWindow;
    WindowDriver::showActive(w, QStringLiteral("entry"));
    w->first->setFocus();
    const QList<WindowDriver::Stroke> keys = WindowDriver::strokes(QStringLiteral("xy"));
    WindowDriver::LateKeyboard late;
    QString boxHeld;
    if (work) {
        LongTask::setTiming(0, 1);
        std::atomic<bool> typed{false};
        WindowDriver::whenUp(QStringLiteral("progressWindow"), [&](QWidget *) {
            queueStrokes(keys);
            typed = true;
            typed.notify_all();
        });
        QVERIFY(LongTask::run(w, QStringLiteral("Test"), QStringLiteral("Working..."), [&typed](TaskControl &) { typed.wait(false); }));
        QVERIFY(late.kept() > 0);
    } else {
        QDialog box(w);
        box.setWindowModality(Qt::ApplicationModal);
        auto *edit = new QLineEdit(&box);
        edit->setFocus();
        box.show();
        queueStrokes(keys);
        QVERIFY(late.kept() > 0);
        late.giveNow();
        // (The box is up: the keys go on in the turns of its loop.)
        for (int i = 0; i < 100 && TypedKeys::pending(); ++i)
            QCoreApplication::processEvents();
        QVERIFY(!TypedKeys::pending());
        boxHeld = edit->text();
    }
    late.giveNow();
    WindowDriver::settle();
    QVERIFY(!TypedKeys::pending());
    QCOMPARE(boxHeld, inBox);
    QCOMPARE(w->first->text(), inWindow);
}

// A list that drops down as its box takes the keyboard is given the keyboard by the window system, which gives it back
// to the window the list dropped from a moment after the list has closed. Keys typed ahead that go on meanwhile (Tab
// closes the list and moves on, the keys after it were typed at once) wait for the window to have the keyboard back and
// go to the control Tab moved to, none to the list no longer shown.
void TestTypedKeys::keysAfterAListClosesWaitForItsWindowToHaveTheKeyboardBack()
{
    auto *w = new QWidget;
    auto *layout = new QVBoxLayout(w);
    auto *users = new QComboBox;
    users->addItems({QStringLiteral("admin"), QStringLiteral("clerk")});
    auto *password = new QLineEdit;
    layout->addWidget(users);
    layout->addWidget(password);
    installDropDownOnFocus(users);
    WindowDriver::showActive(w, QStringLiteral("sign-in"));
    users->setFocus();
    WindowDriver::settle();
    QWidget *list = QApplication::activePopupWidget();
    QVERIFY(list && list->windowHandle());
    // The window system gives the open list the keyboard (the list grabs it).
    WindowSystemEvents::giveKeyboard<QWindowSystemInterface::SynchronousDelivery>(list->windowHandle());
    QCOMPARE(QGuiApplication::focusWindow(), list->windowHandle());

    WindowDriver::LateKeyboard late;
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    for (const WindowDriver::Stroke &s : WindowDriver::strokes(QStringLiteral("c Tab xy")))
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
            keys.push_back(std::make_unique<QKeyEvent>(t, s.key, s.modifiers, s.text));
    TypedKeys::handOn(std::move(keys));
    WindowDriver::settle();
    QVERIFY(!list->isVisible());
    QVERIFY(password->hasFocus());
    // It has not given the keyboard back yet: the list it closed still has it.
    QCOMPARE(QGuiApplication::focusWindow(), list->windowHandle());
    late.giveNow();
    WindowDriver::settle();
    QVERIFY(!TypedKeys::pending());
    QCOMPARE(users->currentText(), QStringLiteral("clerk"));
    QCOMPARE(password->text(), QStringLiteral("xy"));
}

// A box of a dialog whose completion list opens as keys go on into it (a file name typed ahead into the export
// dialog): the window system gives the list the keyboard as it opens, and the keys after go on into the box through
// the list, none held for the dialog under it.
void TestTypedKeys::keysGoOnIntoABoxWhoseCompletionListOpens()
{
    auto *d = new QDialog;
    d->setWindowModality(Qt::ApplicationModal);
    auto *layout = new QVBoxLayout(d);
    auto *name = new QLineEdit;
    layout->addWidget(name);
    auto *completer = new QCompleter(QStringList{QStringLiteral("pdf-april"), QStringLiteral("pdf-may"), QStringLiteral("pq")}, name);
    name->setCompleter(completer);
    WindowDriver::showActive(d, QStringLiteral("export"));
    name->setFocus();
    // The window system gives the list the keyboard as it shows, as X does for a list that grabs it.
    struct GiveOnShow : QObject {
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget *>(o)->windowHandle())
                WindowSystemEvents::giveKeyboard<QWindowSystemInterface::AsynchronousDelivery>(
                    static_cast<QWidget *>(o)->windowHandle());
            return false;
        }
    } give;
    completer->popup()->installEventFilter(&give);
    std::vector<std::unique_ptr<QKeyEvent>> keys;
    for (const WindowDriver::Stroke &s : WindowDriver::strokes(QStringLiteral("pd f-may")))
        for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
            keys.push_back(std::make_unique<QKeyEvent>(t, s.key, s.modifiers, s.text));
    TypedKeys::handOn(std::move(keys));
    (void)QTest::qWaitFor([&] { return name->text() == QLatin1String("pdf-may"); }, 2000);
    WindowDriver::settle();
    QCOMPARE(name->text(), QStringLiteral("pdf-may"));
    QVERIFY(!TypedKeys::pending());
}

// A menu opened and closed by keys typed together: the display server says the menu has the keyboard once it has
// closed already. The keyboard stays on the control that has it, and a key typed then goes there.
void TestTypedKeys::aListClosedBeforeTheDisplayGivesItTheKeyboardLeavesItWhereItIs()
{
    auto *w = new EntryWindow;
    WindowDriver::showActive(w, QStringLiteral("entry"));
    w->first->setFocus();
    auto *menu = new QMenu(w);
    menu->addAction(QStringLiteral("Issue"));
    menu->popup(w->mapToGlobal(QPoint(0, 0)));
    QVERIFY(menu->windowHandle());
    menu->hide();
    WindowDriver::settle();
    WindowSystemEvents::giveKeyboard<QWindowSystemInterface::AsynchronousDelivery>(menu->windowHandle());
    QWindowSystemInterface::flushWindowSystemEvents();
    QCOMPARE(QGuiApplication::focusWindow(), w->windowHandle());
    QCOMPARE(QApplication::focusWidget(), w->first);
    queueKey(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    queueKey(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    QWindowSystemInterface::flushWindowSystemEvents();
    WindowDriver::settle();
    QCOMPARE(w->first->text(), QStringLiteral("7"));
}

// An amount box selects its figure as it takes the keyboard, so the keys typed next replace it: given the keyboard by
// a key or by its window, at once (the key typed right after it replaces the figure); given it back with its window
// (the display server gives the window the keyboard again, a list closes), nothing is selected, and what the clerk had
// typed there stays, the next key added to it.
void TestTypedKeys::boxSelectsItsTextAsItTakesTheKeyboard_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("after");   // the box's text after "9" is typed
    QTest::newRow("Tab") << int(Qt::TabFocusReason) << "9";
    QTest::newRow("Shift+Tab") << int(Qt::BacktabFocusReason) << "9";
    QTest::newRow("access key") << int(Qt::ShortcutFocusReason) << "9";
    QTest::newRow("the window's own step") << int(Qt::OtherFocusReason) << "9";
    QTest::newRow("its window given the keyboard again") << int(Qt::ActiveWindowFocusReason) << "129";
    QTest::newRow("a list closed") << int(Qt::PopupFocusReason) << "129";
}

void TestTypedKeys::boxSelectsItsTextAsItTakesTheKeyboard()
{
    QFETCH(int, reason);
    QFETCH(QString, after);
    auto *w = new EntryWindow;
    WindowDriver::showActive(w, QStringLiteral("entry"));
    w->second->setText(QStringLiteral("12"));
    w->second->setFocus();
    w->second->deselect();
    w->second->end(false);
    // The keyboard comes to the box for `reason` while it already has it (as after its window lost it for a moment):
    // the focus event the box is given, and right after it, in the same turn, the next key.
    QFocusEvent in(QEvent::FocusIn, Qt::FocusReason(reason));
    QApplication::sendEvent(w->second, &in);
    queueKey(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    queueKey(QEvent::KeyRelease, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"));
    QWindowSystemInterface::flushWindowSystemEvents();
    WindowDriver::settle();
    QCOMPARE(w->second->text(), after);
}

// A click made after keys that are held (typed ahead into a window a key opens) waits behind them and lands, in its
// turn, where it was made on the screen, on what is there then: the box of the window they opened; the keys typed
// after it go into the box it clicked. The click is made while the window is not there yet (the window system hands
// it to the main window under it). A click with nothing held goes at once.
void TestTypedKeys::aClickWaitsItsTurnBehindTheKeysTypedBeforeIt_data()
{
    QTest::addColumn<bool>("opened");     // the entry window is open (and has the keyboard) before the keys
    QTest::addColumn<QString>("before");  // typed before the click
    QTest::addColumn<QString>("box");     // the box clicked
    QTest::addColumn<int>("clicks");      // 2: a double click
    QTest::addColumn<QString>("after");   // typed after the click
    QTest::addColumn<QString>("boxes");   // what the entry window's boxes hold then
    QTest::addColumn<QString>("focus");   // and where its keyboard is
    QTest::newRow("keys opening a window, a click into its third box, more keys")
        << false << R"(F5 "ab" Return)" << "third" << 1 << "xy" << "ab|0|xy" << "third";
    QTest::newRow("keys opening a window, a click into its third box, more keys and Alt+S")
        << false << R"(F5 "ab")" << "third" << 1 << R"("xy" Alt+S)" << "ab|0|xy" << "save";
    QTest::newRow("keys opening a window, a double click on the word typed into its first box, a letter")
        << false << R"(F5 "ab" Return)" << "first" << 2 << "z" << "z|0|" << "first";
    QTest::newRow("nothing held: the click goes at once") << true << "" << "third" << 1 << "xy" << "|0|xy" << "third";
}

void TestTypedKeys::aClickWaitsItsTurnBehindTheKeysTypedBeforeIt()
{
    QFETCH(bool, opened);
    QFETCH(QString, before);
    QFETCH(QString, box);
    QFETCH(int, clicks);
    QFETCH(QString, after);
    QFETCH(QString, boxes);
    QFETCH(QString, focus);
    // The entry window opens over the main window, at the same place each time (both within the screen when it is
    // scaled twice too).
    const QRect openedAt(50, 40, 300, 200);
    QPointer<EntryWindow> entry;
    QLineEdit *mainBox = mainWhoseF5OpensTheEntry(
        [&entry, openedAt]() -> QWidget * {
            entry = new EntryWindow;
            entry->setGeometry(openedAt);
            entry->first->setFocus();
            return entry;
        },
        QRect(10, 10, 380, 280));
    QWidget *main = mainBox->window();

    // Where the box clicked is on the screen: the window opened once, typed slowly.
    WindowDriver::typeSlowly(WindowDriver::strokes(QStringLiteral("F5")));
    QVERIFY(entry);
    QVERIFY(QTest::qWaitForWindowActive(entry));
    QWidget *clicked = entry->findChild<QWidget *>(box);
    QVERIFY(clicked);
    const QPoint place = clicked->mapToGlobal(clicked->rect().center());
    QCOMPARE(QApplication::widgetAt(place), clicked);
    if (!opened) {
        entry->close();
        WindowDriver::settleClosing();
        QVERIFY(!entry);
        QVERIFY(QTest::qWaitForWindowActive(main));
        mainBox->setFocus();
        // The click is made where the window is not yet: on the main window.
        QCOMPARE(QGuiApplication::topLevelAt(place), main->windowHandle());
    }

    WindowDriver::queueKeys(WindowDriver::strokes(before));
    WindowDriver::queueClick(place, clicks);
    WindowDriver::queueKeys(WindowDriver::strokes(after));
    QWindowSystemInterface::flushWindowSystemEvents();
    if (opened)
        QCOMPARE(QApplication::focusWidget(), entry->findChild<QWidget *>(box));
    WindowDriver::settle();
    QVERIFY(QTest::qWaitFor([&] { return !TypedKeys::pending(); }, 5000));
    QVERIFY(entry);
    QCOMPARE(mainBox->text(), QString());
    QCOMPARE(entry->first->text() + QLatin1Char('|') + entry->second->text() + QLatin1Char('|') + entry->third->text(), boxes);
    QCOMPARE(WindowDriver::focusName(), focus);
    if (focus == QLatin1String("save"))
        QCOMPARE(entry->saved, QStringList{boxes});
    Workspace::clearWindows();
}


// Where the values window's controls are on the screen (the window opened once at its place, then closed).
struct ValuePlaces {
    QPoint mode, date, amount, outside;
};

// Held mouse keeps the window system's own rules: a press held behind a key that opens a window is not paired into
// a double click with a press made before the window was there; a wheel turn held behind such a key goes only over
// what it was turned over (else nowhere); a held press's release goes to the window that took the press, wherever
// it is made, leaving no button down; a click the window system addresses to a menu gone lands at its place. Each
// row a script: F5 (opens the values window over the main window), 2 (a digit), click@, press@, release@, wheel@ a
// place, gone@ a place (a click addressed to a menu that is gone as it arrives).
void TestTypedKeys::heldMouseKeepsTheWindowSystemsRules_data()
{
    QTest::addColumn<bool>("opened");      // the values window is open (the keyboard in its amount) before
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("values");   // its drop-down, date and amount then
    QTest::addColumn<QString>("focus");
    QTest::newRow("a click, a key opening a window over its place, a click: no double click")
        << false << "click@amount F5 click@amount 2" << "Cash|22-03-2025|11552" << "amount";
    QTest::newRow("a double click with nothing held is one (the toolkit's own)")
        << true << "click@amount click@amount 2" << "Cash|22-03-2025|2" << "amount";
    QTest::newRow("a wheel turn held behind a key opening a window, over its drop-down: nowhere")
        << false << "F5 wheel@mode" << "Cash|22-03-2025|1155" << "amount";
    QTest::newRow("a wheel turn held behind a key opening a window, over its date box: nowhere")
        << false << "F5 wheel@date" << "Cash|22-03-2025|1155" << "amount";
    QTest::newRow("a held press released outside every window: the release ends it")
        << false << "F5 press@amount release@outside 2" << "Cash|22-03-2025|11552" << "amount";
    QTest::newRow("a click for a menu gone, nothing held: to the control at its place")
        << true << "gone@date" << "Cash|22-03-2025|1155" << "date";
    // The first click held behind the keys and given back with them, the second made once they have all gone on:
    // one double click (its word selected, then replaced), the keys given back between them being no keys typed.
    QTest::newRow("a double click whose first click waited behind keys: one")
        << false << "F5 2 click@amount | click@amount 3" << "Cash|22-03-2025|3" << "amount";
}

void TestTypedKeys::heldMouseKeepsTheWindowSystemsRules()
{
    QFETCH(bool, opened);
    QFETCH(QString, script);
    QFETCH(QString, values);
    QFETCH(QString, focus);
    QPointer<ValuesWindow> win;
    QLineEdit *mainBox = mainWhoseF5OpensTheEntry(
        [&win]() -> QWidget * {
            win = new ValuesWindow;
            win->setGeometry(kOpenedAt);
            return win;
        },
        kMainAt);
    QWidget *main = mainBox->window();
    // A menu of the main window's, with a window of its own (gone by the time the click reaches the program).
    auto *menu = new QMenu(main);
    menu->addAction(QStringLiteral("Payment"));
    menu->winId();
    WindowDriver::typeSlowly(WindowDriver::strokes(QStringLiteral("F5")));
    QVERIFY(win);
    QVERIFY(QTest::qWaitForWindowActive(win));
    const auto centre = [](QWidget *w) { return w->mapToGlobal(w->rect().center()); };
    const ValuePlaces places{centre(win->mode), centre(win->date), centre(win->amount),
                             kMainAt.bottomRight() + QPoint(60, 40)};
    QVERIFY(!QGuiApplication::topLevelAt(places.outside));
    if (!opened) {
        win->close();
        WindowDriver::settleClosing();
        QVERIFY(!win);
        QVERIFY(QTest::qWaitForWindowActive(main));
        mainBox->setFocus();
    }
    const auto place = [&places](const QString &name) {
        return name == QLatin1String("mode") ? places.mode
               : name == QLatin1String("date") ? places.date
               : name == QLatin1String("amount") ? places.amount
                                                  : places.outside;
    };
    // The clicks' times, 40 ms apart as the window system says them (a double click's pairing then never depends
    // on how long the machine took between them).
    ulong clickedAt = ulong(QWindowSystemInterfacePrivate::eventTime.elapsed()) + 1;
    for (const QString &step : script.split(QLatin1Char(' '))) {
        const QString at = step.section(QLatin1Char('@'), 1);
        if (step == QLatin1String("|")) {
            // Everything held has gone on before what follows is made.
            QWindowSystemInterface::flushWindowSystemEvents();
            WindowDriver::settle();
            QVERIFY(QTest::qWaitFor([&] { return !TypedKeys::pending(); }, 5000));
        } else if (step == QLatin1String("F5")) {
            queueKey(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
            queueKey(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
        } else if (step == QLatin1String("2") || step == QLatin1String("3")) {
            const auto key = step == QLatin1String("2") ? Qt::Key_2 : Qt::Key_3;
            queueKey(QEvent::KeyPress, key, Qt::NoModifier, step);
            queueKey(QEvent::KeyRelease, key, Qt::NoModifier, step);
        } else if (step.startsWith(QLatin1String("click@"))) {
            queueButton(QEvent::MouseButtonPress, place(at), nullptr, clickedAt);
            queueButton(QEvent::MouseButtonRelease, place(at), nullptr, clickedAt + 1);
            clickedAt += 40;
        } else if (step.startsWith(QLatin1String("press@"))) {
            queueButton(QEvent::MouseButtonPress, place(at));
        } else if (step.startsWith(QLatin1String("release@"))) {
            // The window system hands the release to the window the press went to (its grab), whose place it is not.
            queueButton(QEvent::MouseButtonRelease, place(at), main->windowHandle());
        } else if (step.startsWith(QLatin1String("wheel@"))) {
            queueWheel(place(at));
        } else if (step.startsWith(QLatin1String("gone@"))) {
            queueButton(QEvent::MouseButtonPress, place(at), menu->windowHandle());
            queueButton(QEvent::MouseButtonRelease, place(at), menu->windowHandle());
        } else {
            QFAIL(qPrintable(QStringLiteral("no such step: ") + step));
        }
    }
    delete menu;   // gone before the window system's events reach the program
    QWindowSystemInterface::flushWindowSystemEvents();
    WindowDriver::settle();
    QVERIFY(QTest::qWaitFor([&] { return !TypedKeys::pending(); }, 5000));
    QVERIFY(win);
    QCOMPARE(win->mode->currentText() + QLatin1Char('|') + win->date->text() + QLatin1Char('|') + win->amount->text(), values);
    QCOMPARE(WindowDriver::focusName(), focus);
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::MouseButtons(Qt::NoButton));
    Workspace::clearWindows();
}

// A drop-down or a date box the clerk is not in keeps its value when the wheel turns over it (the wheel goes to the
// window beneath); the one that has the keyboard takes the wheel as ever.
void TestTypedKeys::aValueBoxTakesTheWheelOnlyWithTheKeyboard_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("over");
    QTest::addColumn<QString>("values");
    QTest::newRow("over the drop-down, the keyboard in the amount") << "amount" << "mode" << "Cash|22-03-2025|1155";
    QTest::newRow("over the date box, the keyboard in the amount") << "amount" << "date" << "Cash|22-03-2025|1155";
    QTest::newRow("over the drop-down that has the keyboard") << "mode" << "mode" << "Cheque / DD|22-03-2025|1155";
    QTest::newRow("over the date box that has the keyboard") << "date" << "date" << "Cash|21-03-2025|1155";
}

void TestTypedKeys::aValueBoxTakesTheWheelOnlyWithTheKeyboard()
{
    QFETCH(QString, focus);
    QFETCH(QString, over);
    QFETCH(QString, values);
    auto *win = new ValuesWindow;
    WindowDriver::showActive(win, QStringLiteral("values"));
    QWidget *control = win->findChild<QWidget *>(focus);
    QVERIFY(control);
    control->setFocus();
    QTRY_COMPARE(WindowDriver::focusName(), focus);
    QWidget *turned = win->findChild<QWidget *>(over);
    queueWheel(turned->mapToGlobal(turned->rect().center()));
    QWindowSystemInterface::flushWindowSystemEvents();
    WindowDriver::settle();
    QCOMPARE(win->mode->currentText() + QLatin1Char('|') + win->date->text() + QLatin1Char('|') + win->amount->text(),
             values);
    QCOMPARE(WindowDriver::focusName(), focus);
}

namespace Workspace {
void keepKeyboard(QMdiSubWindow *sub);
}

namespace {

// A workspace as the program's: a register child window with a filter box and Print (Alt+P), which opens a viewer
// child window in front; Escape closes the viewer, whose frame closes in a later turn (a step), and the keyboard
// goes back to the register's Print. With `box` set the first Print tells in a box instead, which Escape answers.
class RegisterWorkspace : public QMainWindow {
public:
    explicit RegisterWorkspace(bool box) : m_box(box)
    {
        setObjectName(QStringLiteral("workspace"));
        setCentralWidget(mdi);
        auto *reg = new QWidget;
        reg->setObjectName(QStringLiteral("register"));
        auto *layout = new QVBoxLayout(reg);
        auto *filter = new QLineEdit;
        filter->setObjectName(QStringLiteral("filter"));
        layout->addWidget(filter);
        print = Form::button(reg, QStringLiteral("print"), QStringLiteral("&Print"), 0, 0, 1200, 400);
        layout->addWidget(print);
        connect(print, &CommandButton::clicked, this, [this] {
            ++prints;
            if (m_box && prints == 1)
                Msg::box(QStringLiteral("Printed"));
            else
                openViewer();
        });
        QMdiSubWindow *sub = mdi->addSubWindow(reg);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        Workspace::keepKeyboard(sub);
        sub->show();
        resize(600, 400);
    }
    void openViewer()
    {
        auto *viewer = new QWidget;
        viewer->setObjectName(QStringLiteral("viewer"));
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        auto *layout = new QVBoxLayout(viewer);
        auto *page = new QLineEdit;
        page->setObjectName(QStringLiteral("page"));
        layout->addWidget(page);
        auto *close = new QAction(viewer);
        close->setShortcut(Qt::Key_Escape);
        close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        viewer->addAction(close);
        connect(close, &QAction::triggered, viewer, &QWidget::close);
        QMdiSubWindow *sub = mdi->addSubWindow(viewer);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        Workspace::keepKeyboard(sub);
        connect(viewer, &QObject::destroyed, sub, [sub] { TypedKeys::later(sub, [sub] { sub->close(); }); });
        sub->show();
        mdi->setActiveSubWindow(sub);
        page->setFocus();
    }
    QMdiArea *mdi = new QMdiArea;
    CommandButton *print = nullptr;
    int prints = 0;

private:
    bool m_box;
};

} // namespace

// A key typed as a child window in front closes (Escape on the print's viewer, or on a box) reaches the control of
// the window behind once it has the keyboard back, not the window's bare frame on the way: Alt+P typed right after
// Escape prints again.
void TestTypedKeys::aKeyAsAChildWindowClosesReachesTheControlBehind_data()
{
    QTest::addColumn<bool>("box");
    QTest::newRow("the viewer, a child window") << false;
    QTest::newRow("a message box") << true;
}

void TestTypedKeys::aKeyAsAChildWindowClosesReachesTheControlBehind()
{
    QFETCH(bool, box);
    auto *w = new RegisterWorkspace(box);
    WindowDriver::showActive(w, QStringLiteral("workspace"));
    w->print->setFocus();
    QTRY_COMPARE(WindowDriver::focusName(), QStringLiteral("print"));
    // Alt+P typed slowly: the viewer (or the box) is up, with the keyboard.
    if (box) {
        QTimer::singleShot(0, w, [] {
            WindowDriver::queueKeys(WindowDriver::strokes(QStringLiteral("Escape Alt+P")));
        });
    }
    WindowDriver::typeSlowly(WindowDriver::strokes(QStringLiteral("Alt+P")));
    if (!box) {
        QTRY_COMPARE(WindowDriver::focusName(), QStringLiteral("page"));
        // Escape and Alt+P handed over together, as a busy computer does.
        WindowDriver::queueKeys(WindowDriver::strokes(QStringLiteral("Escape Alt+P")));
    }
    QWindowSystemInterface::flushWindowSystemEvents();
    WindowDriver::settleClosing();
    QVERIFY(QTest::qWaitFor([&] { return !TypedKeys::pending() && !QApplication::activeModalWidget(); }, 5000));
    QCOMPARE(w->prints, 2);
}

// A key waiting for a control to take the keyboard (the keyboard in no control) while a step is pending waits
// for the step's end: the window's thread turns no wheel of its own meanwhile (a step may last as long as a window's
// opening), and the key goes on after it.
void TestTypedKeys::aKeyWaitingForAControlBehindAStepLeavesTheThreadIdle()
{
    auto *w = new RegisterWorkspace(false);
    WindowDriver::showActive(w, QStringLiteral("workspace"));
    w->print->setFocus();
    QTRY_COMPARE(WindowDriver::focusName(), QStringLiteral("print"));
    // The keyboard in no control of the active window (as when a child window closes, before its neighbour's
    // control is given it).
    w->print->clearFocus();
    QCOMPARE(QApplication::focusWidget(), nullptr);
    WindowDriver::queueKeys(WindowDriver::strokes(QStringLiteral("Alt+P")));
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();   // its turn: it waits for a control
    QVERIFY(TypedKeys::pending());
    auto *dispatcher = QAbstractEventDispatcher::instance();
    {
        // A step begins while the key waits, and is still pending when the thread has nothing else to do.
        TypedKeys::StepPending step(w, "a long step");
        WindowDriver::settle();
        for (int i = 0; i < 3; ++i)
            QVERIFY2(!dispatcher->processEvents(QEventLoop::AllEvents), "the window's thread keeps turning while the step is pending");
        QVERIFY(TypedKeys::pending());
    }
    // The step over, no control comes within a few turns: the key goes on where the keyboard is.
    QVERIFY(QTest::qWaitFor([&] { return !TypedKeys::pending(); }, 5000));
    delete w;
}

QTEST_MAIN(TestTypedKeys)
#include "tst_typedkeys.moc"
