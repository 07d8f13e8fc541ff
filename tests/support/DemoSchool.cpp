/*
 * Builds a demonstration school in a new company database: masters, fee plans, students,
 * concessions, a session of receipts, and material and account vouchers. make creates the file and
 * runs writeAll in one transaction; writeAll draws from one seeded generator and passes its
 * students to writeMaterials and writeAccountVouchers, which use generators of their own. Apart
 * from the school, session and user rows, data goes in through Inserter's prepared statements. The
 * result depends on the order of the draws, so a draw that is added, removed or moved changes what
 * is drawn after it from the same generator.
 */
#include "DemoSchool.h"
#include "AppState.h"
#include "Database.h"
#include "FeeArithmetic.h"
#include "Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVector>
#include <algorithm>
#include <array>
#include <cmath>

namespace DemoSchool {

namespace {

// A small generator of our own, so the same seed gives the same school on every platform.
class Rng {
public:
    // The constant added to the scaled seed keeps a seed of 0 from starting with a state of 0.
    explicit Rng(quint64 seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    quint64 next()
    {
        // Each call moves the state on by a fixed step and mixes a copy of it for the result. A
        // copied Rng therefore goes on with exactly the same numbers as its source, which writeAll
        // uses to derive further seeds without moving its own generator.
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A range of 0 or less gives 0 without a draw and leaves the sequence where it was; below(1)
    // also gives 0 but uses up a number. between includes both ends: between(3, 14) is 3 +
    // below(12).
    int below(int n) { return n <= 0 ? 0 : int(next() % quint64(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The shift leaves 53 bits, as many as a double holds exactly, so the result runs from 0 up to
    // but not including 1. A chance of 1 is therefore always true and a chance of 0 never.
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    bool chance(double p) { return unit() < p; }
    // The list must not be empty, because below(0) gives 0 and there would be no entry 0. The
    // result refers into the list, so a list made on the spot lasts only to the end of the calling
    // expression.
    template <typename T> const T &pick(const QVector<T> &v) { return v[below(int(v.size()))]; }
    // An index by weights.
    int weighted(const QVector<int> &w)
    {
        int total = 0;
        for (int x : w)
            total += x;
        // One draw below the total is reduced by the weights in turn until it falls inside one.
        // With {55, 27, 12, 6} a draw of 60 is past 55, which leaves 5, and 5 is below 27, so the
        // index is 1. The weights need not add up to 100.
        int r = below(total);
        for (int i = 0; i < w.size(); ++i) {
            if (r < w[i])
                return i;
            r -= w[i];
        }
        // With weights of 0 or more this is reached only when they are all 0, and the last index
        // is given.
        return int(w.size()) - 1;
    }

private:
    quint64 m_state;
};

// Adds rows to one table through one prepared statement.
class Inserter {
public:
    // The names are quoted because a table such as Transaction has the name of an SQL keyword. The
    // order of `columns` is the order in which add and set take the values.
    Inserter(Database &db, const QString &table, QStringList columns) : m_query(db.handle()), m_count(int(columns.size()))
    {
        QStringList quoted, marks;
        for (const QString &c : columns) {
            quoted << QStringLiteral("\"%1\"").arg(c);
            marks << QStringLiteral("?");
        }
        if (!m_query.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(','))))
            throw DbError::fromSql(m_query.lastError());
    }
    void add(const QVariantList &values)
    {
        // Every column needs a value, in the constructor's order. Builds that turn Qt's assertions
        // off do not check this, so a column added to a list must also get its value in each add
        // for that Inserter.
        Q_ASSERT(values.size() == m_count);
        for (int i = 0; i < m_count; ++i)
            set(i, values[i]);
        run();
    }
    // Binds one value; values stay bound from one row to the next until bound again.
    void set(int i, const QVariant &v)
    {
        // A text left empty is stored as the empty text, as the entry windows store it;
        // only kNull stores Null.
        if (!v.isNull() && v.typeId() == QMetaType::QString && v.toString().isNull())
            m_query.bindValue(i, QStringLiteral(""));
        else
            m_query.bindValue(i, v);
    }
    // Executes with whatever is bound at the moment. add binds the full row first; the receipt
    // lines call set and run directly, so that only the values that differ are bound again.
    void run()
    {
        if (!m_query.exec())
            throw DbError::fromSql(m_query.lastError());
    }

private:
    QSqlQuery m_query;
    int m_count;
};

// A QVariant made from a type alone holds no value, so isNull() is true and set binds it as Null.
// In Qt 6 a QVariant that holds QString() is not null and is stored as the empty text, so the two
// cannot stand in for each other.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

struct Master {
    qint64 id;
    QString name;
};

// `base` is the value for the first class at the full category share; feesPlanValue scales it from
// there. `months` alone decides when the head is charged, while `frequency` is stored as text and
// decides whether the category share applies. Neither is derived from the other, so they have to
// be kept in step by hand.
struct FeeHead {
    qint64 id;
    QString name;
    QString frequency;
    QVector<int> months;   // calendar months charged
    double base;
    bool concessionable;
};

struct Route {
    qint64 id;
    QString name;
    QString frequency;
    QVector<int> months;
    double base;
};

// The Ix fields are positions in the k lists below, and routeIx is a position in routes(). The id
// stored for a class, section, category, caste or house is its position plus 1. `on1` is the
// opening balance, Null when it was never entered.
struct Student {
    qint64 id = 0;
    QString regnNo, rollNo, name, father;
    int classIx = 0, sectionIx = 0, categoryIx = 0, casteIx = 0, houseIx = 0;
    int routeIx = -1;   // -1: no transport
    bool discontinued = false;
    QVariant on1;
};

// The amount is in rupees for one charge of the head, already rounded to paise. A receipt takes it
// off once for each of its months in which the head is due.
struct Concession {
    double concessionAmt = 0;
    QString reason;
};

struct Line {
    QString feesName;
    qint64 feesId;
    QVariant month;    // Null on a miscellaneous receipt
    double value;
};

// The amounts hang together: total is the month's charges plus the old balance, net is total plus
// late fees less concession, and balance is net less what was received. Charges of 1800, an old
// balance of 200, late fees of 50 and a concession of 150 give a total of 2000 and a net of 1900;
// 1300 received leaves 600. `order` settles the sequence when a student has two receipts on one
// day.
struct Receipt {
    QDate date;
    int student = 0;   // index into the students
    int order = 0;     // the student's own sequence, to keep a student's receipts in order
    bool misc = false;
    QString monthsSelected;
    double totalFees = 0, lateFees = 0, concessionRate = 0, concessionAmt = 0, netFees = 0;
    double receiptAmt = 0, balAmt = 0, oldBalance = 0;
    QString reason, paymentMode, bankName, chequeNo, chequeDate;
    QVector<Line> lines;
};

// Scales by four, rounds to a whole number and scales back: 583.2 becomes 2332.8, then 2333, then
// 583.25. Quarters are exact both in binary and in paise, so plan values add up without rounding
// errors.
double toQuarterRupee(double v) { return std::round(v * 4.0) / 4.0; }

// The position of a name is its identity. master stores it with the id position + 1, and the
// plans, students and vouchers work out the same id again. A name put in the middle renumbers
// those after it and also raises their fees, which grow with the class position.
const QVector<QString> kClasses{"Nursery", "LKG", "UKG", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};
const QVector<QString> kSections{"A", "B", "C", "D"};
const QVector<QString> kCastes{"General", "OBC", "SC", "ST"};
const QVector<int> kCasteWeights{55, 27, 12, 6};
// The weights and shares below run parallel to this list, and routePlanValue takes position 1 to
// be the staff wards, so a change of order has to be made in all of them.
const QVector<QString> kCategories{"General", "Staff Ward", "Sibling", "EWS"};
const QVector<int> kCategoryWeights{70, 6, 14, 10};
// What a category pays of the plan, per cent.
const QVector<double> kCategoryShare{1.0, 0.5, 0.9, 0.25};
const QVector<QString> kHouses{"Red", "Blue", "Green", "Yellow"};

const QVector<QString> kBoys{"Aarav", "Vihaan", "Aditya", "Arjun", "Sai", "Reyansh", "Krishna", "Ishaan", "Rohan", "Kabir",
                             "Ayaan", "Dhruv", "Aryan", "Karan", "Nikhil", "Pranav", "Rahul", "Siddharth", "Varun", "Yash",
                             "Harsh", "Manav", "Kunal", "Tanmay", "Devansh", "Parth", "Rudra", "Atharv", "Shaurya", "Vivaan"};
const QVector<QString> kGirls{"Aanya", "Diya", "Saanvi", "Ananya", "Aadhya", "Pari", "Myra", "Kiara", "Ira", "Navya",
                              "Riya", "Sara", "Anika", "Kavya", "Meera", "Nisha", "Pooja", "Shreya", "Tanvi", "Aditi",
                              "Ishita", "Khushi", "Mahi", "Neha", "Prisha", "Radhika", "Sneha", "Trisha", "Vanya", "Zoya"};
const QVector<QString> kFathers{"Rajesh", "Suresh", "Amit", "Sanjay", "Vikram", "Anil", "Manoj", "Deepak", "Ashok", "Rakesh",
                                "Sunil", "Vinod", "Ajay", "Pankaj", "Naveen", "Alok", "Gaurav", "Harish", "Mukesh", "Ramesh"};
const QVector<QString> kMothers{"Sunita", "Anita", "Kavita", "Rekha", "Seema", "Pooja", "Neelam", "Meena", "Geeta", "Asha",
                                "Priya", "Ritu", "Shalini", "Nidhi", "Sapna", "Jyoti", "Komal", "Mamta", "Renu", "Usha"};
const QVector<QString> kSurnames{"Sharma", "Verma", "Gupta", "Singh", "Rawat", "Negi", "Bisht", "Joshi", "Pandey", "Chauhan",
                                 "Thapa", "Kumar", "Agarwal", "Mehta", "Saxena", "Bhatt", "Nautiyal", "Dobhal", "Kandari", "Semwal"};
const QVector<QString> kStreets{"Rajpur Road", "Chakrata Road", "Haridwar Road", "Saharanpur Road", "Gandhi Road",
                                "Subhash Road", "Canal Road", "Mussoorie Diversion", "Ballupur Chowk", "Nehru Colony"};
const QVector<QString> kOccupations{"Business", "Service", "Teacher", "Doctor", "Engineer", "Farmer", "Advocate", "Army"};
const QVector<QString> kQualifications{"Graduate", "Post Graduate", "Intermediate", "High School", "Doctorate"};
const QVector<QString> kBanks{"State Bank", "Punjab National Bank", "Bank of Baroda", "Canara Bank", "Union Bank"};
const QVector<QString> kReasons{"Sibling concession", "Merit scholarship", "Staff ward", "Sports quota", "Financial help"};

// The ids run from 1 in list order. The positions count as well: the miscellaneous receipts in
// writeAll pick heads 4, 7 and 8 by position, not by id.
QVector<FeeHead> feeHeads()
{
    const QVector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return {
        {1, "Tuition Fees", "Monthly", all, 1500, true},
        {2, "Admission Fees", "One Time", {4}, 5000, false},
        {3, "Annual Charges", "Annual", {4}, 3500, false},
        {4, "Computer Fees", "Quarterly", {1, 4, 7, 10}, 600, true},
        {5, "Examination Fees", "Half Yearly", {2, 9}, 750, false},
        {6, "Development Fees", "Annual", {7}, 2000, true},
        {7, "Sports Fees", "Four Monthly", {4, 8, 12}, 450, false},
        {8, "Library Fees", "Bi Monthly", {2, 4, 6, 8, 10, 12}, 250, false},
        {9, "Activity Fees", "Quarterly", {2, 5, 8, 11}, 400, false},
        {10, "Smart Class Fees", "Monthly", all, 300, true},
    };
}

// writeAll and writeMaterials each call this for themselves and look routes up by a student's
// routeIx, so it has to give the same list in the same order on every call.
QVector<Route> routes()
{
    const QVector<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    return {
        {1, "North Loop", "Monthly", all, 650},   {2, "South Loop", "Monthly", all, 700},
        {3, "East Line", "Monthly", all, 800},    {4, "West Line", "Monthly", all, 850},
        {5, "River Road", "Monthly", all, 950},   {6, "Hill View", "Monthly", all, 1100},
        {7, "Station Road", "Bi Monthly", {2, 4, 6, 8, 10, 12}, 1500},
        {8, "Market Circle", "Quarterly", {1, 4, 7, 10}, 2100},
    };
}

// Each class step adds 8 per cent of the base value. Computer Fees for LKG (position 1) in the
// Sibling category come to 600 * 1.08 = 648, times 0.9 is 583.2, stored as 583.25. The plan rows,
// concessions and receipts all take their values from here, which keeps them in agreement.
double feesPlanValue(const FeeHead &h, int classIx, int categoryIx)
{
    double v = h.base * (1.0 + 0.08 * classIx);
    // The category share applies to the recurring heads; one-time charges are the same for all.
    if (h.frequency != QLatin1String("One Time") && h.frequency != QLatin1String("Annual"))
        v *= kCategoryShare[categoryIx];
    return toQuarterRupee(v);
}

// The fare rises by 2 per cent of the base for each class, and the category shares of the fee
// heads play no part. West Line for LKG is 850 * 1.02 = 867, or 433.50 for a staff ward.
double routePlanValue(const Route &r, int classIx, int categoryIx)
{
    double v = r.base * (1.0 + 0.02 * classIx);
    if (categoryIx == 1)
        v *= 0.5;   // staff wards ride at half the fare
    return toQuarterRupee(v);
}

// Gives twelve marks of 1 or 0 from January to December, not in fee-year order. They are bound by
// position after the head columns, so the month columns that withMonths appends have to come in
// the same order.
QVariantList flags(const QVector<int> &months)
{
    QVariantList f;
    for (int m = 1; m <= 12; ++m)
        f << (months.contains(m) ? 1 : 0);
    return f;
}

QStringList withMonths(QStringList head)
{
    head += Schema::monthColumns();
    return head;
}

// The session's years are also written out in feeMonthDate, in the birth, admission and
// discontinuation dates of the students and in the SessionName of the school. To move the session,
// change them together.
const QDate kSessionStart(2024, 4, 1);
const QDate kSessionEnd(2025, 3, 31);

// The calendar date in fee-year month index k (0 = April ... 11 = March) on `day`.
QDate feeMonthDate(int k, int day)
{
    // Index 9 is January, which is below 4 and so falls in 2025. Callers keep `day` at 28 or less,
    // so that February also gives a valid date.
    const int m = FeeMonths::feeYearOrder()[k];
    return QDate(m >= 4 ? 2024 : 2025, m, day);
}

void writeMaterials(Database &db, const QVector<Student> &students, quint64 seed, Summary &sum);
// A year of payment and receipt vouchers of the student accounts, as the voucher window writes
// them: each month a few payments charge every active student of one class (books, an outing, a
// uniform), and a receipt some days later credits most of them; so some students owe, some have
// paid ahead and most are settled. Keys follow the largest stored VoucherID.
void writeAccountVouchers(Database &db, const QVector<Student> &students, const QVector<Route> &rts, Rng &rng, Summary &sum)
{
    struct Charge {
        const char *remark;
        double amount;
    };
    const QVector<Charge> charges{{"Books", 1250.5}, {"Outing", 350}, {"Uniform", 875.25}, {"Sports kit", 420},
                                  {"Science fair", 150.75}, {"Annual day", 200}};
    // Holds pointers into `students`, which stays unchanged while this function runs. Only active
    // students are grouped, so discontinued ones get no account lines.
    QHash<int, QVector<const Student *>> byClass;
    for (const Student &s : students)
        if (!s.discontinued)
            byClass[s.classIx].push_back(&s);
    // Without an active student, as in a school of no students, there is nobody to charge and no
    // voucher is written.
    if (byClass.isEmpty())
        return;

    // The vouchers are made first and written in date order, so that keys and numbers follow the dates.
    struct Pending {
        QString kind;
        QDate date;
        QString narration, remark;
        QVector<QPair<const Student *, double>> lines;
    };
    QVector<Pending> pending;
    auto make = [&](const QString &kind, const QDate &date, const QString &narration,
                    const QVector<QPair<const Student *, double>> &lines, const QString &remark) {
        pending.push_back({kind, date, narration, remark, lines});
    };
    for (int month = 0; month < 12; ++month) {
        const int vouchersThisMonth = rng.between(2, 3);
        for (int v = 0; v < vouchersThisMonth; ++v) {
            const int classIx = rng.below(int(kClasses.size()));
            // value() gives an empty list for a class without pupils and adds nothing to the hash;
            // the reference keeps the returned list alive for this round. Such a class is skipped,
            // so a month can end up with fewer vouchers than were drawn for it.
            const QVector<const Student *> &pupils = byClass.value(classIx);
            if (pupils.isEmpty())
                continue;
            const Charge &c = rng.pick(charges);
            // Falls on the 1st to the 15th of the month. The latest charge is on 15 March, and the
            // longest delay of 14 days brings its receipt to 29 March; the limit at the session's
            // end below would matter only with wider ranges.
            const QDate charged = kSessionStart.addMonths(month).addDays(rng.between(0, 14));
            const QString remark = QString::fromLatin1(c.remark);
            QVector<QPair<const Student *, double>> lines;
            for (const Student *s : pupils)
                lines.push_back({s, c.amount});
            make(QStringLiteral("Payment"), charged, remark + QStringLiteral(" for class ") + kClasses[classIx], lines,
                  remark);
            ++sum.paymentVouchers;
            // Most pay within a fortnight; a few pay less, a few pay more than charged.
            QVector<QPair<const Student *, double>> paid;
            for (const Student *s : pupils) {
                if (rng.chance(0.15))
                    continue;
                // One in twenty payers pays half, rounded to whole paise: 875.25 * 50 is 43762.5,
                // rounded to 43763, which is 437.63. Of the others, three in a hundred pay 100
                // more than was charged.
                double amount = c.amount;
                if (rng.chance(0.05))
                    amount = std::round(c.amount * 50) / 100.0;
                else if (rng.chance(0.03))
                    amount = c.amount + 100;
                paid.push_back({s, amount});
            }
            const QDate received = std::min(charged.addDays(rng.between(3, 14)), kSessionEnd);
            if (!paid.isEmpty()) {
                make(QStringLiteral("Receipt"), received, remark + QStringLiteral(" received"), paid, QString());
                ++sum.receiptVouchers;
            }
        }
    }
    // A receipt is dated at least three days after its payment, so sorting by date keeps the
    // charge ahead of the money. Vouchers of the same day stay in the order they were made.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending &a, const Pending &b) { return a.date < b.date; });

    // The id is one sequence shared with the material vouchers already stored, while payments and
    // receipts each have their own voucher numbers from 1.
    qint64 id = db.scalar(QStringLiteral("SELECT COALESCE(MAX(VoucherID), 0) FROM Voucher")).toLongLong();
    int paymentNo = 0, receiptNo = 0;
    Inserter head(db, QStringLiteral("Voucher"), {"VoucherID", "TransactionType", "VchNo", "Date", "LongNarration", "TotalAmount"});
    Inserter tran(db, QStringLiteral("Tran"),
                  {"VoucherID", "Date", "VchNo", "TranType", "AccountID", "DC", "StudentID", "RegnNo", "Student1", "Student2",
                   "Student3", "ShortNarration", "Amount", "Student4", "RouteID", "RouteName", "CategoryID", "CategoryName",
                   "ClassID", "ClassName", "SectionID", "SectionName", "CasteID", "CasteName", "HouseID", "HouseName"});
    for (const Pending &v : pending) {
        ++id;
        const bool payment = v.kind == QLatin1String("Payment");
        const int vchNo = payment ? ++paymentNo : ++receiptNo;
        // The total is added up in whole paise, so that many small amounts gather no binary
        // rounding error: three lines of 1250.50 are 3 * 125050 = 375150 paise, stored as 3751.50.
        qint64 totalPaise = 0;
        for (const auto &l : v.lines)
            totalPaise += std::llround(l.second * 100);
        head.add({id, v.kind, vchNo, dateValue(v.date), v.narration, double(totalPaise) / 100.0});
        // A payment debits the student's account and a receipt credits it. The account is the
        // student: the lines below store the student's id as both AccountID and StudentID.
        const QString dc = payment ? QStringLiteral("D") : QStringLiteral("C");
        for (const auto &[s, amount] : v.lines) {
            const bool routeKnown = s->routeIx >= 0;
            tran.add({id, dateValue(v.date), vchNo, v.kind, s->id, dc, s->id, s->regnNo, s->name, s->father, kClasses[s->classIx],
                      v.remark, amount, kCategories[s->categoryIx], routeKnown ? rts[s->routeIx].id : 0,
                      routeKnown ? rts[s->routeIx].name : QString(), s->categoryIx + 1, kCategories[s->categoryIx],
                      s->classIx + 1, kClasses[s->classIx], s->sectionIx + 1, kSections[s->sectionIx], s->casteIx + 1,
                      kCastes[s->casteIx], s->houseIx + 1, kHouses[s->houseIx]});
        }
        sum.accountLines += int(v.lines.size());
    }
}

// The parts build on one another: plan values come from the heads and routes, concessions need the
// students, and receipts need both. All receipts are collected in memory before the first is
// written, because their numbers follow the dates over the whole school and not the student being
// worked on.
void writeAll(Database &db, int studentCount, Rng &rng, Summary &sum)
{
    const QVector<FeeHead> heads = feeHeads();
    const QVector<Route> rts = routes();

    // --- School, session and first user -------------------------------------------------
    db.exec(QStringLiteral("INSERT INTO Company (CompanyName, DealsIn, Address, Address2, City, Phone, Mobile, Email, Website, "
                           "SessionName, TINNo, CSTNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {schoolName(), QStringLiteral("Senior Secondary School"), QStringLiteral("12 Canal Road"),
             QStringLiteral("Near Clock Tower"), schoolCity(), QStringLiteral("0135-2712345"), QStringLiteral("9412012345"),
             QStringLiteral("office@greenfield.example"), QStringLiteral("www.greenfield.example"), QStringLiteral("2024-2025"),
             kNull, kNull});
    db.exec(QStringLiteral("INSERT INTO FinancialYear (StartDate, EndDate) VALUES (?, ?)"),
            {dateValue(kSessionStart), dateValue(kSessionEnd)});
    db.exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserFullName, UserPosition, Password) VALUES (?, ?, ?, ?, ?)"),
            {2, QStringLiteral("admin"), QStringLiteral("admin"), QStringLiteral("SUPER USER"), QStringLiteral("admin")});

    // --- Masters -----------------------------------------------------------------------------
    const auto master = [&](const QString &table, const QVector<QString> &names) {
        // Both column names are made from the table name, so Class is filled through ClassID and
        // ClassName. A master table passed here has to follow that pattern.
        Inserter ins(db, table, {table + QStringLiteral("ID"), table + QStringLiteral("Name")});
        for (int i = 0; i < names.size(); ++i)
            ins.add({i + 1, names[i]});
    };
    master(QStringLiteral("Class"), kClasses);
    master(QStringLiteral("Section"), kSections);
    master(QStringLiteral("Caste"), kCastes);
    master(QStringLiteral("Category"), kCategories);
    master(QStringLiteral("House"), kHouses);

    // --- Fee heads, routes and their plans --------------------------------------------------
    {
        Inserter ins(db, QStringLiteral("Fees"), withMonths({"FeesID", "FeesName", "FeesFrequency"}));
        for (const FeeHead &h : heads)
            ins.add(QVariantList{h.id, h.name, h.frequency} + flags(h.months));
    }
    {
        Inserter ins(db, QStringLiteral("Route"), withMonths({"RouteID", "RouteName", "RouteFrequency"}));
        for (const Route &r : rts)
            ins.add(QVariantList{r.id, r.name, r.frequency} + flags(r.months));
    }
    {
        // A plan holds one value for the classes and categories it covers, so each class and
        // category pair with a value of its own is a plan of its own, as the plan window saves it.
        Inserter ins(db, QStringLiteral("FeesPlan"),
                     {"FeesPlanID", "FeesID", "FeesName", "FeesValue", "ClassName", "ClassID", "CategoryName", "CategoryID"});
        // Ten heads, fifteen classes and four categories make 600 plans, numbered from 1 without
        // gaps. The route plans below have a numbering of their own.
        int planId = 0;
        for (const FeeHead &h : heads)
            for (int c = 0; c < kClasses.size(); ++c)
                for (int g = 0; g < kCategories.size(); ++g)
                    ins.add({++planId, h.id, h.name, feesPlanValue(h, c, g), kClasses[c], c + 1, kCategories[g], g + 1});
    }
    {
        Inserter ins(db, QStringLiteral("RoutePlan"),
                     {"RoutePlanID", "RouteID", "RouteName", "RouteValue", "ClassName", "ClassID", "CategoryName", "CategoryID"});
        int planId = 0;
        for (const Route &r : rts)
            for (int c = 0; c < kClasses.size(); ++c)
                for (int g = 0; g < kCategories.size(); ++g)
                    ins.add({++planId, r.id, r.name, routePlanValue(r, c, g), kClasses[c], c + 1, kCategories[g], g + 1});
    }

    // --- Students ------------------------------------------------------------------------
    QVector<Student> students(studentCount);
    QHash<int, int> rollCounter;   // class * 10 + section -> last roll number
    {
        Inserter ins(db, QStringLiteral("Student"),
                     {"FormNo", "RegnNo", "RollNo", "StudentID", "FirstName", "Sex", "DOB", "CasteID", "CasteName", "HouseID",
                      "HouseName", "SectionID", "SectionName", "CategoryID", "CategoryName", "RouteID", "RouteName", "ClassID",
                      "ClassName", "Address1", "Address2", "City1", "Phone1", "Email", "DOR", "ReportC", "CC", "TC",
                      "DOBCertificate", "Remarks1", "FName", "FQualification", "FOccupation", "FMobile", "MName",
                      "MQualification", "MOccupation", "MMobile", "SName", "Remarks2", "LastExam", "Year", "Status", "Marks",
                      "Board", "Photo", "OT1", "OT2", "OT3", "OT4", "OT5", "ON1", "OT6", "OT7"});
        for (int i = 0; i < studentCount; ++i) {
            Student &s = students[i];
            // The id is the position plus 1, and the registration number is 1000 more than the id,
            // so the first student has id 1 and number 1001.
            s.id = i + 1;
            s.regnNo = QString::number(1000 + s.id);
            s.classIx = rng.below(int(kClasses.size()));
            s.sectionIx = rng.below(int(kSections.size()));
            s.categoryIx = rng.weighted(kCategoryWeights);
            s.casteIx = rng.weighted(kCasteWeights);
            s.houseIx = rng.below(int(kHouses.size()));
            // A route is drawn only for a student who has transport, so a change of this share
            // also shifts the later draws of the generator.
            s.routeIx = rng.chance(0.55) ? rng.below(int(rts.size())) : -1;
            s.discontinued = rng.chance(0.03);
            // A new key starts at 0, so the first pupil of a section gets roll number 1. Class 3
            // and section 2 give key 32; the keys stay distinct as long as there are no more than
            // ten sections.
            s.rollNo = QString::number(++rollCounter[s.classIx * 10 + s.sectionIx]);
            const bool boy = rng.chance(0.52);
            const QString surname = rng.pick(kSurnames);
            s.name = (boy ? rng.pick(kBoys) : rng.pick(kGirls)) + QLatin1Char(' ') + surname;
            s.father = rng.pick(kFathers) + QLatin1Char(' ') + surname;
            const QString mother = rng.pick(kMothers) + QLatin1Char(' ') + surname;
            // Opening balances: most none, some owed from last session, a few never entered.
            if (rng.chance(0.15))
                s.on1 = double(rng.between(2, 120) * 50) + (rng.chance(0.2) ? 0.5 : 0.0);
            else if (rng.chance(0.02))
                s.on1 = QVariant(QMetaType(QMetaType::Double));
            else
                s.on1 = 0.0;
            // On 1 April 2024 a Nursery pupil is three years old, born between 2 April 2020 and 1
            // April 2021, and each class above is a year older.
            const QDate dob = QDate(2024 - 3 - s.classIx, 4, 1).addDays(-rng.between(0, 364));
            // Admission falls between 15 March and 14 April of a year that lies back by at most
            // the number of classes already passed, and by no more than eight.
            const QDate dor = QDate(2024 - rng.between(0, std::min(s.classIx, 8)), 3, 15).addDays(rng.between(0, 30));
            const QString phone = QStringLiteral("9%1").arg(rng.between(100000000, 999999999));
            const bool routeKnown = s.routeIx >= 0;
            const int lastClass = std::max(0, s.classIx - 1);
            // The values stand in the order of the columns above. The braces also fix the order of
            // the draws inside them, from left to right, so moving a drawn value changes the
            // school that a seed gives. OT1 holds the student's status, OT2 the date of leaving
            // and ON1 the opening balance.
            ins.add({QStringLiteral("F%1").arg(s.id), s.regnNo, s.rollNo, s.id, s.name,
                     boy ? QStringLiteral("Male") : QStringLiteral("Female"), dateValue(dob), s.casteIx + 1, kCastes[s.casteIx],
                     s.houseIx + 1, kHouses[s.houseIx], s.sectionIx + 1, kSections[s.sectionIx], s.categoryIx + 1,
                     kCategories[s.categoryIx], routeKnown ? rts[s.routeIx].id : 0,
                     routeKnown ? rts[s.routeIx].name : QString(), s.classIx + 1, kClasses[s.classIx],
                     QStringLiteral("House No. %1").arg(rng.between(1, 450)), rng.pick(kStreets), schoolCity(), phone,
                     QString(), dateValue(dor), rng.below(2), rng.below(2), rng.below(2), rng.below(2), QString(), s.father,
                     rng.pick(kQualifications), rng.pick(kOccupations), QStringLiteral("9%1").arg(rng.between(100000000, 999999999)),
                     mother, rng.pick(kQualifications), rng.pick(kOccupations),
                     QStringLiteral("9%1").arg(rng.between(100000000, 999999999)), QString(), QString(),
                     s.classIx > 2 ? kClasses[lastClass] : QString(), s.classIx > 2 ? QStringLiteral("2024") : QString(),
                     s.classIx > 2 ? QStringLiteral("Pass") : QString(), s.classIx > 2 ? QString::number(rng.between(45, 98)) : QString(),
                     s.classIx > 2 ? QStringLiteral("CBSE") : QString(), QString(),
                     s.discontinued ? QStringLiteral("Discontinued") : QStringLiteral("Active"),
                     s.discontinued ? QStringLiteral("15-10-2024") : QString(), QString(), QString(), QString(), s.on1,
                     QString(), QString()});
        }
    }

    // --- Concessions ------------------------------------------------------------------------
    QHash<qint64, QHash<qint64, Concession>> concessions;   // student -> head -> first concession
    {
        Inserter ins(db, QStringLiteral("FeesConcession"),
                     {"FeesConcessionID", "StudentID", "FirstName", "RegnNo", "FeesID", "FeesName", "FeesValue", "ConcessionRate",
                      "ConcessionAmt", "ActualValue", "Reason", "CategoryID", "CategoryName", "ClassID", "ClassName", "SectionID",
                      "SectionName", "HouseID", "HouseName", "CasteID", "CasteName"});
        const QVector<double> rates{10, 25, 50, 33.333, 100, 12.5};
        QVector<int> concessionable;
        for (int h = 0; h < heads.size(); ++h)
            if (heads[h].concessionable)
                concessionable << h;
        // The concession ids run over all students, while the hash filled below is only for
        // looking up a student's own concessions when the receipts are made.
        qint64 nextId = 1;
        for (const Student &s : students) {
            if (!rng.chance(0.08))
                continue;
            const int count = rng.chance(0.3) ? 2 : 1;
            const int first = rng.below(int(concessionable.size()));
            for (int k = 0; k < count; ++k) {
                // Going round the list keeps two concessions of one student on different heads.
                // With the four concessionable heads, a first draw of 3 gives Smart Class Fees and
                // then Tuition Fees. With a single such head the second would replace the first in
                // the hash.
                const FeeHead &h = heads[concessionable[(first + k) % concessionable.size()]];
                const double value = feesPlanValue(h, s.classIx, s.categoryIx);
                const double rate = rng.pick(rates);
                // The amount is rounded first and the actual value taken from it, so the two add
                // up to the plan value again: 33.333 per cent of 1860 is 619.99, which leaves
                // 1240.01.
                const double amt = Money::roundPaiseHalfEven(value * rate / 100.0);
                const double actual = Money::roundPaiseHalfEven(value - amt);
                const QString reason = rng.pick(kReasons);
                ins.add({nextId++, s.id, s.name, s.regnNo, h.id, h.name, value, rate, amt, actual, reason, s.categoryIx + 1,
                         kCategories[s.categoryIx], s.classIx + 1, kClasses[s.classIx], s.sectionIx + 1, kSections[s.sectionIx],
                         s.houseIx + 1, kHouses[s.houseIx], s.casteIx + 1, kCastes[s.casteIx]});
                concessions[s.id].insert(h.id, Concession{amt, reason});
                ++sum.concessions;
            }
        }
    }

    // --- A session of receipts ----------------------------------------------------------------
    QVector<Receipt> receipts;
    for (int si = 0; si < students.size(); ++si) {
        const Student &s = students[si];
        const Route *route = s.routeIx >= 0 ? &rts[s.routeIx] : nullptr;
        const auto ownConcessions = concessions.value(s.id);
        // A balance that was never entered counts as 0 here, although the student's row keeps its
        // Null. From here on `balance` is what the student owes before the next receipt.
        double balance = Money::roundPaise(s.on1.isNull() ? 0.0 : s.on1.toDouble());
        int order = 0;
        QDate lastDate = kSessionStart;   // a student's receipts follow one another

        // How this student pays: up to which fee-year month (exclusive).
        int paysUntil = 12;
        // The weights add up to 95, so about 82 per cent are regular payers. A fifth of those
        // still stop early, with paysUntil from 9 to 11; a value of 9 pays for April to December.
        const int kind = rng.weighted({78, 12, 5});   // regular, stops paying, never pays
        if (kind == 0 && rng.chance(0.2))
            paysUntil = rng.between(9, 11);
        else if (kind == 1)
            paysUntil = rng.between(1, 8);
        else if (kind == 2)
            paysUntil = 0;
        // The limit of 6 leaves the months from April to September, in line with the leaving date
        // of 15 October in the student's row.
        if (s.discontinued)
            paysUntil = std::min(paysUntil, 6);   // left in October

        // Expects r.date and r.misc to be set, since the cheque date is worked out from the date.
        // A date before the student's previous receipt is moved up to it: after a balance cleared
        // on 4 April, a fee receipt drawn for the 2nd is dated the 4th too. Miscellaneous receipts
        // neither follow that rule nor move lastDate.
        const auto common = [&](Receipt &r) {
            if (!r.misc) {
                r.date = std::max(r.date, lastDate);
                lastDate = r.date;
            }
            r.student = si;
            r.order = order++;
            if (rng.chance(0.15)) {
                r.paymentMode = QStringLiteral("Cheque / DD");
                r.bankName = rng.pick(kBanks);
                r.chequeNo = QString::number(rng.between(100000, 999999));
                r.chequeDate = r.date.addDays(-rng.between(0, 5)).toString(QStringLiteral("dd-MM-yyyy"));
            } else {
                r.paymentMode = QStringLiteral("Cash");
            }
        };

        // Some students with an old balance clear it alone at the start of the session.
        if (balance > 0 && paysUntil > 0 && rng.chance(0.2)) {
            // This receipt has no lines: its total is the old balance alone. It is stored in
            // FeesVoucher without any row in FeesTransaction, and the next receipt starts from a
            // balance of 0.
            Receipt r;
            r.date = feeMonthDate(0, rng.between(1, 5));
            common(r);
            r.oldBalance = balance;
            r.totalFees = balance;
            r.netFees = balance;
            r.receiptAmt = balance;
            r.balAmt = 0;
            balance = 0;
            receipts.push_back(r);
        }

        int k = 0;
        while (k < paysUntil) {
            // Pays for one, two or three months at once, but never past paysUntil: with two months
            // left, a draw of three is cut to two.
            const int chunk = std::min(paysUntil - k, rng.weighted({60, 20, 20}) + 1);
            QVector<int> months;   // calendar months, fee-year order
            for (int j = 0; j < chunk; ++j)
                months << FeeMonths::feeYearOrder()[k + j];
            Receipt r;
            const int day = rng.between(1, 28);
            // The date lies in the first month of the group, so any further months are paid in
            // advance.
            r.date = feeMonthDate(k, day);
            common(r);
            for (int m : months)
                r.monthsSelected += FeeMonths::name(m) + QLatin1Char(' ');

            // The grid: every head due in at least one of the months, then transport.
            struct GridRow {
                QString name;
                qint64 id;
                QVector<int> months;
                double value;
                bool isHead;
            };
            QVector<GridRow> grid;
            for (const FeeHead &h : heads) {
                // A head that is due in only one of the months still gets its row in the grid, and
                // through it a line for each month of the receipt.
                bool due = false;
                for (int m : months)
                    due = due || h.months.contains(m);
                if (due)
                    grid.push_back({h.name, h.id, h.months, feesPlanValue(h, s.classIx, s.categoryIx), true});
            }
            if (route) {
                bool due = false;
                for (int m : months)
                    due = due || route->months.contains(m);
                if (due)
                    grid.push_back({QStringLiteral("Transport Fees"), 0, route->months,
                                    routePlanValue(*route, s.classIx, s.categoryIx), false});
            }
            double gridTotal = 0, concession = 0;
            for (int m : months)
                for (const GridRow &g : grid) {
                    const bool due = g.months.contains(m);
                    // Months in which the head is not due are written with a value of 0. For April
                    // and May, Computer Fees of a Nursery pupil at the full share give a line of
                    // 600 for April and one of 0 for May. Only due months count in the totals.
                    r.lines.push_back({g.name, g.id, FeeMonths::name(m), due ? g.value : 0.0});
                    if (!due)
                        continue;
                    gridTotal += g.value;
                    if (g.isHead) {
                        const auto c = ownConcessions.constFind(g.id);
                        if (c != ownConcessions.constEnd()) {
                            // Added for each due month, so 150 off the tuition makes 300 on a
                            // receipt for two months. When several heads have a concession, the
                            // receipt keeps the reason of the one met last.
                            concession += c->concessionAmt;
                            r.reason = c->reason;
                        }
                    }
                }
            r.oldBalance = balance;
            r.totalFees = Money::roundPaise(gridTotal + balance);
            // Half of the receipts drawn for a day after the 15th carry a late fee of 50; for
            // earlier days the second draw is not made.
            r.lateFees = day > 15 && rng.chance(0.5) ? 50.0 : 0.0;
            r.concessionAmt = Money::roundPaiseHalfEven(concession);
            if (rng.chance(0.01)) {
                // A concession typed on the receipt, in per cent of the total fees.
                r.concessionRate = 5;
                // Replaces the concessions added up from the heads and does not come on top of
                // them. The base includes the old balance: total fees of 2000 give 100 off.
                r.concessionAmt = Money::roundPaiseHalfEven(r.totalFees * (r.concessionRate / 100.0));
                r.reason = QStringLiteral("Principal's concession");
            }
            r.netFees = Money::roundPaise(r.totalFees + r.lateFees - r.concessionAmt);
            // In full, or in part; never more than the net fees, which the receipt window refuses.
            // (The third draw, once an overpayment, pays in full: the rest of a seed's school stays
            // as it was.)
            const int pay = rng.weighted({88, 9, 3});
            // A part payment is 50 to 90 per cent, taken down to a full hundred: net fees of 2450
            // at 70 per cent are 1715, so 1700 is received and 750 stays due. The limit of 200
            // keeps the rounding from ending at 0, since half of anything above it is more than
            // 100.
            if (pay == 1 && r.netFees > 200)
                r.receiptAmt = std::floor(r.netFees * (0.5 + 0.4 * rng.unit()) / 100.0) * 100.0;
            else
                r.receiptAmt = r.netFees;
            r.balAmt = Money::roundPaise(r.netFees - r.receiptAmt);
            balance = r.balAmt;   // what this receipt leaves is the next one's old balance
            receipts.push_back(r);
            k += chunk;
        }

        // Miscellaneous receipts: a fine, a lost book, a re-examination.
        if (rng.chance(0.04)) {
            Receipt r;
            r.misc = true;
            // Any day of the session, first and last included. These receipts stand outside the
            // balance chain: they have no old balance, are paid in full and do not touch
            // `balance`, and they are also drawn for students who pay no fees.
            r.date = kSessionStart.addDays(rng.between(0, int(kSessionStart.daysTo(kSessionEnd))));
            common(r);
            // Set after common, which would otherwise leave the running number here. A student has
            // at most thirteen other receipts, one clearing the balance and twelve for single
            // months, so 1000 comes last.
            r.order = 1000;   // the day's other receipts of the student come first
            r.monthsSelected = FeeMonths::name(r.date.month());
            const int n = rng.between(1, 2);
            for (int j = 0; j < n; ++j) {
                // These are positions in the list: 4, 7 and 8 are the Examination, Library and
                // Activity Fees, with the ids 5, 8 and 9. The amount is drawn, from 50 to 500, and
                // does not follow the plan.
                const FeeHead &h = heads[rng.pick(QVector<int>{4, 7, 8}) ];
                const double v = double(rng.between(1, 10) * 50);
                r.lines.push_back({h.name, h.id, kNull, v});
                r.totalFees += v;
            }
            r.totalFees = Money::roundPaise(r.totalFees);
            r.netFees = r.totalFees;
            r.receiptAmt = r.netFees;
            receipts.push_back(r);
        }
    }

    // Receipt numbers and voucher ids run in date order.
    std::stable_sort(receipts.begin(), receipts.end(), [](const Receipt &a, const Receipt &b) {
        // Because common keeps a student's fee dates from going back, this order also keeps each
        // student's chain of balances in sequence: every old balance comes after the receipt that
        // left it.
        if (a.date != b.date)
            return a.date < b.date;
        if (a.student != b.student)
            return a.student < b.student;
        return a.order < b.order;
    });

    Inserter vouchers(db, QStringLiteral("FeesVoucher"),
                      {"VoucherID", "Date", "ReceiptNo", "StudentID", "FirstName", "LastName", "ClassID", "ClassName",
                       "CategoryID", "CategoryName", "RouteID", "RouteName", "RegnNo", "FName", "RollNo", "TotalFees",
                       "LateFees", "ConcessionRate", "ConcessionAmt", "NetFees", "Reason", "PaymentMode", "BankName",
                       "ChequeNo", "ChequeDate", "MonthsSelected", "ReceiptAmt", "BalAmt", "OldBalance", "OT1", "SectionID",
                       "SectionName", "CasteID", "CasteName", "HouseID", "HouseName"});
    Inserter lines(db, QStringLiteral("FeesTransaction"),
                   {"VoucherID", "Date", "ReceiptNo", "StudentID", "FirstName", "LastName", "ClassID", "ClassName",
                    "CategoryID", "CategoryName", "RouteID", "RouteName", "RegnNo", "FName", "RollNo", "TotalFees",
                    "LateFees", "ConcessionRate", "ConcessionAmt", "NetFees", "Reason", "PaymentMode", "BankName", "ChequeNo",
                    "ChequeDate", "FeesName", "FeesID", "Month", "FeesValue", "MonthsSelected", "SectionID", "SectionName",
                    "CasteID", "CasteName", "HouseID", "HouseName"});
    qint64 id = 0;
    for (const Receipt &r : receipts) {
        // One number serves as both VoucherID and ReceiptNo. It starts at 1, which works because
        // make accepts only a database without receipts.
        ++id;
        const Student &s = students[r.student];
        const bool routeKnown = s.routeIx >= 0;
        // These 25 values match the first 25 columns of both tables. A column added to the shared
        // part has to go into both column lists and in here at the same place.
        const QVariantList head{id, dateValue(r.date), id, s.id, s.name, QString(), s.classIx + 1, kClasses[s.classIx],
                                s.categoryIx + 1, kCategories[s.categoryIx], routeKnown ? rts[s.routeIx].id : 0,
                                routeKnown ? rts[s.routeIx].name : QString(), s.regnNo, s.father, s.rollNo, r.totalFees,
                                r.lateFees, r.concessionRate, r.concessionAmt, r.netFees, r.reason, r.paymentMode,
                                r.bankName, r.chequeNo, r.chequeDate};
        const QVariantList pairs{s.sectionIx + 1, kSections[s.sectionIx], s.casteIx + 1, kCastes[s.casteIx], s.houseIx + 1,
                                 kHouses[s.houseIx]};
        vouchers.add(head + QVariantList{r.monthsSelected, r.receiptAmt, r.balAmt, r.oldBalance,
                                         r.misc ? QVariant(QStringLiteral("Misc")) : kNull} + pairs);
        if (!r.lines.isEmpty()) {
            // The header and the copied pairs are the same on every line of the receipt.
            for (int i = 0; i < head.size(); ++i)
                lines.set(i, head[i]);
            // The four values that differ from line to line take the places 25 to 28,
            // MonthsSelected is at 29 and the section, caste and house pairs are at 30 to 35.
            const int at = int(head.size());
            lines.set(at + 4, r.monthsSelected);
            for (int i = 0; i < pairs.size(); ++i)
                lines.set(at + 5 + i, pairs[i]);
            for (const Line &l : r.lines) {
                // Only these four values are bound again for each line; the other 32 stay bound
                // from the receipt's first line.
                lines.set(at, l.feesName);
                lines.set(at + 1, l.feesId);
                lines.set(at + 2, l.month);
                lines.set(at + 3, l.value);
                lines.run();
            }
        }
        ++sum.receipts;
        sum.miscReceipts += r.misc ? 1 : 0;
        sum.lines += int(r.lines.size());
    }
    sum.students = studentCount;
    // The materials draw from a generator of their own: the rest of the school stays as the seed makes it.
    Rng fork = rng;
    // `fork` is a copy, so taking a number from it does not move `rng`. The copy made for the
    // account vouchers starts from the same state and gives the same number; the different
    // constants are what make the two seeds differ.
    writeMaterials(db, students, fork.next() ^ 0x6d61746572ull, sum);
    // --- A year of payment and receipt vouchers ------------------------------------------------
    // The account vouchers draw from a generator of their own: the rest of the school stays as the seed makes it.
    Rng forked = rng;
    Rng accounts(forked.next() ^ 0x7061796d656e74ull);
    // Both voucher writers read the largest VoucherID when they start, so the order of the two
    // calls decides the keys: the materials take the first ones and the account vouchers follow.
    writeAccountVouchers(db, students, rts, accounts, sum);
}

// --- Items and a session of material vouchers -------------------------------------------------
// Books, stationery and uniform issued to students through the session, on cash or on credit. A
// generator of its own keeps the receipts of a seed as they were before materials were added.
struct Issue {
    QDate date;
    int student = 0;
    bool credit = false;
    // The item index is kept as a double beside the other two numbers. Such small whole numbers
    // are exact in a double, so casting it back when the lines are written gives the same index.
    QVector<std::array<double, 3>> lines;   // item index, quantity, price
};

// Issues are drawn student by student, sorted by date and only then numbered and written. Each
// becomes one Voucher row and a Transaction row for each line, and an issue on credit also a row
// in Tran.
void writeMaterials(Database &db, const QVector<Student> &students, quint64 seed, Summary &sum)
{
    struct ItemDef {
        const char *name;
        double price;
    };
    static const ItemDef items[] = {{"Note Book (Single Line)", 35},  {"Note Book (Four Line)", 40}, {"Drawing Book", 55},
                                    {"Geometry Box", 120},            {"School Diary", 90},          {"Belt", 75},
                                    {"Tie", 60},                      {"Shirt (White)", 325.5},      {"Trouser (Grey)", 410},
                                    {"Sweater (Navy)", 640},          {"Identity Card", 45},         {"Text Book Set", 1850.75}};
    const int itemCount = int(std::size(items));
    {
        Inserter ins(db, QStringLiteral("Items"), {"ItemId", "ItemName", "SalePrice", "OT1"});
        for (int i = 0; i < itemCount; ++i)
            ins.add({i + 1, QString::fromLatin1(items[i].name), items[i].price, QString()});
    }
    sum.items = itemCount;

    Rng rng(seed);
    QVector<Issue> issues;
    for (int i = 0; i < students.size(); ++i) {
        // The test for a discontinued student comes first and ends the check, so no number is
        // drawn for one.
        if (students[i].discontinued || !rng.chance(0.45))
            continue;
        const int n = rng.between(1, 3);
        for (int k = 0; k < n; ++k) {
            Issue is;
            is.student = i;
            // The session has 364 days after its first, so the added 1 makes the range 0 to 364
            // and lets an issue fall on the last day.
            is.date = kSessionStart.addDays(rng.below(int(kSessionStart.daysTo(kSessionEnd)) + 1));
            is.credit = rng.chance(0.4);
            const int lines = rng.between(1, 5);
            for (int l = 0; l < lines; ++l) {
                const int item = rng.below(itemCount);
                // The first three items are books and go out up to a dozen at a time; of the
                // others a student gets one or two. Putting an item ahead of them in the list
                // changes which ones this covers.
                const double qty = item < 3 ? rng.between(1, 12) : rng.between(1, 2);
                is.lines.push_back({double(item), qty, items[item].price});
            }
            issues.push_back(is);
        }
    }
    std::stable_sort(issues.begin(), issues.end(), [](const Issue &a, const Issue &b) { return a.date < b.date; });

    const QStringList head{"VoucherID", "TransactionType", "VchNo", "Date", "Terms", "StudentID", "RegnNo", "FirstName",
                           "ClassID", "ClassName", "SectionID", "SectionName", "RouteID", "RouteName", "HouseID", "HouseName",
                           "CasteID", "CasteName", "CategoryID", "CategoryName", "LongNarration"};
    const QStringList names{"Student1", "Student2", "Student3", "Student4"};
    Inserter vouchers(db, QStringLiteral("Voucher"), head + QStringList{"TotalAmount"} + names);
    Inserter lines(db, QStringLiteral("Transaction"), head + names + QStringList{"ItemId", "ItemName", "Qty", "Price", "Subtotal"});
    QStringList tranCols = head;
    // Tran has the same head columns but calls the type TranType, so only the name at position 1
    // is exchanged. The position is tied to the order of `head`.
    tranCols[1] = QStringLiteral("TranType");
    Inserter tran(db, QStringLiteral("Tran"), tranCols + QStringList{"Amount"} + names);
    const QVector<Route> rts = routes();
    // Keys follow the largest stored VoucherID: one sequence over every kind of voucher.
    qint64 id = db.scalar(QStringLiteral("SELECT COALESCE(MAX(VoucherID), 0) FROM Voucher")).toLongLong();
    // Counts the material vouchers alone from 1, while `id` goes on from the largest key of all
    // vouchers.
    qint64 vchNo = 0;
    for (const Issue &is : issues) {
        ++id;
        ++vchNo;
        const Student &s = students[is.student];
        const bool routeKnown = s.routeIx >= 0;
        const QString terms = is.credit ? QStringLiteral("Credit") : QStringLiteral("Cash");
        const QString narration = is.credit ? QStringLiteral("Issued on account") : QStringLiteral("Paid at the counter");
        const QVariantList h{id, QStringLiteral("Material"), vchNo, dateValue(is.date), terms, s.id, s.regnNo, s.name,
                             s.classIx + 1, kClasses[s.classIx], s.sectionIx + 1, kSections[s.sectionIx],
                             routeKnown ? rts[s.routeIx].id : 0, routeKnown ? rts[s.routeIx].name : QString(), s.houseIx + 1,
                             kHouses[s.houseIx], s.casteIx + 1, kCastes[s.casteIx], s.categoryIx + 1,
                             kCategories[s.categoryIx], narration};
        const QVariantList n{s.name, s.father, kClasses[s.classIx], kCategories[s.categoryIx]};
        qint64 totalPaise = 0;
        for (const auto &l : is.lines) {
            // Each line is rounded to whole paise before it is added, so the voucher's total is
            // exactly the sum of the subtotals: 3 shirts at 325.50 are 97650 paise.
            const qint64 amount = qint64(std::llround(l[1] * l[2] * 100.0));
            totalPaise += amount;
            lines.add(h + n + QVariantList{qint64(l[0]) + 1, QString::fromLatin1(items[int(l[0])].name), l[1], l[2], double(amount) / 100.0});
            ++sum.materialLines;
        }
        const double total = double(totalPaise) / 100.0;
        vouchers.add(h + QVariantList{total} + n);
        // An issue paid in cash leaves no row in Tran; one on credit is entered there with the
        // voucher's full amount under the same id.
        if (is.credit) {
            tran.add(h + QVariantList{total} + n);
            ++sum.creditVouchers;
        }
        ++sum.materialVouchers;
    }
}

} // namespace

QString schoolName() { return QStringLiteral("Greenfield Public School"); }
QString schoolCity() { return QStringLiteral("Dehradun"); }

// Without `makeEmpty` the file and its tables are created here; with it, the caller's function
// makes the empty database and this one opens and fills it. Both ways end in the same writeAll,
// and the Summary is returned only after the commit.
Summary make(const QString &folder, int students, quint64 seed, const std::function<void(const QString &file)> &makeEmpty)
{
    if (students < 0)
        throw DbError(3001, QStringLiteral("Invalid argument."));
    if (!QDir().mkpath(folder))
        throw DbError(3044, QStringLiteral("'%1' is not a valid path.").arg(QDir::toNativeSeparators(folder)));
    Summary sum;
    sum.file = App::companyDatabaseFile(folder);
    Database db(QStringLiteral("demo-school"));
    if (!makeEmpty) {
        // Creating the file and checking for an existing one both stand ahead of the try block. A
        // refusal therefore never reaches the handler that removes the file, and a company
        // database already there is kept.
        db.create(sum.file);   // refuses an existing company database
    } else if (QFileInfo::exists(sum.file)) {
        throw DbError(3204, QStringLiteral("Database '%1' already exists.").arg(QDir::toNativeSeparators(sum.file)));
    }
    // From here on the file belongs to this call, and a failure at any step, including one in
    // `makeEmpty`, closes and removes it, so no half-filled school is left behind.
    try {
        if (makeEmpty) {
            makeEmpty(sum.file);
            db.open(sum.file);
            // The rows below are written with their own keys: the empty database must hold none.
            if (db.hasRows(QStringLiteral("SELECT 1 FROM Student")) || db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher")))
                throw DbError(3022, QStringLiteral("The empty company database already holds students or receipts."));
        } else {
            Schema::createCompanyDatabase(db);
        }
        Rng rng(seed);
        // All rows go in under one transaction, which also spares SQLite a commit for each row.
        // The Inserters are local to the functions that use them, so their statements are gone
        // before the database is closed.
        Transaction tx(db);
        writeAll(db, students, rng, sum);
        tx.commit();
        db.close();
    } catch (...) {
        // Closed before the removal, because Windows does not delete a file that is still open in
        // the usual way. The caller then gets the original exception.
        db.close();
        QFile::remove(sum.file);
        throw;
    }
    return sum;
}

} // namespace DemoSchool
