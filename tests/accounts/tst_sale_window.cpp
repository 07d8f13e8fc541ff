// The material issue window driven as the office drives it: by keyboard alone and by mouse, with
// the rows it stores, the student lookup, lines and totals, browsing, saving again, deleting, the
// bill, rights per mode, failures that change nothing, and closing with an entry under way.
#include "AccountCommands.h"
#include "WindowWait.h"
#include "MaterialBill.h"
#include "SaleFixture.h"
#include "SlipRun.h"
#include "frmItems.h"
#include "frmSale1.h"
#include "WindowDriver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>
#include <QScopeGuard>

using namespace Accounts;
using namespace SaleFixture;

using namespace WindowDriver;

class TestSaleWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    std::unique_ptr<frmSale1> w;

    void open()
    {
        w = std::make_unique<frmSale1>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
    }
    // New, the student looked up, the lines added through the boxes.
    void enter(const QString &regn, const QVector<std::tuple<int, QString, QString>> &lines, const QString &terms = kCash)
    {
        w->cmdNew_Click();
        w->cboTerms->setCurrentText(terms);
        w->txtRegnNo->setText(regn);
        w->txtRegnNo->setFocus();
        key(Qt::Key_Return);
        for (const auto &[index, qty, price] : lines) {
            w->cboItemName->hidePopup();
            w->cboItemName->setCurrentIndex(index);
            w->txtQty->setText(qty);
            w->txtPrice->clear();
            QTest::keyClicks(w->txtPrice, price);   // the amount follows the keys typed
            w->cmdAddItem_Click();
        }
        w->cboItemName->hidePopup();
    }
    qint64 count(const QString &sql, const QVariantList &p = {}) { return s->count(sql, p); }

private slots:
    void init()
    {
        s = std::make_unique<School>();
        // F3 opens the item master through the window register.
        Workspace::clearWindows();
        AccountCommands::registerWindows(&Workspace::registerWindow);
    }
    void cleanup()
    {
        if (w)
            w->hide();
        w.reset();
        s.reset();
    }

    void clerkByKeyboard();
    void droppedListTakesEnterAndTab_data();
    void droppedListTakesEnterAndTab();
    void dateBoxEnterAndTabActOnce_data();
    void dateBoxEnterAndTabActOnce();
    void typedPriceIsKept();
    void clerkByMouse();
    void lookups_data();
    void lookups();
    void linesAndTotals();
    void browseChangeDelete();
    void billOfShownVoucher();
    void rightsPerMode();
    void failedSaveChangesNothing();
    void openedForRecord();
    void numberingInTheWindow();
    void closingAsks();
    void itemMasterFromF3();
};

