// Compacting a company database in place: checked and rewritten inside one transaction; on failure
// the database is untouched and no temporary file is left.
#include "AppState.h"
#include "Compaction.h"
#include "TaskControl.h"
#include "DatabaseCheck.h"
#include "DemoSchool.h"
#include "EntryHolder.h"
#include "LongTask.h"
#include "../reports/ProgressStopper.h"
#include "TestSupport.h"
#include "frmCompanyMaster.h"
#include "WriteGate.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QRandomGenerator>
#include <QTest>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <sched.h>
#include <sqlite3.h>

class TestCompaction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_prog = std::make_unique<TestSupport::ProgramFolder>(); }
    void cleanup() { m_prog.reset(); }
    void compactsAndKeepsData();
    void staleTemporaryFileIsNoObstacle();
    void failureLeavesOriginal_data();
    void failureLeavesOriginal();
    void damagedDatabaseIsNotRewritten();
    void indexDamageIsMended_data();
    void indexDamageIsMended();
    void indexRebuildThatCannotMendIsRefused();
    void currentCompanyIsReopened();
    void refreshKeyInTheList();
    void refreshIsATaskThatStops_data();
    void refreshIsATaskThatStops();
    void noSaveGoesAtADamageVerdict();
    void aCheckDeletedMidwayHoldsNothingUp();
    void checksStoppedAtRandomLeaveTheLastVerdict_data();
    void checksStoppedAtRandomLeaveTheLastVerdict();
    void aStopInsideAStepLeavesTheFileAsItWas_data();
    void aStopInsideAStepLeavesTheFileAsItWas();
    void aStopAsTheCheckBeginsReadsNoFurther();
    void theCheckKeepsFewPagesRead_data();
    void theCheckKeepsFewPagesRead();

private:
    static QByteArray digest(const QString &file);
    std::unique_ptr<TestSupport::ProgramFolder> m_prog;
};

QByteArray TestCompaction::digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

void TestCompaction::compactsAndKeepsData()
{
    const QString folder = m_prog->makeCompany();
    const QString file = App::companyDatabaseFile(folder);
    {
        Database db(QStringLiteral("t"));
        db.open(file);
        Transaction t(db);
        for (int i = 1; i <= 400; ++i)
            db.exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (?, ?)"), {i, QString(200, QChar('a' + i % 26))});
        t.commit();
        db.exec(QStringLiteral("DELETE FROM Class WHERE ClassID > 10"));
    }
    const qint64 before = QFileInfo(file).size();
    CompactRepairAccessDB(file, QStringLiteral("quietmaple"));
    QVERIFY(QFileInfo(file).size() < before);
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
    QCOMPARE(compactionTempFile(file), QDir(folder).filePath("tmpCorebook12.mdb"));
    Database db(QStringLiteral("t"));
    db.open(file);
    QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Class")).toInt(), 10);
    QCOMPARE(db.scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Test School"));
}

void TestCompaction::staleTemporaryFileIsNoObstacle()
{
    const QString file = App::companyDatabaseFile(m_prog->makeCompany());
    QFile stale(compactionTempFile(file));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("left over from a crash");
    stale.close();
    CompactRepairAccessDB(file);
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
    Database db(QStringLiteral("t"));
    db.open(file);
    QCOMPARE(db.scalar(QStringLiteral("SELECT UserName FROM Users")).toString(), QStringLiteral("admin"));
}

void TestCompaction::failureLeavesOriginal_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << false << QByteArray();
    // An empty file opens as an empty database, which a rewrite would keep.
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("not a database") << true << QByteArray(8192, 'z');
    QByteArray damaged("SQLite format 3");
    damaged.append('\0');
    damaged.append(QByteArray(4080, '\x7f'));
    QTest::newRow("damaged header") << true << damaged;
}

