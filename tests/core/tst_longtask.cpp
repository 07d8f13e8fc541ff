// Long work as one task: it runs off the window's thread, the window keeps answering, every way of stopping
// it reaches the work at any moment, nothing else of the program takes a key meanwhile, and what the work
// throws reaches the caller.
#include "Allocator.h"
#include "BoxesShown.h"
#include "FormKit.h"
#include "WindowWait.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "ProgramWorks.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <vector>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

namespace {
// Calls `act` once the program's progress box is up (or at once when `box` is false), from the event loop
// the task keeps running.
void whenRunning(bool box, std::function<void(QProgressDialog *)> act, std::function<bool()> ready = {})
{
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, box, act, ready] {
        if (ready && !ready())
            return;
        QProgressDialog *shown = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->objectName() == QLatin1String("progressWindow"))
                shown = d;
        if (box && !(shown && shown->isVisible()))
            return;
        timer->stop();
        timer->deleteLater();
        act(shown);
    });
    timer->start();
}

// A main window of the program with a box to type in, shown.
struct TypingWindow {
    QMainWindow main;
    QLineEdit *edit = new QLineEdit(&main);
    TypingWindow()
    {
        main.setCentralWidget(edit);
        main.show();
    }
};

// Work that goes on until it is stopped, reporting as it goes; counts its steps.
std::function<void(TaskControl &)> untilStopped(std::atomic<qint64> &steps)
{
    return [&steps](TaskControl &c) {
        c.setCaption(QStringLiteral("Working..."));
        while (c.progress(steps % 1000, 1000)) {
            ++steps;
            std::this_thread::yield();
        }
    };
}
// Types `keys` ("Return", "Tab", "Escape", "Ctrl+A", "Alt+S", "Alt+P" or letters) where a keyboard sends them,
// to the control with the focus.
void typeKeys(const QStringList &keys)
{
    for (const QString &k : keys) {
        QWidget *to = QApplication::focusWidget();
        if (k == QLatin1String("Return"))
            QTest::keyClick(to, Qt::Key_Return);
        else if (k == QLatin1String("Tab"))
            QTest::keyClick(to, Qt::Key_Tab);
        else if (k == QLatin1String("Escape"))
            QTest::keyClick(to, Qt::Key_Escape);
        else if (k == QLatin1String("Ctrl+A"))
            QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        else if (k.startsWith(QLatin1String("Alt+")))
            QTest::keyClick(to, Qt::Key(Qt::Key_A + (k.back().unicode() - 'A')), Qt::AltModifier);
        else
            QTest::keyClicks(to, k);
    }
}

// A window whose one control is a box with the keyboard, shown.
QLineEdit *typedInto(QMainWindow &main)
{
    auto *edit = new QLineEdit(&main);
    main.setCentralWidget(edit);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main, TestSupport::kWindowWaitMs))
        return nullptr;
    edit->setFocus();
    return edit;
}

// The paints of one progress bar, told apart by where they come from: a paint made while a timer's event is
// still being delivered (a bar brought up to date and painted at once, or the events run from within the
// timer) from one the event loop makes on a round of its own. Each timer's event posts a mark that the loop
// delivers once that event is done; a paint that comes while a mark waits is one made within a timer.
class BarPaints : public QObject {
public:
    BarPaints() { qApp->installEventFilter(this); }
    ~BarPaints() override { qApp->removeEventFilter(this); }
    // Counts the paints of `bar` from now on.
    void watch(QProgressBar *bar)
    {
        m_bar = bar;
        withinATimer = fromTheLoop = 0;
    }
    int withinATimer = 0, fromTheLoop = 0;
    QString shown;                 // the figures the last paint showed
    std::function<void()> painted; // called after each paint counted

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == this && event->type() == doneType()) {
            --m_marks;
            return true;
        }
        if (event->type() == QEvent::Timer) {
            ++m_marks;
            QCoreApplication::postEvent(this, new QEvent(doneType()));
        } else if (m_bar && watched == m_bar.data() && event->type() == QEvent::Paint) {
            ++(m_marks > 0 ? withinATimer : fromTheLoop);
            shown = static_cast<QProgressBar *>(watched)->text();   // a bar being painted is whole
            if (painted)
                painted();
        }
        return false;
    }

