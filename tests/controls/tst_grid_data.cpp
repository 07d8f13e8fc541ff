// The grid's data: reading numbers from text, display formats, the shared cell formats, filling
// and emptying, addressing through display positions, and the painting switch.
#include "ZereZive.h"
#include <QSignalSpy>
#include <QSignalSpy>
#include <QTest>

using namespace ZereZiveDefs;

namespace {

// A shown grid of a fixed size with `cols` text columns.
struct Fixture {
    ZereZive g;
    // Painting is switched off once the grid is shown, so adding columns and rows only defers
    // work. Tests that need painting turn it on themselves.
    explicit Fixture(int cols = 2)
    {
        g.resize(500, 300);
        g.show();
        g.SetRedraw(false);
        for (int i = 0; i < cols; ++i)
            g.AddColumn(QStringLiteral("C%1").arg(i), 1000);
    }
    // Adds one row per string in list order; tabs inside a string separate the cells.
    void fill(const QStringList &items)
    {
        for (const QString &s : items)
            g.AddItem(s);
    }
};

// Runs the call and turns a ZereZiveError into its number. 0 means that nothing was thrown, and
// exceptions of other types pass through to the test.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ZereZiveError &e) {
        return e.number();
    }
    return 0;
}

} // namespace

// Each test makes its own grid, usually through Fixture, so no grid state passes between tests.
// Besides the accessors, the tests read and set the grid's own tables: RowOrder and ColumnOrder
// map display positions to stored rows and columns, and cells point into CellFormats by index.
// Writing ColumnOrder or RowOrder directly is how a test tells a position from a number, since the
// two are equal until something is reordered.
class TestGridData : public QObject {
    Q_OBJECT
private slots:
    // The expected texts use a point for decimals, a comma for grouping and English month names,
    // so the machine's own locale must not take part.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void rVal_data();
    void rVal();
    void formatText_data();
    void formatText();

    void formatsAreSharedAndCounted();
    void formatTableGrowsTenAtATime();
    void formatIndexesPassSixteenBits();

    void addItemSplitsAtTabs();
    void addColumnPlacesAndStores_data();
    void addColumnPlacesAndStores();
    void addColumnToGridWithRows();
    void addItemWithoutColumnsMakesOne();
    void addRowInsertsAtPosition();
    void rowStorageGrowth_data();
    void rowStorageGrowth();
    void columnSumsFollowTheTexts();
    void averageOfOneRow();
    void removeRowRefusesRowsOutsideTheGrid_data();
    void removeRowRefusesRowsOutsideTheGrid();
    void removeLastRowMovesCurrentRowOnlyPastTheEnd();
    void removeSelectedRow();
    void removingOnlyRowClears();
    void clearAndClearAll();

    void optionalAccessorsResolveReferences();
    void requiredGettersReportBadIndexes();
    void displayOrderAddressing();
    void checkBoxColumn();
    void progressValue_data();
    void progressValue();
    void cellValue();
    void changeMarks();
    void overflowErrors();
    void imageReferences();

    void redrawDefersPainting();
};

// The rules overlap: blanks, currency signs, commas and slashes are skipped, a letter ends the
// number, and a text without digits gives 0. The words true and false are read in any case, true
// as -1.
void TestGridData::rVal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("blanks") << "   " << 0.0;
    QTest::newRow("unit after blanks") << "  12.5 kg" << 12.5;
    QTest::newRow("currency with grouping") << "$1,234.50" << 1234.5;
    QTest::newRow("blank inside") << "1 234" << 1234.0;
    // Built from the character code, so the row does not depend on the encoding of the source
    // file.
    QTest::newRow("pound sign") << QString(QChar(163)) + "20" << 20.0;
    QTest::newRow("hex") << "&H1F" << 31.0;
    QTest::newRow("hex lower case") << "&h1f" << 31.0;
    QTest::newRow("hex FF") << "&HFF" << 255.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // A is no octal digit, so reading stops after 17, which is 1 * 8 + 7 = 15.
    QTest::newRow("octal stops at letter") << "&O17A" << 15.0;
    QTest::newRow("exponent") << "1E3" << 1000.0;
    QTest::newRow("negative") << "-5" << -5.0;
    QTest::newRow("slashes skipped") << "1/5" << 15.0;
    QTest::newRow("true") << "True" << -1.0;
    QTest::newRow("TRUE") << "TRUE" << -1.0;
    QTest::newRow("false") << "false" << 0.0;
    QTest::newRow("word") << "abc" << 0.0;
    QTest::newRow("zero point zero") << "0.0" << 0.0;
    QTest::newRow("letter ends number") << "30 days" << 30.0;
    // Not a number with points: read again with the points as digit grouping.
    QTest::newRow("two points") << "1.2.3" << 123.0;
    // The value is too large for a double; the result is 0, not infinity.
    QTest::newRow("huge exponent") << "1E999" << 0.0;
    QTest::newRow("plain decimal") << "-01234.50" << -1234.5;
    QTest::newRow("plain decimal, long") << "123456789012345.25" << 123456789012345.25;
    QTest::newRow("trailing point") << "12." << 12.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    QTest::newRow("minus zero") << "-0" << 0.0;
}