void TestCompaction::failureLeavesOriginal()
{
    QFETCH(bool, present);
    QFETCH(QByteArray, content);
    const QString folder = QDir(m_prog->path()).filePath("Broken");
    QDir().mkpath(folder);
    const QString file = App::companyDatabaseFile(folder);
    if (present) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const QByteArray before = digest(file);
    QVERIFY_THROWS_EXCEPTION(DbError, CompactRepairAccessDB(file));
    QCOMPARE(digest(file), before);
    QCOMPARE(QFileInfo::exists(file), present);
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
}

void TestCompaction::damagedDatabaseIsNotRewritten()
{
    const QString file = App::companyDatabaseFile(m_prog->makeCompany());
    TestSupport::damageCompany(file, QStringLiteral("pages"));
    const QByteArray before = digest(file);
    try {
        CompactRepairAccessDB(file);
        QFAIL("a damaged database was refreshed");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(DatabaseCheck::ErrDamaged));
        QVERIFY2(e.text().startsWith(QStringLiteral("The school's database \"%1\" is damaged.").arg(QDir::toNativeSeparators(file))),
                 qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("It was not refreshed")), qPrintable(e.text()));
    }
    QCOMPARE(digest(file), before);
}

void TestCompaction::indexDamageIsMended_data()
{
    QTest::addColumn<QString>("index");
    for (const char *index : {"ix_FeesVoucher_ReceiptNo", "ix_FeesTransaction_VoucherHead", "ix_Student_RegnNo"})
        QTest::newRow(index) << QString::fromLatin1(index);
}

void TestCompaction::indexDamageIsMended()
{
    // An index whose entries point at the wrong rows, every page whole: the refresh rebuilds the indexes
    // from the tables, checks again and compacts; every record stays as it was, and a look-up by the
    // index finds the right row again.
    QFETCH(QString, index);
    const QString file = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    const auto everyRow = [&file] {
        Database db(QStringLiteral("t-rows"));
        db.open(file);
        QStringList rows;
        for (const char *table : {"Student", "FeesVoucher", "FeesTransaction"})
            for (const Row &r : db.query(QStringLiteral("SELECT * FROM %1 NOT INDEXED").arg(QLatin1String(table)))) {
                QStringList cells{QLatin1String(table)};
                for (int i = 0; i < r.size(); ++i)
                    cells << r.value(i).toString();
                rows << cells.join(QLatin1Char('|'));
            }
        rows.sort();
        return rows;
    };
    // The receipt numbers whose look-up through the index finds another receipt or none; -1 when the
    // engine stops the look-up as damaged.
    const auto wrongLookups = [&file]() -> qint64 {
        Database db(QStringLiteral("t-lookup"));
        db.open(file);
        try {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher AS a NOT INDEXED WHERE a.VoucherID NOT IN "
                                            "(SELECT b.VoucherID FROM FeesVoucher AS b INDEXED BY ix_FeesVoucher_ReceiptNo "
                                            "WHERE b.ReceiptNo = a.ReceiptNo)"))
                .toLongLong();
        } catch (const DbError &) {
            return -1;
        }
    };
    const QStringList before = everyRow();
    QCOMPARE(wrongLookups(), 0);
    TestSupport::damageIndexLeaf(file, index);
    QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Quick), QString());
    const DatabaseCheck::Finding damaged = DatabaseCheck::fileFinding(file);
    QVERIFY2(damaged.found.contains(QStringLiteral("missing from index ") + index), qPrintable(damaged.found));
    QVERIFY(damaged.indexesOnly);
    if (index == QLatin1String("ix_FeesVoucher_ReceiptNo"))
        QVERIFY(wrongLookups() != 0);

    try {
        CompactRepairAccessDB(file);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.text()));
    }
    QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Thorough), QString());
    QCOMPARE(everyRow(), before);
    QCOMPARE(wrongLookups(), 0);
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
}

