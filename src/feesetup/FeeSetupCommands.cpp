#include "FeeSetupCommands.h"
#include "frmFeesConcession.h"
#include "frmMasterWindow.h"
#include "frmPlanWindow.h"

namespace FeeSetupCommands {

const QStringList &windowNames()
{
    static const QStringList n{QStringLiteral("frmFees"), QStringLiteral("frmRoute"), QStringLiteral("frmFeesPlan"),
                               QStringLiteral("frmRoutePlan"), QStringLiteral("frmFeesConcession")};
    return n;
}

QWidget *makeWindow(const QString &name)
{
    if (name == QLatin1String("frmFees"))
        return new frmFees;
    if (name == QLatin1String("frmRoute"))
        return new frmRoute;
    if (name == QLatin1String("frmFeesPlan"))
        return new frmFeesPlan;
    if (name == QLatin1String("frmRoutePlan"))
        return new frmRoutePlan;
    if (name == QLatin1String("frmFeesConcession"))
        return new frmFeesConcession;
    return nullptr;
}

void registerWindows(const Registrar &reg)
{
    for (const QString &name : windowNames())
        reg(name, [name] { return makeWindow(name); });
}

} // namespace FeeSetupCommands
