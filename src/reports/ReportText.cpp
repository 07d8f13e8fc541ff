#include "ReportText.h"
#include "Numbers.h"

#include <cmath>

namespace ReportText {

QString amount(qint64 paise)
{
    const bool negative = paise < 0;
    quint64 a = negative ? quint64(-(paise + 1)) + 1 : quint64(paise);
    // Written backwards into a small buffer: lists format thousands of these.
    char16_t buf[32];
    int i = 32;
    buf[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    buf[--i] = char16_t(u'0' + a % 10);
    a /= 10;
    buf[--i] = u'.';
    do {
        buf[--i] = char16_t(u'0' + a % 10);
        a /= 10;
    } while (a);
    if (negative)
        buf[--i] = u'-';
    return QString(reinterpret_cast<const QChar *>(buf + i), 32 - i);
}

qint64 toPaise(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double x = value * 100.0;
    const double fl = std::floor(x);
    const double frac = x - fl;
    // A stored half paisa may come back from the double a hair above or below one half.
    if (std::fabs(frac - 0.5) < 1e-7) {
        const qint64 f = qint64(fl);
        return (f % 2 == 0) ? f : f + 1;
    }
    return qint64(std::llround(x));
}

qint64 paise(const QString &text) { return Numbers::leadingPaise(text).value_or(0); }

qint64 leadingInteger(const QString &text)
{
    return paise(text) / 100;
}

QDate storedDate(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        const auto digit = [&s](int i) { return s.size() > i && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); };
        if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && digit(0) && digit(1) && digit(2) &&
            digit(3) && digit(5) && digit(6) && digit(8) && digit(9) && (s.size() == 10 || !digit(10))) {
            const auto num = [&s](int from, int n) {
                int x = 0;
                for (int i = from; i < from + n; ++i)
                    x = x * 10 + (s[i].unicode() - '0');
                return x;
            };
            return QDate(num(0, 4), num(5, 2), num(8, 2));
        }
        return QDate();
    }
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate();
}

QString date(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

} // namespace ReportText