void TestCompaction::indexRebuildThatCannotMendIsRefused()
{
    // Two users of one name under the unique index of user names: the quick check passes and the thorough
    // check finds the index wrong, but the records themselves repeat, which rebuilding the indexes cannot
    // mend. The check says so, naming the table and the repeated name; the refresh is refused the same way,
    // points to the last good backup and leaves the file as it was.
    const QString file = App::companyDatabaseFile(m_prog->makeCompany());
    TestSupport::repeatUserName(file);
    QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Quick), QString());
    const QString repeated = QStringLiteral("the table Users holds 2 rows with the same UserName (\"admin\"), which its unique "
                                            "index ux_Users_UserName allows only once");
    const DatabaseCheck::Finding found = DatabaseCheck::fileFinding(file);
    QVERIFY2(found.found.contains(QLatin1String("non-unique entry in index ux_Users_UserName")), qPrintable(found.found));
    QVERIFY2(found.found.contains(repeated), qPrintable(found.found));
    QVERIFY(!found.indexesOnly);
    // The check made beside the clerk's work says the same.
    const std::atomic<bool> stop{false};
    const std::optional<DatabaseCheck::Finding> beside = DatabaseCheck::besideWork(file, stop);
    QVERIFY(beside);
    QVERIFY2(beside->found.contains(repeated), qPrintable(beside->found));
    QVERIFY(!beside->indexesOnly);
    const QByteArray before = digest(file);
    try {
        CompactRepairAccessDB(file);
        QFAIL("records that repeat under a unique index were taken as damage the refresh mends");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(DatabaseCheck::ErrDamaged));
        QVERIFY2(e.text().contains(repeated), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("It was not refreshed and was left as it was.")), qPrintable(e.text()));
        QVERIFY2(e.text().contains(QLatin1String("Restore My Data")), qPrintable(e.text()));
    }
    QCOMPARE(digest(file), before);
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
}

void TestCompaction::currentCompanyIsReopened()
{
    const QString folder = m_prog->openCompany();
    CompactRepairAccessDB(App::companyDatabaseFile(folder));
    QVERIFY(App::CompanyDatabase().isOpen());
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT City FROM Company")).toString(), QStringLiteral("Dehradun"));
}

void TestCompaction::refreshKeyInTheList()
{
    {
        Database db(QStringLiteral("t"));
        db.open(App::companiesDatabaseFile());
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = ?"), {m_prog->path()});
    }
    const QString folder = m_prog->makeCompany("A");
    Msg::ScriptGuard boxes;
    frmCompanyMaster w;
    w.load();
    auto *lv1 = w.findChild<QTreeWidget *>("lv1");

    boxes.answer(QMessageBox::No);
    QTest::keyClick(lv1, Qt::Key_F7);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("Are you sure to refresh this company file"));
    QCOMPARE(boxes.last().title, QStringLiteral("Refresh Database"));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Question));
    // The default is the answer that changes nothing.
    QCOMPARE(boxes.last().defaultButton, QMessageBox::No);
    const QByteArray untouched = digest(App::companyDatabaseFile(folder));
    QTest::keyClick(lv1, Qt::Key_F7);   // the default
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(digest(App::companyDatabaseFile(folder)), untouched);

    // A window that holds an entry not saved: the refresh waits, and says which window it waits for.
    {
        EntryHolder receipt(QStringLiteral("FEES RECEIPT"));
        receipt.show();
        boxes.clear();
        QTest::keyClick(lv1, Qt::Key_F7);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, QStringLiteral("The refresh waits: the window \"FEES RECEIPT\" holds an entry that is not "
                                                   "saved.\rSave it or cancel it there first."));
        QCOMPARE(digest(App::companyDatabaseFile(folder)), untouched);
        // Saved or cancelled: the question comes as before.
        receipt.inProgress = false;
        boxes.clear();
        boxes.answer(QMessageBox::No);
        QTest::keyClick(lv1, Qt::Key_F7);
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().title, QStringLiteral("Refresh Database"));
    }

    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(lv1, Qt::Key_F7);
    QCOMPARE(boxes.shown().size(), 2);
    QCOMPARE(boxes.last().text, QStringLiteral("Company has been refreshed successfully"));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath("tmpCorebook12.mdb")));

    // A file that fails: the short error box, and no success message.
    QFile::remove(App::companyDatabaseFile(folder));
    QFile junk(App::companyDatabaseFile(folder));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'q'));
    junk.close();
    boxes.clear();
    boxes.answer(QMessageBox::Yes);
    QTest::keyClick(lv1, Qt::Key_F7);
    QCOMPARE(boxes.shown().size(), 2);
    QVERIFY(boxes.last().text.startsWith("Error No. : "));
    QVERIFY(!boxes.last().text.contains("vendor"));
    QCOMPARE(QFileInfo(App::companyDatabaseFile(folder)).size(), qint64(4096));
}

