// The lists and the slip of both fee receipt windows read the window's own values: the months and
// fee heads from the ids the lists keep, the student and the receipt from what the window took
// and stored. The "ID" cells and the hidden boxes only show them, so text written over them never
// reaches a stored receipt or a slip.
#include "MiscReceipt.h"
#include "WindowWait.h"
#include "ReceiptFixture.h"
#include "ReceiptModify.h"
#include "RecordOpeners.h"
#include "SlipRun.h"
#include "frmFeesTransaction.h"
#include "frmFeesTransactionModify.h"
#include "frmMiscFeesReceipt.h"
#include "frmSearch.h"
#include "StudentCommands.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>
#include <numeric>

using namespace Receipts;
using namespace ReceiptFixture;
using namespace WindowDriver;

namespace {

QTreeWidgetItem *item(QTreeWidget *list, const QString &text)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == text)
            return list->topLevelItem(i);
    return nullptr;
}

// Writes another month's number over the "ID" cell of every month: each month's cell names the
// month five rows further down the list, so a reader of the cells would take a plausible but
// wrong set of months.
void scrambleMonthCells(QTreeWidget *lv2)
{
    const int n = lv2->topLevelItemCount();
    QStringList cells;
    for (int i = 0; i < n; ++i)
        cells << lv2->topLevelItem(i)->text(1);
    for (int i = 0; i < n; ++i)
        lv2->topLevelItem(i)->setText(1, cells[(i + 5) % n]);
}

// Swaps the "ID" cells of the Tuition and Annual rows of the grid.
void swapHeadCells(QTreeWidget *lv1)
{
    QTreeWidgetItem *tuition = item(lv1, QStringLiteral("Tuition"));
    QTreeWidgetItem *annual = item(lv1, QStringLiteral("Annual"));
    QVERIFY(tuition && annual);
    const QString t = tuition->text(1);
    tuition->setText(1, annual->text(1));
    annual->setText(1, t);
}

// The lines of receipt `voucherId`: month, head, head id, amount.
QStringList storedLines(Database &db, qint64 voucherId)
{
    QStringList out;
    for (const Row &l : db.query(QStringLiteral("SELECT Month, FeesName, FeesID, FeesValue FROM FeesTransaction WHERE VoucherID = ? "
                                                "ORDER BY rowid"),
                                 {voucherId}))
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(l.text(QStringLiteral("Month")), l.text(QStringLiteral("FeesName")))
                   .arg(l.id(QStringLiteral("FeesID")))
                   .arg(l.amount(QStringLiteral("FeesValue")));
    return out;
}

// The slip now in the print table: line number, head and amount of each line.
QStringList slipLines()
{
    QStringList out;
    for (const Row &r : App::CompaniesDatabase().query(QStringLiteral("SELECT N1, T6, T7 FROM Printing ORDER BY rowid")))
        out << QStringLiteral("%1 %2 %3").arg(r.text(QStringLiteral("N1")), r.text(QStringLiteral("T6")), r.text(QStringLiteral("T7")));
    return out;
}

// One column of the first slip line.
QString slipFirst(const char *column)
{
    return App::CompaniesDatabase().scalar(QStringLiteral("SELECT %1 FROM Printing ORDER BY rowid LIMIT 1").arg(QLatin1String(column))).toString();
}

} // namespace

