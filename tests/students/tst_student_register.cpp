// The student register: checks, keys, stored values, the name carried into receipts and vouchers,
// deletion refusals and browsing, on the plain functions.
#include "StudentFixture.h"

#include <QTest>

using namespace Students;

// Calls the student functions straight on the database of a SmallSchool and reads the rows back
// with SQL, with no window in between. init makes a new school before each test and each data row,
// and cleanup drops it, so no test sees the rows of another. Qt calls a _data function before
// init, while s is still empty, so those tables hold plain texts and values and must not touch s.
// Raw SQL sets up what the functions under test are then asked about: receipts, vouchers, gaps in
// the keys and a trigger that makes a write fail.
class TestStudentRegister : public QObject {
    Q_OBJECT
private slots:
    void init() { s = std::make_unique<SmallSchool>(); }
    void cleanup() { s.reset(); }

    void keysFollowLargest();
    void storedValues();
    void refusals_data();
    void refusals();
    void hostileTextsStoredAsTyped_data();
    void hostileTextsStoredAsTyped();
    void updateCarriesNameInOneTransaction();
    void updateFailureWritesNothing();
    void updateKeepsSexWhenNoneChosen();
    void admissionNumberOwnRowAllowed();
    void deleteRefusals_data();
    void deleteRefusals();
    void browsing();
    void latestAdmissionHint();

private:
    std::unique_ptr<SmallSchool> s;
};

// A new key is the largest key in the table plus one, with no memory of keys used before. Moving
// key 2 to 7 makes the next one 8, and once 8 is deleted the largest is 7 again, so 8 is handed
// out a second time.
void TestStudentRegister::keysFollowLargest()
{
    QCOMPARE(s->admit(QStringLiteral("Asha"), QStringLiteral("1")), 1);
    QCOMPARE(s->admit(QStringLiteral("Bina"), QStringLiteral("2")), 2);
    s->db().exec(QStringLiteral("UPDATE Student SET StudentID = 7 WHERE StudentID = 2"));
    QCOMPARE(s->admit(QStringLiteral("Chetan"), QStringLiteral("3")), 8);
    s->db().exec(QStringLiteral("DELETE FROM Student WHERE StudentID = 8"));
    QCOMPARE(s->admit(QStringLiteral("Dev"), QStringLiteral("4")), 8);
}

// Date texts end in one of three ways: a real date typed as dd-MM-yyyy is stored as yyyy-MM-dd, an
// empty one becomes Null, and in OT2 and OT3 a text that is no date stays as typed. The same
// 31-02-2025 in DOB is refused, as refusals() shows, so the date check does not extend to these
// two columns.
void TestStudentRegister::storedValues()
{
    StudentEntry e = SmallSchool::entry(QStringLiteral("Asha Rawat"), QStringLiteral("A-1"));
    e.set(QStringLiteral("DOB"), QStringLiteral("25-12-2010"));
    e.set(QStringLiteral("DOR"), QString());
    e.set(QStringLiteral("OT3"), QStringLiteral("not a date"));
    e.set(QStringLiteral("OT2"), QStringLiteral("31-02-2025"));
    e.set(QStringLiteral("ON1"), QStringLiteral("1500.50"));
    // Route id 0 goes with the entry N.A. and is accepted, whereas 0 for class, section or
    // category is refused.
    e.set(QStringLiteral("RouteID"), 0);
    e.set(QStringLiteral("RouteName"), QStringLiteral("N.A."));
    e.set(QStringLiteral("TC"), 1);
    const qint64 id = addStudent(s->db(), e);

    QCOMPARE(s->column(id, "DOB").toString(), QStringLiteral("2010-12-25"));   // one format for every subsystem
    QVERIFY(s->column(id, "DOR").isNull());
    QCOMPARE(s->column(id, "OT3").toString(), QStringLiteral("not a date"));
    QCOMPARE(s->column(id, "OT2").toString(), QStringLiteral("31-02-2025"));
    QCOMPARE(s->column(id, "ON1").toDouble(), 1500.5);
    QCOMPARE(s->column(id, "RouteID").toLongLong(), 0);
    QCOMPARE(s->column(id, "RouteName").toString(), QStringLiteral("N.A."));
    QCOMPARE(s->column(id, "OT1").toString(), QStringLiteral("Active"));   // nothing chosen
    QVERIFY(s->column(id, "Sex").isNull());
    QCOMPARE(s->column(id, "TC").toInt(), 1);
    QCOMPARE(s->column(id, "CC").toInt(), 0);

    // Shown back as typed.
    const StudentEntry shown = entryFromRow(*studentRow(s->db(), id));
    QCOMPARE(shown.text("DOB"), QStringLiteral("25-12-2010"));
    QCOMPARE(shown.text("DOR"), QString());
    // The amount went through a number, so the typed 1500.50 comes back without its last zero.
    QCOMPARE(shown.text("ON1"), QStringLiteral("1500.5"));
    QCOMPARE(shown.text("OT3"), QStringLiteral("not a date"));
    // A month query works on the stored dates.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Student WHERE DOB BETWEEN ? AND ?"),
                            {QStringLiteral("2010-12-01"), QStringLiteral("2010-12-31")}).toInt(), 1);
}

