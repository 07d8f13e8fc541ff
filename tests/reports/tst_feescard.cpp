// The fees card: finding the student, the month grid (a month paid in two fee years, rounding,
// transport, miscellaneous lines), the receipt list with its totals row, opening a receipt, and the
// print rows handed to the report viewer.
#include "CollectionFixture.h"
#include "WindowWait.h"
#include "DemoSchool.h"
#include "ReportText.h"
#include "ReportHandOff.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesCard.h"
#include "collection/frmFeesCard.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace CollectionFixture;

namespace {
// Student 12 "C301" Kiran Mehta, father Raj Mehta, class III; student 13 "C302" Asha (no last name).
// Fee heads Tuition (1), Annual (2), Exam (3); listed by name: Annual, Exam, Tuition.
// Receipts of student 12:
//   v10 10-04-2024 no 10 "Apr May "  old 50, total 2300, late 10, concession 100, net 2260, received 2200, balance 60
//       lines: Tuition Apr 1000, Tuition May 1000, Transport Apr 150, Transport May 150
//   v11 02-06-2024 no 11 "Jun Sep "  received 1500.25: Annual Jun 500.125, Annual Sep 200.125, Tuition Jun 1000
//   v13 02-06-2024 no 13 misc        received 75.50: Exam, no month
//   v12 05-04-2025 no 12 "Apr "      received 1000: Tuition Apr 1000 (April of the next fee year)
// Student 13 paid Tuition Apr 1000 (must not show on 12's card).
void fillCard(Database &d)
{
    // The whole card is written in one transaction, which the commit on the last line closes.
    Transaction tx(d);
    addHead(d, 1, QStringLiteral("Tuition"));
    addHead(d, 2, QStringLiteral("Annual"));
    addHead(d, 3, QStringLiteral("Exam"));
    StudentSpec s{12, "C301", "Kiran", "Mehta", "Raj Mehta", "Uma", "III", "A", "General", "4", "Active"};
    addStudent(d, s);
    // The last name and the father's name are null here, which findStudent uses to check how
    // missing names are joined and printed.
    addStudent(d, {13, "C302", "Asha", QVariant(), QVariant(), "Uma", "III", "A", "General", "5", "Active"});
    ReceiptSpec r{10, "2024-04-10", 10, 12, "C301", "Kiran", "Mehta"};
    // The receipt adds up: 50 old balance + 2300 total + 10 late - 100 concession = 2260 net, and
    // 2260 - 2200 received leaves 60. The total is that of its four fee lines, 1000 + 1000 + 150 +
    // 150.
    r.oldBalance = 50; r.total = 2300; r.late = 10; r.concession = 100; r.net = 2260; r.received = 2200; r.balance = 60;
    r.months = "Apr May ";
    addReceipt(d, r);
    // Assigning a whole new spec also sets the fields not named here back to their defaults, so
    // late fee, concession and old balance of the receipt before do not carry over.
    r = {11, "2024-06-02", 11, 12, "C301", "Kiran", "Mehta"};
    r.total = 1700.25; r.net = 1700.25; r.received = 1500.25; r.balance = 200; r.months = "Jun Sep ";
    addReceipt(d, r);
    r = {13, "2024-06-02", 13, 12, "C301", "Kiran", "Mehta"};
    r.total = 75.5; r.net = 75.5; r.received = 75.5; r.months = QString(); r.ot1 = "Misc";
    addReceipt(d, r);
    // This receipt has the month name of receipt 10 but a date a year later, so only the date
    // range can tell the two Aprils apart.
    r = {12, "2025-04-05", 12, 12, "C301", "Kiran", "Mehta"};
    r.total = 1000; r.net = 1000; r.received = 1000; r.months = "Apr ";
    addReceipt(d, r);
    r = {14, "2024-04-11", 14, 13, "C302", "Asha", QVariant()};
    r.total = 1000; r.received = 1000;
    addReceipt(d, r);
    addLine(d, 10, "2024-04-10", 12, 1, "Tuition", "Apr", 1000);
    addLine(d, 10, "2024-04-10", 12, 1, "Tuition", "May", 1000);
    // Transport lines carry fee id 0, which none of the heads added above has; the grid gives them
    // a row of their own.
    addLine(d, 10, "2024-04-10", 12, 0, "Transport Fees", "Apr", 150);
    addLine(d, 10, "2024-04-10", 12, 0, "Transport Fees", "May", 150);
    // Eighths are exact in binary, so 500.125 and 200.125 are true halves of a paisa. Half-even
    // rounding shows them as 500.12 and 200.12, while their exact sum, 700.25, needs no rounding.
    addLine(d, 11, "2024-06-02", 12, 2, "Annual", "Jun", 500.125);
    addLine(d, 11, "2024-06-02", 12, 2, "Annual", "Sep", 200.125);
    addLine(d, 11, "2024-06-02", 12, 1, "Tuition", "Jun", 1000);
    // With a null month the line fits no month column, so the Exam row of the grid stays at 0.00
    // although 75.50 was paid.
    addLine(d, 13, "2024-06-02", 12, 3, "Exam", QVariant(), 75.5);
    addLine(d, 12, "2025-04-05", 12, 1, "Tuition", "Apr", 1000);
    // Were the student left out of a query's condition, this line would raise Tuition for April on
    // the card of student 12.
    addLine(d, 14, "2024-04-11", 13, 1, "Tuition", "Apr", 1000);
    tx.commit();
}

// A grid row as "name: Jan..Dec | Total" with the months that are not 0.00.
QString describe(const QStringList &row)
{
    QStringList paid;
    // Cells 2 to 13 are the months and cell 14 is the total, so a heading and its amount share the
    // index 2 + m.
    for (int m = 0; m < 12; ++m)
        if (row[2 + m] != QLatin1String("0.00"))
            paid << FeesCard::gridColumns()[2 + m] + QLatin1Char(' ') + row[2 + m];
    return row[0] + QLatin1Char('|') + row[1] + QLatin1Char('|') + paid.join(QLatin1Char(',')) + QLatin1Char('|') + row[14];
}

QStringList describeGrid(const QVector<FeesCard::GridRow> &grid)
{
    QStringList out;
    for (const auto &r : grid)
        out << describe(FeesCard::gridTexts(r));
    return out;
}

QMap<QString, QVariant> printingRow(int n)
{
    // The table is read again on each call, so the result follows the latest print.
    const Rows rows = App::CompanyDatabase().query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    QMap<QString, QVariant> m;
    // A row number past the end gives an empty map; its values are then invalid and fail the
    // caller's comparison instead of reading out of range.
    if (n < rows.size())
        for (int i = 0; i < rows[n].size(); ++i)
            m.insert(rows[n].names()[i], rows[n].value(i));
    return m;
}
} // namespace

