// The company picker: what a pick hands to the window that asked, for each caller code.
#include "AppState.h"
#include "CompanyListView.h"
#include "CompanyWalk.h"
#include "LongTask.h"
#include "TestSupport.h"
#include "frmLogin.h"
#include "frmSelectCompany.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

// A small asking window, as the company windows are.
class AskingWindow : public QWidget, public CompanyPickTarget {
public:
    // Picks are kept in the order they arrive, so a test can tell one hand-over from none or from
    // two.
    QVector<CompanyPick> picks;
    void receiveCompanyPick(const CompanyPick &pick) override { picks << pick; }
};

// init and cleanup run around every data row, so each starts with its own program folder and two
// companies. A test opens the picker with CompanyPicker::ask, presses keys in its list and checks
// what reached the asking window and the App state.
class TestPicker : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void handsOverByCode_data();
    void handsOverByCode();
    void newSessionFields_data();
    void newSessionFields();
    void otherCodesKeepThePickerOpen();
    void loginCode();
    void emptyListAndEscape();
    void busySchoolIsNeverLeftOut_data();
    void busySchoolIsNeverLeftOut();

private:
    // Finds the list by its object name. If the name changes this returns null, and the tests that
    // use the result without a check would crash.
    QTreeWidget *list(frmSelectCompany *p) { return p->findChild<QTreeWidget *>("lv1"); }
    void setRegister(const QString &folder, qint64 id);
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
    // The folders of Alpha and Bravo, which the list shows in that order, as rows 0 and 1.
    QString m_a, m_b;
};

void TestPicker::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    Database db(QStringLiteral("t"));
    db.open(App::companiesDatabaseFile());
    // The picker lists the companies under this folder, so it must hold the two made below.
    // emptyListAndEscape points it elsewhere to get an empty list.
    db.exec(QStringLiteral("UPDATE Path SET DefaultPath = 'Data'"));
    m_a = m_prog->makeCompany("Data/Data 1", "Alpha");
    m_b = m_prog->makeCompany("Data/Data 2", "Bravo");
}

void TestPicker::cleanup()
{
    // Deleting one window may delete another in the list. Its QPointer then turns null, and
    // deleting null does nothing, where a plain pointer would be deleted twice.
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            open << w;
    qDeleteAll(open);
    // busySchoolIsNeverLeftOut changes the timing. Setting it here keeps the change from reaching
    // later tests, even when that test fails halfway.
    LongTask::setTiming(250, 100);
    m_prog.reset();
}

// Adds a company to the register under the name 'x', which differs from the school's own name. A
// pick that says Bravo therefore did not take its name from here.
void TestPicker::setRegister(const QString &folder, qint64 id)
{
    Database db(QStringLiteral("t"));
    db.open(App::companiesDatabaseFile());
    db.exec(QStringLiteral("INSERT INTO Company (CompanyID, CompanyName, Path) VALUES (?, 'x', ?)"), {id, folder});
}

void TestPicker::handsOverByCode_data()
{
    QTest::addColumn<int>("code");
    for (int c : {22, 23, 24, 25, 26, 27})
        QTest::newRow(qPrintable(QString::number(c))) << c;
}

// For each of these codes the pick goes to the asking window once, the current folder is set and
// the picker closes.
void TestPicker::handsOverByCode()
{
    QFETCH(int, code);
    // No company is made in this folder. The list still has two rows, so a register entry alone
    // does not put a company in it.
    setRegister(m_prog->path() + "/Data/Data 9", 9);
    // The pick must find this entry and give id 7 although its path differs from the listed folder
    // by the final slash.
    setRegister(m_b + "/", 7);   // stored with a trailing separator
    Msg::ScriptGuard boxes;
    AskingWindow asking;
    frmSelectCompany *p = CompanyPicker::ask(DialogCallerCode(code), &asking);
    QCOMPARE(App::CallerType, DialogCallerCode(code));
    QCOMPARE(p->windowTitle(), QStringLiteral("Select Company"));
    QTreeWidget *lv1 = list(p);
    QCOMPARE(lv1->topLevelItemCount(), 2);
    lv1->setCurrentItem(lv1->topLevelItem(1));
    // The picker may be deleted only after the key press has returned, so the test waits for the
    // pointer to turn null. p must not be used after that.
    QPointer<frmSelectCompany> guard(p);
    QTest::keyClick(lv1, Qt::Key_Return);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(asking.picks.size(), 1);
    const CompanyPick &pick = asking.picks.front();
    QCOMPARE(pick.code, DialogCallerCode(code));
    QCOMPARE(pick.name, QStringLiteral("Bravo"));
    QCOMPARE(pick.folder, m_b);
    QCOMPARE(App::CurrentCompanyFolder, m_b);
    QVERIFY(pick.registerId.has_value());
    QCOMPARE(*pick.registerId, qint64(7));
}

