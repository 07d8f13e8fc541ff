// The rules of material vouchers and of the item master: line arithmetic in paise, the rows a
// cash and a credit voucher are stored as, numbering at the moment of saving, saving again,
// refusals, and items.
#include "DemoSchool.h"
#include "SaleFixture.h"

#include <QTemporaryDir>

#include <QTest>

using namespace Accounts;
using namespace SaleFixture;

// Checks material vouchers and items against a real database, calling the accounts functions
// directly with no window. A typical test builds a voucher with voucherFor, stores it with
// saveMaterialVoucher, then reads the rows back both as raw header, item and account rows and
// through loadMaterialVoucher. The School held in s is the state the tests share; it is made anew
// before each test function and each data row, so keys and voucher numbers start over and exact
// values can be expected. The demo school test works on a database file of its own instead.
class TestSaleLogic : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    // The reference is good only between init and cleanup, because the School that owns the
    // database is replaced for the next run.
    Database &db() { return s->db(); }

private slots:
    void init() { s = std::make_unique<School>(); }
    // Runs after a failed test too, so rows left by a check that returned early do not reach the
    // next one.
    void cleanup() { s.reset(); }

    void lineArithmetic_data();
    void lineArithmetic();
    void storedRows_data();
    void storedRows();
    void numberAtSave_data();
    void numberAtSave();
    void saveAgain();
    void refusals();
    void typedNumbers_data();
    void typedNumbers();
    void numbersPastDoublePrecision();
    void items();
    void demoSchoolMaterials();
};

void TestSaleLogic::lineArithmetic_data()
{
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<qint64>("amount");
    // 1 x 0.125 is 12.5 paise, exactly halfway, and goes to the even 12; in the next row 37.5 goes
    // to the even 38. Plain rounding up would give 13 and fail here.
    QTest::newRow("half to even, down") << 1.0 << 0.125 << qint64(12);
    QTest::newRow("half to even, up") << 1.0 << 0.375 << qint64(38);
    QTest::newRow("decimal quantity") << 2.5 << 3.0 << qint64(750);
    QTest::newRow("3 x 12.5") << 3.0 << 12.5 << qint64(3750);
    // As doubles, 3 x 0.1 comes to slightly more than 0.3; the amount must still be exactly 30
    // paise.
    QTest::newRow("tenths that do not add up in binary") << 3.0 << 0.1 << qint64(30);
    QTest::newRow("nothing") << 0.0 << 5.0 << qint64(0);
}

void TestSaleLogic::lineArithmetic()
{
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(qint64, amount);
    QCOMPARE(lineAmountPaise(qty, price), amount);
    // The reverse direction: an amount of 10 over a quantity of 4 is 1000 / 4 = 250 paise each.
    // Over 3 it is 333.33, rounded to 333, so price times quantity need not give the amount back.
    QCOMPARE(priceForAmountPaise(4, 10).value(), 250);
    QCOMPARE(priceForAmountPaise(3, 10).value(), 333);
    // A quantity of zero has no price, so the result is empty instead of a division by zero.
    QVERIFY(!priceForAmountPaise(0, 10));
}

void TestSaleLogic::storedRows_data()
{
    QTest::addColumn<QString>("terms");
    QTest::addColumn<QString>("regn");
    QTest::newRow("cash") << "Cash" << "A-1";
    QTest::newRow("credit") << "Credit" << "A-1";
    QTest::newRow("credit, id beyond 32 bits") << "Credit" << "Z-9";
    QTest::newRow("credit, no father's name") << "Credit" << "O'Neil";
}

