/*
 * Works out which fees a student still owes by month, and checks and stores the receipt that takes
 * them. DueContext::load reads plan, concessions, route and earlier receipt lines once;
 * buildDuesGrid then asks it head by head and month by month. The grid, with the rows ticked in
 * it, comes back inside a ReceiptEntry, which checkReceipt compares with the student and months
 * before saveReceipt writes it in one transaction. Input that can't be accepted is returned as a
 * Refusal naming a field, while database trouble travels as DbError until a save turns it into a
 * failed result. The amount, number and row helpers also serve miscellaneous receipts.
 */
#include "ReceiptLogic.h"
#include "NextNumber.h"
#include "FeeArithmetic.h"

#include <QRegularExpression>
#include <QSqlError>
#include <cmath>

namespace Receipts {

// --- Numbers in boxes -----------------------------------------------------------------------

bool isAmountText(const QString &text, bool withSign)
{
    // Blank text passes, as do "12.", ".5" and surrounding spaces; a lone ".", "1,200" and "+5" do
    // not. The signed form also takes "-5", but neither "-" alone nor "- 5".
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d+(\\.\\d*)?|\\.\\d+)?\\s*$"));
    static const QRegularExpression signedRe(QStringLiteral("^\\s*(-?(\\d+(\\.\\d*)?|\\.\\d+))?\\s*$"));
    return (withSign ? signedRe : re).match(text).hasMatch();
}

QString fixed2(double v) { return Money::text(Money::paise(v)); }

double round2Even(double v) { return Money::roundPaiseHalfEven(v); }

// --- The student --------------------------------------------------------------------------------

// --- Due context --------------------------------------------------------------------------------

static const QString kTransport = QStringLiteral("Transport Fees");

// Month m is read from position m + 2, so month 1 from 3 and month 12 from 14. Fees and Route are
// both read with SELECT *, so moving or inserting a column before the months in either table would
// shift the flags. Element 0 stays false, which lets a month number be the index.
static std::array<bool, 13> flagsByPosition(const Row &r)
{
    std::array<bool, 13> f{};
    for (int m = 1; m <= 12; ++m)
        f[m] = FeeMonths::flagSet(r.value(m + 2));
    return f;
}

// Lines of exceptVoucherId are left out of what was received, so the months of a receipt being
// changed count as due again while it is edited.
DueContext DueContext::load(Database &db, const DueKey &key, qint64 exceptVoucherId)
{
    DueContext c;
    c.m_key = key;

    // The first plan row of each head for the class and category.
    QHash<qint64, double> plan;
    for (const Row &r : db.query(QStringLiteral("SELECT FeesID, FeesValue FROM FeesPlan WHERE ClassID = ? AND CategoryID = ? "
                                                 "ORDER BY FeesPlanID, rowid"),
                                 {key.classId, key.categoryId})) {
        // Where a head has several plan rows, the one with the lowest FeesPlanID counts and later
        // ones are passed over.
        const qint64 f = r.id(QStringLiteral("FeesID"));
        if (!plan.contains(f))
            plan.insert(f, r.amount(QStringLiteral("FeesValue")));
    }
    struct Conc {
        double amt;
        QString reason;
    };
    QHash<qint64, Conc> conc;
    for (const Row &r : db.query(QStringLiteral("SELECT FeesID, ConcessionAmt, Reason FROM FeesConcession WHERE StudentID = ? "
                                                 "ORDER BY FeesConcessionID, rowid"),
                                 {key.studentId})) {
        // Concessions follow the same rule as the plan: the student's first row for a head wins,
        // and its reason goes with its amount.
        const qint64 f = r.id(QStringLiteral("FeesID"));
        if (!conc.contains(f))
            conc.insert(f, {r.amount(QStringLiteral("ConcessionAmt")), r.text(QStringLiteral("Reason"))});
    }
    // The heads in the order a plain read of the table gives them; flags by position.
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM Fees"))) {
        Charge h;
        h.id = r.id(QStringLiteral("FeesID"));
        h.name = r.text(QStringLiteral("FeesName"));
        h.flag = flagsByPosition(r);
        // Being planned is kept apart from the value, because a missing head also reads as 0
        // below. A head planned at 0 is still due; one without a plan row is not.
        h.planned = plan.contains(h.id);
        h.planValue = plan.value(h.id);
        if (conc.contains(h.id)) {
            h.hasConcession = true;
            h.concessionAmt = conc[h.id].amt;
            h.reason = conc[h.id].reason;
        }
        c.m_heads.push_back(h);
    }
    // The student's route becomes a charge under the common transport name, whatever the route is
    // called. Its price depends on class, category and route together; without a RoutePlan row it
    // stays unplanned and is never due.
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM Route WHERE RouteID = ?"), {key.routeId})) {
        Charge t;
        t.id = r.id(QStringLiteral("RouteID"));
        t.name = kTransport;
        t.flag = flagsByPosition(r);
        const auto p = db.first(QStringLiteral("SELECT RouteValue FROM RoutePlan WHERE ClassID = ? AND CategoryID = ? AND RouteID = ? "
                                               "ORDER BY RoutePlanID, rowid"),
                                {key.classId, key.categoryId, t.id});
        t.planned = p.has_value();
        t.planValue = p ? p->amount(QStringLiteral("RouteValue")) : 0.0;
        c.m_routes.push_back(t);
    }
    for (const Row &r : db.query(QStringLiteral("SELECT FeesID, FeesName, Month FROM FeesTransaction WHERE StudentID = ? AND VoucherID <> ?"),
                                 {key.studentId, exceptVoucherId})) {
        const int m = FeeMonths::number(r.text(QStringLiteral("Month")));
        if (m == 0)
            continue;   // a miscellaneous line names no month
        // Each line feeds up to three records: that the month has some line, that this head was
        // taken in it, and, further down, that transport was. monthDue needs the first, headDue
        // and routeDue the other two.
        c.m_anyLine[m] = true;
        c.m_receivedHead.insert(qMakePair(r.id(QStringLiteral("FeesID")), m));
        // Transport is recognised by its name, as buildDuesGrid gives transport rows the fee id 0
        // and no route id is stored as FeesID.
        if (r.text(QStringLiteral("FeesName")).compare(kTransport, Qt::CaseInsensitive) == 0)
            c.m_receivedTransport[m] = true;
    }
    return c;
}

