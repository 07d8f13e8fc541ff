// Print files in the temporary folder left by a copy of the program that was killed: the next copy's first
// print there removes them, and never a print file of a copy still running, nor one of a process number that
// is running without having printed. The other copies are this test program started again as a child
// ("--print-and-wait": makes a print, says its file and waits to be killed).
#include "PrintTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <unistd.h>

using namespace Reports;

namespace {

PrintLines someLines()
{
    PrintLines lines;
    for (int i = 0; i < 50; ++i)
        lines.push_back(PrintLine().set(QStringLiteral("T1"), QStringLiteral("line %1").arg(i)).set(QStringLiteral("N1"), i));
    return lines;
}

// The child: one print made and kept, its file said on the output, then waiting until it is killed.
int printAndWait()
{
    PrintFile print;
    print.write(someLines(), {});
    std::printf("%s\n", qPrintable(print.path()));
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Another copy of the program printing into `folder` (its temporary folder).
class OtherCopy {
public:
    explicit OtherCopy(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), folder);
        m_p.setProcessEnvironment(env);
        m_p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-and-wait")});
    }
    ~OtherCopy()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    // The print file it made, once it says so (empty when it failed).
    QString printFile()
    {
        while (!m_p.canReadLine() && m_p.waitForReadyRead(30000)) {
        }
        return QString::fromLocal8Bit(m_p.readLine()).trimmed();
    }
    qint64 pid() const { return m_p.processId(); }
    void kill()
    {
        m_p.kill();
        m_p.waitForFinished(5000);
    }
    QByteArray errors() { return m_p.readAllStandardError(); }

private:
    QProcess m_p;
};

bool touch(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

class TestPrintLeftovers : public QObject {
    Q_OBJECT
private slots:
    void aKilledCopysPrintsGoRunningCopiesKeepTheirs();
};

void TestPrintLeftovers::aKilledCopysPrintsGoRunningCopiesKeepTheirs()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir folder(tmp.path());
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));

    OtherCopy running(tmp.path());
    const QString runningPrint = running.printFile();
    QVERIFY2(QFileInfo::exists(runningPrint), running.errors().constData());

    OtherCopy killed(tmp.path());
    const QString killedPrint = killed.printFile();
    QVERIFY2(QFileInfo::exists(killedPrint), killed.errors().constData());
    const qint64 killedPid = killed.pid();
    killed.kill();
    QVERIFY(QFileInfo::exists(killedPrint));   // what a killed copy leaves behind

    // Files of process numbers that took no lock: one that no longer runs (a program that has ended) and
    // one that runs (this test's parent, which prints nothing).
    QProcess ended;
    ended.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--exit")});
    QVERIFY(ended.waitForStarted());
    const qint64 endedPid = ended.processId();
    QVERIFY(ended.waitForFinished(10000));
    const QString endedPrint = folder.filePath(QStringLiteral("orchardine-report-%1-3.db").arg(endedPid));
    const QString parentPrint = folder.filePath(QStringLiteral("orchardine-report-%1-1.db").arg(::getppid()));
    const QString unrelated = folder.filePath(QStringLiteral("orchardine-notes.db"));
    for (const QString &f : {endedPrint, parentPrint, unrelated})
        QVERIFY(touch(f));

    // This copy's first print in the folder.
    PrintFile mine;
    mine.write(someLines(), {});
    QVERIFY(QFileInfo::exists(mine.path()));

    QVERIFY2(!QFileInfo::exists(killedPrint), qPrintable(killedPrint));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("orchardine-report-%1.lock").arg(killedPid))));
    QVERIFY(!QFileInfo::exists(endedPrint));
    QVERIFY(QFileInfo::exists(runningPrint));
    QVERIFY(QFileInfo::exists(parentPrint));
    QVERIFY(QFileInfo::exists(unrelated));
    // The running copy's print is whole: it still reads.
    {
        Database check(QStringLiteral("check"));
        check.open(runningPrint);
        QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM Lines")).toLongLong(), 50LL);
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--print-and-wait") == 0) {
        try {
            return printAndWait();
        } catch (const DbError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
            return 1;
        }
    }
    if (argc > 1 && qstrcmp(argv[1], "--exit") == 0)
        return 0;
    TestPrintLeftovers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_print_leftovers.moc"
