// The copy's private folder in the temporary folder: files there are the user's alone under names no one can
// guess, the folder goes with its last file, and a killed copy's folder is removed by the next file any copy
// makes, never a running copy's. The other copies are this test program started again as a child
// ("--hold-and-wait": makes a file, says its name and waits to be killed).
#include "ChildCopy.h"
#include "PrivateFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <memory>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <utime.h>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int holdAndWait()
{
    PrivateFile file(QStringLiteral("held-XXXXXX.db"));
    if (!file.isOpen() || file.write("rows") != 4 || !file.flush())
        return 1;
    std::printf("%s\n", qPrintable(file.fileName()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// The end of a copy while a work of it still makes files: the end removes its folder, and a file asked for
// afterwards is refused and makes no folder anew. Says the first file, then whether the second was made.
int endWhileMaking()
{
    PrivateFile first(QStringLiteral("report-XXXXXX.db"));
    if (!first.isOpen())
        return 1;
    std::printf("%s\n", qPrintable(first.fileName()));
    PrivateFolder::removeOwn();
    PrivateFile second(QStringLiteral("job-XXXXXX.pdf"));
    std::printf("%s\n", second.isOpen() ? "made" : qPrintable(second.errorString()));
    std::fflush(stdout);
    return 0;
}

} // namespace

class TestPrivateFolder : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filesAreTheUsersAloneAndGoWithTheirFolder();
    void aKilledCopysFolderGoesWithTheNextFileOfAnyCopy();
    void aFolderThatCannotBeMadeIsSaid();
    void earlierVersionsLeftoversGo_data();
    void earlierVersionsLeftoversGo();
    void foldersWithoutTheirLockGo_data();
    void foldersWithoutTheirLockGo();
    void nothingIsMadeAfterTheEndsRemoval();
    void aWriteTheDiskCannotTakeIsTakenBackWhole();

private:
    std::unique_ptr<QTemporaryDir> m_folder;   // a temporary folder of each test's own
    QTemporaryDir &temp() { return *m_folder; }
    QByteArray m_oldTemp;
};

void TestPrivateFolder::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp().path()));
}

void TestPrivateFolder::cleanup()
{
    qputenv("TMPDIR", m_oldTemp);
    m_folder.reset();
}