private:
    static QEvent::Type doneType()
    {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    // Held as an object: events come to the bar while it is being destroyed, when it is a bar no longer.
    QPointer<QObject> m_bar;
    int m_marks = 0;
};
} // namespace

class TestLongTask : public QObject {
    Q_OBJECT
private slots:
    // The program gives the keyboard back to its window once a box is gone.
    void initTestCase() { KeyboardReturn::install(); }
    void init() { LongTask::setTiming(0, 1); }
    // First: the allocator hands freed memory back sooner the more the program has freed before.
    void aTaskBeginsWithTheMemoryLetGoBeforeGivenBack();
    void workRunsOffTheWindowsThreadToItsEnd();
    void whatTheWorkThrowsReachesTheCaller();
    void everyStopReachesTheWork_data();
    void everyStopReachesTheWork();
    void keysForTheWindowsAreHeldBackBeforeTheBoxShows();
    void keysTypedDuringTheWork_data();
    void keysTypedDuringTheWork();
    void theBoxShowsTheWorksStep();
    void theBoxsFiguresArePaintedByTheEventLoop();
    void theWindowGoesOnWhileAnEndedWorksThreadEnds();
    void aWorkThatHasEndedShowsNoBox();
    void stepsAfterTasksComeWhenTheTaskEnds();
    void aStopLeavesAWorkThatMayBeLeft();
    void theEndDoesNotWaitForMemoryBeingLetGo();
    void aStopNeverLetsTheWindowGoWhileTheWorkEnds_data();
    void aStopNeverLetsTheWindowGoWhileTheWorkEnds();
    void keysTypedAfterAStopGoOnOnceTheWorkHasEnded_data();
    void keysTypedAfterAStopGoOnOnceTheWorkHasEnded();
    void aTaskInsideATaskLeavesTheOuterRunning();
};

void TestLongTask::workRunsOffTheWindowsThreadToItsEnd()
{
    const auto windowThread = std::this_thread::get_id();
    std::thread::id workThread;
    // The work can end only once the window's thread has answered its timer a few times meanwhile.
    std::atomic<int> ticks{0};
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        ticks.notify_all();
    });
    ticker.start();
    const bool done = LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [&](TaskControl &) {
        workThread = std::this_thread::get_id();
        for (int seen = ticks; seen < 5; seen = ticks)
            ticks.wait(seen);
    });
    QVERIFY(done);
    QVERIFY(workThread != windowThread);
    QVERIFY(ticks.load() >= 5);
    QVERIFY(!LongTask::running());
}

void TestLongTask::whatTheWorkThrowsReachesTheCaller()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [](TaskControl &) {
        throw std::runtime_error("The folder is full.");
    }));
    QVERIFY(!LongTask::running());
    const auto boxes = QApplication::topLevelWidgets();
    for (QWidget *w : boxes)
        QVERIFY2(!qobject_cast<QProgressDialog *>(w), "the box is gone");
}

void TestLongTask::everyStopReachesTheWork_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape on the box") << "escape";
    QTest::newRow("the box's close") << "close";
    QTest::newRow("Alt+F4 on the main window") << "main close";
    QTest::newRow("Escape on the main window") << "main escape";
}

void TestLongTask::everyStopReachesTheWork()
{
    QFETCH(QString, how);
    QMainWindow main;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main, TestSupport::kWindowWaitMs));
    std::atomic<qint64> steps{0};
    whenRunning(true, [&](QProgressDialog *box) {
        if (how == QLatin1String("cancel"))
            QTest::mouseClick(box->findChild<QPushButton *>(), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(box, Qt::Key_Escape);
        else if (how == QLatin1String("close"))
            box->close();
        else if (how == QLatin1String("main close"))
            main.close();
        else
            QTest::keyClick(&main, Qt::Key_Escape);
    }, [&] { return steps > 0; });   // the box shows at once: the stop comes once the work is under way
    const bool done = LongTask::run(&main, QStringLiteral("Test"), QStringLiteral("Working..."), untilStopped(steps));
    QVERIFY(!done);
    QVERIFY(steps > 0);
    QVERIFY2(main.isVisible(), "a stop meant for the box closes no window");
}

