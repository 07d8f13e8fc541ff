#pragma once
// Packing and unpacking a large run on several threads, to the same bytes as on one (for the files
// of the packer only): the pieces of the packing with their sources and targets, and the stretches of
// the unpacking.
#include "HuffmanCodec.h"

#include <atomic>
#include <functional>
#include <vector>

namespace HuffmanDetail {

// The threads a large run is packed or unpacked on, the caller's included; 0 for the start's choice.
void setThreadLimit(int threads);
int workerThreads();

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

// A byte of the data bits that two neighbouring pieces share: each gives its own bits, the others 0.
struct EdgeByte {
    qint64 at;
    uchar bits;
};

// Where a large run's bytes come from: bytes(at, len, room) gives the bytes [at, at + len), len at
// most kSourceStep, either where they lie or copied into `room` (kSourceStep bytes of the caller's);
// null when they cannot be read. Called from several threads at once.
inline constexpr qint64 kSourceStep = 65536;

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
    bool plan(ProgressSink &progress);
    // The data bits, to `target`; false when the target failed. `shared` receives the bytes that
    // neighbouring pieces share, whole, once every piece is done.
    bool encode(PackTarget &target, ProgressSink &progress, std::vector<EdgeByte> &shared);
};

// The digest of the `n` bytes of `source` (see kDigestPiece), its pieces on up to `threads` threads
// (0: as many as packing takes); empty when the source could not be read.
QByteArray digestOfSource(PackSource &source, qint64 n, int threads = 0);

// packLarge: pack() of a run of kPackThreadMinBytes or more.
QByteArray packLarge(const uchar *data, qint64 n, ProgressSink &progress);

// An input this long is unpacked in stretches (below it, one code after the other).
constexpr qint64 kParallelMinBytes = 16384;

// Runs the stretches of the unpacking as far as they go and joins them. Returns with pos/out valid (the
// codes decoded up to bit pos): the caller decodes the rest one code after the other.
template <bool Long>
void decodeStretches(const Reader &r, quint64 &pos, uchar *&out, uchar *outEnd, qint64 n, Marks &marks);

} // namespace HuffmanDetail
