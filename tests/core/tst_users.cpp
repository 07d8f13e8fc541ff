// The users window: ids, duplicates, the position rule, delete of the searched user, rights.
#include "AppState.h"
#include "TestSupport.h"
#include "frmUsers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Works frmUsers as a person would: it finds buttons and boxes by object name, clicks and types,
// then checks captions, messages and the rows in Users. The window's state shows in its captions:
// cmdAdd turns from &New to &Save and cmdUpdate from &Search to &Update, so the same click does
// different things before and after. Msg::ScriptGuard records the message boxes and supplies their
// answers, while the search prompt is replaced through frmUsers::inputBox. Before each test init
// opens a company, signs in as SUPER USER and adds two positions, and cleanup undoes the prompt
// replacement.
class TestUsers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newProposesNextId();
    void addsWithQuotesAndCloses();
    void duplicateNames();
    void positionListAndRule_data();
    void positionListAndRule();
    void updateKeepsIdAndChecksName();
    void deleteActsOnTheSearchedUser();
    void lastUserStays();
    void changedMeanwhile();
    void escapeAsksOnlyWhileAdding();
    void rightsHideButtons();

private:
    void addUser(qint64 id, const QString &name, const QVariant &position, const QString &password);
    // Widgets are found by object name, so renaming one in the window breaks these tests;
    // findChild gives null for an unknown name.
    CommandButton *btn(frmUsers &w, const char *name) { return w.findChild<CommandButton *>(QLatin1String(name)); }
    QLineEdit *box(frmUsers &w, const char *name) { return w.findChild<QLineEdit *>(QLatin1String(name)); }
    void click(frmUsers &w, const char *name) { QTest::mouseClick(btn(w, name), Qt::LeftButton); }
    // Expects a window whose cmdUpdate still reads &Search; once a user is open, the same click
    // would save instead. The lambda holds its own copy of the name because it stays installed
    // after this call, until the next search or cleanup.
    void searchFor(frmUsers &w, const QString &name)
    {
        frmUsers::inputBox() = [name](QWidget *, const QString &, const QString &) { return name; };
        click(w, "cmdUpdate");
    }
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

void TestUsers::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    m_prog->openCompany();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    Database &db = App::CompanyDatabase();
    // The position box lists these in this order, so index 1 picks "Head" in the tests below.
    db.exec(QStringLiteral("INSERT INTO Position (PositionId, PositionName) VALUES (1, 'Clerk'), (2, 'Head')"));
}

void TestUsers::cleanup()
{
    // The prompt function is shared by all frmUsers windows and outlives them, so a name left here
    // would answer a prompt in the next test.
    frmUsers::inputBox() = nullptr;
    m_prog.reset();
}

// Writes the row straight into the table, past the window's checks. The position is a QVariant so
// that a test can store NULL, and the name also fills UserFullName.
void TestUsers::addUser(qint64 id, const QString &name, const QVariant &position, const QString &password)
{
    App::CompanyDatabase().exec(
        QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (?,?,?,?,?)"),
        {id, name, name, position, password});
}

void TestUsers::newProposesNextId()
{
    addUser(3, "three", "Clerk", "x");
    addUser(7, "seven", "Clerk", "x");
    Msg::ScriptGuard boxes;
    frmUsers w;
    click(w, "cmdAdd");
    // The keys are 2 (admin), 3 and 7; the proposal is the highest plus one, and the gap at 4 is
    // not filled.
    QCOMPARE(box(w, "txtUserID")->text(), QStringLiteral("8"));
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Save"));
    // While a user is being added, the other two actions are locked.
    QVERIFY(!btn(w, "cmdUpdate")->isEnabled());
    QVERIFY(!btn(w, "cmdDelete")->isEnabled());
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM Users WHERE UserID = 7"));
    // A second window is needed because the first is already adding. With 7 deleted the highest
    // key is 3, so 4 is proposed: the number comes from the rows present, not from a running
    // counter.
    frmUsers w2;
    click(w2, "cmdAdd");
    QCOMPARE(box(w2, "txtUserID")->text(), QStringLiteral("4"));
}

