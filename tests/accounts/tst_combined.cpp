// Payment and receipt vouchers: the student lookup, amounts, numbering, the financial-year test,
// browsing, and saving, saving again and deleting a voucher whole or not at all.
#include "CombinedVoucher.h"
#include "tst_ledger_fixture.h"

#include <QTest>

using namespace CombinedVoucher;
using namespace LedgerFixture;

// Runs the voucher functions directly against a new School database for each test and data row,
// with no window involved. Vouchers get in by two ways: addVoucherRow writes bare headers with
// chosen keys, numbers and dates for the numbering and browsing tests, while save() writes header
// and lines together for the rest. What save() stored is then read back both by load() and by
// plain SQL, so a mistake shared by save and load would still show.
class TestCombined : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;

    // Builds a line through the real lookup, so it carries the same student details as an entered
    // one. The amount is in paise: 25050 is 250.50.
    StudentLine line(const QString &regnNo, qint64 paise, const QString &remark = QString())
    {
        StudentLine l;
        // A QVERIFY cannot be used in a function that returns a value, so an unknown student ends
        // the whole run.
        if (lookupStudent(s->db(), regnNo, &l) != LookupResult::Found)
            qFatal("no student %s", qPrintable(regnNo));
        l.amountPaise = paise;
        l.remarks = remark;
        return l;
    }
    // Writes a header without lines and with a key of the caller's choice. The number is a double
    // so that a test can store a fraction such as 4.6.
    void addVoucherRow(qint64 id, const QString &type, double vchNo, const QDate &d, const QString &narration = QString())
    {
        s->db().exec(QStringLiteral("INSERT INTO Voucher (VoucherID, TransactionType, VchNo, Date, LongNarration) VALUES (?, ?, ?, ?, ?)"),
                     {id, type, vchNo, dateValue(d), narration});
    }
    // toInt is enough for counts; voucher numbers past the int range are read another way in
    // numbersPastDoublePrecision.
    int count(const QString &sql, const QVariantList &p = {}) { return s->db().scalar(sql, p).toInt(); }

private slots:
    void init();
    void cleanup() { s.reset(); }
    void lookup();
    void amounts_data();
    void amounts();
    void lineRefusals();
    void numbering();
    void financialYear_data();
    void financialYear();
    void browsing_data();
    void browsing();
    void saveNew();
    void numbersPastDoublePrecision();
    void saveAgainReplacesLines();
    void failedSaveLeavesTheVoucher();
    void removeAndNarration();
};

void TestCombined::init()
{
    s = std::make_unique<School>();
    s->addStudent({1, "A1", "Asha", "Ravi", "V", "A", "Active"});
    s->addStudent({2, "B2", "Bala", "Suresh", "IV", "B", "Active"});
    // The one student who is not active, there for the refusal in lookup().
    s->addStudent({3, "C3", "Chitra", "Mohan", "IV", "A", "Discontinued"});
}

void TestCombined::lookup()
{
    StudentLine l;
    l.remarks = QStringLiteral("kept");
    QCOMPARE(lookupStudent(s->db(), QStringLiteral("A1"), &l), LookupResult::Found);
    QCOMPARE(l.student.studentId, 1);
    QCOMPARE(l.student.fatherName, QStringLiteral("Ravi"));
    QCOMPARE(l.student.sectionName, QStringLiteral("A"));
    QCOMPARE(l.student.categoryName, QStringLiteral("General"));
    QCOMPARE(l.student.houseId, 5);
    // A lookup fills in the student and leaves the rest of the line alone, so remarks typed
    // earlier survive a change of number.
    QCOMPARE(l.remarks, QStringLiteral("kept"));
    StudentLine untouched;
    QCOMPARE(lookupStudent(s->db(), QStringLiteral("C3"), &untouched), LookupResult::Discontinued);
    // A refused lookup must not write to the line, not even in part.
    QCOMPARE(untouched, StudentLine());
    // The number is compared exactly: a trailing blank is not trimmed away.
    QCOMPARE(lookupStudent(s->db(), QStringLiteral("A1 "), &untouched), LookupResult::NotFound);
    // The quotes are part of the number looked for, so the whole text is compared and matches
    // nobody.
    QCOMPARE(lookupStudent(s->db(), QStringLiteral("A1' OR '1'='1"), &untouched), LookupResult::NotFound);
    QCOMPARE(untouched, StudentLine());
}

