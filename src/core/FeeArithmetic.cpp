/*
 * Turns rupee amounts into whole paise and text, reads the month flags of fee heads and routes,
 * and adds up what one student is charged, has paid and owes. The student sums collect plain
 * doubles row by row and are rounded once, at the end. Months are read in two ways: by column
 * position with flagSet in GetStudentMonthDue, and by column name with flagIsOne behind the month
 * lists and counts, which the yearly receivable multiplies by. Nothing but constant tables
 * outlives a call.
 */
#include "FeeArithmetic.h"
#include "Schema.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Money {

namespace {

// Rounds to two decimals as decimal arithmetic would, reading the double as its 15 significant
// digits (so 1.005 is the half it was written as, and 0.1 + 0.2 is 0.3).
double round2(double x, bool halfEven)
{
    // Infinities and NaN come back unchanged, and a negative zero becomes a plain zero.
    if (!std::isfinite(x) || x == 0.0)
        return x == 0.0 ? 0.0 : x;
    // Most amounts already stand at paise: nothing to decide.
    const double r = x * 100.0;
    const double n = std::nearbyint(r);
    // The tolerance absorbs binary noise: 0.1 + 0.2 gives about 30.000000000000004, which is taken
    // as 30. Adding 0.0 turns a negative zero, left by a tiny negative amount, into a plain zero.
    if (std::fabs(r - n) <= std::fabs(r) * 1e-13 + 1e-9)
        return n / 100.0 + 0.0;

    // Fourteen decimals after the first digit make 15 significant digits, which fit digits[16].
    // Only digit characters are copied, so the decimal point of the C locale does not matter.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    // buf: d.dddddddddddddde[+-]XX
    char digits[16];
    int nd = 0;
    const char *p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[nd++] = *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // For 1.005 the exponent is 0 and keep is 3: the kept digits are 100 and the next one is 5.
    // For 0.125 the exponent is -1 and keep is 2: kept 12, next 5.
    const int keep = exponent + 1 + 2;   // digits up to the second decimal
    if (keep >= nd)
        return std::strtod(buf, nullptr) * (x < 0 ? -1 : 1);
    // An amount below 0.001 is less than a tenth of a paisa and rounds to nothing. With keep at
    // exactly 0, as for 0.005, no digit is kept but the first one still decides the rounding.
    if (keep < 0)
        return 0.0;
    long long kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (digits[i] - '0');
    const int next = digits[keep] - '0';
    bool restNonZero = false;
    for (int i = keep + 1; i < nd; ++i)
        restNonZero = restNonZero || digits[i] != '0';
    // An exact half goes up unless halfEven is set and the kept number is even. So 0.125 becomes
    // 0.13 by the ordinary rule and 0.12 by the even one, while 0.135 becomes 0.14 by both.
    bool up = next > 5 || (next == 5 && (restNonZero || !halfEven || (kept % 2) == 1));
    if (up)
        ++kept;
    const double v = double(kept) / 100.0;
    return x < 0 ? -v : v;
}

} // namespace

double roundPaise(double amount) { return round2(amount, false); }
double roundPaiseHalfEven(double amount) { return round2(amount, true); }

static qint64 toPaise(double rupees, bool halfEven)
{
    if (!std::isfinite(rupees))
        return 0;
    // The limit is tested before the multiplication, because llround has no defined result for a
    // value outside its range.
    if (std::fabs(rupees) >= double(kMaxPaise) / 100.0)
        return rupees < 0 ? -kMaxPaise : kMaxPaise;
    // Rounding in decimal first makes 1.005 give 101 paise; 1.005 * 100.0 alone is slightly under
    // 100.5 and would give 100. llround then removes the noise of the second product, as 0.29 *
    // 100.0 falls just short of 29.
    const qint64 p = std::llround(round2(rupees, halfEven) * 100.0);
    return p < -kMaxPaise ? -kMaxPaise : p > kMaxPaise ? kMaxPaise : p;
}

qint64 paise(double rupees) { return toPaise(rupees, false); }
qint64 paiseHalfEven(double rupees) { return toPaise(rupees, true); }

