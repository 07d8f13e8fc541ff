// The receipt windows driven as a clerk drives them: by keyboard alone and by mouse, with the rows
// they store, the student lookups and picks, refusals, failures and the states of the windows.
#include "MiscReceipt.h"
#include "WindowWait.h"
#include "ReceiptCommands.h"
#include "ReceiptFixture.h"
#include "RecordOpeners.h"
#include "StudentCommands.h"
#include "SlipRun.h"
#include "StudentPick.h"
#include "frmFeesTransaction.h"
#include "frmMiscFeesReceipt.h"
#include "frmSearch.h"
#include "Workspace.h"
#include "TestWorkspace.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

using namespace Receipts;
using namespace ReceiptFixture;

using namespace WindowDriver;

class TestReceiptWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    std::unique_ptr<frmFeesTransaction> w;

    void open()
    {
        w = std::make_unique<frmFeesTransaction>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
    }
    void startWithStudent(const QString &regn)
    {
        w->cmdAdd_Click();
        w->txtRegnNo->setText(regn);
        w->txtRegnNo->setFocus();
        key(Qt::Key_Return);
    }
    void tickMonths(int n)
    {
        for (int i = 0; i < n; ++i)
            w->lv2->topLevelItem(i)->setCheckState(0, Qt::Checked);
    }
    qint64 count(const char *sql) { return s->count(QString::fromLatin1(sql)); }

private slots:
    void init()
    {
        s = std::make_unique<School>();
        Workspace::clearWindows();
        // F4 opens the student search through the window register.
        StudentCommands::registerWindows(&Workspace::registerWindow);
    }
    void cleanup()
    {
        w.reset();
        s.reset();
    }

    void clerkByKeyboard();
    void clerkByMouse();
    void lookups_data();
    void lookups();
    void newStudentClearsTheLast();
    void savingKeepsScreenAndTables();
    void changedMonthsAskForOK();
    void untickedHeadTakesItsConcession();
    void idleCancelRightsAndLock();
    void comingBackListsTheMonthsAgain();
    void miscByKeyboard();
    void miscStoredReceipt();
    void searchPickReachesTheWindowThatAsked();
    void refusedLookupKeepsTheStudent_data();
    void refusedLookupKeepsTheStudent();
    void storedMiscReceiptKeepsItsStudent();
    void concessionRateAboveAHundred();
    void saveRefusalFocusesItsBox_data();
    void saveRefusalFocusesItsBox();
    void pickComesBackToTheWindowThatAsked_data();
    void pickComesBackToTheWindowThatAsked();
    void miscRights_data();
    void miscRights();
};

void TestReceiptWindow::clerkByKeyboard()
{
    open();
    Msg::ScriptGuard g;
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::No);   // no slip
    w->setFocus();
    QTest::keyClick(w.get(), Qt::Key_A, Qt::AltModifier);   // &Add
    settle();
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    QTRY_COMPARE(focusName(), QStringLiteral("dtpDate"));
    QCOMPARE(w->txtReceiptNo->text(), QStringLiteral("1"));
    QCOMPARE(w->cboPaymentMode->currentText(), QStringLiteral("Cash"));
    QVERIFY(w->chkSelectAll->isChecked());
    w->dtpDate->setDate(QDate(2024, 5, 10));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtReceiptNo"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    type(QStringLiteral("A-1"));
    key(Qt::Key_Return);
    // The student is on the window and the focus is on the month list.
    QCOMPARE(w->txtStudent1->text(), QStringLiteral("Asha "));
    QCOMPARE(w->txtRollNo->text(), QStringLiteral("3"));
    QTRY_COMPARE(focusName(), QStringLiteral("lv2"));
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    QCOMPARE(w->lv2->topLevelItem(0)->text(0), QStringLiteral("Apr"));
    QCOMPARE(w->lv2->topLevelItem(11)->text(1), QStringLiteral("3"));
    // Tick April and May with Space.
    w->lv2->setCurrentItem(w->lv2->topLevelItem(0));
    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    QCOMPARE(w->lv2->topLevelItem(1)->checkState(0), Qt::Checked);
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cmdOK"));
    key(Qt::Key_Return);   // OK
    QTRY_COMPARE(focusName(), QStringLiteral("lv1"));
    QCOMPARE(w->lv1->topLevelItemCount(), 3);
    QCOMPARE(w->lv1->topLevelItem(2)->text(1), QStringLiteral("     Totals"));
    QCOMPARE(w->lv1->topLevelItem(2)->text(4), QStringLiteral("2300.00"));
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("2350.00"));
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("200"));
    QCOMPARE(w->txtReason->text(), QStringLiteral("Sibling"));
    // Late fees of 25, confirmed with Enter, raise the net.
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtLateFees"));
    type(QStringLiteral("2x5"));   // the letter is swallowed
    key(Qt::Key_Return);
    QCOMPARE(w->txtLateFees->text(), QStringLiteral("25"));
    QCOMPARE(w->txtNetFees->text(), QStringLiteral("2175"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtConcessionRate"));
    // Through the concession amount and net fees to the amount received: 2000.
    for (const char *next : {"txtConcessionAmt", "txtNetFees", "txtReceiptAmt"}) {
        key(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QLatin1String(next));
    }
    type(QStringLiteral("2000"));
    key(Qt::Key_Return);
    QCOMPARE(w->txtBalAmt->text(), QStringLiteral("175"));
    for (const char *next : {"cboPaymentMode", "txtBankName", "txtChequeNo", "txtChequeDate", "txtReason", "cmdAdd"}) {
        key(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QLatin1String(next));
    }
    key(Qt::Key_Return);   // Save
    QCOMPARE(texts(g), (QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}));
    QCOMPARE(g.shown()[1].title, QStringLiteral("Slip Printing"));
    // Back to idle, empty.
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    QVERIFY(!w->fraFeesInformation->isEnabled());
    QVERIFY(w->txtRegnNo->text().isEmpty());
    QCOMPARE(w->lv1->topLevelItemCount(), 0);
    const Row v = *s->db().first(QStringLiteral("SELECT * FROM FeesVoucher"));
    QCOMPARE(v.amount(QStringLiteral("TotalFees")), 2350.0);
    QCOMPARE(v.amount(QStringLiteral("LateFees")), 25.0);
    QCOMPARE(v.amount(QStringLiteral("NetFees")), 2175.0);
    QCOMPARE(v.amount(QStringLiteral("ReceiptAmt")), 2000.0);
    QCOMPARE(v.amount(QStringLiteral("BalAmt")), 175.0);
    QCOMPARE(v.text(QStringLiteral("Reason")), QStringLiteral("Sibling"));
    QCOMPARE(v.text(QStringLiteral("Date")), QStringLiteral("2024-05-10"));
    QCOMPARE(v.amount(QStringLiteral("OldBalance")), 50.0);
    QCOMPARE(v.amount(QStringLiteral("ConcessionAmt")), 200.0);
    QCOMPARE(v.id(QStringLiteral("ReceiptNo")), 1);
    QCOMPARE(v.text(QStringLiteral("MonthsSelected")), QStringLiteral("Apr May "));
    // The lines month by month, in the grid's order; transport is not charged in May.
    QStringList lines;
    for (const Row &l : s->db().query(QStringLiteral("SELECT Month, FeesName, FeesID, FeesValue, VoucherID FROM FeesTransaction ORDER BY rowid")))
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.text(QStringLiteral("Month")), l.text(QStringLiteral("FeesName")))
                     .arg(l.id(QStringLiteral("FeesID")))
                     .arg(l.amount(QStringLiteral("FeesValue")))
                     .arg(l.id(QStringLiteral("VoucherID")));
    QCOMPARE(lines, (QStringList{QStringLiteral("Apr Tuition 1 1000 1"), QStringLiteral("Apr Transport Fees 0 300 1"),
                                 QStringLiteral("May Tuition 1 1000 1"), QStringLiteral("May Transport Fees 0 0 1")}));
}