class TestReceiptLists : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    int slipRuns = 0;

    // The entry window with an entry under way for `regn`, its due months listed.
    std::unique_ptr<frmFeesTransaction> entryWindowFor(const QString &regn)
    {
        auto w = std::make_unique<frmFeesTransaction>();
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs))
            qWarning("the receipt window did not become active");
        w->cmdAdd_Click();
        w->txtRegnNo->setText(regn);
        w->txtRegnNo->setFocus();
        key(Qt::Key_Return);
        return w;
    }
    // The miscellaneous receipt window with an entry under way for `regn`, the student looked up.
    std::unique_ptr<frmMiscFeesReceipt> miscEntryFor(const QString &regn)
    {
        auto m = std::make_unique<frmMiscFeesReceipt>();
        m->show();
        m->activateWindow();
        if (!QTest::qWaitForWindowActive(m.get(), TestSupport::kWindowWaitMs))
            qWarning("the miscellaneous receipt window did not become active");
        m->cmdAdd_Click();
        m->txtRegnNo->setText(regn);
        m->txtRegnNo->setFocus();
        key(Qt::Key_Return);
        m->cboFeesName->hidePopup();
        return m;
    }
    QPointer<frmFeesTransactionModify> modifyOn(qint64 voucherId)
    {
        QPointer<frmFeesTransactionModify> w = new frmFeesTransactionModify;
        w->openRecord({RecordRequest::Kind::Receipt, voucherId});
        w->show();
        return w;
    }

private slots:
    void init()
    {
        s = std::make_unique<School>();
        Workspace::clearWindows();
        QVERIFY(installSlipLayout());
        slipRuns = 0;
        Reports::setSlipOutput([this](const Reports::PageModel &, bool) { ++slipRuns; });
    }
    void cleanup()
    {
        Reports::setSlipOutput({});
        s.reset();
    }

    void entryStoresTheMonthsTicked();
    void updateStoresTheMonthsTicked();
    void slipOfTheReceiptJustSaved_data();
    void slipOfTheReceiptJustSaved();
    void reprintIsOfTheReceiptShown();
    void miscLinesKeepTheirHeads();
    void miscReprintIsOfTheReceiptShown();
    void miscLinesKeepTheirAmounts();
    void miscTotalIsTheSumOfTheLines_data();
    void miscTotalIsTheSumOfTheLines();
    void miscAmountBeyondAnyReceipt_data();
    void miscAmountBeyondAnyReceipt();
    void searchPickIsTheRowsStudent();
};

void TestReceiptLists::entryStoresTheMonthsTicked()
{
    auto w = entryWindowFor(QStringLiteral("A-1"));
    QCOMPARE(w->lv2->topLevelItemCount(), 12);
    // The "ID" column is filled as before: the calendar number of each month.
    QCOMPARE(w->lv2->topLevelItem(0)->text(1), QStringLiteral("4"));
    QCOMPARE(w->lv2->topLevelItem(9)->text(1), QStringLiteral("1"));
    scrambleMonthCells(w->lv2);
    item(w->lv2, QStringLiteral("Apr"))->setCheckState(0, Qt::Checked);
    item(w->lv2, QStringLiteral("May"))->setCheckState(0, Qt::Checked);
    w->cmdOK_Click();
    QCOMPARE(w->lv1->headerItem()->text(2), QStringLiteral("Apr"));
    QCOMPARE(w->lv1->headerItem()->text(3), QStringLiteral("May"));
    QCOMPARE(w->txtTotalFees->text(), QStringLiteral("2350.00"));
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Slip") ? QMessageBox::No : QMessageBox::Ok; };
    w->cmdAdd_Click();
    QVERIFY2(w->lastSave().ok(), qPrintable(texts(g).join(QLatin1Char('|'))));
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT MonthsSelected FROM FeesVoucher")).toString(), QStringLiteral("Apr May "));
    QCOMPARE(storedLines(s->db(), w->lastSave().voucherId),
             (QStringList{QStringLiteral("Apr Tuition 1 1000"), QStringLiteral("Apr Transport Fees 0 300"), QStringLiteral("May Tuition 1 1000"),
                          QStringLiteral("May Transport Fees 0 0")}));
}

