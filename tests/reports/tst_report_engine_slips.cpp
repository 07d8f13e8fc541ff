// Receipt slips and bills: the slip print table of the company list, the shared writer steps, the layout files
// of the program folder and the destination chosen by Options.OT9 at every run.
#include "AmountInWords.h"
#include "AppState.h"
#include "Layout.h"
#include "SlipRun.h"
#include "TestSupport.h"

#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Reports::PrintLine;
using Reports::PrintLines;
using Reports::SlipDestination;

// Runs fee receipt slips and bills through Reports::PrintSlip and checks what comes out at three
// depths: the rows of the Printing table, the page model, and the words pdftotext reads from the
// rendered PDF. Before each test a fresh program folder is opened, the layout files are copied
// into it, and a callback is set that catches the finished pages in m_out in place of a printer or
// preview. The tests change the data, the options or the layout file, print, and then compare
// m_out and the table. The metatype declaration lets whole PrintLines travel through a test data
// column.
Q_DECLARE_METATYPE(Reports::PrintLines)

namespace {
// Without ORCH_SOURCE_DIR the path starts at "..", so the test must then run from a folder
// directly below the source root.
QString sourceLayout(const QString &name)
{
    return QDir(qEnvironmentVariable("ORCH_SOURCE_DIR", QStringLiteral(".."))).filePath(QStringLiteral("src/reports/layouts/") + name);
}

// Gives one line per fee head. T6, T7 and N1 differ from line to line; the receipt's own values
// repeat on each. The sums agree: 3000 + 400 + 300 = 3700.00 (T8), and with 50.00 late fees (T9)
// and 100.00 concession (T10) the net is 3650.00 (T11).
PrintLines slipLines()
{
    PrintLines lines;
    const QStringList heads{"Tuition Fees", "Computer Fees", "Transport Fees"};
    const QStringList amounts{"3000.00", "400.00", "300.00"};
    for (int i = 0; i < heads.size(); ++i)
        lines << PrintLine()
                     .set("T1", "R-205").set("T2", "02-04-2026").set("T3", "Aarav Sharma").set("T4", "Rakesh Sharma").set("T5", "VII")
                     .set("T6", heads[i]).set("T7", amounts[i]).set("T8", "3700.00").set("T9", "50.00").set("T10", "100.00")
                     .set("T11", "3650.00").set("T12", "A-17").set("T17", "12").set("T21", "3650.00").set("T22", "0.00")
                     .set("T23", "0.00").set("T24", "Sibling").set("T29", "B").set("T30", "Rajpur").set("N1", i + 1)
                     .set("M1", "Apr May ").set("M7", "THREE THOUSAND SIX HUNDRED FIFTY ONLY");
    return lines;
}

// The same columns mean other things than on a slip: T17 is a price here and the roll number
// there, T11 the class here and the net fees there. 4 x 25.00 + 1 x 60.00 gives the 160.00 of T30,
// and 4 + 1 pieces the 5 of T24.
PrintLines billLines()
{
    PrintLines lines;
    lines << PrintLine().set("N1", 1).set("T15", "Note Book").set("T16", "4").set("T17", "25.00").set("T18", "100.00")
          << PrintLine().set("N1", 2).set("T15", "Tie").set("T16", "1").set("T17", "60.00").set("T18", "60.00");
    // Values of the bill as a whole are set on each line, as slipLines() does for the receipt.
    for (auto &l : lines)
        l.set("T1", "Aarav Sharma").set("T2", "Rakesh Sharma").set("T5", "A-17").set("T6", "Credit").set("T9", "02-Apr-2026")
            .set("T10", " S-3").set("T11", "VII").set("T12", "General").set("T13", "Green").set("T14", "B").set("T24", "5")
            .set("T30", "160.00").set("M7", "ONE HUNDRED SIXTY ONLY").set("M10", "Books for the new session");
    return lines;
}

// What the callback set in init() caught. The run count shows whether a print reached the output
// at all; the other two fields describe the latest run.
struct Output {
    int runs = 0;
    bool toPrinter = false;
    Reports::PageModel pages;
};

// The text of a PDF as a reader sees it, every run of blanks and line breaks made one blank.
QString pdfWords(const Reports::PageModel &pages, const QString &name)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("slip.pdf");
    Reports::renderPageModelToPdf(pages, pdf);
    // QFile::copy does not overwrite, so a PDF kept from an earlier run under the same name stays
    // as it was; empty the folder first to see new pages.
    if (!qEnvironmentVariableIsEmpty("ORCH_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORCH_KEEP_REPORTS")).filePath(name + ".pdf"));
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    // Also false when pdftotext cannot be started. The caller then gets a null string, and its
    // search for the expected words fails.
    if (!p.waitForFinished(30000))
        return QString();
    // Words broken over several lines of the page come back as one run, so a caller can look for a
    // long sentence without knowing where it was wrapped.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The box each text of a page takes: its measured width, from its ascent above the baseline to its descent.