// Looks at plan rows alone, so it stays true when all planned fees have been received or no month
// is flagged.
bool DueContext::anythingPlanned() const
{
    for (const Charge &h : m_heads)
        if (h.planned)
            return true;
    for (const Charge &r : m_routes)
        if (r.planned)
            return true;
    return false;
}

// A head is received for a month as soon as a line exists for it, whatever amount that line holds.
// The range test comes first because m indexes the flags.
bool DueContext::headDue(const Charge &head, int m) const
{
    return m >= 1 && m <= 12 && head.flag[m] && head.planned && !m_receivedHead.contains(qMakePair(head.id, m));
}

// A transport line settles the month for any route, so a student who changes route is not charged
// again for a month already taken.
bool DueContext::routeDue(const Charge &route, int m) const
{
    return m >= 1 && m <= 12 && route.flag[m] && route.planned && !m_receivedTransport[m];
}

bool DueContext::monthDue(int m) const
{
    if (m < 1 || m > 12)
        return false;
    // A month without any line is due even if nothing is planned for it. Once it has a line, it
    // stays due while some flagged and planned head or route is still to be received.
    if (!m_anyLine[m])
        return true;
    for (const Charge &h : m_heads)
        if (headDue(h, m))
            return true;
    for (const Charge &r : m_routes)
        if (routeDue(r, m))
            return true;
    return false;
}

// Months come out in the order of the fee year, which is also the order the grid's columns take.
QVector<int> DueContext::dueMonths() const
{
    QVector<int> out;
    for (int m : FeeMonths::feeYear())
        if (monthDue(m))
            out.push_back(m);
    return out;
}

// --- Grid ------------------------------------------------------------------------------------------

QString DuesGrid::reason() const
{
    // With several concessions the reason of the last such row wins. Ticks play no part here,
    // unlike in tickedConcession.
    QString r;
    for (const GridRow &row : rows)
        if (row.concessionFound)
            r = row.reason;
    return r;
}

// True also for a concession of 0, which tickedConcession alone could not tell from having none.
bool DuesGrid::concessionFound() const
{
    for (const GridRow &row : rows)
        if (row.concessionFound)
            return true;
    return false;
}