void TestReceiptLists::updateStoresTheMonthsTicked()
{
    // A-1's receipt for April and May, changed to pay June as well.
    const qint64 v = saveReceipt(s->db(), ReceiptFixture::entryFor(s->db(), A1, {4, 5})).voucherId;
    QVERIFY(v > 0);
    QPointer<frmFeesTransactionModify> w = modifyOn(v);
    const auto gone = qScopeGuard([&] { delete w.data(); });
    QCOMPARE(item(w->lv2, QStringLiteral("Apr"))->checkState(0), Qt::Checked);
    QCOMPARE(item(w->lv2, QStringLiteral("May"))->checkState(0), Qt::Checked);
    scrambleMonthCells(w->lv2);
    item(w->lv2, QStringLiteral("Jun"))->setCheckState(0, Qt::Checked);
    w->cmdOK_Click();
    QStringList columns;
    for (int c = 2; c + 1 < w->lv1->columnCount(); ++c)
        columns << w->lv1->headerItem()->text(c);
    QCOMPARE(columns, (QStringList{QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun")}));
    Msg::ScriptGuard g;
    w->cmdUpdate_Click();
    QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE VoucherID = ? AND MonthsSelected = 'Apr May Jun '"), {v}), 1);
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM FeesTransaction WHERE VoucherID = ? AND Month NOT IN ('Apr', 'May', 'Jun')"), {v}), 0);
    // The heads the receipt pays (tuition and transport), now for June too.
    QCOMPARE(storedLines(s->db(), v).filter(QStringLiteral("Jun ")),
             (QStringList{QStringLiteral("Jun Tuition 1 1000"), QStringLiteral("Jun Transport Fees 0 300")}));
}

void TestReceiptLists::slipOfTheReceiptJustSaved_data()
{
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line per head") << "N"
                                       << QStringList{QStringLiteral("1 Tuition 1000"), QStringLiteral("2 Annual 500"),
                                                      QStringLiteral("3 Transport Fees 300")};
    QTest::newRow("one-time charges grouped") << "Y"
                                              << QStringList{QStringLiteral("1 One time charges 500.00"), QStringLiteral("2 Tuition 1000.00"),
                                                             QStringLiteral("3 Transport Fees 300.00")};
}

void TestReceiptLists::slipOfTheReceiptJustSaved()
{
    QFETCH(QString, grouping);
    QFETCH(QStringList, lines);
    Database &db = s->db();
    // The receipt number is locked, so the save takes the next free number itself.
    db.exec(QStringLiteral("UPDATE Options SET OT6 = 'One time charges', OT8 = ?, OT10 = 'Y'"), {grouping});
    auto w = entryWindowFor(QStringLiteral("A-1"));
    const QString proposed = w->txtReceiptNo->text();
    item(w->lv2, QStringLiteral("Jun"))->setCheckState(0, Qt::Checked);
    w->cmdOK_Click();
    QCOMPARE(w->lv1->topLevelItemCount(), 4);   // Tuition, Annual, transport, totals
    // Meanwhile another receipt takes the number proposed.
    QVERIFY(saveReceipt(db, ReceiptFixture::entryFor(db, D4, {4})).ok());
    // Text over the boxes and cells that only show the student and the heads.
    w->txtStudentID->setText(QString::number(D4));
    swapHeadCells(w->lv1);
    Msg::ScriptGuard g;
    g.answer(QMessageBox::Ok);
    g.answer(QMessageBox::Yes);   // the slip
    w->cmdAdd_Click();
    QCOMPARE(texts(g), (QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}));
    QCOMPARE(slipRuns, 1);
    const Row v = *db.first(QStringLiteral("SELECT * FROM FeesVoucher WHERE VoucherID = ?"), {w->lastSave().voucherId});
    QCOMPARE(v.id(QStringLiteral("StudentID")), qint64(A1));
    QVERIFY(v.text(QStringLiteral("ReceiptNo")) != proposed);
    // The slip is that receipt's: its number, its student (route City Loop; D-4 has none), its
    // month, and its heads with Annual the one-time charge.
    QCOMPARE(slipFirst("T1"), v.text(QStringLiteral("ReceiptNo")));
    QCOMPARE(slipFirst("T12"), QStringLiteral("A-1"));
    QCOMPARE(slipFirst("T30"), QStringLiteral("City Loop"));
    QCOMPARE(slipFirst("M1"), QStringLiteral("Jun "));
    QCOMPARE(slipLines(), lines);
}

void TestReceiptLists::reprintIsOfTheReceiptShown()
{
    Database &db = s->db();
    const qint64 v = saveReceipt(db, ReceiptFixture::entryFor(db, A1, {6})).voucherId;
    QVERIFY(v > 0);
    db.exec(QStringLiteral("UPDATE Options SET OT6 = 'One time charges', OT8 = 'Y'"));
    QPointer<frmFeesTransactionModify> w = modifyOn(v);
    const auto gone = qScopeGuard([&] { delete w.data(); });
    // Another student's number typed and not looked up, other ids over the hidden box and the
    // grid's cells: Print still prints the receipt on the window.
    w->txtRegnNo->setText(QStringLiteral("D-4"));
    w->txtStudentID->setText(QString::number(D4));
    swapHeadCells(w->lv1);
    scrambleMonthCells(w->lv2);
    Msg::ScriptGuard g;
    w->cmdPrint_Click();
    QCOMPARE(texts(g), QStringList());
    QCOMPARE(slipRuns, 1);
    QCOMPARE(slipFirst("T1"), db.scalar(QStringLiteral("SELECT ReceiptNo FROM FeesVoucher WHERE VoucherID = ?"), {v}).toString());
    QCOMPARE(slipFirst("T12"), QStringLiteral("A-1"));
    QCOMPARE(slipFirst("T30"), QStringLiteral("City Loop"));
    QCOMPARE(slipFirst("M1"), QStringLiteral("Jun "));
    QCOMPARE(slipLines(), (QStringList{QStringLiteral("1 One time charges 500.00"), QStringLiteral("2 Tuition 1000.00"),
                                       QStringLiteral("3 Transport Fees 300.00")}));
}

void TestReceiptLists::miscLinesKeepTheirHeads()
{
    frmMiscFeesReceipt m;
    m.show();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m, TestSupport::kWindowWaitMs));
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Slip") ? QMessageBox::No : QMessageBox::Ok; };
    m.cmdAdd_Click();
    m.txtRegnNo->setText(QStringLiteral("D-4"));
    m.txtRegnNo->setFocus();
    key(Qt::Key_Return);
    m.cboFeesName->hidePopup();
    for (const auto &[head, amount] : {std::pair{"Tuition", "150"}, std::pair{"Exam", "50"}}) {
        m.cboFeesName->setCurrentIndex(m.cboFeesName->findText(QLatin1String(head)));
        m.txtAmount->setText(QLatin1String(amount));
        m.cmdAddItem_Click();
    }
    QCOMPARE(m.lv1->topLevelItemCount(), 2);
    QCOMPARE(m.lv1->topLevelItem(1)->text(0), QStringLiteral("3"));   // the head's number is shown as before
    // Other numbers over the cells that show the heads' numbers.
    m.lv1->topLevelItem(0)->setText(0, QStringLiteral("2"));
    m.lv1->topLevelItem(1)->setText(0, QStringLiteral("4"));
    // A line taken back into the boxes comes back with its own head.
    m.lv1->setCurrentItem(m.lv1->topLevelItem(1));
    m.lv1_DblClick();
    QCOMPARE(m.cboFeesName->currentText(), QStringLiteral("Exam"));
    QCOMPARE(m.txtAmount->text(), QStringLiteral("50.00"));
    m.cmdAddItem_Click();
    m.lv1->topLevelItem(1)->setText(0, QStringLiteral("4"));
    m.cmdAdd_Click();
    QVERIFY2(m.lastSave().ok(), qPrintable(texts(g).join(QLatin1Char('|'))));
    QStringList stored;
    for (const Row &l : s->db().query(QStringLiteral("SELECT FeesID, FeesName, FeesValue FROM FeesTransaction ORDER BY rowid")))
        stored << QStringLiteral("%1 %2 %3").arg(l.id(QStringLiteral("FeesID"))).arg(l.text(QStringLiteral("FeesName"))).arg(l.amount(QStringLiteral("FeesValue")));
    QCOMPARE(stored, (QStringList{QStringLiteral("1 Tuition 150"), QStringLiteral("3 Exam 50")}));
}