void TestLongTask::keysForTheWindowsAreHeldBackBeforeTheBoxShows()
{
    LongTask::setTiming(1 << 30, 1);   // the box never shows
    QMainWindow main;
    QLineEdit *edit = typedInto(main);
    QVERIFY(edit);
    std::atomic<qint64> steps{0};
    whenRunning(false, [&](QProgressDialog *) {
        QTest::keyClicks(edit, QStringLiteral("123"));
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_Escape);   // Escape still stops the work
    });
    const bool done = LongTask::run(&main, QStringLiteral("Test"), QStringLiteral("Working..."), untilStopped(steps));
    QVERIFY(!done);
    QCOMPARE(edit->text(), QString());
    QTest::keyClicks(edit, QStringLiteral("4"));
    QCOMPARE(edit->text(), QStringLiteral("4"));
}

// What a clerk typed while the work ran, before its box showed or while it was up: every key (Return on a
// button, Tab, letters, Ctrl and Alt with a letter) goes on once the work has ended by itself, whole and in the
// order typed, to whatever has the keyboard by then, as if typed at that moment; keys typed while they go on
// follow them. A stop drops them all. The window: Add (starts an entry in the first box), two boxes, Save
// (keeps what the boxes hold). The keys go where a keyboard sends them, to the control with the focus.
void TestLongTask::keysTypedDuringTheWork_data()
{
    QTest::addColumn<bool>("boxUp");             // typed while the box is up, else before it shows
    QTest::addColumn<QString>("startIn");        // the control with the keyboard as the work starts
    QTest::addColumn<QStringList>("keys");       // "Return", "Tab", "Escape", "Ctrl+A", "Alt+S", or letters
    QTest::addColumn<bool>("moveToSecond");      // the program puts the keyboard in the second box meanwhile
    QTest::addColumn<QString>("typedAfter");     // letters typed as soon as the work has ended
    QTest::addColumn<int>("adds");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QStringList>("saved");
    const QStringList entry{"Return", "ab", "Tab", "cd", "Alt+S"};
    QTest::newRow("an entry typed ahead, before the box shows") << false << "cmdAdd" << entry << false << "" << 1 << "ab" << "cd"
                                                               << QStringList{"ab|cd"};
    QTest::newRow("an entry typed ahead, while the box is up") << true << "cmdAdd" << entry << false << "" << 1 << "ab" << "cd"
                                                              << QStringList{"ab|cd"};
    QTest::newRow("keys typed as they go on follow them") << false << "cmdAdd" << QStringList{"Return", "ab", "Tab", "c"} << false
                                                          << "d" << 1 << "ab" << "cd" << QStringList{};
    QTest::newRow("Ctrl+A then a letter") << false << "first" << QStringList{"Ctrl+A", "x"} << false << "" << 0 << "x" << ""
                                          << QStringList{};
    QTest::newRow("the keys follow the keyboard the program moved") << true << "first" << QStringList{"ab"} << true << "" << 0
                                                                    << "abc" << "ab" << QStringList{};
    QTest::newRow("a stop drops every key") << false << "cmdAdd" << QStringList{"Return", "ab", "Tab", "cd", "Alt+S", "Escape"}
                                            << false << "" << 0 << "" << "" << QStringList{};
    QTest::newRow("a stop while the box is up drops every key") << true << "cmdAdd" << QStringList{"Return", "ab", "Escape"}
                                                                << false << "" << 0 << "" << "" << QStringList{};
}