void TestReceiptWindow::saveRefusalFocusesItsBox_data()
{
    QTest::addColumn<int>("months");      // months ticked from April on
    QTest::addColumn<bool>("showFees");   // OK pressed to show their fees
    QTest::addColumn<QString>("box");     // the box typed in (none: nothing typed)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");   // the box the focus goes back to
    const QString tooLong = QStringLiteral(" is too large: an amount has at most 13 digits before the point.");
    QTest::newRow("no month ticked") << 0 << false << QString() << QString() << "No Fees has been added to save" << "lv2";
    QTest::newRow("fees not shown") << 2 << false << QString() << QString()
                                    << "Please press OK to show the fees of the ticked months before saving." << "cmdOK";
    QTest::newRow("no receipt number") << 2 << true << "txtReceiptNo" << "0" << "Please enter a Receipt No. (a whole number above 0)."
                                       << "txtReceiptNo";
    QTest::newRow("old balance of 17 digits") << 2 << true << "txtOldBalance" << "99999999999999999" << "Old Balance" + tooLong
                                              << "txtOldBalance";
    QTest::newRow("old balance taking the total past 13 digits")
        << 2 << true << "txtOldBalance" << "9999999999999"
        << "Old Balance is too large: the Total Fees would have more than 13 digits before the point." << "txtOldBalance";
    QTest::newRow("late fees of 17 digits") << 2 << true << "txtLateFees" << "99999999999999999" << "Late Fees" + tooLong << "txtLateFees";
    QTest::newRow("late fees taking the net past 13 digits")
        << 2 << true << "txtLateFees" << "9999999999999"
        << "Late Fees is too large: the Net Fees would have more than 13 digits before the point." << "txtLateFees";
    QTest::newRow("concession amount of 17 digits") << 2 << true << "txtConcessionAmt" << "99999999999999999" << "Concession Amt" + tooLong
                                                    << "txtConcessionAmt";
    QTest::newRow("net fees typed over") << 2 << true << "txtNetFees" << "1" << "Net Fees must be Total Fees + Late Fees - Concession Amt."
                                         << "txtNetFees";
    QTest::newRow("concession above the fees") << 2 << true << "txtConcessionAmt" << "5000"
                                               << "Concession Amt can not be more than the Total Fees and Late Fees." << "txtConcessionAmt";
    QTest::newRow("received above the net") << 2 << true << "txtReceiptAmt" << "5000" << "Receipt Amt can not be more than the Net Fees."
                                            << "txtReceiptAmt";
}

void TestReceiptWindow::saveRefusalFocusesItsBox()
{
    QFETCH(int, months);
    QFETCH(bool, showFees);
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    // In a workspace as in the program, with the boxes shown for real.
    TestWorkspace workspace;
    workspace.show();
    w = std::make_unique<frmFeesTransaction>();
    QMdiSubWindow *frame = workspace.add(w.get());
    const auto unframe = qScopeGuard([&] {
        w->setParent(nullptr);
        delete frame;
    });
    QVERIFY(QTest::qWaitForWindowActive(&workspace.area, TestSupport::kWindowWaitMs));
    {
        Msg::ScriptGuard quiet;   // the boxes of the way there are not the point
        startWithStudent(QStringLiteral("A-1"));
        tickMonths(months);
        if (showFees)
            w->cmdOK_Click();
    }
    if (!box.isEmpty()) {
        auto *b = w->findChild<QLineEdit *>(box);
        QVERIFY(b);
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, typed);
        // An amount box keeps no 14th digit before the point; Save's own check is reached with the text put in
        // by the program, as a stored or computed text would be.
        if (typed.size() > 13 && !typed.contains(QLatin1Char('.'))) {
            QCOMPARE(b->text(), typed.left(13));
            b->setText(typed);
        }
        QCOMPARE(b->text(), typed);
    }
    // Each box the window shows is read and closed with OK once it is up, noting the control that has the
    // window's focus behind it: the one the clerk sees the cursor in, and the one a frame gives the focus
    // back to when the window is active again.
    QStringList shown, behind;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); m && m->isVisible()) {
            shown << m->text();
            behind << (w->focusWidget() ? w->focusWidget()->objectName() : QString());
            m->button(QMessageBox::Ok)->click();
        }
    });
    closer.start(0);
    const qint64 before = count("SELECT COUNT(*) FROM FeesVoucher");
    // Save from the keyboard, as a clerk on the Save button presses Enter; refused alike on a second press.
    for (int press = 0; press < 2; ++press) {
        shown.clear();
        behind.clear();
        w->cmdAdd->setFocus();
        key(Qt::Key_Return);
        QTRY_COMPARE(shown, QStringList{message});
        QCOMPARE(behind, QStringList{focus});
        // The box gone, the desktop makes the program's window the active one again.
        workspace.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&workspace.area, TestSupport::kWindowWaitMs));
        settle();
        QTRY_COMPARE(focusName(), focus);
    }
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), before);
}

