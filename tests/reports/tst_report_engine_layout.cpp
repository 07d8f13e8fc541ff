// Report layouts: damaged layout files refused with a message naming the file and the fault, and the page
// model (what is drawn where, page by page) for the features the kinds use.
#include "GuiTestMain.h"
#include "Layout.h"
#include "PageModel.h"
#include "Report.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Reports;

namespace {
const QByteArray kHead = "orchardine-layout 1\n";

// Values are matched to columns by position, so each row must list its values in the order of the
// column names. The rows are copied through iterators, which compiles whether or not QList and
// QVector are the same type in the Qt version used.
ReportData data(const QStringList &columns, const QVector<QVariantList> &rows)
{
    ReportData d;
    d.columns = columns;
    for (const QVariantList &r : rows)
        d.rows << QVector<QVariant>(r.begin(), r.end());
    return d;
}

// Matches the whole text of an item, not a part of it, and keeps the order of the items on the
// page. The pointers lead into p.items, so the page must outlive them and its items must not
// change meanwhile.
QVector<const PageItem *> textsOf(const Page &p, const QString &text)
{
    QVector<const PageItem *> out;
    for (const PageItem &it : p.items)
        if (it.kind == PageItem::Text && it.text == text)
            out << &it;
    return out;
}

// Returns the first match, or null when the page does not draw the text. The tests use null both
// ways: to prove that a text is there and, for the totals line, that it is not there yet.
const PageItem *textOf(const Page &p, const QString &text)
{
    const auto all = textsOf(p, text);
    return all.isEmpty() ? nullptr : all.first();
}
} // namespace

// QtTest runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name. Because the class is declared in a .cpp file, the moc output has to be
// included at the end of this file.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void damagedLayoutsAreRefused_data();
    void damagedLayoutsAreRefused();
    void missingAndUnreadableFilesAreRefused();
    void everyShippedLayoutParses();
    void cellsLineUpInTheirColumns();
    void pagesBreakBetweenRowsWithHeadsAndNumbers();
    void groupsAndTotalsAddTheShownValues();
    void numberFormatsShowValues_data();
    void numberFormatsShowValues();
    void emptyHeadingLinesTakeNoRoom();
    void wideCrossTablesGoOnToFurtherPages();
    void wrappedCellsGrowTheirRow();
};

