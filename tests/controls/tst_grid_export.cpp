// The comma-separated export to the desktop folder, and the column order and widths kept in the
// per-user settings store.
#include "ZereZive.h"
#include <QSettings>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

using namespace ZereZiveDefs;

namespace {

// One message box as the grid asked for it, recorded by the hook in place of showing a window.
struct Box {
    QString text;
    int style;
    QString title;
};

// The columns cover the cases the export must handle: a comma in a heading, a number column, a
// check box column and one hidden column. Painting stays off, as only the data matters.
struct Fixture {
    ZereZive g;
    Fixture()
    {
        g.resize(500, 300);
        g.SetRedraw(false);
        g.AddColumn("Name, full", 1500);
        g.AddColumn("Amount", 1000, 6, 1);
        g.AddColumn("Paid", 600, 5, 3);
        g.AddColumn("Hidden", 600, 4, 0, "", "", 4, false, 0, false);
    }
};

} // namespace

// The export and the settings are both sent into one temporary folder, which lives as long as the
// test object. Message boxes go to a hook that records them, so no test waits for a user. Files
// and stored settings remain between tests, and so each test uses its own file or section names.
class TestGridExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QList<Box> boxes;
    // The hook returns this for every box, including the question whether to open the saved file.
    int answer = 7;

    // Gives a marker for a file that cannot be opened, so a failed export is not mistaken for an
    // empty file.
    QString read(const QString &name) const
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("<missing>");
        return QString::fromLocal8Bit(f.readAll());
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(dir.isValid());
        // Has to be set before the first export, or files would land on the real desktop. The
        // folder is not created here; the export makes it.
        ZereZive::DesktopOverride() = dir.filePath("Desktop");
        ZereZive::MessageBoxHook() = [this](const QString &text, int style, const QString &title) {
            boxes << Box{text, style, title};
            return answer;
        };
        QCoreApplication::setOrganizationName("OrchardineTest");
        QCoreApplication::setApplicationName("GridTest");
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("settings"));
        // QSettings built from an organisation and application name uses the native format
        // whatever the default format is, so that path is redirected as well.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath("settings"));
    }
    // Runs before each test function and each data row, so box counts start from zero.
    void init() { boxes.clear(); }

    void fileText_data();
    void fileText();
    void checkBoxCellsAsNumbers();
    void badCheckBoxTextKeepsTheOldFile();
    void noRowsNoFile();
    void unwritableFolder();
    void columnOrderRoundTrip();
    void storedOrderMustBeAPermutation_data();
    void storedOrderMustBeAPermutation();
    void columnWidthsRoundTrip();
};

// Every cell ends with a comma, including the last. Commas inside a text become blanks, which
// gives two blanks in Name  full, while quotes and line breaks are written as they are. The totals
// line comes last, without a line break.
void TestGridExport::fileText_data()
{
    QTest::addColumn<bool>("visibleCols");
    QTest::addColumn<bool>("visibleRows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("visible columns") << true << false
        << "Fees\r\nName  full,Amount,Paid,\r\nSharma  A.,1500,True,\r\nsaid \"hi\",2.5,False,\r\n"
           "line\r\nbreak,,,\r\n,Total 1502.5,,";
    QTest::newRow("all columns") << false << false
        << "Fees\r\nName  full,Amount,Paid,Hidden,\r\nSharma  A.,1500,True,h1,\r\nsaid \"hi\",2.5,False,h2,\r\n"
           "line\r\nbreak,,,,\r\n,Total 1502.5,,,";
    // The hidden row still leaves its line break, and its 2.5 stays in the total: 1500 + 2.5 =
    // 1502.5.
    QTest::newRow("hidden rows give empty lines") << true << true
        << "Fees\r\nName  full,Amount,Paid,\r\nSharma  A.,1500,True,\r\n\r\nline\r\nbreak,,,\r\n,Total 1502.5,,";
}

void TestGridExport::fileText()
{
    QFETCH(bool, visibleCols);
    QFETCH(bool, visibleRows);
    QFETCH(QString, expected);
    Fixture f;
    f.g.SetCaption("Fees");
    f.g.AddItem("Sharma, A.\t1500\tTrue\th1");
    f.g.AddItem("said \"hi\"");
    f.g.SetCellText(1, 1, "2.5");
    f.g.SetCellText(1, 2, "False");
    f.g.SetCellText(1, 3, "h2");
    f.g.AddItem(QStringLiteral("line\r\nbreak"));
    f.g.SetRowVisible(1, false);
    f.g.SetTotalsLineShow(true);
    f.g.SetTotalsLineCaption(1, "Total");
    f.g.SetColFormat(1, "#,##0.00"); // the export writes the plain number
    f.g.ExportGrid("Fees", visibleCols, visibleRows);
    QCOMPARE(read("Desktop/Fees.csv"), expected);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QString("File Fees.csv was saved to your desktop.\r\nDo you want to open it?"));
    QCOMPARE(boxes[0].style, 36);
    // A second export of the same name replaces the file.
    f.g.SetCaption(QString());
    f.g.ExportGrid("Fees", visibleCols, visibleRows);
    // Without a caption the file starts with the headings; no empty first line is written.
    QVERIFY(read("Desktop/Fees.csv").startsWith("Name  full,"));
}

