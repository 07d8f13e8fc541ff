// The monthly summary and fees summary windows end to end on the hand-worked school
// (SummaryFixture.h): filling by button and by typing, a failing query, and the print into
// `Printing` with the title of the period the list was filled for.
#include "SummaryWindowTest.h"
#include "WindowDriver.h"
#include "summary/frmFeesMonthlySummary.h"
#include "summary/Kind27Rows.h"
#include "summary/frmFeesSummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>

using SummaryFixture::kFrom;
using SummaryFixture::kTo;
using SummaryFixture::child;

namespace {


void setPeriod(QWidget *w, const QDate &from, const QDate &to)
{
    child<QDateEdit>(w, "dtpFromDate")->setDate(from);
    child<QDateEdit>(w, "dtpToDate")->setDate(to);
}

QVector<QStringList> shown(QWidget *w) { return ReportWindowFrame::listTexts(child<QTreeWidget>(w, "lv1")); }

QStringList headers(QWidget *w)
{
    auto *l = child<QTreeWidget>(w, "lv1");
    QStringList h;
    for (int c = 0; c < l->columnCount(); ++c)
        h << l->headerItem()->text(c);
    return h;
}

QVector<QStringList> printing(const QString &columns)
{
    QVector<QStringList> rows;
    for (const Row &r : App::CompanyDatabase().query(QStringLiteral("SELECT %1 FROM Printing ORDER BY rowid").arg(columns))) {
        QStringList t;
        for (int i = 0; i < r.size(); ++i)
            t << r.value(i).toString();
        rows << t;
    }
    return rows;
}

} // namespace

class TestSummaryWindows : public SummaryFixture::WindowTest {
    Q_OBJECT

private slots:
    void init() { openSchool(); }
    void cleanup() { closeSchool(); }

    void monthlySummaryFillsAndPrints();
    void monthlySummaryFailedQueryLeavesNothing();
    void feesSummaryModesAndSections();
    void feesSummaryPrintsTheFilledPeriod();

};

void TestSummaryWindows::monthlySummaryFillsAndPrints()
{
    Msg::ScriptGuard boxes;
    frmFeesMonthlySummary w;
    // The period runs from the first to the last receipt; nothing is listed before OK.
    QCOMPARE(child<QDateEdit>(&w, "dtpFromDate")->date(), kFrom);
    QCOMPARE(child<QDateEdit>(&w, "dtpToDate")->date(), QDate(2025, 4, 1));
    QVERIFY(shown(&w).isEmpty());
    // Print before the first filling leaves the print table alone.
    App::CompanyDatabase().exec(QStringLiteral("INSERT INTO Printing (T1) VALUES ('earlier report')"));
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(printing(QStringLiteral("T1")), (QVector<QStringList>{{"earlier report"}}));
    QCOMPARE(m_viewer, 0);

    setPeriod(&w, kFrom, kTo);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(shown(&w).size(), 6);
    QCOMPARE(shown(&w)[2].mid(1, 8), (QStringList{"D'Souza Fund", "0.00", "0.00", "0.00", "0.00", "0.00", "10.12", "0.00"}));
    QCOMPARE(shown(&w).last().value(14), QStringLiteral("3910.13"));
    // Typing re-lists at every change; an apostrophe is just a letter.
    QTest::keyClicks(child(&w, "txtSearch"), QStringLiteral("d'"));
    QVERIFY(boxes.shown().isEmpty());
    QCOMPARE(shown(&w).size(), 2);
    QCOMPARE(shown(&w)[0][1], QStringLiteral("D'Souza Fund"));
    QCOMPARE(shown(&w)[1][14], QStringLiteral("10.13"));

    // The print copies the list as shown, totals row included, with the company heading.
    setPeriod(&w, QDate(2020, 1, 1), QDate(2020, 1, 2));   // not listed again: the print keeps the list
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(App::ReportCode, rptFeesMonthlySummary);
    QCOMPARE(m_viewer, 1);
    QCOMPARE(printing(QStringLiteral("T16, N1, T1, T7, T8, T14, c1")),
             (QVector<QStringList>{{" FEES MONTHLY SUMMARY ", "3", "D'Souza Fund", "10.12", "0.00", "10.13", "Test School"},
                                   {" FEES MONTHLY SUMMARY ", "0", "     Totals", "10.12", "0.00", "10.13", "Test School"}}));
    QVERIFY(boxes.shown().isEmpty());
}

void TestSummaryWindows::monthlySummaryFailedQueryLeavesNothing()
{
    Msg::ScriptGuard boxes;
    frmFeesMonthlySummary w;
    setPeriod(&w, kFrom, kTo);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(shown(&w).size(), 6);
    App::CompanyDatabase().exec(QStringLiteral("ALTER TABLE FeesTransaction RENAME TO FeesTransactionGone"));
    WindowDriver::press(&w, "cmdOK");
    // One short error box; no stale rows, no totals row of zeros.
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(!boxes.last().text.contains(QStringLiteral("vendor")));
    QVERIFY(shown(&w).isEmpty());
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(m_viewer, 0);
}

