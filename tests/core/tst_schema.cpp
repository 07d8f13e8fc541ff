// The stored column order of the company and company-list databases, the template rows and the
// unique user name. Readers take month flags by position and the new session copies tables
// column by column, so the order is checked against the written table layouts.
#include "AppState.h"
#include "Database.h"
#include "Schema.h"
#include "TestSupport.h"
#include <QSignalSpy>
#include <QTest>

// Compares databases made by the program with column lists written out here, then checks the rows
// a new file starts with and how text compares. The lists are kept apart from
// Schema::companyTables() on purpose of comparison: columnOrder() catches a changed declaration
// for the tables it names, while everyTableIsCreatedAsDeclared() catches a database that departs
// from the declaration. Tests open their own ProgramFolder, so they share no data and can run in
// any order.
class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void columnOrder_data();
    void columnOrder();
    void everyTableIsCreatedAsDeclared();
    void monthFlagsByPosition();
    void templateRows();
    void companiesDatabase();
    void duplicateUserNameIsRefused();
    void textComparesWithoutCase();
};

// Builds numbered column names with both ends included: seq("T", 1, 3) gives T1, T2, T3. When from
// is greater than to, the list is empty.
static QStringList seq(const char *prefix, int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QString::fromLatin1(prefix) + QString::number(i);
    return l;
}

