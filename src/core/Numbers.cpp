/*
 * Turns typed text into numbers and writes numbers back as text. leadingNumber and leadingPaise
 * both start from scan, which splits the start of a text into sign, digits and exponent; the first
 * then has Qt make a double of them, the second moves the point on the decimal digits. typedWhole
 * parses by itself because the whole text must fit, and typedWholeText builds on it. No state is
 * kept between calls.
 */
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Numbers {

namespace {

// The parts of the number a text begins with.
struct Scanned {
    bool negative = false;
    QString whole;      // digits before the point
    QString fraction;   // digits after it
    int exponent = 0;
    bool any = false;   // a digit was read
};

bool blank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }
// QChar::isDigit would also take digits of other scripts, for which the sums with '0' below would
// be wrong.
bool digit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Blanks are skipped before each character, so "1 2 . 5 e 2" yields whole 12, fraction 5 and
// exponent 2. Callers look at `any` first: without a digit there is no number.
Scanned scan(const QString &text)
{
    Scanned s;
    const int n = int(text.size());
    int i = 0;
    const auto skip = [&] {
        while (i < n && blank(text[i]))
            ++i;
    };
    skip();
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        s.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    bool point = false;
    for (;; ++i) {
        skip();
        if (i >= n)
            return s;
        const QChar c = text[i];
        if (digit(c)) {
            (point ? s.fraction : s.whole) += c;
            s.any = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
    }
    const QChar e = text[i].toUpper();
    if (!s.any || (e != QLatin1Char('E') && e != QLatin1Char('D')))
        return s;
    // The exponent counts only when a digit follows.
    ++i;
    skip();
    bool negativeExponent = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negativeExponent = text[i] == QLatin1Char('-');
        ++i;
    }
    int exponent = 0;
    bool exponentDigits = false;
    for (;; ++i) {
        skip();
        if (i >= n || !digit(text[i]))
            break;
        exponentDigits = true;
        // Stops growing at six digits, so a long run cannot overflow the int: "1e1234567" keeps
        // 123456, still far past a double's range.
        if (exponent < 100000)
            exponent = exponent * 10 + (text[i].unicode() - '0');
    }
    if (exponentDigits)
        s.exponent = negativeExponent ? -exponent : exponent;
    return s;
}

} // namespace

double leadingNumber(const QString &text)
{
    const Scanned s = scan(text);
    if (!s.any)
        return 0.0;
    QString t = s.negative ? QStringLiteral("-") : QString();
    t += s.whole.isEmpty() ? QStringLiteral("0") : s.whole;
    if (!s.fraction.isEmpty())
        t += QLatin1Char('.') + s.fraction;
    if (s.exponent)
        t += QLatin1Char('e') + QString::number(s.exponent);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 0.0;
    return v;
}

std::optional<qint64> leadingPaise(const QString &text)
{
    const Scanned s = scan(text);
    if (!s.any)
        return std::nullopt;
    // All digits, and where the point stands among them once moved two places for paise.
    QString digits = s.whole + s.fraction;
    // For "12.345" the digits are 12345 and the point is 2 + 0 + 2 = 4: 1234 whole paise and a
    // rest of 5.
    qint64 point = qint64(s.whole.size()) + s.exponent + 2;
    // Tested before any zeros are padded on, so "1e99999" builds no huge string.
    if (point > qint64(digits.size()) + 20)
        return std::nullopt;
    // "1e-5" gives point 1 - 5 + 2 = -2: two zeros go in front, the whole part stays empty and the
    // rest 001 rounds to 0.
    if (point < 0) {
        digits = QString(int(-point), QLatin1Char('0')) + digits;
        point = 0;
    }
    if (point > digits.size())
        digits += QString(int(point - digits.size()), QLatin1Char('0'));
    QString whole = digits.left(int(point));
    const QString rest = digits.mid(int(point));
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Leading zeros must be gone by now or they would count towards the limit. Fifteen digits fit
    // a qint64, so toLongLong cannot overflow.
    if (whole.size() > 15)
        return std::nullopt;   // more than 13 digits before the point: beyond any amount of a school
    qint64 paise = whole.isEmpty() ? 0 : whole.toLongLong();
    if (!rest.isEmpty()) {
        const int first = rest[0].unicode() - '0';
        bool beyond = false;
        for (int k = 1; k < rest.size(); ++k)
            beyond = beyond || rest[k] != QLatin1Char('0');
        // An exact half goes up only from an odd paisa. The sign is put on afterwards, so "-0.375"
        // rounds to -38 just as "0.375" rounds to 38.
        if (first > 5 || (first == 5 && (beyond || paise % 2 == 1)))
            ++paise;
    }
    return s.negative ? -paise : paise;
}

