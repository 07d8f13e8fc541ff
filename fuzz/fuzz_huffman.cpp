// Fuzzes the backup container decoder (and the packer, by round trips).
//
// Every input is put through four checks; any breach aborts:
//  1. The input unpacked as a container: it gives data or raises HuffmanError, never reads or writes out of
//     bounds; data it gives are exactly what a plain bit-by-bit walk of the container's own tree gives.
//  2. What unpacks, and the input itself taken as plain data, survive a round trip through the packer.
//  3. Large runs: the input chooses the byte values of a run of at least 16 KiB of data bits and how often each
//     one comes (evenly, by the input's own counts, or along the Fibonacci numbers, which makes the deepest
//     tree the length allows). Such runs reach the decoder's multi-stretch path, which short inputs never do.
//     The run must come back unchanged.
//  4. The packed large run, with a few bytes changed where the input says: it gives exactly n bytes, equal
//     to the plain walk, or raises HuffmanError.
//  5. The input read as a packed file (a container with its digest after it, or a container alone): it
//     gives data whose digest is the one recorded, or what the container alone gives, or raises
//     HuffmanError. The packed large run with the digest of the run after it comes back whole; once
//     changed (check 4) it is refused unless the change left the data as they were.
#include "clsHuffman.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A container decoded the slow and obvious way: the tree threaded from the codes, then one bit at a time.
// Returns false for anything it cannot walk; true with the n bytes it walked otherwise.
bool plainWalk(const QByteArray &c, QByteArray &out)
{
    const auto *p = reinterpret_cast<const uint8_t *>(c.constData());
    const qint64 m = c.size();
    if (m < 11 || !c.startsWith("HE3\r"))
        return false;
    const qint32 n = qFromLittleEndian<qint32>(p + 5);
    const qint16 count = qFromLittleEndian<qint16>(p + 9);
    if (n <= 0 || count < 1 || count > 256 || m < 11 + 2 * qint64(count))
        return false;
    int length[256] = {};
    qint64 codeBits = 0;
    for (int k = 0; k < count; ++k) {
        const int v = p[11 + 2 * k];
        if (length[v])
            return false;
        length[v] = p[12 + 2 * k];
        codeBits += length[v];
    }
    struct Node { int zero = -1, one = -1, symbol = -1; };
    std::vector<Node> tree(1);
    qint64 bit = 0;
    const qint64 codeStart = 11 + 2 * qint64(count);
    const qint64 dataStart = codeStart + (codeBits + 7) / 8;
    if (m < dataStart)
        return false;
    for (int v = 0; v < 256; ++v) {
        if (!length[v])
            continue;
        int node = 0;
        for (int k = 0; k < length[v]; ++k, ++bit) {
            const bool one = (p[codeStart + (bit >> 3)] >> (bit & 7)) & 1;
            int next = one ? tree[node].one : tree[node].zero;
            if (next < 0) {
                next = int(tree.size());
                tree.push_back(Node());
                (one ? tree[node].one : tree[node].zero) = next;
            }
            node = next;
        }
        tree[node].symbol = v;
    }
    out.clear();
    int node = 0;
    for (qint64 b = dataStart * 8; b < m * 8 && out.size() < n; ++b) {
        const bool one = (p[b >> 3] >> (b & 7)) & 1;
        node = one ? tree[node].one : tree[node].zero;
        if (node < 0)
            return false;
        if (tree[node].symbol >= 0) {
            out += char(tree[node].symbol);
            node = 0;
        }
    }
    return out.size() == n;
}

// Unpacks a container: false when it is refused; a result must be exactly what the plain walk gives.
bool unpackChecked(clsHuffman &huffman, const QByteArray &container, QByteArray &out)
{
    out = container;
    try {
        huffman.DecodeByte(out, out.size());
    } catch (const HuffmanError &) {
        out.clear();
        return false;
    }
    if (container.startsWith("HE0\r")) {
        if (out != container.mid(4))
            std::abort();
        return true;
    }
    QByteArray walked;
    if (!plainWalk(container, walked) || walked != out)
        std::abort();
    return true;
}

void roundTrip(clsHuffman &huffman, const QByteArray &plain, QByteArray *packedOut = nullptr)
{
    QByteArray packed = plain;
    QByteArray back;
    try {
        huffman.EncodeByte(packed, packed.size());
        back = packed;
        huffman.DecodeByte(back, back.size());
    } catch (const HuffmanError &) {
        std::abort();   // anything below 2 GiB packs, and what the packer writes unpacks
    }
    if (back != plain)
        std::abort();
    if (packedOut)
        *packedOut = packed;
}

// The digest of data as the packer takes it: SHA-256 over the length and the SHA-256 of each MiB.
QByteArray digestOf(const QByteArray &data)
{
    QCryptographicHash top(QCryptographicHash::Sha256);
    uchar length[8];
    qToLittleEndian<quint64>(quint64(data.size()), length);
    top.addData(QByteArrayView(reinterpret_cast<const char *>(length), 8));
    for (qsizetype at = 0; at < data.size(); at += qsizetype(1) << 20)
        top.addData(QCryptographicHash::hash(QByteArrayView(data).sliced(at, std::min(qsizetype(1) << 20, data.size() - at)),
                                             QCryptographicHash::Sha256));
    return top.result();
}

