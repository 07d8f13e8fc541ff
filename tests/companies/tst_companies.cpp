// Companies, sessions and data maintenance, driven through their functions: creating a company,
// a new session with promotion, backup and restore (with damaged input and failing disks),
// deleting, the data folder and company paths, financial-year dates, student transfer and the
// repair of empty fields.
#include "BackupRestore.h"
#include "CompanyFiles.h"
#include "Refusal.h"
#include "ChildCopy.h"
#include "CompanyFixture.h"
#include "DatabaseCheck.h"
#include "FileSizeLimit.h"
#include "Schema.h"
#include "DemoSchool.h"
#include "Maintenance.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTest>
#include <QDateTime>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Companies;
using namespace CompanyFixture;

namespace {

NewCompany sampleCompany(const QString &name = QStringLiteral("Green Valley"))
{
    NewCompany c;
    c.school.name = name;
    c.school.dealsIn = QStringLiteral("CBSE");
    c.school.city = QStringLiteral("Dehradun");
    c.school.website = QStringLiteral("gv.example");
    c.sessionName = QStringLiteral("2024-25");
    c.userName = QStringLiteral("admin");
    c.password = QStringLiteral("Secret");
    c.startDate = QDate(2024, 4, 1);
    c.endDate = QDate(2025, 3, 31);
    return c;
}

Database &registerDb()
{
    App::CompaniesDatabase().open(App::companiesDatabaseFile());
    return App::CompaniesDatabase();
}

void setDataFolder(const QString &text)
{
    saveDataFolder(registerDb(), text);
}

// A school made through createCompany with a few students, ready for backups.
QString schoolWithStudents()
{
    const MadeCompany m = createCompany(sampleCompany());
    fillSchool(m.folder);
    return m.folder;
}

} // namespace

class tst_companies : public QObject {
    Q_OBJECT
private slots:
    // --- creating ---
    void create_firstCompany();
    void create_numberRaisedPastFolders_data();
    void create_numberRaisedPastFolders();
    void create_relativeDataFolderUnderProgramFolder();
    void create_failureLeavesNothing_data();
    void create_failureLeavesNothing();
    void endDateFollowing_data();
    void endDateFollowing();

    // --- new session ---
    void session_promotesAndCopies();
    void session_copiesColumnsByName();
    void session_refusedWithoutSchoolOrName();
    void session_failureLeavesNothing();

    // --- backup and restore ---
    void backup_restoreRoundTrip();
    void backup_holdsWhatIsCommitted_data();
    void backup_holdsWhatIsCommitted();
    void backup_fileNames_data();
    void backup_fileNames();
    void restore_refusesBadBackups_data();
    void restore_refusesBadBackups();
    void backup_damagedDatabaseKeepsEarlierBackup_data();
    void backup_damagedDatabaseKeepsEarlierBackup();
    void check_findsEachMissingTable_data();
    void check_findsEachMissingTable();
    void check_findsEachMissingColumn_data();
    void check_findsEachMissingColumn();
    void check_findsColumnOfAnotherKind_data();
    void check_findsColumnOfAnotherKind();
    void check_besideWork_data();
    void check_besideWork();
    void check_indexesAgree_data();
    void check_indexesAgree();
    void check_besideWorkWhileSaving();
    void check_copyOutlivesNoKill();
    void check_withoutRoomIsTold();
    void backup_unwritableTarget();
    void backup_diskFills();
    void inUse_backupRestoreDeleteRefused();

    // --- deleting ---
    void delete_company_data();
    void delete_company();
    void delete_neverTheDataFolder();

    // --- paths ---
    void paths_dataFolderAndMapping();

    // --- maintenance of the signed-in company ---
    void financialYear_reset();
    void transfer_copiesStudents();
    void transfer_oddColumnName();
    void transfer_allOrNothing();
    void lookup_wildcards();
    void repair_fillsNulls();
    void repair_missingTable();
};

// --- creating -------------------------------------------------------------------------------------

void tst_companies::create_firstCompany()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const MadeCompany m = createCompany(sampleCompany());
    QCOMPARE(m.number, 1);
    // The stored data folder is "Data": the company lies in the program folder's Data folder.
    QCOMPARE(m.folder, QDir(pf.path()).filePath(QStringLiteral("Data/Data 1")));
    Open o(m.folder);
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Company"), 1);
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM FinancialYear"), 1);
    const Row user = *o.db.first(QStringLiteral("SELECT * FROM Users"));
    QCOMPARE(user.id("UserID"), 2);
    QCOMPARE(user.text("UserFullName"), QStringLiteral("admin"));
    QCOMPARE(user.text("UserPosition"), QStringLiteral("SUPER USER"));
    QCOMPARE(user.text("Password"), QStringLiteral("Secret"));
    QCOMPARE(o.db.first(QStringLiteral("SELECT StartDate, EndDate FROM FinancialYear"))->text("EndDate"), QStringLiteral("2025-03-31"));
    const Row reg = *registerDb().first(QStringLiteral("SELECT * FROM Company"));
    QCOMPARE(reg.id("CompanyID"), 1);
    QCOMPARE(reg.text("Website"), QStringLiteral("gv.example"));
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(reg.text("Path"))), m.folder);
    // Two schools of one name are two companies.
    const MadeCompany second = createCompany(sampleCompany());
    QCOMPARE(second.number, 2);
    QVERIFY(second.folder.endsWith(QStringLiteral("Data 2")));
}

void tst_companies::create_numberRaisedPastFolders_data()
{
    QTest::addColumn<QString>("dataFolder");   // "" = an absolute folder of the test's own
    QTest::addColumn<int>("largestRegistered");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<int>("expected");
    QTest::newRow("absolute folder") << "" << 4 << QStringList{"Data 5", "Data 6"} << 7;
    QTest::newRow("Data below the program folder") << "Data" << 0 << QStringList{"Data 1", "Data 2"} << 3;
    QTest::newRow("gap is not filled") << "Data" << 6 << QStringList{"Data 7", "Data 8"} << 9;
}

void tst_companies::create_numberRaisedPastFolders()
{
    QFETCH(QString, dataFolder);
    QFETCH(int, largestRegistered);
    QFETCH(QStringList, existing);
    QFETCH(int, expected);
    TestSupport::ProgramFolder pf;
    makeTemplate();
    QTemporaryDir elsewhere;
    const QString text = dataFolder.isEmpty() ? elsewhere.path() : dataFolder;
    setDataFolder(text);
    const QString parent = companiesParentFolder(text);
    for (const QString &e : existing)
        QVERIFY(QDir().mkpath(QDir(parent).filePath(e)));
    if (largestRegistered > 0)
        registerDb().exec(QStringLiteral("INSERT INTO Company (CompanyID, CompanyName) VALUES (?, 'Old')"), {largestRegistered});
    const MadeCompany m = createCompany(sampleCompany());
    QCOMPARE(m.number, qint64(expected));
    QCOMPARE(m.folder, QDir(parent).filePath(QStringLiteral("Data %1").arg(expected)));
    QCOMPARE(count(registerDb(), "SELECT MAX(CompanyID) FROM Company"), expected);
    QVERIFY(QFileInfo(App::companyDatabaseFile(m.folder)).isFile());
}

void tst_companies::create_relativeDataFolderUnderProgramFolder()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    QTemporaryDir cwd;
    const QString keep = QDir::currentPath();
    QDir::setCurrent(cwd.path());
    QDir(pf.path()).mkdir(QStringLiteral("Schools"));
    // A long data folder is kept whole.
    const QString deep = QStringLiteral("Schools/") + QString(60, QLatin1Char('x'));
    QDir(pf.path()).mkpath(deep);
    setDataFolder(deep);
    QCOMPARE(readDataFolder(registerDb()), deep);
    const MadeCompany m = createCompany(sampleCompany());
    QDir::setCurrent(keep);
    QCOMPARE(m.folder, QDir(pf.path()).filePath(deep + QStringLiteral("/Data 1")));
    QVERIFY(listing(cwd.path()).isEmpty());
}

