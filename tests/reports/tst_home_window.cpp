// The home dashboard end to end on the hand-worked school (SummaryFixture.h): its lists and charts,
// Page Up / Page Down, refreshing on activation in the workspace (and not when another top-level
// window gives the activation back), a failing step, closing that only hides, and its print.
#include "DemoSchool.h"
#include "WindowWait.h"
#include "SummaryWindowTest.h"
#include "frmCRViewer.h"
#include "home/frmHome.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

using SummaryFixture::kFrom;
using SummaryFixture::kTo;
using SummaryFixture::child;

namespace {

QVector<QStringList> rows(QWidget *w, const char *list)
{
    auto *l = child<QTreeWidget>(w, list);
    QVector<QStringList> out;
    for (int i = 0; i < l->topLevelItemCount(); ++i)
        out << QStringList{l->topLevelItem(i)->text(0), l->topLevelItem(i)->text(1)};
    return out;
}

struct ChartData {
    QString title, categoryTitle, valueTitle, setLabel;
    QStringList labels;   // from the top bar down
    QList<qreal> values;
};

ChartData chartData(QWidget *w, const char *name)
{
    QChart *c = child<QChartView>(w, name)->chart();
    ChartData d;
    d.title = c->title();
    auto *axis = qobject_cast<QBarCategoryAxis *>(c->axes(Qt::Vertical).value(0));
    d.categoryTitle = axis->titleText();
    // The axis holds its categories from the bottom up.
    d.labels = axis->categories();
    std::reverse(d.labels.begin(), d.labels.end());
    d.valueTitle = c->axes(Qt::Horizontal).value(0)->titleText();
    auto *series = qobject_cast<QAbstractBarSeries *>(c->series().value(0));
    QBarSet *set = series->barSets().value(0);
    d.setLabel = set->label();
    for (int i = set->count() - 1; i >= 0; --i)
        d.values << set->at(i);
    return d;
}

void refreshFor(frmHome &w, const QDate &from, const QDate &to)
{
    child<QDateEdit>(&w, "dtpFromDate")->setDate(from);
    child<QDateEdit>(&w, "dtpDayBook")->setDate(to);
    QTest::mouseClick(child<QPushButton>(&w, "cmdOK"), Qt::LeftButton);
}

} // namespace

class TestHomeWindow : public SummaryFixture::WindowTest {
    Q_OBJECT

private slots:
    void init() { openSchool(); }
    void cleanup() { closeSchool(); }

    void listsAndCharts();
    void emptyPeriodHidesCharts();
    void pageKeys_data();
    void pageKeys();
    void refreshOnActivationOnly();
    void failingStepShowsOneBox();
    void printsTheRefreshedPeriod();
    void activationDoesOnlyWhatChanged();
    void printThroughTheViewerChangesNothing();
    void chartLabelsReadWhole();
    void firstOpeningReadsTheRollInItsTask();

};

