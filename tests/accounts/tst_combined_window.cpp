// The payment and receipt voucher window driven as a clerk drives it: a receipt for several
// students typed with the keyboard, lines taken back and deleted, refusals, browsing, saving a
// shown voucher again, deleting it, the question before discarding an entry and the kind switch.
#include "frmCombinedPayment.h"
#include "WindowWait.h"
#include "tst_ledger_fixture.h"
#include "WindowDriver.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace CombinedVoucher;
using namespace LedgerFixture;

using namespace WindowDriver;

// Drives one payment and receipt voucher window through real key presses, mouse clicks and direct
// calls, then checks the result in three places: the widgets, the recorded message boxes and the
// database. init() gives every test, and every data row, a fresh School with three students. A
// test stores what vouchers it needs with save() and then calls open(), which builds the window.
// Widgets are reached by object name through c(), box() and btn(), so the tests depend on the
// names set in the window. cleanup() destroys the window before the School whose database it works
// on.
class TestCombinedWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<School> s;
    // Declared after s, so it is also destroyed first if the test object goes away with both still
    // set.
    std::unique_ptr<frmCombinedPayment> w;

    // The name and the widget type must both match. findChild gives null otherwise, and the
    // callers use the result directly.
    template <class T> T *c(const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    QLineEdit *box(const char *name) { return c<QLineEdit>(name); }
    QPushButton *btn(const char *name) { return c<QPushButton>(name); }
    void open(RecordRequest::Kind kind)
    {
        // A second open() in the same test replaces the window, as browseChangeAndDelete() does
        // after its first window has closed. Key 0 asks for a new entry, while a nonzero key asks
        // for a stored voucher.
        w = std::make_unique<frmCombinedPayment>();
        w->openRecord({kind, 0});
        w->show();
        w->activateWindow();
        // Keyboard focus works only in an active window, and the typing helpers depend on focus.
        // Without this wait the first keys could be lost.
        QVERIFY(QTest::qWaitForWindowActive(w.get(), TestSupport::kWindowWaitMs));
        // A fixed date inside the financial year 01-04-2024 to 31-03-2025 lets vouchers be saved
        // whatever day the tests run.
        c<QDateEdit>("dtpDate")->setDate(QDate(2024, 6, 15));
    }
    // One line typed from the admission number box: Enter looks up, then amount, remark, Add.
    void typeLine(const QString &regnNo, const QString &amount, const QString &remark = QString())
    {
        // The keys go to whichever box has the focus, so this works only if each Enter moves on:
        // number to amount, then amount to remark. A refused admission number keeps the focus, and
        // the amount would then land in the number box. That is why lineRefusals() fills the boxes
        // itself for such numbers.
        box("txtRegnNo")->setFocus();
        box("txtRegnNo")->clear();
        settle();
        type(regnNo);
        key(Qt::Key_Return);
        type(amount);
        key(Qt::Key_Return);
        type(remark);
        QTest::mouseClick(btn("cmdAddItemDr"), Qt::LeftButton);
        settle();
    }
    // For COUNT queries: reads the single value of the result as an int, from the same database
    // the window saves to.
    int count(const QString &sql) { return s->db().scalar(sql).toInt(); }
    // A payment voucher of 50.00 for A1 stored by the rules (key 1).
    void storePayment()
    {
        // Goes through save() and not through the window, so no message box or window state is
        // involved. The key is 1 because init() has just made an empty database, and the tests
        // that ask for voucher 1 rely on this being the first one stored. 5000 paise are 50.00.
        Voucher v;
        v.tranType = QStringLiteral("Payment");
        v.date = QDate(2024, 6, 1);
        StudentLine l;
        lookupStudent(s->db(), QStringLiteral("A1"), &l);
        l.amountPaise = 5000;
        v.lines = {l};
        save(s->db(), v, true);
    }

private slots:
    // Runs before each test function and each data row, so voucher keys and numbers start from 1
    // every time. A1 and B2 are active. C3 is discontinued, for the refusal in lineRefusals().
    void init()
    {
        s = std::make_unique<School>();
        s->addStudent({1, "A1", "Asha", "Ravi", "V", "A", "Active"});
        s->addStudent({2, "B2", "Bala", "Suresh", "IV", "B", "Active"});
        s->addStudent({3, "C3", "Chitra", "Mohan", "IV", "A", "Discontinued"});
        // This is global state that outlives a test. rights() sets it to CLERK, so it must be set
        // again here or later tests would run with that clerk's rights.
        App::CurrentUserPosition = QStringLiteral("SUPER USER");
    }
    // Also runs after a failed test. The window goes first because it works on the School's
    // database.
    void cleanup()
    {
        w.reset();
        s.reset();
    }
    void receiptForSeveralStudents();
    void lineRefusals();
    void takeBackAndDelete();
    void browseChangeAndDelete();
    void entryInProgressAsksFirst();
    void kindSwitchSavesAsNew();
    void kindSwitchAsksWithEntryInProgress_data();
    void kindSwitchAsksWithEntryInProgress();
    void numberTakenAtSaveWhenTheBoxWasNeverEntered();
    void storedVoucherAsksFirst_data();
    void storedVoucherAsksFirst();
    void typedNumberNoneCanFollow();
    void outsideTheFinancialYear();
    void rights_data();
    void rights();
};

