// The rights lookup and the main window's two menu rules.
#include "AppState.h"
#include "Rights.h"
#include "TestSupport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

// Checks how a stored right is read and how the menus follow from it. GetUserRight() returns the
// raw value, and rightRefused() and rightGranted() judge it by different rules, so a value can be
// neither refused nor granted. fill() stores a small set of rows before each test, and the
// expected results in the data tables rest on them. The menu tests set App::CurrentUserPosition
// and call ApplyMenuRights() on a plain QMainWindow.
class TestRights : public QObject {
    Q_OBJECT
private slots:
    void init() { m_prog = std::make_unique<TestSupport::ProgramFolder>(); m_prog->openCompany(); fill(); }
    void cleanup() { m_prog.reset(); }
    void lookup_data();
    void lookup();
    void firstRowDecides();
    void quotesAreData();
    void enumTexts();
    void menuRules_data();
    void menuRules();
    void menuRulesOnMenus();

private:
    void fill();
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

void TestRights::fill()
{
    Database &db = App::CompanyDatabase();
    const QString ins = QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES (?,?,?,?,?,?,?)");
    // One row carries five kinds of value: Y, N, lower-case n, NULL and other text, so the lookup
    // rows can cover each by changing the action.
    db.exec(ins, {"Clerk", "Fees", "Y", "N", "n", QVariant(QMetaType(QMetaType::QString)), "x"});
    // View is N here, which is what disables the User menu for Clerk in the menu tests.
    db.exec(ins, {"Clerk", "User", "N", "N", "N", "N", "N"});
    db.exec(ins, {"Head", "User", "Y", "Y", "Y", "Y", "Y"});
}

// Three outcomes have to stay apart: an unknown action gives an invalid QVariant, a missing row
// gives an empty string, and a stored NULL gives a valid but null value.
void TestRights::lookup_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("expected");   // invalid: no value
    QTest::addColumn<bool>("refused");

    QTest::newRow("Y allows") << "Clerk" << "Fees" << "Add" << QVariant(QStringLiteral("Y")) << false;
    QTest::newRow("N refuses") << "Clerk" << "Fees" << "Modify" << QVariant(QStringLiteral("N")) << true;
    QTest::newRow("lower-case n allows") << "Clerk" << "Fees" << "Delete" << QVariant(QStringLiteral("n")) << false;
    QTest::newRow("Null allows") << "Clerk" << "Fees" << "View" << QVariant(QMetaType(QMetaType::QString)) << false;
    QTest::newRow("other text allows") << "Clerk" << "Fees" << "Print" << QVariant(QStringLiteral("x")) << false;
    // In Qt 6 a QVariant holding an empty QString is not null, which sets this case apart from a
    // stored NULL.
    QTest::newRow("no row for the entry") << "Clerk" << "Student" << "View" << QVariant(QString()) << false;
    QTest::newRow("SUPER USER has no rows") << "SUPER USER" << "User" << "Delete" << QVariant(QString()) << false;
    // The stored View is N, yet the action name is matched with case, so the result is no value
    // and nothing is refused.
    QTest::newRow("action in other case is none") << "Clerk" << "User" << "view" << QVariant() << false;
    QTest::newRow("unknown action") << "Clerk" << "User" << "Export" << QVariant() << false;
}

void TestRights::lookup()
{
    QFETCH(QString, position);
    QFETCH(QString, entry);
    QFETCH(QString, action);
    QFETCH(QVariant, expected);
    QFETCH(bool, refused);
    const QVariant got = GetUserRight(position, entry, action);
    // Validity and nullness are compared first, because toString() gives an empty string for an
    // invalid, a null and an empty value alike.
    QCOMPARE(got.isValid(), expected.isValid());
    QCOMPARE(got.isNull(), expected.isNull());
    if (expected.isValid() && !expected.isNull())
        QCOMPARE(got.toString(), expected.toString());
    QCOMPARE(rightRefused(got), refused);
    // Granting needs exactly Y, so it is not the reverse of refusing: the stored n is neither
    // refused nor granted.
    QCOMPARE(rightGranted(got), expected.isValid() && !expected.isNull() && expected.toString() == QLatin1String("Y"));
}

