#pragma once
// The users of a school (the Users table of its database) and signing in. The user's name is kept
// in UserFullName too.
#include <QString>
#include <QStringList>
#include <optional>

class Database;

namespace Users {

struct User {
    qint64 id = 0;
    QString name;
    QString position;        // empty when the stored position is Null (positionStored false)
    bool positionStored = false;
    QString password;
};

// The position names the users window offers, in their stored order (Null names left out).
QStringList positionNames(Database &db);
// A user of this name exists (exact).
bool nameTaken(Database &db, const QString &name);
// The key a new user would take now.
qint64 nextId(Database &db);
// Adds a user in one transaction under key `preferredId`, or under the next key when that one is
// no longer free (another copy of the program took it). Returns the user stored.
User add(Database &db, qint64 preferredId, const QString &name, const QString &position, const QString &password);
std::optional<User> findByName(Database &db, const QString &name);
std::optional<User> find(Database &db, qint64 id);
// Rewrites user `id`; the user stored, or std::nullopt when the user is no longer there.
std::optional<User> update(Database &db, qint64 id, const QString &name, const QString &position, const QString &password);
qint64 count(Database &db);

enum class Removal { Removed, LastUser, Gone };
// Deletes user `id` unless it is the last user of the school, the count taken under the write lock
// with the delete.
Removal remove(Database &db, qint64 id);

} // namespace Users

// The outcome of checking a user's password against the stored one.
enum class SignInResult { Accepted, Denied };

// Checks `password` for user `userId` on the current company's database and, when it matches
// (letter case ignored; a Null stored password never matches), sets App::CurrentUserPosition
// ("SUPER USER" for a user without a position). Throws DbError when the database fails.
SignInResult checkSignIn(qint64 userId, const QString &password);
