/*
 * Packs bytes into a Huffman container and unpacks them again. pack counts the byte values, builds
 * their codes and writes header, code table and data bits; input that gains nothing from coding is
 * stored as it is. unpack checks each part before reading further, rebuilds the tree from the
 * stored codes, decodes, and compares the check byte. For files, trailerFor makes an ending with a
 * digest, fileLayout splits it off and unpackFile joins the steps. Bits fill each byte from the
 * lowest upwards.
 */
#include "HuffmanCodec.h"
#include "HuffmanThreads.h"

#include <QByteArray>
#include <memory>
#include <stdexcept>

#if !defined(Q_OS_WIN)
#include <sys/mman.h>
#endif

namespace HuffmanDetail {

[[noreturn]] void fail(Kind kind, const char *source, const QString &description)
{
    throw HuffmanError(kind, QString::fromLatin1(source), description);
}

[[noreturn]] void damaged(const char *what)
{
    fail(Kind::Damaged, kDecodeSource,
         QStringLiteral("The data might be corrupted (%1)").arg(QString::fromLatin1(what)));
}

// Asks the kernel to back a big buffer with huge pages. It is called before the buffer is filled,
// because the hint matters most when pages are first touched. A failure is ignored, as the
// contents do not depend on it.
void adviseLarge(QByteArray &buffer)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    constexpr quintptr page = 4096;
    if (buffer.size() < (qsizetype(4) << 20))
        return;
    // madvise needs a page-aligned start, so the start is rounded up and the end down, which keeps
    // the range within the buffer. A start of 0x1010 becomes 0x2000.
    const quintptr first = (quintptr(buffer.data()) + page - 1) & ~(page - 1);
    const quintptr last = (quintptr(buffer.data()) + quintptr(buffer.size())) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
}

// --- packing -------------------------------------------------------------------------------------------------

