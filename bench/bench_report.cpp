// The report engine on a school year's fees register (60,000 rows), each pair in the same run:
//  - making a print (its own file, filled through the engine, put in place) against a bare insert of the same
//    values into a new file of the same columns, without a journal, in one transaction, many rows a step;
//  - rendering the report to a PDF through the engine (reading the table, laying the pages out, painting)
//    against a plain loop that draws the same texts and lines at the same places with QPainter on a QPdfWriter,
//    written to disk as the engine writes (a work file synced and renamed);
//  - the report viewer's first page: from the print hand-off's viewer step to the first page painted, against
//    laying out every page (what the viewer did before it showed anything);
//  - the longest gap between two progress reports of the export (counter longest_gap_ms).
// What each pair made is compared too: the print table's rows, their totals and every value of them against the
// bare insert's; the pages of the engine's PDF and of the plain loop's, and what every page of the engine's
// layout says against the page model the loop draws; the viewer's pages against every page laid out. A
// difference fails the run (a FAILED line, exit code 1).
//
//   bench_report [--benchmark_filter=...]
//   ORCH_BENCH_REPORT_ROWS=6000 valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*paintPlain*'
//       bench_report --benchmark_filter=PlainPainter      (the instructions of one side of a pair)
#include "BenchMain.h"
#include "PrintOutput.h"
#include "AppState.h"
#include "DemoSchool.h"
#include "PrintTable.h"
#include "Report.h"
#include "frmCRViewer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QSaveFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>

using namespace Reports;