// Each row spoils one column of an entry that is otherwise complete, so the expected message can
// only come from that column. The field must name the same column, since callers use it to tell
// which input was refused. The TAKEN row works only because refusals() admits a student with that
// number first.
void TestStudentRegister::refusals_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("field");
    QTest::newRow("no name") << "FirstName" << QVariant(QString()) << "Fill up Student Name" << "FirstName";
    QTest::newRow("no admission number") << "RegnNo" << QVariant(QString()) << "Fill up Admission No." << "RegnNo";
    QTest::newRow("no class") << "ClassID" << QVariant(0) << "Select Class" << "ClassID";
    QTest::newRow("no section") << "SectionID" << QVariant(0) << "Select Section" << "SectionID";
    QTest::newRow("no category") << "CategoryID" << QVariant(0) << "Select Category" << "CategoryID";
    QTest::newRow("admission number in use") << "RegnNo" << QVariant(QStringLiteral("TAKEN")) << "Regn No. Already exists" << "RegnNo";
    QTest::newRow("31 February") << "DOB" << QVariant(QStringLiteral("31-02-2025")) << "Date not valid!!!" << "DOB";
    QTest::newRow("zero date") << "DOR" << QVariant(QStringLiteral("00-00-0000")) << "Date not valid!!!" << "DOR";
    QTest::newRow("letters") << "DOB" << QVariant(QStringLiteral("12-ab-2010")) << "Date not valid!!!" << "DOB";
}

void TestStudentRegister::refusals()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QFETCH(QString, field);
    s->admit(QStringLiteral("Existing"), QStringLiteral("TAKEN"));
    StudentEntry e = SmallSchool::entry(QStringLiteral("New"), QStringLiteral("N-1"));
    e.set(column, value);
    // Key 0 stands for a student not yet stored, so no row is left out when the admission number
    // is looked up.
    const auto r = checkStudent(s->db(), e, 0);
    QVERIFY(r);
    QCOMPARE(r->message, message);
    QCOMPARE(r->field, field);
    // addStudent checks again by itself and throws, so a caller that skipped checkStudent still
    // writes nothing: the count stays at the one student admitted above.
    QVERIFY_THROWS_EXCEPTION(Refused, addStudent(s->db(), e));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 1);
}

// These characters have a meaning in SQL statements or in search patterns. Joined into a statement
// instead of being bound as a value, the last text would close the quoted string and start a
// DELETE of its own.
void TestStudentRegister::hostileTextsStoredAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << QStringLiteral("D'Souza");
    QTest::newRow("hash and brackets") << QStringLiteral("#12 [B] ]x[");
    QTest::newRow("non-ASCII") << QStringLiteral("Zoë Ñúñez Ålvik");
    QTest::newRow("pattern characters") << QStringLiteral("50% _off_ \\ *?");
    QTest::newRow("statement text") << QStringLiteral("x'); DELETE FROM Student; --");
}

