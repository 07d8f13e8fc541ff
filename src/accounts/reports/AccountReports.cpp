#include "AccountReports.h"
#include "AccountRules.h"
#include "EngineQuery.h"
#include "SearchClause.h"

#include <QLocale>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>
#include <memory>
#include <sqlite3.h>

namespace AccountReports {

QString fixed2(qint64 paise) { return Money::text(paise); }
QString grouped2(qint64 paise) { return Money::grouped(paise); }
QString groupedNoLeadingZero(qint64 paise)
{
    QString s = Money::grouped(paise);
    // Less than a rupee: the "0" before the point goes (".50", "-.50").
    if (paise > -100 && paise < 100)
        s.remove(s.indexOf(QLatin1Char('.')) - 1, 1);
    return s;
}

namespace {

// A stored number as the lists show it: whole numbers without a point, others in plain form.
QString storedNumber(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // A whole number (a voucher number) with all its digits, past the 15 a plain number keeps.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
        return QString::number(v.toLongLong());
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? plainNumber(d) : v.toString();
}

QString dayText(const QVariant &v)
{
    const QDate d = dateFrom(v);
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// Adds the search test of every box that holds text; the columns come from the fixed lists below.
void addPrefixFilters(QString &sql, QVariantList &params, const QStringList &columns, const QStringList &typed)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (typed.value(i).isEmpty())
            continue;
        const SearchClause box(columns[i], typed[i], SearchClause::NeverMatches);
        sql += QStringLiteral(" AND ") + box.sql();
        params << box.value();
    }
}

const QStringList &registerColumns()
{
    static const QStringList c{QStringLiteral("RegnNo"), QStringLiteral("Student1"), QStringLiteral("Student2"),
                               QStringLiteral("Student3"), QStringLiteral("ShortNarration"), QStringLiteral("SectionName")};
    return c;
}

const QStringList &materialColumns()
{
    static const QStringList c{QStringLiteral("RegnNo"), QStringLiteral("Student1"), QStringLiteral("Student2"),
                               QStringLiteral("Student3"), QStringLiteral("LongNarration"), QStringLiteral("SectionName")};
    return c;
}

const QStringList &balanceColumns()
{
    static const QStringList c{QStringLiteral("RegnNo"), QStringLiteral("FirstName"), QStringLiteral("FName"),
                               QStringLiteral("ClassName"), QStringLiteral("SectionName"), QStringLiteral("CategoryName"),
                               QStringLiteral("RouteName"), QStringLiteral("HouseName")};
    return c;
}

} // namespace

// --- Payment and receipt register ---------------------------------------------------------------

QString registerHeader(RegisterKind kind)
{
    return kind == RegisterKind::Payment ? QStringLiteral("PAYMENT REGISTER") : QStringLiteral("RECEIPT REGISTER");
}

RegisterList paymentRegister(Database &db, RegisterKind kind, const QDate &from, const QDate &to, const RegisterFilters &f)
{
    QString sql = QStringLiteral("SELECT VoucherID, Date, VchNo, RegnNo, Student1, Student2, Student3, ShortNarration, Amount "
                                 "FROM Tran WHERE TranType IN (?, ?) AND Date BETWEEN ? AND ?");
    QVariantList params;
    if (kind == RegisterKind::Payment)
        params << QStringLiteral("Combined Payment") << QStringLiteral("Payment");
    else
        params << QStringLiteral("Combined Receipt") << QStringLiteral("Receipt");
    params << dateValue(from) << dateValue(to);
    addPrefixFilters(sql, params, registerColumns(), {f.regnNo, f.student1, f.student2, f.student3, f.remarks, f.section});
    sql += QStringLiteral(" ORDER BY Date, VoucherID");

    RegisterList out;
    bool havePrevious = false;
    qint64 previous = 0;
    for (const Row &r : db.query(sql, params)) {
        RegisterLine l;
        l.voucherId = r.id(QStringLiteral("VoucherID"));
        l.firstOfVoucher = !havePrevious || l.voucherId != previous;
        if (l.firstOfVoucher) {
            l.date = dayText(r[QStringLiteral("Date")]);
            l.vchNo = storedNumber(r[QStringLiteral("VchNo")]);
        }
        l.regnNo = r.text(QStringLiteral("RegnNo"));
        l.student1 = r.text(QStringLiteral("Student1"));
        l.student2 = r.text(QStringLiteral("Student2"));
        l.student3 = r.text(QStringLiteral("Student3"));
        l.remarks = r.text(QStringLiteral("ShortNarration"));
        l.amountPaise = Money::paise(r.amount(QStringLiteral("Amount")));
        out.totalPaise += l.amountPaise;
        out.lines.push_back(l);
        previous = l.voucherId;
        havePrevious = true;
    }
    return out;
}

