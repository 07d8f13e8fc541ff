// The demo school: its set-up follows the program's own rules, its receipts add up, and the same
// seed gives the same school.
#include "DemoSchool.h"
#include "FeeArithmetic.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

// True when x is a whole number of paise, allowing for binary rounding: 19.99 * 100 comes out a
// hair below 1999 and passes, while 12.345 gives 1234.5, half a paisa off, and fails.
bool atPaise(double x) { return std::fabs(x * 100.0 - std::round(x * 100.0)) < 1e-6; }

// A digest of every row of the tables that the generator fills from its random choices.
QByteArray digest(const QString &file)
{
    // A connection with its own name lets the digest read any file without disturbing the company
    // connection the other slots use.
    Database db(QStringLiteral("demo-digest"));
    db.open(file);
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const char *table : {"Student", "FeesConcession", "FeesVoucher", "FeesTransaction"}) {
        // Without an ORDER BY the engine may return rows in any order, and equal schools could
        // then give different digests.
        QSqlQuery q = db.cursor(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)));
        const int columns = q.record().count();
        while (q.next())
            for (int i = 0; i < columns; ++i) {
                h.addData(q.value(i).toString().toUtf8());
                // The separator keeps the column borders in the digest. Without it the values "1",
                // "23" and "12", "3" would feed the same bytes.
                h.addData(QByteArrayView("\x1f", 1));
            }
    }
    return h.result();
}

} // namespace

// One school is made in initTestCase and shared by all the slots, which compare its tables with
// each other, with the program's own fee calculations and with the counts in m_summary. The slots
// must leave the data as they find it, because later ones count the students again and take a
// digest of the same file. cleanupTestCase drops the folder at the end.
class TestDemoSchool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void schoolSessionAndUser();
    void monthFlagsMatchFrequencies();
    void plansCoverEveryClassAndCategory();
    void concessionsFollowTheirRate();
    void receiptsAddUp();
    void sameSeedSameSchool();
    void refusesAnExistingCompany();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
    DemoSchool::Summary m_summary;
    QString m_companyFolder;
    Database &db() { return App::CompanyDatabase(); }
};

void TestDemoSchool::initTestCase()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
    m_companyFolder = QDir(m_folder->path()).filePath(QStringLiteral("Data/Demo 1"));
    // 300 students from seed 5. sameSeedSameSchool repeats both numbers and other slots expect 300
    // students, so they have to change together.
    m_summary = DemoSchool::make(m_companyFolder, 300, 5);
    QCOMPARE(m_summary.file, App::companyDatabaseFile(m_companyFolder));
    App::CurrentCompanyFolder = m_companyFolder;
    QVERIFY(OpenCompanyDatabase());
}

void TestDemoSchool::cleanupTestCase() { m_folder.reset(); }

void TestDemoSchool::schoolSessionAndUser()
{
    const Row company = *db().first(QStringLiteral("SELECT CompanyName, City FROM Company"));
    QCOMPARE(company.text(QStringLiteral("CompanyName")), DemoSchool::schoolName());
    QCOMPARE(company.text(QStringLiteral("City")), DemoSchool::schoolCity());
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Company")).toInt(), 1);
    const Row year = *db().first(QStringLiteral("SELECT StartDate, EndDate FROM FinancialYear"));
    // receiptsAddUp holds every receipt date to these same two limits, so a change of year has to
    // be made in both places.
    QCOMPARE(dateFrom(year.value(QStringLiteral("StartDate"))), QDate(2024, 4, 1));
    QCOMPARE(dateFrom(year.value(QStringLiteral("EndDate"))), QDate(2025, 3, 31));
    const Rows users = db().query(QStringLiteral("SELECT UserID, UserName, UserPosition, Password FROM Users"));
    QCOMPARE(users.size(), 1);
    QCOMPARE(users[0].id(QStringLiteral("UserID")), qint64(2));
    QCOMPARE(users[0].text(QStringLiteral("UserName")), QStringLiteral("admin"));
    QCOMPARE(users[0].text(QStringLiteral("Password")), QStringLiteral("admin"));
    QCOMPARE(users[0].text(QStringLiteral("UserPosition")), QStringLiteral("SUPER USER"));
    for (const char *master : {"Class", "Section", "Caste", "Category", "House"})
        QVERIFY(db().scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(master))).toInt() >= 4);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Student")).toInt(), 300);
    QCOMPARE(m_summary.students, 300);
    // The template rows are there too.
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Options")).toInt(), 1);
}

