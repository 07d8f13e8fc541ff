// The spreadsheet export helper: what lands in the workbook (read back from the file), the names of
// new workbooks, failures that leave nothing behind, and the message when no program opens the file.
#include "WriteSizeLimit.h"
#include "Messages.h"
#include "dues/DuesExport.h"
#include "export/ExportAndOpen.h"
#include "export/WorkbookCheck.h"
#include "registers/DayBook.h"
#include "registers/DayBookExport.h"
#include "frmCRViewer.h"
#include "ProgressStopper.h"
#include "XlsxReadBack.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace SpreadsheetExport;

namespace {

// A dues list of the given columns with one row of the given texts (column 0, the id, left out).
Dues::ListTable duesList(const QVector<Dues::Column> &columns, const QStringList &row)
{
    Dues::ListTable t;
    t.columns = columns;
    t.rows = {QStringList{QStringLiteral("1")} + row};
    return t;
}

QVector<Dues::Column> feesDuesColumns(int feeHeads)
{
    QVector<Dues::Column> c{{"ID", 0, false}, {"Month", 1000, false}, {"Adm. No.", 1000, false}, {"Roll No.", 1000, false},
                            {"Name", 2000, false}, {"Father", 2000, false}};
    for (int i = 1; i <= feeHeads; ++i)
        c.push_back({QStringLiteral("Fee Head %1").arg(i), -1, true});
    c.push_back({"Transport", -1, true});
    c.push_back({"Total", -1, false});
    return c;
}

QStringList feesDuesRow(int feeHeads)
{
    QStringList r{"Apr", "A102", "7", "Bilal Khan", "Imran Khan"};
    for (int i = 0; i <= feeHeads; ++i)
        r << QStringLiteral("1250.00");
    return r << QStringLiteral("2500.00");
}

const QVector<Dues::Column> kDefaulterColumns{{"ID", 0, false},       {"Month", 1000, false},   {"Regn No.", 1000, false},
                                             {"Roll No.", 1000, false}, {"Name", 2000, false},    {"Father", 2000, false},
                                             {"Class", 1200, false},    {"Sec", 800, false},      {"Phone", 1500, false},
                                             {"Mobile", 1800, false},   {"Pending Amt", 1500, true}};

// The sheets the page set-up is checked on, by name.
Sheet pageSetUpSheet(const QString &name)
{
    if (name == QLatin1String("short defaulters list"))
        return Dues::defaultersSheet(duesList(kDefaulterColumns, {"Apr", "A102", "7", "Bilal Khan", "Imran Khan", "I", "A", "", "98765",
                                                                  "1200.00"}));
    if (name == QLatin1String("defaulters list of long texts")) {
        // The months and the names fill their columns to the widest a column gets: the months, the
        // registration and roll numbers take half the page, the name no longer repeats. Repeated, the
        // roll number would cost a third page across: the months and the registration number repeat,
        // the roll number and the name print on the first page, the father and the rest on the second.
        const QString months = QStringLiteral("Apr, May, Jun, Jul, Aug, Sep, Oct, Nov, Dec, Jan, Feb, Mar, Apr, May, Jun, Jul");
        const QString longName = QString(70, QLatin1Char('N'));
        return Dues::defaultersSheet(duesList(kDefaulterColumns, {months, "A102", "7", longName, longName, "I", "A", "", "98765", "1200.00"}));
    }
    if (name == QLatin1String("demand register with & in its month"))
        return Dues::demandRegisterSheet(duesList({{"ID", 0, false}, {"Class", 1000, false}, {"Sec.", 800, false}, {"Total", 1200, true}},
                                                  {"I", "A", "500.00"}),
                                         QStringLiteral("April & May"));
    if (name == QLatin1String("fees dues of three heads"))
        return Dues::feesDuesSheet(duesList(feesDuesColumns(3), feesDuesRow(3)), QStringLiteral("I"), {"Apr"});
    if (name == QLatin1String("fees dues of thirty heads"))
        return Dues::feesDuesSheet(duesList(feesDuesColumns(30), feesDuesRow(30)), QStringLiteral("I"), {"Apr"});
    if (name == QLatin1String("day book with student details, twenty heads")) {
        QVector<Registers::FeeHead> heads;
        for (int i = 1; i <= 20; ++i)
            heads.push_back({i, QStringLiteral("Head %1").arg(i)});
        Registers::ListTable t = Registers::dayBookColumns(heads, Registers::DayBookLayout::StudentDetails);
        Registers::ListRow r;
        r.cells = QStringList{"1", "01-04-2026", "1", "Apr", "A102", "Bilal Khan", "I"};
        while (r.cells.size() < t.columnCount())
            r.cells << QStringLiteral("1250.00");
        t.rows = {r};
        return Registers::dayBookSheet(t, QDate(2026, 4, 1), QDate(2027, 3, 31));
    }
    if (name == QLatin1String("six key columns and 24 amounts")) {
        // Six key columns of 16 letters take 45 % of a page at 60 %, leaving room for 11 amounts of 9
        // letters: 24 of them would take three pages across. With five of them repeated two pages do,
        // the sixth key column printing with the first band's amounts (F to Q, then R to AD).
        Sheet s;
        for (int c = 1; c <= 6; ++c)
            s.setText(1, c, QString(16, QLatin1Char('k')));
        for (int c = 7; c <= 30; ++c)
            s.setText(1, c, QString(9, QLatin1Char('9')));
        s.setPrintSetup({QString(), 0, false, 1, 6, 2});
        return s;
    }
    // n columns of 19-letter texts, nothing else: 11 of them fit one page wide at 61 %, 12 would
    // need 56 %.
    const int n = name.section(QLatin1Char(' '), 0, 0).toInt();
    Sheet s;
    for (int c = 1; c <= n; ++c)
        s.setText(1, c, QString(19, QLatin1Char('x')));
    return s;
}

// The columns that begin the pages across after the first, by letter ("I,Q").
QString breakColumns(const XlsxReadBack::Workbook &wb)
{
    QStringList letters;
    for (int c : wb.columnBreaks)
        letters << XlsxReadBack::ref(1, c).chopped(1);
    return letters.join(QLatin1Char(','));
}

} // namespace

