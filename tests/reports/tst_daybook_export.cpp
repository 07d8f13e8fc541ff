// The day book's two outputs: the spreadsheet read back cell by cell, and the fee-head summary's
// cross-table rows in the print table; the date-wise summary's print.
#include "PrintTable.h"
#include "RegistersFixture.h"
#include "ReportHandOff.h"
#include "XlsxReadBack.h"
#include "registers/DateWiseSummary.h"
#include "registers/DayBook.h"
#include "registers/DayBookExport.h"
#include "registers/ReceiptBook.h"
#include "registers/RegisterPrints.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Registers;
using RegistersFixture::d;

class TestDayBookExport : public QObject {
    Q_OBJECT
private slots:
    void plainSheetReadBack();
    void detailSheetKeepsDatesAsText();
    void summaryRows();
    void dateWiseRowsRepeatDayNumbers();
    void crossTableFromRowValues();
    void emptyListsPrintAnEmptyReport();
};

void TestDayBookExport::plainSheetReadBack()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book = queryDayBook(school.db(), {d(2024, 4, 1), d(2024, 4, 30), {}, {}, {}, {}, {}}, DayBookLayout::Plain);
    QTemporaryDir dir;
    SpreadsheetExport::setFolder(dir.path());
    const QString file = SpreadsheetExport::write(dayBookSheet(book.list, d(2024, 4, 1), d(2024, 4, 30)), QStringLiteral("Fees Day Book"));
    SpreadsheetExport::setFolder(QString());
    const XlsxReadBack::Workbook wb = XlsxReadBack::read(file);
    QVERIFY(wb.ok);
    const QStringList titles{"FEES ", "DAY BOOK", "FROM ", "01-04-2024", " TO ", "30-04-2024"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(wb.cellText(XlsxReadBack::ref(1, c + 1)), titles[c]);
    QVERIFY(!wb.has(QStringLiteral("A2")));
    // Row 3: the headings from the second list column on; the hidden id column is not exported.
    const QStringList heads{"Rec. No.", "Total Amt.", "Late Fee", "Concession", "Net Fee", "Rec Amt.", "Bal. Amt.", "Annual", "Exam",
                            "Tuition", "Transport"};
    for (int c = 0; c < heads.size(); ++c)
        QCOMPARE(wb.cellText(XlsxReadBack::ref(3, c + 1)), heads[c]);
    QCOMPARE(wb.lastRow(), 6);   // two receipts and the totals row
    const QList<QStringList> rows{{"1", "1500", "10", "100", "1410", "1234.5", "175.5", "300", "0", "1000", "200"},
                                  {"2", "800", "0", "0", "800", "800", "0", "0", "300", "500", "0"},
                                  {"Total:", "2300", "10", "100", "2210", "2034.5", "175.5", "300", "300", "1500", "200"}};
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const XlsxReadBack::Cell cell = wb.cells.value(XlsxReadBack::ref(4 + r, c + 1));
            QCOMPARE(cell.value, rows[r][c]);
            QCOMPARE(cell.isNumber, c > 0);   // the receipt number stays text
            QVERIFY(cell.bold);
        }
    QCOMPARE(wb.cells.value(QStringLiteral("B4")).numberFormat, QStringLiteral("0.00"));
}

void TestDayBookExport::detailSheetKeepsDatesAsText()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book =
        queryDayBook(school.db(), {d(2024, 5, 1), d(2024, 5, 31), {}, {}, {}, {}, {}}, DayBookLayout::StudentDetails);
    const SpreadsheetExport::Sheet sheet = dayBookSheet(book.list, d(2024, 5, 1), d(2024, 5, 31));
    QCOMPARE(sheet.cell(3, 1)->text, QStringLiteral("Date"));
    QCOMPARE(sheet.cell(3, 2)->text, QStringLiteral("Rec. No."));
    QCOMPARE(sheet.cell(4, 1)->text, QStringLiteral("05-05-2024"));
    QVERIFY(!sheet.cell(4, 1)->isNumber);
    QCOMPARE(sheet.cell(4, 5)->text, QStringLiteral("Dev O'Neil"));
    QCOMPARE(sheet.cell(6, 1)->text, QStringLiteral("Total:"));
    QVERIFY(sheet.cell(6, 7)->isNumber);
    QCOMPARE(sheet.cell(6, 7)->number, 350.0);
}