void TestCombined::amounts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("paise");   // -1: not a number
    QTest::addColumn<QString>("plain");
    QTest::newRow("whole") << "1000" << qint64(100000) << "1000";
    QTest::newRow("one decimal") << "250.5" << qint64(25050) << "250.5";
    // 0.125 is 12.5 paise, exactly between two values, and goes to the even 12. In the next row
    // 37.5 goes to 38, and 12.51 is past the half and goes to 13.
    QTest::newRow("half to even down") << "0.125" << qint64(12) << "0.12";
    QTest::newRow("half to even up") << "0.375" << qint64(38) << "0.38";
    QTest::newRow("above the half") << "0.1251" << qint64(13) << "0.13";
    // Reading stops at the second point: 12.5 is taken and ".3" is dropped without a refusal.
    QTest::newRow("leading number only") << "12.5.3" << qint64(1250) << "12.5";
    QTest::newRow("leading blanks") << "  7" << qint64(700) << "7";
    QTest::newRow("point first") << ".5" << qint64(50) << "0.5";
    QTest::newRow("empty") << "" << qint64(-1) << "";
    QTest::newRow("lone point") << "." << qint64(-1) << "";
    QTest::newRow("letters") << "abc" << qint64(-1) << "";
}

void TestCombined::amounts()
{
    QFETCH(QString, typed);
    QFETCH(qint64, paise);
    QFETCH(QString, plain);
    const std::optional<qint64> p = parseAmount(typed);
    // A negative expected value stands for text that gives no amount at all, which is different
    // from an amount of zero.
    QCOMPARE(p.has_value(), paise >= 0);
    if (p) {
        QCOMPARE(*p, paise);
        // The plain form drops trailing zeros: 25050 paise become 250.5 and 100000 become 1000.
        QCOMPARE(plainAmount(*p), plain);
    }
}

void TestCombined::lineRefusals()
{
    StudentLine none;
    // The student is missing and the amount is good, so the refusal has to name the student's
    // field.
    QCOMPARE(lineRefusal(none, QStringLiteral("100"))->message, QStringLiteral("Student is not Valid"));
    QCOMPARE(lineRefusal(none, QStringLiteral("100"))->field, QStringLiteral("RegnNo"));
    const StudentLine a = line(QStringLiteral("A1"), 0);
    QCOMPARE(lineRefusal(a, QString())->message, QStringLiteral("Amount is not Valid"));
    QCOMPARE(lineRefusal(a, QStringLiteral("."))->field, QStringLiteral("Amount"));
    // The line itself still holds 0 paise. The refusal judges the typed text passed in, not the
    // amount stored in the line.
    QVERIFY(!lineRefusal(a, QStringLiteral("5")));
    Voucher v;
    v.lines = {a, a};
    v.lines[0].amountPaise = 100000;
    v.lines[1].amountPaise = 25050;
    // 100000 + 25050 = 125050 paise.
    QCOMPARE(plainAmount(v.totalPaise()), QStringLiteral("1250.5"));
}