namespace {

// A node of the packing tree, linked by index. A parent of -1 marks a node not joined yet, and a
// symbol of -1 an inner node. The root's weight is the whole data length, so that must stay below
// 2^31.
struct PackNode {
    qint16 parent, one, zero, symbol;
    qint32 weight;
};

// Codes for the counted byte values, by the fixed tree rule. Every branch of the walk works on its own
// code: the bits are passed down by value.
void assignCodes(const PackNode *nodes, int node, quint64 bits, int depth, CodeTable &codes)
{
    const PackNode &nd = nodes[node];
    if (nd.symbol >= 0) {
        // The first branch from the root sits in bit 0, so the path one, zero, one gives bits 5
        // with length 3. A tree of a single leaf gives length 0.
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

} // namespace

// Joins the two lightest free nodes until one is left, then reads the codes off the tree. At least
// one count must be above 0, since the last node is taken as the root. Weights 5, 2, 1, 3 join as
// 1 + 2, 3 + 3 and 5 + 6, giving code lengths 1, 3, 3, 2.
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
                // a and b hold the two lightest nodes so far, and a strictly lighter one replaces
                // the heavier of them. On equal weights the order of the nodes decides, so
                // changing these comparisons can change the codes written.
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

// Counts byte values and XORs the bytes in one pass. Neighbouring bytes go to different tables, so
// a run of one value does not keep waiting on a single counter. Counts are added to what h already
// holds, and a value's full count is the sum over the four tables.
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

// XOR does not depend on grouping, so results of consecutive pieces can themselves be combined
// with XOR, as pack and unpack do chunk by chunk.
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

QByteArray storedForm(const uchar *data, qint64 n)
{
    QByteArray out(4 + n, Qt::Uninitialized);
    std::memcpy(out.data(), "HE0\r", 4);
    // memcpy must not be given a null pointer even for 0 bytes, so empty input skips it.
    if (n)
        std::memcpy(out.data() + 4, data, size_t(n));
    return out;
}

// Writes the fixed fields, then a value and length pair per used byte value in ascending order,
// then the code bits. Returns the first free byte, where the data bits begin. The buffer needs
// spare room at the end, as store64 writes 8 bytes at a time.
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
        // At most 7 bits wait in acc and a code has at most 56, so the 63 bits fit. With 5 waiting
        // and a code of 6, cnt becomes 11: one byte is finished and 3 bits stay.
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

// The progress shares are 7 for counting, 5 for the check byte and 88 for the data bits, 100
// together; a changed share means adjusting the offsets of the later steps.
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
    // Input with a single distinct value gets a code of length 0 and so no data bits; it is stored
    // instead. This also keeps codes.maxLength above 0 for the division below.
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
    // The 8 extra bytes take the overhang of the last 64-bit store and are cut off at the end.
    QByteArray out(total + 8, Qt::Uninitialized);
    adviseLarge(out);
    uchar *o = reinterpret_cast<uchar *>(out.data());
    uchar *p = writeHeader(o, check, n, symbols, codes);
    // Data bits, from a fresh byte, with progress at every 10000th byte.
    {
        quint64 acc = 0;
        unsigned cnt = 0;
        // With up to 7 bits waiting, this many codes still fit 64 bits: a longest code of 15 gives
        // 56 / 15 = 3, so 45 + 7 = 52 bits.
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

namespace {

// Decodes from pos until out reaches outEnd: exactly the codes still wanted, or the damaged error.
template <bool Long>
void decodeRest(const Reader &r, quint64 &pos, uchar *&out, uchar *outEnd, Marks &marks)
{
    while (out < outEnd) {
        const quint64 limit = marks.limit();
        // step runs only with 32 bytes of output room and 8 bytes of input left; near either end
        // the codes are read one at a time.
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

} // namespace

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
    // The packer writes empty data and data with one distinct value in the stored form, so neither
    // a length of 0 nor fewer than 2 codes is valid here.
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
        // Strictly ascending order also rules out a value listed twice.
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
            // Two tests cover both orders. With code 0 known, 01 runs through its leaf and stops
            // here; with 01 known, 0 ends on an inner node and is refused after the loop.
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
    // With both children present at each inner node, whatever bits follow lead to a leaf, so
    // decoding cannot meet a missing branch.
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
    // Large input goes through decodeStretches first. decodeRest then carries on from the pos and
    // out left by it, and has nothing to do once out has reached outEnd.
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

// The tag stands last so that fileLayout can find the trailer from the end of the file. The digest
// must hold at least kDigestSize bytes, since that many are copied.
QByteArray trailerFor(const QByteArray &digest, qint64 containerLength)
{
    QByteArray t(kTrailerSize, Qt::Uninitialized);
    uchar *p = reinterpret_cast<uchar *>(t.data());
    std::memcpy(p, digest.constData(), kDigestSize);
    qToLittleEndian<quint64>(quint64(containerLength), p + kDigestSize);
    qToLittleEndian<quint32>(kTrailerVersion, p + kDigestSize + 8);
    std::memcpy(p + kDigestSize + 12, kTrailerTag, sizeof kTrailerTag);
    return t;
}

// Splits a file into container length and digest. Without the tag at the end, the whole file
// counts as container and the digest stays empty. The size is tested first, so the comparison does
// not reach before the start of the data.
FileLayout fileLayout(const uchar *c, qint64 m)
{
    if (m < kTrailerSize || std::memcmp(c + m - sizeof kTrailerTag, kTrailerTag, sizeof kTrailerTag) != 0)
        return {m, {}};
    const uchar *t = c + m - kTrailerSize;
    if (qFromLittleEndian<quint32>(t + kDigestSize + 8) != kTrailerVersion)
        fail(Kind::Damaged, kDecodeSource,
             QStringLiteral("The data might be corrupted (its digest is of an unknown kind, or the file was written "
                            "by a later version of the program)"));
    if (qFromLittleEndian<quint64>(t + kDigestSize) != quint64(m - kTrailerSize))
        damaged("the digest after the data does not fit the file");
    return {m - kTrailerSize, QByteArray(reinterpret_cast<const char *>(t), kDigestSize)};
}

void digestMismatch()
{
    fail(Kind::Checksum, kDecodeSource,
         QStringLiteral("The data might be corrupted (the digest did not match the one recorded when the file "
                        "was written)"));
}

// The recorded pointer decides who checks the digest. When it is null, the digest is compared
// here; otherwise it is handed back, empty if the file has none, and comparing it is left to the
// caller. The target stays untouched when unpacking throws.
QByteArray unpackFile(const uchar *c, qint64 m, ProgressSink &progress, QByteArray *recorded)
{
    const FileLayout layout = fileLayout(c, m);
    QByteArray data;
    try {
        // Only the container part is passed, since unpack refuses bytes after packed data and
        // would take the trailer of a stored form as content.
        data = unpack(c, layout.container, progress);
    } catch (const HuffmanError &e) {
        // A file that ends in its digest was written by the packer: a wrong identification is damage.
        if (e.kind() == Kind::NotAContainer && !layout.digest.isEmpty())
            damaged("its identification string is damaged");
        throw;
    }
    if (recorded)
        *recorded = layout.digest;
    else if (!layout.digest.isEmpty()
             && digestOf(reinterpret_cast<const uchar *>(data.constData()), data.size()) != layout.digest)
        digestMismatch();
    return data;
}

} // namespace HuffmanDetail
