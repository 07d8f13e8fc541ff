// The shared rules of the student account tables: one key sequence over every kind of voucher,
// numbering, saving / saving again / deleting in one transaction, browsing.
#include "AccountRules.h"
#include "AppState.h"
#include "TestSupport.h"

#include <QTest>

using namespace Accounts;

namespace {

// Builds the header row as column and value pairs. The kind column is called TransactionType here
// and in item lines, but TranType in account lines.
Fields head(const QString &kind, double vchNo, const QDate &date, double total = 0)
{
    return {{QStringLiteral("TransactionType"), kind}, {QStringLiteral("VchNo"), vchNo},
            {QStringLiteral("Date"), dateValue(date)},  {QStringLiteral("TotalAmount"), total}};
}

// An item line belongs to a material voucher, so the kind is fixed. It has no student; on credit
// terms the student stands in the account line that material() adds.
Fields itemLine(double vchNo, const QDate &date, qint64 itemId, double subtotal)
{
    return {{QStringLiteral("TransactionType"), kMaterial}, {QStringLiteral("VchNo"), vchNo},
            {QStringLiteral("Date"), dateValue(date)},       {QStringLiteral("ItemId"), itemId},
            {QStringLiteral("Subtotal"), subtotal}};
}

// The DC side comes from debitCreditOf(), the same function the tests check, so a literal "D" or
// "C" is compared separately in savedVoucherRows() and saveAgainAndDelete(). For material the side
// is an empty text.
Fields tranLine(const QString &kind, double vchNo, const QDate &date, qint64 student, double amount)
{
    return {{QStringLiteral("TranType"), kind},       {QStringLiteral("VchNo"), vchNo},
            {QStringLiteral("Date"), dateValue(date)}, {QStringLiteral("StudentID"), student},
            {QStringLiteral("DC"), debitCreditOf(kind)}, {QStringLiteral("Amount"), amount}};
}

// Every item line costs 10 and the ItemIds run from 1, so a test can foresee the rows: material(5,
// d1, 3, true) gives one header with total 30, three item lines and one account line of 30 for
// student 1. Without credit there is no account line at all.
VoucherRows material(double vchNo, const QDate &date, int lines, bool credit)
{
    VoucherRows r;
    r.header = head(kMaterial, vchNo, date, 10.0 * lines);
    for (int i = 1; i <= lines; ++i)
        r.items << itemLine(vchNo, date, i, 10.0);
    if (credit)
        r.accountLines << tranLine(kMaterial, vchNo, date, 1, 10.0 * lines);
    return r;
}

// Amount i goes to student i + 1. The header is built after the loop because its TotalAmount is
// the sum of the lines; {100.5, 20, 0.25} gives 120.75.
VoucherRows payment(const QString &kind, double vchNo, const QDate &date, const QVector<double> &amounts)
{
    VoucherRows r;
    double total = 0;
    for (int i = 0; i < amounts.size(); ++i) {
        r.accountLines << tranLine(kind, vchNo, date, i + 1, amounts[i]);
        total += amounts[i];
    }
    r.header = head(kind, vchNo, date, total);
    return r;
}

// Every row of every voucher, as text, to compare a database before and after a failed step.
QString snapshot(Database &db)
{
    QString s;
    // Transaction is an SQL keyword and needs its quotes. The fixed order by key and rowid keeps
    // two snapshots comparable, since without it the engine may return the same rows in another
    // order.
    for (const char *t : {"Voucher", "\"Transaction\"", "Tran"})
        for (const Row &r : db.query(QStringLiteral("SELECT * FROM %1 ORDER BY VoucherID, rowid").arg(QLatin1String(t)))) {
            for (int i = 0; i < r.size(); ++i)
                s += r.value(i).toString() + QLatin1Char('|');
            s += QLatin1Char('\n');
        }
    return s;
}

// A table name cannot be bound as a value, so it is put into the text, in quotes for the sake of
// Transaction. The key is bound.
qint64 count(Database &db, const QString &table, qint64 id)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE VoucherID = ?").arg(table), {id}).toLongLong();
}

// The tests rely on d1 < d2 < d3: browsing sorts by these dates, and in numbering() no material
// voucher may fall on d3.
const QDate d1(2024, 4, 10), d2(2024, 5, 2), d3(2024, 6, 20);

} // namespace

