// No room to write (a full disk, or a file that reached the largest size the system lets the program write:
// a limit set with `ulimit -f`, the signal it sends ignored as the program ignores it) is no fault of the
// program. Each writer says it in plain words, as the clerk's box shows them: what was not written, the folder
// by its name, what to do. No engine number, no "Error No." and no vendor sentence, no "Unknown error" nor the
// system's words for a full disk, and no folder named "" (a temporary folder that was removed is named as it was
// given).
#include "AppState.h"
#include "BackupRestore.h"
#include "Messages.h"
#include "PrintTable.h"
#include "ReportHandOff.h"
#include "TemporaryFolder.h"
#include "TestSupport.h"
#include "Workspace.h"
#include "WriteSizeLimit.h"
#include "clsHuffman.h"
#include "export/ExportAndOpen.h"
#include "frmCRViewer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

using Reports::PrintLine;
using Reports::PrintLines;

namespace {
PrintLines registerRows(int n)
{
    PrintLines lines;
    for (int i = 1; i <= n; ++i)
        lines << PrintLine().set("N1", i).set("T2", QStringLiteral("R-%1").arg(i)).set("T4", QStringLiteral("Student %1").arg(i)).set("N2", 100);
    return lines;
}

struct NoHost : Workspace::WindowHost {
    void registerChild(QWidget *) override {}
    QWidget *activeChild() const override { return nullptr; }
};
} // namespace

class TestNoRoomWords : public QObject {
    Q_OBJECT
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    QTemporaryDir m_dir;
    NoHost m_host;

private slots:
    void initTestCase()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        m_pf = std::make_unique<TestSupport::ProgramFolder>();
        m_pf->openCompany();
        Workspace::setWindowHost(&m_host);
        frmCRViewer::setProgressTiming(0, 0);
        SpreadsheetExport::setFolder(m_dir.path());
        SpreadsheetExport::setOpener([](const QString &) { return true; });
    }
    void cleanup()
    {
        delete frmCRViewer::instance();
        SpreadsheetExport::setOpener({});
        SpreadsheetExport::setFolder(QString());
        frmCRViewer::setSaveChooser({});
        Workspace::setWindowHost(nullptr);
        m_pf.reset();
    }
    void toldInPlainWords_data();
    void toldInPlainWords();
};

void TestNoRoomWords::toldInPlainWords_data()
{
    QTest::addColumn<QString>("writer");
    // The folder the box names: "temp", the temporary folder; "gone", the temporary folder, removed; "own", the
    // folder of the file being written.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("whatToDo");
    QTest::newRow("a print") << "print" << "temp" << "then print again";
    QTest::newRow("a report's later pages") << "later pages" << "temp" << "then print again";
    QTest::newRow("a PDF") << "pdf" << "own" << "then export again";
    QTest::newRow("a workbook") << "workbook" << "temp" << "then export again";
    QTest::newRow("a print, its temporary folder removed") << "print, temporary folder gone" << "gone" << "then print again";
    QTest::newRow("a backup") << "backup" << "own" << "then try again";
    // The print's reading of the school: the engine's working files of a large sort lie in the temporary folder.
    QTest::newRow("a print's reading of the school") << "print reading" << "temp" << "then try again";
}

void TestNoRoomWords::toldInPlainWords()
{
    QFETCH(QString, writer);
    QFETCH(QString, folder);
    QFETCH(QString, whatToDo);
    const QString own = QDir(m_dir.path()).filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(own));
    const QString gone = QDir(m_dir.path()).filePath(QStringLiteral("gone"));
    const QString temp = QDir(m_dir.path()).filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    TemporaryFolder tempFolder(writer.endsWith(QLatin1String("gone")) ? gone : temp);
    const QString named = folder == QLatin1String("temp") ? temp : folder == QLatin1String("own") ? own : gone;

    Msg::ScriptGuard boxes;
    if (writer == QLatin1String("print reading")) {
        FileSizeLimit full(4096);
        // More rows to sort than the engine keeps in memory: it writes them out to a working file.
        trapped(ErrorForm::VendorTrailing, [] {
            ShowCompiledReport(rptFeesRegister, Reports::LinesMaker([](Database &school, const Reports::Progress &) {
                                   school.query(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
                                                               "SELECT i, hex(randomblob(24)) AS k FROM n ORDER BY k"));
                                   return registerRows(5);
                               }),
                               QStringLiteral("Register"));
        });
        // No viewer stays behind the box.
        QVERIFY(!frmCRViewer::instance());
    } else if (writer.startsWith(QLatin1String("print"))) {
        FileSizeLimit full(4096);
        // The print command of a report window, as its trap reports a failure.
        trapped(ErrorForm::VendorTrailing, [] { ShowCompiledReport(rptFeesRegister, registerRows(50), QStringLiteral("Register")); });
    } else if (writer == QLatin1String("later pages") || writer == QLatin1String("pdf")) {
        QVERIFY(ShowCompiledReport(rptFeesRegister, registerRows(writer == QLatin1String("pdf") ? 300 : 3000), QStringLiteral("Register")));
        frmCRViewer *v = frmCRViewer::instance();
        QVERIFY(v);
        if (writer == QLatin1String("later pages")) {
            QVERIFY(!v->layoutFinished());
            FileSizeLimit full(0);
            v->lastPage();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(v->layoutFinished(), 60000);
            frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return QDir(own).filePath(QStringLiteral("Register.pdf")); });
            FileSizeLimit full(2048);
            QCOMPARE(v->exportPdf(), QString());
        }
    } else if (writer == QLatin1String("workbook")) {
        SpreadsheetExport::Sheet sheet;
        for (int r = 1; r <= 5000; ++r)
            sheet.setText(r, 1, QStringLiteral("Student %1 of the school").arg(r));
        FileSizeLimit full(16 * 1024);
        QCOMPARE(SpreadsheetExport::exportAndOpen(sheet, QStringLiteral("Fees Dues")), QString());
    } else if (writer == QLatin1String("backup")) {
        clsHuffman packer;
        FileSizeLimit full(4096);
        // The backup window's command, as its trap reports a failure.
        trapped(ErrorForm::Vendor, [&] {
            Companies::backupCompany(App::CurrentCompanyFolder, QDir(own).filePath(QStringLiteral("School.bk")), packer);
        });
    }

    QCOMPARE(boxes.shown().size(), 1);
    const QString said = boxes.last().text;
    QVERIFY2(said.contains(QStringLiteral("folder \"%1\"").arg(QDir::toNativeSeparators(named))), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("Make room on the disk")), qPrintable(said));
    QVERIFY2(said.contains(whatToDo), qPrintable(said));
    // Nor the system's words for it (a full disk, a file at the size limit): the box says it in its own.
    for (const char *never : {"Error No.", "vendor", "Unknown error", "disk I/O error", "No space left on device", "File too large", "\"\""})
        QVERIFY2(!said.contains(QLatin1String(never)), qPrintable(said));
    // No raw number opens the box.
    QVERIFY2(!said.at(0).isDigit() && !said.startsWith(QLatin1Char('-')), qPrintable(said));
    // Nothing of it is left where it was to go.
    QCOMPARE(QDir(own).entryList(QDir::Files | QDir::Hidden), QStringList());
}

QTEST_MAIN(TestNoRoomWords)
#include "tst_no_room_words.moc"
