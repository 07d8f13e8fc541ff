#include "clsHuffman.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

HuffmanError::HuffmanError(Kind kind, QString source, QString description, qint64 number)
    : std::runtime_error(description.toStdString()), m_kind(kind), m_number(number), m_source(std::move(source)),
      m_description(std::move(description))
{
}

namespace {

using Kind = HuffmanError::Kind;

const char kEncodeSource[] = "clsHuffman.Encode()";
const char kDecodeSource[] = "clsHuffman.Decode()";
const char kIdentSource[] = "HuffmanDecode()";

[[noreturn]] void fail(Kind kind, const char *source, const QString &description)
{
    throw HuffmanError(kind, QString::fromLatin1(source), description);
}

[[noreturn]] void damaged(const char *what)
{
    fail(Kind::Damaged, kDecodeSource,
         QStringLiteral("The data might be corrupted (%1)").arg(QString::fromLatin1(what)));
}

constexpr int kHeaderSize = 11;      // "HE3" CR, check byte, n, N
constexpr int kMaxNodes = 512;

// --- progress ------------------------------------------------------------------------------------------------

// Raises clsHuffman::Progress with a value rounded to the nearest whole number (a half to the even
// neighbour), only when it differs from the last value raised (0 at the start of each call). A window that
// closes while its handler lets events run takes the object with it: then nothing more is raised.
class ProgressSink {
public:
    explicit ProgressSink(clsHuffman *owner) : m_owner(owner) {}

    // Raises round(a * i / den + b).
    void at(qint64 a, qint64 i, qint64 den, qint64 b)
    {
        const qint64 p = a * i + b * den;   // a <= 100, i and den < 2^32: no overflow
        qint64 q = p / den;
        const qint64 r2 = 2 * (p % den);
        if (r2 > den || (r2 == den && (q & 1)))
            ++q;
        raise(int(q));
    }

    // Raises at every multiple of `step` in [from, to): round(a * i / den + b).
    void between(qint64 from, qint64 to, qint64 step, qint64 a, qint64 den, qint64 b)
    {
        for (qint64 i = (from + step - 1) / step * step; i < to; i += step)
            at(a, i, den, b);
    }

