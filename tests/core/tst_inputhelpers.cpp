// Key filters, proper case, typed dates, lookup combos, date-picker defaults and the photo loader.
#include "AppState.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "Messages.h"
#include "TestSupport.h"
#include "WindowDriver.h"
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QFileDialog>
#include <QTimer>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTest>

class TestInputHelpers : public QObject {
    Q_OBJECT
private slots:
    void keyFilters_data();
    void keyFilters();
    void typingThroughFilters_data();
    void typingThroughFilters();
    void editingKeysAndPaste_data();
    void editingKeysAndPaste();
    void refusedPasteNamesTheBox_data();
    void refusedPasteNamesTheBox();
    void amountBoxShowsTheWholeFigure_data();
    void amountBoxShowsTheWholeFigure();
    void properCase_data();
    void properCase();
    void typedDates_data();
    void typedDates();
    void wholeTypedDates_data();
    void wholeTypedDates();
    void dateBoxTyping_data();
    void dateBoxTyping();
    void dateBoxKeyboardComesBack_data();
    void dateBoxKeyboardComesBack();
    void dateBoxClickedPart_data();
    void dateBoxClickedPart();
    void dateBoxDestroyedWithTheKeyboard();
    void dateEntryEnterOnBadDate();
    void fillCombo();
    void findComboIndex();
    void datePickerDefaults();
    void studentPhoto();
    void colours();
    void focusColouring();
    void stripedList();
    void comboDropDownSelectsFirst();
    void listSearchAsTyped_data();
    void listSearchAsTyped();
    void folderChooserCancelled();
};

void TestInputHelpers::keyFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("kept");
    for (int k : {93, 39, 35, 91})
        QTest::newRow(qPrintable(QString("sql swallows %1").arg(QChar(k)))) << "sql" << k << "" << false;
    for (int k : {int('a'), int(' '), int('-'), int(';'), int('%'), 8})
        QTest::newRow(qPrintable(QString("sql keeps %1").arg(k))) << "sql" << k << "" << true;
    QTest::newRow("numeric digit") << "numeric" << int('7') << "" << true;
    QTest::newRow("numeric first point") << "numeric" << int('.') << "12" << true;
    QTest::newRow("numeric second point") << "numeric" << int('.') << "12.5" << false;
    QTest::newRow("numeric minus") << "numeric" << int('-') << "" << false;
    QTest::newRow("numeric slash") << "numeric" << int('/') << "" << false;
    QTest::newRow("numeric enter") << "numeric" << 13 << "" << false;
    QTest::newRow("numeric escape") << "numeric" << 27 << "" << false;
    QTest::newRow("numeric paste") << "numeric" << 22 << "" << false;
    QTest::newRow("numeric backspace") << "numeric" << 8 << "" << true;
    QTest::newRow("numeric letter") << "numeric" << int('e') << "" << false;
    for (int k : {int(','), int('-'), int('.'), int('0'), int('9'), 8})
        QTest::newRow(qPrintable(QString("phone keeps %1").arg(k))) << "phone" << k << "" << true;
    for (int k : {int('/'), int('a'), int('+'), int(' ')})
        QTest::newRow(qPrintable(QString("phone swallows %1").arg(k))) << "phone" << k << "" << false;
}

void TestInputHelpers::keyFilters()
{
    QFETCH(QString, filter);
    QFETCH(int, key);
    QFETCH(QString, current);
    QFETCH(bool, kept);
    int k = key;
    if (filter == "sql")
        SqlSafeKeyFilter(k);
    else if (filter == "numeric")
        NumericKeyFilter(k, current);
    else
        PhoneKeyFilter(k);
    QCOMPARE(k, kept ? key : 0);
}

void TestInputHelpers::typingThroughFilters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("sql safe") << int(KeyFilterKind::SqlSafe) << "O'Br[ie]n #1" << "OBrien 1";
    QTest::newRow("numeric") << int(KeyFilterKind::Numeric) << "12.5.0-x3" << "12.503";
    QTest::newRow("phone") << int(KeyFilterKind::Phone) << "98-76, 5.4/3a" << "98-76,5.43";
    QTest::newRow("date") << int(KeyFilterKind::DateEntry) << "01-04/2024x" << "01-04/2024";
}

void TestInputHelpers::typingThroughFilters()
{
    QFETCH(int, kind);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLineEdit box;
    installKeyFilter(&box, KeyFilterKind(kind));
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), shown);
}