void tst_companies::create_failureLeavesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("template missing") << "template missing";
    QTest::newRow("template damaged") << "template damaged";
    QTest::newRow("template without a table") << "template without a table";
    QTest::newRow("register cannot be written") << "register";
    QTest::newRow("data folder missing") << "data folder";
}

void tst_companies::create_failureLeavesNothing()
{
    QFETCH(QString, fault);
    TestSupport::ProgramFolder pf;
    makeTemplate();
    setDataFolder(QStringLiteral("Data"));
    QDir(pf.path()).mkdir(QStringLiteral("Data"));
    if (fault == "template missing")
        QFile::remove(App::templateFile());
    if (fault == "template damaged") {
        QFile f(App::templateFile());
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write("garbage!");
    }
    if (fault == "template without a table") {
        QTemporaryDir work;
        const QString db = QDir(work.path()).filePath(QStringLiteral("short.mdb"));
        TestSupport::createCompanyFile(db);
        {
            Database d(QStringLiteral("short-template"));
            d.open(db);
            d.exec(QStringLiteral("DROP TABLE Tran"));
        }
        clsHuffman h;
        h.EncodeFile(db, App::templateFile());
    }
    if (fault == "register")
        registerDb().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Company BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    if (fault == "data folder")
        setDataFolder(QDir(pf.path()).filePath(QStringLiteral("nowhere")));
    const QStringList before = listing(pf.path());
    bool failed = false;
    QString message;
    try {
        createCompany(sampleCompany());
    } catch (const DbError &e) {
        failed = true;
        message = e.text();
    } catch (const Refused &e) {
        failed = true;
        message = e.message();
    }
    QVERIFY(failed);
    QVERIFY(!message.isEmpty());
    // A template that cannot be used is named by its file, in words and without the packer's number.
    if (fault.startsWith(QLatin1String("template"))) {
        QVERIFY2(message.contains(QStringLiteral("The company template \"%1\"").arg(QDir::toNativeSeparators(App::templateFile()))),
                 qPrintable(message));
        QVERIFY2(!message.contains(QLatin1String("2147221504")) && !message.contains(QLatin1String("backup")), qPrintable(message));
    }
    App::CompaniesDatabase().close();
    QCOMPARE(listing(pf.path()), before);
    QCOMPARE(count(registerDb(), "SELECT COUNT(*) FROM Company"), 0);
}

void tst_companies::endDateFollowing_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<QDate>("expected");
    QTest::newRow("usual") << QDate(2024, 4, 1) << QDate(2010, 3, 31) << QDate(2025, 3, 31);
    QTest::newRow("mid-year start") << QDate(2024, 6, 15) << QDate(2010, 3, 31) << QDate(2025, 3, 31);
    QTest::newRow("29 February into a common year") << QDate(2024, 3, 1) << QDate(2024, 2, 29) << QDate(2025, 2, 28);
    QTest::newRow("29 February into a leap year") << QDate(2023, 3, 1) << QDate(2020, 2, 29) << QDate(2024, 2, 29);
}

void tst_companies::endDateFollowing()
{
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(QDate, expected);
    QCOMPARE(Companies::endDateFollowing(start, end), expected);
}

// --- new session -------------------------------------------------------------------------------------

void tst_companies::session_promotesAndCopies()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString source = schoolWithStudents();
    {
        // A fee head given id 9 and deleted: its id stays used in the next session too.
        Open src(source);
        src.db.exec(QStringLiteral("INSERT INTO KeyLedger (TableName, LastKey) VALUES ('Fees', 9)"));
    }
    const QByteArray sourceHash = hashOf(App::companyDatabaseFile(source));

    NewSession s;
    s.sourceFolder = source;
    s.sessionName = QStringLiteral("St. Mary's 2025");
    s.startDate = QDate(2025, 4, 1);
    s.endDate = QDate(2026, 3, 31);
    // Listed against the order of promotion; the chain must still move each student once.
    s.pairs = {{3, "III", 4, "IV"}, {2, "II", 3, "III"}, {1, "I", 2, "II"}, {1500, "Nursery", 1, "I"},
               {4, "IV", 0, ""},      // an empty side: ignored, class IV is not carried
               {0, "", 2, "II"}};
    const MadeCompany m = createNewSession(s);
    QCOMPARE(m.number, 2);
    QCOMPARE(App::TargetCompanyFolder, m.folder);
    App::TargetCompanyDatabase().close();
    App::CompanyDatabase().close();

    Open o(m.folder);
    const Row company = *o.db.first(QStringLiteral("SELECT * FROM Company"));
    QCOMPARE(company.text("CompanyName"), QStringLiteral("Green Valley"));
    QCOMPARE(company.text("SessionName"), QStringLiteral("St. Mary's 2025"));
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Company"), 1);
    QCOMPARE(o.db.first(QStringLiteral("SELECT * FROM FinancialYear"))->text("StartDate"), QStringLiteral("2025-04-01"));
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM FinancialYear"), 1);

    QHash<qint64, QPair<qint64, QString>> moved;
    for (const Row &r : o.db.query(QStringLiteral("SELECT StudentID, ClassID, ClassName FROM Student")))
        moved.insert(r.id("StudentID"), {r.id("ClassID"), r.text("ClassName")});
    QCOMPARE(moved.size(), 4);
    QCOMPARE(moved.value(10), qMakePair(qint64(2), QStringLiteral("II")));
    QCOMPARE(moved.value(11), qMakePair(qint64(3), QStringLiteral("III")));
    QCOMPARE(moved.value(12), qMakePair(qint64(4), QStringLiteral("IV")));
    QCOMPARE(moved.value(14), qMakePair(qint64(1), QStringLiteral("I")));
    QVERIFY(!moved.contains(13));   // class IV's pair had no to-class
    QVERIFY(!moved.contains(15));   // class "Old" is paired with nothing
    const Row chand = *o.db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = 12"));
    QCOMPARE(chand.text("OT1"), QStringLiteral("Discontinued"));
    QCOMPARE(chand.amount("ON1"), 20.0);
    QCOMPARE(chand.text("Photo"), QStringLiteral("/photos/12.jpg"));
    QCOMPARE(o.db.first(QStringLiteral("SELECT ON1 FROM Student WHERE StudentID = 11"))->amount("ON1"), 150.75);

    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Class"), 6);
    QCOMPARE(o.db.first(QStringLiteral("SELECT FeesValue FROM FeesPlan"))->amount("FeesValue"), 1200.25);
    QCOMPARE(o.db.first(QStringLiteral("SELECT RouteValue FROM RoutePlan"))->amount("RouteValue"), 350.5);
    QCOMPARE(o.db.first(QStringLiteral("SELECT OT6 FROM Options"))->text("OT6"), QStringLiteral("kept"));
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Options"), 1);
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Users"), 2);
    QCOMPARE(o.db.first(QStringLiteral("SELECT UserFullName FROM Users WHERE UserID = 3"))->text("UserFullName"), QStringLiteral("Clerk One"));
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM FeesVoucher"), 0);
    QCOMPARE(count(o.db, "SELECT LastKey FROM KeyLedger WHERE TableName = 'Fees'"), 9);

    const Row reg = *registerDb().first(QStringLiteral("SELECT * FROM Company WHERE CompanyID = 2"));
    QCOMPARE(reg.text("CompanyName"), QStringLiteral("Green Valley"));
    QCOMPARE(reg.text("StartDate"), QStringLiteral("2025-04-01"));
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(reg.text("Path"))), m.folder);
    QCOMPARE(hashOf(App::companyDatabaseFile(source)), sourceHash);
}

