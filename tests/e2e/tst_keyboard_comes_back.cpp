// An entry begun from the main window's keys, the keyboard taken away by another child window of the
// workspace and given back, and the entry finished: the box the keyboard comes back to keeps what was
// typed there, nothing selected, so the next keys add to it and the row stored is the row typed. The
// detours: another window opened by its shortcut and closed by Ctrl+F4 (the entry's window comes forward
// again); another window opened and the entry's window picked again on the open-window strip, or with
// Ctrl+Tab. Each entry is also typed without a detour: the same row. And Ctrl+Tab with the keys that finish the entry
// arriving together while a step that moves the keyboard is still pending after Ctrl+M (as the receipt's opening is on
// a busy display): the workspace's own Ctrl+Tab waits for it as every key does, then the entry's window comes forward
// and takes the rest. A box that comes up over the entry and goes (a message of the program's own) is a detour
// too. The dates: a date begun in the fee receipt or the material issue, the year typed after the detour, is the
// date stored, in the session it was typed into.
#include "KeyboardReturn.h"
#include "MainWindowUp.h"
#include "MdiMain.h"
#include "Messages.h"
#include "OpenWindowStrip.h"
#include "TypedKeys.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "mgButton.h"
#include "../receipts/ReceiptFixture.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

using namespace WindowDriver;

namespace {

enum class Detour { None, OpenedAndClosed, PickedOnTheStrip, CtrlTab, CtrlTabInOneBurst, Box };

const char *nameOf(Detour d)
{
    switch (d) {
    case Detour::None: return "no detour";
    case Detour::OpenedAndClosed: return "Ctrl+M, Ctrl+F4";
    case Detour::PickedOnTheStrip: return "Ctrl+M, picked again on the strip";
    case Detour::CtrlTab: return "Ctrl+M, Ctrl+Tab";
    case Detour::CtrlTabInOneBurst: return "Ctrl+M, Ctrl+Tab and the rest arriving while a step is pending";
    case Detour::Box: return "a box up and answered";
    }
    return "";
}

// The child window of the workspace in front.
QMdiSubWindow *inFront(MdiMain *main)
{
    auto *area = main->findChild<QMdiArea *>();
    return area ? area->activeSubWindow() : nullptr;
}

// The text box a control is typed into: the box itself, or a date box's text.
QLineEdit *textOf(QWidget *control)
{
    if (auto *box = qobject_cast<QLineEdit *>(control))
        return box;
    return control && qobject_cast<QAbstractSpinBox *>(control) ? control->findChild<QLineEdit *>() : nullptr;
}

} // namespace

class TestKeyboardComesBack : public QObject {
    Q_OBJECT
    std::unique_ptr<ReceiptFixture::School> s;
    QPointer<MdiMain> main;


    // Ctrl+Tab as the keyboard gives it: the toolkit goes to the window highlighted once Ctrl is let go.
    static QList<Stroke> ctrlTab() { return {Stroke{Qt::Key_Tab, Qt::ControlModifier, {}}, Stroke{Qt::Key_Control, Qt::ControlModifier, {}}}; }

    // Another window taken to the front and the entry's window `entry` given the keyboard again.
    void takeAway(Detour d, QMdiSubWindow *entry)
    {
        if (d == Detour::None || d == Detour::CtrlTabInOneBurst)
            return;
        if (d == Detour::Box) {
            // A box of the program comes up over the entry, takes the keyboard and is answered.
            Msg::info(QStringLiteral("A message while the clerk types"));
            settleClosing();
            QCOMPARE(inFront(main), entry);
            return;
        }
        // The miscellaneous receipt opens in front of the entry.
        typeSlowly(strokes(QStringLiteral("Ctrl+M")));
        settleClosing();
        QMdiSubWindow *misc = inFront(main);
        QVERIFY(misc && misc != entry);
        QCOMPARE(misc->widget()->objectName(), QStringLiteral("frmMiscFeesReceipt"));
        switch (d) {
        case Detour::OpenedAndClosed:
            typeSlowly(strokes(QStringLiteral("Ctrl+F4")));
            break;
        case Detour::PickedOnTheStrip: {
            OpenWindowStrip *strip = main->strip();
            const int i = strip->indexOf(entry);
            QVERIFY(i >= 0);
            click(strip->button(i));
            break;
        }
        case Detour::CtrlTab:
            typeSlowly(ctrlTab());
            break;
        case Detour::None:
        case Detour::CtrlTabInOneBurst:
        case Detour::Box:
            break;
        }
        settleClosing();
        QCOMPARE(inFront(main), entry);
    }

private slots:
    void init();
    void cleanup();
    void entryFinishedAfterADetour_data();
    void entryFinishedAfterADetour();
};