void TestSaleWindow::clerkByKeyboard()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Ok; };
    open();
    QCOMPARE(w->mode(), EntryMode::Idle);
    QVERIFY(!w->fraParty->isEnabled());
    QCOMPARE(w->dtpDate->date(), QDate::currentDate());
    w->cmdNew->setFocus();
    key(Qt::Key_F2);   // F2 on New is New
    QCOMPARE(w->mode(), EntryMode::Adding);
    QCOMPARE(w->cmdNew->caption(), QStringLiteral("&Save"));
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Cancel"));
    QTRY_COMPARE(focusName(), QStringLiteral("dtpDate"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    QCOMPARE(w->txtVchNo->text(), QStringLiteral("1"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cboTerms"));
    key(Qt::Key_Down);   // Credit
    QCOMPARE(w->cboTerms->currentText(), kCredit);
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    type(QStringLiteral("A-1"));
    key(Qt::Key_Return);
    QCOMPARE(w->txtStudent1->text(), QStringLiteral("Asha"));
    QCOMPARE(w->txtStudent2->text(), QStringLiteral("Ravi"));
    // The locked student boxes are passed over: the item list, opened, with its first item chosen.
    QTRY_COMPARE(focusName(), QStringLiteral("cboItemName"));
    QCOMPARE(w->cboItemName->currentText(), QStringLiteral("Notebook"));
    w->cboItemName->hidePopup();
    settle();
    w->cboItemName->setFocus();
    settle();
    w->cboItemName->hidePopup();
    settle();
    QTest::keyClick(w->cboItemName, Qt::Key_Return);   // the rate of the item, and on to Qty
    settle();
    QCOMPARE(w->txtPrice->text(), QStringLiteral("12.5"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtQty"));
    type(QStringLiteral("3"));
    QCOMPARE(w->txtSubTotal->text(), QStringLiteral("37.5"));
    QVERIFY(w->cmdAddItem->isEnabled());
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cmdAddItem"));
    key(Qt::Key_Space);
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
    QCOMPARE(w->txtTotalAmount->text(), QStringLiteral("37.5"));
    // A second line: Uniform (the third item by name), 1 at 450.
    w->cboItemName->hidePopup();
    w->cboItemName->setFocus();
    w->cboItemName->hidePopup();
    settle();
    QTest::keyClick(w->cboItemName, Qt::Key_Down);
    QTest::keyClick(w->cboItemName, Qt::Key_Down);
    QCOMPARE(w->cboItemName->currentText(), QStringLiteral("Uniform"));
    QTest::keyClick(w->cboItemName, Qt::Key_Return);
    settle();
    type(QStringLiteral("1"));
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    key(Qt::Key_Space);
    QCOMPARE(w->lblQty->text(), QStringLiteral("4"));
    QCOMPARE(w->txtTotalAmount->text(), QStringLiteral("487.5"));
    w->cboItemName->hidePopup();
    w->cboItemName->setFocus();
    w->cboItemName->hidePopup();
    settle();
    QTest::keyClick(w->cboItemName, Qt::Key_F2);   // to the narration
    settle();
    QTRY_COMPARE(focusName(), QStringLiteral("txtLongNarration"));
    type(QStringLiteral("Term one"));
    key(Qt::Key_F2);   // to Save
    QTRY_COMPARE(focusName(), QStringLiteral("cmdNew"));
    key(Qt::Key_F2);   // Save
    QVERIFY2(texts(g).contains(QStringLiteral("Material Transaction Saved")), qPrintable(texts(g).join('|')));
    QCOMPARE(w->mode(), EntryMode::Idle);
    QCOMPARE(w->lv1->topLevelItemCount(), 0);
    QCOMPARE(w->txtRegnNo->text(), QString());

    const auto h = voucherHeader(s->db(), 1);
    QVERIFY(h);
    QCOMPARE(h->text("Terms"), kCredit);
    QCOMPARE(h->amount("TotalAmount"), 487.5);
    QCOMPARE(h->text("LongNarration"), QStringLiteral("Term one"));
    QCOMPARE(h->id("VchNo"), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE VoucherID = 1")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 1 AND Amount = 487.5")), 1);
    QVERIFY(w->isVisible());   // opened from the menu: stays open after the save
}

void TestSaleWindow::clerkByMouse()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Ok; };
    open();
    QTest::mouseClick(w->cmdNew, Qt::LeftButton);
    settle();
    QCOMPARE(w->mode(), EntryMode::Adding);
    w->txtRegnNo->setText(QStringLiteral("Z-9"));
    QTest::keyClick(w->txtRegnNo, Qt::Key_Return);
    settle();
    w->cboItemName->hidePopup();
    w->cboItemName->setCurrentIndex(1);   // Pencil
    QTest::keyClicks(w->txtQty, QStringLiteral("2.5"));
    QTest::keyClicks(w->txtPrice, QStringLiteral("5"));
    QCOMPARE(w->txtSubTotal->text(), QStringLiteral("12.5"));
    QTest::mouseClick(w->cmdAddItem, Qt::LeftButton);
    settle();
    w->cboItemName->hidePopup();
    QTest::mouseClick(w->cmdNew, Qt::LeftButton);
    settle();
    QVERIFY(texts(g).contains(QStringLiteral("Material Transaction Saved")));
    const auto h = voucherHeader(s->db(), 1);
    QCOMPARE(h->id("StudentID"), Q_INT64_C(5000000000));
    QCOMPARE(h->text("Terms"), kCash);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran")), 0);
    QCOMPARE(voucherItems(s->db(), 1).value(0).amount("Qty"), 2.5);
}

void TestSaleWindow::lookups_data()
{
    QTest::addColumn<QString>("regn");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown") << "Q-0" << "No Student Found for this Registration No.";
    QTest::newRow("discontinued") << "B-2" << "Student has been discontinued and can not be entered";
    QTest::newRow("quote and SQL") << "A-1' OR '1'='1" << "No Student Found for this Registration No.";
}

void TestSaleWindow::lookups()
{
    QFETCH(QString, regn);
    QFETCH(QString, message);
    Msg::ScriptGuard g;
    open();
    w->cmdNew_Click();
    w->txtRegnNo->setText(QStringLiteral("A-1"));
    w->txtRegnNo->setFocus();
    key(Qt::Key_Return);
    QVERIFY(w->student());
    // A refused lookup leaves no student behind: nothing can be saved for the one found before.
    w->txtRegnNo->setFocus();
    w->txtRegnNo->setText(regn);
    key(Qt::Key_Return);
    QCOMPARE(g.last().text, message);
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    QVERIFY(!w->student());
    QCOMPARE(w->txtStudent1->text(), QString());
    w->cboItemName->hidePopup();
    w->cboItemName->setCurrentIndex(0);
    w->txtQty->setText(QStringLiteral("1"));
    w->txtSubTotal->setText(QStringLiteral("9"));
    w->cmdAddItem_Click();
    w->cmdNew_Click();
    QCOMPARE(g.last().text, QStringLiteral("Student is not Valid"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);

    // Editing the admission number after a lookup drops the student too; O'Neil is found by its quote.
    w->txtRegnNo->setText(QStringLiteral("O'Neil"));
    w->txtRegnNo->setFocus();
    key(Qt::Key_Return);
    QCOMPARE(w->student()->studentId, 3);
    w->txtRegnNo->setFocus();
    QTest::keyClick(w->txtRegnNo, Qt::Key_X);
    QVERIFY(!w->student());
}

void TestSaleWindow::linesAndTotals()
{
    Msg::ScriptGuard g;
    open();
    enter(QStringLiteral("A-1"), {});
    w->cboItemName->hidePopup();
    // No item chosen: Add Item refuses and sends the clerk to the list.
    w->cboItemName->setCurrentIndex(-1);
    w->txtQty->setText(QStringLiteral("1"));
    w->cmdAddItem_Click();
    QCOMPARE(g.last().text, QStringLiteral("Select an Item from the list"));
    QCOMPARE(w->lv1->topLevelItemCount(), 0);
    w->cboItemName->hidePopup();

    // Quantity 1, price 0.125: the amount 0.12. Quantity 4 and an amount of 10: the price 2.5.
    w->cboItemName->setCurrentIndex(1);
    w->txtQty->setText(QStringLiteral("1"));
    QTest::keyClicks(w->txtPrice, QStringLiteral("0.125"));
    QCOMPARE(w->txtSubTotal->text(), QStringLiteral("0.12"));
    w->cmdAddItem_Click();
    w->cboItemName->hidePopup();
    w->cboItemName->setCurrentIndex(1);
    w->txtQty->setText(QStringLiteral("4"));
    w->txtPrice->setText(QStringLiteral("1"));
    w->txtSubTotal->clear();
    QTest::keyClicks(w->txtSubTotal, QStringLiteral("10"));
    QCOMPARE(w->txtPrice->text(), QStringLiteral("2.5"));
    w->cmdAddItem_Click();
    w->cboItemName->hidePopup();
    // The same item twice: both count.
    QCOMPARE(w->lv1->topLevelItemCount(), 2);
    QCOMPARE(w->lblQty->text(), QStringLiteral("5"));
    QCOMPARE(w->txtTotalAmount->text(), QStringLiteral("10.12"));

    // A line taken back for change and never added again is gone; its boxes hold its values.
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    w->lv1_DblClick();
    w->cboItemName->hidePopup();
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
    QCOMPARE(w->cboItemName->currentText(), QStringLiteral("Pencil"));
    QCOMPARE(w->txtQty->text(), QStringLiteral("1"));
    QCOMPARE(w->txtTotalAmount->text(), QStringLiteral("10"));
    // The Delete key on the list removes the chosen line.
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    w->lv1->setFocus();
    key(Qt::Key_Delete);
    QCOMPARE(w->lv1->topLevelItemCount(), 0);
    QCOMPARE(w->txtTotalAmount->text(), QStringLiteral("0"));
    w->lv1->setFocus();
    key(Qt::Key_Delete);   // nothing left: nothing happens
    w->cmdNew_Click();
    QCOMPARE(g.last().text, QStringLiteral("No Items has been entered"));
    QTRY_COMPARE(focusName(), QStringLiteral("cboItemName"));
    // The item without a name is not offered.
    QCOMPARE(w->cboItemName->count(), 3);
    w->cboItemName->hidePopup();

    // A line whose item was deleted from the master meanwhile comes back with no item chosen, never
    // with another item in its place; Add Item then asks for one.
    w->cboItemName->setCurrentIndex(1);   // Pencil
    w->txtQty->setText(QStringLiteral("2"));
    w->txtSubTotal->setText(QStringLiteral("10"));
    w->cmdAddItem_Click();
    w->cboItemName->hidePopup();
    QVERIFY(deleteItem(s->db(), 1));
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    w->lv1_DblClick();
    w->cboItemName->hidePopup();
    QCOMPARE(w->cboItemName->currentIndex(), -1);
    QVERIFY(!w->cmdAddItem->isEnabled());
    QCOMPARE(w->txtQty->text(), QStringLiteral("2"));
}

void TestSaleWindow::browseChangeDelete()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Yes; };
    // Three vouchers: the second is dated before the first.
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCredit, {{1, 2, 5}, {2, 1, 12.5}}, QDate(2024, 6, 5)),
                        Numbering::Automatic);
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("Z-9"), kCash, {{3, 1, 450}}, QDate(2024, 5, 1)), Numbering::Automatic);
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}, QDate(2024, 7, 1)), Numbering::Automatic);
    open();
    w->Browse(Accounts::Browse::First);
    QCOMPARE(w->shownVoucher(), 2);   // the earliest date
    QCOMPARE(w->mode(), EntryMode::Editing);
    QCOMPARE(w->cmdNew->caption(), QStringLiteral("&Update"));
    QVERIFY(w->cmdDelete->isEnabled() && w->cmdPrint->isEnabled());
    w->Browse(Accounts::Browse::Previous);
    QCOMPARE(w->shownVoucher(), 1);   // entered before, dated later
    QCOMPARE(w->txtStudent1->text(), QStringLiteral("Asha"));
    QCOMPARE(w->cboTerms->currentText(), kCredit);
    QCOMPARE(w->lv1->topLevelItemCount(), 2);
    QCOMPARE(w->txtTotalAmount->text(), QStringLiteral("22.5"));
    w->Browse(Accounts::Browse::Previous);
    QCOMPARE(g.last().text, QStringLiteral("No More Records"));
    QCOMPARE(g.last().title, QStringLiteral("That's All"));
    QCOMPARE(w->shownVoucher(), 1);

    // Change it: a line fewer, cash terms, a new date. The lookup is off while a voucher is shown.
    w->txtRegnNo->setText(QStringLiteral("Z-9"));
    w->txtRegnNo->setFocus();
    key(Qt::Key_Return);
    QCOMPARE(w->student()->regnNo, QStringLiteral("A-1"));
    w->lv1->setCurrentItem(w->lv1->topLevelItem(1));
    w->lv1_DeleteKey();
    w->cboTerms->setCurrentIndex(0);
    w->dtpDate->setDate(QDate(2024, 6, 9));
    w->cmdNew_Click();
    QVERIFY(texts(g).contains(QStringLiteral("Material Transaction Saved")));
    QCOMPARE(w->mode(), EntryMode::Idle);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE VoucherID = 1 AND Date = '2024-06-09' AND VchNo = 1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 1")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 3);

    // Delete: asked with the date and the type on their own lines; No keeps it, Yes removes every row.
    w->Browse(Accounts::Browse::Last);
    QCOMPARE(w->shownVoucher(), 3);
    g.s.handler = [](const Msg::Box &) { return QMessageBox::No; };
    w->cmdDelete_Click();
    QVERIFY(g.last().text.startsWith(QStringLiteral("Date: ")));
    QVERIFY(g.last().text.contains(QStringLiteral("\rType: Material\rAre you sure you want to Delete this Voucher?")));
    QCOMPARE(w->mode(), EntryMode::Editing);
    g.s.handler = [](const Msg::Box &) { return QMessageBox::Yes; };
    w->cmdDelete_Click();
    QCOMPARE(g.last().text, QStringLiteral("Voucher Deleted."));
    QCOMPARE(g.last().title, QStringLiteral("Deleted"));
    QCOMPARE(w->mode(), EntryMode::Idle);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE VoucherID = 3")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE VoucherID = 3")), 0);
}

