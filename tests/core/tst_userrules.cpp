// The rules behind the users, positions and settings windows, and the lists their boxes offer, on a
// company database without any window: what a save stores is what it returns.
#include "AppState.h"
#include "Database.h"
#include "PickLists.h"
#include "Positions.h"
#include "SettingsRows.h"
#include "TestSupport.h"
#include "Users.h"

#include <QTest>

// Calls the user, position, pick list and settings functions directly on a company database and
// compares what they return with what find, load or plain SQL then reads back. Qt Test runs init
// before and cleanup after each test function and each data row, and the keys and counts expected
// here rely on that new start. db() looks up the open company database at each call, so it is
// usable only once init has opened one.
class TestUserRules : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_prog = std::make_unique<TestSupport::ProgramFolder>();
        m_prog->openCompany();
    }
    void cleanup() { m_prog.reset(); }
    void addTakesAFreeKey_data();
    void addTakesAFreeKey();
    void updateAndRemove();
    void positionSaveAndReplace();
    void pickLists();
    void settingsRow();

private:
    static Database &db() { return App::CompanyDatabase(); }
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

void TestUserRules::addTakesAFreeKey_data()
{
    QTest::addColumn<qint64>("preferred");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("position");
    // The company's first user is "admin" under key 2.
    QTest::newRow("the key shown is free") << qint64(5) << qint64(5) << "Office";
    // Key 2 belongs to admin, so the user is stored under 3, one above the highest key in use,
    // although 1 is free as well.
    QTest::newRow("another user took it") << qint64(2) << qint64(3) << "Office";
    QTest::newRow("no key shown") << qint64(0) << qint64(3) << "Office";
    QTest::newRow("no position") << qint64(0) << qint64(3) << QString();
}

void TestUserRules::addTakesAFreeKey()
{
    QFETCH(qint64, preferred);
    QFETCH(qint64, stored);
    QFETCH(QString, position);
    const Users::User added = Users::add(db(), preferred, "clerk", position, "pass");
    QCOMPARE(added.id, stored);
    // Reading the row again shows that the returned User matches what was stored, not merely what
    // was asked for.
    const std::optional<Users::User> read = Users::find(db(), stored);
    QVERIFY(read);
    QCOMPARE(read->name, added.name);
    QCOMPARE(read->position, added.position);
    QCOMPARE(read->positionStored, added.positionStored);
    QCOMPARE(read->password, added.password);
    // Only one name was passed to add, which must fill UserFullName too.
    QCOMPARE(db().scalar("SELECT UserFullName FROM Users WHERE UserID = ?", {stored}).toString(), QString("clerk"));
    // Admin and the clerk make two, so a taken key neither replaced admin nor left a second copy.
    QCOMPARE(Users::count(db()), qint64(2));
}

void TestUserRules::updateAndRemove()
{
    const qint64 id = Users::add(db(), 0, "clerk", "Office", "pass").id;
    const std::optional<Users::User> updated = Users::update(db(), id, "clerk2", "Accounts", "word");
    QVERIFY(updated);
    const std::optional<Users::User> read = Users::findByName(db(), "clerk2");
    QVERIFY(read);
    QCOMPARE(read->id, updated->id);
    QCOMPARE(read->position, updated->position);
    QCOMPARE(read->password, updated->password);
    // A user deleted meanwhile is not written again.
    QVERIFY(!Users::update(db(), 99, "ghost", "Office", "x"));
    QVERIFY(!Users::findByName(db(), "ghost"));

    QCOMPARE(Users::remove(db(), 99), Users::Removal::Gone);
    // This removal leaves admin alone, which is what brings the next one under the last-user rule.
    QCOMPARE(Users::remove(db(), id), Users::Removal::Removed);
    // The school keeps its last user.
    QCOMPARE(Users::remove(db(), 2), Users::Removal::LastUser);
    QCOMPARE(Users::count(db()), qint64(1));
}