void TestKeyboardComesBack::init()
{
    s = std::make_unique<ReceiptFixture::School>();
    SchoolBuilder(s->db()).sections({{1, "A"}}).houses({{1, "Blue"}, {2, "Red"}});
    // The items of the material issue.
    s->db().exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice) VALUES (1, 'Pencil', 5), (2, 'Notebook', 12.5)"));
    KeyboardReturn::install();
    main = MainWindowUp::open();
    QVERIFY(main->isActiveWindow());
}

void TestKeyboardComesBack::cleanup()
{
    MainWindowUp::close(main);
    s.reset();
    TypedKeys::clear();
}

void TestKeyboardComesBack::entryFinishedAfterADetour_data()
{
    QTest::addColumn<int>("detour");
    QTest::addColumn<QString>("begun");      // the keys up to the detour (the last of them in the box `box`)
    QTest::addColumn<QString>("box");        // the box the keyboard comes back to
    QTest::addColumn<QString>("finished");   // the keys after it
    QTest::addColumn<QString>("stored");     // reads what the entry stores
    QTest::addColumn<QStringList>("rows");   // and what it must read
    QTest::addColumn<QStringList>("boxes");  // the boxes the entry says

    struct Entry {
        const char *name;
        QString begun, box, finished, stored;
        QStringList rows, boxes;
    };
    const QList<Entry> entries{
        // The payment voucher from the Transaction menu: the date, Returns on to the admission number, the amount
        // "10" begun; "1" more, the remark, the line added, Alt+S.
        {"payment voucher's amount", QStringLiteral("Alt+T P 22032025 Return Return A-1 Return 1 0"), QStringLiteral("txtAmount"),
         QStringLiteral("1 Return \"lost card\" Return Return Alt+S"),
         QStringLiteral("SELECT TranType, Date, RegnNo, Amount, ShortNarration FROM Tran"),
         {QStringLiteral("Payment|2025-03-22|A-1|101|lost card")}, {QStringLiteral("Payment Transaction Saved")}},
        // The fee receipt (F5): Return on Add begins it at the date, Returns on to the admission number; April
        // ticked; OK; Returns on to Receipt Amt, "10" begun; "00", Alt+S; the slip question answered No.
        {"fee receipt's amount", QStringLiteral("F5 Return*3 A-1 Return Space Return Return Return*5 10"),
         QStringLiteral("txtReceiptAmt"), QStringLiteral("00 Alt+S"),
         QStringLiteral("SELECT RegnNo, MonthsSelected, NetFees, ReceiptAmt, BalAmt FROM FeesVoucher"),
         {QStringLiteral("A-1|Apr |1250|1000|250")},
         {QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}},
        // The fee receipt's date: "1506" typed, the year after the detour; on to the admission number, April
        // ticked, the amount, Alt+S. The receipt is stored on the day typed, in the session typed into.
        {"fee receipt's date", QStringLiteral("F5 Return 1506"), QStringLiteral("dtpDate"),
         QStringLiteral("2024 Return Return A-1 Return Space Return Return Return*5 1000 Alt+S"),
         QStringLiteral("SELECT RegnNo, Date, ReceiptAmt FROM FeesVoucher"), {QStringLiteral("A-1|2024-06-15|1000")},
         {QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}},
        // The material issue (Transaction menu): Return on New begins it at the date, "1506" typed, the year after
        // the detour; Returns on to the admission number, the first item, quantity 3, the line added, the item list
        // dropped down again shut (the driver's Alt+S comes without the Alt press that shuts it on a keyboard), Alt+S.
        {"material issue's date", QStringLiteral("Alt+T I Return 1506"), QStringLiteral("dtpDate"),
         QStringLiteral("2024 Return Return Return A-1 Return Down Return 3 Return Return Return Return Escape Alt+S"),
         QStringLiteral("SELECT TransactionType, Date FROM Voucher"), {QStringLiteral("Material|2024-06-15")},
         {QStringLiteral("Material Transaction Saved"), QStringLiteral("Do you want to Print Bill")}},
        // A category (a master) from the Administration menu, by its key: its name "Cat" begun; "egory Gq", Alt+S.
        {"category's name", QStringLiteral("Alt+A A Cat"), QStringLiteral("txtCategoryName"), QStringLiteral("\"egory Gq\" Alt+S"),
         QStringLiteral("SELECT CategoryName FROM Category WHERE CategoryName LIKE '%Gq'"), {QStringLiteral("Category Gq")},
         {QStringLiteral("New Category has been Added.")}},
        // Items (the thirteenth item of the Administration menu): the name, Return, the rate "4" begun; "5.50", Alt+S.
        {"item's rate", QStringLiteral("Alt+A Down*12 Return Ink Return 4"), QStringLiteral("txtSalePrice"),
         QStringLiteral("5.50 Alt+S"), QStringLiteral("SELECT ItemName, SalePrice FROM Items WHERE ItemName = 'Ink'"), {QStringLiteral("Ink|45.5")},
         {QStringLiteral("New Item has been Added.")}},
    };
    for (const Entry &e : entries)
        for (Detour d : {Detour::None, Detour::OpenedAndClosed, Detour::PickedOnTheStrip, Detour::CtrlTab, Detour::CtrlTabInOneBurst,
                         Detour::Box})
            QTest::addRow("%s, %s", e.name, nameOf(d)) << int(d) << e.begun << e.box << e.finished << e.stored << e.rows << e.boxes;
}

