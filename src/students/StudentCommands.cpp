/*
 * Registers the student windows by name, each with a description, a reuse rule and a function that
 * builds it on demand. The same name is looked up separately in make and description, so a window
 * added to windowNames needs an entry in both.
 */
#include "StudentCommands.h"
#include "frmActivity.h"
#include "frmAddressBook.h"
#include "frmLookupList.h"
#include "frmSearch.h"
#include "frmStudent.h"

namespace StudentCommands {

namespace {
// Gives a new window without a parent passed in, or nullptr when the name matches none exactly,
// letter case included.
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
    // The lookup lists share one window class; the name selects the kind, so "frmClass" has to
    // equal the windowName in that kind's definition.
    for (Masters::Kind k : Masters::kinds())
        if (name == Masters::definition(k).windowName)
            return frmLookupList::make(k);
    return nullptr;
}

QString description(const QString &name)
{
    static const QHash<QString, QString> d{
        {QStringLiteral("frmStudent"), QStringLiteral("The student entry window")},
        {QStringLiteral("frmAddressBook"), QStringLiteral("The address book")},
        {QStringLiteral("frmClass"), QStringLiteral("The class list")},
        {QStringLiteral("frmSection"), QStringLiteral("The section list")},
        {QStringLiteral("frmCaste"), QStringLiteral("The caste list")},
        {QStringLiteral("frmCategory"), QStringLiteral("The category list")},
        {QStringLiteral("frmHouse"), QStringLiteral("The house list")},
        {QStringLiteral("frmActivity"), QStringLiteral("The activities window")},
        {QStringLiteral("frmSearch"), QStringLiteral("The student search")},
    };
    // A name without an entry gives an empty text.
    return d.value(name);
}
} // namespace

const QStringList &windowNames()
{
    static const QStringList n{QStringLiteral("frmStudent"), QStringLiteral("frmAddressBook"), QStringLiteral("frmClass"),
                               QStringLiteral("frmSection"), QStringLiteral("frmCaste"), QStringLiteral("frmCategory"),
                               QStringLiteral("frmHouse"), QStringLiteral("frmActivity"), QStringLiteral("frmSearch")};
    return n;
}

void registerWindows(const Registrar &reg)
{
    for (const QString &name : windowNames()) {
        // The student window is one for the commands; each student opened for editing gets a new one.
        const auto reuse = name == QLatin1String("frmStudent") ? Workspace::Reuse::NewForEachRecord : Workspace::Reuse::Single;
        // No window is built here. The function keeps its own copy of the name and calls make each
        // time it is run.
        reg({name, description(name), reuse, [name] { return make(name); }});
    }
}

} // namespace StudentCommands