// --- Material issue register --------------------------------------------------------------------

MaterialList materialRegister(Database &db, const QDate &from, const QDate &to, const MaterialFilters &f)
{
    QString sql = QStringLiteral("SELECT VoucherID, Date, VchNo, Terms, RegnNo, Student1, Student2, Student3, ItemName, Qty, "
                                 "Price, Subtotal FROM \"Transaction\" WHERE Date BETWEEN ? AND ? AND TransactionType = ?");
    QVariantList params{dateValue(from), dateValue(to), QStringLiteral("Material")};
    addPrefixFilters(sql, params, materialColumns(), {f.regnNo, f.student1, f.student2, f.student3, f.narration, f.section});
    sql += QStringLiteral(" ORDER BY Date, VchNo, VoucherID");

    MaterialList out;
    double qty = 0;
    bool havePrevious = false;
    qint64 previous = 0;
    for (const Row &r : db.query(sql, params)) {
        MaterialLine l;
        l.voucherId = r.id(QStringLiteral("VoucherID"));
        l.firstOfVoucher = !havePrevious || l.voucherId != previous;
        if (l.firstOfVoucher) {
            l.date = dayText(r[QStringLiteral("Date")]);
            l.vchNo = storedNumber(r[QStringLiteral("VchNo")]);
            l.terms = r.text(QStringLiteral("Terms"));
            l.regnNo = r.text(QStringLiteral("RegnNo"));
            l.student1 = r.text(QStringLiteral("Student1"));
            l.student2 = r.text(QStringLiteral("Student2"));
            l.student3 = r.text(QStringLiteral("Student3"));
        }
        l.itemName = r.text(QStringLiteral("ItemName"));
        l.qty = storedNumber(r[QStringLiteral("Qty")]);
        l.qtyValue = r.amount(QStringLiteral("Qty"));
        l.price = grouped2(Money::paise(r.amount(QStringLiteral("Price"))));
        l.subtotalPaise = Money::paiseHalfEven(r.amount(QStringLiteral("Subtotal")));
        l.subtotal = grouped2(l.subtotalPaise);
        qty += l.qtyValue;
        out.subtotalPaise += l.subtotalPaise;
        out.lines.push_back(l);
        previous = l.voucherId;
        havePrevious = true;
    }
    if (!out.lines.isEmpty()) {
        out.totalQty = plainNumber(qty);
        out.totalSubtotal = groupedNoLeadingZero(out.subtotalPaise);
    }
    return out;
}

// --- Student ledger -----------------------------------------------------------------------------

bool isCharge(const QString &t) { return Accounts::isChargeKind(t); }

static bool usesShortNarration(const QString &t)
{
    return t == QLatin1String("Payment") || t == QLatin1String("Combined Payment") || t == QLatin1String("Receipt") ||
           t == QLatin1String("Combined Receipt");
}