    void raise(int value)
    {
        if (value == m_last)
            return;
        m_last = value;
        if (m_owner)
            emit m_owner->Progress(value);
    }

private:
    QPointer<clsHuffman> m_owner;
    int m_last = 0;
};

// --- little-endian helpers -----------------------------------------------------------------------------------

inline quint64 load64(const uchar *p)
{
    quint64 v;
    std::memcpy(&v, p, 8);
    return qFromLittleEndian(v);
}

inline void store64(uchar *p, quint64 v)
{
    v = qToLittleEndian(v);
    std::memcpy(p, &v, 8);
}

inline void store32(uchar *p, quint32 v)
{
    v = qToLittleEndian(v);
    std::memcpy(p, &v, 4);
}

// --- packing -------------------------------------------------------------------------------------------------

struct PackNode {
    qint16 parent, one, zero, symbol;
    qint32 weight;
};

struct CodeTable {
    std::array<quint64, 256> bits{};   // first bit (taken at the root) in bit 0
    std::array<quint8, 256> length{};  // 0: the value has no code
    int maxLength = 0;
};

// Codes for the counted byte values, by the fixed tree rule. Every branch of the walk works on its own
// code: the bits are passed down by value.
void assignCodes(const PackNode *nodes, int node, quint64 bits, int depth, CodeTable &codes)
{
    const PackNode &nd = nodes[node];
    if (nd.symbol >= 0) {
        codes.bits[nd.symbol] = bits;
        codes.length[nd.symbol] = quint8(depth);
        codes.maxLength = std::max(codes.maxLength, depth);
        return;
    }
    // A Huffman tree over W counted bytes is no deeper than the k with Fibonacci(k + 2) <= W; for
    // W < 2^31 that is 44, so every code fits a 64-bit word with room for the bits waiting in it.
    if (depth >= 56)
        throw std::logic_error("clsHuffman: code longer than 56 bits");
    if (nd.zero >= 0)
        assignCodes(nodes, nd.zero, bits, depth + 1, codes);
    if (nd.one >= 0)
        assignCodes(nodes, nd.one, bits | (quint64(1) << depth), depth + 1, codes);
}

CodeTable buildCodes(const std::array<qint64, 256> &count)
{
    PackNode nodes[kMaxNodes];
    int c = 0;
    for (int v = 0; v < 256; ++v)
        if (count[v] > 0)
            nodes[c++] = PackNode{-1, -1, -1, qint16(v), qint32(count[v])};
    const int leaves = c;
    for (int join = 0; join + 1 < leaves; ++join) {
        int a = -1, b = -1;
        for (int k = 0; k < c; ++k) {
            if (nodes[k].parent != -1)
                continue;
            if (a < 0) {
                a = k;
            } else if (b < 0) {
                b = k;
            } else {
                const qint32 w = nodes[k].weight, wa = nodes[a].weight, wb = nodes[b].weight;
                if (wa > wb) {
                    if (w < wa)
                        a = k;
                } else if (wb > wa) {
                    if (w < wb)
                        b = k;
                } else if (w < wa) {
                    a = k;
                }
            }
        }
        nodes[c] = PackNode{-1, qint16(b), qint16(a), -1, qint32(nodes[a].weight + nodes[b].weight)};
        nodes[a].parent = nodes[b].parent = qint16(c);
        ++c;
    }
    CodeTable codes;
    assignCodes(nodes, c - 1, 0, 0, codes);
    return codes;
}

void countBytes(const uchar *p, qint64 len, quint32 (&h)[4][256])
{
    qint64 i = 0;
    for (; i + 8 <= len; i += 8) {
        const quint64 w = load64(p + i);
        ++h[0][w & 0xFF];
        ++h[1][(w >> 8) & 0xFF];
        ++h[2][(w >> 16) & 0xFF];
        ++h[3][(w >> 24) & 0xFF];
        ++h[0][(w >> 32) & 0xFF];
        ++h[1][(w >> 40) & 0xFF];
        ++h[2][(w >> 48) & 0xFF];
        ++h[3][w >> 56];
    }
    for (; i < len; ++i)
        ++h[0][p[i]];
}

quint8 xorBytes(const uchar *p, qint64 len)
{
    quint64 acc[4] = {0, 0, 0, 0};
    qint64 i = 0;
    for (; i + 32 <= len; i += 32) {
        acc[0] ^= load64(p + i);
        acc[1] ^= load64(p + i + 8);
        acc[2] ^= load64(p + i + 16);
        acc[3] ^= load64(p + i + 24);
    }
    quint64 a = acc[0] ^ acc[1] ^ acc[2] ^ acc[3];
    a ^= a >> 32;
    a ^= a >> 16;
    a ^= a >> 8;
    quint8 x = quint8(a);
    for (; i < len; ++i)
        x ^= p[i];
    return x;
}

// The bits of the codes of `len` data bytes, appended to the bit buffer (acc holds cnt <= 7 waiting bits).
// K codes are gathered before the whole bytes are written out; the caller picks K so that 7 + K times the
// longest code stays below 64. The output needs 8 bytes of room beyond its end.
template <int K>
uchar *encodeRun(const uchar *in, qint64 len, uchar *out, quint64 &accRef, unsigned &cntRef, const CodeTable &t)
{
    quint64 acc = accRef;
    unsigned cnt = cntRef;
    const quint64 *bits = t.bits.data();
    const quint8 *length = t.length.data();
    qint64 i = 0;
    for (; i + K <= len; i += K) {
        for (int k = 0; k < K; ++k) {
            const uchar b = in[i + k];
            acc |= bits[b] << cnt;
            cnt += length[b];
        }
        store64(out, acc);
        out += cnt >> 3;
        acc >>= cnt & ~7u;
        cnt &= 7;
    }
    for (; i < len; ++i) {
        const uchar b = in[i];
        acc |= bits[b] << cnt;
        cnt += length[b];
        store64(out, acc);
        out += cnt >> 3;
        acc >>= cnt & ~7u;
        cnt &= 7;
    }
    accRef = acc;
    cntRef = cnt;
    return out;
}

QByteArray storedForm(const uchar *data, qint64 n)
{
    QByteArray out(4 + n, Qt::Uninitialized);
    std::memcpy(out.data(), "HE0\r", 4);
    if (n)
        std::memcpy(out.data() + 4, data, size_t(n));
    return out;
}

QByteArray pack(const uchar *data, qint64 n, ProgressSink &progress)
{
    if (n > clsHuffman::MaxDataLength)
        fail(Kind::TooLarge, kEncodeSource,
             QStringLiteral("The data are too large to be packed (2 GB or more)"));
    if (n == 0)
        return QByteArrayLiteral("HE0\r");

    // Counting, with progress at every 1000th byte.
    quint32 hist[4][256] = {};
    constexpr qint64 countChunk = 1000 * 256;
    for (qint64 i0 = 0; i0 < n; i0 += countChunk) {
        const qint64 i1 = std::min(n, i0 + countChunk);
        progress.between(i0, i1, 1000, 7, n, 0);
        countBytes(data + i0, i1 - i0, hist);
    }
    std::array<qint64, 256> count{};
    for (int v = 0; v < 256; ++v)
        count[v] = qint64(hist[0][v]) + hist[1][v] + hist[2][v] + hist[3][v];

    const CodeTable codes = buildCodes(count);
    quint64 dataBits = 0, codeBits = 0;
    int symbols = 0;
    for (int v = 0; v < 256; ++v) {
        dataBits += quint64(count[v]) * codes.length[v];
        codeBits += codes.length[v];
        symbols += codes.length[v] > 0;
    }
    const quint64 dataBytes = (dataBits + 7) / 8;
    if (dataBytes == 0 || dataBytes > quint64(n))
        return storedForm(data, n);

    // Check byte, with progress at every 10000th byte.
    quint8 check = 0;
    constexpr qint64 chunk = 10000 * 16;
    for (qint64 i0 = 0; i0 < n; i0 += chunk) {
        const qint64 i1 = std::min(n, i0 + chunk);
        progress.between(i0, i1, 10000, 5, n, 7);
        check ^= xorBytes(data + i0, i1 - i0);
    }

    const quint64 codeBytes = (codeBits + 7) / 8;
    const qint64 total = qint64(kHeaderSize + 2 * symbols + codeBytes + dataBytes);
    QByteArray out(total + 8, Qt::Uninitialized);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    std::memcpy(o, "HE3\r", 4);
    o[4] = check;
    qToLittleEndian<qint32>(qint32(n), o + 5);
    qToLittleEndian<qint16>(qint16(symbols), o + 9);
    uchar *p = o + kHeaderSize;
    for (int v = 0; v < 256; ++v) {
        if (codes.length[v]) {
            *p++ = uchar(v);
            *p++ = codes.length[v];
        }
    }
    // Code bits: every listed value's code, first bit first, from a fresh byte.
    {
        quint64 acc = 0;
        unsigned cnt = 0;
        for (int v = 0; v < 256; ++v) {
            if (!codes.length[v])
                continue;
            acc |= codes.bits[v] << cnt;
            cnt += codes.length[v];
            store64(p, acc);
            p += cnt >> 3;
            acc >>= cnt & ~7u;
            cnt &= 7;
        }
        if (cnt)
            *p++ = uchar(acc);
    }
    // Data bits, from a fresh byte, with progress at every 10000th byte.
    {
        quint64 acc = 0;
        unsigned cnt = 0;
        const int perFlush = std::min(4, 56 / codes.maxLength);
        for (qint64 i0 = 0; i0 < n; i0 += chunk) {
            const qint64 i1 = std::min(n, i0 + chunk);
            progress.between(i0, i1, 10000, 88, n, 12);
            switch (perFlush) {
            case 4: p = encodeRun<4>(data + i0, i1 - i0, p, acc, cnt, codes); break;
            case 3: p = encodeRun<3>(data + i0, i1 - i0, p, acc, cnt, codes); break;
            case 2: p = encodeRun<2>(data + i0, i1 - i0, p, acc, cnt, codes); break;
            default: p = encodeRun<1>(data + i0, i1 - i0, p, acc, cnt, codes); break;
            }
        }
        if (cnt)
            *p++ = uchar(acc);
    }
    if (p - o != total)
        throw std::logic_error("clsHuffman: container size mismatch");
    out.truncate(total);
    progress.raise(100);
    return out;
}

// --- unpacking -----------------------------------------------------------------------------------------------

struct UnpackNode {
    qint16 zero = -1, one = -1, symbol = -1;
};

// One entry per K-bit look-ahead (first bit in bit 0): up to three whole codes (their values in bits 0-23,
// their count in bits 24-25, their bits together in bits 26-29), or, when the first code is longer than K
// bits, a count of 0 and the node reached after K bits in bits 0-15.
constexpr int kMaxLookup = 12;

struct Decoder {
    UnpackNode nodes[kMaxNodes];
    int nodeCount = 1;
    int lookupBits = 0;
    std::array<quint32, 1u << kMaxLookup> table{};

