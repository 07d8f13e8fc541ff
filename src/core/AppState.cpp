#include "AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace App {

Database &CompanyDatabase()
{
    static Database *db = new Database(QStringLiteral("company"));
    return *db;
}

Database &CompaniesDatabase()
{
    static Database *db = new Database(QStringLiteral("companies"));
    return *db;
}

Database &TargetCompanyDatabase()
{
    static Database *db = new Database(QStringLiteral("target"));
    return *db;
}

void SetProgramColours()
{
    InputBackColor = QStringLiteral("15987693");
    FocusBackColor = 0xFFFFFF;
}

namespace {
#ifdef __GLIBC__
// The C library's pools grow and shrink in steps of 64 MB instead of a page (4 KB) at a time, set once as the
// program starts. A long piece of work runs on a thread of its own, whose pool would otherwise grow a page at
// a time and hand its free memory back the moment it is freed: at a large school a print makes and frees
// hundreds of megabytes, and memory taken afresh from the system costs a trip into it for every page first
// written (on a virtual machine, most of the wait for page 1). Freed memory is used again instead; what stays
// free after the work goes back with giveMemoryBack().
const bool g_poolSteps = [] {
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    return true;
}();
#endif
} // namespace

void giveMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void reset()
{
    CompanyDatabase().close();
    CompaniesDatabase().close();
    TargetCompanyDatabase().close();
    CurrentCompanyFolder.clear();
    TargetCompanyFolder.clear();
    CurrentUserPosition.clear();
    CallerType = NoCaller;
    ReportCode = NoReport;
    InputBackColor.clear();
    FocusBackColor = 0;
}

namespace {
QString g_programFolder;

bool writable(const QString &dir)
{
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".orchardine-probe-XXXXXX")));
    return probe.open();
}

void copyShipped(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &rel : {QString::fromLatin1(kCompaniesFile), QString::fromLatin1(kTemplateFile),
                               QStringLiteral("2.jpg"), QStringLiteral("HAPPY.jpg"),
                               QStringLiteral("Fees.rpt"), QStringLiteral("StudentBill.rpt")}) {
        const QString src = QDir(from).filePath(rel), dst = QDir(to).filePath(rel);
        if (QFileInfo::exists(src) && !QFileInfo::exists(dst)) {
            QDir().mkpath(QFileInfo(dst).absolutePath());
            QFile::copy(src, dst);
        }
    }
}
} // namespace

void setProgramFolder(const QString &folder) { g_programFolder = QDir::cleanPath(folder); }

QString ProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    const QString exeDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString env = qEnvironmentVariable("ORCHARDINE_HOME");
    if (!env.isEmpty()) {
        // A folder of its own: filled with the shipped files that it does not hold yet.
        g_programFolder = QDir::cleanPath(QDir(env).absolutePath());
        copyShipped(exeDir, g_programFolder);
        return g_programFolder;
    }
    if (writable(exeDir)) {
        g_programFolder = exeDir;
        return g_programFolder;
    }
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    copyShipped(exeDir, data);
    g_programFolder = data;
    return g_programFolder;
}

QString companyDatabaseFile(const QString &folder) { return QDir(folder).filePath(QString::fromLatin1(kCompanyFile)); }
QString companiesDatabaseFile() { return QDir(ProgramFolder()).filePath(QString::fromLatin1(kCompaniesFile)); }
QString templateFile() { return QDir(ProgramFolder()).filePath(QString::fromLatin1(kTemplateFile)); }

} // namespace App

qint64 ExecuteSql(const QString &sql, const QVariantList &params) { return App::CompanyDatabase().exec(sql, params); }
