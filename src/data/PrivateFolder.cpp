#include "PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QTemporaryDir>
#include <mutex>
#include <unistd.h>

namespace {
const QString kFolderPrefix = QStringLiteral("orchardine-private-");
const QString kLockName = QStringLiteral("running.lock");

// The copy's folders by the temporary folder they are in (a test, or the clerk's session, may name another
// temporary folder while the program runs). Never destroyed: a file let go as the program ends still finds it.
struct Folders {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<PrivateFolder>> byTemp;
};
Folders &folders()
{
    static Folders *const f = new Folders;
    return *f;
}
} // namespace

struct PrivateFolder::Impl {
    explicit Impl(const QString &temp) : dir(QDir(temp).filePath(kFolderPrefix + QStringLiteral("XXXXXX"))), lock(dir.filePath(kLockName)) {}
    QTemporaryDir dir;   // 0700, made anew under a name of its own (mkdtemp); removed with all in it
    QLockFile lock;      // held while the copy runs; let go (its file removed) before the folder goes
};

PrivateFolder::PrivateFolder(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}

PrivateFolder::~PrivateFolder()
{
    d->lock.unlock();
}

QString PrivateFolder::path() const { return d->dir.path(); }

std::shared_ptr<PrivateFolder> PrivateFolder::hold(QString *error)
{
    const QString temp = QDir::tempPath();
    removeLeftovers(temp);
    Folders &all = folders();
    const std::lock_guard<std::mutex> guard(all.mutex);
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
        return nullptr;
    }
    QFile::setPermissions(impl->lock.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    std::shared_ptr<PrivateFolder> made(new PrivateFolder(std::move(impl)));
    all.byTemp.insert(temp, made);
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
        for (const auto &weak : std::as_const(all.byTemp))
            if (const auto held = weak.lock())
                mine.insert(QFileInfo(held->path()).absoluteFilePath());
    }
    for (const QFileInfo &folder : temp.entryInfoList({kFolderPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        if (folder.ownerId() != me || mine.contains(folder.absoluteFilePath()))
            continue;
        const QString lockFile = QDir(folder.absoluteFilePath()).filePath(kLockName);
        // A folder without its lock is one whose copy is making it at this moment: its lock comes before any file.
        if (!QFileInfo::exists(lockFile))
            continue;
        QLockFile lock(lockFile);
        lock.setStaleLockTime(0);   // only a lock whose copy no longer runs is taken
        if (lock.tryLock(0))
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

PrivateFile::PrivateFile(const QString &pattern)
{
    setAutoRemove(true);
    if (!folder) {
        setErrorString(why);
        return;
    }
    setFileTemplate(QDir(folder->path()).filePath(pattern));
    open();
}

PrivateFile::~PrivateFile() = default;