Ledger studentLedger(Database &db, qint64 studentId, bool withItems)
{
    Ledger out;
    const Rows rows = db.query(QStringLiteral("SELECT VoucherID, Date, TranType, VchNo, ShortNarration, LongNarration, Amount "
                                              "FROM Tran WHERE StudentID = ? ORDER BY Date, VchNo, VoucherID"),
                               {studentId});
    // The item lines of all the student's vouchers in one query, by voucher.
    QHash<qint64, QPair<QString, QString>> items;
    if (withItems && !rows.isEmpty()) {
        const Rows itemRows = db.query(QStringLiteral("SELECT VoucherID, ItemName, Qty, Price, Subtotal FROM \"Transaction\" "
                                                      "WHERE VoucherID IN (SELECT VoucherID FROM Tran WHERE StudentID = ?) "
                                                      "ORDER BY rowid"),
                                       {studentId});
        for (const Row &r : itemRows) {
            auto &p = items[r.id(QStringLiteral("VoucherID"))];
            p.first += QLatin1Char('\r') + r.text(QStringLiteral("ItemName"));
            p.second += QLatin1Char('\r') + plainNumber(r.amount(QStringLiteral("Qty"))) + QStringLiteral(" @ ") +
                        plainNumber(r.amount(QStringLiteral("Price"))) + QStringLiteral(" = ") +
                        fixed2(Money::paise(r.amount(QStringLiteral("Subtotal"))));
        }
    }
    for (const Row &r : rows) {
        LedgerLine l;
        l.voucherId = r.id(QStringLiteral("VoucherID"));
        l.date = dayText(r[QStringLiteral("Date")]);
        l.tranType = r.text(QStringLiteral("TranType"));
        l.vchNo = storedNumber(r[QStringLiteral("VchNo")]);
        l.remarks = usesShortNarration(l.tranType) ? r.text(QStringLiteral("ShortNarration")) : r.text(QStringLiteral("LongNarration"));
        l.charge = isCharge(l.tranType);
        l.amountPaise = Money::paise(r.amount(QStringLiteral("Amount")));
        (l.charge ? out.chargesPaise : out.receiptsPaise) += l.amountPaise;
        if (withItems) {
            const auto it = items.constFind(l.voucherId);
            if (it != items.constEnd()) {
                l.items = it->first;
                l.itemLines = it->second;
            }
        }
        out.lines.push_back(l);
    }
    return out;
}

std::optional<LedgerStudent> findLedgerStudent(Database &db, const QString &regnNo)
{
    const std::optional<Row> r = db.first(
        QStringLiteral("SELECT StudentID, RegnNo, FirstName, FName, ClassName FROM Student WHERE RegnNo = ? "
                       "ORDER BY StudentID"), {regnNo});
    if (!r)
        return std::nullopt;
    return LedgerStudent{r->id(QStringLiteral("StudentID")), r->text(QStringLiteral("RegnNo")), r->text(QStringLiteral("FirstName")),
                         r->text(QStringLiteral("FName")), r->text(QStringLiteral("ClassName"))};
}

// --- Student balances ---------------------------------------------------------------------------

