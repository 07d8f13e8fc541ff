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
// date stored, in the session it was typed into. Every kind of control a clerk types into is taken through every
// detour: a text box, an amount box, a date box, a drop-down moved by keys, a list moved by keys and ticked by Space,
// the long narration, a search box; and the detours besides: a busy step turning the control off and on, the
// program's window made inactive and active again by the display.
#include "BusyControls.h"
#include "InputHelpers.h"
#include "FormKit.h"
#include "KeyboardReturn.h"
#include "MainWindowUp.h"
#include "MdiMain.h"
#include "Messages.h"
#include "OpenWindowStrip.h"
#include "TypedKeys.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "WindowDriver.h"
#include "mgButton.h"
#include "../receipts/ReceiptFixture.h"

#include <QAbstractSpinBox>
#include <QDateEdit>
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

using namespace WindowDriver;

namespace {

enum class Detour { None, OpenedAndClosed, PickedOnTheStrip, CtrlTab, CtrlTabInOneBurst, Box, BusyStep, WindowSystem };

const char *nameOf(Detour d)
{
    switch (d) {
    case Detour::None: return "no detour";
    case Detour::OpenedAndClosed: return "Ctrl+M, Ctrl+F4";
    case Detour::PickedOnTheStrip: return "Ctrl+M, picked again on the strip";
    case Detour::CtrlTab: return "Ctrl+M, Ctrl+Tab";
    case Detour::CtrlTabInOneBurst: return "Ctrl+M, Ctrl+Tab and the rest arriving while a step is pending";
    case Detour::Box: return "a box up and answered";
    case Detour::BusyStep: return "a busy step's controls";
    case Detour::WindowSystem: return "the program's window made inactive and active again";
    }
    return "";
}

// The child window of the workspace in front.
QMdiSubWindow *inFront(MdiMain *main)
{
    auto *area = main->findChild<QMdiArea *>();
    return area ? area->activeSubWindow() : nullptr;
}

// The control the clerk types into, for the widget that has the keyboard: a drop-down's open list is its drop-down's.
QWidget *controlOf(QWidget *focus)
{
    for (QWidget *w = focus; w; w = w->parentWidget())
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo;
    return focus;
}

// What a control shows of the clerk's typing: a box's text, caret and selection; a drop-down's choice and its list
// (open, at which row); a list's current row and its ticks.
QString stateOf(QWidget *control)
{
    if (auto *combo = qobject_cast<QComboBox *>(control)) {
        const QAbstractItemView *list = combo->view();
        return QStringLiteral("\"%1\" chosen, its list %2")
            .arg(combo->currentText(), list && list->isVisible() ? QStringLiteral("open at row %1").arg(list->currentIndex().row())
                                                                  : QStringLiteral("shut"));
    }
    if (auto *tree = qobject_cast<QTreeWidget *>(control)) {
        QStringList ticked;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->checkState(0) == Qt::Checked)
                ticked << tree->topLevelItem(i)->text(0);
        return QStringLiteral("row %1 current, ticked: %2").arg(tree->currentIndex().row()).arg(ticked.join(QLatin1Char(' ')));
    }
    QLineEdit *text = qobject_cast<QLineEdit *>(control);
    if (!text && qobject_cast<QAbstractSpinBox *>(control))
        text = control->findChild<QLineEdit *>();
    if (!text)
        return QStringLiteral("a control of no kind known here");
    return QStringLiteral("\"%1\" with the caret at %2, \"%3\" selected")
        .arg(text->text())
        .arg(text->cursorPosition())
        .arg(text->selectedText());
}

// A child window with a drop-down typed into (an editable one, as the student's exam and school status are) after
// a box, the keyboard given to the box as the window opens.
class TypedDropDownHost : public QWidget {
public:
    TypedDropDownHost()
    {
        setObjectName(QStringLiteral("frmTypedHost"));
        setWindowTitle(QStringLiteral("Typed"));
        resize(400, 200);
        QLineEdit *first = Form::box(this, QStringLiteral("txtFirst"), 120, 120, 2400, 315);
        auto *typed = new QComboBox(this);
        typed->setObjectName(QStringLiteral("cboTyped"));
        typed->setEditable(true);
        typed->addItems({QStringLiteral("Pass"), QStringLiteral("Fail")});
        typed->setCurrentIndex(-1);
        typed->setGeometry(twRect(120, 600, 2400, 315));
        setFocusProxy(first);
    }
};

