#include "SearchClause.h"
#include "Database.h"

namespace {

// The engine's pattern of the typed text (likePrefix), refused when the engine would refuse it: a
// pattern longer than its limit fails with "LIKE or GLOB pattern too complex" at the first row.
QString patternOf(const QString &typed)
{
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

QString SearchClause::tooLongMessage() { return QStringLiteral("This text is too long or complex for a search."); }

QString SearchClause::tooLongMessage(const QString &boxName)
{
    if (boxName.isEmpty())
        return tooLongMessage();
    return QStringLiteral("The text in \"%1\" is too long or complex for a search.").arg(boxName);
}