void TestReceiptWindow::clerkByMouse()
{
    open();
    Msg::ScriptGuard g;
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::Yes);   // the slip
    QVERIFY(installSlipLayout());
    int previews = 0;
    Reports::setSlipOutput([&](const Reports::PageModel &, bool toPrinter) { previews += toPrinter ? 100 : 1; });
    const auto noOutput = qScopeGuard([] { Reports::setSlipOutput({}); });
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    QTest::mouseClick(w->txtRegnNo, Qt::LeftButton);
    QTest::keyClicks(w->txtRegnNo, QStringLiteral("D-4"));
    QTest::keyClick(w->txtRegnNo, Qt::Key_Return);
    settle();
    clickTick(w->lv2, w->lv2->topLevelItem(2));   // June
    QCOMPARE(w->lv2->topLevelItem(2)->checkState(0), Qt::Checked);
    QTest::mouseClick(w->cmdOK, Qt::LeftButton);
    QCOMPARE(w->lv1->topLevelItemCount(), 3);   // Tuition, Annual, totals
    // Untick Annual with the mouse: the totals follow.
    clickTick(w->lv1, w->lv1->topLevelItem(1));
    QCOMPARE(w->lv1->topLevelItem(2)->text(3), QStringLiteral("1000.00"));
    QCOMPARE(w->txtNetFees->text(), QStringLiteral("1000"));
    // Select All ticks every row again.
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    QTest::mouseClick(w->chkSelectAll, Qt::LeftButton);
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("1500.00"));
    w->cboPaymentMode->setCurrentIndex(1);
    QTest::mouseClick(w->cmdAdd, Qt::LeftButton);
    QCOMPARE(texts(g), (QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}));
    // The slip of the receipt as saved: one line per ticked head.
    QStringList slip;
    for (const Row &r : App::CompaniesDatabase().query(QStringLiteral("SELECT N1, T6, T7, T21 FROM Printing ORDER BY rowid")))
        slip << QStringLiteral("%1 %2 %3 %4").arg(r.text(QStringLiteral("N1")), r.text(QStringLiteral("T6")), r.text(QStringLiteral("T7")),
                                                 r.text(QStringLiteral("T21")));
    QCOMPARE(slip, (QStringList{QStringLiteral("1 Tuition 1000 1500"), QStringLiteral("2 Annual 500 1500")}));
    QCOMPARE(previews, 1);
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    const Row v = *s->db().first(QStringLiteral("SELECT * FROM FeesVoucher"));
    QCOMPARE(v.text(QStringLiteral("PaymentMode")), QStringLiteral("Cheque / DD"));
    QCOMPARE(v.amount(QStringLiteral("TotalFees")), 1500.0);
    QCOMPARE(v.amount(QStringLiteral("NetFees")), 1500.0);
    QCOMPARE(v.amount(QStringLiteral("ReceiptAmt")), 1500.0);
    QCOMPARE(v.amount(QStringLiteral("BalAmt")), 0.0);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesTransaction WHERE Month = 'Jun'"), 2);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT SUM(FeesValue) FROM FeesTransaction")).toDouble(), 1500.0);
}

void TestReceiptWindow::lookups_data()
{
    QTest::addColumn<QString>("regn");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("months");
    QTest::newRow("not on file") << "Z-9" << "No Student Found for this Registration No." << "" << 0;
    QTest::newRow("discontinued") << "B-2" << "Student has been discontinued and fees can not be entered" << "" << 0;
    QTest::newRow("quote and empty names") << "O'Neil" << "" << " " << 12;
    QTest::newRow("quote not on file") << "x' OR '1'='1" << "No Student Found for this Registration No." << "" << 0;
}

void TestReceiptWindow::lookups()
{
    QFETCH(QString, regn);
    QFETCH(QString, message);
    QFETCH(QString, name);
    QFETCH(int, months);
    open();
    Msg::ScriptGuard g;
    startWithStudent(regn);
    QCOMPARE(g.last().text, message);
    QCOMPARE(w->txtStudent1->text(), name);
    QCOMPARE(w->lv2->topLevelItemCount(), months);
    if (!message.isEmpty())
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
}

void TestReceiptWindow::newStudentClearsTheLast()
{
    open();
    Msg::ScriptGuard g;
    startWithStudent(QStringLiteral("A-1"));
    tickMonths(2);
    w->cmdOK_Click();
    w->txtLateFees->setText(QStringLiteral("30"));
    QVERIFY(w->txtOldBalance->text() == QStringLiteral("50.00"));
    QVERIFY(w->imgPhoto->pixmap().isNull() == false);
    // A pick of the student search brings D-4: nothing of A-1 stays.
    PickedStudent p;
    p.studentId = D4;
    p.regnNo = QStringLiteral("D-4");
    p.firstName = QStringLiteral("Dinesh");
    w->takePickedStudent(p);
    QCOMPARE(w->txtRegnNo->text(), QStringLiteral("D-4"));
    QCOMPARE(w->lv1->topLevelItemCount(), 0);
    QVERIFY(w->txtOldBalance->text().isEmpty());
    QVERIFY(w->txtLateFees->text().isEmpty());
    QVERIFY(w->txtReason->text().isEmpty());
    QCOMPARE(w->txtRollNo->text(), QStringLiteral("15"));
    QCOMPARE(w->txtRouteID->text(), QStringLiteral("0"));
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    // A discontinued student picked in the search is taken, as the search road makes no status test.
    p.studentId = B2;
    w->takePickedStudent(p);
    QCOMPARE(w->txtStudentID->text(), QStringLiteral("2"));
    // Another lookup by admission number replaces the student and the months the same way.
    w->txtRegnNo->setText(QStringLiteral("C-3"));
    QVERIFY(w->LookupStudent());
    QCOMPARE(w->txtStudent3->text(), QStringLiteral("II"));
    QVERIFY(g.shown().isEmpty());
    // Class II has no plan: OK says so and the grid holds only the totals row.
    tickMonths(1);
    w->cmdOK_Click();
    QCOMPARE(g.last().text, QStringLiteral("No Fees Plan has been made for the class and category of this student."));
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
}