// A child window of the workspace with an item line's price: its caption above the box, the box showing its figure
// from the right and selecting its whole text as a key or the window gives it the keyboard.
class PriceHost : public QWidget {
public:
    PriceHost()
    {
        setObjectName(QStringLiteral("frmPriceHost"));
        setWindowTitle(QStringLiteral("Price"));
        resize(400, 200);
        Form::box(this, QStringLiteral("txtQty"), 120, 420, 1800, 345);
        Form::label(this, QStringLiteral("lblPrice"), QStringLiteral("Price"), 2040, 120, 1500, 300);
        QLineEdit *price = Form::box(this, QStringLiteral("txtPrice"), 2040, 420, 1800, 345);
        price->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->setText(QStringLiteral("1155"));
        for (QLineEdit *b : findChildren<QLineEdit *>())
            b->installEventFilter(this);
        setFocusProxy(findChild<QLineEdit *>(QStringLiteral("txtQty")));
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            Form::selectAllOnFocus(static_cast<QLineEdit *>(o), e);
        return false;
    }
};

// Types a script of keys; a word "@tab:NAME" is Tab pressed until the control NAME has the keyboard, a word
// "@open:NAME" the window NAME opened as its menu item opens it.
void typeScript(const QString &script)
{
    QStringList keys;
    const auto flush = [&keys] {
        if (!keys.isEmpty())
            typeSlowly(strokes(keys.join(QLatin1Char(' '))));
        keys.clear();
        settleClosing();
    };
    for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word.startsWith(QLatin1String("@tab:"))) {
            flush();
            tabTo(word.mid(5), 80);
        } else if (word.startsWith(QLatin1String("@open:"))) {
            flush();
            QVERIFY(Workspace::openWindow(word.mid(6)));
        } else {
            keys << word;
        }
    }
    flush();
}

// What the window `entry` shows in its control `name` (a check of an entry that stores nothing: a search).
QString shown(QMdiSubWindow *entry, const QString &name)
{
    QWidget *control = entry ? entry->widget()->findChild<QWidget *>(name) : nullptr;
    if (!control)
        return QStringLiteral("no control %1").arg(name);
    if (auto *tree = qobject_cast<QTreeWidget *>(control)) {
        QStringList rows;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            rows << tree->topLevelItem(i)->text(1);
        return rows.join(QLatin1Char(','));
    }
    return stateOf(control);
}


// One control of each kind the clerk types into, in a window of its own (a top-level window, as another program's
// window takes the keyboard from it): a box whose whole text is selected as Tab reaches it ("17"), a box typed into,
// a date box, a drop-down moved by keys, a list ticked with Space, a drop-down typed into (Pass, Fail) and a
// drop-down whose list opens as the keyboard reaches it (Notebook, Pencil, Eraser), last, as Tab would open it on
// its way past.
class EveryKind : public QWidget {
public:
    EveryKind()
    {
        setObjectName(QStringLiteral("frmEveryKind"));
        resize(500, 400);
        Form::box(this, QStringLiteral("txtFirst"), 120, 120, 2400, 315);
        Form::box(this, QStringLiteral("txtWhole"), 120, 480, 2400, 315)->setText(QStringLiteral("17"));
        Form::box(this, QStringLiteral("txtTyped"), 120, 840, 2400, 315);
        Form::datePicker(this, QStringLiteral("dtpDate"), 120, 1200, 2400, 315)->setDate(QDate(2026, 12, 16));
        auto *terms = new QComboBox(this);
        terms->setObjectName(QStringLiteral("cboTerms"));
        terms->addItems({QStringLiteral("Cash"), QStringLiteral("Credit")});
        terms->setGeometry(twRect(120, 1560, 2400, 315));
        auto *months = new QTreeWidget(this);
        months->setObjectName(QStringLiteral("lvMonths"));
        months->setHeaderHidden(true);
        for (const char *m : {"April", "May", "June"}) {
            auto *it = new QTreeWidgetItem(months, {QString::fromLatin1(m)});
            it->setCheckState(0, Qt::Unchecked);
        }
        months->setCurrentItem(months->topLevelItem(0));
        months->setGeometry(twRect(120, 1920, 2400, 900));
        auto *typed = new QComboBox(this);
        typed->setObjectName(QStringLiteral("cboTyped"));
        typed->setEditable(true);
        typed->addItems({QStringLiteral("Pass"), QStringLiteral("Fail")});
        typed->setCurrentIndex(-1);
        typed->setGeometry(twRect(120, 2880, 2400, 315));
        auto *item = new QComboBox(this);
        item->setObjectName(QStringLiteral("cboItem"));
        item->addItems({QStringLiteral("Notebook"), QStringLiteral("Pencil"), QStringLiteral("Eraser")});
        item->setCurrentIndex(-1);
        item->setGeometry(twRect(120, 3240, 2400, 315));
        installDropDownOnFocus(item);
    }
};