// Qt Test calls init() and cleanup() around every test function, and around every row of a
// data-driven one. Each row therefore starts with a new company database whose first voucher key
// is 1, which is why the tests can name keys outright.
class TestAccountRules : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> pf;
    // The database is asked for on every call, not kept, because init() opens a company anew for
    // each test.
    Database &db() { return App::CompanyDatabase(); }

private slots:
    void init()
    {
        pf = std::make_unique<TestSupport::ProgramFolder>();
        pf->openCompany();
    }
    // Runs after a failed test as well, so one test's folder object does not live on into the
    // next.
    void cleanup() { pf.reset(); }

    void oneKeySequenceOverAllKinds();
    void savedVoucherRows();
    void failuresLeaveStoredVoucherWhole_data();
    void failuresLeaveStoredVoucherWhole();
    void saveAgainAndDelete();
    void numbering_data();
    void numbering();
    void settings_data();
    void settings();
    void browsing_data();
    void browsing();
    void studentLookupIsBound();
};

void TestAccountRules::oneKeySequenceOverAllKinds()
{
    // Asking for the next key reserves nothing: the first save below still gets 1.
    QCOMPARE(nextVoucherId(db()), 1);
    QCOMPARE(nextItemId(db()), 1);
    QCOMPARE(saveNewVoucher(db(), material(1, d1, 1, false)), 1);
    QCOMPARE(saveNewVoucher(db(), payment(kPayment, 1, d1, {5})), 2);
    QCOMPARE(saveNewVoucher(db(), payment(kReceipt, 1, d1, {5})), 3);
    // A key stored by another program copy counts, whatever its kind.
    db().exec(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType) VALUES (7, 'Combined Receipt')"));
    // The next key is the largest stored one plus one, 7 + 1 = 8; the free keys 4 to 6 are not
    // filled.
    QCOMPARE(saveNewVoucher(db(), material(2, d1, 1, true)), 8);
    // Gaps stay; the largest key is given again only after its voucher is deleted.
    QVERIFY(deleteVoucher(db(), 3) > 0);
    QCOMPARE(nextVoucherId(db()), 9);
    QVERIFY(deleteVoucher(db(), 8) > 0);
    QCOMPARE(nextVoucherId(db()), 8);
    // The result is the number of rows removed, so an unknown key gives 0 and no exception.
    QCOMPARE(deleteVoucher(db(), 42), 0);
}

void TestAccountRules::savedVoucherRows()
{
    // A payment with three lines: one header, three account lines with their own amounts and side.
    const qint64 p = saveNewVoucher(db(), payment(kPayment, 4, d2, {100.5, 20, 0.25}));
    QCOMPARE(count(db(), QStringLiteral("Voucher"), p), 1);
    QCOMPARE(count(db(), QStringLiteral("Transaction"), p), 0);
    const Rows lines = voucherAccountLines(db(), p);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].amount("Amount"), 100.5);
    QCOMPARE(lines[2].amount("Amount"), 0.25);
    for (const Row &r : lines) {
        QCOMPARE(r.text("DC"), QStringLiteral("D"));
        QCOMPARE(r.id("VoucherID"), p);
        QCOMPARE(dateFrom(r["Date"]), d2);
    }
    // The three amounts have exact binary forms, so their sum can be compared without a tolerance.
    QCOMPARE(voucherHeader(db(), p)->amount("TotalAmount"), 120.75);

    // The number taken at the moment of saving reaches every row of the voucher.
    VoucherRows m = material(0, d2, 3, true);
    // The voucher is built with number 0 and atSave puts in 77 while saving. The checks below look
    // at header, item lines and account line, since a number changed in the header alone would
    // leave the rows of one voucher disagreeing.
    m.atSave = [](Database &, VoucherRows &r) { setEverywhere(r, QStringLiteral("VchNo"), 77); };
    const qint64 id = saveNewVoucher(db(), m);
    QCOMPARE(voucherHeader(db(), id)->id("VchNo"), 77);
    const Rows items = voucherItems(db(), id);
    QCOMPARE(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(items[i].id("VchNo"), 77);
        QCOMPARE(items[i].id("ItemId"), i + 1);   // line order kept
    }
    QCOMPARE(voucherAccountLines(db(), id).value(0).id("VchNo"), 77);

    // A voucher without lines is never written.
    const QString before = snapshot(db());
    VoucherRows empty;
    empty.header = head(kMaterial, 1, d1);
    QVERIFY_THROWS_EXCEPTION(Refused, saveNewVoucher(db(), empty));
    // Here a stored voucher with three item lines is at stake. The refusal must leave those lines
    // in place, which the snapshot comparison confirms.
    QVERIFY_THROWS_EXCEPTION(Refused, saveVoucherAgain(db(), id, empty));
    QCOMPARE(snapshot(db()), before);

    QCOMPARE(debitCreditOf(kCombinedReceipt), QStringLiteral("C"));
    QCOMPARE(debitCreditOf(kMaterial), QString());
    // Material counts as a charge although its DC side is empty, so the side alone cannot tell
    // charges from receipts.
    QVERIFY(isChargeKind(kCombinedPayment) && isChargeKind(kMaterial) && !isChargeKind(kReceipt));
}