// Takes one receipt from the first Enter to the stored rows, then checks that the window is ready
// for the next one. The number box is entered by Enter here, unlike in
// numberTakenAtSaveWhenTheBoxWasNeverEntered().
void TestCombinedWindow::receiptForSeveralStudents()
{
    open(RecordRequest::Kind::ReceiptVoucher);
    // Add starts disabled. Text in the amount box is enough to enable it, as lineRefusals() shows:
    // there a click on Add with only an amount filled in is answered by a refusal.
    QVERIFY(!btn("cmdAddItemDr")->isEnabled());
    // Records the message boxes the window raises, so that their texts can be compared afterwards.
    // It must exist before the first action that may raise one.
    Msg::ScriptGuard g;
    // Enter walks the entry: date, number (proposed on entering), admission number.
    c<QDateEdit>("dtpDate")->setFocus();
    settle();
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    QCOMPARE(box("txtVchNo")->text(), QStringLiteral("1"));
    key(Qt::Key_Return);
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    typeLine(QStringLiteral("A1"), QStringLiteral("1000"), QStringLiteral("Books"));
    QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
    typeLine(QStringLiteral("B2"), QStringLiteral("250.5"));
    typeLine(QStringLiteral("A1"), QStringLiteral("0.125"));
    // Each line is held in whole paise before it is added up: 1000 gives 100000, 250.5 gives 25050
    // and 0.125 gives 12, together 125062 or 1250.62. The half paisa is not rounded up.
    QCOMPARE(box("txtTotalDrAmount")->text(), QStringLiteral("1250.62"));
    // Item 2 is the third line typed and column 6 holds its amount, already cut to whole paise.
    QCOMPARE(c<QTreeWidget>("LVDr")->topLevelItem(2)->text(6), QStringLiteral("0.12"));
    // After Enter the browse buttons wait for the entry to end.
    QVERIFY(!btn("cmdFirst")->isEnabled());
    box("txtLongNarration")->setFocus();
    type(QStringLiteral("Term fees"));
    // The first F2 only moves the focus to Save. The test waits for that move, since the second F2
    // saves only when Save has the focus.
    key(Qt::Key_F2);
    QTRY_COMPARE(focusName(), QStringLiteral("cmdSave"));
    key(Qt::Key_F2);   // F2 on Save saves
    QCOMPARE(texts(g), QStringList{QStringLiteral("Receipt Transaction Saved")});
    // The database held no voucher before, so the first row is the one just saved.
    const Row h = *s->db().first(QStringLiteral("SELECT * FROM Voucher"));
    QCOMPARE(h.text("TransactionType"), QStringLiteral("Receipt"));
    QCOMPARE(h.text("LongNarration"), QStringLiteral("Term fees"));
    QCOMPARE(h.amount("TotalAmount"), 1250.62);
    QCOMPARE(h.amount("VchNo"), 1.0);   // automatic numbering, taken at save
    // The type, the number and the side are stored on every line as well as on the header. Receipt
    // lines are on side C, payment lines on side D.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE DC = 'C' AND TranType = 'Receipt' AND VchNo = 1")), 3);
    // A1 has two lines, the first with a remark and the third without. Ordering by rowid makes the
    // query return the one inserted first.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT ShortNarration FROM Tran WHERE StudentID = 1 ORDER BY rowid")).toString(),
             QStringLiteral("Books"));
    // Ready for the next voucher of the same kind.
    QVERIFY(w->lines().isEmpty());
    // After a save the total is empty. After the last line is deleted by hand it reads 0, as
    // takeBackAndDelete() checks.
    QVERIFY(box("txtTotalDrAmount")->text().isEmpty());
    QVERIFY(btn("cmdFirst")->isEnabled());
    QVERIFY(!w->hasEntryInProgress());
    // The date is the part of the entry that survives a save. Lines, total and number start
    // afresh.
    QCOMPARE(c<QDateEdit>("dtpDate")->date(), QDate(2024, 6, 15));
    // Entering the number box proposes the next receipt number.
    box("txtVchNo")->setFocus();
    settle();
    QCOMPARE(box("txtVchNo")->text(), QStringLiteral("2"));
}