QVector<QPair<QRectF, QString>> textBoxes(const Reports::PageModel &pages, int index)
{
    QVector<QPair<QRectF, QString>> out;
    for (const Reports::PageItem &it : pages.pages[index].items) {
        if (it.kind != Reports::PageItem::Text)
            continue;
        const Reports::PageFont &pf = pages.fonts[it.font];
        QFont font(pf.family);
        font.setPointSizeF(pf.size);
        font.setBold(pf.bold);
        font.setItalic(pf.italic);
        // Measured at 72 dots an inch so that a dot is a point, as on the page model.
        const QFontMetricsF fm(font, nullptr);
        // Turns font metrics into points: at 96 dots an inch the factor is 0.75, at 72 it is 1.
        // The first quotient corrects for a font that reports another size than the one asked for.
        const double scale = pf.size / font.pointSizeF() * 72.0 / fm.fontDpi();
        // The item's position is its baseline and y grows downwards, so the top is the baseline
        // less the ascent. The width is the one stored with the item, not measured again.
        out << qMakePair(QRectF(it.pos.x(), it.pos.y() - fm.ascent() * scale, it.width, (fm.ascent() + fm.descent()) * scale), it.text);
    }
    return out;
}
} // namespace

// Qt Test calls init() and cleanup() around each test function, and around each data row where a
// _data slot supplies rows, so no row sees the tables or layout files another row changed.
class TestSlips : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void destinationFollowsOT9AtEveryRun_data();
    void destinationFollowsOT9AtEveryRun();
    void slipShowsItsLinesAndHeading();
    void billShowsItsLines();
    void amountInWordsIsWhole_data();
    void amountInWordsIsWhole();
    void amountsShowTwoDecimals_data();
    void amountsShowTwoDecimals();
    void gridWithoutRowsPrintsNothing();
    void gridWithoutLinesRunsOnAnEmptyTable();
    void failedFillKeepsThePreviousSlip();
    void faultyLayoutFileIsRefused_data();
    void faultyLayoutFileIsRefused();
    void buildPlacesTheLayoutFiles();
    void schoolsLayoutKeepsHeadsOnOneLine_data();
    void schoolsLayoutKeepsHeadsOnOneLine();

private:
    // Reads one column in the order the rows were written. A column name cannot be bound as a
    // parameter, so it is pasted into the SQL; pass a plain column name.
    QStringList slipRows(const QString &column)
    {
        QStringList out;
        for (const Row &r : App::CompaniesDatabase().query(QStringLiteral("SELECT %1 FROM Printing ORDER BY rowid").arg(column)))
            out << r.text(column);
        return out;
    }
    // Owns the program folder in use; made in init() and dropped in cleanup(), so it is null
    // between tests.
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
    Output m_out;
};

