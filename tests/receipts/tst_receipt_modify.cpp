// Changing a stored fee receipt: its grid (its own lines never count as received, the rows it pays
// ticked), writing it back in one transaction, deleting it, and the modification window driven as
// a clerk drives it.
#include "DemoSchool.h"
#include "WindowWait.h"
#include "ReceiptCommands.h"
#include "ReceiptFixture.h"
#include "ReceiptModify.h"
#include "RecordOpeners.h"
#include "SlipRun.h"
#include "StudentPick.h"
#include "frmFeesTransactionModify.h"
#include "MiscReceipt.h"
#include "frmMiscFeesReceipt.h"
#include "WindowDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Receipts;
using namespace ReceiptFixture;

using namespace WindowDriver;

namespace {
// Every stored row of a receipt, as text, to tell "unchanged" exactly.
QStringList snapshot(Database &db, qint64 voucherId)
{
    QStringList out;
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {voucherId})) {
        QStringList v;
        for (int i = 0; i < r.size(); ++i)
            v << r.value(i).toString();
        out << v.join(QLatin1Char('|'));
    }
    for (const Row &r : db.query(QStringLiteral("SELECT * FROM FeesTransaction WHERE VoucherID = ? ORDER BY rowid"), {voucherId})) {
        QStringList v;
        for (int i = 0; i < r.size(); ++i)
            v << r.value(i).toString();
        out << v.join(QLatin1Char('|'));
    }
    return out;
}

// What the window would hand over for receipt `v` with the months given, the grid built for them.
ReceiptEntry changeOf(Database &db, qint64 v, const QVector<int> &months)
{
    const auto st = loadStoredReceipt(db, v);
    ReceiptEntry e;
    e.student = st->student;
    e.date = st->date;
    e.receiptNo = st->receiptNo;
    e.tickedMonths = months;
    const DueKey key{e.student.studentId, e.student.classId, e.student.categoryId, e.student.routeId};
    e.grid = buildStoredReceiptGrid(db, key, v, readNumber(st->oldBalance), months);
    e.oldBalance = st->oldBalance;
    e.concessionAmt = plain(e.grid.tickedConcession());
    const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(e.grid.oldBalance))), QString(), e.concessionAmt);
    e.netFees = c.netFees;
    e.receiptAmt = c.receiptAmt;
    return e;
}

// What the modification window hands over for stored receipt `v` saved again as it was loaded.
ReceiptEntry storedAsShown(Database &db, qint64 v)
{
    const auto st = loadStoredReceipt(db, v);
    ReceiptEntry e;
    e.student = st->student;
    e.date = st->date;
    e.receiptNo = st->receiptNo;
    e.tickedMonths = receiptMonths(db, v);
    const DueKey key{e.student.studentId, e.student.classId, e.student.categoryId, e.student.routeId};
    e.grid = buildStoredReceiptGrid(db, key, v, readNumber(st->oldBalance), e.tickedMonths);
    e.oldBalance = st->oldBalance;
    e.lateFees = st->lateFees;
    e.concessionRate = st->concessionRate;
    e.concessionAmt = st->concessionAmt;
    e.netFees = st->netFees;
    e.receiptAmt = st->receiptAmt;
    e.reason = st->reason;
    e.payment = st->payment;
    return e;
}

QStringList rowNames(const DuesGrid &g)
{
    QStringList n;
    for (const GridRow &r : g.rows)
        n << QStringLiteral("%1%2").arg(r.name, r.ticked ? QStringLiteral("+") : QStringLiteral("-"));
    return n;
}
} // namespace

class TestReceiptModify : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    QPointer<frmFeesTransactionModify> w;
    qint64 r1 = 0, r2 = 0;

    // R1: A-1 for April and May (tuition both months, transport in April; no route in May);
    // R2: A-1 for June (tuition, the annual charge, transport).
    void twoReceipts()
    {
        r1 = saveReceipt(s->db(), entryFor(s->db(), A1, {4, 5})).voucherId;
        r2 = saveReceipt(s->db(), entryFor(s->db(), A1, {6})).voucherId;
        QVERIFY(r1 > 0 && r2 > r1);
    }
    void open(qint64 voucherId)
    {
        w = new frmFeesTransactionModify;
        w->openRecord({RecordRequest::Kind::Receipt, voucherId});
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w, TestSupport::kWindowWaitMs));
    }
    QTreeWidgetItem *month(const QString &name)
    {
        for (int i = 0; i < w->lv2->topLevelItemCount(); ++i)
            if (w->lv2->topLevelItem(i)->text(0) == name)
                return w->lv2->topLevelItem(i);
        return nullptr;
    }
    qint64 count(const QString &sql, const QVariantList &p = {}) { return s->count(sql, p); }
    // A miscellaneous receipt (no. 9, one Exam line of 50) of C-3; its id.
    qint64 examReceipt()
    {
        MiscEntry m;
        m.student = *StudentSummary::byId(s->db(), C3);
        m.receiptNo = QStringLiteral("9");
        m.lines = {{3, QStringLiteral("Exam"), 5000}};
        return saveMiscReceipt(s->db(), m).voucherId;
    }