// Gives one sum per month and the grand total as an extra last element. Over two months, ticked
// rows of 100 and nothing, and of 50 and 50, give 150, 50 and 200; an unticked row adds nothing.
// The last element is there even for an empty grid, and gridTotal depends on that.
QVector<double> DuesGrid::columnSums() const
{
    QVector<qint64> p(months.size() + 1, 0);
    for (const GridRow &row : rows) {
        if (!row.ticked)
            continue;
        for (int k = 0; k < months.size() && k < row.cells.size(); ++k)
            if (row.cells[k])
                p[k] += Money::paise(*row.cells[k]);
        // The grand total adds the row totals, rounded to paise once per row, and not the month
        // sums beside it.
        p[months.size()] += Money::paise(row.total);
    }
    QVector<double> out;
    for (qint64 v : p)
        out.push_back(fromPaise(v));
    return out;
}

double DuesGrid::gridTotal() const { return columnSums().back(); }

// The parts are added as they are and rounded once at the end.
double DuesGrid::tickedConcession() const
{
    double c = 0.0;
    for (const GridRow &row : rows)
        if (row.ticked)
            c += row.concession;
    return round2Even(c);
}

// Counts the lines of earlier receipts as received. A caller that must leave one receipt out loads
// its own context with that id and uses the overload below, which needs no database.
DuesGrid buildDuesGrid(Database &db, const DueKey &key, const QVector<int> &tickedMonths)
{
    const DueContext ctx = DueContext::load(db, key);
    return buildDuesGrid(ctx, GetStudentOldBalance(key.studentId, db), tickedMonths);
}

DuesGrid buildDuesGrid(const DueContext &ctx, double oldBalance, const QVector<int> &tickedMonths)
{
    DuesGrid g;
    g.built = true;
    g.key = ctx.key();
    // Going through the fee year instead of the ticked list puts the months in a fixed order and
    // drops duplicates. checkReceipt builds its list in the same way to compare the two, so both
    // must change together.
    for (int m : FeeMonths::feeYear())
        if (tickedMonths.contains(m))
            g.months.push_back(m);
    g.oldBalance = Money::roundPaise(oldBalance);

    // Builds one row with a cell for each grid month, empty where the charge is not due, so that
    // cell k belongs to month k. A plan value of 300 due in two of three months gives two filled
    // cells, one empty cell and a total of 600; a concession of 50 on that head comes to 100.
    auto addRow = [&](const Charge &c, bool transport) {
        GridRow row;
        row.name = c.name;
        // A route id could equal the id of an ordinary fee head, so transport carries 0.
        row.feesId = transport ? 0 : c.id;
        row.transport = transport;
        bool any = false;
        for (int m : g.months) {
            const bool due = transport ? ctx.routeDue(c, m) : ctx.headDue(c, m);
            if (due) {
                any = true;
                row.cells.push_back(c.planValue);
                row.total += c.planValue;
                // The head's concession counts once for every ticked month in which it is due.
                if (!transport && c.hasConcession) {
                    row.concession += c.concessionAmt;
                    row.concessionFound = true;
                    row.reason = c.reason;
                }
            } else {
                row.cells.push_back(std::nullopt);
            }
        }
        // A charge due in none of the ticked months gets no row, so a grid can be built and still
        // be empty.
        if (any)
            g.rows.push_back(row);
    };
    for (const Charge &h : ctx.heads())
        addRow(h, false);
    for (const Charge &r : ctx.routes())
        addRow(r, true);
    return g;
}

// Total 1200, late fees 50 and concession 120 give net 1130, received 1130 and balance 0. The
// received amount is proposed as the full net, so a part payment has to be typed after this has
// run. Each step reads back the text just made, which keeps the boxes in agreement with one
// another.
NetChain netChain(const QString &totalFees, const QString &lateFees, const QString &concessionAmt)
{
    NetChain c;
    const double net = (readNumber(totalFees) + readNumber(lateFees)) - readNumber(concessionAmt);
    c.netFees = plain(net);
    c.receiptAmt = plain(readNumber(c.netFees));
    c.balAmt = plain(readNumber(c.netFees) - readNumber(c.receiptAmt));
    return c;
}

// --- Numbers ---------------------------------------------------------------------------------------

std::optional<qint64> nextReceiptNo(Database &db)
{
    // Running out of numbers is an expected outcome and comes back as nothing, for the caller to
    // word. Other database errors are thrown on.
    try {
        return db.nextKey(QStringLiteral("FeesVoucher"), QStringLiteral("ReceiptNo"));
    } catch (const DbError &e) {
        if (e.number() == NextNumber::ErrNoNextNumber)
            return std::nullopt;
        throw;
    }
}

