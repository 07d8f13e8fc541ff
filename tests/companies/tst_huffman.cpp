// The backup container: exact bytes, round trips, refusal of damaged input, the file operations and the
// orchardine-pack tool.
#include "clsHuffman.h"
#include "Database.h"
#include "PackedFile.h"
#include "DatabaseCheck.h"
#include "Schema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <sqlite3.h>

Q_DECLARE_METATYPE(HuffmanError::Kind)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray packed(const QByteArray &data)
{
    clsHuffman h;
    QByteArray a = data;
    h.EncodeByte(a, a.size());
    return a;
}

using PackedFile::withDigest;

QByteArray randomBytes(qsizetype n, quint32 seed, int alphabet = 256)
{
    QRandomGenerator rng(seed);
    QByteArray a(n, Qt::Uninitialized);
    for (qsizetype i = 0; i < n; ++i)
        a[i] = char(rng.bounded(alphabet));
    return a;
}

// Text-like data: words of a small vocabulary with numbers, as a database of names and amounts holds.
QByteArray textLike(qsizetype n, quint32 seed)
{
    static const char *words[] = {"Aarav", "Class", "VII", "Fees", "Tuition", "Transport", "Route", "Dehradun",
                                  "Sharma", "Paid", "April", "March", "Concession", "Late", "Balance"};
    QRandomGenerator rng(seed);
    QByteArray a;
    a.reserve(n + 32);
    while (a.size() < n) {
        a += words[rng.bounded(15)];
        a += ' ';
        a += QByteArray::number(rng.bounded(100000));
        a += rng.bounded(8) ? ' ' : '\n';
    }
    a.truncate(n);
    return a;
}

// Counts along the Fibonacci numbers make the deepest possible tree for their size: with `values` byte
// values the longest codes have values - 1 bits.
QByteArray fibonacciLike(int values = 25)
{
    QByteArray a;
    qint64 f0 = 1, f1 = 1;
    for (int v = 0; v < values; ++v) {
        a += QByteArray(f0, char('A' + v));
        const qint64 f2 = f0 + f1;
        f0 = f1;
        f1 = f2;
    }
    QRandomGenerator rng(7);
    std::shuffle(a.begin(), a.end(), rng);
    return a;
}

// The container of `times` copies of `block`, built from the container of one copy: the counts are
// `times` as large, which gives the same tree, so the header differs only in the length and the check
// byte, and the data bits are the block's bits `times` over, each copy following on the bit.
QByteArray repeatedContainer(const QByteArray &block, int times)
{
    const QByteArray one = packed(block);
    if (one.startsWith("HE0\r"))
        return "HE0\r" + block.repeated(times);
    const auto *c = reinterpret_cast<const uchar *>(one.constData());
    const int symbols = c[9] | c[10] << 8;
    int length[256] = {};
    qint64 codeBits = 0;
    for (int k = 0; k < symbols; ++k) {
        length[c[11 + 2 * k]] = c[12 + 2 * k];
        codeBits += c[12 + 2 * k];
    }
    const qint64 dataStart = 11 + 2 * symbols + (codeBits + 7) / 8;
    qint64 blockBits = 0;
    for (char b : block)
        blockBits += length[uchar(b)];
    QByteArray out = one.left(dataStart);
    out[4] = times % 2 ? one[4] : char(0);
    qToLittleEndian<qint32>(qint32(block.size() * times), reinterpret_cast<uchar *>(out.data()) + 5);
    QByteArray bits((blockBits * times + 7) / 8, '\0');
    qint64 at = 0;
    for (int t = 0; t < times; ++t)
        for (qint64 i = 0; i < blockBits; ++i, ++at)
            if ((c[dataStart + (i >> 3)] >> (i & 7)) & 1)
                bits[at >> 3] = char(bits[at >> 3] | (1 << (at & 7)));
    return out + bits;
}

// Puts the packer's thread limit back when it goes.
struct ThreadLimit {
    explicit ThreadLimit(int threads) { clsHuffman::SetThreadLimit(threads); }
    ~ThreadLimit() { clsHuffman::SetThreadLimit(0); }
};

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// A small SQLite database with rows; returns its bytes.
QByteArray makeDatabase(const QString &path, int rows, const QString &journalMode = QStringLiteral("DELETE"))
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-make"));
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=") + journalMode);
        q.exec(QStringLiteral("CREATE TABLE Student (StudentID INTEGER PRIMARY KEY, StudentName TEXT, Fees REAL)"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO Student VALUES (?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("Student number %1 of the school").arg(i));
            q.addBindValue(i * 12.5);
            q.exec();
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-make"));
    return readFile(path);
}

// The check a caller hands to the unpacking of a database: it starts as a database and the engine
// finds its pages whole.
QString wholeDatabase(const QString &path)
{
    if (QString header = DatabaseCheck::headerProblem(path); !header.isEmpty())
        return header;
    sqlite3 *db = nullptr;
    QString problem;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        problem = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    else
        problem = DatabaseCheck::pagesProblem(db, DatabaseCheck::Depth::Thorough);
    sqlite3_close_v2(db);
    return problem;
}

int studentCount(const QString &path)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst-count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(QStringLiteral("SELECT COUNT(*) FROM Student"), db);
            if (q.next())
                count = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst-count"));
    return count;
}

const char kIdentification[] =
    "The data either was not compressed with HE3 or is corrupt (identification string not found)";
const char kChecksum[] = "The data might be corrupted (checksum did not match expected value)";

} // namespace

class tst_Huffman : public QObject {
    Q_OBJECT

private slots:
    void exactBytes_data();
    void exactBytes();
    void allValuesTwice();
    void roundTrip_data();
    void roundTrip();
    void progress_data();
    void progress();
    void progressOfLongRuns();
    void objectDeletedWhileProgressRuns();
    void largeRunsPackToTheSameBits_data();
    void largeRunsPackToTheSameBits();
    void containerBytesOfKnownData_data();
    void containerBytesOfKnownData();
    void damagedContainers_data();
    void damagedContainers();
    void everyTruncationIsRefused_data();
    void everyTruncationIsRefused();
    void lengthArgument();
    void strings();

