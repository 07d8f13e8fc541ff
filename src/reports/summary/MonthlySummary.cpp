/*
 * Builds the table of fee heads by months in ten-thousandths of a rupee and turns it into the list
 * shown. The rows come from feeHeads, which the fees summary uses for its columns too, and are
 * then filled either from one grouped query or cell by cell. Schema::monthColumns gives the month
 * order for lookup, queries and headers alike, so it has to agree with the twelve places of
 * MonthlyRow::units.
 */
#include "MonthlySummary.h"
#include "Schema.h"
#include "SearchClause.h"

#include <QHash>

namespace Summary {

qint64 MonthlyRow::total() const
{
    qint64 t = 0;
    for (qint64 u : units)
        t += u;
    return t;
}

QVector<QPair<qint64, QString>> feeHeads(Database &db, const QString &typed)
{
    QVector<QPair<qint64, QString>> heads;
    const SearchClause name(QStringLiteral("FeesName"), typed, SearchClause::NeverMatches);
    for (const Row &r : db.query(QStringLiteral("SELECT FeesID, FeesName FROM Fees WHERE %1 ORDER BY FeesName, FeesID").arg(name.sql()),
                                 {name.value()}))
        heads.push_back({r.id(QStringLiteral("FeesID")), r.text(QStringLiteral("FeesName"))});
    return heads;
}

namespace {

QVector<MonthlyRow> emptyRows(Database &db, const QString &typed)
{
    QVector<MonthlyRow> rows;
    for (const auto &[id, name] : feeHeads(db, typed)) {
        MonthlyRow r;
        r.feesId = id;
        r.feesName = name;
        rows.push_back(r);
    }
    return rows;
}

// Finds the place of a month name without regard to case; -1 stands for an empty or unknown month.
int monthIndex(const QString &month)
{
    const QStringList &names = Schema::monthColumns();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(month, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

QVector<MonthlyRow> monthlySummary(Database &db, const QString &typed, const QDate &from, const QDate &to)
{
    QVector<MonthlyRow> rows = emptyRows(db, typed);
    if (rows.isEmpty())
        return rows;
    QHash<qint64, QVector<int>> byId;   // a fee head stored twice under one id gets its figures twice
    for (int i = 0; i < rows.size(); ++i)
        byId[rows[i].feesId].push_back(i);
    const QString sql = QStringLiteral("SELECT FeesID, Month, %1 AS s FROM FeesTransaction "
                                       "WHERE Date BETWEEN ? AND ? GROUP BY FeesID, Month")
                            .arg(sumUnits(QStringLiteral("FeesValue")));
    for (const Row &r : db.query(sql, {dateValue(from), dateValue(to)})) {
        const int m = monthIndex(r.text(QStringLiteral("Month")));
        // A Null FeesID is dropped here because it belongs to no fee head.
        if (m < 0 || r.isNull(QStringLiteral("FeesID")))
            continue;
        const qint64 units = r.value(QStringLiteral("s")).toLongLong();
        // Added and not assigned, since spellings of a month that differ only in case can arrive
        // as separate groups and share one cell.
        for (int i : byId.value(r.id(QStringLiteral("FeesID"))))
            rows[i].units[m] += units;
    }
    return rows;
}

QVector<MonthlyRow> monthlySummaryPerCell(Database &db, const QString &typed, const QDate &from, const QDate &to)
{
    QVector<MonthlyRow> rows = emptyRows(db, typed);
    const QString sql = QStringLiteral("SELECT %1 AS SumOfFeesValue FROM FeesTransaction "
                                       "WHERE Month = ? AND Date BETWEEN ? AND ? GROUP BY FeesID HAVING FeesID = ?")
                            .arg(sumUnits(QStringLiteral("FeesValue")));
    // A cell whose query returns no row keeps the 0 it was created with.
    for (MonthlyRow &row : rows)
        for (int m = 0; m < 12; ++m)
            if (auto r = db.first(sql, {Schema::monthColumns()[m], dateValue(from), dateValue(to), row.feesId}))
                row.units[m] = r->value(0).toLongLong();
    return rows;
}

SummaryList monthlySummaryList(const QVector<MonthlyRow> &rows)
{
    SummaryList list;
    list.headers << QStringLiteral("FeesID") << QStringLiteral("Fees Head") << Schema::monthColumns() << QStringLiteral("Total");
    for (const MonthlyRow &r : rows) {
        SummaryRow row{r.feesId, r.feesName, {}};
        for (qint64 u : r.units)
            row.paise << paiseOf(u, Rounding::HalfEven);
        // The total is rounded from the unrounded units, so it can differ from the sum of the
        // cells: two months of 1250 units show 0.12 each and 0.25 in total.
        row.paise << paiseOf(r.total(), Rounding::HalfEven);
        list.rows.push_back(row);
    }
    // The key and label columns are left out of the count, leaving twelve months and the total: 13
    // amounts.
    list.rows.push_back(totalsRow(list.rows, int(list.headers.size()) - 2));
    return list;
}

} // namespace Summary
