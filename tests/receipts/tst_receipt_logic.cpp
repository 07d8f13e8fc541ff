// The rules of a fee receipt: numbers in boxes, due months, the grid and its totals, numbering and
// saving, on the small school of ReceiptFixture.
#include "FeeArithmetic.h"
#include "MiscReceipt.h"
#include "ReceiptFixture.h"
#include "ReceiptModify.h"

#include <QTest>
#include <limits>

using namespace Receipts;
using namespace ReceiptFixture;

class TestReceiptLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    DueKey keyOf(qint64 id)
    {
        const auto st = StudentSummary::byId(s->db(), id);
        return DueKey{st->studentId, st->classId, st->categoryId, st->routeId};
    }
    SaveResult save(const QVector<int> &months, qint64 student = A1)
    {
        return saveReceipt(s->db(), entryFor(s->db(), student, months));
    }

private slots:
    void init() { s = std::make_unique<School>(); }
    void cleanup() { s.reset(); }

    void numbers_data();
    void numbers();
    void dueMonths();
    void workedExampleGrid();
    void gridEdges();
    void savedRowsOfWorkedExample();
    void lineOfMonthNotDueIsZero();
    void numbering();
    void numberingPastDoublePrecision_data();
    void numberingPastDoublePrecision();
    void refusals_data();
    void refusals();
    void oldBalanceInAdvance_data();
    void oldBalanceInAdvance();
    void monthsChangedAfterGrid();
    void failurePartWayStoresNothing();
    void concessionRounding();
};

void TestReceiptLogic::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plainText");
    QTest::addColumn<QString>("fixedText");
    QTest::addColumn<bool>("amount");
    QTest::newRow("whole") << "1500" << 1500.0 << "1500" << "1500.00" << true;
    QTest::newRow("decimal") << "1234.5" << 1234.5 << "1234.5" << "1234.50" << true;
    QTest::newRow("empty") << "" << 0.0 << "0" << "0.00" << true;
    QTest::newRow("blanks then number") << "  25x" << 25.0 << "25" << "25.00" << false;
    QTest::newRow("letters") << "abc" << 0.0 << "0" << "0.00" << false;
    QTest::newRow("minus") << "-20" << -20.0 << "-20" << "-20.00" << false;
    QTest::newRow("two points") << "1.2.3" << 1.2 << "1.2" << "1.20" << false;
    QTest::newRow("half away") << "0.125" << 0.125 << "0.125" << "0.13" << true;
    QTest::newRow("point only") << "." << 0.0 << "0" << "0.00" << false;
}

void TestReceiptLogic::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QFETCH(QString, plainText);
    QFETCH(QString, fixedText);
    QFETCH(bool, amount);
    QCOMPARE(readNumber(text), value);
    QCOMPARE(plain(readNumber(text)), plainText);
    QCOMPARE(fixed2(readNumber(text)), fixedText);
    QCOMPARE(isAmountText(text), amount);
    QCOMPARE(plain(2350.0 - 235.12), QStringLiteral("2114.88"));
    QCOMPARE(plain(100.0 / 1500.0 * 100.0), QStringLiteral("6.66666666666667"));
}