void TestUsers::addsWithQuotesAndCloses()
{
    Msg::ScriptGuard boxes;
    auto *w = new frmUsers;
    // The window deletes itself on closing, so it must live on the heap, and the QPointer turns
    // null once it is gone.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    QPointer<frmUsers> guard(w);
    click(*w, "cmdAdd");
    // Required fields first.
    click(*w, "cmdAdd");
    QCOMPARE(boxes.last().text, QStringLiteral("Fill up all the required fields."));
    QCOMPARE(boxes.last().title, QStringLiteral("User's Information"));
    box(*w, "txtUserName")->setText("O'Brien");
    box(*w, "txtPassword")->setText("it's");
    w->findChild<QComboBox *>("cboPosition")->setCurrentIndex(1);
    click(*w, "cmdAdd");
    QCOMPARE(boxes.last().text, QStringLiteral("New user has been added."));
    // The deletion may come only when the event loop runs, so this waits for it instead of
    // checking once.
    QTRY_VERIFY(guard.isNull());
    const std::optional<Row> r = App::CompanyDatabase().first(QStringLiteral("SELECT * FROM Users WHERE UserName = ?"), {"O'Brien"});
    QVERIFY(r);
    // Admin holds 2, so the new user gets 3.
    QCOMPARE(r->id("UserID"), qint64(3));
    QCOMPARE(r->text("UserFullName"), QStringLiteral("O'Brien"));
    QCOMPARE(r->text("UserPosition"), QStringLiteral("Head"));
    QCOMPARE(r->text("Password"), QStringLiteral("it's"));

    // Found again by a search.
    frmUsers again;
    // The quote must survive the search as well as the insert.
    searchFor(again, "O'Brien");
    QCOMPARE(box(again, "txtUserName")->text(), QStringLiteral("O'Brien"));
    QCOMPARE(again.findChild<QComboBox *>("cboPosition")->currentText(), QStringLiteral("Head"));
}

void TestUsers::duplicateNames()
{
    Msg::ScriptGuard boxes;
    frmUsers w;
    w.show();
    // Focus is checked below, which needs this window to be the active one.
    QApplication::setActiveWindow(&w);
    click(w, "cmdAdd");
    // The stored name is "admin"; a name that differs only in letter case counts as taken.
    box(w, "txtUserName")->setText("ADMIN");
    box(w, "txtPassword")->setText("x");
    // Focus is moved away from the name box first, so that finding it there afterwards proves the
    // window put it back.
    btn(w, "cmdAdd")->setFocus();
    click(w, "cmdAdd");
    QCOMPARE(boxes.last().text, QStringLiteral("Username : ADMIN already exists"));
    // The keyboard is back in the name refused, its text selected to be typed over.
    QCOMPARE(w.focusWidget(), box(w, "txtUserName"));
    QCOMPARE(box(w, "txtUserName")->selectedText(), QStringLiteral("ADMIN"));
    QCOMPARE(boxes.last().title, Msg::programTitle());
    // A refused save leaves the window in its adding state, so the name can be corrected and saved
    // again.
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Save"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 1);

    // The engine's own duplicate report (another program stored the name meanwhile).
    App::CompanyDatabase().exec(QStringLiteral(
        "CREATE TRIGGER dup BEFORE INSERT ON Users BEGIN SELECT RAISE(ABORT, 'UNIQUE constraint failed: Users.UserName'); END"));
    box(w, "txtUserName")->setText("late");
    click(w, "cmdAdd");
    // The wording differs from the "ADMIN" message above, which tells the two refusals apart.
    QCOMPARE(boxes.last().text, QStringLiteral("User Name: late already exists."));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Information));
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Save"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 1);
}