// Tries each way a line can be refused and checks both the message and what stays in the boxes,
// then tries Save with no lines at all.
void TestCombinedWindow::lineRefusals()
{
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    // No student looked up.
    box("txtAmount")->setText(QStringLiteral("100"));
    QTest::mouseClick(btn("cmdAddItemDr"), Qt::LeftButton);
    box("txtAmount")->clear();
    // The lookup succeeds and only the amount is refused, so the student must still be shown
    // afterwards.
    typeLine(QStringLiteral("A1"), QString());   // empty amount
    QCOMPARE(box("txtStudent1")->text(), QStringLiteral("Asha"));
    // Unknown and discontinued students: refused, the focus stays, the student part is cleared.
    for (const char *regn : {"ZZ", "C3"}) {
        // The box is filled directly because a refused lookup keeps the focus here. The Add click
        // that follows shows that the earlier A1 lookup no longer counts, since it is refused for
        // want of a student.
        box("txtRegnNo")->setFocus();
        box("txtRegnNo")->setText(QString::fromLatin1(regn));
        key(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        QVERIFY(box("txtStudent1")->text().isEmpty());
        box("txtAmount")->setText(QStringLiteral("5"));
        QTest::mouseClick(btn("cmdAddItemDr"), Qt::LeftButton);
    }
    // Six messages in order: Add without a student, A1 without an amount, then for ZZ and for C3
    // the refused lookup followed by the refused Add.
    QCOMPARE(texts(g), (QStringList{"Student is not Valid", "Amount is not Valid", "No Student Found for this Registration No.",
                                    "Student is not Valid", "Student has been discontinued and can not be entered",
                                    "Student is not Valid"}));
    QVERIFY(box("txtStudent1")->text().isEmpty());
    QVERIFY(w->lines().isEmpty());
    // A student looked up, then the admission number changed by hand: not that student.
    g.clear();
    typeLine(QStringLiteral("A1"), QStringLiteral("5"));
    QCOMPARE(w->lines().size(), 1);
    box("txtRegnNo")->setFocus();
    type(QStringLiteral("B2"));
    key(Qt::Key_Return);
    // B2 was looked up successfully, but the box now reads B. A looked-up student counts only
    // while the box still holds that student's number, so Add must refuse and the list stays at
    // the one A1 line.
    box("txtRegnNo")->setText(QStringLiteral("B"));
    box("txtAmount")->setText(QStringLiteral("5"));
    QTest::mouseClick(btn("cmdAddItemDr"), Qt::LeftButton);
    QCOMPARE(texts(g), QStringList{QStringLiteral("Student is not Valid")});
    QCOMPARE(w->lines().size(), 1);
    // Save with no lines keeps what was typed.
    g.clear();
    // DeleteLine() works on the current item, so the first line is made current on every pass. The
    // loop ends when the list is empty.
    while (!w->lines().isEmpty()) {
        c<QTreeWidget>("LVDr")->setCurrentItem(c<QTreeWidget>("LVDr")->topLevelItem(0));
        w->DeleteLine();
    }
    // Filled in before the refused Save, so that the last checks can tell a kept entry from an
    // emptied one.
    box("txtLongNarration")->setText(QStringLiteral("kept"));
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    QCOMPARE(g.last().text, QStringLiteral("No Entry to Save"));
    QCOMPARE(g.last().title, QStringLiteral("Entry Not Saved"));
    QCOMPARE(box("txtLongNarration")->text(), QStringLiteral("kept"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);
}

// Moves a line from the list back into the boxes and into the list again, then deletes both lines
// with the keyboard. None of this may raise a message.
void TestCombinedWindow::takeBackAndDelete()
{
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    typeLine(QStringLiteral("A1"), QStringLiteral("1000"));
    typeLine(QStringLiteral("B2"), QStringLiteral("250.5"), QStringLiteral("Bus"));
    auto *list = c<QTreeWidget>("LVDr");
    // Double-click the second line: it goes back into the boxes.
    list->setCurrentItem(list->topLevelItem(1));
    // A real double-click starts with a single click, so both are sent. visualItemRect() gives
    // viewport coordinates, so the events go to the viewport and not to the tree itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->topLevelItem(1)).center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->topLevelItem(1)).center());
    settle();
    QCOMPARE(box("txtAmount")->text(), QStringLiteral("250.5"));
    QCOMPARE(box("txtShortNarration")->text(), QStringLiteral("Bus"));
    QCOMPARE(box("txtStudent1")->text(), QStringLiteral("Bala"));
    // Taking a line back removes it from the list and from the total at once: 1250.50 less 250.50
    // leaves 1000.
    QCOMPARE(box("txtTotalDrAmount")->text(), QStringLiteral("1000"));
    // No new lookup is needed: taking the line back restored the student along with the amount and
    // the remark.
    QTest::mouseClick(btn("cmdAddItemDr"), Qt::LeftButton);
    settle();
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("B2"));
    // Delete on the first line.
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(0));
    key(Qt::Key_Delete);
    // The A1 line of 1000 is gone and the B2 line of 250.50 remains.
    QCOMPARE(box("txtTotalDrAmount")->text(), QStringLiteral("250.5"));
    // No line is selected again in between, so the remaining line must have become current after
    // the first delete.
    key(Qt::Key_Delete);
    QCOMPARE(box("txtTotalDrAmount")->text(), QStringLiteral("0"));
    QVERIFY(g.shown().isEmpty());
}