namespace {

// The rows of the register: a year of a large school, or as ORCH_BENCH_REPORT_ROWS says (a count of
// instructions under callgrind needs fewer).
const int kRows = [] {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("ORCH_BENCH_REPORT_ROWS", &ok);
    return ok && n > 0 ? n : 60000;
}();
const QString kTitle = QStringLiteral("FEES REGISTER FROM 01-04-2024 TO 31-03-2025");

QString amount(double v) { return QString::number(v, 'f', 2); }

// What a table of print lines holds: its rows, the total of each amount column (N…) and a digest of every
// value of the lines' own columns, row by row.
struct TableOutput {
    qint64 rows = -1;
    QVector<double> totals;
    QByteArray values;
    bool operator==(const TableOutput &o) const { return rows == o.rows && totals == o.totals && values == o.values; }
};

TableOutput tableOutput(sqlite3 *engine, const QString &table, const QStringList &columns)
{
    TableOutput out;
    QStringList quoted, sums;
    for (const QString &c : columns) {
        quoted << QLatin1Char('"') + c + QLatin1Char('"');
        if (c.startsWith(QLatin1Char('N')))
            sums << QStringLiteral("total(\"%1\")").arg(c);
    }
    const auto each = [engine](const QString &sql, const std::function<void(sqlite3_stmt *)> &row) {
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(engine, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            return false;
        int step;
        while ((step = sqlite3_step(st)) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
        return step == SQLITE_DONE;
    };
    bool ok = each(QStringLiteral("SELECT count(*)%1 FROM %2").arg(sums.isEmpty() ? QString() : QLatin1Char(',') + sums.join(QLatin1Char(',')), table),
                   [&](sqlite3_stmt *st) {
                       out.rows = sqlite3_column_int64(st, 0);
                       for (int i = 0; i < sums.size(); ++i)
                           out.totals << sqlite3_column_double(st, i + 1);
                   });
    QCryptographicHash digest(QCryptographicHash::Sha1);
    ok = ok && each(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(QLatin1Char(',')), table), [&](sqlite3_stmt *st) {
        for (int c = 0; c < int(columns.size()); ++c) {
            const unsigned char *v = sqlite3_column_text(st, c);
            digest.addData(QByteArrayView(v ? reinterpret_cast<const char *>(v) : "\x01", v ? sqlite3_column_bytes(st, c) : 1));
            digest.addData(QByteArrayView("\t"));
        }
    });
    out.values = digest.result().toHex();
    if (!ok)
        out.rows = -1;
    return out;
}

QStringList lineColumns(const PrintLines &lines)
{
    QStringList cols;
    for (const auto &c : lines.first().cells())
        cols << c.first;
    return cols;
}

// What each run of a pair made, by the run.
std::map<std::string, TableOutput> g_tables;
std::map<std::string, Bench::PrintOutput> g_prints;
std::map<std::string, int> g_pdfPages;

struct School {
    QTemporaryDir dir;
    QString file;
    PrintLines lines;
    School()
    {
        file = DemoSchool::make(QDir(dir.path()).filePath(QStringLiteral("School")), 5000, 1).file;
        App::setProgramFolder(dir.path());
        App::CurrentCompanyFolder = QFileInfo(file).absolutePath();
        App::CompanyDatabase().open(file);
        Database &db = App::CompanyDatabase();
        // The demo school's receipts, listed as the fees register lists them, repeated up to a year of a large
        // school.
        const Rows receipts = db.query(QStringLiteral(
            "SELECT Date, ReceiptNo, RegnNo, RollNo, FirstName, LastName, ClassName, SectionName, CategoryName, RouteName, TotalFees, "
            "LateFees, ConcessionAmt, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher ORDER BY Date, ReceiptNo"));
        double t[4] = {0, 0, 0, 0};
        for (int i = 0; i < kRows; ++i) {
            const Row &r = receipts[i % receipts.size()];
            PrintLine l;
            l.set("N1", i + 1).set("T1", dateFrom(r.value("Date")).toString("dd-MM-yyyy")).set("T2", r.text("ReceiptNo"))
                .set("T3", r.text("RegnNo")).set("T17", r.text("RollNo"))
                .set("T4", (r.text("FirstName") + QLatin1Char(' ') + r.text("LastName")).trimmed()).set("T5", r.text("ClassName"))
                .set("T6", r.text("SectionName")).set("T7", r.text("CategoryName")).set("T8", r.text("RouteName"))
                .set("N2", r.amount("TotalFees")).set("N3", r.amount("LateFees")).set("N4", r.amount("ConcessionAmt"))
                .set("N5", r.amount("NetFees")).set("N6", r.amount("ReceiptAmt")).set("N7", r.amount("BalAmt"));
            t[0] += r.amount("TotalFees");
            t[1] += r.amount("LateFees");
            t[2] += r.amount("ConcessionAmt");
            t[3] += r.amount("NetFees");
            lines << l;
        }
        for (PrintLine &l : lines)
            l.set("T12", amount(t[0])).set("T13", amount(t[1])).set("T14", amount(t[2])).set("T15", amount(t[3]));
    }
};

School &school()
{
    static School s;
    return s;
}

void BM_FillPrintTable(benchmark::State &state)
{
    School &s = school();
    for (auto _ : state)
        fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    state.SetItemsProcessed(state.iterations() * kRows);
    g_tables["BM_FillPrintTable"] = tableOutput(App::CompanyDatabase().engine(), QStringLiteral("Printing"), lineColumns(s.lines));
}
BENCHMARK(BM_FillPrintTable)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same fill followed by a progress bar's hook (which here does nothing).
void BM_FillPrintTableWithProgress(benchmark::State &state)
{
    School &s = school();
    qint64 reports = 0;
    for (auto _ : state)
        fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company, [&](qint64, qint64) {
            ++reports;
            return true;
        });
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["reports"] = double(reports) / double(state.iterations());
}
BENCHMARK(BM_FillPrintTableWithProgress)->Unit(benchmark::kMillisecond)->MinTime(2);

// A value of the bare insert as the engine keeps it: whole numbers and amounts as numbers, texts in UTF-8
// (the file's own encoding: the engine stores them as given).
struct Value {
    int kind;   // 0 null, 1 whole, 2 amount, 3 text
    qint64 whole = 0;
    double amount = 0;
    QByteArray text;
};

constexpr int kRowsPerStep = 64;

int bind(sqlite3_stmt *st, int at, const Value &x)
{
    switch (x.kind) {
    case 1:
        return sqlite3_bind_int64(st, at, x.whole);
    case 2:
        return sqlite3_bind_double(st, at, x.amount);
    case 3:
        return sqlite3_bind_text(st, at, x.text.constData(), int(x.text.size()), SQLITE_STATIC);
    default:
        return sqlite3_bind_null(st, at);
    }
}

// The bare insert of `rows` into a new table made by `create` in a new `file`, and of `same` (the values every
// row takes: the title and the heading), kept once, into the one row of a table made by `createSame` and
// written by `insertSame`: `one` writes a row, `many` kRowsPerStep rows. False when the engine refuses a row.
// (A function of its own: callgrind --toggle-collect counts it alone.)
Q_NEVER_INLINE bool bareInsert(const QByteArray &file, const QByteArray &create, const QByteArray &insertOne, const QByteArray &insertMany,
                               const QByteArray &createSame, const QByteArray &insertSame, const QVector<QVector<Value>> &rows,
                               const QVector<Value> &same)
{
    QFile::remove(QString::fromUtf8(file));
    sqlite3 *engine = nullptr;
    sqlite3_open(file.constData(), &engine);
    sqlite3_exec(engine, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(engine, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_exec(engine, create.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(engine, createSame.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt *one = nullptr, *many = nullptr, *once = nullptr;
    sqlite3_prepare_v2(engine, insertOne.constData(), int(insertOne.size()), &one, nullptr);
    sqlite3_prepare_v2(engine, insertMany.constData(), int(insertMany.size()), &many, nullptr);
    sqlite3_prepare_v2(engine, insertSame.constData(), int(insertSame.size()), &once, nullptr);
    const int perRow = rows.isEmpty() ? 0 : int(rows.first().size());
    bool ok = true;
    for (qsizetype row = 0; row < rows.size();) {
        const bool batch = rows.size() - row >= kRowsPerStep;
        sqlite3_stmt *st = batch ? many : one;
        int first = 1;
        for (const qsizetype end = row + (batch ? kRowsPerStep : 1); row < end; ++row, first += perRow)
            for (int i = 0; i < perRow; ++i)
                bind(st, first + i, rows[row][i]);
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    }
    for (int i = 0; i < same.size(); ++i)
        bind(once, i + 1, same[i]);
    ok = ok && sqlite3_step(once) == SQLITE_DONE;
    sqlite3_finalize(one);
    sqlite3_finalize(many);
    sqlite3_finalize(once);
    sqlite3_exec(engine, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(engine);
    return ok;
}

// The anchor of the fill: the same rows, title and company heading written the cheapest way the engine
// offers: a new file in the same folder, a table of exactly the columns the rows set and the title and heading
// kept once beside it, no journal, nothing synced, statements prepared once and bound straight from values made
// before the clock starts (texts already in the file's encoding), in one transaction, each step of the engine
// writing many rows (one VALUES list of kRowsPerStep rows; a step per row costs more than the row it writes).
void BM_BareInsert(benchmark::State &state)
{
    School &s = school();
    Database &db = App::CompanyDatabase();
    const Row company = *db.first(QStringLiteral("SELECT * FROM Company"));
    const QStringList cols = lineColumns(s.lines), sameCols{"T16", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"};
    const QVariantList head{company.value("CompanyName"), company.value("Address"), company.value("Address2"), company.value("City"),
                            company.value("Phone"), company.value("Mobile"), company.value("Email"), company.value("TINNo"),
                            company.value("CSTNo")};
    auto valueOf = [](const QVariant &v) {
        Value out{0};
        if (v.isNull())
            return out;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            out.kind = 1;
            out.whole = v.toLongLong();
            break;
        case QMetaType::Double:
            out.kind = 2;
            out.amount = v.toDouble();
            break;
        default:
            out.kind = 3;
            out.text = v.toString().toUtf8();
        }
        return out;
    };
    QVector<QVector<Value>> values;
    for (const PrintLine &l : s.lines) {
        QVector<Value> v;
        for (const auto &c : l.cells())
            v << valueOf(c.second);
        values << v;
    }
    QVector<Value> same{valueOf(kTitle)};
    for (const QVariant &h : head)
        same << valueOf(h);
    auto createOf = [](const QString &table, const QStringList &columns) {
        QStringList defs;
        for (const QString &c : columns)
            defs << QStringLiteral("\"%1\" %2").arg(c, c.startsWith('N') ? QStringLiteral("REAL") : QStringLiteral("TEXT COLLATE NOCASE"));
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(QLatin1Char(','))).toUtf8();
    };
    auto valuesOf = [](int count) { return "(" + QStringList(count, QStringLiteral("?")).join(QLatin1Char(',')).toUtf8() + ")"; };
    const QByteArray create = createOf(QStringLiteral("Lines"), cols), createSame = createOf(QStringLiteral("Same"), sameCols);
    const QByteArray row = valuesOf(int(cols.size()));
    const QByteArray insert = "INSERT INTO Lines VALUES " + row;
    const QByteArray insertSame = "INSERT INTO Same VALUES " + valuesOf(int(sameCols.size()));
    QByteArray insertMany = insert;
    for (int k = 1; k < kRowsPerStep; ++k)
        insertMany += "," + row;
    const QByteArray file = QDir(QDir::tempPath()).filePath(QStringLiteral("bench-bare-insert.db")).toUtf8();
    for (auto _ : state)
        if (!bareInsert(file, create, insert, insertMany, createSame, insertSame, values, same)) {
            state.SkipWithError("insert failed");
            break;
        }
    sqlite3 *written = nullptr;
    if (sqlite3_open_v2(file.constData(), &written, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        g_tables["BM_BareInsert"] = tableOutput(written, QStringLiteral("Lines"), cols);
    sqlite3_close(written);
    QFile::remove(QString::fromUtf8(file));
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_BareInsert)->Unit(benchmark::kMillisecond)->MinTime(2);

QString pdfFile(const char *name) { return QDir(school().dir.path()).filePath(QString::fromLatin1(name)); }

// One PDF of the report as the viewer's export makes it: the layout in steps, finished, then the pages
// written with their progress. Its pages (read as they are wanted); `longestGap` takes the longest time between
// two reports. (Each side of the PDF pair is a function of its own: callgrind --toggle-collect counts it alone.)
Q_NEVER_INLINE Reports::PageModel renderThroughEngine(qint64 &longestGap)
{
    const std::unique_ptr<PageLayouter> layout = printTableLayouter(App::CompanyDatabase(), rptFeesRegister);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    auto gap = [&] {
        longestGap = std::max(longestGap, clock.elapsed() - last);
        last = clock.elapsed();
    };
    layout->finish([&](double) {
        gap();
        return true;
    });
    renderPageModelToPdf(layout->model(), pdfFile("engine.pdf"), QString(), [&](qint64, qint64) {
        gap();
        return true;
    });
    return layout->model();
}

void BM_RenderEngineToPdf(benchmark::State &state)
{
    School &s = school();
    fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    Reports::PageModel made;
    qint64 longestGap = 0;
    for (auto _ : state)
        made = renderThroughEngine(longestGap);
    state.counters["pages"] = made.pageCount();
    state.counters["longest_gap_ms"] = double(longestGap);
    g_prints["BM_RenderEngineToPdf"] = Bench::PrintOutput::of(made);
    g_pdfPages["BM_RenderEngineToPdf"] = Bench::pdfPages(pdfFile("engine.pdf"));
}
BENCHMARK(BM_RenderEngineToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The engine's two steps before painting, apart: reading the rows, laying them out.
void BM_ReadRows(benchmark::State &state)
{
    School &s = school();
    fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    const Layout layout = layoutForKind(rptFeesRegister);
    for (auto _ : state)
        benchmark::DoNotOptimize(readReportData(App::CompanyDatabase(), layout));
}
BENCHMARK(BM_ReadRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildPages(benchmark::State &state)
{
    School &s = school();
    fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    const Layout layout = layoutForKind(rptFeesRegister);
    const ReportData rows = readReportData(App::CompanyDatabase(), layout);
    for (auto _ : state)
        benchmark::DoNotOptimize(buildPageModel(layout, rows));
}
BENCHMARK(BM_BuildPages)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts and lines at the same places, drawn by a plain loop on a PDF of `file` (the places taken from
// a page model made beforehand), written to disk as the engine writes: beside the name, synced and put in
// place when complete. False when the file cannot be written.
Q_NEVER_INLINE bool paintPlain(const PageModel &m, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto writer = std::make_unique<QPdfWriter>(&file);
    writer->setResolution(600);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
    QPainter p(writer.get());
    const double f = 600 / 72.0;
    // The report's own fonts and line pen.
    const QVector<QFont> fonts = pageFonts(m, 600);
    p.setPen(linePen(600));
    for (int page = 0; page < m.pages.size(); ++page) {
        if (page > 0)
            writer->newPage();
        int current = -1;
        for (const PageItem &it : m.pages[page].items) {
            if (it.kind == PageItem::Line) {
                p.drawLine(QPointF(it.pos.x() * f, it.pos.y() * f), QPointF(it.end.x() * f, it.end.y() * f));
                continue;
            }
            if (it.font != current) {
                p.setFont(fonts[it.font]);
                current = it.font;
            }
            p.drawText(QPointF(it.pos.x() * f, it.pos.y() * f), it.text);
        }
    }
    p.end();
    writer.reset();
    return file.commit();
}

void BM_PlainPainterLoop(benchmark::State &state)
{
    School &s = school();
    fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    const PageModel m = buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
    for (auto _ : state)
        if (!paintPlain(m, pdfFile("plain.pdf"))) {
            state.SkipWithError("the PDF cannot be written");
            break;
        }
    state.counters["pages"] = double(m.pages.size());
    g_prints["BM_PlainPainterLoop"] = Bench::PrintOutput::of(m);
    g_pdfPages["BM_PlainPainterLoop"] = Bench::pdfPages(pdfFile("plain.pdf"));
}
BENCHMARK(BM_PlainPainterLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// The viewer's first page: the print hand-off's viewer step (reading the rows, laying out the first page) up
// to the first page painted on the screen.
void BM_ViewerFirstPage(benchmark::State &state)
{
    School &s = school();
    fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    App::ReportCode = rptFeesRegister;
    for (auto _ : state) {
        frmCRViewer *v = frmCRViewer::showReport();
        QWidget *page = v->findChild<QWidget *>(QStringLiteral("pageView"));
        page->repaint();
        state.PauseTiming();
        if (!v->finishLayout() || v->pageCount() < 100)
            state.SkipWithError("the report has too few pages");
        g_prints["BM_ViewerFirstPage"] = Bench::PrintOutput::of(v->model());
        delete v;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ViewerFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: reading every row and laying out every page, which the viewer did before showing the first.
void BM_LayOutEveryPage(benchmark::State &state)
{
    School &s = school();
    fillPrintTable(App::CompanyDatabase(), s.lines, kTitle, Heading::Company);
    Reports::PageModel m;
    for (auto _ : state) {
        m = buildPrintTableReport(App::CompanyDatabase(), rptFeesRegister);
        benchmark::DoNotOptimize(m);
    }
    g_prints["BM_LayOutEveryPage"] = Bench::PrintOutput::of(m);
}
BENCHMARK(BM_LayOutEveryPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// What each pair made, compared: a difference fails the run.
std::optional<Bench::PrintOutput> printOf(const char *run)
{
    const auto it = g_prints.find(run);
    return it == g_prints.end() ? std::nullopt : std::optional<Bench::PrintOutput>(it->second);
}

int compareOutputs()
{
    const auto fill = g_tables.find("BM_FillPrintTable"), bareInsert = g_tables.find("BM_BareInsert");
    if (fill != g_tables.end() && bareInsert != g_tables.end()) {
        const TableOutput &a = fill->second, &b = bareInsert->second;
        if (a.rows < 0 || b.rows < 0)
            Bench::fail("filling the print table: its rows could not be read back");
        else if (a.rows != b.rows)
            Bench::fail("filling the print table: " + std::to_string(a.rows) + " rows against the bare insert's " + std::to_string(b.rows));
        else if (a.totals != b.totals)
            Bench::fail("filling the print table: its totals differ from the bare insert's");
        else if (a.values != b.values)
            Bench::fail("filling the print table: a value of its rows differs from the bare insert's");
        else
            std::printf("same print: filling the print table: %lld rows, %d totals and every value the same as the bare insert's\n",
                        static_cast<long long>(a.rows), int(a.totals.size()));
    }
    Bench::comparePrints("PDF of the report, the engine's layout / the page model the plain loop draws", printOf("BM_RenderEngineToPdf"),
                         printOf("BM_PlainPainterLoop"));
    for (const auto &[run, pdf] : g_pdfPages) {
        const auto made = printOf(run.c_str());
        if (made && pdf != made->pages)
            Bench::fail(run + ": its PDF has " + std::to_string(pdf) + " pages, its pages are " + std::to_string(made->pages));
    }
    Bench::comparePrints("viewer's pages / every page laid out", printOf("BM_ViewerFirstPage"), printOf("BM_LayOutEveryPage"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.after = compareOutputs,
                       .ratios = {{"filling the print table, engine / bare insert", "BM_FillPrintTable", "BM_BareInsert", Bench::atMost(1.5)},
                                  {"PDF of the report, engine (read, lay out, paint, write) / plain painter loop",
                                   "BM_RenderEngineToPdf", "BM_PlainPainterLoop", Bench::atMost(1.5)},
                                  {"viewer's first page / laying out every page", "BM_ViewerFirstPage",
                                   "BM_LayOutEveryPage", Bench::atMost(0.1)}}});
}
