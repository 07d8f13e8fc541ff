// A clerk's day from the keyboard alone, in the main window: two fee receipts one after the other
// (F5, typing, Enter, Alt+S, the slip question, Return for the next), two miscellaneous receipts, two
// stored receipts changed from the fees register, two payment vouchers and two material issues, and
// a report printed and exported to PDF; a number refused once as its box is left; every window
// opening with the keyboard in it. Every key goes to the control with the focus, as the keyboard
// sends it; each step says where the focus is and what was stored. The message boxes take the focus
// while they are up, as boxes on a display without a window manager do.
#include "BoxesShown.h"
#include "AccountRules.h"
#include "MainWindowUp.h"
#include "MdiMain.h"
#include "Messages.h"
#include "ProgramWindows.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "frmCRViewer.h"
#include "../receipts/ReceiptFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace WindowDriver;

namespace {
} // namespace

class TestKeyboardDay : public QObject {
    Q_OBJECT
    std::unique_ptr<ReceiptFixture::School> s;
    QPointer<MdiMain> main;
    bool slipYes = false;

    // Shift+Tab until the control named has the focus (a few presses at most).
    void backTo(const QString &name) { WindowDriver::tabTo(name, 30, true); }
    qint64 count(const QString &sql) { return s->count(sql); }
    // Answers the boxes as the clerk does: the slip (or bill) question as `slipYes` says, OK otherwise.
    void answerBoxes(Msg::ScriptGuard &g)
    {
        boxesTakeTheFocus(g, [this](const Msg::Box &b) {
            if (b.buttons & QMessageBox::Yes)
                return slipYes ? QMessageBox::Yes : QMessageBox::No;
            return QMessageBox::Ok;
        });
    }

private slots:
    void init()
    {
        s = std::make_unique<ReceiptFixture::School>();
        QVERIFY(ReceiptFixture::installSlipLayout());
        s->db().exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice) VALUES (1, 'Pencil', 5), (2, 'Notebook', 12.5)"));
        main = MainWindowUp::open();
        QVERIFY(main->isActiveWindow());
        slipYes = false;
    }
    void cleanup()
    {
        MainWindowUp::close(main);
        s.reset();
    }

    void everyWindowOpensWithTheKeyboardInIt_data();
    void everyWindowOpensWithTheKeyboardInIt();
    void feeReceiptsOneAfterAnother();
    void miscReceiptsOneAfterAnother();
    void storedReceiptsChangedOneAfterAnother();
    void paymentVouchersOneAfterAnother();
    void materialIssuesOneAfterAnother();
    void reportPrintedToPdf_data();
    void reportPrintedToPdf();
    void typedNumberRefusedOnce_data();
    void typedNumberRefusedOnce();
};

void TestKeyboardDay::everyWindowOpensWithTheKeyboardInIt_data()
{
    QTest::addColumn<QString>("window");
    Workspace::clearWindows();
    registerProgramWindows();
    for (const QString &key : Workspace::windowKeys())
        QTest::newRow(qPrintable(key)) << key;
}

// Every child window opens with the keyboard on a control of its own that takes it (not on a
// disabled control, nor left in the strip or the menu bar), where Return begins the work and never
// closes the window.
void TestKeyboardDay::everyWindowOpensWithTheKeyboardInIt()
{
    QFETCH(QString, window);
    Msg::ScriptGuard g;
    QWidget *w = Workspace::openWindow(window);
    settleClosing();
    if (!w || !main->childWindows().contains(w))
        QSKIP("not a child window of the main window");
    QWidget *focus = QApplication::focusWidget();
    // The open list of a list box that drops down as it takes the focus stands for the list box.
    for (QWidget *p = focus; p; p = p->parentWidget())
        if (auto *combo = qobject_cast<QComboBox *>(p))
            focus = combo;
    QVERIFY2(focus && w->isAncestorOf(focus), qPrintable(focusAt()));
    QVERIFY2(focus->isEnabled() && focus->isVisible() && (focus->focusPolicy() & Qt::TabFocus), qPrintable(focusAt()));
    if (QWidget *list = QApplication::activePopupWidget())
        list->close();
    // The first key the clerk presses begins the work; it never closes the window.
    const QPointer<QWidget> open = w;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    settleClosing();
    QVERIFY2(open && open->isVisible(), "Return closed the window");
    if (QWidget *list = QApplication::activePopupWidget())
        list->close();
    // Opened again while open, it comes to the front with the keyboard where it was.
    focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_Tab);
    settleClosing();
    const QString moved = focusName();
    if (QWidget *list = QApplication::activePopupWidget())
        list->close();
    QVERIFY(Workspace::openWindow(QStringLiteral("frmFeesTransaction")));
    settleClosing();
    if (Workspace::openInstance(window) == w && w->isVisible()) {
        QCOMPARE(Workspace::openWindow(window), w);
        settleClosing();
        QTRY_COMPARE(focusName(), moved);
    }
}

