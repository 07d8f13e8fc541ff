/*
 * Reads a finished workbook back as a ZIP container and finds the first part that is damaged. The
 * directory at the end of the file leads to each part's local header and data; unpack() runs the
 * data through keep(), which gathers length, CRC-32 and both ends without holding the whole part.
 * Those are compared with the directory's figures, and wholeXml() then looks at the two ends of an
 * XML part.
 */
#include "export/WorkbookCheck.h"

#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace SpreadsheetExport {

namespace {

// ZIP numbers are little-endian at any alignment, so they are put together byte by byte: 50 4b 05
// 06 reads as 0x06054b50.
quint32 le16(const uchar *p) { return quint32(p[0]) | quint32(p[1]) << 8; }
quint32 le32(const uchar *p) { return le16(p) | le16(p + 2) << 16; }

constexpr quint32 kEndOfDirectory = 0x06054b50, kDirectoryEntry = 0x02014b50, kLocalHeader = 0x04034b50;

// What a part holds: its length, its CRC-32, and its first and last bytes.
struct Unpacked {
    bool ok = false;
    quint64 size = 0;
    uLong crc = crc32(0, nullptr, 0);
    QByteArray head, tail;
};

constexpr qsizetype kEnds = 512;

// Called once per chunk, in order, as the CRC runs on from the previous call. After chunks of
// 65536 and 100 bytes, the tail holds the last 412 bytes of the first and all 100 of the second.
void keep(Unpacked &u, const char *bytes, qsizetype n)
{
    if (u.head.size() < kEnds)
        u.head.append(bytes, std::min(n, kEnds - u.head.size()));
    u.tail.append(bytes + std::max<qsizetype>(0, n - kEnds), std::min(n, kEnds));
    if (u.tail.size() > kEnds)
        u.tail.remove(0, u.tail.size() - kEnds);
    u.size += quint64(n);
    u.crc = crc32(u.crc, reinterpret_cast<const Bytef *>(bytes), uInt(n));
}

Unpacked unpack(const uchar *data, quint64 packedSize, quint32 method)
{
    Unpacked u;
    if (method == 0) {   // stored
        keep(u, reinterpret_cast<const char *>(data), qsizetype(packedSize));
        // Stored data has no stream to fail; damage shows later, in the size and CRC comparison.
        u.ok = true;
        return u;
    }
    if (method != 8)   // only deflated parts are packed by the library
        return u;
    z_stream z{};
    // Negative window bits select raw deflate: ZIP parts carry no zlib header or checksum.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return u;
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(packedSize);
    char out[1 << 16];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = sizeof out;
        status = inflate(&z, Z_NO_FLUSH);
        keep(u, out, qsizetype(sizeof out - z.avail_out));
        // A full output buffer with no input left is no end yet, as zlib may still hold output;
        // the loop then goes round again.
        if (status == Z_OK && z.avail_in == 0 && z.avail_out != 0)
            break;   // the packed data ended before the part did
    }
    inflateEnd(&z);
    u.ok = status == Z_STREAM_END;
    return u;
}

// True when the XML text with these first and last bytes ends with the close of the element it began with.
bool wholeXml(const QByteArray &head, const QByteArray &tail)
{
    qsizetype at = 0;
    // The declaration, comments and blanks before the first element.
    for (;;) {
        while (at < head.size() && std::isspace(uchar(head[at])))
            ++at;
        if (head.mid(at, 2) == "<?") {
            at = head.indexOf("?>", at);
        } else if (head.mid(at, 4) == "<!--") {
            at = head.indexOf("-->", at);
        } else {
            break;
        }
        if (at < 0)
            return false;
        at += 2;
    }
    if (at >= head.size() || head[at] != '<')
        return false;
    qsizetype end = at + 1;
    while (end < head.size() && !std::isspace(uchar(head[end])) && head[end] != '>' && head[end] != '/')
        ++end;
    const QByteArray name = head.mid(at + 1, end - at - 1);
    if (name.isEmpty())
        return false;
    const QByteArray last = tail.trimmed();
    // For a part that begins `<worksheet xmlns=...`, the name is `worksheet` and the tail must end
    // with `</worksheet>`.
    if (last.endsWith("</" + name + ">"))
        return true;
    // A part that is its first element alone, closed in itself.
    const qsizetype close = head.indexOf('>', at);
    return close > 0 && head[close - 1] == '/' && head.trimmed().size() == close + 1 && last.endsWith("/>");
}

} // namespace

// Returns `file` itself when the container cannot be read, the part's name when that part fails,
// and an empty text when every part holds.
QString firstPartNotWhole(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return file;
    const qint64 size = f.size();
    // The mapping lasts as long as `f`, so `data` is valid until the return.
    const uchar *data = f.map(0, size);
    if (!data)
        return file;
    // The container's directory, found from its end.
    qint64 eocd = -1;
    // The end record has 22 fixed bytes and then a comment of up to 65535, so its signature is
    // searched backwards over that span.
    for (qint64 at = size - 22; at >= std::max<qint64>(0, size - 22 - 65535); --at)
        if (le32(data + at) == kEndOfDirectory) {
            eocd = at;
            break;
        }
    if (eocd < 0)
        return file;
    const quint32 entries = le16(data + eocd + 10), directorySize = le32(data + eocd + 12), directoryAt = le32(data + eocd + 16);
    // Widened to 64 bits so that the sum of two 32-bit fields cannot wrap round.
    if (entries == 0 || quint64(directoryAt) + directorySize > quint64(eocd))
        return file;
    quint64 at = directoryAt;
    for (quint32 i = 0; i < entries; ++i) {
        if (at + 46 > quint64(eocd) || le32(data + at) != kDirectoryEntry)
            return file;
        const uchar *e = data + at;
        const quint32 method = le16(e + 10), crc = le32(e + 16), packed = le32(e + 20), unpacked = le32(e + 24);
        const quint32 nameLength = le16(e + 28), extra = le16(e + 30), comment = le16(e + 32), local = le32(e + 42);
        const QString name = QString::fromUtf8(reinterpret_cast<const char *>(e + 46), int(nameLength));
        at += 46 + nameLength + extra + comment;
        if (quint64(local) + 30 > quint64(size) || le32(data + local) != kLocalHeader)
            return name;
        // The local header has its own name and extra lengths, which may differ from the
        // directory's, so the data's start is taken from these.
        const quint64 dataAt = quint64(local) + 30 + le16(data + local + 26) + le16(data + local + 28);
        // A part of no length counts as not whole.
        if (dataAt + packed > quint64(size) || unpacked == 0)
            return name;
        const Unpacked u = unpack(data + dataAt, packed, method);
        if (!u.ok || u.size != unpacked || u.crc != crc)
            return name;
        if ((name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels"))) && !wholeXml(u.head, u.tail))
            return name;
    }
    return QString();
}

} // namespace SpreadsheetExport