// A school made by an older program: its Student table holds the columns in another order and one
// column the program no longer knows (with a quote in its name). The new session keeps every value
// in its own column.
void tst_companies::session_copiesColumnsByName()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString source = schoolWithStudents();
    {
        Open src(source);
        QStringList cols = src.db.columns(QStringLiteral("Student"));
        std::reverse(cols.begin(), cols.end());
        QStringList q;
        for (const QString &c : cols)
            q << QLatin1Char('"') + c + QLatin1Char('"');
        src.db.exec(QStringLiteral("CREATE TABLE Student2 AS SELECT 'x' AS \"Old\"\"Col\", %1 FROM Student").arg(q.join(QStringLiteral(", "))));
        src.db.exec(QStringLiteral("DROP TABLE Student"));
        src.db.exec(QStringLiteral("ALTER TABLE Student2 RENAME TO Student"));
    }
    NewSession s;
    s.sourceFolder = source;
    s.sessionName = QStringLiteral("2025-26");
    s.startDate = QDate(2025, 4, 1);
    s.endDate = QDate(2026, 3, 31);
    s.pairs = {{1, "I", 2, "II"}, {2, "II", 3, "III"}};
    const MadeCompany m = createNewSession(s);
    App::TargetCompanyDatabase().close();
    App::CompanyDatabase().close();
    Open o(m.folder);
    const Row bela = *o.db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = 11"));
    QCOMPARE(bela.text("FirstName"), QStringLiteral("Bela"));
    QCOMPARE(bela.text("RegnNo"), QStringLiteral("R11"));
    QCOMPARE(bela.amount("ON1"), 150.75);
    QCOMPARE(bela.id("ClassID"), 3);
    QVERIFY(!bela.has(QStringLiteral("Old\"Col")));
}

void tst_companies::session_refusedWithoutSchoolOrName()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString source = schoolWithStudents();
    const QStringList before = listing(pf.path());
    for (const auto &[folder, name] : {std::pair<QString, QString>{QString(), "2025-26"}, {source, "   "}}) {
        NewSession s;
        s.sourceFolder = folder;
        s.sessionName = name;
        QVERIFY_THROWS_EXCEPTION(DbError, createNewSession(s));
    }
    App::CompanyDatabase().close();
    App::CompaniesDatabase().close();
    QCOMPARE(listing(pf.path()), before);
}

void tst_companies::session_failureLeavesNothing()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString source = schoolWithStudents();
    {
        Open o(source, QStringLiteral("test-break"));
        // A table the copy needs is gone from the source: the copy fails half-way.
        o.db.exec(QStringLiteral("DROP TABLE RoutePlan"));
    }
    const QByteArray sourceHash = hashOf(App::companyDatabaseFile(source));
    App::CompaniesDatabase().close();
    const QStringList before = listing(pf.path());
    NewSession s;
    s.sourceFolder = source;
    s.sessionName = QStringLiteral("2025-26");
    s.pairs = {{1, "I", 2, "II"}};
    QVERIFY_THROWS_EXCEPTION(DbError, createNewSession(s));
    App::CompanyDatabase().close();
    App::CompaniesDatabase().close();
    QVERIFY(!App::TargetCompanyDatabase().isOpen());
    QCOMPARE(listing(pf.path()), before);
    QCOMPARE(count(registerDb(), "SELECT COUNT(*) FROM Company"), 1);
    QCOMPARE(hashOf(App::companyDatabaseFile(source)), sourceHash);
}

// --- backup and restore -------------------------------------------------------------------------------

void tst_companies::backup_restoreRoundTrip()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString folder = schoolWithStudents();
    QTemporaryDir backups;
    const QString file = backupFileName(backups.path(), QStringLiteral("1"), QStringLiteral("Green Valley"));
    QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("1_Green Valley_Backup.bk"));

    // The program holds the database open while the backup is made: the snapshot is consistent.
    App::CurrentCompanyFolder = folder;
    App::CompanyDatabase().open(App::companyDatabaseFile(folder));
    clsHuffman h;
    QList<int> progress;
    connect(&h, &clsHuffman::Progress, this, [&](int p) { progress << p; });
    backupCompany(folder, file, h);
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(progress.last(), 100);
    QCOMPARE(listing(backups.path()), QStringList{QFileInfo(file).fileName()});

    // Work goes on after the backup, then the backup is restored over it.
    App::CompanyDatabase().exec(QStringLiteral("DELETE FROM Student"));
    App::CompanyDatabase().exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (99, 'Later')"));
    const QStringList folderBefore = listing(folder);
    restoreCompany(file, folder, h);
    // The program's connection to the replaced file is closed, never left on the old file.
    QVERIFY(!App::CompanyDatabase().isOpen());
    QCOMPARE(listing(folder), folderBefore);
    Open o(folder);
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Student"), 6);
    QCOMPARE(count(o.db, "SELECT COUNT(*) FROM Class WHERE ClassID = 99"), 0);
    QCOMPARE(o.db.first(QStringLiteral("SELECT CompanyName FROM Company"))->text("CompanyName"), QStringLiteral("Green Valley"));
}

void tst_companies::backup_holdsWhatIsCommitted_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::newRow("rollback journal") << "delete";
    // Committed rows may still lie in the write-ahead log, not yet in the file itself.
    QTest::newRow("write-ahead log") << "wal";
}

void tst_companies::backup_holdsWhatIsCommitted()
{
    QFETCH(QString, journalMode);
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString folder = schoolWithStudents();
    QTemporaryDir backups;
    const QString file = QDir(backups.path()).filePath(QStringLiteral("b.bk"));
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-copy"));
    other.setDatabaseName(App::companyDatabaseFile(folder));
    QVERIFY(other.open());
    {
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(journalMode)));
        QVERIFY(q.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (77, 'Committed')")));
        // Committed, and an open transaction of the other copy that is not.
        QVERIFY(q.exec(QStringLiteral("BEGIN")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (78, 'Pending')")));
    }
    clsHuffman h;
    backupCompany(folder, file, h);
    QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other-copy"));

    QTemporaryDir unpacked;
    const QString db = QDir(unpacked.path()).filePath(QStringLiteral("Corebook12.mdb"));
    h.DecodeFile(file, db, [](const QString &f) { return DatabaseCheck::fileProblem(f, DatabaseCheck::Depth::Thorough); });
    Database d(QStringLiteral("unpacked"));
    d.open(db);
    QCOMPARE(count(d, "SELECT COUNT(*) FROM Class WHERE ClassID = 77"), 1);
    QCOMPARE(count(d, "SELECT COUNT(*) FROM Class WHERE ClassID = 78"), 0);
    QCOMPARE(count(d, "SELECT COUNT(*) FROM Student"), 6);
}

void tst_companies::backup_fileNames_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "0" << "Green Valley" << "0_Green Valley_Backup.bk";
    QTest::newRow("slash") << "3" << "St. Mary's / Senior Wing" << "3_St. Mary's - Senior Wing_Backup.bk";
    QTest::newRow("colon and backslash") << "4" << "A:B\\C" << "4_A-B-C_Backup.bk";
    QTest::newRow("dots") << "5" << ".." << "5_--_Backup.bk";
}

void tst_companies::backup_fileNames()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString f = backupFileName(QStringLiteral("/backups"), id, name);
    QCOMPARE(f, QStringLiteral("/backups/") + expected);
    QCOMPARE(QFileInfo(f).absolutePath(), QStringLiteral("/backups"));
}

void tst_companies::restore_refusesBadBackups_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("foreign file") << "foreign";
    QTest::newRow("tampered byte") << "tampered";
    QTest::newRow("database of another program") << "other database";
    QTest::newRow("packed text, not a database") << "packed text";
    // Packed whole, but a page of the database inside is damaged: only the database check finds it.
    QTest::newRow("packed database with a damaged page") << "damaged page";
    QTest::newRow("missing file") << "missing";
}

