#include "AppState.h"
#include "Allocator.h"
#include "MemoryGiving.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <sqlite3.h>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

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
// The database engine keeps no count of the memory it takes (set before its first use): counting takes a lock
// shared by every connection on each block taken or given back, millions of times in a large print, and the
// program asks for no count.
const bool g_engineCountsNoMemory = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
}();
} // namespace

namespace {
struct MemoryGiving {
    std::mutex lock;
    std::function<void()> give;   // under lock: a test's watch in place of the giving back
};
MemoryGiving &memoryGiving()
{
    static MemoryGiving *giving = new MemoryGiving;
    return *giving;
}
} // namespace

void setMemoryGiving(std::function<void()> give)
{
    MemoryGiving &g = memoryGiving();
    const std::lock_guard<std::mutex> hold(g.lock);
    g.give = std::move(give);
}

void giveMemoryBack()
{
    std::function<void()> watch;
    {
        MemoryGiving &g = memoryGiving();
        const std::lock_guard<std::mutex> hold(g.lock);
        watch = g.give;
    }
    if (watch) {
        watch();
        return;
    }
    // A build without the program's allocator (the sanitizers bring their own) has nothing to hand back here.
    if (!mallctl)
        return;
    // Everything freed and not yet handed back goes now, from every pool. The allocator holds no lock that a
    // block's taking or freeing waits on while it hands a piece back, so the other threads go on meanwhile.
    // A pool that its own thread is handing back in part just then is passed over: asked again until what
    // is left is small (others free memory all the while), a moment apart, a second at most.
    constexpr size_t kLeftPages = 1024;   // 4 MB
    // The allocator's name for every pool at once is 4096.
    for (int round = 0; round < 200; ++round) {
        mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        uint64_t epoch = 1;
        size_t epochSize = sizeof epoch;
        size_t dirty = 0, dirtySize = sizeof dirty;
        if (mallctl("epoch", &epoch, &epochSize, &epoch, epochSize) != 0
            || mallctl("stats.arenas.4096.pdirty", &dirty, &dirtySize, nullptr, 0) != 0 || dirty <= kLeftPages)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

namespace {
// The thread that gives memory back for the window's thread. Its state is never destroyed: the thread waits
// on it for as long as the program runs, through the program's end.
struct MemoryGiver {
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false;     // under lock: a giving back is to run
    bool running = false;   // under lock: one runs now
    bool started = false;   // under lock
};

MemoryGiver &memoryGiver()
{
    static MemoryGiver *giver = new MemoryGiver;
    return *giver;
}
} // namespace

void giveMemoryBackElsewhere()
{
    MemoryGiver &g = memoryGiver();
    {
        const std::lock_guard<std::mutex> lock(g.lock);
        g.asked = true;
        if (!g.started) {
            g.started = true;
            std::thread([&g] {
                std::unique_lock<std::mutex> lock(g.lock);
                for (;;) {
                    g.changed.wait(lock, [&g] { return g.asked; });
                    g.asked = false;
                    g.running = true;
                    lock.unlock();
                    giveMemoryBack();
                    lock.lock();
                    g.running = false;
                    g.changed.notify_all();
                }
            }).detach();
        }
    }
    g.changed.notify_all();
}

void waitForMemoryGivenBack()
{
    MemoryGiver &g = memoryGiver();
    std::unique_lock<std::mutex> lock(g.lock);
    g.changed.wait(lock, [&g] { return !g.asked && !g.running; });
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
