#pragma once
// The packer's codec, for the files of the packer only (clsHuffman.cpp, HuffmanCodec.cpp,
// HuffmanThreads.cpp, HuffmanFiles.cpp): the container's errors and progress, the codes by the fixed
// tree rule, packing and unpacking a run held in memory on the caller's thread, and the tree and
// readers of the data bits that the unpacking on several threads shares.
#include "clsHuffman.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstring>

namespace HuffmanDetail {

using Kind = HuffmanError::Kind;

inline constexpr char kEncodeSource[] = "clsHuffman.Encode()";
inline constexpr char kDecodeSource[] = "clsHuffman.Decode()";
inline constexpr char kIdentSource[] = "HuffmanDecode()";

[[noreturn]] void fail(Kind kind, const char *source, const QString &description);
// The damaged-container error, with what was found.
[[noreturn]] void damaged(const char *what);

constexpr int kHeaderSize = 11;      // "HE3" CR, check byte, n, N
constexpr int kMaxNodes = 512;

// --- progress ------------------------------------------------------------------------------------------------

// Raises clsHuffman::Progress with a value rounded to the nearest whole number (a half to the even
// neighbour), only when it differs from the last value raised (0 at the start of each call). A window that
// closes while its handler lets events run takes the object with it: then nothing more is raised.
class ProgressSink {
public:
    // Values 0 to 100 of the work are shown as `from` to `to` of the caller's bar.
    explicit ProgressSink(clsHuffman *owner, int from = 0, int to = 100) : m_owner(owner), m_from(from), m_to(to) {}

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
        if (m_owner)
            m_owner->ThrowIfStopped();
        if (value == m_last)
            return;
        m_last = value;
        const int shown = m_from + (value * (m_to - m_from) + 50) / 100;
        if (shown == m_lastShown)
            return;
        m_lastShown = shown;
        if (m_owner)
            emit m_owner->Progress(shown);
    }

private:
    QPointer<clsHuffman> m_owner;
    int m_from, m_to;
    int m_last = 0;
    int m_lastShown = -1;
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

// A large work buffer is filled once from end to end: on Linux, ask for huge pages, which saves most of
// the cost of faulting its pages in one by one. Only advice; nothing changes when it is not taken.
void adviseLarge(QByteArray &buffer);

// --- packing -------------------------------------------------------------------------------------------------

struct CodeTable {
    std::array<quint64, 256> bits{};   // first bit (taken at the root) in bit 0
    std::array<quint8, 256> length{};  // 0: the value has no code
    int maxLength = 0;
};

// Codes for the counted byte values, by the fixed tree rule.
CodeTable buildCodes(const std::array<qint64, 256> &count);

// Byte counts and the XOR of the bytes in one pass.
quint8 countAndXor(const uchar *p, qint64 len, quint32 (&h)[4][256]);
// Byte counts alone (the XOR beside them costs one instruction in eight bytes).
inline void countBytes(const uchar *p, qint64 len, quint32 (&h)[4][256]) { (void)countAndXor(p, len, h); }

quint8 xorBytes(const uchar *p, qint64 len);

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

// The stored form: the tag "HE0" CR and the bytes unchanged.
QByteArray storedForm(const uchar *data, qint64 n);

// The container's head: the tag, the check byte, the length, the listed values with their code
// lengths, then every listed value's code, first bit first, from a fresh byte. `o` has room for it and
// 8 bytes more (the code bits are stored 8 bytes at a time); returns the byte after it.
uchar *writeHeader(uchar *o, quint8 check, qint64 n, int symbols, const CodeTable &codes);

// A run this long is packed in pieces on several threads (HuffmanThreads.cpp); a shorter one on the
// caller's alone.
constexpr qint64 kPackThreadMinBytes = qint64(4) << 20;

// The container of the `n` bytes at `data`.
QByteArray pack(const uchar *data, qint64 n, ProgressSink &progress);

// --- unpacking -----------------------------------------------------------------------------------------------

struct UnpackNode {
    qint16 zero = -1, one = -1, symbol = -1;
};

constexpr int kLookupBits = 12;

// The tree rebuilt from the container, with two look-up tables over the next K bits (first bit in bit 0):
// - multi: bits 0-5 the bits taken, bits 8-10 the number of whole codes (1 to 6), bits 16-63 their values
//   in order; a count of 0 means the first code is longer than K bits: bits 16-24 hold the node reached
//   after K bits, and the bits taken are K;
// - single: the first code's value in bits 0-7 and its length in bits 8-11; bit 15 set means longer than
//   K bits, with the node reached in bits 0-8.
struct CodeTree {
    UnpackNode nodes[kMaxNodes];
    int nodeCount = 1;
    int lookupBits = 0;
    quint64 multi[1 << kLookupBits];
    quint16 single[1 << kLookupBits];

    void buildTables(int k)
    {
        lookupBits = k;
        for (quint32 idx = 0; idx < (1u << k); ++idx) {
            int node = 0, used = 0, syms = 0;
            quint64 values = 0;
            quint16 first = 0;
            for (int pos = 0; pos < k; ++pos) {
                node = (idx >> pos) & 1 ? nodes[node].one : nodes[node].zero;
                if (nodes[node].symbol >= 0) {
                    if (!syms)
                        first = quint16(nodes[node].symbol | (pos + 1) << 8);
                    values |= quint64(nodes[node].symbol) << (8 * syms);
                    ++syms;
                    used = pos + 1;
                    node = 0;
                    if (syms == 6)
                        break;
                }
            }
            if (syms) {
                multi[idx] = quint64(used) | quint64(syms) << 8 | values << 16;
                single[idx] = first;
            } else {
                multi[idx] = quint64(k) | quint64(node) << 16;
                single[idx] = quint16(0x8000 | node);
            }
        }
    }
};

// The data bits and the tree; positions are bit positions from the first data bit.
struct Reader {
    const uchar *in;
    qint64 inBytes;
    quint64 inBits;
    const CodeTree *tree;
    quint64 mask;