void TestInputHelpers::editingKeysAndPaste_data()
{
    // Steps: "type:TEXT" types TEXT key by key; "^A" and the like press Ctrl with the letter as the
    // keyboard sends it (the control character as the key's text); "S-Ins" is Shift+Insert; "menu"
    // chooses Paste in the box's own menu; "drop" drops the clipboard's text into the box.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("clipboard");         // before the steps
    QTest::addColumn<QString>("text");              // the box's text after them
    QTest::addColumn<QString>("clipboardAfter");
    QTest::addColumn<bool>("refused");              // a message said the paste was not taken
    const auto row = [](const char *name, KeyFilterKind k, const QStringList &steps, const char *clip, const char *text,
                        const char *clipAfter, bool refused = false) {
        QTest::newRow(name) << int(k) << steps << QString::fromUtf8(clip) << QString::fromUtf8(text) << QString::fromUtf8(clipAfter)
                            << refused;
    };
    using K = KeyFilterKind;
    // Select all, copy, cut, undo in each kind of box.
    for (auto [name, k, typed] : {std::tuple{"numeric", K::Numeric, "1250.5"}, std::tuple{"phone", K::Phone, "98-76"},
                                  std::tuple{"date", K::DateEntry, "05-04-2024"}, std::tuple{"name", K::SqlSafe, "Asha"}}) {
        const QString t = QString::fromLatin1("type:") + QLatin1String(typed);
        row(qPrintable(QString::fromLatin1("%1: select all, copy").arg(QLatin1String(name))), k, {t, "^A", "^C"}, "", typed, typed);
        row(qPrintable(QString::fromLatin1("%1: select all, cut").arg(QLatin1String(name))), k, {t, "^A", "^X"}, "", "", typed);
        row(qPrintable(QString::fromLatin1("%1: select all, type over").arg(QLatin1String(name))), k, {t, "^A", "type:7"}, "", "7", "");
        row(qPrintable(QString::fromLatin1("%1: cut, then undo").arg(QLatin1String(name))), k, {t, "^A", "^X", "^Z"}, "", typed, typed);
    }
    // Pasted numbers are taken whole or not at all.
    row("numeric: plain number", K::Numeric, {"^V"}, " 1250.50 \n", "1250.50", " 1250.50 \n");
    row("numeric: Shift+Insert", K::Numeric, {"type:1", "S-Ins"}, "25", "125", "25");
    row("numeric: from the box's menu", K::Numeric, {"menu"}, "300", "300", "300");
    row("numeric: over the selection", K::Numeric, {"type:12.5", "^A", "^V"}, "7.25", "7.25", "7.25");
    row("numeric: grouped", K::Numeric, {"type:9", "^V"}, "1,250", "9", "1,250", true);
    row("numeric: negative", K::Numeric, {"^V"}, "-5", "", "-5", true);
    row("numeric: exponent", K::Numeric, {"^V"}, "1e400", "", "1e400", true);
    row("numeric: blank between the digits", K::Numeric, {"^V"}, "12 50", "", "12 50", true);
    row("numeric: second point", K::Numeric, {"type:12.5", "^V"}, ".5", "12.5", ".5", true);
    row("numeric: second point from the menu", K::Numeric, {"type:12.5", "menu"}, ".5", "12.5", ".5", true);
    row("numeric: Shift+Insert of letters", K::Numeric, {"S-Ins"}, "nan", "", "nan", true);
    row("date: whole date", K::DateEntry, {"^V"}, "05-04-2024", "05-04-2024", "05-04-2024");
    row("date: in words", K::DateEntry, {"^V"}, "5 Apr 2024", "", "5 Apr 2024", true);
    // Names and phone numbers keep what typing would keep.
    row("name: without the marks typing swallows", K::SqlSafe, {"^V"}, "O'Brien [2]#\r\n", "OBrien 2", "O'Brien [2]#\r\n");
    row("name: line breaks inside", K::SqlSafe, {"^V"}, "Asha\tRavi\nKumar", "Asha Ravi Kumar", "Asha\tRavi\nKumar");
    row("name: from the box's menu", K::SqlSafe, {"menu"}, "D'Souza", "DSouza", "D'Souza");
    row("phone: without blanks and signs", K::Phone, {"S-Ins"}, "+91 98765-43210", "9198765-43210", "+91 98765-43210");
    // Dragged into the box with the mouse: the same rules.
    row("numeric: dropped number", K::Numeric, {"drop"}, "75", "75", "75");
    row("numeric: dropped grouped number", K::Numeric, {"drop"}, "1,250", "", "1,250", true);
    row("numeric: dropped second point", K::Numeric, {"type:12.5", "drop"}, ".5", "12.5", ".5", true);
    row("name: dropped", K::SqlSafe, {"drop"}, "O'Neil", "ONeil", "O'Neil");
    // An amount box takes at most 13 digits before the point, typed or pasted.
    row("amount: 13 digits pasted", K::Amount, {"^V"}, "1234567890123.45", "1234567890123.45", "1234567890123.45");
    row("amount: 14 digits pasted", K::Amount, {"^V"}, "12345678901234", "", "12345678901234", true);
    row("amount: pasted after 12 typed digits", K::Amount, {"type:123456789012", "^V"}, "34", "123456789012", "34", true);
    row("amount: pasted behind the point", K::Amount, {"type:1234567890123.", "^V"}, "45", "1234567890123.45", "45");
    row("amount: leading zeros count for nothing", K::Amount, {"^V"}, "0001234567890123", "0001234567890123", "0001234567890123");
    row("amount: the 14th digit typed is swallowed", K::Amount, {"type:12345678901234"}, "", "1234567890123", "");
    row("amount: over the selection", K::Amount, {"type:1234567890123", "^A", "^V"}, "99", "99", "99");
    row("amount: dropped, too long", K::Amount, {"drop"}, "99999999999999", "", "99999999999999", true);
}

