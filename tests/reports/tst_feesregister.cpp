// The fees register: which receipts a period and two typed texts list, the pages of twenty with
// their labels and totals, opening a receipt from the list, and the print rows.
#include "CollectionFixture.h"
#include "WindowWait.h"
#include "ReportHandOff.h"
#include "collection/CollectionPrint.h"
#include "collection/FeesRegister.h"
#include "collection/frmFeesRegister.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using namespace CollectionFixture;

namespace {
// Receipts of the hand-worked register, 1 April 2024 to 31 March 2025:
//   id 2  05-04-2024 no 1  A102 Ravi (no last name)  2000.00  50.00    0.00 2050.00 2000.00 50.00
//   id 1  05-04-2024 no 2  A101 Asha Rao             1500.00   0.00  100.00 1400.00 1400.00  0.00
//   id 3  10-05-2024 no 3  B201 D'Souza Mary         1200.125 (shown 1200.12), received 1200.135 (1200.14)
//   id 4  31-03-2025 no 4  A1%4 Ra*j                  700.00 ...
// and outside: id 5 on 01-04-2025, id 7 on 31-03-2024; id 6 without a first name.
void fillRegister(Database &d)
{
    // All seven receipts go in under one transaction, and nothing of the register is read until it
    // has been committed.
    Transaction tx(d);
    // Ids 1 and 2 share a date, but id 1 has receipt number 2 and id 2 has number 1. A listing
    // sorted by date and id alone would give 1, 2, so the expected 2, 1 proves that the receipt
    // number comes before the id.
    ReceiptSpec r{1, "2024-04-05", 2, 1, "A101", "Asha", "Rao"};
    r.total = 1500; r.concession = 100; r.net = 1400; r.received = 1400; r.rollNo = "7";
    addReceipt(d, r);
    r = {2, "2024-04-05", 1, 2, "A102", "Ravi", QVariant()};
    r.total = 2000; r.late = 50; r.net = 2050; r.received = 2000; r.balance = 50;
    addReceipt(d, r);
    r = {3, "2024-05-10", 3, 4, "B201", "D'Souza", "Mary"};
    // 1200.125 is exact in binary (.125 is 1/8), so it is a true tie when rounded to two places.
    // The received amount differs by 0.01 so that the two columns cannot be mixed up unnoticed.
    r.total = 1200.125; r.net = 1200.125; r.received = 1200.135; r.className = "II"; r.section = "AB";
    addReceipt(d, r);
    r = {4, "2025-03-31", 4, 7, "A1%4", "Ra*j", "Kapoor"};
    // No other receipt here sets ot1, and the opening test expects this one in frmMiscFeesReceipt
    // while ids 1 and 3 open in frmFeesTransactionModify.
    r.total = 700; r.net = 700; r.received = 700; r.ot1 = "Misc";
    addReceipt(d, r);
    // One day after fullYear() ends. Id 4 on the last day must be listed and this one must not,
    // which fixes the upper bound as inclusive. Its total of 999 occurs nowhere else, so the
    // printed page can be searched for it.
    r = {5, "2025-04-01", 5, 1, "A101", "Asha", "Rao"};
    r.total = 999;
    addReceipt(d, r);
    // Inside the period but with a Null first name. If it were listed by default, the total fees
    // would be 5700.12 instead of 5400.12.
    r = {6, "2024-06-01", 6, 8, "A105", QVariant(), "Nobody"};
    r.total = 300;
    addReceipt(d, r);
    // One day before fullYear() begins, the counterpart of id 5 at the lower bound.
    r = {7, "2024-03-31", 0, 1, "A101", "Asha", "Rao"};
    r.total = 111;
    addReceipt(d, r);
    tx.commit();
}

// `n` receipts, receipt i (from 1) dated within April 2024 with total fees i * 10.
void fillMany(Database &d, int n)
{
    Transaction tx(d);
    for (int i = 1; i <= n; ++i) {
        // Integer division puts receipts 1 and 2 on 1 April, 3 to 5 on 2 April, 21 on 8 April, 45
        // on 16 April and 120 on 11 May. Dates and receipt numbers rise with i, so row k of a full
        // listing, counted from 0, is receipt k + 1. The tests rely on that.
        ReceiptSpec r{i, QDate(2024, 4, 1).addDays(i / 3).toString("yyyy-MM-dd"), i, i, QStringLiteral("R%1").arg(i), "Pupil",
                      QString::number(i)};
        r.total = i * 10;
        r.net = i * 10;
        r.received = i * 10;
        addReceipt(d, r);
    }
    tx.commit();
}

// Keeps the order of the rows, so comparing the result with an expected list checks the sorting as
// well as the choice of receipts.
QList<qint64> ids(const QVector<FeesRegister::Receipt> &rows)
{
    QList<qint64> out;
    for (const auto &r : rows)
        out << r.voucherId;
    return out;
}

// Sets the period only. Items and texts keep the defaults of Filter, which must list ids 2, 1, 3,
// 4 for the fixed row indexes in rowTextsAndRounding() to hold.
FeesRegister::Filter fullYear()
{
    FeesRegister::Filter f;
    f.from = QDate(2024, 4, 1);
    f.to = QDate(2025, 3, 31);
    return f;
}

// Returns the captions from left to right. Targets are appended, so the caller passes an empty
// list. The current position counts the arrow labels too and is written only when a label is
// marked current, so the caller sets the value that means "none" beforehand.
QStringList captions(const QVector<FeesRegister::PageLabel> &labels, QList<int> *targets = nullptr, int *current = nullptr)
{
    QStringList c;
    for (int i = 0; i < labels.size(); ++i) {
        c << labels[i].caption;
        if (targets)
            *targets << labels[i].targetPage;
        if (current && labels[i].current)
            *current = i;
    }
    return c;
}
} // namespace