// What a control shows of the clerk's work: a box's (a date box's, a drop-down typed into's) text, caret and
// selection; a drop-down's choice and its list, open at which item; a list's current row and its ticks.
QString kindState(QWidget *control)
{
    auto *combo = qobject_cast<QComboBox *>(control);
    if (combo && !combo->isEditable()) {
        const QAbstractItemView *list = combo->view();
        return QStringLiteral("\"%1\" chosen, its list %2")
            .arg(combo->currentText(), list && list->isVisible()
                                           ? QStringLiteral("open at \"%1\"").arg(list->currentIndex().data().toString())
                                           : QStringLiteral("shut"));
    }
    if (auto *tree = qobject_cast<QTreeWidget *>(control)) {
        QStringList ticked;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->checkState(0) == Qt::Checked)
                ticked << tree->topLevelItem(i)->text(0);
        return QStringLiteral("%1 current, ticked: %2")
            .arg(tree->currentItem() ? tree->currentItem()->text(0) : QStringLiteral("none"), ticked.join(QLatin1Char(' ')));
    }
    QLineEdit *text = qobject_cast<QLineEdit *>(control);
    if (!text)
        text = control->findChild<QLineEdit *>();
    if (!text)
        return QStringLiteral("a control of no kind known here");
    return QStringLiteral("\"%1\" with the caret at %2, \"%3\" selected").arg(text->text()).arg(text->cursorPosition()).arg(text->selectedText());
}

// Where the clerk clicks back into a control: a box just after its text, a list on its current row, a drop-down
// in its middle. The widget the click lands on and the point in it.
std::pair<QWidget *, QPoint> clickPlace(QWidget *control)
{
    QLineEdit *text = qobject_cast<QLineEdit *>(control);
    if (!text && (qobject_cast<QAbstractSpinBox *>(control) || (qobject_cast<QComboBox *>(control) && static_cast<QComboBox *>(control)->isEditable())))
        text = control->findChild<QLineEdit *>();
    if (text) {
        // (The fixture's boxes show their text from the left.)
        const int after = text->fontMetrics().horizontalAdvance(text->text()) + 8;
        return {text, QPoint(std::min(after, text->width() - 2), text->height() / 2)};
    }
    if (auto *tree = qobject_cast<QTreeWidget *>(control))
        return {tree->viewport(), tree->visualItemRect(tree->currentItem()).center()};
    return {control, control->rect().center()};
}