    void encodeFile();
    void encodeFileFailuresKeepOldBackup_data();
    void encodeFileFailuresKeepOldBackup();
    void encodeSourceReadFailureKeepsOldBackup_data();
    void encodeSourceReadFailureKeepsOldBackup();
    void decodeFileInstallsDatabase_data();
    void decodeFileInstallsDatabase();
    void decodeFileFailuresLeaveTarget_data();
    void decodeFileFailuresLeaveTarget();
    void decodeFileWithoutCheck();

    void tool_data();
    void tool();
    void shippedFiles();
};

// --- bytes -------------------------------------------------------------------------------------------------

void tst_Huffman::exactBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("container");
    QTest::newRow("empty") << QByteArray() << hex("48 45 30 0D");
    QTest::newRow("one value ten times") << QByteArray(10, 'A') << hex("48 45 30 0D 41 41 41 41 41 41 41 41 41 41");
    QTest::newRow("abc") << QByteArray("abc")
                         << hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D");
    // Two values, once each: d = 1 byte, not more than n = 2, so the compressed form.
    QTest::newRow("two values") << QByteArray("xy") << hex("48 45 33 0D 01 02 00 00 00 02 00 78 01 79 01 02 02");
    // The first parentless node found goes on the 0 branch, whatever it weighs: "a" 0, "b" 1.
    QTest::newRow("aab") << QByteArray("aab") << hex("48 45 33 0D 62 03 00 00 00 02 00 61 01 62 01 02 04");
}

void tst_Huffman::exactBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, container);
    QCOMPARE(packed(data).toHex(' '), container.toHex(' '));
    clsHuffman h;
    QByteArray back = container;
    h.DecodeByte(back, back.size());
    QCOMPARE(back, data);
}

void tst_Huffman::allValuesTwice()
{
    QByteArray data;
    for (int r = 0; r < 2; ++r)
        for (int v = 0; v < 256; ++v)
            data += char(v);
    const QByteArray c = packed(data);
    QCOMPARE(c.size(), 1291);
    QCOMPARE(c.left(11).toHex(' '), QByteArray("48 45 33 0d 00 00 02 00 00 00 01"));
    for (int v = 0; v < 256; ++v) {
        QCOMPARE(quint8(c[11 + 2 * v]), quint8(v));
        QCOMPARE(quint8(c[12 + 2 * v]), quint8(8));
    }
    clsHuffman h;
    QByteArray back = c;
    h.DecodeByte(back, back.size());
    QCOMPARE(back, data);
}

void tst_Huffman::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("longest");   // the longest code in bits, 0: not checked
    QTest::newRow("one byte") << QByteArray(1, '\0') << 0;
    QTest::newRow("one value, long") << QByteArray(100000, '\xff') << 0;
    QTest::newRow("two values, uneven") << (QByteArray(99999, 'a') + 'b') << 0;
    QTest::newRow("random, all 256 values") << randomBytes(300001, 1) << 0;
    QTest::newRow("random, 5 values") << randomBytes(77777, 2, 5) << 0;
    // 3-bit codes throughout: a stretch decoded from a guessed position never falls into step.
    QTest::newRow("random, 8 values") << randomBytes(400010, 12, 8) << 3;
    QTest::newRow("text, 8 MB") << textLike(8 * 1024 * 1024 + 3, 3) << 0;
    QTest::newRow("codes up to 24 bits") << fibonacciLike() << 24;
    QTest::newRow("codes up to 33 bits") << fibonacciLike(34) << 33;
    // Uneven data: the bits of the zeros hold far more bytes than those of the text.
    QTest::newRow("zeros, then text") << (QByteArray(3000000, '\0') + textLike(2000000, 13)) << 0;
    QTest::newRow("text, then zeros") << (textLike(2000000, 14) + QByteArray(3000000, '\0')) << 0;
    QTest::newRow("text, zeros, text") << (textLike(700000, 15) + QByteArray(3000000, '\0') + textLike(900000, 16)) << 0;
    QByteArray zeros(200000, '\0');
    zeros[100000] = 'z';
    QTest::newRow("zeros with one other value") << zeros << 0;
}

void tst_Huffman::roundTrip()
{
    QFETCH(QByteArray, data);
    QFETCH(int, longest);
    clsHuffman h;
    QByteArray a = data;
    h.EncodeByte(a, a.size());
    QVERIFY(a.startsWith("HE3\r") || a.startsWith("HE0\r"));
    if (a.startsWith("HE3\r")) {
        // The exact size: header, table, code bits, data bits, nothing more.
        const int symbols = quint8(a[9]) | quint8(a[10]) << 8;
        qint64 codeBits = 0;
        qint64 length[256] = {};
        for (int k = 0; k < symbols; ++k) {
            length[quint8(a[11 + 2 * k])] = quint8(a[12 + 2 * k]);
            codeBits += quint8(a[12 + 2 * k]);
        }
        qint64 dataBits = 0;
        for (char ch : data)
            dataBits += length[quint8(ch)];
        QCOMPARE(a.size(), 11 + 2 * symbols + (codeBits + 7) / 8 + (dataBits + 7) / 8);
        if (longest)
            QCOMPARE(*std::max_element(std::begin(length), std::end(length)), qint64(longest));
        QVERIFY((dataBits + 7) / 8 <= data.size());
    } else {
        QCOMPARE(a.size(), data.size() + 4);
    }
    h.DecodeByte(a, a.size());
    QCOMPARE(a.size(), data.size());
    QVERIFY(a == data);
}