void TestLongTask::keysTypedDuringTheWork()
{
    QFETCH(bool, boxUp);
    QFETCH(QString, startIn);
    QFETCH(QStringList, keys);
    QFETCH(bool, moveToSecond);
    QFETCH(QString, typedAfter);
    QFETCH(int, adds);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QStringList, saved);
    LongTask::setTiming(boxUp ? 0 : 1 << 30, 1);
    QMainWindow main;
    auto *central = new QWidget(&main);
    CommandButton *cmdAdd = Form::button(central, QStringLiteral("cmdAdd"), QStringLiteral("&Add"), 120, 120, 1200, 400);
    QLineEdit *txtFirst = Form::box(central, QStringLiteral("first"), 120, 600, 2400, 315);
    QLineEdit *txtSecond = Form::box(central, QStringLiteral("second"), 120, 1000, 2400, 315);
    CommandButton *cmdSave = Form::button(central, QStringLiteral("cmdSave"), QStringLiteral("&Save"), 120, 1400, 1200, 400);
    main.setCentralWidget(central);
    main.resize(400, 300);
    if (startIn == QLatin1String("first"))
        txtFirst->setText(QStringLiteral("abc"));
    int added = 0;
    QStringList kept;
    connect(cmdAdd, &CommandButton::clicked, [&] {
        ++added;
        txtFirst->setFocus();
    });
    connect(cmdSave, &CommandButton::clicked, [&] { kept << txtFirst->text() + QLatin1Char('|') + txtSecond->text(); });
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main, TestSupport::kWindowWaitMs));
    QWidget *start = central->findChild<QWidget *>(startIn);
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);
    if (startIn == QLatin1String("first"))
        txtFirst->setCursorPosition(3);

    const QString initial = txtFirst->text();
    bool heldBack = false;
    std::atomic<bool> typed{false};
    whenRunning(boxUp, [&](QProgressDialog *) {
        typeKeys(keys);
        // Nothing reached the window meanwhile.
        heldBack = added == 0 && kept.isEmpty() && txtFirst->text() == initial && txtSecond->text().isEmpty();
        if (moveToSecond)
            txtSecond->setFocus();
        typed = true;
        typed.notify_all();
    });
    const bool done = LongTask::run(&main, QStringLiteral("Test"), QStringLiteral("Saving..."), [&typed](TaskControl &) { typed.wait(false); });
    QVERIFY2(heldBack, "a key reached the window while the work ran");
    const bool stopped = keys.contains(QStringLiteral("Escape"));
    QCOMPARE(done, !stopped);
    if (!typedAfter.isEmpty())
        QTest::keyClicks(QApplication::focusWidget(), typedAfter);
    QTRY_COMPARE(txtSecond->text(), second);
    QTRY_COMPARE(txtFirst->text(), first);
    QTRY_COMPARE(kept, saved);
    QCOMPARE(added, adds);
    // Nothing more comes later.
    QCoreApplication::processEvents();
    QCOMPARE(txtFirst->text(), first);
    QCOMPARE(txtSecond->text(), second);
}

void TestLongTask::theBoxShowsTheWorksStep()
{
    // The work waits until the box shows its step, for two minutes at most: a box that never shows it fails
    // the test rather than holding it.
    std::mutex lock;
    std::condition_variable seen;
    bool shownHalf = false;   // under `lock`
    QString caption;
    int value = -1, maximum = -1;
    whenRunning(true, [&](QProgressDialog *) {});
    auto *look = new QTimer;
    look->setInterval(0);
    connect(look, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible() && d->labelText() == QLatin1String("Writing page 5...")) {
                caption = d->labelText();
                value = d->value();
                maximum = d->maximum();
                {
                    const std::lock_guard<std::mutex> hold(lock);
                    shownHalf = true;
                }
                seen.notify_all();
            }
    });
    look->start();
    LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Preparing..."), [&](TaskControl &c) {
        c.setCaption(QStringLiteral("Writing page 5..."));
        c.progress(5, 10);
        std::unique_lock<std::mutex> hold(lock);
        seen.wait_for(hold, std::chrono::minutes(2), [&] { return shownHalf; });
    });
    delete look;
    {
        const std::lock_guard<std::mutex> hold(lock);
        QVERIFY2(shownHalf, "the box never showed the work's step");
    }
    QCOMPARE(caption, QStringLiteral("Writing page 5..."));
    QCOMPARE(value, 5);
    QCOMPARE(maximum, 10);
}

