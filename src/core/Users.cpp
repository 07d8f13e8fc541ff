/*
 * Reads and changes the Users rows and checks a password at sign-in. Rows become User values
 * through fromRow, and add and update read the row back through find before they commit, so the
 * caller gets what the table holds. add, update and remove each run in one transaction, which
 * keeps their checks and their writes together. checkSignIn works on the current company's
 * database and leaves the position that the rights questions use later.
 */
#include "Users.h"
#include "AppState.h"
#include "Database.h"
#include "UserRights.h"

namespace Users {

// The row must carry all four columns read here, so a query that feeds it has to select them.
// positionStored tells a Null position from a stored empty text, which look alike in position.
static User fromRow(const Row &r)
{
    User u;
    u.id = r.id(QStringLiteral("UserID"));
    u.name = r.text(QStringLiteral("UserName"));
    u.positionStored = !r.isNull(QStringLiteral("UserPosition"));
    u.position = r.text(QStringLiteral("UserPosition"));
    u.password = r.text(QStringLiteral("Password"));
    return u;
}

QStringList positionNames(Database &db)
{
    QStringList names;
    for (const Row &r : db.query(QStringLiteral("SELECT PositionName FROM Position")))
        if (!r.isNull(QStringLiteral("PositionName")))
            names << r.text(QStringLiteral("PositionName"));
    return names;
}

bool nameTaken(Database &db, const QString &name)
{
    return db.hasRows(QStringLiteral("SELECT UserID FROM Users WHERE UserName = ?"), {name});
}

qint64 nextId(Database &db) { return db.nextKey(QStringLiteral("Users"), QStringLiteral("UserID")); }

User add(Database &db, qint64 preferredId, const QString &name, const QString &position, const QString &password)
{
    Transaction t(db);
    qint64 id = preferredId;
    // With preferredId 7 and a user 7 already stored, the next key is taken instead; 0 or a
    // negative number asks for the next key outright.
    if (id <= 0 || db.hasRows(QStringLiteral("SELECT UserID FROM Users WHERE UserID = ?"), {id}))
        id = nextId(db);
    Recordset rs(db, QStringLiteral("Users"));
    rs.addNew();
    rs.set(QStringLiteral("UserID"), id);
    rs.set(QStringLiteral("UserName"), name);
    rs.set(QStringLiteral("UserFullName"), name);
    rs.set(QStringLiteral("UserPosition"), position);
    rs.set(QStringLiteral("Password"), password);
    rs.update();
    // What the table holds now (a position left empty is stored as Null).
    User stored = *find(db, id);
    t.commit();
    return stored;
}

std::optional<User> findByName(Database &db, const QString &name)
{
    const std::optional<Row> r =
        db.first(QStringLiteral("SELECT UserID, UserName, UserPosition, Password FROM Users WHERE UserName = ?"), {name});
    return r ? std::optional<User>(fromRow(*r)) : std::nullopt;
}

std::optional<User> find(Database &db, qint64 id)
{
    const std::optional<Row> r =
        db.first(QStringLiteral("SELECT UserID, UserName, UserPosition, Password FROM Users WHERE UserID = ?"), {id});
    return r ? std::optional<User>(fromRow(*r)) : std::nullopt;
}

std::optional<User> update(Database &db, qint64 id, const QString &name, const QString &position, const QString &password)
{
    Transaction t(db);
    const qint64 changed =
        db.exec(QStringLiteral("UPDATE Users SET UserName = ?, UserFullName = ?, UserPosition = ?, Password = ? WHERE UserID = ?"),
                {name, name, position, password, id});
    // No row has this id, so nothing was written and there is nothing to commit.
    if (changed == 0)
        return std::nullopt;
    std::optional<User> stored = find(db, id);
    t.commit();
    return stored;
}

// Count(UserName) passes over rows whose name is Null, so such a user does not count towards the
// ones left.
qint64 count(Database &db) { return db.scalar(QStringLiteral("SELECT Count(UserName) AS a FROM Users")).toLongLong(); }

Removal remove(Database &db, qint64 id)
{
    Transaction t(db);
    // This comes before the id is looked at: with one user left, even an id that does not exist
    // gives LastUser, not Gone.
    if (count(db) <= 1) {
        t.commit();
        return Removal::LastUser;
    }
    const qint64 deleted = db.exec(QStringLiteral("DELETE FROM Users WHERE UserID = ?"), {id});
    t.commit();
    return deleted == 0 ? Removal::Gone : Removal::Removed;
}

} // namespace Users

SignInResult checkSignIn(qint64 userId, const QString &password)
{
    const std::optional<Row> r = App::CompanyDatabase().first(
        QStringLiteral("SELECT UserID, Password, UserPosition FROM Users WHERE UserID = ?"), {userId});
    if (!r || r->isNull(QStringLiteral("Password")))
        return SignInResult::Denied;
    if (r->text(QStringLiteral("Password")).toUpper() != password.toUpper())
        return SignInResult::Denied;
    // Set only once the password has matched, so a denied attempt leaves the earlier position in
    // force.
    App::CurrentUserPosition = r->isNull(QStringLiteral("UserPosition")) ? QString::fromLatin1(Rights::kSuperUser)
                                                                          : r->text(QStringLiteral("UserPosition"));
    return SignInResult::Accepted;
}
