#include "AccountCommands.h"
#include "Workspace.h"
#include "frmItems.h"
#include "frmSale1.h"

namespace AccountCommands {

namespace {

QWidget *make(const QString &name)
{
    if (name == QLatin1String("frmItems"))
        return new frmItems;
    if (name == QLatin1String("frmSale1"))
        return new frmSale1;
    return nullptr;
}

Workspace::SingleInstances &instances()
{
    static Workspace::SingleInstances i(make);
    return i;
}

} // namespace

const QStringList &windowNames()
{
    static const QStringList n{QStringLiteral("frmItems"), QStringLiteral("frmSale1")};
    return n;
}

QWidget *singleInstance(const QString &name) { return instances().get(name); }
QWidget *openInstance(const QString &name) { return instances().open(name); }

void registerWindows(const Registrar &reg)
{
    for (const QString &name : windowNames())
        reg(name, [name] { return singleInstance(name); });
}

void openItemMaster() { Workspace::showChild(singleInstance(QStringLiteral("frmItems"))); }

} // namespace AccountCommands

