/*
 * Lists the collection report windows, creates them by name and registers them with the workspace.
 * registerWindows walks windowNames and pairs each name with its description and a factory calling
 * makeWindow. A further window needs an entry in all three places: without one in makeWindow its
 * factory returns nullptr, and without one in description its text is empty.
 */
#include "CollectionReports.h"
#include "frmClassReport.h"
#include "frmFeesCard.h"
#include "frmFeesRegister.h"

#include <QHash>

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

namespace {
QString description(const QString &name)
{
    static const QHash<QString, QString> d{
        {QStringLiteral("frmClassReport"), QStringLiteral("The class report")},
        {QStringLiteral("frmFeesRegister"), QStringLiteral("The fees register")},
        {QStringLiteral("frmFeesCard"), QStringLiteral("The fees card")},
    };
    return d.value(name);
}
} // namespace

void registerWindows(const Registrar &reg)
{
    // The factory keeps its own copy of the name and creates the window only when called.
    for (const QString &name : windowNames())
        reg({name, description(name), Workspace::Reuse::Single, [name] { return makeWindow(name); }});
}

} // namespace CollectionReports