void TestHomeWindow::listsAndCharts()
{
    Msg::ScriptGuard boxes;
    frmHome w;
    QCOMPARE(child<QDateEdit>(&w, "dtpFromDate")->date(), kFrom);
    QCOMPARE(child<QDateEdit>(&w, "dtpDayBook")->date(), QDate(2025, 4, 1));
    QCOMPARE(child<QTabWidget>(&w, "SSTab1")->currentIndex(), 0);
    refreshFor(w, kFrom, kTo);
    QCOMPARE(rows(&w, "lv2"), (QVector<QStringList>{{"", "1"}, {"I", "3"}, {"II", "2"}}));
    QCOMPARE(rows(&w, "lv5"), (QVector<QStringList>{{"", "3"}, {"North", "2"}, {"South", "1"}}));
    QCOMPARE(rows(&w, "lv1").size(), 11);
    QCOMPARE(rows(&w, "lv1")[0], (QStringList{"Total Fees", "5110.13"}));
    QCOMPARE(rows(&w, "lv1")[9], (QStringList{"Total Receipts By Cheque/DD", "510.13"}));
    const QVector<QStringList> heads{{"Annual", "1000.00"}, {"D'Souza Fund", "10.13"}, {"Tiffin", "200.00"}, {"Transport Fees", "700.00"},
                                     {"Tuition", "3200.00"}};
    const QVector<QStringList> classes{{"I", "2770.13"}, {"II", "2300.00"}};
    const QVector<QStringList> months{{"Mar", "1800.00"}, {"Apr", "1300.00"}, {"May", "1000.00"}, {"Jun", "510.13"}, {"Jul", "0.01"}};
    QCOMPARE(rows(&w, "lv6"), heads);
    QCOMPARE(rows(&w, "lv9"), heads);
    QCOMPARE(rows(&w, "lv7"), classes);
    QCOMPARE(rows(&w, "lv8"), classes);
    QCOMPARE(rows(&w, "LV10"), months);
    QCOMPARE(rows(&w, "lv11"), months);

    // One bar per list row, in list order from the top down, under the fixed titles.
    const ChartData c1 = chartData(&w, "MSChart1");
    QCOMPARE(c1.title, QStringLiteral("Class Wise Collection"));
    QCOMPARE(c1.categoryTitle, QStringLiteral("Class Name"));
    QCOMPARE(c1.valueTitle, QStringLiteral("Fees Amount"));
    QCOMPARE(c1.setLabel, QStringLiteral("Items Col"));
    QCOMPARE(c1.labels, (QStringList{"I", "II"}));
    QCOMPARE(c1.values, (QList<qreal>{2770.13, 2300.0}));
    const ChartData c2 = chartData(&w, "MSChart2");
    QCOMPARE(c2.title, QStringLiteral("Fees Head Wise Collection"));
    QCOMPARE(c2.categoryTitle, QStringLiteral("Fees Head"));
    QCOMPARE(c2.labels, (QStringList{"Annual", "D'Souza Fund", "Tiffin", "Transport Fees", "Tuition"}));
    QCOMPARE(c2.values, (QList<qreal>{1000.0, 10.13, 200.0, 700.0, 3200.0}));
    const ChartData c3 = chartData(&w, "MSChart3");
    QCOMPARE(c3.title, QStringLiteral("Month Wise Collection"));
    QCOMPARE(c3.categoryTitle, QStringLiteral("Month"));
    QCOMPARE(c3.labels, (QStringList{"Mar", "Apr", "May", "Jun", "Jul"}));
    QCOMPARE(c3.values, (QList<qreal>{1800.0, 1300.0, 1000.0, 510.13, 0.01}));
    QVERIFY(!child<QChartView>(&w, "MSChart1")->isHidden());
    QVERIFY(boxes.shown().isEmpty());
}

void TestHomeWindow::emptyPeriodHidesCharts()
{
    Msg::ScriptGuard boxes;
    frmHome w;
    refreshFor(w, kTo, kFrom);   // the wrong way round: no receipt qualifies
    for (const char *l : {"lv6", "lv7", "lv8", "lv9", "LV10", "lv11"})
        QVERIFY2(rows(&w, l).isEmpty(), l);
    // The summary's sums over no receipt leave their cells empty; the separators stay.
    QCOMPARE(rows(&w, "lv1")[0], (QStringList{"Total Fees", ""}));
    QCOMPARE(rows(&w, "lv1")[9], (QStringList{"Total Receipts By Cheque/DD", ""}));
    QCOMPARE(rows(&w, "lv1")[10], (QStringList{QString(30, QLatin1Char('-')), QString(14, QLatin1Char('-'))}));
    for (const char *c : {"MSChart1", "MSChart2", "MSChart3"})
        QVERIFY2(child<QChartView>(&w, c)->isHidden(), c);
    // The next refresh with rows shows them again, with the new data.
    refreshFor(w, kTo, QDate(2025, 4, 1));
    QVERIFY(!child<QChartView>(&w, "MSChart3")->isHidden());
    QCOMPARE(chartData(&w, "MSChart3").labels, (QStringList{"Mar", "Apr"}));
    QCOMPARE(chartData(&w, "MSChart3").values, (QList<qreal>{1800.0, 999.0}));
}

void TestHomeWindow::pageKeys_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("after");
    QTest::newRow("0 up") << 0 << int(Qt::Key_PageUp) << 1;
    QTest::newRow("1 up") << 1 << int(Qt::Key_PageUp) << 2;
    QTest::newRow("2 up wraps") << 2 << int(Qt::Key_PageUp) << 0;
    QTest::newRow("0 down wraps") << 0 << int(Qt::Key_PageDown) << 2;
    QTest::newRow("1 down") << 1 << int(Qt::Key_PageDown) << 0;
    QTest::newRow("2 down") << 2 << int(Qt::Key_PageDown) << 1;
    QTest::newRow("3 up stays") << 3 << int(Qt::Key_PageUp) << 3;
    QTest::newRow("4 down stays") << 4 << int(Qt::Key_PageDown) << 4;
}