QString text(qint64 paise)
{
    // Most cells of a long list are nil: they share one text (a large school's year of receipts by fee head
    // holds millions of them).
    if (paise == 0) {
        static const QString nil = QStringLiteral("0.00");
        return nil;
    }
    const bool negative = paise < 0;
    // The lowest qint64 has no positive counterpart, so one is added before the sign is turned and
    // given back in unsigned arithmetic.
    quint64 a = negative ? quint64(-(paise + 1)) + 1 : quint64(paise);
    // Written backwards into a small buffer: lists format thousands of these.
    char16_t buf[32];
    int i = 32;
    // Both paise digits are written even when they are zero, and the loop below runs at least once
    // for the rupees. For -5 the buffer fills from the right with 5, 0, the point, 0 and the minus
    // sign: "-0.05".
    buf[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    buf[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    buf[--i] = u'.';
    do {
        buf[--i] = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a);
    if (negative)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar *>(buf + i), 32 - i);
}

QString groupThousands(const QString &number)
{
    const qsizetype first = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = first;
    while (end < number.size() && number[end].isDigit() && number[end].unicode() < 128)
        ++end;
    if (end - first <= 3)
        return number;
    QString out = number;
    // Working from the right keeps the positions still to come valid after an insert. In
    // "1234567.125" end is 7, so commas go in at 4 and then at 1. Stopping at first keeps a comma
    // from landing before the leading digit or right after the minus sign.
    for (qsizetype i = end - 3; i > first; i -= 3)
        out.insert(i, QLatin1Char(','));
    return out;
}

QString grouped(qint64 paise) { return groupThousands(text(paise)); }

} // namespace Money