void TestSaleWindow::billOfShownVoucher()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &) { return QMessageBox::Yes; };
    QVERIFY(QFile::copy(QDir(qEnvironmentVariable("ORCH_SOURCE_DIR", QStringLiteral(".."))).filePath(QStringLiteral("src/reports/layouts/StudentBill.rpt")),
                        QDir(s->prog->path()).filePath(QStringLiteral("StudentBill.rpt"))));
    int runs = 0;
    Reports::setSlipOutput([&runs](const Reports::PageModel &, bool) { ++runs; });
    auto restore = qScopeGuard([] { Reports::setSlipOutput({}); });
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCredit, {{1, 2, 5}, {2, 1, 12.5}, {3, 1, 450}}),
                        Numbering::Automatic);
    open();
    w->Browse(Accounts::Browse::First);
    // Changed on screen, not yet updated: the bill shows what the window shows.
    w->lv1->setCurrentItem(w->lv1->topLevelItem(2));
    w->lv1_DeleteKey();
    w->cmdPrint_Click();
    QCOMPARE(g.shown().value(0).text, QStringLiteral("Do you want to Print Bill"));
    QCOMPARE(g.shown().value(0).title, QStringLiteral("Bill Print"));
    QCOMPARE(runs, 1);
    QCOMPARE(g.shown().size(), 1);   // no error box
    const Rows r = App::CompaniesDatabase().query(QStringLiteral("SELECT * FROM Printing ORDER BY rowid"));
    QCOMPARE(r.size(), 2);
    QCOMPARE(r[1].amount("N1"), 2.0);
    QCOMPARE(r[1].text("T15"), QStringLiteral("Notebook"));
    QCOMPARE(r[0].text("T30"), QStringLiteral("22.50"));
    QCOMPARE(r[0].text("T10"), QStringLiteral(" 1"));
    QCOMPARE(r[0].text("C1"), QStringLiteral("Test School"));
    QCOMPARE(w->mode(), EntryMode::Editing);   // printing changes nothing
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\"")), 3);

    // After a save the bill question comes while the voucher is still on screen.
    App::CompaniesDatabase().exec(QStringLiteral("DELETE FROM Printing"));
    s->db().exec(QStringLiteral("UPDATE Options SET AskForBillPrinting = 'y'"));
    w->cmdClose_Click();   // Cancel the shown voucher (answered Yes)
    QCOMPARE(w->mode(), EntryMode::Idle);
    g.clear();
    enter(QStringLiteral("A-1"), {{2, QStringLiteral("1"), QStringLiteral("450")}});
    w->cmdNew_Click();
    QVERIFY(texts(g).contains(QStringLiteral("Do you want to Print Bill")));
    QCOMPARE(runs, 2);
    const Rows after = App::CompaniesDatabase().query(QStringLiteral("SELECT * FROM Printing"));
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].text("T15"), QStringLiteral("Uniform"));
    QCOMPARE(after[0].text("T10"), QStringLiteral(" 2"));
}