void TestLongTask::theBoxsFiguresArePaintedByTheEventLoop()
{
    // The work reports once the box is up, each report taken in by the window (lockstep), and ends once the
    // last figure was painted (two minutes at most: a figure never painted fails the test rather than hold it).
    LongTask::setTiming(0, 0);
    std::mutex lock;
    std::condition_variable changed;
    bool up = false, lastPainted = false;   // under `lock`
    BarPaints paints;
    paints.painted = [&] {
        if (paints.shown == QLatin1String("10 of 10")) {
            const std::lock_guard<std::mutex> hold(lock);
            lastPainted = true;
            changed.notify_all();
        }
    };
    whenRunning(true, [&](QProgressDialog *box) {
        paints.watch(box->findChild<QProgressBar *>());
        const std::lock_guard<std::mutex> hold(lock);
        up = true;
        changed.notify_all();
    });
    const bool done = LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Preparing..."), [&](TaskControl &c) {
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait_for(hold, std::chrono::minutes(2), [&] { return up; });
        }
        for (int page = 1; page <= 10; ++page)
            c.progress(page, 10);
        std::unique_lock<std::mutex> hold(lock);
        changed.wait_for(hold, std::chrono::minutes(2), [&] { return lastPainted; });
    });
    QVERIFY(done);
    {
        const std::lock_guard<std::mutex> hold(lock);
        QVERIFY2(up, "the box never showed");
        QVERIFY2(lastPainted, "the box never painted its last figures");
    }
    QCOMPARE(paints.withinATimer, 0);
    QVERIFY(paints.fromTheLoop > 0);
}

void TestLongTask::theWindowGoesOnWhileAnEndedWorksThreadEnds()
{
    // Once the work has ended, its thread still lets go of what it leaves behind (here something that takes until
    // the test lets it go, two minutes at most): the window's thread goes on at once, not waiting for that thread
    // (on a busy machine it may wait long for a processor).
    struct Gate {
        std::mutex lock;
        std::condition_variable changed;
        bool open = false, tailEnded = false;   // under `lock`
    };
    struct Tail {
        std::shared_ptr<Gate> gate;
        ~Tail()
        {
            if (!gate)
                return;
            std::unique_lock<std::mutex> hold(gate->lock);
            gate->changed.wait_for(hold, std::chrono::minutes(2), [this] { return gate->open; });
            gate->tailEnded = true;
            gate->changed.notify_all();
        }
    };
    const auto gate = std::make_shared<Gate>();
    const bool done = LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [gate](TaskControl &) {
        thread_local std::optional<Tail> tail;
        tail.emplace().gate = gate;
    });
    std::unique_lock<std::mutex> hold(gate->lock);
    const bool waitedForTheTail = gate->tailEnded;
    gate->open = true;
    gate->changed.notify_all();
    gate->changed.wait_for(hold, std::chrono::minutes(2), [&] { return gate->tailEnded; });
    QVERIFY(done);
    QVERIFY(!waitedForTheTail);
    QVERIFY(!LongTask::running());
}

void TestLongTask::aWorkThatHasEndedShowsNoBox()
{
    // The box's moment comes after the work has ended, before the loop that waits for it has heard: no box
    // shows for a moment and goes (a window made, shown and taken down, for nothing).
    std::optional<BoxesShown> shows(std::in_place);
    std::atomic<bool> go{false};
    bool workEnded = false;
    // Comes before the box's moment (asked for before the task starts): lets the work end, and waits until it has.
    QTimer::singleShot(0, [&] {
        go = true;
        workEnded = ProgramWorks::waitForAll(QDeadlineTimer(std::chrono::minutes(2)));
    });
    const bool done = LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [&go](TaskControl &) {
        while (!go)
            std::this_thread::yield();
    });
    const int boxes = shows->count;
    shows.reset();
    QVERIFY(workEnded);
    QVERIFY(done);
    QCOMPARE(boxes, 0);
}

void TestLongTask::stepsAfterTasksComeWhenTheTaskEnds()
{
    // Steps asked for while a task runs come with the window's first round of events after it has ended, in the
    // order asked for, never while a task runs; one whose context has gone does not come; one that starts a task
    // makes the next wait for that task too.
    QStringList came;
    auto *gone = new QObject;
    const auto note = [&came](const QString &what) { came << what + (LongTask::running() ? QStringLiteral(" (in a task)") : QString()); };
    std::atomic<bool> release{false};
    whenRunning(false, [&](QProgressDialog *) {
        LongTask::afterTasks(qApp, [&] {
            note(QStringLiteral("first"));
            LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [](TaskControl &) {});
        });
        LongTask::afterTasks(gone, [&] { note(QStringLiteral("gone")); });
        LongTask::afterTasks(qApp, [&] { note(QStringLiteral("second")); });
        delete gone;
        release = true;
    });
    QVERIFY(LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [&release](TaskControl &) {
        while (!release)
            std::this_thread::yield();
    }));
    QVERIFY(came.isEmpty());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(came, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // Asked for while no task runs, a step comes at once.
    LongTask::afterTasks(qApp, [&] { note(QStringLiteral("at once")); });
    QCOMPARE(came.last(), QStringLiteral("at once"));
}

