// The grid's settings, colours, stored record, layout, scrolling and painting.
#include "ZereZive.h"
#include <QSignalSpy>
#include <QTest>

using namespace ZereZiveDefs;

// Drives a live grid through its setters and, where no setter gives the needed state, through its
// own fields, then compares getters, layout numbers, emitted signals and single painted pixels
// with fixed values. Tests that depend on text size or pixels mostly go through the Fixture: it
// keeps redraw off while columns and rows are added, and paint() then switches redraw on and
// refreshes before anything is sampled. Expected sizes are worked out from the same font the grid
// was given, so they follow the font metrics of the machine. Each test builds its own grids, so
// the tests need no particular order beyond the locale set up first. The metatype declared here
// lets functions that change a grid be stored as test data.
Q_DECLARE_METATYPE(std::function<void(ZereZive &)>)

namespace {

// The same font goes into the grid and into the QFontMetrics of the expected values, so both sides
// measure text alike.
QFont testFont() { return QFont(QStringLiteral("Liberation Sans"), 9); }

// A shown grid with a fixed font and the scheme colours left to the test.
struct Fixture {
    ZereZive g;
    explicit Fixture(int cols = 2, QSize size = QSize(500, 300))
    {
        g.resize(size);
        g.show();
        // Redraw stays off until paint() is called, so a test can finish its settings and rows
        // before pixels matter.
        g.SetRedraw(false);
        g.SetFont(testFont());
        g.SetFontHeader(testFont());
        // Widths count in the default scale unit 1, twips, at 15 to the pixel, so 1500 gives a
        // column of about 100 pixels.
        for (int i = 0; i < cols; ++i)
            g.AddColumn(QStringLiteral("C%1").arg(i), 1500);
    }
    // The text is split at tabs over the columns: "a\tb" fills the first two cells, while the
    // default "x" leaves all columns but the first blank, which keeps them free for colour checks.
    void rows(int n, const QString &text = QStringLiteral("x"))
    {
        for (int i = 0; i < n; ++i)
            g.AddItem(text);
    }
    // Redraw has to be on before the refresh. Call this after the settings and before reading
    // pixels or scroll bars.
    void paint()
    {
        g.SetRedraw(true);
        g.Refresh();
    }
    // Reads the image the grid keeps of its own painting, not the screen, so windows lying over
    // the grid cannot change the result.
    QColor at(int x, int y) const { return g.SurfaceImage().pixelColor(x, y); }
};

// Red sits in the lowest byte: 0x0000FF is pure red, and 0xEDEBE0 gives red 0xE0, green 0xEB, blue
// 0xED. The top byte is dropped, so a system colour such as 0x80000005 must go through
// TranslateColor first.
QColor rgbOf(uint32_t v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once before them, and
// the slots ending in _data, which fill the table for the slot of the same name. A new test must
// therefore be declared here, and its table must carry the matching name.
class TestGridView : public QObject {
    Q_OBJECT
private slots:
    // Pins the default locale, so that numbers turned into text through it look the same on each
    // machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void defaults_data();
    void defaults();
    void coupledSettings();
    void noticesUseStoredNames();
    void followTheSystemIsTheBlueScheme();
    void customThemeColours();
    void colourArithmetic_data();
    void colourArithmetic();

    void newGridStoredRecord();
    void storedRecordRoundTrip();
    void storedValuesAreChecked();

    void rowHeightsFromFonts_data();
    void rowHeightsFromFonts();
    void headerHeight_data();
    void headerHeight();
    void checkBoxSizeFollowsRowHeight();
    void rowTopsAndVisibleRows();
    void fitRowHeight();
    void fitRowHeightOverShownColumnsOnly_data();
    void fitRowHeightOverShownColumnsOnly();
    void forceFitEveryScaleUnit_data();
    void forceFitEveryScaleUnit();
    void autoSizeEveryScaleUnit_data();
    void autoSizeEveryScaleUnit();
    void autoSizeSkipsSomeColumns();
    void wrapText_data();
    void wrapText();

    void verticalRange_data();
    void verticalRange();
    void horizontalRange();
    void scrollValueRefusals();
    void rowAndColumnStepping();
    void columnEdges();
    void autoScrollStepsUntilStopped();

    void paintsStripesAndSelection();
    void paintsCellColourAndHeaders();
    void paintsProgressAndCheckBoxes();
    void paintsTotalsLineAndRowNumbers();
    void emptyGridRaisesRequestRowData();
    void badColoursAndFontsDoNotStopPainting();
    void focusHidesTheFocusRectangle_data();
    void focusHidesTheFocusRectangle();
    void themeChangeRaisedBeforeTheSchemeIsApplied();
    void sortTriangles();
    void shadedHeaderBands();
    void extremeSettingsStillPaint_data();
    void extremeSettingsStillPaint();
};

void TestGridView::defaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("actual");
    QTest::addColumn<QVariant>("expected");
    // A bare grid, not the Fixture, because the Fixture already changes redraw, fonts and columns.
    // Its values are copied into the table here, so the grid may go away before defaults()
    // compares them.
    ZereZive g;
    auto row = [](const char *n, QVariant a, QVariant e) { QTest::newRow(n) << QString(n) << a << e; };
    row("AllowColumnDrag", g.AllowColumnDrag(), false);
    row("AllowColumnHover", g.AllowColumnHover(), true);
    row("AllowColumnResizing", g.AllowColumnResizing(), true);
    row("AllowColumnSort", g.AllowColumnSort(), false);
    row("AllowEdit", g.AllowEdit(), false);
    row("AutoToolTips", g.AutoToolTips(), true);
    row("BackColor", g.BackColor(), 0x80000005u);
    row("BackColorBkg", g.BackColorBkg(), 0x8000000Cu);
    row("BackColorEdit", g.BackColorEdit(), 0x80000018u);
    row("BackColorEvenRows", g.BackColorEvenRows(), 0xEDEBE0u);
    row("BackColorEvenRowsEnabled", g.BackColorEvenRowsEnabled(), true);
    row("BorderStyle", g.BorderStyle(), 1);
    row("CacheIncrement", g.CacheIncrement(), 10);
    row("Caption", g.Caption(), QString());
    row("CaptionAlignment", g.CaptionAlignment(), 5);
    row("ColumnHeaderLines", g.ColumnHeaderLines(), 1);
    row("ColumnHeaders", g.ColumnHeaders(), true);
    row("DisplayEllipsis", g.DisplayEllipsis(), true);
    row("FocusRectMode", g.FocusRectMode(), 0);
    row("FocusRectStyle", g.FocusRectStyle(), 1);
    row("FocusRowHighlight", g.FocusRowHighlight(), true);
    row("ForeColor", g.ForeColor(), 0x80000008u);
    row("ForeColorHdr", g.ForeColorHdr(), 0x80000008u);
    row("GridLines", g.GridLines(), 1);
    row("GridLineWidth", g.GridLineWidth(), 1);
    row("MinVerticalOffset", g.MinVerticalOffset(), 2);
    row("ScaleUnits", g.ScaleUnits(), 1);
    row("ShowRowNumbersVary", g.ShowRowNumbersVary(), false);
    row("CellProgressBarColor", g.CellProgressBarColor(), 0x8080FFu);
    row("ThemeStyle", g.ThemeStyle(), 2);
    row("ThemeColor", g.ThemeColor(), 6);
    row("ScrollBars", g.ScrollBars(), 2);
    row("ScrollTrack", g.ScrollTrack(), true);
    // Columns count from 0, so -1 stands for no frozen column; in the same way Row is -1 while the
    // grid has no rows.
    row("FreezeAtCol", g.FreezeAtCol(), -1);
    row("EditTrigger", g.EditTrigger(), 52);
    // A new grid does not redraw until told to, which is why tests that look at pixels must switch
    // it on.
    row("Redraw", g.Redraw(), false);
    row("Rows", g.Rows(), 0);
    row("Cols", g.Cols(), 0);
    row("Row", g.Row(), -1);
}

void TestGridView::defaults()
{
    QFETCH(QVariant, actual);
    QFETCH(QVariant, expected);
    QCOMPARE(actual, expected);
}

// Covers setters that change another setting, are ignored in some states, or raise an error. The
// order of the calls matters, as each step starts from what the one before left behind.
void TestGridView::coupledSettings()
{
    ZereZive g;
    g.SetAllowColumnDrag(true);
    // Swapping and dragging exclude each other: turning swap on clears drag, and turning it off
    // again does not bring drag back.
    g.SetAllowColumnSwap(true);
    QCOMPARE(g.AllowColumnDrag(), false);
    g.SetAllowColumnSwap(false);
    QCOMPARE(g.AllowColumnDrag(), false);

    // Allowing edits moves the focus rectangle mode only when it is 0: mode 1 stays 1, while 0
    // becomes 2.
    g.SetFocusRectMode(1);
    g.SetAllowEdit(true);
    QCOMPARE(g.FocusRectMode(), 1);
    g.SetFocusRectMode(0);
    g.SetAllowEdit(true);
    QCOMPARE(g.FocusRectMode(), 2);

    // A negative increment leaves 10 in force, whereas 0 is accepted as a value of its own.
    g.SetCacheIncrement(-1);
    QCOMPARE(g.CacheIncrement(), 10);
    g.SetCacheIncrement(0);
    QCOMPARE(g.CacheIncrement(), 0);

    // The flag is set by hand, which stands in for an open edit without creating an editor. While
    // it is set, the request to show row numbers is ignored.
    g.EditPendingFlag = true;
    g.SetShowRowNumbers(true);
    QCOMPARE(g.ShowRowNumbers(), false);
    g.EditPendingFlag = false;
    g.SetShowRowNumbers(true);
    QCOMPARE(g.ShowRowNumbers(), true);

    // The lambda turns the exception into its number, or 0 if none was thrown, so a missing error
    // fails the comparison instead of passing unnoticed.
    QCOMPARE([&] {
        try {
            g.SetBorderStyle(2);
        } catch (const ZereZiveError &e) {
            return e.number();
        }
        return 0;
    }(), int(ErrInvalidProperty));
    // The error does not undo the assignment: after the throw the grid holds 2.
    QCOMPARE(g.BorderStyle(), 2);
}

// Hosts get the property name as the first signal argument, and it can differ from the setter:
// SetRowCheckBoxes reports "CheckBoxes", SetAllowEdit "Editable" and SetFocusRowHighlight
// "FullRowSelect". Renaming a setter must not change these strings.
void TestGridView::noticesUseStoredNames()
{
    ZereZive g;
    QSignalSpy spy(&g, &ZereZive::PropertyChanged);
    g.SetRowCheckBoxes(true);
    g.SetAllowEdit(true);
    g.SetFocusRowHighlight(false);
    g.SetColumnHeaderLines(0);
    g.SetColumnHeaderLines(2);
    g.SetColumnHeaderSmall(true);
    g.SetThemeColor(6);
    g.SetRedraw(false);
    QStringList names;
    for (const auto &args : spy)
        names << args.at(0).toString();
    // Eight calls give five notices. The two header line calls yield one between them, the small
    // header yields none, and theme colour 6 is already in force. Redraw is reported although it
    // was false before.
    QCOMPARE(names, QStringList({"CheckBoxes", "Editable", "FullRowSelect", "ColumnHeaderLines", "Redraw"}));
    QCOMPARE(g.ColumnHeaderLines(), 2);
}

void TestGridView::followTheSystemIsTheBlueScheme()
{
    // Every new grid follows the one desktop profile of the program: the Blue scheme, which is
    // what the host windows store for their grids.
    ZereZive g;
    // With red in the low byte this is red 0x31, green 0x6A, blue 0xC5.
    QCOMPARE(g.BackColorSel(), 0xC56A31u);
    QCOMPARE(g.ForeColorSel(), 0xFFFFFFu);
    // The grid line colour is the To colour with 25 (0x19) added to each channel: 0xE0A57D becomes
    // 0xF9BE96.
    QCOMPARE(g.GridColor(), 0xF9BE96u);
    QCOMPARE(g.FocusRectColor(), 0x96FFFEu);
    QCOMPARE(g.ThemeCustomColorFrom(), 0xFCE1CBu);
    QCOMPARE(g.ThemeCustomColorTo(), 0xE0A57Du);

    // Stored colours of those nine give way to the scheme.
    PropertyBag bag;
    bag.set("BackColorSel", qlonglong(0x0000FF));
    ZereZive loaded(bag);
    QCOMPARE(loaded.BackColorSel(), 0xC56A31u);

    // Highlight style 1 swaps the white selection text for the system colour that ForeColor starts
    // with.
    g.SetFocusRowHighlightStyle(1);
    QCOMPARE(g.ForeColorSel(), 0x80000008u);
}

// Walks through theme colours 0, 5 and 1 to show when a custom gradient colour is taken, replaced
// or ignored. Only under 5 does the value set by the host stick here.
void TestGridView::customThemeColours()
{
    ZereZive g;
    QSignalSpy spy(&g, &ZereZive::PropertyChanged);
    g.SetThemeColor(0);
    // Under theme 0 the call has no effect: the From colour stays that of the scheme.
    g.SetThemeCustomColorFrom(0x123456);
    QCOMPARE(g.ThemeCustomColorFrom(), 0xFCE1CBu);
    g.SetThemeColor(5);
    // A system colour is accepted too, but reads back as the plain colour it stands for, not as
    // 0x8000000F.
    g.SetThemeCustomColorFrom(0x8000000F);
    QCOMPARE(g.ThemeCustomColorFrom(), 0xF0F0F0u);
    g.SetThemeColor(1);
    QCOMPARE(g.ThemeCustomColorFrom(), 0xFBF4F4u);
    // The earlier calls left notices in the spy; without clearing them the count below could not
    // show that setting the same theme again is silent.
    spy.clear();
    g.SetThemeColor(1);
    QCOMPARE(spy.count(), 0);
    // Without a scheme the host's selection colour stays.
    g.SetThemeColor(5);
    g.SetBackColorSel(0x00FF00);
    g.SetFocusRowHighlightStyle(1);
    QCOMPARE(g.BackColorSel(), 0x00FF00u);
}

void TestGridView::colourArithmetic_data()
{
    QTest::addColumn<int>("actual");
    // Results are compared as signed numbers, because -1 is the answer for a colour that cannot be
    // translated.
    QTest::addColumn<int>("expected");
    // Each channel is shifted on its own and held within 0 to 255: 0x0A + 10 = 0x14, while 0xFA +
    // 10 would be 260 and stops at 0xFF.
    QTest::newRow("shift up clamps") << int(ZereZive::ShiftColor(0x0A0AFA, 10)) << 0x1414FF;
    // Downwards, 0x0A - 20 stops at 0 and 0xFA - 20 gives 0xE6; nothing is borrowed from the
    // neighbouring channel.
    QTest::newRow("shift down clamps") << int(ZereZive::ShiftColor(0x0A0AFA, -20)) << 0x0000E6;
    // ShiftColor does not look up system colours. It takes the low bytes as channels, so 0x0F - 40
    // stops at 0 and the high bit is gone from the result.
    QTest::newRow("shift of an untranslated system colour") << int(ZereZive::ShiftColor(int32_t(0x8000000F), -40))
                                                              << 0;
    QTest::newRow("blend half") << int(ZereZive::BlendColors(0xFFFFFF, 0x000000, 128)) << 0x808080;
    QTest::newRow("translate system colour") << int(ZereZive::TranslateColor(0x80000005)) << 0xFFFFFF;
    QTest::newRow("translate unknown system colour") << int(ZereZive::TranslateColor(0x80000063)) << -1;
    QTest::newRow("translate bad high bits") << int(ZereZive::TranslateColor(0x12000000)) << -1;
    // Where translation gives -1, the shift starts from white: 0xFF - 5 = 0xFA in each channel.
    QTest::newRow("shift of untranslatable is from white") << int(ZereZive::ShiftTranslatedColor(0x80000063, -5))
                                                             << 0xFAFAFA;
    QTest::newRow("scheme grid colour") << int(ZereZive::ShiftTranslatedColor(0xE0A57D, 25)) << 0xF9BE96;
}

void TestGridView::colourArithmetic()
{
    QFETCH(int, actual);
    QFETCH(int, expected);
    QCOMPARE(actual, expected);
}

// Pins which keys a new grid writes. Some values must be written although they are the grid's
// defaults, because a missing key reads back as something else: storedRecordRoundTrip shows
// AllowColumnResizing coming back false and ShowRowNumbersVary true from an empty record.
void TestGridView::newGridStoredRecord()
{
    ZereZive g;
    PropertyBag bag;
    g.WriteProperties(bag);
    QCOMPARE(bag.read("AllowColumnResizing", QVariant()).toBool(), true);
    for (const char *key : {"ColumnHeaderSmall", "TotalsLineShow", "FocusRowHighlightKeepTextForecolor",
                            "ShowRowNumbers", "ShowRowNumbersVary"}) {
        QVERIFY2(bag.contains(key), key);
        // The fallback is true on purpose, so the false found here can only come from the record
        // itself.
        QCOMPARE(bag.read(key, true).toBool(), false);
    }
    // A background colour still at its default is left out of the record.
    QVERIFY(!bag.contains("BackColor"));
    QCOMPARE(bag.read("BackColorSel", QVariant()).toLongLong(), 0xC56A31LL);
}

// Writes a changed grid into a bag and builds a second grid from it. Non-default values are used,
// so that a key lost on the way shows up as a default in the copy.
void TestGridView::storedRecordRoundTrip()
{
    ZereZive g;
    g.SetCaption("Fees");
    g.SetGridLines(2);
    g.SetAllowColumnSort(true);
    g.SetMinRowHeight(300);
    g.SetScrollBars(1);
    g.SetFont(testFont());
    PropertyBag bag;
    g.WriteProperties(bag);
    ZereZive back(bag);
    QCOMPARE(back.Caption(), QString("Fees"));
    QCOMPARE(back.GridLines(), 2);
    QCOMPARE(back.AllowColumnSort(), true);
    QCOMPARE(back.MinRowHeight(), 300);
    QCOMPARE(back.ScrollBars(), 1);
    QCOMPARE(back.Font().family(), testFont().family());
    QCOMPARE(back.ShowRowNumbersVary(), false);
    // A record without the key reads it as True.
    ZereZive fromEmpty(PropertyBag{});
    QCOMPARE(fromEmpty.ShowRowNumbersVary(), true);
    // This is the opposite of a new grid, where column resizing is on, so a record that lacks the
    // key does not give the settings of a new grid.
    QCOMPARE(fromEmpty.AllowColumnResizing(), false);
    QCOMPARE(fromEmpty.Redraw(), false);
}

// Feeds a record with values out of range. Some are corrected while loading and can be read back;
// for the offset and the minimum row height the test instead fills and paints the grid and checks
// that the layout stays usable.
void TestGridView::storedValuesAreChecked()
{
    PropertyBag bag;
    bag.set("GridLines", -2);
    bag.set("MultiSelect", -1);
    bag.set("ColumnHeaderLines", 0);
    bag.set("CacheIncrement", -5);
    bag.set("MinVerticalOffset", -100);
    bag.set("MinRowHeight", -3000);
    ZereZive g(bag);
    // The sign is dropped rather than the value replaced: -2 becomes 2, and -1 below becomes 1.
    QCOMPARE(g.GridLines(), 2);
    QCOMPARE(g.MultiSelect(), 1);
    QCOMPARE(g.ColumnHeaderLines(), 1);
    QCOMPARE(g.CacheIncrement(), 10);
    g.resize(300, 200);
    g.show();
    g.SetRedraw(false);
    g.AddColumn("A");
    for (int i = 0; i < 30; ++i)
        g.AddItem(QString::number(i));
    // The record store may be longer than the number of rows but must not be shorter, as each row
    // needs its record.
    QVERIFY(int(g.RowRecords.size()) >= g.Rows());
    g.SetRedraw(true);
    g.Refresh();
    // Must be at least 1 even with the stored offset of -100 and minimum of -3000, since row
    // heights are divided by when counting visible rows.
    QVERIFY(g.DefaultRowHeight >= 1);
    QVERIFY(g.VisibleRowCount() >= 0);
    QCOMPARE(g.Rows(), 30);
}

void TestGridView::rowHeightsFromFonts_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("minRowHeight");
    QTest::addColumn<int>("offset");
    QTest::newRow("small font") << 8 << 0 << 2;
    QTest::newRow("large font") << 16 << 0 << 2;
    QTest::newRow("minimum height wins") << 9 << 600 << 2;
    QTest::newRow("offset zero") << 9 << 0 << 0;
    QTest::newRow("offset five with minimum") << 9 << 600 << 5;
}

