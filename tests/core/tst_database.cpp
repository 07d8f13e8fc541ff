// The database layer: opening and replacing connections, failed opens, hostile text through
// bound parameters, transactions, new keys and the recordset.
#include "AppState.h"
#include "Database.h"
#include "SearchClause.h"
#include "NextNumber.h"
#include "Messages.h"
#include "TestSupport.h"
#include "frmSplash.h"
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <limits>

// Every test slot starts with its own ProgramFolder and then works through the shared connection
// behind App::CompanyDatabase(), opened by openCompany or by setting App::CurrentCompanyFolder and
// calling OpenCompanyDatabase. That connection and folder are program-wide state, so no slot
// relies on what the one before left open. Qt Test runs the private slots in the order declared
// here, and a slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class TestDatabase : public QObject {
    Q_OBJECT
private slots:
    void openReplacesTheConnection();
    void failedOpenClearsTheConnection_data();
    void failedOpenClearsTheConnection();
    void damagedCompanyListIsNamedAtStart();
    void hostileTextIsStoredAndFound_data();
    void hostileTextIsStoredAndFound();
    void searchMatchesWildcardsLiterally();
    void transactionRollsBackEveryRow();
    void transactionCommitKeepsRows();
    void nextKey_data();
    void nextKey();
    void twoConnectionsNeverTakeTheSameKey();
    void recordsetAddsAndEdits();
    void nullReadsAsZeroOrEmpty();
    void rollbackJournal();
    void keptStatementsLetGoOfTheFile();
    void writesRefusedOnceTheFileIsGone_data();
    void writesRefusedOnceTheFileIsGone();
};

void TestDatabase::openReplacesTheConnection()
{
    TestSupport::ProgramFolder pf;
    // The two companies differ in name, so the CompanyName read back tells which file the
    // connection is on.
    const QString a = pf.makeCompany("A", "Alpha School"), b = pf.makeCompany("B", "Beta School");
    App::CurrentCompanyFolder = a;
    QVERIFY(OpenCompanyDatabase());
    QCOMPARE(App::CompanyDatabase().scalar("SELECT CompanyName FROM Company").toString(), QString("Alpha School"));
    QVERIFY(OpenCompanyDatabase());   // a second open of the same file leaves one usable connection
    QCOMPARE(App::CompanyDatabase().scalar("SELECT CompanyName FROM Company").toString(), QString("Alpha School"));
    App::CurrentCompanyFolder = b;
    QVERIFY(OpenCompanyDatabase());
    QCOMPARE(App::CompanyDatabase().scalar("SELECT CompanyName FROM Company").toString(), QString("Beta School"));
    QVERIFY(OpenCompaniesDatabase());
    QVERIFY(App::CompaniesDatabase().hasRows("SELECT * FROM Path"));
}

void TestDatabase::failedOpenClearsTheConnection_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("empty folder name") << "empty";
    QTest::newRow("not a database") << "garbage";
}

void TestDatabase::failedOpenClearsTheConnection()
{
    QFETCH(QString, what);
    TestSupport::ProgramFolder pf;
    // A good company is opened first so that there is a live connection to clear. Without it the
    // closing checks would hold even if a failed open left the old connection alone.
    App::CurrentCompanyFolder = pf.makeCompany("A");
    QVERIFY(OpenCompanyDatabase());

    if (what == "missing") {
        App::CurrentCompanyFolder = pf.path() + "/nowhere";
    } else if (what == "empty") {
        App::CurrentCompanyFolder.clear();
    } else {
        const QString dir = pf.path() + "/junk";
        QDir().mkpath(dir);
        // The junk file carries the very name the layer looks for in that folder, so the open
        // finds a file and must fail on its content, not on its absence.
        QFile f(App::companyDatabaseFile(dir));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        App::CurrentCompanyFolder = dir;
    }
    Msg::ScriptGuard boxes;
    QVERIFY(!OpenCompanyDatabase());
    QCOMPARE(boxes.shown().size(), 1);
    // All three cases share these checks, so only the fixed start and end of the text are compared
    // and the engine's own part between them is left open.
    QVERIFY(boxes.last().text.startsWith("Error No. : "));
    QVERIFY(boxes.last().text.endsWith("please contact your Program vendor."));
    // Nothing goes on against the company opened before.
    QVERIFY(!App::CompanyDatabase().isOpen());
    // A closed connection has to throw. An empty answer would look to the caller like a company
    // with no name.
    QVERIFY_THROWS_EXCEPTION(DbError, App::CompanyDatabase().scalar("SELECT CompanyName FROM Company"));
}

