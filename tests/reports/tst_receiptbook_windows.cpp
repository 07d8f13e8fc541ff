// The register windows driven as the user drives them: OK fills the list and the total, a receipt
// opens from its row by double-click, Enter or Space, a failed query keeps the list, the day book
// offers Summary only for the plain layout and exports what it shows, the date-wise summary
// follows its search box, the concession register pages.
#include "RecordOpeners.h"
#include "Workspace.h"
#include "RegistersFixture.h"
#include "WindowDriver.h"
#include "ReportHandOff.h"
#include "XlsxReadBack.h"
#include "export/SpreadsheetExport.h"
#include "feereports/frmConcessionReports.h"
#include "feereports/frmFeesStructure.h"
#include "registers/RegisterReports.h"
#include "registers/frmFeesDayBook.h"
#include "registers/frmFeesSummaryDateWise.h"
#include "registers/frmReceiptBook.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QTreeWidget>

using RegistersFixture::d;

namespace {
// Stands in for a receipt window: records every receipt it is opened on or pointed at.
class FakeReceiptWindow : public QWidget, public RecordWindow {
public:
    // The log is borrowed, not owned, and must outlive the window. Here it is the test object's
    // m_opened.
    explicit FakeReceiptWindow(QList<qint64> *log) : m_log(log) {}
    void openRecord(const RecordRequest &r) override { m_log->push_back(r.id); }

private:
    QList<qint64> *m_log;
};

// Works on any window whose pickers carry these two names; on another one findChild gives null and
// the call crashes. It only sets the pickers, so a window that waits for OK still shows its old
// list afterwards.
void setPeriod(QWidget *w, const QDate &from, const QDate &to)
{
    w->findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(from);
    w->findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(to);
}
// Reads the model and not the screen, so hidden columns can be read too, and a total row at the
// end counts as a row.
QStringList column(QTreeView *lv, int c)
{
    QStringList out;
    for (int r = 0; r < lv->model()->rowCount(); ++r)
        out << lv->model()->index(r, c).data().toString();
    return out;
}
} // namespace

// The windows are given no database, yet they read the school's data as they open, so each test
// makes the school before the window. As locals they also go in the reverse order, the window
// first. Windows are driven through their object names, and a test then looks at three places: the
// widgets, the ids in m_opened, and the Printing table with App::ReportCode after a print.
class TestRegisterWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void receiptBookFillsAndOpensReceipts();
    void receiptBookKeepsListWhenQueryFails();
    void dayBookLayoutsSummaryAndExport();
    void dateWiseFollowsSearchBox();
    void concessionRegisterPages();
    void everyWindowRegistered();
    void feeReportWindows();

private:
    // Kept in the order of opening, so a test can check which key or click opened which receipt.
    QList<qint64> m_opened;   // receipts handed to the receipt windows
};

// Qt Test calls this before each test function. Both receipt windows are registered as fakes under
// the real keys, so opening a receipt from a list ends in m_opened and needs no real receipt form.
void TestRegisterWindows::init()
{
    m_opened.clear();
    Workspace::clearWindows();
    for (const char *name : {"frmFeesTransactionModify", "frmMiscFeesReceipt"})
        Workspace::registerWindow({QString::fromLatin1(name), QString::fromLatin1(name), Workspace::Reuse::Single, [this, name] {
                                       auto *w = new FakeReceiptWindow(&m_opened);
                                       w->setObjectName(QString::fromLatin1(name));
                                       return static_cast<QWidget *>(w);
                                   }});
    // An opener that does nothing: a print still writes its rows and report code, which the tests
    // read, but brings up no viewer.
    Reports::setViewerOpener([] {});
}

// Qt Test calls this after each test function, also after one that failed. The registered makers
// hold a pointer to this object and the openers are global, so both are taken back here.
void TestRegisterWindows::cleanup()
{
    // The receipt windows a test opened have no main window to own them.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<FakeReceiptWindow *>(w))
            delete w;
    Workspace::clearWindows();
    Reports::setViewerOpener({});
}

