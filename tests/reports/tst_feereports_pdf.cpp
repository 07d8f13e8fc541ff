// The prints of the registers and fee reports as pages: each report's print table rendered with its
// layout to PDF, and the text read back with pdftotext.
#include "GuiTestMain.h"
#include "PrintTable.h"
#include "RegistersFixture.h"
#include "ReportHandOff.h"
#include "feereports/FeeReports.h"
#include "registers/DateWiseSummary.h"
#include "registers/DayBook.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Registers;
using namespace FeeReports;
using RegistersFixture::d;

namespace {
// The text of the PDF of the rows now in the print table, blanks squeezed to one.
QString pdfText(Database &db, ReportKind kind)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    // The renderer takes whatever rows the print table holds, so a print function must have filled
    // it in the same database first, and `kind` has to match that print.
    Reports::renderPrintTableToPdf(db, kind, pdf);
    QProcess p;
    // With -layout, pdftotext keeps the cells of one printed row on one text line, which lineWith
    // depends on; the last "-" sends the text to standard output instead of a file.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // waitForFinished is false both when pdftotext cannot be started and when it runs past 30
    // seconds; the empty text then fails the caller's first check.
    if (!p.waitForFinished(30000))
        return {};
    // Only blanks and tabs are squeezed. Line breaks stay, so a table row reads as its cells with
    // one blank between them.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}
// The first line of `text` that holds `needle` (or, with `atStart`, begins with it).
QString lineWith(const QString &text, const QString &needle, bool atStart = false)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString l = line.trimmed();
        // The line is trimmed before the test because the layout may indent it, and with `atStart`
        // a needle further along the line does not count.
        if (atStart ? l.startsWith(needle) : l.contains(needle))
            return l;
    }
    return {};
}
} // namespace

// Each test hands the list of a query to its print function with a title, then renders the rows
// this leaves in the print table. The checks are on printed text, so they cover layout, number
// formats and row content together.
class TestFeeReportsPdf : public QObject {
    Q_OBJECT
private slots:
    // The print functions call the viewer opener when they have written their rows; one that does
    // nothing keeps a viewer from coming up during the run.
    void init() { Reports::setViewerOpener([] {}); }
    void cleanup() { Reports::setViewerOpener({}); }
    void receiptBook();
    void dayBookSummary();
    void dateWiseKeepsMonthsApart();
    void feesStructure();
    void categoryWise();
    void headWiseConcession();
    void concessionRegister();
};

void TestFeeReportsPdf::receiptBook()
{
    auto school = RegistersFixture::makeSchool();
    // printReceiptBook is given no database, so the reading below relies on it writing to the one
    // that school.db() returns.
    QVERIFY(printReceiptBook(queryReceiptBook(school.db(), {d(2024, 4, 1), d(2024, 5, 31), {}, {}, {}, {}, {}}).list,
                             receiptBookTitle(d(2024, 4, 1), d(2024, 5, 31))));
    const QString text = pdfText(school.db(), rptReceiptBook);
    QVERIFY(text.contains(QStringLiteral("Test School")));
    QVERIFY(text.contains(QStringLiteral("RECEIPT BOOK FROM : 01-04-2024 TO 31-05-2024")));
    // Comparing the whole line fixes the order of the columns and the two decimals as well: 1234.5
    // must print as 1234.50.
    QCOMPARE(lineWith(text, QStringLiteral("Asha Rawat")), QStringLiteral("1 05-04-2024 1 Asha Rawat Mohan Rawat II A A-101 1 1234.50"));
    QCOMPARE(lineWith(text, QStringLiteral("Dev O'Neil")), QStringLiteral("3 05-05-2024 3 Dev O'Neil Sean O'Neil I B O'10 4 250.25"));
    // The two receipts above come to 1234.50 + 250.25 = 1484.75, so the other two make up the
    // remaining 800.00.
    QVERIFY(lineWith(text, QStringLiteral("Total (4 receipts)")).endsWith(QStringLiteral("2284.75")));
}

void TestFeeReportsPdf::dayBookSummary()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book = queryDayBook(school.db(), {d(2024, 4, 1), d(2024, 4, 30), {}, {}, {}, {}, {}}, DayBookLayout::Plain);
    QVERIFY(printCrossTable(book.list, dayBookSummaryTitle(d(2024, 4, 1), d(2024, 4, 30))));
    const QString text = pdfText(school.db(), rptFeesSummary);
    QVERIFY(text.contains(QStringLiteral("FEES DAY BOOK FROM 01-04-2024 TO 30-04-2024")));
    // This heading has no colon after "Total", so it does not trip the search for "Total:" at the
    // end of the test.
    QVERIFY(text.contains(QStringLiteral("Total Amt.")));
    QVERIFY(text.contains(QStringLiteral("Transport")));
    QVERIFY(text.contains(QStringLiteral("1500.00")));
    QVERIFY(text.contains(QStringLiteral("1234.50")));
    QVERIFY(!text.contains(QStringLiteral("Total:")));   // the list's own totals row is not printed
}