// Rows take their height from the header font: only that font changes here, and the default row
// height follows it.
void TestGridView::rowHeightsFromFonts()
{
    QFETCH(int, pointSize);
    QFETCH(int, minRowHeight);
    QFETCH(int, offset);
    Fixture f(1);
    QFont header(QStringLiteral("Liberation Sans"), pointSize);
    f.g.SetFontHeader(header);
    f.g.SetMinRowHeight(minRowHeight);
    f.g.SetMinVerticalOffset(offset);
    const int text = QFontMetrics(header).height();
    QCOMPARE(f.g.Metrics.TextLineHeight, text);
    // The minimum height is in twips, the offset in pixels. With 600 and offset 5 the minimum is
    // 600 / 15 = 40 pixels, and where the text is lower than that the row gets 40 + 2 * 5 + 2 =
    // 52.
    QCOMPARE(f.g.DefaultRowHeight, std::max(minRowHeight / 15, text) + 2 * offset + 2);
    f.g.AddItem("a");
    // Without word wrap a new row simply takes the default height.
    QCOMPARE(int(f.g.RowHeight(0)), f.g.DefaultRowHeight);
}

void TestGridView::headerHeight_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("headers");
    QTest::newRow("one line") << false << 1 << "" << true;
    QTest::newRow("two lines") << false << 2 << "" << true;
    QTest::newRow("small") << true << 1 << "" << true;
    QTest::newRow("small three lines") << true << 3 << "" << true;
    QTest::newRow("with caption") << false << 1 << "Title" << true;
    QTest::newRow("no headers, caption") << false << 1 << "Title" << false;
    QTest::newRow("no headers, no caption") << false << 1 << "" << false;
}