private slots:
    void init()
    {
        s = std::make_unique<School>();
        Workspace::clearWindows();
        ReceiptCommands::registerWindows(&Workspace::registerWindow);
    }
    void cleanup()
    {
        delete w.data();
        s.reset();
    }

    void gridOfStoredReceipt();
    void concessionFollowsFilledTickedCells();
    void monthsAndNullColumns();
    void updateRewritesUnderSameId();
    void updateRefusals_data();
    void updateRefusals();
    void updateFailureChangesNothing();
    void demoSchoolReceiptsSaveUnchanged_data();
    void demoSchoolReceiptsSaveUnchanged();
    void deleteTakesRowAndLines();
    void windowOpensStoredReceipt();
    void clerkChangesMonthsAndUpdates();
    void updateFailureKeepsWindowFilled();
    void hiddenBoxesOnlyShowTheKey();
    void monthTicksChangedWithoutOK();
    void advanceUpdatesUnchanged_data();
    void advanceUpdatesUnchanged();
    void amountTooLargeNamesItsBox_data();
    void amountTooLargeNamesItsBox();
    void deleteAskedAndClosed();
    void deleteOfReceiptGoneMeanwhile();
    void lookupAndPick();
    void openerAndRights();
    void slipsFromTheWindows();
    void slipOfReceiptGoneMeanwhile();
};

void TestReceiptModify::gridOfStoredReceipt()
{
    twoReceipts();
    Database &db = s->db();
    const DueKey key{A1, 1, 1, 1};
    // Its own months show their fees; June is paid by R2, so nothing is due in it for R1.
    DuesGrid g = buildStoredReceiptGrid(db, key, r1, 50, {4, 5, 6});
    QCOMPARE(g.months, (QVector<int>{4, 5, 6}));
    QCOMPARE(rowNames(g), (QStringList{QStringLiteral("Tuition+"), QStringLiteral("Transport Fees+")}));
    QCOMPARE(g.rows[0].cells[0].value_or(-1), 1000.0);
    QCOMPARE(g.rows[0].cells[1].value_or(-1), 1000.0);
    QVERIFY(!g.rows[0].cells[2]);
    QCOMPARE(g.rows[1].total, 300.0);   // April only: the route runs no bus in May, June is R2's
    QCOMPARE(g.gridTotal(), 2300.0);
    // R2 seen from its own side: June due again, the annual charge ticked too.
    g = buildStoredReceiptGrid(db, key, r2, 0, {6});
    QCOMPARE(rowNames(g), (QStringList{QStringLiteral("Tuition+"), QStringLiteral("Annual+"), QStringLiteral("Transport Fees+")}));
    // A head due in an added month that the receipt does not pay stands unticked and out of the sums.
    g = buildStoredReceiptGrid(db, key, r1, 0, {4, 9});
    QCOMPARE(rowNames(g), (QStringList{QStringLiteral("Tuition+"), QStringLiteral("Exam-"), QStringLiteral("Transport Fees+")}));
    QCOMPARE(g.gridTotal(), 1000.0 * 2 + 300.0 * 2);
    // Today's plan value shows, not the amount stored with the lines.
    db.exec(QStringLiteral("UPDATE FeesPlan SET FeesValue = 1100 WHERE FeesID = 1"));
    g = buildStoredReceiptGrid(db, key, r1, 0, {4});
    QCOMPARE(g.rows[0].total, 1100.0);
    // No month: no rows; the transport row needs a route.
    QVERIFY(buildStoredReceiptGrid(db, key, r1, 0, {}).rows.isEmpty());
    QCOMPARE(rowNames(buildStoredReceiptGrid(db, DueKey{A1, 1, 1, 0}, r1, 0, {4})), QStringList{QStringLiteral("Tuition+")});
}

void TestReceiptModify::concessionFollowsFilledTickedCells()
{
    twoReceipts();
    // A-1 has 100 off tuition a month. Over April, May and June only April and May are filled for
    // R1 (June is R2's): 200, not 300.
    DuesGrid g = buildStoredReceiptGrid(s->db(), DueKey{A1, 1, 1, 1}, r1, 50, {4, 5, 6});
    QCOMPARE(g.tickedConcession(), 200.0);
    QCOMPARE(g.reason(), QStringLiteral("Sibling"));
    g.rows[0].ticked = false;
    QCOMPARE(g.tickedConcession(), 0.0);
}

void TestReceiptModify::monthsAndNullColumns()
{
    twoReceipts();
    Database &db = s->db();
    QCOMPARE(receiptMonths(db, r1), (QVector<int>{4, 5}));
    QVERIFY(receiptMonths(db, 999).isEmpty());
    db.exec(QStringLiteral("UPDATE FeesVoucher SET LastName = NULL, RollNo = NULL, Reason = NULL, BankName = NULL, LateFees = NULL, "
                           "PaymentMode = NULL, ChequeDate = NULL WHERE VoucherID = ?"),
            {r1});
    const auto st = loadStoredReceipt(db, r1);
    QVERIFY(st);
    QCOMPARE(st->student.firstName, QStringLiteral("Asha"));
    QVERIFY(st->student.lastName.isEmpty() && st->student.rollNo.isEmpty() && st->reason.isEmpty() && st->lateFees.isEmpty());
    QCOMPARE(st->totalFees, QStringLiteral("2350"));
    QVERIFY(!loadStoredReceipt(db, 999));
}