void TestGridData::rVal()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(ZereZive::rVal(text), value);
}

// Only text that reads as a number or a date is formatted; other text and empty text come back as
// they were.
void TestGridData::formatText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shown");
    QTest::newRow("two decimals") << "12.5" << "0.00" << "12.50";
    QTest::newRow("grouping") << "1234567.891" << "#,##0.00" << "1,234,567.89";
    // Rounding a half to the even neighbour would give 12 here.
    QTest::newRow("no decimals, half up") << "12.5" << "0" << "13";
    QTest::newRow("negative") << "-3.456" << "0.00" << "-3.46";
    QTest::newRow("percent") << "0.25" << "0%" << "25%";
    QTest::newRow("text stays") << "Tuition" << "0.00" << "Tuition";
    QTest::newRow("empty stays") << "" << "0.00" << "";
    // The day is read first: with the month first this would be 04-May-2024.
    QTest::newRow("date") << "05-04-2024" << "dd-mmm-yyyy" << "05-Apr-2024";
    QTest::newRow("no format") << "12.5" << "" << "12.5";
    QTest::newRow("standard") << "1500" << "Standard" << "1,500.00";
}

void TestGridData::formatText()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, shown);
    ZereZive g;
    QCOMPARE(g.FormatCellText(text, format), shown);
}

void TestGridData::formatsAreSharedAndCounted()
{
    Fixture f;
    f.fill({"a", "b", "c"});
    // Six cells of the default look share one record.
    QCOMPARE(int(f.g.CellFormats[0].UseCount), 6);

    f.g.SetCellBackColor(0, 0, 0x0000FF);
    f.g.SetCellBackColor(1, 0, 0x0000FF);
    // The index is taken from the cell, since the test relies only on both red cells sharing it.
    const int red = f.g.RowAt(0).Cells[0].FormatIndex;
    QCOMPARE(f.g.RowAt(1).Cells[0].FormatIndex, red);
    QCOMPARE(int(f.g.CellFormats[size_t(red)].UseCount), 2);
    // Two of the six cells moved to the red record, which leaves 4 here.
    QCOMPARE(int(f.g.CellFormats[0].UseCount), 4);

    // Setting the value a cell already has changes no count.
    f.g.SetCellBackColor(1, 0, 0x0000FF);
    QCOMPARE(int(f.g.CellFormats[size_t(red)].UseCount), 2);

    // Back to the common look: onto the shared record, the other cell stays.
    f.g.SetCellBackColor(1, 0, f.g.BackColor());
    QCOMPARE(f.g.RowAt(1).Cells[0].FormatIndex, 0);
    QCOMPARE(int(f.g.CellFormats[size_t(red)].UseCount), 1);
    QCOMPARE(f.g.CellBackColor(0, 0), 0x0000FFu);

    // Removing a row gives its records back.
    f.g.RemoveRow(0);
    // Row 0 held the last red cell and one default cell. The red record drops to 0 but keeps its
    // place in the table, and the default count goes from 5 to 4.
    QCOMPARE(int(f.g.CellFormats[size_t(red)].UseCount), 0);
    QCOMPARE(int(f.g.CellFormats[0].UseCount), 4);

    // Font names differing only in case are different looks.
    f.g.SetCellFontName(0, 1, "Arial");
    f.g.SetCellFontName(1, 1, "ARIAL");
    QVERIFY(f.g.RowAt(0).Cells[1].FormatIndex != f.g.RowAt(1).Cells[1].FormatIndex);
}

