// The positions window: ids, the seven rights rows, transactions, showing and the name checks.
#include "AppState.h"
#include "Rights.h"
#include "TestSupport.h"
#include "frmPosition.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

// Drives a real frmPosition with clicks and keys, then checks the outcome in the message boxes, in
// the window's own controls, and in the Position and UserProfile tables. Each test starts on a
// newly opened company database and creates a Msg::ScriptGuard before the window, so boxes are
// recorded and answered without a person. Data is mostly stored through add() and loaded back
// through open(). Both helpers depend on the window's state: add() needs it idle, because one
// button both starts and saves a new position, and open() is refused while a new position is
// unsaved.
class TestPosition : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so both rows of
    // savesSevenRows start without stored positions.
    void init();
    // Qt Test calls this after a failed test too, so the next test does not inherit the database.
    void cleanup() { m_prog.reset(); }
    void savesSevenRows_data();
    void savesSevenRows();
    void idsAfterDeletes();
    void duplicateNameCheckedAtSave();
    void showingSetsEveryBox();
    void updateReplacesRights();
    void failedUpdateChangesNothing();
    void deleteRules();
    void searchAndKeys();
    void cancelAndOpenWhileAdding();
    void nameBoxKeys();

private:
    void add(frmPosition &w, const QString &name, bool tickAll);
    void open(frmPosition &w, const QString &name);
    // Finds the button by object name and gives null when no CommandButton has that name, so the
    // names passed here must match those set in the window.
    CommandButton *btn(frmPosition &w, const char *n) { return w.findChild<CommandButton *>(QLatin1String(n)); }
    void click(frmPosition &w, const char *n) { QTest::mouseClick(btn(w, n), Qt::LeftButton); }
    // The rowid order is the order of insertion, which lets tests compare the sequence of entries
    // and address a row by index, such as r[0] for Sales.
    Rows rights(const QString &name)
    {
        return App::CompanyDatabase().query(QStringLiteral("SELECT * FROM UserProfile WHERE Position = ? ORDER BY rowid"), {name});
    }
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

void TestPosition::init()
{
    m_prog = std::make_unique<TestSupport::ProgramFolder>();
    // The window and the tests work on App::CompanyDatabase(), so a company has to be open before
    // a test body runs.
    m_prog->openCompany();
    // SUPER USER has no UserProfile rows, and a missing row counts as allowed, so a rights
    // question about the current user is not refused.
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
}

// Takes an idle window through a complete save. The first click turns the Add button into Save and
// the second stores the position; called while a new position is already open, the first click
// would try to save instead.
void TestPosition::add(frmPosition &w, const QString &name, bool tickAll)
{
    click(w, "cmdAdd");
    w.findChild<QLineEdit *>("txtPositionName")->setText(name);
    // Seven entries times five actions set all 35 boxes, so the result does not depend on how the
    // window fills them when a new position starts.
    for (RightsEntry e : Rights::entries())
        for (RightsAction a : Rights::actions())
            w.box(e, a)->setChecked(tickAll);
    click(w, "cmdAdd");
}

// Opens a stored position the way a user does, from the list with the Return key. Column 1 of the
// list holds the name.
void TestPosition::open(frmPosition &w, const QString &name)
{
    auto *lv1 = w.findChild<QTreeWidget *>("lv1");
    const auto found = lv1->findItems(name, Qt::MatchExactly, 1);
    // Guards front(), which must not be called on an empty list. A failure returns from this
    // helper and marks the running test as failed.
    QVERIFY(!found.isEmpty());
    // Return acts on the current item, so it has to be set before the key is sent.
    lv1->setCurrentItem(found.front());
    QTest::keyClick(lv1, Qt::Key_Return);
}

// Both states are needed: code that wrote the same letter for every box would pass with one of
// them alone.
void TestPosition::savesSevenRows_data()
{
    QTest::addColumn<bool>("tick");
    QTest::newRow("all unticked") << false;
    QTest::newRow("all ticked") << true;
}