void TestSaleLogic::storedRows()
{
    QFETCH(QString, terms);
    QFETCH(QString, regn);
    // A payment voucher first: the material voucher takes the next key of the one sequence.
    VoucherRows pay;
    // Its key 1 makes the material voucher's key 2 while its Vch No is still 1, so a mix-up of key
    // and number shows up below.
    pay.header = {{QStringLiteral("TransactionType"), kPayment}};
    pay.accountLines << Fields{{QStringLiteral("TranType"), kPayment}, {QStringLiteral("Amount"), 1.0}};
    QCOMPARE(saveNewVoucher(db(), pay), 1);

    MaterialVoucher v = voucherFor(db(), regn, terms, {{1, 3, 5}, {2, 2.5, 12.5}, {1, 1, 0.125}});
    // Each line is rounded before adding: 15.00 + 31.25 + 0.12 = 46.37. Adding first would give
    // 46.375 and a different total.
    QCOMPARE(v.totalPaise(), 1500 + 3125 + 12);
    const MaterialSaved saved = saveMaterialVoucher(db(), v, Numbering::Automatic);
    QCOMPARE(saved.voucherId, 2);
    QCOMPARE(qint64(saved.vchNo), qint64(1));

    const auto h = voucherHeader(db(), 2);
    QCOMPARE(h->text("TransactionType"), kMaterial);
    QCOMPARE(h->text("Terms"), terms);
    QCOMPARE(h->id("StudentID"), v.student.studentId);
    QCOMPARE(h->text("RegnNo"), regn);
    QCOMPARE(h->text("SectionName"), QStringLiteral("A"));
    QCOMPARE(h->id("HouseID"), 2);
    QCOMPARE(h->text("Student4"), QStringLiteral("General"));
    QCOMPARE(h->amount("TotalAmount"), 46.37);
    QCOMPARE(dateFrom(h->value("Date")), QDate(2024, 6, 5));

    const Rows items = voucherItems(db(), 2);
    QCOMPARE(items.size(), 3);
    double sum = 0;
    for (const Row &r : items) {
        // Amounts come back as doubles, so their sum is turned into whole paise before it is
        // compared with the voucher's total.
        sum += r.amount("Subtotal");
        // The columns the material register filters on are texts, never Null.
        for (const char *c : {"RegnNo", "Student1", "Student2", "Student3", "LongNarration", "SectionName"})
            QVERIFY2(!r.isNull(QLatin1String(c)), c);
        QCOMPARE(r.id("VchNo"), 1);
    }
    QCOMPARE(items[1].text("ItemName"), QStringLiteral("Notebook"));
    QCOMPARE(items[1].amount("Qty"), 2.5);
    QCOMPARE(items[2].amount("Subtotal"), 0.12);
    QCOMPARE(qint64(std::llround(sum * 100)), v.totalPaise());

    const Rows tran = voucherAccountLines(db(), 2);
    // Only credit leaves an account line, a single one for the whole total; a cash voucher has
    // none.
    QCOMPARE(tran.size(), terms == kCredit ? 1 : 0);
    // A cash voucher has no row to index, so the checks of the line's content run for the credit
    // rows only.
    if (!tran.isEmpty()) {
        QCOMPARE(tran[0].text("TranType"), kMaterial);
        QCOMPARE(tran[0].text("Terms"), kCredit);
        QCOMPARE(tran[0].amount("Amount"), 46.37);
        QCOMPARE(tran[0].id("StudentID"), v.student.studentId);
        QCOMPARE(tran[0].text("Student1"), v.student.firstName);
        QVERIFY(tran[0].isNull("DC"));
    }

    // Read back as the window shows it.
    const auto back = loadMaterialVoucher(db(), 2);
    // Stops the test here when nothing was loaded, since the lines below dereference the result.
    QVERIFY(back);
    QCOMPARE(back->vchNoText, QStringLiteral("1"));
    QCOMPARE(back->lines.size(), 3);
    QCOMPARE(back->lines[1].price, 12.5);
    // A price of a fraction of a paisa is kept as given; only the amount is rounded.
    QCOMPARE(back->lines[2].price, 0.125);
    QCOMPARE(back->lines[2].amountPaise, 12);
    QCOMPARE(back->totalPaise(), v.totalPaise());
    QCOMPARE(back->student.regnNo, regn);
    QVERIFY(!loadMaterialVoucher(db(), 1));   // the payment voucher is no material voucher
}

void TestSaleLogic::numberAtSave_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<qint64>("stored");
    // Stored before: numbers 1 and 2 on 5 June, 3 on 6 June.
    QTest::newRow("automatic ignores the typed number") << "Automatic" << "99" << QDate(2024, 6, 5) << qint64(4);
    // 5 June already holds 1 and 2, so the next is 3; the 3 stored on 6 June and the typed 1 do
    // not count.
    QTest::newRow("daily counts the saved date") << "Daily" << "1" << QDate(2024, 6, 5) << qint64(3);
    QTest::newRow("daily, first of a date") << "Daily" << "" << QDate(2024, 6, 7) << qint64(1);
    // Under manual numbering the save accepts a duplicate; whether a number is taken is asked
    // separately, through materialVchNoUsed.
    QTest::newRow("manual keeps a used number") << "Manual" << "2" << QDate(2024, 6, 5) << qint64(2);
    QTest::newRow("manual, 007 is 7") << "Manual" << "007" << QDate(2024, 6, 5) << qint64(7);
    QTest::newRow("not required, empty is 0") << "Not Required" << "" << QDate(2024, 6, 5) << qint64(0);
}