void tst_companies::restore_refusesBadBackups()
{
    QFETCH(QString, kind);
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString folder = schoolWithStudents();
    QTemporaryDir backups;
    const QString good = QDir(backups.path()).filePath(QStringLiteral("good.bk"));
    clsHuffman h;
    backupCompany(folder, good, h);
    QFile g(good);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QByteArray bytes = g.readAll();
    g.close();

    const QString bad = QDir(backups.path()).filePath(QStringLiteral("bad.bk"));
    if (kind == "truncated")
        bytes.truncate(bytes.size() * 2 / 3);
    if (kind == "foreign")
        bytes = "This is a letter to the parents, not a backup.\n";
    if (kind == "tampered")
        bytes[bytes.size() - 40] = char(bytes[bytes.size() - 40] ^ 0x10);
    if (kind == "other database") {
        const QString other = QDir(backups.path()).filePath(QStringLiteral("other.db"));
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            d.setDatabaseName(other);
            QVERIFY(d.open());
            QSqlQuery(d).exec(QStringLiteral("CREATE TABLE Notes (x TEXT)"));
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        h.EncodeFile(other, bad);
        QFile::remove(other);
    }
    if (kind == "packed text") {
        bytes = QByteArray(5000, 'q') + QByteArray("some words that are not a database");
        h.EncodeByte(bytes, bytes.size());
    }
    if (kind == "damaged page") {
        const QString live = App::companyDatabaseFile(folder);
        int root = 0, pageSize = 0;
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
            d.setDatabaseName(live);
            QVERIFY(d.open());
            QSqlQuery q(d);
            QVERIFY(q.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Student'")) && q.next());
            root = q.value(0).toInt();
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
            pageSize = q.value(0).toInt();
            q = QSqlQuery();
            d.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pages"));
        QVERIFY(root > 1 && pageSize > 0);
        QFile f(live);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
        bytes[qsizetype(root - 1) * pageSize] = '\x07';   // no kind of page
        h.EncodeByte(bytes, bytes.size());
    }
    if (kind != "other database" && kind != "missing") {
        QFile b(bad);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write(bytes);
    }

    const QByteArray live = hashOf(App::companyDatabaseFile(folder));
    const QStringList before = listing(folder);
    try {
        restoreCompany(bad, folder, h);
        QFAIL("the restore was not refused");
    } catch (const DbError &e) {
        QVERIFY2(!e.text().isEmpty(), qPrintable(kind));
    }
    QCOMPARE(hashOf(App::companyDatabaseFile(folder)), live);
    QCOMPARE(listing(folder), before);
}

void tst_companies::backup_damagedDatabaseKeepsEarlierBackup_data()
{
    TestSupport::damagedCompanyRows();
    // One leaf page of an index holds wrong keys, the structure of every page intact.
    for (const char *index : {"ix_FeesTransaction_VoucherHead", "ix_Student_RegnNo"})
        QTest::newRow(qPrintable(QStringLiteral("index leaf of %1").arg(QLatin1String(index))))
            << QStringLiteral("index %1").arg(QLatin1String(index)) << QStringLiteral("missing from index %1").arg(QLatin1String(index));
    // Every page whole, but a column the vouchers save into is gone.
    QTest::newRow("a column dropped") << "column" << "the column ShortNarration of the table Tran is missing";
}

void tst_companies::backup_damagedDatabaseKeepsEarlierBackup()
{
    // A good backup, then the database is damaged and backed up again to the same name: the backup
    // is refused, says the database is damaged and what to do, and the good backup stays.
    QFETCH(QString, damage);
    QFETCH(QString, found);
    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    const QString live = App::companyDatabaseFile(folder);
    QTemporaryDir backups;
    const QString file = backupFileName(backups.path(), QStringLiteral("1"), DemoSchool::schoolName());
    clsHuffman h;
    backupCompany(folder, file, h);
    const QByteArray good = hashOf(file);

    const bool index = damage.startsWith(QLatin1String("index "));
    const bool column = damage == QLatin1String("column");
    const QString damaged = QDir(backups.path()).filePath(QStringLiteral("damaged.bk"));
    if (damage == QLatin1String("pages")) {
        TestSupport::damageTail(live, 32);   // the demo school's later pages hold its receipts
    } else if (index || column) {
        if (index) {
            TestSupport::damageIndexLeaf(live, damage.mid(6));
            QCOMPARE(DatabaseCheck::fileProblem(live, DatabaseCheck::Depth::Quick), QString());
        } else {
            Open o(folder, QStringLiteral("drop-column"));
            o.db.exec(QStringLiteral("ALTER TABLE Tran DROP COLUMN ShortNarration"));
        }
        h.EncodeFile(live, damaged);   // a backup that holds the damage, packed as the file lies
    } else {
        TestSupport::damageCompany(live, damage);
    }
    try {
        backupCompany(folder, file, h);
        QFAIL("a damaged database was backed up");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), DatabaseCheck::ErrDamaged);
        QVERIFY2(e.text().startsWith(QStringLiteral("The school's database \"%1\" is damaged.").arg(QDir::toNativeSeparators(live))),
                 qPrintable(e.text()));
        QVERIFY2(e.text().contains(found), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("Restore My Data")), qPrintable(e.text()));
        if (index) {
            // The first five findings and how many there were in all.
            QCOMPARE(e.text().count(found), DatabaseCheck::MaxFindingsShown);
            QVERIFY2(e.text().contains(QRegularExpression(QStringLiteral("\\r\\(\\d+ findings in all, the first 5 shown\\)"))),
                     qPrintable(e.text()));
            QVERIFY2(e.text().split(QLatin1Char('\r')).size() <= 12, qPrintable(e.text()));
        }
    }
    QCOMPARE(hashOf(file), good);
    QStringList kept{QFileInfo(file).fileName()};
    if (index || column)
        kept << QStringLiteral("damaged.bk");
    QCOMPARE(listing(backups.path()), kept);

    // The good backup restores the school; a backup that holds the damage does not.
    restoreCompany(file, folder, h);
    QCOMPARE(DatabaseCheck::fileProblem(live, DatabaseCheck::Depth::Thorough), QString());
    if (index || column) {
        const QByteArray sound = hashOf(live);
        try {
            restoreCompany(damaged, folder, h);
            QFAIL("a backup that holds the damage was restored");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(found), qPrintable(e.text()));
        }
        QCOMPARE(hashOf(live), sound);
    }
}

void tst_companies::check_findsEachMissingTable_data()
{
    QTest::addColumn<QString>("table");
    for (const Schema::Table &t : Schema::companyTables())
        QTest::newRow(qPrintable(t.name)) << t.name;
}

// Makes a whole company database with a school in `dir`, changes it by `change` and expects every form
// of the check (quick and thorough, with and without a school asked for) to find `found`.
static void expectEveryCheckFinds(const QTemporaryDir &dir, const std::function<void(Database &)> &change, const QString &found)
{
    const QString file = QDir(dir.path()).filePath(QStringLiteral("Corebook12.mdb"));
    TestSupport::createCompanyFile(file);
    {
        Database db(QStringLiteral("change-schema"));
        db.open(file);
        db.exec(QStringLiteral("INSERT INTO Company (CompanyName) VALUES ('Green Valley')"));
        QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Quick), QString());
        change(db);
        db.close();
    }
    for (const auto depth : {DatabaseCheck::Depth::Quick, DatabaseCheck::Depth::Thorough})
        for (const auto holds : {DatabaseCheck::Holds::School, DatabaseCheck::Holds::NoSchool})
            QCOMPARE(DatabaseCheck::fileProblem(file, depth, holds), found);
}

void tst_companies::check_findsEachMissingTable()
{
    QFETCH(QString, table);
    QTemporaryDir dir;
    expectEveryCheckFinds(
        dir, [&](Database &db) { db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table)); },
        QStringLiteral("it is not a company database (the table %1 is missing)").arg(table));
}

void tst_companies::check_findsEachMissingColumn_data() { check_findsEachMissingTable_data(); }

void tst_companies::check_findsEachMissingColumn()
{
    // The last column of each table goes: dropped where the engine lets it go, renamed where it is the
    // table's only column or an index holds it.
    QFETCH(QString, table);
    const QString column = Schema::findCompanyTable(table)->columns.last().name;
    QTemporaryDir dir;
    expectEveryCheckFinds(
        dir,
        [&](Database &db) {
            try {
                db.exec(QStringLiteral("ALTER TABLE \"%1\" DROP COLUMN \"%2\"").arg(table, column));
            } catch (const DbError &) {
                db.exec(QStringLiteral("ALTER TABLE \"%1\" RENAME COLUMN \"%2\" TO \"Other%2\"").arg(table, column));
            }
        },
        QStringLiteral("it is not a company database (the column %1 of the table %2 is missing)").arg(column, table));
}

