#include "SummaryAmounts.h"

#include <cstdlib>

namespace Summary {

QString sumUnits(const QString &column)
{
    return QStringLiteral("SUM(CAST(ROUND(COALESCE(%1, 0) * %2) AS INTEGER))").arg(column).arg(kUnitsPerRupee);
}

qint64 paiseOf(qint64 units, Rounding rounding)
{
    const qint64 sign = units < 0 ? -1 : 1;
    const qint64 a = units < 0 ? -units : units;
    qint64 q = a / kUnitsPerPaisa;
    const qint64 r = a % kUnitsPerPaisa;
    const qint64 half = kUnitsPerPaisa / 2;
    if (r > half || (r == half && (rounding == Rounding::HalfAway || (q % 2) == 1)))
        ++q;
    return sign * q;
}

QString amountText(qint64 units, Rounding rounding) { return Money::text(paiseOf(units, rounding)); }

QString plainText(qint64 units)
{
    const qint64 a = units < 0 ? -units : units;
    QString text = QString::number(a / kUnitsPerRupee);
    if (const qint64 frac = a % kUnitsPerRupee) {
        QString digits = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return units < 0 ? QLatin1Char('-') + text : text;
}

qint64 leadingPaise(const QString &text) { return Numbers::leadingPaise(text).value_or(0); }

QStringList totalsRow(const QVector<QStringList> &rows, int columns)
{
    QStringList totals;
    totals << QString() << QStringLiteral("     Totals");
    for (int c = 2; c < columns; ++c) {
        qint64 sum = 0;
        for (const QStringList &r : rows)
            if (c < r.size())
                sum += leadingPaise(r[c]);
        totals << Money::text(sum);
    }
    return totals;
}

} // namespace Summary