// The first tests check the figures through FeesCard and StudentSummary directly, the later ones
// drive the window with keys and clicks and compare what it shows, opens and prints. Both use the
// school that fillCard writes afresh for each test.
class tst_feescard : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The company must be open before fillCard runs, because App::CompanyDatabase() is the
        // database it fills.
        m_pf = std::make_unique<TestSupport::ProgramFolder>();
        m_pf->openCompany();
        fillCard(App::CompanyDatabase());
    }
    // The windows are locals of the test functions, so they are gone by the time the folder under
    // them is released.
    void cleanup() { m_pf.reset(); }

    void findStudent();
    void monthGrid_data();
    void monthGrid();
    void receiptListWithTotalsRow();
    void gridEqualsTheCellByCellSums();
    void windowLookupAndCard();
    void windowOkBeforeAnyStudent();
    void receiptOpensByDoubleClick();
    void printCarriesTheShownStudentAndReceipts();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
};

void tst_feescard::findStudent()
{
    const auto s = StudentSummary::byRegnNo(App::CompanyDatabase(), QStringLiteral("C301"));
    QVERIFY(s);
    QCOMPARE(s->studentId, qint64(12));
    QCOMPARE(s->fullName(), QStringLiteral("Kiran Mehta"));
    QCOMPARE(s->fatherName, QStringLiteral("Raj Mehta"));
    QCOMPARE(s->className, QStringLiteral("III"));
    const auto asha = StudentSummary::byRegnNo(App::CompanyDatabase(), QStringLiteral("C302"));
    // The blank between first and last name stays even when there is no last name.
    QCOMPARE(asha->fullName(), QStringLiteral("Asha "));
    QCOMPARE(asha->fatherName, QString());
    // The start of a number is no match: C30 must not find C301 or C302.
    QVERIFY(!StudentSummary::byRegnNo(App::CompanyDatabase(), QStringLiteral("C30")));
    // A quote in the number must lead to "not found" and not break the query.
    QVERIFY(!StudentSummary::byRegnNo(App::CompanyDatabase(), QStringLiteral("O'Neil")));
    // The double blanks come from the missing names: one from the blank that ends "Asha ", the
    // other from the empty father's name before CLASS.
    QCOMPARE(FeesCard::printTitle(*asha), QStringLiteral(" FEES CARD OF : Asha  S/O SH.  CLASS : III REGN. No. C302"));
}