// F5 opens the fee receipt on Add; two receipts are taken with the keys alone, the second with its
// slip shown and closed with Escape, and each time Return begins the next one.
void TestKeyboardDay::feeReceiptsOneAfterAnother()
{
    Msg::ScriptGuard g;
    answerBoxes(g);
    press(Qt::Key_F5);
    QCOMPARE(focusAt(), QStringLiteral("frmFeesTransaction/cmdAdd"));
    for (int receipt = 1; receipt <= 2; ++receipt) {
        slipYes = receipt == 2;
        g.clear();
        press(Qt::Key_Return);   // Add
        QCOMPARE(focusAt(), QStringLiteral("frmFeesTransaction/dtpDate"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtReceiptNo"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        type(QStringLiteral("A-1"));
        press(Qt::Key_Return);   // the student and the months still due
        QTRY_COMPARE(focusName(), QStringLiteral("lv2"));
        press(Qt::Key_Space);    // the first month due ticked
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cmdOK"));
        press(Qt::Key_Return);   // the grid
        QTRY_COMPARE(focusName(), QStringLiteral("lv1"));
        press(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(texts(g), (QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}));
        if (receipt == 2) {
            // The slip's viewer has the keyboard; Escape closes it.
            QCOMPARE(focusAt(), QStringLiteral("frmCRViewer/CRViewer1"));
            press(Qt::Key_Escape);
        }
        // Return begins the next receipt.
        QCOMPARE(focusAt(), QStringLiteral("frmFeesTransaction/cmdAdd"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), receipt);
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE StudentID = 1 AND ReceiptNo = 1 AND MonthsSelected = 'Apr '")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE StudentID = 1 AND ReceiptNo = 2 AND MonthsSelected = 'May '")), 1);
}