namespace {

// The balance of every student with account rows up to the day, in paise, by student id.
using StudentPaise = std::vector<std::pair<qint64, qint64>>;

// The kinds of account row, told from the raw text of TranType as the column compares it: the
// letters A to Z alike in either case, every other byte exactly. A kind is held in pieces of eight
// bytes, each in lower case with a mask that has bit 5 set on its letters only, so that
// (stored piece | mask) equals the piece exactly when the stored bytes are those of the kind.
class KindWord {
public:
    explicit KindWord(const char *lower)   // at most 8 bytes; shorter ones end in zero bytes
    {
        char text[8] = {}, mask[8] = {};
        for (size_t i = 0; i < sizeof text && lower[i]; ++i) {
            text[i] = lower[i];
            mask[i] = lower[i] >= 'a' && lower[i] <= 'z' ? 0x20 : 0;
        }
        std::memcpy(&m_text, text, sizeof text);
        std::memcpy(&m_mask, mask, sizeof mask);
    }
    bool is(quint64 stored) const { return (stored | m_mask) == m_text; }

private:
    quint64 m_text = 0;
    quint64 m_mask = 0;
};

const KindWord payment("payment"), receipt("receipt"), material("material"), combined("combined"),
    spacePayment(" payment"), spaceReceipt(" receipt");

inline quint64 wordAt(const unsigned char *t)
{
    quint64 w;
    std::memcpy(&w, t, sizeof w);
    return w;
}

// How an account row moves the student's balance: +1 for a charge ("Payment", "Material",
// "Combined Payment"), -1 for a receipt ("Receipt", "Combined Receipt"), 0 for any other kind or
// Null. `t` is the engine's text, which ends in a zero byte after its `n` bytes; a 7-byte kind is
// read as one word with that zero byte in it.
int balanceSign(const unsigned char *t, int n)
{
    if (!t)
        return 0;
    switch (n) {
    case 7: {
        const quint64 w = wordAt(t);
        return payment.is(w) ? 1 : receipt.is(w) ? -1 : 0;
    }
    case 8:
        return material.is(wordAt(t)) ? 1 : 0;
    case 16: {
        if (!combined.is(wordAt(t)))
            return 0;
        const quint64 w = wordAt(t + 8);
        return spacePayment.is(w) ? 1 : spaceReceipt.is(w) ? -1 : 0;
    }
    default:
        return 0;
    }
}

// The balances of one pass over the account rows, student by student. The rows of a student are
// added in the order they come, and his sum is rounded to whole paise once at the end, so that a
// settled account is exactly 0. A student counts once he has a row of a counted kind with an
// amount; rows without a student count for nobody.
class BalanceSums {
public:
    BalanceSums() { m_done.reserve(8192); }
    void add(qint64 student, int sign, double amount)
    {
        if (!m_in || student != m_student) {
            close();
            if (m_in && student < m_student)
                m_ordered = false;
            m_in = true;
            m_student = student;
            m_sum = 0;
        }
        m_sum += sign * amount;
    }
    // Every student's balance, in student order.
    StudentPaise take()
    {
        close();
        m_in = false;
        if (!m_ordered) {
            // Rows that came in another order than by student: the parts of a student are joined.
            std::stable_sort(m_done.begin(), m_done.end(), [](const Part &x, const Part &y) { return x.student < y.student; });
            std::vector<Part> joined;
            for (const Part &p : m_done) {
                if (!joined.empty() && joined.back().student == p.student)
                    joined.back().sum += p.sum;
                else
                    joined.push_back(p);
            }
            m_done.swap(joined);
        }
        StudentPaise out;
        out.reserve(m_done.size());
        for (const Part &p : m_done)
            out.emplace_back(p.student, Money::paise(p.sum));
        return out;
    }

private:
    struct Part {
        qint64 student;
        double sum;
    };
    void close()
    {
        if (m_in)
            m_done.push_back({m_student, m_sum});
    }
    std::vector<Part> m_done;
    qint64 m_student = 0;
    double m_sum = 0;
    bool m_in = false, m_ordered = true;
};

// The aggregate StudentBalances(StudentID, TranType, Amount) that the engine runs over the
// balance index: the balance of every student met, as pairs of (student id, paise) in student
// order, in a blob of this program's own making that only balancesByStudent reads.
// The slot of the sums in the engine's memory for one run of the aggregate: nullptr when the
// engine has none (out of memory, or no row was added).
BalanceSums **balanceSumsOf(sqlite3_context *c, bool make)
{
    return static_cast<BalanceSums **>(sqlite3_aggregate_context(c, make ? int(sizeof(BalanceSums *)) : 0));
}

void studentBalancesStep(sqlite3_context *c, int, sqlite3_value **v)
{
    try {
        const int sign = balanceSign(sqlite3_value_text(v[1]), sqlite3_value_bytes(v[1]));
        if (sign == 0)
            return;
        // A Null reads as 0: a row without a student or an amount counts for nobody.
        const qint64 student = sqlite3_value_int64(v[0]);
        if (student == 0 && sqlite3_value_type(v[0]) == SQLITE_NULL)
            return;
        const double amount = sqlite3_value_double(v[2]);
        if (amount == 0 && sqlite3_value_type(v[2]) == SQLITE_NULL)
            return;
        BalanceSums **slot = balanceSumsOf(c, true);
        if (!slot) {
            sqlite3_result_error_nomem(c);
            return;
        }
        if (!*slot)
            *slot = new BalanceSums;
        (*slot)->add(student, sign, amount);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(c);
    }
}

void studentBalancesFinal(sqlite3_context *c)
{
    BalanceSums **slot = balanceSumsOf(c, false);
    std::unique_ptr<BalanceSums> owned(slot ? *slot : nullptr);
    if (slot)
        *slot = nullptr;
    try {
        const StudentPaise out = owned ? owned->take() : StudentPaise();
        sqlite3_result_blob64(c, out.data(), sqlite3_uint64(out.size() * sizeof(out[0])), SQLITE_TRANSIENT);
    } catch (const std::bad_alloc &) {
        sqlite3_result_error_nomem(c);
    }
}

// True when every account row is dated on or before the day, none without a date: then the day
// needs no test row by row. Two look-ups in the date index.
bool everyRowOnOrBefore(Database &db, const QDate &asOn)
{
    EngineQuery q(db, QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM Tran WHERE Date IS NULL OR Date > ?)"), {dateValue(asOn)});
    return q.next() && q.id(0) == 1;
}

// With `owingOnly`, students whose balance is not above 0 are left out. In student order.
StudentPaise balancesByStudent(Database &db, const QDate &asOn, bool owingOnly)
{
    if (!asOn.isValid())
        throw DbError(13, QStringLiteral("Type mismatch"));
    // The engine adds up the rows while it walks the balance index, in student order, and hands
    // over one sum per student. The day is tested row by row only when some row is after it (or
    // has no date); "+Date" keeps the engine on the balance index for that test.
    const EngineQuery::Function sums{"StudentBalances", 3, nullptr, studentBalancesStep, studentBalancesFinal};
    QString sql = QStringLiteral("SELECT StudentBalances(StudentID, TranType, Amount) FROM Tran");
    QVariantList params;
    if (!everyRowOnOrBefore(db, asOn)) {
        sql += QStringLiteral(" WHERE +Date <= ?");
        params << dateValue(asOn);
    }
    EngineQuery q(db, sql, params, {sums});
    StudentPaise out;
    if (!q.next())
        return out;
    const auto *pairs = static_cast<const std::pair<qint64, qint64> *>(q.rawBlob(0));
    const size_t n = pairs ? size_t(q.bytes(0)) / sizeof(*pairs) : 0;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        std::pair<qint64, qint64> p;
        std::memcpy(&p, pairs + i, sizeof p);
        if (!owingOnly || p.second > 0)
            out.push_back(p);
    }
    return out;
}

