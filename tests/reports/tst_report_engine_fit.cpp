// Figures on a page are never cut: every layout of the program (the seventeen kinds and the slip and bill
// layouts of the program folder) laid out with the largest amount the program can store, positive and
// negative, in every amount column and its totals, and with large counts in the serial and quantity
// columns; and how one cell meets its box (whole, set smaller, cut, drawn past it). Texts are cut only
// where the page is full: every grid spans the page, and long route names and remarks stay whole.
#include "GuiTestMain.h"
#include "Layout.h"
#include "PageModel.h"
#include "Report.h"

#include <QDir>
#include <QTest>
#include "FeeArithmetic.h"

using namespace Reports;

namespace {

const QString kLargest = QStringLiteral("9999999999999.99");   // thirteen digits before the point
const int kOverLines = -1;   // a text that goes on over the lines below its own
const QString kCount = QStringLiteral("99999");

// The columns of each layout that hold amounts, and those that hold counts (serial numbers, quantities,
// numbers of students, rates); every other column the layout reads gets a short text. The material issue
// register writes its amounts with thousands separators.
struct Figures {
    QStringList amounts, counts;
    bool grouped = false;
};

// `known` tells whether the layout is in the table at all.
Figures figuresOf(const QString &layout, bool *known)
{
    static const QHash<QString, Figures> table{
        {"kind_11", {{"N2", "N3", "N4", "N5", "N6", "N7", "T12", "T13", "T14", "T15"}, {"N1"}}},
        {"kind_12", {{"T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10", "T11", "T12", "T13", "T14"}, {}}},
        {"kind_13", {{"N2"}, {"N1"}}},
        {"kind_21", {{"T8", "T11"}, {}}},
        {"kind_22", {{"N2"}, {"N1"}}},
        {"kind_23", {{"T4", "T6"}, {"T5"}}},
        {"kind_24", {{"T5", "T7", "T8"}, {"T6"}}},
        {"kind_25", {{"N2"}, {}}},
        {"kind_26", {{"T2", "T3", "T4", "T5", "T6", "T7", "T8", "T9", "T10", "T11", "T12", "T13", "T14", "M4", "M5", "M6", "M7",
                      "M8", "M9", "M10"},
                     {"M2"}}},
        {"kind_27", {{"N2"}, {"N1", "N3"}}},
        {"kind_28", {{"N5", "N6", "N7"}, {}}},
        {"kind_29", {{}, {"T15"}}},
        {"kind_30", {{"N2"}, {}}},
        {"kind_31", {{"T10", "T11", "T22"}, {"T9", "T21"}, true}},
        {"kind_32", {{"T6", "T7", "T8", "T9", "T10"}, {}}},
        {"kind_33", {{"N2"}, {}}},
        {"kind_34", {{"N1"}, {}}},
        {"Fees", {{"T7", "T8", "T9", "T10", "T11", "T21", "T22", "T23"}, {"N1"}}},
        {"StudentBill", {{"T17", "T18", "T30"}, {"T16", "T24"}}},
    };
    *known = table.contains(layout);
    return table.value(layout);
}

// Two rows: the first with `amount` in every amount column, the second with nothing due (so that every sum
// equals `amount`); counts as large as a school's lists go. A cross table gets one cell per column of the
// fees summary in each row.
ReportData rowsFor(const Layout &layout, const Figures &f, const QString &amount)
{
    ReportData d;
    d.columns = layout.usedColumns();
    auto valueOf = [&](const QString &column, int row, int cell) -> QVariant {
        if (layout.crossTab.present) {
            if (column == layout.crossTab.rowKey)
                return row + 1;
            if (column == layout.crossTab.colKey)
                return cell + 1;
            if (column == layout.crossTab.colLabel)
                return QStringLiteral("Head %1").arg(cell + 1);
        }
        if (f.counts.contains(column))
            return column.startsWith(QLatin1Char('N')) ? QVariant(kCount.toInt()) : QVariant(kCount);
        if (f.amounts.contains(column)) {
            const QString text = row == 0 ? amount : QStringLiteral("0.00");
            return column.startsWith(QLatin1Char('N')) ? QVariant(text.toDouble()) : QVariant(text);
        }
        return QStringLiteral("A");
    };
    const int cells = layout.crossTab.present ? 16 : 1;
    for (int row = 0; row < 2; ++row)
        for (int cell = 0; cell < cells; ++cell) {
            QVector<QVariant> r;
            for (const QString &c : d.columns)
                r << valueOf(c, row, cell);
            d.rows << r;
        }
    return d;
}

QString itemsCut(const PageModel &m)
{
    QStringList out;
    for (int p = 0; p < m.pages.size(); ++p)
        for (const PageItem &it : m.pages[p].items)
            if (it.kind == PageItem::Text && (it.fit == PageItem::Elided || it.fit == PageItem::Overflows || it.text.contains(QChar(0x2026))))
                out << QStringLiteral("page %1: \"%2\" (%3 of %4 points)").arg(p + 1).arg(it.text).arg(it.width).arg(it.box);
    return out.join(QStringLiteral("; "));
}

int occurrences(const PageModel &m, const QString &text)
{
    int n = 0;
    for (const Page &p : m.pages)
        for (const PageItem &it : p.items)
            n += it.kind == PageItem::Text && it.text.contains(text) ? 1 : 0;
    return n;
}

QString programLayout(const QString &name)
{
    return QDir(qEnvironmentVariable("ORCH_SOURCE_DIR", QStringLiteral(".."))).filePath(QStringLiteral("src/reports/layouts/") + name);
}

} // namespace

