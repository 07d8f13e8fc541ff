// Whether a database file can be read at all: the system's answer, told in plain words and never as damage.
#include "DatabaseCheck.h"
#include "Database.h"
#include "PrivateFolder.h"
#include "TestHook.h"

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

#include <functional>
#include <optional>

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
    int (*stat)(const char *, struct stat *) = nullptr;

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
        stat = reinterpret_cast<int (*)(const char *, struct stat *)>(call("stat"));
        if (!stat)
            stat = [](const char *path, struct stat *st) { return ::stat(path, st); };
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

TestHook g_readingHook;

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

// The file open for reading through the engine's own file layer, closed at the end of its scope. Through it, and
// not by a handle of our own: the system lets go of every lock a program holds on a file when the program closes
// any handle on that file, and the engine's layer keeps the handle open, as it does its own, while a connection of
// the program holds a lock on the school (the check's copy reading, a save writing); another copy of the program
// could otherwise write under them.
struct OpenFile {
    const EngineCalls calls;   // read afresh for each file: the engine's table may have been changed since
    sqlite3_vfs *vfs = sqlite3_vfs_find(nullptr);
    sqlite3_filename name = nullptr;
    std::vector<char> handle;
    bool opened = false;
    qint64 size = 0;
    std::optional<Unreadable> problem;
    explicit OpenFile(const QString &file)
    {
        const QByteArray path = QFile::encodeName(file);
        struct stat st {};
        // Looked at before it is opened: a folder or a named pipe in the file's place is not opened at all.
        if (calls.stat(path.constData(), &st) != 0) {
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
        if (!vfs) {
            problem = fromSystem(file, EIO);
            return;
        }
        name = sqlite3_create_filename(path.constData(), "", "", 0, nullptr);
        handle.assign(size_t(vfs->szOsFile), 0);
        errno = 0;
        int flags = 0;
        const int rc = vfs->xOpen(vfs, name, file_(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
        if (rc != SQLITE_OK) {
            const int error = errno;
            if (file_()->pMethods)
                file_()->pMethods->xClose(file_());
            problem = fromSystem(file, error ? error : EIO);
            return;
        }
        opened = true;
        sqlite3_int64 bytes = 0;
        errno = 0;
        if (file_()->pMethods->xFileSize(file_(), &bytes) != SQLITE_OK) {
            problem = fromSystem(file, errno ? errno : EIO);
            return;
        }
        size = bytes;
    }
    ~OpenFile()
    {
        if (opened)
            file_()->pMethods->xClose(file_());
        sqlite3_free_filename(name);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    sqlite3_file *file_() const { return reinterpret_cast<sqlite3_file *>(const_cast<char *>(handle.data())); }
    // `len` bytes at `offset` into `to`: the bytes read (fewer at the end of the file: 0 when none), or -1 with errno.
    ssize_t readAt(char *to, size_t len, off_t offset) const
    {
        errno = 0;
        const int rc = file_()->pMethods->xRead(file_(), to, int(len), sqlite3_int64(offset));
        if (rc == SQLITE_OK)
            return ssize_t(len);
        if (rc == SQLITE_IOERR_SHORT_READ) {
            // The layer fills what the system did not give with zeros: how much it gave is the most that reads whole.
            size_t whole = 0, shortAt = len;
            while (shortAt - whole > 1) {
                const size_t mid = whole + (shortAt - whole) / 2;
                if (file_()->pMethods->xRead(file_(), to, int(mid), sqlite3_int64(offset)) == SQLITE_OK)
                    whole = mid;
                else
                    shortAt = mid;
            }
            return ssize_t(whole);
        }
        if (errno == 0)
            errno = EIO;
        return -1;
    }
    // Reads from 0 up to `end` (the file's size at most); the problem when the system stops before it. `progress`,
    // when given, hears how far it has got before each part and stops it by saying false (`stopped` set).
    std::optional<Unreadable> readTo(const QString &file, qint64 end, const std::function<bool(qint64, qint64)> &progress = {},
                                     bool *stopped = nullptr, bool toItsEnd = false) const
    {
        end = std::min(end, size);
        std::vector<char> buffer(size_t(std::min<qint64>(std::max<qint64>(end, 1), qint64(1) << 20)));
        for (qint64 at = 0; at < end;) {
            if (progress && !progress(at, end)) {
                if (stopped)
                    *stopped = true;
                return std::nullopt;
            }
            if (toItsEnd)
                g_readingHook();
            const ssize_t n = readAt(buffer.data(), size_t(std::min<qint64>(end - at, qint64(buffer.size()))), off_t(at));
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
    return f.readTo(file, f.size, {}, nullptr, true);
}

std::optional<Unreadable> unreadableToItsEnd(const QString &file, const std::function<bool(qint64, qint64)> &progress, bool &stopped)
{
    stopped = false;
    const OpenFile f(file);
    if (f.problem)
        return f.problem;
    return f.readTo(file, f.size, progress, &stopped, true);
}

void setReadingHook(std::function<void()> hook) { g_readingHook.set(std::move(hook)); }

Unreadable unreadableBySystem(const QString &file, int error) { return fromSystem(file, error); }

int statAsEngine(const QString &path, struct ::stat &st)
{
    const EngineCalls calls;
    return calls.stat(QFile::encodeName(path).constData(), &st);
}

namespace {

// True for an extended code of the engine that says a read of the file failed (or the engine's primary code alone,
// which does not say what failed).
bool failedReading(int rc)
{
    switch (rc) {
    case SQLITE_IOERR:
    case SQLITE_IOERR_READ:
    case SQLITE_IOERR_SHORT_READ:
    case SQLITE_IOERR_FSTAT:
    case SQLITE_IOERR_MMAP:
    case SQLITE_IOERR_CORRUPTFS:
        return true;
    default:
        return false;
    }
}

// True for a failure of the system's whose error says why the file could not be read: its error stands for itself.
bool tellsWhy(int systemError) { return systemError != 0 && systemError != EINTR; }

} // namespace

std::optional<Unreadable> unreadableOnFailure(const QString &file, int rc, int systemError)
{
    switch (rc & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        if (std::optional<Unreadable> u = unreadableToItsEnd(file))
            return u;
        if ((rc & 0xff) == SQLITE_CANTOPEN && tellsWhy(systemError))
            return fromSystem(file, systemError);
        return Unreadable{ErrUnreadable, QStringLiteral("the system would not open it (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                          kAskToLook};
    case SQLITE_IOERR: {
        // A lock, a write, a sync, a journal or shared memory that could not be made: no read of the file failed.
        if (!failedReading(rc))
            return std::nullopt;
        if (std::optional<Unreadable> u = unreadableToItsEnd(file))
            return u;
        // A page read short of a file that reads whole to its end: the file is shorter than it says it is,
        // which is damage.
        if (rc == SQLITE_IOERR_SHORT_READ)
            return std::nullopt;
        // A read the system refused, though it gives the file now: its error says why.
        if (rc != SQLITE_IOERR && tellsWhy(systemError))
            return fromSystem(file, systemError);
        if (rc != SQLITE_IOERR)
            return Unreadable{ErrUnreadable, QStringLiteral("the system could not read it (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                              fromSystem(file, EIO).todo};
        return std::nullopt;
    }
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return unreadableToItsEnd(file);
    default:
        return std::nullopt;
    }
}

namespace {
// The system's error of the failed call of the system under the engine's failure on `db`: the engine's record of
// it, or, when a later call of the connection's wrote over that (a statement reset after it failed), the error the
// failing file itself kept (the journal's for a write, the school's own for a read, then the other).
int systemErrorOf(sqlite3 *db, bool reading)
{
    if (const int e = sqlite3_system_errno(db); e != 0)
        return e;
    const auto kept = [](sqlite3_file *file) {
        int e = 0;
        if (file && file->pMethods && file->pMethods->xFileControl && file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &e) == SQLITE_OK)
            return e;
        return 0;
    };
    sqlite3_file *main = nullptr, *journal = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &main) != SQLITE_OK)
        main = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) != SQLITE_OK)
        journal = nullptr;
    const int first = kept(reading ? main : journal);
    return first != 0 ? first : kept(reading ? journal : main);
}
} // namespace

EngineFailure engineFailure(sqlite3 *db, int rc)
{
    EngineFailure f;
    f.code = rc;
    // A primary code came from a call on the connection, whose own code is the extended one of the same failure
    // (unless a later call changed it). An extended one may come from elsewhere (a file's own methods called
    // straight): the connection's last failure may be another's.
    if (db) {
        const int extended = sqlite3_extended_errcode(db);
        if (rc == (rc & 0xff) ? (extended & 0xff) == rc : extended == rc) {
            f.code = extended;
            f.words = QString::fromUtf8(sqlite3_errmsg(db));
            if ((f.code & 0xff) == SQLITE_IOERR || (f.code & 0xff) == SQLITE_CANTOPEN)
                f.systemError = systemErrorOf(db, failedReading(f.code));
        }
    }
    if (f.words.isEmpty())
        f.words = QString::fromUtf8(sqlite3_errstr(f.code));
    return f;
}

namespace {

const QString kFailingDisk = QStringLiteral("The disk that holds it, or the connection to the computer it lies on, may be failing. "
                                            "Write nothing more into this school; ask whoever looks after this computer to look at "
                                            "the disk, then try again.");

QString nativeFolderOf(const QString &file) { return QDir::toNativeSeparators(QFileInfo(file).absolutePath()); }

// The device of `path`, when the system tells it.
std::optional<dev_t> deviceOf(const QString &path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st.st_dev;
}

// No room to write: a save writes beside the school (its journal) and into it; the engine's working files of a
// read (a sort, a statement's own journal) lie in the temporary folder. A save names the temporary folder too when
// it lies on another disk: a long save's working files may have filled that one.
DbError noRoom(const QString &file, Step step, const QString &outcome)
{
    const QString school = nativeFolderOf(file);
    const QString temp = temporaryFolderName();
    const QString name = QDir::toNativeSeparators(file);
    QString text;
    if (step == Step::Read) {
        text = QStringLiteral("The school's database \"%1\" could not be read: there is no room left on the disk of the temporary "
                              "folder \"%2\" for the working files that reading it takes.\r%3Make room on the disk of that "
                              "folder, then try again.")
                   .arg(name, temp, outcome.isEmpty() ? QString() : outcome + QLatin1Char('\r'));
    } else {
        const std::optional<dev_t> schoolDisk = deviceOf(QFileInfo(file).absolutePath()), tempDisk = deviceOf(QDir::tempPath());
        const bool apart = schoolDisk && tempDisk && *schoolDisk != *tempDisk;
        text = QStringLiteral("The school's database \"%1\" could not be written: there is no room left on the disk of its folder "
                              "\"%2\"%3.\r%4Make room on the disk of %5, then try again.")
                   .arg(name, school,
                        apart ? QStringLiteral(", or on that of the temporary folder \"%1\"").arg(temp) : QString(),
                        outcome.isEmpty() ? QString() : outcome + QLatin1Char('\r'),
                        apart ? QStringLiteral("whichever of the two is full") : QStringLiteral("that folder"));
    }
    return DbError::toldWhole(SQLITE_FULL, text);
}

QString withOutcome(const QString &text, const QString &outcome, const QString &todo)
{
    return text + QLatin1Char('\r') + (outcome.isEmpty() ? QString() : outcome + QLatin1Char('\r')) + todo;
}

// What to do about a write the system refused with `error`.
QString notWrittenTodo(int error)
{
    switch (error) {
    case EIO:
        return kFailingDisk;
    case EACCES:
    case EPERM:
        return kAskForAccess;
    case EROFS:
        return QStringLiteral("Ask whoever looks after this computer to let the program write on that disk again, then try again.");
    case ENOLCK:
        return QStringLiteral("Ask whoever looks after this computer to let programs lock files on the disk that holds the school "
                              "(a folder shared over the network may not allow it), then try again.");
    default:
        return kAskToLook;
    }
}

// The system's words for `error`, or the engine's when it gave none.
QString systemOrEngine(int error, const EngineFailure &f)
{
    return tellsWhy(error) ? systemWord(error) : QString::fromUtf8(sqlite3_errstr(f.code));
}

// The file could not be written, or made ready for writing: what the engine's extended code says failed.
DbError notWritten(const QString &file, const EngineFailure &f, Step step, const QString &outcome)
{
    const QString name = QDir::toNativeSeparators(file);
    const QString folder = nativeFolderOf(file);
    const int error = f.systemError;
    const QString words = systemOrEngine(error, f);
    QString why;
    switch (f.code) {
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
        why = QStringLiteral("the system could not make sure that what was written reached the disk (%1)").arg(words);
        break;
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
    case SQLITE_IOERR_SHMLOCK:
        why = QStringLiteral("the system would not lock it for the program (%1)").arg(words);
        break;
    case SQLITE_IOERR_SHMOPEN:
    case SQLITE_IOERR_SHMSIZE:
    case SQLITE_IOERR_SHMMAP:
        why = QStringLiteral("the file it shares with other programs beside it could not be made in its folder \"%1\" (%2)").arg(folder, words);
        break;
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_DELETE_NOENT:
        why = QStringLiteral("the file a save keeps beside it (its journal) could not be removed from its folder \"%1\" (%2)").arg(folder, words);
        break;
    case SQLITE_IOERR_TRUNCATE:
        why = QStringLiteral("the system would not change its length (%1)").arg(words);
        break;
    default:
        if ((f.code & 0xff) == SQLITE_CANTOPEN) {
            // The school's own file is open: what could not be made is a file beside it, or a working file of a read.
            if (step == Step::Read)
                why = QStringLiteral("a working file of the engine could not be made in the temporary folder \"%1\" (%2)")
                          .arg(temporaryFolderName(), tellsWhy(error) ? notWrittenWhy(error, words) : words);
            else
                why = QStringLiteral("the file a save keeps beside it (its journal) could not be made in its folder \"%1\": %2")
                          .arg(folder, tellsWhy(error) ? notWrittenWhy(error, words) : words);
        } else if (f.code == SQLITE_READONLY_DIRECTORY) {
            // The journal is made anew for each save: a folder the program may not write in refuses it.
            why = QStringLiteral("the file a save keeps beside it (its journal) could not be made in its folder \"%1\": %2")
                      .arg(folder, notWrittenWhy(EACCES, QString()));
        } else if ((f.code & 0xff) == SQLITE_READONLY) {
            why = error == EROFS || f.code == SQLITE_READONLY ? QStringLiteral("the program may only read it here") : words;
        } else {
            why = QStringLiteral("the system would not write it (%1)").arg(words);
        }
        break;
    }
    const bool lock = f.code == SQLITE_IOERR_LOCK || f.code == SQLITE_IOERR_RDLOCK || f.code == SQLITE_IOERR_UNLOCK
                      || f.code == SQLITE_IOERR_CHECKRESERVEDLOCK || f.code == SQLITE_IOERR_SHMLOCK;
    const QString todo = lock ? notWrittenTodo(ENOLCK)
                         : f.code == SQLITE_READONLY_DIRECTORY || ((f.code & 0xff) == SQLITE_READONLY && !tellsWhy(error)) ? kAskForAccess
                                                                                  : notWrittenTodo(error);
    // What could not be done: a save writes; an opening or a read that the system refused a lock, say, wrote nothing.
    const QString lead = step == Step::Save ? QStringLiteral("could not be written")
                         : step == Step::Open ? QStringLiteral("could not be opened")
                                              : QStringLiteral("could not be used");
    return DbError(f.code & 0xff, withOutcome(QStringLiteral("The school's database \"%1\" %2: %3.").arg(name, lead, why), outcome, todo));
}

DbError locked(const QString &file, const EngineFailure &f, const QString &outcome)
{
    return DbError(f.code & 0xff,
                   withOutcome(QStringLiteral("The school's database \"%1\" is kept busy by another program: the program waited "
                                              "%2 seconds for it in vain.")
                                   .arg(QDir::toNativeSeparators(file))
                                   .arg(LockWaitMs / 1000),
                               outcome,
                               QStringLiteral("Wait until the other program (another copy of this program saving, or a program "
                                              "that copies or backs up files) has done, then try again.")));
}

// What the engine found wrong in `file`, as damage is told: a file that does not start as a database is none.
QString foundIn(const QString &file, const QString &engineWords)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly) && f.read(16) != QByteArrayLiteral("SQLite format 3\0"))
        return QStringLiteral("it is not a database");
    return QStringLiteral("the database is damaged:\r") + engineWords;
}

// What is told of the file `file` read to its end, the engine having failed reading it (`engineWords`).
DbError toldRead(const QString &file, const std::optional<Unreadable> &u, const QString &engineWords, const QString &outcome)
{
    if (u)
        return DbError(u->number, unreadableText(file, *u, outcome));
    return DbError(ErrDamaged, damagedText(file, foundIn(file, engineWords), outcome));
}

} // namespace

std::optional<DbError> causeOf(const QString &file, const EngineFailure &f, Step step, const QString &outcome, bool mayReadWhole)
{
    const int primary = f.code & 0xff;
    // Damage, or pages the system did not give (a page read short is zeros to the engine): the file read to its end
    // tells which.
    const auto readToTell = [&]() -> DbError {
        if (mayReadWhole)
            return toldRead(file, unreadableToItsEnd(file), f.words, outcome);
        return DbError::toBeRead(ErrUnreadable,
                                 QStringLiteral("The school's database \"%1\" could not be read whole (%2).\r%3Whether the disk "
                                                "that holds it failed or the file is damaged is not known yet: close the school and "
                                                "open it again; its opening tells which.")
                                     .arg(QDir::toNativeSeparators(file), f.words, outcome.isEmpty() ? QString() : outcome + QLatin1Char('\r')),
                                 DbError::ToRead{file, outcome, f.words, step == Step::Open});
    };
    switch (primary) {
    case SQLITE_FULL:
        return noRoom(file, step, outcome);
    case SQLITE_IOERR:
        if (outOfRoom(f.systemError))
            return noRoom(file, step, outcome);
        if (failedReading(f.code)) {
            // The system's error of the read says why; without it, the file read to its end does.
            if (f.code != SQLITE_IOERR_SHORT_READ && tellsWhy(f.systemError) && f.systemError != ENOMEM)
                return DbError(ErrUnreadable, unreadableText(file, fromSystem(file, f.systemError), outcome));
            return readToTell();
        }
        return notWritten(file, f, step, outcome);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        if (step == Step::Open) {
            if (std::optional<Unreadable> u = unreadable(file))
                return DbError(u->number, unreadableText(file, *u, outcome));
            if (primary == SQLITE_CANTOPEN && tellsWhy(f.systemError))
                return DbError(ErrUnreadable, unreadableText(file, fromSystem(file, f.systemError), outcome));
            return DbError(ErrUnreadable, unreadableText(file, Unreadable{ErrUnreadable,
                                                                          QStringLiteral("the system would not open it (%1)").arg(f.words),
                                                                          kAskToLook},
                                                         outcome));
        }
        if (primary == SQLITE_CANTOPEN && outOfRoom(f.systemError))
            return noRoom(file, step, outcome);
        return notWritten(file, f, step, outcome);
    case SQLITE_READONLY:
        if (f.code == SQLITE_READONLY_DBMOVED) {
            // The engine takes a file whose place it cannot look at for one moved: the system's answer tells.
            struct stat st {};
            errno = 0;
            if (statAsEngine(file, st) != 0 && errno != ENOENT && errno != 0)
                return DbError(ErrUnreadable, unreadableText(file, fromSystem(file, errno), outcome));
            return DbError(ErrNotThere, goneText(file, outcome));
        }
        return notWritten(file, f, step, outcome);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return readToTell();
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return locked(file, f, outcome);
    default:
        return std::nullopt;
    }
}

std::optional<DbError> toldOnceRead(const DbError &e, const std::function<bool(qint64, qint64)> &progress)
{
    if (!e.toRead())
        return e;
    const DbError::ToRead &r = *e.toRead();
    bool stopped = false;
    const std::optional<Unreadable> u = unreadableToItsEnd(r.file, progress, stopped);
    if (stopped)
        return std::nullopt;
    return toldRead(r.file, u, r.engineWords, r.outcome);
}

QString goneText(const QString &file, const QString &outcome)
{
    return QStringLiteral("The database '%1' has been deleted or replaced by another program since it was opened here; %2 Open the "
                          "company again.")
        .arg(QDir::toNativeSeparators(file), outcome.isEmpty() ? QStringLiteral("nothing was saved.") : outcome.at(0).toLower() + outcome.mid(1));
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
