// Whether a database file can be read at all: the system's answer, told in plain words and never as damage.
#include "DatabaseCheck.h"
#include "Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DatabaseCheck {

namespace {

// The system's calls as the engine makes them (its own table of them, which may have been changed there): what
// the engine cannot read, these cannot either.
struct EngineCalls {
    int (*open)(const char *, int, int) = nullptr;
    int (*close)(int) = nullptr;
    int (*fstat)(int, struct stat *) = nullptr;
    ssize_t (*pread64)(int, void *, size_t, off_t) = nullptr;
    ssize_t (*read)(int, void *, size_t) = nullptr;

    EngineCalls()
    {
        sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
        const auto call = [vfs](const char *name) {
            return vfs && vfs->iVersion >= 3 && vfs->xGetSystemCall ? vfs->xGetSystemCall(vfs, name) : nullptr;
        };
        open = reinterpret_cast<int (*)(const char *, int, int)>(call("open"));
        close = reinterpret_cast<int (*)(int)>(call("close"));
        fstat = reinterpret_cast<int (*)(int, struct stat *)>(call("fstat"));
        pread64 = reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(call("pread64"));
        if (!pread64)
            pread64 = reinterpret_cast<ssize_t (*)(int, void *, size_t, off_t)>(call("pread"));
        read = reinterpret_cast<ssize_t (*)(int, void *, size_t)>(call("read"));
        if (!open)
            open = [](const char *path, int flags, int mode) { return ::open(path, flags, mode); };
        if (!close)
            close = ::close;
        if (!fstat)
            fstat = [](int fd, struct stat *st) { return ::fstat(fd, st); };
        if (!read)
            read = ::read;
    }
    // `len` bytes at `offset` of `fd` into `to`: the bytes read (fewer at the end of the file), or -1 with errno.
    ssize_t readAt(int fd, char *to, size_t len, off_t offset) const
    {
        for (;;) {
            ssize_t n;
            if (pread64) {
                n = pread64(fd, to, len, offset);
            } else {
                if (::lseek(fd, offset, SEEK_SET) != offset)
                    return -1;
                n = read(fd, to, len);
            }
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }
};

QString systemWord(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kAskForAccess = QStringLiteral("Ask whoever looks after this computer to give your sign-in on it the right to read and "
                                             "change the file and its folder, then try again.");
const QString kAskToLook = QStringLiteral("Ask whoever looks after this computer to look at it, then try again.");

// Why the file `file` could not be opened or read, from the system's answer `error`.
Unreadable fromSystem(const QString &file, int error)
{
    const QFileInfo fi(file);
    const QString folder = QDir::toNativeSeparators(fi.absolutePath());
    const QString word = systemWord(error);
    switch (error) {
    case ENOENT:
        if (!QFileInfo(fi.absolutePath()).isDir())
            return {ErrNotThere,
                    QStringLiteral("its folder \"%1\" is not there, or cannot be reached (%2)").arg(folder, word),
                    QStringLiteral("If the folder lies on another computer or on a disk that is not connected, connect it; if it "
                                   "was moved or renamed, put it back. Ask whoever looks after this computer if you cannot find it.")};
        return {ErrNotThere,
                QStringLiteral("it is not there: its folder holds no file of that name (it may have been moved, renamed or deleted)"),
                QStringLiteral("If the file was moved or renamed, put it back in its folder \"%1\". Ask whoever looks after this "
                               "computer if you cannot find it.").arg(folder)};
    case EACCES:
    case EPERM:
        if (QFileInfo(fi.absolutePath()).isDir() && ::access(QFile::encodeName(fi.absolutePath()).constData(), R_OK | X_OK) != 0)
            return {ErrUnreadable, QStringLiteral("this computer does not let the program into its folder \"%1\" (%2)").arg(folder, word),
                    kAskForAccess};
        return {ErrUnreadable, QStringLiteral("this computer does not let the program read it (%1)").arg(word), kAskForAccess};
    case EISDIR:
        return {ErrUnreadable, QStringLiteral("a folder of that name stands where the file should be"),
                QStringLiteral("Ask whoever looks after this computer to move that folder away and put the school's file back in "
                               "its place, then try again.")};
    case ENOTDIR:
        return {ErrUnreadable, QStringLiteral("a file stands where its folder \"%1\" should be").arg(folder),
                QStringLiteral("Ask whoever looks after this computer to put the school's folder back in its place, then try again.")};
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        return {ErrUnreadable, QStringLiteral("another program holds it (%1)").arg(word),
                QStringLiteral("Close the other program that holds it (a program that copies or backs up files, say), then try again.")};
    case ENOTCONN:
    case ESTALE:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENETDOWN:
    case ENETUNREACH:
    case ETIMEDOUT:
    case ENODEV:
    case ENXIO:
    case ENOMEDIUM:
        return {ErrUnreadable, QStringLiteral("the folder \"%1\" that holds it cannot be reached (%2)").arg(folder, word),
                QStringLiteral("Ask whoever looks after this computer to connect the folder again, then try again.")};
    case EMFILE:
    case ENFILE:
    case ENOMEM:
        return {ErrUnreadable, QStringLiteral("the system had no room to open it (%1)").arg(word),
                QStringLiteral("Close other programs and windows, then try again.")};
    case EIO:
        return {ErrUnreadable, QStringLiteral("the system could not read it (%1)").arg(word),
                QStringLiteral("The disk that holds it, or the connection to the computer it lies on, may be failing. Write nothing "
                               "more into this school; ask whoever looks after this computer to look at the disk, then try again.")};
    default:
        return {ErrUnreadable, QStringLiteral("the system would not read it (%1)").arg(word), kAskToLook};
    }
}

// The file open for reading through the engine's calls, closed at the end of its scope.
struct OpenFile {
    const EngineCalls calls;   // read afresh for each file: the engine's table may have been changed since
    int fd = -1;
    qint64 size = 0;
    std::optional<Unreadable> problem;
    explicit OpenFile(const QString &file)
    {
        // Not blocking: a named pipe in the file's place answers at once.
        fd = calls.open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
        if (fd < 0) {
            problem = fromSystem(file, errno);
            return;
        }
        struct stat st {};
        if (calls.fstat(fd, &st) != 0) {
            problem = fromSystem(file, errno);
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            problem = fromSystem(file, EISDIR);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            problem = Unreadable{ErrUnreadable, QStringLiteral("something that is no file (a device or a pipe) stands where the file should be"),
                                 QStringLiteral("Ask whoever looks after this computer to put the school's file back in its place, then try again.")};
            return;
        }
        size = st.st_size;
    }
    ~OpenFile()
    {
        if (fd >= 0)
            calls.close(fd);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    // Reads from 0 up to `end` (the file's size at most); the problem when the system stops before it.
    std::optional<Unreadable> readTo(const QString &file, qint64 end) const
    {
        end = std::min(end, size);
        std::vector<char> buffer(size_t(std::min<qint64>(std::max<qint64>(end, 1), qint64(1) << 20)));
        for (qint64 at = 0; at < end;) {
            const ssize_t n = calls.readAt(fd, buffer.data(), size_t(std::min<qint64>(end - at, qint64(buffer.size()))), off_t(at));
            if (n < 0) {
                Unreadable u = fromSystem(file, errno);
                if (at > 0)
                    u.why = QStringLiteral("%1, after the first %2 of its %3 bytes").arg(u.why).arg(at).arg(size);
                return u;
            }
            if (n == 0) {
                // The system gave fewer bytes than the file holds by its size: the rest is not known.
                Unreadable u = fromSystem(file, EIO);
                u.why = QStringLiteral("the system gave only the first %1 of its %2 bytes").arg(at).arg(size);
                return u;
            }
            at += n;
        }
        return std::nullopt;
    }
};


} // namespace

std::optional<Unreadable> unreadable(const QString &file)
{
    const OpenFile f(file);
    if (f.problem)
        return f.problem;
    return f.readTo(file, 100);
}

std::optional<Unreadable> unreadableToItsEnd(const QString &file)
{
    const OpenFile f(file);
    if (f.problem)
        return f.problem;
    return f.readTo(file, f.size);
}

std::optional<Unreadable> unreadableOnFailure(const QString &file, int rc)
{
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
    case SQLITE_IOERR: {
        if (std::optional<Unreadable> u = unreadableToItsEnd(file))
            return u;
        // A page read short of a file that reads whole to its end: the file is shorter than it says it is,
        // which is damage.
        if (rc == SQLITE_IOERR_SHORT_READ)
            return std::nullopt;
        const QString engine = QString::fromUtf8(sqlite3_errstr(rc));
        if ((rc & 0xff) == SQLITE_IOERR)
            return Unreadable{ErrUnreadable, QStringLiteral("the system could not read it (%1)").arg(engine),
                              fromSystem(file, EIO).todo};
        return Unreadable{ErrUnreadable, QStringLiteral("the system would not open it (%1)").arg(engine), kAskToLook};
    }
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return unreadableToItsEnd(file);
    default:
        return std::nullopt;
    }
}

QString unreadableText(const QString &file, const Unreadable &u, const QString &outcome)
{
    QString text = QStringLiteral("The school's database \"%1\" could not be read: %2.\rNothing has been found wrong inside it; "
                                  "it was left as it was.")
                       .arg(QDir::toNativeSeparators(file), u.why);
    if (!outcome.isEmpty())
        text += QLatin1Char('\r') + outcome;
    return text + QLatin1Char('\r') + u.todo;
}

void raiseUnreadable(const QString &file, const Unreadable &u, const QString &outcome)
{
    throw DbError(u.number, unreadableText(file, u, outcome));
}

} // namespace DatabaseCheck