void tst_Huffman::progress_data()
{
    QTest::addColumn<QByteArray>("container");   // empty: pack `data`
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("pack, compressed, short") << QByteArray() << QByteArray("abcabcabd") << QList<int>{7, 12, 100};
    QTest::newRow("pack, stored") << QByteArray() << QByteArray(500, 'q') << QList<int>{};
    QTest::newRow("pack, empty") << QByteArray() << QByteArray() << QList<int>{};
    QTest::newRow("unpack, compressed, short") << packed("abcabcabd") << QByteArray() << QList<int>{89, 100};
    QTest::newRow("unpack, stored") << packed(QByteArray(500, 'q')) << QByteArray() << QList<int>{};
    // 1,000,000 bytes: counting passes 1..7 at every 1000th byte, the check byte 8..12, writing 13..100.
    QList<int> all;
    for (int v = 1; v <= 100; ++v)
        all << v;
    QTest::newRow("pack, a million bytes") << QByteArray() << randomBytes(1000000, 4, 16) << all;
}

void tst_Huffman::progress()
{
    QFETCH(QByteArray, container);
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, expected);
    clsHuffman h;
    QSignalSpy spy(&h, &clsHuffman::Progress);
    if (container.isEmpty())
        h.EncodeByte(data, data.size());
    else
        h.DecodeByte(container, container.size());
    QList<int> got;
    for (const QList<QVariant> &args : spy)
        got << args.at(0).toInt();
    QCOMPARE(got, expected);
}

void tst_Huffman::progressOfLongRuns()
{
    // Unpacking: rising values through the decoding (to 89) and the check (to 100), each raised once.
    clsHuffman h;
    QByteArray a = packed(textLike(3000000, 5));
    QSignalSpy spy(&h, &clsHuffman::Progress);
    h.DecodeByte(a, a.size());
    QList<int> got;
    for (const QList<QVariant> &args : spy)
        got << args.at(0).toInt();
    QVERIFY(got.size() > 50);
    QVERIFY(std::is_sorted(got.begin(), got.end()));
    QVERIFY(std::adjacent_find(got.begin(), got.end()) == got.end());
    QVERIFY(got.contains(89));
    QCOMPARE(got.last(), 100);
    QVERIFY(got.first() >= 1);
}

void tst_Huffman::objectDeletedWhileProgressRuns()
{
    // A window that closes while its progress handler lets events run takes the object with it; the work
    // in hand still finishes and hands its result back.
    const QByteArray data = textLike(500000, 6);
    QByteArray a = data;
    auto *h = new clsHuffman;
    QObject::connect(h, &clsHuffman::Progress, h, [h](int) { delete h; });
    h->EncodeByte(a, a.size());
    QCOMPARE(a, packed(data));
}

void tst_Huffman::largeRunsPackToTheSameBits_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("threads");   // 0: as many as the machine offers
    const QByteArray text = textLike(1000003, 11);
    QTest::newRow("text, threads") << text << 5 << 0;
    QTest::newRow("text, one thread") << text << 5 << 1;
    QTest::newRow("text, three threads") << text << 5 << 3;
    // Codes of up to 29 bits: one code per store of the bit buffer.
    QTest::newRow("deepest tree, an even count") << fibonacciLike(30) << 2 << 0;
    QTest::newRow("every byte value") << randomBytes(1048583, 12) << 7 << 2;
    QTest::newRow("one value only, stored") << QByteArray(1000000, 'q') << 5 << 0;
}

void tst_Huffman::largeRunsPackToTheSameBits()
{
    // Runs of several MB are packed in pieces, on several threads, whose bits meet inside bytes: the
    // container is the one the whole run gives, in memory, into a file and from a reader alike.
    QFETCH(QByteArray, block);
    QFETCH(int, times);
    QFETCH(int, threads);
    const QByteArray data = block.repeated(times);
    QVERIFY(data.size() >= (4 << 20));
    const QByteArray expected = repeatedContainer(block, times);
    const ThreadLimit limit(threads);

    clsHuffman h;
    QList<int> got;
    connect(&h, &clsHuffman::Progress, this, [&](int p) { got << p; });
    QByteArray a = data;
    h.EncodeByte(a, a.size());
    QCOMPARE(a.size(), expected.size());
    QVERIFY(a == expected);
    if (!expected.startsWith("HE0\r")) {
        // The bar rises through the whole run, each value once, to 100. Workers run at most two stretches
        // a thread ahead of the last report, so however the processor is shared (four threads on two
        // cores, say) a report comes at least every nine stretches of 64 KiB, counting and coding: with
        // 4 MB or more that is 14 values at the least, against one or two for a bar that moves only at
        // the end.
        QVERIFY2(got.size() >= 12, qPrintable(QString::number(got.size())));
        QVERIFY(std::is_sorted(got.begin(), got.end()));
        QVERIFY(std::adjacent_find(got.begin(), got.end()) == got.end());
        QCOMPARE(got.last(), 100);
    }
    a = expected;
    h.DecodeByte(a, a.size());
    QVERIFY(a == data);

    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Corebook12.mdb"));
    QVERIFY(writeFile(source, data));
    const QString bk = dir.filePath(QStringLiteral("1_School_Backup.bk"));
    h.EncodeFile(source, bk);
    QVERIFY(readFile(bk) == withDigest(expected, data));
    QVERIFY(QFile::remove(bk));
    std::atomic<qint64> read{0};
    h.EncodeSource([&](qint64 at, qint64 len, char *room) {
        std::memcpy(room, data.constData() + at, size_t(len));
        read += len;
        return true;
    }, data.size(), bk);
    QVERIFY(readFile(bk) == withDigest(expected, data));
    QVERIFY(read.load() >= data.size());
    QCOMPARE(folderEntries(dir.path()), QStringList({QStringLiteral("1_School_Backup.bk"), QStringLiteral("Corebook12.mdb")}));
}