void TestDatabase::damagedCompanyListIsNamedAtStart()
{
    // The company-list database in the program folder is no database: the box at start gives the
    // engine's number and text and names the file.
    TestSupport::ProgramFolder pf;
    const QString file = App::companiesDatabaseFile();
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Msg::ScriptGuard boxes;
    // The damage must be on disk before this call, because this is the step that meets the file
    // and shows the box.
    PrepareProgramFolder();
    QCOMPARE(boxes.shown().size(), 1);
    // 26 is SQLite's result code for a file that is not a database. The path is compared with
    // native separators, so on Windows the expected text has backslashes.
    QVERIFY2(boxes.last().text.startsWith(QStringLiteral("Error No. : 26\rfile is not a database: \"%1\"")
                                              .arg(QDir::toNativeSeparators(file))),
             qPrintable(boxes.last().text));
    QVERIFY(!OpenCompaniesDatabase());
    QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(file)), qPrintable(boxes.last().text));
}

void TestDatabase::hostileTextIsStoredAndFound_data()
{
    QTest::addColumn<QString>("name");
    // Each string is both the row label and the test value. The value is decoded as UTF-8 because
    // the last one holds characters outside ASCII.
    for (const char *s : {"O'Brien", "Class ]", "[Nursery]", "Room #4", "a -- b", "x; DROP TABLE Class", "50%_off", "Ünïcødé क"})
        QTest::newRow(s) << QString::fromUtf8(s);
}

void TestDatabase::hostileTextIsStoredAndFound()
{
    QFETCH(QString, name);
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)", {1, name});
    // The second row shows up a clause that matches too much: the search below must find one row,
    // and a clause matching everything would find two.
    db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)", {2, "Plain"});
    QCOMPARE(db.scalar("SELECT ClassName FROM Class WHERE ClassName = ?", {name}).toString(), name);
    // Typed as a clerk would find it: a pattern character that stands for itself is typed as a set of one.
    QString typed;
    // Only the first three characters are typed. For "[Nursery]" they are "[Nu", and the loop
    // turns them into "[[]Nu", where the set "[[]" stands for one plain bracket.
    for (const QChar c : name.left(3))
        typed += QStringLiteral("*?#[").contains(c) ? QStringLiteral("[%1]").arg(c) : QString(c);
    const SearchClause clause(QStringLiteral("ClassName"), typed, SearchClause::NeverMatches);
    QCOMPARE(db.query("SELECT ClassID FROM Class WHERE " + clause.sql(), {clause.value()}).size(), 1);
    QVERIFY(db.tableExists("Class"));
}

void TestDatabase::searchMatchesWildcardsLiterally()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    // The rows come in pairs that only a live SQL wildcard would mix up: '50% off' with '500 off',
    // and 'a_b' with 'axb'.
    db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (1, '50% off'), (2, '500 off'), (3, 'a_b'), (4, 'axb'), (5, 'ABC')");
    auto count = [&](const QString &typed) {
        const SearchClause name(QStringLiteral("ClassName"), typed, SearchClause::NeverMatches);
        return db.query("SELECT ClassID FROM Class WHERE " + name.sql(), {name.value()}).size();
    };
    QCOMPARE(count("50%"), 1);
    // If the underscore stood for any character, 'a_b', 'axb' and 'ABC' would all match and the
    // count would be 3.
    QCOMPARE(count("a_"), 1);
    QCOMPARE(count("ab"), 1);   // text compares without regard to case
    QCOMPARE(count(""), 5);
}