void tst_companies::check_findsColumnOfAnotherKind_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("found");
    QTest::newRow("amount kept as text") << "Tran" << "Amount" << int(Schema::Kind::Text)
                                         << "the column Amount of the table Tran is declared TEXT COLLATE NOCASE, not REAL";
    QTest::newRow("name compared with regard to case") << "Student" << "FirstName" << int(Schema::Kind::Date)
                                                       << "the column FirstName of the table Student is declared TEXT, not TEXT COLLATE NOCASE";
    QTest::newRow("receipt number kept as a decimal") << "FeesVoucher" << "ReceiptNo" << int(Schema::Kind::Amount)
                                                      << "the column ReceiptNo of the table FeesVoucher is declared REAL, not INTEGER";
}

void tst_companies::check_findsColumnOfAnotherKind()
{
    // The table made again with one column of another kind, its other columns as the schema has them.
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, kind);
    QFETCH(QString, found);
    QTemporaryDir dir;
    expectEveryCheckFinds(
        dir,
        [&](Database &db) {
            Schema::Table changed = *Schema::findCompanyTable(table);
            changed.columns[changed.indexOf(column)].kind = Schema::Kind(kind);
            db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(table));
            db.exec(Schema::createSql(changed));
        },
        QStringLiteral("it is not a company database of this program (%1)").arg(found));
}

void tst_companies::check_besideWork_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("found");
    QTest::addColumn<bool>("indexesOnly");
    // Whether the school's look-ups are known sound before the verdict: -1 when that depends on where the
    // overwritten pages lie, or (a whole school) on whether the comparison of the indexes or the thorough
    // check ends first on a busy machine: a whole verdict vouches for them as well.
    QTest::addColumn<int>("lookupsSound");
    QTest::newRow("whole") << "" << "" << false << -1;
    QTest::newRow("index leaf of ix_FeesVoucher_ReceiptNo") << "index ix_FeesVoucher_ReceiptNo"
                                                            << "missing from index ix_FeesVoucher_ReceiptNo" << true << 0;
    QTest::newRow("index leaf of ix_Student_RegnNo") << "index ix_Student_RegnNo" << "missing from index ix_Student_RegnNo" << true << 0;
    QTest::newRow("index leaf of the largest table") << "index ix_FeesTransaction_VoucherID"
                                                     << "missing from index ix_FeesTransaction_VoucherID" << true << 0;
    QTest::newRow("index leaf and later pages") << "index ix_FeesVoucher_ReceiptNo+pages" << "the database is damaged" << false << 0;
    QTest::newRow("later pages overwritten") << "pages" << "the database is damaged" << false << 0;
    QTest::newRow("column dropped") << "column" << "the column ShortNarration of the table Tran is missing" << false << -1;
}

void tst_companies::check_indexesAgree_data()
{
    QTest::addColumn<QString>("damagedIndex");   // empty: none
    QTest::addColumn<int>("threads");
    QTest::newRow("whole, one thread") << "" << 1;
    QTest::newRow("whole, four threads") << "" << 4;
    QTest::newRow("index leaf of ix_FeesVoucher_ReceiptNo") << "ix_FeesVoucher_ReceiptNo" << 4;
    QTest::newRow("index leaf of ix_Student_RegnNo") << "ix_Student_RegnNo" << 1;
    QTest::newRow("index leaf of the largest table") << "ix_FeesTransaction_VoucherID" << 4;
}

