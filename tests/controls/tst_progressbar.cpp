// The progress bar's figures are painted by the event loop: a change only marks the bar, and the paint that
// shows it comes with the window's next round of events, never within the call that changed it. The style's own
// clock for the moving stripes paints nothing: the bar moves when its owner says so.
#include "ProgressBar.h"
#include "WindowWait.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace {
// Counts the bar's paints and keeps the text each one showed.
class PaintCount : public QObject {
public:
    explicit PaintCount(QProgressBar *bar) : m_bar(bar) { bar->installEventFilter(this); }
    int paints = 0;
    QString shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_bar && event->type() == QEvent::Paint) {
            ++paints;
            shown = m_bar->text();
        }
        return false;
    }

private:
    QProgressBar *m_bar;
};
} // namespace

class TstProgressBar : public QObject {
    Q_OBJECT
private slots:
    void aChangeIsPaintedByTheEventLoop_data();
    void aChangeIsPaintedByTheEventLoop();
    void theStylesClockPaintsNothing_data();
    void theStylesClockPaintsNothing();
};

void TstProgressBar::aChangeIsPaintedByTheEventLoop_data()
{
    QTest::addColumn<std::function<void(ProgressBar &)>>("change");
    QTest::addColumn<QString>("shown");
    QTest::newRow("value") << std::function<void(ProgressBar &)>([](ProgressBar &b) { b.setValue(7); }) << QStringLiteral("7 of 10");
    QTest::newRow("range") << std::function<void(ProgressBar &)>([](ProgressBar &b) { b.setRange(0, 20); }) << QStringLiteral("3 of 20");
    // A range the value no longer fits resets the bar: no figure.
    QTest::newRow("range past the value") << std::function<void(ProgressBar &)>([](ProgressBar &b) { b.setRange(5, 20); })
                                          << QString();
    QTest::newRow("reset") << std::function<void(ProgressBar &)>([](ProgressBar &b) { b.reset(); }) << QString();
    // What reaches the bar only as a QProgressBar (as a QProgressDialog's own calls do), put off by the caller.
    QTest::newRow("through the base class") << std::function<void(ProgressBar &)>([](ProgressBar &b) {
        b.withoutPainting([&b] { static_cast<QProgressBar &>(b).setValue(9); });
    }) << QStringLiteral("9 of 10");
}

void TstProgressBar::aChangeIsPaintedByTheEventLoop()
{
    QFETCH(std::function<void(ProgressBar &)>, change);
    QFETCH(QString, shown);
    QWidget window;
    auto *bar = new ProgressBar(&window);
    bar->setFormat(QStringLiteral("%v of %m"));
    bar->setRange(0, 10);
    bar->setValue(3);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kWindowWaitMs));
    QCoreApplication::processEvents();
    PaintCount count(bar);
    QCOMPARE(bar->text(), QStringLiteral("3 of 10"));

    change(*bar);
    QCOMPARE(count.paints, 0);   // nothing painted within the call
    QCOMPARE(bar->text(), shown);
    QCoreApplication::processEvents();
    QCOMPARE(count.paints, 1);   // the paint came with the next round of events
    QCOMPARE(count.shown, shown);
}

void TstProgressBar::theStylesClockPaintsNothing_data()
{
    QTest::addColumn<int>("maximum");
    QTest::newRow("moving bar (unknown length)") << 0;
    QTest::newRow("bar under way") << 10;
}

void TstProgressBar::theStylesClockPaintsNothing()
{
    QFETCH(int, maximum);
    QWidget window;
    auto *bar = new ProgressBar(&window);
    bar->setRange(0, maximum);
    bar->setValue(maximum / 2);
    (new QVBoxLayout(&window))->addWidget(bar);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kWindowWaitMs));
    QCoreApplication::processEvents();
    PaintCount count(bar);

    // The ticks of the style's animation, as it sends them to the bar: each taken (the animation goes on), and
    // none painted.
    for (int tick = 0; tick < 5; ++tick) {
        QEvent update(QEvent::StyleAnimationUpdate);
        update.setAccepted(false);
        QCoreApplication::sendEvent(bar, &update);
        QVERIFY(update.isAccepted());
    }
    QCoreApplication::processEvents();
    QCOMPARE(count.paints, 0);

    // Moved on by its owner: painted once, with the next round of events.
    bar->moveOn();
    QCOMPARE(count.paints, 0);
    QCoreApplication::processEvents();
    QCOMPARE(count.paints, 1);
}

QTEST_MAIN(TstProgressBar)
#include "tst_progressbar.moc"