// Each slot fills the company database itself and then works either on the FeesRegister functions
// directly or on a real frmFeesRegister, whose child widgets are found by object name. Renaming a
// widget in the window therefore breaks these tests at run time, not when they are compiled.
class tst_feesregister : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every row of a data-driven test as well, which is why filters()
    // can insert the same voucher ids again for each row.
    void init()
    {
        m_pf = std::make_unique<TestSupport::ProgramFolder>();
        m_pf->openCompany();
    }
    // Runs after the test function has returned, so windows held as locals are already destroyed
    // when the company goes away.
    void cleanup() { m_pf.reset(); }

    void filters_data();
    void filters();
    void rowTextsAndRounding();
    void itemsOutsideTheFixedListAreRefused();
    void pages_data();
    void pages();
    void windowPagesWithPageTotals();
    void windowListsEverythingWithoutFastSearch();
    void everyRowListingShowsWhatThePagesShow();
    void pageChangeKeepsTheListedChoice();
    void receiptOpensByDoubleClickEnterAndSpace();
    void printRowsOfThePageShown();
    void windowPrintIsTitledWithTheListedPeriod();
    void failedQueryLeavesNothingThatLooksLikeFigures();
    void everyReceiptPrintsOverSeveralPages();

private:
    // Set only between init() and cleanup(). The tests reach the database through
    // App::CompanyDatabase() and not through this pointer.
    std::unique_ptr<TestSupport::ProgramFolder> m_pf;
};

void tst_feesregister::filters_data()
{
    // Column names and types must match the QFETCH calls in filters(), because Qt Test looks the
    // values up by name and checks the type at run time.
    QTest::addColumn<QString>("item1");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("item2");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QList<qint64>>("expected");
    // Order: date, receipt number, id. Id 6 has no first name: never listed while "Student Name" is chosen.
    QTest::newRow("defaults") << "Student Name" << "" << "Admission No." << "" << QList<qint64>{2, 1, 3, 4};
    // Finds ids 2 and 4 by first name. Id 1 has "Ra" only in its last name and stays out, so this
    // item does not search the last name.
    QTest::newRow("name, any case") << "Student Name" << "ra" << "Admission No." << "" << QList<qint64>{2, 4};
    QTest::newRow("apostrophe") << "Student Name" << "D'S" << "Admission No." << "" << QList<qint64>{3};
    // If the star were taken literally, only id 4, whose name contains one, would be listed.
    QTest::newRow("star is any run") << "Student Name" << "Ra*" << "Admission No." << "" << QList<qint64>{2, 4};
    QTest::newRow("question mark is one character") << "Student Name" << "R?vi" << "Admission No." << "" << QList<qint64>{2};
    // As an SQL wildcard the percent sign would also let in A101 and A102. Taken literally it
    // leaves only A1%4.
    QTest::newRow("percent literal") << "Student Name" << "" << "Admission No." << "A1%" << QList<qint64>{4};
    // As an SQL wildcard the underscore would match the third character of every A1 number. No
    // number contains a real underscore, so the list is empty.
    QTest::newRow("underscore literal") << "Student Name" << "" << "Admission No." << "A1_" << QList<qint64>{};
    // The two conditions are joined by "and": the name text alone fits more than one pupil, and
    // the number narrows it to id 1.
    QTest::newRow("both texts") << "Student Name" << "a" << "Admission No." << "A101" << QList<qint64>{1};
    // An amount is compared as text: "15" finds 1500 and none of 2000, 1200.125 or 700.
    QTest::newRow("amount column") << "TotalFees" << "15" << "Admission No." << "" << QList<qint64>{1};
    QTest::newRow("other name column") << "ClassName" << "II" << "SectionName" << "AB" << QList<qint64>{3};
    QTest::newRow("null first name listed by another column") << "RegnNo" << "A105" << "ReceiptNo" << "" << QList<qint64>{};
    // With neither item on "Student Name", the Null first name no longer keeps id 6 out.
    QTest::newRow("admission number lists no-name receipt") << "Admission No." << "A105" << "ReceiptNo" << "6"
                                                             << QList<qint64>{6};
}