// A work that owns what it uses and waits in a call that reads no stop (a print service that never answers):
// a stop gives the window back at once, a second task runs whole meanwhile, and the left work ends on its own
// later, what it throws then reaching nobody.
void TestLongTask::aStopLeavesAWorkThatMayBeLeft()
{
    TypingWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main, TestSupport::kWindowWaitMs));
    QLineEdit *edit = w.edit;
    struct Hanging {
        std::atomic<bool> inTheCall{false}, answered{false}, after{false};
    };
    auto hanging = std::make_shared<Hanging>();
    whenRunning(true, [](QProgressDialog *box) { QTest::keyClick(box, Qt::Key_Escape); }, [hanging] { return hanging->inTheCall.load(); });
    const bool done = LongTask::run(&w.main, QStringLiteral("Test"), QStringLiteral("Asking..."), [hanging](TaskControl &task) {
        task.mayBeLeft();
        {
            const MayNotAnswer waiting;
            hanging->inTheCall = true;
            hanging->answered.wait(false);
        }
        hanging->after = true;
        throw std::runtime_error("The answer came too late.");
    });
    QVERIFY(!done);
    QVERIFY2(!hanging->after, "returned while the work still waited");
    QCOMPARE(LongTask::leftRunning(), 1);
    QVERIFY(!LongTask::running());
    // The window takes keys at once.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("12"));
    QCOMPARE(edit->text(), QStringLiteral("12"));
    // A second task meanwhile runs whole, with its own box and its own control.
    std::atomic<qint64> steps{0};
    QVERIFY(LongTask::run(&w.main, QStringLiteral("Test"), QStringLiteral("Working..."), [&steps](TaskControl &c) {
        while (steps < 100 && c.progress(steps, 100))
            ++steps;
    }));
    QCOMPARE(steps.load(), qint64(100));
    QCOMPARE(LongTask::leftRunning(), 1);
    // It is one of the program's works, which the program's end waits for, a bounded time: it is still there
    // after a wait of none, and the wait ends once it has.
    QVERIFY(!ProgramWorks::waitForAll(QDeadlineTimer(0)));
    hanging->answered = true;
    hanging->answered.notify_all();
    QVERIFY(ProgramWorks::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever)));
    QVERIFY(hanging->after);
    QCOMPARE(LongTask::leftRunning(), 0);
}

// The program's end waits for the works that hold something of the program, not for those that only let memory
// go (the process's end frees it at once); a wait for every work still sees them.
void TestLongTask::theEndDoesNotWaitForMemoryBeingLetGo()
{
    std::atomic<bool> letGoOn{false};
    ProgramWorks::letGo([&letGoOn] { letGoOn.wait(false); });
    QVERIFY(ProgramWorks::waitForAllThatHold(QDeadlineTimer(QDeadlineTimer::Forever)));
    QCOMPARE(ProgramWorks::running(), 1);
    QVERIFY(!ProgramWorks::waitForAll(QDeadlineTimer(0)));
    letGoOn = true;
    letGoOn.notify_all();
    QVERIFY(ProgramWorks::waitForAll(QDeadlineTimer(QDeadlineTimer::Forever)));
    QCOMPARE(ProgramWorks::running(), 0);
}

// A work that did not say it may be left reaches its caller's state (the window that waits for it): after a
// stop it is waited for with the box gone, and meanwhile the window is never closed from under it by the
// clerk (its close is a stop, the keys typed go nowhere). A window that goes all the same (deleted by the
// program) takes the box with it: the work is stopped and the caller told so, nothing of the box touched again.
void TestLongTask::aStopNeverLetsTheWindowGoWhileTheWorkEnds_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("the clerk closes the window") << false;
    QTest::newRow("the window is deleted") << true;
}