// Record 0 is the default look and record 1 the first colour. Growth happens only when no free
// record is left: 1 + 10 = 11, then 11 + 10 = 21.
void TestGridData::formatTableGrowsTenAtATime()
{
    Fixture f(1);
    f.fill({"x"});
    // After the first look the table holds one record; the second look grows it to eleven.
    QCOMPARE(int(f.g.CellFormats.size()), 1);
    f.g.AddItem("y");
    f.g.SetCellBackColor(1, 0, 0x000001);
    QCOMPARE(int(f.g.CellFormats.size()), 11);
    QCOMPARE(f.g.RowAt(1).Cells[0].FormatIndex, 1);
    for (int i = 0; i < 9; ++i)
        f.g.AddItem("z");
    // Nine new colours on rows 2 to 10 take records 2 to 10, which fills the table of eleven
    // exactly. The next look has to grow it.
    for (int i = 0; i < 9; ++i)
        f.g.SetCellBackColor(2 + i, 0, uint32_t(0x10 + i));
    QCOMPARE(int(f.g.CellFormats.size()), 11);
    f.g.AddItem("w");
    f.g.SetCellBackColor(11, 0, 0x777777);
    QCOMPARE(int(f.g.CellFormats.size()), 21);
}

// Cell format indexes must hold more than a signed 16-bit number can: 32770 would wrap to -32766
// there, and the cell would lose its record.
void TestGridData::formatIndexesPassSixteenBits()
{
    Fixture f(1);
    f.fill({"x"});
    // A table already holding 32,770 looks in use takes one more.
    f.g.CellFormats.resize(32770);
    // Starts at 1 because record 0 belongs to the cell already in the grid. Each record is marked
    // used and has its own colour, so the new look finds neither a free record nor a match and
    // lands at index 32770, the old size.
    for (size_t i = 1; i < f.g.CellFormats.size(); ++i) {
        f.g.CellFormats[i].BackColor = uint32_t(i);
        f.g.CellFormats[i].UseCount = 1;
    }
    QCOMPARE(errorOf([&] { f.g.SetCellBackColor(0, 0, 0xABCDEF); }), 0);
    QCOMPARE(f.g.RowAt(0).Cells[0].FormatIndex, 32770);
    QCOMPARE(f.g.CellBackColor(0, 0), 0xABCDEFu);
}

void TestGridData::addItemSplitsAtTabs()
{
    Fixture f;
    // The third field has no column to go to and raises no error.
    f.g.AddItem("1\tAlpha\tx");
    QCOMPARE(f.g.CellText(0, 0), QString("1"));
    QCOMPARE(f.g.CellText(0, 1), QString("Alpha"));
    f.g.AddItem("7");
    QCOMPARE(f.g.CellText(1, 1), QString());
    // 1 + 7 = 8. In the other column, Alpha and the empty cell both count as 0.
    QCOMPARE(f.g.TotalsCol(0), 8.0);
    QCOMPARE(f.g.TotalsCol(1), 0.0);
    QCOMPARE(f.g.Rows(), 2);
    QCOMPARE(f.g.ItemCount(), 2);
    f.g.AddItem("\t\t");
    QCOMPARE(f.g.CellText(2, 0), QString());
    QCOMPARE(f.g.Rows(), 3);
}

// The last argument of AddColumn is a display position, but 0 stands for none given, so this
// argument cannot put a column first. Negative values and values past the last column also append.
void TestGridData::addColumnPlacesAndStores_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("position");
    QTest::newRow("index 1 inserts") << 1 << 1;
    QTest::newRow("index 0 appends") << 0 << 2;
    QTest::newRow("index 5 appends") << 5 << 2;
    QTest::newRow("negative appends") << -3 << 2;
}

void TestGridData::addColumnPlacesAndStores()
{
    QFETCH(int, index);
    QFETCH(int, position);
    Fixture f;
    // The return value is the display position, not the column number. The new column gets number
    // 2, the next free one, wherever it is shown, and ColumnOrder links the two.
    QCOMPARE(f.g.AddColumn("New", 500, 4, 1, "", "", 4, false, index), position);
    QCOMPARE(f.g.ColumnOrder[size_t(position)], 2);
    QCOMPARE(f.g.Cols(), 3);
    // A width of 500 passed to AddColumn reads back as 501. At 15 twips to the pixel that is 33.4,
    // kept as 33 whole pixels.
    QCOMPARE(f.g.ColWidth(2), 501.0);
    QCOMPARE(f.g.Columns[2].PixelWidth, 33); // 501 twips
    // With an empty filter argument the column type chooses the allowed characters; a filter that
    // is passed in is kept, as addColumnToGridWithRows checks.
    QCOMPARE(f.g.ColInputFilter(2), QString("1234567890.-,"));
}