void TestRegisterWindows::receiptBookFillsAndOpensReceipts()
{
    auto school = RegistersFixture::makeSchool();
    frmReceiptBook w;
    w.show();
    QTreeView *lv = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    // The pickers start at the first and the last receipt; the list stays empty until OK.
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->date(), d(2024, 3, 31));
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->date(), d(2024, 5, 6));
    QCOMPARE(lv->model()->rowCount(), 0);
    setPeriod(&w, d(2024, 4, 1), d(2024, 5, 31));
    // The apostrophe must reach the query as plain text; pasted into the SQL it would end the
    // string early. One receipt matches, the one of 250.25.
    w.findChild<QLineEdit *>(QStringLiteral("txtSearch1"))->setText(QStringLiteral("O'"));
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(column(lv, 1), QStringList({"05-05-2024"}));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("250.25"));
    w.findChild<QLineEdit *>(QStringLiteral("txtSearch1"))->clear();
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(column(lv, 2), QStringList({"1", "2", "3", "4"}));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("2,284.75"));

    // Enter and Space on a row, and a double-click, open its receipt; the miscellaneous one too.
    lv->setFocus();
    // Row 1 is receipt number 2 with VoucherID 2, row 2 is voucher 3, and row 3 shows receipt
    // number 4 but is voucher 6. The ids logged below are therefore VoucherIDs, not receipt
    // numbers.
    lv->setCurrentIndex(lv->model()->index(1, 0));
    QTest::keyClick(lv, Qt::Key_Return);
    lv->setCurrentIndex(lv->model()->index(2, 0));
    QTest::keyClick(lv, Qt::Key_Space);
    const QRect r = lv->visualRect(lv->model()->index(3, 2));   // the first column is hidden
    // A single click must open nothing: the log below holds 6 just once, from the double-click.
    QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(lv->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(m_opened, QList<qint64>({2, 3, 6}));

    // Print writes the rows of the last OK under the period it was filled for.
    setPeriod(&w, d(2024, 1, 1), d(2024, 1, 2));
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(App::ReportCode, rptReceiptBook);
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 4);
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT MIN(T16) FROM Printing")).toString(),
             QStringLiteral("RECEIPT BOOK FROM : 01-04-2024 TO 31-05-2024"));
}

// Fills the list once, breaks the query by renaming its table and presses OK again. The error is
// shown in one box, and both the rows and the total stay as they were, so the two still agree with
// each other.
void TestRegisterWindows::receiptBookKeepsListWhenQueryFails()
{
    auto school = RegistersFixture::makeSchool();
    frmReceiptBook w;
    w.show();
    setPeriod(&w, d(2024, 4, 1), d(2024, 5, 31));
    WindowDriver::press(&w, "cmdOK");
    QTreeView *lv = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    QCOMPARE(lv->model()->rowCount(), 4);
    school.db().exec(QStringLiteral("ALTER TABLE FeesVoucher RENAME TO Away"));
    Msg::ScriptGuard boxes;
    // The answer is set before the press because the box comes up during it.
    boxes.answer(QMessageBox::Ok);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(boxes.last().text.contains(QStringLiteral("Program vendor")));
    QCOMPARE(lv->model()->rowCount(), 4);
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("2,284.75"));
}

// The layout is chosen by the check box but takes effect at OK, and the Summary button follows the
// list on show, not the box. The test goes from the student layout to the plain one, prints the
// summary and then exports the plain list.
void TestRegisterWindows::dayBookLayoutsSummaryAndExport()
{
    auto school = RegistersFixture::makeSchool();
    frmFeesDayBook w;
    w.show();
    QTreeView *lv = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    QWidget *summary = w.findChild<QWidget *>(QStringLiteral("cmdSummary"));
    auto *details = w.findChild<QCheckBox *>(QStringLiteral("chkStudentDetails"));
    QVERIFY(details->isChecked());
    QVERIFY(!summary->isVisible());
    setPeriod(&w, d(2024, 4, 1), d(2024, 4, 30));
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(lv->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
    // A student-detail list stays one until the next OK: no Summary over it.
    details->setChecked(false);
    QVERIFY(!summary->isVisible());
    WindowDriver::press(&w, "cmdOK");
    QVERIFY(summary->isVisible());
    // In the plain layout column 1 holds the receipt number, where the student layout had the
    // date. The total below is 1234.50 + 800.00 = 2034.50 for the two April receipts.
    QCOMPARE(column(lv, 1), QStringList({"1", "2", "Total:"}));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtTotalDr"))->text(), QStringLiteral("2,034.50"));
    WindowDriver::press(&w, "cmdSummary");
    QCOMPARE(App::ReportCode, rptFeesSummary);
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 20);

    // The spreadsheet of what is shown, opened with the desktop's program.
    QTemporaryDir dir;
    // The file goes into a folder that is removed when the test ends, so it has to be read back
    // before then.
    SpreadsheetExport::setFolder(dir.path());
    QStringList openedFiles;
    SpreadsheetExport::setOpener([&](const QString &f) {
        openedFiles << f;
        return true;
    });
    WindowDriver::press(&w, "cmdPrint");
    // Both settings are global and the opener refers to a local list. They are put back before the
    // checks, because a failing QCOMPARE returns from the test at once and would leave them set.
    SpreadsheetExport::setOpener({});
    SpreadsheetExport::setFolder(QString());
    QCOMPARE(openedFiles.size(), 1);
    const XlsxReadBack::Workbook wb = XlsxReadBack::read(openedFiles.first());
    QCOMPARE(wb.cellText(QStringLiteral("A6")), QStringLiteral("Total:"));
    // The amount is written as a number, so it reads back as 2034.5, without the comma and the
    // second decimal of the text box.
    QCOMPARE(wb.cellText(QStringLiteral("F6")), QStringLiteral("2034.5"));
}

