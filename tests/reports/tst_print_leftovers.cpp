// A print's files (its table, the viewer's pages, a printer job's file) are the user's alone, in the program's
// private folder; a print goes when its school closes; and what a killed copy of the program left there goes
// with the next print of any copy, never a running copy's. The other copies are this test program started again
// as a child ("--print-and-wait": makes a print and a printer job, says their files and waits to be killed).
#include "AppState.h"
#include "ChildCopy.h"
#include "PrintSystem.h"
#include "PrintTable.h"
#include "ProgramWorks.h"
#include "RecordingPrintSystem.h"
#include "Report.h"
#include "ReportHandOff.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace Reports;

namespace {

PrintLines someLines(int n = 200)
{
    PrintLines lines;
    for (int i = 1; i <= n; ++i)
        lines << PrintLine().set("N1", i).set("T2", QStringLiteral("R-%1").arg(i)).set("T4", QStringLiteral("Student %1").arg(i)).set("N2", 100);
    return lines;
}

// What the copy keeps in the temporary folder `temp`: every file there, folders' included (relative paths).
QStringList kept(const QString &temp)
{
    QStringList out;
    const QDir dir(temp);
    for (const QFileInfo &f : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        out << f.fileName();
        if (f.isDir())
            for (const QString &inner : QDir(f.absoluteFilePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                out << f.fileName() + QLatin1Char('/') + inner;
    }
    return out;
}

// The child: a print made and kept, a printer job handed over and held there, their files said on the output,
// then waiting until it is killed.
int printAndWait()
{
    PrintFile print;
    print.write(someLines(), {});
    std::printf("%s\n", qPrintable(print.path()));
    std::fflush(stdout);
    const auto layouter = printTableLayouter(print.db(), rptFeesRegister);
    layouter->layOutPages(1);
    RecordingPrintSystem system;
    system.whileHanded = [](const QString &file) {
        std::printf("%s\n", qPrintable(file));
        std::fflush(stdout);
        for (;;)
            ::pause();
    };
    printOnPrinter(layouter->model().slice(0, 1), QStringLiteral("Office"), QStringLiteral("Report"), {});
    return 1;
}

} // namespace

class TestPrintLeftovers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyFileOfAPrintIsTheUsersAlone();
    void aPrintGoesWithItsSchool();
    void aKilledCopysFilesGoWithTheNextPrintOfAnyCopy();

private:
    std::unique_ptr<QTemporaryDir> m_temp;
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    QByteArray m_oldTemp;
    Database &db() { return App::CompanyDatabase(); }
};

void TestPrintLeftovers::init()
{
    // The school's folder outside the temporary folder the test looks into.
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
    Reports::setViewerOpener([] {});
}

void TestPrintLeftovers::cleanup()
{
    Reports::setViewerOpener({});
    m_pf.reset();
    qputenv("TMPDIR", m_oldTemp);
    m_temp.reset();
}

void TestPrintLeftovers::everyFileOfAPrintIsTheUsersAlone()
{
    fillPrintTable(db(), someLines(3000), "FEES REGISTER", Heading::Company);
    const QString print = printFileOf(db());
    const QString folder = QFileInfo(print).absolutePath();
    QCOMPARE(QFileInfo(folder).absolutePath(), QFileInfo(m_temp->path()).absoluteFilePath());
    QCOMPARE(modeOf(folder), mode_t(0700));   // only this user enters it
    QCOMPARE(modeOf(print), mode_t(0600));
    QCOMPARE(QFileInfo(folder).ownerId(), uint(::geteuid()));
    // Nothing in the names tells them: not the process, not a count.
    for (const QString &name : {QFileInfo(print).fileName(), QFileInfo(folder).fileName()})
        QVERIFY2(!name.contains(QString::number(QCoreApplication::applicationPid())), qPrintable(name));

    // The viewer's pages and a printer job's file are kept beside it, the user's alone as well.
    const auto layouter = printTableLayouter(db(), rptFeesRegister);
    layouter->layOutPages(4);
    QString spool;
    mode_t spoolMode = 0;
    {
        RecordingPrintSystem system;
        system.whileHanded = [&](const QString &file) {
            spool = file;
            spoolMode = modeOf(file);
        };
        QVERIFY(printOnPrinter(layouter->model().slice(0, 2), QStringLiteral("Office"), QStringLiteral("Report"), {}).sent());
        QCOMPARE(system.handed.size(), 1);
        QCOMPARE(system.handed.first().pages.size(), 2);
    }
    QCOMPARE(QFileInfo(spool).absolutePath(), folder);
    QCOMPARE(spoolMode, mode_t(0600));
    QVERIFY(!QFileInfo::exists(spool));   // gone once handed over
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    // The print and the lock; the pages' file too, where the system does not keep it without any name at all.
    QVERIFY2(files.size() >= 2, qPrintable(files.join(", ")));
    for (const QString &f : files)
        QVERIFY2(modeOf(QDir(folder).filePath(f)) == 0600, qPrintable(f));
}

void TestPrintLeftovers::aPrintGoesWithItsSchool()
{
    // Signed out, and another school opened: the last print goes with its school, nothing of it left behind.
    for (const bool signOut : {true, false}) {
        if (!db().isOpen())
            db().open(App::companyDatabaseFile(App::CurrentCompanyFolder));
        QVERIFY(ShowCompiledReport(rptFeesRegister, someLines(), "FIRST"));
        QVERIFY(ShowCompiledReport(rptFeesRegister, someLines(), "SECOND"));
        const QString print = printFileOf(db());
        QVERIFY(QFileInfo::exists(print));
        // The first print's file is deleted by a work of the program's: gone once that work has ended.
        QVERIFY(ProgramWorks::waitForAll(QDeadlineTimer(60000)));
        QCOMPARE(QDir(QFileInfo(print).absolutePath()).entryList({QStringLiteral("report-*")}, QDir::Files).size(), 1);   // the first has gone
        if (signOut) {
            db().close();
        } else {
            db().open(App::companyDatabaseFile(m_pf->makeCompany(QStringLiteral("Data 2"), QStringLiteral("Other School"))));
            QVERIFY(!db().scalar("SELECT COUNT(*) FROM Printing").toBool());   // the other school has no print
        }
        QVERIFY(!QFileInfo::exists(print));
        QCOMPARE(kept(m_temp->path()), QStringList());
    }
}

void TestPrintLeftovers::aKilledCopysFilesGoWithTheNextPrintOfAnyCopy()
{
    // This copy has printed already: the sweep is not one of a first print only.
    fillPrintTable(db(), someLines(), "EARLIER", Heading::Company);

    ChildCopy running(m_temp->path(), QStringLiteral("--print-and-wait"));
    const QString runningPrint = running.nextFile();
    QVERIFY2(QFileInfo::exists(runningPrint), running.errors().constData());
    ChildCopy killed(m_temp->path(), QStringLiteral("--print-and-wait"));
    const QString killedPrint = killed.nextFile();
    const QString killedSpool = killed.nextFile();
    QVERIFY2(QFileInfo::exists(killedPrint), killed.errors().constData());
    QVERIFY2(QFileInfo::exists(killedSpool), killed.errors().constData());
    killed.kill();
    QVERIFY(QFileInfo::exists(killedPrint) && QFileInfo::exists(killedSpool));   // what a killed copy leaves behind

    fillPrintTable(db(), someLines(), "NEXT", Heading::Company);
    QVERIFY2(!QFileInfo::exists(QFileInfo(killedPrint).absolutePath()), qPrintable(kept(m_temp->path()).join(", ")));
    QVERIFY(!QFileInfo::exists(killedSpool));
    // The running copy's print is whole: it still reads.
    Database check(QStringLiteral("check"));
    check.open(runningPrint, Database::Access::ReadOnly);
    QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toLongLong(), 200LL);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--print-and-wait") == 0) {
        try {
            return printAndWait();
        } catch (const std::exception &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    TestPrintLeftovers t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_print_leftovers.moc"