void TestDayBookExport::summaryRows()
{
    auto school = RegistersFixture::makeSchool();
    const DayBook book = queryDayBook(school.db(), {d(2024, 4, 1), d(2024, 4, 30), {}, {}, {}, {}, {}}, DayBookLayout::Plain);
    int opened = 0;
    Reports::setViewerOpener([&] { ++opened; });
    QVERIFY(printCrossTable(book.list, dayBookSummaryTitle(d(2024, 4, 1), d(2024, 4, 30))));
    Reports::setViewerOpener({});
    QCOMPARE(opened, 1);
    QCOMPARE(App::ReportCode, rptFeesSummary);
    // 7 + 3 heads = 10 rows per receipt, the totals row left out.
    const Rows rows = school.db().query(QStringLiteral("SELECT T16, N1, T1, T2, N3, N2, C1 FROM Printing ORDER BY rowid"));
    QCOMPARE(rows.size(), 20);
    QCOMPARE(rows[0].text("T16"), QStringLiteral("FEES DAY BOOK FROM 01-04-2024 TO 30-04-2024"));
    QCOMPARE(rows[0].amount("N1"), 5.0);
    QCOMPARE(rows[0].text("T1"), QStringLiteral("1"));
    QCOMPARE(rows[0].text("T2"), QStringLiteral("Total Amt."));
    QCOMPARE(rows[0].amount("N3"), 1.0);
    QCOMPARE(rows[0].amount("N2"), 1500.0);
    QCOMPARE(rows[9].text("T2"), QStringLiteral("Transport"));
    QCOMPARE(rows[9].amount("N3"), 10.0);
    QCOMPARE(rows[9].amount("N2"), 200.0);
    QCOMPARE(rows[10].amount("N1"), 2.0);
    QCOMPARE(rows[17].text("T2"), QStringLiteral("Exam"));
    QCOMPARE(rows[17].amount("N2"), 300.0);
    QVERIFY(rows[0].isNull("C1"));   // no company heading
}

void TestDayBookExport::dateWiseRowsRepeatDayNumbers()
{
    auto school = RegistersFixture::makeSchool();
    const DateWiseSummary s = queryDateWise(school.db(), d(2024, 4, 5), d(2024, 5, 5), QStringLiteral("exam"));
    const Reports::PrintLines lines = crossTableLines(s.list, 0);
    // 31 days, 6 columns each (Exam, Transport, Late Fees, Total, Concession, Net Fees).
    QCOMPARE(lines.size(), 31 * 6);
    QCOMPARE(lines.first().value("N1").toDouble(), 5.0);
    QCOMPARE(lines.first().value("T1").toString(), QStringLiteral("05-04-2024"));
    QCOMPARE(lines.first().value("N2").toDouble(), 300.0);
    QCOMPARE(lines.last().value("N1").toDouble(), 5.0);   // the 5th of May too
    QCOMPARE(lines.last().value("T1").toString(), QStringLiteral("05-05-2024"));
    QCOMPARE(lines.last().value("T2").toString(), QStringLiteral("Net Fees"));
    QCOMPARE(lines.last().value("N3").toDouble(), 6.0);
    QCOMPARE(lines.last().value("N2").toDouble(), 250.0);
}

// The cross table takes each row's key and amounts from the row's values, never from its texts: texts
// in the grouped form or a first column without a number print the amounts they show.
void TestDayBookExport::crossTableFromRowValues()
{
    ListTable t;
    t.columns = {{QStringLiteral("ID"), 0}, {QStringLiteral("Rec. No."), 1300}, {QStringLiteral("Total Amt."), 1300},
                 {QStringLiteral("Late Fee"), 1300}};
    const QVector<ListRow> rows{{41, {"x", "R-41", "1,23,456.78", "-2,500.50"}, {123456.78, -2500.5}},
                                {42, {"x", "R-42", "0.05", "12,00,000.00"}, {0.05, 1200000.0}},
                                {0, {"", "Total:", "1,23,456.83", "11,97,499.50"}, {123456.83, 1197499.5}}};
    t.rows = rows;
    const Reports::PrintLines lines = crossTableLines(t);
    QCOMPARE(lines.size(), 4);   // two cells of each row but the totals row
    for (int i = 0; i < 4; ++i) {
        const ListRow &r = rows[i / 2];
        QCOMPARE(lines[i].value("N1").toDouble(), double(r.id));
        QCOMPARE(lines[i].value("T1").toString(), r.cells[1]);
        QCOMPARE(lines[i].value("N2").toDouble(), r.amounts[i % 2]);
    }
}

void TestDayBookExport::emptyListsPrintAnEmptyReport()
{
    auto school = RegistersFixture::makeSchool();
    school.db().exec(QStringLiteral("INSERT INTO Printing (T16) VALUES ('an earlier report')"));
    App::ReportCode = rptReceiptBook;
    int opened = 0;
    Reports::setViewerOpener([&] { ++opened; });
    // A list of no rows at all prints nothing.
    QVERIFY(!printCrossTable(ListTable{}, QString()));
    QCOMPARE(opened, 0);
    QCOMPARE(App::ReportCode, rptReceiptBook);
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT T16 FROM Printing")).toString(), QStringLiteral("an earlier report"));
    // A To date before the From date lists only the totals row: an empty summary, never the earlier
    // report's rows under this report's name.
    const DateWiseSummary s = queryDateWise(school.db(), d(2024, 4, 6), d(2024, 4, 5), {});
    QVERIFY(printCrossTable(s.list, dateWiseTitle(d(2024, 4, 6), d(2024, 4, 5)), 0));
    QCOMPARE(opened, 1);
    QCOMPARE(App::ReportCode, rptFeesSummary);
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 0);
    // An empty receipt book likewise.
    Reports::fillPrintTable(school.db(), {Reports::PrintLine().set("T16", "an earlier report")}, QString(), Reports::Heading::None);
    QVERIFY(printReceiptBook(ListTable{}, receiptBookTitle(d(2024, 4, 6), d(2024, 4, 5))));
    Reports::setViewerOpener({});
    QCOMPARE(opened, 2);
    QCOMPARE(App::ReportCode, rptReceiptBook);
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDayBookExport)
#include "tst_daybook_export.moc"