void TestGridView::headerHeight()
{
    QFETCH(bool, small);
    QFETCH(int, lines);
    QFETCH(QString, caption);
    QFETCH(bool, headers);
    Fixture f(1);
    f.g.SetColumnHeaderSmall(small);
    f.g.SetColumnHeaderLines(lines);
    f.g.SetCaption(caption);
    f.g.SetColumnHeaders(headers);
    const int h = QFontMetrics(testFont()).height();
    // A caption takes one and a half text lines and nothing when empty. With a text height of 14
    // that is 21 pixels.
    const int cap = caption.isEmpty() ? 0 : ZereZive::RoundEven(h * 1.5);
    QCOMPARE(f.g.Metrics.CaptionHeight, cap);
    int expected = cap;
    // With a text height of 14 and no caption, two normal lines give 14 * 2 + 14 = 42. Small
    // headers count a third of each line: three lines give 14 * 3 / 3 + 14 = 28. The caption is
    // added inside the rounding.
    if (headers)
        expected = small ? ZereZive::RoundEven(double(h) * lines / 3.0 + h + cap) : h * lines + h + cap;
    QCOMPARE(f.g.Metrics.HeaderHeight, expected);
}

void TestGridView::checkBoxSizeFollowsRowHeight()
{
    Fixture f(1);
    // The field is set directly to hit the step between 16 and 17 exactly, whatever the font;
    // ComputeLayoutMetrics then derives the sizes from it.
    f.g.DefaultRowHeight = 16;
    f.g.ComputeLayoutMetrics();
    QCOMPARE(f.g.Metrics.CheckBoxSize, 12);
    f.g.DefaultRowHeight = 17;
    f.g.ComputeLayoutMetrics();
    QCOMPARE(f.g.Metrics.CheckBoxSize, 16);
    f.g.SetRowCheckBoxes(true);
    f.g.ComputeLayoutMetrics();
    // The first column gives way to the box plus two pixels, but only once row check boxes are on
    // and the metrics are computed again.
    QCOMPARE(f.g.Metrics.FirstColumnIndent, f.g.Metrics.CheckBoxSize + 2);
}