void TestInputHelpers::editingKeysAndPaste()
{
    QFETCH(int, kind);
    QFETCH(QStringList, steps);
    QFETCH(QString, clipboard);
    QFETCH(QString, text);
    QFETCH(QString, clipboardAfter);
    QFETCH(bool, refused);
    QLineEdit box;
    installKeyFilter(&box, KeyFilterKind(kind));
    box.show();
    box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&box, TestSupport::kWindowWaitMs));
    QGuiApplication::clipboard()->setText(clipboard);
    Msg::ScriptGuard g;
    const auto send = [&](Qt::Key key, Qt::KeyboardModifiers m, const QString &t) {
        QKeyEvent press(QEvent::KeyPress, key, m, t);
        QApplication::sendEvent(&box, &press);
        QKeyEvent release(QEvent::KeyRelease, key, m, t);
        QApplication::sendEvent(&box, &release);
    };
    for (const QString &step : steps) {
        if (step.startsWith(QLatin1String("type:"))) {
            QTest::keyClicks(&box, step.mid(5));
        } else if (step.startsWith(QLatin1Char('^'))) {
            const char letter = step.at(1).toLatin1();
            send(Qt::Key(Qt::Key_A + (letter - 'A')), Qt::ControlModifier, QString(QChar(letter - 'A' + 1)));
        } else if (step == QLatin1String("S-Ins")) {
            send(Qt::Key_Insert, Qt::ShiftModifier, QString());
        } else if (step == QLatin1String("drop")) {
            QMimeData dragged;
            dragged.setText(clipboard);
            const QPointF at(box.width() - 2, box.height() / 2);
            QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&box, &enter);
            QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&box, &drop);
        } else if (step == QLatin1String("menu")) {
            QContextMenuEvent ce(QContextMenuEvent::Keyboard, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(&box, &ce);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction *paste = menu->findChild<QAction *>(QStringLiteral("edit-paste"));
            QVERIFY(paste);
            QVERIFY(paste->isEnabled());
            paste->trigger();
            menu->close();
        }
    }
    QCOMPARE(box.text(), text);
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboardAfter);
    QCOMPARE(g.shown().size(), refused ? 1 : 0);
    if (refused)
        QVERIFY(g.last().text.startsWith(QLatin1String("\"")));
}

void TestInputHelpers::refusedPasteNamesTheBox_data()
{
    QTest::addColumn<QString>("label");   // the caption left of the box; none when empty
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("message");
    QTest::newRow("amount box") << "Late Fees" << int(KeyFilterKind::Numeric) << "1,250"
                                << "\"1,250\" is not pasted: the box \"Late Fees\" takes only digits and one decimal point.";
    QTest::newRow("date box, caption with a colon") << "Cheque Date :" << int(KeyFilterKind::DateEntry) << "5 Apr 2024"
                                                    << "\"5 Apr 2024\" is not pasted: the box \"Cheque Date\" takes only digits, \"-\" and \"/\".";
    QTest::newRow("no caption") << "" << int(KeyFilterKind::Numeric) << "-5"
                                << "\"-5\" is not pasted: this box takes only digits and one decimal point.";
    QTest::newRow("10,000 characters, quoted shortened")
        << "Receipt Amt" << int(KeyFilterKind::Numeric) << QString(9990, QLatin1Char('9')) + "-123456789"
        << "\"999999999999999999999999...23456789 (10000 characters)\" is not pasted: the box \"Receipt Amt\" takes only digits "
           "and one decimal point.";
    QTest::newRow("10,000 digits into an amount box")
        << "Late Fees" << int(KeyFilterKind::Amount) << QString(10000, QLatin1Char('9'))
        << "\"999999999999999999999999...99999999 (10000 characters)\" is not pasted: the box \"Late Fees\" takes an amount of at "
           "most 13 digits before the point.";
}

// A paste the box refuses says what was refused (shortened when long) and into which box.
void TestInputHelpers::refusedPasteNamesTheBox()
{
    QFETCH(QString, label);
    QFETCH(int, kind);
    QFETCH(QString, clipboard);
    QFETCH(QString, message);
    QWidget w;
    if (!label.isEmpty())
        (new QLabel(label, &w))->setGeometry(0, 10, 90, 20);
    auto *box = new QLineEdit(&w);
    box->setGeometry(100, 10, 120, 20);
    installKeyFilter(box, KeyFilterKind(kind));
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    box->setFocus();
    QGuiApplication::clipboard()->setText(clipboard);
    Msg::ScriptGuard g;
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), QString());
    QCOMPARE(WindowDriver::texts(g), QStringList{message});
    QTRY_VERIFY(box->hasFocus());
}

void TestInputHelpers::amountBoxShowsTheWholeFigure_data()
{
    QTest::addColumn<int>("width");       // of the box, in pixels
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("smaller");    // the figure is set smaller than the box's own font
    QTest::newRow("short figure") << 100 << "2150.00" << false;
    QTest::newRow("13 digits in a report's total box") << 100 << "7777777761439.77" << true;
    QTest::newRow("13 digits in a receipt's amount box") << 104 << "7777777777777.77" << true;
    QTest::newRow("too wide even at the smallest size") << 30 << "7777777761439.77" << true;
}

// An amount box shows its whole figure: set smaller while it fits that way, from its first digit when even
// the smallest size is too wide; a short figure afterwards has the box's own size again.
void TestInputHelpers::amountBoxShowsTheWholeFigure()
{
    QFETCH(int, width);
    QFETCH(QString, text);
    QFETCH(bool, smaller);
    QWidget w;
    auto *other = new QLineEdit(&w);   // the box the clerk is in
    other->setGeometry(10, 40, 60, 22);
    auto *box = new QLineEdit(&w);
    box->setGeometry(10, 10, width, 22);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setReadOnly(true);
    Form::fitFigures(box);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    other->setFocus();
    const double own = QFontInfo(box->font()).pointSizeF();
    box->setText(text);
    const QFontMetrics fm(box->font());
    QCOMPARE(QFontInfo(box->font()).pointSizeF() < own, smaller);
    const int room = box->width() - 8;
    if (fm.horizontalAdvance(text) > room) {
        QCOMPARE(QFontInfo(box->font()).pointSizeF(), 6.0);
        QCOMPARE(box->cursorPosition(), 0);   // its first digits in sight
    }
    box->setText(QStringLiteral("5"));
    QCOMPARE(QFontInfo(box->font()).pointSizeF(), own);
}

