#include "CompanyWalk.h"
#include "AppState.h"
#include "Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace CompanyWalk {

namespace {
QAtomicInt g_serial;

// One private read-only connection per file: the walk never takes a write lock, and a file
// another program holds locked is skipped after a short wait instead of blocking the list.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const QString &file)
    {
        m_name = QStringLiteral("orch-walk-%1").arg(g_serial.fetchAndAddRelaxed(1));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=250"));
        m_ok = db.open();
    }
    ~ReadOnlyFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    bool ok() const { return m_ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
    bool m_ok = false;
};
} // namespace

bool readCompany(const QString &file, CompanyEntry &out)
{
    if (!QFileInfo(file).isFile())
        return false;
    ReadOnlyFile f(file);
    if (!f.ok())
        return false;
    bool found = false;
    {
        QSqlQuery q(f.db());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT CompanyName FROM Company")) || !q.next())
            return false;
        out.name = textValue(q.value(0));
        out.file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
        out.folder = QFileInfo(out.file).absolutePath();
        out.sessionStart = QDate();
        found = true;
        QSqlQuery fy(f.db());
        fy.setForwardOnly(true);
        if (fy.exec(QStringLiteral("SELECT StartDate FROM FinancialYear")) && fy.next())
            out.sessionStart = dateFrom(fy.value(0));
    }
    return found;
}

static void walkInto(const QString &folder, QVector<CompanyEntry> &out, int depth)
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
        if (readCompany(file, e))
            out.push_back(e);
    }
    const QStringList subs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QString &s : subs)
        walkInto(dir.filePath(s), out, depth + 1);
}

QVector<CompanyEntry> walk(const QString &folder)
{
    QVector<CompanyEntry> out;
    if (!folder.isEmpty())
        walkInto(folder, out, 0);
    return out;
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