void TestSlips::init()
{
    m_pf = std::make_unique<TestSupport::ProgramFolder>();
    m_pf->openCompany();
    // PrintSlip reads its layout from the program folder, so the files must be there before the
    // first print. QFile::copy fails if the target exists, which QVERIFY would report.
    for (const char *f : {"Fees.rpt", "StudentBill.rpt"})
        QVERIFY(QFile::copy(sourceLayout(f), QDir(m_pf->path()).filePath(f)));
    // Sets known heading values that the tests look for on the page. The null TINNo gives the
    // heading a field without a value.
    App::CompanyDatabase().exec("UPDATE Company SET CompanyName = ?, Address = ?, DealsIn = ?, TINNo = NULL",
                                {"Doon Valley Public School", "12 Rajpur Road", "Day and boarding school"});
    m_out = Output();
    // The callback holds this and copies the pages, so a test can examine them after PrintSlip has
    // returned. It must be taken away again before the test object goes.
    Reports::setSlipOutput([this](const Reports::PageModel &pages, bool toPrinter) {
        ++m_out.runs;
        m_out.toPrinter = toPrinter;
        m_out.pages = pages;
    });
}

void TestSlips::cleanup()
{
    // The callback goes first, so nothing can write to m_out while the folder is being taken down.
    Reports::setSlipOutput({});
    m_pf.reset();
}

void TestSlips::destinationFollowsOT9AtEveryRun_data()
{
    // A QVariant column lets the "null" row reach the database as a real SQL NULL, apart from the
    // empty string of the row before it.
    QTest::addColumn<QVariant>("ot9");
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("printer");
    // With ByOption just the exact capital "Y" goes to the printer: lower case, a trailing blank,
    // empty and null all go to the preview. The last row shows that Preview wins even over "Y".
    QTest::newRow("Y") << QVariant("Y") << int(SlipDestination::ByOption) << true;
    QTest::newRow("lower-case y") << QVariant("y") << int(SlipDestination::ByOption) << false;
    QTest::newRow("N") << QVariant("N") << int(SlipDestination::ByOption) << false;
    QTest::newRow("empty") << QVariant("") << int(SlipDestination::ByOption) << false;
    QTest::newRow("null") << QVariant() << int(SlipDestination::ByOption) << false;
    QTest::newRow("Y with a blank") << QVariant("Y ") << int(SlipDestination::ByOption) << false;
    QTest::newRow("bill ignores Y") << QVariant("Y") << int(SlipDestination::Preview) << false;
}

void TestSlips::destinationFollowsOT9AtEveryRun()
{
    QFETCH(QVariant, ot9);
    QFETCH(int, destination);
    QFETCH(bool, printer);
    // An earlier run to the printer leaves nothing behind: each run reads OT9 afresh.
    App::CompanyDatabase().exec("UPDATE Options SET OT9 = 'Y'");
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines()));
    // Proves the flag was true before the second run, so a row that expects false cannot pass on
    // the starting value of m_out.
    QVERIFY(m_out.toPrinter);
    App::CompanyDatabase().exec("UPDATE Options SET OT9 = ?", {ot9});
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination(destination), 3, slipLines()));
    QCOMPARE(m_out.runs, 2);
    QCOMPARE(m_out.toPrinter, printer);
}

