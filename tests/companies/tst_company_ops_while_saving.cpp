// Deleting a company, holding its file to put another in its place, opening a new session from it and
// transferring students in it while another copy of the program saves receipts into the same company
// file at full speed (the receipt-saving child program). Each operation waits for a gap between the
// other copy's saves, as a save waits, and none is refused; nothing that copy reported saved is lost:
// it stays in the file the operation reads. A deleted company takes no more saves at all. Only another
// program holding the file for longer than a save waits makes an operation refuse, saying so.
#include "AppState.h"
#include "CompanyFiles.h"
#include "CompanyFixture.h"
#include "Database.h"
#include "DemoSchool.h"
#include "Maintenance.h"
#include "Messages.h"
#include "CrashHarness.h"
#include "TestSupport.h"
#include "frmCompanyMaster.h"
#include "frmSelectCompany.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>
#include <atomic>
#include <functional>
#include <thread>
#include <sqlite3.h>

using namespace Companies;
using TestSupport::missingFrom;
using TestSupport::reported;

namespace {

// The other copy of the program: the child saving receipts into `file`, and what it said so far.
class OtherCopy {
public:
    explicit OtherCopy(const QString &file)
    {
        m_p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/orchardine-receipt-crash-child")),
                  {file, QStringLiteral("7")});
    }
    ~OtherCopy()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    bool started() { return m_p.waitForStarted(); }
    // Reads what the child says until `enough` holds, for at most about 60 s.
    bool readUntil(const std::function<bool()> &enough)
    {
        for (int i = 0; i < 200; ++i) {
            readAll();
            if (enough())
                return true;
            if (m_p.state() != QProcess::Running)
                return false;
            m_p.waitForReadyRead(300);
        }
        return false;
    }
    void readAll()
    {
        out += m_p.readAllStandardOutput();
        err += m_p.readAllStandardError();
    }
    QList<qint64> saved() const { return reported(out); }
    // The saves refused because the file is no longer the company's.
    int refusedAsGone() const { return int(err.count("deleted or replaced")); }
    QByteArray out, err;

private:
    QProcess m_p;
};

// Runs `operation`; a refusal is noted in `refused` rather than thrown.
template <typename F>
void noting(QStringList &refused, F operation)
{
    try {
        operation();
    } catch (const DbError &e) {
        refused << e.text();
    }
}

} // namespace

class TestCompanyOpsWhileSaving : public QObject {
    Q_OBJECT
private slots:
    void deletedCompanyTakesNoMoreSaves();
    void holdsWaitForTheOtherCopysSaves();
    void deletionWaitsAsASaveWaits_data();
    void deletionWaitsAsASaveWaits();
    void nothingSavedIsLost_data();
    void nothingSavedIsLost();
    void listsNeverDropTheSchool();
};

void TestCompanyOpsWhileSaving::deletedCompanyTakesNoMoreSaves()
{
    // Several schools, each deleted while another copy saves into it at full speed.
    constexpr int kDeletions = 5;
    TestSupport::ProgramFolder pf;
    const QString spare = QDir(pf.path()).filePath(QStringLiteral("spare.mdb"));
    {
        const QString first = QDir(pf.path()).filePath(QStringLiteral("Data/Data 0"));
        DemoSchool::make(first, 300, 3);
        QVERIFY(QFile::copy(App::companyDatabaseFile(first), spare));
    }
    QStringList refused;
    for (int i = 0; i < kDeletions; ++i) {
        const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data %1").arg(i));
        const QString live = App::companyDatabaseFile(folder);
        if (!QFileInfo::exists(live)) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(QFile::copy(spare, live));
        }

        OtherCopy other(live);
        QVERIFY(other.started());
        QVERIFY2(other.readUntil([&] { return other.saved().size() >= 5; }), other.err.constData());

        noting(refused, [&] { deleteCompany(folder); });
        if (!refused.isEmpty())
            break;
        QVERIFY(!QFileInfo::exists(live));

        // The other copy's next saves are refused plainly, and none is reported saved from then on.
        const qsizetype beforeDelete = other.saved().size();
        QVERIFY2(other.readUntil([&] { return other.refusedAsGone() >= 3; }),
                 qPrintable(QStringLiteral("the other copy went on saving into the deleted file: %1 receipts reported saved after "
                                           "the deletion")
                                .arg(other.saved().size() - beforeDelete)));
        other.readAll();
        const qsizetype atRefusal = other.saved().size();
        const int refusals = other.refusedAsGone();
        QVERIFY(other.readUntil([&] { return other.refusedAsGone() >= refusals + 5; }));
        QCOMPARE(other.saved().size(), atRefusal);
        QVERIFY(!QFileInfo::exists(live));
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
}

