/*
 * Holds the table layouts of two SQLite databases, a company's own and the one listing the
 * companies, as lists of columns, and turns them into CREATE statements. The two build functions
 * run once, on the first request for their list, and every later request gets the same list by
 * reference. A new database gets its tables first, then, for a company, its lookup indexes, then
 * its first rows, all in one transaction. An existing company file can be given the lookup indexes
 * it lacks, from the same index list; its tables are not altered here.
 */
#include "Schema.h"
#include "Database.h"

namespace Schema {

namespace {

using K = Kind;

// Shorthands for the column lists below, one for each kind of column. The length is stored in the
// Column but plays no part in sqlType() or createSql(): T("FormNo", 50) becomes a TEXT column that
// SQLite lets grow past 50 characters.
Column T(const char *n, int len = 0) { return {QString::fromLatin1(n), K::Text, len}; }
Column I(const char *n) { return {QString::fromLatin1(n), K::Id, 0}; }
Column A(const char *n) { return {QString::fromLatin1(n), K::Amount, 0}; }
Column D(const char *n) { return {QString::fromLatin1(n), K::Date, 0}; }
Column F(const char *n) { return {QString::fromLatin1(n), K::Flag, 0}; }
// Stored as text like T(), with a length of 1, so the database itself does not hold the value to a
// single letter.
Column Y(const char *n) { return {QString::fromLatin1(n), K::YN, 1}; }
Column M(const char *n) { return {QString::fromLatin1(n), K::Memo, 0}; }

// Appends numbered columns, both ends included: prefix "T" from 36 to 39 gives T36, T37, T38 and
// T39. Nothing is added when `from` is above `to`.
void addRange(QVector<Column> &cols, const char *prefix, int from, int to, K kind, int len = 0)
{
    for (int i = from; i <= to; ++i)
        cols.push_back({QString::fromLatin1(prefix) + QString::number(i), kind, len});
}

// Twelve INTEGER columns named from monthColumns(), so a table's month columns and the code that
// walks that list cannot drift apart in spelling or order.
QVector<Column> monthFlags()
{
    QVector<Column> c;
    for (const QString &m : monthColumns())
        c.push_back({m, K::Flag, 0});
    return c;
}

// The copied id / name pairs of a student, in the order receipts and vouchers write them.
QVector<Column> studentPairs(std::initializer_list<const char *> names)
{
    QVector<Column> c;
    for (const char *n : names) {
        // The joined name is a temporary that is gone at the end of the statement; that is enough,
        // as I() and T() copy it into a QString at once. "Caste" gives CasteID, then CasteName.
        c.push_back(I((QByteArray(n) + "ID").constData()));
        c.push_back(T((QByteArray(n) + "Name").constData()));
    }
    return c;
}

// Each entry is a table's name, its columns in the order they are created, and the columns that
// get a unique index each (empty braces: none). A column added here reaches only databases made
// afterwards, since createSql() writes whole tables and nothing here changes an existing one.
QVector<Table> buildCompany()
{
    QVector<Table> t;

    t.push_back({QStringLiteral("Student"), {
        T("FormNo", 50), T("RegnNo", 50), T("RollNo", 50), I("StudentID"), T("FirstName", 50), T("Sex"), D("DOB"),
        I("CasteID"), T("CasteName"), I("HouseID"), T("HouseName"), I("SectionID"), T("SectionName"),
        I("CategoryID"), T("CategoryName"), I("RouteID"), T("RouteName"), I("ClassID"), T("ClassName"),
        T("Address1", 50), T("Address2", 50), T("City1", 50), T("Phone1", 50), T("Email", 50), D("DOR"),
        F("ReportC"), F("CC"), F("TC"), F("DOBCertificate"), T("Remarks1", 50),
        T("FName", 50), T("FQualification", 50), T("FOccupation", 50), T("FMobile", 50),
        T("MName", 50), T("MQualification", 50), T("MOccupation", 50), T("MMobile", 50),
        T("SName", 50), T("Remarks2", 50), T("LastExam", 50), T("Year", 50), T("Status"), T("Marks", 50),
        T("Board", 50), T("Photo"), T("OT1"), T("OT2", 50), T("OT3", 50), T("OT4", 50), T("OT5", 50),
        A("ON1"), T("OT6", 50), T("OT7", 50), T("LastName"), I("SessionID"), T("SessionName")}, {}});

    // Five tables of the same shape, an id and a name: "Class" gives the table Class with ClassID
    // and ClassName.
    for (const char *m : {"Class", "Section", "Caste", "Category", "House"})
        t.push_back({QString::fromLatin1(m), {I((QByteArray(m) + "ID").constData()), T((QByteArray(m) + "Name").constData())}, {}});

    t.push_back({QStringLiteral("Subject"), {I("SubjectID"), T("SubjectName"), A("MaxMarks")}, {}});
    t.push_back({QStringLiteral("Activity"), {I("SubjectID"), T("SubjectName"), A("MaxMarks"), T("ActivityName"),
                                               A("ActivityMaxMarks"), I("ActivityID")}, {}});
    t.push_back({QStringLiteral("Marks"), {I("SubjectID")}, {}});
    t.push_back({QStringLiteral("FA"), {I("ActivityID")}, {}});
    t.push_back({QStringLiteral("Session"), {I("SessionID"), T("SessionName")}, {}});

    {
        QVector<Column> c{I("FeesID"), T("FeesName"), T("FeesFrequency")};
        c += monthFlags();
        t.push_back({QStringLiteral("Fees"), c, {}});
    }
    {
        QVector<Column> c{I("RouteID"), T("RouteName"), T("RouteFrequency")};
        c += monthFlags();
        t.push_back({QStringLiteral("Route"), c, {}});
    }
    t.push_back({QStringLiteral("FeesPlan"), {I("FeesPlanID"), I("FeesID"), T("FeesName"), A("FeesValue"), T("ClassName"),
                                               I("ClassID"), T("CategoryName"), I("CategoryID"), T("FeesPlanName")}, {}});
    t.push_back({QStringLiteral("RoutePlan"), {I("RoutePlanID"), I("RouteID"), T("RouteName"), A("RouteValue"), T("ClassName"),
                                                I("ClassID"), T("CategoryName"), I("CategoryID"), T("RoutePlanName")}, {}});
    {
        // Names are kept beside their ids, so a row can be read without a join; in return,
        // renaming a class or a fee head in its own table does not change the copies here.
        QVector<Column> c{I("FeesConcessionID"), I("StudentID"), T("FirstName"), T("RegnNo"), I("FeesID"), T("FeesName"),
                          A("FeesValue"), A("ConcessionRate"), A("ConcessionAmt"), A("ActualValue"), T("Reason")};
        c += studentPairs({"Category", "Class", "Section", "House", "Caste"});
        c.push_back(T("LastName"));
        t.push_back({QStringLiteral("FeesConcession"), c, {}});
    }

    // Receipts: the header columns 1 to 25 are shared by FeesVoucher and FeesTransaction.
    const QVector<Column> receiptHead{
        I("VoucherID"), D("Date"), I("ReceiptNo"), I("StudentID"), T("FirstName"), T("LastName"), I("ClassID"),
        T("ClassName"), I("CategoryID"), T("CategoryName"), I("RouteID"), T("RouteName"), T("RegnNo"), T("FName"),
        T("RollNo"), A("TotalFees"), A("LateFees"), A("ConcessionRate"), A("ConcessionAmt"), A("NetFees"), T("Reason"),
        T("PaymentMode"), T("BankName"), T("ChequeNo"), T("ChequeDate")};
    // Six columns, SectionID to HouseName, that close both receipt tables.
    const QVector<Column> receiptPairs = studentPairs({"Section", "Caste", "House"});
    {
        // Columns 1 to 25 come from receiptHead, 26 to 30 are the table's own and 31 to 36 are the
        // pairs. A change to receiptHead or receiptPairs therefore changes FeesTransaction too,
        // and moves the columns after it.
        QVector<Column> c = receiptHead;
        c += {T("MonthsSelected"), A("ReceiptAmt"), A("BalAmt"), A("OldBalance"), T("OT1")};
        c += receiptPairs;
        t.push_back({QStringLiteral("FeesVoucher"), c, {}});
    }
    {
        QVector<Column> c = receiptHead;
        c += {T("FeesName"), I("FeesID"), T("Month"), A("FeesValue"), T("MonthsSelected")};
        c += receiptPairs;
        t.push_back({QStringLiteral("FeesTransaction"), c, {}});
    }

    // Student accounts.
    t.push_back({QStringLiteral("Items"), {I("ItemId"), T("ItemName"), A("SalePrice"), T("OT1")}, {}});
    // Built in steps inside a lambda so that the finished list can be const. Its 15 columns
    // (three, then six pairs) follow five leading columns in Voucher, Transaction and Tran alike,
    // so they are columns 6 to 20 in each.
    const QVector<Column> voucherStudent = [] {
        QVector<Column> c{I("StudentID"), T("RegnNo"), T("FirstName")};
        c += studentPairs({"Class", "Section", "Route", "House", "Caste", "Category"});
        return c;
    }();
    const QVector<Column> studentNames{T("Student1"), T("Student2"), T("Student3"), T("Student4")};
    {
        QVector<Column> c{I("VoucherID"), T("TransactionType"), I("VchNo"), D("Date"), T("Terms")};
        c += voucherStudent;
        c += {T("LongNarration", 250), A("TotalAmount")};
        c += studentNames;
        // Columns of the accounting template that only the repair of empty fields touches.
        c += {T("PurchaseBillNo"), T("PurchaseBillDate"), T("CashDetails1"), T("CashDetails2"), T("CashDetails3")};
        t.push_back({QStringLiteral("Voucher"), c, {}});
    }
    {
        QVector<Column> c{I("VoucherID"), T("TransactionType"), I("VchNo"), D("Date"), T("Terms")};
        c += voucherStudent;
        c += {T("LongNarration", 250)};
        c += studentNames;
        c += {I("ItemId"), T("ItemName"), A("Qty"), A("Price"), A("Subtotal")};
        t.push_back({QStringLiteral("Transaction"), c, {}});
    }
    {
        // The kind is called TranType here but TransactionType in Voucher and Transaction; queries
        // and lookupIndexes() have to use the right one for each table.
        QVector<Column> c{I("VoucherID"), T("TranType"), I("VchNo"), D("Date"), T("Terms")};
        c += voucherStudent;
        c += {T("LongNarration", 250), A("Amount")};
        c += studentNames;
        c += {I("AccountID"), T("DC"), T("ShortNarration", 50)};
        t.push_back({QStringLiteral("Tran"), c, {}});
    }
    t.push_back({QStringLiteral("VoucherNumbering1"), {T("Sale"), T("Payment"), T("Receipt")}, {}});

    // Settings and identity.
    {
        // createCompanyDatabase() fills the first row by these names (OT6, OT8 and others), so a
        // column renamed here must be renamed in that INSERT as well.
        QVector<Column> c;
        addRange(c, "OT", 1, 10, K::Text);
        c += {T("AskForBillPrinting"), T("BillFooter3")};
        t.push_back({QStringLiteral("Options"), c, {}});
    }
    t.push_back({QStringLiteral("Company"), {T("CompanyName", 50), T("DealsIn", 50), T("Address", 50), T("Address2", 50),
                                              T("City", 50), T("Phone", 50), T("Mobile", 50), T("Email", 50),
                                              T("Website", 50), T("SessionName", 50), T("TINNo"), T("CSTNo")}, {}});
    t.push_back({QStringLiteral("FinancialYear"), {D("StartDate"), D("EndDate")}, {}});

    // Users and rights.
    t.push_back({QStringLiteral("Users"), {I("UserID"), T("UserName", 50), T("UserFullName"), T("UserPosition"), T("Password", 15)},
                 {QStringLiteral("UserName")}});
    t.push_back({QStringLiteral("Position"), {I("PositionId"), T("PositionName")}, {}});
    // Add and Delete are SQL keywords, so a statement naming these columns has to quote them, as
    // createSql() does.
    t.push_back({QStringLiteral("UserProfile"), {T("Position"), T("Entry"), Y("Add"), Y("Modify"), Y("Delete"), Y("View"), Y("Print")}, {}});

    // The accounting template's Account table, which only the repair of empty fields touches.
    t.push_back({QStringLiteral("Account"), {I("AccountID"), T("AccountName"), T("Address"), T("City"), T("Address2"), T("State"),
                                              T("Phone"), T("ITPAN"), T("TINNo"), T("CSTNo"), T("TDSCategoryID"),
                                              T("TDSCategoryName"), T("PayeeID"), T("PayeeName"), T("HalfYearlyDR"),
                                              T("AnnualDR")}, {}});

    // Print tables of the reports.
    {
        // The numbered groups are not in one run: N13 to N40 come after C40, and T36 to T50 after
        // N40. With the two dates the table has 172 columns, so a column's position cannot be
        // worked out from its number; go by name or by Table::indexOf().
        QVector<Column> c{D("FromDate"), D("ToDate")};
        addRange(c, "T", 1, 35, K::Text, 255);
        addRange(c, "N", 1, 12, K::Amount);
        addRange(c, "C", 1, 40, K::Text, 255);
        addRange(c, "N", 13, 40, K::Amount);
        addRange(c, "T", 36, 39, K::Text, 50);
        addRange(c, "T", 40, 50, K::Text, 255);
        addRange(c, "M", 1, 40, K::Memo);
        t.push_back({QStringLiteral("Printing"), c, {}});
    }
    {
        QVector<Column> c{A("N1")};
        addRange(c, "T", 1, 9, K::Text);
        c.push_back(A("N2"));
        t.push_back({QStringLiteral("Printing2"), c, {}});
    }
    // The last key given per table, for the tables whose keys are never given twice (fee heads
    // and routes): a deleted row's id stays used.
    t.push_back({QStringLiteral("KeyLedger"), {T("TableName"), I("LastKey")}, {QStringLiteral("TableName")}});
    return t;
}

// Company and Printing exist here too, with other columns than the tables of those names in a
// company's database. findCompanyTable() does not search this list.
QVector<Table> buildCompanies()
{
    QVector<Table> t;
    t.push_back({QStringLiteral("Path"), {T("DefaultPath")}, {}});
    t.push_back({QStringLiteral("Company"), {I("CompanyID"), T("CompanyName"), T("DealsIn"), T("Address"), T("Address2"), T("City"),
                                              T("Phone"), T("Mobile"), T("Email"), T("Website"), T("Path"), D("StartDate"),
                                              D("EndDate")}, {}});
    // The scratch table of receipt slips and bills.
    {
        QVector<Column> c;
        addRange(c, "T", 1, 30, K::Text);
        c.push_back({QStringLiteral("N1"), K::Amount, 0});
        addRange(c, "M", 1, 10, K::Memo);
        addRange(c, "C", 1, 13, K::Text);
        t.push_back({QStringLiteral("Printing"), c, {}});
    }
    return t;
}

} // namespace

QStringList Table::columnNames() const
{
    QStringList out;
    for (const Column &c : columns)
        out << c.name;
    return out;
}

// Ignores case, as SQLite does for column names. In FeesConcession, "firstname" gives 2, counting
// from 0. An unknown column gives -1, which must be checked before it is used as a position.
int Table::indexOf(const QString &column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Names only: they must match the tables that buildCompany() makes, as nothing here checks one
// against the other.
const QStringList &printTables()
{
    static const QStringList names{QStringLiteral("Printing"), QStringLiteral("Printing2")};
    return names;
}

// Calendar order, January at index 0. Being a static inside the function, the list is ready
// whenever monthFlags() first asks for it, whatever the order in which other statics are set up.
const QStringList &monthColumns()
{
    static const QStringList m{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return m;
}

// Built on the first call and const from then on, so references into it, and the pointers
// findCompanyTable() gives out, stay valid while the program runs.
const QVector<Table> &companyTables()
{
    static const QVector<Table> t = buildCompany();
    return t;
}

const QVector<Table> &companiesTables()
{
    static const QVector<Table> t = buildCompanies();
    return t;
}

// The table found belongs to the shared list and must not be deleted by the caller. Case is
// ignored; a name that is not a company table gives null.
const Table *findCompanyTable(const QString &name)
{
    for (const Table &t : companyTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// NOCASE makes comparing, sorting and indexing ignore the case of the letters A to Z, and of no
// others. The unique index on Users.UserName thus refuses "admin" beside "Admin". Dates are plain
// text and compare character by character, so they sort by day only when written year first.
QString sqlType(Kind k)
{
    switch (k) {
    case Kind::Text:
    case Kind::YN:
    case Kind::Memo:
        return QStringLiteral("TEXT COLLATE NOCASE");
    case Kind::Id:
    case Kind::Flag:
        return QStringLiteral("INTEGER");
    case Kind::Amount:
        return QStringLiteral("REAL");
    case Kind::Date:
        return QStringLiteral("TEXT");
    }
    // Reached only by a value that none of the cases names. The switch has no default label, so a
    // compiler can warn when a new kind is left out of it.
    return QStringLiteral("TEXT");
}

// For Session this gives CREATE TABLE "Session" ("SessionID" INTEGER, "SessionName" TEXT COLLATE
// NOCASE). The quotes are needed because names such as Transaction are SQL keywords; a name must
// not contain a double quote itself. No primary key, NOT NULL or default is written, so the
// database accepts repeated or empty ids, and uniqueness comes from createAll() alone. The
// statement fails when the table already exists.
QString createSql(const Table &t)
{
    QStringList cols;
    for (const Column &c : t.columns)
        cols << QStringLiteral("\"%1\" %2").arg(c.name, sqlType(c.kind));
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t.name, cols.join(QStringLiteral(", ")));
}

// Opens no transaction of its own: both callers begin one first. Each unique column gets a
// separate index, such as ux_Users_UserName, so two unique columns in one table would each be
// unique alone, not as a pair.
static void createAll(Database &db, const QVector<Table> &tables)
{
    for (const Table &t : tables) {
        db.exec(createSql(t));
        for (const QString &u : t.uniqueColumns)
            db.exec(QStringLiteral("CREATE UNIQUE INDEX \"ux_%1_%2\" ON \"%1\" (\"%2\")").arg(t.name, u));
    }
}

// Column order matters: an index on "StudentID, FeesID" helps a search by student, or by student
// and fee head, but not one by fee head alone. Existing files are compared by index name only, so
// an index whose columns change needs a new name; under the old one, files that already have it
// would keep the old columns.
const QVector<LookupIndex> &lookupIndexes()
{
    static const QVector<LookupIndex> all{
        {"ix_Student_RegnNo", "Student", "RegnNo"},
        {"ix_Student_StudentID", "Student", "StudentID"},
        {"ix_FeesVoucher_StudentID", "FeesVoucher", "StudentID"},
        {"ix_FeesVoucher_VoucherID", "FeesVoucher", "VoucherID"},
        // The next receipt number and the latest receipt's date.
        {"ix_FeesVoucher_ReceiptNo", "FeesVoucher", "ReceiptNo"},
        {"ix_FeesVoucher_Date", "FeesVoucher", "Date"},
        {"ix_FeesTransaction_StudentID", "FeesTransaction", "StudentID, Month"},
        {"ix_FeesTransaction_VoucherID", "FeesTransaction", "VoucherID"},
        // The amounts of a receipt's lines by head, read from the index alone by the registers.
        {"ix_FeesTransaction_VoucherHead", "FeesTransaction", "VoucherID, FeesID, FeesName, FeesValue"},
        {"ix_FeesPlan_Triple", "FeesPlan", "ClassID, CategoryID, FeesID"},
        {"ix_RoutePlan_Triple", "RoutePlan", "ClassID, CategoryID, RouteID"},
        {"ix_FeesConcession_Student", "FeesConcession", "StudentID, FeesID"},
        {"ix_Tran_StudentID", "Tran", "StudentID"},
        {"ix_Tran_Balance", "Tran", "StudentID, Date, TranType, Amount"},
        // Whether any account row is dated after a day (the balances as on that day), by the date alone.
        {"ix_Tran_Date", "Tran", "Date"},
        // The student balances list: the students' listed columns in class and admission order.
        {"ix_Student_Balance", "Student",
         "ClassName, RegnNo, StudentID, OT1, FirstName, FName, SectionName, CategoryName, RouteName, HouseName"},
        // The dues lists: the students of a class and category, and the receipt sums of each student read
        // from the index alone, in student order.
        {"ix_Student_ClassCategory", "Student", "ClassID, CategoryID"},
        {"ix_FeesVoucher_StudentSums", "FeesVoucher", "StudentID, ReceiptAmt, ConcessionAmt, OT1, BalAmt, OldBalance"},
        // The student accounts: a voucher's rows by key, and the numbering of each kind.
        {"ix_Items_ItemID", "Items", "ItemId"},
        {"ix_Voucher_VoucherID", "Voucher", "VoucherID"},
        {"ix_Voucher_Kind", "Voucher", "TransactionType, VchNo"},
        {"ix_Transaction_VoucherID", "Transaction", "VoucherID"},
        {"ix_Transaction_KindNo", "Transaction", "TransactionType, VchNo"},
        {"ix_Transaction_KindDate", "Transaction", "TransactionType, Date, VchNo"},
        {"ix_Tran_VoucherID", "Tran", "VoucherID"},
    };
    return all;
}

// The columns are split at a comma followed by one space, then quoted one by one: "StudentID,
// Month" becomes "StudentID", "Month". Without the space the whole text would be quoted as a
// single name. IF NOT EXISTS lets the full list be run against a file that has some of the
// indexes.
QString LookupIndex::createSql() const
{
    QStringList cols = QString::fromLatin1(columns).split(QStringLiteral(", "));
    for (QString &c : cols)
        c = QLatin1Char('"') + c + QLatin1Char('"');
    return QStringLiteral("CREATE INDEX IF NOT EXISTS \"%1\" ON \"%2\" (%3)")
        .arg(QString::fromLatin1(name), QString::fromLatin1(table), cols.join(QStringLiteral(", ")));
}

// Both sides are put in lower case because SQLite ignores case in index names. The result keeps
// the order and spelling of lookupIndexes(), and is empty when nothing is lacking; the columns of
// an index found by name are not looked at.
QStringList missingLookupIndexes(Database &db)
{
    QStringList have;
    for (const Row &r : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'")))
        have << r.text(QStringLiteral("name")).toLower();
    QStringList missing;
    for (const LookupIndex &x : lookupIndexes())
        if (!have.contains(QString::fromLatin1(x.name).toLower()))
            missing << QString::fromLatin1(x.name);
    return missing;
}

// True only when indexes were added and committed. False means either that none was lacking or
// that the attempt failed, so a caller cannot tell these apart by the result. The check comes
// before the transaction, so a file that has them all is only read.
bool addMissingLookupIndexes(const QString &file)
{
    try {
        Database db(QStringLiteral("upgrade"));
        db.open(file);
        if (missingLookupIndexes(db).isEmpty())
            return false;
        // Nobody waits for this: when another copy of the program holds the write lock, the file is left as it
        // is and the next opening tries again.
        LockPatience none;
        // A deadline of 0 has already expired. It is set before the transaction starts, since the
        // lock can be met from there on.
        none.until = QDeadlineTimer(0);
        waitForLocksInSteps(db.engine(), &none);
        Transaction tx(db);
        // Runs the whole list rather than the names found lacking; those already there are skipped
        // by their IF NOT EXISTS. One transaction covers them all, so a failure part-way does not
        // leave half of them committed.
        for (const LookupIndex &x : lookupIndexes())
            db.exec(x.createSql());
        tx.commit();
        return true;
    } catch (const DbError &) {
        // Only a matter of speed: a file that cannot take them now (busy, read-only) works without.
        return false;
    }
}

// Needs a database without these tables, as CREATE TABLE fails on one that exists. The indexes
// come after the tables they name, and the commit comes last, so that a file is not left with
// tables but without its settings rows.
void createCompanyDatabase(Database &db)
{
    Transaction tx(db);
    createAll(db, companyTables());
    // Indexes for the lookups every window and report makes.
    for (const LookupIndex &x : lookupIndexes())
        db.exec(x.createSql());
    // Columns not named here, OT1 to OT5 and OT7, are NULL in this row, as the tables carry no
    // defaults; code that reads them must expect that.
    db.exec(QStringLiteral("INSERT INTO Options (OT6, OT8, OT9, OT10, AskForBillPrinting, BillFooter3) VALUES (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("One Time Charges"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
             QStringLiteral("Y"), QStringLiteral("Show Last Voucher Narration")});
    db.exec(QStringLiteral("INSERT INTO VoucherNumbering1 (Sale, Payment, Receipt) VALUES (?, ?, ?)"),
            {QStringLiteral("Automatic"), QStringLiteral("Automatic"), QStringLiteral("Automatic")});
    tx.commit();
}

// Creates no lookup indexes: that list names tables such as Student, which exist only in a
// company's own database. The single Path row is the only row written; Company starts empty.
void createCompaniesDatabase(Database &db)
{
    Transaction tx(db);
    createAll(db, companiesTables());
    db.exec(QStringLiteral("INSERT INTO Path (DefaultPath) VALUES (?)"), {QStringLiteral("Data")});
    tx.commit();
}

} // namespace Schema