void TestSlips::slipShowsItsLinesAndHeading()
{
    // The row count passed is 4 while there are three lines; the checks below expect three table
    // rows, so the lines decide what is written and not the count.
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 4, slipLines()));
    QCOMPARE(m_out.runs, 1);
    QCOMPARE(m_out.pages.pages.size(), 1);
    // Every row carries the heading of the company database, DealsIn included; a Null field stays Null.
    QCOMPARE(slipRows("C1"), QStringList(3, "Doon Valley Public School"));
    QCOMPARE(slipRows("C13"), QStringList(3, "Day and boarding school"));
    QCOMPARE(App::CompaniesDatabase().scalar("SELECT count(*) FROM Printing WHERE C8 IS NULL").toInt(), 3);
    QCOMPARE(slipRows("T6"), (QStringList{"Tuition Fees", "Computer Fees", "Transport Fees"}));

    // The page as a PDF reader sees it.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("slip.pdf");
    Reports::renderPageModelToPdf(m_out.pages, pdf);
    if (!qEnvironmentVariableIsEmpty("ORCH_KEEP_REPORTS"))
        QFile::copy(pdf, QDir(qEnvironmentVariable("ORCH_KEEP_REPORTS")).filePath("slip.pdf"));
    QProcess p;
    // With -layout the text keeps its place on the page, so what stands on one line comes out on
    // one line and the order below can be checked.
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    // Each search starts behind the previous hit, so the texts must come in the listed order and a
    // repeated one must be there again: the second "3650.00" has to follow "Amount Received" and
    // cannot be the one after "Net Fees".
    qsizetype at = 0;
    for (const char *t : {"Doon Valley Public School", "Day and boarding school", "12 Rajpur Road, Dehradun", "FEE RECEIPT",
                          "Receipt No.: R-205", "Date: 02-04-2026", "Name: Aarav Sharma", "Adm. No.: A-17", "Father's Name: Rakesh Sharma",
                          "Roll No.: 12", "Class: VII", "Section: B", "Route: Rajpur", "Months: Apr May", "1", "Tuition Fees", "3000.00",
                          "2", "Computer Fees", "400.00", "3", "Transport Fees", "300.00", "Total Fees", "3700.00", "Late Fees", "50.00",
                          "Concession", "100.00", "Net Fees", "3650.00", "Amount Received", "3650.00", "Balance", "0.00",
                          "THREE THOUSAND SIX HUNDRED FIFTY ONLY", "Remarks: Sibling", "Page 1 of 1"}) {
        const qsizetype i = text.indexOf(QLatin1String(t), at);
        QVERIFY2(i >= 0, qPrintable(QStringLiteral("\"%1\" is missing from:\n%2").arg(t, text)));
        at = i + qsizetype(strlen(t));
    }
}

void TestSlips::billShowsItsLines()
{
    const PrintLines lines = billLines();
    // Set to "Y" so that the check on toPrinter shows the bill going to the preview against the
    // option.
    App::CompanyDatabase().exec("UPDATE Options SET OT9 = 'Y'");
    QVERIFY(Reports::PrintSlip(Reports::kBillFile, SlipDestination::Preview, 2, lines));
    QVERIFY(!m_out.toPrinter);
    // The page's texts are joined line by line, so "Total 5 160.00" must stand on one line. Unlike
    // the slip test, this one does not check the order of the texts.
    const QString page = m_out.pages.pageLines(0).join('\n');
    for (const char *t : {"BILL", "Bill No.: S-3", "Date: 02-Apr-2026", "Name: Aarav Sharma", "Terms: Credit", "Category: General",
                          "House: Green", "Note Book", "25.00", "100.00", "Tie", "60.00", "Total 5 160.00", "ONE HUNDRED SIXTY ONLY",
                          "Narration: Books for the new session"})
        QVERIFY2(page.contains(QLatin1String(t)), qPrintable(QStringLiteral("\"%1\" is missing from:\n%2").arg(t, page)));
}

void TestSlips::amountInWordsIsWhole_data()
{
    // The largest amount a receipt or bill takes has thirteen whole digits and paise; sevens give the longest
    // words in every place (SEVENTY SEVEN, SEVEN HUNDRED).
    // The layouts as this build ships them, and as an earlier build left them in a program folder (the amount
    // in words on a line of text across the page): the program never replaces a school's layout file, so a
    // text too long for its line must go on over the lines below it in any layout.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("earlier");
    // Two layouts, two amounts and two files make eight rows. The row name also becomes the file
    // name of a kept PDF, so it must be unique and usable as a file name.
    for (bool earlier : {false, true}) {
        const char *which = earlier ? "earlier layout" : "layout";
        for (const char *amount : {"16338.75", "7777777777777.77"}) {
            QTest::addRow("slip %s, %s", amount, which) << QString::fromLatin1(Reports::kFeesSlipFile) << QString::fromLatin1(amount) << earlier;
            QTest::addRow("bill %s, %s", amount, which) << QString::fromLatin1(Reports::kBillFile) << QString::fromLatin1(amount) << earlier;
        }
    }
}

