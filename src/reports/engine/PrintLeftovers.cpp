// The print files a copy of the program leaves in the temporary folder when it ends without cleaning up
// (killed, a power cut): each running copy holds a lock file of its own in every folder where it has print
// files, for as long as it has them ("orchardine-report-<process>.lock", locked with flock, which the system
// lets go the moment the process ends, however it ends). Print files whose lock is there and free are left
// over and go; those without a lock go only when no process of their number runs. A print file of a running
// copy never goes, even when its process number was used by another copy before.
#include "PrintTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Reports {
namespace {

QString lockName(qint64 pid) { return QStringLiteral("orchardine-report-%1.lock").arg(pid); }

// True when `fd` is still the file named `path` (not one unlinked by another copy while it was being locked).
bool stillNamed(int fd, const QString &path)
{
    struct stat byFd {}, byName {};
    return ::fstat(fd, &byFd) == 0 && ::stat(QFile::encodeName(path).constData(), &byName) == 0 && byFd.st_dev == byName.st_dev
           && byFd.st_ino == byName.st_ino;
}

// Removes the print files of process `pid` in `folder` when no running copy of the program owns them. The
// lock of `pid` is taken (made when there is none) while they go, so a copy that has just been given the
// same process number waits for it before making a print of its own.
void removeLeftBy(const QDir &folder, qint64 pid)
{
    const QString lock = folder.filePath(lockName(pid));
    const QByteArray lockPath = QFile::encodeName(lock);
    bool made = true;
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        made = false;
        fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !stillNamed(fd, lock)) {
        ::close(fd);   // its copy is running (or another copy is tidying up at this moment)
        return;
    }
    // A lock that was there and is free: its copy has ended. No lock at all: files of a copy that took none;
    // they go only when no process of that number runs.
    const bool ended = !made || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
    if (ended) {
        const QString prefix = QStringLiteral("orchardine-report-%1-").arg(pid);
        for (const QString &f : folder.entryList({prefix + QStringLiteral("*.db*")}, QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder.filePath(f));
    }
    ::unlink(lockPath.constData());
    ::close(fd);
}

void removeLeftovers(const QDir &folder, qint64 self)
{
    static const QRegularExpression name(QStringLiteral("^orchardine-report-(\\d+)(?:-\\d+\\.db.*|\\.lock)$"));
    QSet<qint64> pids;
    for (const QString &f : folder.entryList({QStringLiteral("orchardine-report-*")}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = name.match(f);
        bool ok = false;
        const qint64 pid = m.hasMatch() ? m.captured(1).toLongLong(&ok) : 0;
        if (ok && pid > 0 && pid != self)
            pids.insert(pid);
    }
    for (qint64 pid : pids)
        removeLeftBy(folder, pid);
}

// This process's locks, one per folder where it has print files at the moment; each goes (its file removed)
// with the last print file there. A lock still held when the process ends is let go by the system.
class FolderLocks {
public:
    bool hold(const QString &folderPath)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const qint64 self = QCoreApplication::applicationPid();
        const QDir folder(folderPath);
        const QString lock = folder.filePath(lockName(self));
        if (auto it = m_locks.find(lock); it != m_locks.end()) {
            ++it->users;
            return true;
        }
        // Another copy tidying up may hold the file for a moment, and unlink it: then it is made again.
        for (int attempt = 0; attempt < 10; ++attempt) {
            const int fd = ::open(QFile::encodeName(lock).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                return false;   // a folder that cannot be written: the print itself says so
            if (::flock(fd, LOCK_EX) == 0 && stillNamed(fd, lock)) {
                m_locks.insert(lock, {fd, 1});
                if (!m_swept.contains(folder.absolutePath())) {
                    m_swept.insert(folder.absolutePath());
                    removeLeftovers(folder, self);
                }
                return true;
            }
            ::close(fd);
        }
        return false;
    }
    void release(const QString &folderPath)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const QString lock = QDir(folderPath).filePath(lockName(QCoreApplication::applicationPid()));
        const auto it = m_locks.find(lock);
        if (it == m_locks.end() || --it->users > 0)
            return;
        letGo(lock, it->fd);
        m_locks.erase(it);
    }

private:
    struct Held {
        int fd;
        int users;
    };
    // The file is unlinked while it is still locked: no other copy takes it for a live one's.
    static void letGo(const QString &lock, int fd)
    {
        ::unlink(QFile::encodeName(lock).constData());
        ::close(fd);
    }
    std::mutex m_mutex;
    QHash<QString, Held> m_locks;
    QSet<QString> m_swept;
};

// Never destroyed: a print file let go by a static object as the program ends still finds it.
FolderLocks &folderLocks()
{
    static FolderLocks *const locks = new FolderLocks;
    return *locks;
}

} // namespace

bool holdPrintFolder(const QString &folder) { return folderLocks().hold(folder); }
void releasePrintFolder(const QString &folder) { folderLocks().release(folder); }

} // namespace Reports