void tst_feesregister::filters()
{
    QFETCH(QString, item1);
    QFETCH(QString, text1);
    QFETCH(QString, item2);
    QFETCH(QString, text2);
    QFETCH(QList<qint64>, expected);
    fillRegister(App::CompanyDatabase());
    FeesRegister::Filter f = fullYear();
    f.item1 = item1;
    f.text1 = text1;
    f.item2 = item2;
    f.text2 = text2;
    // When filterColumn() knows no column for the first item, the listing has to throw instead of
    // returning rows, and the expected list of that data row is not compared.
    if (FeesRegister::filterColumn(item1).isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FeesRegister::listReceipts(App::CompanyDatabase(), f));
        return;
    }
    QCOMPARE(ids(FeesRegister::listReceipts(App::CompanyDatabase(), f)), expected);
}

void tst_feesregister::rowTextsAndRounding()
{
    fillRegister(App::CompanyDatabase());
    // Null texts show empty, Null amounts "0.00".
    App::CompanyDatabase().exec(QStringLiteral("UPDATE FeesVoucher SET LateFees = NULL, BalAmt = NULL, RouteName = NULL, "
                                               "ReceiptNo = NULL WHERE VoucherID = 4"));
    // Read after the UPDATE. Id 4 is the only listed receipt on the last date, so losing its
    // receipt number cannot move it from rows[3].
    const auto rows = FeesRegister::listReceipts(App::CompanyDatabase(), fullYear());
    QCOMPARE(FeesRegister::rowTexts(rows[3]),
             (QStringList{"4", "31-03-2025", "", "A1%4", "1", "Ra*j Kapoor", "I", "A", "General", "", "700.00", "0.00",
                          "0.00", "700.00", "700.00", "0.00"}));
    // The name is first name, space, last name. With a Null last name the space stays, hence "Ravi
    // " with a blank at the end.
    QCOMPARE(FeesRegister::rowTexts(rows[0]),
             (QStringList{"2", "05-04-2024", "1", "A102", "1", "Ravi ", "I", "A", "General", "City Loop", "2000.00", "50.00",
                          "0.00", "2050.00", "2000.00", "50.00"}));
    const QStringList third = FeesRegister::rowTexts(rows[2]);
    // Index 10 is the total fees and 14 the received amount. The tie 1200.125 goes to the even
    // digit 2, while 1200.135 becomes 1200.14.
    QCOMPARE(third[10], QStringLiteral("1200.12"));   // half to even
    QCOMPARE(third[14], QStringLiteral("1200.14"));
    // The totals must agree with the amounts shown: 2000.00 + 1500.00 + 1200.12 + 700.00 = 5400.12
    // in fees, and 2000.00 + 1400.00 + 1200.14 + 700.00 = 5300.14 received. The Null late fee and
    // balance of id 4 count as zero.
    const auto t = FeesRegister::totals(rows, 0, int(rows.size()));
    QCOMPARE(ReportText::amount(t[0]), QStringLiteral("5400.12"));
    QCOMPARE(ReportText::amount(t[1]), QStringLiteral("50.00"));
    QCOMPARE(ReportText::amount(t[2]), QStringLiteral("100.00"));
    QCOMPARE(ReportText::amount(t[3]), QStringLiteral("5350.12"));
    QCOMPARE(ReportText::amount(t[4]), QStringLiteral("5300.14"));
    QCOMPARE(ReportText::amount(t[5]), QStringLiteral("50.00"));
}

