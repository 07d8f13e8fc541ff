// The fee arithmetic of one student, and the whole-school dues checked against it, on a small
// school built to hold the cases that matter: no plan, no route, a route without a plan, a head
// charged in no month, a discontinued student, concessions (two rows, one with no plan behind it,
// one with a Null amount), Null amounts and opening balances, miscellaneous receipts and receipts
// whose OT1 is Null.
#include "FeeArithmetic.h"
#include "Numbers.h"
#include "SchoolDues.h"
#include "TestSupport.h"

#include <QTest>
#include <cmath>

namespace {

QVariantList months(std::initializer_list<int> charged)
{
    QVariantList f;
    for (int m = 1; m <= 12; ++m)
        f << (std::find(charged.begin(), charged.end(), m) != charged.end() ? 1 : 0);
    return f;
}

const QVariant kNullAmount = QVariant(QMetaType(QMetaType::Double));
const QVariant kNullText = QVariant(QMetaType(QMetaType::QString));

} // namespace

class TestFeeArithmetic : public QObject {
    Q_OBJECT
private slots:
    // Every test only reads the school, so it is built once.
    void initTestCase();
    void cleanupTestCase();

    void monthDue_data();
    void monthDue();
    void monthDueFailures();
    void monthListsAndCounts_data();
    void monthListsAndCounts();
    void oldBalance_data();
    void oldBalance();
    void receiptsAndConcessions();
    void yearlyReceivable_data();
    void yearlyReceivable();
    void yearlyReceivableOfDiscontinuedStudent();
    void itemsBalance_data();
    void itemsBalance();
    void failuresReachTheCaller();
    void wholeSchoolEqualsPerStudent();
    void rounding_data();
    void rounding();
    void paise_data();
    void paise();

private:
    void fees(qint64 id, const char *name, const char *frequency, const QVariantList &flags);
    void route(qint64 id, const char *name, const QVariantList &flags);
    void plan(qint64 planId, qint64 classId, qint64 categoryId, qint64 feesId, const QVariant &value);
    void routePlan(qint64 planId, qint64 classId, qint64 categoryId, qint64 routeId, const QVariant &value);
    void student(qint64 id, qint64 classId, qint64 categoryId, qint64 routeId, const QVariant &ot1, const QVariant &on1);
    void concession(qint64 id, qint64 studentId, qint64 feesId, const QVariant &concessionAmt, const QVariant &actual);
    void receipt(qint64 voucherId, qint64 studentId, const QVariant &ot1, const QVariant &receiptAmt, const QVariant &concessionAmt,
                 const QVariant &balAmt, const QVariant &oldBalance);
    void tran(qint64 studentId, const char *kind, const char *date, double amount);

    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    Database *m_db = nullptr;
};

void TestFeeArithmetic::fees(qint64 id, const char *name, const char *frequency, const QVariantList &flags)
{
    m_db->exec(QStringLiteral("INSERT INTO Fees VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{id, QString::fromLatin1(name), QString::fromLatin1(frequency)} + flags);
}

void TestFeeArithmetic::route(qint64 id, const char *name, const QVariantList &flags)
{
    m_db->exec(QStringLiteral("INSERT INTO Route VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               QVariantList{id, QString::fromLatin1(name), QStringLiteral("Monthly")} + flags);
}

void TestFeeArithmetic::plan(qint64 planId, qint64 classId, qint64 categoryId, qint64 feesId, const QVariant &value)
{
    m_db->exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, FeesID, FeesValue, ClassID, CategoryID) VALUES (?, ?, ?, ?, ?)"),
               {planId, feesId, value, classId, categoryId});
}

void TestFeeArithmetic::routePlan(qint64 planId, qint64 classId, qint64 categoryId, qint64 routeId, const QVariant &value)
{
    m_db->exec(QStringLiteral("INSERT INTO RoutePlan (RoutePlanID, RouteID, RouteValue, ClassID, CategoryID) VALUES (?, ?, ?, ?, ?)"),
               {planId, routeId, value, classId, categoryId});
}

void TestFeeArithmetic::student(qint64 id, qint64 classId, qint64 categoryId, qint64 routeId, const QVariant &ot1, const QVariant &on1)
{
    m_db->exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName, ClassID, CategoryID, RouteID, OT1, ON1) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, QString::number(100 + id), QStringLiteral("Student %1").arg(id), classId, categoryId, routeId, ot1, on1});
}