void TestKeyboardComesBack::entryFinishedAfterADetour()
{
    QFETCH(int, detour);
    QFETCH(QString, begun);
    QFETCH(QString, box);
    QFETCH(QString, finished);
    QFETCH(QString, stored);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, boxes);
    Msg::ScriptGuard g;
    // The slip question answered No, every other box OK; a box takes the keyboard while it is up.
    boxesTakeTheFocus(g, [](const Msg::Box &b) { return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; });
    typeSlowly(strokes(begun));
    settleClosing();
    QMdiSubWindow *entry = inFront(main);
    QVERIFY(entry);
    QWidget *control = QApplication::focusWidget();
    QVERIFY2(control && control->objectName() == box, qPrintable(focusAt()));
    QLineEdit *typedIn = textOf(control);
    QVERIFY(typedIn);
    const QString text = typedIn->text();
    const int caret = typedIn->cursorPosition();
    const QString selected = typedIn->selectedText();
    const QString at = focusAt();
    // A text box shows what was typed unselected; a date box the part it has moved on to, selected.
    QVERIFY(control != typedIn || !typedIn->hasSelectedText());

    if (Detour(detour) == Detour::CtrlTabInOneBurst) {
        typeSlowly(strokes(QStringLiteral("Ctrl+M")));
        settleClosing();
        QMdiSubWindow *misc = inFront(main);
        QVERIFY(misc && misc != entry);
        {
            // Ctrl+Tab and the rest arrive together while a step is pending: all of them wait for it.
            TypedKeys::StepPending pending;
            queueKeys(ctrlTab() + strokes(finished));
            QCoreApplication::processEvents();
            QVERIFY2(inFront(main) == misc, "Ctrl+Tab went to the next window before the pending step");
        }
        settleClosing();
        QVERIFY2(s->rows(stored) == rows, qPrintable(QStringLiteral("stored: ") + s->rows(stored).join(QLatin1String(" / ")) +
                                                    QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | ")) +
                                                    QStringLiteral("\nkeyboard: ") + focusAt()));
        QCOMPARE(texts(g), boxes);
        return;
    }
    takeAway(Detour(detour), entry);
    if (QTest::currentTestFailed())
        return;
    // How the box has the keyboard again: it must be as it was left (its text, its caret, nothing selected).
    const QString cameBack = QStringLiteral("the keyboard on %1, \"%2\" with the caret at %3, \"%4\" selected")
                                 .arg(focusAt(), typedIn->text())
                                 .arg(typedIn->cursorPosition())
                                 .arg(typedIn->selectedText());
    const QString wasLeft =
        QStringLiteral("the keyboard on %1, \"%2\" with the caret at %3, \"%4\" selected").arg(at, text).arg(caret).arg(selected);

    typeSlowly(strokes(finished));
    settleClosing();
    QVERIFY2(s->rows(stored) == rows, qPrintable(QStringLiteral("stored: ") + s->rows(stored).join(QLatin1String(" / ")) +
                                                QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | ")) +
                                                QStringLiteral("\nafter the detour: ") + cameBack));
    if (Detour(detour) == Detour::Box)
        boxes.prepend(QStringLiteral("A message while the clerk types"));
    QCOMPARE(texts(g), boxes);
    QCOMPARE(cameBack, wasLeft);
}

QTEST_MAIN(TestKeyboardComesBack)
#include "tst_keyboard_comes_back.moc"