    void buildTable()
    {
        const quint32 size = 1u << lookupBits;
        for (quint32 idx = 0; idx < size; ++idx) {
            int node = 0, used = 0, syms = 0;
            quint32 values = 0;
            for (int pos = 0; pos < lookupBits; ++pos) {
                node = (idx >> pos) & 1 ? nodes[node].one : nodes[node].zero;
                if (nodes[node].symbol >= 0) {
                    values |= quint32(nodes[node].symbol) << (8 * syms);
                    ++syms;
                    used = pos + 1;
                    node = 0;
                    if (syms == 3)
                        break;
                }
            }
            table[idx] = syms ? values | quint32(syms) << 24 | quint32(used) << 26 : quint32(node);
        }
    }
};

QByteArray unpack(const uchar *c, qint64 m, ProgressSink &progress)
{
    if (m < 4 || c[0] != 'H' || c[1] != 'E' || c[3] != '\r' || (c[2] != '0' && c[2] != '3'))
        fail(Kind::NotAContainer, kIdentSource,
             QStringLiteral("The data either was not compressed with HE3 or is corrupt "
                            "(identification string not found)"));
    if (c[2] == '0')
        return QByteArray(reinterpret_cast<const char *>(c + 4), m - 4);

    if (m < kHeaderSize)
        damaged("the container ends inside its header");
    const quint8 check = c[4];
    const qint32 n = qFromLittleEndian<qint32>(c + 5);
    const qint16 symbols = qFromLittleEndian<qint16>(c + 9);
    if (n == 0)
        damaged("the container claims to hold no data");
    if (n < 0)
        damaged("the data length is negative");
    if (symbols < 2 || symbols > 256)
        damaged("the number of codes is out of range");
    if (m < kHeaderSize + 2 * qint64(symbols))
        damaged("the container ends inside its code table");

    std::array<int, 256> length{};
    int prev = -1, minLength = 256, maxLength = 0;
    qint64 codeBits = 0;
    for (int k = 0; k < symbols; ++k) {
        const int v = c[kHeaderSize + 2 * k];
        const int l = c[kHeaderSize + 2 * k + 1];
        if (v <= prev)
            damaged("the code table is not in ascending order");
        if (l == 0)
            damaged("the code table holds a code of length 0");
        prev = v;
        length[v] = l;
        codeBits += l;
        minLength = std::min(minLength, l);
        maxLength = std::max(maxLength, l);
    }
    const qint64 codeStart = kHeaderSize + 2 * qint64(symbols);
    const qint64 codeBytes = (codeBits + 7) / 8;
    if (m < codeStart + codeBytes)
        damaged("the container ends inside its code bits");

    // The tree, threaded from the codes in ascending order of byte value. The packer's tree is full (every
    // inner node has both children) and no code is the beginning of another: anything else is refused.
    auto decoder = std::make_unique<Decoder>();
    UnpackNode *nodes = decoder->nodes;
    qint64 bitPos = 0;
    const uchar *codeBitsAt = c + codeStart;
    for (int v = 0; v < 256; ++v) {
        if (!length[v])
            continue;
        int node = 0;
        for (int k = 0; k < length[v]; ++k, ++bitPos) {
            if (nodes[node].symbol >= 0)
                damaged("a code runs through another code");
            const bool one = (codeBitsAt[bitPos >> 3] >> (bitPos & 7)) & 1;
            qint16 &link = one ? nodes[node].one : nodes[node].zero;
            if (link < 0) {
                if (decoder->nodeCount >= kMaxNodes)
                    damaged("the code tree has too many nodes");
                link = qint16(decoder->nodeCount++);
            }
            node = link;
        }
        if (nodes[node].symbol >= 0 || nodes[node].zero >= 0 || nodes[node].one >= 0)
            damaged("a code is the beginning of another code");
        nodes[node].symbol = qint16(v);
    }
    for (int k = 0; k < decoder->nodeCount; ++k)
        if (nodes[k].symbol < 0 && (nodes[k].zero < 0 || nodes[k].one < 0))
            damaged("the code tree is incomplete");
    if ((codeBits & 7) && (codeBitsAt[codeBytes - 1] >> (codeBits & 7)) != 0)
        damaged("the code bits are not padded with zeros");

    const qint64 dataStart = codeStart + codeBytes;
    const uchar *in = c + dataStart;
    const qint64 inBytes = m - dataStart;
    const qint64 inBits = inBytes * 8;
    // Every data byte takes at least the shortest code's bits: a length that cannot fit is refused before
    // any room is made for it.
    if (qint64(n) * minLength > inBits)
        damaged("the container ends before all its data");

    decoder->lookupBits = std::min(kMaxLookup, maxLength);
    decoder->buildTable();
    const quint32 *table = decoder->table.data();
    const quint64 mask = (quint64(1) << decoder->lookupBits) - 1;
    const int lookupBits = decoder->lookupBits;

    QByteArray result(n, Qt::Uninitialized);
    uchar *const outBase = reinterpret_cast<uchar *>(result.data());
    uchar *out = outBase;
    uchar *const outEnd = outBase + n;
    quint64 pos = 0;   // bit position in the data bits

    // Walks the tree bit by bit from `node`, reading at `pos`; used for long codes and near the ends.
    auto walk = [&](int node) {
        while (nodes[node].symbol < 0) {
            if (qint64(pos) >= inBits)
                damaged("the container ends before all its data");
            node = (in[pos >> 3] >> (pos & 7)) & 1 ? nodes[node].one : nodes[node].zero;
            ++pos;
        }
        *out++ = uchar(nodes[node].symbol);
    };

    // Progress after every data byte whose position in the container (counted from 1) is a multiple
    // of 10000.
    qint64 nextMark = (dataStart + 1 + 9999) / 10000 * 10000;   // position q of the next event
    auto markBits = [&] { return quint64(nextMark - dataStart) * 8; };
    quint64 limit = markBits();

    while (out < outEnd) {
        // Fast: whole 8-byte loads, four look-ups of at most 12 bits each per load.
        while (out + 16 <= outEnd && qint64(pos >> 3) + 8 <= inBytes && pos < limit) {
            quint64 buf = load64(in + (pos >> 3)) >> (pos & 7);
            unsigned used = 0;
            bool longCode = false;
            for (int r = 0; r < 4; ++r) {
                const quint32 e = table[buf & mask];
                const unsigned syms = (e >> 24) & 3;
                if (!syms) {
                    pos += used;
                    pos += unsigned(lookupBits);
                    walk(int(e & 0xFFFF));
                    longCode = true;
                    break;
                }
                store32(out, e);
                out += syms;
                const unsigned bits = e >> 26;
                buf >>= bits;
                used += bits;
            }
            if (!longCode)
                pos += used;
        }
        if (pos >= limit) {
            while (limit <= pos) {
                progress.at(89, nextMark, m, 0);
                nextMark += 10000;
                limit = markBits();
            }
            continue;
        }
        if (out >= outEnd)
            break;
        // Careful: one code at a time, bit by bit, near the end of the input or of the output.
        walk(0);
    }

    // The data end in the byte that holds the last code bit; what follows there must be 0 bits.
    const qint64 usedBytes = qint64((pos + 7) / 8);
    if (usedBytes != inBytes)
        damaged("bytes found after the end of the data");
    if ((pos & 7) && (in[usedBytes - 1] >> (pos & 7)) != 0)
        damaged("the data bits are not padded with zeros");

    // Check, with progress at every 10000th byte.
    quint8 x = 0;
    constexpr qint64 chunk = 10000 * 16;
    for (qint64 i0 = 0; i0 < n; i0 += chunk) {
        const qint64 i1 = std::min<qint64>(n, i0 + chunk);
        progress.between(i0, i1, 10000, 11, n, 89);
        x ^= xorBytes(outBase + i0, i1 - i0);
    }
    if (x != check)
        fail(Kind::Checksum, kDecodeSource,
             QStringLiteral("The data might be corrupted (checksum did not match expected value)"));
    progress.raise(100);
    return result;
}

// --- files ---------------------------------------------------------------------------------------------------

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

// An SQLite database whose header is right and whose integrity check says "ok".
QString databaseProblem(const QString &path)
{
    const QString name = QStringLiteral("clsHuffman-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.isValid()) {
            problem = QStringLiteral("the SQLite driver is not available");
        } else if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
                problem = q.lastError().text();
            } else {
                QStringList rows;
                while (q.next())
                    rows << q.value(0).toString();
                if (rows != QStringList{QStringLiteral("ok")})
                    problem = rows.isEmpty() ? QStringLiteral("the integrity check gave no answer")
                                             : rows.mid(0, 3).join(QStringLiteral("; "));
            }
            q.finish();
            q = QSqlQuery();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

void removeSidecars(const QString &database)
{
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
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

} // namespace

// --- clsHuffman ----------------------------------------------------------------------------------------------

QString clsHuffman::BackupSavedText()
{
    return QStringLiteral("Your database is now Backed up and saved.");
}

QString clsHuffman::BackupReminderText()
{
    return QStringLiteral("Remember to Back your database everyday");
}

clsHuffman::clsHuffman(QObject *parent) : QObject(parent) {}

void clsHuffman::EncodeByte(QByteArray &ByteArray, qint64 ByteLen)
{
    if (ByteLen < 0 || ByteLen > ByteArray.size())
        fail(Kind::InvalidArgument, "clsHuffman.EncodeByte()", QStringLiteral("The length lies outside the data"));
    ProgressSink progress(this);
    QByteArray packed = pack(reinterpret_cast<const uchar *>(ByteArray.constData()), ByteLen, progress);
    ByteArray = std::move(packed);
}

void clsHuffman::DecodeByte(QByteArray &ByteArray, qint64 ByteLen)
{
    if (ByteLen < 0 || ByteLen > ByteArray.size())
        fail(Kind::InvalidArgument, "clsHuffman.DecodeByte()", QStringLiteral("The length lies outside the data"));
    ProgressSink progress(this);
    QByteArray data = unpack(reinterpret_cast<const uchar *>(ByteArray.constData()), ByteLen, progress);
    ByteArray = std::move(data);
}

QString clsHuffman::EncodeString(const QString &Text)
{
    for (QChar ch : Text)
        if (ch.unicode() > 0xFF)
            fail(Kind::InvalidArgument, "clsHuffman.EncodeString()",
                 QStringLiteral("The text holds a character that cannot be packed"));
    QByteArray bytes = Text.toLatin1();
    EncodeByte(bytes, bytes.size());
    return QString::fromLatin1(bytes);
}

QString clsHuffman::DecodeString(const QString &Text)
{
    for (QChar ch : Text)
        if (ch.unicode() > 0xFF)
            fail(Kind::NotAContainer, kIdentSource,
                 QStringLiteral("The data either was not compressed with HE3 or is corrupt "
                                "(identification string not found)"));
    QByteArray bytes = Text.toLatin1();
    DecodeByte(bytes, bytes.size());
    return QString::fromLatin1(bytes);
}

void clsHuffman::EncodeFile(const QString &SourceFile, const QString &DestFile)
{
    const char *source = "clsHuffman.EncodeFile()";
    if (!fileExists(SourceFile))
        fail(Kind::SourceMissing, source, QStringLiteral("Source file does not exist"));
    if (QFileInfo(SourceFile).size() > MaxDataLength)
        fail(Kind::TooLarge, source, QStringLiteral("The file is too large to be packed (2 GB or more)"));
    if (DestFile.isEmpty() || sameFile(SourceFile, DestFile))
        fail(Kind::InvalidArgument, source, QStringLiteral("The backup file cannot be the file being backed up"));

    QByteArray data = readWhole(SourceFile, source);
    EncodeByte(data, data.size());

    // The container goes to a work file beside DestFile, which it replaces in one rename once complete.
    QSaveFile out(DestFile);
    if (!out.open(QIODevice::WriteOnly))
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(DestFile), out.errorString()));
    if (out.write(data) != data.size() || !out.commit())
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(DestFile), out.errorString()));
}