// Ctrl+M opens the miscellaneous receipt on Add; two receipts of a fee head and an amount each.
void TestKeyboardDay::miscReceiptsOneAfterAnother()
{
    Msg::ScriptGuard g;
    answerBoxes(g);
    press(Qt::Key_M, Qt::ControlModifier);
    QCOMPARE(focusAt(), QStringLiteral("frmMiscFeesReceipt/cmdAdd"));
    for (int receipt = 1; receipt <= 2; ++receipt) {
        g.clear();
        press(Qt::Key_Return);   // Add
        QCOMPARE(focusAt(), QStringLiteral("frmMiscFeesReceipt/dtpDate"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        type(receipt == 1 ? QStringLiteral("A-1") : QStringLiteral("D-4"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cboFeesName"));   // its list open
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);   // Tuition
        QTRY_COMPARE(focusName(), QStringLiteral("txtAmount"));
        type(receipt == 1 ? QStringLiteral("1500") : QStringLiteral("700"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cmdAddItem"));
        press(Qt::Key_Return);   // the line added; the fee head list again
        press(Qt::Key_Escape);   // its list shut
        QTRY_COMPARE(focusName(), QStringLiteral("cboFeesName"));
        press(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(texts(g), (QStringList{QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}));
        QCOMPARE(focusAt(), QStringLiteral("frmMiscFeesReceipt/cmdAdd"));
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE OT1 = 'Misc' AND StudentID = 1 AND ReceiptNo = 1 AND TotalFees = 1550")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE OT1 = 'Misc' AND StudentID = 5 AND ReceiptNo = 2 AND TotalFees = 700")), 1);
}

// Two stored receipts changed one after the other from the fees register: Enter on a row opens it,
// Alt+U stores the change, Return closes the window and the register has the keyboard again.
void TestKeyboardDay::storedReceiptsChangedOneAfterAnother()
{
    for (int n = 1; n <= 2; ++n) {
        Receipts::ReceiptEntry e = ReceiptFixture::entryFor(s->db(), ReceiptFixture::A1, {n == 1 ? 4 : 5});
        QVERIFY(Receipts::saveReceipt(s->db(), e).ok());
    }
    Msg::ScriptGuard g;
    answerBoxes(g);
    press(Qt::Key_R, Qt::ControlModifier);   // the fees register
    press(Qt::Key_O, Qt::AltModifier);       // listed
    tabTo(QStringLiteral("lv1"));
    press(Qt::Key_Home);
    for (int receipt = 1; receipt <= 2; ++receipt) {
        g.clear();
        press(Qt::Key_Return);   // the receipt of the row opens
        QCOMPARE(focusAt(), QStringLiteral("frmFeesTransactionModify/dtpDate"));
        tabTo(QStringLiteral("txtReason"));
        type(QStringLiteral("Corrected %1").arg(receipt));
        press(Qt::Key_U, Qt::AltModifier);
        QCOMPARE(texts(g), QStringList{QStringLiteral("Fees Updated")});
        QCOMPARE(focusAt(), QStringLiteral("frmFeesTransactionModify/cmdClose"));
        press(Qt::Key_Return);   // closed: back in the register's list
        QCOMPARE(focusAt(), QStringLiteral("frmFeesRegister/lv1"));
        press(Qt::Key_Down);
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE ReceiptNo = 1 AND Reason = 'Corrected 1'")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE ReceiptNo = 2 AND Reason = 'Corrected 2'")), 1);
}

// Transaction > Payment from the menu by its keys; two payment vouchers, each begun again at the date.
void TestKeyboardDay::paymentVouchersOneAfterAnother()
{
    Msg::ScriptGuard g;
    answerBoxes(g);
    press(Qt::Key_T, Qt::AltModifier);
    press(Qt::Key_P);
    QCOMPARE(focusAt(), QStringLiteral("frmCombinedPayment/dtpDate"));
    for (int voucher = 1; voucher <= 2; ++voucher) {
        g.clear();
        type(QStringLiteral("15062024"));   // a day of the school's financial year
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtVchNo"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        type(voucher == 1 ? QStringLiteral("A-1") : QStringLiteral("D-4"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtAmount"));
        type(voucher == 1 ? QStringLiteral("250") : QStringLiteral("75"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cmdAddItemDr"));
        press(Qt::Key_Return);   // the line added
        press(Qt::Key_S, Qt::AltModifier);
        QCOMPARE(texts(g), QStringList{QStringLiteral("Payment Transaction Saved")});
        QCOMPARE(focusAt(), QStringLiteral("frmCombinedPayment/dtpDate"));
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE TransactionType = 'Payment'")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE TranType = 'Payment' AND VchNo = 1 AND StudentID = 1 AND Amount = 250")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Tran WHERE TranType = 'Payment' AND VchNo = 2 AND StudentID = 5 AND Amount = 75")), 1);
}

// Transaction > Materials Issue by its keys; two issues of notebooks, each begun again with Return on New.
void TestKeyboardDay::materialIssuesOneAfterAnother()
{
    Msg::ScriptGuard g;
    answerBoxes(g);
    press(Qt::Key_T, Qt::AltModifier);
    press(Qt::Key_I);
    QCOMPARE(focusAt(), QStringLiteral("frmSale1/cmdNew"));
    for (int voucher = 1; voucher <= 2; ++voucher) {
        g.clear();
        press(Qt::Key_Return);   // New
        QCOMPARE(focusAt(), QStringLiteral("frmSale1/dtpDate"));
        tabTo(QStringLiteral("txtRegnNo"));
        type(voucher == 1 ? QStringLiteral("A-1") : QStringLiteral("D-4"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cboItemName"));
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        press(Qt::Key_N);   // Notebook
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtQty"));
        type(QString::number(voucher + 1));
        tabTo(QStringLiteral("cmdAddItem"));
        press(Qt::Key_Return);   // the line added
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        press(Qt::Key_S, Qt::AltModifier);
        QVERIFY2(texts(g).contains(QStringLiteral("Material Transaction Saved")), qPrintable(texts(g).join(QLatin1Char('|'))));
        QCOMPARE(focusAt(), QStringLiteral("frmSale1/cmdNew"));
    }
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE VoucherID IN (SELECT VoucherID FROM \"Transaction\")")), 2);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE ItemId = 2 AND Qty = 2 AND Subtotal = 25")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE ItemId = 2 AND Qty = 3 AND Subtotal = 37.5")), 1);
}

