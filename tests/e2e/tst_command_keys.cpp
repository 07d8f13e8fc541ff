// Every shortcut of the menu runs its command whatever child window is in front and whatever control of it has
// the keyboard: a box, a list, the grid (also with a cell being edited), a drop-down, one typed into, either with its
// list open, a drop-down whose list dropped down by itself as the keyboard reached it (the list closes, nothing in it
// chosen), the date box, a command button, and the
// fees register as it opens. A control's own keys (a box's redo, its end of the line) and the toolkit's keys of a
// child window (its Close) give way to the menu's. Ctrl+F4 then closes the window the shortcut brought to the front
// and the one behind it, from the same control (over its open list too). The editing keys a clerk uses in a box, a
// grid cell being edited and a drop-down typed into are none of the menu's: they do their work in the control. Every
// key goes through the window system, as the keyboard sends it.
#include "CommandTable.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "MainWindowUp.h"
#include "MdiMain.h"
#include "Messages.h"
#include "WindowDriver.h"
#include "Workspace.h"
#include "ZereZive.h"
#include "../receipts/ReceiptFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace WindowDriver;

namespace {

// A child window with a control of every kind the windows of the program have.
class KeysHost : public QWidget {
public:
    KeysHost()
    {
        setObjectName(QStringLiteral("frmKeysHost"));
        setWindowTitle(QStringLiteral("Keys"));
        resize(600, 420);
        Form::label(this, QStringLiteral("lblHeader"), QStringLiteral("KEYS"), 120, 120, 3000, 300);
        Form::box(this, QStringLiteral("txtBox"), 120, 600, 3000, 300)->setText(QStringLiteral("Asha"));
        auto *plain = new QComboBox(this);
        plain->setObjectName(QStringLiteral("cboPlain"));
        plain->addItems({QStringLiteral("Active"), QStringLiteral("Left")});
        plain->setGeometry(twRect(120, 1000, 3000, 300));
        auto *typed = new QComboBox(this);
        typed->setObjectName(QStringLiteral("cboTyped"));
        typed->setEditable(true);
        typed->addItems({QStringLiteral("Active"), QStringLiteral("Left")});
        typed->setGeometry(twRect(120, 1400, 3000, 300));
        // A list box of items, as the entry windows have: nothing chosen until its list drops down by itself.
        auto *drops = new QComboBox(this);
        drops->setObjectName(QStringLiteral("cboDrops"));
        drops->addItems({QStringLiteral("Active"), QStringLiteral("Left")});
        drops->setCurrentIndex(-1);
        drops->setGeometry(twRect(120, 3900, 3000, 300));
        installDropDownOnFocus(drops);
        Form::datePicker(this, QStringLiteral("dtpDate"), 120, 1800, 1800, 300)->setDate(QDate(2024, 5, 10));
        QTreeWidget *list = Form::reportList(this, QStringLiteral("lstRows"), {QStringLiteral("Name")}, {2500}, 120, 2200, 3000, 1000);
        list->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("Asha")}));
        list->setCurrentItem(list->topLevelItem(0));
        auto *grid = new ZereZive(this);
        grid->setObjectName(QStringLiteral("grdRows"));
        grid->setGeometry(twRect(3300, 600, 4500, 2000));
        grid->AddColumn("Name", 1800);
        grid->AddColumn("Note", 1800);
        grid->AddItem(QStringLiteral("Asha\tnew"));
        grid->SetAllowEdit(true);
        grid->Refresh();
        auto *tick = new QCheckBox(QStringLiteral("&Tick"), this);
        tick->setObjectName(QStringLiteral("chkTick"));
        tick->setGeometry(twRect(120, 3400, 1800, 300));
        CommandButton *ok = Form::button(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"), 3300, 3000, 1200, 400);
        connect(ok, &CommandButton::clicked, this, [this] { ++okPressed; });
    }
    int okPressed = 0;
};

// The drop-down whose list drops down by itself as the keyboard reaches it.
const QString droppedByItself = QStringLiteral("drop-down, its list dropped by itself");

// True for the kinds of control whose list is open before the keys: dropped down (Alt+Down), or by itself.
bool listOpen(const QString &kind) { return kind.endsWith(QLatin1String(", its list open")) || kind == droppedByItself; }

