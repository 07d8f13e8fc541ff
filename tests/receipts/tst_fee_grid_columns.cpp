// The fee-head by month grid of the receipt windows: each month column and the "Total" column are
// 1200 twips wide, whatever room the list has beside them; the total never stretches to fill it.
#include "FeeGridView.h"
#include "WindowWait.h"
#include "FormKit.h"

#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

// Each data row gives a set of months; the test fills a one-row dues grid by hand, shows it in an
// exposed window and reads the section widths back from the list's header.
class TestFeeGridColumns : public QObject {
    Q_OBJECT
private slots:
    void monthAndTotalColumnsKeepTheirWidth_data();
    void monthAndTotalColumnsKeepTheirWidth();
};

void TestFeeGridColumns::monthAndTotalColumnsKeepTheirWidth_data()
{
    QTest::addColumn<QVector<int>>("months");
    // The columns take 2000 + 2 x 1200 = 4400 of the list's 10500 twips, so a stretched total
    // would show here.
    QTest::newRow("April") << QVector<int>{4};
    QTest::newRow("April and May") << QVector<int>{4, 5};
    // Here they need 2000 + 13 x 1200 = 17600 twips, more than the list has, so squeezed columns
    // would show.
    QTest::newRow("the whole year") << QVector<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3};
}

void TestFeeGridColumns::monthAndTotalColumnsKeepTheirWidth()
{
    QFETCH(QVector<int>, months);
    QWidget window;
    window.resize(tw(11000), tw(4000));
    QTreeWidget *lv1 = FeeGridView::checkList(&window, QStringLiteral("lv1"), 0, 0, 10500, 3000);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kWindowWaitMs));

    Receipts::DuesGrid grid;
    grid.months = months;
    Receipts::GridRow tuition;
    tuition.name = QStringLiteral("Tuition Fees");
    tuition.feesId = 1;
    for (int i = 0; i < months.size(); ++i)
        tuition.cells << 1000.0;
    tuition.total = 1000.0 * months.size();
    grid.rows << tuition;
    FeeGridView::show(lv1, grid);
    // Runs the pending layout events first, so that a late resize is seen too.
    QCoreApplication::processEvents();

    const QHeaderView *h = lv1->header();
    // Two leading columns, the months, then the total: 5 for April and May.
    QCOMPARE(h->count(), 2 + int(months.size()) + 1);
    QCOMPARE(h->sectionSize(0), tw(2000));
    QVERIFY(h->isSectionHidden(1));
    for (int c = 2; c < h->count(); ++c)
        QCOMPARE(h->sectionSize(c), tw(1200));
    QCOMPARE(lv1->headerItem()->text(h->count() - 1), QStringLiteral("Total"));
}

QTEST_MAIN(TestFeeGridColumns)
#include "tst_fee_grid_columns.moc"