void TestGridView::rowTopsAndVisibleRows()
{
    Fixture f(1, QSize(400, 300));
    f.rows(10);
    // One hidden and one taller row, so that the tops below cannot come from multiplying the row
    // number by the default height.
    f.g.SetRowVisible(2, false);
    f.g.SetRowHeight(3, 40);
    f.paint();
    const int hh = f.g.Metrics.HeaderHeight, rh = f.g.DefaultRowHeight;
    QCOMPARE(f.g.RowTop(0, 0), hh);
    // The second argument is the first row shown. Row 3 has rows 0 and 1 above it, as the hidden
    // row 2 adds nothing.
    QCOMPARE(f.g.RowTop(3, 0), hh + 2 * rh);
    QCOMPARE(f.g.RowTop(4, 0), hh + 2 * rh + 40);
    // Scrolled to row 3, only its 40 pixels lie between the header and row 4. A row above the
    // first shown one has no top and gives -1.
    QCOMPARE(f.g.RowTop(4, 3), hh + 40);
    QCOMPARE(f.g.RowTop(1, 3), -1);
    const int inner = f.g.viewport()->height();
    // The count is an estimate from the default height: neither the tall nor the hidden row enters
    // it. Code that needs exact positions must use RowTop.
    QCOMPARE(f.g.VisibleRowCount(), ZereZive::RoundEven(double(inner - hh - 4) / rh));
}

void TestGridView::fitRowHeight()
{
    Fixture f(1);
    f.g.SetAllowWordWrap(true);
    // Takes the two offsets of 2 pixels and the fixed 2 back out of the default height, which
    // leaves the height of one text line.
    const int base = f.g.DefaultRowHeight - 2 * 2 - 2;
    // Fitted, a row of one line is two pixels lower than a row added without fitting.
    f.g.AddItem("short");
    QCOMPARE(int(f.g.RowHeight(0)), f.g.DefaultRowHeight - 2);
    f.g.SetColWordWrap(0, true);
    const QString longText = QStringLiteral("word ").repeated(40);
    f.g.AddItem(longText);
    QVERIFY(f.g.RowHeight(1) > 3 * base);
    f.g.SetMaxLineCount(2);
    // A height of -1 asks for a new fit, here under the limit of two lines just set, and gives two
    // text lines plus 4 pixels. The limit alone is not relied on to change a row already added.
    f.g.SetRowHeight(1, -1);
    QCOMPARE(int(f.g.RowHeight(1)), 2 * base + 4);
    // An explicit height wins over the fitted one, even if the text needs more.
    f.g.SetRowHeight(1, 40);
    QCOMPARE(f.g.RowHeight(1), 40.0);
}

// A wrapping column that shows nothing, hidden or of no width, holds text in some rows only: the
// rows stay of one height, as nothing on screen asks for more (an address list with its extra
// columns at width 0).
void TestGridView::fitRowHeightOverShownColumnsOnly_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("visible");
    QTest::newRow("no width") << 0.0 << true;
    QTest::newRow("hidden") << 1500.0 << false;
}

void TestGridView::fitRowHeightOverShownColumnsOnly()
{
    QFETCH(double, width);
    QFETCH(bool, visible);
    Fixture f(1);
    f.g.SetAllowWordWrap(true);
    // The eighth argument turns word wrap on and the last one sets visibility, so both cases have
    // a wrapping column that takes no space on screen.
    f.g.AddColumn(QStringLiteral("Route"), width, 4, 0, QString(), QString(), 4, true, 0, visible);
    f.g.AddItem(QStringLiteral("Asha\t"));
    f.g.AddItem(QStringLiteral("Bilal\tBus 12 Rajpur Road"));
    f.g.AddItem(QStringLiteral("Chetan\tX"));
    QCOMPARE(f.g.RowHeight(1), f.g.RowHeight(0));
    QCOMPARE(f.g.RowHeight(2), f.g.RowHeight(0));
    // A shown wrapping column still makes its row as high as its text needs.
    f.g.AddColumn(QStringLiteral("Remarks"), 300, 4, 0, QString(), QString(), 4, true);
    // The two tabs step over the Route cell and put the text in the new column, about 20 pixels
    // wide, so it has to wrap.
    f.g.AddItem(QStringLiteral("Dev\t\tword word word word word word word word"));
    QVERIFY(f.g.RowHeight(3) > f.g.RowHeight(0));
}

void TestGridView::forceFitEveryScaleUnit_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<double>("width");
    // The rows describe nearly the same width in different units: 1500 twips, 75 points and 100
    // pixels agree, one inch is 96 pixels and 2.5 centimetres a little less.
    QTest::newRow("twips") << 1 << 1500.0;
    QTest::newRow("points") << 2 << 75.0;
    QTest::newRow("pixels") << 3 << 100.0;
    QTest::newRow("inches") << 5 << 1.0;
    QTest::newRow("centimetres") << 7 << 2.5;
}