void TestAccountRules::failuresLeaveStoredVoucherWhole_data()
{
    QTest::addColumn<QString>("failingTable");
    QTest::addColumn<int>("step");   // 0 new save, 1 save again (rewrite), 2 save again (edit in place), 3 delete
    // Three tables times four steps give twelve rows. Transaction stands without quotes here
    // because the trigger statement adds them.
    for (const char *t : {"Voucher", "Transaction", "Tran"}) {
        QTest::addRow("new, %s fails", t) << QString::fromLatin1(t) << 0;
        QTest::addRow("again, %s fails", t) << QString::fromLatin1(t) << 1;
        QTest::addRow("in place, %s fails", t) << QString::fromLatin1(t) << 2;
        QTest::addRow("delete, %s fails", t) << QString::fromLatin1(t) << 3;
    }
}

void TestAccountRules::failuresLeaveStoredVoucherWhole()
{
    QFETCH(QString, failingTable);
    QFETCH(int, step);
    // On credit terms with two items the voucher has rows in all three tables. Without the account
    // line a delete would touch nothing in Tran and that trigger would never fire.
    const qint64 id = saveNewVoucher(db(), material(3, d1, 2, true));
    const QString before = snapshot(db());
    // The engine refuses the last kind of write of the step on one table: everything done before
    // it in the same step must be undone.
    const QString when = step == 3 ? QStringLiteral("DELETE") : QStringLiteral("INSERT");
    // RAISE(ABORT) undoes only the statement that hit the trigger and leaves the transaction open.
    // Undoing the earlier statements is therefore up to the save and delete functions, and that is
    // what is tested.
    db().exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE %2 ON \"%1\" BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                  .arg(failingTable, when));
    // Editing in place changes the header with an UPDATE, which the INSERT trigger does not see,
    // so this case needs a trigger of its own.
    if (step == 2 && failingTable == QLatin1String("Voucher"))
        db().exec(QStringLiteral("CREATE TRIGGER fail_upd BEFORE UPDATE ON Voucher BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    bool threw = false;
    try {
        switch (step) {
        case 0: saveNewVoucher(db(), material(4, d2, 3, true)); break;
        // The new version differs in date and number of lines, so a half-finished rewrite would
        // show in the snapshot.
        case 1: saveVoucherAgain(db(), id, material(3, d3, 1, true)); break;
        case 2: saveVoucherAgain(db(), id, material(3, d3, 1, true), HeaderWrite::EditInPlace); break;
        default: deleteVoucher(db(), id); break;
        }
    } catch (const DbError &e) {
        threw = true;
        // The text proves that the trigger stopped the step and not some other database error.
        QVERIFY(e.text().contains(QLatin1String("disk full")));
    }
    QVERIFY(threw);
    // Checked before the snapshot: the same connection would also see changes not yet committed,
    // so equal rows alone would not show that the transaction has ended.
    QVERIFY(!db().inTransaction());
    QCOMPARE(snapshot(db()), before);
}

void TestAccountRules::saveAgainAndDelete()
{
    const qint64 id = saveNewVoucher(db(), material(5, d1, 3, true));
    // The fixture rows never carry PurchaseBillNo, so this value tells a rewritten header from an
    // edited one.
    db().exec(QStringLiteral("UPDATE Voucher SET PurchaseBillNo = 'kept' WHERE VoucherID = ?"), {id});
    // A second voucher as control: saving again or deleting by the wrong condition would change
    // its counts.
    const qint64 other = saveNewVoucher(db(), material(6, d1, 2, true));

    // Again on cash terms with a line fewer and a new date: same key, the credit line gone.
    saveVoucherAgain(db(), id, material(5, d3, 2, false));
    QCOMPARE(count(db(), QStringLiteral("Voucher"), id), 1);
    QCOMPARE(count(db(), QStringLiteral("Transaction"), id), 2);
    QCOMPARE(count(db(), QStringLiteral("Tran"), id), 0);
    QCOMPARE(dateFrom(voucherHeader(db(), id)->value("Date")), d3);
    QVERIFY(voucherHeader(db(), id)->isNull("PurchaseBillNo"));   // a rewrite starts the row afresh
    // And back on credit terms: the account line comes back.
    saveVoucherAgain(db(), id, material(5, d3, 2, true));
    QCOMPARE(count(db(), QStringLiteral("Tran"), id), 1);
    // The other voucher is untouched.
    QCOMPARE(count(db(), QStringLiteral("Transaction"), other), 2);
    QCOMPARE(count(db(), QStringLiteral("Tran"), other), 1);

    // Payment and receipt vouchers edit their header in place and replace their lines.
    const qint64 p = saveNewVoucher(db(), payment(kCombinedReceipt, 2, d1, {10, 20}));
    // CashDetails1 is not among the fields saved next, so it survives only if the header row is
    // updated and not replaced.
    db().exec(QStringLiteral("UPDATE Voucher SET CashDetails1 = 'cheque' WHERE VoucherID = ?"), {p});
    saveVoucherAgain(db(), p, payment(kCombinedReceipt, 2, d2, {30, 40, 50}), HeaderWrite::EditInPlace);
    const auto h = voucherHeader(db(), p);
    QCOMPARE(h->text("CashDetails1"), QStringLiteral("cheque"));
    QCOMPARE(h->text("TransactionType"), kCombinedReceipt);
    // 30 + 40 + 50 = 120: the total follows the new lines, not the old 10 + 20.
    QCOMPARE(h->amount("TotalAmount"), 120.0);
    const Rows lines = voucherAccountLines(db(), p);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0].text("DC"), QStringLiteral("C"));
    QCOMPARE(lines[2].amount("Amount"), 50.0);

    // A voucher deleted meanwhile by another program copy is written anew under its key.
    QVERIFY(deleteVoucher(db(), p) > 0);
    // With no header left to edit, EditInPlace must insert one. An UPDATE matching no row is no
    // error in SQL, so the missing header has to be noticed.
    saveVoucherAgain(db(), p, payment(kCombinedReceipt, 2, d2, {30}), HeaderWrite::EditInPlace);
    QCOMPARE(count(db(), QStringLiteral("Voucher"), p), 1);
    QCOMPARE(count(db(), QStringLiteral("Tran"), p), 1);

    // Delete removes every row of the voucher and nothing else.
    QCOMPARE(deleteVoucher(db(), id), 1 + 2 + 1);
    // The four rows reported above are the header, two item lines and the account line from the
    // last save on credit terms.
    QCOMPARE(count(db(), QStringLiteral("Voucher"), id) + count(db(), QStringLiteral("Transaction"), id) +
                 count(db(), QStringLiteral("Tran"), id),
             0);
    QCOMPARE(count(db(), QStringLiteral("Transaction"), other), 2);
}