// The reads of one list in one read of the file: a voucher saved by another copy of the program
// meanwhile is either wholly in the list or not at all. Nests inside a transaction of the caller.
class OneRead {
public:
    explicit OneRead(Database &db) : m_db(db) { run("SAVEPOINT AccountList"); }
    ~OneRead()
    {
        try {
            run("RELEASE AccountList");
        } catch (const DbError &) {
            // Only reads were made under it.
        }
    }
    OneRead(const OneRead &) = delete;
    OneRead &operator=(const OneRead &) = delete;

private:
    void run(const char *sql)
    {
        EngineQuery q(m_db, QString::fromLatin1(sql));
        q.next();
    }
    Database &m_db;
};

// The balances of the owing students looked up by id: straight by position when the ids lie
// close together (as keys handed out one after another do), by halving otherwise.
class OwingLookup {
public:
    explicit OwingLookup(const StudentPaise &owing) : m_owing(owing)
    {
        if (owing.empty())
            return;
        const auto [low, high] = std::minmax_element(owing.begin(), owing.end());
        m_first = low->first;
        const quint64 span = quint64(high->first) - quint64(m_first);
        if (span < 4 * quint64(owing.size()) + 4096) {
            m_byPosition.assign(size_t(span) + 1, 0);
            for (const auto &[id, paise] : owing)
                m_byPosition[size_t(quint64(id) - quint64(m_first))] = paise;
        }
    }
    // The balance of an owing student, 0 for any other. By halving, the balances must be in
    // student order.
    qint64 paise(qint64 id) const
    {
        if (!m_byPosition.empty()) {
            const quint64 at = quint64(id) - quint64(m_first);
            return id >= m_first && at < m_byPosition.size() ? m_byPosition[size_t(at)] : 0;
        }
        const auto it = std::lower_bound(m_owing.begin(), m_owing.end(), std::make_pair(id, std::numeric_limits<qint64>::min()));
        return it != m_owing.end() && it->first == id ? it->second : 0;
    }

private:
    const StudentPaise &m_owing;
    qint64 m_first = 0;
    std::vector<qint64> m_byPosition;
};

// The filter StudentOwes(?, StudentID) of the student pass, so that the engine hands over only the
// students who owe: true when the look-up bound as the first parameter holds a balance above 0.
constexpr const char *kOwingLookup = "OwingLookup";

