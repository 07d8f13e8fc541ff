#include "SearchClause.h"
#include "Database.h"

namespace {

// The engine's pattern of the typed text (likePrefix), refused when the engine would refuse it: a
// pattern longer than its limit fails with "LIKE or GLOB pattern too complex" at the first row.
// True when `typed` holds what no keyboard types: the replacement character that bytes of no valid UTF-8
// became, or half of a character (a surrogate without its pair).
bool brokenText(const QString &typed)
{
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (c == QChar::ReplacementCharacter)
            return true;
        if (c.isHighSurrogate()) {
            if (i + 1 >= typed.size() || !typed[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

QString patternOf(const QString &typed)
{
    if (brokenText(typed))
        throw SearchRefused(SearchClause::brokenTextMessage());
    QString pattern = likePrefix(typed);
    if (pattern.toUtf8().size() > SearchClause::kLongestPattern)
        throw SearchRefused(SearchClause::tooLongMessage());
    return pattern;
}

} // namespace

SearchClause::SearchClause(const QString &column, const QString &typed, BlankColumn blank)
    : m_pattern(patternOf(typed)), m_blank(blank)
{
    const QString tested = blank == AsEmptyText ? QStringLiteral("COALESCE(%1, '')").arg(column) : column;
    m_sql = QStringLiteral("lower(%1) GLOB lower(?)").arg(tested);
}

void SearchClause::addTo(QStringList &where, QVariantList &params) const
{
    where << m_sql;
    params << value();
}

bool SearchClause::matches(const QVariant &value) const
{
    if (value.isNull() && m_blank == NeverMatches)
        return false;
    return matchesPattern(value.isNull() ? QString() : value.toString(), m_pattern);
}

void SearchClause::check(const QString &typed) { (void)patternOf(typed); }

bool SearchClause::unfinished(const QString &typed)
{
    if (!typed.contains(QLatin1Char('[')))
        return false;
    try {
        (void)likePrefix(typed);
    } catch (const DbError &e) {
        return e.number() == 93;
    }
    return false;
}

bool SearchClause::holdsBrokenText(const QString &typed) { return brokenText(typed); }

QString SearchClause::brokenTextMessage(const QString &boxName)
{
    const QString what = boxName.isEmpty() ? QStringLiteral("This text") : QStringLiteral("The text in \"%1\"").arg(boxName);
    return QStringLiteral("%1 holds characters that are not text (shown as \"\uFFFD\"): it was pasted from bytes that are not "
                          "valid UTF-8. Please type it again.")
        .arg(what);
}

QString SearchClause::refusal(const QString &typed, const QString &boxName)
{
    if (brokenText(typed))
        return brokenTextMessage(boxName);
    try {
        (void)patternOf(typed);
    } catch (const SearchRefused &) {
        return tooLongMessage(boxName);
    } catch (const DbError &) {
    }
    return QString();
}

QString SearchClause::tooLongMessage() { return QStringLiteral("This text is too long or complex for a search."); }

QString SearchClause::tooLongMessage(const QString &boxName)
{
    if (boxName.isEmpty())
        return tooLongMessage();
    return QStringLiteral("The text in \"%1\" is too long or complex for a search.").arg(boxName);
}