void tst_Huffman::containerBytesOfKnownData_data()
{
    // Backups written by every earlier build must keep unpacking, and a new build writes the same bytes:
    // the containers of fixed data are pinned by their SHA-256, packed and unpacked on one thread and on
    // several.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("threads");   // 0: as many as the machine offers
    QTest::addColumn<QByteArray>("sha256");
    const QByteArray small = textLike(300007, 21);
    const QByteArray smallSum = "90d4b7cbc0fa49863944386c44884a4efaa33627b93068a32fd5a9bdc1f33979";
    QTest::newRow("text, 300 kB") << small << 0 << smallSum;
    const QByteArray large = textLike(6 * 1024 * 1024 + 5, 22) + QByteArray(1000000, '\0') + randomBytes(500003, 23);
    const QByteArray largeSum = "ad1c5a68f15487ead7603e6497da070cd32749e6010f096678415ee227bb99ec";
    QTest::newRow("6 MB of text, zeros and noise, threads") << large << 0 << largeSum;
    QTest::newRow("6 MB of text, zeros and noise, one thread") << large << 1 << largeSum;
    QTest::newRow("6 MB of text, zeros and noise, three threads") << large << 3 << largeSum;
}

void tst_Huffman::containerBytesOfKnownData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, threads);
    QFETCH(QByteArray, sha256);
    const ThreadLimit limit(threads);
    clsHuffman h;
    QByteArray a = data;
    h.EncodeByte(a, a.size());
    QCOMPARE(QCryptographicHash::hash(a, QCryptographicHash::Sha256).toHex(), sha256);
    h.DecodeByte(a, a.size());
    QVERIFY(a == data);
}

void tst_Huffman::damagedContainers_data()
{
    QTest::addColumn<QByteArray>("container");
    QTest::addColumn<HuffmanError::Kind>("kind");
    QTest::addColumn<QString>("description");   // empty: not checked
    using K = HuffmanError::Kind;
    const QByteArray abc = hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D");
    auto with = [&](std::function<void(QByteArray &)> change, QByteArray c = {}) {
        if (c.isEmpty())
            c = hex("48 45 33 0D 60 03 00 00 00 03 00 61 02 62 02 63 01 0D 0D");
        change(c);
        return c;
    };
    const QString ident = QString::fromLatin1(kIdentification);

    QTest::newRow("nothing") << QByteArray() << K::NotAContainer << ident;
    QTest::newRow("HE3 without CR") << QByteArray("HE3") << K::NotAContainer << ident;
    QTest::newRow("HE1 container") << with([](QByteArray &c) { c[2] = '1'; }) << K::NotAContainer << ident;
    QTest::newRow("lower-case he3") << with([](QByteArray &c) { c[0] = 'h'; }) << K::NotAContainer << ident;
    QTest::newRow("an SQLite file") << QByteArray("SQLite format 3\0\x10\0", 19) << K::NotAContainer << ident;
    QTest::newRow("a zip file") << hex("50 4B 03 04 14 00 00 00") << K::NotAContainer << ident;

    QTest::newRow("check byte changed") << with([](QByteArray &c) { c[4] = '\x61'; }) << K::Checksum
                                        << QString::fromLatin1(kChecksum);
    // Other codes of the same total length: "aac" in place of "abc"; only the check byte notices.
    QTest::newRow("data bits changed")
        << with([](QByteArray &c) { c[18] = '\x05'; }) << K::Checksum << QString::fromLatin1(kChecksum);

    QTest::newRow("header cut") << hex("48 45 33 0D 60 03 00") << K::Damaged << QString();
    QTest::newRow("length 0") << with([](QByteArray &c) { c[5] = 0; })
                              << K::Damaged << QStringLiteral("The data might be corrupted (the container claims to hold no data)");
    QTest::newRow("length negative") << with([](QByteArray &c) { c[8] = '\x80'; }) << K::Damaged << QString();
    // The padding bits read as one more "c", the two lengths give "abcc" and "ab": the check byte differs.
    QTest::newRow("length one more") << with([](QByteArray &c) { c[5] = 4; }) << K::Checksum << QString();
    QTest::newRow("length one less") << with([](QByteArray &c) { c[5] = 2; }) << K::Checksum << QString();
    QTest::newRow("length 9") << with([](QByteArray &c) { c[5] = 9; }) << K::Damaged << QString();
    QTest::newRow("length 2^31-1, few bytes")
        << with([](QByteArray &c) { c[5] = c[6] = c[7] = '\xff'; c[8] = '\x7f'; }) << K::Damaged << QString();
    QTest::newRow("one code") << with([](QByteArray &c) { c[9] = 1; }) << K::Damaged << QString();
    QTest::newRow("no codes") << with([](QByteArray &c) { c[9] = 0; }) << K::Damaged << QString();
    QTest::newRow("257 codes") << with([](QByteArray &c) { c[9] = 1; c[10] = 1; }) << K::Damaged << QString();
    QTest::newRow("codes count negative") << with([](QByteArray &c) { c[10] = '\xff'; }) << K::Damaged << QString();
    QTest::newRow("code length 0") << with([](QByteArray &c) { c[12] = 0; }) << K::Damaged << QString();
    QTest::newRow("table out of order") << with([](QByteArray &c) { c[11] = 'c'; c[15] = 'a'; }) << K::Damaged << QString();
    QTest::newRow("table entry twice") << with([](QByteArray &c) { c[13] = 'a'; }) << K::Damaged << QString();
    // Code bits 1 0 | 1 0 | 0: "b" repeats "a", the 1-1 branch is missing.
    QTest::newRow("two equal codes") << with([](QByteArray &c) { c[17] = '\x05'; }) << K::Damaged << QString();
    // "c" = 1: a code that another code runs through.
    QTest::newRow("prefix code") << with([](QByteArray &c) { c[17] = '\x1d'; }) << K::Damaged << QString();
    // Lengths 2, 2, 2: the codes 00 01 10 leave the branch 11 without a leaf.
    QTest::newRow("incomplete tree") << with([](QByteArray &c) { c[16] = 2; c[17] = '\x18'; }) << K::Damaged << QString();
    QTest::newRow("code padding not 0") << with([](QByteArray &c) { c[17] = '\x2d'; }) << K::Damaged << QString();
    QTest::newRow("data padding not 0") << with([](QByteArray &c) { c[18] = '\x8d'; }) << K::Damaged << QString();
    QTest::newRow("a byte after the end") << (abc + '\0') << K::Damaged << QString();
    QTest::newRow("code bits cut") << abc.left(17) << K::Damaged << QString();
    QTest::newRow("data bits cut") << abc.left(18) << K::Damaged << QString();
    // Three 255-bit codes 000..., 100..., 0100...: their paths need more than 512 nodes.
    QByteArray codeBits(96, '\0');
    codeBits[31] = '\x80';
    codeBits[63] = '\x80';
    const QByteArray deep = hex("48 45 33 0D 00 01 00 00 00 03 00 00 FF 01 FF 02 FF") + codeBits + QByteArray(40, '\0');
    QTest::newRow("more than 512 nodes") << deep << K::Damaged
                                         << QStringLiteral("The data might be corrupted (the code tree has too many nodes)");
}