void TestGridData::addColumnToGridWithRows()
{
    Fixture f(1);
    f.fill({"a", "b"});
    f.g.AddColumn("Date", 500, 6, 2, "", "", 4, true);
    QCOMPARE(f.g.ColInputFilter(1), QString("1234567890./-"));
    QCOMPARE(f.g.CellText(0, 1), QString());
    // Existing rows get a cell for the new column, and that cell takes the column's alignment.
    QCOMPARE(f.g.CellAlignment(1, 1), 6);
    // The new cells take the grid's look; existing rows do not take the column's word wrap.
    QVERIFY(f.g.RowAt(0).Cells[1].FormatIndex >= 0);
    QCOMPARE(f.g.CellWordWrap(0, 1), false);
    // All four cells sit on record 0 although the old column aligns at 4 and the new one at 6:
    // alignment is kept in the cell, not in the shared look.
    QCOMPARE(int(f.g.CellFormats[0].UseCount), 4);
    QCOMPARE(f.g.AddColumn("Kept", 500, 4, 0, "", "12"), 2);
    QCOMPARE(f.g.ColInputFilter(2), QString("12"));
}

// Adding an item to a grid without columns creates a single column as wide as the visible area.
// The text after the tab then has no cell.
void TestGridData::addItemWithoutColumnsMakesOne()
{
    ZereZive g;
    g.resize(400, 200);
    g.show();
    g.AddItem("whole text\tsecond");
    QCOMPARE(g.Cols(), 1);
    QCOMPARE(g.CellText(0, 0), QString("whole text"));
    // VisibleWidth is in twips and PixelWidth in pixels, hence the division; the tolerance of one
    // pixel below absorbs rounding.
    const int visiblePx = g.VisibleWidth() / TwipsPerPixel;
    QVERIFY(std::abs(g.Columns[0].PixelWidth - visiblePx) <= 1);

    // In pixel units the column is as wide as the visible area too.
    ZereZive px;
    px.resize(400, 200);
    px.show();
    px.SetScaleUnits(3);
    px.AddItem("x");
    QVERIFY(std::abs(px.Columns[0].PixelWidth - px.VisibleWidth() / TwipsPerPixel) <= 1);
}

void TestGridData::addRowInsertsAtPosition()
{
    Fixture f(1);
    f.fill({"a", "b"});
    QCOMPARE(f.g.AddRow("n", 0), 0);
    QCOMPARE(f.g.CellText(0, 0), QString("n"));
    QCOMPARE(f.g.CellText(1, 0), QString("a"));
    // Position 9 is past the end of the three rows, so the row is appended and its real position,
    // 3, is returned.
    QCOMPARE(f.g.AddRow("end", 9), 3);
    QCOMPARE(f.g.CellText(3, 0), QString("end"));
    QCOMPARE(f.g.RowAt(0).RowData, 0);
}

// When storage is full it grows to the rows needed plus the increment: the second row with 10
// gives 2 + 10 = 12. The first row is an exception and keeps a single record. With 0 each row adds
// just itself, and a negative increment counts as 10.
void TestGridData::rowStorageGrowth_data()
{
    QTest::addColumn<int>("increment");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("capacity");
    QTest::newRow("first row keeps one record") << 10 << 1 << 1;
    QTest::newRow("second row grows by the increment") << 10 << 2 << 12;
    QTest::newRow("increment zero grows by one") << 0 << 5 << 5;
    QTest::newRow("negative increment is ten") << -4 << 2 << 12;
}

void TestGridData::rowStorageGrowth()
{
    QFETCH(int, increment);
    QFETCH(int, rows);
    QFETCH(int, capacity);
    Fixture f(1);
    f.g.SetCacheIncrement(increment);
    for (int i = 0; i < rows; ++i)
        f.g.AddItem("r");
    QCOMPARE(int(f.g.RowRecords.size()), capacity);
    // Both tables must have the same length, because RowOrder holds indexes into RowRecords.
    QCOMPARE(int(f.g.RowOrder.size()), capacity);
}