// Covers the life of stored vouchers: browsing within one kind, changing a voucher under its own
// key, and deleting one after the question.
void TestCombinedWindow::browseChangeAndDelete()
{
    // Two saved payments and a receipt.
    for (const auto &[regn, kind] : {std::pair{"A1", "Payment"}, std::pair{"B2", "Payment"}, std::pair{"A1", "Receipt"}}) {
        // Stored in this order, the vouchers get key 1 (A1, payment), key 2 (B2, payment) and key
        // 3 (A1, receipt), each of 1000 paise or 10.00. The checks below use these keys.
        Voucher v;
        v.tranType = QString::fromLatin1(kind);
        v.date = QDate(2024, 6, 1);
        StudentLine l;
        lookupStudent(s->db(), QString::fromLatin1(regn), &l);
        l.amountPaise = 1000;
        v.lines = {l};
        save(s->db(), v, true);
    }
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    // The last voucher stored is the receipt with key 3, yet a payment window must stop at B2 with
    // key 2, because browsing stays within the window's kind.
    QTest::mouseClick(btn("cmdLast"), Qt::LeftButton);
    QCOMPARE(w->mode(), EntryMode::Editing);
    QCOMPARE(w->lines().value(0).student.regnNo, QStringLiteral("B2"));
    QCOMPARE(btn("cmdClose")->text(), QStringLiteral("&Cancel"));
    QVERIFY(btn("cmdDelete")->isEnabled());
    // Going past the end gives a message and leaves the shown voucher in place.
    QTest::mouseClick(btn("cmdNext"), Qt::LeftButton);
    QCOMPARE(g.last().text, QStringLiteral("No More Records"));
    QCOMPARE(g.last().title, QStringLiteral("That's All"));
    QCOMPARE(w->lines().value(0).student.regnNo, QStringLiteral("B2"));
    QTest::mouseClick(btn("cmdPrev"), Qt::LeftButton);
    QCOMPARE(w->lines().value(0).student.regnNo, QStringLiteral("A1"));
    // Change the shown voucher: add a line and save it again under the same key.
    g.clear();
    typeLine(QStringLiteral("B2"), QStringLiteral("7"));
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    QCOMPARE(texts(g), QStringList{QStringLiteral("Payment Transaction Saved")});
    // Saving again replaces the stored lines. If the old line were kept beside the new set there
    // would be three here.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 1")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 3);
    // The stored line of 10.00 plus the added 7.00.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT TotalAmount FROM Voucher WHERE VoucherID = 1")).toDouble(), 17.0);
    QTRY_VERIFY(!w->isVisible());   // a shown voucher saved again ends the window

    // Delete the other payment.
    open(RecordRequest::Kind::PaymentVoucher);
    g.clear();
    QTest::mouseClick(btn("cmdLast"), Qt::LeftButton);
    // Answers are queued before the click, since the question is raised and answered while the
    // click is being handled.
    g.answer(QMessageBox::No);
    QTest::mouseClick(btn("cmdDelete"), Qt::LeftButton);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 3);
    g.answer(QMessageBox::Yes);
    QTest::mouseClick(btn("cmdDelete"), Qt::LeftButton);
    // Since g was cleared, entry 0 is the question answered No, entry 1 the one answered Yes, and
    // the last is the confirmation.
    QCOMPARE(g.shown()[1].text, QStringLiteral("Date: 01-06-2024\rType: Payment\rAre you sure you want to Delete this Voucher?"));
    QCOMPARE(g.last().text, QStringLiteral("Voucher Deleted."));
    // Header and lines must go together, so both tables are checked for key 2.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE VoucherID = 2")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 2")), 0);
    // After a delete the window stays open and is ready for a new voucher. After saving a shown
    // voucher again it closes.
    QCOMPARE(w->mode(), EntryMode::Adding);
    QVERIFY(!btn("cmdDelete")->isEnabled());
    QCOMPARE(btn("cmdClose")->text(), QStringLiteral("&Close"));
}

