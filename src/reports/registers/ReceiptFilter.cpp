#include "ReceiptFilter.h"
#include "Database.h"

namespace Registers {

QString receiptCondition(const QString &alias)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    QString sql = QStringLiteral("%1Date BETWEEN ? AND ?").arg(a);
    for (const char *column : {"ClassName", "RegnNo", "RouteName", "FirstName", "SectionName"})
        sql += QStringLiteral(" AND lower(COALESCE(%1%2, '')) GLOB lower(?)").arg(a, QString::fromLatin1(column));
    return sql;
}

QVariantList receiptParams(const ReceiptFilter &f)
{
    return {dateValue(f.from), dateValue(f.to), likePrefix(f.className), likePrefix(f.regnNo),
            likePrefix(f.routeName), likePrefix(f.firstName), likePrefix(f.sectionName)};
}

} // namespace Registers