void TestUsers::positionListAndRule_data()
{
    QTest::addColumn<QString>("signedIn");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("message");     // empty: the user opens
    QTest::addColumn<QStringList>("positions");
    // Only a SUPER USER is offered "SUPER USER" as a position to give.
    const QStringList plain{"Clerk", "Head"}, super{"Clerk", "Head", "SUPER USER"};
    QTest::newRow("super opens a clerk") << "SUPER USER" << "clerk1" << "" << super;
    QTest::newRow("super opens a user without position") << "SUPER USER" << "nopos" << "" << super;
    QTest::newRow("clerk opens a clerk") << "Clerk" << "clerk1" << "" << plain;
    // Someone other than a SUPER USER may open just the users of their own position; a user
    // without a position is refused as well.
    QTest::newRow("clerk and a head") << "Clerk" << "head1" << "No Rights" << QStringList();
    QTest::newRow("clerk and no position") << "Clerk" << "nopos" << "No Rights" << QStringList();
    QTest::newRow("not found") << "Clerk" << "nobody" << "User Name: nobody not found!" << QStringList();
    // A cancelled prompt gives an empty name, which is searched like any other, hence the two
    // spaces in the message.
    QTest::newRow("cancelled prompt") << "Clerk" << "" << "User Name:  not found!" << QStringList();
}

void TestUsers::positionListAndRule()
{
    QFETCH(QString, signedIn);
    QFETCH(QString, search);
    QFETCH(QString, message);
    QFETCH(QStringList, positions);
    addUser(3, "clerk1", "Clerk", "pw1");
    addUser(4, "head1", "Head", "pw2");
    // A null value that still carries the string type, so the position is stored as NULL rather
    // than as empty text.
    addUser(5, "nopos", QVariant(QMetaType(QMetaType::QString)), "pw3");
    App::CurrentUserPosition = signedIn;
    Msg::ScriptGuard boxes;
    frmUsers w;
    searchFor(w, search);
    // After a refusal the window must show nothing of the user and stay ready for another search.
    if (!message.isEmpty()) {
        QCOMPARE(boxes.last().text, message);
        QCOMPARE(btn(w, "cmdUpdate")->caption(), QStringLiteral("&Search"));
        QVERIFY(box(w, "txtUserName")->text().isEmpty());
        return;
    }
    QVERIFY(boxes.shown().isEmpty());
    auto *cbo = w.findChild<QComboBox *>("cboPosition");
    QStringList items;
    for (int i = 0; i < cbo->count(); ++i)
        items << cbo->itemText(i);
    QCOMPARE(items, positions);
    QCOMPARE(box(w, "txtUserName")->text(), search);
    QCOMPARE(btn(w, "cmdUpdate")->caption(), QStringLiteral("&Update"));
    // With a user open, adding is locked until the window returns to its search state.
    QVERIFY(!btn(w, "cmdAdd")->isEnabled());
    // Without a stored position the box rests on its first entry instead of showing no choice.
    if (search == QLatin1String("nopos"))
        QCOMPARE(cbo->currentIndex(), 0);
}

void TestUsers::updateKeepsIdAndChecksName()
{
    addUser(3, "clerk1", "Clerk", "pw1");
    Msg::ScriptGuard boxes;
    frmUsers w;
    searchFor(w, "clerk1");
    // Only the letter case changed: the database finds the user's own row.
    box(w, "txtUserName")->setText("CLERK1");
    click(w, "cmdUpdate");
    QCOMPARE(boxes.last().text, QStringLiteral("User Name: CLERK1 already exists!"));
    // The refused update keeps the user open, so the next click on the same button tries again.
    QCOMPARE(btn(w, "cmdUpdate")->caption(), QStringLiteral("&Update"));
    box(w, "txtUserName")->setText("O'Neil");
    box(w, "txtPassword")->setText("new'pw");
    w.findChild<QComboBox *>("cboPosition")->setCurrentIndex(1);
    click(w, "cmdUpdate");
    QCOMPARE(boxes.last().text, QStringLiteral("User updated"));
    QCOMPARE(btn(w, "cmdUpdate")->caption(), QStringLiteral("&Search"));
    // Looking the row up by key 3 shows that the user was renamed in place; UserFullName follows
    // the new name.
    const std::optional<Row> r = App::CompanyDatabase().first(QStringLiteral("SELECT * FROM Users WHERE UserID = 3"));
    QCOMPARE(r->text("UserName"), QStringLiteral("O'Neil"));
    QCOMPARE(r->text("UserFullName"), QStringLiteral("O'Neil"));
    QCOMPARE(r->text("UserPosition"), QStringLiteral("Head"));
    QCOMPARE(r->text("Password"), QStringLiteral("new'pw"));
}