// The strokes of a script as strokes() reads it, with the word "Alt" for the Alt key's own press, as a keyboard sends it
// before the rest of an Alt combination.
QList<Stroke> keysOf(const QString &script)
{
    QList<Stroke> keys;
    for (const QString &word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (word == QLatin1String("Alt"))
            keys << Stroke{Qt::Key_Alt, Qt::AltModifier, {}};
        else
            keys << strokes(word);
    return keys;
}

// True when `w` is a control of `window`, or of an open list of one of its controls.
bool within(const QWidget *window, const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (w == window)
            return true;
    return false;
}

// The control of the host with the keyboard for a kind; the grid's "edit" starts its cell editor; a drop-down's list
// "open" is dropped down with the keys.
QWidget *giveKeyboard(QWidget *host, const QString &kind)
{
    if (kind == droppedByItself) {
        auto *owner = host->findChild<QComboBox *>(QStringLiteral("cboDrops"));
        owner->setFocus(Qt::TabFocusReason);
        settle();
        QWidget *list = QApplication::activePopupWidget();
        return list && list->isVisible() && within(owner, list) ? QApplication::focusWidget() : nullptr;
    }
    if (listOpen(kind)) {
        QWidget *owner = giveKeyboard(host, kind.left(kind.indexOf(QLatin1String(", its "))));
        if (!owner)
            return nullptr;
        typeSlowly(strokes(QStringLiteral("Alt+Down")));
        QWidget *list = QApplication::activePopupWidget();
        return list && list->isVisible() && within(owner, list) ? QApplication::focusWidget() : nullptr;
    }
    if (kind == QLatin1String("grid, a cell edited")) {
        auto *grid = host->findChild<ZereZive *>(QStringLiteral("grdRows"));
        grid->setFocus(Qt::OtherFocusReason);
        grid->ForceCellEdit(0, 1);
        settle();
        return QApplication::focusWidget();
    }
    static const QHash<QString, QString> names{{QStringLiteral("box"), QStringLiteral("txtBox")},
                                               {QStringLiteral("drop-down"), QStringLiteral("cboPlain")},
                                               {QStringLiteral("drop-down typed into"), QStringLiteral("cboTyped")},
                                               {QStringLiteral("date box"), QStringLiteral("dtpDate")},
                                               {QStringLiteral("list"), QStringLiteral("lstRows")},
                                               {QStringLiteral("grid"), QStringLiteral("grdRows")},
                                               {QStringLiteral("button"), QStringLiteral("cmdOK")},
                                               {QStringLiteral("check box"), QStringLiteral("chkTick")}};
    QWidget *c = host->findChild<QWidget *>(names.value(kind));
    if (!c)
        return nullptr;
    c->setFocus(Qt::OtherFocusReason);
    settle();
    return QApplication::focusWidget();
}

// The window a menu item's command shows, empty for one that shows none.
QString windowOf(const CommandTable::MenuItem &item)
{
    return item.command.kind == CommandTable::Kind::ShowWindow ? item.command.window : QString();
}

} // namespace

class TestCommandKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<ReceiptFixture::School> s;
    QPointer<MdiMain> main;
    QStringList started;

private slots:
    // The school is only read: one for every row.
    void initTestCase() { s = std::make_unique<ReceiptFixture::School>(); }
    void cleanupTestCase() { s.reset(); }
    void init()
    {
        main = MainWindowUp::open();
        QVERIFY(main->isActiveWindow());
        Workspace::registerWindow({QStringLiteral("frmKeysHost"), QStringLiteral("The keys window"), Workspace::Reuse::Single,
                                   [] { return new KeysHost; }});
        // The calculator: a program in the program folder, started as a record.
        QFile calc(QDir(App::ProgramFolder()).filePath(QStringLiteral("Calc.exe")));
        QVERIFY(calc.open(QIODevice::WriteOnly));
        started.clear();
        CommandTable::setProcessStarter([this](const QString &p, const QString &) {
            started << p;
            return true;
        });
    }
    void cleanup()
    {
        CommandTable::setProcessStarter(nullptr);
        MainWindowUp::close(main);
    }

    void shortcutFromEveryControl_data();
    void shortcutFromEveryControl();
    void listKeysStayTheLists_data();
    void listKeysStayTheLists();
    void editingKeysStayTheControls_data();
    void editingKeysStayTheControls();
    void accessKeyFromEveryControl_data();
    void accessKeyFromEveryControl();
};

