// Packing and unpacking a 50 MB company database with clsHuffman, against zlib's Huffman-only deflate
// (deflateInit2 with Z_HUFFMAN_ONLY) and its inflate on the same bytes, in the same run. clsHuffman is
// measured on as many threads as it takes by itself (argument 0) and on the caller's thread alone
// (argument 1).
//
// The database is made here: students, receipts and their lines with names, addresses, dates and amounts,
// so its bytes look like a school's. At the end the speed ratios are printed: each way on one thread against
// zlib on its one thread, and the threaded clsHuffman against both zlib's one thread and its own.
#include "BenchMain.h"
#include "clsHuffman.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

// zlib writes into a buffer of the caller's: give it the same huge-page advice that clsHuffman gives its
// own large buffers, so that both sides pay the same for their output pages.
void adviseLarge(QByteArray &buffer)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // madvise needs a start on a page boundary, so the start is rounded up and the end down to
    // 4096, leaving only pages wholly inside the buffer. A buffer from 5000 to 20000 gives 8192 to
    // 16384.
    const quintptr first = (quintptr(buffer.data()) + 4095) & ~quintptr(4095);
    const quintptr last = (quintptr(buffer.data()) + quintptr(buffer.size())) & ~quintptr(4095);
    // A buffer with no whole page in it is skipped; the unsigned difference would otherwise wrap
    // to a huge length. The result of madvise is not checked, as the advice changes speed and not
    // contents.
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    Q_UNUSED(buffer);
#endif
}

// A lower bound in decimal megabytes: the size is looked at only between batches, so the finished
// file ends somewhat above it.
constexpr qint64 kTargetSize = 50LL * 1000 * 1000;

