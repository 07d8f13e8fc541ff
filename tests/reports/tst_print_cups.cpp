// Printing on a queue of the computer's real print service (CUPS): a queue that refuses jobs, a stopped
// printer and a printer the service does not know are heard as they are; a print stopped half-way leaves no
// job in the queue; a print service that does not answer is found at once. The queue is the test's own
// (added with lpadmin, removed at the end); without a running print service, or the right to add a queue,
// the tests that need one are skipped, saying why (./build.sh test starts the service).
#include "GuiTestMain.h"
#include "PrintSystem.h"
#include "SilentPrintService.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cups/cups.h>

using Reports::PrintOutcome;

Q_DECLARE_METATYPE(Reports::PrintOutcome::Kind)

namespace {
// Runs a command-line tool of the print service; its output, or an empty optional when it failed.
std::optional<QString> run(const QString &tool, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAll());
}

// `n` A4 pages, each saying its number.
Reports::PageModel pages(int n)
{
    Reports::PageModel m;
    m.width = 595;
    m.height = 842;
    m.fonts = {Reports::PageFont{QStringLiteral("DejaVu Sans"), 12}};
    for (int i = 1; i <= n; ++i) {
        Reports::PageItem text;
        text.pos = QPointF(72, 72);
        text.text = QStringLiteral("Page %1").arg(i);
        m.pages.push_back({{text}});
    }
    return m;
}
} // namespace

class TestPrintCups : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void answersOfTheQueue_data();
    void answersOfTheQueue();
    void stoppedPrintLeavesNoJob_data();
    void stoppedPrintLeavesNoJob();
    void printServiceNotAnswering();
    void printServiceThatNeverAnswersIsGivenUp();

private:
    // The jobs ever handed to the test's queue: waiting, cancelled or completed.
    int jobs() const;
    QString m_queue = QStringLiteral("orchardine-test-%1").arg(QCoreApplication::applicationPid());
    QString m_skip;   // why the tests that need a queue are skipped; empty when the queue is there
};

void TestPrintCups::initTestCase()
{
    if (!Reports::printSystem().running()) {
        m_skip = QStringLiteral("the print service (CUPS) is not running here (./build.sh test starts it)");
        return;
    }
    // A queue of its own that never prints a page: the tests that let it take a job keep it stopped.
    if (!run(QStringLiteral("lpadmin"), {QStringLiteral("-p"), m_queue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-E")}))
        m_skip = QStringLiteral("no printer queue can be added here (lpadmin and the cups-pdf backend are needed, and the right to add one)");
}

void TestPrintCups::cleanupTestCase()
{
    if (m_skip.isEmpty())
        run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_queue});
}

void TestPrintCups::init()
{
    if (QByteArray(QTest::currentTestFunction()).startsWith("printService"))
        return;
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    run(QStringLiteral("cancel"), {QStringLiteral("-a"), m_queue});
    QVERIFY(run(QStringLiteral("cupsdisable"), {m_queue}));
    QVERIFY(run(QStringLiteral("cupsaccept"), {m_queue}));
}

int TestPrintCups::jobs() const
{
    const QString listed = run(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), m_queue}).value_or(QString());
    int n = 0;
    for (const QString &line : listed.split(QLatin1Char('\n')))
        n += line.startsWith(m_queue + QLatin1Char('-')) ? 1 : 0;
    return n;
}

void TestPrintCups::answersOfTheQueue_data()
{
    QTest::addColumn<QStringList>("setUp");   // a tool and its arguments, the queue's name after them
    QTest::addColumn<bool>("ownQueue");       // false: a printer the service does not know
    QTest::addColumn<PrintOutcome::Kind>("outcome");
    QTest::addColumn<QString>("says");        // what the outcome carries of the service's words
    QTest::addColumn<int>("jobs");
    QTest::newRow("refusing jobs") << QStringList{"cupsreject", "-r", "Paper jam"} << true << PrintOutcome::Kind::Refused << "Paper jam" << 0;
    QTest::newRow("stopped") << QStringList{"cupsdisable", "-r", "Out of paper"} << true << PrintOutcome::Kind::Waiting << "Out of paper" << 1;
    QTest::newRow("unknown to the service") << QStringList() << false << PrintOutcome::Kind::NoSuchPrinter << "" << 0;
}