void TestCombined::numbering()
{
    QCOMPARE(numberingSetting(s->db(), Kind::Payment), QStringLiteral("Automatic"));
    // With no voucher of the kind stored, numbering starts at 1.
    QCOMPARE(proposeNumber(s->db(), Kind::Payment), 1);
    addVoucherRow(1, QStringLiteral("Combined Payment"), 7, QDate(2024, 5, 1));
    addVoucherRow(2, QStringLiteral("Payment"), 3, QDate(2024, 5, 2));
    addVoucherRow(3, QStringLiteral("Material"), 40, QDate(2024, 5, 2));
    // One past the 7 of the combined payment: both payment kinds share a sequence, and the 40 of
    // the material voucher stays out of it.
    QCOMPARE(proposeNumber(s->db(), Kind::Payment), 8);
    QCOMPARE(proposeNumber(s->db(), Kind::Receipt), 1);   // receipts are numbered on their own
    addVoucherRow(4, QStringLiteral("Combined Receipt"), 2, QDate(2024, 5, 2));
    addVoucherRow(5, QStringLiteral("Receipt"), 4.6, QDate(2024, 5, 2));
    QCOMPARE(proposeNumber(s->db(), Kind::Receipt), 6);   // the largest rounded, plus one
    // The 7 belongs to a combined payment and still blocks a plain one.
    QVERIFY(numberTaken(s->db(), Kind::Payment, 7));
    QVERIFY(!numberTaken(s->db(), Kind::Receipt, 7));
    QVERIFY(!numberTaken(s->db(), Kind::Payment, 40));   // material numbers do not count
    s->db().exec(QStringLiteral("UPDATE VoucherNumbering1 SET Receipt = 'Not Required'"));
    QCOMPARE(numberingSetting(s->db(), Kind::Receipt), QStringLiteral("Not Required"));
}

// Both ends of the year belong to it, so the pairs stand one day apart on either side of each
// limit.
void TestCombined::financialYear_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("first day") << QDate(2024, 4, 1) << true;
    QTest::newRow("last day") << QDate(2025, 3, 31) << true;
    QTest::newRow("day before") << QDate(2024, 3, 31) << false;
    QTest::newRow("day after") << QDate(2025, 4, 1) << false;
}

void TestCombined::financialYear()
{
    QFETCH(QDate, date);
    QFETCH(bool, accepted);
    const std::optional<Refusal> refusal = financialYearRefusal(s->db(), date);
    // An empty optional means that the date is accepted.
    QCOMPARE(!refusal, accepted);
    if (!accepted)
        QCOMPARE(refusal->message, QStringLiteral("The selected Date does not fall within current Financial Year Limits.\r"
                                                  "Date must be within 01-04-2024 and 31-03-2025"));
}

// The keys 1, 2, 3 have the dates 10, 5 and 20 April, so key order and date order differ. The
// expected steps fit one rule: Next takes the earliest date among the larger keys, Previous the
// latest date among the smaller ones. From 3, Previous finds 1 (10 April) and 2 (5 April) and
// gives 1. With nothing shown, Next acts as First and Previous as Last.
void TestCombined::browsing_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<qint64>("shown");
    QTest::addColumn<qint64>("expected");   // 0: no more records
    QTest::newRow("new: first is the earliest date") << int(Step::First) << qint64(0) << qint64(2);
    QTest::newRow("new: last is the latest date") << int(Step::Last) << qint64(0) << qint64(3);
    QTest::newRow("new: next") << int(Step::Next) << qint64(0) << qint64(2);
    QTest::newRow("new: previous") << int(Step::Previous) << qint64(0) << qint64(3);
    QTest::newRow("from 2 next") << int(Step::Next) << qint64(2) << qint64(3);
    QTest::newRow("from 2 previous") << int(Step::Previous) << qint64(2) << qint64(1);
    QTest::newRow("from 1 next") << int(Step::Next) << qint64(1) << qint64(2);
    QTest::newRow("from 1 previous") << int(Step::Previous) << qint64(1) << qint64(0);
    QTest::newRow("from 3 previous") << int(Step::Previous) << qint64(3) << qint64(1);
    QTest::newRow("from 3 next") << int(Step::Next) << qint64(3) << qint64(0);
}

void TestCombined::browsing()
{
    // The step travels through the data table as an int and is cast back to Step for the call.
    QFETCH(int, step);
    QFETCH(qint64, shown);
    QFETCH(qint64, expected);
    addVoucherRow(1, QStringLiteral("Payment"), 1, QDate(2024, 4, 10));
    addVoucherRow(2, QStringLiteral("Payment"), 2, QDate(2024, 4, 5));
    addVoucherRow(3, QStringLiteral("Payment"), 3, QDate(2024, 4, 20));
    // This row and the next have the earliest dates and the largest keys, so either would turn up
    // in First or in a Next from 3 if the kinds were not kept apart.
    addVoucherRow(4, QStringLiteral("Receipt"), 1, QDate(2024, 4, 1));            // other kind
    addVoucherRow(5, QStringLiteral("Combined Payment"), 9, QDate(2024, 4, 2));   // older kind: only from itself
    // The last argument is the kind of the voucher on screen, empty while a new one is being
    // entered.
    const auto got = browse(s->db(), Step(step), Kind::Payment, shown, shown ? QStringLiteral("Payment") : QString());
    // No stored voucher has key 0, so 0 can stand for a step that finds nothing.
    QCOMPARE(got.value_or(0), expected);
}