void tst_feescard::monthGrid_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("rows");
    // Both Aprils fall in the range, so Tuition shows 1000 + 1000 = 2000.00 in one cell. The grand
    // total is rounded from exact sums: the months as shown add up to 5000.24, but 700.25 +
    // 4000.00 + 300.00 is 5000.25.
    QTest::newRow("two fee years") << QDate(2024, 4, 1) << QDate(2025, 4, 30)
                                   << QStringList{"2|Annual|Jun 500.12,Sep 200.12|700.25", "3|Exam||0.00",
                                                  "1|Tuition|Apr 2000.00,May 1000.00,Jun 1000.00|4000.00",
                                                  "0|Transport Fees|Apr 150.00,May 150.00|300.00",
                                                  "|     Totals|Apr 2150.00,May 1150.00,Jun 1500.12,Sep 200.12|5000.25"};
    // Ending on 31 March leaves out the receipt of 05-04-2025, which takes 1000.00 off Tuition,
    // April and the grand total.
    QTest::newRow("one fee year") << QDate(2024, 4, 1) << QDate(2025, 3, 31)
                                  << QStringList{"2|Annual|Jun 500.12,Sep 200.12|700.25", "3|Exam||0.00",
                                                 "1|Tuition|Apr 1000.00,May 1000.00,Jun 1000.00|3000.00",
                                                 "0|Transport Fees|Apr 150.00,May 150.00|300.00",
                                                 "|     Totals|Apr 1150.00,May 1150.00,Jun 1500.12,Sep 200.12|4000.25"};
    // The range starts and ends on the dates of two receipts and both must count. April is then
    // the 1000.00 of 2025 alone, as 10-04-2024 lies before the range.
    QTest::newRow("bounds included") << QDate(2024, 6, 2) << QDate(2025, 4, 5)
                                     << QStringList{"2|Annual|Jun 500.12,Sep 200.12|700.25", "3|Exam||0.00",
                                                    "1|Tuition|Apr 1000.00,Jun 1000.00|2000.00", "0|Transport Fees||0.00",
                                                    "|     Totals|Apr 1000.00,Jun 1500.12,Sep 200.12|2700.25"};
    // A reversed range matches no line, yet the grid keeps its rows with zeros instead of coming
    // back empty.
    QTest::newRow("from after to") << QDate(2025, 1, 1) << QDate(2024, 1, 1)
                                   << QStringList{"2|Annual||0.00", "3|Exam||0.00", "1|Tuition||0.00", "0|Transport Fees||0.00",
                                                  "|     Totals||0.00"};
}

void tst_feescard::monthGrid()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, rows);
    const auto grid = FeesCard::monthGrid(App::CompanyDatabase(), 12, from, to);
    QCOMPARE(describeGrid(grid), rows);
    // Id, name, twelve months and the total make 15 cells, the number that describe() and the
    // print rely on.
    for (const auto &r : grid)
        QCOMPARE(FeesCard::gridTexts(r).size(), 15);
}

void tst_feescard::receiptListWithTotalsRow()
{
    const auto list = FeesCard::receiptList(App::CompanyDatabase(), 12);
    QCOMPARE(list.size(), 5);
    QList<qint64> ids;
    for (const auto &r : list)
        ids << r.voucherId;
    // The order is by date first: voucher 12 comes after 13 because it is dated 2025, and 11 comes
    // before 13 on the same day. The totals row has voucher id 0, which marks it as no receipt.
    QCOMPARE(ids, (QList<qint64>{10, 11, 13, 12, 0}));
    QCOMPARE(FeesCard::receiptTexts(list[0]), (QStringList{"10", "10-04-2024", "10", "Apr May ", "50.00", "2300.00", "10.00", "100.00", "2260.00",
                                          "2200.00", "60.00"}));
    QCOMPARE(FeesCard::receiptTexts(list[2])[3], QString());   // the miscellaneous receipt's empty month text
    // Only the received column is totalled: 2200.00 + 1500.25 + 75.50 + 1000.00 = 4775.75.
    QCOMPARE(FeesCard::receiptTexts(list[4]), (QStringList{"", "     Totals", "", "", "", "", "", "", "", "4775.75", ""}));
    // A student without receipts: the totals row alone, "0.00" received.
    TestSupport::ProgramFolder other;
    // Opening a second company turns App::CompanyDatabase() away from the filled one, so student
    // 12 has no receipts here.
    other.openCompany(QStringLiteral("Empty"));
    const auto none = FeesCard::receiptList(App::CompanyDatabase(), 12);
    QCOMPARE(none.size(), 1);
    QCOMPARE(FeesCard::receiptTexts(none[0])[9], QStringLiteral("0.00"));
}

