// The account report windows driven offscreen: the balances list and its double-click into the
// student ledger, the ledger's lookup and fill, the registers' refill on activation, and what each
// print writes into the print table (titles of the fill, empty reports of their own kind).
#include "RecordOpeners.h"
#include "WindowWait.h"
#include "ReportHandOff.h"
#include "reports/AccountReportWindows.h"
#include "WindowDriver.h"
#include "tst_ledger_fixture.h"

#include "Messages.h"
#include "PrintTable.h"

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace LedgerFixture;

using WindowDriver::settle;

namespace {
// findChild searches the whole widget tree and gives null when no child has both this name and
// this type, so a renamed control or a wrong T shows up as a null pointer in the caller.
template <class T> T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
QLineEdit *box(QWidget *w, const char *name) { return child<QLineEdit>(w, name); }
// A failed QVERIFY in here returns from this helper, not from the test that called it. The failure
// is recorded, but the test carries on with its next line.
void click(QWidget *w, const char *name)
{
    auto *b = child<CommandButton>(w, name);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
}
} // namespace

// Each test starts from the same two students and three entries, drives one window by its named
// controls, then follows a print through its stages: App::ReportCode, the rows of Printing, the
// viewer count, and the text of a PDF rendered from those rows. The School built in init holds the
// database they share. Later prints in one test replace the rows of earlier ones, so the rows have
// to be read before the next print.
class TestAccountReportWindows : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    // Raised by the opener that init installs in place of a viewer; a print that reaches the
    // viewer adds one.
    int viewerShown = 0;
    // The rowid order is the order of insertion, so p[0] is the first line the print wrote.
    Rows printed() { return s->db().query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid")); }
    // The rows now in the print table laid out as report `kind`, as text (pdftotext -layout).
    QString pdfText(ReportKind kind)
    {
        // The folder and the PDF in it go when this local does, so a copy to keep has to be made
        // before the return.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        Reports::renderPrintTableToPdf(s->db(), kind, pdf);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // Also false when pdftotext cannot be started. The null string then fails the caller's
        // first contains() check, so a machine without the tool gets a failed test and not a
        // skipped one.
        if (!p.waitForFinished(30000))
            return QString();
        // QFile::copy does not overwrite. If two tests print the same kind, the folder keeps the
        // first PDF, as it does one left from an earlier run.
        if (qEnvironmentVariableIsSet("ACCOUNT_PDF_DIR"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("ACCOUNT_PDF_DIR")).filePath(QStringLiteral("kind_%1.pdf").arg(int(kind))));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    // Runs before each test function and each data row. The balances that follow from the entries
    // are 500 - 200 = 300.00 for A1 and 80.25 for B2, together 380.25.
    void init()
    {
        s = std::make_unique<School>();
        viewerShown = 0;
        // The lambda counts into this object, which is why cleanup puts an empty opener in its
        // place.
        Reports::setViewerOpener([this] { ++viewerShown; });
        Workspace::clearWindows();
        AccountReports::registerWindows(&Workspace::registerWindow);
        s->addStudent({1, "A1", "Asha", "Ravi", "V", "A", "Active"});
        s->addStudent({2, "B2", "Bala", "Suresh", "IV", "B", "Active"});
        // One date for all three entries, so a register set from today to today finds them
        // whatever day the test runs.
        const QDate today = QDate::currentDate();
        s->addTran(1, QStringLiteral("Payment"), 1, today, 1, 500, QStringLiteral("Trip"), QString(), QStringLiteral("A1"),
                   QStringLiteral("Asha"));
        s->addTran(1, QStringLiteral("Payment"), 1, today, 2, 80.25, QStringLiteral("Trip"), QString(), QStringLiteral("B2"),
                   QStringLiteral("Bala"));
        s->addTran(2, QStringLiteral("Receipt"), 1, today, 1, 200, QString(), QString(), QStringLiteral("A1"), QStringLiteral("Asha"));
    }
    void cleanup()
    {
        Reports::setViewerOpener({});
        Workspace::clearWindows();
        // The School goes last, after the window registry has been cleared, because it holds the
        // database.
        s.reset();
    }
    void balancesOpenTheLedger();
    void failingBalanceQueryShowsOneBox_data();
    void failingBalanceQueryShowsOneBox();
    void ledgerLookupFillAndPrint();
    void registerFollowsItsKind();
    void emptyListsPrintEmptyReports();
};

// Follows one list through fill, filter, opening a ledger by keyboard and print. The expected row
// numbers depend on the sort: B2 of class IV is row 0 and A1 of class V is row 1.
void TestAccountReportWindows::balancesOpenTheLedger()
{
    auto w = std::make_unique<frmStudentBalances>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), TestSupport::kWindowWaitMs));
    // Called directly, so the checks below do not hang on the window having received an activation
    // event.
    w->Refill();
    auto *lv1 = child<QTreeView>(w.get(), "lv1");
    QCOMPARE(ReportWindowFrame::listTexts(lv1).size(), 2);
    QCOMPARE(lv1->model()->index(0, 1).data().toString(), QStringLiteral("B2"));   // class IV before V
    // A1's payment less the receipt: 500 - 200.
    QCOMPARE(lv1->model()->index(1, 9).data().toString(), QStringLiteral("300.00"));
    QCOMPARE(box(w.get(), "txtBalance")->text(), QStringLiteral("380.25"));
    // A filter that matches nobody, then back.
    box(w.get(), "txtStudent1")->setText(QStringLiteral("zz"));
    click(w.get(), "cmdOK");
    // The total has to follow the filter as well: with no rows it reads 0.00, neither blank nor
    // the previous 380.25.
    QCOMPARE(lv1->model()->rowCount(), 0);
    QCOMPARE(box(w.get(), "txtBalance")->text(), QStringLiteral("0.00"));
    box(w.get(), "txtStudent1")->clear();
    click(w.get(), "cmdOK");
    // Enter on the second line opens that student's ledger, not filled yet.
    lv1->setFocus();
    // The refill with the filter cleared has put both students back, so row 1 is A1 again.
    lv1->setCurrentIndex(lv1->model()->index(1, 0));
    QTest::keyClick(lv1, Qt::Key_Return);
    settle();
    // The ledger is found through the registry that init filled; the list hands out no pointer to
    // it.
    QWidget *ledger = Workspace::openInstance(QStringLiteral("frmStudentLedger"));
    QVERIFY(ledger);
    QCOMPARE(static_cast<frmStudentLedger *>(ledger)->studentId(), qint64(1));
    QCOMPARE(box(ledger, "txtStudent1")->text(), QStringLiteral("Asha"));
    // Opening passes the student on but does not run the ledger's own fill, so its list is still
    // empty.
    QCOMPARE(child<QTreeWidget>(ledger, "lv2")->topLevelItemCount(), 0);
    // The same window again for the next student.
    lv1->setCurrentIndex(lv1->model()->index(0, 0));
    QTest::keyClick(lv1, Qt::Key_Space);
    settle();
    // Comparing the pointers proves that the open ledger was reused. Space on a line has the same
    // effect as Return.
    QCOMPARE(Workspace::openInstance(QStringLiteral("frmStudentLedger")), ledger);
    QCOMPARE(box(ledger, "txtRegnNo")->text(), QStringLiteral("B2"));
    // Print: the date the list was filled for, the balances as shown.
    click(w.get(), "cmdPrint");
    QCOMPARE(viewerShown, 1);
    QCOMPARE(App::ReportCode, rptStudentBalances);
    const Rows p = printed();
    // One print row for each line of the list, in the order shown, so p[1] is A1.
    QCOMPARE(p.size(), 2);
    QCOMPARE(p[0].text("T16"), QStringLiteral("OUTSTANDING RECEIVABLE REPORT AS ON "));
    QCOMPARE(p[0].text("T17"), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    QCOMPARE(p[1].text("T1"), QStringLiteral("A1"));
    QCOMPARE(p[1].amount("N2"), 300.0);
    QCOMPARE(p[0].text("C1"), QStringLiteral("Test School"));
    // The PDF is made from the print table alone, so finding the 380.25 total in it shows that the
    // report gets its total without the window.
    const QString text = pdfText(rptStudentBalances);
    QVERIFY2(text.contains(QStringLiteral("OUTSTANDING RECEIVABLE REPORT AS ON ") +
                           QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Test School")));
    QVERIFY(text.contains(QStringLiteral("Asha")) && text.contains(QStringLiteral("300.00")) && text.contains(QStringLiteral("380.25")));
    // No smart pointer in this test holds the ledger, so it is deleted by hand.
    delete ledger;
}

// The fill reads both tables, and the loss of either one must end in the same single message.
void TestAccountReportWindows::failingBalanceQueryShowsOneBox_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("account rows") << QStringLiteral("Tran");
    QTest::newRow("students") << QStringLiteral("Student");
}

void TestAccountReportWindows::failingBalanceQueryShowsOneBox()
{
    // Whichever table the fill cannot read: one error box with the engine's own text, and the
    // list and total of the last fill stay as they were.
    QFETCH(QString, table);
    auto w = std::make_unique<frmStudentBalances>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), TestSupport::kWindowWaitMs));
    w->Refill();
    auto *lv1 = child<QTreeView>(w.get(), "lv1");
    QCOMPARE(lv1->model()->rowCount(), 2);
    // Renaming the table makes the next read fail in SQLite itself. The name is put into the text
    // because a table name cannot be a bound parameter. The next data row gets a new School, so
    // nothing has to be renamed back.
    s->db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(table));
    // Must stand before the click, so that the box raised by the fill is recorded in it.
    Msg::ScriptGuard script;
    click(w.get(), "cmdOK");
    QCOMPARE(script.shown().size(), 1);
    QVERIFY2(script.last().text.contains(QStringLiteral("no such table: ") + table), qPrintable(script.last().text));
    // Unchanged rows and total mean that a failed fill must not clear the list before it has its
    // new data.
    QCOMPARE(lv1->model()->rowCount(), 2);
    QCOMPARE(box(w.get(), "txtBalance")->text(), QStringLiteral("380.25"));
}

