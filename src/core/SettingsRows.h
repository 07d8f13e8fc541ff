#pragma once
// The one settings row of a table (the school's Company row, the Options row) that the school
// information and options windows show and write.
#include "Database.h"

#include <QPair>
#include <QVector>

namespace SettingsRows {
// The settings row of `table` (every column); without one the error "No current record."
Row read(Database &db, const QString &table);
// Writes the columns into the settings row of `table`; without one the error "No current record."
// and nothing is written. Returns the row as stored.
Row write(Database &db, const QString &table, const QVector<QPair<QString, QVariant>> &columns);
} // namespace SettingsRows