void TestSaleWindow::rightsPerMode()
{
    Msg::ScriptGuard g;
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}), Numbering::Automatic);
    App::CurrentUserPosition = QStringLiteral("CLERK");
    auto setRights = [&](const char *add, const char *modify, const char *del, const char *view) {
        s->db().exec(QStringLiteral("DELETE FROM UserProfile"));
        s->db().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) "
                                    "VALUES ('CLERK', 'Sales', ?, ?, ?, ?, 'Y')"),
                     {QString::fromLatin1(add), QString::fromLatin1(modify), QString::fromLatin1(del), QString::fromLatin1(view)});
    };
    setRights("N", "Y", "N", "Y");
    open();
    QVERIFY(!w->cmdNew->isVisibleTo(w.get()));
    w->Browse(Accounts::Browse::First);
    QVERIFY(w->cmdNew->isVisibleTo(w.get()));   // a shown voucher follows Modify
    QVERIFY(!w->cmdDelete->isVisibleTo(w.get()));
    g.answer(QMessageBox::Yes);
    w->cmdClose_Click();                          // Cancel: back to a new entry, which follows Add
    QVERIFY(!w->cmdNew->isVisibleTo(w.get()));
    w.reset();

    setRights("Y", "N", "Y", "Y");
    open();
    QVERIFY(w->cmdNew->isVisibleTo(w.get()));
    w->Browse(Accounts::Browse::First);
    QVERIFY(!w->cmdNew->isVisibleTo(w.get()));
    QVERIFY(w->cmdDelete->isVisibleTo(w.get()));
    g.answer(QMessageBox::Yes);
    w->cmdClose_Click();
    QVERIFY(w->cmdNew->isVisibleTo(w.get()));
    w.reset();

    setRights("Y", "Y", "Y", "N");   // View refused: nothing is shown, silently
    open();
    const int boxes = int(g.shown().size());
    w->Browse(Accounts::Browse::First);
    QCOMPARE(w->mode(), EntryMode::Idle);
    QCOMPARE(int(g.shown().size()), boxes);
}