// Here running out of numbers stays a DbError, which the saves report as a failure. They call this
// inside the transaction that inserts the row, so that the id and its use belong together.
qint64 nextVoucherId(Database &db) { return db.nextKey(QStringLiteral("FeesVoucher"), QStringLiteral("VoucherID")); }

QDate defaultReceiptDate(Database &db)
{
    // The latest date on any stored receipt is proposed; without a usable one it is today.
    const QDate d = dateFrom(db.scalar(QStringLiteral("SELECT Max(Date) AS a FROM FeesVoucher")));
    return d.isValid() ? d : QDate::currentDate();
}

bool receiptNumberLocked(Database &db)
{
    // Only the exact text "Y" locks the number: a missing row, Null and "y" all leave it open to
    // typing.
    const auto r = db.first(QStringLiteral("SELECT OT10 FROM Options"));
    return r && !r->isNull(QStringLiteral("OT10")) && r->value(QStringLiteral("OT10")).toString() == QLatin1String("Y");
}

bool receiptNoUsed(Database &db, qint64 receiptNo, qint64 exceptVoucherId)
{
    return db.hasRows(QStringLiteral("SELECT 1 FROM FeesVoucher WHERE ReceiptNo = ? AND VoucherID <> ?"), {receiptNo, exceptVoucherId});
}

// --- Saving ------------------------------------------------------------------------------------------

PreparedInsert::PreparedInsert(Database &db, const QString &sql) : m_db(db), m_sql(sql)
{
    // A closed database is reported here, before the first line is run.
    if (!db.isOpen())
        throw DbError(3420, QStringLiteral("Object invalid or no longer set."));
}

void PreparedInsert::run(const QVariantList &values) { m_db.exec(m_sql, values); }

// A space follows each name, the last one included.
QString monthsText(const QVector<int> &months)
{
    QString s = QLatin1String("");   // no month is the empty text, never Null
    for (int m : months)
        s += FeeMonths::name(m) + QLatin1Char(' ');
    return s;
}

// placeholders(3) gives "?, ?, ?". The count is written by hand at each INSERT and must equal the
// number of columns and of values there.
QString placeholders(int n)
{
    QStringList q;
    for (int i = 0; i < n; ++i)
        q << QStringLiteral("?");
    return q.join(QStringLiteral(", "));
}

Refusal refusal(const QString &message, const QString &field) { return Refusal{message, field}; }

// One amount box: a number of the right form (a minus sign only `withSign`) and of at most 13
// digits before the point.
static std::optional<Refusal> amountBoxRefusal(const QString &text, bool withSign, const char *label, const char *field)
{
    if (!isAmountText(text, withSign))
        return refusal(QStringLiteral("%1 must be an amount (digits and a point).").arg(QLatin1String(label)), QLatin1String(field));
    // The form has already been accepted, so a text that is not blank and still gives no paise can
    // only be too large. Blank passes and counts as 0.
    if (!text.trimmed().isEmpty() && !Numbers::leadingPaise(text))
        return refusal(QStringLiteral("%1 is too large: an amount has at most 13 digits before the point.").arg(QLatin1String(label)),
                       QLatin1String(field));
    return std::nullopt;
}

// The first box at fault is the one named. Net Fees and Receipt Amt are missing on purpose from
// this table: totalsRefusal judges them once the totals are known.
std::optional<Refusal> amountBoxesRefusal(const AmountTexts &a)
{
    const struct {
        const QString &text;
        bool withSign;
        const char *label;
        const char *field;
    } boxes[] = {{a.oldBalance, true, "Old Balance", "OldBalance"},
                 {a.lateFees, false, "Late Fees", "LateFees"},
                 {a.concessionRate, false, "Concession [%]", "ConcessionRate"},
                 {a.concessionAmt, false, "Concession Amt", "ConcessionAmt"}};
    for (const auto &b : boxes)
        if (auto bad = amountBoxRefusal(b.text, b.withSign, b.label, b.field))
            return bad;
    return std::nullopt;
}