void tst_feesregister::itemsOutsideTheFixedListAreRefused()
{
    FeesRegister::Filter f = fullYear();
    // A column name cannot be bound like a value, so an item has to come from the fixed list. No
    // receipts are inserted here, so the exception cannot depend on there being rows to read.
    f.item2 = QStringLiteral("RegnNo LIKE '%' OR 1=1 --");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FeesRegister::listReceipts(App::CompanyDatabase(), f));
    QCOMPARE(FeesRegister::filterColumn(QStringLiteral("Admission No.")), QStringLiteral("RegnNo"));
    QCOMPARE(FeesRegister::filterColumn(QStringLiteral("Student Name")), QStringLiteral("FirstName"));
    // Fixes the length of the list: adding or removing a search item means changing this number
    // too.
    QCOMPARE(FeesRegister::filterItems().size(), 15);
}

void tst_feesregister::pages_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QList<int>>("targets");
    // Position within the labels, with arrows counted, not a page number. -1 means that no label
    // is current.
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("showing");
    QTest::newRow("none") << 0 << 0 << QStringList{} << QList<int>{} << -1 << "0";
    // A full page must not bring an empty second one with it. The 21st receipt is what adds label
    // "2".
    QTest::newRow("exactly 20") << 20 << 0 << QStringList{"1"} << QList<int>{0} << 0 << "1 - 20";
    QTest::newRow("21, first") << 21 << 0 << QStringList{"1", "2"} << QList<int>{0, 1} << 0 << "1 - 20";
    QTest::newRow("21, second") << 21 << 1 << QStringList{"1", "2"} << QList<int>{0, 1} << 1 << "21 - 21";
    QTest::newRow("45, third") << 45 << 2 << QStringList{"1", "2", "3"} << QList<int>{0, 1, 2} << 2 << "41 - 45";
    // Labels come in groups of five. 101 receipts need six pages, so "->>" appears and leads to
    // index 5, the first page of the next group. Targets count from 0 while captions count from 1.
    QTest::newRow("101, first") << 101 << 0 << QStringList{"1", "2", "3", "4", "5", "->>"} << QList<int>{0, 1, 2, 3, 4, 5} << 0
                                << "1 - 20";
    // "<<-" leads to index 4, the last page of the group before, not its first. The arrow takes
    // position 0, so the current label "6" is at position 1.
    QTest::newRow("101, sixth") << 101 << 5 << QStringList{"<<-", "6"} << QList<int>{4, 5} << 1 << "101 - 101";
    // Page index 4 still belongs to the first group (4 / 5 = 0), so the labels are the same as for
    // the first page and only the current one moves.
    QTest::newRow("101, fifth") << 101 << 4 << QStringList{"1", "2", "3", "4", "5", "->>"} << QList<int>{0, 1, 2, 3, 4, 5} << 4
                                << "81 - 100";
    // Page index 6 is in group 6 / 5 = 1, which covers indexes 5 to 9 with captions 6 to 10. The
    // arrows lead to 4 and 10, and the receipts shown start at 6 * 20 + 1 = 121.
    QTest::newRow("12 pages, seventh") << 240 << 6 << QStringList{"<<-", "6", "7", "8", "9", "10", "->>"}
                                       << QList<int>{4, 5, 6, 7, 8, 9, 10} << 2 << "121 - 140";
    // The last group holds only indexes 10 and 11, and with nothing after it there is no "->>".
    QTest::newRow("12 pages, last") << 240 << 11 << QStringList{"<<-", "11", "12"} << QList<int>{9, 10, 11} << 2 << "221 - 240";
}

void tst_feesregister::pages()
{
    QFETCH(int, count);
    QFETCH(int, page);
    QFETCH(QStringList, labels);
    QFETCH(QList<int>, targets);
    QFETCH(int, current);
    QFETCH(QString, showing);
    QList<int> t;
    // captions() leaves this alone when no label is current, so -1 is what the row without
    // receipts expects.
    int cur = -1;
    // Has to come before the next two checks, since this call fills t and cur.
    QCOMPARE(captions(FeesRegister::pageLabels(count, page), &t, &cur), labels);
    QCOMPARE(t, targets);
    QCOMPARE(cur, current);
    QCOMPARE(FeesRegister::showingText(count, page), showing);
}

