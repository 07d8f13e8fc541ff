#pragma once
// The packer's files (for the files of the packer only): reading a whole file, making a work file
// durable and putting it in place, and packing a run into a container file.
#include "HuffmanThreads.h"

#include <QDir>
#include <QFile>
#include <QString>

#if defined(Q_OS_UNIX)
#include <sys/mman.h>
#endif

namespace HuffmanDetail {

bool fileExists(const QString &path);
bool sameFile(const QString &a, const QString &b);
QByteArray readWhole(const QString &path, const char *source);
// Flushes `f` and makes it durable.
bool syncFile(QFile &f);
// A new file of a unique name in `dir`, opened for writing; its name is returned.
QString createWorkFile(QFile &f, const QString &dir, const QString &base, const QString &suffix, const char *source);

// A file's bytes for reading: mapped where the system allows, else read into memory.
class FileView {
public:
    FileView(const QString &path, const char *source) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            fail(Kind::FileAccess, source,
                 QStringLiteral("The file \"%1\" cannot be read: %2").arg(QDir::toNativeSeparators(path), m_file.errorString()));
        m_size = m_file.size();
        if (m_size > 0)
            m_map = m_file.map(0, m_size);
        if (m_map) {
#if defined(Q_OS_UNIX)
            const quintptr first = quintptr(m_map) & ~quintptr(4095);
            madvise(reinterpret_cast<void *>(first), size_t(quintptr(m_map) + quintptr(m_size) - first),
                    MADV_SEQUENTIAL | MADV_WILLNEED);
#endif
        } else {
            m_file.close();
            m_copy = readWhole(path, source);
            m_size = m_copy.size();
        }
    }
    const uchar *data() const { return m_map ? m_map : reinterpret_cast<const uchar *>(m_copy.constData()); }
    qint64 size() const { return m_size; }

private:
    QFile m_file;
    uchar *m_map = nullptr;
    QByteArray m_copy;
    qint64 m_size = 0;
};

// Packs the `n` bytes of `source` into a container written as `dest` (`data`: the same bytes in
// memory, or null): to a work file beside it first, which replaces an existing `dest` in one rename
// once complete and durable. A large run is written as its pieces are packed and shows as `from` to
// 99 of the bar; a short one is packed first (`from` to 90) and written after (to 100). 100 is
// raised once the file is in place. The owner's stop is asked at every change of the progress and
// between the steps after it, up to the moment the file goes in place. `beforeReplacing` runs once the
// work file is durable, before it goes in place.
void encodeToFile(clsHuffman *owner, PackSource &source, const uchar *data, qint64 n, const QString &dest, int from,
                  const char *name, const std::function<void()> &beforeReplacing = {});

} // namespace HuffmanDetail
