#include "HuffmanFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <future>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace HuffmanDetail {

bool fileExists(const QString &path)
{
    const QFileInfo fi(path);
    return !path.isEmpty() && fi.exists() && fi.isFile();
}

bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}

QByteArray readWhole(const QString &path, const char *source)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const qint64 size = f.size();
    QByteArray data;
    try {
        data.resize(size);
    } catch (const std::bad_alloc &) {
        fail(Kind::FileAccess, source, QStringLiteral("Out of memory reading \"%1\"").arg(QDir::toNativeSeparators(path)));
    }
    qint64 got = 0;
    while (got < size) {
        const qint64 r = f.read(data.data() + got, size - got);
        if (r <= 0)
            break;
        got += r;
    }
    if (got != size || !f.atEnd())
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be read completely: %2")
                 .arg(QDir::toNativeSeparators(path), f.errorString()));
    return data;
}

bool syncFile(QFile &f)
{
    if (!f.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(f.handle()) == 0;
#else
    return ::fsync(f.handle()) == 0;
#endif
}

// A new file of a unique name in `dir`, opened for writing; its name is returned.
QString createWorkFile(QFile &f, const QString &dir, const QString &base, const QString &suffix, const char *source)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = base + QStringLiteral("_bk_")
                             + QString::number(QRandomGenerator::global()->generate() | 0x10000000u, 16)
                             + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        f.setFileName(QDir(dir).filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return f.fileName();
        if (f.exists())
            continue;
        break;
    }
    fail(Kind::FileAccess, source,
         QStringLiteral("A work file cannot be made in \"%1\": %2").arg(QDir::toNativeSeparators(dir), f.errorString()));
}

namespace {

#ifdef Q_OS_UNIX
// A work file written at offsets from several threads at once. Each finished stretch is handed to the
// disk at once, so that the sync at the end finds little left to do.
class FileTarget : public PackTarget {
public:
    explicit FileTarget(int fd) : m_fd(fd) {}
    bool put(qint64 at, const uchar *bytes, qint64 len) override
    {
        while (len > 0) {
            const ssize_t w = ::pwrite(m_fd, bytes, size_t(len), off_t(at));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                // The largest file the system lets the program write is a full disk as far as the backup goes.
                m_error.store(w < 0 && errno != EFBIG ? errno : ENOSPC);
                return false;
            }
            bytes += w;
            at += w;
            len -= w;
        }
        return true;
    }
    void settled(qint64 at, qint64 len) override
    {
#ifdef Q_OS_LINUX
        if (len > 0)
            sync_file_range(m_fd, off_t(at), off_t(len), SYNC_FILE_RANGE_WRITE);
#else
        Q_UNUSED(at);
        Q_UNUSED(len);
#endif
    }
    QString errorString() const { return QString::fromLocal8Bit(std::strerror(m_error.load())); }

private:
    int m_fd;
    std::atomic<int> m_error{0};
};
#endif

} // namespace