void TestGridData::columnSumsFollowTheTexts()
{
    Fixture f;
    f.fill({"10\t12 apples", "2.5\t1"});
    QCOMPARE(f.g.TotalsCol(0), 12.5);
    // Texts are summed by their leading number: 12 apples counts as 12, and 12 + 1 = 13.
    QCOMPARE(f.g.TotalsCol(1), 13.0);
    f.g.SetCellText(1, 0, "4");
    // The old 2.5 is taken out before the new 4 goes in: 12.5 - 2.5 + 4 = 14.
    QCOMPARE(f.g.TotalsCol(0), 14.0);
    // With the columns swapped on screen, removing row 0 must still take its 10 from column 0,
    // leaving 14 - 10 = 4. Going by display position would subtract 12 and leave 2.
    f.g.ColumnOrder = {1, 0};
    f.g.RemoveRow(0);
    QCOMPARE(f.g.TotalsCol(0), 4.0);
    // A column outside the grid gives 0 here, not an error.
    QCOMPARE(f.g.TotalsCol(9), 0.0);
    f.g.Clear();
    QCOMPARE(f.g.TotalsCol(0), 0.0);
}

void TestGridData::averageOfOneRow()
{
    Fixture f(1);
    f.g.SetColType(0, TypeNumber);
    f.fill({"30"});
    f.g.SetTotalsLineColAvg(0, true);
    QCOMPARE(f.g.TotalsText(0), QString("30"));
    f.fill({"10", "20"});
    // (30 + 10 + 20) / 3 = 20, so the average follows rows added after it was switched on.
    QCOMPARE(f.g.TotalsText(0), QString("20"));
    f.g.SetTotalsLineCaption(0, "Avg");
    QCOMPARE(f.g.TotalsText(0), QString("Avg 20"));
}

// The limit is the row count, not the size of the storage, which holds spare records after growth.
// -1 means the current row and is an error when there is none.
void TestGridData::removeRowRefusesRowsOutsideTheGrid_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("error");
    QTest::newRow("past the end within spare records") << 3 << int(ErrSubscript);
    QTest::newRow("far past the end") << 500 << int(ErrSubscript);
    QTest::newRow("below -1") << -2 << int(ErrSubscript);
    QTest::newRow("-1 without a current row") << -1 << int(ErrSubscript);
    QTest::newRow("last row") << 2 << 0;
}

void TestGridData::removeRowRefusesRowsOutsideTheGrid()
{
    QFETCH(int, row);
    QFETCH(int, error);
    Fixture f(1);
    f.fill({"a", "b", "c"});
    QCOMPARE(errorOf([&] { f.g.RemoveRow(row); }), error);
    // A refused call leaves all three rows in place.
    QCOMPARE(f.g.Rows(), error ? 3 : 2);
}

// The current row number changes only when it would point past the last row. Removing row 4 leaves
// it at 1; removing row 3 of four moves it from 3 to 2.
void TestGridData::removeLastRowMovesCurrentRowOnlyPastTheEnd()
{
    Fixture f(1);
    f.fill({"a", "b", "c", "d", "e"});
    f.g.RowColSet(1, 0);
    QCOMPARE(f.g.Row(), 1);
    f.g.RemoveRow(4);
    QCOMPARE(f.g.Row(), 1);
    f.g.RowColSet(3, 0);
    f.g.RemoveRow(3);
    QCOMPARE(f.g.Row(), 2);
    // -1 removes the current row 2, which holds c. The rows a and b remain, so the current row
    // becomes 1.
    f.g.RemoveRow(-1);
    QCOMPARE(f.g.Row(), 1);
    QCOMPARE(f.g.CellText(1, 0), QString("b"));
}

void TestGridData::removeSelectedRow()
{
    Fixture f(1);
    f.fill({"a", "b", "c"});
    QSignalSpy sel(&f.g, &ZereZive::SelectionChanged);
    f.g.SetRowSelected(2, true);
    f.g.RemoveRow(2);
    // With single selection the row above takes over the selection, and neither the assignment nor
    // the removal sends SelectionChanged.
    QVERIFY(f.g.RowSelected(1));
    QCOMPARE(sel.count(), 0);
    f.g.SetMultiSelect(1);
    // Drops whatever was recorded up to here, so the count below covers only the next two calls,
    // which together send one signal.
    sel.clear();
    f.g.SetRowSelected(0, true);
    f.g.RemoveRow(0);
    QCOMPARE(sel.count(), 1);
    // A row added after removals starts clean.
    f.g.AddRow("new", -1, false);
    QCOMPARE(f.g.RowChecked(1), false);
    QCOMPARE(f.g.RowTag(1), QString());
}