class tst_Export : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_opened;

    QStringList filesIn(const QString &dir) const
    {
        return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir d(m_dir.path());
        d.removeRecursively();
        QDir().mkpath(m_dir.path());
        setFolder(m_dir.path());
        setCharacterPixels(7);   // Calibri's width, whatever font this computer has
        m_opened.clear();
        setOpener([this](const QString &f) {
            m_opened << f;
            return true;
        });
    }
    void cleanup()
    {
        setOpener({});
        setFolder(QString());
        setCharacterPixels(0);
        frmCRViewer::setProgressTiming(500, 30);
    }

    void cellsReadBack()
    {
        Sheet s;
        s.setHeading(1, 3, QStringLiteral("FEES DUES REPORT FOR THE CLASS : <All Classes>"), true);
        s.setText(2, 1, QStringLiteral("Fees -->"), true);
        s.setText(2, 2, QStringLiteral("Month"), true);
        s.setNumber(4, 1, 1);
        s.setText(4, 2, QStringLiteral("Apr"));
        s.setAmountText(4, 3, QStringLiteral("1500"));
        s.setAmountText(4, 4, QStringLiteral("1234.5"));
        s.setAmountText(5, 4, QStringLiteral("2734.50"), true);
        s.setAmountText(4, 5, QStringLiteral("A-12"));
        s.setAmountText(4, 6, QStringLiteral("-12.5"));
        s.setText(4, 7, QString());

        const QString file = write(s, QStringLiteral("Fees Dues"));
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(m_dir.path()).absoluteFilePath());
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(file);
        QVERIFY(wb.ok);
        QCOMPARE(wb.cellText("C1"), QStringLiteral("FEES DUES REPORT FOR THE CLASS : <All Classes>"));
        QVERIFY(wb.cells["C1"].bold);
        QCOMPARE(wb.cellText("A2"), QStringLiteral("Fees -->"));
        QVERIFY(wb.cells["B2"].bold);
        QVERIFY(wb.cells["A4"].isNumber);
        QCOMPARE(wb.cellText("A4"), QStringLiteral("1"));
        QVERIFY(!wb.cells["A4"].bold);
        QCOMPARE(wb.cellText("B4"), QStringLiteral("Apr"));
        QVERIFY(wb.cells["C4"].isNumber);
        QCOMPARE(wb.cellText("C4").toDouble(), 1500.0);
        QCOMPARE(wb.cells["C4"].numberFormat, QString());
        QCOMPARE(wb.cellText("D4").toDouble(), 1234.5);
        QVERIFY(wb.cells["D5"].isNumber);
        QCOMPARE(wb.cellText("D5").toDouble(), 2734.5);
        QCOMPARE(wb.cells["D5"].numberFormat, QStringLiteral("0.00"));
        QVERIFY(wb.cells["D5"].bold);
        QVERIFY(!wb.cells["E4"].isNumber);
        QCOMPARE(wb.cellText("E4"), QStringLiteral("A-12"));
        QCOMPARE(wb.cellText("F4").toDouble(), -12.5);
        QVERIFY(!wb.has("A7"));
        // The title runs across its row: its column fits the amounts below it; a column of short
        // texts keeps the usual width, one of longer texts fits the longest.
        QVERIFY2(wb.widths.value(3) >= 8.0 && wb.widths.value(3) < 12.0, qPrintable(QString::number(wb.widths.value(3))));
        QVERIFY(wb.widths.value(2) >= 8.0 && wb.widths.value(2) < 12.0);
        QVERIFY(wb.widths.value(1) >= QStringLiteral("Fees -->").size() * 1.1);
        QVERIFY(!filesIn(m_dir.path()).join(' ').contains(QLatin1String(".part")));
    }

    // A short dues list with a long title prints on one landscape page: each column as wide as its
    // own texts, the title reaching over the columns beside it and inside what prints.
    void printsOnePageWide()
    {
        Dues::ListTable t;
        for (const char *h : {"#", "Month", "Adm. No.", "Name", "Tuition", "Total"})
            t.columns.push_back({QString::fromLatin1(h), -1, QByteArray(h).startsWith('T')});
        t.rows = {{"1", "Apr", "A102", "Bilal Khan", "500.00", "500.00"}, {"", "", "     Totals", "", "500.00", "500.00"}};
        t.hasTotals = true;
        const Sheet sheet = Dues::feesDuesSheet(t, QStringLiteral("<All Classes>"), {"Apr", "May", "Jun", "Jul", "Aug", "Sep"});
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(write(sheet, QStringLiteral("Fees Dues")));
        QVERIFY(wb.ok);
        QVERIFY(wb.cellText("C1").size() > 80);
        // Column C holds "Adm. No." and "     Totals" below the title.
        QVERIFY2(wb.widths.value(3) >= 11.0 && wb.widths.value(3) < 14.0, qPrintable(QString::number(wb.widths.value(3))));
        QVERIFY(wb.widths.value(4) >= QStringLiteral("Bilal Khan").size());
        QCOMPARE(wb.orientation, QStringLiteral("landscape"));
        QVERIFY(wb.fitToPage);
        QCOMPARE(wb.fitToWidth, 1);
        QCOMPARE(wb.fitToHeight, 0);
        // The title reaches past the list's last column F; what prints takes it in whole.
        const QString area = wb.printArea.section(QLatin1Char('!'), 1).remove(QLatin1Char('$'));
        QVERIFY2(area.startsWith(QStringLiteral("A1:")) && area.endsWith(QStringLiteral("5")), qPrintable(wb.printArea));
        const QString lastColumn = area.mid(3).remove(QRegularExpression(QStringLiteral("\\d")));
        QVERIFY2(lastColumn.size() == 1 && lastColumn > QStringLiteral("F"), qPrintable(wb.printArea));
        double across = 0;
        for (int c = 3; c <= lastColumn[0].unicode() - 'A' + 1; ++c)
            across += wb.widths.value(c, 8.43);
        QVERIFY2(across >= wb.cellText("C1").size() * 1.1, qPrintable(QString::number(across)));
    }

    // How each kind of sheet prints: one page wide while that keeps the print at 60 % or more, else
    // at 60 % with the key columns repeated across and the columns shared evenly over the fewest pages
    // across; the captions repeated down; a title in pieces, or any title of a sheet wider than a page,
    // whole in the page heading and its rows left off paper.
    void pageSetUp_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("scale");   // 0: scaled to one page wide
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("firstPrinted");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("breaks");   // the first column of each page across but the first

        QTest::newRow("narrow: a title in pieces") << "short defaulters list" << 0 << "&C&BDEFAULTERS LIST" << "$A$3" << "Sheet1!$3:$3" << "";
        QTest::newRow("narrow: & in the title") << "demand register with & in its month" << 0
                                                << "&C&BDEMAND REGISTER FOR THE MONTH OF April && May" << "$A$3" << "Sheet1!$3:$3" << "";
        QTest::newRow("narrow: a title in one cell") << "fees dues of three heads" << 0 << "" << "$A$1" << "Sheet1!$1:$3" << "";
        QTest::newRow("wide: a title in one cell") << "fees dues of thirty heads" << 60
                                                   << "&C&BFEES DUES REPORT FOR THE CLASS : I   FOR THE MONTH OF Apr, " << "$A$2"
                                                   << "Sheet1!$A:$E,Sheet1!$2:$3" << "Q,AB";
        QTest::newRow("wide: key columns up to half a page, fewer where that saves a page")
            << "defaulters list of long texts" << 60 << "&C&BDEFAULTERS LIST" << "$A$3" << "Sheet1!$A:$B,Sheet1!$3:$3" << "E";
        QTest::newRow("wide: the receipt and its student") << "day book with student details, twenty heads" << 60
                                                           << "&C&BFEES DAY BOOK FROM 01-04-2026 TO 31-03-2027" << "$A$3"
                                                           << "Sheet1!$A:$F,Sheet1!$3:$3" << "T";
        QTest::newRow("wide: fewer key columns where all of them cost a page") << "six key columns and 24 amounts" << 60 << "" << "$A$1"
                                                                                << "Sheet1!$A:$E,Sheet1!$1:$1" << "R";
        QTest::newRow("61 % for one page wide") << "11 columns" << 0 << "" << "$A$1" << "" << "";
        // Eleven columns fit a page at 60 %: twelve print six and six, not eleven and one; twenty-four
        // eight, eight and eight.
        QTest::newRow("56 % for one page wide: two even pages") << "12 columns" << 60 << "" << "$A$1" << "" << "G";
        QTest::newRow("three even pages") << "24 columns" << 60 << "" << "$A$1" << "" << "I,Q";
    }

    void pageSetUp()
    {
        QFETCH(QString, sheet);
        QFETCH(int, scale);
        QFETCH(QString, heading);
        QFETCH(QString, firstPrinted);
        QFETCH(QString, repeated);
        QFETCH(QString, breaks);
        const Sheet s = pageSetUpSheet(sheet);
        QCOMPARE(onePageWideScale(s) >= kReadableScale, scale == 0);
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(write(s, QStringLiteral("Page Set-up")));
        QVERIFY(wb.ok);
        QCOMPARE(wb.orientation, QStringLiteral("landscape"));
        QCOMPARE(wb.fitToPage, scale == 0);
        if (scale == 0) {
            QCOMPARE(wb.fitToWidth, 1);
            QCOMPARE(wb.fitToHeight, 0);
        } else {
            QCOMPARE(wb.scale, scale);
        }
        QCOMPARE(wb.pageHeading, heading);
        QVERIFY2(wb.printArea.startsWith(QStringLiteral("Sheet1!") + firstPrinted + QLatin1Char(':')), qPrintable(wb.printArea));
        QCOMPARE(wb.printTitles, repeated);
        QCOMPARE(breakColumns(wb), breaks);
    }

    // The bands are cut for the font the sheet prints in: where a wider font stands in for Calibri
    // (nine pixels to a character against seven), eighteen columns print six to a page, not nine.
    void bandsFollowTheFontThatPrints_data()
    {
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QString>("breaks");
        QTest::newRow("Calibri") << 7.0 << "J";
        QTest::newRow("a wider font in its place") << 9.0 << "G,M";
    }

    void bandsFollowTheFontThatPrints()
    {
        QFETCH(double, pixels);
        QFETCH(QString, breaks);
        setCharacterPixels(pixels);
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(write(pageSetUpSheet(QStringLiteral("18 columns")), QStringLiteral("Font")));
        QVERIFY(wb.ok);
        QCOMPARE(wb.scale, 60);
        QCOMPARE(breakColumns(wb), breaks);
    }

    void wholeSheetBold()
    {
        Sheet s;
        s.setAllBold(true);
        s.setText(1, 1, QStringLiteral("DEFAULTERS "));
        s.setText(1, 2, QStringLiteral("LIST"));
        s.setText(3, 1, QStringLiteral("Pending Amt"));
        s.setAmountText(4, 1, QStringLiteral("1200.00"));
        const XlsxReadBack::Workbook wb = XlsxReadBack::read(write(s, QStringLiteral("Defaulters List")));
        QVERIFY(wb.ok);
        for (const QString &r : {QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A3"), QStringLiteral("A4")})
            QVERIFY2(wb.cells[r].bold, qPrintable(r));
        QCOMPARE(wb.cells["A4"].numberFormat, QStringLiteral("0.00"));
        QCOMPARE(wb.cellText("A1"), QStringLiteral("DEFAULTERS "));
    }

    void namesSayWhatAndWhenAndNeverRepeat()
    {
        const QDateTime when(QDate(2026, 12, 12), QTime(17, 5, 9));
        const QString first = newFileName(m_dir.path(), QStringLiteral("Fees Dues"), when);
        QCOMPARE(QFileInfo(first).fileName(), QStringLiteral("Fees Dues 2026-12-12 17.05.09.xlsx"));
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(QFileInfo(newFileName(m_dir.path(), QStringLiteral("Fees Dues"), when)).fileName(),
                 QStringLiteral("Fees Dues 2026-12-12 17.05.09 (2).xlsx"));
        QCOMPARE(QFileInfo(newFileName(m_dir.path(), QStringLiteral("Class 1/A: \"x\""), when)).fileName(),
                 QStringLiteral("Class 1-A- -x- 2026-12-12 17.05.09.xlsx"));

        // Two exports in the same second: two files, the first one untouched.
        Sheet a, b;
        a.setText(1, 1, QStringLiteral("first"));
        b.setText(1, 1, QStringLiteral("second"));
        const QString fa = write(a, QStringLiteral("Twice"));
        const QString fb = write(b, QStringLiteral("Twice"));
        QVERIFY(fa != fb);
        QCOMPARE(XlsxReadBack::read(fa).cellText("A1"), QStringLiteral("first"));
        QCOMPARE(XlsxReadBack::read(fb).cellText("A1"), QStringLiteral("second"));
    }

    void failureLeavesNothingAndSaysSo()
    {
        // The folder cannot be made: a file stands where a folder of its path should be.
        const QString blocker = QDir(m_dir.path()).filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        setFolder(QDir(blocker).filePath(QStringLiteral("Documents")));
        Sheet s;
        s.setText(1, 1, QStringLiteral("x"));
        QVERIFY_THROWS_EXCEPTION(ExportError, write(s, QStringLiteral("Fees Dues")));

        Msg::ScriptGuard boxes;
        QCOMPARE(exportAndOpen(s, QStringLiteral("Fees Dues")), QString());
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Error No. : 75\r")));
        QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(blocker)));
        QVERIFY(boxes.last().text.endsWith(QStringLiteral("please contact your Program vendor.")));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), QStringList{QStringLiteral("blocker")});
    }

    void partsThatCannotBeKeptAreRefused()
    {
        // The library keeps a workbook's parts in the temporary folder while it packs them and does not hear
        // when they cannot be written there (the folder full): the fees dues workbook is read back, refused with
        // the folder named and what to do, no file is left and the earlier workbook stays as it was.
        Dues::ListTable list;
        list.columns = feesDuesColumns(3);
        for (int i = 1; i <= 3000; ++i)
            list.rows << (QStringList{QString::number(i)} + feesDuesRow(3));
        const Sheet sheet = Dues::feesDuesSheet(list, QStringLiteral("<All Classes>"), {QStringLiteral("Apr")});
        Msg::ScriptGuard boxes;
        const QString earlier = exportAndOpen(sheet, QStringLiteral("Fees Dues"));
        QVERIFY(!earlier.isEmpty());
        QVERIFY(QFileInfo(earlier).size() < 256 * 1024);   // the packed workbook fits under the limit below ...
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray earlierBytes = f.readAll();
        f.close();
        QVERIFY(XlsxReadBack::part(earlier, QStringLiteral("xl/worksheets/sheet1.xml")).size() > 1024 * 1024);   // ... its sheet does not
        m_opened.clear();
        {
            FileSizeLimit full(256 * 1024);
            QCOMPARE(exportAndOpen(sheet, QStringLiteral("Fees Dues")), QString());
        }
        QCOMPARE(boxes.shown().size(), 1);
        const QString said = boxes.last().text;
        QVERIFY2(said.contains(QStringLiteral("temporary folder \"%1\"").arg(QDir::toNativeSeparators(QDir::tempPath()))), qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("then export again")), qPrintable(said));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(filesIn(m_dir.path()), QStringList{QFileInfo(earlier).fileName()});
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), earlierBytes);
    }

    void aPartWithOtherBytesIsNotWhole_data()
    {
        QTest::addColumn<int>("changedAt");   // where a byte of the workbook is changed: -1 none
        QTest::addColumn<bool>("whole");
        QTest::newRow("as written") << -1 << true;
        // The CRC-32 the directory keeps of the first part: the part is as long as it says, its bytes not its own.
        QTest::newRow("a part's bytes not the ones packed") << 16 << false;
    }

    void aPartWithOtherBytesIsNotWhole()
    {
        QFETCH(int, changedAt);
        QFETCH(bool, whole);
        Sheet s;
        s.setText(1, 1, QStringLiteral("Fees"));
        const QString file = write(s, QStringLiteral("Read Back"));
        QVERIFY(QFileInfo(file).isFile());
        QCOMPARE(SpreadsheetExport::firstPartNotWhole(file), QString());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
        QVERIFY(directory > 0);
        if (changedAt >= 0)
            bytes[directory + changedAt] = char(bytes[directory + changedAt] ^ 0x5a);
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        const QString first = QString::fromUtf8(bytes.mid(directory + 46, (uchar(bytes[directory + 28]) | uchar(bytes[directory + 29]) << 8)));
        QCOMPARE(SpreadsheetExport::firstPartNotWhole(file), whole ? QString() : first);
    }

    void writeFailureRemovesThePart()
    {
        // A cell outside the sheet makes the writer fail half-way: no file of any name stays.
        Sheet s;
        s.setText(1, 1, QStringLiteral("x"));
        s.setText(2000000, 1, QStringLiteral("beyond the last row"));
        QVERIFY_THROWS_EXCEPTION(ExportError, write(s, QStringLiteral("Too Long")));
        QCOMPARE(filesIn(m_dir.path()), QStringList());
    }

    void opensOrSaysWhere()
    {
        Sheet s;
        s.setText(1, 1, QStringLiteral("x"));
        Msg::ScriptGuard boxes;
        const QString opened = exportAndOpen(s, QStringLiteral("Opened"));
        QCOMPARE(m_opened, QStringList{opened});
        QVERIFY(boxes.shown().isEmpty());

        setOpener([](const QString &) { return false; });
        const QString notOpened = exportAndOpen(s, QStringLiteral("Not Opened"));
        QVERIFY(QFileInfo(notOpened).isFile());
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().text, notOpenedMessage(notOpened));
        QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(notOpened)));
    }

    // The sheet is laid out and the workbook written on a thread of their own while the window's thread goes
    // on answering: the sheet's maker waits here for three ticks of a timer of the window's thread (made on the
    // window's thread, it would wait in vain). The file opens on the window's thread once the work has ended.
    void workRunsOffTheWindowsThread()
    {
        frmCRViewer::setProgressTiming(500, 30);
        std::atomic<int> ticks{0};
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start();
        QThread *madeOn = nullptr;
        QThread *openedOn = nullptr;
        setOpener([&](const QString &f) {
            openedOn = QThread::currentThread();
            m_opened << f;
            return true;
        });
        const QString written = exportAndOpen(
            [&](const Reports::Progress &) {
                madeOn = QThread::currentThread();
                QElapsedTimer waited;
                waited.start();
                while (ticks < 3 && waited.elapsed() < 20000)
                    std::this_thread::yield();
                Sheet s;
                s.setText(1, 1, QStringLiteral("ticks %1").arg(ticks >= 3 ? "seen" : "missed"));
                return s;
            },
            QStringLiteral("Off The Thread"));
        QVERIFY(madeOn && madeOn != qApp->thread());
        QVERIFY(ticks >= 3);
        QCOMPARE(m_opened, QStringList{written});
        QCOMPARE(openedOn, qApp->thread());
        QCOMPARE(XlsxReadBack::read(written).cellText("A1"), QStringLiteral("ticks seen"));
    }

    // A long writing shows the progress bar with Cancel. Cancel, Escape or the box's close stop it at
    // whichever step it is pressed: no new file, no part of one, an earlier workbook of the same list
    // untouched, nothing opened and no message. Not stopped, the workbook is whole.
    void stoppedWritingLeavesNoFile_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("how");
        for (const auto how : {ProgressStopper::How::Cancel, ProgressStopper::How::Escape, ProgressStopper::How::Close}) {
            QTest::addRow("%s half-way through the rows", ProgressStopper::name(how)) << "Writing the spreadsheet..." << 0.5 << int(how);
            QTest::addRow("%s while the file is packed", ProgressStopper::name(how)) << "Saving the spreadsheet..." << 0.0 << int(how);
        }
    }

    void stoppedWritingLeavesNoFile()
    {
        QFETCH(QString, step);
        QFETCH(double, fraction);
        QFETCH(int, how);
        frmCRViewer::setProgressTiming(0, 0);
        Sheet s;
        s.setText(1, 1, QStringLiteral("Name"), true);
        for (int r = 2; r <= 601; ++r) {
            s.setText(r, 1, QStringLiteral("Student %1").arg(r));
            for (int c = 2; c <= 8; ++c)
                s.setNumber(r, c, r * 10 + c, QStringLiteral("0.00"));
        }
        Msg::ScriptGuard boxes;
        const QString earlier = exportAndOpen(s, QStringLiteral("Fees Dues"));
        QVERIFY(!earlier.isEmpty());
        QFile f(earlier);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray earlierBytes = f.readAll();
        f.close();
        const XlsxReadBack::Workbook whole = XlsxReadBack::read(earlier);
        QVERIFY(whole.ok);
        QCOMPARE(whole.cells.size(), 8 * 600 + 1);
        QCOMPARE(whole.cellText("A601"), QStringLiteral("Student 601"));
        QCOMPARE(whole.cellText("H601"), QStringLiteral("6018"));

        m_opened.clear();
        ProgressStopper stopper(step, ProgressStopper::How(how), fraction);
        QCOMPARE(exportAndOpen(s, QStringLiteral("Fees Dues")), QString());
        QVERIFY(stopper.stoppedAt >= 0);
        if (fraction > 0)
            QVERIFY2(stopper.stoppedAt < 601, qPrintable(QString::number(stopper.stoppedAt)));
        QCOMPARE(filesIn(m_dir.path()), QStringList{QFileInfo(earlier).fileName()});
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), earlierBytes);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(boxes.shown().isEmpty());
    }
};

QTEST_MAIN(tst_Export)
#include "tst_export.moc"