void tst_Huffman::damagedContainers()
{
    QFETCH(QByteArray, container);
    QFETCH(HuffmanError::Kind, kind);
    QFETCH(QString, description);
    clsHuffman h;
    QSignalSpy spy(&h, &clsHuffman::Progress);
    QByteArray a = container;
    try {
        h.DecodeByte(a, a.size());
        QFAIL(qPrintable("unpacked to " + a.toHex(' ')));
    } catch (const HuffmanError &e) {
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.number(), HuffmanError::ApplicationError);
        if (!description.isEmpty())
            QCOMPARE(e.description(), description);
        if (kind == HuffmanError::Kind::NotAContainer)
            QCOMPARE(e.source(), QStringLiteral("HuffmanDecode()"));
        else
            QCOMPARE(e.source(), QStringLiteral("clsHuffman.Decode()"));
    }
    QCOMPARE(a, container);   // the array keeps the container
    if (kind != HuffmanError::Kind::Checksum)
        QVERIFY(spy.isEmpty() || spy.last().at(0).toInt() < 100);
}

void tst_Huffman::everyTruncationIsRefused_data()
{
    QTest::addColumn<QByteArray>("container");
    QTest::newRow("abc") << packed("abc");
    QTest::newRow("all values twice") << packed(randomBytes(3000, 8));
    QTest::newRow("long codes") << packed(fibonacciLike().left(3000));
}

void tst_Huffman::everyTruncationIsRefused()
{
    // Exactly n bytes or an error: no prefix of a container unpacks to anything.
    QFETCH(QByteArray, container);
    QVERIFY(container.startsWith("HE3\r"));
    clsHuffman h;
    for (qsizetype len = 0; len < container.size(); ++len) {
        QByteArray a = container.left(len);
        bool refused = false;
        try {
            h.DecodeByte(a, a.size());
        } catch (const HuffmanError &e) {
            refused = e.kind() == HuffmanError::Kind::Damaged || e.kind() == HuffmanError::Kind::NotAContainer;
        }
        QVERIFY2(refused, qPrintable(QStringLiteral("prefix of %1 bytes").arg(len)));
    }
}

void tst_Huffman::lengthArgument()
{
    clsHuffman h;
    // Only the first ByteLen bytes count; what lies beyond them is dropped.
    QByteArray a = QByteArray("abc") + "XYZ";
    h.EncodeByte(a, 3);
    QCOMPARE(a, packed("abc"));
    a += "trailing";
    h.DecodeByte(a, 19);
    QCOMPARE(a, QByteArray("abc"));
    // "HE0" CR alone is the empty run.
    a = "HE0\r";
    h.DecodeByte(a, 4);
    QVERIFY(a.isEmpty());
    // A length outside the array is refused and the array left as it is.
    for (qint64 len : {qint64(-1), qint64(7)}) {
        QByteArray b = "abcdef";
        QVERIFY_THROWS_EXCEPTION(HuffmanError, h.EncodeByte(b, len));
        QVERIFY_THROWS_EXCEPTION(HuffmanError, h.DecodeByte(b, len));
        QCOMPARE(b, QByteArray("abcdef"));
    }
}

void tst_Huffman::strings()
{
    clsHuffman h;
    const QString text = QStringLiteral("Fees of April: 1250.00 paid by Ren\u00e9e Sharma");
    const QString packedText = h.EncodeString(text);
    QCOMPARE(packedText.left(4), QStringLiteral("HE3\r"));
    QCOMPARE(h.DecodeString(packedText), text);
    // A character that one byte cannot hold is refused rather than replaced.
    try {
        h.EncodeString(QStringLiteral("Rs. 500 \u20B9"));
        QFAIL("packed");
    } catch (const HuffmanError &e) {
        QCOMPARE(e.kind(), HuffmanError::Kind::InvalidArgument);
    }
}

// --- files -------------------------------------------------------------------------------------------------

void tst_Huffman::encodeFile()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Corebook12.mdb"));
    const QByteArray data = makeDatabase(db, 300);
    QVERIFY(data.size() > 4096);
    const QString bk = dir.filePath(QStringLiteral("0_Green Valley_Backup.bk"));
    QVERIFY(writeFile(bk, "an older backup"));
    clsHuffman h;
    QSignalSpy spy(&h, &clsHuffman::Progress);
    h.EncodeFile(db, bk);
    QCOMPARE(readFile(bk), withDigest(packed(data), data));
    QCOMPARE(spy.last().at(0).toInt(), 100);
    QCOMPARE(folderEntries(dir.path()), QStringList({QStringLiteral("0_Green Valley_Backup.bk"), QStringLiteral("Corebook12.mdb")}));
}