void studentOwes(sqlite3_context *c, int, sqlite3_value **v)
{
    const auto *owing = static_cast<const OwingLookup *>(sqlite3_value_pointer(v[0], kOwingLookup));
    if (!owing) {
        sqlite3_result_error(c, "StudentOwes needs the balances", -1);
        return;
    }
    sqlite3_result_int(c, sqlite3_value_type(v[1]) != SQLITE_NULL && owing->paise(sqlite3_value_int64(v[1])) > 0);
}

} // namespace

QHash<qint64, qint64> balancesAsOn(Database &db, const QDate &asOn)
{
    const OneRead read(db);
    QHash<qint64, qint64> out;
    for (const auto &[id, paise] : balancesByStudent(db, asOn, false))
        out.insert(id, paise);
    return out;
}

BalanceList studentBalances(Database &db, const QDate &asOn, const BalanceFilters &f)
{
    // Two passes, no query per student: the balances of all students, then the students of the
    // list in class and admission order, read from the student balance index alone. The engine
    // hands over only the students who owe.
    const OneRead read(db);
    const StudentPaise balances = balancesByStudent(db, asOn, true);
    const OwingLookup owing(balances);
    // A Null status is not "Discontinued"; the status compares as its column does, without case.
    QString sql = QStringLiteral("SELECT StudentID, RegnNo, FirstName, FName, ClassName, SectionName, CategoryName, RouteName, "
                                 "HouseName FROM Student WHERE StudentOwes(?, StudentID) AND (OT1 IS NULL OR OT1 <> ?)");
    QVariantList params{QVariant::fromValue(EngineQuery::Pointer{const_cast<OwingLookup *>(&owing), kOwingLookup}),
                        QStringLiteral("Discontinued")};
    addPrefixFilters(sql, params, balanceColumns(), {f.regnNo, f.student1, f.student2, f.student3, f.section, f.category, f.route, f.house});
    sql += QStringLiteral(" ORDER BY ClassName, RegnNo");

    BalanceList out;
    out.lines.reserve(qsizetype(balances.size()));
    EngineQuery q(db, sql, params, {{"StudentOwes", 2, studentOwes, nullptr, nullptr}});
    BalanceLineReader reader;
    while (q.next())
        if (q.id(0) != 0 || !q.isNull(0))
            reader.add(out, q, owing.paise(q.id(0)));
    return out;
}

void BalanceLineReader::add(BalanceList &out, const EngineQuery &q, qint64 paise)
{
    if (paise <= 0)
        return;
    BalanceLine &l = out.lines.emplace_back();
    l.studentId = q.id(0);
    l.regnNo = q.text(1);
    l.name = q.text(2);
    l.father = q.text(3);
    l.className = q.sharedText(4, m_classes);
    l.section = q.sharedText(5, m_sections);
    l.category = q.sharedText(6, m_categories);
    l.route = q.sharedText(7, m_routes);
    l.house = q.sharedText(8, m_houses);
    l.balancePaise = paise;
    out.totalPaise += paise;
}

// --- Print rows ---------------------------------------------------------------------------------

static QString day(const QDate &d) { return d.toString(QStringLiteral("dd-MM-yyyy")); }

QString registerTitle(RegisterKind kind, const QDate &from, const QDate &to)
{
    return registerHeader(kind) + QStringLiteral(" FROM ") + day(from) + QStringLiteral(" TO ") + day(to);
}

QVector<PrintRow> registerPrintRows(const RegisterList &list, const QString &title)
{
    QVector<PrintRow> out;
    for (const RegisterLine &l : list.lines)
        out.push_back({{QStringLiteral("T16"), title},
                       {QStringLiteral("N1"), l.voucherId},
                       {QStringLiteral("T1"), l.date},
                       {QStringLiteral("T2"), l.vchNo},
                       {QStringLiteral("T3"), l.regnNo},
                       {QStringLiteral("T4"), l.student1},
                       {QStringLiteral("T5"), l.student2},
                       {QStringLiteral("T6"), l.student3},
                       {QStringLiteral("T7"), l.remarks},
                       {QStringLiteral("N2"), double(l.amountPaise) / 100.0}});
    if (out.isEmpty())
        out.push_back({{QStringLiteral("T16"), title}});
    return out;
}