// The student found, the period filled and the dates now in the boxes are three separate states
// here; the test changes one at a time and checks that the others hold.
void TestAccountReportWindows::ledgerLookupFillAndPrint()
{
    auto w = std::make_unique<frmStudentLedger>();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), TestSupport::kWindowWaitMs));
    Msg::ScriptGuard g;
    // OK with no student does nothing.
    click(w.get(), "cmdOK");
    QCOMPARE(child<QTreeWidget>(w.get(), "lv2")->topLevelItemCount(), 0);
    box(w.get(), "txtRegnNo")->setFocus();
    QTest::keyClicks(box(w.get(), "txtRegnNo"), QStringLiteral("A1"));
    // The lookup is started by Return, so typing the number is not enough by itself.
    QTest::keyClick(box(w.get(), "txtRegnNo"), Qt::Key_Return);
    settle();
    QCOMPARE(box(w.get(), "txtStudent2")->text(), QStringLiteral("Ravi"));
    // An unknown number keeps the student found before.
    box(w.get(), "txtRegnNo")->setFocus();
    box(w.get(), "txtRegnNo")->setText(QStringLiteral("Q'9"));
    QTest::keyClick(box(w.get(), "txtRegnNo"), Qt::Key_Return);
    settle();
    // The apostrophe in the number must reach the query as plain data: the answer is the ordinary
    // not-found message, not an SQL error.
    QCOMPARE(g.last().text, QStringLiteral("No Student Found for this Registration No."));
    QCOMPARE(w->studentId(), qint64(1));
    box(w.get(), "txtRegnNo")->setText(QStringLiteral("A1"));
    child<QDateEdit>(w.get(), "dtpFromDate")->setDate(QDate(2024, 4, 1));
    child<QDateEdit>(w.get(), "dtpToDate")->setDate(QDate(2025, 3, 31));
    click(w.get(), "cmdOK");
    const auto lines = ReportWindowFrame::listTexts(child<QTreeWidget>(w.get(), "lv2"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][2], QStringLiteral("Payment"));
    // Payments stand in column 5 and receipts in column 6, so the balance is 500.00 - 200.00 =
    // 300.00.
    QCOMPARE(lines[0][5], QStringLiteral("500.00"));
    QCOMPARE(lines[1][6], QStringLiteral("200.00"));
    QCOMPARE(box(w.get(), "txtBalance")->text(), QStringLiteral("300.00"));
    // Dates changed after the fill: the print keeps the period the list was filled for.
    child<QDateEdit>(w.get(), "dtpToDate")->setDate(QDate(2025, 1, 1));
    click(w.get(), "cmdPrint");
    QCOMPARE(App::ReportCode, rptStudentLedger);
    const Rows p = printed();
    QCOMPARE(p.size(), 2);
    // Still ends on 31-03-2025 although the box now says 01-01-2025, because no fill came between
    // the change and the print.
    QCOMPARE(p[0].text("T16"), QStringLiteral("01-04-2024 TO 31-03-2025"));
    QCOMPARE(p[0].text("T11"), QStringLiteral("A1"));
    QCOMPARE(p[0].text("T12"), QStringLiteral("Asha"));
    QCOMPARE(p[0].text("T6"), QStringLiteral("500.00"));
    // In Qt a null and an empty QString compare equal, so this checks for no text without telling
    // Null from an empty value.
    QCOMPARE(p[0].text("T7"), QString());
    // The balance runs from line to line: 500.00 after the payment, 300.00 after the receipt.
    QCOMPARE(p[1].text("T10"), QStringLiteral("300.00"));
    const QString text = pdfText(rptStudentLedger);
    QVERIFY2(text.contains(QStringLiteral("STUDENT LEDGER FROM 01-04-2024 TO 31-03-2025")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Trip")) && text.contains(QStringLiteral("500.00")) && text.contains(QStringLiteral("200.00")));
    QVERIFY(text.contains(QStringLiteral("Balance 300.00")));
}

// One window class serves both registers, and openRecord switches an open window from one to the
// other.
void TestAccountReportWindows::registerFollowsItsKind()
{
    auto w = std::make_unique<frmPaymentRegister>();
    w->openRecord({RecordRequest::Kind::ReceiptRegister, 0});
    QCOMPARE(child<QLabel>(w.get(), "lblHeader")->text(), QStringLiteral("RECEIPT REGISTER"));
    child<QDateEdit>(w.get(), "dtpFromDate")->setDate(QDate::currentDate());
    child<QDateEdit>(w.get(), "dtpToDate")->setDate(QDate::currentDate());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get(), TestSupport::kWindowWaitMs));
    w->Refill();
    auto *lv1 = child<QTreeView>(w.get(), "lv1");
    QCOMPARE(lv1->model()->rowCount(), 1);
    // The same total box serves both kinds: here it holds the sum of the receipts, below that of
    // the payments.
    QCOMPARE(box(w.get(), "txtTotalDr")->text(), QStringLiteral("200.00"));
    w->openRecord({RecordRequest::Kind::PaymentRegister, 0});
    QCOMPARE(child<QLabel>(w.get(), "lblHeader")->text(), QStringLiteral("PAYMENT REGISTER"));
    // The heading has already changed with openRecord; the rows checked next come from this fill.
    w->Refill();
    const auto t = ReportWindowFrame::listTexts(lv1);
    QCOMPARE(t.size(), 2);
    QVERIFY(t[1][1].isEmpty());   // the second student of the voucher shows no date
    // The two payments: 500 + 80.25.
    QCOMPARE(box(w.get(), "txtTotalDr")->text(), QStringLiteral("580.25"));
    click(w.get(), "cmdPrint");
    QCOMPARE(App::ReportCode, rptPaymentRegister);
    const Rows p = printed();
    QCOMPARE(p.size(), 2);
    const QString day = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    // arg() replaces both places marked %1, so the one day gives the start and the end of the
    // period.
    QCOMPARE(p[0].text("T16"), QStringLiteral("PAYMENT REGISTER FROM %1 TO %1").arg(day));
    QCOMPARE(p[1].amount("N1"), 1.0);
    QCOMPARE(p[1].amount("N2"), 80.25);
    QCOMPARE(p[1].text("T3"), QStringLiteral("B2"));
    const QString text = pdfText(rptPaymentRegister);
    QVERIFY2(text.contains(QStringLiteral("PAYMENT REGISTER FROM ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Bala")) && text.contains(QStringLiteral("80.25")) && text.contains(QStringLiteral("580.25")));
}