// Removing the only row ends in the same state as Clear, with painting off. Painting is turned on
// first, since Fixture leaves it off and the check would otherwise prove nothing.
void TestGridData::removingOnlyRowClears()
{
    Fixture f(1);
    f.fill({"a"});
    f.g.SetRedraw(true);
    QSignalSpy count(&f.g, &ZereZive::RowCountChanged);
    f.g.RemoveRow(0);
    QCOMPARE(f.g.Rows(), 0);
    QCOMPARE(f.g.Redraw(), false);
    QCOMPARE(count.count(), 1);
}

// Clear drops the rows and the extra format records but keeps columns and headings, and leaves no
// current cell (-1, -1). ClearAll drops the columns too and leaves the current column at 0, not
// -1.
void TestGridData::clearAndClearAll()
{
    Fixture f;
    f.fill({"a\tb"});
    f.g.RowColSet(0, 1);
    f.g.Clear();
    QCOMPARE(f.g.Cols(), 2);
    QCOMPARE(f.g.ColHeading(1), QString("C1"));
    QCOMPARE(f.g.Row(), -1);
    QCOMPARE(f.g.Col(), -1);
    QCOMPARE(f.g.CellsChanged(), false);
    QCOMPARE(int(f.g.CellFormats.size()), 1);
    f.g.ClearAll();
    QCOMPARE(f.g.Cols(), 0);
    QCOMPARE(f.g.Col(), 0);
    QCOMPARE(f.g.AddColumn("again"), 0);
}

void TestGridData::optionalAccessorsResolveReferences()
{
    Fixture f;
    f.g.AddColumn("C2", 1000);
    f.g.AddColumn("C3", 1000);
    f.fill({"a\tb\tc\td", "e\tf\tg\th", "i\tj\tk\tl"});
    QCOMPARE(f.g.CellText(0, 0), QString("a"));
    // No current cell: row 0, column 0.
    QCOMPARE(f.g.CellText(), QString("a"));
    f.g.ColumnOrder = {0, 3, 1, 2};
    // The current cell is set as row 2 and display position 1. ColumnOrder maps position 1 to
    // column 3, so the write through -1, -1 must land in cell (2, 3).
    f.g.CurRow = 2;
    f.g.CurColPos = 1;
    f.g.SetCellText(-1, -1, "5");
    QCOMPARE(f.g.CellText(2, 3), QString("5"));
    // A row past the end is the last row; a column past the end does nothing.
    QCOMPARE(f.g.CellText(99, 0), QString("i"));
    QCOMPARE(errorOf([&] { f.g.SetCellText(0, 7, "x"); }), 0);
    QCOMPARE(f.g.CellText(0, 7), QString());
    QCOMPARE(f.g.CellChecked(0, 7), false);
    // An empty grid: every optional getter gives the empty value.
    f.g.Clear();
    QCOMPARE(f.g.CellText(0, 0), QString());
    // On an empty grid a row counts as locked, unlike the other getters here, which give empty
    // values.
    QCOMPARE(f.g.RowLocked(0), true);
    QCOMPARE(f.g.CellValue(0, 0), QVariant());
}

void TestGridData::requiredGettersReportBadIndexes()
{
    Fixture f;
    f.fill({"a\tb"});
    QCOMPARE(errorOf([&] { f.g.CellAlignment(0, 7); }), int(ErrSubscript));
    QCOMPARE(errorOf([&] { f.g.CellBackColor(5, 0); }), int(ErrSubscript));
    // These getters do not take -1 as the current cell, unlike CellText and RemoveRow.
    QCOMPARE(errorOf([&] { f.g.CellChanged(-1, 0); }), int(ErrSubscript));
    QCOMPARE(errorOf([&] { f.g.ColHeading(2); }), int(ErrSubscript));
    QCOMPARE(errorOf([&] { f.g.TotalsLineCaption(2); }), int(ErrSubscript));
    // Column width assignment ignores a bad column.
    QCOMPARE(errorOf([&] { f.g.SetColWidth(9, 100); }), 0);
}

