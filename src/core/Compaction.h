#pragma once
// Compacting ("refreshing") a company database in place.
#include <QString>

// Compacts `file` in place: a consistent copy is written into a temporary file beside it
// ("tmp" + the file name), checked, and renamed over the original in one step. On any failure
// the original is untouched, no temporary file is left, and DbError is thrown with the engine's
// number and text. A temporary file left by an earlier crash is removed first. When `file` is
// the current company's database, that connection is closed for the swap and opened again.
// `password` is accepted for the callers' sake; SQLite files carry none.
void CompactRepairAccessDB(const QString &file, const QString &password = QString());

// The temporary file name used for `file`.
QString compactionTempFile(const QString &file);