std::optional<Refusal> totalsRangeRefusal(const ReceiptTotals &t)
{
    // Each box is at most 13 digits; their sums are told apart here, naming the box that made them so.
    if (std::llabs(t.total) > Money::kMaxPaise)
        return refusal(QStringLiteral("Old Balance is too large: the Total Fees would have more than 13 digits before the point."),
                       QStringLiteral("OldBalance"));
    // Only the upper end is tested for the net. A concession large enough to push it far below 0
    // is refused by totalsRefusal, under the concession's own name.
    if (t.net > Money::kMaxPaise)
        return refusal(QStringLiteral("Late Fees is too large: the Net Fees would have more than 13 digits before the point."),
                       QStringLiteral("LateFees"));
    return std::nullopt;
}

// Fees of 1000, an old balance of -300 and late fees of 50 allow a concession up to 1050, the
// advance being left out of that limit. The net is then -300 and nothing may be received. With
// this rule the net never falls below 0, or below the advance where there is one.
std::optional<Refusal> totalsRefusal(const ReceiptTotals &t, const AmountTexts &a)
{
    if (auto bad = totalsRangeRefusal(t))
        return bad;
    // Comes before the other rules because they use the net worked out here, not the one in the
    // box; a box that disagrees would make their messages puzzling.
    if (netTypedDiffers(a.netFees, t.net))
        return refusal(QStringLiteral("Net Fees must be Total Fees + Late Fees - Concession Amt."), QStringLiteral("NetFees"));
    // The concession lowers the fees and late fees; an advance (an old balance below 0) may leave
    // the net below 0 without it.
    if (t.conc > t.total - std::min<qint64>(t.old, 0) + t.late)
        return refusal(QStringLiteral("Concession Amt can not be more than the Total Fees and Late Fees."), QStringLiteral("ConcessionAmt"));
    // The amount received follows the concession: it is checked once a concession too large has been named.
    if (auto bad = amountBoxRefusal(a.receiptAmt, false, "Receipt Amt", "ReceiptAmt"))
        return bad;
    if (t.received > std::max<qint64>(t.net, 0))
        return refusal(QStringLiteral("Receipt Amt can not be more than the Net Fees."), QStringLiteral("ReceiptAmt"));
    return std::nullopt;
}

// Zero, which stands for a text that is no whole number, is refused first. A number that nothing
// could follow is refused too, as storing it would leave nextReceiptNo without an answer. The
// database is asked last, and the receipt's own id is left out so that it may keep its number.
std::optional<Refusal> receiptNoRefusal(Database &db, qint64 receiptNo, qint64 ownVoucherId)
{
    if (receiptNo <= 0)
        return refusal(QStringLiteral("Please enter a Receipt No. (a whole number above 0)."), QStringLiteral("ReceiptNo"));
    if (!NextNumber::canFollow(receiptNo))
        return refusal(QStringLiteral("Receipt No. %1 is too large: no further Receipt No. could follow it. Please enter a smaller "
                                      "Receipt No.").arg(receiptNo),
                       QStringLiteral("ReceiptNo"));
    if (receiptNoUsed(db, receiptNo, ownVoucherId))
        return refusal(QStringLiteral("Receipt No. %1 has already been used. Please enter another Receipt No.").arg(receiptNo),
                       QStringLiteral("ReceiptNo"));
    return std::nullopt;
}

// Too large is told apart here because typedReceiptNo turns such a text into 0, and the user would
// then be asked to enter a number that is already there. Other texts that are no whole number do
// go on as 0.
std::optional<Refusal> receiptNoRefusal(Database &db, const QString &typed, qint64 ownVoucherId)
{
    const Numbers::TypedWhole n = Numbers::typedWhole(typed);
    if (n.kind == Numbers::TypedWhole::Kind::TooLarge)
        return refusal(QStringLiteral("Receipt No. %1 is too large: no further Receipt No. could follow it. Please enter a smaller "
                                      "Receipt No.").arg(Numbers::quoted(typed)),
                       QStringLiteral("ReceiptNo"));
    return receiptNoRefusal(db, n.isWhole() ? n.value : 0, ownVoucherId);
}

Refusal studentGoneRefusal()
{
    return refusal(QStringLiteral("This student is no longer on file. Please select the student again."), QStringLiteral("RegnNo"));
}

QString receiptGoneText() { return QStringLiteral("This receipt is no longer on file: it has been deleted meanwhile."); }

QString storedNumber(const Row &r, const QString &column)
{
    // Null gives an empty text, so a box can show nothing where 0 was never stored.
    if (r.isNull(column))
        return QString();
    // A whole number (a receipt number) exactly, past the 15 digits a plain number keeps.
    const QVariant v = r.value(column);
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    return plain(r.amount(column));
}