void TestReceiptModify::updateRewritesUnderSameId()
{
    twoReceipts();
    Database &db = s->db();
    ReceiptEntry e = changeOf(db, r1, {4});
    e.lateFees = QStringLiteral("25");
    e.receiptNo = QStringLiteral("77");
    e.date = QDate(2024, 7, 1);
    const NetChain c = netChain(fixed2(fromPaise(Money::paise(e.grid.gridTotal()) + Money::paise(e.grid.oldBalance))), e.lateFees, e.concessionAmt);
    e.netFees = c.netFees;
    e.receiptAmt = QStringLiteral("1000");
    const SaveResult r = updateReceipt(db, r1, e);
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.voucherId, r1);
    QCOMPARE(r.lines, 2);   // April: tuition and transport
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {r1}), 1);
    const Row v = *db.first(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {r1});
    QCOMPARE(v.id(QStringLiteral("ReceiptNo")), 77);
    QCOMPARE(v.text(QStringLiteral("MonthsSelected")), QStringLiteral("Apr "));
    QCOMPARE(Money::paise(v.amount(QStringLiteral("TotalFees"))), Money::paise(1350));   // 1000 + 300 + 50 old balance
    QCOMPARE(Money::paise(v.amount(QStringLiteral("NetFees"))), Money::paise(1275));     // + 25 - 100
    QCOMPARE(Money::paise(v.amount(QStringLiteral("BalAmt"))), Money::paise(275));
    QVERIFY(v.text(QStringLiteral("OT1")).isEmpty());
    QCOMPARE(v.text(QStringLiteral("HouseName")), QStringLiteral("Red"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ? AND ReceiptNo = 77 AND Date = '2024-07-01'"), {r1}), 2);
    QCOMPARE(count(QStringLiteral("SELECT SUM(FeesValue) FROM FeesTransaction WHERE VoucherID = ?"), {r1}), 1300);
    // The other receipt is untouched, and May is due again for A-1.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ?"), {r2}), 3);
    QVERIFY(DueContext::load(db, DueKey{A1, 1, 1, 1}).dueMonths().contains(5));

    // Ids above 32,767 and above 2^32 open and change like any other.
    db.exec(QStringLiteral("UPDATE FeesVoucher SET VoucherID = 5000000000 WHERE VoucherID = ?"), {r2});
    db.exec(QStringLiteral("UPDATE FeesTransaction SET VoucherID = 5000000000 WHERE VoucherID = ?"), {r2});
    QCOMPARE(receiptMonths(db, 5000000000LL), QVector<int>{6});
    const SaveResult big = updateReceipt(db, 5000000000LL, changeOf(db, 5000000000LL, {6}));
    QVERIFY2(big.ok(), qPrintable(big.text()));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = 5000000000")), 3);
}

void TestReceiptModify::updateRefusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("field");
    QTest::newRow("months ticked after the grid") << "months" << "ShowFees";
    QTest::newRow("receipt number of another receipt") << "number" << "ReceiptNo";
    QTest::newRow("receipt number not a number") << "badnumber" << "ReceiptNo";
    QTest::newRow("another student than the grid's") << "student" << "ShowFees";
    QTest::newRow("no student") << "nostudent" << "RegnNo";
    QTest::newRow("receipt deleted meanwhile") << "gone" << "ReceiptNo";
    QTest::newRow("amount received above the net") << "received" << "ReceiptAmt";
}

