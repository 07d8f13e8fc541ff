// Long work as one task: it runs off the window's thread, the window keeps answering, every way of stopping
// it reaches the work at any moment, nothing else of the program takes a key meanwhile, and what the work
// throws reaches the caller.
#include "LongTask.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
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
// A window whose one control is a box with the keyboard, shown.
QLineEdit *typedInto(QMainWindow &main)
{
    auto *edit = new QLineEdit(&main);
    main.setCentralWidget(edit);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main))
        return nullptr;
    edit->setFocus();
    return edit;
}
} // namespace

class TestLongTask : public QObject {
    Q_OBJECT
private slots:
    void init() { LongTask::setTiming(0, 1); }
    void workRunsOffTheWindowsThreadToItsEnd();
    void whatTheWorkThrowsReachesTheCaller();
    void everyStopReachesTheWork_data();
    void everyStopReachesTheWork();
    void keysForTheWindowsAreHeldBackBeforeTheBoxShows();
    void keysTypedOnReachTheirBoxWhenTheWorkEnds();
    void theBoxShowsTheWorksStep();
    void aStopLeavesAWorkThatMayBeLeft();
    void aStopGivesTheWindowBackWhileTheWorkEnds();
};

void TestLongTask::workRunsOffTheWindowsThreadToItsEnd()
{
    const auto windowThread = std::this_thread::get_id();
    std::thread::id workThread;
    // The work can end only once the window's thread has answered its timer a few times meanwhile.
    std::atomic<int> ticks{0};
    QTimer ticker;
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start();
    const bool done = LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Working..."), [&](TaskControl &c) {
        workThread = std::this_thread::get_id();
        while (ticks.load() < 5 && !c.stopped())
            std::this_thread::yield();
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
    QVERIFY(QTest::qWaitForWindowExposed(&main));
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

// Letters typed on into a search box while the reading its change started runs reach the box once the
// reading has ended by itself, in the order typed.
void TestLongTask::keysTypedOnReachTheirBoxWhenTheWorkEnds()
{
    LongTask::setTiming(1 << 30, 1);   // the box never shows
    QMainWindow main;
    QLineEdit *edit = typedInto(main);
    QVERIFY(edit);
    std::atomic<bool> typed{false};
    whenRunning(false, [&](QProgressDialog *) {
        QTest::keyClicks(edit, QStringLiteral("sha"));
        typed = true;
    });
    const bool done = LongTask::run(&main, QStringLiteral("Test"), QStringLiteral("Reading..."), [&typed](TaskControl &c) {
        while (!typed && !c.stopped())
            std::this_thread::yield();
    });
    QVERIFY(done);
    QTRY_COMPARE(edit->text(), QStringLiteral("sha"));
    QTest::keyClicks(edit, QStringLiteral("!"));
    QCOMPARE(edit->text(), QStringLiteral("sha!"));
}

void TestLongTask::theBoxShowsTheWorksStep()
{
    std::atomic<bool> shownHalf{false};
    QString caption;
    int value = -1, maximum = -1;
    std::atomic<qint64> steps{0};
    whenRunning(true, [&](QProgressDialog *) {});
    auto *look = new QTimer;
    look->setInterval(0);
    connect(look, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible() && d->labelText() == QLatin1String("Writing page 5...")) {
                caption = d->labelText();
                value = d->value();
                maximum = d->maximum();
                shownHalf.store(true);
            }
    });
    look->start();
    LongTask::run(nullptr, QStringLiteral("Test"), QStringLiteral("Preparing..."), [&](TaskControl &c) {
        c.setCaption(QStringLiteral("Writing page 5..."));
        c.progress(5, 10);
        while (!shownHalf.load() && !c.stopped())
            std::this_thread::yield();
    });
    delete look;
    QCOMPARE(caption, QStringLiteral("Writing page 5..."));
    QCOMPARE(value, 5);
    QCOMPARE(maximum, 10);
    Q_UNUSED(steps);
}

// A work that owns what it uses and waits in a call that reads no stop (a print service that never answers):
// a stop gives the window back at once, a second task runs whole meanwhile, and the left work ends on its own
// later, what it throws then reaching nobody.
void TestLongTask::aStopLeavesAWorkThatMayBeLeft()
{
    TypingWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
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
            while (!hanging->answered)
                std::this_thread::yield();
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
    hanging->answered = true;
    QTRY_COMPARE(LongTask::leftRunning(), 0);
    QVERIFY(hanging->after);
}

// A work that did not say it may be left is waited for after a stop, but with the box gone: the program's
// windows take keys while it ends.
void TestLongTask::aStopGivesTheWindowBackWhileTheWorkEnds()
{
    TypingWindow w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.main));
    QLineEdit *edit = w.edit;
    edit->setFocus();
    std::atomic<bool> typed{false};
    QString seen;
    QWidget *modal = nullptr;
    whenRunning(true, [&](QProgressDialog *box) {
        QTest::keyClick(box, Qt::Key_Escape);
        // Then, while the work still runs, nothing holds the program's windows and they take what is typed.
        QTimer::singleShot(0, [&] {
            modal = QApplication::activeModalWidget();
            QTest::keyClicks(edit, QStringLiteral("34"));
            seen = edit->text();
            typed = true;
        });
    });
    std::atomic<bool> sawTheStop{false};
    const bool done = LongTask::run(&w.main, QStringLiteral("Test"), QStringLiteral("Working..."), [&](TaskControl &c) {
        while (!c.stopped())
            std::this_thread::yield();
        sawTheStop = true;
        while (!typed)   // a work that takes its time to end
            std::this_thread::yield();
    });
    QVERIFY(!done);
    QVERIFY(sawTheStop);
    QCOMPARE(modal, nullptr);
    QCOMPARE(seen, QStringLiteral("34"));
    QCOMPARE(LongTask::leftRunning(), 0);
}

QTEST_MAIN(TestLongTask)
#include "tst_longtask.moc"
