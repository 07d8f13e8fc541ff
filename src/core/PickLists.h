#pragma once
// The short lists the windows' boxes offer: the rows of a master table, key and name, read from a
// company database. A row without a name is left out.
#include <QString>
#include <QVector>
#include <functional>

class Database;

struct PickItem {
    qint64 id = 0;
    QString name;
};
using PickItems = QVector<PickItem>;
// A reader of one list, as a box filler takes it.
using PickReader = std::function<PickItems(Database &)>;

namespace PickLists {
// Each ordered by name.
PickItems classes(Database &db);
PickItems sections(Database &db);
PickItems routes(Database &db);
PickItems castes(Database &db);
PickItems categories(Database &db);
PickItems houses(Database &db);
PickItems feeHeads(Database &db);
PickItems users(Database &db);
// Every class, by name, a class without a name as an empty name (a list of ticks that offers them all).
PickItems everyClass(Database &db);
// The sections in the order they are stored.
PickItems sectionsAsStored(Database &db);
// Any master table by its key and name columns, ordered by name. The names are the program's own
// (a table's settings), never typed text.
PickItems master(Database &db, const QString &table, const QString &idColumn, const QString &nameColumn);
} // namespace PickLists