void TestReceiptWindow::savingKeepsScreenAndTables()
{
    open();
    Msg::ScriptGuard g;
    startWithStudent(QStringLiteral("A-1"));
    tickMonths(2);
    w->cmdOK_Click();
    // A failure while writing: said so, nothing stored, the entry stays on screen to try again.
    s->db().exec(QStringLiteral("CREATE TRIGGER t_fail AFTER INSERT ON FeesTransaction WHEN NEW.Month = 'May' "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    w->cmdAdd_Click();
    QVERIFY(g.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(g.last().text.endsWith(QStringLiteral("The receipt has not been saved.")));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 0);
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    QVERIFY(w->cmdAdd->isEnabled());
    QCOMPARE(w->lv1->topLevelItemCount(), 3);
    // A receipt number taken meanwhile is refused and can be changed.
    s->db().exec(QStringLiteral("DROP TRIGGER t_fail"));
    s->db().exec(QStringLiteral("INSERT INTO FeesVoucher (VoucherID, ReceiptNo, StudentID) VALUES (50, 1, 5)"));
    g.clear();
    w->cmdAdd_Click();
    QCOMPARE(g.last().text, QStringLiteral("Receipt No. 1 has already been used. Please enter another Receipt No."));
    QTRY_COMPARE(focusName(), QStringLiteral("txtReceiptNo"));
    // So is a number after which no other could follow: stored, it would stop every later number.
    w->txtReceiptNo->setText(QStringLiteral("9223372036854775807"));
    g.clear();
    w->cmdAdd_Click();
    QCOMPARE(g.last().text, QStringLiteral("Receipt No. 9223372036854775807 is too large: no further Receipt No. could follow it. "
                                           "Please enter a smaller Receipt No."));
    QTRY_COMPARE(focusName(), QStringLiteral("txtReceiptNo"));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 1);
    w->txtReceiptNo->setText(QStringLiteral("2"));
    // Stored: the slip box fails on the way (no answer for it), still the window goes back to idle.
    g.clear();
    g.s.handler = [](const Msg::Box &b) {
        if (b.title == QLatin1String("Slip Printing"))
            throw DbError(3044, QStringLiteral("The slip layout is missing."));
        return QMessageBox::Ok;
    };
    w->cmdAdd_Click();
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID <> 50"), 1);
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    QVERIFY(w->cmdAdd->isEnabled());
    QVERIFY(w->txtStudentID->text().isEmpty());
    // A second press starts a new receipt; it cannot store the first one again.
    w->cmdAdd_Click();
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    QCOMPARE(w->txtReceiptNo->text(), QStringLiteral("3"));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 2);
    // Save without a student.
    g.clear();
    w->cmdAdd_Click();
    QCOMPARE(g.last().text, QStringLiteral("Please select a student"));
}

void TestReceiptWindow::changedMonthsAskForOK()
{
    open();
    Msg::ScriptGuard g;
    startWithStudent(QStringLiteral("A-1"));
    tickMonths(2);
    w->cmdOK_Click();
    w->lv2->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    w->lv2->topLevelItem(2)->setCheckState(0, Qt::Checked);
    w->cmdAdd_Click();
    QVERIFY(g.last().text.startsWith(QStringLiteral("The months ticked have changed")));
    QTRY_COMPARE(focusName(), QStringLiteral("cmdOK"));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 0);
    // Built again, the lines are those of April and June.
    w->cmdOK_Click();
    w->cmdAdd_Click();
    QCOMPARE(count("SELECT COUNT(*) FROM FeesTransaction WHERE Month IN ('Apr', 'Jun')"), 6);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesTransaction WHERE Month = 'May'"), 0);
}

void TestReceiptWindow::untickedHeadTakesItsConcession()
{
    open();
    Msg::ScriptGuard g;
    startWithStudent(QStringLiteral("A-1"));
    tickMonths(2);
    w->cmdOK_Click();
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("200"));
    w->lv1->topLevelItem(0)->setCheckState(0, Qt::Unchecked);   // Tuition
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("0"));
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("350.00"));
    QCOMPARE(w->txtNetFees->text(), QStringLiteral("350"));
    w->lv1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("200"));
    // Ticking the totals row changes no total.
    w->lv1->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("2350.00"));
    // A concession typed by the clerk stays when rows change; the rate works on the total.
    w->txtConcessionRate->setFocus();
    QTest::keyClicks(w->txtConcessionRate, QStringLiteral("10"));
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("235"));
    w->lv1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("235"));
    QCOMPARE(w->txtNetFees->text(), QStringLiteral("1815"));
}

void TestReceiptWindow::idleCancelRightsAndLock()
{
    open();
    Msg::ScriptGuard g;
    // Idle: the frame takes nothing; Close in the entry state asks and returns to idle.
    QVERIFY(!w->fraFeesInformation->isEnabled());
    QCOMPARE(w->lblHeader->text(), QStringLiteral("FEES RECEIPT"));
    QCOMPARE(App::CallerType, SearchForFeesReceipt);
    startWithStudent(QStringLiteral("A-1"));
    g.answer(QMessageBox::No);
    w->cmdClose_Click();
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
    g.answer(QMessageBox::Yes);
    w->cmdClose_Click();
    QCOMPARE(g.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Add"));
    QVERIFY(w->isVisible());
    QVERIFY(w->txtStudentID->text().isEmpty());
    // The lock of the options: read-only and skipped by Tab.
    s->db().exec(QStringLiteral("UPDATE Options SET OT10 = 'Y'"));
    w->cmdAdd_Click();
    QVERIFY(w->txtReceiptNo->isReadOnly());
    QCOMPARE(w->txtReceiptNo->focusPolicy(), Qt::NoFocus);
    w.reset();
    // A position refused "Add" sees no Add.
    s->db().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) "
                                "VALUES ('Clerk', 'Fees', 'N', 'Y', 'Y', 'Y', 'Y')"));
    App::CurrentUserPosition = QStringLiteral("Clerk");
    open();
    QVERIFY(w->cmdAdd->isHidden());
}

