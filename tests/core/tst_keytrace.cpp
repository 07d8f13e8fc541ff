// The key trace: with it on, each place the program touches a key writes its line (the key held by a step and
// given back in its turn, delivered to its control; a key dropped at a work's stop) and every move of the keyboard
// its focus-out and focus-in with their reason, each line with its time; with it off nothing is written.
#include "AppState.h"
#include "CompanyWindowsRegistration.h"
#include "KeyTrace.h"
#include "KeyboardReturn.h"
#include "LongTask.h"
#include "TestSupport.h"
#include "TestWorkspace.h"
#include "TypedKeys.h"
#include "WindowDriver.h"
#include "WindowWait.h"
#include "frmLogin.h"
#include "frmUsers.h"
#include "mgButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <qpa/qwindowsysteminterface.h>

#include <atomic>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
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
    void keysIntoASecretBoxOfTheProgramAreNotWritten_data();
    void keysIntoASecretBoxOfTheProgramAreNotWritten();
    void aWheelTurnSaysItsDirection_data();
    void aWheelTurnSaysItsDirection();
    void theFileIsReadableByItsOwnerOnly_data();
    void theFileIsReadableByItsOwnerOnly();
    void aNameThatIsNotAFileOfTheUsersOwnIsRefused_data();
    void aNameThatIsNotAFileOfTheUsersOwnIsRefused();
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

// Every box of the program that takes a password or a secret, in its window made as the program makes it: whatever the
// box shows (each is made to show what is typed, as the Create School window's password box does), no key typed into
// it is written, neither where it is held for a step (typed ahead while another control of the window has the
// keyboard: the step gives the box the keyboard, as Enter in the sign-in's user list does) nor where it is delivered;
// and a key readdressed to its window is told hidden.
void TestKeyTrace::keysIntoASecretBoxOfTheProgramAreNotWritten_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("from");   // the control of the window with the keyboard before the step
    QTest::newRow("the sign-in's password") << "frmLogin" << "cmdOK";
    QTest::newRow("the users window's password") << "frmUsers" << "txtUserName";
    QTest::newRow("the Create School window's first user's password") << "frmCreateCompany" << "txtUserName";
    QTest::newRow("the Delete Company window's confirming word") << "frmDeleteCompany" << "cmdSelectCompany";
}

void TestKeyTrace::keysIntoASecretBoxOfTheProgramAreNotWritten()
{
    QFETCH(QString, window);
    QFETCH(QString, from);
    TestSupport::ProgramFolder folder;
    App::CurrentCompanyFolder = folder.openCompany();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    Msg::ScriptGuard boxes;
    auto workspace = std::make_unique<TestWorkspace>();
    const auto closeAll = qScopeGuard([&workspace] {
        workspace.reset();
        WindowDriver::closeEveryWindow();
        TypedKeys::clear();
    });
    // The window as the program opens it.
    QWidget *form = nullptr;
    if (window == QLatin1String("frmLogin")) {
        form = frmLogin::openForCurrentCompany();
    } else if (window == QLatin1String("frmUsers")) {
        // A working window of the main window; its boxes take keys once New is pressed.
        workspace->show();
        form = new frmUsers;
        workspace->add(form);
        QTest::mouseClick(form->findChild<mgButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
    } else {
        registerCompanyWindows();
        Workspace::openWindow(window);
        form = Workspace::openInstance(window);
    }
    QVERIFY(form);
    auto *box = form->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
    auto *before = form->findChild<QWidget *>(from);
    QVERIFY(box && before);
    QVERIFY(QTest::qWaitForWindowActive(form->window(), TestSupport::kWindowWaitMs));
    // A list the window drops open as it opens (the sign-in's users) is shut first.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    box->setEchoMode(QLineEdit::Normal);
    box->clear();

    QTemporaryDir traceFolder;
    const QString file = traceFolder.path() + QStringLiteral("/keys.txt");
    QVERIFY(KeyTrace::traceTo(file));
    before->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), before);
    TypedKeys::later(form, [box] { box->setFocus(); }, "a test's step giving the box the keyboard");
    typeFromTheKeyboard(Qt::Key_Z, QStringLiteral("Z"));
    typeFromTheKeyboard(Qt::Key_Q, QStringLiteral("q"));
    QTRY_COMPARE(box->text(), QStringLiteral("Zq"));
    QTRY_VERIFY(!TypedKeys::pending());
    const bool readdressedHidden = KeyTrace::keyHidden(form->window()->windowHandle());
    KeyTrace::traceTo({});

    const QStringList lines = linesOf(file);
    const QString all = lines.join(QLatin1Char('\n'));
    for (const QString &place : {QStringLiteral("held "), QStringLiteral("delivered ")})
        QVERIFY2(!matching(lines, place + QStringLiteral("press \\(hidden\\) ")).isEmpty(), qPrintable(place + QStringLiteral("in\n") + all));
    const QRegularExpression typed(QStringLiteral("\"[zqZQ]\"| [ZQ] "));
    for (const QString &l : lines)
        QVERIFY2(!typed.match(l).hasMatch(), qPrintable(l));
    QVERIFY(readdressedHidden);
}

