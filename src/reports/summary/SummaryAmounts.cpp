/*
 * Holds the arithmetic the summaries share: the SQL that sums a column in whole units, the
 * rounding of units to paise, and the texts and totals made from those paise.
 */
#include "SummaryAmounts.h"

#include <cstdlib>

namespace Summary {

// ROUND has to come before CAST, which would cut a product such as 1249.9999 down to 1249.
QString sumUnits(const QString &column)
{
    return QStringLiteral("SUM(CAST(ROUND(COALESCE(%1, 0) * %2) AS INTEGER))").arg(column).arg(kUnitsPerRupee);
}

// Rounds the size and puts the sign back, so negative amounts mirror positive ones. 1250 units
// give 12 paise and a remainder of 50: HalfEven stays at the even 12, HalfAway goes to 13.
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
    // To the paisa: a sum of large amounts carries the binary noise of its stored values in its last units.
    const qint64 paise = paiseOf(units, Rounding::HalfAway);
    const qint64 a = paise < 0 ? -paise : paise;
    QString text = QString::number(a / 100);
    // 6 paise are padded to ".06", and 50 paise become ".50" and then ".5".
    if (const qint64 frac = a % 100) {
        text += QLatin1Char('.') + QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return paise < 0 ? QLatin1Char('-') + text : text;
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
    // A row with fewer amounts than asked for adds nothing to the columns it lacks.
    for (const SummaryRow &r : rows)
        for (int c = 0; c < amounts && c < r.paise.size(); ++c)
            totals.paise[c] += r.paise[c];
    return totals;
}

} // namespace Summary