// The window comes back as the active child window of the workspace: the months still due are listed
// again, those the clerk had ticked still ticked (a month paid elsewhere meanwhile gone from the list);
// with nothing due any more the clerk is told so.
void TestReceiptWindow::comingBackListsTheMonthsAgain()
{
    Msg::ScriptGuard g;
    QMdiArea area;
    area.resize(1400, 900);
    w = std::make_unique<frmFeesTransaction>();
    QMdiSubWindow *sub = area.addSubWindow(w.get());
    QMdiSubWindow *other = area.addSubWindow(new QWidget);
    // The workspace deletes its windows: the fixture's window is taken out of it first.
    const auto giveBack = qScopeGuard([&] {
        if (w)
            w->setParent(nullptr);
    });
    area.show();
    QApplication::setActiveWindow(&area);
    area.setActiveSubWindow(sub);
    settle();
    startWithStudent(QStringLiteral("A-1"));
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    tickMonths(2);
    w->cmdOK_Click();
    // A receipt for April saved elsewhere meanwhile; the clerk goes to another window and back.
    ReceiptEntry e = entryFor(s->db(), A1, {4});
    e.receiptNo = QStringLiteral("90");
    QVERIFY(saveReceipt(s->db(), e).ok());
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(sub);
    settle();
    QCOMPARE(w->lv2->topLevelItemCount(), 11);
    QCOMPARE(w->lv2->topLevelItem(0)->text(0), QStringLiteral("May"));
    for (int i = 0; i < w->lv2->topLevelItemCount(); ++i)
        QCOMPARE(w->lv2->topLevelItem(i)->checkState(0), i == 0 ? Qt::Checked : Qt::Unchecked);
    QVERIFY(g.shown().isEmpty());
    // The grid was built for April and May: a Save with May ticked asks for it to be built again.
    w->cmdAdd_Click();
    QVERIFY(g.last().text.startsWith(QStringLiteral("The months ticked have changed")));
    // Every other month paid elsewhere: coming back says there is nothing due.
    ReceiptEntry rest = entryFor(s->db(), A1, {5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3});
    rest.receiptNo = QStringLiteral("91");
    QVERIFY(saveReceipt(s->db(), rest).ok());
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(sub);
    settle();
    QCOMPARE(w->lv2->topLevelItemCount(), 0);
    QCOMPARE(g.last().text, QStringLiteral("Fees has been deposited for all months of this particular student"));
    QCOMPARE(g.last().title, QStringLiteral("No Dues"));
}

