/*
 * Gives the fee set-up windows a name, a description and a way to be built. windowNames() is the
 * list that registerWindows walks; for each name it hands the registrar a factory that calls
 * makeWindow when it runs, so registering builds no window here.
 */
#include "FeeSetupCommands.h"
#include "frmFeesConcession.h"
#include "frmMasterWindow.h"
#include "frmPlanWindow.h"

#include <QHash>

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

namespace {
QString description(const QString &name)
{
    static const QHash<QString, QString> d{
        {QStringLiteral("frmFees"), QStringLiteral("The fee heads window")},
        {QStringLiteral("frmRoute"), QStringLiteral("The route master")},
        {QStringLiteral("frmFeesPlan"), QStringLiteral("The fees plan window")},
        {QStringLiteral("frmRoutePlan"), QStringLiteral("The route plan window")},
        {QStringLiteral("frmFeesConcession"), QStringLiteral("The student concession window")},
    };
    // A name missing from the table gives an empty text, so a name added to windowNames needs an
    // entry here and a branch in makeWindow.
    return d.value(name);
}
} // namespace

void registerWindows(const Registrar &reg)
{
    // The factory holds its own copy of the name, so it stays valid after the loop has ended.
    for (const QString &name : windowNames())
        reg({name, description(name), Workspace::Reuse::Single, [name] { return makeWindow(name); }});
}

} // namespace FeeSetupCommands