// What is done to the control while the keyboard is away (or before it goes).
enum class Done { ClickedBack, SetWhileAway, SetWhileItHasTheKeyboard, ItemAddedBefore, ItemRemoved };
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
        if (d == Detour::BusyStep) {
            // A step of the window turns the control off while it works and finds nothing to store: the keyboard
            // goes to the window meanwhile and comes back to the control (a drop-down, its list open or not).
            QWidget *control = controlOf(QApplication::focusWidget());
            QVERIFY(control);
            {
                BusyControls busy(entry->widget(), {control});
                QVERIFY(!control->hasFocus());
                busy.notStored();
            }
            settleClosing();
            QCOMPARE(inFront(main), entry);
            return;
        }
        if (d == Detour::WindowSystem) {
            // Another program's window takes the keyboard for a while, as the display gives it.
            QWidget other;
            other.setObjectName(QStringLiteral("anotherProgram"));
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::kWindowWaitMs));
            other.hide();
            main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(main, TestSupport::kWindowWaitMs));
            settleClosing();
            QCOMPARE(inFront(main), entry);
            return;
        }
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
        case Detour::BusyStep:
        case Detour::WindowSystem:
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
    void somethingDoneWhileAway_data();
    void somethingDoneWhileAway();
    void workspaceChildClickedBack_data();
    void workspaceChildClickedBack();
    void workspaceChildClickedBeside_data();
    void workspaceChildClickedBeside();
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
    Workspace::registerWindow({QStringLiteral("frmTypedHost"), QStringLiteral("A drop-down typed into"), Workspace::Reuse::Single,
                               [] { return new TypedDropDownHost; }});
    Workspace::registerWindow({QStringLiteral("frmPriceHost"), QStringLiteral("A price"), Workspace::Reuse::Single,
                               [] { return new PriceHost; }});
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
        // The fee receipt's months, ticked with Space: April ticked and the list moved on to May; May ticked after the
        // detour; OK, on to Receipt Amt, 1000, Alt+S.
        {"fee receipt's months", QStringLiteral("F5 Return*3 A-1 Return Space Down"), QStringLiteral("lv2"),
         QStringLiteral("Space Return Return Return*5 1000 Alt+S"), QStringLiteral("SELECT RegnNo, MonthsSelected, ReceiptAmt FROM FeesVoucher"),
         {QStringLiteral("A-1|Apr May |1000")}, {QStringLiteral("New Fees has been Added."), QStringLiteral("Do you want to Print Slip")}},
        // The material issue's terms, a drop-down: Down moves it from Cash to Credit, Return after the detour moves on; on as
        // above.
        {"material issue's terms", QStringLiteral("Alt+T I Return 20032025 Return Return Down"), QStringLiteral("cboTerms"),
         QStringLiteral("Return A-1 Return Down Return 3 Return Return Return Return Escape Alt+S"),
         QStringLiteral("SELECT TransactionType, Date, Terms FROM Voucher"), {QStringLiteral("Material|2025-03-20|Credit")},
         {QStringLiteral("Material Transaction Saved"), QStringLiteral("Do you want to Print Bill")}},
        // The material issue's item, a drop-down whose list opens as the keyboard comes to it: Down begun in the open
        // list (Notebook, the first, to Pencil), Return after the detour takes the row it reached; quantity 3, on as above.
        {"material issue's item list", QStringLiteral("Alt+T I Return 20032025 Return Return Return A-1 Return Down"), QStringLiteral("cboItemName"),
         QStringLiteral("Return 3 Return Return Return Return Escape Alt+S"), QStringLiteral("SELECT ItemName, Qty FROM \"Transaction\""),
         {QStringLiteral("Pencil|3")}, {QStringLiteral("Material Transaction Saved"), QStringLiteral("Do you want to Print Bill")}},
        // The payment voucher's long narration, below the lines (the line added, the keyboard back at the admission
        // number: Tab past the line's boxes), "Card " begun; "lost", Alt+S.
        {"payment voucher's narration", QStringLiteral("Alt+T P 22032025 Return Return A-1 Return 101 Return \"lost card\" Return Return Tab*4 \"Card \""),
         QStringLiteral("txtLongNarration"), QStringLiteral("lost Alt+S"),
         QStringLiteral("SELECT TransactionType, Date, LongNarration FROM Voucher"), {QStringLiteral("Payment|2025-03-22|Card lost")},
         {QStringLiteral("Payment Transaction Saved")}},
        // The student search: the name "Ash" begun in its search box; "a" after the detour lists Asha alone.
        {"student search's name", QStringLiteral("@open:frmSearch @tab:txtSearch Ash"), QStringLiteral("txtSearch"), QStringLiteral("a"),
         QStringLiteral("shown:txtSearch,lv1"), {QStringLiteral("\"Asha\" with the caret at 4, \"\" selected"), QStringLiteral("Asha")}, {}},
        // A box whose whole text is selected as the keyboard comes to it: the payment voucher's number, Return from
        // the date; the number typed after the detour replaces it.
        {"payment voucher's number", QStringLiteral("Alt+T P 22032025 Return"), QStringLiteral("txtVchNo"),
         QStringLiteral("7 Return A-1 Return 101 Return \"lost card\" Return Return Alt+S"),
         QStringLiteral("SELECT VchNo, Amount FROM Tran"), {QStringLiteral("7|101")}, {QStringLiteral("Payment Transaction Saved")}},
        // A drop-down typed into: "Pa" begun in its box; "ss" after the detour.
        {"drop-down typed into", QStringLiteral("@open:frmTypedHost Tab Pa"), QStringLiteral("cboTyped"), QStringLiteral("ss"),
         QStringLiteral("shown:cboTyped"), {QStringLiteral("\"Pass\" chosen, its list shut")}, {}},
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
                         Detour::Box, Detour::BusyStep, Detour::WindowSystem})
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
    // An entry that stores nothing is read from its window: "shown:NAME,NAME" the controls named.
    QPointer<QMdiSubWindow> entryWindow;
    const auto read = [&]() -> QStringList {
        if (!stored.startsWith(QLatin1String("shown:")))
            return s->rows(stored);
        QStringList out;
        for (const QString &name : stored.mid(6).split(QLatin1Char(',')))
            out << shown(entryWindow, name);
        return out;
    };
    Msg::ScriptGuard g;
    // The slip question answered No, every other box OK; a box takes the keyboard while it is up.
    boxesTakeTheFocus(g, [](const Msg::Box &b) { return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; });
    typeScript(begun);
    if (QTest::currentTestFailed())
        return;
    QMdiSubWindow *entry = inFront(main);
    QVERIFY(entry);
    entryWindow = entry;
    QWidget *control = controlOf(QApplication::focusWidget());
    QVERIFY2(control && control->objectName() == box, qPrintable(focusAt()));
    const QString wasLeft = QStringLiteral("the keyboard on %1, %2").arg(box, stateOf(control));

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
        QVERIFY2(read() == rows, qPrintable(QStringLiteral("stored: ") + read().join(QLatin1String(" / ")) +
                                                    QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | ")) +
                                                    QStringLiteral("\nkeyboard: ") + focusAt()));
        QCOMPARE(texts(g), boxes);
        return;
    }
    takeAway(Detour(detour), entry);
    if (QTest::currentTestFailed())
        return;
    // How the box has the keyboard again: it must be as it was left (its text, its caret, nothing selected).
    QWidget *now = controlOf(QApplication::focusWidget());
    const QString cameBack = QStringLiteral("the keyboard on %1, %2").arg(now ? now->objectName() : QStringLiteral("(nothing)"), stateOf(now));

    typeSlowly(strokes(finished));
    settleClosing();
    QVERIFY2(read() == rows, qPrintable(QStringLiteral("stored: ") + read().join(QLatin1String(" / ")) +
                                                QStringLiteral("\nboxes: ") + texts(g).join(QLatin1String(" | ")) +
                                                QStringLiteral("\nafter the detour: ") + cameBack));
    if (Detour(detour) == Detour::Box)
        boxes.prepend(QStringLiteral("A message while the clerk types"));
    QCOMPARE(texts(g), boxes);
    QCOMPARE(cameBack, wasLeft);
}


