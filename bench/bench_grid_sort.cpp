// Sorting 100,000 rows, the grid against a QTableWidget sorting its items, in the same run:
//  - by a text column (names with about a hundred rows to each name);
//  - by a number column (the table holds the numbers as numbers, so it sorts them as numbers).
// Each iteration sorts the other way round from the one before, so neither side is handed rows
// already in order.
#include "BenchMain.h"
#include "ZereZive.h"
#include <QHeaderView>
#include <QTableWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kCols = 4;
const QSize kSize(900, 600);

QString textOf(int r, int c)
{
    switch (c) {
    case 0: return QString::number(r + 1);
    case 1: return QStringLiteral("Student name %1").arg((r * 7919) % 977);
    case 2: return QStringLiteral("Class %1").arg(r % 12);
    default: return QString::number(((r * 37) % 50000) / 10.0);
    }
}

ZereZive &grid()
{
    static ZereZive *g = [] {
        auto *g = new ZereZive;
        g->resize(kSize);
        g->show();
        g->SetRedraw(false);
        g->AddColumn("No.", 800, 4, 1);
        g->AddColumn("Name", 2500);
        g->AddColumn("Class", 1000);
        g->AddColumn("Balance", 1200, 6, 1);
        for (int r = 0; r < kRows; ++r) {
            QStringList cells;
            for (int c = 0; c < kCols; ++c)
                cells << textOf(r, c);
            g->AddItem(cells.join('\t'));
        }
        g->SetRedraw(true);
        g->Refresh();
        g->RowColSet(0, -1);
        return g;
    }();
    return *g;
}

QTableWidget &table()
{
    static QTableWidget *t = [] {
        auto *t = new QTableWidget;
        t->resize(kSize);
        t->show();
        t->setColumnCount(kCols);
        t->setRowCount(kRows);
        t->verticalHeader()->hide();
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                auto *item = new QTableWidgetItem;
                if (c == 0 || c == 3)
                    item->setData(Qt::DisplayRole, textOf(r, c).toDouble());
                else
                    item->setData(Qt::DisplayRole, textOf(r, c));
                t->setItem(r, c, item);
            }
        }
        t->setCurrentCell(0, 0);
        QApplication::processEvents();
        return t;
    }();
    return *t;
}

void BM_Grid_Sort(benchmark::State &state)
{
    ZereZive &g = grid();
    const int col = int(state.range(0));
    int direction = 2;
    for (auto _ : state) {
        g.Sort(col, direction);
        QApplication::processEvents();
        direction = direction == 2 ? 1 : 2;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_TableWidget_Sort(benchmark::State &state)
{
    QTableWidget &t = table();
    const int col = int(state.range(0));
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        t.sortItems(col, order);
        QApplication::processEvents();
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

} // namespace

// Argument: the column, 1 the names (text), 3 the balances (numbers).
BENCHMARK(BM_Grid_Sort)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TableWidget_Sort)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.before = [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::India)); },
                       .ratios = {{"sorting 100,000 rows by a text column, grid / QTableWidget", "BM_Grid_Sort/1",
                                   "BM_TableWidget_Sort/1", Bench::atMost(1)},
                                  {"sorting 100,000 rows by a number column, grid / QTableWidget", "BM_Grid_Sort/3",
                                   "BM_TableWidget_Sort/3", Bench::atMost(1)}}});
}
