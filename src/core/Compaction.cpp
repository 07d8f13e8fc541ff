#include "Compaction.h"
#include "AppState.h"
#include "Database.h"
#include "DatabaseCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString compactionTempFile(const QString &file)
{
    const QFileInfo fi(file);
    return fi.dir().filePath(QStringLiteral("tmp") + fi.fileName());
}

void CompactRepairAccessDB(const QString &file, const QString &password)
{
    Q_UNUSED(password);
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.isFile())
        throw DbError(3024, QStringLiteral("Could not find file '%1'.").arg(file));
    // A copy left by an older program that crashed while compacting is no reason to fail now.
    const QString tmp = compactionTempFile(fi.absoluteFilePath());
    if (QFileInfo::exists(tmp) && !QFile::remove(tmp))
        throw DbError(3112, QStringLiteral("Could not delete the temporary file '%1'.").arg(tmp));

    // The database is rewritten in place, inside one transaction of the engine: the file keeps its
    // identity, so another copy of the program working on it keeps a valid connection, and every
    // save of that copy either lands before the rewrite, waits for it, or is refused as busy. A
    // failure rolls back through the journal and leaves the file as it was. The program's own
    // connection stays open; the rewrite goes through a connection of its own.
    auto busy = [](const DbError &e) {
        // SQLITE_BUSY (5) and SQLITE_LOCKED (6): another copy of the program kept the file busy for
        // the whole wait.
        return e.number() == 5 || e.number() == 6 || e.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
    };
    Database db(QStringLiteral("compact"));
    try {
        // A damaged database (an empty file too) is not rewritten: a rewrite could lose what is left.
        const QString found = DatabaseCheck::fileProblem(fi.absoluteFilePath(), DatabaseCheck::Depth::Thorough);
        if (!found.isEmpty())
            throw DbError(DatabaseCheck::ErrDamaged,
                          DatabaseCheck::damagedText(fi.absoluteFilePath(), found, QStringLiteral("It was not refreshed and was left as it was.")));
        db.open(fi.absoluteFilePath());
        db.exec(QStringLiteral("VACUUM"));
    } catch (const DbError &e) {
        // Nothing was changed; the refresh is refused plainly.
        if (busy(e))
            throw DbError(3045, QStringLiteral("Could not use '%1'; file already in use. Another program is working in this "
                                               "company's database: close it there and try again.")
                                    .arg(fi.fileName()));
        throw;
    }
    db.close();
}