void TestPosition::savesSevenRows()
{
    QFETCH(bool, tick);
    Msg::ScriptGuard boxes;
    frmPosition w;
    add(w, "Clerk", tick);
    QCOMPARE(boxes.last().text, QStringLiteral("New Position has been Added."));
    // The first position in an empty table gets id 1.
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT PositionId FROM Position WHERE PositionName = 'Clerk'")).toInt(), 1);
    const Rows r = rights("Clerk");
    QCOMPARE(r.size(), 7);
    QStringList entries;
    for (const Row &row : r) {
        entries << row.text("Entry");
        for (const char *a : {"Add", "Modify", "Delete", "View", "Print"})
            QCOMPARE(row.text(QLatin1String(a)), tick ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    // The rows are stored in the order of Rights::entries(), which tst_rights.cpp checks against
    // the same list.
    QCOMPARE(entries, QStringList({"Sales", "Fees", "User", "Account Vouchers", "Student", "Fees Plan", "Route Plan"}));
    // The stored letters are read back through the real lookup: a ticked box gives Y, which is not
    // refused, and an unticked one gives N, which is.
    QCOMPARE(rightRefused(GetUserRight("Clerk", RightsEntry::Fees, RightsAction::View)), !tick);
    // The captions and the disabled frame show that the window is idle again after a save, which
    // the next add() relies on.
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Add"));
    QCOMPARE(btn(w, "cmdClose")->caption(), QStringLiteral("&Close"));
    QVERIFY(!w.findChild<QWidget *>("fraRights")->isEnabled());
}

// A, B and C get 1, 2 and 3. After B is deleted, D must get 4: filling the gap would reuse 2, and
// counting the rows plus one would give 3, which C still holds.
void TestPosition::idsAfterDeletes()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    add(w, "A", true);
    add(w, "B", true);
    add(w, "C", true);
    open(w, "B");
    click(w, "cmdDelete");   // Yes
    add(w, "D", true);
    const Rows r = App::CompanyDatabase().query(QStringLiteral("SELECT PositionId, PositionName FROM Position ORDER BY PositionId"));
    QStringList got;
    for (const Row &row : r)
        got << QString::number(row.id("PositionId")) + row.text("PositionName");
    QCOMPARE(got, QStringList({"1A", "3C", "4D"}));
}

void TestPosition::duplicateNameCheckedAtSave()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    add(w, "Clerk", true);
    click(w, "cmdAdd");
    // Differs from the stored name only in case, so the check has to ignore case.
    w.findChild<QLineEdit *>("txtPositionName")->setText("CLERK");
    click(w, "cmdAdd");
    QCOMPARE(boxes.last().text, QStringLiteral("Master Already Exists"));
    QCOMPARE(boxes.last().title, QStringLiteral("Can Not Create Position"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Position")).toInt(), 1);
    // The refused save leaves the window adding, so the next single click is another attempt to
    // save and not the start of a new position.
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Save"));
    // Empty name.
    w.findChild<QLineEdit *>("txtPositionName")->clear();
    click(w, "cmdAdd");
    QCOMPARE(boxes.last().text, QStringLiteral("Fill up Position Name"));
}

void TestPosition::showingSetsEveryBox()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    // Stores N for all 35 rights, so opening this position first leaves every box unticked and a
    // tick seen later must come from opening Partial.
    add(w, "Strict", false);
    // "Partial": stored rows only for Fees (View N) and a lower-case flag; the rest has no rows.
    Database &db = App::CompanyDatabase();
    db.exec(QStringLiteral("INSERT INTO Position (PositionId, PositionName) VALUES (9, 'Partial')"));
    // Add and Delete are SQL keywords and need the quotes. The lower-case n and the NULL are
    // values that saving from the check boxes does not write.
    db.exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES ('Partial','Fees','Y','n','Y','N',NULL)"));
    // Partial was stored without the window's knowledge; changing the search text and clearing it
    // reloads the list so that open() can find the name.
    w.findChild<QLineEdit *>("txtSearch")->setText("P");
    w.findChild<QLineEdit *>("txtSearch")->clear();
    open(w, "Strict");
    QVERIFY(!w.box(RightsEntry::Student, RightsAction::Add)->isChecked());
    open(w, "Partial");
    QVERIFY(w.findChild<QLineEdit *>("txtPositionName")->isReadOnly());
    QCOMPARE(w.findChild<QLineEdit *>("txtPositionName")->text(), QStringLiteral("Partial"));
    // No rows: what the lookup means (allowed), not the previous position's boxes.
    QVERIFY(w.box(RightsEntry::Student, RightsAction::Add)->isChecked());
    QVERIFY(w.box(RightsEntry::User, RightsAction::Print)->isChecked());
    // Just an exact N unticks a box: the stored n here and the NULL for Print both show as ticked,
    // in line with rightRefused().
    QVERIFY(w.box(RightsEntry::Fees, RightsAction::Modify)->isChecked());
    QVERIFY(w.box(RightsEntry::Fees, RightsAction::Print)->isChecked());
    QVERIFY(!w.box(RightsEntry::Fees, RightsAction::View)->isChecked());
    // While a position is shown, Close turns into Cancel and Add is disabled, so it has to be left
    // before a new one can be started.
    QCOMPARE(btn(w, "cmdClose")->caption(), QStringLiteral("&Cancel"));
    QVERIFY(!btn(w, "cmdAdd")->isEnabled());
}

void TestPosition::updateReplacesRights()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    add(w, "Clerk", true);
    // Puts a filter in place so that the check after the update can tell that the window cleared
    // it.
    w.findChild<QLineEdit *>("txtSearch")->setText("Cl");
    open(w, "Clerk");
    w.box(RightsEntry::Sales, RightsAction::Delete)->setChecked(false);
    click(w, "cmdUpdate");
    QCOMPARE(boxes.last().text, QStringLiteral("Position Updated"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT PositionId FROM Position WHERE PositionName = 'Clerk'")).toInt(), 1);
    const Rows r = rights("Clerk");
    // Seven rows and not fourteen: the update replaces the old rows and does not add to them.
    QCOMPARE(r.size(), 7);
    QCOMPARE(r[0].text("Entry"), QStringLiteral("Sales"));
    QCOMPARE(r[0].text("Delete"), QStringLiteral("N"));
    // The second row is Fees, whose box was not touched, so its Y shows that the change stayed
    // within Sales.
    QCOMPARE(r[1].text("Delete"), QStringLiteral("Y"));
    QVERIFY(w.findChild<QLineEdit *>("txtSearch")->text().isEmpty());
    QCOMPARE(w.findChild<QTreeWidget *>("lv1")->topLevelItemCount(), 1);
    // After an update no position is shown any more, so a second click has nothing to work on.
    click(w, "cmdUpdate");
    QCOMPARE(boxes.last().text, QStringLiteral("No Position to update"));
}

void TestPosition::failedUpdateChangesNothing()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    add(w, "Clerk", true);
    open(w, "Clerk");
    w.box(RightsEntry::Fees, RightsAction::Add)->setChecked(false);
    // Route Plan is the last of the seven entries, so the insert fails when six new rows are
    // already written. Only a rollback can bring back the old rows.
    App::CompanyDatabase().exec(QStringLiteral(
        "CREATE TRIGGER fail BEFORE INSERT ON UserProfile WHEN NEW.Entry = 'Route Plan' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // Drops the box from add(), so the count below covers the update alone.
    boxes.clear();
    click(w, "cmdUpdate");
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.contains("disk full"));
    QVERIFY(boxes.last().text.endsWith("Program vendor. "));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Position")).toInt(), 1);
    const Rows r = rights("Clerk");
    QCOMPARE(r.size(), 7);
    // Fees was unticked before the update, so a Y in its row too proves that none of the new rows
    // stayed.
    for (const Row &row : r)
        QCOMPARE(row.text("Add"), QStringLiteral("Y"));
    // Still showing the position, so the user can try again.
    QCOMPARE(btn(w, "cmdClose")->caption(), QStringLiteral("&Cancel"));
    // A failed new position leaves no rows at all.
    App::CompanyDatabase().exec(QStringLiteral("DROP TRIGGER fail"));
    // Student is the fifth entry, so four rights rows of the new position are written before the
    // failure and must be taken back.
    App::CompanyDatabase().exec(QStringLiteral(
        "CREATE TRIGGER fail BEFORE INSERT ON UserProfile WHEN NEW.Entry = 'Student' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The position is still shown after the failed update; cancelling it frees the Add button for
    // add().
    boxes.answer(QMessageBox::Yes);
    click(w, "cmdClose");
    add(w, "Head", true);
    QVERIFY(boxes.last().text.contains("disk full"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Position")).toInt(), 1);
    QCOMPARE(rights("Head").size(), 0);
}

void TestPosition::deleteRules()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    click(w, "cmdDelete");
    QCOMPARE(boxes.last().text, QStringLiteral("No Position to Delete."));
    add(w, "Clerk", true);
    // A user refers to a position by its name, and one such user is enough to block the delete.
    App::CompanyDatabase().exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserPosition, Password) VALUES (3, 'c', 'Clerk', 'x')"));
    open(w, "Clerk");
    click(w, "cmdDelete");
    QCOMPARE(boxes.last().text, QStringLiteral("This Position has been used in users and can not be deleted"));
    QCOMPARE(boxes.last().title, QStringLiteral("Can Not Delete"));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Critical));
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM Users WHERE UserID = 3"));
    // An answer set here serves one box. The first click on Delete is answered No and changes
    // nothing, the second gets the default Yes and deletes.
    boxes.answer(QMessageBox::No);
    click(w, "cmdDelete");
    QCOMPARE(boxes.last().text, QStringLiteral("Position Name: Clerk\rAre you sure you want to Delete this Position?"));
    QCOMPARE(rights("Clerk").size(), 7);
    click(w, "cmdDelete");
    QCOMPARE(boxes.last().text, QStringLiteral("Position Deleted"));
    // Both tables are checked, because rights rows left behind would apply to a later position of
    // the same name.
    QCOMPARE(rights("Clerk").size(), 0);
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Position")).toInt(), 0);
}

void TestPosition::searchAndKeys()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    w.show();
    w.activateWindow();
    // Keyboard focus is given only to an active window, so the focus checks below have to wait for
    // it.
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    add(w, "Clerk", true);
    add(w, "Cl_rk", true);
    add(w, "Head", true);
    auto *search = w.findChild<QLineEdit *>("txtSearch");
    auto *lv1 = w.findChild<QTreeWidget *>("lv1");
    // Matches Clerk and Cl_rk from the start of the name, without regard to case.
    search->setText("cl");
    QCOMPARE(lv1->topLevelItemCount(), 2);
    // The underscore must be taken literally. As an SQL LIKE wildcard it would also match the e of
    // Clerk and give two rows.
    search->setText("Cl_");
    QCOMPARE(lv1->topLevelItemCount(), 1);
    QCOMPARE(lv1->topLevelItem(0)->text(1), QStringLiteral("Cl_rk"));
    // Quote characters cannot be typed.
    search->clear();
    QTest::keyClicks(search, "H'e[a]d#");
    QCOMPARE(search->text(), QStringLiteral("Head"));
    search->setFocus();
    QTest::keyClick(search, Qt::Key_Down);
    // Focus may change a little after the key, so the check is repeated until it holds or times
    // out.
    QTRY_VERIFY(lv1->hasFocus());
    QTest::keyClick(lv1, Qt::Key_Backspace);
    QTRY_VERIFY(search->hasFocus());
    // Space opens the selected position.
    QTest::keyClick(lv1, Qt::Key_Space);
    // The search text still reads Head, so the list holds that one position for Space to open.
    QCOMPARE(w.findChild<QLineEdit *>("txtPositionName")->text(), QStringLiteral("Head"));
}

void TestPosition::cancelAndOpenWhileAdding()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    add(w, "Clerk", true);
    click(w, "cmdAdd");
    open(w, "Clerk");
    QCOMPARE(boxes.last().text, QStringLiteral("Save your transaction first"));
    // The empty name box shows that Clerk was not loaded over the unsaved new position.
    QCOMPARE(w.findChild<QLineEdit *>("txtPositionName")->text(), QString());
    boxes.answer(QMessageBox::No);
    click(w, "cmdClose");
    QCOMPARE(boxes.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    // Answering No keeps the new position open for saving; the next click is answered Yes and
    // drops it.
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Save"));
    click(w, "cmdClose");   // Yes
    QCOMPARE(btn(w, "cmdAdd")->caption(), QStringLiteral("&Add"));
    QCOMPARE(btn(w, "cmdClose")->caption(), QStringLiteral("&Close"));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT count(*) FROM Position")).toInt(), 1);
}

void TestPosition::nameBoxKeys()
{
    Msg::ScriptGuard boxes;
    frmPosition w;
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    add(w, "Clerk", true);
    click(w, "cmdAdd");
    auto *name = w.findChild<QLineEdit *>("txtPositionName");
    name->setFocus();
    // A new name: Enter moves on to the first check box.
    QTest::keyClicks(name, "Head");
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_VERIFY(w.findChild<QCheckBox *>("chkCustomerAdd")->hasFocus());
    // The one box is the message from add(), so leaving the field with an unused name raised none.
    QVERIFY(boxes.shown().size() == 1);
    // A name that exists: leaving the box says so and brings the focus back.
    name->setFocus();
    // Clerk is stored, so this name clashes once case is ignored, and the check already runs on
    // leaving the field, before any save.
    name->setText("clerk");
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.last().text, QStringLiteral("Master Already Exists"));
    QTRY_VERIFY(name->hasFocus());
}

// The class is declared in a .cpp file, so its generated .moc has to be included after it.
QTEST_MAIN(TestPosition)
#include "tst_position.moc"
