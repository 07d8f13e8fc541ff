#include "HuffmanThreads.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <system_error>
#include <thread>

namespace HuffmanDetail {

namespace {
std::atomic<int> g_threadLimit{0};
} // namespace

void setThreadLimit(int threads) { g_threadLimit.store(std::max(threads, 0)); }

int workerThreads()
{
    const int limit = g_threadLimit.load(std::memory_order_relaxed);
    if (limit > 0)
        return limit;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

namespace {

// SHA-256 of the processor's own instructions where it has them (libcrypto picks them), one context
// per thread, fetched once.
class Sha256 {
public:
    Sha256() : m_ctx(EVP_MD_CTX_new()) { restart(); }
    ~Sha256() { EVP_MD_CTX_free(m_ctx); }
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;
    void restart()
    {
        if (!m_ctx || EVP_DigestInit_ex2(m_ctx, algorithm(), nullptr) != 1)
            throw std::bad_alloc();
    }
    void add(const void *bytes, size_t len)
    {
        if (EVP_DigestUpdate(m_ctx, bytes, len) != 1)
            throw std::bad_alloc();
    }
    QByteArray result()
    {
        QByteArray out(kDigestSize, Qt::Uninitialized);
        unsigned int len = 0;
        if (EVP_DigestFinal_ex(m_ctx, reinterpret_cast<unsigned char *>(out.data()), &len) != 1 || len != unsigned(kDigestSize))
            throw std::bad_alloc();
        return out;
    }

private:
    static const EVP_MD *algorithm()
    {
        static EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        return md ? md : EVP_sha256();
    }
    EVP_MD_CTX *m_ctx;
};

} // namespace

QByteArray digestOfSource(PackSource &source, qint64 n, int threadLimit)
{
    const qint64 pieces = (n + kDigestPiece - 1) / kDigestPiece;
    std::vector<QByteArray> digests(static_cast<size_t>(pieces));
    std::atomic<qint64> next{0};
    std::atomic<bool> failed{false};
    const auto work = [&] {
        try {
            QByteArray room(kSourceStep, Qt::Uninitialized);
            Sha256 hash;
            for (qint64 k; (k = next.fetch_add(1)) < pieces && !failed.load();) {
                hash.restart();
                const qint64 end = std::min(n, (k + 1) * kDigestPiece);
                for (qint64 at = k * kDigestPiece; at < end; at += kSourceStep) {
                    const qint64 len = std::min(kSourceStep, end - at);
                    const uchar *b = source.bytes(at, len, reinterpret_cast<uchar *>(room.data()));
                    if (!b) {
                        failed.store(true);
                        return;
                    }
                    hash.add(b, size_t(len));
                }
                digests[size_t(k)] = hash.result();
            }
        } catch (const std::bad_alloc &) {
            failed.store(true);
        }
    };
    {
        std::vector<std::thread> others;
        const int threads = int(std::min<qint64>(threadLimit > 0 ? threadLimit : workerThreads(), pieces));
        try {
            for (int t = 1; t < threads; ++t)
                others.emplace_back(work);
        } catch (const std::system_error &) {
            // no more threads to be had: the caller's does the rest
        }
        work();
        for (std::thread &t : others)
            t.join();
    }
    if (failed.load())
        return {};
    Sha256 top;
    uchar length[8];
    qToLittleEndian<quint64>(quint64(n), length);
    top.add(length, 8);
    for (const QByteArray &d : digests)
        top.add(d.constData(), size_t(d.size()));
    return top.result();
}

QByteArray digestOf(const uchar *data, qint64 n)
{
    MemorySource source(data);
    return digestOfSource(source, n);
}

namespace {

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

} // namespace

bool LargePack::plan(ProgressSink &progress)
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


bool LargePack::encode(PackTarget &target, ProgressSink &progress, std::vector<EdgeByte> &shared)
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

// --- unpacking on several threads -----------------------------------------------------------------------------

namespace {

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
//
// The threads share nothing they write while they decode: a stretch and a group's count of bits take
// cache lines of their own, and a thread keeps its copy of the reader and its stretches' positions in
// its own variables through the rounds. (Every output byte may alias any memory, so a position or a
// reader field read through a pointer is stored and loaded again at every look-up; on a line that
// another thread writes, each of those waits for the line to come back.)
constexpr int kStreams = 16;
constexpr int kPerGroup = 4;                      // stretches interleaved on one thread
constexpr qint64 kThreadMinBytes = qint64(1) << 20;
constexpr int kSyncCodes = 1024;

struct alignas(64) Stretch {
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

} // namespace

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
    struct alignas(64) GroupBits {
        std::atomic<quint64> bits{0};
    };
    GroupBits groupBits[groups];   // the bits each group has decoded so far
    std::atomic<int> running{0};
    const auto reportAll = [&] {
        quint64 done = 0;
        for (const GroupBits &b : groupBits)
            done += b.bits.load(std::memory_order_relaxed);
        marks.reach(std::min(done, r.inBits));
    };
    const auto runGroup = [&](Stretch *g, bool reports) {
        const int group = int(g - s) / kPerGroup;
        const Reader rd = r;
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
                groupBits[group].bits.store(done, std::memory_order_relaxed);
                if (reports)
                    reportAll();
            };
            if (fast > 0) {
                static_assert(kPerGroup == 4);
                quint64 p0 = g[0].pos, p1 = g[1].pos, p2 = g[2].pos, p3 = g[3].pos;
                uchar *o0 = g[0].out, *o1 = g[1].out, *o2 = g[2].out, *o3 = g[3].out;
                for (qint64 k = 0; k < fast; ++k) {
                    rd.step<Long>(p0, o0);
                    rd.step<Long>(p1, o1);
                    rd.step<Long>(p2, o2);
                    rd.step<Long>(p3, o3);
                }
                g[0].pos = p0, g[1].pos = p1, g[2].pos = p2, g[3].pos = p3;
                g[0].out = o0, g[1].out = o1, g[2].out = o2, g[3].out = o3;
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
                if (!t.room(32, spillHint) || !rd.step<Long>(t.pos, t.out)) {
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

template void decodeStretches<true>(const Reader &, quint64 &, uchar *&, uchar *, qint64, Marks &);
template void decodeStretches<false>(const Reader &, quint64 &, uchar *&, uchar *, qint64, Marks &);

} // namespace HuffmanDetail
