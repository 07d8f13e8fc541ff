#pragma once
// The bytes of a packed file as the packer writes them, worked out here on their own so that a test
// pins the stored format: the container, then the digest of the data, the container's length (8 bytes),
// the trailer's version (4 bytes) and the tag "OrchDgst". The digest is SHA-256 over the data's length
// (8 bytes) and the SHA-256 of each MiB of the data in order. Numbers are little-endian.
#include <QByteArray>
#include <QCryptographicHash>
#include <QtEndian>

namespace PackedFile {

inline constexpr int kTrailerSize = 52;

inline QByteArray digestOf(const QByteArray &data)
{
    QCryptographicHash top(QCryptographicHash::Sha256);
    uchar length[8];
    qToLittleEndian<quint64>(quint64(data.size()), length);
    top.addData(QByteArrayView(reinterpret_cast<const char *>(length), 8));
    constexpr qsizetype piece = qsizetype(1) << 20;
    for (qsizetype at = 0; at < data.size(); at += piece)
        top.addData(QCryptographicHash::hash(QByteArrayView(data).sliced(at, std::min(piece, data.size() - at)),
                                             QCryptographicHash::Sha256));
    return top.result();
}

inline QByteArray withDigest(const QByteArray &container, const QByteArray &data, quint32 version = 1)
{
    QByteArray t = digestOf(data);
    uchar number[12];
    qToLittleEndian<quint64>(quint64(container.size()), number);
    qToLittleEndian<quint32>(version, number + 8);
    t.append(reinterpret_cast<const char *>(number), 12);
    return container + t + QByteArray("OrchDgst");
}

} // namespace PackedFile