// The grid is made from two grouped queries; cell by cell, one sum per fee head (or transport) and
// month, it must come out the same for every student of a demo school.
void tst_feescard::gridEqualsTheCellByCellSums()
{
    TestSupport::ProgramFolder pf;
    const QString folder = pf.path() + QStringLiteral("/Demo");
    DemoSchool::make(folder, 150, 7);
    Database &db = App::CompanyDatabase();
    // `db` is a reference to the program's own database object, so this reopens it on the demo
    // file, which must have been made first.
    db.open(App::companyDatabaseFile(folder));
    const QDate from(2024, 4, 1), to(2025, 3, 31);
    const Rows heads = db.query(QStringLiteral("SELECT FeesID, FeesName FROM Fees ORDER BY FeesName"));
    const Rows students = db.query(QStringLiteral("SELECT DISTINCT StudentID FROM FeesVoucher ORDER BY StudentID"));
    // With no students the loop below would pass without checking anything.
    QVERIFY(students.size() > 50);
    int paidCells = 0;
    for (const Row &st : students) {
        const qint64 id = st.id(QStringLiteral("StudentID"));
        const auto grid = FeesCard::monthGrid(db, id, from, to);
        // One row for each head, then the transport row and the totals row.
        QCOMPARE(grid.size(), heads.size() + 2);
        // The loop runs one step past the heads on purpose: that index is the transport row of the
        // grid, and heads[h] is not read for it.
        for (int h = 0; h <= heads.size(); ++h) {
            const bool transport = h == heads.size();
            for (int m = 0; m < 12; ++m) {
                const QString month = FeesCard::gridColumns()[2 + m];
                // Because of GROUP BY with HAVING, a cell without payments yields no row at all,
                // so `sum` is invalid rather than 0. Transport is picked by name, the other heads
                // by id.
                const QVariant sum = transport
                    ? db.scalar(QStringLiteral("SELECT Sum(FeesValue) FROM FeesTransaction WHERE Month = ? AND StudentID = ? "
                                               "AND Date BETWEEN ? AND ? GROUP BY FeesName HAVING FeesName = 'Transport Fees'"),
                                {month, id, dateValue(from), dateValue(to)})
                    : db.scalar(QStringLiteral("SELECT Sum(FeesValue) FROM FeesTransaction WHERE Month = ? AND StudentID = ? "
                                               "AND Date BETWEEN ? AND ? GROUP BY FeesID HAVING FeesID = ?"),
                                {month, id, dateValue(from), dateValue(to), heads[h].id(QStringLiteral("FeesID"))});
                if (sum.isValid())
                    ++paidCells;
                // The grid holds whole paise, rounded half to even once from the sum of the cell;
                // rounding each line before adding could differ.
                QCOMPARE(grid[h].months[m], sum.isValid() ? Money::paiseHalfEven(sum.toDouble()) : 0);
            }
        }
    }
    // This makes sure that the comparison was not mostly of empty cells with 0.
    QVERIFY(paidCells > 500);
}