void TestUsers::deleteActsOnTheSearchedUser()
{
    addUser(3, "clerk1", "Clerk", "secret");
    addUser(4, "head1", "Head", "pw2");
    // Signed in as a Clerk, who could not open head1 by a search.
    App::CurrentUserPosition = QStringLiteral("Clerk");
    Msg::ScriptGuard boxes;
    frmUsers w;
    // Nothing has been searched yet, so there is no user to act on and no question is asked.
    click(w, "cmdDelete");
    QCOMPARE(boxes.last().text, QStringLiteral("No user to delete."));
    searchFor(w, "clerk1");
    // A name typed over the found one (another position's user) is not what is deleted.
    box(w, "txtUserName")->setText("head1");
    // This answer serves one box only; the second delete below gets the default, Yes.
    boxes.answer(QMessageBox::No);
    click(w, "cmdDelete");
    // The question names the user that was found, not the name typed over it, and masks the
    // password.
    QCOMPARE(boxes.last().text, QStringLiteral("User Name: clerk1\rPassword: ******\rAre you sure you want to Delete this user?"));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Question));
    // Admin, clerk1 and head1 are all still there after No.
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 3);
    click(w, "cmdDelete");   // Yes
    QCOMPARE(boxes.last().text, QStringLiteral("User Deleted."));
    QVERIFY(!App::CompanyDatabase().hasRows(QStringLiteral("SELECT 1 FROM Users WHERE UserID = 3")));
    // The user whose name was typed in must survive, since the delete goes by the key found.
    QVERIFY(App::CompanyDatabase().hasRows(QStringLiteral("SELECT 1 FROM Users WHERE UserID = 4")));
    QCOMPARE(btn(w, "cmdUpdate")->caption(), QStringLiteral("&Search"));
    // Checks each box of the whole test, so the password cannot have appeared in an earlier
    // message either.
    for (const Msg::Box &b : boxes.shown())
        QVERIFY(!b.text.contains("secret"));
}