void TestReceiptLists::miscReprintIsOfTheReceiptShown()
{
    Database &db = s->db();
    MiscEntry e;
    e.student = *StudentSummary::byId(db, C3);
    e.date = QDate(2024, 8, 2);
    e.receiptNo = QStringLiteral("9");
    e.lines = {{1, QStringLiteral("Tuition"), 15000}};
    e.receiptAmt = QStringLiteral("150");
    const qint64 v = saveMiscReceipt(db, e).voucherId;
    QVERIFY(v > 0);
    frmMiscFeesReceipt m;
    m.openRecord({RecordRequest::Kind::Receipt, v});
    m.show();
    // Another student's number typed over the receipt's and not looked up; the line's cells
    // written over with another head and amount.
    m.txtRegnNo->setText(QStringLiteral("A-1"));
    m.lv1->topLevelItem(0)->setText(1, QStringLiteral("Annual"));
    m.lv1->topLevelItem(0)->setText(2, QStringLiteral("999"));
    Msg::ScriptGuard g;
    m.cmdPrint_Click();
    QCOMPARE(texts(g), QStringList());
    QCOMPARE(slipRuns, 1);
    QCOMPARE(slipFirst("T1"), QStringLiteral("9"));
    QCOMPARE(slipFirst("T12"), QStringLiteral("C-3"));
    QCOMPARE(slipLines(), QStringList{QStringLiteral("1 Tuition 150")});
}