void tst_companies::check_indexesAgree()
{
    // The comparison that lets saves go before the thorough check has ended: it vouches for a whole demo
    // school (else every save would wait for the whole check), and for no school with an index that has lost
    // entries (which the engine's quick check does not see).
    QFETCH(QString, damagedIndex);
    QFETCH(int, threads);
    TestSupport::ProgramFolder pf;
    const QString file = DemoSchool::make(QDir(pf.path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    if (!damagedIndex.isEmpty())
        TestSupport::damageIndexLeaf(file, damagedIndex);
    QCOMPARE(DatabaseCheck::indexesAgree(file, threads), std::optional<bool>(damagedIndex.isEmpty()));
}

void tst_companies::check_besideWork()
{
    // The check made beside the program's work finds what the thorough check finds, and tells damage
    // that lies only in indexes (the refresh mends it) from any other.
    QFETCH(QString, damage);
    QFETCH(QString, found);
    QFETCH(bool, indexesOnly);
    QFETCH(int, lookupsSound);
    TestSupport::ProgramFolder pf;
    const QString file = DemoSchool::make(QDir(pf.path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    if (damage.startsWith(QLatin1String("index "))) {
        const QStringList parts = damage.mid(6).split(QLatin1Char('+'));
        TestSupport::damageIndexLeaf(file, parts.front());
        if (parts.size() > 1)
            TestSupport::damageCompany(file, parts.back());
    } else if (damage == QLatin1String("column")) {
        Database db(QStringLiteral("drop-column"));
        db.open(file);
        db.exec(QStringLiteral("ALTER TABLE Tran DROP COLUMN ShortNarration"));
    } else if (!damage.isEmpty()) {
        TestSupport::damageCompany(file, damage);
    }
    const std::atomic<bool> stop{false};
    DatabaseCheck::BesideFigures figures;
    // The copy of the school is made in the system's temporary folder and goes with the check.
    QTemporaryDir temp;
    const QByteArray tmpBefore = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    // Damage in the indexes of a table is told as soon as that table's check found it, before the verdict.
    std::vector<DatabaseCheck::Finding> told;
    std::mutex toldMutex;
    // The look-ups are known sound (when they are) while the copy is being checked: the temporary folder
    // holds no name of it even then.
    int soundCalls = 0;
    QStringList inFolderWhileChecking{QStringLiteral("(not looked at)")};
    // Small steps: the copy takes many read transactions.
    const std::optional<DatabaseCheck::Finding> f = DatabaseCheck::besideWork(
        file, stop, &figures, 16,
        [&](const DatabaseCheck::Finding &index) {
            const std::lock_guard<std::mutex> lock(toldMutex);
            told.push_back(index);
        },
        [&] {
            ++soundCalls;
            inFolderWhileChecking = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        });
    qputenv("TMPDIR", tmpBefore);
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(f.has_value());
    QCOMPARE(f->notRun, QString());
    QVERIFY(soundCalls <= 1);
    if (lookupsSound >= 0)
        QCOMPARE(soundCalls, lookupsSound);
    QCOMPARE(figures.lookupsSound, soundCalls == 1);
    if (soundCalls)
        QCOMPARE(inFolderWhileChecking, QStringList());
    if (found.isEmpty())
        QCOMPARE(f->found, QString());
    else
        QVERIFY2(f->found.contains(found), qPrintable(f->found));
    QCOMPARE(f->indexesOnly, indexesOnly);
    if (indexesOnly) {
        QCOMPARE(int(told.size()), 1);
        QVERIFY2(told.front().found.contains(found), qPrintable(told.front().found));
        QVERIFY(told.front().indexesOnly);
    } else if (!damage.startsWith(QLatin1String("index "))) {
        QCOMPARE(int(told.size()), 0);
    }
    QVERIFY2(figures.steps > 10, qPrintable(QString::number(figures.steps)));
    // The same verdict as the thorough check of the file itself (which lists every finding; the check beside
    // the work stops at its verdict, so it may list fewer).
    const DatabaseCheck::Finding direct = DatabaseCheck::fileFinding(file);
    QCOMPARE(direct.found.isEmpty(), f->found.isEmpty());
    QVERIFY2(direct.found.contains(found), qPrintable(direct.found));
    QCOMPARE(direct.indexesOnly, f->indexesOnly);
}

void tst_companies::check_besideWorkWhileSaving()
{
    // Saves committed between the steps of the copy: each is taken at once, the copy begins anew and
    // still ends, and what it checks is a whole database (no damage is found in a copy made of pages
    // from before and after a save). Asked to stop, it stops without a verdict.
    TestSupport::ProgramFolder pf;
    const QString file = DemoSchool::make(QDir(pf.path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    std::atomic<bool> stop{false};
    DatabaseCheck::BesideFigures figures;
    std::optional<DatabaseCheck::Finding> f;
    std::atomic<bool> done{false};
    std::thread check([&] {
        f = DatabaseCheck::besideWork(file, stop, &figures, 1);
        done.store(true);
    });
    Database db(QStringLiteral("saving"));
    db.open(file);
    // Saves that do not wait for the disk follow one another closely, between the steps of the copy.
    db.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    int saves = 0;
    while (!done.load()) {
        Transaction t(db);
        const qint64 id = db.nextKey(QStringLiteral("Class"), QStringLiteral("ClassID"));
        db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {id, QString(300, QLatin1Char('x'))});
        db.exec(QStringLiteral("UPDATE Student SET Remarks1 = ? WHERE StudentID = ?"), {QString::number(id), id % 300 + 1});
        t.commit();
        ++saves;
    }
    check.join();
    QVERIFY(f.has_value());
    QCOMPARE(f->found, QString());
    QVERIFY2(saves > 0 && figures.restarts > 0, qPrintable(QStringLiteral("%1 saves, %2 restarts").arg(saves).arg(figures.restarts)));
    QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Thorough), QString());

    stop.store(true);
    QVERIFY(!DatabaseCheck::besideWork(file, stop).has_value());
}

namespace {
// The files and folders in `folder`.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

void tst_companies::check_copyOutlivesNoKill()
{
    // A program killed at any moment of the check leaves nothing of the school in the temporary folder: its
    // copy never has a name there. What an earlier version left there (a named copy, not written for an hour)
    // goes with the first check made in that folder. The program is this test started again ("--check").
    TestSupport::ProgramFolder pf;
    const QString file = DemoSchool::make(QDir(pf.path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    QTemporaryDir temp;
    {
        QFile left(QDir(temp.path()).filePath(QStringLiteral("orchardine-check-Ab12Cd")));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.write(QByteArray(8192, 'p'));
        QVERIFY(left.flush());
        QVERIFY(left.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    {
        ChildCopy once(temp.path(), QStringLiteral("--check"), {file});
        QCOMPARE(once.ended(), 0);
        QCOMPARE(entriesOf(temp.path()), QStringList());
    }
    QRandomGenerator rng(56);
    for (int round = 0; round < 12; ++round) {
        ChildCopy checking(temp.path(), QStringLiteral("--check-forever"), {file});
        QCOMPARE(checking.nextFile(), QStringLiteral("checking"));
        // Somewhere in the copy, the comparison of the indexes or the check.
        QThread::usleep(rng.bounded(400000));
        checking.kill();
        QVERIFY(checking.killedBySignal());
        QCOMPARE(entriesOf(temp.path()), QStringList());
    }
}

void tst_companies::check_withoutRoomIsTold()
{
    // The program's start takes a limit on the size of its files as a full disk: the check's copy of the
    // school does not fit, and the check says that it could not be made and why, naming the temporary
    // folder, instead of the program being ended by the system's signal. Nothing is left there. The program
    // is this test started again ("--check-without-room").
    TestSupport::ProgramFolder pf;
    const QString file = DemoSchool::make(QDir(pf.path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    QTemporaryDir temp;
    ChildCopy child(temp.path(), QStringLiteral("--check-without-room"), {file});
    const int code = child.ended();
    const QByteArray text = child.rest();
    QVERIFY2(code >= 0, "ended by a signal");
    QCOMPARE(code, 1);
    QVERIFY2(text.contains("there is no room for its copy of the school"), text.constData());
    QVERIFY2(text.contains(QFile::encodeName(QDir::toNativeSeparators(temp.path()))), text.constData());
    QCOMPARE(entriesOf(temp.path()), QStringList());
}

void tst_companies::backup_unwritableTarget()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString folder = schoolWithStudents();
    QTemporaryDir backups;
    // A "folder" that is a file, and a folder that does not exist: neither can take a backup.
    const QString notAFolder = QDir(backups.path()).filePath(QStringLiteral("plain-file"));
    QFile f(notAFolder);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QByteArray live = hashOf(App::companyDatabaseFile(folder));
    const QStringList before = listing(backups.path());
    clsHuffman h;
    for (const QString &target : {QDir(notAFolder).filePath(QStringLiteral("x_Backup.bk")),
                                  QDir(backups.path()).filePath(QStringLiteral("missing/x_Backup.bk"))})
        QVERIFY_THROWS_EXCEPTION(DbError, backupCompany(folder, target, h));
    QCOMPARE(listing(backups.path()), before);
    QCOMPARE(hashOf(App::companyDatabaseFile(folder)), live);
    // A folder the user may not write into (meaningful only when the test does not run as root).
    if (::geteuid() != 0) {
        const QString ro = QDir(backups.path()).filePath(QStringLiteral("readonly"));
        QDir().mkdir(ro);
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(DbError, backupCompany(folder, QDir(ro).filePath(QStringLiteral("x_Backup.bk")), h));
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(listing(ro).isEmpty());
    }
}

void tst_companies::backup_diskFills()
{
    // A disk that fills during the backup: the backup runs in a child process whose file size
    // limit stops the backup file half-way, or just short of its end. The program's start takes the limit
    // as a full disk, and the backup says so as it says a full disk.
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString folder = schoolWithStudents();
    {
        // Enough rows that the database is several pages long.
        Open o(folder, QStringLiteral("test-grow"));
        Transaction t(o.db);
        for (int i = 0; i < 3000; ++i)
            o.db.exec(QStringLiteral("INSERT INTO Student (StudentID, FirstName, LastName, Address1) VALUES (?, ?, ?, ?)"),
                      {1000 + i, QStringLiteral("Name %1").arg(i), QStringLiteral("Family %1").arg(i * 7919 % 1000),
                       QStringLiteral("House %1, Lane %2").arg(i).arg(i % 37)});
        t.commit();
    }
    const QByteArray live = hashOf(App::companyDatabaseFile(folder));
    QTemporaryDir backups;
    const QString target = QDir(backups.path()).filePath(QStringLiteral("1_Green Valley_Backup.bk"));
    // The size of the file a backup writes.
    qint64 packedSize = 0;
    {
        QTemporaryDir probe;
        clsHuffman h;
        backupCompany(folder, QDir(probe.path()).filePath(QStringLiteral("p.bk")), h);
        packedSize = QFileInfo(QDir(probe.path()).filePath(QStringLiteral("p.bk"))).size();
    }
    QVERIFY(packedSize > 16384);
    const QList<qint64> limits{packedSize / 2, packedSize - 1};
    App::CompanyDatabase().close();
    App::CompaniesDatabase().close();

    for (const qint64 limit : limits) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            App::takeFileSizeLimitAsFullDisk();
            rlimit rl{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            int code = 0;
            try {
                clsHuffman h;
                backupCompany(folder, target, h);
                code = 2;   // the backup claimed success
            } catch (const DbError &e) {
                // Said as a full disk is: in plain words naming the folder and what to do, no error of the program.
                code = e.isToldWhole() && e.text().contains(QStringLiteral("no room left"))
                               && e.text().contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(backups.path())))
                               && e.text().contains(QStringLiteral("Make room on the disk"))
                           ? 1
                           : 4;
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1);
        QVERIFY2(listing(backups.path()).isEmpty(), qPrintable(listing(backups.path()).join(", ")));
        QCOMPARE(hashOf(App::companyDatabaseFile(folder)), live);
    }
}

void tst_companies::inUse_backupRestoreDeleteRefused()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const QString folder = schoolWithStudents();
    QTemporaryDir backups;
    const QString file = QDir(backups.path()).filePath(QStringLiteral("b.bk"));
    clsHuffman h;
    backupCompany(folder, file, h);
    const QByteArray live = hashOf(App::companyDatabaseFile(folder));
    const QStringList before = listing(folder);
    {
        // Another program is in the middle of writing the company's database.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-program"));
        other.setDatabaseName(App::companyDatabaseFile(folder));
        QVERIFY(other.open());
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("UPDATE Company SET City = 'Busy'")));

        for (int step = 0; step < 3; ++step) {
            try {
                if (step == 0)
                    restoreCompany(file, folder, h);
                if (step == 1)
                    deleteCompany(folder);
                if (step == 2)
                    backupCompany(folder, QDir(backups.path()).filePath(QStringLiteral("c.bk")), h);
                QFAIL("the file in use was not noticed");
            } catch (const DbError &e) {
                QCOMPARE(e.number(), qint64(ErrFileInUse));
                QVERIFY(e.text().contains(QStringLiteral("in use")));
            }
        }
        QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-program"));
    QCOMPARE(hashOf(App::companyDatabaseFile(folder)), live);
    QCOMPARE(listing(folder), before);
    QCOMPARE(listing(backups.path()), QStringList{"b.bk"});
    QCOMPARE(count(registerDb(), "SELECT COUNT(*) FROM Company"), 1);
}

// --- deleting ---------------------------------------------------------------------------------------

void tst_companies::delete_company_data()
{
    QTest::addColumn<QString>("extra");        // what else lies in the company folder
    QTest::addColumn<bool>("folderGoes");
    QTest::newRow("only the database") << "" << true;
    QTest::newRow("left-over work file") << "Corebook12_bk.mdb" << true;
    QTest::newRow("a file of the user") << "photo.jpg" << false;
    QTest::newRow("a sub-folder") << "Data 9/" << false;
}

void tst_companies::delete_company()
{
    QFETCH(QString, extra);
    QFETCH(bool, folderGoes);
    TestSupport::ProgramFolder pf;
    makeTemplate();
    const MadeCompany keep = createCompany(sampleCompany(QStringLiteral("Keep")));
    const MadeCompany m = createCompany(sampleCompany(QStringLiteral("Gone")));
    if (extra.endsWith('/'))
        QDir(m.folder).mkdir(extra.chopped(1));
    else if (!extra.isEmpty()) {
        QFile f(QDir(m.folder).filePath(extra));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The program itself holds the database open: it lets go of it for the deletion.
    App::CurrentCompanyFolder = m.folder;
    App::CompanyDatabase().open(App::companyDatabaseFile(m.folder));
    // The folder is handed over as the picker writes it (native separators, a trailing one).
    const DeleteResult r = deleteCompany(QDir::toNativeSeparators(m.folder) + QLatin1Char('/'));
    QCOMPARE(r.registerRows, 1);
    QCOMPARE(r.folderRemoved, folderGoes);
    QVERIFY(!QFileInfo::exists(App::companyDatabaseFile(m.folder)));
    QCOMPARE(QFileInfo::exists(m.folder), !folderGoes);
    if (!folderGoes)
        QVERIFY(QFileInfo::exists(QDir(m.folder).filePath(extra)));
    QCOMPARE(count(registerDb(), "SELECT COUNT(*) FROM Company"), 1);
    QCOMPARE(count(registerDb(), "SELECT CompanyID FROM Company"), keep.number);
    QVERIFY(QFileInfo(App::companyDatabaseFile(keep.folder)).isFile());
}

void tst_companies::delete_neverTheDataFolder()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    // A company whose database lies directly in the program folder, and one directly in the data folder.
    for (const QString &folder : {pf.path(), companiesParentFolder(QStringLiteral("Data"))}) {
        QDir().mkpath(folder);
        TestSupport::createCompanyFile(App::companyDatabaseFile(folder));
        const DeleteResult r = deleteCompany(folder);
        QVERIFY(!r.folderRemoved);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFileInfo::exists(App::companyDatabaseFile(folder)));
    }
    QVERIFY(QFileInfo(App::companiesDatabaseFile()).isFile());
    QVERIFY(QFileInfo(App::templateFile()).isFile());
    QVERIFY(isProtectedFolder(QFileInfo(pf.path()).absolutePath()));
    QVERIFY(isProtectedFolder(QStringLiteral("/")));
    // A folder that holds no company is refused outright.
    QTemporaryDir empty;
    QVERIFY_THROWS_EXCEPTION(DbError, deleteCompany(empty.path()));
    QVERIFY(QFileInfo(empty.path()).isDir());
}

// --- paths --------------------------------------------------------------------------------------------

void tst_companies::paths_dataFolderAndMapping()
{
    TestSupport::ProgramFolder pf;
    makeTemplate();
    // Without a Path row, saving makes it.
    registerDb().exec(QStringLiteral("DELETE FROM Path"));
    QCOMPARE(readDataFolder(registerDb()), QString());
    const QString longPath = QStringLiteral("/srv/school-office/orchardine/companies-of-every-session/archive-2025");
    QVERIFY(longPath.size() > 50);
    saveDataFolder(registerDb(), longPath);
    QCOMPARE(readDataFolder(registerDb()), longPath);
    saveDataFolder(registerDb(), QStringLiteral("Data"));
    QCOMPARE(count(registerDb(), "SELECT COUNT(*) FROM Path"), 1);
    QCOMPARE(companiesParentFolder(QStringLiteral("Data")), QDir(pf.path()).filePath(QStringLiteral("Data")));

    const MadeCompany a = createCompany(sampleCompany(QStringLiteral("A")));
    const MadeCompany b = createCompany(sampleCompany(QStringLiteral("B")));
    // Found by its folder, whatever spelling the folder is handed over in.
    const QString spelled = QDir::toNativeSeparators(b.folder) + QLatin1Char('/');
    QCOMPARE(registerRowsOf(registerDb(), spelled), QVector<qint64>{b.number});
    QCOMPARE(mapCompanyPath(registerDb(), spelled, QStringLiteral("D:\\Moved 'B'")), 1);
    QCOMPARE(registerDb().first(QStringLiteral("SELECT Path FROM Company WHERE CompanyID = ?"), {b.number})->text("Path"),
             QStringLiteral("D:\\Moved 'B'"));
    QCOMPARE(QDir::cleanPath(QDir::fromNativeSeparators(
                 registerDb().first(QStringLiteral("SELECT Path FROM Company WHERE CompanyID = ?"), {a.number})->text("Path"))),
             a.folder);
    // A company that is not in the register: nothing changes, and the caller is told so.
    QTemporaryDir stray;
    QCOMPARE(mapCompanyPath(registerDb(), stray.path(), QStringLiteral("/x")), 0);
}

// --- maintenance ----------------------------------------------------------------------------------------

void tst_companies::financialYear_reset()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    Database &db = App::CompanyDatabase();
    resetFinancialYear(db, QDate(2025, 4, 1), QDate(2025, 3, 1));   // an end before the start is stored as picked
    FinancialYearDates d = readFinancialYear(db);
    QCOMPARE(d.start, QDate(2025, 4, 1));
    QCOMPARE(d.end, QDate(2025, 3, 1));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM FinancialYear"), 1);
    db.exec(QStringLiteral("DELETE FROM FinancialYear"));
    try {
        resetFinancialYear(db, QDate(2025, 4, 1), QDate(2026, 3, 31));
        QFAIL("no row, yet no error");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(ErrNoCurrentRecord));
    }
    QCOMPARE(count(db, "SELECT COUNT(*) FROM FinancialYear"), 0);
    Q_UNUSED(folder);
}

void tst_companies::transfer_copiesStudents()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    fillSchool(folder);
    Database &db = App::CompanyDatabase();
    const QVector<ListedStudent> listed = listStudents(db, 1, 1, 1);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0].text, QStringLiteral("Asha K"));
    QCOMPARE(listed[0].regnNo, QStringLiteral("R10"));

    TransferTarget t{2, QStringLiteral("2025-26"), 2, QStringLiteral("II"), 2, QStringLiteral("B")};
    const QVector<qint64> made = transferStudents(db, {10, 11}, t);
    QCOMPARE(made, (QVector<qint64>{16, 17}));
    const Row copy = *db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = 17"));
    QCOMPARE(copy.text("FirstName"), QStringLiteral("Bela"));
    QCOMPARE(copy.text("RegnNo"), QStringLiteral("R11"));
    QCOMPARE(copy.amount("ON1"), 150.75);
    QCOMPARE(copy.id("SessionID"), 2);
    QCOMPARE(copy.text("SessionName"), QStringLiteral("2025-26"));
    QCOMPARE(copy.id("ClassID"), 2);
    QCOMPARE(copy.text("SectionName"), QStringLiteral("B"));
    const Row old = *db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = 11"));
    QCOMPARE(old.id("SessionID"), 1);
    QCOMPARE(old.text("ClassName"), QStringLiteral("II"));
    QCOMPARE(listStudents(db, 2, 2, 2).size(), 2);
}