void TestPrintCups::answersOfTheQueue()
{
    QFETCH(QStringList, setUp);
    QFETCH(bool, ownQueue);
    QFETCH(PrintOutcome::Kind, outcome);
    QFETCH(QString, says);
    QFETCH(int, jobs);
    if (!setUp.isEmpty())
        QVERIFY(run(setUp.first(), setUp.mid(1) << m_queue));
    const int before = this->jobs();
    const QString printer = ownQueue ? m_queue : QStringLiteral("orchardine-no-such-printer");
    const PrintOutcome o = Reports::printOnPrinter(pages(3), printer, QStringLiteral("Report"), {});
    QCOMPARE(o.kind, outcome);
    QCOMPARE(o.printer, printer);
    QVERIFY2(o.message.contains(says), qPrintable(o.message));
    QCOMPARE(this->jobs() - before, jobs);
    // Whatever the answer, the words for it name the printer.
    QVERIFY(Reports::printOutcomeText(o, QStringLiteral("The report")).contains(QStringLiteral("\"%1\"").arg(printer)));
}

void TestPrintCups::stoppedPrintLeavesNoJob_data()
{
    QTest::addColumn<int>("stopAt");   // the page whose writing is stopped
    QTest::newRow("first page") << 1;
    QTest::newRow("half-way") << 6;
    QTest::newRow("last page") << 12;
}

void TestPrintCups::stoppedPrintLeavesNoJob()
{
    QFETCH(int, stopAt);
    const int before = jobs();
    const PrintOutcome o = Reports::printOnPrinter(pages(12), m_queue, QStringLiteral("Report"), {},
                                                   [&](qint64 done, qint64) { return done < stopAt; });
    QCOMPARE(o.kind, PrintOutcome::Kind::Cancelled);
    QCOMPARE(jobs(), before);
    // The same print let through is one job in the queue (held there: the queue is stopped).
    QCOMPARE(Reports::printOnPrinter(pages(12), m_queue, QStringLiteral("Report"), {}).kind, PrintOutcome::Kind::Waiting);
    QCOMPARE(jobs(), before + 1);
}

void TestPrintCups::printServiceNotAnswering()
{
    // The service's socket that is not there stands for a service that is not running.
    cupsSetServer("/nonexistent/orchardine-test/cups.sock");
    const auto restore = qScopeGuard([] { cupsSetServer(nullptr); });
    Reports::PrintSystem &system = Reports::printSystem();
    QVERIFY(!system.running());
    QCOMPARE(system.defaultPrinter(), QString());
    QCOMPARE(system.queueState(QStringLiteral("Office")).kind, Reports::QueueState::Kind::ServiceDown);
    const PrintOutcome o = Reports::printOnPrinter(pages(2), QStringLiteral("Office"), QStringLiteral("Report"), {});
    QCOMPARE(o.kind, PrintOutcome::Kind::ServiceDown);
    QVERIFY(Reports::printOutcomeText(o, QStringLiteral("The report")).contains(QStringLiteral("print service of this computer is not running")));
}

void TestPrintCups::printServiceThatNeverAnswersIsGivenUp()
{
    // A service that takes every question and never answers: each question is given up after the wait, told
    // as not answering (not as a computer without printers), and a print is not printed.
    QTemporaryDir folder;
    SilentPrintService silent(folder.filePath("cups.sock"));
    QVERIFY(silent.listening());
    cupsSetServer(QFile::encodeName(silent.path()).constData());
    const int wait = Reports::printServiceWaitMs();
    Reports::setPrintServiceWaitMs(300);
    const auto restore = qScopeGuard([wait] {
        cupsSetServer(nullptr);
        Reports::setPrintServiceWaitMs(wait);
    });
    Reports::PrintSystem &system = Reports::printSystem();
    const Reports::PrintService asked = system.ask();
    QCOMPARE(asked.state, Reports::PrintService::State::NotAnswering);
    QVERIFY(asked.printers.isEmpty());
    QVERIFY(!system.running());
    QCOMPARE(system.queueState(QStringLiteral("Office")).kind, Reports::QueueState::Kind::NotAnswering);
    const PrintOutcome o = Reports::printOnPrinter(pages(2), QStringLiteral("Office"), QStringLiteral("Report"), {});
    QCOMPARE(o.kind, PrintOutcome::Kind::NotAnswering);
    const QString said = Reports::printOutcomeText(o, QStringLiteral("The report"));
    QVERIFY2(said.contains(QStringLiteral("print service of this computer does not answer")) && said.contains("\"Office\"")
                 && said.contains(QStringLiteral("restart the print service")),
             qPrintable(said));
    QVERIFY(Reports::noPrinterText(asked, QStringLiteral("the slip is shown in the preview."))
                .startsWith(QStringLiteral("The print service of this computer does not answer")));
}

ORCH_GUI_TEST_MAIN(TestPrintCups)
#include "tst_print_cups.moc"
