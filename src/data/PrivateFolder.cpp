#include "PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
const QString kFolderPrefix = QStringLiteral("orchardine-private-");
const QString kLockName = QStringLiteral("running.lock");

// An empty folder of ours without its lock is one a copy is making at this moment for so long at most: older, it
// is one whose copy ended while removing it.
constexpr int kMakingSecs = 5;

// The copy's folders by the temporary folder they are in (a test, or the clerk's session, may name another
// temporary folder while the program runs), and every folder it made that is not yet removed whole (one whose
// last file went on another thread, its removal under way, too). Never destroyed: a file let go as the program
// ends still finds it.
struct Folders {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<PrivateFolder>> byTemp;
    QSet<QString> made;   // their paths
    bool ended = false;   // the program's end removed them: nothing is made there any more
};
Folders &folders()
{
    static Folders *const f = new Folders;
    return *f;
}

// True when process `pid` runs (of this user or of another: a number taken by another user's process is not
// free for ours either).
bool runs(qint64 pid) { return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH); }

// True when the lock file `path` of an earlier version's copy is held (flock, which the system lets go the
// moment its process ends, however it ends).
bool lockHeld(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// True when a process of this user has a file of `folder` open (a copy writing or handing over a print job).
bool inUse(const QString &folder)
{
    const QString inside = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    const uint me = ::geteuid();
    for (const QFileInfo &process : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (process.ownerId() != me || process.fileName().toLongLong() <= 0)
            continue;
        for (const QFileInfo &fd : QDir(process.filePath() + QStringLiteral("/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (fd.symLinkTarget().startsWith(inside))
                return true;
    }
    return false;
}

// Removes what earlier versions of the program left in `temp` when they ended without tidying up (killed, a
// power cut), this user's only: their print files ("orchardine-report-<process>-<n>.db", with the lock
// "orchardine-report-<process>.lock" each copy held while it had some) once that copy no longer runs, and their
// printer jobs' folders ("orchardine-print-XXXXXX") that no copy is writing or handing over any more.
void removeEarlierVersionsLeftovers(const QDir &temp)
{
    static const QRegularExpression reportFile(QStringLiteral("^orchardine-report-(\\d+)(?:-\\d+\\.db.*|\\.lock)$"));
    const uint me = ::geteuid();
    QHash<qint64, bool> ended;   // by process: its files may go
    const QFileInfoList files = temp.entryInfoList({QStringLiteral("orchardine-report-*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &f : files) {
        const QRegularExpressionMatch m = reportFile.match(f.fileName());
        if (!m.hasMatch() || f.ownerId() != me || f.isSymLink())
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (!ended.contains(pid)) {
            const QString lock = temp.filePath(QStringLiteral("orchardine-report-%1.lock").arg(pid));
            ended.insert(pid, QFileInfo::exists(lock) ? !lockHeld(lock) : !runs(pid));
        }
    }
    for (const QFileInfo &f : files) {
        const QRegularExpressionMatch m = reportFile.match(f.fileName());
        if (m.hasMatch() && ended.value(m.captured(1).toLongLong()) && f.ownerId() == me && !f.isSymLink())
            QFile::remove(f.absoluteFilePath());
    }
    // A job's folder whose copy is between two steps is a moment old: one unchanged for a minute is left over.
    const QDateTime aMinuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (const QFileInfo &folder : temp.entryInfoList({QStringLiteral("orchardine-print-*")}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (folder.ownerId() != me || folder.lastModified().toUTC() > aMinuteAgo || inUse(folder.absoluteFilePath()))
            continue;
        QDir(folder.absoluteFilePath()).removeRecursively();
    }
}
} // namespace

struct PrivateFolder::Impl {
    explicit Impl(const QString &temp) : dir(QDir(temp).filePath(kFolderPrefix + QStringLiteral("XXXXXX"))), lock(dir.filePath(kLockName))
    {
        dir.setAutoRemove(false);   // removed by the folder's object, its lock last
    }
    QTemporaryDir dir;   // 0700, made anew under a name of its own (mkdtemp)
    QLockFile lock;      // held while the copy runs; let go (its file removed) once nothing else is left there
};

PrivateFolder::PrivateFolder(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PrivateFolder::~PrivateFolder()
{
    // Whatever is left in it goes first, then its lock, then the folder: a folder is never without its lock while
    // it holds anything. (An empty one without a lock, should the program be ended just then, goes with the next
    // sweep.)
    const QString path = d->dir.path();
    if (d->dir.isValid()) {
        QDir dir(path);
        for (const QFileInfo &f : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (f.fileName() == kLockName)
                continue;
            if (f.isDir() && !f.isSymLink())
                QDir(f.absoluteFilePath()).removeRecursively();
            else
                QFile::remove(f.absoluteFilePath());
        }
        d->lock.unlock();
        dir.rmdir(path);
    }
    Folders &all = folders();
    const std::lock_guard<std::mutex> guard(all.mutex);
    all.made.remove(QFileInfo(path).absoluteFilePath());
}

QString PrivateFolder::path() const { return d->dir.path(); }

std::shared_ptr<PrivateFolder> PrivateFolder::hold(QString *error)
{
    const QString temp = QDir::tempPath();
    removeLeftovers(temp);
    Folders &all = folders();
    const std::lock_guard<std::mutex> guard(all.mutex);
    if (all.ended) {
        if (error)
            *error = QStringLiteral("the program is ending");
        return nullptr;
    }
    if (std::shared_ptr<PrivateFolder> held = all.byTemp.value(temp).lock(); held && QFileInfo(held->path()).isDir())
        return held;
    auto impl = std::make_unique<Impl>(temp);
    if (!impl->dir.isValid()) {
        if (error)
            *error = impl->dir.errorString();
        return nullptr;
    }
    // Held for as long as the copy runs: a lock of a running copy is never taken for a stale one, however old.
    impl->lock.setStaleLockTime(0);
    if (!impl->lock.tryLock(0)) {
        if (error)
            *error = QStringLiteral("the lock file \"%1\" cannot be made").arg(QDir::toNativeSeparators(impl->dir.filePath(kLockName)));
        impl->dir.remove();
        return nullptr;
    }
    QFile::setPermissions(impl->lock.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    const QString path = QFileInfo(impl->dir.path()).absoluteFilePath();
    std::shared_ptr<PrivateFolder> made(new PrivateFolder(std::move(impl)));
    all.byTemp.insert(temp, made);
    all.made.insert(path);
    return made;
}

void PrivateFolder::removeLeftovers(const QString &tempFolder)
{
    const QDir temp(tempFolder);
    const uint me = ::geteuid();
    QSet<QString> mine;
    {
        Folders &all = folders();
        const std::lock_guard<std::mutex> guard(all.mutex);
        mine = all.made;
    }
    const QDateTime making = QDateTime::currentDateTimeUtc().addSecs(-kMakingSecs);
    for (const QFileInfo &folder : temp.entryInfoList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (folder.ownerId() != me || mine.contains(folder.absoluteFilePath()))
            continue;
        const QString lockFile = QDir(folder.absoluteFilePath()).filePath(kLockName);
        if (!QFileInfo::exists(lockFile)) {
            // No one holds a folder without its lock. An empty one may be one whose copy is making it at this
            // moment (its lock comes before any file): it goes once it is a few seconds old.
            const QDir dir(folder.absoluteFilePath());
            if (!dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System) || folder.lastModified().toUTC() < making)
                QDir(folder.absoluteFilePath()).removeRecursively();
            continue;
        }
        QLockFile lock(lockFile);
        lock.setStaleLockTime(0);   // only a lock whose copy no longer runs is taken
        if (lock.tryLock(0)) {
            // Its file goes as the lock is let go, then the folder: a lock whose file went with its folder
            // first could not be let go.
            lock.unlock();
            QDir(folder.absoluteFilePath()).removeRecursively();
        }
    }
    removeEarlierVersionsLeftovers(temp);
}

void PrivateFolder::removeOwn()
{
    QSet<QString> made;
    {
        Folders &all = folders();
        const std::lock_guard<std::mutex> guard(all.mutex);
        all.ended = true;
        made = all.made;
    }
    // A work may still write there (the end's limit passed): each folder is first taken out of its name, so that
    // nothing is made in it any more (a file is made by its folder's name), and is then removed with all in it,
    // its lock too, by its new name. A folder whose last file goes on another thread meanwhile is removed the same.
    for (const QString &path : std::as_const(made)) {
        const QString ending = path + QStringLiteral(".ending");
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(ending).constData()) == 0)
            QDir(ending).removeRecursively();
    }
}

QString temporaryFolderName()
{
    QString folder = QDir::tempPath();
    if (folder.isEmpty())
        folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR"));
    return QDir::toNativeSeparators(folder);
}

bool outOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

QString notWrittenWhy(int error, const QString &systemWords)
{
    if (outOfRoom(error))
        return QStringLiteral("no room is left on its disk");
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("this user may not write there");
    case EROFS:
        return QStringLiteral("its disk can only be read");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder is no longer there");
    default:
        break;
    }
    // The device's words when it has none of its own ("Unknown error"), or the system's error by its name.
    const QString words = systemWords.trimmed();
    if (!words.isEmpty() && words != QLatin1String("Unknown error"))
        return words;
    if (error > 0)
        return qt_error_string(error);
    return QStringLiteral("a write there failed");
}

PrivateFolderDetail::Hold::Hold()
{
    errno = 0;
    folder = PrivateFolder::hold(&why);
    if (!folder)
        whyError = errno;
}

PrivateFile::PrivateFile(const QString &pattern)
{
    setAutoRemove(true);
    if (!folder) {
        setErrorString(why);
        return;
    }
    setFileTemplate(QDir(folder->path()).filePath(pattern));
    errno = 0;
    // Unbuffered: a write goes to the file at once, so that one the disk cannot take is taken back whole (a part
    // left in a buffer would be written later, over what comes next).
    if (!QTemporaryFile::open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        whyError = errno;
}

int PrivateFile::append(const QByteArray &bytes)
{
    const qint64 at = size();
    // A write that falls short (the disk filled part-way through it) is told by the device as a plain failure;
    // the system's error is that of the write that then failed, read here before anything else may set it.
    errno = 0;
    int failed = 0;
    if (!seek(at) || write(bytes) != bytes.size() || !flush())
        failed = errno != 0 ? errno : -1;
    if (failed != 0)
        resize(at);   // what was written of them is not kept: the next bytes start where these started
    return failed;
}

PrivateFile::~PrivateFile() = default;