void TestCompaction::refreshIsATaskThatStops_data()
{
    QTest::addColumn<bool>("indexDamage");
    QTest::addColumn<QString>("stopAt");   // the step the clerk stops; empty: none
    QTest::newRow("stopped while checking") << false << "Checking the school's database";
    QTest::newRow("stopped while rebuilding indexes") << true << "Rebuilding the indexes of the school's database";
    QTest::newRow("stopped while rewriting") << false << "Rewriting the school's database without its free space";
    QTest::newRow("indexes rebuilt and rewritten to the end") << true << "";
}

void TestCompaction::refreshIsATaskThatStops()
{
    // F7 and Yes in the company list: the refresh runs as a task with the one progress box, which names each
    // step while the window answers. Escape on the box stops the step under way: the file is left exactly as
    // it was, and nothing more is said. Left alone, it mends the indexes and says so.
    QFETCH(bool, indexDamage);
    QFETCH(QString, stopAt);
    {
        Database db(QStringLiteral("t"));
        db.open(App::companiesDatabaseFile());
        db.exec(QStringLiteral("UPDATE Path SET DefaultPath = ?"), {m_prog->path()});
    }
    const QString file = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    App::CompanyDatabase().close();
    if (indexDamage)
        TestSupport::damageIndexLeaf(file, QStringLiteral("ix_FeesVoucher_ReceiptNo"));
    const QByteArray before = digest(file);
    LongTask::setTiming(0, 0);   // the box at once, each step taken in by the window before the next
    struct Timing {
        ~Timing() { LongTask::setTiming(250, 100); }
    } timing;
    Msg::ScriptGuard boxes;
    frmCompanyMaster w;
    w.load();
    boxes.answer(QMessageBox::Yes);
    ProgressStopper stopper(stopAt, ProgressStopper::How::Escape);
    QTest::keyClick(w.findChild<QTreeWidget *>("lv1"), Qt::Key_F7);
    QVERIFY(!LongTask::running());
    if (!stopAt.isEmpty()) {
        QVERIFY2(stopper.stoppedAt >= 0, "the box never named the step");
        QCOMPARE(boxes.shown().size(), 1);   // the question alone
        QCOMPARE(digest(file), before);
    } else {
        QCOMPARE(boxes.shown().size(), 2);
        QCOMPARE(boxes.last().text, QStringLiteral("Company has been refreshed successfully"));
        QCOMPARE(DatabaseCheck::fileProblem(file, DatabaseCheck::Depth::Thorough), QString());
    }
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
}