// The expected numbers follow from the vouchers numbering() stores: material 1 to 9 on d1 and 10
// to 14 on d2. Automatic takes the largest of all, 14 + 1 = 15, and Daily on d1 takes 9 + 1 = 10.
// On d3 there are only a payment and a receipt, so Daily starts at 1.
void TestAccountRules::numbering_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("expected");   // -1: nothing proposed
    QTest::newRow("automatic over every date") << "Automatic" << d3 << qint64(15);
    QTest::newRow("daily, a date with vouchers") << "Daily" << d1 << qint64(10);
    QTest::newRow("daily, first of its date") << "Daily" << d3 << qint64(1);
    QTest::newRow("manual") << "Manual" << d1 << qint64(-1);
    QTest::newRow("not required") << "Not Required" << d1 << qint64(-1);
}

void TestAccountRules::numbering()
{
    QFETCH(QString, setting);
    QFETCH(QDate, date);
    QFETCH(qint64, expected);
    // Nothing stored yet: 1 under both counting settings.
    if (expected > 0)
        QCOMPARE(proposeMaterialVchNo(db(), numberingOf(setting), date).value(), 1);
    // Going past 9 matters: compared as text, "9" would beat "14" and Automatic would propose 10
    // instead of 15.
    for (int n = 1; n <= 14; ++n)
        saveNewVoucher(db(), material(n, n <= 9 ? d1 : d2, 1, false));
    // Payment and receipt vouchers never count in the material numbering, and the other way round.
    saveNewVoucher(db(), payment(kPayment, 90, d3, {1}));
    saveNewVoucher(db(), payment(kCombinedReceipt, 40, d3, {1}));
    const auto got = proposeMaterialVchNo(db(), numberingOf(setting), date);
    // A failed QCOMPARE leaves the function, so the value is read below only when there is one.
    QCOMPARE(got.has_value(), expected > 0);
    if (expected > 0)
        QCOMPARE(*got, expected);

    QVERIFY(materialVchNoUsed(db(), 7));
    // Number 90 is taken, but by a payment, so it is still free for material.
    QVERIFY(!materialVchNoUsed(db(), 90));
    QVERIFY(!materialVchNoUsed(db(), 15));
    // Each group counts for itself: 90 + 1 for payments and 40 + 1 for receipts, though both
    // vouchers lie on the same date.
    QCOMPARE(nextVchNoOfKinds(db(), paymentKinds()), 91);
    QCOMPARE(nextVchNoOfKinds(db(), receiptKinds()), 41);
    QVERIFY(vchNoUsedOfKinds(db(), receiptKinds(), 40));
    QVERIFY(!vchNoUsedOfKinds(db(), paymentKinds(), 40));
    // Number 3 is used by a material voucher only.
    QVERIFY(!vchNoUsedOfKinds(db(), receiptKinds(), 3));
}