namespace {

void addMiscLine(frmMiscFeesReceipt &m, const QString &head, const QString &amount)
{
    m.cboFeesName->setCurrentIndex(m.cboFeesName->findText(head));
    m.txtAmount->setText(amount);
    m.cmdAddItem_Click();
}

QStringList shownCells(const QTreeWidget *lv1, int column)
{
    QStringList out;
    for (int i = 0; i < lv1->topLevelItemCount(); ++i)
        out << lv1->topLevelItem(i)->text(column);
    return out;
}

// The stored lines of the only receipt, in paise, and its stored total in paise.
struct StoredMiscAmounts {
    QVector<qint64> lines;
    qint64 total = -1;
    qint64 sum() const { return std::accumulate(lines.begin(), lines.end(), qint64(0)); }
};
StoredMiscAmounts storedMisc(Database &db)
{
    StoredMiscAmounts m;
    for (const Row &l : db.query(QStringLiteral("SELECT FeesValue FROM FeesTransaction ORDER BY rowid")))
        m.lines << Money::paise(l.amount(QStringLiteral("FeesValue")));
    if (const auto v = db.first(QStringLiteral("SELECT TotalFees FROM FeesVoucher")))
        m.total = Money::paise(v->amount(QStringLiteral("TotalFees")));
    return m;
}

QMessageBox::StandardButton noSlip(const Msg::Box &b)
{
    return b.text == QLatin1String("Do you want to Print Slip") ? QMessageBox::No : QMessageBox::Ok;
}

} // namespace

