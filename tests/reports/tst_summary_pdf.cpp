// The prints of the monthly summary (kind 12), the fees summary (kind 27) and the home dashboard's
// daily summary (kind 34), from their windows on the hand-worked school (SummaryFixture.h), rendered
// to PDF and read back with pdftotext.
#include "ReportHandOff.h"
#include "ReportWindowFrame.h"
#include "SummaryFixture.h"
#include "home/frmHome.h"
#include "summary/frmFeesMonthlySummary.h"
#include "summary/frmFeesSummary.h"

#include <QDateEdit>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using SummaryFixture::kFrom;
using SummaryFixture::kTo;

namespace {

// The PDF's text with runs of blanks made one, so the checks do not depend on column positions.
QString pdfText(ReportKind kind, const QString &keepAs = QString())
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    Reports::renderPrintTableToPdf(App::CompanyDatabase(), kind, pdf);
    if (!keepAs.isEmpty()) {
        QFile::remove(keepAs);
        QFile::copy(pdf, keepAs);
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

void setDates(QWidget *w, const char *to)
{
    w->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(kFrom);
    w->findChild<QDateEdit *>(QString::fromLatin1(to))->setDate(kTo);
}

// Where a look at the pages is wanted: SUMMARY_PDF_DIR keeps the PDFs there.
QString keep(const char *name)
{
    const QString dir = qEnvironmentVariable("SUMMARY_PDF_DIR");
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

class TestSummaryPdf : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        Reports::setViewerOpener([] {});
    }
    void monthlySummary();
    void feesSummary();
    void dailySummary();
};

void TestSummaryPdf::monthlySummary()
{
    SummaryFixture::School s;
    Msg::ScriptGuard boxes;
    frmFeesMonthlySummary w;
    setDates(&w, "dtpToDate");
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QVERIFY(boxes.shown().isEmpty());
    const QString text = pdfText(rptFeesMonthlySummary, keep("kind12.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Test School")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("FEES MONTHLY SUMMARY")));
    QVERIFY(text.contains(QStringLiteral("Fees Head Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec Total")));
    QVERIFY2(text.contains(QStringLiteral("D'Souza Fund 0.00 0.00 0.00 0.00 0.00 10.12 0.00 0.00 0.00 0.00 0.00 0.00 10.13")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Tuition 0.00 0.00 1200.00 1000.00 1000.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 3200.00")));
    QVERIFY(text.contains(QStringLiteral("Totals 0.00 0.00 1400.00 1000.00 1000.00 510.12 0.00 0.00 0.00 0.00 0.00 0.00 3910.13")));
}

void TestSummaryPdf::feesSummary()
{
    SummaryFixture::School s;
    Msg::ScriptGuard boxes;
    frmFeesSummary w;
    setDates(&w, "dtpToDate");
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QVERIFY(boxes.shown().isEmpty());
    const QString text = pdfText(rptFeesSummary, keep("kind27.pdf"));
    QVERIFY2(text.contains(QStringLiteral("FEES SUMMARY FROM 01-04-2024 TO 31-03-2025")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Receipt No. From: 1 To 5")));
    QVERIFY(text.contains(QStringLiteral("Test School")));
    for (const char *caption : {"Annual", "Tuition", "Transport", "Late Fees", "Net Fees", "Rec. Fees"})
        QVERIFY2(text.contains(QLatin1String(caption)), caption);
    // One line per class with its cells in column order; the columns that do not fit go on to a
    // further page with the class names again.
    QVERIFY2(text.contains(QStringLiteral("I 0.00 500.00 10.13 0.00 2000.00 300.00 10.00 2820.13 50.00 2770.13")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("II 0.00 500.00 0.00 200.00 1200.00 400.00 0.00 2300.00 0.00 2300.00")));
    QVERIFY(text.contains(QStringLiteral("I 2510.13")));
    // The list's totals row is not written to the print table; the page closes each stretch of columns
    // with its own totals line, which reads as the screen's.
    const QStringList screenTotals = ReportWindowFrame::listTexts(w.findChild<QTreeWidget *>(QStringLiteral("lv1"))).last();
    QCOMPARE(screenTotals.value(1).trimmed(), QStringLiteral("Totals"));
    const QStringList amounts = screenTotals.mid(2);
    QCOMPARE(amounts.size(), 11);
    for (qsizetype from = 0; from < amounts.size(); from += 10) {
        const QString printed = QStringLiteral("Totals ") + amounts.mid(from, 10).join(QLatin1Char(' '));
        QVERIFY2(text.contains(printed), qPrintable(printed + QStringLiteral(" in\n") + text));
    }
}

void TestSummaryPdf::dailySummary()
{
    SummaryFixture::School s;
    Msg::ScriptGuard boxes;
    frmHome w;
    setDates(&w, "dtpDayBook");
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<QPushButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QVERIFY(boxes.shown().isEmpty());
    const QString text = pdfText(rptDailySummary, keep("kind34.pdf"));
    QVERIFY2(text.contains(QStringLiteral("DAILY SUMMARY REPORT FROM 01-04-2024 TO 31-03-2025")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("PARTICULARS")));
    QVERIFY2(text.contains(QStringLiteral("Total Fees 5110.13")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Total Receipts By Cheque/DD 510.13")));
    QVERIFY(text.contains(QStringLiteral("Old Balances Collected 100.00")));
    QVERIFY(text.contains(QStringLiteral("Transport Fees 700.00")));
    QVERIFY(text.contains(QStringLiteral("Jun 510.13")));
    QVERIFY(text.contains(QStringLiteral("II 2300.00")));
}

QTEST_MAIN(TestSummaryPdf)
#include "tst_summary_pdf.moc"
