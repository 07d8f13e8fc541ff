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
    const QChar *c = text.constData();
    const int n = int(text.size());
    int i = 0;
    while (i < n && c[i].isSpace())
        ++i;
    char buf[64];
    int len = 0;
    if (i < n && (c[i] == QLatin1Char('-') || c[i] == QLatin1Char('+')))
        buf[len++] = char(c[i++].unicode());
    bool digits = false;
    while (i < n && len < 60 && c[i].unicode() >= '0' && c[i].unicode() <= '9') {
        buf[len++] = char(c[i++].unicode());
        digits = true;
    }
    if (i < n && c[i] == QLatin1Char('.') && len < 60) {
        buf[len++] = '.';
        ++i;
        while (i < n && len < 62 && c[i].unicode() >= '0' && c[i].unicode() <= '9') {
            buf[len++] = char(c[i++].unicode());
            digits = true;
        }
    }
    if (!digits)
        return 0.0;
    buf[len] = 0;
    return std::strtod(buf, nullptr);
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