void TestReceiptModify::updateRefusals()
{
    QFETCH(QString, change);
    QFETCH(QString, field);
    twoReceipts();
    Database &db = s->db();
    ReceiptEntry e = changeOf(db, r1, {4, 5});
    if (change == QLatin1String("months"))
        e.tickedMonths = {4};
    else if (change == QLatin1String("number"))
        e.receiptNo = db.scalar(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = ?"), {r2}).toString();
    else if (change == QLatin1String("badnumber"))
        e.receiptNo = QStringLiteral("12a");
    else if (change == QLatin1String("student"))
        e.student = *StudentSummary::byId(db, D4);
    else if (change == QLatin1String("nostudent"))
        e.student.regnNo.clear();
    else if (change == QLatin1String("gone"))
        deleteReceipt(db, r1);
    else if (change == QLatin1String("received"))
        e.receiptAmt = QStringLiteral("999999");
    const QStringList before = snapshot(db, r1);
    const SaveResult r = updateReceipt(db, r1, e);
    QCOMPARE(r.status, SaveResult::Refused);
    QCOMPARE(r.refusal.field, field);
    QCOMPARE(snapshot(db, r1), before);
}

void TestReceiptModify::updateFailureChangesNothing()
{
    twoReceipts();
    Database &db = s->db();
    const QStringList before = snapshot(db, r1);
    // The engine refuses the second line: the deletes and the first rows go back with it.
    db.exec(QStringLiteral("CREATE TRIGGER t_fail AFTER INSERT ON FeesTransaction WHEN NEW.Month = 'May' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const SaveResult r = updateReceipt(db, r1, changeOf(db, r1, {4, 5}));
    QCOMPARE(r.status, SaveResult::Failed);
    QVERIFY(r.errorText.contains(QStringLiteral("disk full")));
    QCOMPARE(snapshot(db, r1), before);
    QVERIFY(!db.inTransaction());
}

void TestReceiptModify::demoSchoolReceiptsSaveUnchanged_data()
{
    QTest::addColumn<quint64>("seed");
    // Seeds near each other draw from nearly the same stream: one far away is taken too.
    for (quint64 seed : {1, 3, 4099})
        QTest::addRow("seed %d", int(seed)) << seed;
}

// The demo school holds only receipts the program's own rules accept: each fee receipt opened in
// the modification window and saved unchanged passes the window's check.
void TestReceiptModify::demoSchoolReceiptsSaveUnchanged()
{
    QFETCH(quint64, seed);
    QTemporaryDir dir;
    const DemoSchool::Summary sum = DemoSchool::make(dir.filePath(QStringLiteral("Demo")), 300, seed);
    Database d(QStringLiteral("demo-receipts"));
    d.open(sum.file);
    QStringList refused;
    int checked = 0;
    for (const Row &r : d.query(QStringLiteral("SELECT VoucherID FROM FeesVoucher WHERE OT1 IS NULL OR OT1 <> 'Misc' ORDER BY VoucherID"))) {
        const ReceiptEntry e = storedAsShown(d, r.id(QStringLiteral("VoucherID")));
        if (const auto bad = checkReceipt(e))
            refused << QStringLiteral("receipt %1: %2").arg(e.receiptNo, bad->message);
        ++checked;
    }
    d.close();
    QCOMPARE(checked, sum.receipts - sum.miscReceipts);
    QVERIFY2(refused.isEmpty(), qPrintable(QStringLiteral("%1 refused, the first %2").arg(refused.size()).arg(refused.value(0))));
}

void TestReceiptModify::deleteTakesRowAndLines()
{
    twoReceipts();
    Database &db = s->db();
    QVERIFY(deleteReceipt(db, r1));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {r1}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ?"), {r1}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ?"), {r2}), 3);
    QVERIFY(!deleteReceipt(db, r1));
    // A failing second delete takes the first back with it.
    db.exec(QStringLiteral("CREATE TRIGGER t_fail BEFORE DELETE ON FeesTransaction BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    QVERIFY_THROWS_EXCEPTION(DbError, deleteReceipt(db, r2));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {r2}), 1);
}

void TestReceiptModify::windowOpensStoredReceipt()
{
    twoReceipts();
    s->db().exec(QStringLiteral("UPDATE FeesVoucher SET LastName = NULL, BankName = NULL, PaymentMode = 'Cheque / DD', "
                                "TotalFees = 2400 WHERE VoucherID = ?"),
                 {r1});
    open(r1);
    QCOMPARE(w->txtVoucherID->text(), QString::number(r1));
    QCOMPARE(w->txtReceiptNo->text(), QStringLiteral("1"));
    QCOMPARE(w->dtpDate->date(), QDate(2024, 5, 10));
    QCOMPARE(w->txtStudent1->text(), QStringLiteral("Asha "));
    QCOMPARE(w->txtRollNo->text(), QStringLiteral("3"));
    QCOMPARE(w->cboPaymentMode->currentIndex(), 1);
    QVERIFY(w->txtBankName->text().isEmpty());
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    QCOMPARE(w->lv2->topLevelItem(0)->text(0), QStringLiteral("Apr"));
    QStringList ticked;
    for (int i = 0; i < 12; ++i)
        if (w->lv2->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << w->lv2->topLevelItem(i)->text(0);
    QCOMPARE(ticked, (QStringList{QStringLiteral("Apr"), QStringLiteral("May")}));
    // The grid of today's set-up beside the stored amounts (here a stored total of 2400).
    QCOMPARE(w->lv1->topLevelItemCount(), 3);
    QCOMPARE(w->lv1->topLevelItem(2)->text(1), QStringLiteral("     Totals"));
    QCOMPARE(w->lv1->topLevelItem(2)->text(4), QStringLiteral("2300.00"));
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("2400"));
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("200"));
    QCOMPARE(w->txtOldBalance->text(), QStringLiteral("50"));
    QVERIFY(!w->hasEntryInProgress());
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), QStringLiteral("dtpDate"));
}