void TestDemoSchool::monthFlagsMatchFrequencies()
{
    // How many of the twelve month flags each frequency must set; "Quarterly", for instance, sets
    // 4. The lookup is exact, so a frequency spelled differently in the table fails the test.
    const QHash<QString, int> counts{{"Annual", 1}, {"Bi Monthly", 6}, {"Half Yearly", 2}, {"Monthly", 12},
                                     {"One Time", 1}, {"Quarterly", 4}, {"Four Monthly", 3}};
    QSet<QString> seen;
    for (const char *table : {"Fees", "Route"}) {
        for (const Row &r : db().query(QStringLiteral("SELECT * FROM \"%1\"").arg(QLatin1String(table)))) {
            // The column is named after its table, giving FeesFrequency and RouteFrequency, so one
            // loop serves both.
            const QString frequency = r.text(QLatin1String(table) + QStringLiteral("Frequency"));
            QVERIFY2(counts.contains(frequency), qPrintable(frequency));
            int flagged = 0;
            // The flags are read by position: month 1 at index 3, month 12 at index 14. With
            // SELECT * this depends on the column order of both tables, so a column added before
            // the flags would shift every month.
            for (int m = 1; m <= 12; ++m)
                flagged += FeeMonths::flagSet(r.value(m + 2)) ? 1 : 0;
            QCOMPARE(flagged, counts.value(frequency));
            if (QLatin1String(table) == QLatin1String("Fees"))
                seen.insert(frequency);
        }
    }
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Fees")).toInt(), 10);
    QCOMPARE(seen.size(), 7);   // every frequency is among the heads
}

void TestDemoSchool::plansCoverEveryClassAndCategory()
{
    const int classes = db().scalar(QStringLiteral("SELECT count(*) FROM Class")).toInt();
    const int categories = db().scalar(QStringLiteral("SELECT count(*) FROM Category")).toInt();
    const int heads = db().scalar(QStringLiteral("SELECT count(*) FROM Fees")).toInt();
    const int routes = db().scalar(QStringLiteral("SELECT count(*) FROM Route")).toInt();
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT ClassID, CategoryID, FeesID FROM FeesPlan)")).toInt(),
             classes * categories * heads);
    // The distinct count above shows that every combination is present; the plain count here shows
    // that none is stored twice. With 2 classes, 3 categories and 10 heads both would be 60.
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM FeesPlan")).toInt(), classes * categories * heads);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT ClassID, CategoryID, RouteID FROM RoutePlan)")).toInt(),
             classes * categories * routes);
    // A plan is one head or route with one value, as the plan windows load and rewrite it.
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT FeesPlanID FROM FeesPlan GROUP BY FeesPlanID "
                                        "HAVING count(DISTINCT FeesValue) > 1 OR count(DISTINCT FeesID) > 1)")).toInt(), 0);
    // Several rows share one plan number. The query lists the numbers whose rows disagree on value
    // or route, so 0 means that each plan is uniform.
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM (SELECT RoutePlanID FROM RoutePlan GROUP BY RoutePlanID "
                                        "HAVING count(DISTINCT RouteValue) > 1 OR count(DISTINCT RouteID) > 1)")).toInt(), 0);
    // Every student's class and category are masters; every route of a student has its row.
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Student WHERE ClassID NOT IN (SELECT ClassID FROM Class) "
                                        "OR CategoryID NOT IN (SELECT CategoryID FROM Category) "
                                        "OR (RouteID <> 0 AND RouteID NOT IN (SELECT RouteID FROM Route))")).toInt(), 0);
}

void TestDemoSchool::concessionsFollowTheirRate()
{
    const Rows rows = db().query(QStringLiteral(
        "SELECT c.FeesValue, c.ConcessionRate, c.ConcessionAmt, c.ActualValue, p.FeesValue AS PlanValue "
        "FROM FeesConcession c JOIN Student s ON s.StudentID = c.StudentID "
        "JOIN FeesPlan p ON p.ClassID = s.ClassID AND p.CategoryID = s.CategoryID AND p.FeesID = c.FeesID"));
    // The join also checks the plans: a concession without a plan row for its student's class and
    // category would drop out, and one with two plan rows would count twice.
    QCOMPARE(rows.size(), m_summary.concessions);
    QVERIFY(m_summary.concessions > 5);
    for (const Row &r : rows) {
        const double value = r.amount(QStringLiteral("FeesValue"));
        QCOMPARE(value, r.amount(QStringLiteral("PlanValue")));
        // Ties go to the even paisa: 5 percent of 2.50 is 0.125, which becomes 0.12. The actual
        // value is then worked out from the rounded amount, 2.38, so the two parts add up to the
        // fee again.
        const double amt = Money::roundPaiseHalfEven(value * r.amount(QStringLiteral("ConcessionRate")) / 100.0);
        QCOMPARE(r.amount(QStringLiteral("ConcessionAmt")), amt);
        QCOMPARE(r.amount(QStringLiteral("ActualValue")), Money::roundPaiseHalfEven(value - amt));
    }
}