void TestKeyboardComesBack::somethingDoneWhileAway_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("begun");     // typed into the control before the keyboard goes
    QTest::addColumn<int>("done");          // what is done to the control meanwhile
    QTest::addColumn<QString>("rest");      // typed after it comes back (a click's rows)
    QTest::addColumn<QString>("expected");  // the control after it comes back (else: as the same click leaves it
                                            // with the keyboard there all along, the rest typed)

    // Another program's window active, a click back into the control, the rest typed: the click puts the caret where
    // it was (a new step, as any click is), whatever was given back before.
    const QList<std::tuple<const char *, const char *, const char *, const char *>> kinds{
        {"a box whose whole text is selected", "txtWhole", "", "7"},
        {"a box typed into", "txtTyped", "10", "1"},
        {"a date box", "dtpDate", "1506", "2024"},
        {"a drop-down moved by keys", "cboTerms", "Down", "Return"},
        {"a list ticked", "lvMonths", "Space Down", "Space"},
        {"a drop-down typed into", "cboTyped", "Pa", "t"},
    };
    for (const auto &[what, name, begun, rest] : kinds)
        QTest::addRow("%s, clicked back into", what)
            << QString::fromLatin1(name) << QString::fromLatin1(begun) << int(Done::ClickedBack) << QString::fromLatin1(rest) << QString();
    // A click on a drop-down whose list the detour shut opens the list anew, at the item chosen (not at the one the
    // keyboard had reached in it): Return takes that.
    QTest::newRow("a drop-down whose list was open, clicked back into")
        << QStringLiteral("cboItem") << QStringLiteral("Down") << int(Done::ClickedBack) << QStringLiteral("Return")
        << QStringLiteral("\"Notebook\" chosen, its list shut");

    // The window sets the control's value while the keyboard is away: the keyboard comes back to what the window set,
    // nothing of the clerk's put back over it.
    const QList<std::tuple<const char *, const char *, const char *, const char *>> set{
        {"a box whose whole text is selected", "txtWhole", "", "\"25\" with the caret at 2, \"\" selected"},
        {"a box typed into", "txtTyped", "10", "\"25\" with the caret at 2, \"\" selected"},
        {"a date box", "dtpDate", "1506", "\"01-01-2025\""},
        {"a drop-down moved by keys", "cboTerms", "Down", "\"Cash\" chosen, its list shut"},
        {"a list ticked", "lvMonths", "Space Down", "June current, ticked: April"},
        {"a drop-down typed into", "cboTyped", "Pa", "\"Fail\" with the caret at 4, \"\" selected"},
        {"a drop-down whose list is open", "cboItem", "Down", "\"Eraser\" chosen, its list shut"},
    };
    for (const auto &[what, name, begun, expected] : set)
        QTest::addRow("%s, set by the window while away", what)
            << QString::fromLatin1(name) << QString::fromLatin1(begun) << int(Done::SetWhileAway) << QString() << QString::fromLatin1(expected);
    // The date the window sets while the box still has the keyboard is the date, after the keyboard's detour too.
    QTest::newRow("a date box, set by the window while it has the keyboard")
        << QStringLiteral("dtpDate") << QStringLiteral("1506") << int(Done::SetWhileItHasTheKeyboard) << QString() << QStringLiteral("\"01-01-2025\"");
    // The open list opens again at the item the clerk reached, wherever it stands now, and stays shut once it is gone.
    QTest::newRow("a drop-down whose list is open, an item added before the one reached")
        << QStringLiteral("cboItem") << QStringLiteral("Down") << int(Done::ItemAddedBefore) << QString()
        << QStringLiteral("\"Notebook\" chosen, its list open at \"Pencil\"");
    QTest::newRow("a drop-down whose list is open, the item reached removed")
        << QStringLiteral("cboItem") << QStringLiteral("Down") << int(Done::ItemRemoved) << QString()
        << QStringLiteral("\"Notebook\" chosen, its list shut");
}

