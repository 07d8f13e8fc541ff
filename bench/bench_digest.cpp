// The digest a backup file ends in (SHA-256 over its pieces, see clsHuffman.h), on one thread and on the
// threads a backup takes, against the cheapest way to digest the same 86 MB of bytes (the size of a large
// school's database): libcrypto's one-shot SHA-256 of them all, on one thread (it uses the processor's SHA
// instructions where it has them, as the backup's digest does). The backup's digest is checked first against
// one taken here piece by piece with the same one-shot calls.
#include "BenchMain.h"
#include "clsHuffman.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

namespace {

const QByteArray &bytes()
{
    static const QByteArray b = [] {
        QByteArray a(86 << 20, Qt::Uninitialized);
        QRandomGenerator rng(7);
        rng.fillRange(reinterpret_cast<quint32 *>(a.data()), a.size() / 4);
        return a;
    }();
    return b;
}

// libcrypto's one-shot SHA-256 of `size` bytes.
QByteArray oneShot(const char *data, qsizetype size)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned len = 0;
    if (EVP_Digest(data, size_t(size), reinterpret_cast<unsigned char *>(out.data()), &len, EVP_sha256(), nullptr) != 1 || len != 32)
        return QByteArray();
    return out;
}

// The backup's digest taken piece by piece with the one-shot calls: what the backup's own must equal.
QByteArray pieceByPiece(const QByteArray &data)
{
    constexpr qint64 piece = qint64(1) << 20;
    QByteArray top(8, Qt::Uninitialized);
    qToLittleEndian<quint64>(quint64(data.size()), top.data());
    for (qint64 at = 0; at < data.size(); at += piece)
        top += oneShot(data.constData() + at, qsizetype(std::min(piece, data.size() - at)));
    return oneShot(top.constData(), top.size());
}

// The anchor: the same bytes digested whole in one call.
void BM_AnchorOneShotSha256(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(oneShot(bytes().constData(), bytes().size()));
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_Digest(benchmark::State &state)
{
    clsHuffman::SetThreadLimit(int(state.range(0)));
    if (clsHuffman::DigestOf(bytes()) != pieceByPiece(bytes()))
        state.SkipWithError("the digest differs from the one taken piece by piece");
    for (auto _ : state)
        benchmark::DoNotOptimize(clsHuffman::DigestOf(bytes()));
    clsHuffman::SetThreadLimit(0);
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

} // namespace

BENCHMARK(BM_AnchorOneShotSha256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Digest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::No,
                      {.before = [] { bytes(); },
                       // One thread does the same hashing as the one-shot call and a little more (the digest of the
                       // pieces' digests); the backup's threads share it out.
                       .ratios = {{"digest, one thread / one-shot SHA-256 of the same bytes", "BM_Digest/1", "BM_AnchorOneShotSha256",
                                   Bench::atMost(1.1)},
                                  {"digest, the backup's threads / one-shot SHA-256 of the same bytes", "BM_Digest/0",
                                   "BM_AnchorOneShotSha256", Bench::atMost(0.6)}}});
}