void TestFeeReportsPdf::dateWiseKeepsMonthsApart()
{
    auto school = RegistersFixture::makeSchool();
    const DateWiseSummary s = queryDateWise(school.db(), d(2024, 4, 5), d(2024, 5, 5), QStringLiteral("exam"));
    QVERIFY(printCrossTable(s.list, dateWiseTitle(d(2024, 4, 5), d(2024, 5, 5)), 0));
    const QString text = pdfText(school.db(), rptFeesSummary);
    QVERIFY(text.contains(QStringLiteral("FEES SUMMARY [DATE WISE] FROM 05-04-2024 TO 05-05-2024")));
    // The 5th of April and the 5th of May share N1 and stay two rows, in the order written.
    const QString april = lineWith(text, QStringLiteral("05-04-2024"), true);
    // The title line holds both dates as well, so `atStart` is needed to pass over it and reach
    // the table row.
    const QString may = lineWith(text, QStringLiteral("05-05-2024"), true);
    // 300.00 + 200.00 + 10.00 gives 510.00, and less 100.00 it leaves 410.00.
    QVERIFY2(april.startsWith(QStringLiteral("05-04-2024 300.00 200.00 10.00 510.00 100.00 410.00")), qPrintable(april));
    QVERIFY2(may.startsWith(QStringLiteral("05-05-2024 250.00 0.00 0.00 250.00 0.00 250.00")), qPrintable(may));
    // Searching for the whole row text rather than the bare date keeps the title's dates out of
    // the order check.
    QVERIFY(text.indexOf(april) < text.indexOf(QStringLiteral("06-04-2024")));
    QVERIFY(text.indexOf(QStringLiteral("30-04-2024")) < text.indexOf(may));
}

void TestFeeReportsPdf::feesStructure()
{
    auto school = RegistersFixture::makeSchool();
    QVERIFY(printFeesStructure(queryFeesStructure(school.db(), 2, 1, 1), feesStructureTitle("II", "General", "Bus 1")));
    const QString text = pdfText(school.db(), rptFeesStructure);
    QVERIFY(text.contains(QStringLiteral("FEES STRUCTURE FOR THE CLASS : II CATEGORY : General ROUTE : Bus 1")));
    // The last figure is the rate times the count: 300.00 x 1 here, and 200.00 x 11 = 2200.00 for
    // transport.
    QVERIFY(lineWith(text, QStringLiteral("Annual")).contains(QStringLiteral("Yearly Apr, 300.00 1 300.00")));
    QVERIFY(lineWith(text, QStringLiteral("Transportation From Bus 1")).endsWith(QStringLiteral("200.00 11 2200.00")));
    // Annual's 300.00 and transport's 2200.00 leave 6000.00 for the other lines.
    QVERIFY(lineWith(text, QStringLiteral("Totals")).endsWith(QStringLiteral("8500.00")));
}

void TestFeeReportsPdf::categoryWise()
{
    auto school = RegistersFixture::makeSchool();
    QVERIFY(printCategoryWise(queryCategoryWise(school.db(), 1), categoryWiseTitle("General")));
    const QString text = pdfText(school.db(), rptCategoryWiseDetails);
    QVERIFY(text.contains(QStringLiteral("CATEGORY WISE REPORT FOR : General")));
    const QString asha = lineWith(text, QStringLiteral("Mohan Rawat"));
    // The three amounts hang together: 1410.00 less 1234.50 is 175.50.
    QVERIFY2(asha.contains(QStringLiteral("Asha")) && asha.contains(QStringLiteral("A-101")) && asha.contains(QStringLiteral("1410.00"))
                 && asha.contains(QStringLiteral("1234.50")) && asha.contains(QStringLiteral("175.50")),
             qPrintable(asha));
}

void TestFeeReportsPdf::headWiseConcession()
{
    auto school = RegistersFixture::makeSchool();
    QVERIFY(printHeadWiseConcession(queryHeadWiseConcession(school.db(), {}), headWiseConcessionTitle()));
    const QString text = pdfText(school.db(), rptFeesHeadWiseConcession);
    QVERIFY(text.contains(QStringLiteral("FESS HEAD WISE CONCESSION REPORT")));
    QVERIFY(text.contains(QStringLiteral("Ghost")));
    const QString bela = lineWith(text, QStringLiteral("Bela"));
    QVERIFY2(bela.contains(QStringLiteral("Exam")) && bela.contains(QStringLiteral("30.25")), qPrintable(bela));
    QVERIFY(lineWith(text, QStringLiteral("Totals")).contains(QStringLiteral("330.25")));
}

void TestFeeReportsPdf::concessionRegister()
{
    auto school = RegistersFixture::makeSchool();
    const ListTable all = queryConcessionRegister(school.db(), {d(2024, 4, 1), d(2024, 5, 31), 1, {}, 3, {}});
    // This print takes bare rows rather than a table, so a single page can be printed too; here
    // the whole list goes in.
    QVERIFY(printConcessionRegister(all.rows, concessionRegisterTitle(d(2024, 4, 1), d(2024, 5, 31))));
    const QString text = pdfText(school.db(), rptConcessionRegister);
    QVERIFY(text.contains(QStringLiteral("CONCESSION REGISTER FROM 01-04-2024 TO 31-05-2024")));
    const QString chand = lineWith(text, QStringLiteral("Chand Bisht"));
    QVERIFY2(chand.contains(QStringLiteral("06-05-2024")) && chand.contains(QStringLiteral("V*A")) && chand.contains(QStringLiteral("150.00")),
             qPrintable(chand));
    QVERIFY(text.contains(QStringLiteral("250.00")));
}

ORCH_GUI_TEST_MAIN(TestFeeReportsPdf)
#include "tst_feereports_pdf.moc"
