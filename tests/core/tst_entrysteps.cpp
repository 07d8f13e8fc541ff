// The Add / Save / Cancel steps: which step runs for each command in each mode, what the Cancel
// question looks like, and that a refused step or a No leaves the mode as it was.
#include "EntrySteps.h"
#include "Messages.h"

#include <QTest>

// Drives one EntrySteps object through its two commands and compares the callbacks it runs, the
// mode it ends in and the boxes it raises with a table of expected results. Log supplies the
// callbacks and writes each call into a list, so both the choice of step and the order of steps
// are checked. Msg::ScriptGuard answers the questions and keeps the boxes raised, which the tests
// read back afterwards.
Q_DECLARE_METATYPE(EntryMode)

namespace {

// A window's steps that note what ran and what each mode showed.
struct Log {
    QStringList ran;
    // Set to false, these two make begin or save report a refusal to EntrySteps.
    bool beginStarts = true;
    bool saveStores = true;
    EntrySteps steps;
    Log()
    {
        // The callbacks go by position: show, begin, save, cancel, close. Begin and save have the
        // same signature, so swapping them would still compile. Each one captures this, so a Log
        // must stay where it was built.
        steps.setSteps({
            [this](EntryMode m) { ran << QStringLiteral("show %1 %2").arg(EntrySteps::addCaption(m), EntrySteps::closeCaption(m)); },
            [this] { ran << QStringLiteral("begin"); return beginStarts; },
            [this] { ran << QStringLiteral("save"); return saveStores; },
            [this] { ran << QStringLiteral("cancel"); },
            [this] { ran << QStringLiteral("close"); },
        });
    }
};

const QString kQuestion = QStringLiteral("Do you want to Cancel Transaction?");

} // namespace

class TestEntrySteps : public QObject {
    Q_OBJECT
private slots:
    void commands_data();
    void commands();
    void cancelQuestion();
    void refusedWhileAdding_data();
    void refusedWhileAdding();
};

void TestEntrySteps::commands_data()
{
    QTest::addColumn<EntryMode>("from");
    QTest::addColumn<QString>("command");      // "add" or "close"
    QTest::addColumn<bool>("stepSucceeds");    // what begin / save return
    QTest::addColumn<int>("answer");           // to the Cancel question, when asked
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<EntryMode>("to");
    QTest::addColumn<bool>("asked");

    const auto Y = int(QMessageBox::Yes), N = int(QMessageBox::No);
    using M = EntryMode;
    // The Adding captions are shown before begin runs, so a refused begin needs a second show to
    // put the old captions back, as the next two rows expect.
    QTest::newRow("add while idle begins") << M::Idle << "add" << true << Y << QStringList{"show &Save &Cancel", "begin"} << M::Adding << false;
    QTest::newRow("a refused begin stays idle") << M::Idle << "add" << false << Y << QStringList{"show &Save &Cancel", "begin", "show &Add &Close"} << M::Idle << false;
    QTest::newRow("a refused begin stays editing") << M::Editing << "add" << false << Y << QStringList{"show &Save &Cancel", "begin", "show &Add &Cancel"} << M::Editing << false;
    QTest::newRow("add while editing begins anew") << M::Editing << "add" << true << Y << QStringList{"show &Save &Cancel", "begin"} << M::Adding << false;
    // Saving works the other way round: the step runs first and Idle is shown only after it
    // succeeds, so a refused save shows nothing.
    QTest::newRow("save while adding stores") << M::Adding << "add" << true << Y << QStringList{"save", "show &Add &Close"} << M::Idle << false;
    QTest::newRow("a refused save keeps the entry") << M::Adding << "add" << false << Y << QStringList{"save"} << M::Adding << false;
    QTest::newRow("close while idle closes") << M::Idle << "close" << true << Y << QStringList{"close"} << M::Idle << false;
    // After a Yes, Idle is already shown when the cancel step runs.
    QTest::newRow("cancel while adding, yes") << M::Adding << "close" << true << Y << QStringList{"show &Add &Close", "cancel"} << M::Idle << true;
    // The empty list means that a No runs no step and does not even show the mode again.
    QTest::newRow("cancel while adding, no") << M::Adding << "close" << true << N << QStringList{} << M::Adding << true;
    QTest::newRow("cancel while editing, yes") << M::Editing << "close" << true << Y << QStringList{"show &Add &Close", "cancel"} << M::Idle << true;
    QTest::newRow("cancel while editing, no") << M::Editing << "close" << true << N << QStringList{} << M::Editing << true;
}