QString materialTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("MATERIAL ISSUE REGISTER FROM ") + day(from) + QStringLiteral(" TO ") + day(to);
}

QVector<PrintRow> materialPrintRows(const MaterialList &list, const QString &title)
{
    QVector<PrintRow> out;
    for (const MaterialLine &l : list.lines)
        out.push_back({{QStringLiteral("T16"), title},
                       {QStringLiteral("N1"), l.voucherId},
                       {QStringLiteral("T1"), l.date},
                       {QStringLiteral("T2"), l.vchNo},
                       {QStringLiteral("T3"), l.terms},
                       {QStringLiteral("T4"), l.regnNo},
                       {QStringLiteral("T5"), l.student1},
                       {QStringLiteral("T6"), l.student2},
                       {QStringLiteral("T7"), l.student3},
                       {QStringLiteral("T8"), l.itemName},
                       {QStringLiteral("T9"), l.qty},
                       {QStringLiteral("T10"), l.price},
                       {QStringLiteral("T11"), l.subtotal},
                       {QStringLiteral("T21"), list.totalQty},
                       {QStringLiteral("T22"), list.totalSubtotal}});
    if (out.isEmpty())
        out.push_back({{QStringLiteral("T16"), title}, {QStringLiteral("T21"), list.totalQty}, {QStringLiteral("T22"), list.totalSubtotal}});
    return out;
}

QString ledgerTitle(const QDate &from, const QDate &to) { return day(from) + QStringLiteral(" TO ") + day(to); }

QVector<PrintRow> ledgerPrintRows(const Ledger &ledger, const LedgerStudent &st, const QString &title)
{
    const PrintRow head{{QStringLiteral("T11"), st.regnNo}, {QStringLiteral("T12"), st.name}, {QStringLiteral("T14"), st.father},
                        {QStringLiteral("T15"), st.className}, {QStringLiteral("T16"), title}};
    const PrintRow totals{{QStringLiteral("T8"), fixed2(ledger.chargesPaise)},
                          {QStringLiteral("T9"), fixed2(ledger.receiptsPaise)},
                          {QStringLiteral("T10"), fixed2(ledger.balancePaise())}};
    QVector<PrintRow> out;
    for (const LedgerLine &l : ledger.lines) {
        PrintRow r = head;
        r += {{QStringLiteral("N1"), l.voucherId},
              {QStringLiteral("T2"), l.date},
              {QStringLiteral("T3"), l.tranType},
              {QStringLiteral("T4"), l.vchNo},
              {QStringLiteral("T5"), l.remarks},
              {QStringLiteral("T6"), l.charge ? fixed2(l.amountPaise) : QString()},
              {QStringLiteral("T7"), l.charge ? QString() : fixed2(l.amountPaise)},
              {QStringLiteral("M1"), l.items},
              {QStringLiteral("M2"), l.itemLines}};
        r += totals;
        out.push_back(r);
    }
    if (out.isEmpty())
        out.push_back(head + totals);
    return out;
}

QVector<PrintRow> balancesPrintRows(const BalanceList &list, const QDate &asOn)
{
    const QString title = QStringLiteral("OUTSTANDING RECEIVABLE REPORT AS ON ");
    QVector<PrintRow> out;
    for (const BalanceLine &l : list.lines)
        out.push_back({{QStringLiteral("T16"), title},
                       {QStringLiteral("T17"), day(asOn)},
                       {QStringLiteral("T1"), l.regnNo},
                       {QStringLiteral("T2"), l.name},
                       {QStringLiteral("T3"), l.father},
                       {QStringLiteral("T4"), l.className},
                       {QStringLiteral("T5"), l.section},
                       {QStringLiteral("T6"), l.category},
                       {QStringLiteral("T7"), l.route},
                       {QStringLiteral("T8"), l.house},
                       {QStringLiteral("N2"), double(l.balancePaise) / 100.0}});
    if (out.isEmpty())
        out.push_back({{QStringLiteral("T16"), title}, {QStringLiteral("T17"), day(asOn)}});
    return out;
}

} // namespace AccountReports
