#include "AccountReports.h"
#include "AccountRules.h"
#include "EngineQuery.h"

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
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? plainNumber(d) : v.toString();
}

QString dayText(const QVariant &v)
{
    const QDate d = dateFrom(v);
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// Adds "AND column LIKE ?" for every box that holds text; the columns come from the fixed lists below.
void addPrefixFilters(QString &sql, QVariantList &params, const QStringList &columns, const QStringList &typed)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (typed.value(i).isEmpty())
            continue;
        sql += QStringLiteral(" AND %1 LIKE ? ESCAPE '\\'").arg(columns[i]);
        params << likePrefix(typed[i]);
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

std::optional<RegisterKind> registerKindOfHeader(const QString &header)
{
    if (header == QLatin1String("PAYMENT REGISTER"))
        return RegisterKind::Payment;
    if (header == QLatin1String("RECEIPT REGISTER"))
        return RegisterKind::Receipt;
    return std::nullopt;
}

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
        QStringLiteral("SELECT StudentID, RegnNo, FirstName, FName, ClassName FROM Student WHERE RegnNo = ?"), {regnNo});
    if (!r)
        return std::nullopt;
    return LedgerStudent{r->id(QStringLiteral("StudentID")), r->text(QStringLiteral("RegnNo")), r->text(QStringLiteral("FirstName")),
                         r->text(QStringLiteral("FName")), r->text(QStringLiteral("ClassName"))};
}

// --- Student balances ---------------------------------------------------------------------------

namespace {

// The balance of every student with account rows up to the day (rows without a date count for
// nobody), in one grouped statement that the engine answers from the balance index alone, in student
// order: charges ("Payment", "Material", "Combined Payment") less receipts ("Receipt", "Combined
// Receipt"), the kind told without regard to the case of the letters A to Z. A student counts once he
// has a row of a counted kind with an amount: only then is his sum not Null. The sum is rounded to
// whole paise once, so that a settled account is exactly 0.
const QString &balanceSumsSql()
{
    static const QString sql = QStringLiteral(
        "SELECT StudentID, Sum(CASE WHEN TranType COLLATE NOCASE IN ('Payment', 'Material', 'Combined Payment') THEN Amount "
        "WHEN TranType COLLATE NOCASE IN ('Receipt', 'Combined Receipt') THEN -Amount END) AS Balance "
        "FROM Tran WHERE StudentID IS NOT NULL AND Date <= ? GROUP BY StudentID");
    return sql;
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

} // namespace

QHash<qint64, qint64> balancesAsOn(Database &db, const QDate &asOn)
{
    if (!asOn.isValid())
        throw DbError(13, QStringLiteral("Type mismatch"));
    const OneRead read(db);
    QHash<qint64, qint64> out;
    EngineQuery q(db, balanceSumsSql(), {dateValue(asOn)});
    while (q.next())
        if (!q.isNull(1))
            out.insert(q.id(0), Money::paise(q.amount(1)));
    return out;
}

BalanceList studentBalances(Database &db, const QDate &asOn, const BalanceFilters &f)
{
    // The students who owe, in class and admission order: the balances of all students joined to
    // their Student rows. A Null status is not "Discontinued"; the status compares as its column does,
    // without case.
    if (!asOn.isValid())
        throw DbError(13, QStringLiteral("Type mismatch"));
    const OneRead read(db);
    QString sql = QStringLiteral("SELECT s.StudentID, RegnNo, FirstName, FName, ClassName, SectionName, CategoryName, RouteName, "
                                 "HouseName, b.Balance FROM (") +
                  balanceSumsSql() +
                  QStringLiteral(") AS b JOIN Student AS s ON s.StudentID = b.StudentID "
                                 "WHERE b.Balance > 0 AND (OT1 IS NULL OR OT1 <> ?)");
    QVariantList params{dateValue(asOn), QStringLiteral("Discontinued")};
    addPrefixFilters(sql, params, balanceColumns(), {f.regnNo, f.student1, f.student2, f.student3, f.section, f.category, f.route, f.house});
    sql += QStringLiteral(" ORDER BY ClassName, RegnNo");

    BalanceList out;
    EngineQuery q(db, sql, params);
    EngineQuery::Seen classes, sections, categories, routes, houses;
    while (q.next()) {
        const qint64 paise = Money::paise(q.amount(9));
        if (paise <= 0)
            continue;
        BalanceLine &l = out.lines.emplace_back();
        l.studentId = q.id(0);
        l.regnNo = q.text(1);
        l.name = q.text(2);
        l.father = q.text(3);
        l.className = q.sharedText(4, classes);
        l.section = q.sharedText(5, sections);
        l.category = q.sharedText(6, categories);
        l.route = q.sharedText(7, routes);
        l.house = q.sharedText(8, houses);
        l.balancePaise = paise;
        out.totalPaise += paise;
    }
    return out;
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