// Each row pairs a layout with a fragment its error message must contain. Where a row has several
// statements, the ones before the fault have to be valid, or the parser could stop at a different
// fault.
void TestLayout::damagedLayoutsAreRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("fault");
    const QByteArray cols = "column a 20 left \"A\"\n";
    QTest::newRow("empty") << QByteArray() << "the file is empty";
    QTest::newRow("comments only") << QByteArray("# nothing\n\n") << "the file is empty";
    QTest::newRow("not our format") << QByteArray("[Report]\nname=x\n") << "line 1: the first line must be \"orchardine-layout 1\"";
    QTest::newRow("other version") << QByteArray("orchardine-layout 2\n") << "line 1: only version 1";
    // The length is given because a QByteArray made from a plain C string would end at the zero
    // byte. The first line has 20 bytes with its line break, and the three control bytes make 23.
    QTest::newRow("binary") << QByteArray("orchardine-layout 1\n\0\1\2", 23) << "the file is not text";
    QTest::newRow("unknown statement") << kHead + "pape A4\n" << "line 2: unknown statement \"pape\"";
    QTest::newRow("unknown paper") << kHead + "paper B9 portrait\n" << "line 2: unknown paper \"B9\"";
    QTest::newRow("orientation") << kHead + "paper A4 sideways\n" << "\"sideways\" is no orientation";
    QTest::newRow("margin text") << kHead + "margins x 10 10 10\n" << "line 2: the left margin \"x\" is not a number";
    QTest::newRow("margins eat the page") << kHead + "margins 100 10 100 10\nband detail\n" << "the margins leave no room";
    QTest::newRow("font size") << kHead + "font \"Liberation Sans\" 400\n" << "the font size 400 is out of range";
    QTest::newRow("unclosed quote") << kHead + "column a 20 left \"A\n" << "line 2: a quoted text has no closing quote";
    // Neither paper nor margins are given, so the 186.0 mm in the message is the width left by the
    // defaults. The two columns need 150 + 150 = 300 mm.
    QTest::newRow("columns too wide") << kHead + "column a 150 left \"A\"\ncolumn b 150 left \"B\"\nband detail\n"
                                      << "the columns are 300.0 mm wide; the page takes 186.0 mm";
    QTest::newRow("column twice") << kHead + cols + cols << "line 3: column \"a\" is defined twice";
    QTest::newRow("column alignment") << kHead + "column a 20 middle \"A\"\n" << "\"middle\" is no alignment";
    QTest::newRow("cell of no column") << kHead + cols + "band detail\ncell zz : {T1}\n" << "line 4: no column \"zz\" is defined";
    QTest::newRow("unclosed field") << kHead + cols + "band detail\ncell a : {T1\n" << "line 4: a field { has no closing }";
    QTest::newRow("stray brace") << kHead + cols + "band detail\ncell a : T1}\n" << "a } without its {";
    QTest::newRow("nested optional") << kHead + cols + "band detail\ncell a : [x [{T1}]]\n" << "an optional part [...] inside another";
    QTest::newRow("unclosed optional") << kHead + cols + "band detail\ncell a : [{T1}\n" << "an optional part [ has no closing ]";
    QTest::newRow("bad field") << kHead + cols + "band detail\ncell a : {T1; DROP}\n" << "is no field";
    QTest::newRow("bad format") << kHead + cols + "band detail\ncell a : {N1|0.0x}\n" << "\"0.0x\" is no number or date format";
    // This row and the next four fix the rule for formats with sections: there are exactly three,
    // the second is the first with a minus in front, and the third is empty. So "0.00;-0.00;" is
    // accepted, while two or four sections, a differing negative section or a third section with
    // text are refused.
    QTest::newRow("two sections") << kHead + cols + "band detail\ncell a : {N1|0.00;-0.00}\n" << "\"0.00;-0.00\" is no number or date format";
    QTest::newRow("negative without minus") << kHead + cols + "band detail\ncell a : {N1|0.00;0.00;}\n" << "is no number or date format";
    QTest::newRow("sections differ") << kHead + cols + "band detail\ncell a : {N1|0.00;-0.0;}\n" << "is no number or date format";
    QTest::newRow("zero section not empty") << kHead + cols + "band detail\ncell a : {N1|0.00;-0.00;-}\n" << "is no number or date format";
    QTest::newRow("four sections") << kHead + cols + "band detail\ncell a : {N1|0.00;-0.00;;}\n" << "is no number or date format";
    // A cross table takes its format as a word of the statement instead of inside a field, so it
    // needs its own check. Its message speaks of a number format and leaves out dates.
    QTest::newRow("cross table format") << kHead + "crosstab N1 T1 N3 T2 N2 0.00;;0 40 20 \"P\"\n" << "\"0.00;;0\" is no number format";
    QTest::newRow("no colon") << kHead + cols + "band detail\ncell a {T1}\n" << "cell needs a colon";
    QTest::newRow("no detail band") << kHead + cols + "band pageheader\ntext center : {C1}\n" << "there is no detail band";
    QTest::newRow("band twice") << kHead + cols + "band detail\nband detail\n" << "line 4: band detail is given twice";
    QTest::newRow("unknown band") << kHead + cols + "band middle\n" << "unknown band \"middle\"";
    // The also statement adds to the text line before it, so as the first statement of a band it
    // has nothing to join.
    QTest::newRow("also first") << kHead + cols + "band pageheader\nalso right : x\nband detail\n" << "also must follow a text line";
    QTest::newRow("cell in page header") << kHead + cols + "band pageheader\ncell a : x\nband detail\n" << "cell belongs to the detail";
    // A text statement means something only inside a band. Before the first band it is reported as
    // an unknown statement, not as a misplaced one.
    QTest::newRow("line outside band") << kHead + cols + "text left : x\n" << "unknown statement \"text\"";
    QTest::newRow("group columns differ") << kHead + cols + "band groupheader T1\nband detail\nband groupfooter T2\n"
                                          << "the group header and footer name different columns";
    QTest::newRow("cross table and columns") << kHead + cols + "crosstab N1 T1 N3 T2 N2 0.00 40 20 \"P\"\n" << "a cross table makes its own columns";
    // A cell can span a range of columns written first..last. Here a is defined before b, so b..a
    // runs against the order of definition.
    QTest::newRow("columns run backwards") << kHead + cols + "column b 20 left \"B\"\nband detail\ncell b..a : x\n" << "run backwards";
}