void tst_feesregister::windowPagesWithPageTotals()
{
    fillMany(App::CompanyDatabase(), 45);
    // Collects the message boxes raised during the test, so that the end can check that none
    // appeared.
    Msg::ScriptGuard boxes;
    frmFeesRegister w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    auto *results = w.findChild<QLabel *>(QStringLiteral("T_Results"));
    auto *showing = w.findChild<QLabel *>(QStringLiteral("T_Showing_Records"));
    auto *total = w.findChild<QLineEdit *>(QStringLiteral("txtSubTotal"));
    // Opens with the first and last receipt dates, fast search ticked, nothing listed.
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->date(), QDate(2024, 4, 1));
    // Receipt 45 is dated 45 / 3 = 15 days after 1 April.
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->date(), QDate(2024, 4, 16));
    QVERIFY(w.findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->isChecked());
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cboSearch"))->currentText(), QStringLiteral("Student Name"));
    QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cboSearch1"))->currentText(), QStringLiteral("Admission No."));
    QCOMPARE(lv1->model()->rowCount(), 0);
    QCOMPARE(total->text(), QString());

    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(lv1->model()->rowCount(), 20);
    QCOMPARE(results->text(), QStringLiteral("45"));
    QCOMPARE(showing->text(), QStringLiteral("1 - 20"));
    QCOMPARE(w.pageLabelCaptions(), (QStringList{"1", "2", "3"}));
    QCOMPARE(total->text(), QStringLiteral("2100.00"));   // 10 * (1 + ... + 20)

    auto *label2 = w.findChild<QLabel *>(QStringLiteral("T_Page2"));
    QVERIFY(label2);
    QTest::mouseClick(label2, Qt::LeftButton);
    // Keeps processing events until the text changes, so the page change need not be finished when
    // the click returns. The checks below rely on this wait.
    QTRY_COMPARE(showing->text(), QStringLiteral("21 - 40"));
    QCOMPARE(lv1->model()->rowCount(), 20);
    QCOMPARE(lv1->model()->index(0, 0).data().toString(), QStringLiteral("21"));
    QCOMPARE(total->text(), QStringLiteral("6100.00"));   // 10 * (21 + ... + 40)
    // The label is looked up again by name, so the check does not depend on the earlier pointer
    // surviving the page change. FF0000 in the style marks the current page.
    QVERIFY(w.findChild<QLabel *>(QStringLiteral("T_Page2"))->styleSheet().contains("FF0000"));

    // Typing lists again at once: "Pupil" matches every receipt, "R4" the ids 4 and 40 .. 45.
    QTest::keyClicks(w.findChild<QLineEdit *>(QStringLiteral("txtSearch1")), QStringLiteral("r4"));
    // Typed in lower case while page two was shown: the search ignores case, lists without a click
    // on OK and goes back to the first page.
    QCOMPARE(results->text(), QStringLiteral("7"));
    QCOMPARE(showing->text(), QStringLiteral("1 - 7"));
    QCOMPARE(w.pageLabelCaptions(), QStringList{"1"});
    QCOMPARE(total->text(), QStringLiteral("2590.00"));   // 10 * (4 + 40 + ... + 45)
    QVERIFY(boxes.shown().isEmpty());
}

void tst_feesregister::windowListsEverythingWithoutFastSearch()
{
    fillMany(App::CompanyDatabase(), 45);
    frmFeesRegister w;
    w.show();
    auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    w.findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(false);
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(lv1->model()->rowCount(), 45);
    // isHidden() is true only for a widget hidden explicitly, so this does not pass merely because
    // a parent is not visible.
    QVERIFY(w.findChild<QFrame *>(QStringLiteral("fraWindow"))->isHidden());
    // 10 * (1 + ... + 45) = 10350. The received total is the same, because fillMany() gives each
    // receipt equal total, net and received amounts.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtSubTotal"))->text(), QStringLiteral("10350.00"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtReceiptAmt"))->text(), QStringLiteral("10350.00"));
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtLateFees"))->text(), QStringLiteral("0.00"));
    // A period without receipts: an empty list and zero totals, fast search again.
    w.findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(true);
    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(QDate(2023, 1, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(QDate(2023, 1, 31));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(lv1->model()->rowCount(), 0);
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Results"))->text(), QStringLiteral("0"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Showing_Records"))->text(), QStringLiteral("0"));
    QVERIFY(w.pageLabelCaptions().isEmpty());
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtNetFees"))->text(), QStringLiteral("0.00"));
}