void TestDatabase::transactionRollsBackEveryRow()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    try {
        // The transaction must live inside the try block. The third insert throws past commit(),
        // so tx is destroyed before the handler runs, and the checks after it see the finished
        // roll-back.
        Transaction tx(db);
        db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)", {1, "I"});
        db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)", {2, "II"});
        db.exec("INSERT INTO NoSuchTable (x) VALUES (1)");
        tx.commit();
        QFAIL("the failing statement did not throw");
    } catch (const DbError &e) {
        QVERIFY(e.number() != 0);
        QVERIFY(e.text().contains("NoSuchTable", Qt::CaseInsensitive));
    }
    QVERIFY(!db.inTransaction());
    // Zero shows that the two good inserts were undone as well, not just the failing statement.
    // Key 1 is then free to be used again.
    QCOMPARE(db.scalar("SELECT count(*) FROM Class").toInt(), 0);
    // The connection stays usable after the roll-back.
    db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)", {1, "I"});
    QCOMPARE(db.scalar("SELECT count(*) FROM Class").toInt(), 1);
}

void TestDatabase::transactionCommitKeepsRows()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    Database &db = App::CompanyDatabase();
    {
        Transaction tx(db);
        // The key is taken and its row written inside one transaction, so no other writer can get
        // the same key in between.
        const qint64 k = db.nextKey("Class", "ClassID");
        db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)", {k, "I"});
        tx.commit();
    }
    // A connection sees its own uncommitted rows, so the check goes through a second one, which
    // sees only what was committed to the file.
    Database other("test-other");
    other.open(App::companyDatabaseFile(folder));
    QCOMPARE(other.scalar("SELECT ClassName FROM Class WHERE ClassID = 1").toString(), QString("I"));
}

void TestDatabase::nextKey_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<qint64>("expected");   // 0: no next key, refused
    QTest::newRow("empty table") << QVariantList{} << qint64(1);
    QTest::newRow("largest 7 with gaps") << QVariantList{7, 2} << qint64(8);
    QTest::newRow("past 16 bits") << QVariantList{32767} << qint64(32768);
    QTest::newRow("past 32 bits") << QVariantList{qint64(5000000000LL)} << qint64(5000000001LL);
    // Whole numbers exactly, where a double has no room for the odd ones.
    QTest::newRow("past 53 bits") << QVariantList{qint64(9007199254740993LL), 4} << qint64(9007199254740994LL);
    QTest::newRow("one below the largest") << QVariantList{std::numeric_limits<qint64>::max() - 1} << std::numeric_limits<qint64>::max();
    // The answer has to be a whole number at least one above the largest stored value: 13 is only
    // 0.5 above 12.5, so 14 is expected.
    QTest::newRow("a fraction stored") << QVariantList{12.5, 3} << qint64(14);
    // Nothing follows: refused, never wrapped round to a negative number.
    QTest::newRow("the largest 64-bit number") << QVariantList{std::numeric_limits<qint64>::max()} << qint64(0);
    // 1e19 is above the largest signed 64-bit number, about 9.22e18, so SQLite holds it as
    // floating point and no 64-bit key can follow it.
    QTest::newRow("a number beyond 64 bits") << QVariantList{1e19} << qint64(0);
}

void TestDatabase::nextKey()
{
    QFETCH(QVariantList, keys);
    QFETCH(qint64, expected);
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    for (const QVariant &k : keys)
        db.exec("INSERT INTO Student (StudentID, FirstName) VALUES (?, 'S')", {k});
    // 0 can mark a refusal because the smallest key expected from a successful call is 1, for the
    // empty table.
    if (expected != 0) {
        QCOMPARE(db.nextKey("Student", "StudentID"), expected);
        return;
    }
    try {
        db.nextKey("Student", "StudentID");
        QFAIL("a next key was given");
    } catch (const DbError &e) {
        // The number tells this refusal from any other DbError, such as a failed statement, which
        // would otherwise pass for it.
        QCOMPARE(e.number(), NextNumber::ErrNoNextNumber);
        QVERIFY(!e.text().isEmpty());
    }
}