void TestCompaction::noSaveGoesAtADamageVerdict()
{
    // The school's header counts free pages that are nowhere: only the quick check of the whole file finds it,
    // and the refresh cannot mend it. A save made the moment the check begins waits for what it depends on
    // (nothing vouched for the pages here) and is refused at the verdict, every time: the verdict is published
    // before the check is seen to have ended. Every later save is refused with the same words, the damage
    // answered or not, for as long as the check guards the school.
    const QString file = App::companyDatabaseFile(m_prog->makeCompany());
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(36));
        const char five[4] = {0, 0, 0, 5};
        QCOMPARE(f.write(five, 4), qint64(4));
    }
    const QByteArray damaged = digest(file);
    Database db(QStringLiteral("t-saver"));
    db.open(file);
    const auto refusal = [&db]() -> QString {
        try {
            db.exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        } catch (const DbError &e) {
            return e.number() == DatabaseCheck::ErrDamaged ? e.text() : QStringLiteral("refused with %1: %2").arg(e.number()).arg(e.text());
        }
        return QStringLiteral("saved");
    };
    // The order is made certain: the check changes what saves may do only once the save waits at the gate, and
    // after it has let saves go it changes nothing more until that save has been through the gate. A check that
    // let the waiting save go before it told what it found is caught in every round.
    const std::thread::id tests = std::this_thread::get_id();
    const std::shared_ptr<SaveState> state = db.saves();
    std::atomic<bool> saveDone{false}, letGo{false}, lookExpired{false};
    SaveState::setChangeLook([&](SaveState::Saves to) {
        if (std::this_thread::get_id() == tests)
            return;
        const QDeadlineTimer limit(60000);
        const auto until = [&](const std::function<bool()> &met) {
            while (!met())
                if (limit.hasExpired()) {
                    lookExpired = true;
                    return;
                } else {
                    std::this_thread::yield();
                }
        };
        until([&] { return state->waitingSaves() > 0 || saveDone.load(); });
        if (letGo.load())
            until([&] { return saveDone.load(); });
        letGo = to == SaveState::Saves::Go;
    });
    const auto unlook = qScopeGuard([] { SaveState::setChangeLook({}); });
    QString first;
    for (int round = 0; round < 3; ++round) {
        saveDone = false;
        letGo = false;
        SchoolCheck check(file, nullptr, &db);
        const QString atOnce = refusal();
        saveDone = true;
        if (first.isEmpty())
            first = atOnce;
        QVERIFY2(atOnce == first, qPrintable(QStringLiteral("round %1: %2").arg(round).arg(atOnce)));
        QVERIFY2(atOnce.contains(QLatin1String("the refresh cannot mend it")), qPrintable(atOnce));
        QVERIFY2(atOnce.contains(QLatin1String("Restore My Data")), qPrintable(atOnce));
        QTRY_VERIFY_WITH_TIMEOUT(check.hasVerdict(), 30000);
        QVERIFY(!lookExpired.load());
        QVERIFY(!check.indexesOnly());
        check.answered();
        QCOMPARE(refusal(), first);
    }
    db.close();
    QCOMPARE(digest(file), damaged);
}

void TestCompaction::aCheckDeletedMidwayHoldsNothingUp()
{
    // A sign-out while the check runs deletes it: the delete returns at once, even while the check's thread is
    // held where it cannot see the stop (here: just as it would let saves go), and a save that follows goes at
    // once. The thread ends on its own afterwards.
    const QString file = App::companyDatabaseFile(m_prog->makeCompany());
    Database db(QStringLiteral("t-signout"));
    db.open(file);
    const std::thread::id tests = std::this_thread::get_id();
    std::atomic<bool> held{false}, deleted{false}, expired{false};
    SaveState::setChangeLook([&](SaveState::Saves) {
        if (std::this_thread::get_id() == tests || held.exchange(true))
            return;
        const QDeadlineTimer limit(60000);
        while (!deleted.load() && !(expired = limit.hasExpired()))
            std::this_thread::yield();
    });
    const auto unlook = qScopeGuard([] { SaveState::setChangeLook({}); });
    auto *check = new SchoolCheck(file, nullptr, &db);
    QTRY_VERIFY_WITH_TIMEOUT(held.load(), 30000);
    QCOMPARE(db.saves()->saves(), SaveState::Saves::Wait);
    delete check;
    const bool returnedWhileHeld = !expired.load();
    deleted = true;
    QVERIFY2(returnedWhileHeld, "the delete waited for the check's thread");
    QCOMPARE(db.saves()->saves(), SaveState::Saves::Go);
    db.exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
    QVERIFY(SchoolCheck::waitForEndedChecks(60000));
    QCOMPARE(db.scalar(QStringLiteral("SELECT City FROM Company")).toString(), QStringLiteral("Mussoorie"));
}

