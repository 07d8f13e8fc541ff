#include "CollectionReports.h"
#include "frmClassReport.h"
#include "frmFeesCard.h"
#include "frmFeesRegister.h"

namespace CollectionReports {

const QStringList &windowNames()
{
    static const QStringList n{QStringLiteral("frmClassReport"), QStringLiteral("frmFeesRegister"), QStringLiteral("frmFeesCard")};
    return n;
}

QWidget *makeWindow(const QString &name)
{
    if (name == QLatin1String("frmClassReport"))
        return new frmClassReport;
    if (name == QLatin1String("frmFeesRegister"))
        return new frmFeesRegister;
    if (name == QLatin1String("frmFeesCard"))
        return new frmFeesCard;
    return nullptr;
}

void registerWindows(const Registrar &reg)
{
    // The main window keeps the one open instance of each and brings it to the front.
    for (const QString &name : windowNames())
        reg(name, [name] { return makeWindow(name); });
}

} // namespace CollectionReports