class TestReportEngineFit : public QObject {
    Q_OBJECT

private slots:
    void largestFigures_data();
    void largestFigures();
    void oneCell_data();
    void oneCell();
    void gridsSpanThePage_data();
    void gridsSpanThePage();
    void longTextsStayWhole_data();
    void longTextsStayWhole();
};

QStringList layoutNames()
{
    QStringList names;
    for (int kind = 11; kind <= 34; ++kind)
        if (hasLayout(kind))
            names << QStringLiteral("kind_%1").arg(kind);
    return names << QStringLiteral("Fees") << QStringLiteral("StudentBill");
}

Layout layoutNamed(const QString &name)
{
    return name.startsWith(QLatin1String("kind_")) ? layoutForKind(name.mid(5).toInt()) : loadLayout(programLayout(name + QStringLiteral(".rpt")));
}

void TestReportEngineFit::largestFigures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("amount");
    for (const QString &n : layoutNames()) {
        QTest::newRow(qPrintable(n + QStringLiteral(" largest"))) << n << kLargest;
        QTest::newRow(qPrintable(n + QStringLiteral(" largest owed"))) << n << QStringLiteral("-") + kLargest;
    }
}

void TestReportEngineFit::largestFigures()
{
    QFETCH(QString, name);
    QFETCH(QString, amount);
    const Layout layout = layoutNamed(name);
    bool known = false;
    const Figures f = figuresOf(name, &known);
    QVERIFY2(known, "every layout names its amount and count columns here");
    if (f.grouped)
        amount = Money::groupThousands(amount);
    const PageModel large = buildPageModel(layout, rowsFor(layout, f, amount));
    QVERIFY2(itemsCut(large).isEmpty(), qPrintable(itemsCut(large)));
    if (!f.amounts.isEmpty())
        QVERIFY2(occurrences(large, amount) > 0, "the largest amount is on the page whole");
    if (!f.counts.isEmpty())
        QVERIFY2(occurrences(large, kCount) > 0, "the largest count is on the page whole");
    // Figures set smaller keep their rows where they were: the same rows with small figures take as many
    // pages, and every line of text stands where it stood.
    const PageModel small = buildPageModel(layout, rowsFor(layout, f, QStringLiteral("1.00")));
    QCOMPARE(large.pages.size(), small.pages.size());
    QCOMPARE(large.pages.first().items.size(), small.pages.first().items.size());
    for (int i = 0; i < large.pages.first().items.size(); ++i)
        QCOMPARE(large.pages.first().items[i].pos.y(), small.pages.first().items[i].pos.y());
}

void TestReportEngineFit::oneCell_data()
{
    QTest::addColumn<double>("width");   // millimetres
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("fit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an amount that fits") << 30.0 << "281724462.48" << int(PageItem::Whole) << "281724462.48";
    QTest::newRow("a total set smaller") << 18.0 << "281724462.48" << int(PageItem::Shrunk) << "281724462.48";
    QTest::newRow("a serial number set smaller") << 8.0 << "10000" << int(PageItem::Shrunk) << "10000";
    QTest::newRow("a date set smaller") << 12.0 << "31-03-2025" << int(PageItem::Shrunk) << "31-03-2025";
    QTest::newRow("an amount owed set smaller") << 17.0 << "-9999999999999.99" << int(PageItem::Shrunk) << "-9999999999999.99";
    // Never cut, never over the next column: what does not fit goes on over the lines below.
    QTest::newRow("a figure wider than its box at the smallest size") << 6.0 << "9999999999999.99" << kOverLines << "";
    QTest::newRow("a name too long for its box") << 20.0 << "Rajendra Prasad Nautiyal" << kOverLines << " ";
    QTest::newRow("a word too long for its box") << 12.0 << "Sahastradhara-Kulhan-Maldevta" << kOverLines << "";
}