void TestCompanyOpsWhileSaving::holdsWaitForTheOtherCopysSaves()
{
    // The exclusive hold a deletion and a restore that renames its file into place take: twenty in a row
    // beside the other copy saving at full speed, each held as long as a rename takes, the other copy
    // saving a few receipts between two of them.
    constexpr int kHolds = 20;
    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    const QString live = App::companyDatabaseFile(folder);

    OtherCopy other(live);
    QVERIFY(other.started());
    QVERIFY2(other.readUntil([&] { return other.saved().size() >= 5; }), other.err.constData());
    QStringList refused;
    for (int i = 0; i < kHolds; ++i) {
        int othersBegin = SQLITE_OK;
        noting(refused, [&] {
            ExclusiveHold hold(live);
            // Held: no other program is in the middle of a save, and none can begin one.
            sqlite3 *peek = nullptr;
            sqlite3_open_v2(QFile::encodeName(live).constData(), &peek, SQLITE_OPEN_READWRITE, nullptr);
            othersBegin = sqlite3_exec(peek, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_close_v2(peek);
        });
        QVERIFY2(!refused.isEmpty() || othersBegin == SQLITE_BUSY, qPrintable(QString::number(othersBegin)));
        const qsizetype soFar = other.saved().size();
        QVERIFY2(other.readUntil([&] { return other.saved().size() >= soFar + 3; }), "the other copy stopped saving");
    }
    qInfo("%d holds taken, %d refused, while the other copy saved %d receipts", kHolds - int(refused.size()), int(refused.size()),
          int(other.saved().size()));
    QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
    other.readAll();
    const QList<qint64> all = other.saved();
    const QList<qint64> missing = missingFrom(live, all);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 receipts lost").arg(missing.size()).arg(all.size())));
}

void TestCompanyOpsWhileSaving::deletionWaitsAsASaveWaits_data()
{
    QTest::addColumn<int>("heldMs");   // how long the other program holds the school once the deletion began; 0: until it ends
    QTest::newRow("a long save of a second: waited for, then deleted") << 1000;
    QTest::newRow("held past the wait of a save: refused, saying so") << 0;
}

void TestCompanyOpsWhileSaving::deletionWaitsAsASaveWaits()
{
    // Another program in the middle of a save (its write lock taken) while the school is deleted: the deletion
    // waits as long as a save of the program would, and goes ahead once the other save ends; held longer, it is
    // refused, saying so, the school and its folder left as they were.
    QFETCH(int, heldMs);
    TestSupport::ProgramFolder pf;
    const QString folder = pf.makeCompany(QStringLiteral("Data/Data 1"));
    const QString live = App::companyDatabaseFile(folder);
    const QByteArray before = TestSupport::fileBytes(live);

    std::atomic<bool> tried{false}, holding{false}, deleting{false}, ended{false};
    std::thread other([&] {
        sqlite3 *db = nullptr;
        sqlite3_open_v2(QFile::encodeName(live).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        holding = sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE Company SET CompanyName = CompanyName", nullptr, nullptr, nullptr) == SQLITE_OK;
        tried = true;
        while (!deleting && holding)
            std::this_thread::yield();
        QElapsedTimer held;
        held.start();
        while (!ended && (heldMs == 0 || held.elapsed() < heldMs))
            std::this_thread::yield();
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
    });
    while (!tried)
        std::this_thread::yield();
    QElapsedTimer waited;
    waited.start();
    deleting = true;
    QString refusal;
    try {
        deleteCompany(folder);
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(ErrFileInUse));
        refusal = e.text();
    }
    const qint64 ms = waited.elapsed();
    ended = true;
    other.join();
    QVERIFY(holding);
    if (heldMs > 0) {
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY2(ms >= heldMs - 50, qPrintable(QString::number(ms)));
        QVERIFY(!QFileInfo::exists(live));
        return;
    }
    QVERIFY2(refusal.contains(QLatin1String("busy for more than five seconds")), qPrintable(refusal));
    QVERIFY2(ms >= 4500, qPrintable(QString::number(ms)));
    QVERIFY(TestSupport::fileBytes(live) == before);
    QVERIFY(QFileInfo(folder).isDir());
}

void TestCompanyOpsWhileSaving::nothingSavedIsLost_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("new session") << "new session";
    QTest::newRow("student transfer") << "student transfer";
}