void TestReceiptLogic::dueMonths()
{
    Database &db = s->db();
    // No receipt at all: every month, April first, also months in which nothing is charged.
    const QVector<int> all{4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
    QCOMPARE(DueContext::load(db, keyOf(A1)).dueMonths(), all);
    QCOMPARE(DueContext::load(db, keyOf(C3)).dueMonths(), all);   // class without a plan

    // April paid with tuition and transport; May with tuition only (transport is not charged in May).
    QVERIFY(save({4, 5}).ok());
    QVector<int> rest = all.mid(2);
    QCOMPARE(DueContext::load(db, keyOf(A1)).dueMonths(), rest);

    // June paid for tuition and Annual but not transport: June stays due for transport alone.
    ReceiptEntry e = entryFor(db, A1, {6});
    for (GridRow &r : e.grid.rows)
        r.ticked = !r.transport;
    e.concessionAmt = plain(e.grid.tickedConcession());
    const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(e.grid.oldBalance))), QString(), e.concessionAmt);
    e.receiptAmt = c.receiptAmt;
    e.netFees = c.netFees;
    QVERIFY(saveReceipt(db, e).ok());
    DueContext ctx = DueContext::load(db, keyOf(A1));
    QVERIFY(ctx.monthDue(6));
    // A student without a route is not due for transport: D-4 with June's tuition paid is not due.
    QVERIFY(saveReceipt(db, entryFor(db, D4, {6})).ok());
    QVERIFY(!DueContext::load(db, keyOf(D4)).monthDue(6));

    // A fee head added and planned after a month was received makes it due again.
    addHead(db, 9, QStringLiteral("Sports"), QStringLiteral("Monthly"), {6});
    db.exec(QStringLiteral("INSERT INTO FeesPlan (FeesPlanID, FeesID, FeesName, FeesValue, ClassID, CategoryID) VALUES (9, 9, 'Sports', 70, 1, 1)"));
    QVERIFY(DueContext::load(db, keyOf(D4)).monthDue(6));

    // A miscellaneous receipt names no month and never makes one received.
    MiscEntry m;
    m.student = *StudentSummary::byId(db, C3);
    m.date = QDate(2024, 4, 3);
    m.receiptNo = QString::number(nextReceiptNo(db).value());
    m.lines = {{1, QStringLiteral("Tuition"), 100000}};
    QVERIFY(saveMiscReceipt(db, m).ok());
    QCOMPARE(DueContext::load(db, keyOf(C3)).dueMonths(), all);
}

void TestReceiptLogic::workedExampleGrid()
{
    // April and May ticked; Tuition due in both at 1000 with a concession of 100; transport due in
    // April only at 300; old balance 50.
    const DuesGrid g = buildDuesGrid(s->db(), keyOf(A1), {5, 4});
    QCOMPARE(g.months, (QVector<int>{4, 5}));
    QCOMPARE(g.rows.size(), 2);
    QCOMPARE(g.rows[0].name, QStringLiteral("Tuition"));
    QCOMPARE(g.rows[0].feesId, 1);
    QCOMPARE(*g.rows[0].cells[0], 1000.0);
    QCOMPARE(*g.rows[0].cells[1], 1000.0);
    QCOMPARE(g.rows[0].total, 2000.0);
    QCOMPARE(g.rows[1].name, QStringLiteral("Transport Fees"));
    QCOMPARE(g.rows[1].feesId, 0);
    QCOMPARE(*g.rows[1].cells[0], 300.0);
    QVERIFY(!g.rows[1].cells[1]);
    QCOMPARE(g.columnSums(), (QVector<double>{1300.0, 1000.0, 2300.0}));
    QCOMPARE(fixed2(g.oldBalance), QStringLiteral("50.00"));
    QCOMPARE(fixed2(fromPaise(Money::paise(g.gridTotal()) + Money::paise(g.oldBalance))), QStringLiteral("2350.00"));
    QCOMPARE(plain(g.tickedConcession()), QStringLiteral("200"));
    QCOMPARE(g.reason(), QStringLiteral("Sibling"));
    const NetChain c = netChain(QStringLiteral("2350.00"), QString(), QStringLiteral("200"));
    QCOMPARE(c.netFees, QStringLiteral("2150"));
    QCOMPARE(c.receiptAmt, QStringLiteral("2150"));
    QCOMPARE(c.balAmt, QStringLiteral("0"));

    // Unticking the Tuition row lowers the totals and takes its concession out.
    DuesGrid u = g;
    u.rows[0].ticked = false;
    QCOMPARE(u.columnSums(), (QVector<double>{300.0, 0.0, 300.0}));
    QCOMPARE(u.tickedConcession(), 0.0);
}