void TestReportEngineFit::oneCell()
{
    QFETCH(double, width);
    QFETCH(QString, text);
    QFETCH(int, fit);
    QFETCH(QString, shown);
    const QByteArray src = "orchardine-layout 1\npaper A4 portrait\nmargins 10 10 10 10\nfont \"Liberation Sans\" 8\n"
                           "column a " + QByteArray::number(width) + " right \"\"\nband detail\ncell a bold : {T1}\n";
    ReportData d;
    d.columns = QStringList{QStringLiteral("T1")};
    d.rows << QVector<QVariant>{text};
    const PageModel m = buildPageModel(parseLayout(src, QStringLiteral("test.layout")), d);
    QCOMPARE(m.pages.size(), 1);
    if (fit == kOverLines) {
        // Each line within the box, one below the other, and together the whole text (`shown`: what joins them).
        const QVector<PageItem> &items = m.pages[0].items;
        QVERIFY(items.size() > 1);
        QStringList lines;
        for (int i = 0; i < items.size(); ++i) {
            QVERIFY2(items[i].fit != PageItem::Elided && items[i].fit != PageItem::Overflows, qPrintable(items[i].text));
            QVERIFY2(items[i].width <= items[i].box, qPrintable(items[i].text));
            if (i > 0)
                QVERIFY(items[i].pos.y() > items[i - 1].pos.y());
            lines << items[i].text;
        }
        QCOMPARE(lines.join(shown), text);
        return;
    }
    QCOMPARE(m.pages[0].items.size(), 1);
    const PageItem &it = m.pages[0].items[0];
    QCOMPARE(int(it.fit), fit);
    const PageFont &font = m.fonts[it.font];
    QVERIFY(font.bold);
    if (fit == PageItem::Elided) {
        QVERIFY(it.text.endsWith(QChar(0x2026)));
        QVERIFY(it.width <= it.box);
        QCOMPARE(font.size, 8.0);
        return;
    }
    QCOMPARE(it.text, shown);
    if (fit == PageItem::Overflows) {
        QCOMPARE(font.size, 5.0);
        QVERIFY(it.width > it.box);
        // Drawn whole, ending at the box's right edge like any right-aligned figure.
        QVERIFY(qAbs(it.pos.x() + it.width - (10 + width) * 72 / 25.4 + 1.5) < 0.01);
        return;
    }
    QVERIFY(it.width <= it.box);
    if (fit == PageItem::Whole)
        QCOMPARE(font.size, 8.0);
    else
        QVERIFY2(font.size >= 5.0 && font.size < 8.0, qPrintable(QString::number(font.size)));
}


void TestReportEngineFit::gridsSpanThePage_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &n : layoutNames())
        QTest::newRow(qPrintable(n)) << n;
}

// No room is left beside a grid while a text in it may be cut.
void TestReportEngineFit::gridsSpanThePage()
{
    QFETCH(QString, name);
    const Layout layout = layoutNamed(name);
    if (layout.crossTab.present)
        QSKIP("a cross table makes its own columns");
    double width = 0;
    for (const ColumnDef &c : layout.columns)
        width += c.width;
    QCOMPARE(width, layout.printableWidth());
}

void TestReportEngineFit::longTextsStayWhole_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::newRow("route, student balances") << 33 << "T7" << "Sahastradhara Road - Kulhan";
    QTest::newRow("route, class report") << 29 << "T8" << "Prem Nagar - Rajpur";
    QTest::newRow("route, concession register") << 25 << "T8" << "Prem Nagar - Rajpur";
    QTest::newRow("remarks, payment register") << 30 << "T7" << "Fees for the second term paid by cheque no. 204518";
    // The largest voucher number a voucher takes, whole and clear of the next column.
    QTest::newRow("voucher number, payment register") << 30 << "T2" << "9223372036854775807";
    QTest::newRow("voucher number, material issue register") << 31 << "T2" << "9223372036854775807";
    QTest::newRow("voucher number, student ledger") << 32 << "T4" << "9223372036854775807";
    QTest::newRow("a name too long for any line") << 33 << "T2" << "Rajendra Prasad Nautiyal Bahuguna Raturi Dhoundiyal Uniyal Semwal";
}

void TestReportEngineFit::longTextsStayWhole()
{
    QFETCH(int, kind);
    QFETCH(QString, column);
    QFETCH(QString, text);
    const Layout layout = layoutForKind(kind);
    ReportData d;
    d.columns = layout.usedColumns();
    QVector<QVariant> row;
    for (const QString &c : d.columns)
        row << (c == column ? QVariant(text) : QVariant(QStringLiteral("A")));
    d.rows << row;
    const PageModel m = buildPageModel(layout, d);
    QVERIFY2(itemsCut(m).isEmpty(), qPrintable(itemsCut(m)));
    QString shown;
    for (const PageItem &it : m.pages[0].items)
        if (it.kind == PageItem::Text && text.contains(it.text))
            shown += (shown.isEmpty() ? QString() : QStringLiteral(" ")) + it.text;
    QCOMPARE(shown, text);
}

ORCH_GUI_TEST_MAIN(TestReportEngineFit)
#include "tst_report_engine_fit.moc"