// Any stored text that is not exactly one of the known words falls back to Manual, under which no
// number is proposed.
void TestAccountRules::settings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("automatic") << "Automatic" << int(Numbering::Automatic);
    QTest::newRow("daily") << "Daily" << int(Numbering::Daily);
    QTest::newRow("not required") << "Not Required" << int(Numbering::NotRequired);
    QTest::newRow("manual") << "Manual" << int(Numbering::Manual);
    QTest::newRow("other case is no match") << "automatic" << int(Numbering::Manual);
    QTest::newRow("empty") << "" << int(Numbering::Manual);
}

void TestAccountRules::settings()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    // There is no WHERE, so this needs the settings row a new company already has; on an empty
    // table it would change nothing.
    db().exec(QStringLiteral("UPDATE VoucherNumbering1 SET Sale = ?, Receipt = ?"), {stored, QStringLiteral("Daily")});
    QCOMPARE(int(numberingSetting(db(), QStringLiteral("Sale"))), expected);
    QCOMPARE(numberingText(db(), QStringLiteral("Receipt")), QStringLiteral("Daily"));
    // A column name cannot be bound like a value. Text that holds more than a column name must end
    // in an error and not read from another table.
    QVERIFY_THROWS_EXCEPTION(DbError, numberingText(db(), QStringLiteral("Sale FROM Items --")));
    db().exec(QStringLiteral("DELETE FROM VoucherNumbering1"));
    // With the settings row gone the answer is Manual, the same as for an unknown text, and not an
    // exception.
    QCOMPARE(numberingSetting(db(), QStringLiteral("Sale")), Numbering::Manual);
}

// Vouchers sort by date, then number, which gives the keys 4, 2, 3, 1. With a voucher shown, First
// and Previous look only at smaller keys, Next and Last only at larger ones. First and Next take
// the earliest of those in sort order, Previous and Last the latest. With none shown, all vouchers
// of the kind take part.
void TestAccountRules::browsing_data()
{
    // Keys 1..4 are material vouchers entered in this order with the dates 20 Jun, 10 Apr, 2 May,
    // 10 Apr (the same date as key 2 but a smaller number); key 5 is a payment of 1 Apr.
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("expected");   // 0: "No More Records"
    QTest::newRow("none shown, first") << qint64(0) << int(Browse::First) << qint64(4);
    QTest::newRow("none shown, next") << qint64(0) << int(Browse::Next) << qint64(4);
    QTest::newRow("none shown, previous") << qint64(0) << int(Browse::Previous) << qint64(1);
    QTest::newRow("none shown, last") << qint64(0) << int(Browse::Last) << qint64(1);
    // The smaller keys are 1 (20 Jun) and 2 (10 Apr). First takes the earlier date, key 2, while
    // Previous in the next row takes the later one, key 1.
    QTest::newRow("3 shown, first") << qint64(3) << int(Browse::First) << qint64(2);
    QTest::newRow("3 shown, previous: later date, smaller key") << qint64(3) << int(Browse::Previous) << qint64(1);
    QTest::newRow("3 shown, next") << qint64(3) << int(Browse::Next) << qint64(4);
    QTest::newRow("2 shown, next") << qint64(2) << int(Browse::Next) << qint64(4);
    // The larger keys are 3 (2 May) and 4 (10 Apr), so Last gives 3 and Next, in the row above,
    // gives 4.
    QTest::newRow("2 shown, last") << qint64(2) << int(Browse::Last) << qint64(3);
    QTest::newRow("first entered, first") << qint64(1) << int(Browse::First) << qint64(0);
    QTest::newRow("first entered, previous") << qint64(1) << int(Browse::Previous) << qint64(0);
    QTest::newRow("last entered, next") << qint64(4) << int(Browse::Next) << qint64(0);
    QTest::newRow("last entered, last") << qint64(4) << int(Browse::Last) << qint64(0);
}

