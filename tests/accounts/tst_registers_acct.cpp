// The payment and receipt registers and the material issue register: the kinds listed, the date
// range, the lines of one voucher, the filters and the totals.
#include "reports/AccountReports.h"
#include "tst_ledger_fixture.h"

#include <QTest>

using namespace AccountReports;
using namespace LedgerFixture;

// The payment and receipt tests share the Tran rows inserted by init. The material tests add their
// own item lines, because the Tran row of kind Material in init yields no line in that register.
class TestAccountRegisters : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    // Reduces a register to its admission numbers in listed order, so one comparison checks both
    // which rows were chosen and how they were sorted. The default range is the whole of April
    // 2024.
    QStringList regnNos(RegisterKind k, const RegisterFilters &f = {}, QDate from = QDate(2024, 4, 1), QDate to = QDate(2024, 4, 30))
    {
        QStringList out;
        for (const RegisterLine &l : paymentRegister(s->db(), k, from, to, f).lines)
            out << l.regnNo;
        return out;
    }

private slots:
    void init();
    void cleanup() { s.reset(); }
    void kindsAndDates();
    void linesOfOneVoucher();
    void filters_data();
    void filters();
    void materialRegister();
    void materialFilters();
};

void TestAccountRegisters::init()
{
    s = std::make_unique<School>();
    const QDate d(2024, 4, 10);
    // A combined receipt of three students, on one voucher.
    s->addTran(5, QStringLiteral("Combined Receipt"), 3, d, 1, 100, QStringLiteral("Books"), QString(), QStringLiteral("A1"),
               QStringLiteral("Asha"), QStringLiteral("A"));
    // The rows of a combined voucher repeat the id, number and date and differ in student, amount
    // and remark.
    s->addTran(5, QStringLiteral("Combined Receipt"), 3, d, 2, 250.5, QStringLiteral("Bus"), QString(), QStringLiteral("B2"),
               QStringLiteral("Bala"), QStringLiteral("B"));
    s->addTran(5, QStringLiteral("Combined Receipt"), 3, d, 3, 0.5, QVariant(), QString(), QStringLiteral("C3"),
               QStringLiteral("Chitra"), QVariant());   // no remark, no section: still listed unfiltered
    s->addTran(6, QStringLiteral("Receipt"), 4, d, 4, 10, QStringLiteral("x"), QString(), QStringLiteral("D4"), QStringLiteral("Dev"));
    // This row sits on the first day of the default range and the next, on 1 May, is one day past
    // its end. The combined payment below falls on 30 April, the last day.
    s->addTran(2, QStringLiteral("Receipt"), 1, QDate(2024, 4, 1), 5, 1, QString(), QString(), QStringLiteral("E5"));
    s->addTran(3, QStringLiteral("Receipt"), 1, QDate(2024, 5, 1), 6, 1, QString(), QString(), QStringLiteral("F6"));
    s->addTran(4, QStringLiteral("Payment"), 1, d, 7, 70, QString(), QString(), QStringLiteral("G7"));
    s->addTran(7, QStringLiteral("Combined Payment"), 2, QDate(2024, 4, 30), 8, 30, QString(), QString(), QStringLiteral("H8"));
    s->addTran(8, QStringLiteral("Material"), 2, d, 9, 45, QString(), QString(), QStringLiteral("M9"));
}

void TestAccountRegisters::kindsAndDates()
{
    // Both ends of the range count; the other side and material rows never show.
    QCOMPARE(regnNos(RegisterKind::Receipt), (QStringList{"E5", "A1", "B2", "C3", "D4"}));
    // The combined kind is listed together with the plain one: G7 is a Payment, H8 a Combined
    // Payment.
    QCOMPARE(regnNos(RegisterKind::Payment), (QStringList{"G7", "H8"}));
    // A range without rows gives a total of 0.
    QCOMPARE(paymentRegister(s->db(), RegisterKind::Payment, QDate(2024, 6, 1), QDate(2024, 6, 30), {}).totalPaise, 0);
    QCOMPARE(registerHeader(RegisterKind::Receipt), QStringLiteral("RECEIPT REGISTER"));
}

void TestAccountRegisters::linesOfOneVoucher()
{
    // With both ends on the same day, only that day's vouchers 5 and 6 remain: three lines and
    // one.
    const RegisterList r = paymentRegister(s->db(), RegisterKind::Receipt, QDate(2024, 4, 10), QDate(2024, 4, 10), {});
    QCOMPARE(r.lines.size(), 4);
    QCOMPARE(r.lines[0].date, QStringLiteral("10-04-2024"));
    QCOMPARE(r.lines[0].vchNo, QStringLiteral("3"));
    // Lines after the first of a voucher blank the date and number but keep voucherId, so code
    // that needs the voucher must read the id and not the printed number.
    for (int i : {1, 2}) {
        QVERIFY(!r.lines[i].firstOfVoucher);
        QVERIFY(r.lines[i].date.isEmpty() && r.lines[i].vchNo.isEmpty());
        QCOMPARE(r.lines[i].voucherId, 5);
    }
    // The next voucher of the same day shows its own date and number.
    QCOMPARE(r.lines[3].date, QStringLiteral("10-04-2024"));
    QCOMPARE(r.lines[3].vchNo, QStringLiteral("4"));
    // 100 + 250.5 + 0.5 from voucher 5 and 10 from voucher 6 make 361.00. Continuation lines count
    // in full.
    QCOMPARE(r.totalPaise, 36100);
    QCOMPARE(grouped2(r.totalPaise), QStringLiteral("361.00"));
}