void TestReceiptWindow::miscByKeyboard()
{
    frmMiscFeesReceipt m;
    m.show();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m, TestSupport::kWindowWaitMs));
    Msg::ScriptGuard g;
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::No);
    QCOMPARE(m.lblHeader->text(), QStringLiteral("MISC. FEES RECEIPT"));
    QVERIFY(!m.cmdPrint->isEnabled());
    // The buttons read as the window's mode says from the first moment.
    QCOMPARE(m.cmdAdd->caption(), QStringLiteral("&Add"));
    QCOMPARE(m.cmdClose->caption(), QStringLiteral("&Close"));
    m.setFocus();
    QTest::keyClick(&m, Qt::Key_A, Qt::AltModifier);
    settle();
    QCOMPARE(m.cmdAdd->caption(), QStringLiteral("&Save"));
    QCOMPARE(m.txtReceiptNo->text(), QStringLiteral("1"));
    QCOMPARE(m.cboFeesName->count(), 4);
    QCOMPARE(m.cboFeesName->itemText(0), QStringLiteral("Annual"));
    QCOMPARE(m.cboFeesName->currentIndex(), -1);   // no head chosen before the clerk comes to the box
    m.dtpDate->setDate(QDate(2024, 4, 5));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    // A discontinued student is refused and the focus stays for another number.
    type(QStringLiteral("B-2"));
    key(Qt::Key_Return);
    QCOMPARE(g.last().text, QStringLiteral("Student has been discontinued and fees can not be entered"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    QVERIFY(m.txtStudentID->text().isEmpty());
    // Save with the student but no fee line.
    m.txtRegnNo->selectAll();
    type(QStringLiteral("A-1"));
    key(Qt::Key_Return);
    m.cboFeesName->hidePopup();
    m.cmdAdd_Click();
    QCOMPARE(g.last().text, QStringLiteral("No Fees has been added to save"));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 0);
    g.clear();
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::No);
    m.txtRegnNo->setFocus();
    m.txtRegnNo->selectAll();
    type(QStringLiteral("A-1"));
    key(Qt::Key_Return);
    QCOMPARE(m.txtOldBalance->text(), QStringLiteral("50.00"));   // the opening balance counts
    QCOMPARE(m.txtTotalFees->text(), QStringLiteral("50.00"));
    // The fee head list drops down as it takes the focus; Tuition is chosen in it with the keys.
    QVERIFY(m.cboFeesName->view()->isVisible());
    for (int i = 0; i < 3; ++i)
        key(Qt::Key_Down);
    // Return in the open list chooses the entry and moves on, as Enter does from the closed list.
    key(Qt::Key_Return);
    QCOMPARE(m.cboFeesName->currentText(), QStringLiteral("Tuition"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtAmount"));
    type(QStringLiteral("1500"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cmdAddItem"));
    key(Qt::Key_Return);   // Add Item
    m.cboFeesName->hidePopup();
    QCOMPARE(m.lv1->topLevelItemCount(), 1);
    QCOMPARE(m.lv1->topLevelItem(0)->text(2), QStringLiteral("1500.00"));
    QCOMPARE(m.txtTotalFees->text(), QStringLiteral("1550.00"));
    // A concession rate typed key by key.
    m.txtConcessionRate->setFocus();
    QTest::keyClick(m.txtConcessionRate, Qt::Key_1);
    QCOMPARE(m.txtConcessionAmt->text(), QStringLiteral("15.5"));
    QTest::keyClick(m.txtConcessionRate, Qt::Key_0);
    QCOMPARE(m.txtConcessionAmt->text(), QStringLiteral("155"));
    QCOMPARE(m.txtNetFees->text(), QStringLiteral("1395"));
    QTest::keyClick(&m, Qt::Key_S, Qt::AltModifier);   // &Save
    settle();
    QCOMPARE(texts(g), (QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}));
    QCOMPARE(m.cmdAdd->caption(), QStringLiteral("&Add"));
    const Row v = *s->db().first(QStringLiteral("SELECT * FROM FeesVoucher"));
    QCOMPARE(v.text(QStringLiteral("OT1")), QStringLiteral("Misc"));
    QCOMPARE(v.amount(QStringLiteral("TotalFees")), 1550.0);
    QCOMPARE(v.amount(QStringLiteral("ConcessionAmt")), 155.0);
    QCOMPARE(v.amount(QStringLiteral("NetFees")), 1395.0);
    QCOMPARE(v.amount(QStringLiteral("OldBalance")), 50.0);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesTransaction WHERE FeesName = 'Tuition' AND FeesValue = 1500"), 1);
}

void TestReceiptWindow::miscStoredReceipt()
{
    // A stored miscellaneous receipt opens in the window through the record opener.
    MiscEntry e;
    e.student = *StudentSummary::byId(s->db(), C3);
    e.date = QDate(2024, 8, 2);
    e.receiptNo = QStringLiteral("5");
    e.lines = {{1, QStringLiteral("Tuition"), 15000}, {3, QStringLiteral("Exam"), 5000}};
    e.receiptAmt = QStringLiteral("200");
    QVERIFY(saveMiscReceipt(s->db(), e).ok());
    s->db().exec(QStringLiteral("UPDATE FeesVoucher SET Reason = NULL, BankName = NULL"));   // empty columns show as empty
    ReceiptCommands::registerWindows(&Workspace::registerWindow);
    Msg::ScriptGuard g;
    OpenVoucherForModify(1);
    auto *m = qobject_cast<frmMiscFeesReceipt *>(Workspace::openInstance(QStringLiteral("frmMiscFeesReceipt")));
    QVERIFY(m);
    QCOMPARE(m->cmdAdd->caption(), QStringLiteral("&Update"));
    QCOMPARE(m->cmdClose->caption(), QStringLiteral("&Cancel"));
    QCOMPARE(m->txtReceiptNo->text(), QStringLiteral("5"));
    QCOMPARE(m->lv1->topLevelItemCount(), 2);
    QCOMPARE(m->lv1->topLevelItem(0)->text(2), QStringLiteral("150"));
    QVERIFY(g.shown().isEmpty());
    // While shown, Enter in the admission number looks nothing up.
    m->txtRegnNo->setText(QStringLiteral("A-1"));
    m->txtRegnNo->setFocus();
    QTest::keyClick(m->txtRegnNo, Qt::Key_Return);
    QCOMPARE(m->txtStudent3->text(), QStringLiteral("II"));
    m->txtRegnNo->setText(QStringLiteral("C-3"));
    // Take a line back by double-click, change it and add it again, then Update.
    m->lv1->setCurrentItem(m->lv1->topLevelItem(1));
    m->lv1_DblClick();
    QCOMPARE(m->cboFeesName->currentText(), QStringLiteral("Exam"));
    QCOMPARE(m->txtAmount->text(), QStringLiteral("50"));
    m->txtAmount->setText(QStringLiteral("80"));
    m->cmdAddItem_Click();
    m->cboFeesName->hidePopup();
    QCOMPARE(m->txtTotalFees->text(), QStringLiteral("230.00"));
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::No);
    m->cmdAdd_Click();
    QCOMPARE(g.shown().first().text, QStringLiteral("New Fees has been Added."));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 1);
    QCOMPARE(count("SELECT VoucherID FROM FeesVoucher"), 1);
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT SUM(FeesValue) FROM FeesTransaction")).toDouble(), 230.0);
    QCOMPARE(m->cmdClose->caption(), QStringLiteral("&Close"));
    // Opened again and deleted: the window closes.
    OpenVoucherForModify(1);
    QCOMPARE(m->cmdAdd->caption(), QStringLiteral("&Update"));
    g.clear();
    g.answer(QMessageBox::Yes);
    g.answer(QMessageBox::Ok);
    QPointer<frmMiscFeesReceipt> alive(m);
    m->setAttribute(Qt::WA_DeleteOnClose);
    m->cmdDelete_Click();
    QCOMPARE(texts(g), (QStringList{QStringLiteral("Are you sure you want to Delete this Fees Transaction?"),
                                    QStringLiteral("Fees Transaction Deleted")}));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesTransaction"), 0);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!alive);
}

void TestReceiptWindow::searchPickReachesTheWindowThatAsked()
{
    open();
    Msg::ScriptGuard g;
    w->cmdAdd_Click();
    // The miscellaneous receipt window opened after it names itself the caller while loading.
    frmMiscFeesReceipt m;
    QCOMPARE(App::CallerType, SearchForMiscReceipt);
    m.cmdAdd_Click();
    // F4 in the receipt window: the pick comes back to it, not to the window opened in between.
    w->txtRegnNo->setFocus();
    QTest::keyClick(w->txtRegnNo, Qt::Key_F4);
    QCOMPARE(App::CallerType, SearchForFeesReceipt);
    QVERIFY(Workspace::openInstance(QStringLiteral("frmSearch")));
    QVERIFY(StudentPick::deliver(s->db(), D4));
    QCOMPARE(w->txtRegnNo->text(), QStringLiteral("D-4"));
    QCOMPARE(w->txtRollNo->text(), QStringLiteral("15"));
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    QVERIFY(m.txtRegnNo->text().isEmpty());
    // F4 in the miscellaneous window: its pick brings the old balance with the opening balance.
    m.txtRegnNo->setFocus();
    QTest::keyClick(m.txtRegnNo, Qt::Key_F4);
    QCOMPARE(App::CallerType, SearchForMiscReceipt);
    QVERIFY(StudentPick::deliver(s->db(), A1));
    QCOMPARE(m.txtRegnNo->text(), QStringLiteral("A-1"));
    QCOMPARE(m.txtOldBalance->text(), QStringLiteral("50.00"));
    QCOMPARE(m.txtTotalFees->text(), QStringLiteral("50.00"));
    QCOMPARE(w->txtRegnNo->text(), QStringLiteral("D-4"));
    QVERIFY(g.shown().isEmpty());
    delete Workspace::openInstance(QStringLiteral("frmSearch"));
}

