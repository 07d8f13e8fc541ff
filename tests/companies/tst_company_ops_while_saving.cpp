// Deleting a company, opening a new session from it and transferring students in it while another
// copy of the program saves receipts into the same company file (the receipt-saving child program).
// Nothing that copy reported saved may be lost: it stays in the file the operation reads, or the
// other copy's save is refused plainly. A deleted company takes no more saves at all.
#include "AppState.h"
#include "CompanyFiles.h"
#include "CompanyFixture.h"
#include "Database.h"
#include "DemoSchool.h"
#include "Maintenance.h"
#include "CrashHarness.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <functional>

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

// Runs `operation`, again while the other copy keeps the file busy (refused plainly as in use).
template <typename F>
bool runRetryingWhileBusy(F operation)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        try {
            operation();
            return true;
        } catch (const DbError &e) {
            if (e.number() != ErrFileInUse && !e.text().contains(QLatin1String("locked")))
                throw;
        }
    }
    return false;
}

} // namespace

class TestCompanyOpsWhileSaving : public QObject {
    Q_OBJECT
private slots:
    void deletedCompanyTakesNoMoreSaves();
    void nothingSavedIsLost_data();
    void nothingSavedIsLost();
};

void TestCompanyOpsWhileSaving::deletedCompanyTakesNoMoreSaves()
{
    TestSupport::ProgramFolder pf;
    const QString folder = QDir(pf.path()).filePath(QStringLiteral("Data/Data 1"));
    DemoSchool::make(folder, 300, 3);
    const QString live = App::companyDatabaseFile(folder);

    OtherCopy other(live);
    QVERIFY(other.started());
    QVERIFY2(other.readUntil([&] { return other.saved().size() >= 5; }), other.err.constData());

    QVERIFY2(runRetryingWhileBusy([&] { deleteCompany(folder); }), "the deletion was refused as busy every time");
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
        QVERIFY(runRetryingWhileBusy([&] { made = createNewSession(s); }));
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
        QVERIFY(runRetryingWhileBusy([&] { made = transferStudents(db, pupils, t); }));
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

QTEST_MAIN(TestCompanyOpsWhileSaving)
#include "tst_company_ops_while_saving.moc"