void tst_feesregister::everyRowListingShowsWhatThePagesShow()
{
    // The whole listing makes its texts when asked; the pages store theirs. Cell for cell, with the
    // alignment and the receipt id of each row, both show the same.
    fillMany(App::CompanyDatabase(), 45);
    frmFeesRegister w;
    auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    // Puts three entries per column into one flat list: text, alignment, user data. Column c
    // therefore has its text at 3 * c and its alignment at 3 * c + 1, which the index sums below
    // use.
    const auto cells = [lv1](int row) {
        QVariantList c;
        for (int col = 0; col < lv1->model()->columnCount(); ++col) {
            const QModelIndex cell = lv1->model()->index(row, col);
            c << cell.data().toString() << cell.data(Qt::TextAlignmentRole) << cell.data(Qt::UserRole);
        }
        return c;
    };
    w.findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(false);
    // Called directly, so neither a shown window nor a click is needed. The box must be unticked
    // first, or only one page would be listed.
    w.LoadRegister();
    QCOMPARE(lv1->model()->rowCount(), 45);
    QVector<QVariantList> all;
    for (int r = 0; r < 45; ++r)
        all << cells(r);
    QCOMPARE(all[44][3 * 14], QVariant(QStringLiteral("450.00")));   // "Rec Amt" of the last receipt
    QVERIFY(all[0][3 * 10 + 1].isValid());                             // "Total Fees" is right-aligned
    for (int page = 0; page < 3; ++page) {
        // Uses the listing already loaded and is not preceded by another LoadRegister(). Row r of
        // a page must equal row page * 20 + r of the whole list; the third page has five rows.
        w.FillRegisterPage(page);
        for (int r = 0; r < lv1->model()->rowCount(); ++r)
            QCOMPARE(cells(r), all[page * 20 + r]);
    }
}

void tst_feesregister::pageChangeKeepsTheListedChoice()
{
    fillMany(App::CompanyDatabase(), 45);
    frmFeesRegister w;
    w.show();
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // Dates changed without OK: the pages are still those of the listing.
    w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(QDate(2024, 4, 2));
    // Takes the position of the label from 0, so 2 is the label "3".
    w.clickPageLabel(2);
    // This text is what tells the two periods apart. Up to 2 April there are receipts 1 to 5 only,
    // so a listing by the changed date would also show five rows, but as "1 - 5".
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Showing_Records"))->text(), QStringLiteral("41 - 45"));
    QCOMPARE(w.findChild<QTreeView *>(QStringLiteral("lv1"))->model()->rowCount(), 5);
}