void TestAccountRules::browsing()
{
    QFETCH(qint64, shown);
    QFETCH(int, step);
    QFETCH(qint64, expected);
    // The keys in browsing_data() come from the order of these saves, so moving a line changes the
    // expected results.
    saveNewVoucher(db(), material(1, d3, 1, false));
    saveNewVoucher(db(), material(2, d1, 1, false));
    saveNewVoucher(db(), material(3, d2, 1, false));
    saveNewVoucher(db(), material(1, d1, 1, false));
    // This payment is dated before every material voucher. If the kind were ignored, First with
    // none shown would give key 5 instead of 4.
    saveNewVoucher(db(), payment(kPayment, 1, QDate(2024, 4, 1), {1}));
    // Keys start at 1, so 0 can stand both for no voucher shown and, through value_or, for no
    // voucher found.
    const auto got = browseVoucher(db(), {kMaterial}, shown, Browse(step));
    QCOMPARE(got.value_or(0), expected);
    // Payment vouchers browse only among their own kind.
    QCOMPARE(browseVoucher(db(), paymentKinds(), 0, Browse::First).value_or(0), 5);
}

void TestAccountRules::studentLookupIsBound()
{
    // A doubled quote in SQL text stands for one, so the stored numbers are O'Neil and X' OR
    // '1'='1. The first id is above 2147483647, the largest a signed 32-bit integer holds.
    db().exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName, FName, ClassID, ClassName, OT1) VALUES "
                             "(3000000000, 'O''Neil', 'Ann', NULL, 4, 'IV', 'Active'), (2, 'X'' OR ''1''=''1', 'Bob', 'Sam', "
                             "1, 'I', 'Discontinued')"));
    const auto s = StudentSummary::byRegnNo(db(), QStringLiteral("O'Neil"));
    // The fields below are read through s, so the test must stop here if nobody was found.
    QVERIFY(s);
    QCOMPARE(s->studentId, Q_INT64_C(3000000000));   // ids beyond 32 bits
    // A NULL father's name reads as an empty text.
    QCOMPARE(s->fatherName, QString());
    QCOMPARE(s->classId, 4);
    QVERIFY(!s->discontinued());
    // Put straight into the SQL, this text would close the quote and make the condition true for
    // every student. Bound as a value it is just an admission number nobody has.
    QVERIFY(!StudentSummary::byRegnNo(db(), QStringLiteral("x' OR '1'='1' --")));
    // The same kind of text finds its student when it really is the stored number, so quotes are
    // neither rejected nor stripped.
    QVERIFY(StudentSummary::byRegnNo(db(), QStringLiteral("X' OR '1'='1"))->discontinued());
    const Fields names = studentNameFields(*s);
    // The fields are read by position, first name at 0 and class name at 2, so a change of order
    // in studentNameFields() shows here.
    QCOMPARE(names[0].second.toString(), QStringLiteral("Ann"));
    QCOMPARE(names[2].second.toString(), QStringLiteral("IV"));
    QCOMPARE(studentPairFields(*s).size(), 12);
}

// Runs with a QCoreApplication only, so nothing called from these tests may need widgets or a
// screen. The include after it brings in the moc code for the class, which is needed because
// Q_OBJECT stands in a .cpp file.
QTEST_GUILESS_MAIN(TestAccountRules)
#include "tst_account_rules.moc"