void TestInputHelpers::properCase_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("left");
    QTest::newRow("bus") << "BUS no 2" << "Bus No 2" << "bus no 2";
    QTest::newRow("leading blanks") << "  ab" << "Ab" << "  ab";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("one letter") << "x" << "X" << "x";
    QTest::newRow("trailing blank") << "tuition fee " << "Tuition Fee" << "tuition fee ";
}

void TestInputHelpers::properCase()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QFETCH(QString, left);
    QString t = in;
    QCOMPARE(ProperCase(t), out);
    QCOMPARE(t, left);
}

void TestInputHelpers::typedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("dd-MM-yyyy") << "05-01-2025" << QDate(2025, 1, 5);
    QTest::newRow("slashes, one digit") << "5/1/2025" << QDate(2025, 1, 5);
    QTest::newRow("leap day") << "29-02-2024" << QDate(2024, 2, 29);
    QTest::newRow("no leap day") << "29-02-2025" << QDate();
    QTest::newRow("31 February") << "31-02-2025" << QDate();
    QTest::newRow("zeros") << "00-00-0000" << QDate();
    QTest::newRow("words") << "today" << QDate();
    QTest::newRow("two-digit year") << "05-01-25" << QDate();
}

void TestInputHelpers::typedDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(parseTypedDate(text), date);
}

void TestInputHelpers::wholeTypedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("with hyphens") << "13-12-2026" << QDate(2026, 12, 13);
    QTest::newRow("with slashes") << "13/12/2026" << QDate(2026, 12, 13);
    QTest::newRow("eight digits") << "13122026" << QDate(2026, 12, 13);
    QTest::newRow("eight digits, leap day") << "29022024" << QDate(2024, 2, 29);
    QTest::newRow("eight digits, no such day") << "31022025" << QDate();
    QTest::newRow("part of a date") << "131220" << QDate();
    QTest::newRow("seven digits") << "1312202" << QDate();
    QTest::newRow("nine digits") << "131220261" << QDate();
}

void TestInputHelpers::wholeTypedDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(parseWholeTypedDate(text), date);
}

// The date box between two boxes: what typing into it gives, and where Tab, Shift+Tab and Enter go.
namespace {
// A window with a date box (its date `start`) between the text boxes "before" and "after".
struct DateBoxWindow {
    QWidget w;
    QLineEdit *before = new QLineEdit(&w);
    QDateEdit *box = Form::datePicker(&w, "date", 0, 600, 1600, 315);
    QLineEdit *after = new QLineEdit(&w);
    explicit DateBoxWindow(const QDate &start)
    {
        before->setObjectName("before");
        after->setObjectName("after");
        after->move(0, 60);
        box->setDate(start);
    }
    // Shown and made the active window.
    bool shown()
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs);
    }
};
} // namespace

void TestInputHelpers::dateBoxTyping_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<bool>("fromAfter");    // the focus comes with Shift+Tab from the box after it
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leaveBy");       // 0 stays, else the key that leaves
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("focus");

    const QDate mar(2025, 3, 15), feb(2025, 2, 15);
    QTest::newRow("hyphens") << mar << false << "13-12-2026" << 0 << QDate(2026, 12, 13) << "date";
    QTest::newRow("slashes") << mar << false << "13/12/2026" << 0 << QDate(2026, 12, 13) << "date";
    QTest::newRow("no separators") << mar << false << "13122026" << 0 << QDate(2026, 12, 13) << "date";
    QTest::newRow("one-digit parts") << mar << false << "1-2-2026" << 0 << QDate(2026, 2, 1) << "date";
    QTest::newRow("31st over February") << feb << false << "31-12-2026" << 0 << QDate(2026, 12, 31) << "date";
    QTest::newRow("31st, no separators, over February") << feb << false << "31122026" << 0 << QDate(2026, 12, 31) << "date";
    QTest::newRow("leap day") << mar << false << "29-02-2024" << 0 << QDate(2024, 2, 29) << "date";
    QTest::newRow("the day alone") << mar << false << "07" << 0 << QDate(2025, 3, 7) << "date";
    QTest::newRow("entered from after") << mar << true << "13122026" << 0 << QDate(2026, 12, 13) << "date";
    QTest::newRow("entered from after, hyphens") << mar << true << "13-12-2026" << 0 << QDate(2026, 12, 13) << "date";
    QTest::newRow("Tab leaves") << mar << false << "13-12-2026" << int(Qt::Key_Tab) << QDate(2026, 12, 13) << "after";
    QTest::newRow("Tab leaves untouched") << mar << false << "" << int(Qt::Key_Tab) << mar << "after";
    QTest::newRow("Shift+Tab leaves") << mar << true << "" << int(Qt::Key_Backtab) << mar << "before";
    QTest::newRow("Enter leaves") << mar << false << "13122026" << int(Qt::Key_Return) << QDate(2026, 12, 13) << "after";
    QTest::newRow("keypad Enter leaves") << mar << false << "1-2-2026" << int(Qt::Key_Enter) << QDate(2026, 2, 1) << "after";
}