void TestReceiptLogic::gridEdges()
{
    Database &db = s->db();
    // No month ticked: no row, the total is the old balance.
    DuesGrid none = buildDuesGrid(db, keyOf(A1), {});
    QVERIFY(none.rows.isEmpty());
    QCOMPARE(none.columnSums(), (QVector<double>{0.0}));
    QCOMPARE(none.tickedConcession(), 0.0);
    // Library is flagged every month but planned for no class: never a row. Class II has no plan.
    const DuesGrid sep = buildDuesGrid(db, keyOf(A1), {9});
    QStringList names;
    for (const GridRow &r : sep.rows)
        names << r.name;
    QCOMPARE(names, (QStringList{QStringLiteral("Tuition"), QStringLiteral("Exam"), QStringLiteral("Transport Fees")}));
    QVERIFY(buildDuesGrid(db, keyOf(C3), {4, 5}).rows.isEmpty());
    QVERIFY(!DueContext::load(db, keyOf(C3)).anythingPlanned());
    // A head already received for every ticked month gets no row and no concession.
    QVERIFY(save({4}).ok());
    const DuesGrid again = buildDuesGrid(db, keyOf(A1), {4});
    QVERIFY(again.rows.isEmpty());
    QCOMPARE(again.tickedConcession(), 0.0);
    // Received for April, due in May: the row has an empty April cell and counts the concession once.
    const DuesGrid mixed = buildDuesGrid(db, keyOf(A1), {4, 5});
    QCOMPARE(mixed.rows.size(), 1);
    QVERIFY(!mixed.rows[0].cells[0]);
    QCOMPARE(mixed.tickedConcession(), 100.0);
}

void TestReceiptLogic::savedRowsOfWorkedExample()
{
    Database &db = s->db();
    const SaveResult r = save({4, 5});
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.voucherId, 1);
    QCOMPARE(r.receiptNo, 1);
    QCOMPARE(r.lines, 4);
    const Row v = *db.first(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = 1"));
    QCOMPARE(v.text(QStringLiteral("MonthsSelected")), QStringLiteral("Apr May "));
    QVERIFY(v.isNull(QStringLiteral("OT1")));
    QCOMPARE(v.amount(QStringLiteral("TotalFees")), 2350.0);
    QCOMPARE(v.amount(QStringLiteral("ConcessionAmt")), 200.0);
    QCOMPARE(v.amount(QStringLiteral("NetFees")), 2150.0);
    QCOMPARE(v.amount(QStringLiteral("ReceiptAmt")), 2150.0);
    QCOMPARE(v.amount(QStringLiteral("BalAmt")), 0.0);
    QCOMPARE(v.amount(QStringLiteral("OldBalance")), 50.0);
    QCOMPARE(v.text(QStringLiteral("PaymentMode")), QStringLiteral("Cash"));
    QCOMPARE(v.text(QStringLiteral("SectionName")), QStringLiteral("A"));
    QCOMPARE(v.text(QStringLiteral("HouseName")), QStringLiteral("Red"));
    QCOMPARE(v.text(QStringLiteral("Date")), QStringLiteral("2024-05-10"));
    QStringList lines;
    for (const Row &l : db.query(QStringLiteral("SELECT Month, FeesName, FeesID, FeesValue, MonthsSelected, ReceiptNo, CasteName "
                                                "FROM FeesTransaction WHERE VoucherID = 1 ORDER BY rowid")))
        lines << QStringLiteral("%1 %2 %3 %4 [%5] %6 %7")
                     .arg(l.text(QStringLiteral("Month")), l.text(QStringLiteral("FeesName")))
                     .arg(l.id(QStringLiteral("FeesID")))
                     .arg(l.amount(QStringLiteral("FeesValue")))
                     .arg(l.text(QStringLiteral("MonthsSelected")))
                     .arg(l.id(QStringLiteral("ReceiptNo")))
                     .arg(l.text(QStringLiteral("CasteName")));
    QCOMPARE(lines, (QStringList{QStringLiteral("Apr Tuition 1 1000 [Apr May ] 1 OBC"), QStringLiteral("Apr Transport Fees 0 300 [Apr May ] 1 OBC"),
                                 QStringLiteral("May Tuition 1 1000 [Apr May ] 1 OBC"), QStringLiteral("May Transport Fees 0 0 [Apr May ] 1 OBC")}));
    // The next receipt's old balance follows: 50 taken over and nothing left.
    QCOMPARE(GetStudentOldBalance(A1, db), 0.0);
    // A second receipt gets the next voucher id and number.
    const SaveResult r2 = save({6});
    QCOMPARE(r2.voucherId, 2);
    QCOMPARE(r2.receiptNo, 2);
}

