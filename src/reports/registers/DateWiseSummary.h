#pragma once
// The date-wise fees summary: one row for every calendar day of a period, with what the day's
// receipts hold per fee head, transport, late fees, their total, the concession and the net
// fees, closed by a totals row. A typed prefix narrows the fee-head columns.
//
// A fee-head cell counts every receipt line of the day with that head, whatever its month;
// transport is found by the line name "Transport Fees". Late fees and concession are the day's
// receipts' own, whichever heads are shown, so "Total" adds the heads shown, transport and late
// fees, and "Net Fees" is that total less the whole concession of the day.
#include "FeeHeads.h"
#include "RegisterList.h"

class Database;

namespace Registers {

struct DateWiseSummary {
    ListTable list;   // "Date", a hidden label column, the heads, "Transport" ... "Net Fees"; the last row holds the totals
    int headCount = 0;
};

ListTable dateWiseColumns(const QVector<FeeHead> &heads);
// From three grouped queries over the period. Throws DbError.
DateWiseSummary queryDateWise(Database &db, const QDate &from, const QDate &to, const QString &headPrefix);
// The same asked day by day and cell by cell (the reference of the grouped form).
DateWiseSummary queryDateWisePerCell(Database &db, const QDate &from, const QDate &to, const QString &headPrefix);

// "FEES SUMMARY [DATE WISE] FROM dd-MM-yyyy TO dd-MM-yyyy"
QString dateWiseTitle(const QDate &from, const QDate &to);

} // namespace Registers