void TestKeyboardDay::reportPrintedToPdf_data()
{
    QTest::addColumn<int>("receipts");
    QTest::newRow("a few receipts") << 3;
    // Enough rows for the progress box over the program while the report is made.
    QTest::newRow("behind a progress box") << 2100;
}

// Ctrl+I, Alt+O and Alt+P show the receipt book in the viewer with the keyboard on its pages, also
// after a progress box over the program; Alt+E writes the PDF.
void TestKeyboardDay::reportPrintedToPdf()
{
    QFETCH(int, receipts);
    {
        Transaction tx(s->db());
        for (int n = 1; n <= receipts; ++n)
            SchoolBuilder(s->db()).receipt(Record()
                                               .set("VoucherID", n)
                                               .set("ReceiptNo", n)
                                               .set("StudentID", 1)
                                               .set("RegnNo", QStringLiteral("A-1"))
                                               .set("FirstName", QStringLiteral("Asha"))
                                               .set("Date", QStringLiteral("2024-05-10"))
                                               .set("TotalFees", 100)
                                               .set("NetFees", 100)
                                               .set("ReceiptAmt", 100)
                                               .set("BalAmt", 0));
        tx.commit();
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("register.pdf"));
    frmCRViewer::setSaveChooser([&](QWidget *, const QString &) { return pdf; });
    frmCRViewer::setFileOpener([](const QString &) {});
    frmCRViewer::setProgressTiming(0, 0);
    const auto restore = qScopeGuard([] {
        frmCRViewer::setSaveChooser({});
        frmCRViewer::setFileOpener({});
        frmCRViewer::setProgressTiming(500, 30);
    });
    Msg::ScriptGuard g;
    answerBoxes(g);
    BoxesShown progress;
    press(Qt::Key_I, Qt::ControlModifier);   // the receipt book
    press(Qt::Key_O, Qt::AltModifier);
    press(Qt::Key_P, Qt::AltModifier);
    QVERIFY(progress.count > 0);   // every print is one task under the box, which shows at once here
    QVERIFY(frmCRViewer::instance());
    QCOMPARE(focusAt(), QStringLiteral("frmCRViewer/CRViewer1"));
    QTRY_COMPARE(QApplication::activeWindow(), main.data());
    press(Qt::Key_E, Qt::AltModifier);
    QVERIFY2(g.shown().isEmpty(), qPrintable(texts(g).join(QLatin1Char('|'))));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(5).startsWith("%PDF"));
}

void TestKeyboardDay::typedNumberRefusedOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("number");   // typed as it stands
    QTest::addColumn<QString>("leaving");  // "Tab", or the access key of the window's Save
    QTest::addColumn<QString>("refusal");  // the box, when it is the number's
    const QString tooLarge = QStringLiteral("Receipt No. 9223372036854775807 is too large: no further Receipt No. could follow it. "
                                            "Please enter a smaller Receipt No.");
    const QString notWhole = QStringLiteral("Please enter a Receipt No. (a whole number above 0).");
    const QString used = QStringLiteral("Receipt No. 1 has already been used. Please enter another Receipt No.");
    const QString vchTooLarge =
        QStringLiteral("Vch No 9223372036854775807 is too large: no further Vch No could follow it. Please enter a smaller Vch No.");
    for (const char *w : {"frmFeesTransaction", "frmMiscFeesReceipt", "frmFeesTransactionModify"}) {
        const QString save = QString::fromLatin1(w) == QLatin1String("frmFeesTransactionModify") ? QStringLiteral("Alt+U") : QStringLiteral("Alt+S");
        for (const char *leaving : {"Tab", "Save"}) {
            const QString how = QString::fromLatin1(leaving) == QLatin1String("Tab") ? QStringLiteral("Tab") : save;
            QTest::addRow("%s, too large, %s", w, leaving) << w << QStringLiteral("9223372036854775807") << how << tooLarge;
            // A whole number written with an exponent, too large like the one above.
            QTest::addRow("%s, 1e300, %s", w, leaving)
                << w << QStringLiteral("1e300") << how
                << QStringLiteral("Receipt No. 1e300 is too large: no further Receipt No. could follow it. Please enter a smaller Receipt No.");
            QTest::addRow("%s, 12.5, %s", w, leaving) << w << QStringLiteral("12.5") << how << notWhole;
            QTest::addRow("%s, -3, %s", w, leaving) << w << QStringLiteral("-3") << how << notWhole;
        }
    }
    // Another receipt's number, said as the box is left.
    QTest::addRow("frmFeesTransaction, used, Tab") << "frmFeesTransaction" << QStringLiteral("1") << QStringLiteral("Tab") << used;
    for (const char *w : {"frmCombinedPayment", "frmSale1"})
        for (const char *leaving : {"Tab", "Alt+S"}) {
            QTest::addRow("%s, too large, %s", w, leaving) << w << QStringLiteral("9223372036854775807") << leaving << vchTooLarge;
            QTest::addRow("%s, 12.5, %s", w, leaving)
                << w << QStringLiteral("12.5") << leaving << QStringLiteral("Vch No must be a whole number.");
        }
}

