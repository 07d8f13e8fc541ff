// The material bill: one print row per line in the company-list database, each with the head, totals,
// words and the school's heading, and the page of "StudentBill.rpt" as a PDF reader sees it.
#include "MaterialBill.h"
#include "PageModel.h"
#include "SaleFixture.h"
#include "SlipRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Accounts;
using namespace SaleFixture;

// Each test builds a voucher with voucherFor and hands it to printBill, whose result is checked in
// two places: the Printing rows, and the page model that arrives at the slip output set in init.
// The voucher data lives in the School's database but the print rows in App's company database, so
// both must be open during a print, and cleanup has to deal with each.
class TestBillRows : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    // Counts the calls of the slip output, so a refused bill can be told from one that was printed
    // again.
    int runs = 0;
    // A copy of the last model received, kept because the reference given to the slip output need
    // not outlive that call.
    Reports::PageModel pages;
    Database &db() { return s->db(); }
    Rows printed() { return App::CompaniesDatabase().query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid")); }

private slots:
    void init()
    {
        s = std::make_unique<School>();
        // Without ORCH_SOURCE_DIR the path starts from the parent of the working directory, so the
        // test then has to run one level below the source root.
        const QString layout =
            QDir(qEnvironmentVariable("ORCH_SOURCE_DIR", QStringLiteral(".."))).filePath(QStringLiteral("src/reports/layouts/StudentBill.rpt"));
        // The layout goes into the School's own program folder. When this check fails in init, Qt
        // Test does not run the test function.
        QVERIFY(QFile::copy(layout, QDir(s->prog->path()).filePath(QStringLiteral("StudentBill.rpt"))));
        runs = 0;
        Reports::setSlipOutput([this](const Reports::PageModel &p, bool toPrinter) {
            ++runs;
            // This returns from the lambda alone: the run is already counted, but pages keeps its
            // former content.
            QVERIFY(!toPrinter);   // the bill always goes to the preview
            pages = p;
        });
    }
    void cleanup()
    {
        Reports::setSlipOutput({});
        // This database is reached through App and not through s, so it is closed by itself before
        // the School goes.
        App::CompaniesDatabase().close();
        s.reset();
    }
    void threeLines();
    void edges();
};