void tst_feescard::windowLookupAndCard()
{
    // The guard collects the message boxes, so the failed lookup below can be checked and does not
    // stop the test waiting for a click.
    Msg::ScriptGuard boxes;
    frmFeesCard w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    auto *id = w.findChild<QLineEdit *>(QStringLiteral("txtStudentID"));
    auto *lv1 = w.findChild<QTreeWidget *>(QStringLiteral("lv1"));
    auto *lv2 = w.findChild<QTreeWidget *>(QStringLiteral("lv2"));
    QCOMPARE(regn->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(id->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    // Before a student is chosen the range already runs from the earliest to the latest receipt
    // date in the company, 10-04-2024 to 05-04-2025.
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->date(), QDate(2024, 4, 10));
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->date(), QDate(2025, 4, 5));

    // A field reports focus only in the active window, and the focus checks below depend on that.
    w.activateWindow();
    regn->setFocus();
    QTest::keyClicks(regn, QStringLiteral("C301"));
    QTest::keyClick(regn, Qt::Key_Return);
    QCOMPARE(id->text(), QStringLiteral("12"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtStudent1"))->text(), QStringLiteral("Kiran Mehta"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtStudent2"))->text(), QStringLiteral("Raj Mehta"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtStudent3"))->text(), QStringLiteral("III"));
    // The focus may move only once later events have run, so the check is repeated until it holds
    // or times out.
    QTRY_VERIFY(!regn->hasFocus());   // Enter moved on
    QCOMPARE(lv1->topLevelItemCount(), 0);   // the card waits for OK

    // A failed lookup says so, keeps the earlier student and puts the focus back.
    regn->setFocus();
    regn->setText(QStringLiteral("ZZZ"));
    QTest::keyClick(regn, Qt::Key_Return);
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QStringLiteral("No Student Found for this Registration No."));
    QCOMPARE(id->text(), QStringLiteral("12"));
    // Any focus change still waiting is worked off first, so the check sees where the focus
    // finally comes to rest.
    QTest::qWait(0);
    QApplication::processEvents();
    QTRY_VERIFY(regn->hasFocus());

    // The number field still reads ZZZ, but OK goes by the student last found, so the card of
    // student 12 appears.
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Three fee heads, transport and totals; the dates were not touched, so both fee years are in
    // the sum below.
    QCOMPARE(lv1->topLevelItemCount(), 5);
    QCOMPARE(describe(ReportWindowFrame::listTexts(lv1)[4]),
             QStringLiteral("|     Totals|Apr 2150.00,May 1150.00,Jun 1500.12,Sep 200.12|5000.25"));
    QCOMPARE(lv2->topLevelItemCount(), 5);
    QCOMPARE(lv2->topLevelItem(4)->text(9), QStringLiteral("4775.75"));
    // The hidden first column holds the ids, so the visible columns start at index 1.
    QVERIFY(lv1->isColumnHidden(0) && lv2->isColumnHidden(0));
}

void tst_feescard::windowOkBeforeAnyStudent()
{
    frmFeesCard w;
    w.show();
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(w.findChild<QTreeWidget *>(QStringLiteral("lv1"))->topLevelItemCount(), 0);
    QCOMPARE(w.findChild<QTreeWidget *>(QStringLiteral("lv2"))->topLevelItemCount(), 0);
    // Print of an empty card writes nothing and opens nothing.
    int viewers = 0;
    // The opener refers to the local `viewers`, so it must be taken out before this function ends.
    Reports::setViewerOpener([&] { ++viewers; });
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QCOMPARE(viewers, 0);
    Reports::setViewerOpener({});
}