void TestSlips::amountInWordsIsWhole()
{
    QFETCH(QString, file);
    QFETCH(QString, amount);
    QFETCH(bool, earlier);
    if (earlier) {
        const QString inFolder = QDir(m_pf->path()).filePath(file);
        // The layout put there by init() has to go first, as QFile::copy will not replace it.
        QVERIFY(QFile::remove(inFolder));
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("ORCH_SOURCE_DIR", QStringLiteral(".."))).filePath(QStringLiteral("tests/reports/earlier-layouts/") + file), inFolder));
    }
    const QString words = AmountInWords(amount);
    // Makes sure the words include the paise, so the search on the page covers the end of the
    // sentence too.
    QVERIFY(words.contains("PAISE"));
    PrintLines lines = file == QLatin1String(Reports::kBillFile) ? billLines() : slipLines();
    // The amount goes where each layout shows it: T30 is the bill's total, T21 the slip's amount
    // received. The other sums keep their old values, which do not matter here.
    for (PrintLine &l : lines)
        l.set("M7", words).set(file == QLatin1String(Reports::kBillFile) ? "T30" : "T21", amount);
    QVERIFY(Reports::PrintSlip(file, SlipDestination::Preview, int(lines.size()), lines));
    QCOMPARE(m_out.pages.pages.size(), 1);

    const QString text = pdfWords(m_out.pages, QTest::currentDataTag());
    QVERIFY2(text.contains("Amount in words: " + words.simplified()), qPrintable(text));
    // An elided text has been cut to fit its place; no text on the page may be, not just the words
    // of the amount.
    for (const Reports::PageItem &it : m_out.pages.pages[0].items)
        QVERIFY2(it.kind != Reports::PageItem::Text || it.fit != Reports::PageItem::Elided, qPrintable(it.text));

    // Nothing on the page overlaps: the words take lines of their own and what follows moves down.
    const auto boxes = textBoxes(m_out.pages, 0);
    // Compares each pair of texts once. The boxes come from page 0, which is the whole print
    // because the page count was checked above.
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            QVERIFY2(!boxes[i].first.adjusted(0.3, 0.3, -0.3, -0.3).intersects(boxes[j].first.adjusted(0.3, 0.3, -0.3, -0.3)),
                     qPrintable(QStringLiteral("\"%1\" overlaps \"%2\"").arg(boxes[i].second, boxes[j].second)));
}

void TestSlips::amountsShowTwoDecimals_data()
{
    // The print table keeps the amounts as the windows wrote them (whole, one decimal, two, 0, a minus
    // sign, empty); the page shows every one with two decimals, and an empty one as nothing.
    QTest::addColumn<QString>("file");
    QTest::addColumn<PrintLines>("lines");
    QTest::addColumn<QStringList>("expected");
    // One line is enough, as its columns hold the amounts under test. The sums still agree: 25700
    // - 250 = 25450, and 25450 - 1149.5 = 24300.5.
    PrintLine slip = slipLines().first();
    slip.set("T7", "13500").set("T23", "-250").set("T8", "25700.00").set("T9", "").set("T10", "0").set("T11", "25450")
        .set("T21", "1149.5").set("T22", "24300.5");
    // These are whole lines of the page. "Late Fees" alone means its empty amount left nothing
    // behind it, while the "0" of the concession must show as 0.00.
    QTest::newRow("fee receipt slip") << QString::fromLatin1(Reports::kFeesSlipFile) << PrintLines{slip}
                                      << QStringList{"1 Tuition Fees 13500.00", "Old Balance -250.00", "Total Fees 25700.00", "Late Fees",
                                                     "Concession 0.00", "Net Fees 25450.00", "Amount Received 1149.50", "Balance 24300.50"};
    // The quantity "2" must stay without decimals next to a price and amounts that gain them.
    QTest::newRow("bill") << QString::fromLatin1(Reports::kBillFile)
                          << PrintLines{PrintLine().set("N1", 1).set("T15", "Tie").set("T16", "2").set("T17", "60").set("T18", "120")
                                            .set("T24", "2").set("T30", "120.5")}
                          << QStringList{"1 Tie 2 60.00 120.00", "Total 2 120.50"};
}