// The second connection is expected to fail in begin() itself. A transaction must therefore take
// the write lock when it starts, before nextKey reads the table; if the lock came only with the
// insert, both connections could read the same largest key.
void TestDatabase::twoConnectionsNeverTakeTheSameKey()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    Database &a = App::CompanyDatabase();
    Database b("test-second-copy");
    b.open(App::companyDatabaseFile(folder));
    // Both connections run in this one thread, so waiting for the lock could never succeed. With
    // no timeout SQLite reports the busy file at once.
    b.exec("PRAGMA busy_timeout = 0");

    Transaction tx(a);
    const qint64 ka = a.nextKey("Class", "ClassID");
    a.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, 'A')", {ka});
    // The second copy cannot begin its own write while the first holds the lock.
    QVERIFY_THROWS_EXCEPTION(DbError, b.begin());
    tx.commit();
    // The commit has released the lock, so this begin succeeds, and nextKey now sees ClassID 1 and
    // gives 2.
    b.begin();
    const qint64 kb = b.nextKey("Class", "ClassID");
    b.exec("INSERT INTO Class (ClassID, ClassName) VALUES (?, 'B')", {kb});
    b.commit();
    QCOMPARE(ka, qint64(1));
    QCOMPARE(kb, qint64(2));
}

void TestDatabase::recordsetAddsAndEdits()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    Recordset rs(db, "Section");
    rs.addNew();
    rs.set("SectionID", 1);
    rs.set("SectionName", "A'");
    QCOMPARE(rs.update(), qint64(1));
    rs.edit("SectionID = ?", {1});
    rs.set("sectionname", "B");   // column names in any letter case
    QCOMPARE(rs.update(), qint64(1));
    QCOMPARE(db.scalar("SELECT SectionName FROM Section WHERE SectionID = 1").toString(), QString("B"));
    rs.addNew();
    // set() accepts an unknown column without complaint; update() is where it is refused. The
    // failed update also ends the pending change, so a caller must start again with addNew or
    // edit.
    rs.set("NoSuchColumn", 1);
    QVERIFY_THROWS_EXCEPTION(DbError, rs.update());
    QVERIFY_THROWS_EXCEPTION(DbError, rs.update());   // no AddNew or Edit pending
}

void TestDatabase::nullReadsAsZeroOrEmpty()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    db.exec("INSERT INTO Student (StudentID) VALUES (1)");
    const auto r = db.first("SELECT * FROM Student WHERE StudentID = 1");
    QVERIFY(r.has_value());
    QCOMPARE(r->amount("ON1"), 0.0);
    QCOMPARE(r->text("FirstName"), QString());
    // A missing number reads as 0, the same as a stored 0, so code that must tell them apart has
    // to test for NULL.
    QCOMPARE(r->id("ClassID"), qint64(0));
    QCOMPARE(r->id("studentid"), qint64(1));
    // No matching row gives an empty optional, which differs from a row full of NULLs. Callers
    // must check it before using the row.
    QVERIFY(!db.first("SELECT * FROM Student WHERE StudentID = 2").has_value());
}

void TestDatabase::rollbackJournal()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    QCOMPARE(App::CompanyDatabase().scalar("PRAGMA journal_mode").toString().toLower(), QString("delete"));
}

// Another copy of the program deletes the file, or puts another file in its place: the connection
// still open here writes nothing more into the file no longer in use, whether the write runs on its
// own or in a transaction, and says so; reading goes on, and a fresh open writes again.
void TestDatabase::writesRefusedOnceTheFileIsGone_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::newRow("deleted") << false;
    QTest::newRow("replaced by another file") << true;
}