void TestCompaction::checksStoppedAtRandomLeaveTheLastVerdict_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("lastDamaged");
    QTest::newRow("last school whole") << 7u << false;
    QTest::newRow("last school with a damaged index") << 11u << true;
    QTest::newRow("last school whole, other moments") << 23u << false;
}

void TestCompaction::checksStoppedAtRandomLeaveTheLastVerdict()
{
    // One connection opens, one after the other, a whole school and one whose index is damaged (its check refuses
    // saves), each checked as it opens. Every check but the last is stopped at a moment chosen at random: deleted
    // at once; held as it first changes what saves may do and deleted there (its thread let go at once, or only
    // at the very end); deleted after its verdict; or deleted only once the next check has begun. While a check is
    // held before its first change, saves wait, whatever the checks before it do; and once every thread has ended
    // what saves may do is what the last check found.
    QFETCH(quint32, seed);
    QFETCH(bool, lastDamaged);
    const QString whole = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Whole")), 300, 3).file;
    const QString damaged = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Damaged")), 300, 3).file;
    TestSupport::damageIndexLeaf(damaged, QStringLiteral("ix_FeesVoucher_ReceiptNo"));
    App::CompanyDatabase().close();
    Database db(QStringLiteral("t-checks"));

    // A check's thread is held at its first change while the hold is armed; each hold has a ticket, which the test
    // frees.
    const std::thread::id tests = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable freed;
    bool armed = false, freeAll = false;
    int tickets = 0;
    std::set<int> free;
    SaveState::setChangeLook([&](SaveState::Saves) {
        if (std::this_thread::get_id() == tests)
            return;
        std::unique_lock<std::mutex> lock(mutex);
        if (!armed)
            return;
        armed = false;
        const int ticket = ++tickets;
        freed.wait(lock, [&] { return freeAll || free.count(ticket) > 0; });
    });
    const auto release = [&](int ticket) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (ticket > 0)
                free.insert(ticket);
            else
                freeAll = true;
        }
        freed.notify_all();
    };
    const auto unlook = qScopeGuard([&] {
        release(0);
        SaveState::setChangeLook({});
        SchoolCheck::waitForEndedChecks(60000);
    });
    // Arms the hold, makes the check of `file` and waits until its thread is held: the ticket, or 0 when the
    // check ended without a change.
    const auto heldCheck = [&](const QString &file, std::unique_ptr<SchoolCheck> &check) {
        int before = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            armed = true;
            before = tickets;
        }
        check = std::make_unique<SchoolCheck>(file, nullptr, &db);
        const auto taken = [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            return tickets > before;
        };
        if (!QTest::qWaitFor([&] { return taken() || check->isDone(); }, 60000))
            return -1;
        const std::lock_guard<std::mutex> lock(mutex);
        armed = false;
        return tickets > before ? tickets : 0;
    };

    enum Moment { AtOnce, Held, AfterVerdict, AfterTheNext };
    QRandomGenerator random(seed);
    const int rounds = 12;
    std::vector<int> heldToTheEnd;
    std::unique_ptr<SchoolCheck> deferred;
    for (int round = 0; round < rounds; ++round) {
        const bool last = round == rounds - 1;
        const bool isDamaged = last ? lastDamaged : random.bounded(2) == 1;
        const Moment moment = last ? AfterVerdict : Moment(random.bounded(4));
        const QString context = QStringLiteral("round %1, %2 school, moment %3").arg(round).arg(isDamaged ? "damaged" : "whole").arg(int(moment));
        db.open(isDamaged ? damaged : whole);
        std::unique_ptr<SchoolCheck> check;
        if (moment == AtOnce) {
            check = std::make_unique<SchoolCheck>(isDamaged ? damaged : whole, nullptr, &db);
            deferred.reset();
            check.reset();
            continue;
        }
        const int ticket = heldCheck(isDamaged ? damaged : whole, check);
        QVERIFY2(ticket >= 0, qPrintable(context));
        deferred.reset();
        if (ticket > 0)
            QVERIFY2(db.saves()->saves() == SaveState::Saves::Wait, qPrintable(context));
        switch (moment) {
        case Held:
            check.reset();
            if (random.bounded(2) == 1)
                heldToTheEnd.push_back(ticket);
            else
                release(ticket);
            break;
        case AfterVerdict:
            release(ticket);
            QVERIFY2(QTest::qWaitFor([&] { return check->isDone(); }, 60000), qPrintable(context));
            if (!last)
                check.reset();
            break;
        case AfterTheNext:
            release(ticket);
            deferred = std::move(check);
            break;
        case AtOnce:
            break;
        }
        if (last) {
            for (int t : heldToTheEnd)
                release(t);
            QVERIFY(SchoolCheck::waitForEndedChecks(60000));
            QCOMPARE(db.saves()->saves(), lastDamaged ? SaveState::Saves::Refused : SaveState::Saves::Go);
            if (lastDamaged)
                QVERIFY2(db.saves()->reason().contains(QLatin1String("Answer what the check found first")), qPrintable(db.saves()->reason()));
            else
                db.exec(QStringLiteral("UPDATE Company SET City = 'Mussoorie'"));
        }
    }
}