// A turn of the wheel says its way: up or down, left or right (a touchpad's both), with the turn as the toolkit gives it.
void TestKeyTrace::aWheelTurnSaysItsDirection_data()
{
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QString>("line");
    QTest::newRow("a notch up") << QPoint(0, 120) << "wheel up angle=0,120 ";
    QTest::newRow("two notches down") << QPoint(0, -240) << "wheel down angle=0,-240 ";
    QTest::newRow("a touchpad's scroll up and to the right") << QPoint(-15, 40) << "wheel up\\+right angle=-15,40 ";
}

void TestKeyTrace::aWheelTurnSaysItsDirection()
{
    QFETCH(QPoint, angle);
    QFETCH(QString, line);
    QTemporaryDir folder;
    const QString file = folder.path() + QStringLiteral("/keys.txt");
    QVERIFY(KeyTrace::traceTo(file));
    {
        TwoBoxes w;
        KeyTrace::wheel("delivered", QPointF(40, 50), angle, Qt::ControlModifier, w.second);
    }
    KeyTrace::traceTo({});
    const QStringList lines = linesOf(file);
    const QString pattern = QStringLiteral("delivered ") + line + QStringLiteral("screen=40,50 mods=Ctrl at=traceWindow/txtSecond:QLineEdit$");
    QVERIFY2(!matching(lines, pattern).isEmpty(), qPrintable(pattern + QStringLiteral(" in\n") + lines.join(QLatin1Char('\n'))));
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

// Only a regular file of the user's own takes the trace: a folder, a device, a named pipe (read or not: one nobody
// reads would stop the program in its open), a symbolic link (to a file of ours, or to none: it would be made where the
// link points), a second name of a file (a hard link), a file of another user (one root may open) is refused at once,
// saying why, and nothing is traced; such a file is neither written nor changed.
void TestKeyTrace::aNameThatIsNotAFileOfTheUsersOwnIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    const QString notRegular = QStringLiteral("not a regular file");
    QTest::newRow("a folder") << "folder" << notRegular;
    QTest::newRow("a device") << "device" << notRegular;
    QTest::newRow("a named pipe someone reads") << "read pipe" << notRegular;
    QTest::newRow("a named pipe nobody reads") << "pipe" << notRegular;
    QTest::newRow("a link to a file of ours") << "link" << "is a symbolic link";
    QTest::newRow("a link to nowhere") << "dangling link" << "is a symbolic link";
    QTest::newRow("a second name of a file of ours") << "hard link" << "has 2 names";
    QTest::newRow("a file of another user (run as root)") << "other user" << "belongs to another user";
}

void TestKeyTrace::aNameThatIsNotAFileOfTheUsersOwnIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, said);
    QTemporaryDir folder;
    QString name = folder.path() + QStringLiteral("/keys");
    const QByteArray path = QFile::encodeName(name);
    // The file a link or a second name leads to, or the other user's: its bytes and mode stay as they are.
    const QString target = folder.path() + QStringLiteral("/elsewhere.txt");
    const QByteArray targetPath = QFile::encodeName(target);
    const QByteArray bytes("a line of its own\n");
    const auto makeTarget = [&] {
        QFile f(target);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    };
    int reader = -1;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("keys")));
    } else if (kind == QLatin1String("device")) {
        name = QStringLiteral("/dev/null");
    } else if (kind.endsWith(QLatin1String("pipe"))) {
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
        if (kind == QLatin1String("read pipe")) {
            reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(reader >= 0);
        }
    } else if (kind == QLatin1String("link")) {
        QVERIFY(makeTarget());
        QCOMPARE(::symlink(targetPath.constData(), path.constData()), 0);
    } else if (kind == QLatin1String("dangling link")) {
        QCOMPARE(::symlink(targetPath.constData(), path.constData()), 0);
    } else if (kind == QLatin1String("hard link")) {
        QVERIFY(makeTarget());
        QCOMPARE(::link(targetPath.constData(), path.constData()), 0);
    } else {
        if (::geteuid() != 0)
            QSKIP("only root may give a file to another user");
        const struct passwd *nobody = ::getpwnam("nobody");
        QVERIFY(nobody);
        name = target;
        QVERIFY(makeTarget());
        QCOMPARE(::chown(targetPath.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    struct stat targetBefore {};
    const bool hasTarget = ::stat(targetPath.constData(), &targetBefore) == 0;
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
    QVERIFY2(why.contains(said) && why.contains(name) && !why.contains(QLatin1Char('\n')), qPrintable(why));
    QVERIFY2(read <= 0, "the pipe was written to");
    struct stat targetAfter {};
    if (hasTarget) {
        QCOMPARE(TestSupport::fileBytes(target), bytes);
        QCOMPARE(::stat(targetPath.constData(), &targetAfter), 0);
        QCOMPARE(int(targetAfter.st_mode & 07777), int(targetBefore.st_mode & 07777));
        QCOMPARE(targetAfter.st_uid, targetBefore.st_uid);
    } else {
        QVERIFY2(::lstat(targetPath.constData(), &targetAfter) != 0, "the file a link led to was made");
    }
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