// Tries each way out of an unsaved entry: Close, a browse button, the title bar and Esc. No must
// leave everything as it was, and Yes empties the entry.
void TestCombinedWindow::entryInProgressAsksFirst()
{
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    // A line added by mouse alone counts as an entry in progress.
    StudentLine l;
    // The boxes are set and the lookup is called without an Enter key. Enter would disable the
    // browse buttons, and the click on First below could then raise no question.
    box("txtRegnNo")->setText(QStringLiteral("A1"));
    w->LookUpStudent();
    box("txtAmount")->setText(QStringLiteral("10"));
    QTest::mouseClick(btn("cmdAddItemDr"), Qt::LeftButton);
    QVERIFY(w->hasEntryInProgress());
    g.answer(QMessageBox::No);
    QTest::mouseClick(btn("cmdClose"), Qt::LeftButton);
    QCOMPARE(g.last().text, QStringLiteral("Do you want to Cancel Transaction?"));
    QVERIFY(w->isVisible());
    g.answer(QMessageBox::No);
    QTest::mouseClick(btn("cmdFirst"), Qt::LeftButton);   // a browse command asks too
    QCOMPARE(w->lines().size(), 1);
    g.answer(QMessageBox::No);
    // The window stays visible because answering No makes it refuse the close.
    w->close();   // and the title bar
    QVERIFY(w->isVisible());
    // Esc: Yes empties the entry and enables browsing.
    g.answer(QMessageBox::Yes);
    box("txtLongNarration")->setFocus();
    key(Qt::Key_Escape);
    QVERIFY(w->lines().isEmpty());
    QVERIFY(!w->hasEntryInProgress());
    // One question each for Close, First, the title bar and Esc.
    QCOMPARE(g.shown().size(), 4);
    QTest::mouseClick(btn("cmdClose"), Qt::LeftButton);   // nothing in progress: closes without a question
    QCOMPARE(g.shown().size(), 4);
    QTRY_VERIFY(!w->isVisible());
}