void TestFeeArithmetic::concession(qint64 id, qint64 studentId, qint64 feesId, const QVariant &concessionAmt, const QVariant &actual)
{
    m_db->exec(QStringLiteral("INSERT INTO FeesConcession (FeesConcessionID, StudentID, FeesID, ConcessionAmt, ActualValue) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {id, studentId, feesId, concessionAmt, actual});
}

void TestFeeArithmetic::receipt(qint64 voucherId, qint64 studentId, const QVariant &ot1, const QVariant &receiptAmt,
                                const QVariant &concessionAmt, const QVariant &balAmt, const QVariant &oldBalance)
{
    m_db->exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, ReceiptNo, StudentID, OT1, ReceiptAmt, ConcessionAmt, BalAmt, OldBalance) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {voucherId, voucherId, studentId, ot1, receiptAmt, concessionAmt, balAmt, oldBalance});
}

void TestFeeArithmetic::tran(qint64 studentId, const char *kind, const char *date, double amount)
{
    m_db->exec(QStringLiteral("INSERT INTO Tran (StudentID, TranType, Date, Amount) VALUES (?, ?, ?, ?)"),
               {studentId, QString::fromLatin1(kind), QString::fromLatin1(date), amount});
}

void TestFeeArithmetic::initTestCase()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
    m_folder->openCompany();
    m_db = &App::CompanyDatabase();
    Transaction tx(*m_db);

    // Fee heads. Names order the heads; ids do not.
    fees(1, "Tuition", "Monthly", months({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    fees(2, "Examination", "Half Yearly", months({3, 9}));
    fees(3, "Computer", "Quarterly", months({1, 4, 7, 10}));
    fees(4, "Dormant", "", months({}));                     // charged in no month
    fees(5, "Annual", "Annual", months({4}));
    fees(6, "Winter", "Annual", months({12}));
    // Routes: route 1 charged in ten months (not May, not June); route 2 has no plan.
    route(1, "North", months({1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
    route(2, "South", months({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));

    // Plans of class 1: category 1 has every head but Winter; category 2 only Tuition and a Null
    // Examination amount. Class 2 has no plan at all. Class 3 is the yearly example.
    plan(1, 1, 1, 1, 1000.0);
    plan(2, 1, 1, 2, 500.0);
    plan(3, 1, 1, 3, 250.0);
    plan(4, 1, 1, 4, 999.0);
    plan(5, 1, 1, 5, 3000.0);
    plan(6, 1, 2, 1, 800.0);
    plan(7, 1, 2, 2, kNullAmount);
    plan(8, 3, 1, 3, 250.0);
    plan(9, 3, 1, 77, 123.0);       // a plan whose fee head was deleted since
    plan(10, 1, 1, 1, 1.0);         // a second plan of one head: the first one counts for month dues
    routePlan(1, 1, 1, 1, 300.0);
    routePlan(2, 3, 1, 1, 300.0);

    student(1, 1, 1, 1, QStringLiteral("Active"), 100.0);
    student(2, 1, 1, 0, QStringLiteral("Active"), kNullAmount);
    student(3, 1, 2, 2, QStringLiteral("Active"), 0.0);
    student(4, 1, 1, 0, QStringLiteral("Discontinued"), 0.0);
    student(5, 2, 1, 0, QStringLiteral("Active"), 0.0);
    student(6, 3, 1, 1, QStringLiteral("Active"), 0.0);
    student(7, 1, 1, 0, kNullText, 0.0);    // no status at all

    // Concessions: student 1 has two rows on Tuition (the first counts); student 5 has one with no
    // plan behind it; student 3 one with a Null amount.
    concession(2, 1, 1, 100.0, 900.0);
    concession(3, 1, 1, 500.0, 500.0);
    concession(1, 5, 1, 300.0, 700.0);
    concession(4, 3, 1, kNullAmount, kNullAmount);

    // Receipts of student 1: ordinary with OT1 Null, ordinary with an empty OT1, a miscellaneous
    // one, and one whose amounts are all Null.
    receipt(1, 1, kNullText, 1000.0, 10.10, 250.50, 100.0);
    receipt(2, 1, QStringLiteral(""), kNullAmount, kNullAmount, 40.25, 250.50);
    receipt(3, 1, QStringLiteral("Misc"), 999.99, 0.20, 999.0, 5.0);
    receipt(4, 1, kNullText, kNullAmount, kNullAmount, kNullAmount, kNullAmount);
    // Student 6: an ordinary receipt that leaves a balance, and one with OT1 Null that takes it in.
    receipt(5, 6, kNullText, 500.0, 0.0, 120.0, 0.0);
    receipt(6, 6, kNullText, 120.0, 0.0, 0.0, 120.0);
    receipt(7, 6, kNullText, 300.0, 0.0, 75.5, 0.0);

    tran(1, "Payment", "2024-05-01", 500);
    tran(1, "Combined Payment", "2024-05-02", 200);
    tran(1, "Material", "2024-05-03", 300);
    tran(1, "Receipt", "2024-05-02", 100);
    tran(1, "Combined Receipt", "2024-05-03", 50);
    tran(1, "Payment", "2024-05-04", 1000);
    tran(1, "Something Else", "2024-05-01", 7777);
    tx.commit();
}

void TestFeeArithmetic::cleanupTestCase()
{
    m_db = nullptr;
    m_folder.reset();
}

void TestFeeArithmetic::monthDue_data()
{
    QTest::addColumn<qint64>("student");
    QTest::addColumn<int>("month");
    QTest::addColumn<double>("due");
    // Student 1: Tuition by its first concession (900), route 1 at 300 in its ten months.
    QTest::newRow("concession, heads and route in April") << qint64(1) << 4 << 900.0 + 250 + 3000 + 300;
    QTest::newRow("half-yearly head in September") << qint64(1) << 9 << 900.0 + 500 + 300;
    QTest::newRow("route not charged in June") << qint64(1) << 6 << 900.0;
    QTest::newRow("head without a plan in December") << qint64(1) << 12 << 900.0 + 300;
    // Student 2: no route, no concession: plans only (the first of two Tuition plans).
    QTest::newRow("no route") << qint64(2) << 4 << 1000.0 + 250 + 3000;
    QTest::newRow("no route, monthly only") << qint64(2) << 5 << 1000.0;
    // Student 3: a concession with a Null amount counts 0 and hides the plan; a Null plan amount
    // counts 0; route 2 has no plan for the class and category.
    QTest::newRow("null concession and null plan") << qint64(3) << 9 << 0.0;
    QTest::newRow("route without a plan") << qint64(3) << 5 << 0.0;
    // Student 4 is discontinued: the month due does not look at the status.
    QTest::newRow("discontinued") << qint64(4) << 4 << 1000.0 + 250 + 3000;
    // Student 5: class without plans; the concession counts by itself.
    QTest::newRow("concession without a plan") << qint64(5) << 7 << 700.0;
    QTest::newRow("concession head only") << qint64(5) << 9 << 700.0;
}

void TestFeeArithmetic::monthDue()
{
    QFETCH(qint64, student);
    QFETCH(int, month);
    QFETCH(double, due);
    QCOMPARE(GetStudentMonthDue(student, month, App::CompanyDatabase()), due);
}

void TestFeeArithmetic::monthDueFailures()
{
    try {
        GetStudentMonthDue(99, 4, App::CompanyDatabase());
        QFAIL("a student without a row has no month due");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(3021));
    }
    for (int m : {0, 13, -1}) {
        try {
            GetStudentMonthDue(1, m, App::CompanyDatabase());
            QFAIL("a month outside 1 to 12 reads no flag");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), qint64(3265));
        }
    }
}

void TestFeeArithmetic::monthListsAndCounts_data()
{
    QTest::addColumn<bool>("isRoute");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("count");
    QTest::newRow("every month") << false << qint64(1)
                                 << "Jan, Feb, Mar, Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec" << 12;
    QTest::newRow("half yearly") << false << qint64(2) << "Mar, Sep, " << 2;
    QTest::newRow("quarterly") << false << qint64(3) << "Jan, Apr, Jul, Oct, " << 4;
    QTest::newRow("no month") << false << qint64(4) << "" << 0;
    QTest::newRow("December only") << false << qint64(6) << "Dec" << 1;
    QTest::newRow("deleted head") << false << qint64(77) << "" << 0;
    QTest::newRow("route of ten months") << true << qint64(1) << "Jan, Feb, Mar, Apr, Jul, Aug, Sep, Oct, Nov, Dec" << 10;
    QTest::newRow("deleted route") << true << qint64(9) << "" << 0;
}

void TestFeeArithmetic::monthListsAndCounts()
{
    QFETCH(bool, isRoute);
    QFETCH(qint64, id);
    QFETCH(QString, list);
    QFETCH(int, count);
    QCOMPARE(isRoute ? RouteMonthList(id, App::CompanyDatabase()) : FeesMonthList(id, App::CompanyDatabase()), list);
    QCOMPARE(isRoute ? RouteMonthCount(id, App::CompanyDatabase()) : FeesMonthCount(id, App::CompanyDatabase()), count);
}

void TestFeeArithmetic::oldBalance_data()
{
    QTest::addColumn<qint64>("student");
    QTest::addColumn<double>("balance");
    // 100 + (250.50 + 40.25) - (100 + 250.50): the receipt with OT1 Null and the one with an
    // empty OT1 count, the miscellaneous one does not, the all-Null one adds nothing.
    QTest::newRow("ordinary receipts with Null and empty OT1") << qint64(1) << 40.25;
    QTest::newRow("Null opening balance, no receipts") << qint64(2) << 0.0;
    QTest::newRow("balance carried and taken in") << qint64(6) << 75.5;
    QTest::newRow("no such student") << qint64(99) << 0.0;
}

void TestFeeArithmetic::oldBalance()
{
    QFETCH(qint64, student);
    QFETCH(double, balance);
    QCOMPARE(GetStudentOldBalance(student, App::CompanyDatabase()), balance);
}

void TestFeeArithmetic::receiptsAndConcessions()
{
    // Miscellaneous receipts count here; Null amounts count 0; the sums are exact to the paisa.
    QCOMPARE(GetStudentTotalReceipts(1, App::CompanyDatabase()), 1999.99);
    QCOMPARE(GetStudentTotalConcession(1, App::CompanyDatabase()), 10.30);
    QCOMPARE(GetStudentTotalReceipts(2, App::CompanyDatabase()), 0.0);
    QCOMPARE(GetStudentTotalConcession(2, App::CompanyDatabase()), 0.0);
}

void TestFeeArithmetic::yearlyReceivable_data()
{
    QTest::addColumn<qint64>("student");
    QTest::addColumn<double>("total");
    // 250 x 4 + 300 x 10; the plan of a deleted head is charged in no month.
    QTest::newRow("plan and route plan") << qint64(6) << 4000.0;
    // Every plan row counts, both Tuition plans included; the Dormant head counts no month.
    QTest::newRow("all plans, concessions not applied") << qint64(1) << (1000.0 + 1.0) * 12 + 500 * 2 + 250 * 4 + 3000 + 300 * 10;
    QTest::newRow("no plans") << qint64(5) << 0.0;
    QTest::newRow("Null plan amount, route without a plan") << qint64(3) << 800.0 * 12;
}

void TestFeeArithmetic::yearlyReceivable()
{
    QFETCH(qint64, student);
    QFETCH(double, total);
    QCOMPARE(GetStudentYearlyReceivable(student, App::CompanyDatabase()), total);
}

void TestFeeArithmetic::yearlyReceivableOfDiscontinuedStudent()
{
    for (qint64 id : {qint64(4), qint64(7), qint64(99)}) {
        try {
            GetStudentYearlyReceivable(id, App::CompanyDatabase());
            QFAIL("a student without a current record has no yearly receivable");
        } catch (const DbError &e) {
            QCOMPARE(e.number(), qint64(3021));
            QCOMPARE(e.text(), QStringLiteral("No current record."));
        }
    }
}

void TestFeeArithmetic::itemsBalance_data()
{
    QTest::addColumn<qint64>("student");
    QTest::addColumn<QDate>("asOf");
    QTest::addColumn<double>("balance");
    QTest::newRow("before any line") << qint64(1) << QDate(2024, 4, 30) << 0.0;
    QTest::newRow("lines of the day count") << qint64(1) << QDate(2024, 5, 3) << 500.0 + 200 + 300 - 100 - 50;
    QTest::newRow("the next day") << qint64(1) << QDate(2024, 5, 4) << 500.0 + 200 + 300 - 100 - 50 + 1000;
    QTest::newRow("no lines") << qint64(2) << QDate(2024, 5, 4) << 0.0;
}

void TestFeeArithmetic::itemsBalance()
{
    QFETCH(qint64, student);
    QFETCH(QDate, asOf);
    QFETCH(double, balance);
    QCOMPARE(GetStudentItemsBalance(student, asOf, App::CompanyDatabase()), balance);
}

void TestFeeArithmetic::failuresReachTheCaller()
{
    // Every rule passes a failed query on to its caller (the windows call the trapping forms of
    // FeeArithmeticTrapped.h; a report lets it reach its own error box instead of printing 0).
    Database closed(QStringLiteral("never-opened"));
    QVERIFY_THROWS_EXCEPTION(DbError, GetStudentOldBalance(1, closed));
    QVERIFY_THROWS_EXCEPTION(DbError, GetStudentTotalReceipts(1, closed));
    QVERIFY_THROWS_EXCEPTION(DbError, GetStudentYearlyReceivable(1, closed));
    QVERIFY_THROWS_EXCEPTION(DbError, GetStudentItemsBalance(1, QDate(2024, 5, 1), closed));
    QVERIFY_THROWS_EXCEPTION(DbError, GetStudentTotalConcession(1, closed));
    QVERIFY_THROWS_EXCEPTION(DbError, GetStudentMonthDue(1, 4, closed));
    QVERIFY_THROWS_EXCEPTION(DbError, FeesMonthCount(1, closed));
    try {
        GetStudentOldBalance(1, closed);
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(3420));
    }
    try {
        GetStudentItemsBalance(1, QDate(), App::CompanyDatabase());
        QFAIL("no date is no balance");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(13));
    }
}

void TestFeeArithmetic::wholeSchoolEqualsPerStudent()
{
    const SchoolDues::Result all = SchoolDues::compute(App::CompanyDatabase());
    QCOMPARE(all.size(), 7);
    for (const SchoolDues::StudentDues &s : all.students()) {
        for (int m = 1; m <= 12; ++m)
            QCOMPARE(s.month[m], GetStudentMonthDue(s.studentId, m, App::CompanyDatabase()));
        QCOMPARE(s.oldBalance, GetStudentOldBalance(s.studentId, App::CompanyDatabase()));
        QCOMPARE(s.totalReceipts, GetStudentTotalReceipts(s.studentId, App::CompanyDatabase()));
        QCOMPARE(s.totalConcession, GetStudentTotalConcession(s.studentId, App::CompanyDatabase()));
    }
    QCOMPARE(all.monthDue(1, 4), 4450.0);
    QCOMPARE(all.monthDue(99, 4), 0.0);
    QVERIFY(all.find(99) == nullptr);

    // Asking for part of the work leaves the rest at 0.
    const SchoolDues::Result dues = SchoolDues::compute(App::CompanyDatabase(), SchoolDues::MonthDues);
    QCOMPARE(dues.monthDue(1, 4), 4450.0);
    QCOMPARE(dues.oldBalance(1), 0.0);
}

void TestFeeArithmetic::rounding_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("halfAway");
    QTest::addColumn<double>("halfEven");
    QTest::newRow("at paise") << 1250.5 << 1250.5 << 1250.5;
    QTest::newRow("sum noise") << 0.1 + 0.2 << 0.3 << 0.3;
    QTest::newRow("half") << 0.125 << 0.13 << 0.12;
    QTest::newRow("half odd") << 0.375 << 0.38 << 0.38;
    QTest::newRow("written half") << 1.005 << 1.01 << 1.0;
    QTest::newRow("negative half") << -0.125 << -0.13 << -0.12;
    QTest::newRow("third") << 100.0 * 33.333 / 100 << 33.33 << 33.33;
    QTest::newRow("tiny") << 0.004 << 0.0 << 0.0;
    QTest::newRow("large") << 987654321.255 << 987654321.26 << 987654321.26;
}