void TestGridExport::checkBoxCellsAsNumbers()
{
    Fixture f;
    f.g.AddItem("a\t1\tTrue");
    f.g.AddItem("b\t2\tfalse");
    f.g.AddItem("c\t3");   // an empty box is an unticked one
    f.g.AddItem("d\t4\t7");
    // The last argument asks for ticks as numbers, -1 or 0. Any number other than 0 counts as
    // ticked, so 7 gives -1.
    f.g.ExportGrid("Ticks", true, false, false);
    QCOMPARE(read("Desktop/Ticks.csv"), QString("Name  full,Amount,Paid,\r\na,1,-1,\r\nb,2,0,\r\nc,3,0,\r\nd,4,-1,\r\n"));
}

// The text maybe is neither a truth word nor a number and ends the export with error 13. By then
// row one has been handled, so the old file can survive only if it is not overwritten before all
// rows are converted.
void TestGridExport::badCheckBoxTextKeepsTheOldFile()
{
    Fixture f;
    f.g.AddItem("a\t1\tTrue");
    f.g.ExportGrid("Keep", true, false, false);
    const QString first = read("Desktop/Keep.csv");
    f.g.AddItem("b\t2\tmaybe");
    boxes.clear();
    f.g.ExportGrid("Keep", true, false, false);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QString("ZereZive.Export"));
    QCOMPARE(boxes[0].style, 16);
    QVERIFY(boxes[0].text.startsWith("Error# 13\r\n"));
    QCOMPARE(read("Desktop/Keep.csv"), first);
    // No second file with this name may be left behind by the failed export.
    QCOMPARE(QDir(dir.filePath("Desktop")).entryList(QDir::Files).filter("Keep").size(), 1);
}

void TestGridExport::noRowsNoFile()
{
    Fixture f;
    f.g.ExportGrid("Empty");
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, QString("No grid rows to export."));
    QCOMPARE(boxes[0].style, 64);
    QVERIFY(!QFile::exists(dir.filePath("Desktop/Empty.csv")));
}

void TestGridExport::unwritableFolder()
{
    Fixture f;
    f.g.AddItem("a\t1");
    const QString saved = ZereZive::DesktopOverride();
    // A folder that is a file cannot take the export.
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZereZive::DesktopOverride() = dir.filePath("blocker");
    f.g.ExportGrid("Nowhere");
    // Restored before the checks: a failing QCOMPARE leaves the function at once, and later tests
    // would then export to the blocked path.
    ZereZive::DesktopOverride() = saved;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QString("ZereZive.Export"));
    QVERIFY(boxes[0].text.startsWith("Error# 75\r\n"));
}