    // One code at pos, or -1 when the bits run out first.
    int one(quint64 &pos) const
    {
        int node = 0;
        if (qint64(pos >> 3) + 8 <= inBytes) {
            const quint16 e = tree->single[(load64(in + (pos >> 3)) >> (pos & 7)) & mask];
            if (!(e & 0x8000)) {
                pos += e >> 8;
                return e & 0xFF;
            }
            node = e & 0x1FF;
            pos += unsigned(tree->lookupBits);
        }
        const UnpackNode *nodes = tree->nodes;
        while (nodes[node].symbol < 0) {
            if (pos >= inBits)
                return -1;
            node = (in[pos >> 3] >> (pos & 7)) & 1 ? nodes[node].one : nodes[node].zero;
            ++pos;
        }
        return nodes[node].symbol;
    }

    // Up to 4 look-ups from one 8-byte load (at most 48 of its at least 57 bits). Needs 8 bytes of input
    // at pos and 32 bytes of room at out. False when a long code runs past the end of the bits.
    template <bool Long>
    bool step(quint64 &pos, uchar *&out) const
    {
        quint64 buf = load64(in + (pos >> 3)) >> (pos & 7);
        const quint64 *multi = tree->multi;
        unsigned used = 0;
        for (int k = 0; k < 4; ++k) {
            const quint64 e = multi[buf & mask];
            const unsigned syms = unsigned(e >> 8) & 7;
            if (Long && !syms) {
                pos += used + unsigned(tree->lookupBits);
                const UnpackNode *nodes = tree->nodes;
                int node = int(e >> 16) & 0x1FF;
                while (nodes[node].symbol < 0) {
                    if (pos >= inBits)
                        return false;
                    node = (in[pos >> 3] >> (pos & 7)) & 1 ? nodes[node].one : nodes[node].zero;
                    ++pos;
                }
                *out++ = uchar(nodes[node].symbol);
                return true;
            }
            store64(out, e >> 16);
            out += syms;
            buf >>= (e & 63);
            used += unsigned(e & 63);
        }
        pos += used;
        return true;
    }
};

// Progress while decoding: after every data byte whose position in the container (counted from 1) is a
// multiple of 10000, round(89 * position / container length).
struct Marks {
    ProgressSink &progress;
    qint64 m;
    qint64 dataStart;
    qint64 next;

    Marks(ProgressSink &p, qint64 containerLength, qint64 start)
        : progress(p), m(containerLength), dataStart(start), next((start + 1 + 9999) / 10000 * 10000)
    {
    }
    quint64 limit() const { return quint64(next - dataStart) * 8; }
    void reach(quint64 bits)
    {
        while (limit() <= bits) {
            progress.at(89, next, m, 0);
            next += 10000;
        }
    }
};

// The data held in the container of `m` bytes at `c`.
QByteArray unpack(const uchar *c, qint64 m, ProgressSink &progress);

// --- the digest after the container --------------------------------------------------------------------------

// Every file the packer writes ends in a trailer after the container, which a reader of the container
// alone never reaches (it stops after n bytes): the digest of the data the container holds (32 bytes),
// the container's length (8 bytes, little-endian), the trailer's version (4 bytes, little-endian, 1)
// and the tag "OrchDgst". A file written before the trailer existed holds the container alone.
//
// The digest is SHA-256 over the data's length (8 bytes, little-endian) followed by the SHA-256 of
// each piece of 1 MiB of the data in order (the last piece may be shorter): as strong as SHA-256 of
// the data itself, and its pieces are worked on several threads at once.
inline constexpr char kTrailerTag[8] = {'O', 'r', 'c', 'h', 'D', 'g', 's', 't'};
inline constexpr quint32 kTrailerVersion = 1;
inline constexpr int kDigestSize = 32;
inline constexpr int kTrailerSize = kDigestSize + 8 + 4 + 8;
inline constexpr qint64 kDigestPiece = qint64(1) << 20;

// The digest of the `n` bytes at `data` (HuffmanThreads.cpp).
QByteArray digestOf(const uchar *data, qint64 n);
QByteArray trailerFor(const QByteArray &digest, qint64 containerLength);

// The container's length in the `m` bytes of a packed file at `c`, and the digest recorded after it
// (empty for a file without a trailer). A trailer that does not fit its file, or of a later version,
// is refused.
struct FileLayout {
    qint64 container = 0;
    QByteArray digest;
};
FileLayout fileLayout(const uchar *c, qint64 m);

// The data held in the packed file of `m` bytes at `c`: the container unpacked and, when the file
// carries a digest, the data proven against it; or, with `recorded`, the digest handed to the caller
// to prove them.
QByteArray unpackFile(const uchar *c, qint64 m, ProgressSink &progress, QByteArray *recorded = nullptr);
// The refusal of data that do not match their file's digest.
[[noreturn]] void digestMismatch();

} // namespace HuffmanDetail