void TestSaleWindow::failedSaveChangesNothing()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Yes; };
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCredit, {{1, 2, 5}, {2, 1, 12.5}}), Numbering::Automatic);
    const auto before = s->db().query(QStringLiteral("SELECT * FROM \"Transaction\" ORDER BY rowid"));
    s->db().exec(QStringLiteral("CREATE TRIGGER no_tran BEFORE INSERT ON Tran BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    open();
    w->Browse(Accounts::Browse::First);
    w->lv1->setCurrentItem(w->lv1->topLevelItem(0));
    w->lv1_DeleteKey();
    w->cmdNew_Click();   // Update: the credit line fails after the header and items were rewritten
    QVERIFY(g.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(g.last().text.contains(QStringLiteral("disk I/O error")));
    QVERIFY(!texts(g).contains(QStringLiteral("Material Transaction Saved")));
    // The stored voucher is exactly as before, and the change is still on screen to try again.
    const auto after = s->db().query(QStringLiteral("SELECT * FROM \"Transaction\" ORDER BY rowid"));
    QCOMPARE(after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
        QCOMPARE(after[i].text("ItemName"), before[i].text("ItemName"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran")), 1);
    QCOMPARE(w->mode(), EntryMode::Editing);
    QCOMPARE(w->lv1->topLevelItemCount(), 1);
    // A new voucher fails the same way and takes no key.
    g.answer(QMessageBox::Yes);
    w->cmdClose_Click();
    enter(QStringLiteral("A-1"), {{1, QStringLiteral("1"), QStringLiteral("5")}}, kCredit);
    w->cmdNew_Click();
    QVERIFY(g.last().text.startsWith(QStringLiteral("Error No. : ")));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 1);
    QCOMPARE(w->mode(), EntryMode::Adding);
    s->db().exec(QStringLiteral("DROP TRIGGER no_tran"));
    w->cmdNew_Click();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE VoucherID = 2")), 1);
}

void TestSaleWindow::droppedListTakesEnterAndTab_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("throughItsWindow");   // as the keyboard delivers them: to the list's own window
    QTest::newRow("Enter") << int(Qt::Key_Return) << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << false;
    QTest::newRow("Enter, through the list's window") << int(Qt::Key_Return) << true;
    QTest::newRow("Tab, through the list's window") << int(Qt::Key_Tab) << true;
}

// After Add Item the item list drops open on its own; Down and Enter (or Tab) in the open list take
// the item, its price, and go on to the quantity, once.
void TestSaleWindow::droppedListTakesEnterAndTab()
{
    QFETCH(int, key);
    QFETCH(bool, throughItsWindow);
    Msg::ScriptGuard g;
    open();
    enter(QStringLiteral("A-1"), {{0, QStringLiteral("1"), QStringLiteral("12.5")}});
    w->txtRegnNo->setFocus();
    settle();
    w->cboItemName->setFocus(Qt::TabFocusReason);
    QAbstractItemView *list = w->cboItemName->view();
    QTRY_VERIFY(list->isVisible());   // dropped open by the focus alone
    QWindow *popup = list->window()->windowHandle();
    QVERIFY(popup);
    const auto press = [&](Qt::Key k) { throughItsWindow ? QTest::keyClick(popup, k) : QTest::keyClick(list, k); };
    press(Qt::Key_Down);
    QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("Pencil"));
    press(Qt::Key(key));
    settle();
    QVERIFY(!list->isVisible());
    QCOMPARE(w->cboItemName->currentText(), QStringLiteral("Pencil"));
    QCOMPARE(w->txtPrice->text(), QStringLiteral("5"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtQty"));
    type(QStringLiteral("2"));
    QCOMPARE(w->txtSubTotal->text(), QStringLiteral("10"));
    QCOMPARE(g.shown().size(), 0);
}

void TestSaleWindow::dateBoxEnterAndTabActOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Tab") << int(Qt::Key_Tab);
}

// Enter and Tab in the date box, delivered as the keyboard delivers them, move on by one field.
void TestSaleWindow::dateBoxEnterAndTabActOnce()
{
    QFETCH(int, key);
    Msg::ScriptGuard g;
    open();
    w->cmdNew_Click();
    w->dtpDate->setFocus();
    settle();
    QTRY_COMPARE(focusName(), QStringLiteral("dtpDate"));
    QTest::keyClick(w->windowHandle(), Qt::Key(key));
    settle();
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    QCOMPARE(g.shown().size(), 0);
}

// A price with more places than paise is kept as typed, in the list and in the stored line; only
// the amount is rounded.
void TestSaleWindow::typedPriceIsKept()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Ok; };
    open();
    enter(QStringLiteral("A-1"), {{1, QStringLiteral("3"), QStringLiteral("0.125")}});
    QCOMPARE(w->lv1->topLevelItem(0)->text(3), QStringLiteral("0.125"));
    QCOMPARE(w->lv1->topLevelItem(0)->text(4), QStringLiteral("0.38"));
    w->cmdNew_Click();
    QVERIFY2(texts(g).contains(QStringLiteral("Material Transaction Saved")), qPrintable(texts(g).join('|')));
    const Row line = *s->db().first(QStringLiteral("SELECT Price, Subtotal FROM [Transaction]"));
    QCOMPARE(line.amount("Price"), 0.125);
    QCOMPARE(line.amount("Subtotal"), 0.38);
    // Shown again, the line keeps the price it was saved with.
    w->Browse(Accounts::Browse::Last);
    QCOMPARE(w->lv1->topLevelItem(0)->text(3), QStringLiteral("0.125"));
    QCOMPARE(w->lv1->topLevelItem(0)->text(4), QStringLiteral("0.38"));
}

void TestSaleWindow::openedForRecord()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Ok; };
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}), Numbering::Automatic);
    open();
    w->openRecord({RecordRequest::Kind::MaterialVoucher, 1});
    QCOMPARE(w->mode(), EntryMode::Editing);
    QCOMPARE(w->shownVoucher(), 1);
    w->cmdNew_Click();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 1);   // saved again, not added
    QVERIFY(!w->isVisible());                                              // opened for a record: closes
    w.reset();

    // Opened from the menu, a save leaves it open.
    open();
    enter(QStringLiteral("A-1"), {{1, QStringLiteral("1"), QStringLiteral("5")}});
    w->cmdNew_Click();
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 2);
    QVERIFY(w->isVisible());
}