// Checks two things for each row: the message opens with the name handed to parseLayout, and it
// contains the expected fault. An exception of another type is not caught here, so it cannot pass
// as a refusal.
void TestLayout::damagedLayoutsAreRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, fault);
    try {
        parseLayout(text, QStringLiteral("Fees.rpt"));
        // Reached only when parseLayout returned normally. QFAIL records the failure and leaves
        // the test function.
        QFAIL("a damaged layout was taken");
    } catch (const LayoutError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("The report layout \"Fees.rpt\" cannot be used: ")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(fault), qPrintable(e.message()));
    }
}

void TestLayout::missingAndUnreadableFilesAreRefused()
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("StudentBill.rpt");
    // This check has to come before the try block below. That block has no QFAIL, so if loadLayout
    // returned without throwing, the comparison of the message would be skipped unnoticed.
    QVERIFY_THROWS_EXCEPTION(LayoutError, loadLayout(missing));
    try {
        loadLayout(missing);
    } catch (const LayoutError &e) {
        QCOMPARE(e.message(), QStringLiteral("The report layout \"%1\" cannot be used: the file is missing.").arg(missing));
    }
    // A folder where the file should be cannot be read as a layout.
    QDir(dir.path()).mkdir("Fees.rpt");
    try {
        loadLayout(dir.filePath("Fees.rpt"));
        QFAIL("a folder was read as a layout");
    } catch (const LayoutError &e) {
        // Only the path and the words "cannot be" are required, which leaves the exact reason for
        // failing to read a folder open.
        QVERIFY2(e.message().contains(dir.filePath("Fees.rpt")) && e.message().contains("cannot be"), qPrintable(e.message()));
    }
}

void TestLayout::everyShippedLayoutParses()
{
    // Numbers without a layout are part of the test too: hasLayout and layoutForKind must agree on
    // each number from 0 to 40. A kind numbered above 40 is not reached until this bound is
    // raised.
    for (int k = 0; k <= 40; ++k) {
        if (!hasLayout(k)) {
            QVERIFY_THROWS_EXCEPTION(LayoutError, layoutForKind(k));
            continue;
        }
        // A LayoutError thrown here is not caught, so a kind that claims a layout but cannot
        // deliver it fails the test.
        const Layout l = layoutForKind(k);
        QVERIFY(l.pageHeader.present && l.pageFooter.present);
        // Kinds 31 and 33 read only the older, shorter column list.
        if (k == 31 || k == 33)
            for (const QString &c : l.usedColumns()) {
                // A column name is a letter followed by a number, so "T35" gives 35 and is just
                // within the limit, while "T36" fails. A name with a letter other than T, N or C,
                // such as M1, fails whatever its number.
                const int n = c.mid(1).toInt();
                QVERIFY2((c[0] == 'T' && n <= 35) || (c[0] == 'N' && n <= 11) || (c[0] == 'C' && n <= 10), qPrintable(c));
            }
    }
}

