// Student balances: who is listed as on a date, the filters, whole-paise balances and agreement
// with the balance of one student worked by the per-student procedure.
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "reports/AccountReports.h"
#include "tst_ledger_fixture.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QTest>

using namespace AccountReports;
using namespace LedgerFixture;

class TestBalances : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    QStringList listed(const BalanceFilters &f = {}, const QDate &asOn = QDate(2024, 12, 31))
    {
        QStringList out;
        for (const BalanceLine &l : studentBalances(s->db(), asOn, f).lines)
            out << QStringLiteral("%1=%2").arg(l.regnNo, fixed2(l.balancePaise));
        return out;
    }

private slots:
    void init();
    void cleanup() { s.reset(); }
    void whoIsListed();
    void asOnDate();
    void filters_data();
    void filters();
    void settledAccountInWholePaise();
    void agreesWithThePerStudentBalance();
    void rowsInAnyOrderWithoutTheIndexes();
    void undatedAndLaterRows_data();
    void undatedAndLaterRows();
    void statusComparesWithoutCase();
    void demoSchoolVouchersAgree();
};

void TestBalances::init()
{
    s = std::make_unique<School>();
    s->addStudent({1, "A1", "Asha", "Ravi", "V", "A", "Active"});
    s->addStudent({2, "B2", "Bala", "Suresh", "IV", "B", "Active"});
    s->addStudent({3, "C3", "Chitra", "Mohan", "IV", nullptr, nullptr});   // no section, no status
    s->addStudent({4, "D4", "Dev", "Kiran", "V", "A", "Discontinued"});
    s->addStudent({5, "E5", "Esha", "Naveen", "V", "A", "Active"});
    s->addStudent({6, "F_6", "Farah", "Imran", "V", "A", "Active"}, QVariant(), QStringLiteral("Route 2"));
    const QDate d(2024, 6, 1);
    s->addTran(1, QStringLiteral("Payment"), 1, d, 1, 500);
    s->addTran(2, QStringLiteral("Receipt"), 1, d, 1, 200);
    s->addTran(3, QStringLiteral("Combined Payment"), 2, d, 2, 80.25);
    s->addTran(4, QStringLiteral("Material"), 3, d, 3, 40);
    s->addTran(5, QStringLiteral("Payment"), 4, d, 4, 1000);          // discontinued: never listed
    s->addTran(6, QStringLiteral("Payment"), 5, d, 5, 100);
    s->addTran(7, QStringLiteral("Combined Receipt"), 5, d, 5, 150);  // receipts exceed charges
    s->addTran(8, QStringLiteral("Payment"), 6, d, 6, 10);
}

void TestBalances::whoIsListed()
{
    // Class name, then admission number; a Null status or section hides nobody.
    QCOMPARE(listed(), (QStringList{"B2=80.25", "C3=40.00", "A1=300.00", "F_6=10.00"}));
    const BalanceList all = studentBalances(s->db(), QDate(2024, 12, 31), {});
    QCOMPARE(all.totalPaise, 43025);
    QCOMPARE(all.lines[1].section, QString());
}

void TestBalances::asOnDate()
{
    s->addTran(9, QStringLiteral("Payment"), 7, QDate(2024, 7, 1), 1, 1.5);
    QCOMPARE(listed({}, QDate(2024, 5, 31)), QStringList());
    QCOMPARE(listed({}, QDate(2024, 6, 30)).value(2), QStringLiteral("A1=300.00"));
    QCOMPARE(listed({}, QDate(2024, 7, 1)).value(2), QStringLiteral("A1=301.50"));   // the day itself counts
}

void TestBalances::filters_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("admission prefix, any case") << 0 << "a" << QStringList{"A1=300.00"};
    QTest::newRow("name") << 1 << "Ch" << QStringList{"C3=40.00"};
    QTest::newRow("father") << 2 << "ra" << QStringList{"A1=300.00"};
    QTest::newRow("class") << 3 << "IV" << QStringList{"B2=80.25", "C3=40.00"};
    QTest::newRow("section leaves out a Null section") << 4 << "A" << QStringList{"A1=300.00", "F_6=10.00"};
    QTest::newRow("category Null is left out when typed") << 5 << "Gen" << QStringList{"B2=80.25", "C3=40.00", "A1=300.00"};
    QTest::newRow("route") << 6 << "Route 2" << QStringList{"F_6=10.00"};
    QTest::newRow("house") << 7 << "bl" << QStringList{"B2=80.25", "C3=40.00", "A1=300.00", "F_6=10.00"};
    QTest::newRow("underscore matches itself") << 0 << "F_" << QStringList{"F_6=10.00"};
    QTest::newRow("percent matches itself") << 0 << "%" << QStringList{};
    QTest::newRow("quote is plain text") << 1 << "O'" << QStringList{};
    QTest::newRow("star is any run") << 0 << "*" << QStringList{"B2=80.25", "C3=40.00", "A1=300.00", "F_6=10.00"};
}