void TestCombined::saveNew()
{
    // A material voucher saved before advances the one sequence.
    addVoucherRow(4, QStringLiteral("Material"), 1, QDate(2024, 4, 3));
    Voucher v;
    v.tranType = QStringLiteral("Payment");
    // Zero stands for no number. Without the automatic flag it is stored as it is.
    v.vchNo = 0;
    v.date = QDate(2024, 4, 10);
    v.longNarration = QStringLiteral("Excursion");
    // The same student may stand on two lines. The total is 100000 + 25050 + 12 = 125062 paise,
    // stored as 1250.62.
    v.lines = {line(QStringLiteral("A1"), 100000, QStringLiteral("Bus")), line(QStringLiteral("B2"), 25050),
               line(QStringLiteral("A1"), 12)};
    const qint64 id = save(s->db(), v).id;
    // Keys are shared by all kinds: the material voucher holds 4, so this payment gets 5.
    QCOMPARE(id, 5);
    const Row h = *s->db().first(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = 5"));
    QCOMPARE(h.text("TransactionType"), QStringLiteral("Payment"));
    QCOMPARE(h.amount("TotalAmount"), 1250.62);
    QCOMPARE(h.amount("VchNo"), 0.0);
    QVERIFY(h.isNull("StudentID"));   // the students are named in the lines only
    const Rows lines = s->db().query(QStringLiteral("SELECT * FROM Tran WHERE VoucherID = 5 ORDER BY rowid"));
    QCOMPARE(lines.size(), 3);
    for (const Row &r : lines) {
        // The side follows from the kind: a payment is written as a debit.
        QCOMPARE(r.text("DC"), QStringLiteral("D"));
        QCOMPARE(r.text("TranType"), QStringLiteral("Payment"));
        QCOMPARE(r.id("AccountID"), r.id("StudentID"));
        QVERIFY(r.isNull("FirstName") && r.isNull("LongNarration") && r.isNull("Terms"));
    }
    QCOMPARE(lines[0].text("ShortNarration"), QStringLiteral("Bus"));
    QCOMPARE(lines[1].amount("Amount"), 250.5);
    QCOMPARE(lines[1].text("Student4"), QStringLiteral("General"));
    QCOMPARE(lines[1].text("SectionName"), QStringLiteral("B"));
    // Amounts are held in paise in memory and stored in rupees, so 12 becomes 0.12.
    QCOMPARE(lines[2].amount("Amount"), 0.12);
    // The same as a receipt is a credit.
    v.tranType = QStringLiteral("Receipt");
    // save() has not put the key into v, so v.id is still unset and each further save of v makes
    // another voucher.
    const qint64 r = save(s->db(), v).id;
    QCOMPARE(r, 6);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 6 AND DC = 'C'")), 3);
    // The loaded voucher is what was saved.
    const Voucher back = *load(s->db(), 6);
    // Lines compare with all their student details and their order, so load() has to restore the
    // names and not just the keys.
    QCOMPARE(back.lines, v.lines);
    QCOMPARE(back.date, v.date);
    QCOMPARE(back.longNarration, v.longNarration);
    // Under automatic numbering a voucher saved without a number, or with one taken meanwhile,
    // gets the next number of its kind; a free typed number is kept.
    v.vchNo = 0;
    // The third argument turns automatic numbering on. The receipt saved before has number 0, so
    // this one gets 1.
    const qint64 n1 = save(s->db(), v, true).id;
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT VchNo FROM Voucher WHERE VoucherID = ?"), {n1}).toInt(), 1);
    // The smallest number over the three lines: a line still holding 0 would show here.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT MIN(VchNo) FROM Tran WHERE VoucherID = ?"), {n1}).toInt(), 1);
    // Taken by the voucher just saved, so the save moves on to 2.
    v.vchNo = 1;
    const Saved n2 = save(s->db(), v, true);
    QCOMPARE(n2.vchNo, 2);   // what the save returns is what it stored
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT VchNo FROM Voucher WHERE VoucherID = ?"), {n2.id}).toInt(), 2);
    // Free, so it is kept although it leaves a gap after 2.
    v.vchNo = 10;
    const qint64 n3 = save(s->db(), v, true).id;
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT VchNo FROM Voucher WHERE VoucherID = ?"), {n3}).toInt(), 10);
    // No lines: nothing at all is written.
    Voucher empty = v;
    empty.lines.clear();
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, save(s->db(), empty));
    // The material voucher and the five saves before this one; the refused save added no header.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 6);
}