void TestLongTask::aStopNeverLetsTheWindowGoWhileTheWorkEnds()
{
    QFETCH(bool, deleted);
    QPointer<QMainWindow> main = new QMainWindow;
    main->setAttribute(Qt::WA_DeleteOnClose);
    QLineEdit *edit = typedInto(*main);
    QVERIFY(edit);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    whenRunning(true, [&](QProgressDialog *box) {
        QTest::keyClick(box, Qt::Key_Escape);
        // Then, while the work still ends, the clerk types, presses Ctrl+F4 and closes the window.
        QTimer::singleShot(0, [&, ended] {
            if (deleted) {
                delete main.data();
            } else {
                QTest::keyClicks(edit, QStringLiteral("34"));
                QTest::keyClick(edit, Qt::Key_F4, Qt::ControlModifier);
                main->close();
            }
            *ended = true;
            ended->notify_all();
        });
    });
    std::atomic<bool> sawTheStop{false};
    const bool done = LongTask::run(main, QStringLiteral("Test"), QStringLiteral("Working..."), [&sawTheStop, ended](TaskControl &c) {
        // A work that takes its time to end after the stop.
        ended->wait(false);
        sawTheStop = c.stopped();
    });
    QVERIFY(!done);
    QVERIFY(sawTheStop);
    QVERIFY(!LongTask::running());
    QCOMPARE(LongTask::leftRunning(), 0);
    if (deleted) {
        QVERIFY(!main);
        return;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(main && main->isVisible(), "the window closed while its work still ran");
    QCOMPARE(edit->text(), QString());
    delete main.data();
}

// A work that takes long to end after its stop (it waits for a latch the test lets go). The keys typed before a
// stop go nowhere: the clerk stopped what they were typed ahead for. The keys typed after it (Print pressed again,
// say) wait for the stopped work's end and then go on, in the order typed, as keys typed ahead do. Meanwhile the box
// stays up, saying it is stopping (when it had shown; a stop before it shows shows none until its moment comes).
// The window: a box with the keyboard and Print (Alt+P).
void TestLongTask::keysTypedAfterAStopGoOnOnceTheWorkHasEnded_data()
{
    QTest::addColumn<bool>("boxUp");          // stopped while the box is up, else before it shows
    QTest::addColumn<QStringList>("keys");    // typed while the work runs and ends, before the latch is let go
    QTest::addColumn<QString>("typed");       // what the box holds once the work has ended
    QTest::addColumn<int>("prints");          // Print pressed by the keys that went on
    QTest::newRow("typed after a stop while the box is up") << true << QStringList{"ab", "Escape", "cd", "Alt+P"} << "cd" << 1;
    QTest::newRow("typed after a stop before the box shows") << false << QStringList{"ab", "Escape", "cd", "Alt+P"} << "cd" << 1;
    QTest::newRow("Print, a stop, Print") << true << QStringList{"Alt+P", "Escape", "Alt+P"} << "" << 1;
    QTest::newRow("only those after the last of two stops") << true << QStringList{"ab", "Escape", "cd", "Alt+P", "Escape", "ef"} << "ef"
                                                           << 0;
}

void TestLongTask::keysTypedAfterAStopGoOnOnceTheWorkHasEnded()
{
    QFETCH(bool, boxUp);
    QFETCH(QStringList, keys);
    QFETCH(QString, typed);
    QFETCH(int, prints);
    LongTask::setTiming(boxUp ? 0 : 1 << 30, 1);
    QMainWindow main;
    auto *central = new QWidget(&main);
    QLineEdit *edit = Form::box(central, QStringLiteral("edit"), 120, 120, 2400, 315);
    CommandButton *cmdPrint = Form::button(central, QStringLiteral("cmdPrint"), QStringLiteral("&Print"), 120, 600, 1200, 400);
    cmdPrint->setFocusPolicy(Qt::NoFocus);
    int printed = 0;
    connect(cmdPrint, &CommandButton::clicked, [&] { ++printed; });
    main.setCentralWidget(central);
    main.resize(400, 300);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main, TestSupport::kWindowWaitMs));
    edit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), edit);

    auto latch = std::make_shared<std::atomic<bool>>(false);
    bool heldBack = false;
    QStringList saidWhileStopping;   // the box's words after each stop, while it was shown
    whenRunning(boxUp, [&, latch](QProgressDialog *) {
        for (const QString &k : std::as_const(keys)) {
            typeKeys({k});
            if (k != QLatin1String("Escape"))
                continue;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                    saidWhileStopping << d->labelText();
        }
        heldBack = printed == 0 && edit->text().isEmpty();
        *latch = true;
        latch->notify_all();
    });
    std::atomic<bool> sawTheStop{false};
    const bool done = LongTask::run(&main, QStringLiteral("Test"), QStringLiteral("Printing..."), [latch, &sawTheStop](TaskControl &c) {
        latch->wait(false);
        sawTheStop = c.stopped();
    });
    QVERIFY(!done);
    QVERIFY(sawTheStop);
    QVERIFY2(heldBack, "a key reached the window while the work ran");
    const int stops = int(keys.count(QStringLiteral("Escape")));
    QCOMPARE(saidWhileStopping, boxUp ? QStringList(stops, QStringLiteral("Stopping...")) : QStringList());
    QTRY_COMPARE(edit->text(), typed);
    QTRY_COMPARE(printed, prints);
    // Nothing more comes later.
    QCoreApplication::processEvents();
    QCOMPARE(edit->text(), typed);
    QCOMPARE(printed, prints);
}

