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
// A list shows an amount with two decimals ("0.00"); a totals row adds up the amounts shown above
// it, so it always equals the sum of its column as the user reads it.
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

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
// The amount to the paisa as a plain number, without trailing zeros: "1250", "1250.5", "0.06".
QString plainText(qint64 units);


// One row of a summary list: its key, its label and its amounts in paise as shown (the cells from
// the third column on).
struct SummaryRow {
    std::optional<qint64> key;   // the fee head's or class's id; none on the totals row
    QString label;
    QVector<qint64> paise;
    bool operator==(const SummaryRow &) const = default;
};
// The texts a list shows for a row: the key (empty for none), the label, each amount "0.00".
QStringList rowTexts(const SummaryRow &row);

// A report list as it is shown: column headers and its rows. The first column holds the key, the
// second the row's label, the others amounts. The summaries end with a totals row.
struct SummaryList {
    QStringList headers;
    QVector<SummaryRow> rows;
    bool isEmpty() const { return rows.isEmpty(); }
    // The texts of every row, in order (rowTexts).
    QVector<QStringList> texts() const;
};

// The totals row of `rows` with `amounts` amount columns: no key, "     Totals" and, for every
// amount column, the sum of the amounts shown above it.
SummaryRow totalsRow(const QVector<SummaryRow> &rows, int amounts);

} // namespace Summary