// Some accessors take a column number and others a display position, and the two differ once
// columns are reordered. A caller that mixes them reaches the wrong cell without any error.
void TestGridData::displayOrderAddressing()
{
    Fixture f;
    f.fill({"a\tb", "c\td", "e\tf"});
    f.g.ColumnOrder = {1, 0};
    f.g.SetCellBackColor(0, 0, 0x00FF00);
    // Assigning colours column number 0; reading at position 0 describes column 1.
    QCOMPARE(f.g.CellBackColor(0, 1), 0x00FF00u);
    QCOMPARE(f.g.CellBackColor(0, 0), f.g.BackColor());
    f.g.SetCellFontBold(0, 0, true);
    QCOMPARE(f.g.CellFontBold(0, 0), true);
    // Rows shown in another order: a row-wide colour follows the display position.
    f.g.RowOrder[0] = 2;
    f.g.RowOrder[2] = 0;
    f.g.SetRowBackColor(2, 0x123456);
    QCOMPARE(f.g.CellBackColor(2, 0), 0x123456u);
    QCOMPARE(f.g.CellBackColor(2, 1), 0x123456u);
    QCOMPARE(f.g.CellBackColor(0, 0), f.g.BackColor());
    QCOMPARE(f.g.CellText(2, 0), QString("a"));
}

// In a check box column the text and the tick follow each other: 1 ticks the box, 0 or no text
// clears it, and ticking it writes True.
void TestGridData::checkBoxColumn()
{
    Fixture f(1);
    f.g.AddColumn("Tick", 500, 5, TypeCheckBox);
    f.fill({"a\t1", "b\t0", "c"});
    QCOMPARE(f.g.CellChecked(0, 1), true);
    QCOMPARE(f.g.CellChecked(1, 1), false);
    // Inserted at position 1, so b moves to row 2 and c to row 3. The ticks must move with their
    // rows.
    f.g.AddRow("d\t1", 1);
    QCOMPARE(f.g.CellChecked(1, 1), true);
    QCOMPARE(f.g.CellChecked(2, 1), false);
    f.g.SetCellText(2, 1, "1");
    QCOMPARE(f.g.CellChecked(2, 1), true);
    f.g.SetCellText(2, 1, "0");
    QCOMPARE(f.g.CellChecked(2, 1), false);
    f.g.SetCellChecked(3, 1, true);
    QCOMPARE(f.g.CellText(3, 1), QString("True"));
    QCOMPARE(f.g.CellValue(3, 1), QVariant(true));
    // The text c is not a number, so the value of this text cell is 0.
    QCOMPARE(f.g.CellValue(3, 0), QVariant(0.0));
    f.g.SetRowChecked(0, true);
    f.g.SetRowChecked(2, true);
    f.g.SetRowVisible(2, false);
    // Row 2 is hidden but still counts, together with row 0.
    QCOMPARE(f.g.CheckedCount(), 2);
}

// Progress is limited to 0 to 100. In a column of another type the assignment is ignored and reads
// back as 0.
void TestGridData::progressValue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("stored");
    QTest::newRow("above 100") << int(TypeProgress) << 150 << 100;
    QTest::newRow("below 0") << int(TypeProgress) << -5 << 0;
    QTest::newRow("in range") << int(TypeProgress) << 42 << 42;
    QTest::newRow("other column") << int(TypeText) << 42 << 0;
}

void TestGridData::progressValue()
{
    QFETCH(int, type);
    QFETCH(int, value);
    QFETCH(int, stored);
    Fixture f(1);
    f.g.SetColType(0, type);
    f.fill({""});
    f.g.SetCellProgressValue(0, 0, value);
    QCOMPARE(f.g.CellProgressValue(0, 0), stored);
}

void TestGridData::cellValue()
{
    Fixture f;
    f.g.SetColType(1, TypeCheckBox);
    f.fill({"5\t0"});
    f.g.SetCellValue(0, 0, QString("1,234.50"));
    // The value is stored as a plain number: the grouping comma and the trailing zero are gone.
    QCOMPARE(f.g.CellText(0, 0), QString("1234.5"));
    QCOMPARE(f.g.TotalsCol(0), 1234.5);
    QCOMPARE(f.g.CellValue(0, 0).toDouble(), 1234.5);
    f.g.SetCellValue(0, 1, 3);
    QCOMPARE(f.g.CellChecked(0, 1), true);
    // The sum takes the 3 that was assigned, although the cell itself only shows a tick.
    QCOMPARE(f.g.TotalsCol(1), 3.0);
}

