// The key trace: with it on, each place the program touches a key writes its line (the key held by a step and
// given back in its turn, delivered to its control; a key dropped at a work's stop) and every move of the keyboard
// its focus-out and focus-in with their reason, each line with its time; with it off nothing is written.
#include "KeyTrace.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "TypedKeys.h"
#include "WindowWait.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>

namespace {
// A window with two boxes, the first with the keyboard.
struct TwoBoxes {
    QMainWindow main;
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    TwoBoxes()
    {
        main.setObjectName(QStringLiteral("traceWindow"));
        first->setObjectName(QStringLiteral("txtFirst"));
        second->setObjectName(QStringLiteral("txtSecond"));
        auto *central = new QWidget;
        auto *column = new QVBoxLayout(central);
        column->addWidget(first);
        column->addWidget(second);
        main.setCentralWidget(central);
        main.show();
    }
};

// A key from the keyboard, as the window system hands it over (to the window that has the keyboard).
void typeFromTheKeyboard(Qt::Key key, const QString &text)
{
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease})
        QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(nullptr, t, key, Qt::NoModifier, text);
    QWindowSystemInterface::flushWindowSystemEvents();
}

// What a clerk's window does with the trace on or off: a key typed while a step is pending (it waits and goes on
// once the step has run), a work stopped with a key typed before the stop, the keyboard moved by Tab.
void clerksKeys()
{
    TwoBoxes w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main, TestSupport::kWindowWaitMs));
    w.first->setFocus();
    QTRY_VERIFY(w.first->hasFocus());
    // A step left for a later turn: the key typed meanwhile waits for it.
    bool stepRan = false;
    TypedKeys::later(&w.main, [&stepRan] { stepRan = true; }, "a test's step");
    typeFromTheKeyboard(Qt::Key_Q, QStringLiteral("q"));
    QTRY_COMPARE(w.first->text(), QStringLiteral("q"));
    QVERIFY(stepRan);

    // A work, a key typed while it runs, then Escape: the key goes nowhere.
    LongTask::setTiming(0, 1);
    auto *typer = new QTimer;
    typer->setInterval(0);
    QObject::connect(typer, &QTimer::timeout, [typer] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QProgressDialog *>(top); box && box->isVisible()) {
                typer->deleteLater();
                typer->stop();
                QTest::keyClick(box, Qt::Key_Z);
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
    });
    typer->start();
    std::atomic<qint64> steps{0};
    QVERIFY(!LongTask::run(&w.main, QStringLiteral("Test"), QStringLiteral("Tracing..."), [&steps](TaskControl &c) {
        while (c.progress(steps % 1000, 1000))
            ++steps;
    }));
    QTRY_VERIFY(w.first->hasFocus());
    QCOMPARE(w.first->text(), QStringLiteral("q"));

    // The keyboard moved by Tab.
    w.second->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w.second);
}

QStringList linesOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The lines matching `pattern` (each line begins with its time in milliseconds).
QStringList matching(const QStringList &lines, const QString &pattern)
{
    const QRegularExpression re(QStringLiteral("^ *\\d+\\.\\d ") + pattern);
    QStringList found;
    for (const QString &l : lines)
        if (re.match(l).hasMatch())
            found << l;
    return found;
}
} // namespace

class TestKeyTrace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { KeyboardReturn::install(); }
    void cleanup() { KeyTrace::traceTo({}); }
    void eachPlaceWritesItsLine();
    void offWritesNothing();
    void aFileThatCannotBeWrittenTurnsNothingOn();
};

void TestKeyTrace::eachPlaceWritesItsLine()
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/keys.txt");
    QVERIFY(KeyTrace::traceTo(file));
    QVERIFY(KeyTrace::on());
    clerksKeys();
    if (QTest::currentTestFailed())
        return;
    const QStringList lines = linesOf(file);
    const auto has = [&lines](const QString &pattern) {
        const QStringList found = matching(lines, pattern);
        if (found.isEmpty())
            qWarning().noquote() << "no line" << pattern << "in\n" << lines.join(QLatin1Char('\n'));
        return !found.isEmpty();
    };
    QVERIFY(has(QStringLiteral("trace-begins ")));
    // The key typed while the step was pending: taken from the window system, held for the step (named), given
    // back once it has run, delivered to the box, in that order.
    const QString q = QStringLiteral("press Q \"q\" mods=- ");
    QVERIFY(has(QStringLiteral("taken ") + q + QStringLiteral("at=traceWindow")));
    QVERIFY(has(QStringLiteral("held ") + q + QStringLiteral(".*step\\(s\\) pending, last begun: a test's step")));
    QVERIFY(has(QStringLiteral("given-back ") + q));
    QVERIFY(has(QStringLiteral("delivered ") + q + QStringLiteral("at=traceWindow/txtFirst:QLineEdit")));
    const auto firstOf = [&lines](const QString &pattern) { return lines.indexOf(matching(lines, pattern).value(0)); };
    QVERIFY(firstOf(QStringLiteral("held ") + q) < firstOf(QStringLiteral("step-ends ")));
    QVERIFY(firstOf(QStringLiteral("step-ends ")) < firstOf(QStringLiteral("given-back ") + q));
    QVERIFY(firstOf(QStringLiteral("given-back ") + q) < firstOf(QStringLiteral("delivered ") + q));
    // The key typed while the work ran: held for it, dropped at the stop, which Escape made.
    QVERIFY(has(QStringLiteral("work-begins at=traceWindow \\| \"Tracing...\"")));
    QVERIFY(has(QStringLiteral("held press Z \"z\" .*for the work \"Tracing...\"")));
    QVERIFY(has(QStringLiteral("stop press Esc \"\\\\x1b\" ")));
    QVERIFY(has(QStringLiteral("dropped press Z \"z\" .*typed before a stop")));
    QVERIFY(has(QStringLiteral("work-ends at=traceWindow \\| \"Tracing...\" stopped")));
    // The keyboard moved by Tab: out of the first box, into the second, with their reason.
    QVERIFY(has(QStringLiteral("focus-out at=traceWindow/txtFirst:QLineEdit \\| Tab")));
    QVERIFY(has(QStringLiteral("focus-in at=traceWindow/txtSecond:QLineEdit \\| Tab")));
    // The times go on.
    double before = -1;
    for (const QString &l : lines) {
        const double t = l.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toDouble();
        QVERIFY2(t >= before, qPrintable(l));
        before = t;
    }
}

void TestKeyTrace::offWritesNothing()
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/keys.txt");
    QVERIFY(KeyTrace::traceTo(file));
    QVERIFY(KeyTrace::traceTo({}) == false);
    QVERIFY(!KeyTrace::on());
    const qint64 written = QFileInfo(file).size();
    QVERIFY(written > 0);   // its first line
    clerksKeys();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(QFileInfo(file).size(), written);
}

void TestKeyTrace::aFileThatCannotBeWrittenTurnsNothingOn()
{
    QTemporaryDir folder;
    QVERIFY(!KeyTrace::traceTo(folder.path() + QStringLiteral("/no such folder/keys.txt")));
    QVERIFY(!KeyTrace::on());
}

QTEST_MAIN(TestKeyTrace)
#include "tst_keytrace.moc"
