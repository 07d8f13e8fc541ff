/*
 * Fetches and changes a settings row without knowing any key of it: both calls use the same
 * whole-table SELECT, and an empty table raises DbError 3021 before write edits anything.
 */
#include "SettingsRows.h"

namespace SettingsRows {

namespace {
QString selectAll(const QString &table) { return QStringLiteral("SELECT * FROM ") + table; }
[[noreturn]] void noRow() { throw DbError(3021, QStringLiteral("No current record.")); }
} // namespace

Row read(Database &db, const QString &table)
{
    const std::optional<Row> row = db.first(selectAll(table));
    if (!row)
        noRow();
    return *row;
}

Row write(Database &db, const QString &table, const QVector<QPair<QString, QVariant>> &columns)
{
    if (!db.hasRows(selectAll(table)))
        noRow();
    // The table holds the one row of these settings.
    Recordset rs(db, table);
    // True for whatever row is there, so no key column is needed.
    rs.edit(QStringLiteral("1 = 1"), {});
    for (const auto &c : columns)
        rs.set(c.first, c.second);
    rs.update();
    return read(db, table);
}

} // namespace SettingsRows
