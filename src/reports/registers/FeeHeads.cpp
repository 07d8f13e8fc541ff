#include "FeeHeads.h"
#include "Database.h"

namespace Registers {

QVector<FeeHead> feeHeads(Database &db, const QString &namePrefix)
{
    QVector<FeeHead> out;
    const Rows rows = db.query(QStringLiteral("SELECT FeesID, FeesName FROM Fees WHERE lower(COALESCE(FeesName, '')) GLOB lower(?) "
                                              "ORDER BY FeesName, FeesID"),
                               {likePrefix(namePrefix)});
    for (const Row &r : rows)
        out.push_back({r.id(QStringLiteral("FeesID")), r.text(QStringLiteral("FeesName"))});
    return out;
}

} // namespace Registers
