#include "AmountInWords.h"

#include <QRegularExpression>
#include <cmath>

namespace {

const char *const kUnits[10] = {"", "ONE ", "TWO ", "THREE ", "FOUR ", "FIVE ", "SIX ", "SEVEN ", "EIGHT ", "NINE "};
const char *const kTens[10] = {"", "", "TWENTY ", "THIRTY ", "FORTY ", "FIFTY ", "SIXTY ", "SEVENTY ", "EIGHTY ", "NINETY "};
const char *const kTeens[10] = {"TEN ", "ELEVEN ", "TWELVE ", "THIRTEEN ", "FOURTEEN ",
                                "FIFTEEN ", "SIXTEEN ", "SEVENTEEN ", "EIGHTEEN ", "NINETEEN "};

int digitAt(const QString &digits, int i) { return digits.at(i).unicode() - '0'; }

// The words of a pair of digits ("05" -> "FIVE ", "10" -> "TEN ", "00" -> "").
QString pairWords(int tens, int units)
{
    if (tens == 1)
        return QLatin1String(kTeens[units]);
    return QLatin1String(kTens[tens]) + QLatin1String(kUnits[units]);
}

// Words of a whole number given as decimal digits without leading zeros. Everything above the
// lakhs counts crores, read in the same grouping, so the digits go in groups of seven from the
// right, each group but the last followed by "CRORE ". `withAnd` puts "AND " before the last two
// digits when words stand before them and they are not 00.
QString wholeWords(const QString &digits, bool withAnd)
{
    QString words;
    const int head = int(digits.size() % 7 == 0 ? 7 : digits.size() % 7);
    for (int at = 0; at < digits.size(); at += at == 0 ? head : 7) {
        const QString group = digits.mid(at, at == 0 ? head : 7).rightJustified(7, QLatin1Char('0'));
        const bool last = at + (at == 0 ? head : 7) >= digits.size();
        const QString lakh = pairWords(digitAt(group, 0), digitAt(group, 1));
        if (!lakh.isEmpty())
            words += lakh + QLatin1String("LAKH ");
        const QString thousand = pairWords(digitAt(group, 2), digitAt(group, 3));
        if (!thousand.isEmpty())
            words += thousand + QLatin1String("THOUSAND ");
        const int hundred = digitAt(group, 4);
        if (hundred > 0)
            words += QLatin1String(kUnits[hundred]) + QLatin1String("HUNDRED ");
        const int tens = digitAt(group, 5), units = digitAt(group, 6);
        if (last && withAnd && !words.isEmpty() && (tens > 0 || units > 0))
            words += QLatin1String("AND ");
        words += pairWords(tens, units);
        if (!last)
            words += QLatin1String("CRORE ");
    }
    return words;
}

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    int i = digits.size() - 1;
    while (i >= 0) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
    }
    return QLatin1Char('1') + digits;
}

QString words(const QString &text)
{
    if (text.isEmpty())
        return QString();
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d*)(\\.(\\d*))?$"));
    QString t = text.trimmed();
    QRegularExpressionMatch m = plain.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(4).isEmpty())) {
        // Other number forms (an exponent, say) go through the number itself.
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return QStringLiteral("");
        t = QString::number(std::fabs(v), 'f', 10);
        m = plain.match(t);
        if (!m.hasMatch())
            return QStringLiteral("");
    }
    const bool hasPoint = m.capturedLength(3) > 0;
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString fraction = m.captured(4).leftJustified(3, QLatin1Char('0'));

    // Paise, rounded to two places (a half away from zero).
    int paise = digitAt(fraction, 0) * 10 + digitAt(fraction, 1);
    if (digitAt(fraction, 2) >= 5) {
        if (++paise == 100) {
            paise = 0;
            whole = incremented(whole);
        }
    }
    // "AND " stands before the last two digits of the rupees only when the text writes its
    // paise and they are nil ("1250.00"); a whole amount ("1550") reads without it.
    const QString rupees = whole == QLatin1String("0") ? QString() : wholeWords(whole, hasPoint && paise == 0);
    const QString paiseWords = pairWords(paise / 10, paise % 10);
    if (rupees.isEmpty() && paiseWords.isEmpty())
        return QStringLiteral("");
    // Paise after rupees join them as spoken ("... EIGHTY ONE AND PAISE SIXTY THREE ONLY"); paise
    // alone keep their lead ("PAISE: SEVENTY FIVE ONLY").
    QString out = rupees;
    if (!paiseWords.isEmpty())
        out += (rupees.isEmpty() ? QLatin1String("PAISE: ") : QLatin1String("AND PAISE ")) + paiseWords;
    return out + QLatin1String("ONLY");
}

} // namespace

QString AmountInWords(QString &amountText)
{
    if (amountText == QLatin1String("."))
        amountText = QStringLiteral("0.00");
    return words(amountText);
}

QString AmountInWords(const QString &amountText)
{
    if (amountText == QLatin1String("."))
        return words(QStringLiteral("0.00"));
    return words(amountText);
}
