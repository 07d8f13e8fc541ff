// The allocator this program runs on has the program's settings (src/core/AllocatorSettings.c), each as the
// allocator reads it: the test program is linked as every program of the build is (the build check
// allocator_settings_in_every_program_check looks for the settings in every other program).
#include "Allocator.h"

#include <QStringList>
#include <QTest>

#include <sys/resource.h>
#include <sys/types.h>
#include <cstdlib>
#include <thread>
#include <type_traits>
#include <vector>

class TestAllocator : public QObject {
    Q_OBJECT
private slots:
    void everySettingIsTheAllocators();
    void memoryFreedIsTakenAgainForOtherSizes_data();
    void memoryFreedIsTakenAgainForOtherSizes();
};

// The allocator's value of its option `name`, as it reads it, in text; a null string for a name not read here.
template <typename T>
static QString read(const QByteArray &name)
{
    T v{};
    size_t size = sizeof v;
    if (mallctl(("opt." + name).constData(), &v, &size, nullptr, 0) != 0)
        return QStringLiteral("(no such option)");
    if constexpr (std::is_same_v<T, bool>)
        return QString::fromLatin1(v ? "true" : "false");
    else
        return QString::number(v);
}

static QString option(const QByteArray &name)
{
    if (name == "background_thread")
        return read<bool>(name);
    if (name.endsWith("_decay_ms"))
        return read<ssize_t>(name);
    if (name == "narenas")
        return read<unsigned>(name);
    if (name == "max_background_threads" || name == "oversize_threshold" || name == "lg_extent_max_active_fit")
        return read<size_t>(name);
    return QString();
}

void TestAllocator::everySettingIsTheAllocators()
{
    if (!mallctl)
        QSKIP("a build without the program's allocator (the sanitizers bring their own)");
    QVERIFY2(&malloc_conf && malloc_conf, "the program's allocator settings are not linked into this program");
    const QStringList settings = QString::fromLatin1(malloc_conf).split(QLatin1Char(','));
    QVERIFY(!settings.isEmpty());
    for (const QString &setting : settings) {
        if (setting.startsWith(QLatin1String("slab_sizes:"))) {
            // "slab_sizes:FROM-TO:PAGES": the allocator keeps no option of that name; each size's slab of
            // blocks tells what it read (a size that cannot fill so many pages takes fewer).
            const QStringList parts = setting.split(QLatin1Char(':'));
            QCOMPARE(parts.size(), 3);
            const QStringList range = parts[1].split(QLatin1Char('-'));
            QCOMPARE(range.size(), 2);
            const size_t from = range[0].toULong(), to = range[1].toULong(), pages = parts[2].toULong();
            unsigned bins = 0;
            size_t size = sizeof bins;
            QCOMPARE(mallctl("arenas.nbins", &bins, &size, nullptr, 0), 0);
            size_t page = 0;
            size = sizeof page;
            QCOMPARE(mallctl("arenas.page", &page, &size, nullptr, 0), 0);
            int checked = 0;
            for (unsigned i = 0; i < bins; ++i) {
                size_t block = 0, slab = 0;
                uint32_t regions = 0;
                size = sizeof block;
                QCOMPARE(mallctl(("arenas.bin." + QByteArray::number(i) + ".size").constData(), &block, &size, nullptr, 0), 0);
                size = sizeof slab;
                QCOMPARE(mallctl(("arenas.bin." + QByteArray::number(i) + ".slab_size").constData(), &slab, &size, nullptr, 0), 0);
                size = sizeof regions;
                QCOMPARE(mallctl(("arenas.bin." + QByteArray::number(i) + ".nregs").constData(), &regions, &size, nullptr, 0), 0);
                if (block < from || block > to)
                    continue;
                ++checked;
                QVERIFY2(slab >= pages * page || regions >= 512,
                         qPrintable(QStringLiteral("blocks of %1 bytes come in slabs of %2 bytes").arg(block).arg(slab)));
            }
            QVERIFY(checked > 0);
            continue;
        }
        const QStringList nameValue = setting.split(QLatin1Char(':'));
        QCOMPARE(nameValue.size(), 2);
        const QString read = option(nameValue[0].toLatin1());
        QVERIFY2(!read.isNull(), qPrintable(QStringLiteral("the test does not read the setting %1").arg(nameValue[0])));
        QCOMPARE(read, nameValue[1]);
    }
    // And the allocator's own thread runs: made as the program started (AllocatorSettings.c), by no setting.
    bool running = false;
    size_t size = sizeof running;
    QCOMPARE(mallctl("background_thread", &running, &size, nullptr, 0), 0);
    QVERIFY2(running, "the allocator's own thread does not run");
    QVERIFY(&orch_allocator_thread_failed && !orch_allocator_thread_failed);
}