void TestGridView::forceFitEveryScaleUnit()
{
    QFETCH(int, units);
    QFETCH(double, width);
    Fixture f(0, QSize(600, 300));
    f.g.SetScaleUnits(units);
    f.g.AddColumn("A", width);
    f.g.AddColumn("B", 2 * width);
    f.g.AddColumn("Hidden", width, 4, 0, "", "", 4, false, 0, false);
    f.rows(3);
    // Read before the fit, since the hidden column is rescaled along with the others.
    const double hiddenBefore = f.g.ColWidth(2);
    f.g.ColForceFit();
    const int visiblePx = f.g.VisibleWidth() / TwipsPerPixel;
    const int sum = f.g.Columns[0].PixelWidth + f.g.Columns[1].PixelWidth;
    // Each column is rounded to whole pixels, hence the small allowance.
    QVERIFY2(std::abs(sum - visiblePx) <= 2, qPrintable(QString("%1 vs %2").arg(sum).arg(visiblePx)));
    // AddColumn stores one unit more than it is given, so the columns do not start at exactly 1 to
    // 2. In twips 3001 / 1501 is almost 2, but in inches a width of 1 gives 3 / 2 = 1.5.
    const double ratio = (2 * width + 1) / (width + 1);
    QVERIFY(std::abs(f.g.Columns[1].PixelWidth - ratio * f.g.Columns[0].PixelWidth) <= 2);
    // The hidden column is scaled by the same factor.
    const double factor = f.g.ColWidth(0) / (width + 1);
    // The allowance is relative because the stored widths range from a few inches to thousands of
    // twips.
    QVERIFY(std::abs(f.g.ColWidth(2) - hiddenBefore * factor) < 0.01 * hiddenBefore * factor + 1e-3);
}

void TestGridView::autoSizeEveryScaleUnit_data()
{
    QTest::addColumn<int>("units");
    QTest::newRow("twips") << 1;
    QTest::newRow("pixels") << 3;
    QTest::newRow("centimetres") << 7;
}

void TestGridView::autoSizeEveryScaleUnit()
{
    QFETCH(int, units);
    Fixture f(0);
    f.g.SetScaleUnits(units);
    // The starting width only has to differ from the fitted one; 10 means very different sizes in
    // the three units.
    f.g.AddColumn("A", 10);
    f.g.AddItem("a rather long piece of text");
    f.g.AddItem("short");
    f.g.ColWidthAutoSize(0);
    const int text = QFontMetrics(testFont()).horizontalAdvance("a rather long piece of text");
    // The widest text plus fifteen pixels, whatever the unit.
    QVERIFY2(std::abs(f.g.Columns[0].PixelWidth - (text + 15)) <= 1,
             qPrintable(QString::number(f.g.Columns[0].PixelWidth)));
}

void TestGridView::autoSizeSkipsSomeColumns()
{
    Fixture f(0);
    f.g.AddColumn("Tick", 100, 4, TypeCheckBox);
    f.g.AddColumn("Bar", 100, 4, TypeProgress);
    // Column -1 means all columns. The check box column gets a fixed 480 twips, 32 pixels, while
    // the progress column keeps its 100 + 1.
    f.g.ColWidthAutoSize(-1);
    QCOMPARE(f.g.ColWidth(0), 480.0);
    QCOMPARE(f.g.ColWidth(1), 101.0);
    f.g.AddColumn("Text", 100);
    f.g.ColWidthAutoSize(2); // no rows: unchanged
    QCOMPARE(f.g.ColWidth(2), 101.0);
    f.g.ColWidthAutoSize(17); // no such column: nothing
}

void TestGridView::wrapText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("result");
    // A limit of -1 means no limit on lines, and 500 pixels is wide enough for these texts to stay
    // on one line.
    QTest::newRow("fits") << "abc" << 500 << 2 << "abc";
    QTest::newRow("empty") << "" << 100 << -1 << "";
    QTest::newRow("line break becomes a space") << "ab\r\ncd" << 500 << -1 << "ab cd";
    QTest::newRow("short text cut at the limit") << "a b" << 1 << 1 << "...";
    // At a width of one pixel no word fits, yet words are not split: the break falls at the blank,
    // which is replaced by a line break.
    QTest::newRow("break after blank") << "one two" << 1 << -1 << "one\r\ntwo";
}

void TestGridView::wrapText()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, maxLines);
    QFETCH(QString, result);
    // The grid needs no columns or window here, since the width and the font metrics are passed
    // in.
    ZereZive g;
    QCOMPARE(g.WrapText(text, width, maxLines, QFontMetrics(testFont())), result);
}

void TestGridView::verticalRange_data()
{
    QTest::addColumn<bool>("totals");
    QTest::addColumn<int>("extra");
    QTest::newRow("plain") << false << 0;
    // The totals line lengthens the range by two rows, so that the last data rows can be scrolled
    // clear of it.
    QTest::newRow("totals line") << true << 2;
}

void TestGridView::verticalRange()
{
    QFETCH(bool, totals);
    QFETCH(int, extra);
    Fixture f(1, QSize(400, 300));
    f.g.SetTotalsLineShow(totals);
    f.rows(100);
    f.paint();
    QVERIFY(f.g.ScrollBarShown(1));
    const int inner = f.g.viewport()->height();
    // Only whole rows count, so the division drops a partly visible last row.
    const int fit = (inner - f.g.Metrics.HeaderHeight) / f.g.DefaultRowHeight;
    f.g.SetScrollValue(1, 1000);
    // The top is the first row with which the last page is full. If 12 rows fit, 99 - 12 + 1 = 88
    // and rows 88 to 99 show; with the totals line the limit is 90. Larger values are cut to it,
    // negative ones to 0.
    QCOMPARE(f.g.ScrollValue(1), 99 - fit + 1 + extra);
    f.g.SetScrollValue(1, -5);
    QCOMPARE(f.g.ScrollValue(1), 0);
}

void TestGridView::horizontalRange()
{
    Fixture f(3, QSize(250, 300));
    f.rows(3);
    f.paint();
    QVERIFY(f.g.ScrollBarShown(0));
    f.g.SetScrollValue(0, 10);
    // The horizontal bar counts columns, not pixels, so its limit is the index of the last of the
    // three columns.
    QCOMPARE(f.g.ScrollValue(0), 2);
    // Columns that fit: the bar stays while the view is scrolled, and goes once it is back.
    f.g.resize(900, 300);
    f.g.UpdateScrollBars();
    QVERIFY(f.g.ScrollBarShown(0));
    f.g.SetScrollValue(0, 0);
    f.g.UpdateScrollBars();
    QVERIFY(!f.g.ScrollBarShown(0));
}

void TestGridView::scrollValueRefusals()
{
    Fixture f(3, QSize(200, 200));
    f.rows(50);
    f.paint();
    // With scroll bars switched off, setting a value is ignored as well, so the view cannot be
    // moved past what the user could undo.
    f.g.SetScrollBars(0);
    f.g.UpdateScrollBars();
    QVERIFY(!f.g.ScrollBarShown(1));
    f.g.SetScrollValue(1, 10);
    QCOMPARE(f.g.ScrollValue(1), 0);
    f.g.SetScrollBars(2);
    f.g.UpdateScrollBars();
    // Freezing column 0 makes column 1 the first that can scroll. The value moves there at once,
    // and a later request for 0 does not go below it.
    f.g.SetFreezeAtCol(0);
    QCOMPARE(f.g.ScrollValue(0), 1);
    f.g.SetScrollValue(0, 0);
    QCOMPARE(f.g.ScrollValue(0), 1);
}