void TestReceiptModify::clerkChangesMonthsAndUpdates()
{
    twoReceipts();
    open(r1);
    Msg::ScriptGuard g;
    // By keyboard: to the month list, down to May, untick it with Space, Enter moves on to OK.
    w->lv2->setFocus();
    w->lv2->setCurrentItem(month(QStringLiteral("May")));
    QTest::keyClick(w->lv2, Qt::Key_Space);
    settle();
    QCOMPARE(month(QStringLiteral("May"))->checkState(0), Qt::Unchecked);
    QVERIFY(w->hasEntryInProgress());
    QTest::keyClick(w->lv2, Qt::Key_Return);
    settle();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cmdOK));
    QTest::keyClick(w->cmdOK, Qt::Key_Space);
    settle();
    QCOMPARE(w->lv1->columnCount(), 4);   // Fees Head, ID, Apr, Total
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("1350.00"));
    QCOMPARE(w->txtConcessionAmt->text(), QStringLiteral("100"));
    QCOMPARE(w->txtNetFees->text(), QStringLiteral("1250"));
    // Untick transport with the mouse's click on its box: the totals follow.
    w->lv1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    settle();
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("1050.00"));
    QCOMPARE(w->txtReceiptAmt->text(), QStringLiteral("950"));
    // Late fees typed, Enter there works the net out again.
    w->txtLateFees->setFocus();
    QTest::keyClicks(w->txtLateFees, QStringLiteral("20"));
    QTest::keyClick(w->txtLateFees, Qt::Key_Return);
    settle();
    QCOMPARE(w->txtNetFees->text(), QStringLiteral("970"));
    // Enter moved on to the concession rate, whose text is selected for typing over.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->txtConcessionRate));
    QCOMPARE(w->txtConcessionRate->selectedText(), w->txtConcessionRate->text());
    QTest::mouseClick(w->cmdUpdate, Qt::LeftButton);
    settle();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ?"), {r1}), 1);
    QCOMPARE(count(QStringLiteral("SELECT NetFees FROM FeesVoucher WHERE VoucherID = ?"), {r1}), 970);
    QVERIFY(w->txtVoucherID->text().isEmpty());
    QVERIFY(!w->fraFeesInformation->isEnabled());
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Close"));
    // A cleared window has nothing to update, delete or print.
    g.clear();
    w->cmdUpdate_Click();
    w->cmdDelete_Click();
    w->cmdPrint_Click();
    QCOMPARE(texts(g), (QStringList{QStringLiteral("No Fees Transaction to update"), QStringLiteral("No Fees Transaction to Delete.")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 2);
}

// The student's ids shown in the hidden boxes are no part of the receipt: text put there does not
// move the grid or the Update to another student.
void TestReceiptModify::hiddenBoxesOnlyShowTheKey()
{
    twoReceipts();
    open(r1);
    Msg::ScriptGuard g;
    const QString before = w->txtTotalFees->text();
    w->txtStudentID->setText(QString::number(ONeil));
    w->txtClassID->setText(QStringLiteral("99"));
    w->txtRouteID->setText(QStringLiteral("0"));
    w->cmdOK_Click();
    QCOMPARE(w->txtTotalFees->text().toDouble(), before.toDouble());
    QCOMPARE(w->grid().key.studentId, qint64(A1));
    w->cmdUpdate_Click();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
    QCOMPARE(count(QStringLiteral("SELECT StudentID FROM FeesVoucher WHERE VoucherID = ?"), {r1}), qint64(A1));
    // The voucher id is the window's own too.
    delete w.data();
    open(r2);
    g.clear();
    w->txtVoucherID->clear();
    w->cmdUpdate_Click();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {r2}), 1);
}

void TestReceiptModify::updateFailureKeepsWindowFilled()
{
    twoReceipts();
    open(r1);
    const QStringList before = snapshot(s->db(), r1);
    s->db().exec(QStringLiteral("CREATE TRIGGER t_fail AFTER INSERT ON FeesTransaction WHEN NEW.Month = 'May' "
                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    Msg::ScriptGuard g;
    w->cmdOK_Click();
    w->cmdUpdate_Click();
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(g.last().text.contains(QStringLiteral("disk full")));
    QVERIFY(g.last().text.contains(QStringLiteral("has not been changed")));
    QCOMPARE(snapshot(s->db(), r1), before);
    QCOMPARE(w->txtVoucherID->text(), QString::number(r1));
    QVERIFY(w->fraFeesInformation->isEnabled());
    QCOMPARE(w->lv1->topLevelItemCount(), 3);
}

void TestReceiptModify::monthTicksChangedWithoutOK()
{
    twoReceipts();
    open(r1);
    const QStringList before = snapshot(s->db(), r1);
    Msg::ScriptGuard g;
    month(QStringLiteral("Jul"))->setCheckState(0, Qt::Checked);
    w->cmdUpdate_Click();
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.contains(QStringLiteral("press OK")));
    QCOMPARE(snapshot(s->db(), r1), before);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->cmdOK));
    // A stored total that no longer matches today's fees is worked out again and shown first.
    s->db().exec(QStringLiteral("UPDATE FeesPlan SET FeesValue = 1100 WHERE FeesID = 1"));
    month(QStringLiteral("Jul"))->setCheckState(0, Qt::Unchecked);
    w->cmdOK_Click();
    w->txtTotalFees->setText(QStringLiteral("2350"));
    g.clear();
    w->cmdUpdate_Click();
    QVERIFY(g.last().text.contains(QStringLiteral("worked out again")));
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("2550.00"));
    QCOMPARE(snapshot(s->db(), r1), before);
    g.clear();
    w->cmdUpdate_Click();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
    QCOMPARE(count(QStringLiteral("SELECT TotalFees FROM FeesVoucher WHERE VoucherID = ?"), {r1}), 2550);
}

