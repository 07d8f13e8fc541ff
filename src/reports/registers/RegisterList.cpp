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

qint64 paiseOf(double value)
{
    // A stored half paisa may come back from the double a hair off one half.
    if (!std::isfinite(value))
        return 0;
    const double x = value * 100.0;
    const double fl = std::floor(x);
    if (std::fabs(x - fl - 0.5) < 1e-7)
        return (qint64(fl) % 2 == 0) ? qint64(fl) : qint64(fl) + 1;
    return qint64(std::llround(x));
}

QString paiseText(qint64 paise)
{
    char buf[32];
    char *end = buf + sizeof buf;
    char *p = end;
    const bool negative = paise < 0;
    quint64 a = negative ? quint64(-(paise + 1)) + 1 : quint64(paise);
    *--p = char('0' + a % 10);
    a /= 10;
    *--p = char('0' + a % 10);
    a /= 10;
    *--p = '.';
    do {
        *--p = char('0' + a % 10);
        a /= 10;
    } while (a);
    if (negative)
        *--p = '-';
    return QString::fromLatin1(p, int(end - p));
}

QString amountText(double value) { return paiseText(paiseOf(value)); }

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
    return ok ? Numbers::plainNumber(v) : value.toString();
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