// A task started while another waits (from a step that task's loop ran) leaves the outer one running when it
// ends: what waits for no task (the damage question) still waits.
void TestLongTask::aTaskInsideATaskLeavesTheOuterRunning()
{
    LongTask::setTiming(1 << 30, 1);   // no box: a step of the outer task's loop runs the inner task
    bool runningAfterInner = false;
    std::atomic<bool> innerEnded{false};
    whenRunning(false, [&](QProgressDialog *) {
        QVERIFY(LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Inner..."), [](TaskControl &) {}));
        runningAfterInner = LongTask::running();
        innerEnded = true;
        innerEnded.notify_all();
    });
    QVERIFY(LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Outer..."), [&innerEnded](TaskControl &) { innerEnded.wait(false); }));
    QVERIFY2(runningAfterInner, "the outer task was taken as ended");
    QVERIFY(!LongTask::running());
}

QTEST_MAIN(TestLongTask)
// The pages the allocator keeps, freed, for reuse (not yet handed back to the system).
static size_t keptPages()
{
    uint64_t epoch = 1;
    size_t size = sizeof epoch;
    mallctl("epoch", &epoch, &size, &epoch, size);
    size_t pages = 0;
    size = sizeof pages;
    mallctl("stats.arenas.4096.pdirty", &pages, &size, nullptr, 0);
    return pages;
}

// Memory an earlier work let go, which the allocator keeps a few seconds for reuse by the thread that freed it, is
// back with the system as a long task begins: its thread may take from another of the allocator's pools, and a print
// begun while the last print's memory was kept took its whole size afresh.
void TestLongTask::aTaskBeginsWithTheMemoryLetGoBeforeGivenBack()
{
    if (!mallctl)
        QSKIP("a build without the program's allocator (the sanitizers bring their own)");
    constexpr size_t kBytes = 64u << 20;
    std::thread([] {
        std::vector<char *> blocks(kBytes / 96);
        for (char *&b : blocks) {
            b = static_cast<char *>(std::malloc(96));
            b[0] = 1;
        }
        for (char *b : blocks)
            std::free(b);
    }).join();
    const size_t before = keptPages();
    if (before <= 2048)
        QSKIP(qPrintable(QStringLiteral("the allocator kept only %1 pages of those freed: nothing to hand back").arg(before)));
    size_t atStart = std::numeric_limits<size_t>::max();
    QVERIFY(LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [&](TaskControl &) { atStart = keptPages(); }));
    // What is left is what the program's giver leaves (4 MB) and what the window's thread freed meanwhile.
    QVERIFY2(atStart <= 2048, qPrintable(QStringLiteral("%1 pages kept as the task began, %2 before").arg(atStart).arg(before)));
}

#include "tst_longtask.moc"
