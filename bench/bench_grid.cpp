// The grid against a QTableWidget doing the same work in the same run:
//  - fill 100,000 rows of 8 columns and paint one screen;
//  - scroll one page and paint again.
#include "BenchMain.h"
#include "ZereZive.h"
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
// Must match the cases of cellText: columns 0 to 6 have a case of their own and 7 falls to the
// default.
constexpr int kCols = 8;
const QSize kSize(1000, 700);

// The text depends on r and c alone, so each run gets the same data. Row 0 reads 1, A1000, Student
// name 0, Class 0, A, 1-1-2012, Route 0, 0.50.
QString cellText(int r, int c)
{
    switch (c) {
    case 0: return QString::number(r + 1);
    case 1: return QStringLiteral("A%1").arg(1000 + r);
    case 2: return QStringLiteral("Student name %1").arg(r % 977);
    case 3: return QStringLiteral("Class %1").arg(r % 12);
    case 4: return QString(QChar('A' + r % 4));
    // The day stays within 1 to 28, so it exists in whichever month it is paired with.
    case 5: return QStringLiteral("%1-%2-2012").arg(1 + r % 28).arg(1 + r % 12);
    case 6: return QStringLiteral("Route %1").arg(r % 9);
    // The largest product, 99,999 * 37 = 3,699,963, fits an int. Row 200 gives 7400 % 5000 = 2400,
    // so "2400.50".
    default: return QString::number((r * 37) % 5000) + QStringLiteral(".50");
    }
}

// The texts are made once, outside the timings, so both sides are given the same strings.
const std::vector<QStringList> &rowsData()
{
    static std::vector<QStringList> rows = [] {
        std::vector<QStringList> v(kRows);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                v[size_t(r)] << cellText(r, c);
        return v;
    }();
    return rows;
}

// One string per row, its cells parted by tabs, which is the form fillGrid hands to AddItem. No
// text from cellText holds a tab, so the join cannot shift a cell into another column.
const std::vector<QString> &rowsJoined()
{
    static std::vector<QString> rows = [] {
        std::vector<QString> v;
        v.reserve(kRows);
        for (const QStringList &r : rowsData())
            v.push_back(r.join(QLatin1Char('\t')));
        return v;
    }();
    return rows;
}

void fillGrid(ZereZive &g)
{
    g.SetRedraw(false);
    for (int c = 0; c < kCols; ++c)
        g.AddColumn(QStringLiteral("Column %1").arg(c), 1500, c == 7 ? 6 : 4, c == 7 ? 1 : 0);
    g.Clear();
    for (const QString &item : rowsJoined())
        g.AddItem(item);
    g.SetRedraw(true);
    g.Refresh();
}

// The table shows rows as high as the grid's, so both paint the same number of rows per page.
int gridRowHeight()
{
    // A throwaway grid is made once just to read its default. It is a widget, so the application
    // object must exist before the first call.
    static int h = [] {
        ZereZive g;
        return g.DefaultRowHeight;
    }();
    return h;
}

void fillTable(QTableWidget &t)
{
    t.setUpdatesEnabled(false);
    t.verticalHeader()->setDefaultSectionSize(gridRowHeight());
    t.verticalHeader()->hide();
    t.setColumnCount(kCols);
    t.setRowCount(kRows);
    const auto &rows = rowsData();
    // The table takes ownership of each item and frees it with itself.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            t.setItem(r, c, new QTableWidgetItem(rows[size_t(r)][c]));
    t.setUpdatesEnabled(true);
}

void BM_Grid_Fill100kAndPaint(benchmark::State &state)
{
    // Called for its effect: the strings are built here, before the loop, so the first iteration
    // is not charged for them.
    rowsJoined();
    QImage screen(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        ZereZive g;
        g.resize(kSize);
        g.show();
        fillGrid(g);
        // Lets the pending show, resize and layout events run before the picture is taken.
        QApplication::processEvents();
        g.render(&screen);
        benchmark::DoNotOptimize(screen.bits());
        // Only the hiding is left out. The grid's destructor runs at the end of the loop body,
        // after timing has resumed, so freeing the rows counts, as it does for the table.
        state.PauseTiming();
        g.hide();
        state.ResumeTiming();
    }
}

void BM_TableWidget_Fill100kAndPaint(benchmark::State &state)
{
    rowsData();
    QImage screen(kSize, QImage::Format_RGB32);
    for (auto _ : state) {
        QTableWidget t;
        t.resize(kSize);
        t.show();
        fillTable(t);
        QApplication::processEvents();
        t.render(&screen);
        benchmark::DoNotOptimize(screen.bits());
        state.PauseTiming();
        t.hide();
        state.ResumeTiming();
    }
}

void BM_Grid_PageScroll(benchmark::State &state)
{
    ZereZive g;
    g.resize(kSize);
    g.show();
    fillGrid(g);
    QImage screen(kSize, QImage::Format_RGB32);
    const int page = g.VisibleRowCount();
    int pos = 0;
    int dir = 1;
    for (auto _ : state) {
        // Turns round before a step would leave the rows, so each iteration moves one full page.
        // With a page of 30, position 99,960 would go to 99,990, past 99,970, so it goes back to
        // 99,930.
        if (pos + page * dir < 0 || pos + page * dir > kRows - page)
            dir = -dir;
        pos += page * dir;
        g.SetScrollValue(1, pos);
        g.PaintGrid(true, false);
        g.render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
    state.counters["rows_per_page"] = page;
}

void BM_TableWidget_PageScroll(benchmark::State &state)
{
    QTableWidget t;
    t.resize(kSize);
    t.show();
    fillTable(t);
    // The scroll bar's page step and maximum are settled by the layout, so the events must run
    // before they are read.
    QApplication::processEvents();
    QImage screen(kSize, QImage::Format_RGB32);
    QScrollBar *sb = t.verticalScrollBar();
    const int page = sb->pageStep();
    int dir = 1;
    for (auto _ : state) {
        int next = sb->value() + page * dir;
        // setValue would clamp a value out of range and make a shorter move, or none, so the
        // direction is turned first.
        if (next < 0 || next > sb->maximum()) {
            dir = -dir;
            next = sb->value() + page * dir;
        }
        sb->setValue(next);
        t.render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
    state.counters["rows_per_page"] = page;
}

} // namespace

// The fills run a fixed three times because each one loads all the rows; the page scrolls leave
// the count to the library.
BENCHMARK(BM_Grid_Fill100kAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TableWidget_Fill100kAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Grid_PageScroll)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableWidget_PageScroll)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.ratios = {{"fill 100,000 rows and paint, grid / QTableWidget", "BM_Grid_Fill100kAndPaint",
                                   "BM_TableWidget_Fill100kAndPaint", Bench::atMost(1)},
                                  {"page scroll and paint, grid / QTableWidget", "BM_Grid_PageScroll",
                                   "BM_TableWidget_PageScroll", Bench::atMost(1)}}});
}