void tst_Huffman::encodeFileFailuresKeepOldBackup_data()
{
    QTest::addColumn<QString>("source");   // relative to the folder
    QTest::addColumn<QString>("dest");
    QTest::addColumn<HuffmanError::Kind>("kind");
    using K = HuffmanError::Kind;
    QTest::newRow("source missing") << "missing.mdb" << "old.bk" << K::SourceMissing;
    QTest::newRow("source is a folder") << "sub" << "old.bk" << K::SourceMissing;
    QTest::newRow("2 GiB source") << "huge.mdb" << "old.bk" << K::TooLarge;
    QTest::newRow("backup over its own source") << "old.bk" << "old.bk" << K::InvalidArgument;
    QTest::newRow("backup into a missing folder") << "Corebook12.mdb" << "nowhere/x.bk" << K::FileAccess;
    QTest::newRow("backup onto a folder") << "Corebook12.mdb" << "sub" << K::FileAccess;
}

void tst_Huffman::encodeFileFailuresKeepOldBackup()
{
    QFETCH(QString, source);
    QFETCH(QString, dest);
    QFETCH(HuffmanError::Kind, kind);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("Corebook12.mdb")), "database"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("old.bk")), "old backup"));
    {
        QFile huge(dir.filePath(QStringLiteral("huge.mdb")));   // sparse: takes no room on disk
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(1) << 31));
    }
    const QStringList before = folderEntries(dir.path());
    clsHuffman h;
    try {
        h.EncodeFile(dir.filePath(source), dir.filePath(dest));
        QFAIL("packed");
    } catch (const HuffmanError &e) {
        QCOMPARE(e.kind(), kind);
        QCOMPARE(e.source(), QStringLiteral("clsHuffman.EncodeFile()"));
        if (kind == HuffmanError::Kind::SourceMissing) {
            QCOMPARE(e.description(), QStringLiteral("Source file does not exist"));
            QCOMPARE(e.number(), Q_INT64_C(-2147221504));
        }
    }
    QCOMPARE(folderEntries(dir.path()), before);
    QVERIFY(folderEntries(dir.filePath(QStringLiteral("sub"))).isEmpty());
    QCOMPARE(readFile(dir.filePath(QStringLiteral("old.bk"))), QByteArray("old backup"));
}

void tst_Huffman::encodeSourceReadFailureKeepsOldBackup_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("failAt");    // the offset whose read fails...
    QTest::addColumn<int>("failOnRead");   // ...the first time (1) or the second (2)
    QTest::newRow("large run, while counting") << qint64(6000000) << qint64(3 << 20) << 1;
    QTest::newRow("large run, while coding") << qint64(6000000) << qint64(5 << 20) << 2;
    QTest::newRow("large run, its last bytes") << qint64(6000000) << qint64(6000000 - 1000) << 2;
    QTest::newRow("short run") << qint64(300000) << qint64(65536) << 1;
}

void tst_Huffman::encodeSourceReadFailureKeepsOldBackup()
{
    // A source that cannot be read is a failure: the earlier backup stays as it was, no work file stays.
    QFETCH(qint64, size);
    QFETCH(qint64, failAt);
    QFETCH(int, failOnRead);
    const QByteArray data = textLike(size, 13);
    QTemporaryDir dir;
    const QString bk = dir.filePath(QStringLiteral("old.bk"));
    QVERIFY(writeFile(bk, "old backup"));
    std::atomic<int> reads{0};
    clsHuffman h;
    try {
        h.EncodeSource([&](qint64 at, qint64 len, char *room) {
            if (at <= failAt && failAt < at + len && ++reads >= failOnRead)
                return false;
            std::memcpy(room, data.constData() + at, size_t(len));
            return true;
        }, data.size(), bk);
        QFAIL("packed");
    } catch (const HuffmanError &e) {
        QCOMPARE(e.kind(), HuffmanError::Kind::FileAccess);
    }
    // The digest of the data reads them once more, on a thread of its own.
    QVERIFY(reads.load() >= failOnRead);
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("old.bk")});
    QCOMPARE(readFile(bk), QByteArray("old backup"));
}

void tst_Huffman::decodeFileInstallsDatabase_data()
{
    QTest::addColumn<QString>("journalMode");
    QTest::newRow("rollback journal") << QStringLiteral("DELETE");
    QTest::newRow("write-ahead log") << QStringLiteral("WAL");
}

void tst_Huffman::decodeFileInstallsDatabase()
{
    QFETCH(QString, journalMode);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("source.mdb"));
    const QByteArray data = makeDatabase(db, 500, journalMode);
    const QString bk = dir.filePath(QStringLiteral("backup.bk"));
    QVERIFY(writeFile(bk, packed(data)));
    QVERIFY(QFile::remove(db));

    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data 1")));
    const QString target = dir.filePath(QStringLiteral("Data 1/Corebook12.mdb"));
    makeDatabase(target, 3);
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // A journal left by the database being replaced would be played into the restored one.
    QVERIFY(writeFile(target + QStringLiteral("-journal"), QByteArray(512, '\x01')));

    clsHuffman h;
    QSignalSpy spy(&h, &clsHuffman::Progress);
    h.DecodeFile(bk, target, wholeDatabase);
    QCOMPARE(readFile(target), data);
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("Data 1"))), QStringList{QStringLiteral("Corebook12.mdb")});
    QCOMPARE(studentCount(target), 500);
    const auto notUser = ~QFileDevice::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    QCOMPARE(QFile::permissions(target) & notUser, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(spy.last().at(0).toInt(), 100);

    // A target that does not exist yet (a new company from the template) is made.
    const QString fresh = dir.filePath(QStringLiteral("Data 1/New.mdb"));
    h.DecodeFile(bk, fresh, wholeDatabase);
    QCOMPARE(readFile(fresh), data);
}

