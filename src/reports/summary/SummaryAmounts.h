#pragma once
#include "FeeArithmetic.h"
#include "Numbers.h"
// Amounts of the collection summaries.
//
// Every sum is taken by the database in ten-thousandths of a rupee, as a whole number, so a sum
// never depends on the order in which the rows are added up: a cell computed by one grouped query
// and the same cell computed by a query of its own are the same number, to the last digit. Stored
// amounts with more than four decimals are taken to the nearest ten-thousandth first.
//
// A list shows an amount as text with two decimals ("0.00"); a totals row adds up the texts shown
// above it, so it always equals the sum of its column as the user reads it.
#include <QString>
#include <QStringList>
#include <QVector>

namespace Summary {

constexpr qint64 kUnitsPerRupee = 10000;
constexpr qint64 kUnitsPerPaisa = 100;

// The SQL sum of `column` in units; a Null amount counts 0.
QString sumUnits(const QString &column);

enum class Rounding {
    HalfEven,   // 10.125 -> 10.12, 10.135 -> 10.14 (the cells of the summaries)
    HalfAway,   // 10.125 -> 10.13 (amounts formatted "0.00" elsewhere)
};

// Units brought to whole paise.
qint64 paiseOf(qint64 units, Rounding rounding);
QString amountText(qint64 units, Rounding rounding = Rounding::HalfEven);
// The amount as a plain number, without trailing zeros: "1250", "1250.5", "0.0625".
QString plainText(qint64 units);

// The number a text begins with, as the windows read their cells back (Numbers.h):
// "1250.50" -> 1250.5, "     Totals" -> 0, "--------------" -> 0, "" -> 0.
using Numbers::leadingNumber;
// The same in paise, 0 for a text without a number (the cells show two decimals; a further decimal
// is rounded a half to the even paisa).
qint64 leadingPaise(const QString &text);

// A report list as it is shown: column headers and rows of cell texts. The first column holds a
// numeric key, the second the row's label, the others amounts. The summaries end with a totals row.
struct SummaryList {
    QStringList headers;
    QVector<QStringList> rows;
    bool isEmpty() const { return rows.isEmpty(); }
};

// The totals row of `rows` with `columns` columns: an empty key, "     Totals" and, for every
// further column, the sum of the amounts shown above it.
QStringList totalsRow(const QVector<QStringList> &rows, int columns);

} // namespace Summary