void TestSaleWindow::numberingInTheWindow()
{
    Msg::ScriptGuard g;
    g.s.handler = [](const Msg::Box &b) { return b.text == QLatin1String("Do you want to Print Bill") ? QMessageBox::No : QMessageBox::Ok; };
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCash, {{1, 1, 5}}), Numbering::Automatic);
    s->setNumbering(QStringLiteral("Manual"));
    open();
    w->cmdNew_Click();
    QCOMPARE(w->txtVchNo->text(), QString());
    w->txtVchNo->setFocus();
    type(QStringLiteral("1"));
    key(Qt::Key_Tab);
    QCOMPARE(g.last().text, QStringLiteral("Vch No Already exists"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    g.clear();
    // A number after which none could follow is refused as it is left, and at Save.
    const QString tooLarge =
        QStringLiteral("Vch No 9223372036854775807 is too large: no further Vch No could follow it. Please enter a smaller Vch No.");
    g.clear();
    w->txtVchNo->setText(QStringLiteral("9223372036854775807"));
    key(Qt::Key_Tab);
    QCOMPARE(texts(g), QStringList{tooLarge});
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    g.clear();
    w->txtRegnNo->setText(QStringLiteral("A-1"));
    QVERIFY(w->LookupStudent());
    w->cboItemName->hidePopup();
    w->cboItemName->setCurrentIndex(0);
    w->txtQty->setText(QStringLiteral("1"));
    w->txtPrice->setText(QStringLiteral("5"));
    w->cmdAddItem_Click();
    w->cboItemName->hidePopup();
    w->cmdNew_Click();
    QCOMPARE(texts(g).value(0), tooLarge);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 1);
    g.clear();
    w->txtVchNo->setText(QStringLiteral("2"));
    w->cboTerms->setFocus();
    settle();
    QVERIFY(g.shown().isEmpty());
    g.answer(QMessageBox::Yes);
    w->cmdClose_Click();

    // Not required: grey and passed over by Tab.
    s->setNumbering(QStringLiteral("Not Required"));
    w->cmdNew_Click();
    QCOMPARE(w->txtVchNo->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
    w->dtpDate->setFocus();
    key(Qt::Key_Tab);
    QTRY_COMPARE(focusName(), QStringLiteral("cboTerms"));
}

void TestSaleWindow::closingAsks()
{
    Msg::ScriptGuard g;
    open();
    w->cmdNew_Click();
    g.answer(QMessageBox::No);
    QVERIFY(!w->close());   // the title bar asks as Close does
    QCOMPARE(g.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->mode(), EntryMode::Adding);
    g.answer(QMessageBox::Yes);
    w->cmdClose_Click();
    QCOMPARE(w->mode(), EntryMode::Idle);
    QCOMPARE(w->cmdClose->caption(), QStringLiteral("&Close"));
    const int n = int(g.shown().size());
    w->cmdClose_Click();   // idle: closes without a question
    QVERIFY(!w->isVisible());
    QCOMPARE(int(g.shown().size()), n);
}

void TestSaleWindow::itemMasterFromF3()
{
    Msg::ScriptGuard g;
    open();
    w->cmdNew_Click();
    w->cboItemName->setFocus();
    settle();
    w->cboItemName->hidePopup();
    QTest::keyClick(w->cboItemName, Qt::Key_F3);
    settle();
    auto *items = qobject_cast<frmItems *>(Workspace::openInstance(QStringLiteral("frmItems")));
    QVERIFY(items);
    items->txtItemName->setText(QStringLiteral("Atlas"));
    items->cmdSave_Click();
    // Coming back to the voucher window reads the item list again.
    items->close();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
    settle();
    w->cboItemName->hidePopup();
    QCOMPARE(w->cboItemName->itemText(0), QStringLiteral("Atlas"));
}

QTEST_MAIN(TestSaleWindow)
#include "tst_sale_window.moc"