// Switching the kind while a stored payment is shown keeps its lines but lets go of its key, so
// Save adds a second voucher and the payment is left as it was.
void TestCombinedWindow::kindSwitchSavesAsNew()
{
    storePayment();
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    QTest::mouseClick(btn("cmdFirst"), Qt::LeftButton);
    QCOMPARE(w->mode(), EntryMode::Editing);
    // The main window's "&Receipt" while the payment is shown.
    w->openRecord({RecordRequest::Kind::ReceiptVoucher, 0});
    QCOMPARE(c<QLabel>("lblHeader")->text(), QStringLiteral("RECEIPT"));
    QCOMPARE(w->windowTitle(), QStringLiteral("RECEIPT"));
    QCOMPARE(w->mode(), EntryMode::Adding);
    QVERIFY(!btn("cmdDelete")->isEnabled());
    // Nothing is typed before this Save, so the receipt's line is the one carried over from the
    // payment.
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    QCOMPARE(g.last().text, QStringLiteral("Receipt Transaction Saved"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 2);
    // The same line is now stored twice: on side C under the new key 2, and still on side D under
    // key 1.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 2 AND DC = 'C'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VoucherID = 1 AND DC = 'D'")), 1);
}

void TestCombinedWindow::kindSwitchAsksWithEntryInProgress_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("Yes changes the kind") << true;
    QTest::newRow("No keeps the entry as it is") << false;
}

// Switching the kind with unsaved lines asks first. Both answers keep the lines, and only the kind
// differs.
void TestCombinedWindow::kindSwitchAsksWithEntryInProgress()
{
    QFETCH(bool, answerYes);
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    typeLine(QStringLiteral("A1"), QStringLiteral("100"));
    QVERIFY(w->hasEntryInProgress());
    g.answer(answerYes ? QMessageBox::Yes : QMessageBox::No);
    w->openRecord({RecordRequest::Kind::ReceiptVoucher, 0});
    QCOMPARE(g.shown().size(), 1);
    // The question names both kinds, the one on screen and the one asked for.
    QCOMPARE(g.last().text, QStringLiteral("The PAYMENT on screen is not saved yet.\rChange it into a RECEIPT?"));
    QCOMPARE(w->kind(), answerYes ? Kind::Receipt : Kind::Payment);
    QCOMPARE(c<QLabel>("lblHeader")->text(), answerYes ? QStringLiteral("RECEIPT") : QStringLiteral("PAYMENT"));
    QCOMPARE(w->lines().size(), 1);   // the lines stay either way
    // Choosing the kind already shown asks nothing.
    g.clear();
    // Asks for the kind that the previous answer left on screen, so there is nothing to change and
    // nothing to ask.
    w->openRecord({answerYes ? RecordRequest::Kind::ReceiptVoucher : RecordRequest::Kind::PaymentVoucher, 0});
    QVERIFY(g.shown().isEmpty());
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    // The kind on screen at Save is the kind stored. There is just one voucher, so no condition is
    // needed.
    QCOMPARE(s->db().scalar(QStringLiteral("SELECT TransactionType FROM Voucher")).toString(),
             answerYes ? QStringLiteral("Receipt") : QStringLiteral("Payment"));
}