void TestGridView::rowAndColumnStepping()
{
    Fixture f(4);
    f.rows(6);
    // The current row is set directly, so that the stepping is tested without the work of a real
    // row change.
    f.g.CurRow = 4;
    // Steps beyond the end stop at the border: three down from row 4 of 6 gives 5, and three up
    // from row 2 gives 0.
    QCOMPARE(f.g.NextVisibleRow(3, 0), 5);
    f.g.CurRow = 2;
    QCOMPARE(f.g.PrevVisibleRow(3, 0), 0);
    f.g.SetRowVisible(3, false);
    f.g.SetRowVisible(4, false);
    f.g.SetRowVisible(5, false);
    // With no visible row below, the answer is the last row even though it is hidden. Callers
    // cannot take the result to be visible.
    QCOMPARE(f.g.NextVisibleRow(1, 0), 5);
    f.g.SetRowVisible(4, true);
    f.g.SetRowLocked(4, true);
    // Row 4 is now visible but locked. Flags of 0 skip it, so the search runs on to the last row;
    // passing FlagLocked lets locked rows count and finds 4.
    QCOMPARE(f.g.NextVisibleRow(1, 0), 5);
    QCOMPARE(f.g.NextVisibleRow(1, FlagLocked), 4);

    // Column stepping wraps round, unlike row stepping: from the last column the next editable one
    // is 0, and from 0 the previous one is 3.
    f.g.CurColPos = 3;
    QCOMPARE(f.g.NextEditableCol(false), 0);
    f.g.SetColLocked(0, true);
    QCOMPARE(f.g.NextEditableCol(false), 1);
    // The search also records its result in this field, so calling it changes the grid.
    QCOMPARE(f.g.LastChosenCol, 1);
    f.g.CurColPos = 0;
    QCOMPARE(f.g.PrevEditableCol(false), 3);
    // With all columns locked the search must still end, and it gives 0 although that column
    // cannot be edited.
    for (int c = 0; c < 4; ++c)
        f.g.SetColLocked(c, true);
    f.g.CurColPos = 3;
    QCOMPARE(f.g.NextEditableCol(false), 0);
}

void TestGridView::columnEdges()
{
    Fixture f(4, QSize(220, 200));
    f.rows(3);
    f.g.SetColVisible(1, false);
    f.paint();
    const int w = f.g.Columns[0].PixelWidth;
    GRect r;
    f.g.ColumnEdges(2, r);
    // Column 1 is hidden, so column 2 starts right where column 0 ends.
    QCOMPARE(r.left, w);
    QCOMPARE(r.right, 2 * w);
    f.g.SetScrollValue(0, 3);
    // The rectangle is filled beforehand to show what the call writes. For a column scrolled out
    // only left is set, to -1, and right keeps its old 77, so callers must test left before using
    // right.
    GRect out{5, 0, 77, 0};
    f.g.ColumnEdges(2, out);
    QCOMPARE(out.left, -1);
    QCOMPARE(out.right, 77);
    f.g.SetScrollValue(0, 0);
    f.g.SetRowCheckBoxes(true);
    f.g.ComputeLayoutMetrics();
    f.g.ColumnEdges(0, r);
    // Row check boxes push the first column to the right by the indent, so its left edge is no
    // longer 0.
    QCOMPARE(r.left, f.g.Metrics.FirstColumnIndent);
}

void TestGridView::autoScrollStepsUntilStopped()
{
    Fixture f(1, QSize(300, 200));
    f.rows(50);
    f.paint();
    f.g.SetScrollValue(1, 10);
    int steps = 0;
    // The loop runs inside the call below and returns once the direction is 0. The signal arrives
    // between steps in the same thread, so this handler is what ends the loop here.
    connect(&f.g, &ZereZive::Scroll, &f.g, [&] {
        if (++steps == 2)
            f.g.AutoScrollDirection = 0; // the pointer came back over the grid
    });
    // Direction 1 goes towards the first row: two steps take the view from 10 to 8. The current
    // row and the single selection move along with it.
    f.g.AutoScrollLoop(1);
    QCOMPARE(steps, 2);
    QCOMPARE(f.g.ScrollValue(1), 8);
    QCOMPARE(f.g.Row(), 8);
    QCOMPARE(f.g.SelectedCount(), 1);
    QVERIFY(f.g.RowSelected(8));
}

void TestGridView::paintsStripesAndSelection()
{
    Fixture f(2, QSize(400, 300));
    // Theme 5 comes before the colours, as choosing a theme may overwrite colours set earlier.
    f.g.SetThemeColor(5);
    f.g.SetBackColor(0xFFFFFF);
    f.g.SetBackColorSel(0x0000FF);
    f.rows(6);
    f.g.SetRowSelected(3, true);
    f.paint();
    // Column 1 holds no text, and near its right edge the sample shows the bare row background.
    const int x = f.g.Columns[1].Left + f.g.Columns[1].PixelWidth - 10;
    auto mid = [&](int pos) { return f.g.RowTop(pos, 0) + f.g.DefaultRowHeight / 2; };
    QCOMPARE(f.at(x, mid(0)), QColor(Qt::white));
    QCOMPARE(f.at(x, mid(1)), rgbOf(0xEDEBE0));
    // Row 3 would carry the stripe too, so red here also shows that selection is painted over it.
    QCOMPARE(f.at(x, mid(3)), QColor(Qt::red));
    // A hidden row takes no space and does not count in the stripes.
    f.g.SetRowVisible(1, false);
    f.g.Refresh();
    QCOMPARE(f.at(x, mid(0)), QColor(Qt::white));
    // With row 1 hidden, row 2 is the second row shown and takes the stripe it did not have
    // before.
    QCOMPARE(f.at(x, f.g.RowTop(2, 0) + 3), rgbOf(0xEDEBE0));
    // Without the row highlight and without multi-select a selected row looks like any other.
    f.g.SetFocusRowHighlight(false);
    f.g.Refresh();
    QVERIFY(f.at(x, f.g.RowTop(3, 0) + 3) != QColor(Qt::red));
}

void TestGridView::paintsCellColourAndHeaders()
{
    Fixture f(2, QSize(400, 300));
    f.g.SetThemeColor(5);
    f.g.SetBackColor(0xFFFFFF);
    f.rows(3);
    // Row 1 is a striped row, so the check also shows that a cell's own colour beats the stripe.
    f.g.SetCellBackColor(1, 1, 0x00FF00);
    f.paint();
    const int x = f.g.Columns[1].Left + 40;
    QCOMPARE(f.at(x, f.g.RowTop(1, 0) + 3), QColor(Qt::green));
    QCOMPARE(f.at(x, f.g.RowTop(0, 0) + 3), QColor(Qt::white));
    // The header band is painted over the whole header height; below the rows the background shows.
    const QColor bkg = rgbOf(uint32_t(ZereZive::TranslateColor(f.g.BackColorBkg())));
    QVERIFY(f.at(x, f.g.Metrics.HeaderHeight / 2) != bkg);
    QCOMPARE(f.at(x, f.g.RowTop(2, 0) + f.g.DefaultRowHeight + 10), bkg);
    // The two columns end near 200 pixels, so x = 390 lies to the right of them, beside a row
    // rather than below the rows.
    QCOMPARE(f.at(390, f.g.RowTop(0, 0) + 3), bkg);
}