void tst_Huffman::decodeFileFailuresLeaveTarget_data()
{
    QTest::addColumn<QByteArray>("container");   // "<none>": the source file does not exist
    QTest::addColumn<HuffmanError::Kind>("kind");
    using K = HuffmanError::Kind;
    QTemporaryDir dir;
    const QByteArray database = makeDatabase(dir.filePath(QStringLiteral("db.mdb")), 400);
    QByteArray corrupt = database;
    // Page 2 holds the table's rows: scribbling over its b-tree header breaks the database.
    for (int i = 4096; i < 4096 + 64; ++i)
        corrupt[i] = char(0xA5);

    QTest::newRow("source missing") << QByteArray("<none>") << K::SourceMissing;
    QTest::newRow("foreign file") << database << K::NotAContainer;
    QTest::newRow("truncated") << packed(database).chopped(1) << K::Damaged;
    QByteArray badCheck = packed(database);
    badCheck[4] = char(badCheck[4] ^ 0x40);
    QTest::newRow("tampered check byte") << badCheck << K::Checksum;
    QByteArray zero = packed(database);
    zero[5] = zero[6] = zero[7] = zero[8] = 0;
    QTest::newRow("HE3 claiming 0 bytes") << zero << K::Damaged;
    QTest::newRow("HE0 alone") << QByteArray("HE0\r") << K::NotADatabase;
    QTest::newRow("not a database") << packed(textLike(20000, 9)) << K::NotADatabase;
    QTest::newRow("corrupt database") << packed(corrupt) << K::NotADatabase;
    QTest::newRow("database header only") << packed(database.left(4096)) << K::NotADatabase;
    // The digest after the container: of other data, of a later version, or not fitting the file.
    QTest::newRow("digest of other data") << withDigest(packed(database), corrupt) << K::Checksum;
    QTest::newRow("digest of a later version") << withDigest(packed(database), database, 2) << K::Damaged;
    QTest::newRow("digest not fitting the container") << withDigest(packed(database), database).remove(100, 1) << K::Damaged;
    QTest::newRow("bytes between container and digest")
        << withDigest(packed(database) + QByteArray(1, '\0'), database) << K::Damaged;
    QByteArray storedHurt = withDigest(QByteArray("HE0\r") + database, database);
    storedHurt[5000] = char(storedHurt[5000] ^ 1);
    QTest::newRow("stored form, one bit changed") << storedHurt << K::Checksum;
}

void tst_Huffman::decodeFileFailuresLeaveTarget()
{
    QFETCH(QByteArray, container);
    QFETCH(HuffmanError::Kind, kind);
    QTemporaryDir dir;
    const QString bk = dir.filePath(QStringLiteral("backup.bk"));
    if (container != "<none>")
        QVERIFY(writeFile(bk, container));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Data 1")));
    const QString target = dir.filePath(QStringLiteral("Data 1/Corebook12.mdb"));
    const QByteArray before = makeDatabase(target, 7);
    clsHuffman h;
    try {
        h.DecodeFile(bk, target, wholeDatabase);
        QFAIL("restored");
    } catch (const HuffmanError &e) {
        QCOMPARE(e.kind(), kind);
        if (kind == HuffmanError::Kind::SourceMissing) {
            QCOMPARE(e.source(), QStringLiteral("clsHuffman.DecodeFile()"));
            QCOMPARE(e.description(), QStringLiteral("Source file does not exist"));
        }
    }
    QCOMPARE(readFile(target), before);
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("Data 1"))), QStringList{QStringLiteral("Corebook12.mdb")});
}

void tst_Huffman::decodeFileWithoutCheck()
{
    QTemporaryDir dir;
    const QString bk = dir.filePath(QStringLiteral("x.bk"));
    const QString out = dir.filePath(QStringLiteral("x.txt"));
    clsHuffman h;
    QVERIFY(writeFile(bk, "HE0\r"));
    QVERIFY(writeFile(out, "old"));
    h.DecodeFile(bk, out);
    QCOMPARE(readFile(out), QByteArray());
    const QByteArray text = textLike(50000, 10);
    QVERIFY(writeFile(bk, packed(text)));
    h.DecodeFile(bk, out);
    QCOMPARE(readFile(out), text);
    // The target is a folder: refused, the folder stays.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY_THROWS_EXCEPTION(HuffmanError, h.DecodeFile(bk, dir.filePath(QStringLiteral("sub"))));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("sub"))).isDir());
    QCOMPARE(folderEntries(dir.path()), QStringList({QStringLiteral("sub"), QStringLiteral("x.bk"), QStringLiteral("x.txt")}));
}

// --- the tool ----------------------------------------------------------------------------------------------