void TestReceiptWindow::miscRights_data()
{
    QTest::addColumn<QString>("rights");   // Add, Modify, Delete, View
    QTest::addColumn<bool>("addShown");
    QTest::addColumn<bool>("deleteShown");
    QTest::addColumn<bool>("shown");
    QTest::newRow("no add, may modify") << "NYNY" << true << false << true;
    QTest::newRow("may add, no modify") << "YNYY" << false << true << true;
    QTest::newRow("no view") << "YYYN" << true << true << false;
}

void TestReceiptWindow::miscRights()
{
    QFETCH(QString, rights);
    QFETCH(bool, addShown);
    QFETCH(bool, deleteShown);
    QFETCH(bool, shown);
    MiscEntry e;
    e.student = *StudentSummary::byId(s->db(), C3);
    e.date = QDate(2024, 8, 2);
    e.receiptNo = QStringLiteral("1");
    e.lines = {{1, QStringLiteral("Tuition"), 15000}};
    QVERIFY(saveMiscReceipt(s->db(), e).ok());
    QVariantList v{QStringLiteral("Clerk"), QStringLiteral("Fees")};
    for (QChar c : rights)
        v << QString(c);
    v << QStringLiteral("Y");
    s->db().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) VALUES (?, ?, ?, ?, ?, ?, ?)"), v);
    App::CurrentUserPosition = QStringLiteral("Clerk");
    Msg::ScriptGuard g;
    frmMiscFeesReceipt m;
    m.openRecord({RecordRequest::Kind::Receipt, 1});
    QCOMPARE(m.cmdAdd->caption(), QStringLiteral("&Update"));
    QCOMPARE(!m.cmdAdd->isHidden(), addShown);
    QCOMPARE(!m.cmdDelete->isHidden(), deleteShown);
    QCOMPARE(m.lv1->topLevelItemCount(), shown ? 1 : 0);
    QCOMPARE(m.fraFeesInformation->isEnabled(), shown);
    QVERIFY(g.shown().isEmpty());
}

namespace {
// Saves without a slip; every other box is answered with its first button.
void noSlip(Msg::ScriptGuard &g)
{
    g.s.handler = [](const Msg::Box &b) {
        return b.text == QLatin1String("Do you want to Print Slip") ? QMessageBox::No : QMessageBox::Ok;
    };
}

// Overtypes the admission number box with `typed`, with Enter when `enter`.
void overtype(QLineEdit *regn, const QString &typed, bool enter)
{
    regn->setFocus();
    regn->selectAll();
    type(typed);
    if (enter)
        key(Qt::Key_Return);
}
} // namespace

// A number typed over the student's own, refused or never looked up, can not carry the receipt to
// another number: the box shows the student's own number again and a save stores that student.
void TestReceiptWindow::refusedLookupKeepsTheStudent_data()
{
    QTest::addColumn<bool>("misc");
    QTest::addColumn<bool>("picked");   // the student came from the search, not from the box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("No Student Found for this Registration No.");
    const QString gone = QStringLiteral("Student has been discontinued and fees can not be entered");
    const QString select = QStringLiteral("Please select a student");
    for (bool misc : {false, true})
        for (bool picked : {false, true}) {
            const QByteArray w = QByteArray(misc ? "misc" : "fees") + (picked ? ", picked: " : ": ");
            QTest::addRow("%sunknown number", w.constData()) << misc << picked << "ZZZ9" << true << none;
            QTest::addRow("%sdiscontinued student", w.constData()) << misc << picked << "B-2" << true << gone;
            QTest::addRow("%sanother student, no Enter", w.constData()) << misc << picked << "D-4" << false << select;
        }
}

void TestReceiptWindow::refusedLookupKeepsTheStudent()
{
    QFETCH(bool, misc);
    QFETCH(bool, picked);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, message);
    Msg::ScriptGuard g;
    noSlip(g);
    PickedStudent asha;
    asha.studentId = A1;
    asha.regnNo = QStringLiteral("A-1");
    asha.firstName = QStringLiteral("Asha");
    std::unique_ptr<frmMiscFeesReceipt> m;
    ReceiptWindow *rw = nullptr;
    if (misc) {
        m = std::make_unique<frmMiscFeesReceipt>();
        m->show();
        m->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m.get(), TestSupport::kWindowWaitMs));
        rw = m.get();
        m->cmdAdd_Click();
        if (picked) {
            m->takePickedStudent(asha);
            m->cboFeesName->setFocus();   // where a looked-up student leaves the clerk
            settle();
        } else {
            overtype(m->txtRegnNo, QStringLiteral("A-1"), true);
        }
        m->cboFeesName->hidePopup();
        m->cboFeesName->setCurrentIndex(m->cboFeesName->findText(QStringLiteral("Tuition")));
        m->txtAmount->setText(QStringLiteral("700"));
        m->cmdAddItem_Click();
    } else {
        open();
        rw = w.get();
        if (picked) {
            w->cmdAdd_Click();
            w->takePickedStudent(asha);
        } else {
            startWithStudent(QStringLiteral("A-1"));
        }
        tickMonths(1);   // April
        w->cmdOK_Click();
    }
    QLineEdit *regn = rw->txtRegnNo;
    QVERIFY(g.shown().isEmpty());
    overtype(regn, typed, enter);
    if (enter) {
        QCOMPARE(g.last().text, message);
        QCOMPARE(regn->text(), QStringLiteral("A-1"));   // the student's own number again
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    }
    rw->cmdAdd_Click();
    if (!enter) {
        // Typed and not looked up: refused, nothing stored, the student's number back in the box.
        QCOMPARE(g.last().text, message);
        QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 0);
        QCOMPARE(regn->text(), QStringLiteral("A-1"));
        rw->cmdAdd_Click();
    }
    QCOMPARE(rw->lastSave().status, SaveResult::Saved);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher WHERE StudentID = 1 AND RegnNo = 'A-1' AND FirstName = 'Asha'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesTransaction WHERE StudentID <> 1 OR RegnNo <> 'A-1'"), 0);
}