void TestSaleLogic::numberAtSave()
{
    QFETCH(QString, setting);
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    QFETCH(qint64, stored);
    saveMaterialVoucher(db(), voucherFor(db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}, QDate(2024, 6, 5)), Numbering::Automatic);
    saveMaterialVoucher(db(), voucherFor(db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}, QDate(2024, 6, 5)), Numbering::Automatic);
    saveMaterialVoucher(db(), voucherFor(db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}, QDate(2024, 6, 6)), Numbering::Automatic);
    // Credit with two items, so that all three tables get rows: two item rows, one account line
    // and the header. The number must be the same in each of them.
    MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCredit, {{2, 1, 12.5}, {3, 1, 450}}, date);
    v.vchNoText = typed;
    const MaterialSaved saved = saveMaterialVoucher(db(), v, numberingOf(setting));
    QCOMPARE(qint64(saved.vchNo), stored);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE VoucherID = ? AND VchNo = ?"), {saved.voucherId, stored}), 2);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = ? AND VchNo = ?"), {saved.voucherId, stored}), 1);
    QCOMPARE(voucherHeader(db(), saved.voucherId)->value("VchNo").toLongLong(), stored);
}

void TestSaleLogic::saveAgain()
{
    // The lines are 10, 12.5 and 450. Taking out the middle one later leaves 460, and item 2 is
    // then found in no stored row, as the other voucher holds item 1 only.
    MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCredit, {{1, 2, 5}, {2, 1, 12.5}, {3, 1, 450}});
    const MaterialSaved first = saveMaterialVoucher(db(), v, Numbering::Automatic);
    saveMaterialVoucher(db(), voucherFor(db(), QStringLiteral("Z-9"), kCredit, {{1, 1, 5}}), Numbering::Automatic);

    // The loaded copy carries the voucher's key, which is what makes the next save replace the
    // stored rows instead of adding a voucher.
    auto shown = loadMaterialVoucher(db(), first.voucherId);
    shown->lines.removeAt(1);
    shown->date = QDate(2024, 7, 1);
    shown->terms = kCash;
    // The numbering setting plays no part for a shown voucher: its number stays.
    const MaterialSaved again = saveMaterialVoucher(db(), *shown, Numbering::Automatic);
    QCOMPARE(again.voucherId, first.voucherId);
    QCOMPARE(qint64(again.vchNo), qint64(1));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE VoucherID = ? AND Date = '2024-07-01' AND VchNo = 1"),
                      {first.voucherId}),
             2);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE ItemId = 2")), 0);
    // The change from credit to cash must also take away the account line of the first save, or
    // the student would still owe the amount.
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = ?"), {first.voucherId}), 0);
    QCOMPARE(voucherHeader(db(), first.voucherId)->amount("TotalAmount"), 460.0);
    // The other voucher is untouched.
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Tran")), 1);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 2);
}

void TestSaleLogic::refusals()
{
    // Each of the two vouchers breaks one rule only, so the message shows which check refused it.
    MaterialVoucher noStudent = voucherFor(db(), QStringLiteral("A-1"), kCredit, {{1, 1, 5}});
    noStudent.student = StudentCopy{};
    MaterialVoucher noLines = voucherFor(db(), QStringLiteral("A-1"), kCredit, {});
    for (const auto &[v, text] : {std::pair{noStudent, "Student is not Valid"}, std::pair{noLines, "No Items has been entered"}}) {
        try {
            saveMaterialVoucher(db(), v, Numbering::Automatic);
            QFAIL("saved");
        } catch (const Refused &e) {
            QCOMPARE(e.message(), QString::fromLatin1(text));
        }
    }
    // Counted after both attempts: a refusal must leave neither a header nor item rows behind.
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\"")), 0);
}

void TestSaleLogic::typedNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("stored");     // the number stored, when it is
    QTest::addColumn<QString>("refusal");   // empty: stored as typed
    const QString tooLarge = QStringLiteral(" is too large: no further Vch No could follow it. Please enter a smaller Vch No.");
    // The first whole number a double cannot hold; a detour through one would store
    // 9007199254740992.
    QTest::newRow("2^53 + 1") << "9007199254740993" << qint64(9007199254740993LL) << QString();
    // Allowed because its successor, 9223372036854775807, still fits in 64 bits; after that one,
    // adding 1 would overflow.
    QTest::newRow("one below the largest") << "9223372036854775806" << qint64(9223372036854775806LL) << QString();
    QTest::newRow("the largest: none follows") << "9223372036854775807" << qint64(0) << "Vch No 9223372036854775807" + tooLarge;
    QTest::newRow("beyond 64 bits") << "1e300" << qint64(0) << "Vch No 1e300" + tooLarge;
    // The refusal quotes the beginning and end of such a text with its length, so the message box
    // stays readable.
    QTest::newRow("10,000 digits, quoted shortened")
        << QString(10000, QLatin1Char('7')) << qint64(0) << "Vch No 777777777777777777777777...77777777 (10000 characters)" + tooLarge;
    QTest::newRow("a fraction") << "1.5" << qint64(0) << QStringLiteral("Vch No must be a whole number.");
}