// Each row gives a table and its full column list in stored order. A deliberate change to a table
// has to be made here as well as in the schema.
void TestSchema::columnOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    // Appended after three leading columns in Fees and Route, which puts Jan at index 3 and Dec at
    // index 14.
    const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QTest::newRow("Student") << "Student" << QStringList{
        "FormNo", "RegnNo", "RollNo", "StudentID", "FirstName", "Sex", "DOB", "CasteID", "CasteName", "HouseID", "HouseName",
        "SectionID", "SectionName", "CategoryID", "CategoryName", "RouteID", "RouteName", "ClassID", "ClassName", "Address1",
        "Address2", "City1", "Phone1", "Email", "DOR", "ReportC", "CC", "TC", "DOBCertificate", "Remarks1", "FName",
        "FQualification", "FOccupation", "FMobile", "MName", "MQualification", "MOccupation", "MMobile", "SName", "Remarks2",
        "LastExam", "Year", "Status", "Marks", "Board", "Photo", "OT1", "OT2", "OT3", "OT4", "OT5", "ON1", "OT6", "OT7",
        "LastName", "SessionID", "SessionName"};
    // These five tables share one shape: for Class the columns are ClassID and ClassName.
    for (const char *m : {"Class", "Section", "Caste", "Category", "House"})
        QTest::newRow(m) << QString(m) << QStringList{QString(m) + "ID", QString(m) + "Name"};
    QTest::newRow("Fees") << "Fees" << (QStringList{"FeesID", "FeesName", "FeesFrequency"} + months);
    QTest::newRow("Route") << "Route" << (QStringList{"RouteID", "RouteName", "RouteFrequency"} + months);
    QTest::newRow("FeesPlan") << "FeesPlan" << QStringList{"FeesPlanID", "FeesID", "FeesName", "FeesValue", "ClassName", "ClassID",
                                                           "CategoryName", "CategoryID", "FeesPlanName"};
    QTest::newRow("RoutePlan") << "RoutePlan" << QStringList{"RoutePlanID", "RouteID", "RouteName", "RouteValue", "ClassName",
                                                             "ClassID", "CategoryName", "CategoryID", "RoutePlanName"};
    QTest::newRow("FeesConcession") << "FeesConcession" << QStringList{
        "FeesConcessionID", "StudentID", "FirstName", "RegnNo", "FeesID", "FeesName", "FeesValue", "ConcessionRate",
        "ConcessionAmt", "ActualValue", "Reason", "CategoryID", "CategoryName", "ClassID", "ClassName", "SectionID",
        "SectionName", "HouseID", "HouseName", "CasteID", "CasteName", "LastName"};
    // The first 25 columns are the same in FeesVoucher and FeesTransaction, and both end with the
    // six columns in pairs. Just the five in between differ, giving 36 columns each.
    const QStringList head{"VoucherID", "Date", "ReceiptNo", "StudentID", "FirstName", "LastName", "ClassID", "ClassName",
                           "CategoryID", "CategoryName", "RouteID", "RouteName", "RegnNo", "FName", "RollNo", "TotalFees",
                           "LateFees", "ConcessionRate", "ConcessionAmt", "NetFees", "Reason", "PaymentMode", "BankName",
                           "ChequeNo", "ChequeDate"};
    const QStringList pairs{"SectionID", "SectionName", "CasteID", "CasteName", "HouseID", "HouseName"};
    QTest::newRow("FeesVoucher") << "FeesVoucher"
                                 << (head + QStringList{"MonthsSelected", "ReceiptAmt", "BalAmt", "OldBalance", "OT1"} + pairs);
    // MonthsSelected comes last of the five middle columns here, at index 29, but first in
    // FeesVoucher, at index 25, so an index from one table does not fit the other.
    QTest::newRow("FeesTransaction") << "FeesTransaction"
                                     << (head + QStringList{"FeesName", "FeesID", "Month", "FeesValue", "MonthsSelected"} + pairs);
    // Student accounts: the voucher's 26 columns; its lines repeat all but TotalAmount and add the item;
    // the account lines follow the material issue's order and add what vouchers write besides.
    const QStringList voucherStudent{"StudentID", "RegnNo", "FirstName", "ClassID", "ClassName", "SectionID", "SectionName",
                                     "RouteID", "RouteName", "HouseID", "HouseName", "CasteID", "CasteName", "CategoryID",
                                     "CategoryName"};
    const QStringList studentNames{"Student1", "Student2", "Student3", "Student4"};
    // Five leading columns, 15 student columns, two for narration and total and four names make
    // the 26; the purchase bill and cash columns follow as numbers 27 to 31.
    QTest::newRow("Voucher") << "Voucher"
                             << (QStringList{"VoucherID", "TransactionType", "VchNo", "Date", "Terms"} + voucherStudent +
                                 QStringList{"LongNarration", "TotalAmount"} + studentNames +
                                 QStringList{"PurchaseBillNo", "PurchaseBillDate", "CashDetails1", "CashDetails2", "CashDetails3"});
    QTest::newRow("Transaction") << "Transaction"
                                 << (QStringList{"VoucherID", "TransactionType", "VchNo", "Date", "Terms"} + voucherStudent +
                                     QStringList{"LongNarration"} + studentNames +
                                     QStringList{"ItemId", "ItemName", "Qty", "Price", "Subtotal"});
    // The second column is called TranType here and TransactionType in the other two, and Amount
    // stands where Voucher has TotalAmount.
    QTest::newRow("Tran") << "Tran"
                          << (QStringList{"VoucherID", "TranType", "VchNo", "Date", "Terms"} + voucherStudent +
                              QStringList{"LongNarration", "Amount"} + studentNames + QStringList{"AccountID", "DC", "ShortNarration"});
    QTest::newRow("Options") << "Options" << (seq("OT", 1, 10) + QStringList{"AskForBillPrinting", "BillFooter3"});
    QTest::newRow("Marks") << "Marks" << QStringList{"SubjectID"};
    QTest::newRow("FA") << "FA" << QStringList{"ActivityID"};
    QTest::newRow("Company") << "Company" << QStringList{"CompanyName", "DealsIn", "Address", "Address2", "City", "Phone", "Mobile",
                                                         "Email", "Website", "SessionName", "TINNo", "CSTNo"};
    QTest::newRow("FinancialYear") << "FinancialYear" << QStringList{"StartDate", "EndDate"};
    QTest::newRow("Users") << "Users" << QStringList{"UserID", "UserName", "UserFullName", "UserPosition", "Password"};
    QTest::newRow("Position") << "Position" << QStringList{"PositionId", "PositionName"};
    QTest::newRow("UserProfile") << "UserProfile" << QStringList{"Position", "Entry", "Add", "Modify", "Delete", "View", "Print"};
    QTest::newRow("Items") << "Items" << QStringList{"ItemId", "ItemName", "SalePrice", "OT1"};
    QTest::newRow("Subject") << "Subject" << QStringList{"SubjectID", "SubjectName", "MaxMarks"};
    QTest::newRow("Activity") << "Activity" << QStringList{"SubjectID", "SubjectName", "MaxMarks", "ActivityName",
                                                           "ActivityMaxMarks", "ActivityID"};
    QTest::newRow("Session") << "Session" << QStringList{"SessionID", "SessionName"};
    QTest::newRow("VoucherNumbering1") << "VoucherNumbering1" << QStringList{"Sale", "Payment", "Receipt"};
    QTest::newRow("Printing2") << "Printing2" << (QStringList{"N1"} + seq("T", 1, 9) + QStringList{"N2"});
    // The numbered groups are not contiguous: N stops at 12, the C columns come between, and N
    // goes on from 13, followed by T from 36. Sorting or joining the groups would shift the
    // positions of the columns behind them.
    QTest::newRow("Printing") << "Printing"
                              << (QStringList{"FromDate", "ToDate"} + seq("T", 1, 35) + seq("N", 1, 12) + seq("C", 1, 40) +
                                  seq("N", 13, 40) + seq("T", 36, 39) + seq("T", 40, 50) + seq("M", 1, 40));
}