// Places two rows on a page with known paper and margins, so that the expected edges can be worked
// out from the column widths.
void TestLayout::cellsLineUpInTheirColumns()
{
    const Layout l = parseLayout(kHead + "paper A4 portrait\nmargins 10 10 10 10\n"
                                         "column name 60 left \"Name\"\ncolumn amount 30 right \"Amount\"\n"
                                         "band pageheader\ntext center 12 bold : {C1}\nband columnheads\n"
                                         "band detail\ncell name : {T1}\ncell amount : {N1|0.00}\n",
                                 "t");
    const PageModel m = buildPageModel(l, data({"C1", "T1", "N1"}, {{"School", "Asha", 5.0}, {"School", "Bina", 1234.5}}));
    QCOMPARE(m.pages.size(), 1);
    const Page &p = m.pages[0];
    // Layouts measure in millimetres and the page model in points. At 72 points to an inch of 25.4
    // mm, one millimetre is about 2.835 points.
    const double mm = 72 / 25.4;
    const PageItem *title = textOf(p, "School"), *asha = textOf(p, "Asha"), *bina = textOf(p, "Bina"), *five = textOf(p, "5.00"),
                   *big = textOf(p, "1234.50"), *head = textOf(p, "Amount");
    QVERIFY(title && asha && bina && five && big && head);
    // Holds because the left and right margins are equal; with unequal margins the middle of the
    // text area would not be the middle of the page.
    QVERIFY(qAbs(title->pos.x() + title->width / 2 - m.width / 2) < 0.5);       // centred on the page
    QCOMPARE(asha->pos.x(), bina->pos.x());                                       // one column, one edge
    // The first column starts at the 10 mm margin and its text 1.5 points further in, so at about
    // 28.35 + 1.5 = 29.85 points.
    QVERIFY(qAbs(asha->pos.x() - (10 * mm + 1.5)) < 0.01);
    QVERIFY(bina->pos.y() > asha->pos.y());                                       // rows go down in order
    QVERIFY(qAbs((five->pos.x() + five->width) - (big->pos.x() + big->width)) < 0.01);   // right-aligned amounts
    // The amount column ends at 10 + 60 + 30 = 100 mm, about 283.46 points. Right-aligned text
    // stops 1.5 points short of that, at about 281.96.
    QVERIFY(qAbs((big->pos.x() + big->width) - (100 * mm - 1.5)) < 0.01);
    // Positions grow downwards, so this reads as title, then column heads, then rows.
    QVERIFY(head->pos.y() < asha->pos.y() && head->pos.y() > title->pos.y());
    QVERIFY(qAbs(five->pos.y() - asha->pos.y()) < 0.01);                          // a row shares its baseline
}

// Uses enough rows to fill several pages, then walks the pages in order and checks what repeats on
// each one and what must appear once in the whole report.
void TestLayout::pagesBreakBetweenRowsWithHeadsAndNumbers()
{
    const Layout l = parseLayout(kHead + "column name 60 left \"Name\"\n"
                                         "band pageheader\ntext center : {T16}\nband columnheads\n"
                                         "band detail\ncell name : {T1}\n"
                                         "band totals\ncell name : Count {count()}\n"
                                         "band pagefooter\ntext right : Page {page} of {pages}\n",
                                 "t");
    QVector<QVariantList> rows;
    for (int i = 1; i <= 200; ++i)
        rows << QVariantList{"TITLE", QStringLiteral("Row %1").arg(i)};
    const PageModel m = buildPageModel(l, data({"T16", "T1"}, rows));
    const int n = int(m.pages.size());
    // Three pages or more give a first, a last and at least one page between them, where mistakes
    // at a break can differ.
    QVERIFY(n >= 3);
    // Counts across the pages and is not reset at a break, so the first row of a page must carry
    // on from the last row of the page before.
    int seen = 0;
    // No margins are given, so this is the default bottom margin of 10 mm, about 28.35 points
    // above the lower edge of the paper.
    const double bottom = m.height - 10 * 72 / 25.4;
    for (int p = 0; p < n; ++p) {
        const Page &page = m.pages[p];
        QCOMPARE(textsOf(page, "TITLE").size(), 1);
        QCOMPARE(textsOf(page, "Name").size(), 1);
        // The footer of the first page already has to show the total n, which is settled only once
        // the rows have been shared out over the pages.
        const PageItem *footer = textOf(page, QStringLiteral("Page %1 of %2").arg(p + 1).arg(n));
        QVERIFY(footer);
        for (const PageItem &it : page.items) {
            QVERIFY(it.pos.y() <= bottom + 0.01);
            if (it.text.startsWith("Row ")) {
                QCOMPARE(it.text, QStringLiteral("Row %1").arg(++seen));   // none lost, none twice, in order
                QVERIFY(it.pos.y() < footer->pos.y());
            }
        }
    }
    // The loop proves that the rows seen are in sequence but would not notice rows missing at the
    // end; the count does.
    QCOMPARE(seen, 200);
    QVERIFY(textOf(m.pages.last(), "Count 200"));
    // The bound leaves out the last page, the one place where the totals line belongs.
    for (int p = 0; p + 1 < n; ++p)
        QVERIFY(!textOf(m.pages[p], "Count 200"));
}