// Builds an SQLite file at path, adds students in batches until it reaches kTargetSize, and
// returns its bytes. Throws if the file cannot be opened for writing or for reading back.
QByteArray makeSchoolDatabase(const QString &path)
{
    // The bounds given to the generator below are the lengths of these arrays: 18 first names, 14
    // last names, 10 streets and 8 fee heads. Change an array and its bound together, or an index
    // may run past the end.
    static const char *first[] = {"Aarav", "Vivaan", "Aditya", "Ishaan", "Ananya", "Diya", "Saanvi", "Myra", "Kabir",
                                  "Riya", "Arjun", "Meera", "Rohan", "Tanvi", "Karan", "Neha", "Dev", "Pooja"};
    static const char *last[] = {"Sharma", "Verma", "Gupta", "Singh", "Rawat", "Negi", "Joshi", "Bisht", "Kumar",
                                 "Thapa", "Mehta", "Chauhan", "Pandey", "Rana"};
    static const char *street[] = {"Rajpur Road", "Clement Town", "Prem Nagar", "Ballupur", "Dalanwala",
                                   "Vasant Vihar", "Patel Nagar", "Race Course", "Karanpur", "Jakhan"};
    static const char *head[] = {"Tuition Fee", "Transport", "Computer Fee", "Annual Charges", "Exam Fee",
                                 "Library", "Sports", "Late Fee"};
    // A fixed seed gives the same sequence of numbers on each run, so results from different runs
    // rest on like data.
    QRandomGenerator rng(20261212);
    const QString connection = QStringLiteral("bench-make");
    {
        // The inner block ends the connection object and its queries before removeDatabase is
        // called; Qt warns about a connection still in use if any of them is alive then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("cannot make the database");
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE Student (StudentID INTEGER PRIMARY KEY, RegnNo TEXT, StudentName TEXT, "
                              "FatherName TEXT, Address TEXT, Phone TEXT, ClassID INTEGER, DOB TEXT, ON1 REAL, OT1 TEXT)"));
        q.exec(QStringLiteral("CREATE TABLE Receipt (VoucherID INTEGER PRIMARY KEY, StudentID INTEGER, ReceiptNo INTEGER, "
                              "VoucherDate TEXT, Amount REAL, Concession REAL, Remarks TEXT)"));
        q.exec(QStringLiteral("CREATE TABLE ReceiptLine (LineID INTEGER PRIMARY KEY, VoucherID INTEGER, FeesName TEXT, "
                              "MonthName TEXT, FeesValue REAL)"));
        q.exec(QStringLiteral("CREATE INDEX ReceiptStudent ON Receipt (StudentID)"));
        QSqlQuery s(db), r(db), l(db);
        // The placeholders go by position, so the addBindValue calls below must keep the order of
        // the columns in CREATE TABLE.
        s.prepare(QStringLiteral("INSERT INTO Student VALUES (?,?,?,?,?,?,?,?,?,?)"));
        r.prepare(QStringLiteral("INSERT INTO Receipt VALUES (?,?,?,?,?,?,?)"));
        l.prepare(QStringLiteral("INSERT INTO ReceiptLine VALUES (?,?,?,?,?)"));
        const QDate start(2025, 4, 1);
        qint64 student = 0, voucher = 0, line = 0;
        // The size is that of the file on disk, asked afresh for each batch. One transaction holds
        // 2000 students with their receipts and lines, which spares a commit for each insert.
        while (QFile(path).size() < kTargetSize) {
            db.transaction();
            for (int k = 0; k < 2000; ++k) {
                ++student;
                const QString name = QString::fromLatin1(first[rng.bounded(18)]) + ' ' + last[rng.bounded(14)];
                s.addBindValue(student);
                s.addBindValue(QStringLiteral("R%1/%2").arg(2025 - rng.bounded(12)).arg(student));
                s.addBindValue(name);
                s.addBindValue(QString::fromLatin1(first[rng.bounded(18)]) + ' ' + last[rng.bounded(14)]);
                s.addBindValue(QStringLiteral("%1, %2, Dehradun %3").arg(rng.bounded(1, 400)).arg(street[rng.bounded(10)])
                                   .arg(248001 + rng.bounded(20)));
                // The upper bound is exclusive and the lower one has nine digits, so with the
                // leading 9 each number has ten digits.
                s.addBindValue(QStringLiteral("9%1").arg(rng.bounded(100000000, 999999999)));
                s.addBindValue(int(rng.bounded(1, 13)));
                // The birth date lies 1500 to 5999 days before 1 April 2025, roughly 4 to 16
                // years.
                s.addBindValue(start.addDays(-int(rng.bounded(1500, 6000))).toString(Qt::ISODate));
                s.addBindValue(rng.bounded(5000) * 10.0);
                // bounded(20) is zero once in twenty on average, and only then is the student
                // marked Discontinued.
                s.addBindValue(rng.bounded(20) ? QStringLiteral("Active") : QStringLiteral("Discontinued"));
                s.exec();
                // One to four receipts, as the upper bound is exclusive; likewise each receipt
                // gets one to five lines.
                const int receipts = int(rng.bounded(1, 5));
                for (int t = 0; t < receipts; ++t) {
                    ++voucher;
                    r.addBindValue(voucher);
                    r.addBindValue(student);
                    r.addBindValue(voucher + 1000);
                    r.addBindValue(start.addDays(int(rng.bounded(365))).toString(Qt::ISODate));
                    r.addBindValue(rng.bounded(200, 4000) * 5.0);
                    // About three receipts in four have no concession; the others get 0 to 490 in
                    // steps of ten.
                    r.addBindValue(rng.bounded(4) ? 0.0 : rng.bounded(50) * 10.0);
                    r.addBindValue(rng.bounded(3) ? QString() : QStringLiteral("Paid by cheque no. %1").arg(rng.bounded(1000000)));
                    r.exec();
                    const int lines = int(rng.bounded(1, 6));
                    for (int u = 0; u < lines; ++u) {
                        l.addBindValue(++line);
                        l.addBindValue(voucher);
                        l.addBindValue(QString::fromLatin1(head[rng.bounded(8)]));
                        // Only the month's short name is stored; the year and the day just
                        // complete a valid date.
                        l.addBindValue(QDate(2025, int(rng.bounded(1, 13)), 1).toString(QStringLiteral("MMM")));
                        l.addBindValue(rng.bounded(10, 3000) * 5.0);
                        l.exec();
                    }
                }
            }
            db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the database");
    return f.readAll();
}

struct Data {
    QByteArray database;
    QByteArray container;    // clsHuffman
    QByteArray deflated;     // zlib, Huffman only
    // Makes the database and both packed forms once, for all the benchmarks to share. The
    // temporary folder goes when the constructor ends, so everything needed later is held in
    // memory.
    Data()
    {
        QTemporaryDir dir;
        database = makeSchoolDatabase(dir.filePath(QStringLiteral("Corebook12.mdb")));
        clsHuffman h;
        // EncodeByte and DecodeByte work in place on the array they are handed, so each gets a
        // copy and the source stays as the reference.
        container = database;
        h.EncodeByte(container, container.size());
        QByteArray back = container;
        h.DecodeByte(back, back.size());
        // Stops the run before any speed is taken if unpacking does not give back the same bytes.
        if (back != database)
            throw std::runtime_error("round trip failed");
        deflated = zlibHuffman(database);
        std::printf("database %lld bytes; clsHuffman %lld bytes; zlib Huffman-only %lld bytes\n",
                    qint64(database.size()), qint64(container.size()), qint64(deflated.size()));
    }
    // Packs the whole input in one call and returns the stream cut to its true length. It serves
    // both the constructor and the zlib packing benchmark, so setting up the stream and allocating
    // the output are part of that benchmark's time.
    static QByteArray zlibHuffman(const QByteArray &in)
    {
        z_stream z{};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_HUFFMAN_ONLY) != Z_OK)
            throw std::runtime_error("deflateInit2");
        // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH has room
        // to end the stream; any result but Z_STREAM_END throws. The buffer is left uninitialized
        // to save a fill that deflate would overwrite.
        QByteArray out(qsizetype(deflateBound(&z, uLong(in.size()))), Qt::Uninitialized);
        adviseLarge(out);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        // zlib counts the input in an unsigned int, which the database of some 50 MB fits easily.
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END)
            throw std::runtime_error("deflate");
        out.truncate(qsizetype(z.total_out));
        deflateEnd(&z);
        return out;
    }
};

