// The lists and the slip of both fee receipt windows read the window's own values: the months and
// fee heads from the ids the lists keep, the student and the receipt from what the window took
// and stored. The "ID" cells and the hidden boxes only show them, so text written over them never
// reaches a stored receipt or a slip.
#include "MiscReceipt.h"
#include "ReceiptFixture.h"
#include "ReceiptModify.h"
#include "RecordOpeners.h"
#include "SlipRun.h"
#include "frmFeesTransaction.h"
#include "frmFeesTransactionModify.h"
#include "frmMiscFeesReceipt.h"
#include "WindowDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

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
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("the receipt window did not become active");
        w->cmdAdd_Click();
        w->txtRegnNo->setText(regn);
        w->txtRegnNo->setFocus();
        key(Qt::Key_Return);
        return w;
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
    QVERIFY(QTest::qWaitForWindowActive(&m));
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
    e.lines = {{1, QStringLiteral("Tuition"), QStringLiteral("150")}};
    e.receiptAmt = QStringLiteral("150");
    const qint64 v = saveMiscReceipt(db, e).voucherId;
    QVERIFY(v > 0);
    frmMiscFeesReceipt m;
    m.openRecord({RecordRequest::Kind::Receipt, v});
    m.show();
    // Another student's number typed over the receipt's and not looked up.
    m.txtRegnNo->setText(QStringLiteral("A-1"));
    Msg::ScriptGuard g;
    m.cmdPrint_Click();
    QCOMPARE(texts(g), QStringList());
    QCOMPARE(slipRuns, 1);
    QCOMPARE(slipFirst("T1"), QStringLiteral("9"));
    QCOMPARE(slipFirst("T12"), QStringLiteral("C-3"));
    QCOMPARE(slipLines(), QStringList{QStringLiteral("1 Tuition 150")});
}

QTEST_MAIN(TestReceiptLists)
#include "tst_receipt_lists.moc"