// The digest after a container, as the packer writes it into a file: the digest of the data, the
// container's length, the version 1 and the tag.
QByteArray withDigest(const QByteArray &container, const QByteArray &data)
{
    QByteArray t = digestOf(data);
    uchar number[12];
    qToLittleEndian<quint64>(quint64(container.size()), number);
    qToLittleEndian<quint32>(1, number + 8);
    t.append(reinterpret_cast<const char *>(number), 12);
    return container + t + QByteArray("OrchDgst");
}

// Unpacks a packed file: false when it is refused. Data given must carry the recorded digest, or be
// what the container alone gives when there is no digest.
bool unpackFileChecked(clsHuffman &huffman, const QByteArray &file, QByteArray &out)
{
    out = file;
    try {
        huffman.DecodeFileBytes(out);
    } catch (const HuffmanError &) {
        out.clear();
        return false;
    }
    if (file.size() >= 52 && file.endsWith("OrchDgst")) {
        if (digestOf(out) != file.mid(file.size() - 52, 32))
            std::abort();
        return true;
    }
    QByteArray alone;
    if (!unpackChecked(huffman, file, alone) || alone != out)
        std::abort();
    return true;
}

// A small generator of our own, seeded from the input.
struct Mix {
    quint64 s;
    quint64 next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

QByteArray largeRun(const uint8_t *data, size_t size, Mix &mix)
{
    const int values = 2 + data[0] % 255;                 // 2 to 256 byte values
    const int shape = data[1] % 3;                        // even, the input's counts, Fibonacci counts
    // Long enough for at least 16 KiB of data bits, the least the decoder splits into stretches: about
    // 2 bits a byte for the Fibonacci counts, log2 of the number of values otherwise.
    const double bits = shape == 2 ? 2.0 : std::max(1.0, std::log2(double(values)));
    const qint64 length = qint64(16384 * 8 / bits * (1.05 + double(mix.next() % 100) / 200.0));
    const uint8_t first = data[size - 1];                 // the value that stands for symbol 0
    QByteArray run(length, Qt::Uninitialized);
    if (shape == 2) {
        // Counts 1, 1, 2, 3, 5, ... make the deepest tree the length allows (codes of 20 bits and more);
        // the last value fills the rest. Then the bytes are shuffled.
        qint64 at = 0, f0 = 1, f1 = 1;
        for (int v = 0; v < values && at < length; ++v) {
            const qint64 count = v + 1 == values ? length - at : std::min(f0, length - at);
            std::fill_n(run.data() + at, count, char(uint8_t(first + v)));
            at += count;
            const qint64 f2 = f0 + f1;
            f0 = f1;
            f1 = f2;
        }
        if (at < length)
            std::fill_n(run.data() + at, length - at, char(uint8_t(first + values - 1)));
        for (qint64 i = length - 1; i > 0; --i)
            std::swap(run[i], run[qint64(mix.next() % quint64(i + 1))]);
        return run;
    }
    std::vector<double> cumulative(static_cast<size_t>(values));
    double total = 0;
    for (int v = 0; v < values; ++v)
        cumulative[size_t(v)] = total += shape == 1 ? 1.0 + data[2 + size_t(v) % (size - 2)] : 1.0;
    for (qint64 i = 0; i < length; ++i) {
        const double r = double(mix.next() >> 11) / double(1ull << 53) * total;
        const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), r) - cumulative.begin();
        run[i] = char(uint8_t(first + std::min<qint64>(at, values - 1)));
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static clsHuffman huffman;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray unpacked;
    unpackChecked(huffman, input, unpacked);
    roundTrip(huffman, unpacked);
    roundTrip(huffman, input);
    QByteArray fromFile;
    unpackFileChecked(huffman, input, fromFile);

    if (size < 4)
        return 0;
    quint64 seed = 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < size; ++i)
        seed = (seed ^ data[i]) * 0x100000001B3ull;
    Mix mix{seed | 1};
    const QByteArray run = largeRun(data, size, mix);
    QByteArray packed;
    roundTrip(huffman, run, &packed);

    QByteArray back;
    if (!unpackFileChecked(huffman, withDigest(packed, run), back) || back != run)
        std::abort();

    // A few bytes changed, mostly in the data bits, some anywhere.
    if (!packed.startsWith("HE3\r"))
        return 0;
    const int changes = 1 + data[2] % 4;
    for (int k = 0; k < changes; ++k) {
        const quint64 r = mix.next();
        const qint64 at = (r & 3) ? qint64(packed.size() / 2 + (r >> 8) % quint64(packed.size() - packed.size() / 2))
                                  : qint64((r >> 8) % quint64(packed.size()));
        packed[at] = char(packed[at] ^ (1 + (r >> 40) % 255));
    }
    QByteArray damaged;
    unpackChecked(huffman, packed, damaged);
    if (unpackFileChecked(huffman, withDigest(packed, run), damaged) && damaged != run)
        std::abort();
    return 0;
}