void TestKeyboardComesBack::somethingDoneWhileAway()
{
    QFETCH(QString, control);
    QFETCH(QString, begun);
    QFETCH(int, done);
    QFETCH(QString, rest);
    QFETCH(QString, expected);
    // The entry's own windows are not needed here.
    MainWindowUp::close(main);

    // The window shown, the keyboard taken to the control by Tab, `begun` typed.
    const auto begin = [&](EveryKind &w) -> QWidget * {
        w.show();
        w.activateWindow();
        if (!QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs))
            return nullptr;
        w.findChild<QWidget *>(QStringLiteral("txtFirst"))->setFocus(Qt::OtherFocusReason);
        tabTo(control, 12);
        if (!begun.isEmpty())
            typeSlowly(strokes(begun));
        settle();
        return w.findChild<QWidget *>(control);
    };
    const auto value = [&](QWidget *c) {
        if (auto *date = qobject_cast<QDateEdit *>(c))
            return QStringLiteral("\"%1\"").arg(date->text());
        return kindState(c);
    };

    // The same click with the keyboard there all along: what a click back must leave too.
    if (Done(done) == Done::ClickedBack && expected.isEmpty()) {
        EveryKind reference;
        QWidget *c = begin(reference);
        QVERIFY(c);
        const auto [on, at] = clickPlace(c);
        QTest::mouseClick(on, Qt::LeftButton, {}, at);
        settle();
        typeSlowly(strokes(rest));
        settle();
        expected = value(c);
        reference.hide();
        settle();
    }

    EveryKind w;
    QWidget *c = begin(w);
    QVERIFY(c);
    const QString wasLeft = kindState(c);
    auto *dateBox = qobject_cast<QDateEdit *>(c);
    auto *combo = qobject_cast<QComboBox *>(c);
    if (Done(done) == Done::SetWhileItHasTheKeyboard) {
        QVERIFY(dateBox);
        dateBox->setDate(QDate(2025, 1, 1));
    }

    // Another program's window takes the keyboard.
    QWidget other;
    other.setObjectName(QStringLiteral("anotherProgram"));
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::kWindowWaitMs));
    QVERIFY2(!c->hasFocus() && !QApplication::activePopupWidget(), qPrintable(wasLeft));

    switch (Done(done)) {
    case Done::ClickedBack:
        break;
    case Done::SetWhileAway:
        if (auto *box = qobject_cast<QLineEdit *>(c))
            box->setText(QStringLiteral("25"));
        else if (dateBox)
            dateBox->setDate(QDate(2025, 1, 1));
        else if (combo && combo->isEditable())
            combo->setEditText(QStringLiteral("Fail"));
        else if (combo)
            combo->setCurrentIndex(combo->currentIndex() == 0 ? combo->count() - 1 : 0);
        else if (auto *tree = qobject_cast<QTreeWidget *>(c))
            tree->setCurrentItem(tree->topLevelItem(2));
        break;
    case Done::SetWhileItHasTheKeyboard:
        break;
    case Done::ItemAddedBefore:
        QVERIFY(combo);
        combo->insertItem(0, QStringLiteral("Atlas"));
        break;
    case Done::ItemRemoved:
        QVERIFY(combo);
        combo->removeItem(combo->findText(QStringLiteral("Pencil")));
        break;
    }

    // The program's window active again: by the display, or as the clerk's click lands on it (the window made active,
    // and the click before the program has handled all that follows).
    other.hide();
    w.activateWindow();
    if (Done(done) == Done::ClickedBack) {
        const auto [on, at] = clickPlace(c);
        QTest::mouseClick(on, Qt::LeftButton, {}, at);
    }
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    settle();
    if (Done(done) == Done::ClickedBack) {
        typeSlowly(strokes(rest));
        settle();
    }
    QVERIFY2(value(c) == expected, qPrintable(QStringLiteral("left: %1\nnow: %2\nexpected: %3").arg(wasLeft, value(c), expected)));
}

