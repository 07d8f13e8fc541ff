/*
 * Fills and reads the two tick lists of the fee receipt windows. A DuesGrid goes to the screen
 * through show; after ticks change, retotal copies them back into the same grid and rewrites the
 * sums, which depends on the rows keeping their order. The month list works alike, with fillMonths
 * writing the ticks and tickedMonths reading them.
 */
#include "FeeGridView.h"
#include "FormKit.h"

#include <QHeaderView>
#include <QTreeWidget>

using namespace Receipts;

namespace FeeGridView {

static const QString kTotals = QStringLiteral("     Totals");

QTreeWidget *checkList(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setAllColumnsShowFocus(true);
    l->header()->setSectionsMovable(false);
    // Sorting must stay off: retotal matches screen rows to grid rows by index and expects the
    // totals row last.
    l->setSortingEnabled(false);
    Form::keepRowCursor(l);
    return l;
}

void show(QTreeWidget *lv1, const DuesGrid &grid)
{
    lv1->clear();
    QStringList heads{QStringLiteral("Fees Head"), QStringLiteral("ID")};
    for (int m : grid.months)
        heads << FeeMonths::name(m);
    heads << QStringLiteral("Total");
    lv1->setColumnCount(int(heads.size()));
    lv1->setHeaderLabels(heads);
    // Every month and the total have their own width: the last column does not fill the list.
    lv1->header()->setStretchLastSection(false);
    lv1->setColumnWidth(0, tw(2000));
    lv1->setColumnHidden(1, true);
    // Columns 0 and 1 are the head and its id, so the months start at 2. A grid of three months
    // has six columns, with the total in column 5.
    for (int c = 2; c < heads.size(); ++c) {
        lv1->setColumnWidth(c, tw(1200));
        lv1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    for (const GridRow &row : grid.rows) {
        QStringList cells{row.name, QString::number(row.feesId)};
        // A month without a value gives a blank cell, which keeps the later cells under their own
        // headings.
        for (const auto &c : row.cells)
            cells << (c ? plain(*c) : QString());
        cells << plain(row.total);
        auto *it = new QTreeWidgetItem(lv1, cells);
        it->setData(0, kIdRole, row.feesId);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, row.ticked ? Qt::Checked : Qt::Unchecked);
        for (int c = 2; c < heads.size(); ++c)
            it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Gets no kIdRole data, so rowFeesId gives 0 for it.
    auto *totals = new QTreeWidgetItem(lv1, QStringList{QString(), kTotals});
    totals->setFlags(totals->flags() | Qt::ItemIsUserCheckable);
    totals->setCheckState(0, Qt::Unchecked);
    const QVector<double> sums = grid.columnSums();
    for (int k = 0; k < sums.size(); ++k) {
        // The offset of 2 skips the head and id columns, so sums[0] stands under the first month.
        totals->setText(2 + k, fixed2(sums[k]));
        totals->setTextAlignment(2 + k, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void retotal(QTreeWidget *lv1, DuesGrid &grid)
{
    const int n = lv1->topLevelItemCount();
    if (n == 0)
        return;
    // The rows of the grid and the rows on screen are the same rows in the same order; the last
    // row on screen is the totals row.
    for (int i = 0; i < grid.rows.size() && i < n - 1; ++i)
        grid.rows[i].ticked = lv1->topLevelItem(i)->checkState(0) == Qt::Checked;
    // With five rows on screen, rows 0 to 3 give their ticks and row 4 takes the sums.
    QTreeWidgetItem *totals = lv1->topLevelItem(n - 1);
    // Summed only after the ticks are stored, because the grid adds up its own ticks, not those on
    // screen.
    const QVector<double> sums = grid.columnSums();
    for (int k = 0; k < sums.size(); ++k)
        totals->setText(2 + k, fixed2(sums[k]));
}

// A number in ticked that is not among months has no effect.
void fillMonths(QTreeWidget *lv2, const QVector<int> &months, const QVector<int> &ticked)
{
    lv2->clear();
    for (int m : months) {
        auto *it = new QTreeWidgetItem(lv2, {FeeMonths::name(m), QString::number(m)});
        it->setData(0, kIdRole, m);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, ticked.contains(m) ? Qt::Checked : Qt::Unchecked);
    }
}

QVector<int> tickedMonths(const QTreeWidget *lv2)
{
    QVector<int> months;
    for (int i = 0; i < lv2->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem *it = lv2->topLevelItem(i); it->checkState(0) == Qt::Checked)
            months.push_back(it->data(0, kIdRole).toInt());
    return months;
}

qint64 rowFeesId(const QTreeWidgetItem *row) { return row->data(0, kIdRole).toLongLong(); }

} // namespace FeeGridView