void TestEntrySteps::commands()
{
    QFETCH(EntryMode, from);
    QFETCH(QString, command);
    QFETCH(bool, stepSucceeds);
    QFETCH(int, answer);
    QFETCH(QStringList, ran);
    QFETCH(EntryMode, to);
    QFETCH(bool, asked);

    Log w;
    // One flag serves both steps because a row reaches at most one of them: begin from Idle or
    // Editing, save from Adding.
    w.beginStarts = w.saveStores = stepSucceeds;
    w.steps.setMode(from);
    // Drops anything noted while the starting mode was set, so the list holds only what the
    // command did.
    w.ran.clear();
    Msg::ScriptGuard g;
    // The answer is queued in every row, also where no question is expected; the count of shown
    // boxes below tells whether one was asked.
    g.answer(QMessageBox::StandardButton(answer));
    if (command == QLatin1String("add"))
        w.steps.addOrSave();
    else
        w.steps.closeOrCancel();

    QCOMPARE(w.ran, ran);
    QCOMPARE(w.steps.mode(), to);
    QCOMPARE(w.steps.inProgress(), to != EntryMode::Idle);
    QCOMPARE(g.shown().size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(g.last().text, kQuestion);
}

void TestEntrySteps::cancelQuestion()
{
    Log w;
    w.steps.setMode(EntryMode::Adding);
    Msg::ScriptGuard g;
    g.answer(QMessageBox::No);
    w.steps.closeOrCancel();
    // The first No left the mode at Adding, so the second call asks again. It needs its own queued
    // answer, as an unanswered question takes Yes.
    g.answer(QMessageBox::No);
    w.steps.closeOrCancel(QStringLiteral("Material Sale"));
    QCOMPARE(g.shown().size(), 2);
    for (const Msg::Box &b : g.shown()) {
        QCOMPARE(b.text, kQuestion);
        QCOMPARE(b.icon, Msg::Icon::Question);
        QCOMPARE(b.buttons, QMessageBox::Yes | QMessageBox::No);
    }
    QCOMPARE(g.shown()[0].title, QString());   // an empty title, not the program's
    QCOMPARE(g.shown()[1].title, QStringLiteral("Material Sale"));
}

void TestEntrySteps::refusedWhileAdding_data()
{
    QTest::addColumn<EntryMode>("mode");
    QTest::addColumn<bool>("refused");
    QTest::newRow("idle") << EntryMode::Idle << false;
    QTest::newRow("adding") << EntryMode::Adding << true;
    // Editing counts as in progress, yet it is not refused here: only Adding is.
    QTest::newRow("editing") << EntryMode::Editing << false;
}

void TestEntrySteps::refusedWhileAdding()
{
    QFETCH(EntryMode, mode);
    QFETCH(bool, refused);
    Log w;
    w.steps.setMode(mode);
    Msg::ScriptGuard g;
    // The call raises the box itself, so a caller only has to stop when it returns true.
    QCOMPARE(w.steps.refusedWhileAdding(), refused);
    QCOMPARE(g.shown().size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(g.last().text, QStringLiteral("Save your transaction first"));
        QCOMPARE(g.last().icon, Msg::Icon::Information);
    }
}

// The test class is declared in this .cpp file, so the moc output has to be included below it.
QTEST_MAIN(TestEntrySteps)
#include "tst_entrysteps.moc"
