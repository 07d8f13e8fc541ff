// The whole-school dues give exactly what the per-student fee arithmetic gives, for every student
// and month of a demo school, and keep doing so when rows are broken.
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "SchoolDues.h"
#include "TestSupport.h"

#include <QDir>
#include <QTest>

// Builds one demo school on disk, opens it as the program's company database, and checks the bulk
// computation of dues against answers fetched one student at a time. The test slots share that
// open database, and Qt Test runs them in the order they are declared. The slot that commits
// broken rows therefore stands last, since a slot after it would work on the damaged school. The
// comparison itself is a helper that runs once on the fresh school and again on the damaged one.
class TestSchoolDues : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyStudentAndMonth();
    void paidMonths();
    void brokenRowsGiveTheSameAnswers();

private:
    void compareAll();
    // Held from initTestCase to cleanupTestCase, because the open database lies in a folder
    // beneath it.
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

void TestSchoolDues::initTestCase()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
    const QString folder = QDir(m_folder->path()).filePath(QStringLiteral("Demo"));
    DemoSchool::make(folder, 300, 11);
    App::CurrentCompanyFolder = folder;
    App::CompanyDatabase().open(App::companyDatabaseFile(folder));
}

void TestSchoolDues::cleanupTestCase() { m_folder.reset(); }

// A failed check here returns from this helper only; the calling slot is still marked failed but
// goes on with its next line.
void TestSchoolDues::compareAll()
{
    const SchoolDues::Result all = SchoolDues::compute(App::CompanyDatabase());
    // DISTINCT matters once brokenRowsGiveTheSameAnswers has repeated student 5: the two rows must
    // count as one student, as they must in the result.
    const int students = App::CompanyDatabase().scalar(QStringLiteral("SELECT count(DISTINCT StudentID) FROM Student")).toInt();
    QCOMPARE(all.size(), students);
    int withConcession = 0, withBalance = 0, charged = 0;
    for (const SchoolDues::StudentDues &s : all.students()) {
        for (int m = 1; m <= 12; ++m) {
            const double one = GetStudentMonthDue(s.studentId, m, App::CompanyDatabase());
            // Compared with != so that even a last-digit difference fails, where QCOMPARE allows
            // doubles a small relative error.
            if (s.month[m] != one)
                QFAIL(qPrintable(QStringLiteral("student %1, month %2: %3 against %4").arg(s.studentId).arg(m).arg(s.month[m]).arg(one)));
            charged += one > 0 ? 1 : 0;
        }
        QCOMPARE(s.oldBalance, GetStudentOldBalance(s.studentId, App::CompanyDatabase()));
        QCOMPARE(s.totalReceipts, GetStudentTotalReceipts(s.studentId, App::CompanyDatabase()));
        QCOMPARE(s.totalConcession, GetStudentTotalConcession(s.studentId, App::CompanyDatabase()));
        withConcession += s.totalConcession > 0 ? 1 : 0;
        withBalance += s.oldBalance != 0 ? 1 : 0;
    }
    // The school exercises what is compared.
    QVERIFY(withConcession > 5);
    QVERIFY(withBalance > 5);
    // charged counts pairs of student and month, so with 300 students more than 3000 of the 3600
    // pairs must have a due above zero.
    QVERIFY(charged > students * 10);
}

void TestSchoolDues::everyStudentAndMonth() { compareAll(); }

void TestSchoolDues::paidMonths()
{
    Database &db = App::CompanyDatabase();
    const SchoolDues::Result all = SchoolDues::compute(db, SchoolDues::PaidMonths);
    int paid = 0, unpaid = 0;
    for (const SchoolDues::StudentDues &s : all.students())
        for (int m = 1; m <= 12; ++m) {
            // One row for the student and month name is enough to make the month paid, whatever
            // its amount.
            const bool any = db.hasRows(QStringLiteral("SELECT 1 FROM FeesTransaction WHERE StudentID = ? AND Month = ?"),
                                        {s.studentId, FeeMonths::name(m)});
            QCOMPARE(s.paid(m), any);
            (any ? paid : unpaid) += 1;
        }
    // Both answers must occur, or a paid() that gave the same answer every time could pass.
    QVERIFY(paid > 0 && unpaid > 0);
}

void TestSchoolDues::brokenRowsGiveTheSameAnswers()
{
    Database &db = App::CompanyDatabase();
    Transaction tx(db);
    // A QVariant made from a type alone is null yet keeps its type, so these stand for missing
    // values and not for 0.
    const QVariant nullId = QVariant(QMetaType(QMetaType::LongLong));
    const QVariant nullAmount = QVariant(QMetaType(QMetaType::Double));
    // A student without class, category or route; a plan and a route plan whose keys are Null;
    // a concession of nobody; a concession and plan amounts that are Null; a second row of a route;
    // a route row without id; a student row that repeats an id with another opening balance.
    db.exec(QStringLiteral("INSERT INTO Student (StudentID, OT1, ON1) VALUES (?, ?, ?)"), {9001, QStringLiteral("Active"), 12.5});
    db.exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, FeesID, FeesValue, ClassID, CategoryID) VALUES (?, ?, ?, ?, ?)"),
            {900, 1, 55.0, nullId, nullId});
    // Only the route is Null here; class and category are 0, unlike the fee plan above, where
    // those two are Null.
    db.exec(QStringLiteral("INSERT INTO RoutePlan (RoutePlanID, RouteID, RouteValue, ClassID, CategoryID) VALUES (?, ?, ?, ?, ?)"),
            {900, nullId, 66.0, 0, 0});
    db.exec(QStringLiteral("INSERT INTO FeesConcession (FeesConcessionID, StudentID, FeesID, ActualValue) VALUES (?, ?, ?, ?)"),
            {900, nullId, 1, 1.0});
    db.exec(QStringLiteral("INSERT INTO FeesConcession (FeesConcessionID, StudentID, FeesID, ActualValue) VALUES (?, ?, ?, ?)"),
            {901, 3, 1, nullAmount});
    db.exec(QStringLiteral("UPDATE FeesPlan SET FeesValue = NULL WHERE ClassID = 2 AND FeesID = 10"));
    // Copies the whole row, so a plain join on RouteID would count route 3 twice for its students.
    db.exec(QStringLiteral("INSERT INTO Route SELECT * FROM Route WHERE RouteID = 3"));
    db.exec(QStringLiteral("INSERT INTO Route (RouteID, RouteName, Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec) "
                           "VALUES (NULL, 'Nowhere', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)"));
    // Everything copied matches the first row except ON1, so both computations must settle on the
    // same opening balance for student 5.
    db.exec(QStringLiteral("INSERT INTO Student (StudentID, ClassID, CategoryID, RouteID, OT1, ON1) "
                           "SELECT StudentID, ClassID, CategoryID, RouteID, OT1, 40.4 FROM Student WHERE StudentID = 5"));
    db.exec(QStringLiteral("UPDATE FeesVoucher SET BalAmt = NULL, ReceiptAmt = NULL WHERE VoucherID IN (1, 2, 3)"));
    tx.commit();
    compareAll();
}

QTEST_GUILESS_MAIN(TestSchoolDues)
#include "tst_schooldues.moc"
