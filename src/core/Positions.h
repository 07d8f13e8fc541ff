#pragma once
// The positions of a school's users and their grid of rights (Position and UserProfile): five
// actions for each of the seven entries. Positions are written only here.
#include "PickLists.h"
#include "UserRights.h"
#include <QString>
#include <optional>

class Database;

// The rights grid of one position: ticked means "Y".
struct PositionRights {
    bool flags[7][5] = {};   // [entry in Rights::entries() order][action in Rights::actions() order]
};

namespace Positions {
// Writes position `name` and its seven rights rows in one transaction, under key `id`, or under the
// next free key when `id` is 0. When `replace` is set, the position's old row and rights rows go
// first, inside the same transaction. Returns the key stored. Throws DbError; on failure nothing
// has changed.
qint64 save(Database &db, qint64 id, const QString &name, const PositionRights &rights, bool replace);
// Deletes the position and its rights rows in one transaction.
void remove(Database &db, qint64 id, const QString &name);
// What the rights lookup means for each box of the position: ticked unless the stored flag is "N".
PositionRights load(const QString &name);
// The positions whose name begins with the typed text (the look-up's pattern characters), key and name.
PickItems search(Database &db, const QString &typed);
// One position by key; std::nullopt when it is not there.
std::optional<PickItem> find(Database &db, qint64 id);
// A position of this name exists (exact).
bool nameTaken(Database &db, const QString &name);
// A user holds this position.
bool heldByUsers(Database &db, const QString &name);
} // namespace Positions
