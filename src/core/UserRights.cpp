/*
 * Turns the rights stored for a position into a yes or no for the asking window. The enum overload
 * of GetUserRight spells its arguments through entryText and actionText and passes them to the
 * text overload, which reads the row. Those spellings are the Entry values searched for and the
 * column names read, so changing one here changes what is matched in the database.
 */
#include "UserRights.h"
#include "AppState.h"
#include "Database.h"

namespace Rights {

QString entryText(RightsEntry e)
{
    switch (e) {
    case RightsEntry::Sales: return QStringLiteral("Sales");
    case RightsEntry::Fees: return QStringLiteral("Fees");
    case RightsEntry::User: return QStringLiteral("User");
    case RightsEntry::AccountVouchers: return QStringLiteral("Account Vouchers");
    case RightsEntry::Student: return QStringLiteral("Student");
    case RightsEntry::FeesPlan: return QStringLiteral("Fees Plan");
    case RightsEntry::RoutePlan: return QStringLiteral("Route Plan");
    }
    return QString();
}

QString actionText(RightsAction a)
{
    switch (a) {
    case RightsAction::Add: return QStringLiteral("Add");
    case RightsAction::Modify: return QStringLiteral("Modify");
    case RightsAction::Delete: return QStringLiteral("Delete");
    case RightsAction::View: return QStringLiteral("View");
    case RightsAction::Print: return QStringLiteral("Print");
    }
    return QString();
}

const QVector<RightsEntry> &entries()
{
    static const QVector<RightsEntry> e{RightsEntry::Sales, RightsEntry::Fees, RightsEntry::User, RightsEntry::AccountVouchers,
                                        RightsEntry::Student, RightsEntry::FeesPlan, RightsEntry::RoutePlan};
    return e;
}

const QVector<RightsAction> &actions()
{
    static const QVector<RightsAction> a{RightsAction::Add, RightsAction::Modify, RightsAction::Delete, RightsAction::View,
                                         RightsAction::Print};
    return a;
}

} // namespace Rights

QVariant GetUserRight(const QString &position, const QString &entry, const QString &action)
{
    const std::optional<Row> r = App::CompanyDatabase().first(
        QStringLiteral("SELECT * FROM UserProfile WHERE Position = ? AND Entry = ?"), {position, entry});
    if (!r)
        return QString();
    // Only one of the five known names is used as a column name. "View" reads the View column,
    // while "view" matches nothing and falls through to the invalid QVariant.
    for (RightsAction a : Rights::actions()) {
        const QString name = Rights::actionText(a);
        if (action == name)   // exact, case-sensitive
            return r->value(name);
    }
    return QVariant();
}

QVariant GetUserRight(const QString &position, RightsEntry entry, RightsAction action)
{
    return GetUserRight(position, Rights::entryText(entry), Rights::actionText(action));
}

// A Null, invalid or non-text value equals neither letter, so an answer can be neither refused nor
// granted.
static bool isText(const QVariant &v, const char *t)
{
    return v.isValid() && !v.isNull() && v.metaType().id() == QMetaType::QString && v.toString() == QLatin1String(t);
}

bool rightRefused(const QVariant &answer) { return isText(answer, "N"); }
bool rightGranted(const QVariant &answer) { return isText(answer, "Y"); }

// Looks up the position held at the moment of the call, so a new sign-in counts from the next
// question on. With no row for that position the answer is an empty text, and the result is false.
bool currentUserRefused(RightsEntry entry, RightsAction action)
{
    return rightRefused(GetUserRight(App::CurrentUserPosition, entry, action));
}
