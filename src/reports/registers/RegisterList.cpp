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

double shownAmount(double value) { return Money::rupees(Money::paiseHalfEven(value)); }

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

void sumColumns(const QVector<ListRow> &rows, int first, int last, ListRow &totals)
{
    while (totals.cells.size() <= last)
        totals.cells << QString();
    for (int c = first; c <= last; ++c) {
        long double sum = 0;
        for (const ListRow &r : rows)
            sum += Numbers::leadingNumber(r.cell(c));
        totals.cells[c] = amountText(double(sum));
    }
}

} // namespace Registers
