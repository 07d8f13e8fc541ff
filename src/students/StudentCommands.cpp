#include "StudentCommands.h"
#include "AppState.h"
#include "RecordOpeners.h"
#include "Workspace.h"
#include "frmActivity.h"
#include "frmAddressBook.h"
#include "frmLookupList.h"
#include "frmSearch.h"
#include "frmStudent.h"


namespace StudentCommands {

namespace {
WindowShower &shower()
{
    static WindowShower s;
    return s;
}

QWidget *make(const QString &name)
{
    if (name == QLatin1String("frmStudent"))
        return new frmStudent;
    if (name == QLatin1String("frmAddressBook"))
        return new frmAddressBook;
    if (name == QLatin1String("frmActivity"))
        return new frmActivity;
    if (name == QLatin1String("frmSearch"))
        return new frmSearch;
    for (Masters::Kind k : Masters::kinds())
        if (name == Masters::definition(k).windowName)
            return frmLookupList::make(k);
    return nullptr;
}
} // namespace

const QStringList &windowNames()
{
    static const QStringList n{QStringLiteral("frmStudent"), QStringLiteral("frmAddressBook"), QStringLiteral("frmClass"),
                               QStringLiteral("frmSection"), QStringLiteral("frmCaste"), QStringLiteral("frmCategory"),
                               QStringLiteral("frmHouse"), QStringLiteral("frmActivity"), QStringLiteral("frmSearch")};
    return n;
}

static Workspace::SingleInstances &instances()
{
    static Workspace::SingleInstances i(make);
    return i;
}

QWidget *openInstance(const QString &name) { return instances().open(name); }

QWidget *singleInstance(const QString &name) { return instances().get(name); }

void registerWindows(const Registrar &reg)
{
    for (const QString &name : windowNames())
        reg(name, [name] { return singleInstance(name); });
    RecordOpeners::registerWindow(QStringLiteral("frmStudent"), [] { return new frmStudent; });
}

void setWindowShower(WindowShower s) { shower() = std::move(s); }

void showWindow(const QString &name)
{
    if (shower()) {
        shower()(name);
        return;
    }
    if (!windowNames().contains(name)) {
        Workspace::notThereYet(name == QLatin1String("frmRoute") ? QStringLiteral("The route window") : name);
        return;
    }
    Workspace::showChild(singleInstance(name));
}

} // namespace StudentCommands