void tst_feesregister::receiptOpensByDoubleClickEnterAndSpace()
{
    fillRegister(App::CompanyDatabase());
    // Records the window name and voucher id of each receipt opened, and has to exist before the
    // first key is sent.
    OpenedReceipts opened;
    frmFeesRegister w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    auto *lv1 = w.findChild<QTreeView *>(QStringLiteral("lv1"));
    // An empty list opens nothing.
    QTest::keyClick(lv1, Qt::Key_Return);
    QVERIFY(opened.opened.isEmpty());

    w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"))->setDate(QDate(2024, 4, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"))->setDate(QDate(2025, 3, 31));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(lv1->model()->rowCount(), 4);
    lv1->setFocus();
    // The rows hold ids 2, 1, 3, 4 in that order, so rows 1, 2 and 3 are receipts 1, 3 and 4.
    lv1->setCurrentIndex(lv1->model()->index(1, 0));
    QTest::keyClick(lv1, Qt::Key_Return);
    lv1->setCurrentIndex(lv1->model()->index(2, 0));
    QTest::keyClick(lv1, Qt::Key_Space);
    lv1->setCurrentIndex(lv1->model()->index(3, 0));
    // Only the height is taken from the cell; it selects row 3. The positions are those of the
    // viewport, which is also what receives the mouse events.
    const QPoint at(60, lv1->visualRect(lv1->model()->index(3, 1)).center().y());
    // A Qt item view accepts a double click only on the index that was pressed before it, so a
    // plain click on the same spot comes first.
    QTest::mousePress(lv1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(lv1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(lv1->viewport(), Qt::LeftButton, {}, at);
    // One entry for each of the three ways: the plain click before the double click must not open
    // anything.
    QCOMPARE(opened.opened.size(), 3);
    QCOMPARE(opened.opened[0], qMakePair(QStringLiteral("frmFeesTransactionModify"), qint64(1)));
    QCOMPARE(opened.opened[1], qMakePair(QStringLiteral("frmFeesTransactionModify"), qint64(3)));
    QCOMPARE(opened.opened[2], qMakePair(QStringLiteral("frmMiscFeesReceipt"), qint64(4)));
}

void tst_feesregister::printRowsOfThePageShown()
{
    fillMany(App::CompanyDatabase(), 45);
    frmFeesRegister w;
    w.show();
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    w.clickPageLabel(1);
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    const Rows rows = App::CompanyDatabase().query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    QCOMPARE(rows.size(), 20);
    const Row &first = rows[0];
    QCOMPARE(first.value("N1").toDouble(), 1.0);   // numbered from 1 on every page
    // Receipt 21 is the first of the second page, dated 21 / 3 = 7 days after 1 April.
    QCOMPARE(first.text("T1"), QStringLiteral("08-04-2024"));
    QCOMPARE(first.text("T2"), QStringLiteral("21"));
    QCOMPARE(first.text("T3"), QStringLiteral("R21"));
    QCOMPARE(first.text("T17"), QStringLiteral("1"));
    QCOMPARE(first.text("T4"), QStringLiteral("Pupil 21"));
    QCOMPARE(first.value("N2").toDouble(), 210.0);
    // The totals printed are those of the page shown, 10 * (21 + ... + 40), not those of all 45
    // receipts.
    QCOMPARE(first.text("T12"), QStringLiteral("6100.00"));
    QCOMPARE(first.text("T15"), QStringLiteral("6100.00"));
    QVERIFY(first.isNull("FromDate"));
    // Every printed row is the list row shown: its texts, its amounts as numbers, the totals boxes.
    const auto list = ReportWindowFrame::listTexts(w.findChild<QTreeView *>(QStringLiteral("lv1")));
    // In the order of list columns 1 to 9, which is why T17 stands between T3 and T4. Changing the
    // order here breaks the comparison by position below.
    const char *textCols[] = {"T1", "T2", "T3", "T17", "T4", "T5", "T6", "T7", "T8"};
    const char *totalBoxes[] = {"txtSubTotal", "txtLateFees", "txtConcession", "txtNetFees"};
    for (int r = 0; r < rows.size(); ++r) {
        for (int k = 0; k < 9; ++k)
            QCOMPARE(rows[r].text(QString::fromLatin1(textCols[k])), list[r][1 + k]);
        // N2 to N7 are list columns 10 to 15. The numbers are turned into paise and back into text
        // to get the same two decimals as the list.
        for (int k = 0; k < 6; ++k)
            QCOMPARE(Money::text(Money::paise(rows[r].value(QStringLiteral("N%1").arg(2 + k)).toDouble())), list[r][10 + k]);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(rows[r].text(QStringLiteral("T%1").arg(12 + k)),
                     w.findChild<QLineEdit *>(QString::fromLatin1(totalBoxes[k]))->text());
    }
    QCOMPARE(CollectionPrint::feesRegisterTitle(QDate(2024, 4, 1), QDate(2025, 3, 31)),
             QStringLiteral("FEES REGISTER FROM 01-04-2024 TO 31-03-2025"));
}

void tst_feesregister::windowPrintIsTitledWithTheListedPeriod()
{
    fillRegister(App::CompanyDatabase());
    int viewers = 0;
    // Counts the calls instead of opening a viewer. The test checks that printing asks for it
    // exactly once.
    Reports::setViewerOpener([&] { ++viewers; });
    Msg::ScriptGuard boxes;
    frmFeesRegister w;
    w.show();
    auto *from = w.findChild<QDateEdit *>(QStringLiteral("dtpFromDate"));
    auto *to = w.findChild<QDateEdit *>(QStringLiteral("dtpToDate"));
    from->setDate(QDate(2024, 4, 1));
    to->setDate(QDate(2025, 3, 31));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    // The pickers changed after the listing: the title still names the period listed.
    from->setDate(QDate(2020, 1, 1));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
    QCOMPARE(viewers, 1);
    QCOMPARE(App::ReportCode, rptFeesRegister);
    const Rows rows = App::CompanyDatabase().query(
        QStringLiteral("SELECT N1, N2, T2, T4, T12, T15, T16, C1 FROM Printing ORDER BY rowid"));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].text("T16"), QStringLiteral("FEES REGISTER FROM 01-04-2024 TO 31-03-2025"));
    QCOMPARE(rows[3].text("T16"), rows[0].text("T16"));
    QCOMPARE(rows[2].value("N1").toDouble(), 3.0);
    QCOMPARE(rows[2].text("T4"), QStringLiteral("D'Souza Mary"));
    // The print row holds the rounded amount the list shows, not the stored 1200.125.
    QCOMPARE(rows[2].value("N2").toDouble(), 1200.12);
    // The totals and the title are repeated in the print rows, so they are read here from the
    // first and also from the last one.
    QCOMPARE(rows[0].text("T12"), QStringLiteral("5400.12"));
    QCOMPARE(rows[3].text("T15"), QStringLiteral("5350.12"));
    QCOMPARE(rows[0].text("C1"), QStringLiteral("Test School"));
    // The printed page: title, every receipt, the totals of the list.
    const QString pdf = printedText(rptFeesRegister);
    for (const char *t : {"Test School", "FEES REGISTER FROM 01-04-2024 TO 31-03-2025", "Ravi", "Asha Rao", "D'Souza Mary",
                          "Ra*j Kapoor", "A1%4", "1200.12", "2050.00", "5400.12", "5350.12", "5300.14", "Page 1 of 1"})
        QVERIFY2(pdf.contains(QString::fromUtf8(t)), t);
    QVERIFY(!pdf.contains(QStringLiteral("999.00")));   // the receipt outside the period
    // The opener refers to the local counter, so it is replaced before that variable ends.
    Reports::setViewerOpener({});
}