void TestBalances::filters()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    BalanceFilters f;
    QString *boxes[] = {&f.regnNo, &f.student1, &f.student2, &f.student3, &f.section, &f.category, &f.route, &f.house};
    *boxes[box] = typed;
    QCOMPARE(listed(f), expected);
}

void TestBalances::settledAccountInWholePaise()
{
    // 0.1 + 0.2 charged and 0.3 received: settled, whatever the float sum says.
    s->addStudent({20, "Z9", "Zoya", "Amit", "X", "A", "Active"});
    s->addTran(30, QStringLiteral("Payment"), 8, QDate(2024, 6, 2), 20, 0.1);
    s->addTran(31, QStringLiteral("Payment"), 9, QDate(2024, 6, 2), 20, 0.2);
    s->addTran(32, QStringLiteral("Receipt"), 8, QDate(2024, 6, 2), 20, 0.3);
    QVERIFY(!listed().join(',').contains(QStringLiteral("Z9")));
    QCOMPARE(balancesAsOn(s->db(), QDate(2024, 12, 31)).value(20, -1), 0);
    // 0.1 + 0.2 charged and 0.29 received: one paisa owed, and listed.
    s->addStudent({21, "Z8", "Zara", "Amit", "X", "A", "Active"});
    s->addTran(33, QStringLiteral("Payment"), 10, QDate(2024, 6, 2), 21, 0.1);
    s->addTran(34, QStringLiteral("Payment"), 11, QDate(2024, 6, 2), 21, 0.2);
    s->addTran(35, QStringLiteral("Receipt"), 9, QDate(2024, 6, 2), 21, 0.29);
    QVERIFY2(listed().contains(QStringLiteral("Z8=0.01")), qPrintable(listed().join(',')));
}

void TestBalances::agreesWithThePerStudentBalance()
{
    // Many students, random kinds, amounts and dates: the grouped balances equal the per-student
    // procedure to the paisa for every student, on several dates.
    QRandomGenerator rng(7);
    const QStringList kinds{"Payment", "Combined Payment", "Material", "Receipt", "Combined Receipt", "Other"};
    Transaction tx(s->db());
    for (int i = 100; i < 160; ++i) {
        s->addStudent({i, "R", "N", "F", "C", "S", "Active"});
        for (int k = 0; k < 8; ++k)
            s->addTran(1000 + i * 10 + k, kinds[rng.bounded(kinds.size())], k, QDate(2024, 4, 1).addDays(rng.bounded(300)), i,
                       rng.bounded(100000) / 100.0);
    }
    // Kinds that only look like a counted kind, and rows of a counted kind without an amount.
    const QDate d0(2024, 4, 1);
    int v = 5000;
    for (const char *kind : {"payment", "Payment ", "Receipts", "Combined  Receipt", "Materia", ""})
        s->addTran(++v, QString::fromLatin1(kind), 1, d0, 100, 7.5);
    // Letters in any case count; a byte next to a letter in the code table, a tab for the space,
    // a zero byte inside or after the kind, or a letter outside A to Z do not.
    int w = 3000;
    for (const QString &kind : {QStringLiteral("PAYMENT"), QStringLiteral("mAtErIaL"), QStringLiteral("COMBINED receipt"),
                                QStringLiteral("Combined PAYMENT"), QStringLiteral("P@yment"), QStringLiteral("Receip\x7f"),
                                QStringLiteral("Combined\tPayment"), QStringLiteral("Combined") + QChar(0) + QStringLiteral("Receipt"),
                                QStringLiteral("Payment") + QChar(0), QStringLiteral("Pаyment") /* Cyrillic a */,
                                QStringLiteral("RECEİPT")})
        s->addTran(++w, kind, 1, d0, 102 + (w % 3), 11.25);
    s->addTran(++v, QStringLiteral("Receipt"), 1, d0, 101, 0);
    s->addStudent({160, "R", "N", "F", "C", "S", "Active"});
    for (const char *kind : {"Payment", "Receipt"}) {
        s->addTran(++v, QString::fromLatin1(kind), 1, d0, 101, 0);
        s->addTran(++v, QString::fromLatin1(kind), 1, d0, 160, 0);
    }
    s->db().exec(QStringLiteral("UPDATE Tran SET Amount = NULL WHERE VoucherID > 5006"));
    tx.commit();
    for (const QDate &d : {QDate(2024, 4, 1), QDate(2024, 9, 15), QDate(2025, 3, 31)}) {
        const QHash<qint64, qint64> grouped = balancesAsOn(s->db(), d);
        // The list holds exactly the students who owe, each with the same balance.
        QHash<qint64, qint64> listed;
        for (const BalanceLine &l : studentBalances(s->db(), d, {}).lines)
            listed.insert(l.studentId, l.balancePaise);
        for (int i = 100; i <= 160; ++i) {
            const qint64 expected = Money::paise(GetStudentItemsBalance(i, d, s->db()));
            QCOMPARE(grouped.value(i, 0), expected);
            QCOMPARE(listed.value(i, 0), std::max<qint64>(expected, 0));
        }
    }
}

