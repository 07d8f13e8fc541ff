/*
 * Matches day-first dates by pattern and leaves the calendar check to QDate, so 31-02-2024 fits
 * the pattern yet comes back invalid.
 */
#include "TypedDate.h"

#include <QRegularExpression>

QDate parseTypedDate(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})[-/](\\d{1,2})[-/](\\d{4})$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QDate parseWholeTypedDate(const QString &text)
{
    const QString t = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{4})$"));
    const auto m = digits.match(t);
    // 05032024 gives 5 March 2024; text that is not eight digits falls through to the separated
    // form.
    if (m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return parseTypedDate(t);
}