void TestReceiptModify::advanceUpdatesUnchanged_data()
{
    // D-4 paid April's tuition of 1000 with an advance (an old balance below 0).
    QTest::addColumn<double>("opening");
    QTest::addColumn<QString>("received");   // empty: the net
    QTest::newRow("advance below the fees") << -500.0 << "";
    QTest::newRow("advance above the fees") << -1500.0 << "0";
}

void TestReceiptModify::advanceUpdatesUnchanged()
{
    QFETCH(double, opening);
    QFETCH(QString, received);
    Database &db = s->db();
    db.exec(QStringLiteral("UPDATE Student SET ON1 = ? WHERE StudentID = ?"), {opening, qint64(D4)});
    ReceiptEntry e = entryFor(db, D4, {4});
    if (!received.isEmpty())
        e.receiptAmt = received;
    const SaveResult saved = saveReceipt(db, e);
    QVERIFY2(saved.ok(), qPrintable(saved.text()));
    const QStringList before = snapshot(db, saved.voucherId);
    // A stored receipt that loads is stored again as it was, Update pressed without a change.
    open(saved.voucherId);
    QVERIFY(w->txtOldBalance->text().startsWith(QLatin1Char('-')));
    Msg::ScriptGuard g;
    w->cmdUpdate_Click();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
    QCOMPARE(snapshot(db, saved.voucherId), before);
}

void TestReceiptModify::amountTooLargeNamesItsBox_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    const QString tooLong = QStringLiteral(" is too large: an amount has at most 13 digits before the point.");
    QTest::newRow("old balance of 17 digits") << "txtOldBalance" << "99999999999999999" << "Old Balance" + tooLong;
    QTest::newRow("old balance taking the total past 13 digits")
        << "txtOldBalance" << "9999999999999" << "Old Balance is too large: the Total Fees would have more than 13 digits before the point.";
    QTest::newRow("late fees of 17 digits") << "txtLateFees" << "99999999999999999" << "Late Fees" + tooLong;
    QTest::newRow("late fees taking the net past 13 digits")
        << "txtLateFees" << "9999999999999" << "Late Fees is too large: the Net Fees would have more than 13 digits before the point.";
}

void TestReceiptModify::amountTooLargeNamesItsBox()
{
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    twoReceipts();
    open(r1);
    const QStringList before = snapshot(s->db(), r1);
    auto *b = w->findChild<QLineEdit *>(box);
    QVERIFY(b);
    b->setFocus();
    b->selectAll();
    QTest::keyClicks(b, typed);
    // Refused at once and on every press alike, naming the box typed in; nothing is stored.
    for (int press = 0; press < 2; ++press) {
        Msg::ScriptGuard g;
        w->cmdUpdate_Click();
        QCOMPARE(texts(g), QStringList{message});
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b));
    }
    QCOMPARE(snapshot(s->db(), r1), before);
}

void TestReceiptModify::deleteOfReceiptGoneMeanwhile()
{
    // Another copy of the program deletes the receipt while this window shows it.
    twoReceipts();
    open(r1);
    QVERIFY(deleteReceipt(s->db(), r1));
    Msg::ScriptGuard g;
    g.answer(QMessageBox::Yes);
    g.answer(QMessageBox::Ok);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->cmdDelete_Click();
    const QStringList gone{QStringLiteral("Are you sure you want to Delete this Fees Transaction?"),
                           QStringLiteral("This receipt is no longer on file: it has been deleted meanwhile.")};
    QCOMPARE(texts(g), gone);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 1);
    QTRY_VERIFY(w.isNull());

    // The miscellaneous receipt window alike.
    const qint64 misc = examReceipt();
    QVERIFY(misc > 0);
    OpenVoucherForModify(misc);
    QPointer<frmMiscFeesReceipt> mw = qobject_cast<frmMiscFeesReceipt *>(Workspace::openInstance(QStringLiteral("frmMiscFeesReceipt")));
    QVERIFY(mw);
    QVERIFY(deleteMiscReceipt(s->db(), misc));
    g.clear();
    g.answer(QMessageBox::Yes);
    g.answer(QMessageBox::Ok);
    mw->cmdDelete_Click();
    QCOMPARE(texts(g), gone);
    delete mw.data();
}

void TestReceiptModify::deleteAskedAndClosed()
{
    twoReceipts();
    open(r1);
    Msg::ScriptGuard g;
    g.answer(QMessageBox::No);
    w->cmdDelete_Click();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Are you sure you want to Delete this Fees Transaction?")});
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {r1}), 1);
    QVERIFY(w->isVisible());
    g.clear();
    g.answer(QMessageBox::Yes);
    g.answer(QMessageBox::Ok);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);   // De&lete
    settle();
    QCOMPARE(texts(g), (QStringList{QStringLiteral("Are you sure you want to Delete this Fees Transaction?"),
                                    QStringLiteral("Fees Transaction Deleted")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ?"), {r1}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ?"), {r1}), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), 1);
    QTRY_VERIFY(w.isNull());
}

