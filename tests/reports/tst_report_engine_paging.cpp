// Reports laid out in steps: the first page comes before the rest is laid out, and the pages once finished
// are those of a layout made in one go, whatever the steps; the writers tell of every page, and a writing
// that fails or is stopped leaves no file; the fill of the print table tells of the rows written; the layout
// of the first page tells how far its reading, gathering and laying out have got, and stops when told to.
#include "GuiTestMain.h"
#include "AppState.h"
#include "PageModel.h"
#include "PrintTable.h"
#include "Report.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QDeadlineTimer>
#include <thread>

using namespace Reports;

namespace {

// Rows for any layout: numbers in the N columns, texts in the others; T1 changes every 37 rows, so the
// groups of a grouped layout (and the rows of a cross table) run across the parts the rows are read in.
ReportData rowsFor(const Layout &layout, int n)
{
    ReportData d;
    d.columns = layout.usedColumns();
    for (int r = 0; r < n; ++r) {
        QVector<QVariant> row;
        for (const QString &c : d.columns) {
            if (c == QLatin1String("T1"))
                row << QStringLiteral("Group %1").arg(r / 37);
            else if (c == QLatin1String("N1"))
                row << r / 37;
            else if (c == QLatin1String("N3"))
                row << r % 9 + 1;
            else if (c.startsWith(QLatin1Char('N')))
                row << (r * 7 % 1000) + 0.5;
            else if (c.startsWith(QLatin1Char('C')))
                row << QStringLiteral("Heading %1").arg(c);
            else
                row << QStringLiteral("%1 %2").arg(c).arg(r);
        }
        d.rows << row;
    }
    return d;
}

// The rows handed over a part at a time, as a table is read.
RowSource partsOf(const ReportData &all)
{
    auto next = std::make_shared<int>(0);
    RowSource s;
    s.expectedRows = all.rows.size();
    s.readMore = [all, next](ReportData &data, int max) {
        data.columns = all.columns;
        const int end = std::min<int>(int(all.rows.size()), *next + max);
        for (; *next < end; ++*next)
            data.rows << all.rows[*next];
        return *next < all.rows.size();
    };
    return s;
}

void compareItems(const QVector<PageItem> &a, const QVector<PageItem> &b, const QString &where)
{
    QVERIFY2(a.size() == b.size(), qPrintable(where + QStringLiteral(": %1 items against %2").arg(a.size()).arg(b.size())));
    for (int i = 0; i < a.size(); ++i) {
        const PageItem &x = a[i], &y = b[i];
        QVERIFY2(x.kind == y.kind && x.pos == y.pos && x.end == y.end && x.width == y.width && x.font == y.font && x.text == y.text,
                 qPrintable(where + QStringLiteral(", item %1: \"%2\" against \"%3\"").arg(i).arg(x.text, y.text)));
    }
}

QString footerOf(const PageModel &m, int page)
{
    const QStringList lines = m.pageLines(page);
    return lines.isEmpty() ? QString() : lines.last();
}

} // namespace

class TestPaging : public QObject {
    Q_OBJECT
private slots:
    void steppedLayoutGivesTheSamePages_data();
    void steppedLayoutGivesTheSamePages();
    void pdfWriterTellsEveryPageAndLeavesNoPartFile();
    void fillTellsTheRowsWritten();
    void firstPageTellsItsProgressAndStops_data();
    void firstPageTellsItsProgressAndStops();
};

void TestPaging::steppedLayoutGivesTheSamePages_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("groupTotals");   // the group's header counts and sums its rows
    QTest::newRow("register over many pages") << int(rptFeesRegister) << 2500 << false;
    QTest::newRow("groups across the parts read") << int(rptDailySummary) << 2500 << true;
    QTest::newRow("cross table") << int(rptFeesSummary) << 2500 << false;
    QTest::newRow("one page") << int(rptFeesRegister) << 3 << false;
    QTest::newRow("no rows") << int(rptFeesRegister) << 0 << false;
}

