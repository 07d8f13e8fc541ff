/*
 * Converts report texts and stored values to numbers and dates, answering unreadable input with 0
 * or an invalid QDate, which date() then shows as empty text.
 */
#include "ReportText.h"
#include "Numbers.h"

#include <cmath>

namespace ReportText {

qint64 paise(const QString &text) { return Numbers::leadingPaise(text).value_or(0); }

qint64 leadingInteger(const QString &text)
{
    // Whole-number division drops the paise: "12.50" is 1250 paise and gives 12.
    return paise(text) / 100;
}

QDate storedDate(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString();
        const auto digit = [&s](int i) { return s.size() > i && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); };
        // The length test comes first so that s[4] and s[7] exist. A time may follow the date, as
        // in "2024-04-01 10:30", but an eleventh digit rejects the text.
        if (s.size() >= 10 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && digit(0) && digit(1) && digit(2) &&
            digit(3) && digit(5) && digit(6) && digit(8) && digit(9) && (s.size() == 10 || !digit(10))) {
            const auto num = [&s](int from, int n) {
                int x = 0;
                for (int i = from; i < from + n; ++i)
                    x = x * 10 + (s[i].unicode() - '0');
                return x;
            };
            // Month 13 passes the digit checks above; QDate itself then makes the result invalid.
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