// The same sum(N1) serves the group footer and the totals band: it covers one group in the first
// and the whole report in the second.
void TestLayout::groupsAndTotalsAddTheShownValues()
{
    const Layout l = parseLayout(kHead + "column name 60 left \"Name\"\ncolumn amt 30 right \"Amount\"\n"
                                         "band groupheader T1\ntext left bold : Class {T1}\n"
                                         "band detail\ncell name : {T2}\ncell amt : {N1|0.00}\n"
                                         "band groupfooter T1\ncell name : Total {T1}\ncell amt : {sum(N1)|0.00}\n"
                                         "band totals\ncell name : Grand total\ncell amt : {sum(N1)|#,##0.00}\n",
                                 "t");
    // Each 0.005 shows as 0.01 (halves away from zero): the totals add what the lines show.
    const PageModel m = buildPageModel(l, data({"T1", "T2", "N1"}, {{"VI", "a", 0.005}, {"VI", "b", 0.005}, {"VI", "c", 0.005},
                                                                    {"VII", "d", 1000.0}, {"VII", "e", "250.5 extra"}}));
    // pageLines gives one string for each printed line, with the texts on it joined by spaces.
    // Class VI adds 0.01 three times to 0.03, which its raw sum of 0.015 could never show. The
    // text "250.5 extra" counts as its leading number, so the grand total is 0.03 + 1250.50 =
    // 1250.53. No column heads appear because the layout has no band for them.
    const QStringList lines = m.pageLines(0);
    QCOMPARE(lines, (QStringList{"Class VI", "a 0.01", "b 0.01", "c 0.01", "Total VI 0.03", "Class VII", "d 1000.00", "e 250.50",
                                 "Total VII 1250.50", "Grand total 1,250.53"}));
}

// The rows cover plain formats, where zero is shown, and formats with an empty third section,
// where zero is left blank.
void TestLayout::numberFormatsShowValues_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");   // the cell
    QTest::addColumn<QString>("sum");     // the sum of the one row in the same format

    QTest::newRow("zero") << "0.00" << QVariant(0.0) << "0.00" << "0.00";
    QTest::newRow("text zero") << "0.00" << QVariant("0") << "0.00" << "0.00";
    QTest::newRow("grouped") << "#,##0.00" << QVariant(1234567.5) << "1,234,567.50" << "1,234,567.50";
    QTest::newRow("blank zero: zero") << "0.00;-0.00;" << QVariant(0.0) << "" << "";
    QTest::newRow("blank zero: figure") << "0.00;-0.00;" << QVariant(1250.5) << "1250.50" << "1250.50";
    QTest::newRow("blank zero: negative") << "0.00;-0.00;" << QVariant(-3.5) << "-3.50" << "-3.50";
    // Blank or not is decided by the rounded value: 0.004 rounds to 0.00 and disappears, while
    // 0.005 further down rounds away from zero to 0.01 and is shown.
    QTest::newRow("blank zero: shows as zero") << "0.00;-0.00;" << QVariant(0.004) << "" << "";
    QTest::newRow("blank zero: negative shows as zero") << "0.00;-0.00;" << QVariant(-0.004) << "" << "";
    QTest::newRow("blank zero: half a paisa") << "0.00;-0.00;" << QVariant(0.005) << "0.01" << "0.01";
    // Guards against taking a zero digit for a zero value: 10 ends in 0 but must still be printed.
    QTest::newRow("blank zero: ten") << "0;-0;" << QVariant(10) << "10" << "10";
    QTest::newRow("blank zero: whole zero") << "0;-0;" << QVariant(0.4) << "" << "";
    QTest::newRow("blank zero: grouped") << "#,##0.00;-#,##0.00;" << QVariant(0.0) << "" << "";
    QTest::newRow("blank zero: grouped figure") << "#,##0.00;-#,##0.00;" << QVariant(-1000.0) << "-1,000.00" << "-1,000.00";
    QTest::newRow("blank zero: text zero") << "0.00;-0.00;" << QVariant("0.00") << "" << "";
    QTest::newRow("blank zero: text figure") << "0.00;-0.00;" << QVariant("250.5 extra") << "250.50" << "250.50";
    // Text with no number at its start counts as zero, so under this format it prints nothing,
    // just as a null value does.
    QTest::newRow("blank zero: hyphens") << "0.00;-0.00;" << QVariant("--------------") << "" << "";
    QTest::newRow("blank zero: null") << "0.00;-0.00;" << QVariant() << "" << "";
}

