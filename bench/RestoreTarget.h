#pragma once
// The school a benchmark's restores are made over: a copy of the school `live` in `folder`, with half of its
// fee lines gone (so that a restore over it has pages to write), compacted. Returns its path.
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QString>

inline QString makeRestoreTarget(const QString &live, const QString &folder)
{
    const QString other = QDir(folder).filePath(QStringLiteral("other.mdb"));
    QFile::copy(live, other);
    Database db(QStringLiteral("bench-other"));
    db.open(other);
    db.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE rowid % 2 = 0"));
    db.exec(QStringLiteral("VACUUM"));
    db.close();
    return other;
}