void TestReceiptLogic::lineOfMonthNotDueIsZero()
{
    // Annual is charged in June only: with May and June ticked its May line has amount 0.
    QVERIFY(save({5, 6}).ok());
    const QVariant may = s->db().scalar(QStringLiteral("SELECT FeesValue FROM FeesTransaction WHERE FeesID = 2 AND Month = 'May'"));
    const QVariant jun = s->db().scalar(QStringLiteral("SELECT FeesValue FROM FeesTransaction WHERE FeesID = 2 AND Month = 'Jun'"));
    QCOMPARE(may.toDouble(), 0.0);
    QCOMPARE(jun.toDouble(), 500.0);
    // An unticked row gives no line in any month.
    ReceiptEntry e = entryFor(s->db(), A1, {7, 8});
    QCOMPARE(e.grid.rows[0].name, QStringLiteral("Tuition"));
    e.grid.rows[0].ticked = false;
    e.concessionAmt = plain(e.grid.tickedConcession());
    const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(e.grid.oldBalance))), QString(), e.concessionAmt);
    e.receiptAmt = c.receiptAmt;
    e.netFees = c.netFees;
    const SaveResult r = saveReceipt(s->db(), e);
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.lines, 2);
    QCOMPARE(r.concessionAmt, 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ? AND FeesID = 1"), {r.voucherId}), 0);
}

void TestReceiptLogic::numbering()
{
    Database &db = s->db();
    QCOMPARE(nextReceiptNo(db).value(), 1);
    QCOMPARE(defaultReceiptDate(db), QDate::currentDate());
    QVERIFY(!receiptNumberLocked(db));
    QVERIFY(save({4}).ok());
    QCOMPARE(defaultReceiptDate(db), QDate(2024, 5, 10));

    // A number already used is refused, and nothing is stored.
    ReceiptEntry e = entryFor(db, D4, {4});
    e.receiptNo = QStringLiteral("1");
    SaveResult r = saveReceipt(db, e);
    QCOMPARE(r.status, SaveResult::Refused);
    QCOMPARE(r.refusal.message, QStringLiteral("Receipt No. 1 has already been used. Please enter another Receipt No."));
    QCOMPARE(r.refusal.field, QStringLiteral("ReceiptNo"));
    for (const char *bad : {"", "0", "x"}) {
        e.receiptNo = QString::fromLatin1(bad);
        QCOMPARE(saveReceipt(db, e).status, SaveResult::Refused);
    }
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 1);

    // Locked by the options: the next free number is taken in place of a used one.
    db.exec(QStringLiteral("UPDATE Options SET OT10 = 'Y'"));
    QVERIFY(receiptNumberLocked(db));
    e.receiptNo = QStringLiteral("1");
    e.receiptNoLocked = true;
    r = saveReceipt(db, e);
    QVERIFY(r.ok());
    QCOMPARE(r.receiptNo, 2);

    // Monthly and miscellaneous receipts share the sequence; a typed number far ahead moves it on.
    MiscEntry m;
    m.student = *StudentSummary::byId(db, C3);
    m.date = QDate(2024, 6, 1);
    m.receiptNo = QString::number(nextReceiptNo(db).value());
    m.lines = {{3, QStringLiteral("Exam"), 25000}};
    QCOMPARE(saveMiscReceipt(db, m).receiptNo, 3);
    QCOMPARE(nextReceiptNo(db).value(), 4);
}