void TestInputHelpers::dateBoxTyping()
{
    QFETCH(QDate, start);
    QFETCH(bool, fromAfter);
    QFETCH(QString, typed);
    QFETCH(int, leaveBy);
    QFETCH(QDate, date);
    QFETCH(QString, focus);

    DateBoxWindow form(start);
    QWidget &w = form.w;
    QLineEdit *before = form.before, *after = form.after;
    QDateEdit *box = form.box;
    QCOMPARE(box->displayFormat(), QStringLiteral("dd-MM-yyyy"));
    QVERIFY(form.shown());
    if (fromAfter) {
        after->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
        before->setFocus();
        QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    }
    QTRY_VERIFY(box->hasFocus());
    WindowDriver::type(typed);
    if (leaveBy)
        QTest::keyClick(w.windowHandle(), Qt::Key(leaveBy), leaveBy == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(box->date(), date);
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    // What is typed next goes into the box that has the focus, never into the date.
    if (focus != QLatin1String("date")) {
        WindowDriver::type(QStringLiteral("2026-27"));
        QCOMPARE(box->date(), date);
        QCOMPARE(w.findChild<QLineEdit *>(focus)->text(), QStringLiteral("2026-27"));
    }
}

namespace {
// How the keyboard leaves the date box and comes to it again.
enum class Away { Reason, AnotherWindow, DateSetMeanwhile };
} // namespace

void TestInputHelpers::dateBoxKeyboardComesBack_data()
{
    QTest::addColumn<int>("away");
    QTest::addColumn<int>("outReason");   // the focus-out's reason (Away::Reason)
    QTest::addColumn<int>("inReason");    // the focus-in's reason (Away::Reason)
    QTest::addColumn<QString>("begun");   // typed before the keyboard goes
    QTest::addColumn<QString>("rest");    // typed after it comes back
    QTest::addColumn<QDate>("date");

    const QDate typed(2024, 6, 15);
    const QList<std::pair<const char *, QString>> stops{
        {"in the day", QStringLiteral("1")}, {"in the month", QStringLiteral("150")}, {"at the year", QStringLiteral("1506")},
        {"in the year", QStringLiteral("15062")}, {"with separators, at the year", QStringLiteral("15-06-")}};
    const QString whole = QStringLiteral("15062024");
    // The keyboard only coming back (its window given the keyboard again, a list or box closed): the rest typed
    // completes the date begun, however the keyboard was taken.
    const QList<std::pair<const char *, Qt::FocusReason>> outs{{"other", Qt::OtherFocusReason},
                                                                {"mouse", Qt::MouseFocusReason},
                                                                {"window", Qt::ActiveWindowFocusReason},
                                                                {"popup", Qt::PopupFocusReason}};
    const QList<std::pair<const char *, Qt::FocusReason>> backs{{"window", Qt::ActiveWindowFocusReason},
                                                                 {"popup", Qt::PopupFocusReason}};
    for (const auto &[stopName, begun] : stops) {
        const QString rest = whole.mid(QString(begun).remove(QLatin1Char('-')).size());
        for (const auto &[outName, out] : outs)
            for (const auto &[backName, back] : backs)
                QTest::addRow("out by %s, back by %s, stopped %s", outName, backName, stopName)
                    << int(Away::Reason) << int(out) << int(back) << begun << rest << typed;
        // The display's own: another window of the program made the active one, then this one again.
        QTest::addRow("another window in front and gone, stopped %s", stopName)
            << int(Away::AnotherWindow) << 0 << 0 << begun << rest << typed;
    }
    // Given the keyboard as a new step, the box starts afresh: the whole date typed again is the date.
    const QList<std::pair<const char *, Qt::FocusReason>> steps{{"Tab", Qt::TabFocusReason},
                                                                 {"Shift+Tab", Qt::BacktabFocusReason},
                                                                 {"an access key", Qt::ShortcutFocusReason},
                                                                 {"the window naming it", Qt::OtherFocusReason},
                                                                 {"a click", Qt::MouseFocusReason}};
    for (const auto &[stepName, step] : steps)
        QTest::addRow("out by other, back by %s, typed anew", stepName)
            << int(Away::Reason) << int(Qt::OtherFocusReason) << int(step) << QStringLiteral("1506") << whole << typed;
    // The window set another date meanwhile (a record loaded): what was typed before is not resumed over it.
    QTest::newRow("date set while away, typed anew") << int(Away::DateSetMeanwhile) << int(Qt::OtherFocusReason)
                                                     << int(Qt::ActiveWindowFocusReason) << QStringLiteral("1506") << whole << typed;
}

void TestInputHelpers::dateBoxKeyboardComesBack()
{
    QFETCH(int, away);
    QFETCH(int, outReason);
    QFETCH(int, inReason);
    QFETCH(QString, begun);
    QFETCH(QString, rest);
    QFETCH(QDate, date);

    DateBoxWindow form(QDate(2026, 12, 16));
    QWidget &w = form.w;
    QLineEdit *before = form.before, *after = form.after;
    QDateEdit *box = form.box;
    QVERIFY(form.shown());
    before->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    QTRY_VERIFY(box->hasFocus());
    WindowDriver::type(begun);

    if (Away(away) == Away::AnotherWindow) {
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::kWindowWaitMs));
        QVERIFY(!box->hasFocus());
        other.hide();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        QTRY_VERIFY(box->hasFocus());
    } else {
        after->setFocus(Qt::FocusReason(outReason));
        QVERIFY(after->hasFocus());
        if (Away(away) == Away::DateSetMeanwhile)
            box->setDate(QDate(2025, 1, 1));
        box->setFocus(Qt::FocusReason(inReason));
        QVERIFY(box->hasFocus());
    }
    WindowDriver::type(rest);
    QCOMPARE(box->date(), date);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QCOMPARE(box->date(), date);
    QTRY_COMPARE(WindowDriver::focusName(), QStringLiteral("after"));
}