void TestSlips::amountsShowTwoDecimals()
{
    QFETCH(QString, file);
    QFETCH(PrintLines, lines);
    QFETCH(QStringList, expected);
    QVERIFY(Reports::PrintSlip(file, SlipDestination::Preview, int(lines.size()), lines));
    const QStringList page = m_out.pages.pageLines(0);
    for (const QString &line : expected)
        QVERIFY2(page.contains(line), qPrintable(QStringLiteral("\"%1\" is missing from:\n%2").arg(line, page.join('\n'))));
}

void TestSlips::gridWithoutRowsPrintsNothing()
{
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines()));
    // A grid of no rows makes PrintSlip return false before it touches the table or the output:
    // the run count stays at 1 and the three rows of the first slip remain.
    QVERIFY(!Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 0, {}));
    QCOMPARE(m_out.runs, 1);
    QCOMPARE(slipRows("T6").size(), 3);
}

void TestSlips::gridWithoutLinesRunsOnAnEmptyTable()
{
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines()));
    // Here the grid has rows but gave no lines. That still counts as a print: the old rows are
    // cleared, and the output gets one page without lines.
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 2, {}));
    QCOMPARE(m_out.runs, 2);
    QCOMPARE(slipRows("T6").size(), 0);
    QCOMPARE(m_out.pages.pages.size(), 1);
}

void TestSlips::failedFillKeepsThePreviousSlip()
{
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines()));
    PrintLines bad = slipLines();
    // The fault is in the second line, so a good line comes before it. The table check at the end
    // shows that this first line did not stay behind either.
    bad[1].set("T31", "no such column");
    QVERIFY_THROWS_EXCEPTION(DbError, Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, bad));
    // The second way to fail: without a Company row there is no heading to write with the lines.
    // Again the old slip must survive and no pages may go out.
    App::CompanyDatabase().exec("DELETE FROM Company");
    QVERIFY_THROWS_EXCEPTION(DbError, Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines()));
    QCOMPARE(m_out.runs, 1);
    QCOMPARE(slipRows("T6"), (QStringList{"Tuition Fees", "Computer Fees", "Transport Fees"}));
}

void TestSlips::faultyLayoutFileIsRefused_data()
{
    QTest::addColumn<QByteArray>("content");   // empty: the file is removed
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << QByteArray() << "the file is missing";
    // The length is given because the content has zero bytes, and without it QByteArray would stop
    // at the first one: 15 letters and blanks plus 3 bytes make 18.
    QTest::newRow("not a layout") << QByteArray("Standard Jet DB\0\0\1", 18) << "the file is not text";
    QTest::newRow("broken field") << QByteArray("orchardine-layout 1\nband detail\ntext left : {T1\n") << "line 3: a field { has no closing }";
}

void TestSlips::faultyLayoutFileIsRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, fault);
    const QString file = QDir(m_pf->path()).filePath("Fees.rpt");
    // For empty content the file stays away, which is the "missing" case. Otherwise it is written
    // anew in the block below, whose end closes the file before PrintSlip reads it.
    QFile::remove(file);
    if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    try {
        Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines());
        // QFAIL records the failure and returns from the test; it throws nothing, so the catch
        // below does not take it for a refusal.
        QFAIL("a faulty layout file ran");
    } catch (const Reports::LayoutError &e) {
        // The user needs both to repair the file: which file it is, by its full path, and what is
        // wrong with it.
        QVERIFY2(e.message().contains(file) && e.message().contains(fault), qPrintable(e.message()));
    }
    QCOMPARE(m_out.runs, 0);
}

void TestSlips::buildPlacesTheLayoutFiles()
{
    const QString programDir = qEnvironmentVariable("ORCH_PROGRAM_DIR");
    // The program folder is known just from the environment, so a run by hand skips the test and
    // does not fail it.
    if (programDir.isEmpty())
        QSKIP("run through ctest to know the build's program folder");
    for (const char *f : {"Fees.rpt", "StudentBill.rpt"}) {
        QFile built(QDir(programDir).filePath(f)), source(sourceLayout(f));
        QVERIFY2(built.open(QIODevice::ReadOnly), f);
        QVERIFY(source.open(QIODevice::ReadOnly));
        // Compares byte for byte, so a layout that was changed in the source but not placed again
        // by the build is found.
        QCOMPARE(built.readAll(), source.readAll());
        Reports::loadLayout(built.fileName());   // and it parses
    }
}