// Past 2^53 a double no longer holds every whole number: numbering, the "already used" check and
// saving again work in whole numbers.
void TestCombined::numbersPastDoublePrecision()
{
    // From here up to 2^54 a double holds even numbers only, so 2^53 + 1 would turn into 2^53.
    const qint64 big = 9007199254740992LL;   // 2^53
    // 2^53 + 4 is even and survives the cast, which gives the numbering an exact start.
    addVoucherRow(1, QStringLiteral("Payment"), double(big + 4), QDate(2024, 4, 3));
    addVoucherRow(2, QStringLiteral("Receipt"), double(big), QDate(2024, 4, 3));
    // Read as a 64-bit integer, since a check through double would hide the very loss that is
    // tested.
    const auto storedNo = [&](qint64 id) {
        return s->db().scalar(QStringLiteral("SELECT VchNo FROM Voucher WHERE VoucherID = ?"), {id}).toLongLong();
    };
    Voucher v;
    v.tranType = QStringLiteral("Payment");
    v.date = QDate(2024, 4, 10);
    v.lines = {line(QStringLiteral("A1"), 100)};
    // Each automatic number follows the largest by one.
    save(s->db(), v, true);
    save(s->db(), v, true);
    // An odd number, which a double cannot hold: this fails if the new number passes through one
    // on its way to the table.
    QCOMPARE(storedNo(3), big + 5);
    QCOMPARE(storedNo(4), big + 6);
    // The lines carry the number too and need the same exactness as the header.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 4 AND VchNo = ?"), {big + 6}), 1);
    // One past a stored number is free, and is stored as typed.
    QVERIFY(!numberTaken(s->db(), Kind::Receipt, big + 1));
    v.tranType = QStringLiteral("Receipt");
    // As a double this would equal the stored 2^53, look taken and be given another number.
    v.vchNo = big + 1;
    save(s->db(), v, true);
    QCOMPARE(storedNo(5), big + 1);
    QVERIFY(numberTaken(s->db(), Kind::Receipt, big + 1));
    // Loaded and saved unchanged, it keeps every digit.
    const Voucher shown = *load(s->db(), 5);
    QCOMPARE(qint64(shown.vchNo), big + 1);
    // shown has its key from load(), so this rewrites voucher 5 and adds no new one.
    save(s->db(), shown);
    QCOMPARE(storedNo(5), big + 1);
}

void TestCombined::saveAgainReplacesLines()
{
    Voucher v;
    v.tranType = QStringLiteral("Combined Receipt");   // an older kind stays as it is
    v.date = QDate(2024, 6, 1);
    v.vchNo = 4;
    v.lines = {line(QStringLiteral("A1"), 500), line(QStringLiteral("B2"), 700)};
    const qint64 id = save(s->db(), v).id;
    Voucher shown = *load(s->db(), id);
    // Dropping the first line and adding one at the end changes both content and order, so old
    // lines left in place would show in the comparison below.
    shown.lines.removeFirst();
    shown.lines.push_back(line(QStringLiteral("A1"), 900));
    shown.longNarration = QStringLiteral("changed");
    // The key that came with load() makes this a rewrite of the same voucher.
    QCOMPARE(save(s->db(), shown).id, id);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 1);
    const Voucher back = *load(s->db(), id);
    QCOMPARE(back.lines, shown.lines);
    QCOMPARE(back.tranType, QStringLiteral("Combined Receipt"));
    // Two, not four: the old lines are gone. The older receipt kind is written as a credit as
    // well.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE DC = 'C' AND TranType = 'Combined Receipt'")), 2);
    // 700 + 900 = 1600 paise.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT TotalAmount FROM Voucher")).toDouble(), 16.0);
    // A voucher deleted meanwhile by another copy of the program is written whole again under its key.
    remove(s->db(), id);
    QCOMPARE(save(s->db(), shown).id, id);
    QCOMPARE(load(s->db(), id)->lines, shown.lines);
}