void TestCommandKeys::shortcutFromEveryControl_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("kind");
    const QStringList kinds{QStringLiteral("box"),
                            QStringLiteral("list"),
                            QStringLiteral("grid"),
                            QStringLiteral("grid, a cell edited"),
                            QStringLiteral("drop-down"),
                            QStringLiteral("drop-down typed into"),
                            QStringLiteral("drop-down, its list open"),
                            QStringLiteral("drop-down typed into, its list open"),
                            droppedByItself,
                            QStringLiteral("date box"),
                            QStringLiteral("button"),
                            QStringLiteral("fees register")};
    for (const CommandTable::MenuItem &item : CommandTable::menuItems()) {
        if (item.shortcut.isEmpty())
            continue;
        for (const QString &kind : kinds) {
            if (kind == QLatin1String("fees register") && windowOf(item) == QLatin1String("frmFeesRegister"))
                continue;   // its own key only brings it forward
            QTest::newRow(qPrintable(item.shortcut.toString() + QStringLiteral(" from ") + kind)) << item.name << kind;
        }
    }
}

// A button's access key (Alt+O, the host's OK) presses the button from every control, an open list among them (the
// list shuts first, choosing nothing: the row only highlighted in it is not taken): typed as a keyboard sends it (the
// Alt key's own press first) and as its combination alone.
void TestCommandKeys::accessKeyFromEveryControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("altFirst");
    for (const char *kind : {"box", "list", "grid", "grid, a cell edited", "drop-down", "drop-down typed into", "drop-down, its list open",
                             "drop-down typed into, its list open", "drop-down, its list dropped by itself", "date box", "check box"})
        for (bool altFirst : {true, false})
            QTest::addRow("Alt+O from %s%s", kind, altFirst ? ", the Alt key pressed first" : "") << QString::fromLatin1(kind) << altFirst;
}

void TestCommandKeys::accessKeyFromEveryControl()
{
    QFETCH(QString, kind);
    QFETCH(bool, altFirst);
    Msg::ScriptGuard boxes;
    QPointer<QWidget> front = Workspace::openWindow(QStringLiteral("frmKeysHost"));
    settleClosing();
    auto *host = dynamic_cast<KeysHost *>(front.data());
    QVERIFY(host);
    QPointer<QWidget> control = giveKeyboard(front, kind);
    QVERIFY2(control && within(front, control), qPrintable(focusAt()));
    const QPointer<QWidget> list = listOpen(kind) ? QApplication::activePopupWidget() : nullptr;
    auto *dropDown = list ? front->findChild<QComboBox *>(nameOf(control)) : nullptr;
    const QString chosen = dropDown ? dropDown->currentText() : QString();
    if (dropDown)
        typeSlowly(strokes(QStringLiteral("Down")));
    typeSlowly(keysOf(altFirst ? QStringLiteral("Alt Alt+O") : QStringLiteral("Alt+O")));
    settleClosing();
    QVERIFY2(!list || !list->isVisible(), "the list stayed open");
    if (dropDown)
        QCOMPARE(dropDown->currentText(), chosen);
    QVERIFY2(host->okPressed == 1, qPrintable(QStringLiteral("OK pressed %1 times, the keyboard on %2").arg(host->okPressed).arg(focusAt())));
    QVERIFY(boxes.shown().isEmpty());
    typeSlowly(strokes(QStringLiteral("Ctrl+F4")));
    settleClosing();
    QVERIFY2(!front, qPrintable(focusAt()));
}