// The proposed session starts the day after the stored year ends and ends a year after it:
// 2024-03-31 gives 2024-04-01 to 2025-03-31. In the second row the end falls on 28 February, as
// 2025 has no 29th.
void TestPicker::newSessionFields_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("proposedStart");
    QTest::addColumn<QDate>("proposedEnd");
    QTest::newRow("April to March") << "2023-04-01" << "2024-03-31" << "01-04-2023 To 31-03-2024" << QDate(2024, 4, 1)
                                    << QDate(2025, 3, 31);
    QTest::newRow("29 February") << "2023-03-01" << "2024-02-29" << "01-03-2023 To 29-02-2024" << QDate(2024, 3, 1)
                                 << QDate(2025, 2, 28);
}

void TestPicker::newSessionFields()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, text);
    QFETCH(QDate, proposedStart);
    QFETCH(QDate, proposedEnd);
    {
        // The inner block ends this Database object before the picker opens the same file.
        Database db(QStringLiteral("t"));
        db.open(App::companyDatabaseFile(m_a));
        db.exec(QStringLiteral("UPDATE FinancialYear SET StartDate = ?, EndDate = ?"), {start, end});
        // The class without a name must be left out, and the others come sorted by name: One with
        // id 2 stands before Two with id 1.
        db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'Two'), (2, 'One'), (3, NULL)"));
    }
    Msg::ScriptGuard boxes;
    AskingWindow asking;
    frmSelectCompany *p = CompanyPicker::ask(PickCompanyForNewSession, &asking);
    // No row is chosen first, so this also relies on the picker opening with its first row, Alpha,
    // as the current one.
    QTest::keyClick(list(p), Qt::Key_Return);
    QCOMPARE(asking.picks.size(), 1);
    const CompanyPick &pick = asking.picks.front();
    QCOMPARE(pick.sessionName, QStringLiteral("2024-2025"));
    QCOMPARE(pick.financialYear, text);
    QCOMPARE(pick.proposedStart, proposedStart);
    QCOMPARE(pick.proposedEnd, proposedEnd);
    QCOMPARE(pick.classes.size(), 2);
    QCOMPARE(pick.classes[0].second, QStringLiteral("One"));
    QCOMPARE(pick.classes[0].first, qint64(2));
    // This test adds nothing to the register, so there is no id to hand over.
    QVERIFY(!pick.registerId.has_value());
    // The picked company is now the current company's database.
    QVERIFY(App::CompanyDatabase().isOpen());
    // Comparing as QFileInfo asks whether both are the same file, so a different spelling of the
    // path does not matter.
    QCOMPARE(QFileInfo(App::CompanyDatabase().fileName()), QFileInfo(App::companyDatabaseFile(m_a)));
}

// With a code that takes no company, the pick still sets the current folder, but nothing is handed
// over and the picker stays.
void TestPicker::otherCodesKeepThePickerOpen()
{
    Msg::ScriptGuard boxes;
    AskingWindow asking;
    frmSelectCompany *p = CompanyPicker::ask(PickCompanyForBackup, &asking);
    // Another window set a code meanwhile: the pick serves the code current now.
    App::CallerType = SearchForFeesReceipt;
    QTest::keyClick(list(p), Qt::Key_Return);
    QVERIFY(asking.picks.isEmpty());
    QCOMPARE(App::CurrentCompanyFolder, m_a);
    QVERIFY(CompanyPicker::openPicker());
    QVERIFY(p->isVisible());
}

void TestPicker::loginCode()
{
    Msg::ScriptGuard boxes;
    // No window asks here. Instead of a hand-over, the pick opens the login window and closes the
    // picker.
    frmSelectCompany *p = CompanyPicker::ask(PickCompanyForLogin, nullptr);
    QTest::keyClick(list(p), Qt::Key_Return);
    QTRY_VERIFY(!CompanyPicker::openPicker());
    bool loginShown = false;
    for (QWidget *w : QApplication::topLevelWidgets())
        loginShown |= qobject_cast<frmLogin *>(w) && w->isVisible();
    QVERIFY(loginShown);
    QCOMPARE(App::CurrentCompanyFolder, m_a);
}

void TestPicker::emptyListAndEscape()
{
    {
        Database db(QStringLiteral("t"));
        db.open(App::companiesDatabaseFile());
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = 'Empty'"));
    }
    // The folder exists but holds no company. Return and F7 then have no row to work on and must
    // do nothing, not even show a message; Escape closes the picker without a pick.
    QDir(m_prog->path()).mkpath("Empty");
    Msg::ScriptGuard boxes;
    AskingWindow asking;
    frmSelectCompany *p = CompanyPicker::ask(PickCompanyForDelete, &asking);
    QCOMPARE(list(p)->topLevelItemCount(), 0);
    QTest::keyClick(list(p), Qt::Key_Return);
    QTest::keyClick(list(p), Qt::Key_F7);
    QVERIFY(boxes.shown().isEmpty());
    QVERIFY(asking.picks.isEmpty());
    QTest::keyClick(list(p), Qt::Key_Escape);
    QTRY_VERIFY(!CompanyPicker::openPicker());
    QVERIFY(asking.picks.isEmpty());
}