namespace {
// How the keyboard comes back to the date box before the click into it.
enum class ClickedBack { NoDetour, ByItsWindow, ByTheClick };
// The middle of the characters of `box`'s text from `from` up to `to`, on the screen.
QPoint textPlace(QLineEdit *box, int from, int to)
{
    int left = -1, right = -1;
    for (int x = 0; x < box->width(); ++x) {
        const int at = box->cursorPositionAt(QPoint(x, box->height() / 2));
        if (at > from && at <= to) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    return box->mapToGlobal(QPoint((left + right) / 2, box->height() / 2));
}
} // namespace

// Part of a date typed, then a click on one of its parts (with the keyboard away in another window meanwhile, or
// not): what was typed before is done with, and the digits typed after the click go into the part clicked.
void TestInputHelpers::dateBoxClickedPart_data()
{
    QTest::addColumn<int>("back");
    QTest::addColumn<QString>("begun");
    QTest::addColumn<int>("part");      // 0 the day, 1 the month, 2 the year
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QDate>("date");

    const QList<std::pair<const char *, ClickedBack>> backs{{"", ClickedBack::NoDetour},
                                                            {", another window between, back by its window", ClickedBack::ByItsWindow},
                                                            {", another window between, back by the click", ClickedBack::ByTheClick}};
    // (No two rows in a row click the same part: the second click would be a double click.)
    for (const auto &[backName, back] : backs) {
        // The box starts at 16-12-2026; "1503" makes it 15-03-2026, the year next.
        QTest::addRow("the day%s", backName) << int(back) << "1503" << 0 << "20" << QDate(2026, 3, 20);
        QTest::addRow("the month%s", backName) << int(back) << "1503" << 1 << "07" << QDate(2026, 7, 15);
        QTest::addRow("the day, the whole date after%s", backName) << int(back) << "2203" << 0 << "21032025" << QDate(2025, 3, 21);
        QTest::addRow("the year, part of it typed%s", backName) << int(back) << "15032" << 2 << "2024" << QDate(2024, 3, 15);
    }
}

void TestInputHelpers::dateBoxClickedPart()
{
    QFETCH(int, back);
    QFETCH(QString, begun);
    QFETCH(int, part);
    QFETCH(QString, rest);
    QFETCH(QDate, date);

    DateBoxWindow form(QDate(2026, 12, 16));
    QWidget &w = form.w;
    QDateEdit *box = form.box;
    QVERIFY(form.shown());
    form.before->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    QTRY_VERIFY(box->hasFocus());
    WindowDriver::type(begun);

    // The text reads dd-MM-yyyy: the day's characters are 0-2, the month's 3-5, the year's 6-10.
    static const int from[] = {0, 3, 6}, to[] = {2, 5, 10};
    QLineEdit *text = box->findChild<QLineEdit *>();
    QVERIFY(text);
    const QPoint at = textPlace(text, from[part], to[part]);

    QWidget other;
    if (ClickedBack(back) != ClickedBack::NoDetour) {
        other.setGeometry(w.geometry().translated(0, w.height() + 100));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other, TestSupport::kWindowWaitMs));
        QVERIFY(!box->hasFocus());
    }
    if (ClickedBack(back) == ClickedBack::ByItsWindow) {
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        QTRY_VERIFY(box->hasFocus());
    }
    WindowDriver::queueClick(at);
    WindowDriver::handOverQueued();
    if (ClickedBack(back) == ClickedBack::ByTheClick) {
        // The window manager makes the window clicked into the active one.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
        QTRY_VERIFY(box->hasFocus());
    }
    WindowDriver::type(rest);
    QCOMPARE(box->date(), date);
    QTest::keyClick(w.windowHandle(), Qt::Key_Return);
    QCOMPARE(box->date(), date);
}

// A date box destroyed while it has the keyboard, part of a date typed: the focus leaves it as it goes, and nothing of
// it is read once its own part is gone (the sanitizer build checks the kind of every object read).
void TestInputHelpers::dateBoxDestroyedWithTheKeyboard()
{
    DateBoxWindow form(QDate(2025, 3, 15));
    QVERIFY(form.shown());
    form.box->setFocus();
    QTRY_VERIFY(form.box->hasFocus());
    WindowDriver::type(QStringLiteral("13"));
    delete form.box;
    QVERIFY(!form.w.findChild<QDateEdit *>());
    WindowDriver::type(QStringLiteral("x"));
}

void TestInputHelpers::dateEntryEnterOnBadDate()
{
    Msg::ScriptGuard boxes;
    QLineEdit box;
    box.setText("31-02-2025");
    int k = 13;
    QVERIFY(!DateEntryKeyPress(k, &box));
    QCOMPARE(k, 13);   // Enter itself is not swallowed
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(boxes.last().text, QString("Date not valid!!!"));
    QCOMPARE(int(boxes.last().icon), int(Msg::Icon::Information));
    box.setText("28-02-2025");
    QVERIFY(DateEntryKeyPress(k, &box));
    box.clear();
    QVERIFY(DateEntryKeyPress(k, &box));   // an empty box is no error
    QCOMPARE(boxes.shown().size(), 1);
    int letter = 'a';
    DateEntryKeyPress(letter, &box);
    QCOMPARE(letter, 0);
}