// Under automatic numbering a voucher saved without the cursor ever entering the number box gets
// the next number at Save, and the box shows it; no voucher is stored under 0.
void TestCombinedWindow::numberTakenAtSaveWhenTheBoxWasNeverEntered()
{
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    QStringList shownNumbers;
    // The number has to be read while the saved message is up, because the box is empty again once
    // the save has finished. The handler also answers each box with OK.
    g.s.handler = [&](const Msg::Box &) {
        shownNumbers << box("txtVchNo")->text();
        return QMessageBox::Ok;
    };
    for (int i = 0; i < 2; ++i) {
        typeLine(QStringLiteral("A1"), QStringLiteral("100"));
        // Holds on the second pass too: the first save leaves the box empty and does not propose 2
        // until the box is entered.
        QVERIFY(box("txtVchNo")->text().isEmpty());
        QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    }
    QCOMPARE(texts(g), (QStringList{QStringLiteral("Payment Transaction Saved"), QStringLiteral("Payment Transaction Saved")}));
    QCOMPARE(shownNumbers, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE VchNo = 0")), 0);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VchNo = 1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE VchNo = 2")), 1);
}

void TestCombinedWindow::storedVoucherAsksFirst_data()
{
    QTest::addColumn<bool>("answerYes");
    QTest::newRow("Yes shows the stored voucher") << true;
    QTest::newRow("No keeps the entry") << false;
}

// A stored voucher asked for by its id takes the place of an entry in progress only after the
// question every record window asks.
void TestCombinedWindow::storedVoucherAsksFirst()
{
    // The stored voucher belongs to A1 and the typed line to B2. Each has one line, so the
    // admission number tells which of them is on screen.
    QFETCH(bool, answerYes);
    storePayment();
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    typeLine(QStringLiteral("B2"), QStringLiteral("100"));
    g.answer(answerYes ? QMessageBox::Yes : QMessageBox::No);
    // The nonzero key asks for the stored voucher. The kind is unchanged, so this is the general
    // cancel question and not the one about changing the kind.
    w->openRecord({RecordRequest::Kind::PaymentVoucher, 1});
    QCOMPARE(texts(g), QStringList{QStringLiteral("Do you want to Cancel Transaction?")});
    QCOMPARE(w->mode(), answerYes ? EntryMode::Editing : EntryMode::Adding);
    QCOMPARE(w->lines().size(), 1);
    QCOMPARE(w->lines()[0].student.regnNo, answerYes ? QStringLiteral("A1") : QStringLiteral("B2"));
    QCOMPARE(w->hasEntryInProgress(), !answerYes);
    // Nothing in progress: the voucher is shown without a question.
    if (answerYes) {
        g.clear();
        // A voucher that has just been loaded does not count as an entry in progress, so asking
        // for it again raises nothing.
        w->openRecord({RecordRequest::Kind::PaymentVoucher, 1});
        QVERIFY(g.shown().isEmpty());
        QCOMPARE(w->mode(), EntryMode::Editing);
    }
}

// A number after which no voucher number could follow is refused when it is typed and again at
// Save, naming the box and going back to it; nothing is stored.
void TestCombinedWindow::typedNumberNoneCanFollow()
{
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    typeLine(QStringLiteral("A1"), QStringLiteral("100"));
    // The number is the largest signed 64-bit value, so adding one to it would overflow.
    const QString refusal =
        QStringLiteral("Vch No 9223372036854775807 is too large: no further Vch No could follow it. Please enter a smaller Vch No.");
    box("txtVchNo")->setFocus();
    settle();
    type(QStringLiteral("9223372036854775807"));
    // Clicking another box takes the focus away from the number box, which sets off the check. The
    // focus then has to come back.
    click(box("txtLongNarration"));
    QCOMPARE(texts(g), QStringList{refusal});
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    // Put in the box without the cursor passing through it, the number is refused at Save.
    box("txtLongNarration")->setFocus();
    settle();
    box("txtVchNo")->setText(QStringLiteral("9223372036854775807"));
    // Cleared after the focus has moved and the number has been set, so the comparison below sees
    // just what Save raises.
    g.clear();
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    settle();
    QCOMPARE(texts(g), QStringList{refusal});
    QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);
    QCOMPARE(w->lines().size(), 1);
}

