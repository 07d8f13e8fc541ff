// The whole-school dues lists give, row for row and to the last total, what the student-by-student
// procedure gives on a demo school, one of whose students carries an id beyond 32 bits.
#include "DemoSchool.h"
#include "TestSupport.h"
#include "dues/DuesLists.h"
#include "dues/DuesPerStudent.h"
#include "FeeArithmetic.h"

#include <QDir>
#include <QtTest>

using namespace Dues;

namespace {
// Above 2^32 = 4294967296. Cut down to 32 bits it would become 705032704, a positive number that
// looks like a proper id, so a narrowing shows up as a missing student and not as an error.
constexpr qint64 kBigId = 5000000000LL;

// One string for each row, so that a difference names the row where the two procedures part.
QStringList joined(const QVector<QStringList> &rows)
{
    QStringList out;
    for (const QStringList &r : rows)
        out << r.join(QLatin1Char('|'));
    return out;
}

// Looks for the id as text in the first cell. The whole number is compared, so an id cut to 32
// bits does not count as found.
bool listsStudent(const ListTable &t, qint64 id)
{
    for (const QStringList &r : t.rows)
        if (r.value(0) == QString::number(id))
            return true;
    return false;
}
} // namespace

// The amounts of a made-up school are not known beforehand, so each case compares two procedures.
// Size checks beside the comparisons make sure that they do not agree merely on empty lists.
class tst_DuesSchool : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    Database &db() { return App::CompanyDatabase(); }

private slots:
    void initTestCase()
    {
        m_folder = std::make_unique<TestSupport::ProgramFolder>();
        const QString folder = QDir(m_folder->path()).filePath(QStringLiteral("Demo"));
        DemoSchool::make(folder, 400, 7);
        // The folder is set as the current company before the database in it is opened, so the
        // rest of the program and the connection mean the same school.
        App::CurrentCompanyFolder = folder;
        db().open(App::companyDatabaseFile(folder));
        // One student with a balance and unpaid months gets an id beyond 32 bits, in every table.
        const qint64 id = db().scalar(QStringLiteral(
            "SELECT s.StudentID FROM Student s WHERE s.OT1 = 'Active' AND s.ON1 > 0 AND "
            "(SELECT count(DISTINCT Month) FROM FeesTransaction t WHERE t.StudentID = s.StudentID) < 10 ORDER BY s.StudentID")).toLongLong();
        // Without such a student the updates would change nothing, and the later searches for
        // kBigId would fail for a reason hard to see.
        QVERIFY(id > 0);
        // The id changes in the four tables together or not at all, because a receipt left under
        // the old id would belong to nobody.
        Transaction tx(db());
        // A table name cannot be a bound parameter in SQL, so it is put into the text; the two ids
        // are bound.
        for (const char *table : {"Student", "FeesTransaction", "FeesVoucher", "FeesConcession"})
            db().exec(QStringLiteral("UPDATE %1 SET StudentID = ? WHERE StudentID = ?").arg(QLatin1String(table)), {kBigId, id});
        tx.commit();
    }
    void cleanupTestCase() { m_folder.reset(); }

    void feesDues_data()
    {
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::newRow("whole year") << false << "" << "";
        QTest::newRow("with old balance") << true << "" << "";
        QTest::newRow("bounds") << false << "500" << "2500";
    }
    void feesDues()
    {
        QFETCH(bool, old);
        QFETCH(QString, min);
        QFETCH(QString, max);
        QVector<int> months;
        for (int i = 0; i < 12; ++i)
            months << FeeMonths::feeYearOrder()[i];
        // The three zeros stand for all classes, sections and routes. The months are in fee year
        // order, and the list follows them.
        const FeesDuesFilter f{0, 0, 0, months, min, max, old};
        const ListTable fast = feesDuesList(db(), f);
        QVERIFY(fast.rows.size() > 50);
        QCOMPARE(joined(fast.rows), joined(PerStudent::feesDuesList(db(), f).rows));
        // With bounds the student may rightly be missing, so he is looked for only in the cases
        // without them.
        if (min.isEmpty())
            QVERIFY(listsStudent(fast, kBigId));
    }

    void defaulters_data()
    {
        QTest::addColumn<bool>("old");
        QTest::newRow("dues only") << false;
        QTest::newRow("with old balance") << true;
    }
    void defaulters()
    {
        QFETCH(bool, old);
        QVector<qint64> classes;
        // The order of the classes decides the order of the unpaid rows, so both procedures get
        // the same list of ids.
        for (const Row &r : db().query(QStringLiteral("SELECT ClassID FROM Class ORDER BY ClassName")))
            classes << r.id(QStringLiteral("ClassID"));
        const QVector<int> months{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        const ListTable fast = mergeDefaulterRows(db(), unpaidMonthRows(db(), classes, months, old), QString(), QString());
        QVERIFY(fast.rows.size() > 20);
        QVERIFY(listsStudent(fast, kBigId));
        // Exactly one merged row must carry the full id. This is checked before the second merge
        // below writes Printing2 anew.
        QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Printing2 WHERE N1 = ?"), {kBigId}).toInt(), 1);
        QCOMPARE(joined(fast.rows),
                 joined(mergeDefaulterRows(db(), PerStudent::unpaidMonthRows(db(), classes, months, old), QString(), QString()).rows));
    }

    void demandRegisterEveryMonth()
    {
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(joined(demandRegister(db(), m).rows), joined(PerStudent::demandRegister(db(), m).rows));
    }

    // Goes through all pairs of class and category, many of which may be empty, and counts the
    // students listed, without totals rows, so that the comparisons are known to have covered most
    // of a school.
    void receivableEveryClassAndCategory()
    {
        int listed = 0;
        for (const Row &c : db().query(QStringLiteral("SELECT ClassID FROM Class")))
            for (const Row &k : db().query(QStringLiteral("SELECT CategoryID FROM Category"))) {
                const qint64 classId = c.id(QStringLiteral("ClassID")), categoryId = k.id(QStringLiteral("CategoryID"));
                const ListTable fast = feesReceivableList(db(), classId, categoryId);
                listed += fast.studentRows();
                QCOMPARE(joined(fast.rows), joined(PerStudent::feesReceivableList(db(), classId, categoryId).rows));
            }
        QVERIFY(listed > 300);
    }

    void balance()
    {
        // Three searches: all boxes empty, a class beginning with 1, and a section with a together
        // with a name with s.
        for (const BalanceSearch &s : {BalanceSearch{}, BalanceSearch{QStringLiteral("1"), {}, {}, {}, {}, {}},
                                       BalanceSearch{{}, QStringLiteral("a"), {}, {}, {}, QStringLiteral("s")}}) {
            const BalanceList fast = balanceFeesList(db(), s);
            const BalanceList slow = PerStudent::balanceFeesList(db(), s);
            QCOMPARE(joined(fast.table.rows), joined(slow.table.rows));
            QCOMPARE(fast.totalText, slow.totalText);
        }
        QVERIFY(listsStudent(balanceFeesList(db(), {}).table, kBigId));
    }
};

// The lists need no window, so this runs without a display.
QTEST_GUILESS_MAIN(tst_DuesSchool)
#include "tst_dues_school.moc"