TypedWhole typedWhole(const QString &text)
{
    using Kind = TypedWhole::Kind;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const int n = int(t.size());
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('+') || t[0] == QLatin1Char('-')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    // The digits of the number and how many of them stand before the point.
    QString digits;
    qint64 point = 0;
    for (; i < n && digit(t[i]); ++i, ++point)
        digits += t[i];
    if (i < n && t[i] == QLatin1Char('.'))
        for (++i; i < n && digit(t[i]); ++i)
            digits += t[i];
    if (digits.isEmpty())
        return {Kind::NotWhole, 0};
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            negativeExponent = t[i] == QLatin1Char('-');
            ++i;
        }
        // Stricter than scan: "12e" is refused here, where scan reads 12.
        if (i >= n)
            return {Kind::NotWhole, 0};
        qint64 exponent = 0;
        for (; i < n && digit(t[i]); ++i)
            exponent = std::min<qint64>(exponent * 10 + (t[i].unicode() - '0'), 1000000);
        point += negativeExponent ? -exponent : exponent;
    }
    if (i < n)
        return {Kind::NotWhole, 0};
    // Leading zeros count for nothing; a number of zeros is 0 whatever its exponent.
    const qsizetype lead = std::find_if(digits.cbegin(), digits.cend(), [](QChar c) { return c != QLatin1Char('0'); }) - digits.cbegin();
    if (lead == digits.size())
        return {Kind::Whole, 0};
    digits.remove(0, lead);
    // "0.05" has digits 005 and point 1; dropping two zeros leaves 5 and point -1, which is why
    // the check below starts at 0 at the earliest.
    point -= lead;
    // Whole only when every digit after the point is 0.
    for (qsizetype k = std::max<qint64>(point, 0); k < digits.size(); ++k)
        if (digits[k] != QLatin1Char('0'))
            return {Kind::NotWhole, 0};
    // Worked out digit by digit: past the largest 64-bit number at the first digit that would overflow.
    const Kind beyond = negative ? Kind::Negative : Kind::TooLarge;
    // The largest qint64 has 19 digits and the first digit here is not 0, so 20 places are too
    // many. This also keeps the loop below short.
    if (point > 19)
        return {beyond, 0};
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (qint64 k = 0; k < point; ++k) {
        const int d = k < digits.size() ? digits[k].unicode() - '0' : 0;
        // Tested before multiplying, so value * 10 + d stays within kMax. Places past the stored
        // digits are the zeros an exponent adds: "1e3" runs through 1, 0, 0, 0.
        if (value > (kMax - d) / 10)
            return {beyond, 0};
        value = value * 10 + d;
    }
    return {negative ? Kind::Negative : Kind::Whole, negative ? 0 : value};
}

QString typedWholeText(const QString &text)
{
    const TypedWhole n = typedWhole(text);
    return n.isWhole() ? QString::number(n.value) : text;
}

QString plainNumber(double v)
{
    if (!std::isfinite(v))
        return QString();
    // -0 compares equal to 0, so it loses its sign here.
    if (v == 0.0)
        return QStringLiteral("0");
    return QString::number(v, 'G', 15);
}

QString quoted(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() <= 40)
        return t;
    return t.left(24) + QStringLiteral("...") + t.right(8) + QStringLiteral(" (%1 characters)").arg(t.size());
}

} // namespace Numbers