void TestKeyboardComesBack::workspaceChildClickedBack_data()
{
    QTest::addColumn<QString>("on");            // the widget clicked
    QTest::addColumn<int>("x");                 // where in it, from its left (its middle from top to bottom)
    QTest::addColumn<bool>("beforeActive");     // the click handled before the program's window is active again
    QTest::addColumn<QString>("expected");      // the price once "2" is typed

    // The price whole selected by Tab and Shift+Tab, another program's window made active (the workspace's child
    // window no longer in front of the keyboard), a click back: into the box left of its figure, the caret goes
    // there, whichever comes first, the click or the window made active, and "2" goes before the figure.
    QTest::newRow("into the box left of its figure, the window made active first") << QStringLiteral("txtPrice") << 5 << false << QStringLiteral("21155");
    QTest::newRow("into the box left of its figure, the click first") << QStringLiteral("txtPrice") << 5 << true << QStringLiteral("21155");
    // A click on the box's caption puts no caret anywhere: the box has the keyboard back as it was left, its figure
    // whole selected, and "2" replaces it.
    QTest::newRow("on the box's caption") << QStringLiteral("lblPrice") << 5 << false << QStringLiteral("2");
}

void TestKeyboardComesBack::workspaceChildClickedBack()
{
    QFETCH(QString, on);
    QFETCH(int, x);
    QFETCH(bool, beforeActive);
    QFETCH(QString, expected);
    QVERIFY(Workspace::openWindow(QStringLiteral("frmPriceHost")));
    settleClosing();
    QMdiSubWindow *entry = inFront(main);
    QVERIFY(entry && entry->widget()->objectName() == QStringLiteral("frmPriceHost"));
    auto *price = entry->widget()->findChild<QLineEdit *>(QStringLiteral("txtPrice"));
    QWidget *clicked = entry->widget()->findChild<QWidget *>(on);
    QVERIFY(price && clicked);
    tabTo(QStringLiteral("txtPrice"), 12);
    typeSlowly(strokes(QStringLiteral("Tab Shift+Tab")));
    settle();
    QVERIFY2(price->hasFocus() && price->selectedText() == QStringLiteral("1155"), qPrintable(kindState(price)));

    // Another program's window takes the keyboard.
    QWidget other;
    other.setObjectName(QStringLiteral("anotherProgram"));
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::kWindowWaitMs));
    QVERIFY(!price->hasFocus());

    other.hide();
    main->activateWindow();
    const QPoint at(x, clicked->height() / 2);
    if (beforeActive)
        QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
    QVERIFY(QTest::qWaitForWindowActive(main, TestSupport::kWindowWaitMs));
    if (!beforeActive) {
        settle();
        QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
    }
    settle();
    const QString clickedBack = kindState(price);
    typeSlowly(strokes(QStringLiteral("2")));
    settle();
    QVERIFY2(price->text() == expected, qPrintable(QStringLiteral("after the click: %1\nnow: %2").arg(clickedBack, kindState(price))));
}