// A save must take effect as a whole. RAISE(ABORT) undoes just the statement that hit it, so the
// header and line changes made before it have to be rolled back by save() itself.
void TestCombined::failedSaveLeavesTheVoucher()
{
    Voucher v;
    v.tranType = QStringLiteral("Payment");
    v.date = QDate(2024, 6, 1);
    v.lines = {line(QStringLiteral("A1"), 500), line(QStringLiteral("B2"), 700)};
    const qint64 id = save(s->db(), v).id;
    // The engine refuses the second line of the next write.
    s->db().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tran WHEN NEW.Amount = 9 BEGIN "
                                "SELECT RAISE(ABORT, 'disk full'); END"));
    Voucher changed = *load(s->db(), id);
    changed.longNarration = QStringLiteral("changed");
    // 900 paise are stored as 9, the amount the trigger refuses. The lines of 5 and 7 rupees get
    // through before it.
    changed.lines.push_back(line(QStringLiteral("A1"), 900));
    QVERIFY_THROWS_EXCEPTION(DbError, save(s->db(), changed));
    const Voucher back = *load(s->db(), id);
    QCOMPARE(back.lines, v.lines);
    // The first save had no narration, so an empty one shows that the header change was undone
    // along with the lines.
    QVERIFY(back.longNarration.isEmpty());
    // A new voucher that fails leaves no header behind and takes no key.
    Voucher fresh = changed;
    // Without a key the same content counts as a new voucher, which tests the insert of a header
    // and not its rewrite.
    fresh.id = 0;
    QVERIFY_THROWS_EXCEPTION(DbError, save(s->db(), fresh));
    // The header and two lines of the first voucher are all that is left after both failures.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran")), 2);
}

void TestCombined::removeAndNarration()
{
    Voucher v;
    v.tranType = QStringLiteral("Payment");
    v.date = QDate(2024, 6, 1);
    v.longNarration = QStringLiteral("first payment");
    v.lines = {line(QStringLiteral("A1"), 500)};
    // This key is kept for the removal below; the two later saves are the vouchers that must
    // outlive it.
    const qint64 a = save(s->db(), v).id;
    v.longNarration = QStringLiteral("a receipt");
    v.tranType = QStringLiteral("Receipt");
    save(s->db(), v);
    v.longNarration.clear();
    v.tranType = QStringLiteral("Payment");
    save(s->db(), v);   // the newest payment has no narration: the one before is offered
    QCOMPARE(lastNarration(s->db(), Kind::Payment).value_or(QString()), QStringLiteral("first payment"));
    // The receipt's text is newer than the payment's, yet each kind gets its own.
    QCOMPARE(lastNarration(s->db(), Kind::Receipt).value_or(QString()), QStringLiteral("a receipt"));
    s->db().exec(QStringLiteral("UPDATE Options SET BillFooter3 = 'x'"));
    // A payment with a narration is still stored, so the empty result comes from the option set
    // just before.
    QVERIFY(!lastNarration(s->db(), Kind::Payment));

    remove(s->db(), a);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE VoucherID = ?"), {a}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = ?"), {a}), 0);
    // Three vouchers of one line each were saved; the lines of the other two must stay.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran")), 2);
}

// Starts without a GUI application, which is enough because nothing here creates a widget.
QTEST_GUILESS_MAIN(TestCombined)
#include "tst_combined.moc"