// A number that cannot be stored is refused as its box is left, once, and the box has the focus
// again; Save with the number still in its box refuses once too. Nothing is stored.
void TestKeyboardDay::typedNumberRefusedOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, number);
    QFETCH(QString, leaving);
    QFETCH(QString, refusal);
    // A stored receipt: the one the modification window shows, and the number another receipt has.
    const Receipts::SaveResult stored = Receipts::saveReceipt(s->db(), ReceiptFixture::entryFor(s->db(), ReceiptFixture::A1, {4}));
    QVERIFY(stored.ok());
    const qint64 receiptsBefore = count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher"));
    Msg::ScriptGuard g;
    answerBoxes(g);
    QString box = QStringLiteral("txtReceiptNo");
    // The window opened and an entry made ready to be saved, as far as the keys go.
    if (window == QLatin1String("frmFeesTransaction")) {
        press(Qt::Key_F5);
        press(Qt::Key_Return);   // Add
        tabTo(QStringLiteral("txtRegnNo"));
        type(QStringLiteral("D-4"));
        press(Qt::Key_Return);
        press(Qt::Key_Space);
        press(Qt::Key_Return);
        press(Qt::Key_Return);   // OK: the grid
        backTo(box);
    } else if (window == QLatin1String("frmMiscFeesReceipt")) {
        press(Qt::Key_M, Qt::ControlModifier);
        press(Qt::Key_Return);   // Add
        tabTo(QStringLiteral("txtRegnNo"));
        type(QStringLiteral("D-4"));
        press(Qt::Key_Return);
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        type(QStringLiteral("100"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);   // Add Item
        press(Qt::Key_Escape);
        backTo(box);
    } else if (window == QLatin1String("frmFeesTransactionModify")) {
        Workspace::openWindow(window, {RecordRequest::Kind::Receipt, stored.voucherId});
        settleClosing();
        tabTo(box);
    } else if (window == QLatin1String("frmCombinedPayment")) {
        box = QStringLiteral("txtVchNo");
        press(Qt::Key_T, Qt::AltModifier);
        press(Qt::Key_P);
        type(QStringLiteral("15062024"));
        tabTo(QStringLiteral("txtRegnNo"));
        type(QStringLiteral("A-1"));
        press(Qt::Key_Return);
        type(QStringLiteral("10"));
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        press(Qt::Key_Return);   // the line added
        backTo(box);
    } else {
        box = QStringLiteral("txtVchNo");
        press(Qt::Key_T, Qt::AltModifier);
        press(Qt::Key_I);
        press(Qt::Key_Return);   // New
        tabTo(QStringLiteral("txtRegnNo"));
        type(QStringLiteral("A-1"));
        press(Qt::Key_Return);
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        press(Qt::Key_P);
        press(Qt::Key_Return);
        type(QStringLiteral("1"));
        tabTo(QStringLiteral("cmdAddItem"));
        press(Qt::Key_Return);   // the line added
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        backTo(box);
    }
    QVERIFY2(g.shown().isEmpty(), qPrintable(texts(g).join(QLatin1Char('|'))));
    press(Qt::Key_A, Qt::ControlModifier);
    type(number);
    if (leaving == QLatin1String("Tab"))
        press(Qt::Key_Tab);
    else
        press(leaving == QLatin1String("Alt+U") ? Qt::Key_U : Qt::Key_S, Qt::AltModifier);
    QCOMPARE(texts(g), QStringList{refusal});
    QTRY_COMPARE(focusName(), box);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher")), receiptsBefore);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FeesVoucher WHERE ReceiptNo = 1")), 1);
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Voucher")), 0);
}

QTEST_MAIN(TestKeyboardDay)
#include "tst_keyboard_day.moc"