// The pages a thread touched for the first time so far (its minor page faults).
static long threadFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

void TestAllocator::memoryFreedIsTakenAgainForOtherSizes_data()
{
    QTest::addColumn<int>("firstSize");
    QTest::addColumn<int>("thenSize");
    // A print's lines (small blocks) let go, then its first page's rows (small blocks of another size) or a
    // list's storage (large blocks).
    QTest::newRow("small blocks, then larger small blocks") << 96 << 1280;
    QTest::newRow("small blocks, then large blocks") << 96 << 200 * 1024;
}

// Memory a piece of work let go is taken again by the next piece on the same thread, whatever the sizes of
// its blocks, rather than fresh pages (each a trip into the system) while the freed ones wait to be handed
// back: blocks of one size freed together make room for blocks of any other size.
void TestAllocator::memoryFreedIsTakenAgainForOtherSizes()
{
    if (!mallctl)
        QSKIP("a build without the program's allocator (the sanitizers bring their own)");
    QFETCH(int, firstSize);
    QFETCH(int, thenSize);
    constexpr size_t kBytes = 64u << 20;
    constexpr long kNeeded = long(kBytes * 6 / 10 / 4096);   // the pages of the blocks taken after
    long fresh = -1;
    // On a thread of its own, as a print's work runs: the thread's own count of pages touched.
    std::thread([&] {
        // What is freed is handed back to the system in a time: on a busy machine the time between the frees and
        // the blocks taken after may run long enough for some of it. The test asks whether freed memory is taken
        // again, not how fast it is handed back: its arena hands back nothing while it runs.
        unsigned arena = 0;
        size_t arenaSize = sizeof arena;
        QByteArray decay;
        ssize_t kept = 0;
        size_t keptSize = sizeof kept;
        const ssize_t never = -1;
        if (mallctl("thread.arena", &arena, &arenaSize, nullptr, 0) == 0) {
            decay = "arena." + QByteArray::number(arena) + ".dirty_decay_ms";
            if (mallctl(decay.constData(), &kept, &keptSize, const_cast<ssize_t *>(&never), sizeof never) != 0)
                decay.clear();
        }
        std::vector<char *> blocks(kBytes / size_t(firstSize));
        for (char *&b : blocks) {
            b = static_cast<char *>(std::malloc(size_t(firstSize)));
            b[0] = 1;
        }
        for (char *b : blocks)
            std::free(b);
        blocks.clear();
        // Six tenths of what was freed, in blocks of the other size, each written through.
        std::vector<char *> then(kBytes * 6 / 10 / size_t(thenSize));
        const long before = threadFaults();
        for (char *&b : then) {
            b = static_cast<char *>(std::malloc(size_t(thenSize)));
            for (int i = 0; i < thenSize; i += 4096)
                b[i] = 1;
            b[thenSize - 1] = 1;
        }
        fresh = threadFaults() - before;
        for (char *b : then)
            std::free(b);
        if (!decay.isEmpty())
            mallctl(decay.constData(), nullptr, nullptr, &kept, sizeof kept);
    }).join();
    QVERIFY2(fresh >= 0, "the thread did not run");
    QVERIFY2(fresh < kNeeded / 10, qPrintable(QStringLiteral("%1 fresh pages for %2 pages of blocks").arg(fresh).arg(kNeeded)));
}

QTEST_GUILESS_MAIN(TestAllocator)
#include "tst_allocator.moc"
