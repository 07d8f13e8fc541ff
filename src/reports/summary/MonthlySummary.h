#pragma once
// The fees monthly summary: for the receipt lines dated within a period, the sum of FeesValue per
// fee head (rows, the heads of table Fees whose name begins with the typed text, by name) and per
// fee month (columns Jan to Dec: the month the fee was paid for, not the month it was received).
// Transport lines (FeesID 0) and lines without a month fall in no cell.
#include "Database.h"
#include "SummaryAmounts.h"

#include <QDate>
#include <array>

namespace Summary {

struct MonthlyRow {
    qint64 feesId = 0;
    QString feesName;
    std::array<qint64, 12> units{};   // index 0 = Jan; in units (SummaryAmounts.h)
    qint64 total() const;
};

// The fee heads whose name begins with `typed` (as the look-up's pattern, without regard to case), by name.
QVector<QPair<qint64, QString>> feeHeads(Database &db, const QString &typed);

// Every cell in one grouped query over the receipt lines. Throws DbError.
QVector<MonthlyRow> monthlySummary(Database &db, const QString &typed, const QDate &from, const QDate &to);
// The same table one query per fee head and month (the slow way; kept to prove the grouped one).
QVector<MonthlyRow> monthlySummaryPerCell(Database &db, const QString &typed, const QDate &from, const QDate &to);

// The list as the window shows it: "FeesID", "Fees Head", "Jan" ... "Dec", "Total"; one row per fee
// head (cells half to even), then the totals row of the texts shown.
SummaryList monthlySummaryList(const QVector<MonthlyRow> &rows);

} // namespace Summary