void TestCompaction::aStopInsideAStepLeavesTheFileAsItWas_data()
{
    QTest::addColumn<bool>("indexDamage");
    QTest::addColumn<QString>("step");
    QTest::newRow("inside the check") << false << "Checking the school's database";
    QTest::newRow("inside REINDEX") << true << "Rebuilding the indexes of the school's database";
    QTest::newRow("inside VACUUM") << false << "Rewriting the school's database without its free space";
}

void TestCompaction::aStopInsideAStepLeavesTheFileAsItWas()
{
    // The stop comes while a statement of the step is under way (its third look for a stop): the statement is
    // interrupted, what it changed rolled back, and the file is byte for byte as it was, no journal left.
    QFETCH(bool, indexDamage);
    QFETCH(QString, step);
    const QString file = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    App::CompanyDatabase().close();
    if (indexDamage)
        TestSupport::damageIndexLeaf(file, QStringLiteral("ix_FeesVoucher_ReceiptNo"));
    const QByteArray before = digest(file);
    TaskControl task;
    int looks = 0;
    QString stoppedIn;
    setRefreshStopLook([&](const QString &now) {
        if (now == step && ++looks == 3) {
            stoppedIn = now;
            task.stop();
        }
    });
    const auto unset = qScopeGuard([] { setRefreshStopLook({}); });
    QVERIFY(!CompactRepairAccessDB(file, QString(), &task));
    QCOMPARE(stoppedIn, step);
    // The statement under way ended at the stop: the step run whole looks hundreds of times (about 370 to
    // 2,000 at this size), a step stopped at its third look hardly more than that.
    QVERIFY2(looks <= 10, qPrintable(QString::number(looks)));
    QCOMPARE(digest(file), before);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
    QVERIFY(!QFileInfo::exists(compactionTempFile(file)));
}

void TestCompaction::aStopAsTheCheckBeginsReadsNoFurther()
{
    // The engine walks every page of the file inside one step of the check, without looking whether a stop was
    // asked for: a stop asked as the check's statement begins (its first look) ends it there, and the check's
    // connection reads hardly a page of the school, not the whole file.
    const QString file = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Data 1")), 300, 3).file;
    App::CompanyDatabase().close();
    const QByteArray before = digest(file);
    const QString checking = QStringLiteral("Checking the school's database");
    TaskControl task;
    setRefreshStopLook([&](const QString &step) {
        if (step == checking)
            task.stop();
    });
    QMap<QString, qint64> read;
    setRefreshPagesRead([&](const QString &step, qint64 pages) { read[step] += pages; });
    const auto unset = qScopeGuard([] {
        setRefreshStopLook({});
        setRefreshPagesRead({});
    });
    QVERIFY(!CompactRepairAccessDB(file, QString(), &task));
    QCOMPARE(read.keys(), QStringList{checking});
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(18);
    const int pageSize = (uchar(head[16]) << 8 | uchar(head[17])) == 1 ? 65536 : (uchar(head[16]) << 8 | uchar(head[17]));
    const qint64 pages = f.size() / pageSize;
    QVERIFY2(pages > 500, qPrintable(QString::number(pages)));
    QVERIFY2(read[checking] < pages / 20, qPrintable(QStringLiteral("%1 of %2 pages read").arg(read[checking]).arg(pages)));
    QCOMPARE(digest(file), before);
}