// A stored miscellaneous receipt changed with another number typed over its student's: the change
// keeps the receipt's own student.
void TestReceiptWindow::storedMiscReceiptKeepsItsStudent()
{
    Msg::ScriptGuard g;
    noSlip(g);
    MiscEntry e;
    e.student = *StudentSummary::byId(s->db(), A1);
    e.date = QDate(2024, 4, 5);
    e.receiptNo = QStringLiteral("7");
    e.lines = {{1, QStringLiteral("Tuition"), 70000}};
    e.oldBalance = QStringLiteral("50.00");
    e.receiptAmt = QStringLiteral("750");
    QVERIFY(saveMiscReceipt(s->db(), e).ok());
    const qint64 voucher = s->count(QStringLiteral("SELECT VoucherID FROM FeesVoucher"));
    frmMiscFeesReceipt m;
    m.show();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m, TestSupport::kWindowWaitMs));
    m.openRecord({RecordRequest::Kind::Receipt, voucher});
    QCOMPARE(m.cmdAdd->caption(), QStringLiteral("&Update"));
    QCOMPARE(m.cmdClose->caption(), QStringLiteral("&Cancel"));
    overtype(m.txtRegnNo, QStringLiteral("D-4"), true);
    m.cmdAdd_Click();
    QCOMPARE(g.last().text, QStringLiteral("Please select a student"));
    QCOMPARE(m.txtRegnNo->text(), QStringLiteral("A-1"));
    m.cmdAdd_Click();
    QCOMPARE(m.lastSave().status, SaveResult::Saved);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher WHERE StudentID = 1 AND RegnNo = 'A-1'"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 1);
    QCOMPARE(m.cmdAdd->caption(), QStringLiteral("&Add"));
    QCOMPARE(m.cmdClose->caption(), QStringLiteral("&Close"));
}

// A rate above 100 % typed in the window: Save names the concession and stores nothing.
void TestReceiptWindow::concessionRateAboveAHundred()
{
    open();
    Msg::ScriptGuard g;
    startWithStudent(QStringLiteral("D-4"));
    tickMonths(1);
    w->cmdOK_Click();
    w->txtConcessionRate->setFocus();
    type(QStringLiteral("150"));
    QVERIFY(readNumber(w->txtReceiptAmt->text()) < 0);
    w->cmdAdd_Click();
    QCOMPARE(g.last().text, QStringLiteral("Concession Amt can not be more than the Total Fees and Late Fees."));
    QTRY_COMPARE(focusName(), QStringLiteral("txtConcessionAmt"));
    QCOMPARE(count("SELECT COUNT(*) FROM FeesVoucher"), 0);
    QCOMPARE(w->cmdAdd->caption(), QStringLiteral("&Save"));
}

namespace {
// The main window's strip as far as the windows see it: the window last highlighted.
struct StripHost : Workspace::WindowHost {
    QPointer<QWidget> highlighted;
    QMdiArea *area = nullptr;
    void registerChild(QWidget *window) override { highlighted = window; }
    QWidget *activeChild() const override { return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr; }
};
} // namespace

// F4, a pick: the window that asked is in front and highlighted, not a window opened or looked at in
// between; a student with every month paid is told so once.
void TestReceiptWindow::pickComesBackToTheWindowThatAsked_data()
{
    QTest::addColumn<bool>("paid");
    QTest::newRow("months due") << false;
    QTest::newRow("every month paid") << true;
}

void TestReceiptWindow::pickComesBackToTheWindowThatAsked()
{
    QFETCH(bool, paid);
    if (paid) {
        ReceiptEntry all = entryFor(s->db(), D4, {4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3});
        QVERIFY(saveReceipt(s->db(), all).ok());
    }
    Msg::ScriptGuard g;
    TestWorkspace workspace;
    QMdiArea &area = workspace.area;
    StripHost strip;
    strip.area = &area;
    Workspace::setWindowHost(&strip);
    workspace.hostChildren();
    const auto restore = qScopeGuard([&] {
        Workspace::setWindowHost(nullptr);
        if (w)
            w->setParent(nullptr);
    });
    auto *plan = new QLineEdit;   // another working window (the fee plan window)
    plan->setObjectName(QStringLiteral("frmFeesPlan"));
    QMdiSubWindow *planSub = area.addSubWindow(plan);
    w = std::make_unique<frmFeesTransaction>();
    QMdiSubWindow *sub = area.addSubWindow(w.get());
    workspace.show();
    area.setActiveSubWindow(sub);
    settle();
    w->cmdAdd_Click();
    w->txtRegnNo->setFocus();
    QTest::keyClick(w->txtRegnNo, Qt::Key_F4);
    settle();
    auto *search = qobject_cast<frmSearch *>(Workspace::openInstance(QStringLiteral("frmSearch")));
    QVERIFY(search);
    QTRY_COMPARE(area.activeSubWindow() ? area.activeSubWindow()->widget() : nullptr, search);
    // The clerk looks at the fee plan on the way and comes back to the search.
    QMdiSubWindow *searchSub = area.activeSubWindow();
    area.setActiveSubWindow(planSub);
    area.setActiveSubWindow(searchSub);
    settle();
    search->txtSearch->setText(QStringLiteral("Dinesh"));
    QCOMPARE(search->lv1->topLevelItemCount(), 1);
    QVERIFY(search->pick());
    settleClosing();
    QCOMPARE(w->txtRegnNo->text(), QStringLiteral("D-4"));
    QCOMPARE(w->lv2->topLevelItemCount(), paid ? 0 : 12);
    QCOMPARE(texts(g), paid ? QStringList{QStringLiteral("Fees has been deposited for all months of this particular student")} : QStringList());
    QTRY_VERIFY(area.activeSubWindow());
    QTRY_COMPARE(area.activeSubWindow(), sub);
    QCOMPARE(strip.highlighted.data(), w.get());
    QVERIFY(!Workspace::openInstance(QStringLiteral("frmSearch")));
}

QTEST_MAIN(TestReceiptWindow)
#include "tst_receipt_window.moc"