// box is an index into the boxes array in filters(), so the numbers here and the order there must
// change together.
void TestAccountRegisters::filters_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("expected");
    // Lower-case "b" finds B2: letter case is ignored.
    QTest::newRow("admission") << 0 << "b" << QStringList{"B2"};
    QTest::newRow("name") << 1 << "ch" << QStringList{"C3"};
    // addTran writes 'Father' into every row, so all five April receipts match.
    QTest::newRow("father") << 2 << "Fa" << QStringList{"E5", "A1", "B2", "C3", "D4"};
    QTest::newRow("class") << 3 << "x" << QStringList{};
    // "B" matches Books and Bus. C3 has a Null remark and drops out once this filter is set,
    // though it is listed without one.
    QTest::newRow("remarks leave out a Null") << 4 << "B" << QStringList{"A1", "B2"};
    QTest::newRow("section") << 5 << "A" << QStringList{"A1"};
    QTest::newRow("quote") << 1 << "D'" << QStringList{};
    // Taken as a wildcard, "%" would match every admission number; taken literally it matches
    // none.
    QTest::newRow("percent is no wildcard") << 0 << "%" << QStringList{};
}

void TestAccountRegisters::filters()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QStringList, expected);
    RegisterFilters f;
    // The order must follow the box numbers of filters_data: 0 is the admission number, 5 the
    // section.
    QString *boxes[] = {&f.regnNo, &f.student1, &f.student2, &f.student3, &f.remarks, &f.section};
    *boxes[box] = typed;
    QCOMPARE(regnNos(RegisterKind::Receipt, f), expected);
}

void TestAccountRegisters::materialRegister()
{
    const QDate d(2024, 4, 10);
    // The subtotals are deliberately not qty times price (2 at 12.5 would be 25): the register
    // shows the stored value, and 0.125 and 0.375 are exact ties for the rounding.
    s->addItemLine(20, 5, d, QStringLiteral("Credit"), QStringLiteral("A1"), QStringLiteral("Notebook"), 2, 12.5, 0.125);
    s->addItemLine(20, 5, d, QStringLiteral("Credit"), QStringLiteral("A1"), QStringLiteral("Pen"), 1, 1234.5, 0.375);
    // Same date and number, another voucher: a line of its own.
    s->addItemLine(21, 5, d, QStringLiteral("Cash"), QStringLiteral("B2"), QStringLiteral("Bag"), 1.5, 0, 0);
    s->addItemLine(22, 1, QDate(2024, 4, 11), QStringLiteral("Cash"), QStringLiteral("C3"), QStringLiteral("Cap"), 1, 1, 1,
                   QString(), QStringLiteral("Payment"));   // not a material line
    // The namespace is spelled out because the test method of the same name hides the function
    // inside this class.
    const MaterialList m = AccountReports::materialRegister(s->db(), d, d, {});
    QCOMPARE(m.lines.size(), 3);
    QCOMPARE(m.lines[0].terms, QStringLiteral("Credit"));
    QCOMPARE(m.lines[0].subtotal, QStringLiteral("0.12"));
    QVERIFY(!m.lines[1].firstOfVoucher);
    // Here the admission number is blanked on continuation lines as well, unlike in the payment
    // register, where each line of a combined voucher names its own student.
    QVERIFY(m.lines[1].regnNo.isEmpty() && m.lines[1].date.isEmpty());
    QCOMPARE(m.lines[1].itemName, QStringLiteral("Pen"));
    QCOMPARE(m.lines[1].price, QStringLiteral("1,234.50"));
    QCOMPARE(m.lines[1].subtotal, QStringLiteral("0.38"));
    QCOMPARE(m.lines[2].regnNo, QStringLiteral("B2"));
    QCOMPARE(m.lines[2].qty, QStringLiteral("1.5"));
    // 2 + 1 + 1.5 over all lines, continuation lines included.
    QCOMPARE(m.totalQty, QStringLiteral("4.5"));
    // The total drops the leading zero, while the line subtotals above keep theirs ("0.12").
    QCOMPARE(m.totalSubtotal, QStringLiteral(".50"));
    // With no lines the totals are empty texts, not "0" or ".00".
    const MaterialList none = AccountReports::materialRegister(s->db(), QDate(2025, 1, 1), QDate(2025, 1, 1), {});
    QVERIFY(none.lines.isEmpty() && none.totalQty.isEmpty() && none.totalSubtotal.isEmpty());
}

void TestAccountRegisters::materialFilters()
{
    const QDate d(2024, 4, 10);
    s->addItemLine(20, 5, d, QStringLiteral("Credit"), QStringLiteral("A1"), QStringLiteral("Notebook"), 2, 1, 2, QStringLiteral("Term 1"));
    s->addItemLine(21, 6, d, QStringLiteral("Credit"), QStringLiteral("B2"), QStringLiteral("Pen"), 2, 1, 2, QVariant());
    MaterialFilters f;
    QCOMPARE(AccountReports::materialRegister(s->db(), d, d, f).lines.size(), 2);   // a Null narration shows unfiltered
    // "term" finds "Term 1" regardless of case, and the line with the Null narration is now left
    // out.
    f.narration = QStringLiteral("term");
    const MaterialList m = AccountReports::materialRegister(s->db(), d, d, f);
    QCOMPARE(m.lines.size(), 1);
    QCOMPARE(m.lines[0].regnNo, QStringLiteral("A1"));
    // Clears the narration filter so that the next check depends on the admission number alone.
    f = {};
    // The quotes are matched as ordinary text, so not even the A1 line is found.
    f.regnNo = QStringLiteral("A1' OR '1'='1");
    QVERIFY(AccountReports::materialRegister(s->db(), d, d, f).lines.isEmpty());
}

// Runs on a QCoreApplication, so code reached from these tests must not create widgets.
QTEST_GUILESS_MAIN(TestAccountRegisters)
#include "tst_registers_acct.moc"