void TestDemoSchool::receiptsAddUp()
{
    // One FeesTransaction row held in memory. monthNull is kept apart from month because a NULL
    // month turns into an empty string, which no longer shows that it was NULL.
    struct Line {
        QString month;
        bool monthNull;
        double value;
        qint64 feesId;
        QString feesName;
        QString monthsSelected;
        QVariant date;
        qint64 receiptNo, studentId;
    };
    QHash<qint64, QVector<Line>> lines;
    {
        // The values are read by number and Line is filled in the same order, so this SELECT, the
        // struct and the push_back must change together. The rowid order keeps each receipt's
        // lines as they were written, which the month check relies on.
        QSqlQuery q = db().cursor(QStringLiteral(
            "SELECT VoucherID, Month, FeesValue, FeesID, FeesName, MonthsSelected, Date, ReceiptNo, StudentID FROM FeesTransaction ORDER BY rowid"));
        while (q.next())
            lines[q.value(0).toLongLong()].push_back({q.value(1).toString(), q.value(1).isNull(), q.value(2).toDouble(),
                                                      q.value(3).toLongLong(), q.value(4).toString(), q.value(5).toString(),
                                                      q.value(6), q.value(7).toLongLong(), q.value(8).toLongLong()});
    }
    QHash<qint64, double> running;   // each student's old balance as the receipts go by
    // Every student gets a starting balance here, with or without receipts, so the last loop of
    // this test covers them all.
    for (const Row &s : db().query(QStringLiteral("SELECT StudentID, ON1 FROM Student")))
        running[s.id(QStringLiteral("StudentID"))] = s.amount(QStringLiteral("ON1"));
    QHash<qint64, bool> hasConcession;
    for (const Row &c : db().query(QStringLiteral("SELECT DISTINCT StudentID FROM FeesConcession")))
        hasConcession[c.id(QStringLiteral("StudentID"))] = true;

    const Rows vouchers = db().query(QStringLiteral("SELECT * FROM FeesVoucher ORDER BY VoucherID"));
    QCOMPARE(vouchers.size(), m_summary.receipts);
    QVERIFY(m_summary.receipts > 300);
    QVERIFY(m_summary.miscReceipts > 0);
    int lineCount = 0, partPaid = 0, withLateFees = 0, oldBalanceOnly = 0, monthsChecked = 0;
    QDate previous;
    for (int i = 0; i < vouchers.size(); ++i) {
        const Row &v = vouchers[i];
        const qint64 id = v.id(QStringLiteral("VoucherID"));
        // Voucher and receipt numbers run from 1 without gaps and stay equal to each other.
        QCOMPARE(id, qint64(i + 1));
        QCOMPARE(v.id(QStringLiteral("ReceiptNo")), qint64(i + 1));
        const QDate date = dateFrom(v.value(QStringLiteral("Date")));
        QVERIFY(date >= QDate(2024, 4, 1) && date <= QDate(2025, 3, 31));
        // The first receipt has no valid date before it. After that, dates may repeat but never go
        // back as the voucher numbers rise.
        QVERIFY(!previous.isValid() || previous <= date);
        previous = date;

        const double total = v.amount(QStringLiteral("TotalFees")), late = v.amount(QStringLiteral("LateFees"));
        const double conc = v.amount(QStringLiteral("ConcessionAmt")), net = v.amount(QStringLiteral("NetFees"));
        const double received = v.amount(QStringLiteral("ReceiptAmt")), bal = v.amount(QStringLiteral("BalAmt"));
        const double old = v.amount(QStringLiteral("OldBalance"));
        for (double a : {total, late, conc, net, received, bal, old})
            QVERIFY(atPaise(a));
        // With a total of 1000, a late fee of 50 and a concession of 100 the net is 950; if 900 is
        // received, the balance is 50.
        QCOMPARE(net, Money::roundPaise(total + late - conc));
        QCOMPARE(bal, Money::roundPaise(net - received));
        partPaid += bal > 0 ? 1 : 0;
        withLateFees += late > 0 ? 1 : 0;

        const QVector<Line> own = lines.value(id);
        lineCount += int(own.size());
        double sum = 0;
        QStringList months;
        QHash<QString, double> byMonth;
        for (const Line &l : own) {
            QVERIFY(atPaise(l.value));
            QCOMPARE(l.monthsSelected, v.text(QStringLiteral("MonthsSelected")));
            QCOMPARE(dateFrom(l.date), date);
            QCOMPARE(l.receiptNo, id);
            QCOMPARE(l.studentId, v.id(QStringLiteral("StudentID")));
            sum += l.value;
            // Only a change of month adds an entry, so lines for Apr, Apr, May give "Apr May ".
            // Lines out of order, such as Apr, May, Apr, give three entries and fail the
            // comparison with MonthsSelected.
            if (!l.monthNull && (months.isEmpty() || months.last() != l.month))
                months << l.month;
            byMonth[l.month] += l.value;
        }
        // The total includes the balance brought forward: lines of 800 and an old balance of 200
        // make 1000.
        QCOMPARE(total, Money::roundPaise(sum + old));
        const qint64 student = v.id(QStringLiteral("StudentID"));
        // A Misc receipt has lines without a month and names the month of its own date instead.
        // The continue below leaves the running balance alone, so such a receipt does not change
        // what the student owes on the fees.
        if (v.text(QStringLiteral("OT1")) == QLatin1String("Misc")) {
            QVERIFY(!own.isEmpty());
            for (const Line &l : own)
                QVERIFY(l.monthNull);
            QCOMPARE(v.text(QStringLiteral("MonthsSelected")), FeeMonths::name(date.month()));
            continue;
        }
        QVERIFY(v.isNull(QStringLiteral("OT1")));
        // Lines month by month in the order of MonthsSelected ("Apr May "); none without months.
        QString selected;
        for (const QString &m : months)
            selected += m + QLatin1Char(' ');
        QCOMPARE(v.text(QStringLiteral("MonthsSelected")), selected);
        // A line may go without a fee head only when it is the transport charge.
        for (const Line &l : own)
            QVERIFY(l.feesId != 0 || l.feesName == QLatin1String("Transport Fees"));
        // An ordinary receipt without lines collects nothing but the old balance.
        oldBalanceOnly += own.isEmpty() ? 1 : 0;
        // Each receipt takes in the balance left so far.
        QCOMPARE(old, Money::roundPaise(running[student]));
        // The receipt's balance replaces the old one: with 200 running, 200 taken in and 50 left
        // unpaid, the result is 50.
        running[student] = Money::roundPaise(running[student] + bal - old);
        // Without concessions a month's lines are exactly what the student owes for it.
        if (!hasConcession.value(student))
            for (auto it = byMonth.constBegin(); it != byMonth.constEnd(); ++it) {
                // Lines store the month by name, while GetStudentMonthDue wants its number, so the
                // number is found by trying the names from 1 upwards.
                int m = 1;
                while (FeeMonths::name(m) != it.key())
                    ++m;
                QCOMPARE(Money::roundPaise(it.value()), GetStudentMonthDue(student, m, App::CompanyDatabase()));
                ++monthsChecked;
            }
    }
    // lineCount took in only lines reached through a voucher. Since it and the row count of the
    // table both equal the summary, no line belongs to a voucher that does not exist.
    QCOMPARE(lineCount, m_summary.lines);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM FeesTransaction")).toInt(), m_summary.lines);
    // Each kind of receipt must have turned up at least once; otherwise the checks above could
    // pass without having met it.
    QVERIFY(partPaid > 0 && withLateFees > 0 && oldBalanceOnly > 0 && monthsChecked > 300);
    // The old balance of the fee arithmetic is where the receipts leave each student.
    Msg::ScriptGuard boxes;
    for (auto it = running.constBegin(); it != running.constEnd(); ++it)
        QCOMPARE(GetStudentOldBalance(it.key(), App::CompanyDatabase()), Money::roundPaise(it.value()));
}