// This window has no OK step in the test: typing in the search box alone fills the list, for the
// period set just before.
void TestRegisterWindows::dateWiseFollowsSearchBox()
{
    auto school = RegistersFixture::makeSchool();
    frmFeesSummaryDateWise w;
    w.show();
    QTreeView *lv = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    QCOMPARE(lv->model()->rowCount(), 0);
    setPeriod(&w, d(2024, 4, 5), d(2024, 4, 6));
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch")), QStringLiteral("tu"));
    QCOMPARE(lv->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tuition"));
    QCOMPARE(lv->model()->columnCount(), 8);
    // One row for each of the two days and a total: 1500.00 + 0.00 = 1500.00. The day with no
    // tuition keeps its row.
    QCOMPARE(column(lv, 2), QStringList({"1500.00", "0.00", "1500.00"}));
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(App::ReportCode, rptFeesSummary);
    // Ordering by rowid gives the rows as they were written, which the fixed indexes below depend
    // on.
    const Rows rows = school.db().query(QStringLiteral("SELECT N1, T1, T16 FROM Printing ORDER BY rowid"));
    QCOMPARE(rows.size(), 12);
    QCOMPARE(rows[6].text("T1"), QStringLiteral("06-04-2024"));
    QCOMPARE(rows[6].amount("N1"), 6.0);
    QCOMPARE(rows[0].text("T16"), QStringLiteral("FEES SUMMARY [DATE WISE] FROM 05-04-2024 TO 06-04-2024"));
}

// The school has two receipts with a concession, of 100 and 150. With the 23 added here at 10 each
// that makes 25 rows and 480.00, enough for one full page of 20 and a second of 5.
void TestRegisterWindows::concessionRegisterPages()
{
    auto school = RegistersFixture::makeSchool();
    // 23 more receipts with a concession on 10-04-2024.
    for (int i = 0; i < 23; ++i)
        school.db().exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, Date, ReceiptNo, FirstName, LastName, ClassName, "
                                        "ConcessionAmt) VALUES (?, '2024-04-10', ?, 'Kid', 'Roy', 'IV', 10)"),
                         {100 + i, 100 + i});
    frmConcessionRegister w;
    w.show();
    setPeriod(&w, d(2024, 4, 1), d(2024, 5, 31));
    WindowDriver::press(&w, "cmdOK");
    QTreeView *lv = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    QCOMPARE(lv->model()->rowCount(), 20);
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Results"))->text(), QStringLiteral("25"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Showing_Records"))->text(), QStringLiteral("1 - 20"));
    // The total is that of the page on show, not of the whole result: 100 and nineteen of the
    // added receipts make 290.00. The second page has the other four and the 150, which makes
    // 190.00, and 290 + 190 = 480.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtNetFees"))->text(), QStringLiteral("290.00"));
    QLabel *second = w.findChild<QLabel *>(QStringLiteral("T_Page_2"));
    QVERIFY(second);
    // Sends the signal a click on the page link would send, with the page number shown on the
    // label as the link.
    emit second->linkActivated(second->text());
    QCOMPARE(lv->model()->rowCount(), 5);
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Showing_Records"))->text(), QStringLiteral("21 - 25"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtNetFees"))->text(), QStringLiteral("190.00"));
    // Without the fast search every row at once, the paging frame hidden.
    w.findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(false);
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(lv->model()->rowCount(), 25);
    QVERIFY(!w.findChild<QWidget *>(QStringLiteral("fraWindow"))->isVisible());
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtNetFees"))->text(), QStringLiteral("480.00"));
    lv->setFocus();
    lv->setCurrentIndex(lv->model()->index(0, 0));
    // This is Enter on the keypad, a different key code from the Return used on the receipt book,
    // and it must open the row as well.
    QTest::keyClick(lv, Qt::Key_Enter);
    QCOMPARE(m_opened, QList<qint64>({5}));
}