void TestPrivateFolder::filesAreTheUsersAloneAndGoWithTheirFolder()
{
    QString folder;
    {
        PrivateFile first(QStringLiteral("report-XXXXXX.db"));
        PrivateFile second(QStringLiteral("report-XXXXXX.db"));
        QVERIFY2(first.isOpen(), qPrintable(first.errorString()));
        QVERIFY(second.isOpen());
        folder = QFileInfo(first.fileName()).absolutePath();
        QCOMPARE(QFileInfo(second.fileName()).absolutePath(), folder);   // one folder for the copy
        QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(temp().path()).absoluteFilePath());
        QCOMPARE(modeOf(folder), mode_t(0700));
        QCOMPARE(modeOf(first.fileName()), mode_t(0600));
        QVERIFY(first.fileName() != second.fileName());
        const QString name = QFileInfo(first.fileName()).fileName();
        QVERIFY2(name.startsWith(QLatin1String("report-")) && name.endsWith(QLatin1String(".db")) && !name.contains(QLatin1String("XXXXXX")),
                 qPrintable(name));
        // The file may be written again by its name once closed (an engine opens it so).
        first.close();
        QFile again(first.fileName());
        QVERIFY(again.open(QIODevice::WriteOnly) && again.write("x") == 1);
        again.close();
        QCOMPARE(modeOf(first.fileName()), mode_t(0600));
    }
    // Gone with its last file: nothing of the copy is left in the temporary folder.
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(temp().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TestPrivateFolder::aKilledCopysFolderGoesWithTheNextFileOfAnyCopy()
{
    // The sweep says nothing on the error channel: the lock of a copy that no longer runs is let go quietly.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    ChildCopy running(temp().path(), QStringLiteral("--hold-and-wait"));
    const QString runningFile = running.nextFile();
    QVERIFY(QFileInfo::exists(runningFile));
    ChildCopy killed(temp().path(), QStringLiteral("--hold-and-wait"));
    const QString killedFile = killed.nextFile();
    QVERIFY(QFileInfo::exists(killedFile));
    killed.kill();
    QVERIFY(QFileInfo::exists(killedFile));   // what a killed copy leaves behind
    const QString killedFolder = QFileInfo(killedFile).absolutePath();
    // A folder of ours whose copy is making it (no lock yet), and another program's file: both stay.
    const QString beingMade = QDir(temp().path()).filePath(QStringLiteral("orchardine-private-abcdef"));
    QVERIFY(QDir().mkpath(beingMade));
    const QString unrelated = QDir(temp().path()).filePath(QStringLiteral("orchardine-notes.db"));
    QFile u(unrelated);
    QVERIFY(u.open(QIODevice::WriteOnly));
    u.close();

    {
        // This copy's file: the killed copy's folder goes, whichever copy makes the next file, and again with
        // every file made after it.
        PrivateFile mine(QStringLiteral("page-XXXXXX"));
        QVERIFY(mine.isOpen());
        QVERIFY2(!QFileInfo::exists(killedFolder), qPrintable(killedFolder));
        QVERIFY(QFileInfo::exists(runningFile));
        QVERIFY(QFileInfo::exists(beingMade));
        QVERIFY(QFileInfo::exists(unrelated));

        ChildCopy killedLater(temp().path(), QStringLiteral("--hold-and-wait"));
        const QString laterFile = killedLater.nextFile();
        QVERIFY(QFileInfo::exists(laterFile));
        killedLater.kill();
        PrivateFile next(QStringLiteral("page-XXXXXX"));   // this copy's folder is held already
        QVERIFY(!QFileInfo::exists(QFileInfo(laterFile).absolutePath()));
        QVERIFY(QFileInfo::exists(runningFile));
    }
    // The running copy's file is whole.
    QFile r(runningFile);
    QVERIFY(r.open(QIODevice::ReadOnly));
    QCOMPARE(r.readAll(), QByteArray("rows"));
}

void TestPrivateFolder::aFolderThatCannotBeMadeIsSaid()
{
    // No room for the folder's lock (a file-size limit stands in for a full disk): no file, the reason said,
    // and nothing left behind.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit none = old;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_FSIZE, &none);
    PrivateFile file(QStringLiteral("report-XXXXXX.db"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(!file.isOpen());
    QVERIFY2(file.errorString().contains(QLatin1String("lock file")), qPrintable(file.errorString()));
    QCOMPARE(QDir(temp().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// What earlier versions of the program left in the temporary folder (print files named by their process,
// with a lock each copy held while it had some; printer jobs' folders) goes with the sweep once its copy no
// longer runs; what a running copy still has goes nowhere.
void TestPrivateFolder::earlierVersionsLeftoversGo_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("goes");
    QTest::newRow("print file of an ended copy, no lock") << "ended" << true;
    QTest::newRow("print file and the free lock of an ended copy") << "free lock" << true;
    QTest::newRow("print file and the held lock of a running copy") << "held lock" << false;
    QTest::newRow("print file of a running copy, no lock") << "running" << false;
    QTest::newRow("job folder left over") << "job folder" << true;
    QTest::newRow("job folder whose file a copy writes") << "job folder open" << false;
    QTest::newRow("job folder made a moment ago") << "job folder new" << false;
}

void TestPrivateFolder::earlierVersionsLeftoversGo()
{
    QFETCH(QString, left);
    QFETCH(bool, goes);
    const QDir temp(m_folder->path());
    const auto make = [&](const QString &name) {
        QFile f(temp.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write("students") == 8;
    };
    // A process number that ran and has ended.
    QProcess done;
    done.start(QStringLiteral("true"));
    QVERIFY(done.waitForStarted());
    const qint64 endedPid = done.processId();
    QVERIFY(done.waitForFinished());
    const qint64 pid = left == QLatin1String("ended") || left == QLatin1String("free lock") ? endedPid : qint64(::getppid());

    QStringList made;
    int lockFd = -1;
    QFile open;
    if (left.startsWith(QLatin1String("job folder"))) {
        const QString folder = QStringLiteral("orchardine-print-aB3xYz");
        QVERIFY(temp.mkdir(folder));
        QVERIFY(make(folder + QStringLiteral("/job.pdf")));
        made << folder;
        if (left == QLatin1String("job folder open")) {
            open.setFileName(temp.filePath(folder + QStringLiteral("/job.pdf")));
            QVERIFY(open.open(QIODevice::Append));
        }
        if (left != QLatin1String("job folder new")) {
            const time_t before = ::time(nullptr) - 120;   // last changed two minutes ago
            const utimbuf times{before, before};
            QCOMPARE(::utime(QFile::encodeName(temp.filePath(folder)).constData(), &times), 0);
        }
    } else {
        made << QStringLiteral("orchardine-report-%1-1.db").arg(pid) << QStringLiteral("orchardine-report-%1-1.db-journal").arg(pid);
        for (const QString &f : made)
            QVERIFY(make(f));
        if (left.endsWith(QLatin1String("lock"))) {
            const QString lock = QStringLiteral("orchardine-report-%1.lock").arg(pid);
            QVERIFY(make(lock));
            made << lock;
            if (left == QLatin1String("held lock")) {
                lockFd = ::open(QFile::encodeName(temp.filePath(lock)).constData(), O_RDWR | O_CLOEXEC);
                QVERIFY(lockFd >= 0 && ::flock(lockFd, LOCK_EX) == 0);
            }
        }
    }
    const QString other = QStringLiteral("orchardine-reports.txt");   // a file of another kind stays
    QVERIFY(make(other));

    PrivateFolder::removeLeftovers(temp.path());
    if (lockFd >= 0)
        ::close(lockFd);
    for (const QString &f : made)
        QVERIFY2(QFileInfo::exists(temp.filePath(f)) != goes, qPrintable(f));
    QVERIFY(QFileInfo::exists(temp.filePath(other)));
}

// A folder of ours without its lock: no copy holds it. One with anything in it goes at once (a copy takes its
// lock before it puts anything there); an empty one goes once it is a few seconds old (before, its copy may be
// making it).
void TestPrivateFolder::foldersWithoutTheirLockGo_data()
{
    QTest::addColumn<bool>("holdsAFile");
    QTest::addColumn<int>("ageSecs");
    QTest::addColumn<bool>("goes");
    QTest::newRow("empty, made a moment ago") << false << 0 << false;
    QTest::newRow("empty, a minute old") << false << 60 << true;
    QTest::newRow("a print file in it, made a moment ago") << true << 0 << true;
    QTest::newRow("a print file in it, a minute old") << true << 60 << true;
}

void TestPrivateFolder::foldersWithoutTheirLockGo()
{
    QFETCH(bool, holdsAFile);
    QFETCH(int, ageSecs);
    QFETCH(bool, goes);
    const QDir temp(m_folder->path());
    const QString folder = QStringLiteral("orchardine-private-Qw3rTy");
    QVERIFY(temp.mkdir(folder));
    if (holdsAFile) {
        QFile f(temp.filePath(folder + QStringLiteral("/report-aB3xYz.db")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("students") == 8);
    }
    if (ageSecs > 0) {
        const time_t before = ::time(nullptr) - ageSecs;
        const utimbuf times{before, before};
        QCOMPARE(::utime(QFile::encodeName(temp.filePath(folder)).constData(), &times), 0);
    }
    PrivateFolder::removeLeftovers(temp.path());
    QCOMPARE(QFileInfo::exists(temp.filePath(folder)), !goes);
}

void TestPrivateFolder::nothingIsMadeAfterTheEndsRemoval()
{
    ChildCopy ending(temp().path(), QStringLiteral("--end-while-making"));
    const QString first = ending.nextFile();
    QVERIFY2(first.contains(QLatin1String("report-")), qPrintable(first + QString::fromLocal8Bit(ending.errors())));
    const QString second = ending.nextFile();
    QVERIFY2(second.contains(QLatin1String("ending")), qPrintable(second));
    QCOMPARE(ending.ended(), 0);
    QCOMPARE(QDir(temp().path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::signal(SIGXFSZ, SIG_IGN);   // a write over the limit fails rather than ending the program
    if (argc > 1 && qstrcmp(argv[1], "--hold-and-wait") == 0)
        return holdAndWait();
    if (argc > 1 && qstrcmp(argv[1], "--end-while-making") == 0)
        return endWhileMaking();
    TestPrivateFolder t;
    return QTest::qExec(&t, argc, argv);
}

// A small write that the disk takes only part of (a file-size limit stands in for a full disk) is taken back whole,
// and the next one, with room again, starts where it started: the file holds the writes that went through, in order.
void TestPrivateFolder::aWriteTheDiskCannotTakeIsTakenBackWhole()
{
    PrivateFile file(QStringLiteral("pages-XXXXXX"));
    QVERIFY(file.isOpen());
    QCOMPARE(file.append(QByteArray(100, 'A')), 0);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit limit = old;
    limit.rlim_cur = 150;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int failed = file.append(QByteArray(100, 'B'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    QVERIFY(failed != 0);
    QCOMPARE(file.size(), qint64(100));
    QCOMPARE(file.append(QByteArray(100, 'C')), 0);
    QFile again(file.fileName());
    QVERIFY(again.open(QIODevice::ReadOnly));
    QCOMPARE(again.readAll(), QByteArray(100, 'A') + QByteArray(100, 'C'));
}

#include "tst_private_folder.moc"