// A column whose name holds a quote (added to the file by hand, say) is copied like any other.
void tst_companies::transfer_oddColumnName()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    fillSchool(folder);
    Database &db = App::CompanyDatabase();
    db.exec(QStringLiteral("ALTER TABLE Student ADD COLUMN \"Note\"\"s\" TEXT"));
    db.exec(QStringLiteral("UPDATE Student SET \"Note\"\"s\" = 'kept' WHERE StudentID = 10"));
    TransferTarget t{2, QStringLiteral("2025-26"), 2, QStringLiteral("II"), 2, QStringLiteral("B")};
    const QVector<qint64> made = transferStudents(db, {10}, t);
    QCOMPARE(made.size(), 1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT \"Note\"\"s\" FROM Student WHERE StudentID = ?"), {made[0]}).toString(), QStringLiteral("kept"));
}

void tst_companies::transfer_allOrNothing()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    fillSchool(folder);
    Database &db = App::CompanyDatabase();
    const qint64 before = count(db, "SELECT COUNT(*) FROM Student");
    TransferTarget t{2, QStringLiteral("2025-26"), 2, QStringLiteral("II"), 1, QStringLiteral("A")};
    QVERIFY_THROWS_EXCEPTION(DbError, transferStudents(db, {10, 999, 11}, t));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Student"), before);
    QVERIFY(transferStudents(db, {}, t).isEmpty());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Student"), before);
}