void TestReceiptLogic::numberingPastDoublePrecision_data()
{
    QTest::addColumn<qint64>("largest");   // the receipt renumbered to it
    QTest::addColumn<qint64>("next");      // 0: no number follows
    QTest::newRow("2^53 + 1") << qint64(9007199254740993LL) << qint64(9007199254740994LL);
    QTest::newRow("the largest 64-bit number") << std::numeric_limits<qint64>::max() << qint64(0);
}

void TestReceiptLogic::numberingPastDoublePrecision()
{
    QFETCH(qint64, largest);
    QFETCH(qint64, next);
    Database &db = s->db();
    db.exec(QStringLiteral("UPDATE Options SET OT10 = 'Y'"));
    const SaveResult first = save({4});
    QVERIFY(first.ok());
    db.exec(QStringLiteral("UPDATE FeesVoucher SET ReceiptNo = ?"), {largest});
    db.exec(QStringLiteral("UPDATE FeesTransaction SET ReceiptNo = ?"), {largest});
    // Read back with every digit, as the modification window shows it.
    QCOMPARE(loadStoredReceipt(db, first.voucherId)->receiptNo, QString::number(largest));

    QCOMPARE(nextReceiptNo(db).value_or(0), next);
    ReceiptEntry e = entryFor(db, D4, {4});
    e.receiptNoLocked = true;
    const SaveResult r = saveReceipt(db, e);
    if (next != 0) {
        QVERIFY2(r.ok(), qPrintable(r.text()));
        QCOMPARE(r.receiptNo, next);
    } else {
        QCOMPARE(r.status, SaveResult::Refused);
        QCOMPARE(r.refusal.field, QStringLiteral("ReceiptNo"));
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 1);
        // A number typed while the lock is off is still taken.
        e.receiptNoLocked = false;
        e.receiptNo = QStringLiteral("2");
        QVERIFY(saveReceipt(db, e).ok());
    }
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE ReceiptNo < 0")), 0);
    QCOMPARE(feeReceiptFaults(db), QString());
}

void TestReceiptLogic::refusals_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("late fees with letters") << "lateFees" << "25a" << "Late Fees must be an amount (digits and a point).";
    QTest::newRow("received above net") << "receiptAmt" << "2150.01" << "Receipt Amt can not be more than the Net Fees.";
    QTest::newRow("received negative") << "receiptAmt" << "-5" << "Receipt Amt must be an amount (digits and a point).";
    QTest::newRow("concession above total") << "concessionAmt" << "9999" << "Net Fees must be Total Fees + Late Fees - Concession Amt.";
    QTest::newRow("net typed over") << "netFees" << "100" << "Net Fees must be Total Fees + Late Fees - Concession Amt.";
    QTest::newRow("no student") << "regnNo" << "" << "Please select a student";
    QTest::newRow("receipt number no other can follow")
        << "receiptNo" << "9223372036854775807"
        << "Receipt No. 9223372036854775807 is too large: no further Receipt No. could follow it. Please enter a smaller Receipt No.";
    // A number of 10,000 digits is quoted by its start and end, not whole.
    QTest::newRow("receipt number of 10,000 digits")
        << "receiptNo" << QString(9992, QLatin1Char('1')) + "23456789"
        << "Receipt No. 111111111111111111111111...23456789 (10000 characters) is too large: no further Receipt No. could follow "
           "it. Please enter a smaller Receipt No.";
    // An amount no receipt can hold is refused naming the box it was typed in.
    const QString tooLong = QStringLiteral(" is too large: an amount has at most 13 digits before the point.");
    QTest::newRow("late fees of 17 digits") << "lateFees" << "99999999999999999" << "Late Fees" + tooLong;
    QTest::newRow("old balance of 17 digits") << "oldBalance" << "99999999999999999" << "Old Balance" + tooLong;
    QTest::newRow("concession of 17 digits") << "concessionAmt" << "99999999999999999" << "Concession Amt" + tooLong;
    QTest::newRow("received of 17 digits") << "receiptAmt" << "99999999999999999" << "Receipt Amt" + tooLong;
    QTest::newRow("late fees taking the net past 13 digits")
        << "lateFees" << "9999999999999" << "Late Fees is too large: the Net Fees would have more than 13 digits before the point.";
    QTest::newRow("old balance taking the total past 13 digits")
        << "oldBalance" << "9999999999999" << "Old Balance is too large: the Total Fees would have more than 13 digits before the point.";
}