void TestPaging::steppedLayoutGivesTheSamePages()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QFETCH(bool, groupTotals);
    Layout layout = layoutForKind(kind);
    if (groupTotals) {
        QFile f(layoutResource(kind));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        const QByteArray head = "band groupheader T1\n";
        QVERIFY(text.contains(head));
        text.replace(head, head + "text left 9 : {count()} rows, {sum(N1)}\n");
        layout = parseLayout(text, QStringLiteral("grouped.layout"));
    }
    const ReportData data = rowsFor(layout, rows);
    const PageModel whole = buildPageModel(layout, data);
    QVERIFY(!whole.pages.isEmpty());

    // One page at a time: each page comes complete (its footer not knowing the count yet) and stays as it
    // was while the pages after it are laid out.
    PageLayouter stepped(layout, partsOf(data));
    QVector<QVector<PageItem>> seen;
    while (!stepped.layOutPages(stepped.pagesReady() + 1)) {
        const PageModel &m = stepped.model();
        QVERIFY(stepped.pagesReady() > seen.size());
        QVERIFY(stepped.progress() < 1);
        for (int p = 0; p < seen.size(); ++p)
            compareItems(m.page(p).items, seen[p], QStringLiteral("page %1 while laying out").arg(p + 1));
        while (seen.size() < stepped.pagesReady()) {
            const int p = int(seen.size());
            QVERIFY2(footerOf(m, p).endsWith(QStringLiteral("Page %1 of %2").arg(p + 1).arg(QChar(0x2026))), qPrintable(footerOf(m, p)));
            seen << m.page(p).items;
        }
    }
    QCOMPARE(stepped.progress(), 1.0);
    QCOMPARE(stepped.pagesReady(), int(whole.pages.size()));
    const PageModel &m = stepped.model();
    QCOMPARE(m.fonts.size(), whole.fonts.size());
    for (int f = 0; f < m.fonts.size(); ++f)
        QVERIFY(m.fonts[f] == whole.fonts[f]);
    for (int p = 0; p < whole.pages.size(); ++p)
        compareItems(m.page(p).items, whole.pages[p].items, QStringLiteral("page %1").arg(p + 1));
    QVERIFY2(footerOf(m, 0).endsWith(QStringLiteral("Page 1 of %1").arg(whole.pages.size())), qPrintable(footerOf(m, 0)));

    // In slices of time, the same.
    PageLayouter sliced(layout, partsOf(data));
    while (!sliced.step(1)) {
    }
    for (int p = 0; p < whole.pages.size(); ++p)
        compareItems(sliced.model().page(p).items, whole.pages[p].items, QStringLiteral("sliced, page %1").arg(p + 1));

    // Laid out on another thread while this one reads each page as soon as it is complete (as the viewer's
    // window does): every page read is the page the report ends with, its footer knowing the count or not yet.
    PageLayouter elsewhere(layout, partsOf(data));
    const PageModel reading = elsewhere.model();
    struct Joined {
        std::thread thread;
        ~Joined() { thread.join(); }
    } layingOut{std::thread([&elsewhere] { elsewhere.finish(); })};
    QDeadlineTimer limit(120000);
    for (int p = 0; p < whole.pages.size(); ++p) {
        while (p >= reading.pageCount() && !limit.hasExpired())
            std::this_thread::yield();
        QVERIFY2(p < reading.pageCount(), "the other thread's pages never came");
        QStringList lines = reading.pageLines(p), expected = whole.pageLines(p);
        const QString footer = lines.isEmpty() ? QString() : lines.takeLast();
        if (!expected.isEmpty())
            expected.removeLast();
        QCOMPARE(lines, expected);
        QVERIFY2(footer.endsWith(QStringLiteral("Page %1 of %2").arg(p + 1).arg(QChar(0x2026)))
                     || footer.endsWith(QStringLiteral("Page %1 of %2").arg(p + 1).arg(whole.pages.size())),
                 qPrintable(footer));
    }
    layingOut.thread.join();
    layingOut.thread = std::thread([] {});
    QVERIFY(elsewhere.finished());
    for (int p = 0; p < whole.pages.size(); ++p)
        compareItems(reading.page(p).items, whole.pages[p].items, QStringLiteral("laid out elsewhere, page %1").arg(p + 1));
}

void TestPaging::pdfWriterTellsEveryPageAndLeavesNoPartFile()
{
    const Layout layout = layoutForKind(rptFeesRegister);
    const PageModel model = buildPageModel(layout, rowsFor(layout, 400));
    const int pages = int(model.pages.size());
    QVERIFY(pages >= 5);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("register.pdf"));

    // The pages painted, one report each, up to the number of pages.
    QVector<qint64> told;
    renderPageModelToPdf(model, file, QString(), [&](qint64 done, qint64 total) {
        told << done;
        return total == pages;
    });
    QCOMPARE(told.size(), pages);
    for (int i = 0; i < pages; ++i)
        QCOMPARE(told[i], qint64(i + 1));
    QVERIFY(QFileInfo(file).size() > 0);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"register.pdf"});

    // Stopped midway: the earlier file of that name stays whole and nothing else is left.
    QFile keep(file);
    QVERIFY(keep.open(QIODevice::ReadOnly));
    const QByteArray before = keep.readAll();
    keep.close();
    QVERIFY_THROWS_EXCEPTION(Stopped, renderPageModelToPdf(model, file, QString(), [](qint64 done, qint64) { return done < 3; }));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"register.pdf"});
    QVERIFY(keep.open(QIODevice::ReadOnly));
    QCOMPARE(keep.readAll(), before);
    keep.close();
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    QVERIFY_THROWS_EXCEPTION(Stopped, renderPageModelToPdf(model, fresh, QString(), [](qint64 done, qint64) { return done < 3; }));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"register.pdf"});

    // A folder that cannot be written is told, and nothing is written.
    try {
        renderPageModelToPdf(model, dir.filePath(QStringLiteral("no/such/folder/r.pdf")));
        QFAIL("the writing should have failed");
    } catch (const std::runtime_error &e) {
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("cannot be written")), e.what());
    }
}