void TestGridView::paintsProgressAndCheckBoxes()
{
    Fixture f(0, QSize(500, 300));
    f.g.SetThemeColor(5);
    f.g.SetScaleUnits(3);
    f.g.AddColumn("Name", 80);
    f.g.AddColumn("Bar", 101, 4, TypeProgress); // 102 pixels
    f.g.SetRowCheckBoxes(true);
    f.rows(2, "");
    f.g.SetCellProgressValue(0, 1, 50);
    f.g.SetRowHeight(0, 20);
    f.g.SetRowHeight(1, 21);
    f.paint();
    QCOMPARE(f.g.Columns[1].PixelWidth, 102);
    const QColor bar = rgbOf(0x8080FF);
    const int x = f.g.Columns[1].Left;
    const int y = f.g.RowTop(0, 0);
    // Half of 102 pixels is 51, so the bar still covers 49 but no longer 51. It also keeps clear
    // of the cell's left and top edges, as the two last samples show.
    QCOMPARE(f.at(x + 49, y + 10), bar);
    QVERIFY(f.at(x + 51, y + 10) != bar);
    QVERIFY(f.at(x + 1, y + 10) != bar);
    QVERIFY(f.at(x + 10, y + 1) != bar);
    // The row check box, drawn flat, is 14 pixels high and 3 pixels below the row top in a
    // 20-pixel row.
    const QColor frame = rgbOf(0xA0A0A0);
    // The box is centred: (20 - 14) / 2 = 3 pixels above, so the frame runs from 3 to 16, and the
    // pixels just outside it must be free.
    QCOMPARE(f.at(3, y + 3), frame);
    QVERIFY(f.at(3, y + 2) != frame);
    QCOMPARE(f.at(3, y + 16), frame);
    QVERIFY(f.at(3, y + 17) != frame);
    // In a 21-pixel row the halving drops the fraction: 15 pixels high.
    const int y1 = f.g.RowTop(1, 0);
    QCOMPARE(f.at(3, y1 + 3), frame);
    // A box of 15 pixels starting at 3 ends at 17, which leaves 3 pixels below it in the 21-pixel
    // row.
    QCOMPARE(f.at(3, y1 + 17), frame);
}

void TestGridView::paintsTotalsLineAndRowNumbers()
{
    Fixture f(0, QSize(400, 300));
    f.g.SetThemeColor(5);
    f.g.AddColumn("Amount", 1500, 6, TypeNumber);
    f.g.SetTotalsLineShow(true);
    f.g.SetShowRowNumbers(true);
    f.rows(5, "2");
    f.paint();
    const int digit = QFontMetrics(testFont()).horizontalAdvance("5");
    // The number strip has to hold the last row's number plus 5 pixels but is never narrower than
    // 19; five rows need only one digit.
    QCOMPARE(f.g.RowNumberWidth, std::max(19, digit + 5));
    QCOMPARE(f.g.RowLastVisible(), 4);
    // The totals line follows the last row: its band differs from the background.
    const int y = f.g.RowTop(4, 0) + f.g.DefaultRowHeight + f.g.DefaultRowHeight / 2;
    const QColor bkg = rgbOf(uint32_t(ZereZive::TranslateColor(f.g.BackColorBkg())));
    QVERIFY(f.at(f.g.RowNumberWidth + 5, y) != bkg);
    // Five rows holding 2 add up to 10.
    QCOMPARE(f.g.TotalsText(0), QString("10"));
}

void TestGridView::emptyGridRaisesRequestRowData()
{
    Fixture f(2);
    QSignalSpy spy(&f.g, &ZereZive::RequestRowData);
    f.g.SetRedraw(true);
    // Switching redraw on may itself raise the signal, so counting starts afresh before the
    // refresh under test.
    spy.clear();
    f.g.Refresh();
    QCOMPARE(spy.count(), 1);
    // An empty grid asks for row -1, so a handler must not use the argument as a row index without
    // checking it.
    QCOMPARE(spy.at(0).at(0).toInt(), -1);
    spy.clear();
    f.rows(3);
    // With redraw on, each added row raises the signal once with its own index, ending at 2.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.last().at(0).toInt(), 2);
    spy.clear();
    // An unforced paint raises nothing at once and only marks the repaint as pending.
    f.g.PaintGrid(false, false);
    QCOMPARE(spy.count(), 0);
    QVERIFY(f.g.RepaintPending);
}

void TestGridView::badColoursAndFontsDoNotStopPainting()
{
    Fixture f(2);
    f.g.SetThemeColor(5);
    f.rows(3, "a\tb");
    // This colour and the next cannot be translated: one has an unknown system index, the other
    // invalid high bits.
    f.g.SetCellBackColor(0, 0, 0x80000063);
    f.g.SetCellForeColor(1, 0, 0x7F000000);
    f.g.SetGridColor(0xFFFFFFFF);
    f.g.SetCellFontName(2, 1, QStringLiteral("No Such Font Anywhere"));
    // The cell with the unknown font gets a valid colour in the last row. Finding red there shows
    // that painting went on past the bad values in the rows above.
    f.g.SetCellBackColor(2, 1, 0x0000FF);
    const int before = f.g.PaintCount;
    f.paint();
    QVERIFY(f.g.PaintCount > before);
    QCOMPARE(f.at(f.g.Columns[1].Left + 40, f.g.RowTop(2, 0) + 3), QColor(Qt::red));
}

void TestGridView::sortTriangles()
{
    ZereZive g;
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        g.DrawSortArrow(p, 2, 2, 9, 5, 1);  // pointing down: 9, 7, 5, 3, 1 pixels
        g.DrawSortArrow(p, 20, 2, 6, 3, 2); // pointing up: 2, 4, 6 pixels from the top
        g.DrawSortArrow(p, 30, 2, 9, 5, 0); // nothing
    }
    // Counts the pixels that are not white in row y, from x0 up to but not including x1.
    auto inked = [&](int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            n += img.pixelColor(x, y) != QColor(Qt::white);
        return n;
    };
    QCOMPARE(QList<int>({inked(2, 0, 15), inked(3, 0, 15), inked(4, 0, 15), inked(5, 0, 15), inked(6, 0, 15)}),
             QList<int>({9, 7, 5, 3, 1}));
    // The widest line must start exactly at the given x of 2, not merely have the right length.
    QCOMPARE(inked(2, 2, 3), 1);
    QCOMPARE(QList<int>({inked(2, 18, 28), inked(3, 18, 28), inked(4, 18, 28)}), QList<int>({2, 4, 6}));
    QCOMPARE(inked(2, 29, 40) + inked(4, 29, 40), 0);
}

void TestGridView::shadedHeaderBands()
{
    ZereZive g;
    g.SetThemeColor(5);
    QImage img(60, 50, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
        QPainter p(&img);
        // The band size comes from the bottom coordinate, 40, and not from the height of 20, so
        // the same header drawn further down gets wider bands.
        g.PaintHeaderShaded(p, GRect{0, 20, 60, 40}, 1, false, false);
    }
    // Bottom 40 gives bands of round(4.8) = 5 pixels: 20..25, 25..35, 35..40.
    const int32_t to = int32_t(g.ThemeCustomColorTo());
    const QColor c = ZereZive::Rgb(to);
    const QColor lightTop = ZereZive::Rgb(ZereZive::ShiftColor(to, 30));
    // A few steps per channel are allowed, because the samples lie at the ends of colour
    // gradients.
    auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
            && std::abs(a.blue() - b.blue()) <= 3;
    };
    QVERIFY(near(img.pixelColor(30, 20), lightTop));
    QVERIFY(near(img.pixelColor(30, 25), c));
    // The two shifts must be made in this order, as each is clamped: a channel of 2 goes to 0 and
    // then 30, whereas a single shift of 25 would give 27.
    QVERIFY(near(img.pixelColor(30, 35), ZereZive::Rgb(ZereZive::ShiftColor(ZereZive::ShiftColor(to, -5), 30))));
    // The pixels directly above and below stay black: the top coordinate is painted, the bottom
    // one is not.
    QCOMPARE(img.pixelColor(30, 19), QColor(Qt::black));
    QCOMPARE(img.pixelColor(30, 40), QColor(Qt::black));
    // The highlight line at the left and the separator two pixels from the right.
    QCOMPARE(img.pixelColor(0, 30), QColor(Qt::white));
    QCOMPARE(img.pixelColor(58, 30), ZereZive::Rgb(ZereZive::ShiftColor(to, -5)));

    // The office look narrows a hot header by one pixel on the right.
    GRect hot{0, 0, 60, 18};
    QPainter p(&img);
    // The rectangle is changed by the call, so whatever the caller draws next into it uses the
    // narrower width.
    g.PaintHeaderOffice(p, hot, 2);
    QCOMPARE(hot.right, 59);
}