// Another program holds a school's database (in the middle of a long write) while the picker lists: the picker
// waits for it as a save waits, with the one progress box, the window answering meanwhile. A school still busy
// after the wait, or when the wait is stopped, is listed with a plain word beside it, never left out; its pick
// reads it again, and tells plainly when it still cannot.
void TestPicker::busySchoolIsNeverLeftOut_data()
{
    QTest::addColumn<QString>("whileWaiting");   // what happens once the box shows: release, nothing, Escape
    QTest::newRow("released during the wait: listed by its name") << "release";
    QTest::newRow("held past the wait: listed with the word") << "";
    QTest::newRow("wait stopped with Escape: listed with the word") << "escape";
}

void TestPicker::busySchoolIsNeverLeftOut()
{
    QFETCH(QString, whileWaiting);
    LongTask::setTiming(0, 20);
    sqlite3 *other = nullptr;
    // A connection of its own, opened directly through SQLite, plays the other program. Without
    // the create flag a wrong path fails here instead of making an empty file.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(App::companyDatabaseFile(m_a)).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // A failed check leaves the function early, and the "release" row returns early too. The
    // destructor closes the connection on every way out, which also rolls back a transaction still
    // open.
    struct Close {
        sqlite3 *c;
        ~Close() { sqlite3_close_v2(c); }
    } closeOther{other};
    // The exclusive transaction keeps other connections from reading the file, unless it is in WAL
    // mode. The update sets City to itself, so no data changes.
    const auto hold = [other] { return sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE Company SET City = City", nullptr, nullptr, nullptr); };
    const auto release = [other] { sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr); };
    QCOMPARE(hold(), SQLITE_OK);

    // What the clerk does each time the box shows (the program answers while it waits).
    QString action = whileWaiting;
    int boxesSeen = 0;
    QTimer watch;
    // ask() and the key press do not return until the wait is over, so the test cannot act after
    // them. A timer with interval 0 fires from the event loop that keeps running during the wait.
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QProgressDialog *>(w);
            if (!box || box->objectName() != QLatin1String("progressWindow") || !box->isVisible() || box->property("seen").toBool())
                continue;
            // The timer fires many times while one box is showing. The mark, set before acting,
            // makes a box count once and get one answer.
            box->setProperty("seen", true);
            ++boxesSeen;
            if (action == QLatin1String("release"))
                release();
            else if (action == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    watch.start();

    Msg::ScriptGuard boxes;
    AskingWindow asking;
    frmSelectCompany *p = CompanyPicker::ask(PickCompanyForBackup, &asking);
    QCOMPARE(boxesSeen, 1);
    QTreeWidget *lv1 = list(p);
    QCOMPARE(lv1->topLevelItemCount(), 2);
    // Column 2 holds the folder and column 0 the name. The busy school keeps its place and its
    // folder in every row of the table.
    QCOMPARE(lv1->topLevelItem(0)->text(2), m_a);
    QCOMPARE(lv1->topLevelItem(1)->text(0), QStringLiteral("Bravo"));
    QVERIFY(boxes.shown().isEmpty());
    if (whileWaiting == QLatin1String("release")) {
        QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Alpha"));
        return;
    }
    // The school's name is in the database that cannot be read, so the folder's name, Data 1, is
    // shown with the busy word in brackets.
    QCOMPARE(lv1->topLevelItem(0)->text(0), QStringLiteral("Data 1 (%1)").arg(CompanyWalk::busyText()));

    // Picked while still held: read again, and told plainly; the picker stays open.
    lv1->setCurrentItem(lv1->topLevelItem(0));
    // Set for both remaining rows, so that the second wait ends by Escape also where the first one
    // ran its full time.
    action = QStringLiteral("escape");
    QTest::keyClick(lv1, Qt::Key_Return);
    // Counted from the start: one box for the listing and one for the pick.
    QCOMPARE(boxesSeen, 2);
    QVERIFY(asking.picks.isEmpty());
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY2(boxes.last().text.contains(QLatin1String("could not be read")), qPrintable(boxes.last().text));
    QVERIFY(p->isVisible());

    // Picked once the other program is done: read, and handed over by its name.
    action.clear();
    // The list row still shows the busy text, yet the pick below must say Alpha, so the name has
    // to come from the new read and not from the list.
    release();
    QPointer<frmSelectCompany> guard(p);
    QTest::keyClick(lv1, Qt::Key_Return);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(asking.picks.size(), 1);
    QCOMPARE(asking.picks.front().name, QStringLiteral("Alpha"));
    QCOMPARE(asking.picks.front().folder, m_a);
}

// The picker and the login window are widgets, so this main creates a QApplication.
QTEST_MAIN(TestPicker)
#include "tst_picker.moc"