void TestPaging::fillTellsTheRowsWritten()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    fillPrintTable(db, {PrintLine().set("T1", "earlier")}, QString(), Heading::None);
    PrintLines lines;
    for (int i = 0; i < 1500; ++i)
        lines << PrintLine().set("T1", QString::number(i));
    QVector<qint64> told;
    fillPrintTable(db, lines, QString(), Heading::None, [&](qint64 done, qint64 total) {
        told << done;
        return total == 1500;
    });
    QCOMPARE(told, (QVector<qint64>{512, 1024, 1500}));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 1500);

    // Stopped: the previous report stays whole.
    fillPrintTable(db, {PrintLine().set("T1", "earlier")}, QString(), Heading::None);
    QVERIFY_THROWS_EXCEPTION(Stopped, fillPrintTable(db, lines, QString(), Heading::None, [](qint64, qint64) { return false; }));
    QVERIFY(!db.inTransaction());
    QCOMPARE(db.scalar(QStringLiteral("SELECT T1 FROM Printing")).toString(), QStringLiteral("earlier"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 1);
}

void TestPaging::firstPageTellsItsProgressAndStops_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<int>>("parts");   // the parts told, in order
    const QVector<int> all{int(LayoutPart::Reading), int(LayoutPart::Gathering), int(LayoutPart::LayingOut)};
    QTest::newRow("cross table: every row read and gathered first") << int(rptFeesSummary) << 9000 << all;
    QTest::newRow("register: the first part read") << int(rptFeesRegister) << 2500 << QVector<int>{int(LayoutPart::Reading), int(LayoutPart::LayingOut)};
}

void TestPaging::firstPageTellsItsProgressAndStops()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    QFETCH(QVector<int>, parts);
    const Layout layout = layoutForKind(kind);
    const ReportData data = rowsFor(layout, rows);
    struct Told {
        int part;
        qint64 done, total;
    };
    QVector<Told> told;
    PageLayouter first(layout, partsOf(data));
    first.layOutPages(1, [&](LayoutPart part, qint64 done, qint64 total) {
        told << Told{int(part), done, total};
        return true;
    });
    QVERIFY(first.pagesReady() >= 1);
    QVector<int> seen;
    for (int i = 0; i < told.size(); ++i) {
        const Told &t = told[i];
        QVERIFY(t.done >= 0 && t.done <= t.total);
        if (seen.isEmpty() || seen.last() != t.part)
            seen << t.part;
        else
            QVERIFY2(t.done >= told[i - 1].done, "a part's progress only moves forward");
        if (t.part != int(LayoutPart::LayingOut))
            QCOMPARE(t.total, qint64(rows));
    }
    QCOMPARE(seen, parts);
    // Every row read and gathered before a cross table's first page; the reading in parts and the gathering
    // tell more than once.
    if (kind == rptFeesSummary) {
        for (int part : {int(LayoutPart::Reading), int(LayoutPart::Gathering)}) {
            QVector<qint64> done;
            for (const Told &t : told)
                if (t.part == part)
                    done << t.done;
            QVERIFY(done.size() >= 2);
            QCOMPARE(done.last(), qint64(rows));
        }
    }
    // The same pages as a layout without a progress.
    PageLayouter plain(layout, partsOf(data));
    plain.layOutPages(1);
    compareItems(first.model().page(0).items, plain.model().page(0).items, QStringLiteral("first page"));

    // Told to stop in any part: Stopped, and no further word.
    for (int part : parts) {
        PageLayouter stopped(layout, partsOf(data));
        int after = 0;
        bool stop = false;
        QVERIFY_THROWS_EXCEPTION(Stopped, stopped.layOutPages(1, [&](LayoutPart p, qint64, qint64) {
            after += stop;
            stop = stop || int(p) == part;
            return !stop;
        }));
        QVERIFY(stop);
        QCOMPARE(after, 0);
    }
}

ORCH_GUI_TEST_MAIN(TestPaging)
#include "tst_report_engine_paging.moc"
