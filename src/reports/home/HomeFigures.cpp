/*
 * Turns the stored students and receipts into rows of name and figure, then turns such rows into
 * chart points, axis marks and print lines. The functions that take a Database do the querying;
 * the others work only on what they are handed, so sums obtained elsewhere can be shaped by the
 * same code. Receipt sums travel as whole units and become text or a double only when a row is
 * built. An absent sum is a nullopt, kept apart from a zero up to that point. Nothing here is
 * cached, and a call leaves no state behind for the next one.
 */
#include "HomeFigures.h"
#include "Schema.h"
#include "summary/SummaryAmounts.h"

#include <QVarLengthArray>

#include <cmath>

namespace Home {

using Summary::Rounding;
using Summary::sumUnits;

namespace {

// The column name goes into the SQL text itself, so it must be a fixed identifier and never user
// input. A student whose OT1 is Null is left out too, since a comparison with Null is not true in
// SQL.
ListRows strength(Database &db, const QString &column)
{
    // COUNT(*): the students of a group without a name count too.
    const QString sql = QStringLiteral("SELECT %1 AS n, COUNT(*) AS a FROM Student WHERE OT1 <> 'Discontinued' "
                                       "GROUP BY %1 ORDER BY %1")
                            .arg(column);
    ListRows rows;
    QSqlQuery q = db.cursor(sql);
    while (q.next())
        rows.push_back({textValue(q.value(0)), QString::number(q.value(1).toLongLong()),
                        double(q.value(1).toLongLong())});
    return rows;
}

// Column and table names are pasted into the statement and must come from code; the dates are
// bound, and BETWEEN takes in both ends. A group whose sum comes back Null still gets a row,
// because a Null QVariant converts to 0.
ListRows collection(Database &db, const QString &nameColumn, const QString &amountColumn, const QString &table,
                    const QDate &from, const QDate &to)
{
    const QString sql = QStringLiteral("SELECT %1 AS n, %2 AS s FROM %3 WHERE Date BETWEEN ? AND ? GROUP BY %1 ORDER BY %1")
                            .arg(nameColumn, sumUnits(amountColumn), table);
    ListRows rows;
    QSqlQuery q = db.cursor(sql, {dateValue(from), dateValue(to)});
    while (q.next())
        rows.push_back(amountRow(textValue(q.value(0)), q.value(1).toLongLong()));
    return rows;
}

} // namespace

ListRow amountRow(const QString &name, qint64 units)
{
    // Text and number are both made from the one rounded amount, so a chart bar cannot differ from
    // the figure in the list.
    const qint64 paise = Summary::paiseOf(units, Rounding::HalfAway);
    return {name, Money::text(paise), Money::rupees(paise)};
}

ListRows classStrength(Database &db) { return strength(db, QStringLiteral("ClassName")); }
ListRows routeStrength(Database &db) { return strength(db, QStringLiteral("RouteName")); }

ListRows periodSummary(Database &db, const QDate &from, const QDate &to)
{
    static const char *const columns[] = {"TotalFees", "OldBalance", "LateFees", "ConcessionAmt", "NetFees", "ReceiptAmt", "BalAmt"};
    // One pass over the receipts of the period. A sum is Null when no receipt (or no receipt of
    // the payment mode) carries the column at all.
    QStringList sums;
    for (const char *c : columns)
        sums << QStringLiteral("%1, COUNT(%2)").arg(sumUnits(QString::fromLatin1(c)), QString::fromLatin1(c));
    // CASE without ELSE yields Null for other payment modes, so COUNT takes in only cash receipts
    // that carry an amount.
    sums << QStringLiteral("%1, COUNT(CASE WHEN PaymentMode = 'Cash' THEN ReceiptAmt END)")
                .arg(sumUnits(QStringLiteral("CASE WHEN PaymentMode = 'Cash' THEN ReceiptAmt END")));
    sums << QStringLiteral("%1, COUNT(CASE WHEN PaymentMode = 'Cheque / DD' THEN ReceiptAmt END)")
                .arg(sumUnits(QStringLiteral("CASE WHEN PaymentMode = 'Cheque / DD' THEN ReceiptAmt END")));
    const auto r = db.first(QStringLiteral("SELECT %1 FROM FeesVoucher WHERE Date BETWEEN ? AND ?").arg(sums.join(QStringLiteral(", "))),
                            {dateValue(from), dateValue(to)});
    QVector<std::optional<qint64>> values;
    // The columns come in pairs, sum then count: the cash sum, i = 7, is column 14 and its count
    // column 15. The count decides whether there is a sum at all, since toLongLong() would turn a
    // Null into 0.
    for (int i = 0; i < 9; ++i)
        values.push_back(r && r->value(2 * i + 1).toLongLong() > 0 ? std::optional<qint64>(r->value(2 * i).toLongLong()) : std::nullopt);
    return periodSummaryRows(values);
}

ListRows periodSummaryRows(const QVector<std::optional<qint64>> &sums)
{
    static const char *const captions[] = {"Total Fees", "Old Balances Collected", "Late Fees Collected", "Concession Given",
                                           "Net Fees Due", "Total Receipts", "Balances Left"};
    // A Null sum leaves its cell empty, while a sum of stored zeros shows 0.
    auto row = [&](const QString &caption, int i) -> ListRow {
        // value(i) gives a nullopt past the end of the vector, so a short one leaves cells empty
        // instead of reading out of bounds.
        if (!sums.value(i))
            return {caption, QString(), std::nullopt};
        return {caption, Summary::plainText(*sums.value(i)), double(*sums.value(i)) / double(Summary::kUnitsPerRupee)};
    };
    ListRows rows;
    for (int i = 0; i < 7; ++i)
        rows.push_back(row(QString::fromLatin1(captions[i]), i));
    const ListRow separator{QString(30, QLatin1Char('-')), QString(14, QLatin1Char('-'))};
    rows.push_back(separator);
    rows.push_back(row(QStringLiteral("Total Receipts In Cash"), 7));
    rows.push_back(row(QStringLiteral("Total Receipts By Cheque/DD"), 8));
    rows.push_back(separator);
    return rows;
}

ListRows monthRows(const QVector<std::optional<qint64>> &units)
{
    const QStringList &names = Schema::monthColumns();
    ListRows rows;
    for (int i = 0; i < 12; ++i)
        if (units.value(i))
            rows.push_back(amountRow(names[i], *units.value(i)));
    return rows;
}

ListRows feeHeadCollection(Database &db, const QDate &from, const QDate &to)
{
    return collection(db, QStringLiteral("FeesName"), QStringLiteral("FeesValue"), QStringLiteral("FeesTransaction"), from, to);
}

ListRows classCollection(Database &db, const QDate &from, const QDate &to)
{
    return collection(db, QStringLiteral("ClassName"), QStringLiteral("NetFees"), QStringLiteral("FeesVoucher"), from, to);
}

ListRows monthCollection(Database &db, const QDate &from, const QDate &to)
{
    const QStringList &names = Schema::monthColumns();
    QVector<std::optional<qint64>> units(12);
    const QString sql = QStringLiteral("SELECT Month, %1 FROM FeesTransaction WHERE Date BETWEEN ? AND ? AND Month IS NOT NULL "
                                       "GROUP BY Month")
                            .arg(sumUnits(QStringLiteral("FeesValue")));
    QSqlQuery q = db.cursor(sql, {dateValue(from), dateValue(to)});
    while (q.next()) {
        const QString m = q.value(0).toString();
        // Groups whose names differ only in case are added into one month, hence value_or(0) plus
        // the new sum instead of an assignment. A name that matches no month is dropped.
        for (int i = 0; i < 12; ++i)
            if (names[i].compare(m, Qt::CaseInsensitive) == 0)
                units[i] = units[i].value_or(0) + q.value(1).toLongLong();
    }
    return monthRows(units);
}

ListRows monthCollectionPerMonth(Database &db, const QDate &from, const QDate &to)
{
    // HAVING leaves no row for a month without lines, and such a month then gets no entry in the
    // list.
    const QString sql = QStringLiteral("SELECT Month, %1 AS a FROM FeesTransaction WHERE Date BETWEEN ? AND ? "
                                       "GROUP BY Month HAVING Month = ?")
                            .arg(sumUnits(QStringLiteral("FeesValue")));
    ListRows rows;
    for (const QString &m : Schema::monthColumns())
        if (const auto r = db.first(sql, {dateValue(from), dateValue(to), m}))
            rows.push_back(amountRow(m, r->value(1).toLongLong()));
    return rows;
}

QVector<ChartPoint> chartPoints(const ListRows &rows)
{
    QVector<ChartPoint> points;
    for (const ListRow &r : rows)
        points.push_back({r.name, r.value.value_or(0)});
    return points;
}

// The step is the smallest allowed one that is at least a quarter of top, which keeps it to four
// steps. For 150000000 the quarter is 37500000 and the power 10000000; 2.5 times that is too
// small, so 5 gives steps of 50000000 and marks from 0 to 150000000.
QVector<AxisMark> amountAxisMarks(double top)
{
    double step = 1;
    if (top > 4) {
        const double rough = top / 4;
        const double power = std::pow(10.0, std::floor(std::log10(rough)));
        // The factor 10 guarantees a hit, as rough is below ten times its power. With top = 10,
        // rough is 2.5 and the 2.5 step is passed over for 5, giving 0, 5 and 10.
        for (const double f : {1.0, 2.0, 2.5, 5.0, 10.0})
            if (f * power >= rough && (f != 2.5 || power >= 10)) {   // steps of whole rupees
                step = f * power;
                break;
            }
    }
    // The small subtraction stops a quotient a hair above a whole number from adding a step. At
    // least one step is kept, so a top of 0 still gives the marks 0 and 1 and an axis with length.
    const int steps = std::max(1, int(std::ceil(top / step - 1e-9)));
    QVector<AxisMark> marks;
    for (int i = 0; i <= steps; ++i) {
        const double v = i * step;
        QString label = Money::grouped(Money::paise(v));
        if (label.endsWith(QLatin1String(".00")))
            label.chop(3);
        marks.push_back({v, label});
    }
    return marks;
}

Reports::PrintLines dailySummaryPrintLines(const ListRows &period, const ListRows &feeHeads, const ListRows &months,
                                           const ListRows &classes)
{
    Reports::PrintLines lines;
    const std::pair<const char *, const ListRows *> sections[] = {
        {"PARTICULARS", &period}, {"Fees Head", &feeHeads}, {"Month", &months}, {"Class", &classes}};
    // The order of the sections array is the order of the printed lines. Separator rows of the
    // period summary are printed as well, with N1 as 0.
    for (const auto &[section, rows] : sections)
        for (const ListRow &r : *rows) {
            Reports::PrintLine line;
            line.set(QStringLiteral("T1"), QString::fromLatin1(section))
                .set(QStringLiteral("T2"), r.name)
                .set(QStringLiteral("N1"), r.value.value_or(0));
            lines.push_back(line);
        }
    return lines;
}

QString dailySummaryTitle(const QDate &from, const QDate &to)
{
    return QStringLiteral("DAILY SUMMARY REPORT FROM ") + from.toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(" TO ") +
           to.toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace Home