void TestHomeWindow::pageKeys()
{
    QFETCH(int, page);
    QFETCH(int, key);
    QFETCH(int, after);
    Msg::ScriptGuard boxes;
    frmHome w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    auto *tabs = child<QTabWidget>(&w, "SSTab1");
    tabs->setCurrentIndex(page);
    // From a list of the page (the key reaches the list too) or from the tab bar.
    QWidget *target = tabs->currentWidget()->findChild<QTreeWidget *>();
    if (!target)
        target = tabs;
    target->setFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : target, Qt::Key(key));
    QCOMPARE(tabs->currentIndex(), after);
}

void TestHomeWindow::refreshOnActivationOnly()
{
    Msg::ScriptGuard boxes;
    QMdiArea area;
    area.resize(1100, 700);
    auto *home = new frmHome;
    auto *other = new QWidget;
    QMdiSubWindow *homeFrame = area.addSubWindow(home);
    QMdiSubWindow *otherFrame = area.addSubWindow(other);
    area.show();
    QVERIFY(QTest::qWaitForWindowActive(&area, TestSupport::kWindowWaitMs));
    area.setActiveSubWindow(homeFrame);
    const int first = home->refreshes();
    QVERIFY(first >= 1);

    // A receipt saved meanwhile shows when the user comes back to the dashboard.
    App::CompanyDatabase().exec(QStringLiteral("UPDATE FeesVoucher SET NetFees = NetFees + 1 WHERE VoucherID = 3"));
    area.setActiveSubWindow(otherFrame);
    QCOMPARE(home->refreshes(), first);
    area.setActiveSubWindow(homeFrame);
    QCOMPARE(home->refreshes(), first + 1);
    QCOMPARE(rows(home, "lv7").value(1), (QStringList{"II", "2301.00"}));

    // Another top-level window (a message box, say) taking the activation and giving it back is
    // no activation of the dashboard.
    QWidget box;
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box, TestSupport::kWindowWaitMs));
    box.close();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area, TestSupport::kWindowWaitMs));
    QTRY_COMPARE(area.activeSubWindow(), homeFrame);
    QCOMPARE(home->refreshes(), first + 1);

    // Closing its frame only hides the dashboard: lists and dates stay.
    homeFrame->close();
    QVERIFY(homeFrame->isHidden());
    QVERIFY(area.subWindowList().contains(homeFrame));
    QCOMPARE(rows(home, "lv7").size(), 2);
}