void TestSummaryWindows::feesSummaryModesAndSections()
{
    Msg::ScriptGuard boxes;
    frmFeesSummary w;
    // Before OK the list has no columns, so no headings (not even the view's own numbered one).
    QCOMPARE(headers(&w), QStringList());
    auto *sections = child<QComboBox>(&w, "cboSectionName");
    QCOMPARE(sections->count(), 3);
    QCOMPARE(sections->currentText(), QStringLiteral("N.A."));
    setPeriod(&w, kFrom, kTo);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(headers(&w), (QStringList{"ID", "Class", "50% Rebate", "Annual", "D'Souza Fund", "Tiffin", "Tuition", "Transport",
                                       "Late Fees", "Total", "Concession", "Net Fees", "Rec. Fees"}));
    QCOMPARE(shown(&w).size(), 3);
    QCOMPARE(shown(&w)[0].mid(1), (QStringList{"I", "0.00", "500.00", "10.13", "0.00", "2000.00", "300.00", "10.00", "2820.13",
                                                "50.00", "2770.13", "2510.13"}));
    QVERIFY(child<QTreeWidget>(&w, "lv1")->isColumnHidden(0));

    // Ticked: OK shows the old-balance mode; typing shows the plain mode whatever the box says.
    child<QCheckBox>(&w, "chkShowOldBalance")->setChecked(true);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(headers(&w).value(2), QStringLiteral("Old Bal."));
    QCOMPARE(headers(&w).last(), QStringLiteral("Bal. Amt."));
    QCOMPARE(shown(&w)[0].value(10), QStringLiteral("2920.13"));
    QTest::keyClicks(child(&w, "txtSearch1"), QStringLiteral("I"));
    QCOMPARE(headers(&w).value(2), QStringLiteral("50% Rebate"));
    QCOMPARE(shown(&w).size(), 3);   // "I" and "II" begin with I

    // Section A means A alone (not AB); the class search narrows the rows.
    QTest::keyClicks(child(&w, "txtSearch1"), QStringLiteral("i"));
    sections->setCurrentIndex(sections->findText(QStringLiteral("A")));
    child<QCheckBox>(&w, "chkShowOldBalance")->setChecked(false);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(shown(&w), (QVector<QStringList>{{"2", "II", "0.00", "500.00", "0.00", "0.00", "0.00", "0.00", "0.00", "500.00",
                                               "0.00", "500.00", "500.00"},
                                              {"", "     Totals", "0.00", "500.00", "0.00", "0.00", "0.00", "0.00", "0.00", "500.00",
                                               "0.00", "500.00", "500.00"}}));
    QVERIFY(boxes.shown().isEmpty());

    // A failing query: one box, an empty list under no headings.
    App::CompanyDatabase().exec(QStringLiteral("ALTER TABLE Class RENAME TO ClassGone"));
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(shown(&w).isEmpty());
    QCOMPARE(child<QTreeWidget>(&w, "lv1")->columnCount(), 0);
}

void TestSummaryWindows::feesSummaryPrintsTheFilledPeriod()
{
    Msg::ScriptGuard boxes;
    frmFeesSummary w;
    setPeriod(&w, kFrom, kTo);
    WindowDriver::press(&w, "cmdOK");
    // The dates change after the listing: the print keeps the period it was filled for.
    setPeriod(&w, QDate(2025, 4, 1), QDate(2025, 4, 1));
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(App::ReportCode, rptFeesSummary);
    QCOMPARE(m_viewer, 1);
    const QVector<QStringList> rows = printing(QStringLiteral("T16, T17, N1, T1, T2, N3, N2, c1"));
    QCOMPARE(rows.size(), 22);
    for (const QStringList &r : rows) {
        QCOMPARE(r[0], QStringLiteral("FEES SUMMARY FROM 01-04-2024 TO 31-03-2025"));
        QCOMPARE(r[1], QStringLiteral("Receipt No. From: 1 To 5"));
        QCOMPARE(r[7], QStringLiteral("Test School"));
    }
    QCOMPARE(rows[4].mid(2, 5), (QStringList{"1", "I", "Tuition", "5", "2000"}));
    QCOMPARE(rows[21].mid(2, 5), (QStringList{"2", "II", "Rec. Fees", "11", "2300"}));
    // The list on screen shows exactly the rows the print was made from.
    QCOMPARE(shown(&w), w.shownList().texts());
    QCOMPARE(w.shownList().rows[0].paise[4], qint64(200000));

    // Only a totals row (no class matched): an empty fees summary, never the previous print's rows.
    QTest::keyClicks(child(&w, "txtSearch1"), QStringLiteral("x"));
    QCOMPARE(shown(&w).size(), 1);
    App::ReportCode = rptFeesCard;
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(m_viewer, 2);
    QCOMPARE(App::ReportCode, rptFeesSummary);
    QVERIFY(printing(QStringLiteral("T1")).isEmpty());
    QVERIFY(boxes.shown().isEmpty());
}

QTEST_MAIN(TestSummaryWindows)
#include "tst_summary_windows.moc"
