#pragma once
// Compacting ("refreshing") a company database in place.
#include <QString>

// Compacts `file` in place: the database is checked and rewritten without its free space inside one
// transaction of the engine, so the file never stops being a whole database and another copy of the
// program working on it loses nothing (its saves wait for the rewrite or are refused as busy). On any
// failure the file is left as it was and DbError is thrown with the engine's number and text. A
// temporary file left by an older crash is removed first. `password` is accepted for the callers'
// sake; SQLite files carry none.
void CompactRepairAccessDB(const QString &file, const QString &password = QString());

// The temporary file an older compaction left beside `file` (removed when found).
QString compactionTempFile(const QString &file);