void tst_Huffman::tool_data()
{
    QTest::addColumn<QStringList>("args");        // IN and OUT are replaced by paths in the test folder
    QTest::addColumn<QByteArray>("in");           // contents of IN ("<none>": no such file)
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("out");          // expected contents of OUT ("<missing>": not made)
    QTest::addColumn<QString>("message");         // part of stderr

    const QByteArray text = textLike(30000, 11);
    QTest::newRow("pack") << QStringList{"pack", "IN", "OUT"} << text << 0 << withDigest(packed(text), text) << QString();
    QTest::newRow("unpack") << QStringList{"unpack", "IN", "OUT"} << withDigest(packed(text), text) << 0 << text << QString();
    QTest::newRow("unpack without digest") << QStringList{"unpack", "IN", "OUT"} << packed(text) << 0 << text << QString();
    QTest::newRow("pack empty file") << QStringList{"pack", "IN", "OUT"} << QByteArray() << 0
                                     << withDigest(QByteArray("HE0\r"), QByteArray()) << QString();
    QTest::newRow("unpack HE0 alone") << QStringList{"unpack", "IN", "OUT"} << QByteArray("HE0\r") << 0 << QByteArray() << QString();
    QTest::newRow("unpack foreign file") << QStringList{"unpack", "IN", "OUT"} << text << 1 << QByteArray("<missing>")
                                         << QString::fromLatin1(kIdentification);
    QByteArray tampered = packed(text);
    tampered[4] = char(tampered[4] ^ 1);
    QTest::newRow("unpack tampered") << QStringList{"unpack", "IN", "OUT"} << tampered << 1 << QByteArray("<missing>")
                                     << QString::fromLatin1(kChecksum);
    QTest::newRow("pack missing file") << QStringList{"pack", "IN", "OUT"} << QByteArray("<none>") << 1
                                       << QByteArray("<missing>") << QStringLiteral("Source file does not exist");
    QTest::newRow("no arguments") << QStringList{} << text << 2 << QByteArray("<missing>") << QStringLiteral("usage");
    QTest::newRow("one file only") << QStringList{"pack", "IN"} << text << 2 << QByteArray("<missing>") << QStringLiteral("usage");
    QTest::newRow("unknown command") << QStringList{"squeeze", "IN", "OUT"} << text << 2 << QByteArray("<missing>")
                                     << QStringLiteral("usage");
}

void tst_Huffman::tool()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, in);
    QFETCH(int, status);
    QFETCH(QByteArray, out);
    QFETCH(QString, message);
    const QString program = QDir(qEnvironmentVariable("ORCH_PROGRAM_DIR", QCoreApplication::applicationDirPath() + "/../bin"))
                                .filePath(QStringLiteral("orchardine-pack"));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not built"));
    QTemporaryDir dir;
    const QString inPath = dir.filePath(QStringLiteral("in.dat")), outPath = dir.filePath(QStringLiteral("out.dat"));
    if (in != "<none>")
        QVERIFY(writeFile(inPath, in));
    args.replaceInStrings(QStringLiteral("IN"), inPath);
    args.replaceInStrings(QStringLiteral("OUT"), outPath);
    QProcess p;
    p.start(program, args);
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QCOMPARE(p.exitCode(), status);
    QVERIFY2(message.isEmpty() ? err.isEmpty() : err.contains(message), qPrintable(err));
    QCOMPARE(readFile(outPath), out);
    QStringList expected{QStringLiteral("in.dat")};
    if (in == "<none>")
        expected.clear();
    if (out != "<missing>")
        expected << QStringLiteral("out.dat");
    QCOMPARE(folderEntries(dir.path()), expected);
}

void tst_Huffman::shippedFiles()
{
    // The build step makes the program folder's template and company list from the schema.
    const QString program = QDir(qEnvironmentVariable("ORCH_PROGRAM_DIR", QCoreApplication::applicationDirPath() + "/../bin"))
                                .filePath(QStringLiteral("orchardine-template"));
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program + " is not built"));
    QTemporaryDir dir;
    QProcess p;
    p.start(program, {dir.path()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString bk = dir.filePath(QStringLiteral("DB/Corebook12_Backup.bk"));
    QVERIFY(readFile(bk).startsWith("HE3\r"));
    // It ends in the digest of the database it holds, which making a school checks; a template with a
    // bit changed is refused and nothing is made.
    QVERIFY(readFile(bk).endsWith("OrchDgst"));
    {
        QByteArray hurt = readFile(bk);
        hurt[hurt.size() / 2] = char(hurt[hurt.size() / 2] ^ 4);
        const QString hurtFile = dir.filePath(QStringLiteral("hurt.bk"));
        QVERIFY(writeFile(hurtFile, hurt));
        clsHuffman h;
        QVERIFY_THROWS_EXCEPTION(HuffmanError, h.DecodeFile(hurtFile, dir.filePath(QStringLiteral("hurt.mdb"))));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("hurt.mdb"))));
        QVERIFY(QFile::remove(hurtFile));
    }

    // The template unpacks to an intact company database: every table with its columns in order, no rows
    // but the one Options row and the one VoucherNumbering1 row.
    const QString db = dir.filePath(QStringLiteral("Corebook12.mdb"));
    clsHuffman h;
    h.DecodeFile(bk, db, [](const QString &f) {
        return DatabaseCheck::fileProblem(f, DatabaseCheck::Depth::Thorough, DatabaseCheck::Holds::NoSchool);
    });
    {
        Database company(QStringLiteral("tst-template"));
        company.open(db);
        for (const Schema::Table &t : Schema::companyTables()) {
            QCOMPARE(company.columns(t.name), t.columnNames());
            const int rows = company.scalar(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(t.name)).toInt();
            QCOMPARE(rows, t.name == QLatin1String("Options") || t.name == QLatin1String("VoucherNumbering1") ? 1 : 0);
        }
        QCOMPARE(company.scalar(QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("delete"));
    }

    // The company list with its Path row; a second build keeps a list that already exists.
    const QString companies = dir.filePath(QStringLiteral("Companies12.mdb"));
    {
        Database list(QStringLiteral("tst-companies"));
        list.open(companies);
        QCOMPARE(list.scalar(QStringLiteral("SELECT count(*) FROM Path")).toInt(), 1);
        QCOMPARE(list.columns(QStringLiteral("Company")), Schema::companiesTables().at(1).columnNames());
        list.exec(QStringLiteral("INSERT INTO Company (CompanyID, CompanyName) VALUES (1, 'Kept')"));
    }
    p.start(program, {dir.path()});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    Database list(QStringLiteral("tst-companies-again"));
    list.open(companies);
    QCOMPARE(list.scalar(QStringLiteral("SELECT CompanyName FROM Company")).toString(), QStringLiteral("Kept"));
}

QTEST_GUILESS_MAIN(tst_Huffman)
#include "tst_huffman.moc"