// Each entry holds a function that puts one extreme setting on a filled grid. The grid already has
// three columns and 40 rows at that point, so the row and column numbers used are valid unless the
// entry is about the opposite.
void TestGridView::extremeSettingsStillPaint_data()
{
    using Setter = std::function<void(ZereZive &)>;
    QTest::addColumn<Setter>("set");
    QTest::newRow("huge minimum row height") << Setter([](ZereZive &g) { g.SetMinRowHeight(2000000000); });
    QTest::newRow("negative minimum row height") << Setter([](ZereZive &g) { g.SetMinRowHeight(-2000000000); });
    QTest::newRow("negative offset") << Setter([](ZereZive &g) { g.SetMinVerticalOffset(-1000); });
    QTest::newRow("huge offset") << Setter([](ZereZive &g) { g.SetMinVerticalOffset(100000000); });
    QTest::newRow("many header lines") << Setter([](ZereZive &g) { g.SetColumnHeaderLines(32767); });
    QTest::newRow("wide grid lines") << Setter([](ZereZive &g) { g.SetGridLineWidth(1000000); });
    QTest::newRow("negative grid lines") << Setter([](ZereZive &g) { g.SetGridLineWidth(-4); });
    QTest::newRow("odd styles") << Setter([](ZereZive &g) {
        g.SetThemeStyle(99);
        g.SetFocusRectStyle(-7);
        g.SetFocusRowHighlightStyle(12);
        g.SetGridLines(42);
    });
    QTest::newRow("freeze past the columns") << Setter([](ZereZive &g) { g.SetFreezeAtCol(50); });
    QTest::newRow("row height zero") << Setter([](ZereZive &g) { g.SetRowHeight(0, 0); });
    QTest::newRow("negative row height") << Setter([](ZereZive &g) { g.SetRowHeight(1, -50); });
    QTest::newRow("negative column width") << Setter([](ZereZive &g) { g.SetColWidth(0, -3000); });
    QTest::newRow("alignment outside the codes") << Setter([](ZereZive &g) {
        g.SetCellAlignment(0, 0, 31000);
        g.SetColImageAlignment(0, -3);
        g.SetCaptionAlignment(-1);
    });
    QTest::newRow("image list without images") << Setter([](ZereZive &g) {
        // The grid is given a pointer, so the list is static to outlive this function and the
        // painting that follows.
        static GridImageList empty(0, 0);
        g.SetImageList(&empty);
        g.SetRowImage(0, 7);
        g.SetCellImage(1, 1, 3);
    });
    QTest::newRow("every extra on") << Setter([](ZereZive &g) {
        g.SetShowRowNumbers(true);
        g.SetRowCheckBoxes(true);
        g.SetTotalsLineShow(true);
        g.SetAllowWordWrap(true);
        g.SetAlphaBlendSelection(true);
        g.SetCaption("Caption");
        g.SetFocusRectMode(2);
        g.RowColSet(1, 1);
    });
}

// Takes one grid through a full paint, scrolling, a forced paint, adding and removing. The values
// painted are not compared; what counts is that the calls finish, painting took place and the row
// count holds.
void TestGridView::extremeSettingsStillPaint()
{
    using Setter = std::function<void(ZereZive &)>;
    QFETCH(Setter, set);
    Fixture f(3);
    f.rows(40, "1\ttwo words\t3");
    set(f.g);
    const int before = f.g.PaintCount;
    f.paint();
    f.g.SetScrollValue(1, 20);
    f.g.PaintGrid(true, false);
    f.g.AddItem("more");
    f.g.RemoveRow(0);
    QVERIFY(f.g.PaintCount > before);
    // 40 rows, one added and one removed.
    QCOMPARE(f.g.Rows(), 40);
}


// The last two columns give the state after the focus is lost and after it returns. Hiding applies
// only when switched on, and outside English the position of the mouse decides: over the grid the
// frame stays, away from it the frame goes and does not come back with the focus.
void TestGridView::focusHidesTheFocusRectangle_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("mouseInside");
    QTest::addColumn<bool>("shownAfterOut");
    QTest::addColumn<bool>("shownAfterIn");
    QTest::newRow("not hidden: losing the focus keeps it") << false << true << false << true << true;
    QTest::newRow("english: hidden, then drawn again") << true << true << false << false << true;
    QTest::newRow("other language, mouse over: kept") << true << false << true << true << true;
    QTest::newRow("other language, mouse away: stays hidden") << true << false << false << false << false;
}

void TestGridView::focusHidesTheFocusRectangle()
{
    QFETCH(bool, hide);
    QFETCH(bool, english);
    QFETCH(bool, mouseInside);
    QFETCH(bool, shownAfterOut);
    QFETCH(bool, shownAfterIn);
    Fixture f(2, QSize(400, 300));
    f.g.SetThemeColor(5);
    // Blue highlight and red frame, written with red in the low byte, so that one pixel tells
    // whether the frame is there.
    f.g.SetBackColorSel(0xFF0000);
    f.g.SetFocusRectColor(0x0000FF);
    f.g.SetFocusRectStyle(2);
    f.g.SetFocusRectMode(1);
    f.g.SetFocusRectHide(hide);
    // Both are set by hand, so the outcome depends neither on the language of the machine nor on
    // where the pointer happens to be.
    f.g.IsEnglishLocale = english;
    f.g.MouseInside = mouseInside;
    f.rows(4);
    f.paint();
    f.g.RowColSet(1, -1);
    // The one-pixel frame runs along the top of the current row, over the blue highlight.
    const QPoint frame(f.g.Columns[1].Left + 20, f.g.RowTop(1, 0) + 1);
    auto shown = [&] { return f.at(frame.x(), frame.y()) == QColor(Qt::red); };
    // Checked first, as otherwise a frame that was never drawn would pass for a hidden one.
    QVERIFY(shown());
    // The events are sent straight to the grid and handled before sendEvent returns, so no real
    // window activation is needed and the pixel can be read at once.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&f.g, &out);
    QCOMPARE(shown(), shownAfterOut);
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(&f.g, &in);
    QCOMPARE(shown(), shownAfterIn);
}

void TestGridView::themeChangeRaisedBeforeTheSchemeIsApplied()
{
    Fixture f(2);
    f.g.SetThemeColor(0);
    // Set after the theme, which would otherwise replace it. The red differs from the scheme's own
    // colour, so the handler's reading shows which of the two was in force.
    f.g.SetBackColorSel(0x0000FF);
    f.rows(2);
    f.paint();
    uint32_t seen = 0;
    // The colour is read while the signal is being delivered; reading it afterwards would only
    // show the scheme already applied.
    connect(&f.g, &ZereZive::ThemeChanged, this, [&] { seen = f.g.BackColorSel(); });
    QSignalSpy spy(&f.g, &ZereZive::ThemeChanged);
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&f.g, &change);
    QCOMPARE(spy.count(), 1);
    // The host's handler still sees the colours of before; then the Blue scheme is applied again.
    QCOMPARE(seen, 0x0000FFu);
    QCOMPARE(f.g.BackColorSel(), 0xC56A31u);
}

// Supplies main() with the application object widgets need. The class is declared in a .cpp file,
// so its generated meta-object code has to be included after it.
QTEST_MAIN(TestGridView)
#include "tst_grid_view.moc"