namespace FeeMonths {

QString name(int monthNo) { return monthNo >= 1 && monthNo <= 12 ? names()[monthNo - 1] : QString(); }

const QStringList &names() { return Schema::monthColumns(); }

int number(const QString &name)
{
    if (name.size() != 3)
        return 0;
    char c[3];
    // Characters above 127 are refused before the narrowing to char, which could otherwise turn
    // them into a plain letter.
    for (int i = 0; i < 3; ++i) {
        const char16_t u = name[i].unicode();
        if (u > 127)
            return 0;
        c[i] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
    }
    // Month m, counted from 0, starts at position 3 * m: "Oct" matches at 27, where m is 9, and
    // gives 10.
    static const char lower[] = "janfebmaraprmayjunjulaugsepoctnovdec";
    for (int m = 0; m < 12; ++m)
        if (c[0] == lower[3 * m] && c[1] == lower[3 * m + 1] && c[2] == lower[3 * m + 2])
            return m + 1;
    return 0;
}

// Points into the static vector of feeYear, so it stays valid between calls; it carries no length,
// and callers must stop after twelve numbers.
const int *feeYearOrder() { return feeYear().constData(); }

const QVector<int> &feeYear()
{
    static const QVector<int> order{4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
    return order;
}

// Compares text, so a flag stored as the text "1.0" is not set here although flagIsOne accepts it.
// The two are not interchangeable.
bool flagSet(const QVariant &flag)
{
    return !flag.isNull() && flag.toString() == QLatin1String("1");
}

bool flagIsOne(const QVariant &flag)
{
    if (flag.isNull())
        return false;
    bool ok = false;
    const double d = flag.toDouble(&ok);
    return ok && d == 1.0;
}

} // namespace FeeMonths

namespace {

DbError noCurrentRecord() { return DbError(3021, QStringLiteral("No current record.")); }

QString monthList(const std::optional<Row> &row)
{
    QString out;
    if (!row)
        return out;
    for (int m = 1; m <= 12; ++m) {
        if (!FeeMonths::flagIsOne(row->value(FeeMonths::name(m))))
            continue;
        out += FeeMonths::name(m);
        // The separator depends on the month number, not on whether another month follows, so a
        // list that ends before December keeps its trailing comma and blank.
        if (m < 12)
            out += QLatin1String(", ");
    }
    return out;
}

int monthCount(const std::optional<Row> &row)
{
    int n = 0;
    if (row)
        for (int m = 1; m <= 12; ++m)
            if (FeeMonths::flagIsOne(row->value(FeeMonths::name(m))))
                ++n;
    return n;
}

std::optional<Row> feesRow(qint64 feesId, Database &db)
{
    return db.first(QStringLiteral("SELECT * FROM Fees WHERE FeesID = ?"), {feesId});
}

std::optional<Row> routeRow(qint64 routeId, Database &db)
{
    return db.first(QStringLiteral("SELECT * FROM Route WHERE RouteID = ?"), {routeId});
}

} // namespace

double GetStudentMonthDue(qint64 studentId, int monthNo, Database &db)
{
    // Checked before any query; it also keeps the column position computed below within the twelve
    // month columns.
    if (monthNo < 1 || monthNo > 12)
        throw DbError(3265, QStringLiteral("Item not found in this collection."));
    const std::optional<Row> student = db.first(QStringLiteral("SELECT * FROM Student WHERE StudentID = ?"), {studentId});
    if (!student)
        throw noCurrentRecord();
    const qint64 classId = student->id(QStringLiteral("ClassID"));
    const qint64 categoryId = student->id(QStringLiteral("CategoryID"));
    const qint64 routeId = student->id(QStringLiteral("RouteID"));
    // April is month 4 and so column 6. The position holds only while Fees and Route keep their
    // column order and are read with SELECT *.
    const int flag = monthNo + 2;   // the month's flag by position: id, name, frequency, Jan ... Dec

    double total = 0.0;
    for (const Row &head : db.query(QStringLiteral("SELECT * FROM Fees ORDER BY FeesName"))) {
        if (!FeeMonths::flagSet(head.value(flag)))
            continue;
        const qint64 feesId = head.id(QStringLiteral("FeesID"));
        const std::optional<Row> concession = db.first(
            QStringLiteral("SELECT ActualValue FROM FeesConcession WHERE StudentID = ? AND FeesID = ? ORDER BY FeesConcessionID"),
            {studentId, feesId});
        // A concession row replaces the plan altogether. An ActualValue of 0 therefore charges
        // nothing for this head and does not fall back to the plan.
        if (concession) {
            total += concession->amount(QStringLiteral("ActualValue"));
            continue;
        }
        const std::optional<Row> plan = db.first(
            QStringLiteral("SELECT FeesValue FROM FeesPlan WHERE ClassID = ? AND CategoryID = ? AND FeesID = ? ORDER BY FeesPlanID"),
            {classId, categoryId, feesId});
        if (plan)
            total += plan->amount(QStringLiteral("FeesValue"));
    }
    // The route must have its own row and its flag set for the month before its plan is looked up;
    // otherwise the route adds nothing.
    for (const Row &route : db.query(QStringLiteral("SELECT * FROM Route WHERE RouteID = ?"), {routeId})) {
        if (!FeeMonths::flagSet(route.value(flag)))
            continue;
        const std::optional<Row> plan = db.first(
            QStringLiteral("SELECT RouteValue FROM RoutePlan WHERE ClassID = ? AND CategoryID = ? AND RouteID = ? ORDER BY RoutePlanID"),
            {classId, categoryId, route.id(QStringLiteral("RouteID"))});
        if (plan)
            total += plan->amount(QStringLiteral("RouteValue"));
    }
    return Money::roundPaise(total);
}

// A student id without a row gives no error here, unlike in GetStudentMonthDue: the opening amount
// simply counts as 0.
double GetStudentOldBalance(qint64 studentId, Database &db)
{
    double brought = 0.0, left = 0.0, taken = 0.0;
    for (const Row &s : db.query(QStringLiteral("SELECT ON1 FROM Student WHERE StudentID = ?"), {studentId}))
        brought += s.amount(QStringLiteral("ON1"));
    // Every receipt counts but the miscellaneous ones, whose OT1 is exactly "Misc"; a receipt
    // without OT1 is an ordinary one (so this is no SQL filter on OT1).
    for (const Row &r : db.query(QStringLiteral("SELECT OT1, BalAmt, OldBalance FROM FeesVoucher WHERE StudentID = ?"), {studentId})) {
        const QVariant ot1 = r.value(QStringLiteral("OT1"));
        if (!ot1.isNull() && ot1.toString() == QLatin1String("Misc"))
            continue;
        left += r.amount(QStringLiteral("BalAmt"));
        taken += r.amount(QStringLiteral("OldBalance"));
    }
    // With 500 brought forward and one receipt that took 500 of old balance and left 200 unpaid,
    // the result is 500 + 200 - 500 = 200.
    return Money::roundPaise(brought + left - taken);
}

double GetStudentYearlyReceivable(qint64 studentId, Database &db)
{
    // In SQL a comparison with Null is not true, so this condition also passes over a student
    // whose OT1 is Null.
    const std::optional<Row> student = db.first(
        QStringLiteral("SELECT * FROM Student WHERE (OT1 <> ?) AND StudentID = ?"), {QStringLiteral("Discontinued"), studentId});
    if (!student)
        throw noCurrentRecord();
    const qint64 classId = student->id(QStringLiteral("ClassID"));
    const qint64 categoryId = student->id(QStringLiteral("CategoryID"));
    double total = 0.0;
    // Every matching plan row is added, so two rows for one head both count here, while
    // GetStudentMonthDue takes only the first. A value of 300 for a head charged in ten months
    // adds 3000; a head without a Fees row has a count of 0 and adds nothing. Each row costs one
    // more query for its month count.
    for (const Row &p : db.query(QStringLiteral("SELECT FeesID, FeesValue FROM FeesPlan WHERE ClassID = ? AND CategoryID = ?"),
                                 {classId, categoryId}))
        total += p.amount(QStringLiteral("FeesValue")) * FeesMonthCount(p.id(QStringLiteral("FeesID")), db);
    for (const Row &p : db.query(
             QStringLiteral("SELECT RouteID, RouteValue FROM RoutePlan WHERE ClassID = ? AND CategoryID = ? AND RouteID = ?"),
             {classId, categoryId, student->id(QStringLiteral("RouteID"))}))
        total += p.amount(QStringLiteral("RouteValue")) * RouteMonthCount(p.id(QStringLiteral("RouteID")), db);
    return Money::roundPaise(total);
}

double GetStudentTotalReceipts(qint64 studentId, Database &db)
{
    double total = 0.0;
    for (const Row &r : db.query(QStringLiteral("SELECT ReceiptAmt FROM FeesVoucher WHERE StudentID = ?"), {studentId}))
        total += r.amount(QStringLiteral("ReceiptAmt"));
    return Money::roundPaise(total);
}

double GetStudentTotalConcession(qint64 studentId, Database &db)
{
    double total = 0.0;
    for (const Row &r : db.query(QStringLiteral("SELECT ConcessionAmt FROM FeesVoucher WHERE StudentID = ?"), {studentId}))
        total += r.amount(QStringLiteral("ConcessionAmt"));
    return Money::roundPaise(total);
}

double GetStudentItemsBalance(qint64 studentId, const QDate &asOfDate, Database &db)
{
    if (!asOfDate.isValid())
        throw DbError(13, QStringLiteral("Type mismatch"));
    // The %1 is filled with as many markers as there are kinds, three for charges and two for
    // receipts. The values must follow in the order of the markers: the kinds, the date, then the
    // student.
    const QString sql = QStringLiteral("SELECT Sum(Amount) AS a FROM Tran WHERE TranType IN (%1) AND (Date <= ?) AND StudentID = ?");
    const QVariant charges = db.scalar(sql.arg(QStringLiteral("?, ?, ?")),
                                       {QStringLiteral("Combined Payment"), QStringLiteral("Payment"), QStringLiteral("Material"),
                                        dateValue(asOfDate), studentId});
    const QVariant receipts = db.scalar(sql.arg(QStringLiteral("?, ?")),
                                        {QStringLiteral("Combined Receipt"), QStringLiteral("Receipt"), dateValue(asOfDate), studentId});
    // Sum over no rows gives Null, which counts as 0, so a student with receipts only gets a
    // negative balance.
    return Money::roundPaise((charges.isNull() ? 0.0 : charges.toDouble()) - (receipts.isNull() ? 0.0 : receipts.toDouble()));
}

QString FeesMonthList(qint64 feesId, Database &db) { return monthList(feesRow(feesId, db)); }
int FeesMonthCount(qint64 feesId, Database &db) { return monthCount(feesRow(feesId, db)); }
QString RouteMonthList(qint64 routeId, Database &db) { return monthList(routeRow(routeId, db)); }
int RouteMonthCount(qint64 routeId, Database &db) { return monthCount(routeRow(routeId, db)); }