void tst_feescard::receiptOpensByDoubleClick()
{
    // Receipts that would open are recorded here as pairs of window name and voucher id.
    OpenedReceipts opened;
    frmFeesCard w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    regn->setText(QStringLiteral("C301"));
    QTest::keyClick(regn, Qt::Key_Return);
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    auto *lv2 = w.findChild<QTreeWidget *>(QStringLiteral("lv2"));
    const auto dclick = [lv2](int row) {
        // The click lands in the viewport at half the height of the row, so each row can be aimed
        // at by its number.
        const QPoint at(40, lv2->visualItemRect(lv2->topLevelItem(row)).center().y());
        // A plain click comes before the double click, as it does with a real mouse, so the list
        // sees the full run of events.
        QTest::mousePress(lv2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(lv2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(lv2->viewport(), Qt::LeftButton, {}, at);
    };
    dclick(2);   // the miscellaneous receipt
    dclick(4);   // the totals row: nothing
    // A real receipt is made current, so a key that did open receipts would show up in the count.
    lv2->setCurrentItem(lv2->topLevelItem(0));
    QTest::keyClick(lv2, Qt::Key_Space);   // no key opens a receipt here
    // One opening after three attempts shows that the totals row and the space bar did nothing.
    QCOMPARE(opened.opened.size(), 1);
    QCOMPARE(opened.opened[0], qMakePair(QStringLiteral("frmMiscFeesReceipt"), qint64(13)));
}

void tst_feescard::printCarriesTheShownStudentAndReceipts()
{
    int viewers = 0;
    Reports::setViewerOpener([&] { ++viewers; });
    Msg::ScriptGuard boxes;
    frmFeesCard w;
    w.show();
    auto *regn = w.findChild<QLineEdit *>(QStringLiteral("txtRegnNo"));
    regn->setText(QStringLiteral("C301"));
    QTest::keyClick(regn, Qt::Key_Return);
    // The range must be set before OK is clicked, as the card is built then. It covers one fee
    // year, so Tuition for April is 1000.00.
    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(QDate(2024, 4, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(QDate(2025, 3, 31));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Another student looked up after OK: the print is still the card shown, under its own name.
    regn->setText(QStringLiteral("C302"));
    QTest::keyClick(regn, Qt::Key_Return);
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
    QCOMPARE(viewers, 1);
    QCOMPARE(App::ReportCode, rptFeesCard);
    // The print table has one row for each grid row. The receipts get no rows of their own but
    // travel as columns of text in the M fields.
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 5);
    // Rows follow the grid, where heads go by name: Annual 0, Exam 1, Tuition 2.
    const auto tuition = printingRow(2);
    QCOMPARE(tuition.value("T16").toString(), QStringLiteral(" FEES CARD OF : Kiran Mehta S/O SH. Raj Mehta CLASS : III REGN. No. C301"));
    QCOMPARE(tuition.value("N1").toDouble(), 1.0);
    QCOMPARE(tuition.value("T1").toString(), QStringLiteral("Tuition"));
    // T1 is the name and T2 is January, so April falls on T5 and the row total on T14.
    QCOMPARE(tuition.value("T5").toString(), QStringLiteral("1000.00"));   // April
    QCOMPARE(tuition.value("T14").toString(), QStringLiteral("3000.00"));
    // Each text ends with a carriage return, the last one too. The receipt of 05-04-2025 is here
    // although the range ends in March: the dates limit the month grid, not the receipt list.
    QCOMPARE(tuition.value("M1").toString(), QStringLiteral("10-04-2024\r02-06-2024\r02-06-2024\r05-04-2025\r     Totals\r"));
    QCOMPARE(tuition.value("M9").toString(), QStringLiteral("2200.00\r1500.25\r75.50\r1000.00\r4775.75\r"));
    // The miscellaneous receipt and the totals row have no months but still give a bare return,
    // which keeps the lines level with those of the other M fields.
    QCOMPARE(tuition.value("M3").toString(), QStringLiteral("Apr May \rJun Sep \r\rApr \r\r"));
    QCOMPARE(tuition.value("C1").toString(), QStringLiteral("Test School"));
    // Every printed row is the grid row shown, and every receipt text a column of the receipt list shown.
    const auto grid = ReportWindowFrame::listTexts(w.findChild<QTreeWidget *>(QStringLiteral("lv1")));
    const auto receipts = ReportWindowFrame::listTexts(w.findChild<QTreeWidget *>(QStringLiteral("lv2")));
    for (int r = 0; r < grid.size(); ++r) {
        const auto row = printingRow(r);
        // The id cell of the totals row is blank and must be written as 0.
        QCOMPARE(row.value("N1").toDouble(), double(ReportText::leadingInteger(grid[r][0])));
        // Cell 0 went into N1, so grid cell k matches field Tk from 1 to 14.
        for (int k = 1; k < 15; ++k)
            QCOMPARE(row.value(QStringLiteral("T%1").arg(k)).toString(), grid[r][k]);
        // Receipt column 0, the hidden voucher id, has no M field; columns 1 to 10 go into M1 to
        // M10.
        for (int k = 1; k < 11; ++k) {
            QString column;
            for (const QStringList &receipt : receipts)
                column += receipt[k] + QLatin1Char('\r');
            QCOMPARE(row.value(QStringLiteral("M%1").arg(k)).toString(), column);
        }
    }
    const auto totals = printingRow(4);
    QCOMPARE(totals.value("N1").toDouble(), 0.0);
    QCOMPARE(totals.value("T1").toString(), QStringLiteral("     Totals"));
    QCOMPARE(totals.value("T14").toString(), QStringLiteral("4000.25"));
    // The printed card: title, month rows, totals and the receipts with their total.
    const QString pdf = printedText(rptFeesCard);
    // Both totals must be on the page: 4000.25 for the fee lines in the range and 4775.75 for all
    // receipts.
    for (const char *t : {"Test School", "FEES CARD OF : Kiran Mehta S/O SH. Raj Mehta CLASS : III REGN. No. C301", "Annual",
                          "Transport Fees", "3000.00", "4000.25", "10-04-2024", "05-04-2025", "Apr May", "4775.75", "Totals",
                          "Page 1 of 1"})
        QVERIFY2(pdf.contains(QString::fromUtf8(t)), t);
    // The opener refers to a local of this function and must not outlive it.
    Reports::setViewerOpener({});
}

// QTEST_MAIN sets up a QApplication, which the windows of these tests need.
QTEST_MAIN(tst_feescard)
#include "tst_feescard.moc"
