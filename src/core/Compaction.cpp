#include "Compaction.h"
#include "AppState.h"
#include "Database.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cerrno>
#include <cstdio>
#include <cstring>

QString compactionTempFile(const QString &file)
{
    const QFileInfo fi(file);
    return fi.dir().filePath(QStringLiteral("tmp") + fi.fileName());
}

namespace {
void removeOrThrow(const QString &f)
{
    if (QFileInfo::exists(f) && !QFile::remove(f))
        throw DbError(3112, QStringLiteral("Could not delete the temporary file '%1'.").arg(f));
}

// Writes the copy and checks it. Throws on failure; the caller removes the temporary file.
void makeCheckedCopy(const QString &file, const QString &tmp)
{
    {
        Database src(QStringLiteral("compact-source"));
        src.open(file);
        src.exec(QStringLiteral("VACUUM INTO ?"), {tmp});
        src.close();
    }
    Database copy(QStringLiteral("compact-check"));
    copy.open(tmp);
    const Rows rows = copy.query(QStringLiteral("PRAGMA integrity_check"));
    if (rows.size() != 1 || rows.front().value(0).toString() != QStringLiteral("ok"))
        throw DbError(3049, QStringLiteral("The compacted copy of '%1' is damaged; the database was left as it was.")
                                .arg(QFileInfo(file).fileName()));
    copy.close();
}
} // namespace

void CompactRepairAccessDB(const QString &file, const QString &password)
{
    Q_UNUSED(password);
    const QFileInfo fi(file);
    if (file.isEmpty() || !fi.isFile())
        throw DbError(3024, QStringLiteral("Could not find file '%1'.").arg(file));
    const QString tmp = compactionTempFile(fi.absoluteFilePath());
    // A copy left by a crash is no reason to fail now.
    removeOrThrow(tmp);

    // The program's own connection to this file is closed for the swap and opened again after.
    Database &company = App::CompanyDatabase();
    const bool wasCurrent = company.isOpen() && QFileInfo(company.fileName()) == fi;
    if (wasCurrent)
        company.close();
    auto reopen = [&] {
        if (wasCurrent) {
            try {
                company.open(fi.absoluteFilePath());
            } catch (const DbError &) {
                // Reported by the next open of the caller.
            }
        }
    };

    try {
        makeCheckedCopy(fi.absoluteFilePath(), tmp);
        // rename() replaces the original in one step: the name always names a whole database.
        const QByteArray from = QFile::encodeName(tmp), to = QFile::encodeName(fi.absoluteFilePath());
        if (std::rename(from.constData(), to.constData()) != 0)
            throw DbError(3051, QStringLiteral("Could not replace '%1': %2").arg(fi.fileName(), QString::fromLocal8Bit(std::strerror(errno))));
    } catch (...) {
        QFile::remove(tmp);
        reopen();
        throw;
    }
    reopen();
}
