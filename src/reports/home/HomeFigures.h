#pragma once
// The figures of the home dashboard: the roll per class and per route, the summary of the receipts
// of a period, and what the period collected per fee head, per class and per fee month.
#include "Database.h"
#include "PrintTable.h"

#include <QDate>
#include <optional>

namespace Home {

// One row of a two-column list of the dashboard: a name and the figure shown beside it.
struct ListRow {
    QString name;     // a Null name shows empty; its figure is kept
    QString figure;
    std::optional<double> value;   // the number the figure shows; none for a separator or an empty figure
    bool operator==(const ListRow &o) const { return name == o.name && figure == o.figure; }
};
using ListRows = QVector<ListRow>;
// A row of a collection list: `units` (SummaryAmounts.h) shown "0.00", a half away from zero.
ListRow amountRow(const QString &name, qint64 units);

// Students who are on the roll (status neither "Discontinued" nor empty) per class and per route
// name, by name.
ListRows classStrength(Database &db);
ListRows routeStrength(Database &db);

// The eleven rows of the period summary ("Particulars", "Amt."), both dates included. Amounts are
// plain numbers ("1250", "1250.5"); a sum over no receipt leaves its cell empty.
ListRows periodSummary(Database &db, const QDate &from, const QDate &to);
// The same rows from the nine sums (in units; none for a Null sum): the seven amounts, then cash
// and cheque.
ListRows periodSummaryRows(const QVector<std::optional<qint64>> &sums);
// The month list from the twelve months' sums in units (none: no line for the month).
ListRows monthRows(const QVector<std::optional<qint64>> &units);

// Collections of the period, amounts "0.00":
// per fee head (FeesValue of the receipt lines by FeesName, transport as "Transport Fees",
// miscellaneous lines included), by name;
ListRows feeHeadCollection(Database &db, const QDate &from, const QDate &to);
// per class (NetFees of the receipts by ClassName, miscellaneous receipts included), by name;
ListRows classCollection(Database &db, const QDate &from, const QDate &to);
// per fee month (FeesValue of the lines by Month), January to December, months without a line
// left out; one grouped query.
ListRows monthCollection(Database &db, const QDate &from, const QDate &to);
// The same one query per month (the slow way; kept to prove the grouped one).
ListRows monthCollectionPerMonth(Database &db, const QDate &from, const QDate &to);

// A chart's data: one labelled value per list row, in list order (the number the figure begins with).
struct ChartPoint {
    QString label;
    double value = 0;
};
QVector<ChartPoint> chartPoints(const ListRows &rows);

// The marks of a chart's amount axis from 0 to at least `top`: four or fewer round steps (1, 2, 2.5
// or 5 times a power of ten, at least one rupee), each labelled in the grouped amount form without
// paise (150000000 reads "150,000,000").
struct AxisMark {
    double value = 0;
    QString label;
};
QVector<AxisMark> amountAxisMarks(double top);

// The daily summary print (report kind 34): the period summary ("PARTICULARS"), then the fee-head
// ("Fees Head"), month ("Month") and class ("Class") collections, one line per list row:
// T1 the section, T2 the row's name, N1 the row's value (0 for none).
Reports::PrintLines dailySummaryPrintLines(const ListRows &period, const ListRows &feeHeads, const ListRows &months,
                                           const ListRows &classes);
QString dailySummaryTitle(const QDate &from, const QDate &to);

} // namespace Home
