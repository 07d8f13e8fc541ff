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

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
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

inline void store32(uchar *p, quint32 v)
{
    v = qToLittleEndian(v);
    std::memcpy(p, &v, 4);
}

// A large work buffer is filled once from end to end: on Linux, ask for huge pages, which saves most of
// the cost of faulting its pages in one by one. Only advice; nothing changes when it is not taken.
void adviseLarge(QByteArray &buffer)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr page = 4096;
    if (buffer.size() < (qsizetype(4) << 20))
        return;
    const quintptr first = (quintptr(buffer.data()) + page - 1) & ~(page - 1);
    const quintptr last = (quintptr(buffer.data()) + quintptr(buffer.size())) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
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

quint8 countAndXor(const uchar *p, qint64 len, quint32 (&h)[4][256]);

// Byte counts alone (the XOR beside them costs one instruction in eight bytes).
void countBytes(const uchar *p, qint64 len, quint32 (&h)[4][256]) { (void)countAndXor(p, len, h); }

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

// A run this long is packed in pieces on several threads; a shorter one on the caller's alone.
// The container's head: the tag, the check byte, the length, the listed values with their code
// lengths, then every listed value's code, first bit first, from a fresh byte. `o` has room for it and
// 8 bytes more (the code bits are stored 8 bytes at a time); returns the byte after it.
uchar *writeHeader(uchar *o, quint8 check, qint64 n, int symbols, const CodeTable &codes)
{
    std::memcpy(o, "HE3\r", 4);
    o[4] = check;
    qToLittleEndian<qint32>(qint32(n), o + 5);
    qToLittleEndian<qint16>(qint16(symbols), o + 9);
    uchar *p = o + kHeaderSize;
    for (int v = 0; v < 256; ++v) {
        if (codes.length[size_t(v)]) {
            *p++ = uchar(v);
            *p++ = codes.length[size_t(v)];
        }
    }
    quint64 acc = 0;
    unsigned cnt = 0;
    for (int v = 0; v < 256; ++v) {
        if (!codes.length[size_t(v)])
            continue;
        acc |= codes.bits[size_t(v)] << cnt;
        cnt += codes.length[size_t(v)];
        store64(p, acc);
        p += cnt >> 3;
        acc >>= cnt & ~7u;
        cnt &= 7;
    }
    if (cnt)
        *p++ = uchar(acc);
    return p;
}

QByteArray packLarge(const uchar *data, qint64 n, ProgressSink &progress);
constexpr qint64 kPackThreadMinBytes = qint64(4) << 20;