void TestBalances::rowsInAnyOrderWithoutTheIndexes()
{
    // A file without the student indexes on Tran: the rows come in the order they were written,
    // a student's rows far apart. Each student still gets the sum of all his rows; rows without a
    // student count for nobody.
    s->addTran(40, QStringLiteral("Payment"), 12, QDate(2024, 6, 3), 2, 19.75);
    s->addTran(41, QStringLiteral("Receipt"), 10, QDate(2024, 6, 3), 1, 50);
    s->addTran(42, QStringLiteral("Material"), 13, QDate(2024, 6, 4), 3, 0.05);
    s->addTran(43, QStringLiteral("Payment"), 14, QDate(2024, 6, 4), 1, 0.25);
    s->db().exec(QStringLiteral("INSERT INTO Tran (VoucherID, TranType, Date, StudentID, Amount) VALUES (44, 'Payment', ?, NULL, 900)"),
                 {dateValue(QDate(2024, 6, 4))});
    const QStringList expected{"B2=100.00", "C3=40.05", "A1=250.25", "F_6=10.00"};
    QCOMPARE(listed(), expected);
    s->db().exec(QStringLiteral("DROP INDEX ix_Tran_Balance"));
    s->db().exec(QStringLiteral("DROP INDEX ix_Tran_StudentID"));
    QCOMPARE(listed(), expected);
    const QHash<qint64, qint64> all = balancesAsOn(s->db(), QDate(2024, 12, 31));
    QCOMPARE(all.value(1), 25025);
    QCOMPARE(all.value(5), -5000);
    QVERIFY(!all.contains(0));
    QCOMPARE(all.size(), 6);
}

void TestBalances::undatedAndLaterRows_data()
{
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<bool>("dropDateIndex");
    QTest::addColumn<QStringList>("onDay");     // as on 31-12-2024
    QTest::addColumn<QStringList>("later");     // as on 15-01-2025
    const QStringList before{"B2=80.25", "C3=40.00", "A1=300.00", "F_6=10.00"};
    const QStringList after{"C3=40.00", "A1=399.00", "F_6=10.00"};
    const QVariant later = dateValue(QDate(2025, 1, 15));
    QTest::newRow("a row after the day") << later << false << before << after;
    QTest::newRow("a row without a date") << QVariant() << false << before << before;
    QTest::newRow("a row with an empty date") << QVariant(QStringLiteral("")) << false << after << after;   // sorts first
    QTest::newRow("a row after the day, no date index") << later << true << before << after;
    QTest::newRow("a row without a date, no date index") << QVariant() << true << before << before;
}

void TestBalances::undatedAndLaterRows()
{
    // Whether or not a row falls after the day (or has no date) decides how the day is tested;
    // either way each balance equals the per-student procedure's, on days before, on and after it.
    QFETCH(QVariant, date);
    QFETCH(bool, dropDateIndex);
    QFETCH(QStringList, onDay);
    QFETCH(QStringList, later);
    if (dropDateIndex)
        s->db().exec(QStringLiteral("DROP INDEX ix_Tran_Date"));
    s->db().exec(QStringLiteral("INSERT INTO Tran (VoucherID, TranType, Date, StudentID, Amount) VALUES (50, 'Payment', ?, 1, 99)"),
                 {date});
    s->db().exec(QStringLiteral("INSERT INTO Tran (VoucherID, TranType, Date, StudentID, Amount) VALUES (51, 'Receipt', ?, 2, 80.25)"),
                 {date});
    for (const QDate &d : {QDate(2024, 12, 31), QDate(2025, 1, 15), QDate(2026, 1, 1)}) {
        const QHash<qint64, qint64> all = balancesAsOn(s->db(), d);
        for (qint64 id = 1; id <= 6; ++id)
            QCOMPARE(all.value(id, 0), Money::paise(GetStudentItemsBalance(id, d, s->db())));
    }
    QCOMPARE(listed({}, QDate(2024, 12, 31)), onDay);
    QCOMPARE(listed({}, QDate(2025, 1, 15)), later);
}