void TestGridExport::columnOrderRoundTrip()
{
    Fixture f;
    QSignalSpy changed(&f.g, &ZereZive::ColumnOrderChanged);
    f.g.ColumnOrder = {2, 0, 3, 1};
    f.g.ColOrderSave("frmTest.lv1");
    f.g.ColOrderRestore();
    QCOMPARE(f.g.ColumnOrder, (std::vector<int>{0, 1, 2, 3}));
    f.g.ColOrderLoad("frmTest.lv1");
    QCOMPARE(f.g.ColumnOrder, (std::vector<int>{2, 0, 3, 1}));
    // One signal comes from the restore and one from the load; writing ColumnOrder directly and
    // saving it send none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.last().at(0).toInt(), 0);
    // Another grid of the same window keeps its own section.
    f.g.ColOrderRestore();
    f.g.ColOrderLoad("frmTest.lv2");
    // Nothing is stored for lv2, so the restored order stays.
    QCOMPARE(f.g.ColumnOrder, (std::vector<int>{0, 1, 2, 3}));
    QSettings s("OrchardineTest", "GridTest");
    // Count holds the last position, not the number of columns: four columns give 3. Each position
    // is a key whose value is the column shown there.
    QCOMPARE(s.value("frmTest.lv1/Count").toString(), QString("3"));
    QCOMPARE(s.value("frmTest.lv1/0").toString(), QString("2"));
}

// Four columns need Count 3 and each of 0 to 3 exactly once. A repeated or out-of-range column
// would show one column twice or point outside the grid, so the whole stored order is refused.
void TestGridExport::storedOrderMustBeAPermutation_data()
{
    QTest::addColumn<QStringList>("stored"); // Count, then the positions
    QTest::newRow("a column twice") << QStringList{"3", "0", "0", "1", "2"};
    QTest::newRow("a column beyond the last") << QStringList{"3", "0", "1", "2", "9"};
    QTest::newRow("a negative column") << QStringList{"3", "-1", "1", "2", "0"};
    QTest::newRow("a count of another grid") << QStringList{"4", "3", "2", "1", "0"};
}

void TestGridExport::storedOrderMustBeAPermutation()
{
    QFETCH(QStringList, stored);
    {
        QSettings s("OrchardineTest", "GridTest");
        // Clears the keys left by the previous data row, since all rows use the same section.
        s.remove("frmBad");
        s.beginGroup("frmBad");
        s.setValue("Count", stored[0]);
        for (int i = 1; i < stored.size(); ++i)
            s.setValue(QString::number(i - 1), stored[i]);
    }
    Fixture f;
    QSignalSpy changed(&f.g, &ZereZive::ColumnOrderChanged);
    f.g.ColOrderLoad("frmBad");
    QCOMPARE(f.g.ColumnOrder, (std::vector<int>{0, 1, 2, 3}));
    // A refused order leaves the columns alone and sends no signal.
    QCOMPARE(changed.count(), 0);
}

void TestGridExport::columnWidthsRoundTrip()
{
    Fixture f;
    f.g.SetColWidth(0, 2250);
    f.g.SetColWidth(2, 333.5);
    f.g.ColWidthsSave("frmWidths");
    f.g.SetColWidth(0, 100);
    f.g.SetColWidth(2, 100);
    f.g.ColWidthsLoad("frmWidths");
    QCOMPARE(f.g.ColWidth(0), 2250.0);
    // The fraction survives storage, so widths are not rounded to whole twips.
    QCOMPARE(f.g.ColWidth(2), 333.5);
    // 2250 / 15 twips = 150 pixels: loading must update the pixel width as well as the stored
    // width.
    QCOMPARE(f.g.Columns[0].PixelWidth, 150);
    // Nothing stored: the widths stay.
    f.g.SetColWidth(1, 777);
    f.g.ColWidthsLoad("frmNothing");
    QCOMPARE(f.g.ColWidth(1), 777.0);
    // No columns: the out-of-range error.
    ZereZive empty;
    try {
        empty.ColWidthsSave("x");
        QFAIL("expected an error");
    } catch (const ZereZiveError &e) {
        QCOMPARE(e.number(), 9);
    }
}

QTEST_MAIN(TestGridExport)
#include "tst_grid_export.moc"