QByteArray pack(const uchar *data, qint64 n, ProgressSink &progress)
{
    if (n > clsHuffman::MaxDataLength)
        fail(Kind::TooLarge, kEncodeSource,
             QStringLiteral("The data are too large to be packed (2 GB or more)"));
    if (n == 0)
        return QByteArrayLiteral("HE0\r");
    if (n >= kPackThreadMinBytes)
        return packLarge(data, n, progress);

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
    adviseLarge(out);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    uchar *p = writeHeader(o, check, n, symbols, codes);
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

// --- packing on several threads ---------------------------------------------------------------------------

std::atomic<int> g_threadLimit{0};

// The threads a large run is packed or unpacked on, the caller's included.
int workerThreads()
{
    const int limit = g_threadLimit.load(std::memory_order_relaxed);
    if (limit > 0)
        return limit;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// Runs work(piece, worker, stepped) for every piece in [0, pieces); `work` calls stepped() after each
// stretch of its piece. With more than one thread the pieces go to `threads` threads of their own
// (workers 0 to threads - 1, each taking the next piece when free) while the caller's thread waits and
// calls report() whenever a stretch is done. The workers run at most a few stretches ahead of the last
// report, so the bar follows the work even when the caller's thread gets little of the processor.
// With one thread (or when none can be had) the caller's thread does the work as worker `threads`
// and reports after each stretch. `work` must not raise.
template <class Work, class Report>
void runPieces(int pieces, int threads, const Work &work, const Report &report)
{
    std::atomic<int> next{0};
    std::atomic<int> busy{0};
    std::atomic<unsigned> steps{0};      // stretches done
    std::atomic<unsigned> reported{0};   // stretches done at the last report
    std::atomic<bool> stop{false};
    const unsigned lead = 2 * unsigned(std::max(threads, 1));
    const auto stepped = [&] {
        const unsigned done = steps.fetch_add(1, std::memory_order_acq_rel) + 1;
        steps.notify_one();
        for (unsigned r = reported.load(std::memory_order_acquire); int(done - r) > int(lead) && !stop.load();
             r = reported.load(std::memory_order_acquire))
            reported.wait(r, std::memory_order_acquire);
    };
    struct Joined {
        std::vector<std::thread> threads;
        std::atomic<int> &next;
        std::atomic<unsigned> &reported;
        std::atomic<bool> &stop;
        int pieces;
        ~Joined()
        {
            // A caller leaving by an exception stops the others at their next piece.
            next.store(pieces);
            stop.store(true);
            reported.fetch_add(1);
            reported.notify_all();
            for (std::thread &t : threads)
                if (t.joinable())
                    t.join();
        }
    } joined{{}, next, reported, stop, pieces};
    if (threads > 1) {
        try {
            for (int w = 0; w < threads; ++w) {
                busy.fetch_add(1);
                joined.threads.emplace_back([&, w] {
                    for (int k; (k = next.fetch_add(1)) < pieces;)
                        work(k, w, stepped);
                    busy.fetch_sub(1);
                    steps.fetch_add(1, std::memory_order_acq_rel);
                    steps.notify_one();
                });
            }
        } catch (const std::system_error &) {
            busy.fetch_sub(1);   // no more threads to be had: the caller's joins in below
        }
    }
    if (joined.threads.empty()) {
        for (int k; (k = next.fetch_add(1)) < pieces;)
            work(k, threads, report);
    }
    for (;;) {
        const unsigned seen = steps.load(std::memory_order_acquire);
        report();
        reported.store(seen, std::memory_order_release);
        reported.notify_all();
        if (busy.load() == 0)
            break;
        steps.wait(seen, std::memory_order_acquire);
    }
    for (std::thread &t : joined.threads)
        t.join();
    report();
}

// Byte counts and the XOR of the bytes in one pass.
quint8 countAndXor(const uchar *p, qint64 len, quint32 (&h)[4][256])
{
    quint64 x = 0;
    qint64 i = 0;
    for (; i + 8 <= len; i += 8) {
        const quint64 w = load64(p + i);
        x ^= w;
        ++h[0][w & 0xFF];
        ++h[1][(w >> 8) & 0xFF];
        ++h[2][(w >> 16) & 0xFF];
        ++h[3][(w >> 24) & 0xFF];
        ++h[0][(w >> 32) & 0xFF];
        ++h[1][(w >> 40) & 0xFF];
        ++h[2][(w >> 48) & 0xFF];
        ++h[3][w >> 56];
    }
    x ^= x >> 32;
    x ^= x >> 16;
    x ^= x >> 8;
    quint8 r = quint8(x);
    for (; i < len; ++i) {
        ++h[0][p[i]];
        r ^= p[i];
    }
    return r;
}

// Where a large run's container goes. put() writes whole bytes at an offset of the container; it is
// called from several threads at once, for ranges that never overlap. False when the bytes could not
// be written.
class PackTarget {
public:
    virtual ~PackTarget() = default;
    virtual bool put(qint64 at, const uchar *bytes, qint64 len) = 0;
    // The bytes [at, at + len) are final.
    virtual void settled(qint64 at, qint64 len)
    {
        Q_UNUSED(at);
        Q_UNUSED(len);
    }
};

class MemoryTarget : public PackTarget {
public:
    explicit MemoryTarget(uchar *base) : m_base(base) {}
    bool put(qint64 at, const uchar *bytes, qint64 len) override
    {
        std::memcpy(m_base + at, bytes, size_t(len));
        return true;
    }

private:
    uchar *m_base;
};

// A byte of the data bits that two neighbouring pieces share: each gives its own bits, the others 0.
struct EdgeByte {
    qint64 at;
    uchar bits;
};

// Where a large run's bytes come from: bytes(at, len, room) gives the bytes [at, at + len), len at
// most kSourceStep, either where they lie or copied into `room` (kSourceStep bytes of the caller's);
// null when they cannot be read. Called from several threads at once.
constexpr qint64 kSourceStep = 65536;

class PackSource {
public:
    virtual ~PackSource() = default;
    virtual const uchar *bytes(qint64 at, qint64 len, uchar *room) = 0;
};

class MemorySource : public PackSource {
public:
    explicit MemorySource(const uchar *data) : m_data(data) {}
    const uchar *bytes(qint64 at, qint64, uchar *) override { return m_data + at; }

private:
    const uchar *m_data;
};

class ReaderSource : public PackSource {
public:
    explicit ReaderSource(const clsHuffman::Reader &read) : m_read(read) {}
    const uchar *bytes(qint64 at, qint64 len, uchar *room) override
    {
        return m_read(at, len, reinterpret_cast<char *>(room)) ? room : nullptr;
    }

private:
    const clsHuffman::Reader &m_read;
};

// What became of a piece.
enum class PieceResult { Done, ReadFailed, WriteFailed };

// The data bits of the bytes [from, to) of `source`, whose first bit lies `bitOffset` bits into the
// data bits. Whole bytes that are this piece's alone go to the target; the first byte and a last byte
// left unfinished may hold bits of the neighbours and are handed back in `edges`.
PieceResult encodePiece(PackSource &source, qint64 from, qint64 to, quint64 bitOffset, qint64 dataStart,
                        const CodeTable &codes, int perFlush, uchar *room, uchar *scratch, PackTarget &target,
                        std::vector<EdgeByte> &edges, const std::function<void(qint64)> &stepped)
{
    quint64 acc = 0;
    unsigned cnt = unsigned(bitOffset & 7);
    const qint64 first = qint64(bitOffset >> 3);
    qint64 at = first;
    for (qint64 i = from; i < to; i += kSourceStep) {
        const qint64 n = std::min(kSourceStep, to - i);
        const uchar *in = source.bytes(i, n, room);
        if (!in)
            return PieceResult::ReadFailed;
        uchar *p = scratch;
        switch (perFlush) {
        case 4: p = encodeRun<4>(in, n, p, acc, cnt, codes); break;
        case 3: p = encodeRun<3>(in, n, p, acc, cnt, codes); break;
        case 2: p = encodeRun<2>(in, n, p, acc, cnt, codes); break;
        default: p = encodeRun<1>(in, n, p, acc, cnt, codes); break;
        }
        const uchar *out = scratch;
        if (p > out && at == first) {
            edges.push_back({first, *out++});
            ++at;
        }
        if (p > out) {
            if (!target.put(dataStart + at, out, p - out))
                return PieceResult::WriteFailed;
            at += p - out;
        }
        stepped(n);
    }
    if (cnt)
        edges.push_back({at, uchar(acc)});
    if (at > first + 1)
        target.settled(dataStart + first + 1, at - first - 1);
    return PieceResult::Done;
}

// The room encodePiece needs for its work.
qint64 pieceScratchBytes(int maxLength) { return kSourceStep * qint64(maxLength) / 8 + 32; }

// Packs a large run as pack() does, to the same bytes, with the counting and the coding split into
// pieces on several threads. The container goes to `target` via the target's put() and `header`
// (which receives the bytes before the data bits; the caller writes them); returns the container's
// length, or 0 when packing does not pay (the caller writes the stored form). Progress: counting and
// the check byte 0 to 12, the data bits 12 to 100.
struct LargePack {
    PackSource &source;
    qint64 n;
    int threads;
    int pieces;
    std::vector<std::array<quint32, 256>> counts;
    std::vector<quint8> checks;
    CodeTable codes;
    quint8 check = 0;
    QByteArray header;   // the bytes before the data bits
    qint64 total = 0;    // the container's length
    std::vector<quint64> offsets;

    LargePack(PackSource &s, qint64 len) : source(s), n(len)
    {
        threads = workerThreads();
        pieces = int(std::clamp<qint64>(n >> 20, qint64(threads), 256));
        counts.resize(size_t(pieces));
        checks.resize(size_t(pieces));
    }
    qint64 pieceStart(int k) const { return n * k / pieces; }

    std::atomic<bool> readFailed{false};

    // Counts; false when packing does not pay or the source failed (readFailed).
    bool plan(ProgressSink &progress)
    {
        std::atomic<qint64> done{0};
        const auto report = [&] { progress.at(12, done.load(std::memory_order_relaxed), n, 0); };
        std::vector<QByteArray> rooms(static_cast<size_t>(threads) + 1);
        for (QByteArray &r : rooms)
            r = QByteArray(qsizetype(kSourceStep), Qt::Uninitialized);
        runPieces(
            pieces, threads,
            [&](int k, int worker, const auto &stepped) {
                if (readFailed.load(std::memory_order_relaxed))
                    return;
                quint32 h[4][256] = {};
                const qint64 from = pieceStart(k), to = pieceStart(k + 1);
                quint8 x = 0;
                for (qint64 i = from; i < to; i += kSourceStep) {
                    const qint64 len = std::min(kSourceStep, to - i);
                    const uchar *in = source.bytes(i, len, reinterpret_cast<uchar *>(rooms[size_t(worker)].data()));
                    if (!in) {
                        readFailed.store(true);
                        return;
                    }
                    x ^= countAndXor(in, len, h);
                    done.fetch_add(len, std::memory_order_relaxed);
                    stepped();
                }
                checks[size_t(k)] = x;
                for (int v = 0; v < 256; ++v)
                    counts[size_t(k)][size_t(v)] = h[0][v] + h[1][v] + h[2][v] + h[3][v];
            },
            report);
        if (readFailed.load())
            return false;
        std::array<qint64, 256> count{};
        for (int k = 0; k < pieces; ++k) {
            check ^= checks[size_t(k)];
            for (int v = 0; v < 256; ++v)
                count[size_t(v)] += counts[size_t(k)][size_t(v)];
        }
        codes = buildCodes(count);
        quint64 dataBits = 0, codeBits = 0;
        int symbols = 0;
        offsets.assign(size_t(pieces) + 1, 0);
        for (int k = 0; k < pieces; ++k) {
            quint64 bits = 0;
            for (int v = 0; v < 256; ++v)
                bits += quint64(counts[size_t(k)][size_t(v)]) * codes.length[size_t(v)];
            offsets[size_t(k) + 1] = offsets[size_t(k)] + bits;
        }
        dataBits = offsets.back();
        for (int v = 0; v < 256; ++v) {
            codeBits += codes.length[size_t(v)];
            symbols += codes.length[size_t(v)] > 0;
        }
        const quint64 dataBytes = (dataBits + 7) / 8;
        if (dataBytes == 0 || dataBytes > quint64(n))
            return false;
        const quint64 codeBytes = (codeBits + 7) / 8;
        header = QByteArray(qsizetype(kHeaderSize + 2 * symbols + codeBytes + 8), '\0');
        uchar *o = reinterpret_cast<uchar *>(header.data());
        uchar *p = writeHeader(o, check, n, symbols, codes);
        header.truncate(p - o);
        total = header.size() + qint64(dataBytes);
        return true;
    }

    // The data bits, to `target`; false when the target failed. `edge` receives the bytes that
    // neighbouring pieces share, whole, once every piece is done.
    bool encode(PackTarget &target, ProgressSink &progress, std::vector<EdgeByte> &shared)
    {
        const int perFlush = std::min(4, 56 / codes.maxLength);
        std::vector<QByteArray> scratch(static_cast<size_t>(threads) + 1), rooms(static_cast<size_t>(threads) + 1);
        for (QByteArray &s : scratch)
            s = QByteArray(qsizetype(pieceScratchBytes(codes.maxLength)), Qt::Uninitialized);
        for (QByteArray &r : rooms)
            r = QByteArray(qsizetype(kSourceStep), Qt::Uninitialized);
        std::vector<std::vector<EdgeByte>> edges(static_cast<size_t>(pieces));
        std::atomic<qint64> done{0};
        const auto report = [&] { progress.at(88, done.load(std::memory_order_relaxed), n, 12); };
        std::atomic<bool> failed{false};
        const qint64 dataStart = header.size();
        runPieces(
            pieces, threads,
            [&](int k, int worker, const auto &stepped) {
                if (failed.load(std::memory_order_relaxed))
                    return;
                const qint64 from = pieceStart(k), to = pieceStart(k + 1);
                const PieceResult r = encodePiece(source, from, to, offsets[size_t(k)], dataStart, codes, perFlush,
                                                  reinterpret_cast<uchar *>(rooms[size_t(worker)].data()),
                                                  reinterpret_cast<uchar *>(scratch[size_t(worker)].data()), target,
                                                  edges[size_t(k)], [&](qint64 len) {
                                                      done.fetch_add(len, std::memory_order_relaxed);
                                                      stepped();
                                                  });
                if (r != PieceResult::Done) {
                    if (r == PieceResult::ReadFailed)
                        readFailed.store(true);
                    failed.store(true);
                }
            },
            report);
        if (failed.load())
            return false;
        // Pieces meet inside a byte: its bits are the OR of both sides' (each side's others are 0).
        shared.clear();
        for (const std::vector<EdgeByte> &e : edges) {
            for (const EdgeByte &b : e) {
                if (!shared.empty() && shared.back().at == b.at)
                    shared.back().bits |= b.bits;
                else
                    shared.push_back(b);
            }
        }
        for (EdgeByte &b : shared)
            b.at += dataStart;
        return true;
    }
};

QByteArray packLarge(const uchar *data, qint64 n, ProgressSink &progress)
{
    MemorySource source(data);
    LargePack lp(source, n);
    if (!lp.plan(progress))
        return storedForm(data, n);
    QByteArray out(lp.total, Qt::Uninitialized);
    adviseLarge(out);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    std::memcpy(o, lp.header.constData(), size_t(lp.header.size()));
    MemoryTarget target(o);
    std::vector<EdgeByte> shared;
    lp.encode(target, progress, shared);
    for (const EdgeByte &b : shared)
        o[b.at] = b.bits;
    progress.raise(100);
    return out;
}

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

// Decodes from pos until out reaches outEnd: exactly the codes still wanted, or the damaged error.
template <bool Long>
void decodeRest(const Reader &r, quint64 &pos, uchar *&out, uchar *outEnd, Marks &marks)
{
    while (out < outEnd) {
        const quint64 limit = marks.limit();
        while (out + 32 <= outEnd && qint64(pos >> 3) + 8 <= r.inBytes && pos < limit)
            if (!r.step<Long>(pos, out))
                damaged("the container ends before all its data");
        if (pos >= limit) {
            marks.reach(pos);
            continue;
        }
        if (out >= outEnd)
            break;
        const int sym = r.one(pos);
        if (sym < 0)
            damaged("the container ends before all its data");
        *out++ = uchar(sym);
    }
}

// Large inputs are decoded in kStreams stretches at once, to keep the processor busy while each look-up
// waits for the one before it. A stretch but the first starts at a guessed position; Huffman codes fall
// into step after a few codes, so the stretch before it, running on, soon lands on a code boundary that
// the guessed stretch also passed, and from there on both agree. The first kSyncCodes boundaries of each
// guessed stretch are kept to find that point. Whatever does not fall into step in time is decoded again
// one code after the other, so the result never depends on the guess.
//
// Each stretch writes into the part of the result where its bytes will roughly end up (in proportion to
// its share of the bits), and into a buffer of its own once that part is full. At the end the pieces are
// moved to their exact places.
constexpr int kStreams = 16;
constexpr int kPerGroup = 4;                      // stretches interleaved on one thread
constexpr qint64 kThreadMinBytes = qint64(1) << 20;
constexpr int kSyncCodes = 1024;
constexpr qint64 kParallelMinBytes = 16384;

struct Stretch {
    quint64 start = 0, stop = 0, pos = 0;
    uchar *region = nullptr, *regionEnd = nullptr;   // its part of the result
    qint64 regionCount = -1;                          // codes in the region, once it spilled
    QByteArray spill;
    uchar *out = nullptr, *limit = nullptr;
    std::vector<quint64> bounds;   // bounds[k]: the position after k codes
    bool active = true, failed = false;

    uchar *spillBase() { return reinterpret_cast<uchar *>(spill.data()); }
    qint64 count() { return regionCount < 0 ? out - region : regionCount + (out - spillBase()); }

    // Room for `need` more bytes at out, in the region or else in the spill buffer.
    bool room(qint64 need, qint64 hint)
    {
        if (out + need <= limit)
            return true;
        try {
            if (regionCount < 0) {
                regionCount = out - region;
                spill = QByteArray(qsizetype(std::max<qint64>(hint, 4096)), Qt::Uninitialized);
                adviseLarge(spill);
                out = spillBase();
            } else {
                const qint64 used = out - spillBase();
                spill.resize(2 * spill.size());
                adviseLarge(spill);
                out = spillBase() + used;
            }
        } catch (const std::bad_alloc &) {
            return false;
        }
        limit = spillBase() + spill.size();
        return out + need <= limit;
    }
};

// A run of decoded bytes and the place it belongs at.
struct Piece {
    const uchar *from;
    qint64 length;
    bool inResult;
    qint64 to = 0;
};

// The codes [k, count) of a stretch, as pieces.
void addPieces(std::vector<Piece> &pieces, Stretch &t, qint64 k)
{
    const qint64 inRegion = t.regionCount < 0 ? t.out - t.region : t.regionCount;
    if (k < inRegion)
        pieces.push_back({t.region + k, inRegion - k, true});
    if (t.regionCount >= 0) {
        const qint64 from = std::max<qint64>(k - inRegion, 0);
        const qint64 spilled = t.out - t.spillBase();
        if (from < spilled)
            pieces.push_back({t.spillBase() + from, spilled - from, false});
    }
}

// Moves the pieces to their places, one after the other from `base`. Pieces in the result that move up go
// first, last one first; then those that move down, first one first; then the pieces from other buffers.
// No piece is then overwritten before it has moved.
void placePieces(uchar *base, std::vector<Piece> &pieces)
{
    qint64 at = 0;
    for (Piece &p : pieces) {
        p.to = at;
        at += p.length;
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->inResult && base + it->to > it->from)
            std::memmove(base + it->to, it->from, size_t(it->length));
    for (Piece &p : pieces)
        if (p.inResult && base + p.to < p.from)
            std::memmove(base + p.to, p.from, size_t(p.length));
    for (Piece &p : pieces)
        if (!p.inResult)
            std::memcpy(base + p.to, p.from, size_t(p.length));
}

// Runs the stretches as far as they go and joins them. Returns with pos/out valid (out - outBase codes
// decoded, ending at bit pos): the caller decodes the rest one code after the other.
template <bool Long>
void decodeStretches(const Reader &r, quint64 &pos, uchar *&out, uchar *outEnd, qint64 n, Marks &marks)
{
    uchar *const outBase = out;
    Stretch s[kStreams];
    const quint64 segment = quint64(r.inBytes / kStreams) * 8;
    for (int j = 0; j < kStreams; ++j) {
        Stretch &t = s[j];
        t.start = t.pos = quint64(j) * segment;
        t.stop = j + 1 < kStreams ? quint64(j + 1) * segment : quint64(r.inBytes - 8) * 8;
        t.region = t.out = outBase + qint64(double(n) * double(t.start) / double(r.inBits));
        t.regionEnd = j + 1 < kStreams ? outBase + qint64(double(n) * double(t.stop) / double(r.inBits)) : outEnd;
        t.limit = t.regionEnd;
    }
    const qint64 spillHint = n / (2 * kStreams) + 4096;
    for (int j = 1; j < kStreams; ++j) {
        Stretch &t = s[j];
        t.bounds.reserve(kSyncCodes + 1);
        t.bounds.push_back(t.pos);
        for (int k = 0; k < kSyncCodes; ++k) {
            if (!t.room(1, spillHint)) {
                t.failed = true;
                break;
            }
            const int sym = r.one(t.pos);
            if (sym < 0) {
                t.failed = true;
                break;
            }
            *t.out++ = uchar(sym);
            t.bounds.push_back(t.pos);
        }
        t.active = !t.failed;
    }

    // The stretches run in groups, each group on a thread of its own (the first on the caller's,
    // which alone reports progress, taking its share as a measure of the whole); a small input is
    // not worth the threads and runs its groups one after the other.
    constexpr int groups = kStreams / kPerGroup;
    std::atomic<quint64> groupBits[groups] = {};   // the bits each group has decoded so far
    std::atomic<int> running{0};
    const auto reportAll = [&] {
        quint64 done = 0;
        for (const auto &b : groupBits)
            done += b.load(std::memory_order_relaxed);
        marks.reach(std::min(done, r.inBits));
    };
    const auto runGroup = [&](Stretch *g, bool reports) {
        const int group = int(g - s) / kPerGroup;
        for (unsigned round = 1;; ++round) {
            // While every stretch is far from its end and from the end of its room, the rounds run
            // without looking: a step takes at most 96 bits (four look-ups, or fewer and a long code)
            // and writes at most 32 bytes from its output position, and cannot run out of bits there.
            qint64 fast = 1024;
            for (int j = 0; j < kPerGroup; ++j) {
                const Stretch &t = g[j];
                if (!t.active || t.pos >= t.stop) {
                    fast = 0;
                    break;
                }
                fast = std::min<qint64>(fast, qint64((t.stop - t.pos) / 96));
                fast = std::min<qint64>(fast, (t.limit - t.out - 32) / 24);
            }
            const auto report = [&] {
                quint64 done = 0;
                for (int j = 0; j < kPerGroup; ++j)
                    done += g[j].pos - g[j].start;
                groupBits[group].store(done, std::memory_order_relaxed);
                if (reports)
                    reportAll();
            };
            if (fast > 0) {
                for (qint64 k = 0; k < fast; ++k)
                    for (int j = 0; j < kPerGroup; ++j)
                        r.step<Long>(g[j].pos, g[j].out);
                report();
                continue;
            }
            bool any = false;
            for (int j = 0; j < kPerGroup; ++j) {
                Stretch &t = g[j];
                if (!t.active)
                    continue;
                if (t.pos >= t.stop) {
                    t.active = false;
                    continue;
                }
                if (!t.room(32, spillHint) || !r.step<Long>(t.pos, t.out)) {
                    t.active = false;
                    t.failed = true;
                    continue;
                }
                any = true;
            }
            if (!any)
                break;
            if ((round & 1023) == 0)
                report();
        }
    };
    const int threads = std::min(groups, workerThreads());
    if (r.inBytes >= kThreadMinBytes && threads > 1) {
        struct Joined {
            std::vector<std::thread> threads;
            ~Joined()
            {
                for (std::thread &t : threads)
                    if (t.joinable())
                        t.join();
            }
        } joined;
        std::vector<std::thread> &others = joined.threads;
        others.reserve(groups);
        try {
            for (int k = 1; k < threads; ++k) {
                running.fetch_add(1);
                others.emplace_back([&, k] {
                    runGroup(s + k * kPerGroup, false);
                    running.fetch_sub(1);
                });
            }
        } catch (const std::system_error &) {
            // No thread to be had: the groups that did not start run here after the first.
            running.fetch_sub(1);
        }
        runGroup(s, true);
        // The progress goes on while the other groups finish.
        while (running.load() > 0) {
            reportAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        for (std::thread &t : others)
            t.join();
        for (int k = 1 + int(others.size()); k < groups; ++k)
            runGroup(s + k * kPerGroup, false);
    } else {
        for (int k = 0; k < groups; ++k)
            runGroup(s + k * kPerGroup, k == 0);
    }

    // Join: the valid run (first the first stretch) goes on one code at a time until it lands on a
    // boundary of the next stretch; that stretch's codes from there on are taken over.
    if (s[0].failed || s[0].count() > n)
        return;   // from the start, one code after the other
    std::vector<Piece> pieces;
    addPieces(pieces, s[0], 0);
    qint64 total = s[0].count();
    quint64 joinedPos = s[0].pos;
    std::vector<std::vector<uchar>> steps(kStreams);
    for (int j = 1; j < kStreams; ++j) {
        Stretch &t = s[j];
        if (t.failed)
            break;
        std::vector<uchar> &single = steps[j];
        quint64 p = joinedPos;
        size_t k = 0;
        bool joined = false;
        for (;;) {
            while (k < t.bounds.size() && t.bounds[k] < p)
                ++k;
            if (k == t.bounds.size())
                break;
            if (t.bounds[k] == p) {
                joined = true;
                break;
            }
            if (total + qint64(single.size()) >= n)
                break;
            const int sym = r.one(p);
            if (sym < 0)
                break;
            single.push_back(uchar(sym));
        }
        if (!joined || total + qint64(single.size()) + (t.count() - qint64(k)) > n)
            break;
        if (!single.empty())
            pieces.push_back({single.data(), qint64(single.size()), false});
        addPieces(pieces, t, qint64(k));
        total += qint64(single.size()) + t.count() - qint64(k);
        joinedPos = t.pos;
    }
    placePieces(outBase, pieces);
    out = outBase + total;
    pos = joinedPos;
}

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
    auto tree = std::make_unique<CodeTree>();
    UnpackNode *nodes = tree->nodes;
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
                if (tree->nodeCount >= kMaxNodes)
                    damaged("the code tree has too many nodes");
                link = qint16(tree->nodeCount++);
            }
            node = link;
        }
        if (nodes[node].symbol >= 0 || nodes[node].zero >= 0 || nodes[node].one >= 0)
            damaged("a code is the beginning of another code");
        nodes[node].symbol = qint16(v);
    }
    for (int k = 0; k < tree->nodeCount; ++k)
        if (nodes[k].symbol < 0 && (nodes[k].zero < 0 || nodes[k].one < 0))
            damaged("the code tree is incomplete");
    if ((codeBits & 7) && (codeBitsAt[codeBytes - 1] >> (codeBits & 7)) != 0)
        damaged("the code bits are not padded with zeros");

    const qint64 dataStart = codeStart + codeBytes;
    const qint64 inBytes = m - dataStart;
    // Every data byte takes at least the shortest code's bits: a length that cannot fit is refused before
    // any room is made for it.
    if (qint64(n) * minLength > inBytes * 8)
        damaged("the container ends before all its data");

    // A short run is not worth the full table.
    tree->buildTables(inBytes >= 65536 ? kLookupBits : std::min(kLookupBits, maxLength));
    const Reader r{c + dataStart, inBytes, quint64(inBytes) * 8, tree.get(),
                   (quint64(1) << tree->lookupBits) - 1};
    const bool hasLong = maxLength > tree->lookupBits;

    QByteArray result(n, Qt::Uninitialized);
    adviseLarge(result);
    uchar *const outBase = reinterpret_cast<uchar *>(result.data());
    uchar *out = outBase;
    uchar *const outEnd = outBase + n;
    quint64 pos = 0;
    Marks marks(progress, m, dataStart);
    if (inBytes >= kParallelMinBytes) {
        if (hasLong)
            decodeStretches<true>(r, pos, out, outEnd, n, marks);
        else
            decodeStretches<false>(r, pos, out, outEnd, n, marks);
    }
    if (hasLong)
        decodeRest<true>(r, pos, out, outEnd, marks);
    else
        decodeRest<false>(r, pos, out, outEnd, marks);

    // The data end in the byte that holds the last code bit; what follows there must be 0 bits.
    const qint64 usedBytes = qint64((pos + 7) / 8);
    if (usedBytes != inBytes)
        damaged("bytes found after the end of the data");
    if ((pos & 7) && (r.in[usedBytes - 1] >> (pos & 7)) != 0)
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
                m_error.store(w < 0 ? errno : ENOSPC);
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