// The amounts of the fee lines are read once, when a line is added: other texts written over the
// amount and name cells afterwards reach neither the totals, nor a line taken back, nor the
// stored receipt.
void TestReceiptLists::miscLinesKeepTheirAmounts()
{
    Msg::ScriptGuard g;
    g.s.handler = noSlip;
    auto m = miscEntryFor(QStringLiteral("D-4"));
    addMiscLine(*m, QStringLiteral("Tuition"), QStringLiteral("150"));
    addMiscLine(*m, QStringLiteral("Exam"), QStringLiteral("50.5"));
    QCOMPARE(shownCells(m->lv1, 2), (QStringList{QStringLiteral("150.00"), QStringLiteral("50.50")}));
    QCOMPARE(m->txtTotalFees->text(), QStringLiteral("200.50"));
    m->lv1->topLevelItem(0)->setText(2, QStringLiteral("999.00"));
    m->lv1->topLevelItem(0)->setText(1, QStringLiteral("Annual"));
    m->lv1->topLevelItem(1)->setText(2, QStringLiteral("1"));
    // A line added afterwards works the totals out again.
    addMiscLine(*m, QStringLiteral("Tuition"), QStringLiteral("0.25"));
    QCOMPARE(m->txtTotalFees->text(), QStringLiteral("200.75"));
    QCOMPARE(m->txtNetFees->text(), QStringLiteral("200.75"));
    // The Exam line taken back comes with its own amount, and goes to the end when added again.
    m->lv1->setCurrentItem(m->lv1->topLevelItem(1));
    m->lv1_DblClick();
    QCOMPARE(m->txtAmount->text(), QStringLiteral("50.50"));
    QCOMPARE(m->txtTotalFees->text(), QStringLiteral("150.25"));
    m->cmdAddItem_Click();
    m->lv1->topLevelItem(2)->setText(2, QStringLiteral("7"));
    m->cmdAdd_Click();
    QVERIFY2(m->lastSave().ok(), qPrintable(texts(g).join(QLatin1Char('|'))));
    QCOMPARE(storedLines(s->db(), m->lastSave().voucherId),
             (QStringList{QStringLiteral(" Tuition 1 150"), QStringLiteral(" Tuition 1 0.25"), QStringLiteral(" Exam 3 50.5")}));
    const StoredMiscAmounts stored = storedMisc(s->db());
    QCOMPARE(stored.total, 20075);
    QCOMPARE(stored.sum(), stored.total);
}

// Sums that binary fractions get wrong, and amounts with more than two decimals, which the line
// shows and keeps rounded to the paisa a half away from zero: the total shown and the total stored
// are the sum of the lines as shown.
void TestReceiptLists::miscTotalIsTheSumOfTheLines_data()
{
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("total");
    QTest::addColumn<qint64>("totalPaise");
    QTest::newRow("0.1 + 0.2") << QStringList{"0.1", "0.2"} << QStringList{"0.10", "0.20"} << "0.30" << qint64(30);
    QTest::newRow("three lines of 33.33") << QStringList{"33.33", "33.33", "33.33"} << QStringList{"33.33", "33.33", "33.33"} << "99.99"
                                          << qint64(9999);
    QTest::newRow("0.7 + 0.1 + 0.2") << QStringList{"0.7", "0.1", "0.2"} << QStringList{"0.70", "0.10", "0.20"} << "1.00" << qint64(100);
    QTest::newRow("halves of a paisa") << QStringList{"0.125", "1.005", "2.675"} << QStringList{"0.13", "1.01", "2.68"} << "3.82"
                                       << qint64(382);
    QTest::newRow("no number is 0") << QStringList{"", ".", "12"} << QStringList{"0.00", "0.00", "12.00"} << "12.00" << qint64(1200);
    QTest::newRow("thirteen digits") << QStringList{"1234567890123.45", "0.55"} << QStringList{"1234567890123.45", "0.55"}
                                     << "1234567890124.00" << qint64(123456789012400);
}

void TestReceiptLists::miscTotalIsTheSumOfTheLines()
{
    QFETCH(QStringList, typed);
    QFETCH(QStringList, shown);
    QFETCH(QString, total);
    QFETCH(qint64, totalPaise);
    Msg::ScriptGuard g;
    g.s.handler = noSlip;
    auto m = miscEntryFor(QStringLiteral("D-4"));
    for (const QString &t : std::as_const(typed))
        addMiscLine(*m, QStringLiteral("Tuition"), t);
    QCOMPARE(shownCells(m->lv1, 2), shown);
    QCOMPARE(m->txtTotalFees->text(), total);
    m->cmdAdd_Click();
    QVERIFY2(m->lastSave().ok(), qPrintable(texts(g).join(QLatin1Char('|'))));
    const StoredMiscAmounts stored = storedMisc(s->db());
    QVector<qint64> expected;
    for (const QString &t : std::as_const(shown))
        expected << *Numbers::leadingPaise(t);
    QCOMPARE(stored.lines, expected);
    QCOMPARE(stored.total, totalPaise);
    QCOMPARE(stored.sum(), stored.total);
}

