#include "CompanyWalk.h"
#include "AppState.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "LockWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <sqlite3.h>
#include <unistd.h>

namespace CompanyWalk {

namespace {

// How long a reading may still wait for another program's lock (in the short, even steps a save waits in),
// and whether it was asked to stop.
using Patience = LockPatience;

bool isBusy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The first value of the first row of `sql` on `db`: SQLITE_ROW with `value` set, SQLITE_DONE for no row,
// or the engine's error.
int firstValue(sqlite3 *db, const char *sql, QVariant &value)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            value = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                        ? QVariant()
                        : QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        else if (rc != SQLITE_DONE)
            rc = sqlite3_errcode(db);
    }
    sqlite3_finalize(stmt);
    return rc;
}

// Reads the first company of `file` on a read-only connection of its own: the walk never takes a write lock.
Read readOne(const QString &file, CompanyEntry &out, Patience patience)
{
    if (!QFileInfo(file).isFile())
        return Read::NotACompany;
    out = CompanyEntry();
    out.file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    out.folder = QFileInfo(out.file).absolutePath();
    DatabaseCheck::Connection c;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return Read::NotACompany;
    waitForLocksInSteps(c.db, &patience);
    QVariant name;
    const int rc = firstValue(c.db, "SELECT CompanyName FROM Company", name);
    if (rc != SQLITE_ROW) {
        if (!isBusy(rc))
            return Read::NotACompany;
        out.unread = busyText();
        return Read::Busy;
    }
    out.name = textValue(name);
    // The school is read; its date is not worth another wait.
    QVariant start;
    if (firstValue(c.db, "SELECT StartDate FROM FinancialYear", start) == SQLITE_ROW)
        out.sessionStart = dateFrom(start);
    return Read::Company;
}

void walkInto(const QString &folder, QVector<CompanyEntry> &out, int depth, const Patience &patience)
{
    // Guards against folder loops made by links.
    if (depth > 64)
        return;
    QDir dir(folder);
    if (!dir.exists() || !dir.isReadable())
        return;
    const QString file = dir.filePath(QString::fromLatin1(App::kCompanyFile));
    // The file name is compared exactly, letter case included.
    if (QFileInfo(file).isFile() && dir.entryList({QString::fromLatin1(App::kCompanyFile)}, QDir::Files | QDir::Hidden)
                                        .contains(QString::fromLatin1(App::kCompanyFile), Qt::CaseSensitive)) {
        CompanyEntry e;
        if (readOne(file, e, patience) != Read::NotACompany)
            out.push_back(e);
    }
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &s : subs)
        walkInto(dir.filePath(s), out, depth + 1, patience);
}

} // namespace

QString busyText() { return QStringLiteral("not read: another program kept this school busy"); }

Read readCompany(const QString &file, CompanyEntry &out, int waitMs, const std::function<bool()> &stopped)
{
    return readOne(file, out, {stopped, QDeadlineTimer(std::max(waitMs, 0))});
}

QVector<CompanyEntry> walk(const QString &folder, int waitMs)
{
    QVector<CompanyEntry> out;
    // One wait for the whole walk: a school kept busy takes the time that is left, at most.
    if (!folder.isEmpty())
        walkInto(folder, out, 0, {{}, QDeadlineTimer(std::max(waitMs, 0))});
    return out;
}

int readAgain(QVector<CompanyEntry> &entries, const std::function<bool()> &stopped)
{
    int unread = 0;
    for (qsizetype i = 0; i < entries.size();) {
        CompanyEntry &e = entries[i];
        if (!e.isRead()) {
            CompanyEntry again;
            const Read r = (stopped && stopped()) ? Read::Busy : readCompany(e.file, again, LockWaitMs, stopped);
            if (r == Read::NotACompany) {
                entries.remove(i);
                continue;
            }
            if (r == Read::Company)
                e = again;
            else
                ++unread;
        }
        ++i;
    }
    return unread;
}

QString storedDataFolder()
{
    Database &db = App::CompaniesDatabase();
    db.open(App::companiesDatabaseFile());
    const std::optional<Row> r = db.first(QStringLiteral("SELECT DefaultPath FROM Path"));
    if (!r || r->text(QStringLiteral("DefaultPath")).trimmed().isEmpty())
        return App::ProgramFolder();
    return r->text(QStringLiteral("DefaultPath"));
}

QString resolveFolder(const QString &text)
{
    if (text.isEmpty())
        return QString();
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(t))
        return QDir::cleanPath(QDir(App::ProgramFolder()).filePath(t));
    return QDir::cleanPath(t);
}

} // namespace CompanyWalk