void TestInputHelpers::fillCombo()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    Database &db = App::CompanyDatabase();
    QComboBox cbo;
    FillCombo(&cbo, PickLists::classes, true, QString());
    QCOMPARE(cbo.count(), 1);
    QCOMPARE(cbo.itemText(0), QString("N.A."));
    cbo.setCurrentIndex(0);
    QCOMPARE(GetComboID(&cbo), qint64(0));
    cbo.setCurrentIndex(-1);
    QCOMPARE(GetComboID(&cbo), qint64(0));

    db.exec("INSERT INTO Class (ClassID, ClassName) VALUES (1, 'I'), (2, NULL), (3, 'III')");
    cbo.setCurrentIndex(0);
    FillCombo(&cbo, PickLists::classes, false, QString());
    QCOMPARE(cbo.count(), 2);
    QCOMPARE(cbo.itemText(1), QString("III"));
    // Nothing is selected after a fill: a save that follows cannot take the first class by accident.
    QCOMPARE(cbo.currentIndex(), -1);
    QCOMPARE(GetComboID(&cbo), qint64(0));
    cbo.setCurrentIndex(1);
    QCOMPARE(GetComboID(&cbo), qint64(3));

    FillCombo(&cbo, [](Database &) { return PickItems{{5, "V"}}; }, true, "All");
    QCOMPARE(cbo.itemText(0), QString("All"));
    QCOMPARE(cbo.count(), 2);
    cbo.setCurrentIndex(1);
    QCOMPARE(GetComboID(&cbo), qint64(5));

    Msg::ScriptGuard boxes;
    FillCombo(&cbo, [](Database &d) { return PickLists::master(d, "nowhere", "ClassID", "nothing"); }, false, QString());
    QCOMPARE(boxes.shown().size(), 1);
    QCOMPARE(cbo.count(), 2);
    QVERIFY(boxes.last().text.contains('\r'));
}

void TestInputHelpers::findComboIndex()
{
    QComboBox cbo;
    cbo.addItem("a", qint64(7));
    cbo.addItem("b", qint64(3));
    cbo.addItem("c", qint64(7));
    QCOMPARE(FindComboIndex(&cbo, 7), 2);    // the last item with the id
    QCOMPARE(FindComboIndex(&cbo, 3), 1);
    QCOMPARE(FindComboIndex(&cbo, 9), -1);   // no item: nothing is selected, never the first item
    cbo.setCurrentIndex(FindComboIndex(&cbo, 9));
    QCOMPARE(GetComboID(&cbo), qint64(0));
    cbo.addItem("big", qint64(40000));
    QCOMPARE(FindComboIndex(&cbo, 40000), 3);
}

void TestInputHelpers::datePickerDefaults()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    QDateEdit picker;
    QCOMPARE(InitDatePickerToFirstVoucherDate(&picker), QDate::currentDate());
    QCOMPARE(InitDatePickerToLastVoucherDate(&picker), QDate::currentDate());
    Database &db = App::CompanyDatabase();
    db.exec("INSERT INTO FeesVoucher (VoucherID, Date, ReceiptNo) VALUES (1, ?, 1), (2, ?, 2)",
            {dateValue(QDate(2024, 6, 20)), dateValue(QDate(2024, 4, 5))});
    QCOMPARE(InitDatePickerToFirstVoucherDate(&picker), QDate(2024, 4, 5));
    QCOMPARE(InitDatePickerToLastVoucherDate(&picker), QDate(2024, 6, 20));
    QCOMPARE(picker.displayFormat(), QString("dd-MM-yyyy"));
}

void TestInputHelpers::studentPhoto()
{
    TestSupport::ProgramFolder pf;
    pf.openCompany();
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(4, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString happy = QDir(pf.path()).filePath("HAPPY.jpg"), photo = QDir(pf.path()).filePath("s1.png");
    QVERIFY(red.save(happy, "PNG"));   // the placeholder is read by its content, whatever its extension
    QVERIFY(blue.save(photo, "PNG"));
    Database &db = App::CompanyDatabase();
    db.exec("INSERT INTO Student (StudentID, Photo) VALUES (1, ?), (2, ''), (3, ?)", {photo, pf.path() + "/missing.png"});

    QLabel img;
    auto colour = [&] { return img.pixmap().toImage().pixelColor(1, 1); };
    LoadStudentPhoto(1, &img);
    QCOMPARE(colour(), QColor(Qt::blue));
    LoadStudentPhoto(2, &img);   // no photo: the placeholder
    QCOMPARE(colour(), QColor(Qt::red));
    LoadStudentPhoto(1, &img);
    LoadStudentPhoto(3, &img);   // a missing file keeps the previous picture
    QCOMPARE(colour(), QColor(Qt::blue));
    LoadStudentPhoto(99, &img);  // no such student: the placeholder
    QCOMPARE(colour(), QColor(Qt::red));
}

void TestInputHelpers::colours()
{
    App::SetProgramColours();
    QCOMPARE(App::InputBackColor, QString("15987693"));
    QCOMPARE(App::inputBackColour(), QColor(237, 243, 243));
    QCOMPARE(App::focusBackColour(), QColor(Qt::white));
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QComboBox(&w);
    auto *l = new QLabel("x", &w);
    const QColor labelBefore = l->palette().color(QPalette::Base);
    ColourInputControls(&w);
    QCOMPARE(a->palette().color(QPalette::Base), QColor(237, 243, 243));
    QCOMPARE(b->palette().color(QPalette::Base), QColor(237, 243, 243));
    QCOMPARE(l->palette().color(QPalette::Base), labelBefore);
}

void TestInputHelpers::focusColouring()
{
    // The field with the focus is white, every other input keeps the input colour.
    App::SetProgramColours();
    QWidget w;
    auto *a = new QLineEdit(&w);
    auto *b = new QLineEdit(&w);
    b->move(0, 40);
    installFocusColouring(&w);
    QCOMPARE(a->palette().color(QPalette::Base), QColor(237, 243, 243));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, TestSupport::kWindowWaitMs));
    a->setFocus();
    QTRY_COMPARE(a->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(b->palette().color(QPalette::Base), QColor(237, 243, 243));
    b->setFocus();
    QTRY_COMPARE(b->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(a->palette().color(QPalette::Base), QColor(237, 243, 243));
}

void TestInputHelpers::stripedList()
{
    // A one-pixel line in the marking colour across the top of every second row, and nowhere else.
    QTreeWidget list;
    list.setColumnCount(2);
    list.setRootIsDecorated(false);
    for (int i = 0; i < 4; ++i)
        list.addTopLevelItem(new QTreeWidgetItem(QStringList{QString("Row %1").arg(i), "1250.00"}));
    list.resize(300, 200);
    StripeListView(&list, QColor(Qt::red));   // a colour that stands out from the list's own
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list, TestSupport::kWindowWaitMs));
    const QImage shot = list.viewport()->grab().toImage();
    const qreal dpr = shot.devicePixelRatio();
    for (int row = 0; row < 4; ++row) {
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        const QColor top = shot.pixelColor(int(r.center().x() * dpr), int(r.top() * dpr));
        const QColor below = shot.pixelColor(int(r.center().x() * dpr), int((r.top() + 2) * dpr));
        QCOMPARE(top == QColor(Qt::red), row % 2 == 1);
        QVERIFY(below != QColor(Qt::red));
    }
}