void tst_feesregister::failedQueryLeavesNothingThatLooksLikeFigures()
{
    fillMany(App::CompanyDatabase(), 25);
    Msg::ScriptGuard boxes;
    frmFeesRegister w;
    w.show();
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(w.findChild<QTreeView *>(QStringLiteral("lv1"))->model()->rowCount(), 20);
    // Makes the next listing fail while the window still shows 20 rows and their totals from the
    // first one.
    App::CompanyDatabase().exec(QStringLiteral("ALTER TABLE FeesVoucher RENAME TO FeesVoucherGone"));
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QCOMPARE(boxes.shown().size(), 1);
    QVERIFY(boxes.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(!boxes.last().text.contains(QStringLiteral("vendor")));
    QCOMPARE(w.findChild<QTreeView *>(QStringLiteral("lv1"))->model()->rowCount(), 0);
    // Empty and not "0.00", which is what a period without receipts shows. A failed listing must
    // not look like a period without fees.
    QCOMPARE(w.findChild<QLineEdit *>(QStringLiteral("txtSubTotal"))->text(), QString());
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("T_Results"))->text(), QString());
    QVERIFY(w.pageLabelCaptions().isEmpty());
}

void tst_feesregister::everyReceiptPrintsOverSeveralPages()
{
    fillMany(App::CompanyDatabase(), 120);
    Reports::setViewerOpener([] {});
    Msg::ScriptGuard boxes;
    // Created after the receipts are in, because the window takes its dates from the first and
    // last receipt. The period then reaches 11 May without being set here.
    frmFeesRegister w;
    w.show();
    // With the box ticked, only the twenty receipts of the page shown would be printed.
    w.findChild<QCheckBox *>(QStringLiteral("chkEnableFastSearch"))->setChecked(false);
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    QTest::mouseClick(w.findChild<CommandButton *>(QStringLiteral("cmdPrint")), Qt::LeftButton);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(boxes.last().text));
    QCOMPARE(App::CompanyDatabase().scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toInt(), 120);
    const QString pdf = printedText(rptFeesRegister);
    // 10 * (1 + ... + 120) = 72600.00, after the last receipt.
    QVERIFY(pdf.contains(QStringLiteral("Totals (120 receipts)")));
    QVERIFY(pdf.contains(QStringLiteral("72600.00")));
    // The largest single amount is 1200.00, so 72600.00 can only be the total, and finding it
    // after the last pupil shows that the totals close the report.
    QVERIFY(pdf.indexOf(QStringLiteral("Pupil 120")) < pdf.indexOf(QStringLiteral("72600.00")));
    QVERIFY(pdf.contains(QStringLiteral("Page 1 of ")) && pdf.contains(QStringLiteral("Page 2 of ")));
    Reports::setViewerOpener({});
}

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_feesregister)
#include "tst_feesregister.moc"
