#pragma once
// The figures of the home dashboard: the roll per class and per route, the summary of the receipts
// of a period, and what the period collected per fee head, per class and per fee month.
#include "Database.h"
#include "PrintTable.h"

#include <QDate>

namespace Home {

// One row of a two-column list of the dashboard: a name and the figure shown beside it.
struct ListRow {
    QString name;     // a Null name shows empty; its figure is kept
    QString figure;
    bool operator==(const ListRow &o) const { return name == o.name && figure == o.figure; }
};
using ListRows = QVector<ListRow>;

// Students who are on the roll (status neither "Discontinued" nor empty) per class and per route
// name, by name.
ListRows classStrength(Database &db);
ListRows routeStrength(Database &db);

// The eleven rows of the period summary ("Particulars", "Amt."), both dates included. Amounts are
// plain numbers ("1250", "1250.5"); a sum over no receipt shows "0.00".
ListRows periodSummary(Database &db, const QDate &from, const QDate &to);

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

// The daily summary print (report kind 34): the period summary ("PARTICULARS"), then the fee-head
// ("Fees Head"), month ("Month") and class ("Class") collections, one line per list row:
// T1 the section, T2 the row's name, N1 the number its figure begins with (0 for none).
Reports::PrintLines dailySummaryPrintLines(const ListRows &period, const ListRows &feeHeads, const ListRows &months,
                                           const ListRows &classes);
QString dailySummaryTitle(const QDate &from, const QDate &to);

} // namespace Home
