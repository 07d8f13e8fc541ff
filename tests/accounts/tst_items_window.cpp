// The item master driven as the office drives it: adding by keyboard, loading a row by
// double-click and updating it, deleting with the Delete key, and the refusals.
#include "SaleFixture.h"
#include "WindowWait.h"
#include "ZereZive.h"
#include "frmItems.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace Accounts;
using namespace SaleFixture;

using namespace WindowDriver;

namespace {
// The grid rows as "id|name|rate" texts.
QStringList gridRows(ZereZive *g)
{
    QStringList out;
    for (int r = 0; r < g->Rows(); ++r)
        out << g->CellText(r, 0) + QLatin1Char('|') + g->CellText(r, 1) + QLatin1Char('|') + g->CellText(r, 2);
    return out;
}
} // namespace

class TestItemsWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    std::unique_ptr<frmItems> w;
    void open()
    {
        w = std::make_unique<frmItems>();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
        settle();
    }

private slots:
    void init() { s = std::make_unique<School>(); }
    void cleanup()
    {
        w.reset();
        s.reset();
    }
    void addByKeyboard();
    void updateAndDelete();
    void refusals();
};

void TestItemsWindow::addByKeyboard()
{
    Msg::ScriptGuard g;
    open();
    QCOMPARE(gridRows(w->lv1), (QStringList{"4||9", "2|Notebook|12.5", "1|Pencil|5", "3|Uniform|450"}));
    QCOMPARE(w->cmdSave->caption(), QStringLiteral("&Save"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtItemName"));
    QTest::keyClicks(w->txtItemName, QStringLiteral("Ink'[#]pot"));   // ] ' # [ never reach the box
    QCOMPARE(w->txtItemName->text(), QStringLiteral("Inkpot"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtSalePrice"));
    QTest::keyClicks(w->txtSalePrice, QStringLiteral("1a2.5"));
    QCOMPARE(w->txtSalePrice->text(), QStringLiteral("12.5"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("cmdSave"));
    key(Qt::Key_Space);
    QCOMPARE(g.last().text, QStringLiteral("New Item has been Added."));
    QCOMPARE(g.last().title, QStringLiteral("Item Entry"));
    QCOMPARE(readItem(s->db(), 5)->name, QStringLiteral("Inkpot"));
    QCOMPARE(readItem(s->db(), 5)->salePrice, 12.5);
    QCOMPARE(w->txtItemName->text(), QString());
    QTRY_COMPARE(focusName(), QStringLiteral("txtItemName"));
    QCOMPARE(w->lv1->Rows(), 5);
    QCOMPARE(w->lv1->CellText(1, 1), QStringLiteral("Inkpot"));
    // An empty rate is stored as 0.
    w->txtItemName->setText(QStringLiteral("Inkpot"));
    w->cmdSave_Click();
    QCOMPARE(readItem(s->db(), 6)->salePrice, 0.0);
    QCOMPARE(w->lv1->Rows(), 6);   // equal names both listed
}

void TestItemsWindow::updateAndDelete()
{
    Msg::ScriptGuard g;
    saveMaterialVoucher(s->db(), voucherFor(s->db(), QStringLiteral("A-1"), kCash, {{2, 1, 12.5}}), Numbering::Automatic);
    open();
    // Double-click the Notebook row: its values in the boxes, Update.
    w->lv1->setFocus();
    w->lv1->SetRow(0);
    QTest::keyClick(w->lv1, Qt::Key_Down);   // row 1
    settle();
    QCOMPARE(w->lv1->Row(), 1);
    emit w->lv1->DblClick();
    QCOMPARE(w->mode(), EntryMode::Editing);
    QCOMPARE(w->cmdSave->caption(), QStringLiteral("&Update"));
    QCOMPARE(w->txtItemID->text(), QStringLiteral("2"));
    QCOMPARE(w->txtItemName->text(), QStringLiteral("Notebook"));
    QCOMPARE(w->txtSalePrice->text(), QStringLiteral("12.5"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtItemName"));
    w->txtItemName->setText(QStringLiteral("Ruled notebook"));
    w->txtSalePrice->setText(QStringLiteral("14"));
    w->cmdSave_Click();
    QCOMPARE(g.last().text, QStringLiteral("Item Updated successfully"));
    QCOMPARE(readItem(s->db(), 2)->name, QStringLiteral("Ruled notebook"));
    QCOMPARE(w->mode(), EntryMode::Adding);
    QCOMPARE(gridRows(w->lv1).value(2), QStringLiteral("2|Ruled notebook|14"));   // in its sorted place
    // The issued line keeps the name and price it was saved with.
    QCOMPARE(voucherItems(s->db(), 1).value(0).text("ItemName"), QStringLiteral("Notebook"));

    // Delete: asked with the name; No keeps it, Yes deletes it.
    w->lv1->SetRow(2);
    emit w->lv1->DblClick();   // edit mode
    w->lv1->setFocus();
    g.answer(QMessageBox::No);
    key(Qt::Key_Delete);
    QCOMPARE(g.last().text, QStringLiteral("Item Name: Ruled notebook\rAre you sure you want to Delete this Item?"));
    QVERIFY(readItem(s->db(), 2));
    g.answer(QMessageBox::Yes);
    key(Qt::Key_Delete);
    QCOMPARE(g.last().text, QStringLiteral("Item Deleted"));
    QVERIFY(!readItem(s->db(), 2));
    QCOMPARE(w->lv1->Rows(), 3);
    QCOMPARE(voucherItems(s->db(), 1).value(0).id("ItemId"), 2);
    // The boxes are empty and the mode stays Update: Update now says nothing is loaded.
    QCOMPARE(w->txtItemName->text(), QString());
    w->txtItemName->setText(QStringLiteral("Ghost"));
    w->cmdSave_Click();
    QCOMPARE(g.last().text, QStringLiteral("No Item has been selected to update\rDouble click properly on the item in the list"));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Items WHERE ItemName = 'Ghost'")), 0);
}

void TestItemsWindow::refusals()
{
    Msg::ScriptGuard g;
    open();
    w->cmdSave_Click();
    QCOMPARE(g.last().text, QStringLiteral("Fill up Item Name"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtItemName"));
    s->db().exec(QStringLiteral("DELETE FROM Items"));
    w->FillItemList();
    w->lv1->setFocus();
    key(Qt::Key_Delete);
    QCOMPARE(g.last().text, QStringLiteral("No Item to Delete."));
    // The first item of an empty table is item 1.
    w->txtItemName->setText(QStringLiteral("Chalk"));
    w->cmdSave_Click();
    QCOMPARE(readItem(s->db(), 1)->name, QStringLiteral("Chalk"));
    // A failing write keeps the typed text and reports the engine's error.
    s->db().exec(QStringLiteral("CREATE TRIGGER no_items BEFORE INSERT ON Items BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
    w->txtItemName->setText(QStringLiteral("Duster"));
    w->cmdSave_Click();
    QVERIFY(g.last().text.startsWith(QStringLiteral("Error No. : ")));
    QVERIFY(g.last().text.contains(QStringLiteral("database is locked")));
    QCOMPARE(w->txtItemName->text(), QStringLiteral("Duster"));
    QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Items")), 1);
}

QTEST_MAIN(TestItemsWindow)
#include "tst_items_window.moc"