// Checks the end of the financial year on both sides: 1 April 2025 is refused and 31 March 2025 is
// accepted.
void TestCombinedWindow::outsideTheFinancialYear()
{
    open(RecordRequest::Kind::PaymentVoucher);
    Msg::ScriptGuard g;
    typeLine(QStringLiteral("A1"), QStringLiteral("10"));
    c<QDateEdit>("dtpDate")->setDate(QDate(2025, 4, 1));
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    QCOMPARE(g.last().icon, Msg::Icon::Critical);
    // Compares only the end of the message, which states the allowed range.
    QVERIFY(g.last().text.endsWith(QStringLiteral("Date must be within 01-04-2024 and 31-03-2025")));
    QCOMPARE(w->lines().size(), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);
    // The refused Save kept the line, so correcting the date is enough and nothing is typed again.
    c<QDateEdit>("dtpDate")->setDate(QDate(2025, 3, 31));
    QTest::mouseClick(btn("cmdSave"), Qt::LeftButton);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 1);
}

void TestCombinedWindow::rights_data()
{
    // The first four columns are written to the clerk's profile row. The other four say what must
    // be seen: Save on opening, whether a voucher can be shown, then Save and Delete while it is
    // shown.
    QTest::addColumn<QString>("add");
    QTest::addColumn<QString>("modify");
    QTest::addColumn<QString>("del");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("saveAtLoad");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("saveShown");
    QTest::addColumn<bool>("deleteShown");
    QTest::newRow("all allowed") << "Y" << "Y" << "Y" << "Y" << true << true << true << true;
    QTest::newRow("no add: Save hidden until Modify Y shows it") << "N" << "Y" << "Y" << "Y" << false << true << true << true;
    // Read with the row above: Modify Y brings back a Save button hidden by Add N, while an empty
    // Modify leaves it hidden.
    QTest::newRow("no add, modify not set") << "N" << "" << "Y" << "Y" << false << true << false << true;
    QTest::newRow("no modify") << "Y" << "N" << "Y" << "Y" << true << true << false << true;
    QTest::newRow("no delete") << "Y" << "Y" << "N" << "Y" << true << true << true << false;
    // With no voucher shown, rights() skips the last two checks, so those two values have no
    // effect in this row.
    QTest::newRow("no view: nothing is shown") << "Y" << "Y" << "Y" << "N" << true << false << true << true;
}

void TestCombinedWindow::rights()
{
    QFETCH(QString, add);
    QFETCH(QString, modify);
    QFETCH(QString, del);
    QFETCH(QString, view);
    QFETCH(bool, saveAtLoad);
    QFETCH(bool, shown);
    QFETCH(bool, saveShown);
    QFETCH(bool, deleteShown);
    App::CurrentUserPosition = QStringLiteral("CLERK");
    // The row must exist before open(), since the Save button is checked as soon as the window is
    // up. Its Position must equal the CLERK set above. Add and Delete are SQL keywords and
    // therefore quoted.
    s->db().exec(QStringLiteral("INSERT INTO UserProfile (Position, Entry, \"Add\", Modify, \"Delete\", View, Print) "
                                "VALUES ('CLERK', 'Account Vouchers', ?, ?, ?, ?, 'Y')"),
                 {add, modify, del, view});
    Voucher v;
    v.tranType = QStringLiteral("Payment");
    v.date = QDate(2024, 6, 1);
    StudentLine l;
    lookupStudent(s->db(), QStringLiteral("A1"), &l);
    l.amountPaise = 100;
    v.lines = {l};
    // Stored directly, so there is a voucher to browse to even in the rows where the clerk may not
    // add one.
    save(s->db(), v, true);
    open(RecordRequest::Kind::PaymentVoucher);
    // isVisibleTo() tells whether the button itself is hidden within the window, whatever the
    // state of the window on screen.
    QCOMPARE(btn("cmdSave")->isVisibleTo(w.get()), saveAtLoad);
    Msg::ScriptGuard g;
    QTest::mouseClick(btn("cmdFirst"), Qt::LeftButton);
    QCOMPARE(w->mode() == EntryMode::Editing, shown);
    if (shown) {
        QCOMPARE(btn("cmdSave")->isVisibleTo(w.get()), saveShown);
        QCOMPARE(btn("cmdDelete")->isVisibleTo(w.get()), deleteShown);
    }
}

QTEST_MAIN(TestCombinedWindow)
#include "tst_combined_window.moc"