void TestReceiptLogic::refusals()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, message);
    ReceiptEntry e = entryFor(s->db(), A1, {4, 5});
    if (box == QLatin1String("lateFees"))
        e.lateFees = text;
    else if (box == QLatin1String("receiptAmt"))
        e.receiptAmt = text;
    else if (box == QLatin1String("concessionAmt"))
        e.concessionAmt = text;
    else if (box == QLatin1String("netFees"))
        e.netFees = text;
    else if (box == QLatin1String("regnNo"))
        e.student.regnNo = text;
    else if (box == QLatin1String("oldBalance"))
        e.oldBalance = text;
    else if (box == QLatin1String("receiptNo"))
        e.receiptNo = text;
    const SaveResult r = saveReceipt(s->db(), e);
    QCOMPARE(r.status, SaveResult::Refused);
    QCOMPARE(r.refusal.message, message);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);

    // A concession above the total with the net following it: negative net is refused too.
    ReceiptEntry n = entryFor(s->db(), A1, {4, 5});
    n.concessionAmt = QStringLiteral("9999");
    n.netFees = netChain(QStringLiteral("2350.00"), QString(), n.concessionAmt).netFees;
    n.receiptAmt = QStringLiteral("0");
    QCOMPARE(saveReceipt(s->db(), n).refusal.message, QStringLiteral("Concession Amt can not be more than the Total Fees and Late Fees."));
    // Nothing to receive at all: a student without old balance and no month.
    ReceiptEntry z = entryFor(s->db(), D4, {});
    QCOMPARE(saveReceipt(s->db(), z).refusal.message, QStringLiteral("No Fees has been added to save"));
}

void TestReceiptLogic::oldBalanceInAdvance_data()
{
    // D-4 pays April's tuition of 1000 with an advance from the year before (an opening balance
    // below 0).
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("concession");
    QTest::addColumn<QString>("received");   // empty: the net, as proposed
    QTest::addColumn<qint64>("net");         // paise
    QTest::addColumn<QString>("refusal");
    QTest::newRow("advance below the fees") << -500.0 << "" << "" << qint64(50000) << "";
    QTest::newRow("advance above the fees, nothing received") << -1500.0 << "" << "0" << qint64(-50000) << "";
    QTest::newRow("advance above the fees, something received")
        << -1500.0 << "" << "1" << qint64(0) << "Receipt Amt can not be more than the Net Fees.";
    QTest::newRow("concession up to the fees") << -500.0 << "1000" << "0" << qint64(-50000) << "";
    QTest::newRow("concession above the fees")
        << -500.0 << "1000.01" << "0" << qint64(0) << "Concession Amt can not be more than the Total Fees and Late Fees.";
}

void TestReceiptLogic::oldBalanceInAdvance()
{
    QFETCH(double, opening);
    QFETCH(QString, concession);
    QFETCH(QString, received);
    QFETCH(qint64, net);
    QFETCH(QString, refusal);
    Database &db = s->db();
    db.exec(QStringLiteral("UPDATE Student SET ON1 = ? WHERE StudentID = ?"), {opening, qint64(D4)});
    ReceiptEntry e = entryFor(db, D4, {4});
    QCOMPARE(e.oldBalance, fixed2(opening));
    if (!concession.isEmpty())
        e.concessionAmt = concession;
    e.netFees = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(opening))), QString(), e.concessionAmt).netFees;
    e.receiptAmt = received.isEmpty() ? e.netFees : received;
    const SaveResult r = saveReceipt(db, e);
    if (!refusal.isEmpty()) {
        QCOMPARE(r.status, SaveResult::Refused);
        QCOMPARE(r.refusal.message, refusal);
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
        return;
    }
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.oldBalance, Money::paise(opening));
    QCOMPARE(r.netFees, net);
    QCOMPARE(r.balAmt, net - Money::paise(readNumber(e.receiptAmt)));
    QCOMPARE(feeReceiptFaults(db), QString());
}