// The names, class and route are those copied into the receipt when it was saved, not the
// student's present ones. Section, caste and house are not taken along; a save reads them anew
// through copiedStudentValues.
Student storedStudent(const Row &r)
{
    Student st;
    st.studentId = r.id(QStringLiteral("StudentID"));
    st.regnNo = r.text(QStringLiteral("RegnNo"));
    st.firstName = r.text(QStringLiteral("FirstName"));
    st.lastName = r.text(QStringLiteral("LastName"));
    st.fatherName = r.text(QStringLiteral("FName"));
    st.rollNo = r.text(QStringLiteral("RollNo"));
    st.classId = r.id(QStringLiteral("ClassID"));
    st.className = r.text(QStringLiteral("ClassName"));
    st.categoryId = r.id(QStringLiteral("CategoryID"));
    st.categoryName = r.text(QStringLiteral("CategoryName"));
    st.routeId = r.id(QStringLiteral("RouteID"));
    st.routeName = r.text(QStringLiteral("RouteName"));
    return st;
}

Payment storedPayment(const Row &r)
{
    Payment p;
    p.mode = r.text(QStringLiteral("PaymentMode"));
    p.bankName = r.text(QStringLiteral("BankName"));
    p.chequeNo = r.text(QStringLiteral("ChequeNo"));
    p.chequeDate = r.text(QStringLiteral("ChequeDate"));
    return p;
}

