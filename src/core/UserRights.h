#pragma once
// The rights of positions: for each of seven entries (groups of windows) five yes/no rights.
// Only a stored "N" refuses; a missing row, an empty flag or any other text allows. Refusals are
// silent: the asking window hides a button or does not show the record.
#include <QString>
#include <QVariant>
#include <QVector>

// The entries, in the order the positions window writes a position's rows.
enum class RightsEntry { Sales, Fees, User, AccountVouchers, Student, FeesPlan, RoutePlan };
enum class RightsAction { Add, Modify, Delete, View, Print };

namespace Rights {
// "Sales", "Fees", "User", "Account Vouchers", "Student", "Fees Plan", "Route Plan".
QString entryText(RightsEntry e);
// "Add", "Modify", "Delete", "View", "Print".
QString actionText(RightsAction a);
// The seven entries in writing order, and the five actions in column order.
const QVector<RightsEntry> &entries();
const QVector<RightsAction> &actions();
inline const char *kSuperUser = "SUPER USER";
} // namespace Rights

// The stored flag for `action` of the first UserProfile row of `position` and `entry` on the
// current company's database:
//   - QString("") when there is no row,
//   - the column's value ("Y", "N", any other text, or a Null QVariant for an empty column),
//   - an invalid QVariant when `action` is none of the five (exact letter case).
// No cache: every call asks the database. Untrapped: a failing query throws DbError.
QVariant GetUserRight(const QString &position, const QString &entry, const QString &action);
QVariant GetUserRight(const QString &position, RightsEntry entry, RightsAction action);

// The two answers the asking windows act on (exact, case-sensitive).
bool rightRefused(const QVariant &answer);   // exactly "N"
bool rightGranted(const QVariant &answer);   // exactly "Y"
// The signed-in position's answer for `entry` / `action` is "N".
bool currentUserRefused(RightsEntry entry, RightsAction action);