// Puts each value through three places that format numbers: a detail cell, a sum in the totals
// band and a cross table.
void TestLayout::numberFormatsShowValues()
{
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(QString, sum);
    const QByteArray f = format.toLatin1();
    // The angle brackets make a blank result visible: it reads as "<>", which could not be told
    // from a missing cell without them.
    const Layout l = parseLayout(kHead + "column a 60 left \"A\"\nband detail\ncell a : <{N1|" + f + "}>\n"
                                         "band totals\ncell a : sum <{sum(N1)|" + f + "}>\n",
                                 "t");
    const PageModel m = buildPageModel(l, data({"N1"}, {{value}}));
    QCOMPARE(m.pageLines(0), (QStringList{"<" + shown + ">", "sum <" + sum + ">"}));
    // A cross table shows its cells in the same format; a cell without a value stays empty.
    const Layout x = parseLayout(kHead + "crosstab N1 T1 N3 T2 N2 " + f + " 40 30 \"Class\" \"Total\"\nband columnheads\n", "t");
    const PageModel cm = buildPageModel(x, data({"N1", "T1", "N3", "T2", "N2"}, {{1, "VI", 1, "Fees", value}}));
    // The table has one row and one column, so the cell and the total are the same figure. When
    // that figure is blank the line is just "VI" or "Total", and trimmed() removes the space the
    // expected text would otherwise end with.
    QCOMPARE(cm.pageLines(0), (QStringList{"Class Fees", ("VI " + sum).trimmed(), ("Total " + sum).trimmed()}));
}

// A part in square brackets is dropped together with its fixed text when its field is empty, and a
// line with nothing left is not drawn.
void TestLayout::emptyHeadingLinesTakeNoRoom()
{
    const QByteArray text = kHead + "column a 40 left \"A\"\nband pageheader\ntext center : {C1}\n"
                                    "text center : [{C2}][, {C3}][, {C4}]\ntext center : [Phone: {C5}]\ntext center : {T16}\n"
                                    "band detail\ncell a : {T1}\n";
    const Layout l = parseLayout(text, "t");
    const QStringList cols{"C1", "C2", "C3", "C4", "C5", "T16", "T1"};
    const PageModel full = buildPageModel(l, data(cols, {{"School", "Street", QVariant(), "City", "123", "TITLE", "x"}}));
    QCOMPARE(full.pageLines(0), (QStringList{"School", "Street, City", "Phone: 123", "TITLE", "x"}));
    // C2 and C3 are empty here, so the first part kept is ", City". Its separator has nothing
    // before it and must go, leaving "City".
    const PageModel bare = buildPageModel(l, data(cols, {{"School", QVariant(), QVariant(), "City", QVariant(), "TITLE", "x"}}));
    QCOMPARE(bare.pageLines(0), (QStringList{"School", "City", "TITLE", "x"}));   // no leading comma, no "Phone:"
    // The title sits right below the school's line when the address lines are empty.
    const double gap = textOf(bare.pages[0], "TITLE")->pos.y() - textOf(bare.pages[0], "School")->pos.y();
    const double gapFull = textOf(full.pages[0], "TITLE")->pos.y() - textOf(full.pages[0], "School")->pos.y();
    // The full heading has three steps from the school to the title, and the bare one has two
    // because only the phone line is gone. With lines of about equal height the ratio is near
    // 0.67, just below the limit; if the empty phone line kept its room, the gaps would be equal.
    QVERIFY(gap < gapFull * 0.7);
}