// Each line is an item, a quantity and a rate: 2.5 x 5 = 12.50, 1 x 12.5 = 12.50 and 2 x 1250.25 =
// 2500.50. That gives a quantity of 5.5 and a total of 2525.50.
void TestBillRows::threeLines()
{
    MaterialVoucher v = voucherFor(db(), QStringLiteral("A-1"), kCredit, {{1, 2.5, 5}, {2, 1, 12.5}, {3, 2, 1250.25}});
    v.vchNoText = QStringLiteral("7");
    QVERIFY(printBill(v));
    QCOMPARE(runs, 1);
    const Rows r = printed();
    QCOMPARE(r.size(), 3);
    // Head, totals, words and school heading are repeated on every row; N1, counted from 1, and
    // the item columns checked below the loop differ.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(r[i].amount("N1"), double(i + 1));
        QCOMPARE(r[i].text("T1"), QStringLiteral("Asha"));
        QCOMPARE(r[i].text("T2"), QStringLiteral("Ravi"));
        QCOMPARE(r[i].text("T3"), QStringLiteral("I"));
        QCOMPARE(r[i].text("T4"), QStringLiteral("General"));
        QCOMPARE(r[i].text("T5"), QStringLiteral("A-1"));
        QCOMPARE(r[i].text("T6"), QStringLiteral("Credit"));
        QCOMPARE(r[i].text("T9"), QStringLiteral("05-Jun-2024"));
        // The number is printed behind a blank; edges() shows the blank standing alone when there
        // is no number.
        QCOMPARE(r[i].text("T10"), QStringLiteral(" 7"));
        QCOMPARE(r[i].text("T13"), QStringLiteral("Red"));
        QCOMPARE(r[i].text("T14"), QStringLiteral("A"));
        // Quantities drop trailing zeros, while amounts keep two decimals.
        QCOMPARE(r[i].text("T24"), QStringLiteral("5.5"));
        QCOMPARE(r[i].text("T30"), QStringLiteral("2525.50"));
        QCOMPARE(r[i].text("M7"), QStringLiteral("TWO THOUSAND FIVE HUNDRED TWENTY FIVE AND PAISE FIFTY ONLY"));
        QCOMPARE(r[i].text("M10"), QStringLiteral("Session kit"));
        QCOMPARE(r[i].text("C1"), QStringLiteral("Test School"));
        QCOMPARE(r[i].text("C2"), QStringLiteral("1 Mall Road"));
        QCOMPARE(r[i].text("C13"), QStringLiteral("Books"));
    }
    QCOMPARE(r[0].text("T15"), QStringLiteral("Pencil"));
    QCOMPARE(r[0].text("T16"), QStringLiteral("2.5"));
    QCOMPARE(r[0].text("T17"), QStringLiteral("5.00"));
    QCOMPARE(r[0].text("T18"), QStringLiteral("12.50"));
    QCOMPARE(r[1].text("T17"), QStringLiteral("12.50"));
    QCOMPARE(r[2].text("T18"), QStringLiteral("2500.50"));
    QVERIFY(r[0].isNull("T7") && r[0].isNull("M1"));   // columns the bill does not name stay empty

    // The page as a PDF reader sees it: every line, the totals and the amount in words, in order.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
    Reports::renderPageModelToPdf(pages, pdf);
    // Needed while dir still exists. The copy fails without a word if bill.pdf is already there,
    // so an old one stays.
    if (!qEnvironmentVariableIsEmpty("ORCH_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORCH_KEEP_REPORTS")).filePath(QStringLiteral("bill.pdf")));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Each search starts behind the last hit, so the order counts and repeated values need
    // separate places. The three 12.50 are the first line's amount, then the second line's rate
    // and amount; a short text such as "1" cannot match something further up the page.
    qsizetype at = 0;
    for (const char *t : {"Test School", "Books", "1 Mall Road", "Dehradun", "BILL", "Bill No.: 7", "Date: 05-Jun-2024", "Name: Asha",
                          "Adm. No.: A-1", "Father's Name: Ravi", "Terms: Credit", "Class: I", "Section: A", "Category: General",
                          "House: Red", "1", "Pencil", "2.5", "5.00", "12.50", "2", "Notebook", "1", "12.50", "12.50", "3", "Uniform",
                          "2", "1250.25", "2500.50", "Total", "5.5", "2525.50", "TWO THOUSAND FIVE HUNDRED TWENTY FIVE AND PAISE FIFTY",
                          "Narration: Session kit"}) {
        const qsizetype found = text.indexOf(QLatin1String(t), at);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("\"%1\" not found after position %2 in:\n%3").arg(QLatin1String(t)).arg(at).arg(text)));
        at = found + qsizetype(qstrlen(t));
    }
}

// The voucher is one piece at 0.50 for an admission number with an apostrophe, which must pass
// through the queries as data.
void TestBillRows::edges()
{
    // No number (not required): the blank alone; a missing father's name and a Null phone print nothing.
    MaterialVoucher v = voucherFor(db(), QStringLiteral("O'Neil"), kCash, {{2, 1, 0.5}});
    v.vchNoText.clear();
    QVERIFY(printBill(v));
    // value(0) gives an empty Row if nothing was printed, so the checks below fail instead of
    // reading past the end.
    const Row r = printed().value(0);
    QCOMPARE(r.text("T10"), QStringLiteral(" "));
    QCOMPARE(r.text("T2"), QString());
    QVERIFY(r.isNull("C5"));
    // Below one rupee the words have a form of their own, with a colon and no rupee part.
    QCOMPARE(r.text("M7"), QStringLiteral("PAISE: FIFTY ONLY"));
    // A voucher without lines prints nothing and leaves the last bill in the table.
    QVERIFY(!printBill(voucherFor(db(), QStringLiteral("A-1"), kCash, {})));
    // Still the one run of the first bill: the refusal comes before the output is called.
    QCOMPARE(runs, 1);
    QCOMPARE(printed().size(), 1);
}

QTEST_MAIN(TestBillRows)
#include "tst_bill_rows.moc"