void TestInputHelpers::comboDropDownSelectsFirst()
{
    QComboBox cbo;
    ComboDropDown(&cbo);   // an empty list: nothing to select
    QCOMPARE(cbo.currentIndex(), -1);
    cbo.addItem("I", qint64(4));
    cbo.addItem("II", qint64(5));
    cbo.setCurrentIndex(-1);
    ComboDropDown(&cbo);
    QCOMPARE(GetComboID(&cbo), qint64(4));
    cbo.setCurrentIndex(1);
    ComboDropDown(&cbo);   // a chosen item stays chosen
    QCOMPARE(GetComboID(&cbo), qint64(5));
}

namespace {
// A letter typed by the clerk at `at` (the time the key carries, in milliseconds), reaching the list or box that has
// the keyboard now.
void letterAt(QChar c, ulong at)
{
    const int key = Qt::Key_A + (c.toLower().unicode() - 'a');
    QWidget *to = WindowDriver::keyTarget();
    QVERIFY(to);
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent typed(t, key, Qt::NoModifier, QString(c));
        typed.setTimestamp(at);
        QApplication::sendEvent(to, &typed);
    }
    WindowDriver::settle();
}
} // namespace

// A list that drops down as its box takes the keyboard, searched by letters: "g" typed first, then "n" and "o" a
// little later ("n" finds Nib, "no" Notebook). A list dropped anew starts its own search, and letters are searched as the clerk typed them, by the
// times they carry, however close together they reach the program: those typed apart (beyond the toolkit's interval)
// start a search afresh, those typed together join.
void TestInputHelpers::listSearchAsTyped_data()
{
    QTest::addColumn<QString>("between");   // after "g": "anew" the list shut (Return) and dropped again; "shut" shut only
    QTest::addColumn<int>("later");         // "n" typed so many ms after "g", "o" 15 ms after "n"
    QTest::addColumn<QString>("chosen");

    const int apart = QApplication::keyboardInputInterval() + 200;
    QTest::newRow("dropped anew, typed 15 ms after") << "anew" << 15 << "Notebook";
    QTest::newRow("the same list, typed apart, handed over together") << "" << apart << "Notebook";
    QTest::newRow("its box with the list shut, typed apart, handed over together") << "shut" << apart << "Notebook";
}

void TestInputHelpers::listSearchAsTyped()
{
    QFETCH(QString, between);
    QFETCH(int, later);
    QFETCH(QString, chosen);

    QWidget w;
    auto *other = new QLineEdit(&w);
    auto *items = new QComboBox(&w);
    items->move(0, 40);
    items->addItems({"Geometry Box", "Glue Stick", "Nib", "Notebook"});
    items->setCurrentIndex(-1);
    installDropDownOnFocus(items);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w, TestSupport::kWindowWaitMs));
    other->setFocus();
    QTest::keyClick(w.windowHandle(), Qt::Key_Tab);
    WindowDriver::settle();
    QTRY_VERIFY(items->view()->isVisible());

    const ulong t = 100000;
    letterAt('g', t);
    QVERIFY(items->view()->currentIndex().data().toString().startsWith('G'));
    if (!between.isEmpty()) {
        WindowDriver::key(Qt::Key_Return);
        QVERIFY(!items->view()->isVisible());
        QVERIFY(items->currentText().startsWith('G'));
    }
    if (between == "anew") {
        // The window's own step gives the box the keyboard again (as the next line of an entry begins): it drops anew.
        other->setFocus();
        items->setFocus(Qt::OtherFocusReason);
        WindowDriver::settle();
        QTRY_VERIFY(items->view()->isVisible());
    }
    letterAt('n', t + later);
    // "n" searched alone: the first item after the one the list stands at that begins with it.
    const auto at = [items] { return items->view()->isVisible() ? items->view()->currentIndex().data().toString() : items->currentText(); };
    QCOMPARE(at(), QStringLiteral("Nib"));
    letterAt('o', t + later + 15);
    if (items->view()->isVisible())
        WindowDriver::key(Qt::Key_Return);
    QCOMPARE(items->currentText(), chosen);
}

void TestInputHelpers::folderChooserCancelled()
{
    QWidget owner;
    owner.show();
    QTimer cancel;   // cancels the chooser as soon as it shows
    QObject::connect(&cancel, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                d->reject();
    });
    cancel.start(10);
    int flags = 0;
    const QString chosen = BrowseForFolder(&owner, "Please select a folder", flags);
    QVERIFY(chosen.isEmpty());
    QCOMPARE(flags, 1);   // 0 becomes 1, also in the caller's variable
}

QTEST_MAIN(TestInputHelpers)
#include "tst_inputhelpers.moc"