void TestDatabase::writesRefusedOnceTheFileIsGone()
{
    QFETCH(bool, replaced);
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    const QString file = db.fileName();
    db.exec("UPDATE Company SET City = 'Before'");

    // The file goes while db is still open on it. On Unix an open file stays readable after its
    // name is removed, which lets the later read still find 'Before'.
    QVERIFY(QFile::remove(file));
    if (replaced) {
        const QString other = QDir(pf.path()).filePath("other.mdb");
        TestSupport::createCompanyFile(other);
        // The replacement is built under another name and moved into place. QFile::rename does not
        // overwrite, so the old file has to be gone first.
        QVERIFY(QFile::rename(other, file));
    }
    // True only for a DbError with the right number and wording. A write that goes through, or
    // fails for another reason, gives false.
    auto refused = [&](const std::function<void()> &write) {
        try {
            write();
        } catch (const DbError &e) {
            return e.number() == Database::ErrFileGone && e.text().contains("deleted or replaced");
        }
        return false;
    };
    QVERIFY(refused([&] { db.exec("UPDATE Company SET City = 'Lost'"); }));
    QVERIFY(refused([&] { db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'Lost')"); }));
    // The refusal may come from the constructor, the update or the commit; the lambda takes in all
    // three. Afterwards no transaction may be left open.
    QVERIFY(refused([&] {
        Transaction t(db);
        db.exec("UPDATE Company SET City = 'Lost'");
        t.commit();
    }));
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.scalar("SELECT City FROM Company").toString(), QString("Before"));

    if (replaced) {
        // Opening the same path again attaches to the new file. The zero count shows that the
        // refused insert did not land there, and ClassID 1 is still free for 'Kept'.
        db.open(file);
        QCOMPARE(db.scalar("SELECT COUNT(*) FROM Class WHERE ClassName = 'Lost'").toInt(), 0);
        db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'Kept')");
        QCOMPARE(db.scalar("SELECT ClassName FROM Class").toString(), QString("Kept"));
    }
}

QTEST_MAIN(TestDatabase)
// The layer keeps its statements prepared for the life of the connection; none of them holds the
// file once its answer is read: another connection commits, the table is dropped, a snapshot taken.
void TestDatabase::keptStatementsLetGoOfTheFile()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    db.exec("CREATE TABLE Kept (a INTEGER, b TEXT)");
    for (int i = 0; i < 3; ++i)
        db.exec("INSERT INTO Kept VALUES (?, ?)", {i, QString("x%1").arg(i)});
    // The stored values of a are 0, 1 and 2, so the bound 1 gives two rows and the same text with
    // 0 gives three. A value left from the first call would give two again.
    QCOMPARE(db.query("SELECT a, b FROM Kept WHERE a >= ? ORDER BY a", {1}).size(), 2);
    QCOMPARE(db.query("SELECT a, b FROM Kept WHERE a >= ? ORDER BY a", {0}).size(), 3);   // bound anew
    QCOMPARE(db.first("SELECT b FROM Kept ORDER BY a")->text("b"), QString("x0"));          // one row of three read
    QVERIFY(db.hasRows("SELECT 1 FROM Kept"));
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Kept").toInt(), 3);

    Database other("other");
    other.open(db.fileName());
    // With a rollback journal a commit needs the file to itself. It succeeds only if db has let go
    // of its read locks, including the one from first(), which stopped after one row.
    other.exec("INSERT INTO Kept VALUES (9, 'y')");
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Kept").toInt(), 4);

    // A call with too few values is refused, as it is for a statement never run before.
    bool refused = false;
    try {
        // This text has already run with two values, the last being 2 and "x2". The missing second
        // value must raise an error and not be filled from that earlier call.
        db.exec("INSERT INTO Kept VALUES (?, ?)", {5});
    } catch (const DbError &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(db.scalar("SELECT COUNT(*) FROM Kept").toInt(), 4);

    const QString snapshot = QDir(pf.path()).filePath("snapshot.db");
    // SQLite refuses VACUUM, and the DROP TABLE below, while a statement on the same connection is
    // still part-way through its rows.
    db.exec("VACUUM INTO ?", {snapshot});
    QVERIFY(QFileInfo::exists(snapshot));
    db.exec("DROP TABLE Kept");
    QVERIFY(!db.tableExists("Kept"));
}

#include "tst_database.moc"
