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

QStringList rowTexts(const SummaryRow &row)
{
    QStringList cells{row.key ? QString::number(*row.key) : QString(), row.label};
    for (qint64 p : row.paise)
        cells << Money::text(p);
    return cells;
}

QVector<QStringList> SummaryList::texts() const
{
    QVector<QStringList> out;
    out.reserve(rows.size());
    for (const SummaryRow &r : rows)
        out.push_back(rowTexts(r));
    return out;
}

SummaryRow totalsRow(const QVector<SummaryRow> &rows, int amounts)
{
    SummaryRow totals;
    totals.label = QStringLiteral("     Totals");
    totals.paise = QVector<qint64>(amounts, 0);
    for (const SummaryRow &r : rows)
        for (int c = 0; c < amounts && c < r.paise.size(); ++c)
            totals.paise[c] += r.paise[c];
    return totals;
}

} // namespace Summary