// A number typed under manual numbering is stored with every digit, or refused naming the box when
// no voucher number could follow it; nothing is stored then.
void TestSaleLogic::typedNumbers()
{
    QFETCH(QString, typed);
    QFETCH(qint64, stored);
    QFETCH(QString, refusal);
    MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCredit, {{1, 1, 5}});
    v.vchNoText = typed;
    // Both outcomes share this block. A row that should be refused but is stored fails on the
    // first check after the save; one that should be stored but is refused fails because its
    // expected message is empty.
    try {
        const MaterialSaved saved = saveMaterialVoucher(db(), v, Numbering::Manual);
        QVERIFY2(refusal.isEmpty(), "stored a number that should be refused");
        QCOMPARE(qint64(saved.vchNo), stored);
        QCOMPARE(voucherHeader(db(), saved.voucherId)->value("VchNo").toLongLong(), stored);
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VchNo = ?"), {stored}), 1);
        QCOMPARE(loadMaterialVoucher(db(), saved.voucherId)->vchNoText, typed);
    } catch (const Refused &e) {
        QCOMPARE(e.message(), refusal);
        // The field name tells the caller which box the refusal is about.
        QCOMPARE(e.field(), QStringLiteral("VchNo"));
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);
    }
}

// Past 2^53 a double no longer holds every whole number: numbering, the "already used" check and
// saving again work in whole numbers.
void TestSaleLogic::numbersPastDoublePrecision()
{
    const qint64 big = 9007199254740992LL;   // 2^53
    // Written straight into the item rows without a voucher header, so automatic numbering has to
    // find this highest number there.
    db().exec(QStringLiteral("INSERT INTO \"Transaction\" (VoucherID, TransactionType, VchNo, Date) VALUES (90, 'Material', ?, ?)"),
              {big + 4, dateValue(QDate(2024, 6, 1))});
    const auto storedNo = [&](qint64 id) { return voucherHeader(db(), id)->value("VchNo").toLongLong(); };
    const MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}});
    // The same voucher is saved twice; it carries no key, so each save makes a new one.
    const MaterialSaved a = saveMaterialVoucher(db(), v, Numbering::Automatic);
    const MaterialSaved b = saveMaterialVoucher(db(), v, Numbering::Automatic);
    // In doubles 2^53 + 5 rounds back to 2^53 + 4, and the number already stored would be given
    // out again.
    QCOMPARE(qint64(a.vchNo), big + 5);
    QCOMPARE(qint64(b.vchNo), big + 6);
    QCOMPARE(storedNo(a.voucherId), big + 5);
    QCOMPARE(storedNo(b.voucherId), big + 6);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE VchNo = ?"), {big + 6}), 1);

    // One past a stored number is free; stored, it is used.
    QVERIFY(!materialVchNoUsed(db(), big + 3));
    MaterialVoucher typed = v;
    // An odd number just below the stored 2^53 + 4. As a double it would round to exactly that one
    // and be taken for used.
    typed.vchNoText = QString::number(big + 3);
    const MaterialSaved c = saveMaterialVoucher(db(), typed, Numbering::Manual);
    QVERIFY(materialVchNoUsed(db(), big + 3));
    // Loaded and saved unchanged, it keeps every digit.
    const MaterialVoucher shown = *loadMaterialVoucher(db(), c.voucherId);
    // The save that follows asks for automatic numbering, which would give 2^53 + 7 to a new
    // voucher; a loaded one must keep its own.
    QCOMPARE(shown.vchNoText, QString::number(big + 3));
    saveMaterialVoucher(db(), shown, Numbering::Automatic);
    QCOMPARE(storedNo(c.voucherId), big + 3);
}

