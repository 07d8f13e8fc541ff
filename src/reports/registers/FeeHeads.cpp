/*
 * Reads the fee heads in one query; SearchClause supplies the prefix test, whose SQL goes into the
 * text while its value is bound.
 */
#include "FeeHeads.h"
#include "Database.h"
#include "SearchClause.h"

namespace Registers {

QVector<FeeHead> feeHeads(Database &db, const QString &namePrefix)
{
    QVector<FeeHead> out;
    const SearchClause name(QStringLiteral("FeesName"), namePrefix, SearchClause::AsEmptyText);
    // FeesID settles the order of heads with equal names.
    const Rows rows = db.query(QStringLiteral("SELECT FeesID, FeesName FROM Fees WHERE %1 ORDER BY FeesName, FeesID").arg(name.sql()),
                               {name.value()});
    for (const Row &r : rows)
        out.push_back({r.id(QStringLiteral("FeesID")), r.text(QStringLiteral("FeesName"))});
    return out;
}

} // namespace Registers