void TestUserRules::positionSaveAndReplace()
{
    PositionRights rights;
    // The first save sets only this flag and the replacement only flags[6][4], so the later load
    // shows whether old rights are dropped or merged.
    rights.flags[0][1] = true;
    const qint64 first = Positions::save(db(), 0, "Office", rights, false);
    QCOMPARE(first, qint64(1));
    QCOMPARE(Positions::save(db(), 0, "Accounts", PositionRights{}, false), qint64(2));
    // A position owns seven UserProfile rows, linked by its name, even when hardly any right is
    // granted.
    QCOMPARE(db().scalar("SELECT count(*) FROM UserProfile WHERE Position = 'Office'").toLongLong(), qint64(7));

    PositionRights changed;
    changed.flags[6][4] = true;
    QCOMPARE(Positions::save(db(), first, "Office", changed, true), first);
    // Still seven, not fourteen: a replacing save must not leave the earlier rows behind.
    QCOMPARE(db().scalar("SELECT count(*) FROM UserProfile WHERE Position = 'Office'").toLongLong(), qint64(7));
    QCOMPARE(db().scalar("SELECT count(*) FROM Position").toLongLong(), qint64(2));
    App::CurrentUserPosition = "SUPER USER";
    const PositionRights read = Positions::load("Office");
    QVERIFY(!read.flags[0][1]);
    QVERIFY(read.flags[6][4]);

    QCOMPARE(Positions::find(db(), first)->name, QString("Office"));
    // The search ignores letter case: "acc" finds "Accounts".
    QCOMPARE(Positions::search(db(), "acc").size(), 1);
    QVERIFY(Positions::nameTaken(db(), "Office"));
    QVERIFY(!Positions::heldByUsers(db(), "Office"));
    Users::add(db(), 0, "clerk", "Office", "pass");
    QVERIFY(Positions::heldByUsers(db(), "Office"));

    // The clerk still holds "Office" here and the removal goes through, so a caller that wants to
    // protect a position in use must ask heldByUsers first.
    Positions::remove(db(), first, "Office");
    QVERIFY(!Positions::find(db(), first));
    QCOMPARE(db().scalar("SELECT count(*) FROM UserProfile WHERE Position = 'Office'").toLongLong(), qint64(0));
}

void TestUserRules::pickLists()
{
    // Key order and name order differ on purpose, and one name is NULL, so sorting and filtering
    // both show in the results.
    db().exec("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'II'), (2, NULL), (3, 'I')");
    db().exec("INSERT INTO Section (SectionID, SectionName) VALUES (1, 'B'), (2, 'A')");
    auto names = [](const PickItems &items) {
        QStringList n;
        for (const PickItem &i : items)
            n << QString::number(i.id) + ":" + i.name;
        return n;
    };
    QCOMPARE(names(PickLists::classes(db())), (QStringList{"3:I", "1:II"}));
    // The NULL name is kept, prints as "2:" and sorts first, whereas classes() leaves that row
    // out.
    QCOMPARE(names(PickLists::everyClass(db())), (QStringList{"2:", "3:I", "1:II"}));
    QCOMPARE(names(PickLists::sections(db())), (QStringList{"2:A", "1:B"}));
    QCOMPARE(names(PickLists::sectionsAsStored(db())), (QStringList{"1:B", "2:A"}));
    QCOMPARE(names(PickLists::master(db(), "Class", "ClassID", "ClassName")), names(PickLists::classes(db())));
    QCOMPARE(names(PickLists::users(db())), (QStringList{"2:admin"}));
}

void TestUserRules::settingsRow()
{
    const Row stored = SettingsRows::write(db(), "Company", {{"City", "Mussoorie"}, {"Website", "school.example"}});
    QCOMPARE(stored.text("City"), QString("Mussoorie"));
    // The write named only City and Website; the returned row also carries the columns it left
    // alone.
    QCOMPARE(stored.text("CompanyName"), QString("Test School"));
    QCOMPARE(SettingsRows::read(db(), "Company").text("Website"), QString("school.example"));

    // Without its row nothing is written and the reader is told so.
    db().exec("DELETE FROM FinancialYear");
    try {
        SettingsRows::write(db(), "FinancialYear", {{"StartDate", "2025-04-01"}});
        // Reached only if write does not throw.
        QFAIL("a missing settings row was written");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(3021));
    }
    // A write updates an existing row and must not create one.
    QCOMPARE(db().scalar("SELECT count(*) FROM FinancialYear").toLongLong(), qint64(0));
}

// No widgets are used, so a main without a GUI application is enough.
QTEST_GUILESS_MAIN(TestUserRules)
#include "tst_userrules.moc"