void TestDemoSchool::sameSeedSameSchool()
{
    // The copies need folders of their own, because make refuses a folder that already holds a
    // company.
    const QString again = QDir(m_folder->path()).filePath(QStringLiteral("Again"));
    const QString other = QDir(m_folder->path()).filePath(QStringLiteral("Other"));
    DemoSchool::make(again, 300, 5);
    DemoSchool::make(other, 300, 6);
    const QByteArray first = digest(m_summary.file);
    QCOMPARE(digest(App::companyDatabaseFile(again)), first);
    // A different seed must change the digest. Without this check, a generator that ignored its
    // seed would pass the comparison above.
    QVERIFY(digest(App::companyDatabaseFile(other)) != first);
}

void TestDemoSchool::refusesAnExistingCompany()
{
    // The size is taken before the attempt. The same size and 300 students afterwards, although 10
    // were asked for, show that the refusal came before the school was replaced.
    const qint64 size = QFileInfo(m_summary.file).size();
    try {
        DemoSchool::make(m_companyFolder, 10, 1);
        QFAIL("an existing company was overwritten");
    } catch (const DbError &e) {
        QCOMPARE(e.number(), qint64(3204));
    }
    QCOMPARE(QFileInfo(m_summary.file).size(), size);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM Student")).toInt(), 300);
}

QTEST_MAIN(TestDemoSchool)
#include "tst_demoschool.moc"