void TestReceiptLogic::monthsChangedAfterGrid()
{
    ReceiptEntry e = entryFor(s->db(), A1, {4, 5});
    e.tickedMonths = {4, 6};
    SaveResult r = saveReceipt(s->db(), e);
    QCOMPARE(r.status, SaveResult::Refused);
    QCOMPARE(r.refusal.field, QStringLiteral("ShowFees"));
    QVERIFY(r.refusal.message.startsWith(QStringLiteral("The months ticked have changed")));
    // Never built, months ticked.
    e.grid = DuesGrid();
    QVERIFY(saveReceipt(s->db(), e).refusal.message.startsWith(QStringLiteral("Please press OK")));
    // Built for another student.
    ReceiptEntry o = entryFor(s->db(), A1, {4});
    o.student = *StudentSummary::byId(s->db(), D4);
    QCOMPARE(saveReceipt(s->db(), o).status, SaveResult::Refused);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
}

void TestReceiptLogic::failurePartWayStoresNothing()
{
    Database &db = s->db();
    db.exec(QStringLiteral("CREATE TRIGGER t_fail AFTER INSERT ON FeesTransaction WHEN NEW.Month = 'May' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const SaveResult r = save({4, 5});
    QCOMPARE(r.status, SaveResult::Failed);
    QVERIFY(r.errorText.contains(QStringLiteral("disk full")));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction")), 0);
    // The student who vanished meanwhile is refused, not half-stored.
    db.exec(QStringLiteral("DROP TRIGGER t_fail"));
    ReceiptEntry e = entryFor(db, D4, {4});
    db.exec(QStringLiteral("DELETE FROM Student WHERE StudentID = ?"), {D4});
    QCOMPARE(saveReceipt(db, e).status, SaveResult::Refused);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 0);
}

void TestReceiptLogic::concessionRounding()
{
    // A rate of 12.5 on total fees of 1001.00 gives 125.12 (the half to the even neighbour).
    QCOMPARE(plain(round2Even(1001.0 * (12.5 / 100.0))), QStringLiteral("125.12"));
    QCOMPARE(plain(round2Even(2350.0 * (10.0 / 100.0))), QStringLiteral("235"));
    // Stored amounts are whole paise and add up: a concession of a third of a rupee typed with
    // more decimals is stored rounded, and the net follows the stored figures.
    ReceiptEntry e = entryFor(s->db(), A1, {4});
    e.concessionAmt = QStringLiteral("33.333");
    const NetChain c = netChain(QStringLiteral("1350.00"), QStringLiteral("10.125"), e.concessionAmt);
    e.lateFees = QStringLiteral("10.125");
    e.netFees = c.netFees;
    e.receiptAmt = QStringLiteral("1000.50");
    const SaveResult r = saveReceipt(s->db(), e);
    QVERIFY2(r.ok(), qPrintable(r.text()));
    const Row v = *s->db().first(QStringLiteral("SELECT * FROM FeesVoucher"));
    QCOMPARE(Money::paise(v.amount(QStringLiteral("ConcessionAmt"))), 3333);
    QCOMPARE(Money::paise(v.amount(QStringLiteral("LateFees"))), 1013);
    const qint64 net = Money::paise(v.amount(QStringLiteral("TotalFees"))) + Money::paise(v.amount(QStringLiteral("LateFees"))) -
                       Money::paise(v.amount(QStringLiteral("ConcessionAmt")));
    QCOMPARE(Money::paise(v.amount(QStringLiteral("NetFees"))), net);
    QCOMPARE(Money::paise(v.amount(QStringLiteral("BalAmt"))), net - 100050);
}

QTEST_GUILESS_MAIN(TestReceiptLogic)
#include "tst_receipt_logic.moc"