void TestHomeWindow::failingStepShowsOneBox()
{
    Msg::ScriptGuard boxes;
    frmHome w;
    refreshFor(w, kFrom, kTo);
    QVERIFY(boxes.shown().isEmpty());
    App::CompanyDatabase().exec(QStringLiteral("ALTER TABLE FeesTransaction RENAME TO FeesTransactionGone"));
    refreshFor(w, kFrom, kTo);
    // The fee-head and month steps each report once; the other lists still fill.
    QCOMPARE(boxes.shown().size(), 2);
    for (const Msg::Box &b : boxes.shown())
        QVERIFY(b.text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(rows(&w, "lv6").isEmpty());
    QVERIFY(rows(&w, "lv9").isEmpty());
    QVERIFY(rows(&w, "LV10").isEmpty());
    QCOMPARE(rows(&w, "lv7").size(), 2);
    QCOMPARE(rows(&w, "lv2").size(), 3);
    QCOMPARE(rows(&w, "lv1").size(), 11);
    QVERIFY(child<QChartView>(&w, "MSChart2")->isHidden());
    QVERIFY(!child<QChartView>(&w, "MSChart1")->isHidden());
}

void TestHomeWindow::printsTheRefreshedPeriod()
{
    Msg::ScriptGuard boxes;
    frmHome w;
    refreshFor(w, kFrom, kTo);
    // New dates without a refresh: the print keeps the figures and the title of the refresh.
    child<QDateEdit>(&w, "dtpFromDate")->setDate(QDate(2020, 1, 1));
    QTest::mouseClick(child<QPushButton>(&w, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(App::ReportCode, rptDailySummary);
    QCOMPARE(m_viewer, 1);
    QVector<QStringList> printed;
    for (const Row &r : App::CompanyDatabase().query(QStringLiteral("SELECT T16, T1, T2, N1, c1, C13 FROM Printing ORDER BY rowid")))
        printed << QStringList{r.text("T16"), r.text("T1"), r.text("T2"), r.text("N1"), r.text("c1"), r.text("C13")};
    QCOMPARE(printed.size(), 23);
    for (const QStringList &p : printed) {
        QCOMPARE(p[0], QStringLiteral("DAILY SUMMARY REPORT FROM 01-04-2024 TO 31-03-2025"));
        QCOMPARE(p[4], QStringLiteral("Test School"));
        QCOMPARE(p[5], QString());
    }
    QCOMPARE(printed[0].mid(1, 3), (QStringList{"PARTICULARS", "Total Fees", "5110.13"}));
    QCOMPARE(printed[7].mid(1, 3), (QStringList{"PARTICULARS", QString(30, QLatin1Char('-')), "0"}));
    QCOMPARE(printed[11].mid(1, 3), (QStringList{"Fees Head", "Annual", "1000"}));
    QCOMPARE(printed[16].mid(1, 3), (QStringList{"Month", "Mar", "1800"}));
    QCOMPARE(printed[22].mid(1, 3), (QStringList{"Class", "II", "2300"}));
}

void TestHomeWindow::activationDoesOnlyWhatChanged()
{
    using Work = Home::DayTotals::Work;
    Msg::ScriptGuard boxes;
    frmHome w;
    refreshFor(w, kFrom, kTo);
    auto *lv7 = child<QTreeWidget>(&w, "lv7");
    // A mark on the first row: a list filled again has new rows without it (a new row could take the
    // old one's address).
    lv7->topLevelItem(0)->setData(0, Qt::UserRole + 9, 1);

    // Nothing changed: the lists are left as they are, not filled again.
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::None);
    QCOMPARE(lv7->topLevelItem(0)->data(0, Qt::UserRole + 9).toInt(), 1);

    // New dates in the boxes: the lists follow the period without asking the database.
    child<QDateEdit>(&w, "dtpFromDate")->setDate(kTo);
    child<QDateEdit>(&w, "dtpDayBook")->setDate(QDate(2025, 4, 1));
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::Period);
    QCOMPARE(rows(&w, "lv7"), (QVector<QStringList>{{"I", "1004.00"}, {"II", "1800.00"}}));

    // A receipt changed and a student added by this program: the roll and the figures follow.
    App::CompanyDatabase().exec(QStringLiteral("UPDATE FeesVoucher SET NetFees = NetFees + 1 WHERE VoucherID = 3"));
    SummaryFixture::addStudent(App::CompanyDatabase(), 9, QStringLiteral("II"), QStringLiteral("South"), QStringLiteral("Active"));
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::Saves);
    QCOMPARE(rows(&w, "lv7"), (QVector<QStringList>{{"I", "1004.00"}, {"II", "1801.00"}}));
    QCOMPARE(rows(&w, "lv2").value(2), (QStringList{"II", "3"}));

    // Another copy of the program saves a receipt: read whole.
    {
        Database other(QStringLiteral("other copy"));
        other.open(App::CompanyDatabase().fileName());
        other.exec(QStringLiteral("UPDATE FeesVoucher SET NetFees = 4 WHERE VoucherID = 6"));
    }
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::Everything);
    QCOMPARE(rows(&w, "lv7"), (QVector<QStringList>{{"I", "4.00"}, {"II", "1801.00"}}));
    QVERIFY(boxes.shown().isEmpty());
}