void encodeToFile(clsHuffman *owner, PackSource &source, const uchar *data, qint64 n, const QString &dest, int from,
                  const char *name, const std::function<void()> &beforeReplacing)
{
    const auto stopHere = [owner] {
        if (owner)
            owner->ThrowIfStopped();
    };
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        fail(Kind::FileAccess, name,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(dest), out.errorString()));
    const auto writeFailed = [&](const QString &why) {
        // No room on the disk, or a file that reached the largest size the system lets the program write (a
        // limit set with ulimit -f; a short write says no more): the folder is at fault, not the program.
        const int error = errno;
        bool noRoom = error == ENOSPC || error == EDQUOT || error == EFBIG || why == QString::fromLocal8Bit(std::strerror(ENOSPC));
#ifdef Q_OS_UNIX
        rlimit limit{};
        noRoom = noRoom || (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && out.size() >= qint64(limit.rlim_cur));
#endif
        if (noRoom)
            fail(Kind::NoRoom, name,
                 QStringLiteral("The file \"%1\" could not be written: there is no room left for it in the folder \"%2\", and "
                                "nothing was kept of it.\n\nMake room on the disk of that folder, or choose another folder, then "
                                "try again.")
                     .arg(QDir::toNativeSeparators(dest), QDir::toNativeSeparators(QFileInfo(dest).absolutePath())));
        fail(Kind::FileAccess, name,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(dest), why));
    };
    const auto readFailed = [&] { fail(Kind::FileAccess, name, QStringLiteral("The data to pack could not be read")); };
    QByteArray whole;   // the bytes read from a source that is not in memory, when they are needed whole
    const auto needWhole = [&] {
        if (data)
            return;
        if (n > clsHuffman::MaxDataLength)
            fail(Kind::TooLarge, kEncodeSource, QStringLiteral("The data are too large to be packed (2 GB or more)"));
        try {
            whole = QByteArray(qsizetype(n), Qt::Uninitialized);
        } catch (const std::bad_alloc &) {
            fail(Kind::FileAccess, name, QStringLiteral("Out of memory reading the data to pack"));
        }
        uchar *w = reinterpret_cast<uchar *>(whole.data());
        for (qint64 at = 0; at < n; at += kSourceStep) {
            const qint64 len = std::min(kSourceStep, n - at);
            const uchar *b = source.bytes(at, len, w + at);
            if (!b)
                readFailed();
            if (b != w + at)
                std::memcpy(w + at, b, size_t(len));
        }
        data = w;
    };
    // The digest of the data is taken while they are packed, from the same source, on half as many
    // threads as the packing takes: it has the packing's time to finish in, and leaves the packing
    // (and the window that follows its progress) most of the processor.
    const auto digestWork = [&source, n]() -> QByteArray {
        return digestOfSource(source, n, std::max(1, workerThreads() / 2));
    };
    std::future<QByteArray> digest;
    try {
        digest = std::async(n >= kPackThreadMinBytes ? std::launch::async : std::launch::deferred, digestWork);
    } catch (const std::system_error &) {
        digest = std::async(std::launch::deferred, digestWork);   // no thread to be had: taken when wanted
    }
    // The trailer of the container of `length` bytes, once the data's digest is there.
    const auto trailer = [&](qint64 length) {
        const QByteArray d = digest.get();
        stopHere();
        if (d.size() != kDigestSize)
            readFailed();
        return trailerFor(d, length);
    };
    QByteArray packed;
    int writeFrom = from + (100 - from) * 9 / 10;
    bool written = false;
#ifdef Q_OS_UNIX
    if (n >= kPackThreadMinBytes && n <= clsHuffman::MaxDataLength) {
        ProgressSink progress(owner, from, 99);
        LargePack lp(source, n);
        if (lp.plan(progress)) {
            FileTarget target(out.handle());
            std::vector<EdgeByte> shared;
            bool ok = target.put(0, reinterpret_cast<const uchar *>(lp.header.constData()), lp.header.size())
                      && lp.encode(target, progress, shared);
            if (lp.readFailed.load())
                readFailed();
            for (const EdgeByte &b : shared)
                ok = ok && target.put(b.at, &b.bits, 1);
            if (ok) {
                const QByteArray t = trailer(lp.total);
                ok = target.put(lp.total, reinterpret_cast<const uchar *>(t.constData()), t.size());
            }
            if (!ok)
                writeFailed(target.errorString());
            written = true;
        } else if (lp.readFailed.load()) {
            readFailed();
        } else {
            needWhole();
            packed = storedForm(data, n);
            writeFrom = from + (99 - from) * 12 / 100;
        }
    }
#endif
    if (!written && packed.isEmpty()) {
        needWhole();
        ProgressSink progress(owner, from, writeFrom);
        packed = pack(data, n, progress);
    }
    if (!written) {
        packed += trailer(packed.size());
        ProgressSink progress(owner, writeFrom, 100);
        constexpr qint64 chunk = qint64(4) << 20;
        const qint64 total = packed.size();
        for (qint64 at = 0; at < total; at += chunk) {
            const qint64 len = std::min(chunk, total - at);
            if (out.write(packed.constData() + at, len) != len)
                writeFailed(out.errorString());
            progress.at(100, at + len, total + 1, 0);
        }
    }
    // Durable first, then in place (which frees an earlier backup's space, no small work either).
    if (!out.flush())
        writeFailed(out.errorString());
    stopHere();
    const int fd = out.handle();
#ifdef Q_OS_WIN
    if (_commit(fd) != 0)
#else
    if (::fsync(fd) != 0)
#endif
        writeFailed(QString::fromLocal8Bit(std::strerror(errno)));
    stopHere();
    if (beforeReplacing)
        beforeReplacing();   // what it raises leaves an earlier `dest` as it was; the work file goes
    stopHere();
    if (!out.commit())
        writeFailed(out.errorString());
    ProgressSink(owner).raise(100);
}

} // namespace HuffmanDetail
