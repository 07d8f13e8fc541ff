/*
 * Fills pick lists from the company database. Each function only supplies a SELECT; read runs it
 * and turns the rows into items, so a statement must give the key as its first column and the name
 * as its second. Nothing is cached: each call queries again.
 */
#include "PickLists.h"
#include "Database.h"

#include <QSqlQuery>

namespace PickLists {

static PickItems read(Database &db, const QString &sql, bool keepUnnamed = false)
{
    PickItems items;
    QSqlQuery q = db.cursor(sql);
    while (q.next()) {
        // Only a NULL name is dropped; an empty text is kept. With keepUnnamed a NULL name becomes
        // an empty QString.
        if (q.value(1).isNull() && !keepUnnamed)
            continue;
        items.push_back({q.value(0).toLongLong(), q.value(1).toString()});
    }
    return items;
}

PickItems classes(Database &db) { return read(db, QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassName")); }
PickItems everyClass(Database &db)
{
    return read(db, QStringLiteral("SELECT ClassID, ClassName FROM Class ORDER BY ClassName"), true);
}
PickItems sections(Database &db)
{
    return read(db, QStringLiteral("SELECT SectionID, SectionName FROM Section ORDER BY SectionName"));
}
PickItems routes(Database &db) { return read(db, QStringLiteral("SELECT RouteID, RouteName FROM Route ORDER BY RouteName")); }
PickItems castes(Database &db) { return read(db, QStringLiteral("SELECT CasteID, CasteName FROM Caste ORDER BY CasteName")); }
PickItems categories(Database &db)
{
    return read(db, QStringLiteral("SELECT CategoryID, CategoryName FROM Category ORDER BY CategoryName"));
}
PickItems houses(Database &db) { return read(db, QStringLiteral("SELECT HouseID, HouseName FROM House ORDER BY HouseName")); }
PickItems feeHeads(Database &db) { return read(db, QStringLiteral("SELECT FeesID, FeesName FROM Fees ORDER BY FeesName")); }
PickItems users(Database &db) { return read(db, QStringLiteral("SELECT UserID, UserName FROM Users ORDER BY UserName")); }
PickItems sectionsAsStored(Database &db) { return read(db, QStringLiteral("SELECT SectionID, SectionName FROM Section")); }

PickItems master(Database &db, const QString &table, const QString &idColumn, const QString &nameColumn)
{
    // Table and column names cannot be bound as values, so they are set into the text. One arg
    // call fills all places in a single pass, so a "%1" within a name is not replaced again.
    return read(db, QStringLiteral("SELECT \"%1\", \"%2\" FROM \"%3\" ORDER BY \"%2\"").arg(idColumn, nameColumn, table));
}

} // namespace PickLists