void tst_companies::lookup_wildcards()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.openCompany();
    fillSchool(folder);
    Database &db = App::CompanyDatabase();
    auto names = [&](LookupKind k, const QString &typed) {
        QStringList out;
        for (const LookupEntry &e : lookup(db, k, typed))
            out << e.name;
        return out;
    };
    QCOMPARE(names(LookupKind::Class, ""), (QStringList{"I", "II", "III", "IV", "Nursery", "Old"}));
    QCOMPARE(names(LookupKind::Class, "i"), (QStringList{"I", "II", "III", "IV"}));
    QCOMPARE(names(LookupKind::Class, "*r"), (QStringList{"Nursery"}));
    QCOMPARE(names(LookupKind::Class, "I?I"), (QStringList{"III"}));
    QCOMPARE(names(LookupKind::Class, "O'l"), QStringList());   // a quote is just a character
    QCOMPARE(names(LookupKind::Section, "%"), QStringList());
    QCOMPARE(lookup(db, LookupKind::Session, "2025").value(0).id, 2);
}

void tst_companies::repair_fillsNulls()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    db.exec(QStringLiteral("INSERT INTO Voucher (VoucherID, PurchaseBillNo, PurchaseBillDate, CashDetails1, CashDetails2, "
                           "CashDetails3, LongNarration) VALUES (1, 'P1', '', 'c1', 'c2', 'c3', NULL)"));
    db.exec(QStringLiteral("INSERT INTO Voucher (VoucherID) VALUES (2)"));
    db.exec(QStringLiteral("INSERT INTO Account (AccountID, Address, City, Phone, ITPAN, TDSCategoryID, TDSCategoryName, PayeeName, "
                           "AnnualDR) VALUES (1, '1', ' 1', '01', '1 ', NULL, '1', '1', 5)"));
    db.exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice, OT1) VALUES (1, NULL, NULL, NULL), (2, 'Tie', 40, 'x')"));

    const RepairResult r = removeNulls(db);
    QVERIFY(r.missingTables.isEmpty());
    const Row v1 = *db.first(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = 1"));
    QCOMPARE(v1.text("PurchaseBillNo"), QStringLiteral("P1"));
    QVERIFY(!v1.isNull("LongNarration"));
    QCOMPARE(v1.text("LongNarration"), QString());
    const Row v2 = *db.first(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = 2"));
    for (const char *c : {"PurchaseBillNo", "PurchaseBillDate", "CashDetails1", "CashDetails2", "CashDetails3", "LongNarration"})
        QVERIFY2(!v2.isNull(c) && v2.text(c).isEmpty(), c);
    QVERIFY(v2.isNull("Date"));   // a column outside the list stays Null
    const Row a = *db.first(QStringLiteral("SELECT * FROM Account"));
    QCOMPARE(a.text("Address"), QString());          // exactly "1"
    QCOMPARE(a.text("City"), QStringLiteral(" 1"));
    QCOMPARE(a.text("Phone"), QStringLiteral("01"));
    QCOMPARE(a.text("ITPAN"), QStringLiteral("1 "));
    QCOMPARE(a.text("State"), QString());
    QVERIFY(!a.isNull("State"));
    QCOMPARE(a.value("TDSCategoryID").toInt(), 0);
    QVERIFY(!a.isNull("TDSCategoryID"));
    QCOMPARE(a.text("TDSCategoryName"), QStringLiteral("1"));   // only Null counts there
    QCOMPARE(a.text("PayeeName"), QStringLiteral("1"));
    QCOMPARE(a.value("AnnualDR").toInt(), 5);
    QCOMPARE(a.value("PayeeID").toInt(), 0);
    const Row i1 = *db.first(QStringLiteral("SELECT * FROM Items WHERE ItemId = 1"));
    QVERIFY(!i1.isNull("OT1"));
    QVERIFY(i1.isNull("ItemName"));
    QVERIFY(i1.isNull("SalePrice"));
    QCOMPARE(db.first(QStringLiteral("SELECT OT1 FROM Items WHERE ItemId = 2"))->text("OT1"), QStringLiteral("x"));
    // A second run finds nothing to do.
    QCOMPARE(removeNulls(db).valuesFilled, 0);
    // Empty tables: nothing to do either.
    db.exec(QStringLiteral("DELETE FROM Voucher"));
    db.exec(QStringLiteral("DELETE FROM Account"));
    db.exec(QStringLiteral("DELETE FROM Items"));
    QCOMPARE(removeNulls(db).valuesFilled, 0);
}

void tst_companies::repair_missingTable()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    db.exec(QStringLiteral("DROP TABLE Account"));
    db.exec(QStringLiteral("INSERT INTO Items (ItemId) VALUES (1)"));
    const RepairResult r = removeNulls(db);
    QCOMPARE(r.missingTables, QStringList{"Account"});
    QCOMPARE(r.valuesFilled, 1);
}

namespace {
// The checks of another copy of the program (this test started again) for the tests above: a whole check of
// `file`; checks of it without end, once it has said "checking"; a check under a file-size limit of half the
// school, saying why it could not run.
int checkAsAnotherCopy(const char *how, const QString &file)
{
    const std::atomic<bool> stop{false};
    if (qstrcmp(how, "--check") == 0)
        return DatabaseCheck::besideWork(file, stop) ? 0 : 1;
    if (qstrcmp(how, "--check-forever") == 0) {
        std::printf("checking\n");
        std::fflush(stdout);
        for (;;)
            DatabaseCheck::besideWork(file, stop, nullptr, 4);
    }
    App::takeFileSizeLimitAsFullDisk();
    const rlimit limit{rlim_t(QFileInfo(file).size() / 2), rlim_t(QFileInfo(file).size() / 2)};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::optional<DatabaseCheck::Finding> f = DatabaseCheck::besideWork(file, stop);
    std::printf("%s\n", f ? qPrintable(f->notRun) : "(no verdict)");
    std::fflush(stdout);
    return f && !f->notRun.isEmpty() && f->found.isEmpty() ? 1 : 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrncmp(argv[1], "--check", 7) == 0)
        return checkAsAnotherCopy(argv[1], QString::fromLocal8Bit(argv[2]));
    tst_companies t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "tst_companies.moc"