// Filling a row does not count as a change; only a later assignment marks the cell, its row and
// the grid. The last argument of AddRow marks the row as added, which is separate from changed.
void TestGridData::changeMarks()
{
    Fixture f;
    f.g.AddRow("a\tb");
    f.g.AddRow("c\td", -1, false, true);
    QCOMPARE(f.g.CellChanged(0, 1), false);
    QCOMPARE(f.g.RowChanged(0), false);
    QCOMPARE(f.g.CellsChanged(), false);
    QCOMPARE(f.g.RowAdded(0), false);
    QCOMPARE(f.g.RowAdded(1), true);
    f.g.SetCellText(0, 1, "x");
    QCOMPARE(f.g.CellChanged(0, 1), true);
    QCOMPARE(f.g.CellChanged(0, 0), false);
    QCOMPARE(f.g.RowChanged(0), true);
    QCOMPARE(f.g.CellsChanged(), true);
}

// Types, alignments and image numbers must fit a signed 16-bit number, so 40000 is refused. The
// check comes before anything is stored: the column count and the alignment stay as they were.
void TestGridData::overflowErrors()
{
    Fixture f(1);
    f.fill({"a"});
    QCOMPARE(errorOf([&] { f.g.AddColumn("x", 500, 4, 40000); }), int(ErrOverflow));
    QCOMPARE(f.g.Cols(), 1);
    QCOMPARE(errorOf([&] { f.g.AddColumn("x", 500, 70000, 0); }), int(ErrOverflow));
    QCOMPARE(errorOf([&] { f.g.AddColumn("x", 1e30); }), int(ErrOverflow));
    QCOMPARE(f.g.Cols(), 1);
    QCOMPARE(errorOf([&] { f.g.SetCellAlignment(0, 0, 40000); }), int(ErrOverflow));
    QCOMPARE(errorOf([&] { f.g.SetColType(0, -40000); }), int(ErrOverflow));
    QCOMPARE(errorOf([&] { f.g.SetCellImage(0, 0, 99999); }), int(ErrOverflow));
    QCOMPARE(errorOf([&] { f.g.SetRowHeight(0, 1e12); }), int(ErrOverflow));
    QCOMPARE(f.g.CellAlignment(0, 0), 4);
}

void TestGridData::imageReferences()
{
    Fixture f(1);
    f.fill({"a", "b"});
    GridImageList images(16, 16);
    QPixmap pm(16, 16);
    pm.fill(Qt::red);
    images.Add(pm, "one");
    images.Add(pm, "two");
    images.Add(pm, "K");
    f.g.SetImageList(&images);
    f.g.SetRowImage(0, "K");
    // A row image gives back the key it was set with, while a cell image gives back the number.
    // Numbers start at 1, so the third picture is 3.
    QCOMPARE(f.g.RowImage(0), QVariant("K"));
    f.g.SetCellImage(0, 0, "K");
    QCOMPARE(f.g.CellImage(0, 0), 3);
    f.g.SetRowImage(1, "missing");
    // A key that is not in the list becomes 0, and no error is raised.
    QCOMPARE(f.g.RowImage(1), QVariant(0));
    f.g.SetRowImage(1, 2.5);
    // Rounding a half upwards would give 3 here.
    QCOMPARE(f.g.RowImage(1), QVariant(2));
}

void TestGridData::redrawDefersPainting()
{
    Fixture f;
    f.fill({"a\tb"});
    // Counts are compared with this starting value, because showing the grid may already have
    // painted it.
    const int before = f.g.PaintCount;
    f.g.SetGridLines(3);
    QCOMPARE(f.g.PaintCount, before);
    QVERIFY(f.g.RepaintPending);
    QVERIFY(f.g.ScrollBarsPending);
    // Turning painting on performs the deferred work once.
    f.g.SetRedraw(true);
    // The pending repaint and the pending scroll bars are settled by one paint, not two.
    QCOMPARE(f.g.PaintCount, before + 1);
    // With nothing deferred, turning it on again paints nothing.
    f.g.SetRedraw(false);
    f.g.SetRedraw(true);
    QCOMPARE(f.g.PaintCount, before + 1);
    // Clear paints the emptied grid at once and turns painting off.
    f.g.Clear();
    // Clear paints even though it leaves painting off. The item added after it waits until
    // painting is turned on again.
    QCOMPARE(f.g.PaintCount, before + 2);
    QCOMPARE(f.g.Redraw(), false);
    f.g.AddItem("c\td");
    QCOMPARE(f.g.PaintCount, before + 2);
    f.g.SetRedraw(true);
    QCOMPARE(f.g.PaintCount, before + 3);
    f.g.Refresh();
    // Refresh paints even with nothing pending.
    QCOMPARE(f.g.PaintCount, before + 4);
}

QTEST_MAIN(TestGridData)
#include "tst_grid_data.moc"