// Passes its own callback in place of the real registration and builds each window once. The
// object name has to equal the key, and the list of names fixes the order too.
void TestRegisterWindows::everyWindowRegistered()
{
    auto school = RegistersFixture::makeSchool();
    QStringList names;
    RegisterReports::registerWindows([&](const Workspace::WindowKind &k) {
        std::unique_ptr<QWidget> w(k.make());
        // A failing QCOMPARE in here leaves only the lambda, not the test. The key is then not
        // added, so the comparison of names below fails as well.
        QCOMPARE(w->objectName(), k.key);
        QCOMPARE(k.reuse, Workspace::Reuse::Single);
        names << k.key;
    });
    QCOMPARE(names, QStringList({"frmReceiptBook", "frmFeesDayBook", "frmFeesSummaryDateWise", "frmFeesStructure",
                                 "frmFeesCategoryWiseDetails", "frmFeesHeadWiseConcession", "frmConcessionRegister"}));
}

// Classes and categories are added before the window is built, so that its boxes can offer them.
// The first half checks the fee plan and the title of its print, the second half the head-wise
// concessions and their search box.
void TestRegisterWindows::feeReportWindows()
{
    auto school = RegistersFixture::makeSchool();
    school.db().exec(QStringLiteral("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'I'), (2, 'II')"));
    school.db().exec(QStringLiteral("INSERT INTO Category (CategoryID, CategoryName) VALUES (1, 'General'), (2, 'Staff')"));
    frmFeesStructure w;
    w.show();
    // A text the box does not have gives index -1, which clears the choice without an error; a
    // wrong name here would only show in the checks further down.
    auto pick = [&](const char *combo, const char *text) {
        auto *c = w.findChild<QComboBox *>(QString::fromLatin1(combo));
        c->setCurrentIndex(c->findText(QString::fromLatin1(text)));
    };
    QTreeView *lv = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    WindowDriver::press(&w, "cmdOK");   // nothing chosen: no plan row
    QCOMPARE(lv->model()->rowCount(), 0);
    pick("cboClassName", "II");
    pick("cboCategoryName", "General");
    pick("cboRouteName", "Bus 1");
    WindowDriver::press(&w, "cmdOK");
    QCOMPARE(column(lv, 5).last(), QStringLiteral("8500.00"));
    // The print is titled by the choice the list was filled for.
    pick("cboCategoryName", "Staff");
    WindowDriver::press(&w, "cmdPrint");
    QCOMPARE(App::ReportCode, rptFeesStructure);
    // The title still says General although the box now says Staff, so it matches the rows being
    // printed.
    QCOMPARE(school.db().scalar(QStringLiteral("SELECT MIN(T16) FROM Printing")).toString(),
             QStringLiteral("FEES STRUCTURE FOR THE CLASS : II CATEGORY : General ROUTE : Bus 1"));

    frmFeesHeadWiseConcession c;
    c.show();
    QTreeView *clv = c.findChild<QTreeView *>(QStringLiteral("lv1"));
    c.LoadConcessions();
    QCOMPARE(clv->model()->rowCount(), 5);
    // One typed letter takes the list from five rows to three without a press of OK, and the
    // totals row stays last.
    QTest::keyClicks(c.findChild<QLineEdit *>(QStringLiteral("txtSearch")), QStringLiteral("t"));
    QCOMPARE(column(clv, 0), QStringList({"II", "III", "     Totals"}));
    QCOMPARE(column(clv, 7).last(), QStringLiteral("150.00"));
}

QTEST_MAIN(TestRegisterWindows)
#include "tst_receiptbook_windows.moc"