Data &data()
{
    static Data d;
    return d;
}

// Both directions pass the size of the unpacked database, so packing and unpacking speeds share
// one scale. Ten iterations over 50,000,000 bytes in 2 seconds give 250 MB/s. main looks the
// counter up by the name "MB/s", so the two must agree.
void setRate(benchmark::State &state, qint64 bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["MB/s"] = benchmark::Counter(double(state.iterations()) * double(bytes) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void BM_Pack_clsHuffman(benchmark::State &state)
{
    // The limit is static, shared by the whole class, so it is put back to 0 after the loop;
    // otherwise it would carry over into whatever runs next.
    clsHuffman::SetThreadLimit(int(state.range(0)));
    const QByteArray &in = data().database;
    clsHuffman h;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray a = in;
        // The assignment only shares the bytes. Detaching makes the real copy while the clock is
        // paused; left out, the copy would fall into the timed EncodeByte when it first writes.
        a.detach();
        state.ResumeTiming();
        h.EncodeByte(a, a.size());
        benchmark::DoNotOptimize(a.constData());
    }
    clsHuffman::SetThreadLimit(0);
    setRate(state, in.size());
}

void BM_Pack_zlibHuffmanOnly(benchmark::State &state)
{
    const QByteArray &in = data().database;
    for (auto _ : state) {
        QByteArray out = Data::zlibHuffman(in);
        benchmark::DoNotOptimize(out.constData());
    }
    setRate(state, in.size());
}

void BM_Unpack_clsHuffman(benchmark::State &state)
{
    clsHuffman::SetThreadLimit(int(state.range(0)));
    const QByteArray &in = data().container;
    clsHuffman h;
    for (auto _ : state) {
        state.PauseTiming();
        QByteArray a = in;
        a.detach();
        state.ResumeTiming();
        h.DecodeByte(a, a.size());
        benchmark::DoNotOptimize(a.constData());
    }
    clsHuffman::SetThreadLimit(0);
    // The rate counts the bytes that come out, not the smaller container that goes in.
    setRate(state, data().database.size());
}

void BM_Unpack_zlibInflate(benchmark::State &state)
{
    const QByteArray &in = data().deflated;
    const qint64 size = data().database.size();
    for (auto _ : state) {
        // The unpacked size is known beforehand, so one inflate call can finish. Allocating the
        // buffer and advising on it are inside the timing.
        QByteArray out(size, Qt::Uninitialized);
        adviseLarge(out);
        z_stream z{};
        // The window bits match the 15 given to deflateInit2. A fresh stream is set up for each
        // iteration, since the one before has reached its end.
        inflateInit2(&z, 15);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef *>(out.data());
        z.avail_out = uInt(out.size());
        // Both are needed: the stream must have ended, and with exactly the size of the database.
        if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.total_out != uLong(size))
            state.SkipWithError("inflate failed");
        inflateEnd(&z);
        benchmark::DoNotOptimize(out.constData());
    }
    setRate(state, size);
}