void TestCompanyOpsWhileSaving::nothingSavedIsLost()
{
    QFETCH(QString, operation);
    TestSupport::ProgramFolder pf;
    CompanyFixture::makeTemplate();
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    const QString live = App::companyDatabaseFile(folder);

    // The two lowest classes and the students of the first.
    QVector<ClassPair> pairs;
    QVector<qint64> pupils;
    {
        CompanyFixture::Open o(folder);
        const Rows classes = o.db.query(QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassID LIMIT 2"));
        QCOMPARE(classes.size(), 2);
        pairs.push_back({classes[0].id(QStringLiteral("ClassID")), classes[0].text(QStringLiteral("ClassName")),
                         classes[1].id(QStringLiteral("ClassID")), classes[1].text(QStringLiteral("ClassName"))});
        for (const Row &r : o.db.query(QStringLiteral("SELECT StudentID FROM Student WHERE ClassID = ? ORDER BY StudentID"),
                                       {pairs[0].fromId}))
            pupils << r.id(QStringLiteral("StudentID"));
        QVERIFY(!pupils.isEmpty());
    }

    OtherCopy other(live);
    QVERIFY(other.started());
    QVERIFY2(other.readUntil([&] { return other.saved().size() >= 5; }), other.err.constData());

    if (operation == QLatin1String("new session")) {
        NewSession s;
        s.sourceFolder = folder;
        s.sessionName = QStringLiteral("2025-2026");
        s.startDate = QDate(2025, 4, 1);
        s.endDate = QDate(2026, 3, 31);
        s.pairs = pairs;
        MadeCompany made;
        made = createNewSession(s);
        // Every student of the first class moved into the second, in a sound database.
        CompanyFixture::Open next(made.folder, QStringLiteral("next-session"));
        QCOMPARE(TestSupport::integrityCheck(next.db), QStringLiteral("ok"));
        QCOMPARE(CompanyFixture::count(next.db, QStringLiteral("SELECT COUNT(*) FROM Student WHERE ClassID = ?"), {pairs[0].toId}),
                 qint64(pupils.size()));
        QCOMPARE(CompanyFixture::count(next.db, QStringLiteral("SELECT COUNT(*) FROM Student")), qint64(pupils.size()));
    } else {
        Database &db = App::CompanyDatabase();
        App::CurrentCompanyFolder = folder;
        db.open(live);
        TransferTarget t;
        t.sessionId = 2;
        t.sessionName = QStringLiteral("2025-2026");
        t.classId = pairs[0].toId;
        t.className = pairs[0].toName;
        t.sectionId = 1;
        t.sectionName = QStringLiteral("A");
        QVector<qint64> made;
        made = transferStudents(db, pupils, t);
        QCOMPARE(made.size(), pupils.size());
        for (qint64 id : made)
            QCOMPARE(CompanyFixture::count(db, QStringLiteral("SELECT COUNT(*) FROM Student WHERE StudentID = ? AND SessionID = 2 "
                                                              "AND ClassID = ?"),
                                           {id, t.classId}),
                     qint64(1));
        db.close();
    }

    // The other copy goes on saving into the company's file, and nothing it reported saved is lost.
    const qsizetype soFar = other.saved().size();
    QVERIFY2(other.readUntil([&] { return other.saved().size() >= soFar + 10; }), other.err.constData());
    other.readAll();
    const QList<qint64> all = other.saved();
    const QList<qint64> missing = missingFrom(live, all);
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 of %2 receipts lost").arg(missing.size()).arg(all.size())));
}

void TestCompanyOpsWhileSaving::listsNeverDropTheSchool()
{
    // The company list and the company picker opened again and again while the other copy saves receipts at full
    // speed: the school is waited for as a save waits and listed by its name every time, beside the other school.
    constexpr int kOpenings = 10;
    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    App::CompanyDatabase().close();
    pf.makeCompany(QStringLiteral("Data/Data 2"), QStringLiteral("Bravo"));
    App::CompanyDatabase().close();
    {
        Database db(QStringLiteral("t-path"));
        db.open(App::companiesDatabaseFile());
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = 'Data'"));
    }
    OtherCopy other(App::companyDatabaseFile(folder));
    QVERIFY(other.started());
    QVERIFY2(other.readUntil([&] { return other.saved().size() >= 5; }), other.err.constData());

    const auto listed = [](QWidget *window) {
        QStringList out;
        const QTreeWidget *lv1 = window->findChild<QTreeWidget *>(QStringLiteral("lv1"));
        for (int i = 0; lv1 && i < lv1->topLevelItemCount(); ++i)
            out << lv1->topLevelItem(i)->text(0);
        return out;
    };
    const QStringList expected{DemoSchool::schoolName(), QStringLiteral("Bravo")};
    Msg::ScriptGuard boxes;
    for (int i = 0; i < kOpenings; ++i) {
        const qsizetype soFar = other.saved().size();
        if (i % 2 == 0) {
            frmSelectCompany picker;
            picker.load();
            QCOMPARE(listed(&picker), expected);
        } else {
            frmCompanyMaster list;
            list.load();
            QCOMPARE(listed(&list), expected);
        }
        QVERIFY(boxes.shown().isEmpty());
        // The other copy saved on meanwhile.
        QVERIFY2(other.readUntil([&] { return other.saved().size() >= soFar + 2; }), other.err.constData());
    }
}

QTEST_MAIN(TestCompanyOpsWhileSaving)
#include "tst_company_ops_while_saving.moc"