void TestReceiptModify::lookupAndPick()
{
    twoReceipts();
    open(r1);
    Msg::ScriptGuard g;
    // A quote in the admission number finds its student; Enter moves on.
    w->txtRegnNo->setFocus();
    w->txtRegnNo->selectAll();
    QTest::keyClicks(w->txtRegnNo, QStringLiteral("O'Neil"));
    QTest::keyClick(w->txtRegnNo, Qt::Key_Return);
    settle();
    QVERIFY(g.shown().isEmpty());
    QCOMPARE(w->txtStudentID->text(), QString::number(ONeil));
    QVERIFY(w->txtFirstName->text().isEmpty());   // a Null name shows empty
    QCOMPARE(w->txtRollNo->text(), QStringLiteral("9"));
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    QCOMPARE(month(QStringLiteral("Apr"))->checkState(0), Qt::Checked);   // the stored receipt's months
    // An unknown number and a discontinued student leave the student as it was.
    for (const QString &regn : {QStringLiteral("ZZ-9"), QStringLiteral("B-2")}) {
        w->txtRegnNo->setText(regn);
        w->txtRegnNo->setFocus();
        QTest::keyClick(w->txtRegnNo, Qt::Key_Return);
        settle();
        QCOMPARE(w->txtStudentID->text(), QString::number(ONeil));
    }
    QCOMPARE(texts(g), (QStringList{QStringLiteral("No Student Found for this Registration No."),
                                    QStringLiteral("Student has been discontinued and fees can not be entered")}));
    // F4 names this window to the search; a pick completes the student as the lookup does.
    g.clear();
    w->txtRegnNo->setFocus();
    App::CallerType = SearchForFeesReceipt;
    StudentPick::setTarget(SearchForReceiptModify, nullptr);
    StudentPick::setTarget(SearchForReceiptModify, w);
    QVERIFY(StudentPick::deliver(s->db(), D4));
    QCOMPARE(w->txtRegnNo->text(), QStringLiteral("D-4"));
    QCOMPARE(w->txtStudent1->text(), QStringLiteral("Dinesh "));
    QCOMPARE(w->txtRollNo->text(), QStringLiteral("15"));
    QCOMPARE(w->txtRouteID->text(), QStringLiteral("0"));
    QVERIFY(!w->imgPhoto->pixmap().isNull());
    QVERIFY(StudentPick::deliver(s->db(), B2));
    QCOMPARE(texts(g), QStringList{QStringLiteral("Student has been discontinued and fees can not be entered")});
    QCOMPARE(w->txtRegnNo->text(), QStringLiteral("D-4"));
    // Grid of the earlier student: Update asks for OK first.
    g.clear();
    w->cmdUpdate_Click();
    QVERIFY(g.last().text.contains(QStringLiteral("press OK")));
    // A pick after the window has closed opens nothing.
    delete w.data();
    QVERIFY(!StudentPick::deliver(s->db(), D4));
}

void TestReceiptModify::openerAndRights()
{
    twoReceipts();
    // The opener shows this window for a fee receipt; a second opening points it at the other one.
    OpenVoucherForModify(r1);
    auto *opened = qobject_cast<frmFeesTransactionModify *>(Workspace::openInstance(QStringLiteral("frmFeesTransactionModify")));
    QVERIFY(opened);
    w = opened;
    QCOMPARE(w->voucherId(), r1);
    OpenVoucherForModify(r2);
    QCOMPARE(Workspace::openInstance(QStringLiteral("frmFeesTransactionModify")), static_cast<QWidget *>(w.data()));
    QCOMPARE(w->txtVoucherID->text(), QString::number(r2));
    delete w.data();
    // Rights: Modify refused hides Update only; View refused opens nothing.
    App::CurrentUserPosition = QStringLiteral("Clerk");
    s->db().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) "
                                "VALUES ('Clerk', 'Fees', 'Y', 'N', 'Y', 'Y', 'Y')"));
    open(r1);
    QVERIFY(w->cmdUpdate->isHidden());
    QVERIFY(!w->cmdDelete->isHidden() && !w->cmdPrint->isHidden());
    QVERIFY(w->txtRegnNo->isEnabled());
    delete w.data();
    s->db().exec(QStringLiteral("UPDATE UserProfile SET View = 'N'"));
    OpenVoucherForModify(r1);
    QVERIFY(!Workspace::openInstance(QStringLiteral("frmFeesTransactionModify")));
}