void TestBalances::statusComparesWithoutCase()
{
    // The status is compared as its column compares: "DISCONTINUED" is discontinued too.
    s->db().exec(QStringLiteral("UPDATE Student SET OT1 = 'DISCONTINUED' WHERE StudentID = 1"));
    s->db().exec(QStringLiteral("UPDATE Student SET OT1 = 'discontinued ' WHERE StudentID = 6"));   // not the same word
    QCOMPARE(listed(), (QStringList{"B2=80.25", "C3=40.00", "F_6=10.00"}));
}

void TestBalances::demoSchoolVouchersAgree()
{
    // The demo school's year of payment and receipt vouchers: every voucher's total is the sum of
    // its lines, and the balances list agrees to the paisa with the lines, student by student.
    const QString folder = QDir(s->folder()).filePath(QStringLiteral("Demo"));
    const DemoSchool::Summary sum = DemoSchool::make(folder, 300, 3);
    QVERIFY(sum.paymentVouchers >= 24 && sum.receiptVouchers > 0);
    Database db(QStringLiteral("demo-balances"));
    db.open(sum.file);
    // The school's material vouchers on credit have Tran rows of their own.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran t JOIN Voucher v ON v.VoucherID = t.VoucherID "
                                      "WHERE v.TransactionType <> 'Material'")).toInt(),
             sum.accountLines);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher v WHERE ROUND(v.TotalAmount * 100) <> "
                                      "(SELECT ROUND(SUM(t.Amount) * 100) FROM Tran t WHERE t.VoucherID = v.VoucherID)"))
                 .toInt(),
             0);
    QVERIFY(db.scalar(QStringLiteral("SELECT MIN(c) FROM (SELECT COUNT(*) AS c FROM Tran t JOIN Voucher v ON v.VoucherID = t.VoucherID "
                                     "WHERE v.TransactionType <> 'Material' GROUP BY t.VoucherID)")).toInt() > 5);
    QHash<qint64, qint64> expected;
    for (const Row &r : db.query(QStringLiteral("SELECT StudentID, TranType, DC, Amount FROM Tran")))
    {
        // Payments and material issued on credit are charges; receipts are credits.
        const QString type = r.text("TranType");
        const bool charge = type == QLatin1String("Combined Payment") || type == QLatin1String("Payment") || type == QLatin1String("Material");
        expected[r.id("StudentID")] += (charge ? 1 : -1) * Money::paise(r.amount("Amount"));
    }
    const BalanceList list = studentBalances(db, QDate(2025, 3, 31), {});
    QVERIFY(list.lines.size() > 10);
    qint64 total = 0;
    int owing = 0;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it)
        if (it.value() > 0) {
            total += it.value();
            ++owing;
        }
    QCOMPARE(list.lines.size(), owing);
    QCOMPARE(list.totalPaise, total);
    for (const BalanceLine &l : list.lines) {
        QCOMPARE(l.balancePaise, expected.value(l.studentId));
        QCOMPARE(Money::paise(GetStudentItemsBalance(l.studentId, QDate(2025, 3, 31), db)), l.balancePaise);
    }
    // On a day inside the year (the rows after it left out), every student of the school: the list holds
    // exactly the students the per-student procedure finds owing, and every balance is the procedure's.
    const QDate midYear(2024, 9, 30);
    const QHash<qint64, qint64> all = balancesAsOn(db, midYear);
    QMap<qint64, qint64> owingByProcedure, owingListed;
    for (const Row &r : db.query(QStringLiteral("SELECT StudentID, OT1 FROM Student"))) {
        const qint64 id = r.id("StudentID");
        const qint64 paise = Money::paise(GetStudentItemsBalance(id, midYear, db));
        QCOMPARE(all.value(id, 0), paise);
        if (paise > 0 && r.text("OT1") != QLatin1String("Discontinued"))
            owingByProcedure.insert(id, paise);
    }
    for (const BalanceLine &l : studentBalances(db, midYear, {}).lines)
        owingListed.insert(l.studentId, l.balancePaise);
    QVERIFY(owingListed.size() > 10);
    QCOMPARE(owingListed, owingByProcedure);
}

QTEST_GUILESS_MAIN(TestBalances)
#include "tst_balances.moc"