void TestSlips::schoolsLayoutKeepsHeadsOnOneLine_data()
{
    QTest::addColumn<QString>("font");
    // An empty font leaves the layout file untouched.
    QTest::newRow("as shipped") << QString();
    QTest::newRow("font 10, a line added") << "10";
    QTest::newRow("font 12, a line added") << "12";
}

// A school's own slip layout with a larger font: the narrow "S.No." column keeps its head on the line of the
// other heads, whole (set a little smaller) or shortened with "…"; it is never broken into "S.No" and ".".
void TestSlips::schoolsLayoutKeepsHeadsOnOneLine()
{
    QFETCH(QString, font);
    if (!font.isEmpty()) {
        const QString file = QDir(m_pf->path()).filePath("Fees.rpt");
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QString layout = QString::fromUtf8(f.readAll());
        // The same QFile is opened again for writing below, and opening a file that is still open
        // fails.
        f.close();
        layout.replace(QStringLiteral("font \"Liberation Sans\" 8.5"), QStringLiteral("font \"Liberation Sans\" ") + font);
        layout.replace(QStringLiteral("text center 10 bold : FEE RECEIPT"),
                       QStringLiteral("text center 10 bold : FEE RECEIPT\ntext center : Session 2026-27"));
        // QString::replace changes nothing when it does not find its text, so this shows that the
        // heading was found and the extra line is in.
        QVERIFY(layout.contains(QStringLiteral("Session 2026-27")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(layout.toUtf8());
    }
    QVERIFY(Reports::PrintSlip(Reports::kFeesSlipFile, SlipDestination::ByOption, 3, slipLines()));
    QCOMPARE(m_out.runs, 1);
    // value(0) gives an empty page when there is none, where an index would fail. It returns a
    // temporary, but binding its member to a const reference keeps it alive to the end of the
    // function.
    const QVector<Reports::PageItem> &items = m_out.pages.pages.value(0).items;
    // The "Particulars" head marks the line the others must share; -1 means it was not found,
    // which the check after the loop catches.
    double headLine = -1;
    for (const Reports::PageItem &it : items)
        if (it.kind == Reports::PageItem::Text && it.text == QLatin1String("Particulars"))
            headLine = it.pos.y();
    QVERIFY(headLine > 0);
    QStringList onHeadLine;
    for (const Reports::PageItem &it : items) {
        if (it.kind != Reports::PageItem::Text)
            continue;
        // These are the pieces a broken "S.No." would leave, and they are looked for on the whole
        // page, since the second piece would land on another line.
        QVERIFY2(it.text != QLatin1String(".") && it.text != QLatin1String("S.No") && !it.text.startsWith(QLatin1Char('.')),
                 qPrintable(it.text));
        // Baselines are computed as doubles, so equal ones are compared with a small margin.
        if (qAbs(it.pos.y() - headLine) < 0.01)
            onHeadLine << it.text;
    }
    QVERIFY2(onHeadLine.contains(QStringLiteral("Amount")), qPrintable(onHeadLine.join('|')));
    // Matches the whole head "S.No." or a shortened one such as "S.N…"; exactly one such text must
    // stand on the line.
    const QStringList serial = onHeadLine.filter(QRegularExpression(QStringLiteral("^S\\.(No\\.|.*…)$")));
    QVERIFY2(serial.size() == 1, qPrintable(onHeadLine.join('|')));
    // With the shipped font the column is wide enough, so here a shortened head is not accepted.
    if (font.isEmpty())
        QCOMPARE(serial.first(), QStringLiteral("S.No."));
}

// QTEST_MAIN creates the application object before the tests run; measuring fonts in textBoxes()
// needs it.
QTEST_MAIN(TestSlips)
#include "tst_report_engine_slips.moc"
