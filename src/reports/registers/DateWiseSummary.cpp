/*
 * Builds one row per calendar day from sums handed in as callbacks, so the same row code serves
 * two ways of reading. The grouped way runs its three queries first and answers from hashes keyed
 * by ISO date text; the per-cell way runs a query inside each callback. In both, the fee heads are
 * read first and fix the columns and the order in which a row is filled. The callbacks capture the
 * caller's locals by reference, which holds because build calls them before the caller returns.
 */
#include "DateWiseSummary.h"
#include "Database.h"

#include <QHash>
#include <functional>

namespace Registers {

namespace {

// Where build gets a day's figures. dayStart is tested before use; the other four must be set,
// because calling an empty std::function throws std::bad_function_call.
struct DaySums {
    std::function<void(const QDate &)> dayStart;   // optional
    // The day's sums; 0 when the day has no row for them.
    std::function<double(const QDate &, qint64 feesId)> head;
    std::function<double(const QDate &)> transport, late, concession;
};

// Takes both end days in, and a day without receipts still gets a row of zeros. An invalid date,
// or a start after the end, gives no day rows, yet the totals row is added all the same.
DateWiseSummary build(const QVector<FeeHead> &heads, const QDate &from, const QDate &to, const DaySums &sums)
{
    DateWiseSummary s;
    s.headCount = int(heads.size());
    s.list = dateWiseColumns(heads);
    if (from.isValid() && to.isValid()) {
        for (QDate day = from; day <= to; day = day.addDays(1)) {
            ListRow row;
            // Ids can repeat in a period longer than a month: 1 April and 1 May both get 1.
            row.id = day.day();   // the print keys a day's row by its day of the month
            row.cells << dateText(day) << QString();
            // Adds a cell and its number together, so amounts[k] belongs to cells[k + 2], after
            // the date and the blank label.
            const auto add = [&row](double v) {
                row.cells << amountText(v);
                row.amounts << shownAmount(v);
            };
            // Collects the raw sums, not the shown ones. With heads of 500 and 300, transport 200,
            // late fees 50 and a concession of 100, Total is 1050 and Net Fees 950.
            long double total = 0;
            if (sums.dayStart)
                sums.dayStart(day);
            for (const FeeHead &h : heads) {
                const double v = sums.head(day, h.id);
                add(v);
                total += v;
            }
            const double transport = sums.transport(day);
            add(transport);
            total += transport;
            const double late = sums.late(day);
            add(late);
            total += late;
            add(double(total));
            const double concession = sums.concession(day);
            add(concession);
            add(double(total - concession));
            s.list.rows.push_back(std::move(row));
        }
    }
    ListRow totals;
    totals.cells << QString() << QStringLiteral("     Totals");
    // The last number passed is the count of amount columns: three heads give 10 columns and 8
    // amounts. The sum is taken before the totals row joins the list.
    sumAmounts(s.list.rows, 2, 0, s.list.columnCount() - 2, totals);
    s.list.rows.push_back(std::move(totals));
    return s;
}

// Gives a database date the same ISO text that the lookups make from a QDate; if the two forms
// differed, the lookups would fall back to 0.
QString dayKey(const QVariant &v) { return dateFrom(v).toString(Qt::ISODate); }

} // namespace

ListTable dateWiseColumns(const QVector<FeeHead> &heads)
{
    ListTable t;
    const Qt::Alignment right = Qt::AlignRight;
    t.columns << ListColumn{QStringLiteral("Date"), 1500} << ListColumn{QString(), 0, heads.isEmpty() ? right : Qt::AlignLeft};
    for (const FeeHead &h : heads)
        t.columns << ListColumn{h.name, 1700, right};
    // From here on the captions must keep the order in which build adds its values, since cells
    // and columns are matched by position.
    t.columns << ListColumn{QStringLiteral("Transport"), 1700, right};
    for (const char *c : {"Late Fees", "Total", "Concession", "Net Fees"})
        t.columns << ListColumn{QString::fromLatin1(c), 1440, right};
    return t;
}

DateWiseSummary queryDateWise(Database &db, const QDate &from, const QDate &to, const QString &headPrefix)
{
    const QVector<FeeHead> heads = feeHeads(db, headPrefix);
    const QVariantList range{dateValue(from), dateValue(to)};
    QHash<QPair<QString, qint64>, double> byHead;
    QHash<QString, double> transport, late, concession;
    if (from.isValid() && to.isValid() && from <= to) {
        QSqlQuery q = db.cursor(QStringLiteral("SELECT Date, FeesID, SUM(FeesValue) FROM FeesTransaction WHERE Date BETWEEN ? AND ? "
                                               "GROUP BY Date, FeesID"),
                                range);
        while (q.next())
            byHead.insert({dayKey(q.value(0)), q.value(1).toLongLong()}, q.value(2).toDouble());
        QSqlQuery t = db.cursor(QStringLiteral("SELECT Date, SUM(FeesValue) FROM FeesTransaction WHERE Date BETWEEN ? AND ? "
                                               "AND FeesName = ? GROUP BY Date"),
                                {range[0], range[1], transportLineName()});
        while (t.next())
            transport.insert(dayKey(t.value(0)), t.value(1).toDouble());
        QSqlQuery v = db.cursor(QStringLiteral("SELECT Date, SUM(LateFees), SUM(ConcessionAmt) FROM FeesVoucher "
                                               "WHERE Date BETWEEN ? AND ? GROUP BY Date"),
                                range);
        while (v.next()) {
            late.insert(dayKey(v.value(0)), v.value(1).toDouble());
            concession.insert(dayKey(v.value(0)), v.value(2).toDouble());
        }
    }
    DaySums sums;
    sums.head = [&](const QDate &d, qint64 id) { return byHead.value({d.toString(Qt::ISODate), id}, 0.0); };
    sums.transport = [&](const QDate &d) { return transport.value(d.toString(Qt::ISODate), 0.0); };
    sums.late = [&](const QDate &d) { return late.value(d.toString(Qt::ISODate), 0.0); };
    sums.concession = [&](const QDate &d) { return concession.value(d.toString(Qt::ISODate), 0.0); };
    return build(heads, from, to, sums);
}

DateWiseSummary queryDateWisePerCell(Database &db, const QDate &from, const QDate &to, const QString &headPrefix)
{
    const QVector<FeeHead> heads = feeHeads(db, headPrefix);
    DaySums sums;
    // Each day reads the fee heads again and asks one sum per head, as the cells are filled.
    sums.dayStart = [&](const QDate &) { (void)feeHeads(db, headPrefix); };
    // A head without lines that day yields no group and so reads as 0. With 10 heads a day costs
    // 14 queries: the heads, 10 sums, transport, late fees and concession; 30 days cost 420.
    sums.head = [&](const QDate &d, qint64 id) {
        return db.scalar(QStringLiteral("SELECT SUM(FeesValue) AS SumOfFeesValue FROM FeesTransaction WHERE Date BETWEEN ? AND ? "
                                        "GROUP BY FeesID HAVING FeesID = ?"),
                         {dateValue(d), dateValue(d), id})
            .toDouble();
    };
    sums.transport = [&](const QDate &d) {
        return db.scalar(QStringLiteral("SELECT SUM(FeesValue) AS SumOfFeesValue FROM FeesTransaction WHERE Date BETWEEN ? AND ? "
                                        "GROUP BY FeesName HAVING FeesName = ?"),
                         {dateValue(d), dateValue(d), transportLineName()})
            .toDouble();
    };
    sums.late = [&](const QDate &d) {
        return db.scalar(QStringLiteral("SELECT SUM(LateFees) AS SumOfFeesValue FROM FeesVoucher WHERE Date BETWEEN ? AND ? "
                                        "GROUP BY Date HAVING Date = ?"),
                         {dateValue(d), dateValue(d), dateValue(d)})
            .toDouble();
    };
    sums.concession = [&](const QDate &d) {
        return db.scalar(QStringLiteral("SELECT SUM(ConcessionAmt) AS SumOfFeesValue FROM FeesVoucher WHERE Date BETWEEN ? AND ? "
                                        "GROUP BY Date HAVING Date = ?"),
                         {dateValue(d), dateValue(d), dateValue(d)})
            .toDouble();
    };
    return build(heads, from, to, sums);
}

QString dateWiseTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("FEES SUMMARY [DATE WISE] FROM ") + dateText(from) + QStringLiteral(" TO ") + dateText(to);
}

} // namespace Registers