void TestReceiptModify::slipsFromTheWindows()
{
    twoReceipts();
    Database &db = s->db();
    Database &list = App::CompaniesDatabase();
    auto slip = [&] {
        QStringList out;
        for (const Row &r : list.query(QStringLiteral("SELECT N1, T6, T7, T1 FROM Printing ORDER BY rowid")))
            out << QStringLiteral("%1 %2 %3 #%4").arg(r.text(QStringLiteral("N1")), r.text(QStringLiteral("T6")), r.text(QStringLiteral("T7")),
                                                     r.text(QStringLiteral("T1")));
        return out;
    };
    QVERIFY(installSlipLayout());
    QVector<bool> runs;   // each run: to the printer or not
    Reports::setSlipOutput([&](const Reports::PageModel &, bool toPrinter) { runs << toPrinter; });
    const auto noOutput = qScopeGuard([] { Reports::setSlipOutput({}); });
    open(r2);
    Msg::ScriptGuard g;
    // Print reads the grouping option at the moment of printing.
    db.exec(QStringLiteral("UPDATE Options SET OT6 = 'One time charges', OT8 = 'y'"));
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    QCOMPARE(slip(), (QStringList{QStringLiteral("1 Tuition 1000 #2"), QStringLiteral("2 Annual 500 #2"),
                                  QStringLiteral("3 Transport Fees 300 #2")}));
    db.exec(QStringLiteral("UPDATE Options SET OT8 = 'Y', OT9 = 'Y'"));
    w->cmdPrint_Click();
    QCOMPARE(slip(), (QStringList{QStringLiteral("1 One time charges 500.00 #2"), QStringLiteral("2 Tuition 1000.00 #2"),
                                  QStringLiteral("3 Transport Fees 300.00 #2")}));
    // A slip that cannot be made (the student is gone) is reported and leaves the last slip whole.
    db.exec(QStringLiteral("DELETE FROM Student WHERE StudentID = ?"), {A1});
    w->cmdPrint_Click();
    QCOMPARE(g.shown().size(), 1);
    QVERIFY(g.last().text.startsWith(QStringLiteral("Error No. : ")));
    QCOMPARE(slip().size(), 3);
    QCOMPARE(runs, (QVector<bool>{false, true}));   // the preview, then straight to the printer
    delete w.data();

    // The miscellaneous receipt's slip: every line of its list, from its Print command.
    MiscEntry m;
    m.student = *StudentSummary::byId(db, C3);
    m.date = QDate(2024, 8, 2);
    m.receiptNo = QStringLiteral("9");
    m.lines = {{1, QStringLiteral("Tuition"), 15000}, {3, QStringLiteral("Exam"), 5000}};
    m.receiptAmt = QStringLiteral("200");
    const qint64 misc = saveMiscReceipt(db, m).voucherId;
    QVERIFY(misc > 0);
    g.clear();
    OpenVoucherForModify(misc);
    auto *mw = qobject_cast<frmMiscFeesReceipt *>(Workspace::openInstance(QStringLiteral("frmMiscFeesReceipt")));
    QVERIFY(mw);
    mw->cmdPrint_Click();
    QVERIFY(g.shown().isEmpty());
    QCOMPARE(slip(), (QStringList{QStringLiteral("1 Tuition 150 #9"), QStringLiteral("2 Exam 50 #9")}));   // as the list shows them
    QCOMPARE(runs.size(), 3);
    QVERIFY(!runs.last());   // the miscellaneous slip always goes to the preview
    delete mw;
}

void TestReceiptModify::slipOfReceiptGoneMeanwhile()
{
    twoReceipts();
    const qint64 misc = examReceipt();
    QVERIFY(misc > 0);
    QVERIFY(installSlipLayout());
    int runs = 0;
    Reports::setSlipOutput([&](const Reports::PageModel &, bool) { ++runs; });
    const auto noOutput = qScopeGuard([] { Reports::setSlipOutput({}); });
    Database &list = App::CompaniesDatabase();
    const QString gone = QStringLiteral("This receipt is no longer on file: it has been deleted meanwhile.");
    // Another copy of the program, on a connection of its own, deletes each receipt while its window shows it.
    Database other(QStringLiteral("other copy"));
    other.open(s->db().fileName());
    auto deleteElsewhere = [&](qint64 voucherId) {
        Transaction tx(other);
        other.exec(QStringLiteral("DELETE FROM FeesTransaction WHERE VoucherID = ?"), {voucherId});
        other.exec(QStringLiteral("DELETE FROM FeesVoucher WHERE VoucherID = ?"), {voucherId});
        tx.commit();
    };

    // The fee receipt: a first print, then the receipt deleted elsewhere; the second print is refused.
    open(r1);
    Msg::ScriptGuard g;
    w->cmdPrint_Click();
    QVERIFY(g.shown().isEmpty());
    QCOMPARE(runs, 1);
    const qint64 printed = list.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toLongLong();
    QVERIFY(printed > 0);
    deleteElsewhere(r1);
    w->cmdPrint_Click();
    QCOMPARE(texts(g), QStringList{gone});
    QCOMPARE(runs, 1);
    QCOMPARE(list.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toLongLong(), printed);   // the last slip stays whole
    delete w.data();

    // The miscellaneous receipt alike.
    g.clear();
    OpenVoucherForModify(misc);
    QPointer<frmMiscFeesReceipt> mw = qobject_cast<frmMiscFeesReceipt *>(Workspace::openInstance(QStringLiteral("frmMiscFeesReceipt")));
    QVERIFY(mw);
    const auto closeMisc = qScopeGuard([&] { delete mw.data(); });
    deleteElsewhere(misc);
    mw->cmdPrint_Click();
    QCOMPARE(texts(g), QStringList{gone});
    QCOMPARE(runs, 1);
    QCOMPARE(list.scalar(QStringLiteral("SELECT COUNT(*) FROM Printing")).toLongLong(), printed);
}

QTEST_MAIN(TestReceiptModify)
#include "tst_receipt_modify.moc"
