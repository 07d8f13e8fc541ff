/*
 * Stores positions and their rights. A position is one row of Position plus one UserProfile row
 * for each entry, with a Y or N in a column per action. The profile rows and the users refer to
 * the position by its name, not its key, so the functions that touch them need the name as well.
 */
#include "Positions.h"
#include "Database.h"
#include "SearchClause.h"

namespace Positions {

// Only adds rows, so a position saved again must have its old ones deleted first. It opens no
// transaction of its own and relies on the one in save.
static void writeRows(Database &db, qint64 id, const QString &name, const PositionRights &rights)
{
    Recordset pos(db, QStringLiteral("Position"));
    pos.addNew();
    pos.set(QStringLiteral("PositionId"), id);
    pos.set(QStringLiteral("PositionName"), name);
    pos.update();
    for (int e = 0; e < Rights::entries().size(); ++e) {
        Recordset rs(db, QStringLiteral("UserProfile"));
        rs.addNew();
        rs.set(QStringLiteral("Position"), name);
        rs.set(QStringLiteral("Entry"), Rights::entryText(Rights::entries()[e]));
        // The action's text is the column name. flags is indexed by place in Rights::entries() and
        // Rights::actions(), the same order load fills it in.
        for (int a = 0; a < Rights::actions().size(); ++a)
            rs.set(Rights::actionText(Rights::actions()[a]), rights.flags[e][a] ? QStringLiteral("Y") : QStringLiteral("N"));
        rs.update();
    }
}

qint64 save(Database &db, qint64 id, const QString &name, const PositionRights &rights, bool replace)
{
    Transaction t(db);
    // An id of 0 means a new position; the key is drawn inside the transaction that uses it.
    if (id == 0)
        id = db.nextKey(QStringLiteral("Position"), QStringLiteral("PositionId"));
    if (replace) {
        db.exec(QStringLiteral("DELETE FROM Position WHERE PositionID = ?"), {id});
        db.exec(QStringLiteral("DELETE FROM UserProfile WHERE Position = ?"), {name});
    }
    writeRows(db, id, name, rights);
    t.commit();
    return id;
}

// Does not ask heldByUsers itself, so a caller that must keep positions in use has to ask first.
// The name must be the one the profile rows carry.
void remove(Database &db, qint64 id, const QString &name)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Position WHERE PositionID = ?"), {id});
    db.exec(QStringLiteral("DELETE FROM UserProfile WHERE Position = ?"), {name});
    t.commit();
}

// Asks GetUserRight for each pair of entry and action instead of reading UserProfile here;
// whatever is not refused counts as granted.
PositionRights load(const QString &name)
{
    PositionRights r;
    for (int e = 0; e < Rights::entries().size(); ++e)
        for (int a = 0; a < Rights::actions().size(); ++a)
            r.flags[e][a] = !rightRefused(GetUserRight(name, Rights::entries()[e], Rights::actions()[a]));
    return r;
}

PickItems search(Database &db, const QString &typed)
{
    PickItems items;
    const SearchClause name(QStringLiteral("PositionName"), typed, SearchClause::NeverMatches);
    const Rows rows = db.query(QStringLiteral("SELECT PositionId, PositionName FROM Position WHERE ") + name.sql(), {name.value()});
    for (const Row &r : rows)
        items.push_back({r.id(QStringLiteral("PositionId")), r.text(QStringLiteral("PositionName"))});
    return items;
}

std::optional<PickItem> find(Database &db, qint64 id)
{
    const std::optional<Row> r = db.first(QStringLiteral("SELECT PositionId, PositionName FROM Position WHERE PositionID = ?"), {id});
    if (!r)
        return std::nullopt;
    return PickItem{r->id(QStringLiteral("PositionId")), r->text(QStringLiteral("PositionName"))};
}

// Compares with every stored position, so one that is already saved finds its own name taken.
bool nameTaken(Database &db, const QString &name)
{
    return db.hasRows(QStringLiteral("SELECT PositionId FROM Position WHERE PositionName = ?"), {name});
}

bool heldByUsers(Database &db, const QString &name)
{
    return db.hasRows(QStringLiteral("SELECT UserID FROM Users WHERE UserPosition = ?"), {name});
}

} // namespace Positions