void TestLayout::wideCrossTablesGoOnToFurtherPages()
{
    // The statement names the order and label of the rows (N1, T1), the order and heading of the
    // columns (N3, T2) and the value (N2), then the format and the widths of the label and of a
    // cell. There is no second quoted text here, so no total line is expected.
    const Layout l = parseLayout(kHead + "paper A4 portrait\nmargins 10 10 10 10\ncrosstab N1 T1 N3 T2 N2 0.00 40 30 \"Class\"\n"
                                         "band columnheads\n",
                                 "t");
    QVector<QVariantList> rows;
    // Each value encodes its place, row times 100 plus column, so a figure in the wrong cell is
    // easy to recognise: 203 belongs to row 2, column 3.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 12; ++c)
            rows << QVariantList{r, r == 1 ? "VI" : "VII", c, QStringLiteral("Head %1").arg(c), r * 100 + c};
    // Two writes of one cell add up.
    rows << QVariantList{1, "VI", 12, "Head 12", 0.5};
    const PageModel m = buildPageModel(l, data({"N1", "T1", "N3", "T2", "N2"}, rows));
    // 190 mm: the label and five cells of 30 mm a page; twelve columns take three pages.
    QCOMPARE(m.pages.size(), 3);
    // The label column is repeated on the further pages, so a row can be read without turning
    // back.
    QCOMPARE(m.pageLines(0), (QStringList{"Class Head 1 Head 2 Head 3 Head 4 Head 5", "VI 101.00 102.00 103.00 104.00 105.00",
                                          "VII 201.00 202.00 203.00 204.00 205.00"}));
    // The last page holds the two columns left over after 5 + 5. Head 12 shows 112 + 0.5 = 112.50
    // for VI, the sum of its two entries.
    QCOMPARE(m.pageLines(2), (QStringList{"Class Head 11 Head 12", "VI 111.00 112.50", "VII 211.00 212.00"}));
}

// The first row has a long cell that wraps beside a short one that does not; the second row shows
// where the layout goes on afterwards.
void TestLayout::wrappedCellsGrowTheirRow()
{
    const Layout l = parseLayout(kHead + "column a 30 left \"A\"\ncolumn b 30 left \"B\"\nband detail\ncell a wrap : {M1}\ncell b : {T1}\n", "t");
    // Carriage returns in the value are line breaks, and the last part is also too long for the
    // column and has to be wrapped by width. The second row has a null in the wrapped column.
    const PageModel m = buildPageModel(l, data({"M1", "T1"}, {{"\rNote Book\rTie\rA very long item name that cannot fit", "first"},
                                                               {QVariant(), "second"}}));
    const Page &p = m.pages[0];
    const PageItem *note = textOf(p, "Note Book"), *tie = textOf(p, "Tie"), *first = textOf(p, "first"), *second = textOf(p, "second");
    QVERIFY(note && tie && first && second);
    QCOMPARE(note->pos.y(), first->pos.y());   // the leading line break carries nothing
    QVERIFY(tie->pos.y() > note->pos.y());
    // Collects the lowest text of the first row. No heads or other bands are drawn, so leaving out
    // "second" leaves the texts of that row.
    double lowest = 0;
    for (const PageItem &it : p.items)
        if (it.kind == PageItem::Text && it.text != "second") {
            lowest = std::max(lowest, it.pos.y());
            // The column is 30 mm, about 85.04 points, less 1.5 points on either side, which
            // leaves about 82.04 for the text.
            QVERIFY2(it.width <= 30 * 72 / 25.4 - 3 + 0.01, qPrintable(it.text));   // nothing runs over its column
        }
    // The next row has to clear the tallest cell of the row above, not just the single line in
    // column b.
    QVERIFY(second->pos.y() > lowest);
}

ORCH_GUI_TEST_MAIN(TestLayout)
#include "tst_report_engine_layout.moc"