void TestSaleLogic::items()
{
    // Keys: the largest stored plus one, also across gaps.
    db().exec(QStringLiteral("UPDATE Items SET ItemId = 7 WHERE ItemId = 4"));
    // Item 4 has just become 7, so the next key is 8, not the free 4.
    QCOMPARE(addItem(db(), QStringLiteral("Belt"), 0), 8);
    QCOMPARE(addItem(db(), QStringLiteral("Belt"), 35.5), 9);   // names need not be unique
    QCOMPARE(addItem(db(), QStringLiteral(" "), 1), 10);        // a blank is a name
    QVERIFY_THROWS_EXCEPTION(Refused, addItem(db(), QString(), 1));
    QVector<Item> all = listItems(db());
    // Four items from the fixture and three added; the refused one without a name left no row.
    QCOMPARE(all.size(), 7);
    QCOMPARE(all[0].id, 7);   // the item without a name sorts first
    QCOMPARE(all[2].name, QStringLiteral("Belt"));
    // Of two items with the same name, the one with the lower key comes first.
    QCOMPARE(all[2].id, 8);
    QCOMPARE(all[3].id, 9);
    QCOMPARE(all[2].salePrice, 0.0);
    // The voucher's item list leaves out items without a name.
    QVector<Item> choices = itemChoices(db());
    QCOMPARE(choices.size(), 6);
    QCOMPARE(choices.first().name, QStringLiteral(" "));

    // An issued item renamed, repriced and then deleted: the issued line keeps what it was saved with.
    const MaterialSaved m = saveMaterialVoucher(db(), voucherFor(db(), QStringLiteral("A-1"), kCash, {{2, 1, 12.5}}), Numbering::Automatic);
    // Updating and deleting report whether a row was found, which is why the repeated delete and
    // the update after it return false.
    QVERIFY(updateItem(db(), 2, QStringLiteral("Note book (ruled)"), 14));
    QCOMPARE(readItem(db(), 2)->name, QStringLiteral("Note book (ruled)"));
    QCOMPARE(readItem(db(), 2)->salePrice, 14.0);
    QVERIFY(deleteItem(db(), 2));
    QVERIFY(!deleteItem(db(), 2));
    QVERIFY(!updateItem(db(), 2, QStringLiteral("x"), 1));
    const Rows lines = voucherItems(db(), m.voucherId);
    // Item 2 is gone from the master by now, so the name and price must come from the line's own
    // copy. Reading them through Items would lose them for old vouchers.
    QCOMPARE(lines[0].id("ItemId"), 2);
    QCOMPARE(lines[0].text("ItemName"), QStringLiteral("Notebook"));
    QCOMPARE(lines[0].amount("Price"), 12.5);
}

void TestSaleLogic::demoSchoolMaterials()
{
    // Declared before the database so that it is destroyed after it: the folder is removed only
    // once nothing has the file open.
    QTemporaryDir dir;
    const DemoSchool::Summary sum = DemoSchool::make(dir.filePath(QStringLiteral("Demo")), 300, 7);
    Database d(QStringLiteral("demo-check"));
    d.open(sum.file);
    QCOMPARE(sum.items, 12);
    QVERIFY(sum.materialVouchers > 100);
    // The strict upper bound makes sure that there are cash vouchers as well as credit ones.
    QVERIFY(sum.creditVouchers > 20 && sum.creditVouchers < sum.materialVouchers);
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE TransactionType = 'Material'")).toInt(), sum.materialVouchers);
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\"")).toInt(), sum.materialLines);
    // Payment and receipt vouchers of the school have Tran rows of their own.
    QCOMPARE(d.scalar(QStringLiteral("SELECT COUNT(*) FROM Tran t JOIN Voucher v ON v.VoucherID = t.VoucherID "
                                     "WHERE v.TransactionType = 'Material'")).toInt(),
             sum.creditVouchers);
    // Compared with an empty text rather than tested for emptiness, so a failure prints the faults
    // found.
    QCOMPARE(materialFaults(d), QString());
    // No discontinued student is issued anything; the numbers run with the dates.
    QVERIFY(!d.hasRows(QStringLiteral("SELECT 1 FROM Voucher v JOIN Student s ON s.StudentID = v.StudentID WHERE s.OT1 = 'Discontinued'")));
    // Pairs each number with its successor and looks for one dated earlier; equal dates pass.
    QVERIFY(!d.hasRows(QStringLiteral("SELECT 1 FROM Voucher a JOIN Voucher b ON b.VchNo = a.VchNo + 1 AND b.TransactionType = a.TransactionType "
                                      "WHERE a.TransactionType = 'Material' AND b.Date < a.Date")));
    // The next material voucher of the school is numbered on.
    QCOMPARE(proposeMaterialVchNo(d, Numbering::Automatic, QDate(2025, 3, 31)).value(), sum.materialVouchers + 1);
    d.close();
}

// Runs with a core application only, so nothing called from these tests may need a window or a
// display.
QTEST_GUILESS_MAIN(TestSaleLogic)
#include "tst_sale_logic.moc"