// Runs `work` and returns its answer. With `keepAnswering` the work runs on a thread of its own while
// the caller's thread calls keepAnswering every 25 ms.
bool answering(const std::function<bool()> &work, const std::function<void()> &keepAnswering)
{
    if (keepAnswering) {
        std::future<bool> done;
        try {
            done = std::async(std::launch::async, work);
        } catch (const std::system_error &) {
            return work();   // no thread to be had: the work runs here
        }
        do
            keepAnswering();
        while (done.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready);
        return done.get();
    }
    return work();
}

// Packs the `n` bytes of `source` into a container written as `dest` (`data`: the same bytes in
// memory, or null): to a work file beside it first, which replaces an existing `dest` in one rename
// once complete and durable. A large run is written as its pieces are packed and shows as `from` to
// 99 of the bar; a short one is packed first (`from` to 90) and written after (to 100). 100 is
// raised once the file is in place; making it durable and putting it in place runs with
// `keepAnswering`. `beforeReplacing` runs once the work file is durable, before it goes in place.
void encodeToFile(clsHuffman *owner, PackSource &source, const uchar *data, qint64 n, const QString &dest, int from,
                  const char *name, const std::function<void()> &keepAnswering = {},
                  const std::function<void()> &beforeReplacing = {})
{
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        fail(Kind::FileAccess, name,
             QStringLiteral("The file \"%1\" cannot be written: %2").arg(QDir::toNativeSeparators(dest), out.errorString()));
    const auto writeFailed = [&](const QString &why) {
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
    const int fd = out.handle();
    int syncError = 0;   // errno of the thread that synced
    if (!answering([fd, &syncError] {
#ifdef Q_OS_WIN
            const bool synced = _commit(fd) == 0;
#else
            const bool synced = ::fsync(fd) == 0;
#endif
            syncError = synced ? 0 : errno;
            return synced;
        }, keepAnswering))
        writeFailed(QString::fromLocal8Bit(std::strerror(syncError)));
    if (beforeReplacing)
        beforeReplacing();   // what it raises leaves an earlier `dest` as it was; the work file goes
    if (!answering([&out] { return out.commit(); }, keepAnswering))
        writeFailed(out.errorString());
    ProgressSink(owner).raise(100);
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

    const FileView in(SourceFile, source);
    MemorySource bytes(in.data());
    encodeToFile(this, bytes, in.data(), in.size(), DestFile, 0, source);
}

void clsHuffman::SetThreadLimit(int threads)
{
    g_threadLimit.store(std::max(threads, 0));
}

void clsHuffman::EncodeData(const char *Data, qint64 Length, const QString &DestFile, int ProgressFrom,
                            const std::function<void()> &KeepAnswering, const std::function<void()> &BeforeReplacing)
{
    const char *source = "clsHuffman.EncodeFile()";
    if (Length < 0 || (Length > 0 && !Data) || DestFile.isEmpty())
        fail(Kind::InvalidArgument, source, QStringLiteral("The data to pack or the file to write is missing"));
    MemorySource bytes(reinterpret_cast<const uchar *>(Data));
    encodeToFile(this, bytes, reinterpret_cast<const uchar *>(Data), Length, DestFile, std::clamp(ProgressFrom, 0, 100),
                 source, KeepAnswering, BeforeReplacing);
}

void clsHuffman::EncodeSource(const Reader &Read, qint64 Length, const QString &DestFile, int ProgressFrom,
                              const std::function<void()> &KeepAnswering, const std::function<void()> &BeforeReplacing)
{
    const char *source = "clsHuffman.EncodeFile()";
    if (Length < 0 || !Read || DestFile.isEmpty())
        fail(Kind::InvalidArgument, source, QStringLiteral("The data to pack or the file to write is missing"));
    ReaderSource bytes(Read);
    encodeToFile(this, bytes, nullptr, Length, DestFile, std::clamp(ProgressFrom, 0, 100), source, KeepAnswering,
                 BeforeReplacing);
}

QByteArray clsHuffman::DecodeFileData(const QString &SourceFile, int ProgressTo)
{
    const char *source = "clsHuffman.DecodeFile()";
    if (!fileExists(SourceFile))
        fail(Kind::SourceMissing, source, QStringLiteral("Source file does not exist"));
    const FileView in(SourceFile, source);
    ProgressSink progress(this, 0, std::clamp(ProgressTo, 0, 100));
    return unpack(in.data(), in.size(), progress);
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

    QByteArray data;
    {
        const FileView in(SourceFile, source);
        ProgressSink progress(this);
        data = unpack(in.data(), in.size(), progress);
    }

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
