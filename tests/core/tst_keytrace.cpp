// The key trace: with it on, each place the program touches a key writes its line (the key held by a step and
// given back in its turn, delivered to its control; a key dropped at a work's stop) and every move of the keyboard
// its focus-out and focus-in with their reason, each line with its time; with it off nothing is written.
#include "KeyTrace.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "TypedKeys.h"
#include "WindowWait.h"

#include <QApplication>
#include <QDir>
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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    void keysIntoABoxThatHidesThemAreNotWritten_data();
    void keysIntoABoxThatHidesThemAreNotWritten();
    void theFileIsReadableByItsOwnerOnly_data();
    void theFileIsReadableByItsOwnerOnly();
    void aNameThatIsNotARegularFileIsRefused_data();
    void aNameThatIsNotARegularFileIsRefused();
    void theTraceStopsAtItsLimit();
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

// A key typed into a box that hides what is typed (a password) is written at every place without its text or name:
// taken, held for a step and given back, delivered. A plain box's keys are written whole.
void TestKeyTrace::keysIntoABoxThatHidesThemAreNotWritten_data()
{
    QTest::addColumn<int>("echo");
    QTest::addColumn<bool>("held");   // typed while a step is pending
    QTest::addColumn<bool>("written");
    QTest::newRow("a password box") << int(QLineEdit::Password) << false << false;
    QTest::newRow("a password box, the keys held for a step") << int(QLineEdit::Password) << true << false;
    QTest::newRow("a box that shows what is typed only while it is edited") << int(QLineEdit::PasswordEchoOnEdit) << false << false;
    QTest::newRow("a box that shows nothing") << int(QLineEdit::NoEcho) << true << false;
    QTest::newRow("a plain box: its keys are written") << int(QLineEdit::Normal) << true << true;
}

void TestKeyTrace::keysIntoABoxThatHidesThemAreNotWritten()
{
    QFETCH(int, echo);
    QFETCH(bool, held);
    QFETCH(bool, written);
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/keys.txt");
    QVERIFY(KeyTrace::traceTo(file));
    {
        TwoBoxes w;
        w.second->setEchoMode(QLineEdit::EchoMode(echo));
        QVERIFY(QTest::qWaitForWindowActive(&w.main, TestSupport::kWindowWaitMs));
        w.second->setFocus();
        QTRY_VERIFY(w.second->hasFocus());
        if (held)
            TypedKeys::later(&w.main, [] {}, "a test's step");
        typeFromTheKeyboard(Qt::Key_Z, QStringLiteral("z"));
        typeFromTheKeyboard(Qt::Key_Q, QStringLiteral("q"));
        QTRY_COMPARE(w.second->text(), QStringLiteral("zq"));
        QTRY_VERIFY(!TypedKeys::pending());
    }
    KeyTrace::traceTo({});
    const QStringList lines = linesOf(file);
    // Where the keys are written, and how.
    const QString key = written ? QStringLiteral("press Z \"z\" mods=- ") : QStringLiteral("press \\(hidden\\) ");
    QStringList places{QStringLiteral("taken "), QStringLiteral("delivered ")};
    if (held)
        places << QStringLiteral("held ") << QStringLiteral("given-back ");
    for (const QString &place : places)
        QVERIFY2(!matching(lines, place + key).isEmpty(), qPrintable(place + key + QStringLiteral(" in\n") + lines.join(QLatin1Char('\n'))));
    if (written)
        return;
    const QRegularExpression typed(QStringLiteral("\"[zqZQ]\"| [ZQ] "));
    for (const QString &l : lines)
        QVERIFY2(!typed.match(l).hasMatch(), qPrintable(l));
}

// The trace holds every key typed: its file is made readable and writable by its owner only, a file there before too.
void TestKeyTrace::theFileIsReadableByItsOwnerOnly_data()
{
    QTest::addColumn<int>("before");   // the mode of the file there before, or -1: none
    QTest::newRow("a new file") << -1;
    QTest::newRow("a file there before, readable by everyone") << 0644;
    QTest::newRow("a file there before, writable by everyone") << 0666;
}

void TestKeyTrace::theFileIsReadableByItsOwnerOnly()
{
    QFETCH(int, before);
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/keys.txt");
    const QByteArray path = QFile::encodeName(file);
    if (before >= 0) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        QCOMPARE(::fchmod(fd, mode_t(before)), 0);
        ::close(fd);
    }
    // An office computer's usual umask: new files readable by everyone.
    const mode_t umaskBefore = ::umask(022);
    const bool traced = KeyTrace::traceTo(file);
    ::umask(umaskBefore);
    QVERIFY(traced);
    struct stat st {};
    QCOMPARE(::stat(path.constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 07777), 0600);
}

// Only a regular file takes the trace: a folder, a device, a named pipe (read or not: one nobody reads would stop the
// program in its open) is refused at once, saying why, and nothing is traced.
void TestKeyTrace::aNameThatIsNotARegularFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a device") << "device";
    QTest::newRow("a named pipe someone reads") << "read pipe";
    QTest::newRow("a named pipe nobody reads") << "pipe";
}

void TestKeyTrace::aNameThatIsNotARegularFileIsRefused()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QString name = folder.path() + QStringLiteral("/keys");
    int reader = -1;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("keys")));
    } else if (kind == QLatin1String("device")) {
        name = QStringLiteral("/dev/null");
    } else {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
        if (kind == QLatin1String("read pipe")) {
            reader = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        }
    }
    QString why;
    const bool traced = KeyTrace::traceTo(name, &why);
    const bool on = KeyTrace::on();
    KeyTrace::note("step-begins", nullptr, QStringLiteral("a line nobody may read"));
    KeyTrace::traceTo({});
    char got[64];
    const ssize_t read = reader >= 0 ? ::read(reader, got, sizeof got) : 0;
    if (reader >= 0)
        ::close(reader);
    QVERIFY(!traced);
    QVERIFY(!on);
    QVERIFY2(why.contains(QStringLiteral("not a regular file")) && why.contains(name), qPrintable(why));
    QVERIFY2(read <= 0, "the pipe was written to");
}

// The trace stops at its limit, its last line saying so, and writes nothing more; a file that has reached the limit
// already takes no trace.
void TestKeyTrace::theTraceStopsAtItsLimit()
{
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/keys.txt");
    constexpr qint64 limit = 4096;
    QVERIFY(KeyTrace::traceTo(file, nullptr, limit));
    for (int i = 0; i < 200 && KeyTrace::on(); ++i)
        KeyTrace::note("step-begins", nullptr, QStringLiteral("line %1 of a long day").arg(i));
    QVERIFY(!KeyTrace::on());
    KeyTrace::note("step-begins", nullptr, QStringLiteral("after the stop"));
    const QStringList lines = linesOf(file);
    QVERIFY(QFileInfo(file).size() <= limit);
    QVERIFY(QFileInfo(file).size() > limit - 200);
    QVERIFY(!matching(lines, QStringLiteral("trace-begins ")).isEmpty());
    QVERIFY2(!matching(lines.mid(lines.size() - 1), QStringLiteral("trace-stops .*4096 bytes")).isEmpty(), qPrintable(lines.value(lines.size() - 1)));
    QVERIFY(matching(lines, QStringLiteral("step-begins .*after the stop")).isEmpty());

    QString why;
    QVERIFY(!KeyTrace::traceTo(file, &why, limit));
    QVERIFY(!KeyTrace::on());
    QVERIFY2(why.contains(QStringLiteral("4096 bytes")), qPrintable(why));
}

QTEST_MAIN(TestKeyTrace)
#include "tst_keytrace.moc"