// Runs once for each data row on a newly made company. Comparing whole lists makes a missing, an
// extra and a misplaced column all fail.
void TestSchema::columnOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    QCOMPARE(App::CompanyDatabase().columns(table), columns);
}

void TestSchema::everyTableIsCreatedAsDeclared()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    // Covers the tables that columnOrder() does not list, such as Account, but takes the
    // declaration itself as correct.
    for (const Schema::Table &t : Schema::companyTables())
        QCOMPARE(App::CompanyDatabase().columns(t.name), t.columnNames());
    // Voucher: the writers' 26 columns first, then the template columns the repair touches.
    const QStringList v = App::CompanyDatabase().columns("Voucher");
    QCOMPARE(v.mid(0, 5), (QStringList{"VoucherID", "TransactionType", "VchNo", "Date", "Terms"}));
    // Five leading columns and 15 student columns take indexes 0 to 19, so LongNarration is at 20
    // and TotalAmount at 21.
    QCOMPARE(v.at(20), QString("LongNarration"));
    QCOMPARE(v.at(21), QString("TotalAmount"));
    // Just the presence of these columns is checked here; columnOrder() fixes their places.
    for (const char *c : {"PurchaseBillNo", "PurchaseBillDate", "CashDetails1", "CashDetails2", "CashDetails3"})
        QVERIFY2(v.contains(c), c);
    // Account has no written list in columnOrder(), so this names the columns that must not
    // disappear from its declaration.
    const QStringList account = App::CompanyDatabase().columns("Account");
    for (const char *c : {"Address", "City", "Address2", "State", "Phone", "ITPAN", "TINNo", "CSTNo", "TDSCategoryID",
                          "TDSCategoryName", "PayeeID", "PayeeName", "HalfYearlyDR", "AnnualDR"})
        QVERIFY2(account.contains(c), c);
}

void TestSchema::monthFlagsByPosition()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    // Sets Dec alone by name, so reading it back by index shows whether the name and the position
    // agree.
    db.exec("INSERT INTO Fees (FeesID, FeesName, FeesFrequency, Dec) VALUES (1, 'Annual Fee', 'Annual', 1)");
    const auto r = db.first("SELECT * FROM Fees WHERE FeesID = 1");
    QCOMPARE(r->value(14).toInt(), 1);   // the twelfth month flag is field index 14
    // Month m is at index m + 2: Jan at 3 and Nov at 13. A shifted column would bring the 1 into
    // this range.
    for (int m = 1; m <= 11; ++m)
        QCOMPARE(r->value(m + 2).toInt(), 0);
}

