/*
 * Turns amounts and stored values into the texts and numbers a list shows, and adds up amount
 * columns for a totals row. Text and number are both rounded half to even through Money, so a cell
 * and the amount kept behind it agree.
 */
#include "RegisterList.h"

#include <QLocale>
#include <QVariant>
#include <cmath>
#include <cstdlib>

namespace Registers {

QStringList ListTable::captions() const
{
    QStringList out;
    for (const ListColumn &c : columns)
        out << c.caption;
    return out;
}

QString amountText(double value) { return Money::text(Money::paiseHalfEven(value)); }

double shownAmount(double value) { return Money::roundPaiseHalfEven(value); }

QString groupedAmountText(double value) { return Money::grouped(Money::paiseHalfEven(value)); }

QString plainNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? Numbers::plainNumber(v) : value.toString();
}

double storedNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0;
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? v : Numbers::leadingNumber(value.toString());
}

void sumAmounts(const QVector<ListRow> &rows, int firstColumn, int firstAmount, int count, ListRow &totals)
{
    // Pads the row with empty texts so the indexed write below stays in range: firstColumn 3 with
    // count 2 needs five cells.
    while (totals.cells.size() < firstColumn + count)
        totals.cells << QString();
    for (int k = 0; k < count; ++k) {
        // Unrounded until the end, so the total is rounded once.
        long double sum = 0;
        for (const ListRow &r : rows)
            sum += r.amount(firstAmount + k);
        totals.cells[firstColumn + k] = amountText(double(sum));
        totals.amounts << shownAmount(double(sum));
    }
}

} // namespace Registers