void TestKeyboardComesBack::workspaceChildClickedBeside_data()
{
    QTest::addColumn<QString>("on");   // the widget of the child window clicked, beside the box with the keyboard

    // The caret placed in the price by a click ("11|55"), then a click on the window beside the box: the keyboard
    // stays in the box as it was, and "2" goes at the caret.
    QTest::newRow("on the box's caption") << QStringLiteral("lblPrice");
    QTest::newRow("on a bare part of the window") << QStringLiteral("frmPriceHost");
}

void TestKeyboardComesBack::workspaceChildClickedBeside()
{
    QFETCH(QString, on);
    QVERIFY(Workspace::openWindow(QStringLiteral("frmPriceHost")));
    settleClosing();
    QMdiSubWindow *entry = inFront(main);
    QVERIFY(entry && entry->widget()->objectName() == QStringLiteral("frmPriceHost"));
    auto *price = entry->widget()->findChild<QLineEdit *>(QStringLiteral("txtPrice"));
    QWidget *beside = on == entry->widget()->objectName() ? entry->widget() : entry->widget()->findChild<QWidget *>(on);
    QVERIFY(price && beside);
    tabTo(QStringLiteral("txtPrice"), 12);
    settle();
    // Between "11" and "55" (the box shows its figure from the right).
    const int right = price->width() - price->fontMetrics().horizontalAdvance(QStringLiteral("55")) - 6;
    QTest::mouseClick(price, Qt::LeftButton, {}, QPoint(right, price->height() / 2));
    settle();
    QVERIFY2(price->cursorPosition() == 2 && !price->hasSelectedText(), qPrintable(kindState(price)));
    const QPoint at = on == QStringLiteral("lblPrice") ? QPoint(5, beside->height() / 2) : QPoint(beside->width() - 10, beside->height() - 10);
    QTest::mouseClick(beside, Qt::LeftButton, {}, at);
    settle();
    const QString clicked = kindState(price);
    typeSlowly(strokes(QStringLiteral("2")));
    settle();
    QVERIFY2(price->text() == QStringLiteral("11255"), qPrintable(QStringLiteral("after the click: %1\nnow: %2").arg(clicked, kindState(price))));
}
QTEST_MAIN(TestKeyboardComesBack)
#include "tst_keyboard_comes_back.moc"
