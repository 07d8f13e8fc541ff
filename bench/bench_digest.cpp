// The digest a backup file ends in (SHA-256 over its pieces, see clsHuffman.h), taken by libcrypto, which
// uses the processor's SHA instructions where it has them, against the same digest taken with Qt's
// SHA-256 (plain C), over the same 86 MB of bytes (the size of a large school's database), on one thread
// and on the threads a backup takes.
#include "BenchMain.h"
#include "clsHuffman.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QtEndian>
#include <benchmark/benchmark.h>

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

// The backup's digest with Qt's SHA-256, one piece after the other: the anchor.
QByteArray qtDigest(const QByteArray &data)
{
    constexpr qint64 piece = qint64(1) << 20;
    QCryptographicHash top(QCryptographicHash::Sha256);
    uchar length[8];
    qToLittleEndian<quint64>(quint64(data.size()), length);
    top.addData(QByteArrayView(reinterpret_cast<const char *>(length), 8));
    for (qint64 at = 0; at < data.size(); at += piece)
        top.addData(QCryptographicHash::hash(QByteArrayView(data.constData() + at, qsizetype(std::min(piece, data.size() - at))),
                                             QCryptographicHash::Sha256));
    return top.result();
}

void BM_AnchorQtSha256(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qtDigest(bytes()));
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void BM_Digest(benchmark::State &state)
{
    clsHuffman::SetThreadLimit(int(state.range(0)));
    if (clsHuffman::DigestOf(bytes()) != qtDigest(bytes()))
        state.SkipWithError("the digest differs from the anchor's");
    for (auto _ : state)
        benchmark::DoNotOptimize(clsHuffman::DigestOf(bytes()));
    clsHuffman::SetThreadLimit(0);
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

} // namespace

BENCHMARK(BM_AnchorQtSha256)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Digest)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::No,
                      {.before = [] { bytes(); },
                       .ratios = {{"digest, one thread / Qt's SHA-256", "BM_Digest/1", "BM_AnchorQtSha256", Bench::atMost(0.5)},
                                  {"digest, the backup's threads / Qt's SHA-256", "BM_Digest/0", "BM_AnchorQtSha256", Bench::atMost(0.25)}}});
}
