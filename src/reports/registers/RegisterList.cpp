#include "RegisterList.h"
#include "FeeArithmetic.h"

#include <QLocale>
#include <QVariant>
#include <cmath>

namespace Registers {

QStringList ListTable::captions() const
{
    QStringList out;
    for (const ListColumn &c : columns)
        out << c.caption;
    return out;
}

QString amountText(double value)
{
    double r = Money::roundPaiseHalfEven(value);
    if (r == 0.0)
        r = 0.0;   // no "-0.00"
    return QString::number(r, 'f', 2);
}

QString groupedAmountText(double value)
{
    const QString plain = amountText(value);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const int point = int(digits.indexOf(QLatin1Char('.')));
    QString whole = digits.left(point);
    for (int i = int(whole.size()) - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return (negative ? QStringLiteral("-") : QString()) + whole + digits.mid(point);
}

QString plainNumber(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString s = QString::number(v, 'g', 15);
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('E'))) {
        // Spell small and large values out without an exponent.
        s = QString::number(v, 'f', 15);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

double numericValue(const QString &text)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text[i].isSpace())
        ++i;
    const int start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    bool digits = false;
    while (i < n && text[i].isDigit()) {
        ++i;
        digits = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (i < n && text[i].isDigit()) {
            ++i;
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    return text.mid(start, i - start).toDouble();
}

void sumColumns(const QVector<ListRow> &rows, int first, int last, ListRow &totals)
{
    while (totals.cells.size() <= last)
        totals.cells << QString();
    for (int c = first; c <= last; ++c) {
        long double sum = 0;
        for (const ListRow &r : rows)
            sum += numericValue(r.cell(c));
        totals.cells[c] = amountText(double(sum));
    }
}

} // namespace Registers
