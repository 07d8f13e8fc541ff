#pragma once
// The fee heads as the registers show them: in name order, optionally those whose name begins
// with a typed prefix.
#include <QString>
#include <QVector>

class Database;

namespace Registers {

struct FeeHead {
    qint64 id = 0;
    QString name;
};

// Fee heads ordered by FeesName (then FeesID); with a prefix only those whose name begins with
// it, without regard to case, the prefix matching itself. A head without a name reads as "".
QVector<FeeHead> feeHeads(Database &db, const QString &namePrefix = QString());

// The name of the transport line of a receipt.
inline QString transportLineName() { return QStringLiteral("Transport Fees"); }

} // namespace Registers