// An empty list still prints one row that carries the title, so the report can show its heading
// and period.
void TestAccountReportWindows::emptyListsPrintEmptyReports()
{
    auto sale = std::make_unique<frmSaleRegister>();
    sale->show();
    QVERIFY(QTest::qWaitForWindowExposed(sale.get(), TestSupport::kWindowWaitMs));
    sale->Refill();
    // The entries made in init are payments and receipts, so the issue register has nothing to
    // list.
    QCOMPARE(child<QTreeView>(sale.get(), "lv1")->model()->rowCount(), 0);
    click(sale.get(), "cmdPrint");
    QCOMPARE(App::ReportCode, rptSaleRegister);
    Rows p = printed();
    QCOMPARE(p.size(), 1);
    QVERIFY(p[0].text("T16").startsWith(QStringLiteral("MATERIAL ISSUE REGISTER FROM ")));
    // The line columns of the title row are Null, which sets it apart from a real line.
    QVERIFY(p[0].isNull("T8"));
    QString text = pdfText(rptSaleRegister);
    QVERIFY2(text.contains(QStringLiteral("MATERIAL ISSUE REGISTER FROM ")), qPrintable(text));

    auto bal = std::make_unique<frmStudentBalances>();
    // Earlier than every entry made in init, so no balance exists yet. This window is never shown;
    // its fill and print work without that.
    child<QDateEdit>(bal.get(), "dtpToDate")->setDate(QDate(2020, 1, 1));
    bal->Refill();
    click(bal.get(), "cmdPrint");
    QCOMPARE(App::ReportCode, rptStudentBalances);
    p = printed();
    // One row and not two: the row of the sale register printed before has been replaced.
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].text("T17"), QStringLiteral("01-01-2020"));
    // Both empty prints reached the viewer.
    QCOMPARE(viewerShown, 2);
    text = pdfText(rptStudentBalances);
    QVERIFY2(text.contains(QStringLiteral("OUTSTANDING RECEIVABLE REPORT AS ON 01-01-2020")), qPrintable(text));
    // An empty text would pass this check too; the title found just before rules that out.
    QVERIFY2(!text.contains(QStringLiteral("student")), qPrintable(text));   // no count of a line that is only the title
}

QTEST_MAIN(TestAccountReportWindows)
#include "tst_balances_window.moc"