// An amount no receipt can hold is refused when the line is added: the box keeps it, no line is
// added and the totals stay.
void TestReceiptLists::miscAmountBeyondAnyReceipt_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("fourteen digits") << QStringLiteral("12345678901234");
    QTest::newRow("an exponent") << QStringLiteral("1e20");
    QTest::newRow("below 0") << QStringLiteral("-5");
}

void TestReceiptLists::miscAmountBeyondAnyReceipt()
{
    QFETCH(QString, typed);
    Msg::ScriptGuard g;
    g.s.handler = noSlip;
    auto m = miscEntryFor(QStringLiteral("D-4"));
    addMiscLine(*m, QStringLiteral("Exam"), QStringLiteral("10"));
    addMiscLine(*m, QStringLiteral("Tuition"), typed);
    QCOMPARE(texts(g), QStringList{QStringLiteral("The amount of Tuition is not a valid amount.")});
    QCOMPARE(m->lv1->topLevelItemCount(), 1);
    QCOMPARE(m->txtAmount->text(), typed);
    QCOMPARE(m->txtTotalFees->text(), QStringLiteral("10.00"));
    m->cmdAdd_Click();
    QVERIFY(m->lastSave().ok());
    QCOMPARE(storedMisc(s->db()).lines, QVector<qint64>{1000});
}

// F4 in the miscellaneous receipt and a pick in the search: the receipt stored is the student's of
// the row picked, though the row's hidden id cell was written over with another student's id.
void TestReceiptLists::searchPickIsTheRowsStudent()
{
    StudentCommands::registerWindows(&Workspace::registerWindow);
    Msg::ScriptGuard g;
    g.s.handler = noSlip;
    frmMiscFeesReceipt m;
    m.show();
    m.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m, TestSupport::kWindowWaitMs));
    m.cmdAdd_Click();
    m.txtRegnNo->setFocus();
    QTest::keyClick(m.txtRegnNo, Qt::Key_F4);
    settle();
    QPointer<frmSearch> search = qobject_cast<frmSearch *>(Workspace::openInstance(QStringLiteral("frmSearch")));
    QVERIFY(search);
    const auto closeSearch = qScopeGuard([&search] { delete search.data(); });
    search->txtSearch->setText(QStringLiteral("Dinesh"));
    QCOMPARE(search->lv1->topLevelItemCount(), 1);
    search->lv1->topLevelItem(0)->setText(0, QString::number(A1));
    QVERIFY(search->pick());
    settleClosing();
    QCOMPARE(m.txtStudentID->text(), QString::number(D4));
    m.cboFeesName->hidePopup();
    addMiscLine(m, QStringLiteral("Exam"), QStringLiteral("40"));
    m.cmdAdd_Click();
    QVERIFY2(m.lastSave().ok(), qPrintable(texts(g).join(QLatin1Char('|'))));
    const Row v = *s->db().first(QStringLiteral("SELECT StudentID, RegnNo, FirstName FROM FeesVoucher"));
    QCOMPARE(v.id(QStringLiteral("StudentID")), D4);
    QCOMPARE(v.text(QStringLiteral("RegnNo")), QStringLiteral("D-4"));
    QCOMPARE(v.text(QStringLiteral("FirstName")), QStringLiteral("Dinesh"));
}

QTEST_MAIN(TestReceiptLists)
#include "tst_receipt_lists.moc"
