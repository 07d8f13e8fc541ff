// The allocator this program runs on has the program's settings (src/core/AllocatorSettings.c), each as the
// allocator reads it: the test program is linked as every program of the build is (the build check
// allocator_settings_in_every_program_check looks for the settings in every other program).
#include "Allocator.h"

#include <QStringList>
#include <QTest>

#include <sys/types.h>
#include <type_traits>

class TestAllocator : public QObject {
    Q_OBJECT
private slots:
    void everySettingIsTheAllocators();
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
    if (name == "max_background_threads")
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
        const QStringList nameValue = setting.split(QLatin1Char(':'));
        QCOMPARE(nameValue.size(), 2);
        const QString read = option(nameValue[0].toLatin1());
        QVERIFY2(!read.isNull(), qPrintable(QStringLiteral("the test does not read the setting %1").arg(nameValue[0])));
        QCOMPARE(read, nameValue[1]);
    }
}

QTEST_GUILESS_MAIN(TestAllocator)
#include "tst_allocator.moc"