void TestFeeArithmetic::rounding()
{
    QFETCH(double, amount);
    QFETCH(double, halfAway);
    QFETCH(double, halfEven);
    QCOMPARE(Money::roundPaise(amount), halfAway);
    QCOMPARE(Money::roundPaiseHalfEven(amount), halfEven);
}

// Stored amounts into whole paise with the two roundings, and the text shown for them: every
// amount of the program is written with Money::text, so its sign and zero forms matter.
void TestFeeArithmetic::paise_data()
{
    QTest::addColumn<double>("rupees");
    QTest::addColumn<qint64>("halfAway");
    QTest::addColumn<qint64>("halfEven");
    QTest::addColumn<QString>("shown");   // the text of the half-away paise
    QTest::newRow("zero") << 0.0 << qint64(0) << qint64(0) << "0.00";
    QTest::newRow("negative zero") << -0.0 << qint64(0) << qint64(0) << "0.00";
    QTest::newRow("whole") << 1500.0 << qint64(150000) << qint64(150000) << "1500.00";
    QTest::newRow("sum noise") << 0.1 + 0.2 << qint64(30) << qint64(30) << "0.30";
    QTest::newRow("half") << 0.125 << qint64(13) << qint64(12) << "0.13";
    QTest::newRow("written half") << 2.675 << qint64(268) << qint64(268) << "2.68";
    QTest::newRow("negative paisa") << -0.05 << qint64(-5) << qint64(-5) << "-0.05";
    QTest::newRow("negative below a paisa") << -0.004 << qint64(0) << qint64(0) << "0.00";
    QTest::newRow("negative half") << -10.125 << qint64(-1013) << qint64(-1012) << "-10.13";
    QTest::newRow("largest") << 9999999999999.99 << Money::kMaxPaise << Money::kMaxPaise << "9999999999999.99";
    QTest::newRow("beyond the largest") << 1e20 << Money::kMaxPaise << Money::kMaxPaise << "9999999999999.99";
    QTest::newRow("beyond, negative") << -1e20 << -Money::kMaxPaise << -Money::kMaxPaise << "-9999999999999.99";
    QTest::newRow("not a number") << std::nan("") << qint64(0) << qint64(0) << "0.00";
    QTest::newRow("infinite") << HUGE_VAL << qint64(0) << qint64(0) << "0.00";
}

void TestFeeArithmetic::paise()
{
    QFETCH(double, rupees);
    QFETCH(qint64, halfAway);
    QFETCH(qint64, halfEven);
    QFETCH(QString, shown);
    QCOMPARE(Money::paise(rupees), halfAway);
    QCOMPARE(Money::paiseHalfEven(rupees), halfEven);
    QCOMPARE(Money::text(halfAway), shown);
    // The text reads back to the same paise, and the paise back to the rupees shown.
    QCOMPARE(Numbers::leadingPaise(shown).value_or(-1), halfAway);
    QCOMPARE(Money::rupees(halfAway), Numbers::leadingNumber(shown));
}

QTEST_GUILESS_MAIN(TestFeeArithmetic)
#include "tst_feearithmetic.moc"