void clsHuffman::DecodeFile(const QString &SourceFile, const QString &DestFile, Verify verify)
{
    const char *source = "clsHuffman.DecodeFile()";
    if (!fileExists(SourceFile))
        fail(Kind::SourceMissing, source, QStringLiteral("Source file does not exist"));
    if (DestFile.isEmpty() || sameFile(SourceFile, DestFile))
        fail(Kind::InvalidArgument, source, QStringLiteral("The backup file cannot be the file it restores"));
    const QFileInfo target(DestFile);
    if (target.exists() && !target.isFile())
        fail(Kind::FileAccess, source,
             QStringLiteral("\"%1\" is not a file").arg(QDir::toNativeSeparators(DestFile)));

    QByteArray data = readWhole(SourceFile, source);
    DecodeByte(data, data.size());

    if (verify == Verify::SqliteDatabase
        && (data.size() < 100 || !data.startsWith(QByteArrayLiteral("SQLite format 3\0"))))
        fail(Kind::NotADatabase, source, QStringLiteral("The backup does not hold a database"));

    QFile work;
    const QString workName = createWorkFile(work, target.absolutePath(), target.completeBaseName(), target.suffix(), source);
    struct Cleanup {
        QString name;
        bool keep = false;
        ~Cleanup()
        {
            if (!keep) {
                QFile::remove(name);
                removeSidecars(name);
            }
        }
    } cleanup{workName};

    if (work.write(data) != data.size() || !syncFile(work)) {
        const QString why = work.errorString();
        work.close();
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(workName), why));
    }
    work.close();
    if (QFileInfo(workName).size() != data.size())
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" was not written completely").arg(QDir::toNativeSeparators(workName)));
    data = QByteArray();

    if (verify == Verify::SqliteDatabase) {
        const QString problem = databaseProblem(workName);
        removeSidecars(workName);
        if (!problem.isEmpty())
            fail(Kind::NotADatabase, source, QStringLiteral("The backup does not hold an intact database (%1)").arg(problem));
    }
    if (target.exists())
        QFile::setPermissions(workName, QFile::permissions(DestFile));

    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(workName.toStdU16String()),
                            std::filesystem::path(DestFile.toStdU16String()), ec);
    if (ec)
        fail(Kind::FileAccess, source,
             QStringLiteral("The file \"%1\" cannot be replaced: %2")
                 .arg(QDir::toNativeSeparators(DestFile), QString::fromLocal8Bit(ec.message().c_str())));
    cleanup.keep = true;
    // A journal or write-ahead log of the database that was replaced would be played into the new one.
    if (verify == Verify::SqliteDatabase)
        removeSidecars(DestFile);
}