// Wall-clock time is used because the library's processor time covers the main thread by default
// and would miss work done on other threads.
BENCHMARK(BM_Pack_clsHuffman)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Pack_zlibHuffmanOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unpack_clsHuffman)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Unpack_zlibInflate)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // Speeds, in MB/s of the database, like for like: one thread against one thread, and the threaded
    // clsHuffman against zlib on its one thread and against clsHuffman on one.
    const auto speed = [](const char *what, const char *over, const char *under, Bench::Goal goal) {
        // A negative counter on either side drops that ratio from the output.
        const double a = Bench::results().counter(over, "MB/s"), b = Bench::results().counter(under, "MB/s");
        if (a >= 0 && b >= 0)
            Bench::printRatio(what, a, b, "MB/s", goal);
    };
    // The first hook builds the shared data through data(), so its cost stays out of the
    // benchmarks. The ratios are of speeds, not times, so above 1 means the first named is faster.
    return Bench::run(argc, argv, Bench::Windows::No, {[] { data(); }, nullptr, [&] {
                          speed("packing, clsHuffman one thread / zlib Huffman-only deflate one thread",
                                "BM_Pack_clsHuffman/1", "BM_Pack_zlibHuffmanOnly", Bench::atLeast(1));
                          speed("unpacking, clsHuffman one thread / zlib inflate one thread",
                                "BM_Unpack_clsHuffman/1", "BM_Unpack_zlibInflate", Bench::atLeast(1));
                          speed("packing, clsHuffman threaded / zlib Huffman-only deflate one thread",
                                "BM_Pack_clsHuffman/0", "BM_Pack_zlibHuffmanOnly", Bench::atLeast(1));
                          // The highest goal of the six: at 1000 MB/s for zlib, clsHuffman would
                          // need 4000 MB/s.
                          speed("unpacking, clsHuffman threaded / zlib inflate one thread", "BM_Unpack_clsHuffman/0",
                                "BM_Unpack_zlibInflate", Bench::atLeast(4));
                          // The last two ratios set clsHuffman against itself and so show what the
                          // extra threads bring.
                          speed("packing, clsHuffman threaded / clsHuffman one thread", "BM_Pack_clsHuffman/0",
                                "BM_Pack_clsHuffman/1", Bench::atLeast(1.5));
                          speed("unpacking, clsHuffman threaded / clsHuffman one thread", "BM_Unpack_clsHuffman/0",
                                "BM_Unpack_clsHuffman/1", Bench::atLeast(1.5));
                          return 0;
                      }});
}