void TestStudentRegister::hostileTextsStoredAsTyped()
{
    QFETCH(QString, text);
    s->admit(QStringLiteral("Other"), QStringLiteral("O-1"));
    // The text serves as name and admission number at once, so the lookup by number has to match
    // it literally too.
    StudentEntry e = SmallSchool::entry(text, text);
    e.set(QStringLiteral("FName"), text);
    const qint64 id = addStudent(s->db(), e);
    QCOMPARE(s->column(id, "FirstName").toString(), text);
    QCOMPARE(s->column(id, "RegnNo").toString(), text);
    QVERIFY(admissionNumberInUse(s->db(), text));
    // Receipts carry the name after an update.
    s->db().exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, StudentID, FirstName) VALUES (1, ?, 'old')"), {id});
    // The added mark makes the new name differ from both the stored one and the 'old' in the
    // voucher, so a match below can only come from this update.
    e.set(QStringLiteral("FirstName"), text + QStringLiteral("!"));
    updateStudent(s->db(), id, e);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT FirstName FROM FeesVoucher WHERE StudentID = ?"), {id}).toString(), text + "!");
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Student")).toInt(), 2);
}

// A changed name has to reach five tables besides the student's own row. Ten receipt lines for
// Asha show that more than one row per table is changed, and Bina's line shows that the change is
// limited by StudentID.
void TestStudentRegister::updateCarriesNameInOneTransaction()
{
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    const qint64 b = s->admit(QStringLiteral("Bina"), QStringLiteral("2"));
    Database &db = s->db();
    for (int i = 1; i <= 10; ++i)
        db.exec(QStringLiteral("INSERT INTO FeesTransaction (VoucherID, ReceiptNo, StudentID, FirstName) VALUES (?, ?, ?, 'Asha')"), {i, i, a});
    db.exec(QStringLiteral("INSERT INTO FeesTransaction (VoucherID, ReceiptNo, StudentID, FirstName) VALUES (99, 99, ?, 'Bina')"), {b});
    db.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    db.exec(QStringLiteral("INSERT INTO Voucher (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    // TRANSACTION is an SQL keyword, so the table name needs its quotes here and in the list of
    // tables below.
    db.exec(QStringLiteral("INSERT INTO \"Transaction\" (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    db.exec(QStringLiteral("INSERT INTO Tran (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});

    updateStudent(db, a, SmallSchool::entry(QStringLiteral("Asha Negi"), QStringLiteral("1")));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE FirstName = 'Asha Negi'")).toInt(), 10);
    QCOMPARE(db.scalar(QStringLiteral("SELECT FirstName FROM FeesTransaction WHERE StudentID = ?"), {b}).toString(), QStringLiteral("Bina"));
    for (const char *t : {"FeesVoucher", "Voucher", "\"Transaction\"", "Tran"})
        QCOMPARE(db.scalar(QStringLiteral("SELECT FirstName FROM %1").arg(QLatin1String(t))).toString(), QStringLiteral("Asha Negi"));
}

// SQLite's RAISE(ABORT) undoes only the statement that hit it and leaves the transaction open. The
// names already written to Student and FeesVoucher go back to Asha only if updateStudent rolls
// back the whole transaction.
void TestStudentRegister::updateFailureWritesNothing()
{
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    Database &db = s->db();
    db.exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    // The trigger fires per updated row, so without this row in Tran the update would go through
    // and nothing would be tested.
    db.exec(QStringLiteral("INSERT INTO Tran (VoucherID, StudentID, FirstName) VALUES (1, ?, 'Asha')"), {a});
    // The last of the five copies fails.
    db.exec(QStringLiteral("CREATE TRIGGER no_tran BEFORE UPDATE ON Tran BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    QVERIFY_THROWS_EXCEPTION(DbError, updateStudent(db, a, SmallSchool::entry(QStringLiteral("Asha Negi"), QStringLiteral("1"))));
    QCOMPARE(s->column(a, "FirstName").toString(), QStringLiteral("Asha"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT FirstName FROM FeesVoucher")).toString(), QStringLiteral("Asha"));
    // A transaction left open would swallow later, unrelated writes on the same connection.
    QVERIFY(!db.inTransaction());
}

// An empty Sex in an update means that nothing was chosen, not that the value is to be cleared, so
// Female survives. The changed City1 proves that the update did write the row.
void TestStudentRegister::updateKeepsSexWhenNoneChosen()
{
    StudentEntry e = SmallSchool::entry(QStringLiteral("Asha"), QStringLiteral("1"));
    e.set(QStringLiteral("Sex"), QStringLiteral("Female"));
    const qint64 id = addStudent(s->db(), e);
    e.set(QStringLiteral("Sex"), QString());
    e.set(QStringLiteral("City1"), QStringLiteral("Dehradun"));
    updateStudent(s->db(), id, e);
    QCOMPARE(s->column(id, "Sex").toString(), QStringLiteral("Female"));
    QCOMPARE(s->column(id, "City1").toString(), QStringLiteral("Dehradun"));
}

// The third argument is the key of the student being edited, whose own row may hold the number.
// Number 1 therefore passes for Asha, while 2, held by Bina, is refused both by the check and by
// updateStudent.
void TestStudentRegister::admissionNumberOwnRowAllowed()
{
    const qint64 a = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    s->admit(QStringLiteral("Bina"), QStringLiteral("2"));
    QVERIFY(!checkStudent(s->db(), SmallSchool::entry(QStringLiteral("Asha"), QStringLiteral("1")), a));
    const auto r = checkStudent(s->db(), SmallSchool::entry(QStringLiteral("Asha"), QStringLiteral("2")), a);
    QVERIFY(r);
    QCOMPARE(r->message, QStringLiteral("Regn No. Already exists"));
    QVERIFY_THROWS_EXCEPTION(Refused, updateStudent(s->db(), a, SmallSchool::entry(QStringLiteral("Asha"), QStringLiteral("2"))));
    QCOMPARE(s->column(a, "RegnNo").toString(), QStringLiteral("1"));
}

// setup holds statements separated by semicolons, with :id standing where deleteRefusals() puts
// the key. A semicolon inside a value or at the end would give a broken or empty statement. The
// messages are compared to the letter, including the \r breaks and the date turned round, as
// 2024-05-04 becomes 04-05-2024.
void TestStudentRegister::deleteRefusals_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // Both kinds of entry exist here, and the message names the receipt: fees are looked at before
    // vouchers.
    QTest::newRow("receipt line and voucher: fees first")
        << "INSERT INTO FeesTransaction (VoucherID, ReceiptNo, Date, StudentID) VALUES (1, 17, '2024-05-04', :id);"
           "INSERT INTO Voucher (VoucherID, TransactionType, VchNo, Date, StudentID) VALUES (1, 'Receipt', 3, '2024-06-01', :id)"
        << "Fees Receipt Entries exists against this student.\rReceipt No. = 17 Dated: 04-05-2024\r\r"
           "Student can not be deleted, You need to delete Fees entries and try again";
    QTest::newRow("material issue")
        << "INSERT INTO \"Transaction\" (VoucherID, TransactionType, VchNo, Date, StudentID) VALUES (1, 'Material', 5, '2024-07-09', :id)"
        << "Material Issue Entries exists against this student.\rEntry No. = 5 Dated: 09-07-2024\r\r"
           "Student can not be deleted, You need to delete these entries and try again";
    QTest::newRow("combined payment")
        << "INSERT INTO Voucher (VoucherID, TransactionType, VchNo, Date, StudentID) VALUES (1, 'Combined Payment', 8, '2025-01-31', :id)"
        << "Payment / Receipt Entries exists against this student.\rEntry No. = 8 Dated: 31-01-2025\r\r"
           "Student can not be deleted, You need to delete these entries and try again";
    // The kind Material refuses in "Transaction" but not in Voucher, so the table and the
    // TransactionType decide together.
    QTest::newRow("other voucher kinds do not refuse")
        << "INSERT INTO Voucher (VoucherID, TransactionType, VchNo, Date, StudentID) VALUES (1, 'Material', 8, '2025-01-31', :id)"
        << "";
}

void TestStudentRegister::deleteRefusals()
{
    QFETCH(QString, setup);
    QFETCH(QString, message);
    // A second student shows that a deletion takes only the row asked for.
    const qint64 other = s->admit(QStringLiteral("Other"), QStringLiteral("0"));
    const qint64 id = s->admit(QStringLiteral("Asha"), QStringLiteral("1"));
    for (const QString &sql : setup.split(QLatin1Char(';')))
        s->db().exec(QString(sql).replace(QStringLiteral(":id"), QString::number(id)));
    const auto r = deleteRefusal(s->db(), id);
    if (message.isEmpty()) {
        QVERIFY(!r);
        QVERIFY(deleteStudent(s->db(), id));
        QVERIFY(!studentRow(s->db(), id));
        QVERIFY(studentRow(s->db(), other));
    } else {
        QVERIFY(r);
        QCOMPARE(r->message, message);
        QCOMPARE(r->title, Refusal::Title::Program);
        QVERIFY(r->field.isEmpty());
        // deleteStudent looks for the refusal itself and returns false, where addStudent and
        // updateStudent throw Refused.
        QVERIFY(!deleteStudent(s->db(), id));
        QVERIFY(studentRow(s->db(), id));
    }
}

// Next and Prev look for the nearest existing key, not for the key plus or minus one: with keys 1,
// 2 and 9, Next from 2 is 9. Key 0 means that nothing is shown, and then Prev starts at the
// largest. No value comes back when the table is empty or when the student shown is already the
// one asked for or the last in that direction.
void TestStudentRegister::browsing()
{
    Database &db = s->db();
    QVERIFY(!browseTarget(db, Browse::First, 0));
    QVERIFY(!browseTarget(db, Browse::Last, 0));
    for (int i = 0; i < 3; ++i)
        s->admit(QStringLiteral("S%1").arg(i), QString::number(i));
    db.exec(QStringLiteral("UPDATE Student SET StudentID = 9 WHERE StudentID = 3"));   // keys 1, 2, 9
    QCOMPARE(*browseTarget(db, Browse::First, 0), 1);
    QCOMPARE(*browseTarget(db, Browse::Next, 0), 1);
    QCOMPARE(*browseTarget(db, Browse::Prev, 0), 9);
    QCOMPARE(*browseTarget(db, Browse::Last, 0), 9);
    QCOMPARE(*browseTarget(db, Browse::Next, 2), 9);
    QCOMPARE(*browseTarget(db, Browse::Prev, 9), 2);
    QCOMPARE(*browseTarget(db, Browse::First, 9), 1);
    QVERIFY(!browseTarget(db, Browse::First, 1));
    QVERIFY(!browseTarget(db, Browse::Last, 9));
    QVERIFY(!browseTarget(db, Browse::Next, 9));
}

void TestStudentRegister::latestAdmissionHint()
{
    QVERIFY(!latestAdmissionNumber(s->db()));
    s->admit(QStringLiteral("Asha"), QStringLiteral("A-7"));
    // This student has the larger key but a blank number, so the hint has to pass over him and
    // take the A-7 of key 1.
    s->db().exec(QStringLiteral("INSERT INTO Student (StudentID, RegnNo, FirstName) VALUES (5, '', 'No number')"));
    QCOMPARE(*latestAdmissionNumber(s->db()), QStringLiteral("A-7"));
}

// Runs on QCoreApplication alone, so the functions tested here must work without widgets.
QTEST_GUILESS_MAIN(TestStudentRegister)
#include "tst_student_register.moc"