void TestUsers::lastUserStays()
{
    Msg::ScriptGuard boxes;
    frmUsers w;
    // Delete works on an opened user, so admin must be searched first for the last-user rule to be
    // reached.
    searchFor(w, "admin");
    click(w, "cmdDelete");
    QCOMPARE(boxes.last().text, QStringLiteral("One User must be available to operate the software"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 1);
}

// Another copy of the program deletes users while this window has one on screen: an update or a
// delete of a user that is gone says so (never "User updated" / "User Deleted."), and the last
// user is kept even when the other deletion came while the question was open.
void TestUsers::changedMeanwhile()
{
    addUser(3, "clerk1", "Clerk", "pw1");
    Msg::ScriptGuard boxes;
    // A second connection to the same file: its deletions reach the table without the window
    // noticing.
    Database other(QStringLiteral("other-copy"));
    other.open(App::CompanyDatabase().fileName());
    {
        frmUsers w;
        searchFor(w, "clerk1");
        other.exec(QStringLiteral("DELETE FROM Users WHERE UserID = 3"));
        box(w, "txtPassword")->setText("x");
        click(w, "cmdUpdate");
        QCOMPARE(boxes.last().text, QStringLiteral("This user no longer exists; nothing was updated."));
        // The update must not bring the deleted user back as a new row.
        QVERIFY(!App::CompanyDatabase().hasRows(QStringLiteral("SELECT 1 FROM Users WHERE UserID = 3")));
    }
    // Puts clerk1 back under the same key for the next case.
    addUser(3, "clerk1", "Clerk", "pw1");
    {
        frmUsers w;
        searchFor(w, "clerk1");
        // While the question is open, the other copy deletes every other user.
        boxes.s.handler = [&](const Msg::Box &) {
            // Runs after the user was opened but before the answer returns, leaving clerk1 as the
            // only row. The last-user check therefore has to count after the answer; a count taken
            // before the question would have seen two users.
            other.exec(QStringLiteral("DELETE FROM Users WHERE UserID <> 3"));
            return QMessageBox::Yes;
        };
        click(w, "cmdDelete");
        // The handler would otherwise go on answering later boxes and deleting rows in the cases
        // that follow.
        boxes.s.handler = nullptr;
        QCOMPARE(boxes.last().text, QStringLiteral("One User must be available to operate the software"));
        QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 1);
    }
    // Two more users are added so that two remain once clerk1 is gone; the outcome below then
    // comes from the missing row and not from the last-user rule.
    addUser(4, "head1", "Head", "pw2");
    addUser(5, "head2", "Head", "pw3");
    {
        frmUsers w;
        searchFor(w, "clerk1");
        boxes.s.handler = [&](const Msg::Box &) {
            // This time the opened user itself disappears while the question is open.
            other.exec(QStringLiteral("DELETE FROM Users WHERE UserID = 3"));
            return QMessageBox::Yes;
        };
        click(w, "cmdDelete");
        boxes.s.handler = nullptr;
        QCOMPARE(boxes.last().text, QStringLiteral("This user no longer exists; nothing was deleted."));
        // Of keys 3, 4 and 5 only 3 was deleted, so the refused delete took nobody else.
        QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Users")).toInt(), 2);
    }
}

void TestUsers::escapeAsksOnlyWhileAdding()
{
    Msg::ScriptGuard boxes;
    frmUsers w;
    w.show();
    searchFor(w, "admin");
    QTest::keyClick(box(w, "txtUserName"), Qt::Key_Escape);
    // With a found user on screen Escape neither asks nor closes that user.
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(btn(w, "cmdUpdate")->caption(), QStringLiteral("&Update"));

    // A new window is used because cmdAdd is disabled in the one that has a user open.
    frmUsers w2;
    w2.show();
    click(w2, "cmdAdd");
    box(w2, "txtUserName")->setText("half");
    // The first Escape is answered No and must leave the adding state as it is; the second gets
    // the default Yes and returns the window to its start.
    boxes.answer(QMessageBox::No);
    QTest::keyClick(box(w2, "txtUserName"), Qt::Key_Escape);
    QCOMPARE(boxes.last().text, QStringLiteral("Cancel operation?"));
    QCOMPARE(btn(w2, "cmdAdd")->caption(), QStringLiteral("&Save"));
    QTest::keyClick(box(w2, "txtUserName"), Qt::Key_Escape);   // Yes
    QCOMPARE(btn(w2, "cmdAdd")->caption(), QStringLiteral("&New"));
    QVERIFY(box(w2, "txtUserName")->text().isEmpty());
    QVERIFY(btn(w2, "cmdDelete")->isEnabled());
}

void TestUsers::rightsHideButtons()
{
    // Only Modify is granted, so of the three buttons just cmdUpdate should remain. The profile
    // and the signed-in position are set before the window is built, since nothing refreshes it
    // afterwards.
    App::CompanyDatabase().exec(QStringLiteral(
        "INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES ('Clerk','User','N','Y','N','N','N')"));
    App::CurrentUserPosition = QStringLiteral("Clerk");
    frmUsers w;
    // The window is never shown, so isVisible would be false for every button; isHidden tells
    // whether a button was hidden on its own account.
    QVERIFY(btn(w, "cmdAdd")->isHidden());
    QVERIFY(!btn(w, "cmdUpdate")->isHidden());
    QVERIFY(btn(w, "cmdDelete")->isHidden());
}

// Real widgets are created here, so the main must set up a QApplication.
QTEST_MAIN(TestUsers)
#include "tst_users.moc"