// The shortcut typed with the keyboard on the control runs its command; Ctrl+F4 from the same control closes the
// window it showed and then the one the keyboard was in.
void TestCommandKeys::shortcutFromEveryControl()
{
    QFETCH(QString, item);
    QFETCH(QString, kind);
    const CommandTable::MenuItem *command = CommandTable::menuItem(item);
    QVERIFY(command);
    Msg::ScriptGuard boxes;

    // The child window in front, the keyboard on the control.
    const bool register_ = kind == QLatin1String("fees register");
    if (register_)
        typeSlowly(strokes(QStringLiteral("Ctrl+R")));
    QPointer<QWidget> front = register_ ? main->activeChild() : Workspace::openWindow(QStringLiteral("frmKeysHost"));
    settleClosing();
    QVERIFY(front);
    QCOMPARE(main->activeChild(), front.data());
    if (register_)
        QCOMPARE(front->objectName(), QStringLiteral("frmFeesRegister"));
    QPointer<QWidget> control = register_ ? QApplication::focusWidget() : giveKeyboard(front, kind);
    QVERIFY2(control && within(front, control), qPrintable(focusAt()));
    const QString at = focusAt();
    const QPointer<QWidget> list = listOpen(kind) ? QApplication::activePopupWidget() : nullptr;
    // In an open list the highlight is moved: closed by the shortcut, the list leaves the choice as it was.
    auto *dropDown = list ? front->findChild<QComboBox *>(nameOf(control)) : nullptr;
    const QString chosen = dropDown ? dropDown->currentText() : QString();
    if (dropDown)
        typeSlowly(strokes(QStringLiteral("Down")));

    const QString homeCaption = main->menuAction(QStringLiteral("mnuShowHomeScreen"))->text();
    typeSlowly(strokes(command->shortcut.toString()));
    settleClosing();
    QVERIFY2(front, "the shortcut closed the window in front");
    QVERIFY2(!list || !list->isVisible(), "the list stayed open");
    if (dropDown)
        QCOMPARE(dropDown->currentText(), chosen);

    const QString window = windowOf(*command);
    if (command->command.kind == CommandTable::Kind::StartProgram) {
        QCOMPARE(started.size(), 1);
        QCOMPARE(main->activeChild(), front.data());
    } else if (command->command.kind == CommandTable::Kind::HomeToggle) {
        QVERIFY2(main->menuAction(QStringLiteral("mnuShowHomeScreen"))->text() != homeCaption, "the home screen did not show");
    } else {
        QWidget *shown = main->activeChild();
        QVERIFY2(shown && shown != front, qPrintable(QStringLiteral("nothing opened from %1").arg(at)));
        QCOMPARE(shown->objectName(), window);
    }
    for (const Msg::Box &b : boxes.shown())
        QVERIFY2(!b.text.contains(QLatin1String("not part of")), qPrintable(b.text));

    // Ctrl+F4 closes the window in front (the home screen is put away): the one the shortcut showed, then, from the
    // same control, this one.
    if (main->activeChild() != front) {
        QPointer<QWidget> shown = main->activeChild();
        typeSlowly(strokes(QStringLiteral("Ctrl+F4")));
        settleClosing();
        QVERIFY2(!shown || !shown->isVisible(), qPrintable(focusAt()));
        QVERIFY2(main->activeChild() == front, qPrintable(focusAt()));
        if (!register_)
            QCOMPARE(focusAt(), at);
    }
    QVERIFY2(within(front, QApplication::focusWidget()), qPrintable(focusAt()));
    // (A list that drops down by itself may be open again already: the keyboard came back to it.)
    if (list && (kind != droppedByItself || !list->isVisible()))
        typeSlowly(strokes(QStringLiteral("Alt+Down")));
    QVERIFY2(!list || list->isVisible(), "the list did not open again");
    typeSlowly(strokes(QStringLiteral("Ctrl+F4")));
    settleClosing();
    QVERIFY2(!front, qPrintable(focusAt()));
    QVERIFY(!QApplication::activePopupWidget());
}

void TestCommandKeys::listKeysStayTheLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("chosen");
    for (const QString kind : {QStringLiteral("drop-down, its list open"), QStringLiteral("drop-down typed into, its list open"), droppedByItself}) {
        QTest::newRow(qPrintable(QStringLiteral("Down Return in ") + kind)) << kind << "Down Return" << "Left";
        QTest::newRow(qPrintable(QStringLiteral("Down Escape in ") + kind)) << kind << "Down Escape" << "Active";
        QTest::newRow(qPrintable(QStringLiteral("a letter, Return in ") + kind)) << kind << "L Return" << "Left";
        QTest::newRow(qPrintable(QStringLiteral("Down, the Alt key in ") + kind)) << kind << "Down Alt" << "Active";
        // Down typed with the Alt key still held is the same way out: the list stays shut.
        QTest::newRow(qPrintable(QStringLiteral("Down, the Alt key, Alt+Down in ") + kind)) << kind << "Down Alt Alt+Down" << "Active";
    }
}