void TestSchema::templateRows()
{
    TestSupport::ProgramFolder pf;
    pf.makeCompany("A");
    // A connection of its own, under its own name, reads the new file apart from the database the
    // program has open.
    Database db("test-template");
    const QString file = pf.path() + "/empty.mdb";
    // A bare company file is used because openCompany() leaves data in it, such as the admin user,
    // which would break the check for empty tables.
    TestSupport::createCompanyFile(file);
    db.open(file);
    // Exactly one row each: the readers below take the first row, and a second would leave open
    // which settings count.
    QCOMPARE(db.scalar("SELECT count(*) FROM Options").toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM VoucherNumbering1").toInt(), 1);
    for (const Schema::Table &t : Schema::companyTables())
        if (t.name != "Options" && t.name != "VoucherNumbering1")
            QVERIFY2(db.scalar(QString("SELECT count(*) FROM \"%1\"").arg(t.name)).toInt() == 0, qPrintable(t.name));
    const auto o = db.first("SELECT * FROM Options");
    // These settings must start as a plain Y or N; a NULL or an empty text fails here.
    for (const char *c : {"OT8", "OT9", "OT10", "AskForBillPrinting"})
        QVERIFY(o->text(c) == "Y" || o->text(c) == "N");
    const auto n = db.first("SELECT * FROM VoucherNumbering1");
    // Each of the three voucher kinds must start with one of the four numbering modes listed.
    for (const char *c : {"Sale", "Payment", "Receipt"})
        QVERIFY(QStringList({"Automatic", "Daily", "Manual", "Not Required"}).contains(n->text(c)));
}

void TestSchema::companiesDatabase()
{
    TestSupport::ProgramFolder pf;
    // The company list has to be opened before App::CompaniesDatabase() is used below.
    QVERIFY(OpenCompaniesDatabase());
    Database &db = App::CompaniesDatabase();
    QCOMPARE(db.columns("Path"), QStringList{"DefaultPath"});
    // This Company table is not the one inside a company file: it adds an id, the path and the
    // year's dates, and has no session name or tax numbers.
    QCOMPARE(db.columns("Company"), (QStringList{"CompanyID", "CompanyName", "DealsIn", "Address", "Address2", "City", "Phone",
                                                 "Mobile", "Email", "Website", "Path", "StartDate", "EndDate"}));
    // A new company list already holds its one Path row but no company.
    QCOMPARE(db.scalar("SELECT count(*) FROM Path").toInt(), 1);
    QCOMPARE(db.scalar("SELECT count(*) FROM Company").toInt(), 0);
    const QStringList printing = db.columns("Printing");
    // Checks that the named columns exist, wherever they stand; the order of this Printing table
    // is not fixed here.
    for (const char *c : {"T1", "T18", "T21", "T24", "T29", "T30", "N1", "M1", "M7", "M10", "C1", "C6", "C7", "C8", "C9", "C13"})
        QVERIFY2(printing.contains(c), c);
}

void TestSchema::duplicateUserNameIsRefused()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();   // holds user "admin"
    // ADMIN differs from the stored admin in case alone, so the unique rule must ignore case. The
    // refusal comes from the database as a DbError, whatever a window may have checked before.
    QVERIFY_THROWS_EXCEPTION(DbError, App::CompanyDatabase().exec(
        "INSERT INTO Users (UserID, UserName, Password) VALUES (3, 'ADMIN', 'x')"));
}

void TestSchema::textComparesWithoutCase()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    // Stored with a lower-case a and an upper-case D, the opposite of what the two queries ask
    // for.
    db.exec("INSERT INTO Student (StudentID, RegnNo, OT1) VALUES (1, 'a-101', 'Discontinued')");
    QCOMPARE(db.query("SELECT * FROM Student WHERE RegnNo = ?", {"A-101"}).size(), 1);
    // The unequal operator ignores case as well: Discontinued counts as equal to discontinued, so
    // the one student is left out and no row remains.
    QCOMPARE(db.query("SELECT * FROM Student WHERE OT1 <> 'discontinued'").size(), 0);
}

QTEST_MAIN(TestSchema)
#include "tst_schema.moc"