// The caller holds the transaction, since two tables change. The answer rests on the FeesVoucher
// row alone; lines under the id are removed even if that row was already gone.
bool removeReceiptRows(Database &db, qint64 voucherId)
{
    const qint64 n = db.exec(QStringLiteral("DELETE FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
    db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE VoucherID = ?"), {voucherId});
    return n > 0;
}

// Gives 0 for blank, malformed and too large texts alike. Where the user may type the number,
// receiptNoRefusal must come first to explain which it was.
qint64 typedReceiptNo(const QString &text)
{
    const Numbers::TypedWhole n = Numbers::typedWhole(text);
    return n.isWhole() ? n.value : 0;
}

// Fees of 1000, old balance 200, late fees 50, concession 120 and 1000 received give total 1200,
// net 1130 and balance 130, all held in paise. The net and balance are derived here and not read
// from their boxes. The box texts should have passed amountBoxesRefusal; the received amount is
// checked afterwards, in totalsRefusal.
ReceiptTotals receiptTotals(qint64 feesPaise, const AmountTexts &a)
{
    ReceiptTotals t;
    t.old = Money::paise(readNumber(a.oldBalance));
    t.total = feesPaise + t.old;
    t.late = Money::paise(readNumber(a.lateFees));
    t.conc = Money::paise(readNumber(a.concessionAmt));
    t.net = t.total + t.late - t.conc;
    t.received = Money::paise(readNumber(a.receiptAmt));
    t.bal = t.net - t.received;
    return t;
}

bool netTypedDiffers(const QString &netFees, qint64 net)
{
    return !netFees.trimmed().isEmpty() && std::llabs(Money::paise(readNumber(netFees)) - net) > 1;
}

// These 25 columns are matched by position with receiptHeadValues and open the INSERTs of both
// tables, for fee and miscellaneous receipts. A column added here needs its value at the same
// place there and one more placeholder in all four statements.
const QString &receiptHeadColumns()
{
    static const QString cols = QStringLiteral(
        "VoucherID, Date, ReceiptNo, StudentID, FirstName, LastName, ClassID, ClassName, CategoryID, CategoryName, RouteID, "
        "RouteName, RegnNo, FName, RollNo, TotalFees, LateFees, ConcessionRate, ConcessionAmt, NetFees, Reason, PaymentMode, "
        "BankName, ChequeNo, ChequeDate");
    return cols;
}

// Amounts come from the totals worked out in paise; the rate is stored as typed and is not checked
// against the concession amount.
QVariantList receiptHeadValues(qint64 voucherId, const QDate &date, qint64 receiptNo, const Student &s, const ReceiptTotals &t,
                               const QString &concessionRate, const QString &reason, const Payment &payment)
{
    return {voucherId,
            dateValue(date),
            receiptNo,
            s.studentId,
            s.firstName,
            s.lastName,
            s.classId,
            s.className,
            s.categoryId,
            s.categoryName,
            s.routeId,
            s.routeName,
            s.regnNo,
            s.fatherName,
            s.rollNo,
            fromPaise(t.total),
            fromPaise(t.late),
            readNumber(concessionRate),
            fromPaise(t.conc),
            fromPaise(t.net),
            reason,
            payment.mode,
            payment.bankName,
            payment.chequeNo,
            payment.chequeDate};
}

const QString &copiedStudentColumns()
{
    static const QString cols = QStringLiteral("SectionID, SectionName, CasteID, CasteName, HouseID, HouseName");
    return cols;
}

// The order must stay that of copiedStudentColumns. Nothing comes back when the student's row is
// gone, which the saves answer with studentGoneRefusal instead of storing a receipt without these
// values.
std::optional<QVariantList> copiedStudentValues(Database &db, qint64 studentId)
{
    const auto r = db.first(QStringLiteral("SELECT SectionID, SectionName, CasteID, CasteName, HouseID, HouseName FROM Student "
                                           "WHERE StudentID = ? ORDER BY rowid"),
                            {studentId});
    if (!r)
        return std::nullopt;
    return QVariantList{r->id(QStringLiteral("SectionID")), r->text(QStringLiteral("SectionName")),
                        r->id(QStringLiteral("CasteID")),   r->text(QStringLiteral("CasteName")),
                        r->id(QStringLiteral("HouseID")),   r->text(QStringLiteral("HouseName"))};
}

// The amounts are handed over in paise, not in rupees as the rows store them.
SaveResult savedResult(qint64 voucherId, qint64 receiptNo, int lines, const ReceiptTotals &t)
{
    SaveResult result;
    result.status = SaveResult::Saved;
    result.voucherId = voucherId;
    result.receiptNo = receiptNo;
    result.lines = lines;
    result.totalFees = t.total;
    result.lateFees = t.late;
    result.concessionAmt = t.conc;
    result.netFees = t.net;
    result.receiptAmt = t.received;
    result.balAmt = t.bal;
    result.oldBalance = t.old;
    return result;
}

SaveResult failedResult(const DbError &err)
{
    SaveResult result;
    result.status = SaveResult::Failed;
    result.errorNumber = err.number();
    result.errorText = err.text();
    return result;
}

// Needs no database, so saveReceipt runs it before opening a transaction. The order matters: the
// totals can be trusted to mean this student's fees only after the grid has been matched with the
// student and the months.
std::optional<Refusal> checkReceipt(const ReceiptEntry &e)
{
    if (e.student.regnNo.trimmed().isEmpty() || e.student.studentId == 0)
        return refusal(QStringLiteral("Please select a student"), QStringLiteral("RegnNo"));
    if (auto bad = amountBoxesRefusal(e))
        return bad;
    if (!e.grid.built) {
        if (!e.tickedMonths.isEmpty())
            return refusal(QStringLiteral("Please press OK to show the fees of the ticked months before saving."), QStringLiteral("ShowFees"));
        return refusal(QStringLiteral("No Fees has been added to save"), QStringLiteral("Months"));
    }
    // Class, category and route decide the plan, so a change in any of them makes the grid
    // outdated even for the same student.
    if (e.grid.key.studentId != e.student.studentId || e.grid.key.classId != e.student.classId ||
        e.grid.key.categoryId != e.student.categoryId || e.grid.key.routeId != e.student.routeId)
        return refusal(QStringLiteral("The fees shown are not those of this student. Please press OK to show them again."),
                       QStringLiteral("ShowFees"));
    // Brings the ticked months into the grid's own form, so the order in which they were ticked
    // makes no difference.
    QVector<int> now;
    for (int m : FeeMonths::feeYear())
        if (e.tickedMonths.contains(m))
            now.push_back(m);
    if (now != e.grid.months)
        return refusal(QStringLiteral("The months ticked have changed since the fees were shown. Please press OK to show the fees "
                                      "of the ticked months again."),
                       QStringLiteral("ShowFees"));

    const ReceiptTotals t = receiptTotals(Money::paise(e.grid.gridTotal()), e);
    // Counts the lines writeReceiptRows would store, one per ticked head and month: two heads over
    // three months make six, empty cells included.
    int lines = 0;
    for (const GridRow &r : e.grid.rows)
        if (r.ticked)
            lines += int(e.grid.months.size());
    // A receipt without fee lines is allowed when it settles an old balance or takes late fees; it
    // is refused when those are 0 as well.
    if (lines == 0 && t.total == 0 && t.late == 0)
        return refusal(QStringLiteral("No Fees has been added to save"), QStringLiteral("Months"));
    return totalsRefusal(t, e);
}

// Expects a checked entry and a transaction held by the caller. The tail holds the six values from
// copiedStudentValues. The return value is the number of fee lines written, which may be 0.
int writeReceiptRows(Database &db, qint64 voucherId, qint64 receiptNo, const ReceiptEntry &e, const ReceiptTotals &t,
                     const QVariantList &tail)
{
    const QString months = monthsText(e.grid.months);
    const QVariantList head = receiptHeadValues(voucherId, e.date.isValid() ? e.date : QDate::currentDate(), receiptNo, e.student, t,
                                                e.concessionRate, e.reason, e.payment);
    QVariantList v = head;
    // Follows the column list below: 25 head values, these four and the tail of six make 35.
    v << months << fromPaise(t.received) << fromPaise(t.bal) << fromPaise(t.old);
    v += tail;
    db.exec(QStringLiteral("INSERT INTO FeesVoucher (%1, MonthsSelected, ReceiptAmt, BalAmt, OldBalance, %2) VALUES (%3)")
                .arg(receiptHeadColumns(), copiedStudentColumns(), placeholders(35)),
            v);

    const QString lineSql = QStringLiteral("INSERT INTO FeesTransaction (%1, FeesName, FeesID, Month, FeesValue, MonthsSelected, %2) "
                                           "VALUES (%3)")
                                .arg(receiptHeadColumns(), copiedStudentColumns(), placeholders(36));
    PreparedInsert line(db, lineSql);
    int lines = 0;
    // Months are the outer loop, so lines are stored month by month with the ticked heads in grid
    // order inside each.
    for (int k = 0; k < e.grid.months.size(); ++k) {
        for (const GridRow &row : e.grid.rows) {
            if (!row.ticked)
                continue;
            // An empty cell is stored as a line of 0. DueContext::load goes by the line and not
            // its amount, so this head then counts as received for that month too.
            const double value = k < row.cells.size() && row.cells[k] ? fromPaise(Money::paise(*row.cells[k])) : 0.0;
            QVariantList l = head;
            l << row.name << row.feesId << FeeMonths::name(e.grid.months[k]) << value << months;
            l += tail;
            line.run(l);
            ++lines;
        }
    }
    return lines;
}

// The entry is checked first, then number, student and id are settled inside the transaction and
// the rows written. Each refusal in the block returns before the commit and before any row is
// inserted.
SaveResult saveReceipt(Database &db, const ReceiptEntry &e)
{
    if (auto refused = checkReceipt(e))
        return *refused;
    try {
        Transaction tx(db);
        // The number: checked here, inside the transaction that stores it.
        qint64 receiptNo = typedReceiptNo(e.receiptNo);
        // With the number locked the user could not correct it, so a number that is missing or was
        // taken meanwhile is replaced by the next one without a refusal. A typed number is kept as
        // it is or refused. The caller should show the number from the result, as it may differ
        // from the one in the entry.
        if (e.receiptNoLocked) {
            if (receiptNo <= 0 || receiptNoUsed(db, receiptNo)) {
                const std::optional<qint64> next = nextReceiptNo(db);
                if (!next)
                    return refusal(QStringLiteral("No further Receipt No. can be given after the largest one stored. Please give that "
                                                  "receipt a smaller number first."),
                                   QStringLiteral("ReceiptNo"));
                receiptNo = *next;
            }
        } else if (const auto refused = receiptNoRefusal(db, e.receiptNo)) {
            return *refused;
        }
        const auto tail = copiedStudentValues(db, e.student.studentId);
        if (!tail)
            return studentGoneRefusal();

        const qint64 voucherId = nextVoucherId(db);
        // Worked out again from the ticked rows with the same formula checkReceipt used, so the
        // amounts stored are the ones that were checked.
        const ReceiptTotals t = receiptTotals(Money::paise(e.grid.gridTotal()), e);
        const int lines = writeReceiptRows(db, voucherId, receiptNo, e, t, *tail);
        tx.commit();
        return savedResult(voucherId, receiptNo, lines, t);
    } catch (const DbError &err) {
        return failedResult(err);
    }
}

} // namespace Receipts
