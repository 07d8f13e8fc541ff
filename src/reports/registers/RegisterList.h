#pragma once
// What a register or fee report lists: its columns and its rows as the texts shown, with the
// record id each row stands for and the amounts its cells show. The rules of every report return one
// of these; the windows put it into their list, and the prints and the day-book export read it back,
// so what is printed is exactly what is shown.
#include "FeeArithmetic.h"
#include "Numbers.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <Qt>

namespace Registers {

struct ListColumn {
    QString caption;
    int widthTwips = 1000;          // 0 hides the column
    Qt::Alignment align = Qt::AlignLeft;
};

struct ListRow {
    // The record behind the row (a receipt's VoucherID), or the day of the month of a row of a day;
    // 0 for a totals row.
    qint64 id = 0;
    QStringList cells;              // one text per column, column 0 first
    // The numbers behind the row's amount cells, in the order of those cells, as the cells show them
    // (a report rounding to the paisa keeps the rounded amount). The rules make the amount first and
    // its cell text from it; prints and sums read the amounts, never the texts.
    QVector<double> amounts;
    double amount(int k) const { return k >= 0 && k < amounts.size() ? amounts[k] : 0.0; }
    QString cell(int column) const { return column >= 0 && column < cells.size() ? cells[column] : QString(); }
};

struct ListTable {
    QVector<ListColumn> columns;
    QVector<ListRow> rows;
    int columnCount() const { return int(columns.size()); }
    QStringList captions() const;
};

// An amount as the lists show it: rounded to two decimals, a half to the even paisa, "0.00"
// (no grouping; a leading minus sign when negative, never "-0.00").
QString amountText(double value);
// The amount such a text shows, as a number: `value` rounded the same way (1250.505 gives 1250.5).
double shownAmount(double value);
// The same with thousands separators ("#,##0.00"): 1234.5 gives "1,234.50".
QString groupedAmountText(double value);
// A stored value as plain text: a number in its plain form (Numbers.h: 1500 gives "1500", 12.50
// gives "12.5"), any other value as its text, an empty text for no value.
QString plainNumber(const QVariant &value);
// The number such a stored value stands for: the number itself, the number a text value begins
// with, 0 for no value.
double storedNumber(const QVariant &value);
// A date as the registers show it.
inline QString dateText(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }

// The sums of a totals row: for k from 0 to count - 1, the sum of amount `firstAmount + k` of every
// row of `rows`, written as an amount into column `firstColumn + k` of `totals` and kept among its
// amounts.
void sumAmounts(const QVector<ListRow> &rows, int firstColumn, int firstAmount, int count, ListRow &totals);

} // namespace Registers