// The keys an open list uses are its own, not the menu's or the window's: it chooses, or closes choosing nothing. The
// Alt key's own press closes it choosing nothing, as the access key it begins would.
void TestCommandKeys::listKeysStayTheLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, keys);
    QFETCH(QString, chosen);
    QPointer<QWidget> front = Workspace::openWindow(QStringLiteral("frmKeysHost"));
    settleClosing();
    QVERIFY(front);
    QWidget *control = giveKeyboard(front, kind);
    QVERIFY2(control, qPrintable(focusAt()));
    const QString at = focusAt();
    const QPointer<QWidget> list = QApplication::activePopupWidget();
    auto *dropDown = front->findChild<QComboBox *>(nameOf(control));
    QCOMPARE(dropDown->currentText(), QStringLiteral("Active"));

    typeSlowly(keysOf(keys));
    settleClosing();
    QVERIFY2(list && !list->isVisible(), "the list stayed open");
    QCOMPARE(main->activeChild(), front.data());
    QCOMPARE(focusAt(), at);
    QCOMPARE(dropDown->currentText(), chosen);
}

void TestCommandKeys::editingKeysStayTheControls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("selectAll");     // the text selected before the keys, else the caret at its end
    QTest::addColumn<QString>("clipboard");  // before the keys
    QTest::addColumn<QString>("text");       // the control's text after them
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("clipboardAfter");
    const QString was = QStringLiteral("Asha Rao");
    for (const QString kind : {QStringLiteral("box"), QStringLiteral("grid, a cell edited"), QStringLiteral("drop-down typed into")}) {
        const auto row = [&](const char *name) { return &QTest::newRow(qPrintable(QStringLiteral("%1 in %2").arg(QLatin1String(name), kind))); };
        *row("Ctrl+A") << kind << "Ctrl+A" << false << "-" << was << was << 8 << "-";
        *row("Ctrl+C") << kind << "Ctrl+C" << true << "-" << was << was << 8 << was;
        *row("Ctrl+V") << kind << "Ctrl+V" << false << "Kumar" << "Asha RaoKumar" << "" << 13 << "Kumar";
        *row("Ctrl+V over a selection") << kind << "Ctrl+V" << true << "Kumar" << "Kumar" << "" << 5 << "Kumar";
        *row("Ctrl+X") << kind << "Ctrl+X" << true << "-" << "" << "" << 0 << was;
        *row("Ctrl+Z") << kind << "\" Kumar\" Ctrl+Z" << false << "-" << was << "" << 8 << "-";
        *row("Ctrl+Left") << kind << "Ctrl+Left" << false << "-" << was << "" << 5 << "-";
        *row("Ctrl+Backspace") << kind << "Ctrl+Backspace" << false << "-" << "Asha " << "" << 5 << "-";
    }
}

// An editing key typed in a control of the window in front does its work there: the menu takes none of them, and
// nothing else opens.
void TestCommandKeys::editingKeysStayTheControls()
{
    QFETCH(QString, kind);
    QFETCH(QString, keys);
    QFETCH(bool, selectAll);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, caret);
    QFETCH(QString, clipboardAfter);
    Msg::ScriptGuard boxes;

    QPointer<QWidget> front = Workspace::openWindow(QStringLiteral("frmKeysHost"));
    settleClosing();
    QVERIFY(front);
    QWidget *control = giveKeyboard(front, kind);
    QVERIFY2(control && front->isAncestorOf(control), qPrintable(focusAt()));
    auto *combo = qobject_cast<QComboBox *>(control);
    QLineEdit *edit = combo ? combo->lineEdit() : qobject_cast<QLineEdit *>(control);
    QVERIFY2(edit, qPrintable(focusAt()));
    const QString at = focusAt();
    edit->setText(QStringLiteral("Asha Rao"));
    if (selectAll)
        edit->selectAll();
    else
        edit->end(false);
    QGuiApplication::clipboard()->setText(clipboard);

    typeSlowly(strokes(keys));
    settleClosing();
    QCOMPARE(main->activeChild(), front.data());
    QCOMPARE(focusAt(), at);
    QVERIFY2(boxes.shown().isEmpty(), qPrintable(texts(boxes).join(QLatin1Char('|'))));
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->selectedText(), selected);
    QCOMPARE(edit->cursorPosition(), caret);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
}

QTEST_MAIN(TestCommandKeys)
#include "tst_command_keys.moc"