void TestCompaction::initTestCase()
{
    // The engine counts the memory it holds in this test (the program has it count none): asked before its first use.
    QCOMPARE(sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1), SQLITE_OK);
}

// Each way the school is checked reads its pages, most of them once, on one connection or several at once: the
// engine's memory at its highest stays within a small cache of pages for each connection open at once (the engine's
// usual cache holds four times as many pages for each), however large the school.
void TestCompaction::theCheckKeepsFewPagesRead_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("quick check of the file") << QStringLiteral("quick");
    QTest::newRow("thorough check of the file") << QStringLiteral("thorough");
    QTest::newRow("check beside the clerk's work") << QStringLiteral("beside");
}

void TestCompaction::theCheckKeepsFewPagesRead()
{
    QFETCH(QString, how);
    const QString file = DemoSchool::make(QDir(m_prog->path()).filePath(QStringLiteral("Data/Data 1")), 600, 3).file;
    QVERIFY2(QFileInfo(file).size() > 8 << 20, "the school is smaller than the engine's usual cache of several connections");
    // The connections open at once: the file's own; beside the clerk's work, two for each core the program may run
    // on (the comparison of indexes; the thorough check of the copy takes two at least). The check runs here as on
    // a machine of one core (the threads it starts keep to the core of this one).
    cpu_set_t cores;
    CPU_ZERO(&cores);
    QCOMPARE(::sched_getaffinity(0, sizeof cores, &cores), 0);
    const auto restore = qScopeGuard([cores] { ::sched_setaffinity(0, sizeof cores, &cores); });
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &cores)) {
            CPU_SET(c, &one);
            break;
        }
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    const qint64 connections = how == QLatin1String("beside") ? 2 : 1;
    sqlite3_int64 now = 0, highest = 0;
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &highest, 1);
    const qint64 before = now;
    if (how == QLatin1String("beside")) {
        const std::atomic<bool> stop{false};
        const std::optional<DatabaseCheck::Finding> found = DatabaseCheck::besideWork(file, stop);
        QVERIFY(found);
        QCOMPARE(found->found, QString());
    } else {
        QCOMPARE(DatabaseCheck::fileProblem(file, how == QLatin1String("quick") ? DatabaseCheck::Depth::Quick : DatabaseCheck::Depth::Thorough),
                 QString());
    }
    sqlite3_status64(SQLITE_STATUS_MEMORY_USED, &now, &highest, 0);
    QVERIFY2(highest > before, "the engine counted no memory");
    // Each connection: its cache of pages (a page of the school and the engine's notes on it, a tenth more), its
    // schema, statements and buffers (under 400 KB).
    const qint64 allowed = connections * (DatabaseCheck::KeptPagesKB * 1024 * 11 / 10 + 400 * 1024);
    const qint64 held = highest - before;
    QVERIFY2(held <= allowed, qPrintable(QStringLiteral("the engine held %1 KB at its highest for %2 connection(s), %3 KB allowed")
                                             .arg(held / 1024).arg(connections).arg(allowed / 1024)));
    qInfo("the engine held %lld KB at its highest for %lld connection(s)", held / 1024, connections);
}

QTEST_MAIN(TestCompaction)
#include "tst_compaction.moc"