void TestHomeWindow::printThroughTheViewerChangesNothing()
{
    using Work = Home::DayTotals::Work;
    Msg::ScriptGuard boxes;
    Reports::setViewerOpener({});   // the program's own report viewer
    frmHome w;
    refreshFor(w, kFrom, kTo);
    QTest::mouseClick(child<QPushButton>(&w, "cmdPrint"), Qt::LeftButton);
    QPointer<frmCRViewer> viewer = frmCRViewer::instance();
    QVERIFY(viewer);
    const auto closeViewer = qScopeGuard([&] { delete viewer.data(); });
    QVERIFY(viewer->finishLayout());
    QVERIFY(viewer->pageCount() > 0);
    // The print wrote only the print table: the next activation has nothing to read.
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::None);
    // A second print into the open viewer, then a receipt changed: only the save is applied.
    QTest::mouseClick(child<QPushButton>(&w, "cmdPrint"), Qt::LeftButton);
    QCOMPARE(frmCRViewer::instance(), viewer.data());
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::None);
    App::CompanyDatabase().exec(QStringLiteral("UPDATE FeesVoucher SET NetFees = NetFees + 1 WHERE VoucherID = 3"));
    w.RefreshDashboard();
    QCOMPARE(w.lastWork(), Work::Saves);
    QCOMPARE(rows(&w, "lv7"), (QVector<QStringList>{{"I", "2770.13"}, {"II", "2301.00"}}));
    QVERIFY(boxes.shown().isEmpty());
}

void TestHomeWindow::chartLabelsReadWhole()
{
    // The demo school's names and amounts, each chart on its page as the user sees it.
    Msg::ScriptGuard boxes;
    const QString folder = QDir(QFileInfo(App::CompanyDatabase().fileName()).absolutePath()).filePath(QStringLiteral("Demo"));
    const DemoSchool::Summary demo = DemoSchool::make(folder, 2000, 1);
    App::CurrentCompanyFolder = folder;
    App::CompanyDatabase().open(demo.file);
    frmHome w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    w.RefreshDashboard();
    auto *tabs = child<QTabWidget>(&w, "SSTab1");
    const std::pair<int, const char *> pages[] = {{2, "MSChart1"}, {3, "MSChart2"}, {4, "MSChart3"}};
    for (const auto &[page, name] : pages) {
        tabs->setCurrentIndex(page);
        QApplication::processEvents();
        QChartView *view = child<QChartView>(&w, name);
        QVERIFY2(!view->isHidden(), name);
        // Every text drawn whole and inside the chart.
        QStringList drawn;
        const QRectF chartArea = view->chart()->sceneBoundingRect();
        for (QGraphicsItem *item : view->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && text->isVisible() && !text->toPlainText().isEmpty()) {
                drawn << text->toPlainText();
                QVERIFY2(chartArea.contains(text->sceneBoundingRect()), qPrintable(text->toPlainText()));
            }
        QStringList expected = chartData(&w, name).labels;
        QVERIFY2(expected.size() >= 3, name);
        auto *values = qobject_cast<QCategoryAxis *>(view->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY2(values && values->count() >= 2, name);
        expected += values->categoriesLabels();
        QVERIFY2(values->categoriesLabels().constLast().contains(QLatin1Char(',')), qPrintable(values->categoriesLabels().join(' ')));
        for (const QString &label : expected)
            QVERIFY2(drawn.contains(label), qPrintable(QStringLiteral("%1: \"%2\" not drawn whole; drawn: %3")
                                                           .arg(QLatin1String(name), label, drawn.join(QStringLiteral(" | ")))));
        for (const QString &t : drawn)
            QVERIFY2(!t.contains(QStringLiteral("...")) && !t.contains(QChar(0x2026)), qPrintable(t));
    }
    QVERIFY(boxes.shown().isEmpty());
}

// The first opening reads the roll (the class and route strengths) with the figures, in its task and on the
// task's own connection: the window's thread only shows what was read. A temporary table named as the roll,
// seen by the window's connection alone, tells where the roll was read.
void TestHomeWindow::firstOpeningReadsTheRollInItsTask()
{
    Msg::ScriptGuard boxes;
    App::CompanyDatabase().exec(QStringLiteral("CREATE TEMP TABLE Student (ClassName, RouteName, OT1)"));
    const auto drop = qScopeGuard([] { App::CompanyDatabase().exec(QStringLiteral("DROP TABLE IF EXISTS temp.Student")); });
    frmHome w;
    refreshFor(w, kFrom, kTo);
    QCOMPARE(w.lastWork(), Home::DayTotals::Work::Everything);
    QCOMPARE(rows(&w, "lv2"), (QVector<QStringList>{{"", "1"}, {"I", "3"}, {"II", "2"}}));
    QCOMPARE(rows(&w, "lv5"), (QVector<QStringList>{{"", "3"}, {"North", "2"}, {"South", "1"}}));
    QVERIFY(boxes.shown().isEmpty());
}

QTEST_MAIN(TestHomeWindow)
#include "tst_home_window.moc"
