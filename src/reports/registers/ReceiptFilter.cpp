/*
 * Builds the SQL condition that picks receipts and, separately, the values bound to its
 * placeholders. Both results walk the same box list in the same order, two dates first, so the nth
 * value always belongs to the nth clause. A new filter column therefore goes into that list once
 * and reaches both.
 */
#include "ReceiptFilter.h"
#include "Database.h"
#include "SearchClause.h"

namespace Registers {

namespace {
// The five boxes over their columns, in the order of the condition.
QVector<SearchClause> boxes(const ReceiptFilter &f, const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const std::pair<const char *, const QString *> typed[] = {{"ClassName", &f.className},
                                                              {"RegnNo", &f.regnNo},
                                                              {"RouteName", &f.routeName},
                                                              {"FirstName", &f.firstName},
                                                              {"SectionName", &f.sectionName}};
    QVector<SearchClause> out;
    for (const auto &[column, text] : typed)
        out.push_back(SearchClause(a + QLatin1String(column), *text, SearchClause::AsEmptyText));
    return out;
}
} // namespace

QString receiptCondition(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString sql = QStringLiteral("%1Date BETWEEN ? AND ?").arg(a);
    // An empty filter is enough here because only each clause's SQL is taken; the typed text
    // travels through receiptParams.
    for (const SearchClause &box : boxes(ReceiptFilter(), alias))
        sql += QStringLiteral(" AND ") + box.sql();
    return sql;
}

QVariantList receiptParams(const ReceiptFilter &f)
{
    QVariantList params{dateValue(f.from), dateValue(f.to)};
    // The alias changes column names only, so the values do without it.
    for (const SearchClause &box : boxes(f, QString()))
        params << box.value();
    return params;
}

} // namespace Registers
