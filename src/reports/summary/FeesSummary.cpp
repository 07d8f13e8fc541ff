/*
 * Builds the class-wise fees table in ten-thousandths of a rupee and turns it into the list of
 * paise amounts that is shown and printed. emptyTable first lays out the chosen classes and fee
 * heads with zero amounts, and feesSummary then adds two grouped results to it, one from
 * FeesTransaction and one from FeesVoucher. feesSummaryPerCell fills the same layout with one
 * query per cell. Both ways share where() for the period and section, so its condition and its
 * parameters have to stay in step. Rounding to paise waits until feesSummaryList.
 */
#include "FeesSummary.h"
#include "MonthlySummary.h"
#include "SearchClause.h"

#include <QHash>

namespace Summary {

namespace {

// Transport lines are recognised by this exact FeesName and not by a FeesID.
const QString kTransport = QStringLiteral("Transport Fees");

QVector<QPair<qint64, QString>> classes(Database &db, const QString &typed)
{
    QVector<QPair<qint64, QString>> list;
    const SearchClause name(QStringLiteral("ClassName"), typed, SearchClause::NeverMatches);
    // ClassID breaks ties, so classes sharing a name keep a steady order from one filling to the
    // next.
    for (const Row &r : db.query(QStringLiteral("SELECT ClassID, ClassName FROM Class WHERE %1 ORDER BY ClassName, ClassID").arg(name.sql()),
                                 {name.value()}))
        list.push_back({r.id(QStringLiteral("ClassID")), r.text(QStringLiteral("ClassName"))});
    return list;
}

// Gives each row one zero per fee head, so heads[k] of a row belongs to heads[k] of the table. The
// heads must therefore be read before the rows are made.
FeesSummaryTable emptyTable(Database &db, const FeesSummaryChoice &c)
{
    FeesSummaryTable t;
    t.heads = feeHeads(db, c.feesTyped);
    for (const auto &[id, name] : classes(db, c.classTyped)) {
        FeesSummaryRow r;
        r.classId = id;
        r.className = name;
        r.heads.fill(0, t.heads.size());
        t.rows.push_back(r);
    }
    return t;
}

// The period and section condition, and its parameters.
QString where(const FeesSummaryChoice &c, QVariantList &params)
{
    // The parameters are positional: the two dates come first and the section, if chosen, last, in
    // the order of their question marks in the condition. Callers that put a question mark before
    // or after this text must prepend or append its value to match.
    params << dateValue(c.from) << dateValue(c.to);
    QString w = QStringLiteral("Date BETWEEN ? AND ?");
    if (!c.section.isEmpty()) {
        w += QStringLiteral(" AND SectionName = ?");
        params << c.section;
    }
    return w;
}

} // namespace

// Reads totals per class and fee head, then per class, and adds each group to the rows it belongs
// to. Without a matching class it returns before either query is run.
FeesSummaryTable feesSummary(Database &db, const FeesSummaryChoice &c)
{
    FeesSummaryTable t = emptyTable(db, c);
    if (t.rows.isEmpty())
        return t;
    // Map an id to its positions in the table. A list of positions is kept because an id may turn
    // up more than once, and then each of its rows or columns gets the full amount.
    QHash<qint64, QVector<int>> rowsOf, headsOf;
    for (int i = 0; i < t.rows.size(); ++i)
        rowsOf[t.rows[i].classId].push_back(i);
    for (int k = 0; k < t.heads.size(); ++k)
        headsOf[t.heads[k].first].push_back(k);

    {
        QVariantList p;
        const QString w = where(c, p);
        const QString sql = QStringLiteral("SELECT ClassID, FeesID, %1 AS s, %2 AS tr FROM FeesTransaction WHERE %3 "
                                           "GROUP BY ClassID, FeesID")
                                .arg(sumUnits(QStringLiteral("FeesValue")),
                                     sumUnits(QStringLiteral("CASE WHEN FeesName = ? THEN FeesValue END")), w);
        // The question mark for the transport name stands in the SELECT list, ahead of those in
        // the WHERE part, so its value has to come first.
        p.prepend(kTransport);
        QSqlQuery q = db.cursor(sql, p);
        while (q.next()) {
            // A Null class would read as 0 through toLongLong and could be taken for a class with
            // id 0.
            if (q.value(0).isNull())
                continue;
            const auto rows = rowsOf.find(q.value(0).toLongLong());
            // The query is not narrowed by the typed class text, so groups of classes left out of
            // the table arrive here and are passed over.
            if (rows == rowsOf.end())
                continue;
            // The CASE gives Null for lines of another name, which sumUnits counts as 0, so one
            // pass yields both the head's sum and the transport share.
            const qint64 sum = q.value(2).toLongLong(), transport = q.value(3).toLongLong();
            const auto heads = q.value(1).isNull() ? headsOf.end() : headsOf.find(q.value(1).toLongLong());
            for (int i : *rows) {
                // Added before the fee head is looked at: transport is gathered from all groups of
                // the class, even those without a FeesID or with a head the typed text leaves out.
                t.rows[i].transport += transport;
                if (heads != headsOf.end())
                    for (int k : *heads)
                        t.rows[i].heads[k] += sum;
            }
        }
    }
    {
        QVariantList p;
        const QString w = where(c, p);
        // The results are read by position below: 0 is the class and 1 to 5 are the sums in the
        // order given here.
        const QString sql = QStringLiteral("SELECT ClassID, %1, %2, %3, %4, %5 FROM FeesVoucher WHERE %6 GROUP BY ClassID")
                                .arg(sumUnits(QStringLiteral("LateFees")), sumUnits(QStringLiteral("ConcessionAmt")),
                                     sumUnits(QStringLiteral("ReceiptAmt")), sumUnits(QStringLiteral("OldBalance")),
                                     sumUnits(QStringLiteral("BalAmt")), w);
        QSqlQuery q = db.cursor(sql, p);
        while (q.next()) {
            if (q.value(0).isNull())
                continue;
            // For a Null-free but unlisted class, value() returns an empty list and the loop does
            // nothing.
            for (int i : rowsOf.value(q.value(0).toLongLong())) {
                FeesSummaryRow &r = t.rows[i];
                r.lateFees += q.value(1).toLongLong();
                r.concession += q.value(2).toLongLong();
                r.received += q.value(3).toLongLong();
                r.oldBalance += q.value(4).toLongLong();
                r.balance += q.value(5).toLongLong();
            }
        }
    }
    return t;
}

FeesSummaryTable feesSummaryPerCell(Database &db, const FeesSummaryChoice &c)
{
    FeesSummaryTable t = emptyTable(db, c);
    // Reads one cell by grouping on the key column and keeping only the wanted group with HAVING.
    // When no line falls in that group no row comes back, and the cell is 0.
    auto cell = [&](const QString &table, const QString &column, const QString &groupBy, const QVariant &key, qint64 classId) -> qint64 {
        QVariantList p;
        QString w = where(c, p);
        if (table == QLatin1String("FeesTransaction")) {
            // Lines are grouped by fee head or name, so the class has to be fixed in the WHERE
            // part; its value goes in front to match its place.
            w = QStringLiteral("ClassID = ? AND ") + w;
            p.prepend(classId);
        }
        const QString sql = QStringLiteral("SELECT %1 AS SumOfFeesValue FROM %2 WHERE %3 GROUP BY %4 HAVING %4 = ?")
                                .arg(sumUnits(column), table, w, groupBy);
        // HAVING closes the statement, so the key is the last parameter.
        p << key;
        const auto r = db.first(sql, p);
        return r ? r->value(0).toLongLong() : 0;
    };
    const QString lines = QStringLiteral("FeesTransaction"), receipts = QStringLiteral("FeesVoucher");
    for (FeesSummaryRow &r : t.rows) {
        for (int k = 0; k < t.heads.size(); ++k)
            r.heads[k] = cell(lines, QStringLiteral("FeesValue"), QStringLiteral("FeesID"), t.heads[k].first, r.classId);
        r.transport = cell(lines, QStringLiteral("FeesValue"), QStringLiteral("FeesName"), kTransport, r.classId);
        // Receipt cells have the class itself as key; the final 0 is not used, since cell reads
        // classId for FeesTransaction only.
        r.lateFees = cell(receipts, QStringLiteral("LateFees"), QStringLiteral("ClassID"), r.classId, 0);
        r.concession = cell(receipts, QStringLiteral("ConcessionAmt"), QStringLiteral("ClassID"), r.classId, 0);
        r.received = cell(receipts, QStringLiteral("ReceiptAmt"), QStringLiteral("ClassID"), r.classId, 0);
        r.oldBalance = cell(receipts, QStringLiteral("OldBalance"), QStringLiteral("ClassID"), r.classId, 0);
        r.balance = cell(receipts, QStringLiteral("BalAmt"), QStringLiteral("ClassID"), r.classId, 0);
    }
    return t;
}

// Lays out headers and amounts in the same order, so a column added to one must be added to the
// other at the same place. With heads of 500 and 200, transport 100, late fees 10 and concession
// 60, the total is 810 and the net 750; an old balance of 50 makes them 860 and 800.
SummaryList feesSummaryList(const FeesSummaryTable &t, bool oldBalance)
{
    SummaryList list;
    list.headers << QStringLiteral("ID") << QStringLiteral("Class");
    if (oldBalance)
        list.headers << QStringLiteral("Old Bal.");
    for (const auto &h : t.heads)
        list.headers << h.second;
    list.headers << QStringLiteral("Transport") << QStringLiteral("Late Fees") << QStringLiteral("Total")
                 << QStringLiteral("Concession") << QStringLiteral("Net Fees") << QStringLiteral("Rec. Fees");
    if (oldBalance)
        list.headers << QStringLiteral("Bal. Amt.");
    // Each amount is rounded by itself, after summing. Two heads of 1250 units show 0.12 each,
    // while their total of 2500 units shows 0.25.
    auto shown = [](qint64 units) { return paiseOf(units, Rounding::HalfEven); };
    for (const FeesSummaryRow &r : t.rows) {
        SummaryRow row{r.classId, r.className, {}};
        qint64 total = 0;
        if (oldBalance) {
            row.paise << shown(r.oldBalance);
            total += r.oldBalance;
        }
        for (qint64 h : r.heads) {
            row.paise << shown(h);
            total += h;
        }
        total += r.transport + r.lateFees;
        row.paise << shown(r.transport) << shown(r.lateFees) << shown(total) << shown(r.concession)
                  << shown(total - r.concession) << shown(r.received);
        if (oldBalance)
            row.paise << shown(r.balance);
        list.rows.push_back(row);
    }
    // All headers but the key and the label are amounts: three heads give 11 headers and 9
    // amounts, or 13 and 11 with the old balance. The row is added even when no class matched, so
    // the list is never empty.
    list.rows.push_back(totalsRow(list.rows, int(list.headers.size()) - 2));
    return list;
}

QString feesSummaryTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("FEES SUMMARY FROM ") + from.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" TO ") +
           to.toString(QStringLiteral("dd-MM-yyyy"));
}

// Narrows by date alone; the section and class chosen for the summary play no part in the range.
QString receiptNumberRange(Database &db, const QDate &from, const QDate &to)
{
    const auto r = db.first(QStringLiteral("SELECT MIN(ReceiptNo) AS a, MAX(ReceiptNo) AS b FROM FeesVoucher WHERE Date BETWEEN ? AND ?"),
                            {dateValue(from), dateValue(to)});
    return QStringLiteral("Receipt No. From: ") + (r ? r->text(QStringLiteral("a")) : QString()) + QStringLiteral(" To ") +
           (r ? r->text(QStringLiteral("b")) : QString());
}

} // namespace Summary