// With two rows for the same position and entry, the one stored first counts: Y from fill() wins
// over the N added here.
void TestRights::firstRowDecides()
{
    App::CompanyDatabase().exec(
        QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES ('Clerk','Fees','N','N','N','N','N')"));
    QCOMPARE(GetUserRight(QStringLiteral("Clerk"), RightsEntry::Fees, RightsAction::Add).toString(), QStringLiteral("Y"));
    // Each question asks the database again: a changed row counts at once.
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM UserProfile WHERE Position = 'Clerk' AND Entry = 'Fees'"));
    QCOMPARE(GetUserRight(QStringLiteral("Clerk"), RightsEntry::Fees, RightsAction::Add).toString(), QString());
}

void TestRights::quotesAreData()
{
    const QString pos = QStringLiteral("O'Brien's desk");
    App::CompanyDatabase().exec(
        QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES (?,'Fees','N','Y','Y','Y','Y')"), {pos});
    QVERIFY(rightRefused(GetUserRight(pos, RightsEntry::Fees, RightsAction::Add)));
    // Bound as a parameter, this text is just an unknown position and finds no row. Pasted into
    // the SQL it would change the condition and match stored rows.
    QCOMPARE(GetUserRight(QStringLiteral("x' OR '1'='1"), RightsEntry::Fees, RightsAction::Add).toString(), QString());
}

void TestRights::enumTexts()
{
    QStringList e, a;
    for (RightsEntry x : Rights::entries())
        e << Rights::entryText(x);
    for (RightsAction x : Rights::actions())
        a << Rights::actionText(x);
    // These texts are the values stored in UserProfile.Entry, and the actions below are its column
    // names, so changing one would no longer match existing data.
    QCOMPARE(e, QStringList({"Sales", "Fees", "User", "Account Vouchers", "Student", "Fees Plan", "Route Plan"}));
    QCOMPARE(a, QStringList({"Add", "Modify", "Delete", "View", "Print"}));
}

void TestRights::menuRules_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("userEnabled");
    QTest::addColumn<bool>("profileVisible");
    QTest::newRow("super user") << "SUPER USER" << true << true;
    // The profile item needs the exact spelling. The User item stays enabled here because this
    // position has no rows, and no row means allowed.
    QTest::newRow("super user in other case") << "Super User" << true << false;
    QTest::newRow("View N") << "Clerk" << false << false;
    QTest::newRow("View Y") << "Head" << true << false;
    QTest::newRow("no rows") << "Teacher" << true << false;
}

void TestRights::menuRules()
{
    QFETCH(QString, position);
    QFETCH(bool, userEnabled);
    QFETCH(bool, profileVisible);
    QMainWindow w;
    auto *user = new QAction(QStringLiteral("&User"), &w);
    // ApplyMenuRights() is given just the window, so the object names are what identify the two
    // items.
    user->setObjectName(QStringLiteral("mnuUser"));
    auto *profile = new QAction(QStringLiteral("User Profile"), &w);
    profile->setObjectName(QStringLiteral("mnuUserProfile"));
    // Starting from the opposite state makes the test fail if the rule leaves an item untouched.
    user->setEnabled(!userEnabled);   // the rule sets both ways
    profile->setVisible(!profileVisible);
    App::CurrentUserPosition = position;
    ApplyMenuRights(&w);
    QCOMPARE(user->isEnabled(), userEnabled);
    QCOMPARE(profile->isVisible(), profileVisible);
}

// Here mnuUser is a QMenu, so its menuAction() carries the state. The window has no
// mnuUserProfile, and the call has to cope with that.
void TestRights::menuRulesOnMenus()
{
    QMainWindow w;
    auto *m = w.menuBar()->addMenu(QStringLiteral("&User"));
    m->setObjectName(QStringLiteral("mnuUser"));
    App::CurrentUserPosition = QStringLiteral("Clerk");
    ApplyMenuRights(&w);
    QVERIFY(!m->menuAction()->isEnabled());
    // A closed database: the failure reaches the caller and the items stay as they were.
    App::CompanyDatabase().close();
    // Enabled is the opposite of what Clerk's N would set, so a change made before the failed
    // lookup would show.
    m->menuAction()->setEnabled(true);
    QVERIFY_THROWS_EXCEPTION(DbError, ApplyMenuRights(&w));
    QVERIFY(m->menuAction()->isEnabled());
}

QTEST_MAIN(TestRights)
#include "tst_rights.moc"
