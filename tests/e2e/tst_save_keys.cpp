// Alt+S from every kind of control of the entry windows, in the main window with the keys alone: the
// entry is saved once with one box, whatever control had the keyboard (a text box, a list that drops
// down as it takes the focus, a plain list box, a check box, a grid, a date box, a number box); a name
// that is taken is told once; and after every box the keyboard is on a control of the window that
// raised it. Alt+S over a list that dropped down by itself saves what the list box held, never the row
// only highlighted in the list. The boxes take the focus while they are up, as boxes on a display without a window
// manager do.
#include "AccountRules.h"
#include "KeyboardReturn.h"
#include "MainWindowUp.h"
#include "Workspace.h"
#include "../receipts/ReceiptFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

using namespace WindowDriver;

namespace {

// An entry begun in a window, the way each window is filled, and what its save says and stores.
struct Entry {
    QString window;
    QStringList said;        // the boxes of one good save
    QString stored;          // counts the rows the save stores
    QString duplicateBox;    // the box of a name (or number) that is taken
};

const Entry &entryOf(const QString &window)
{
    static const QVector<Entry> entries{
        {QStringLiteral("frmPosition"), {QStringLiteral("New Position has been Added.")},
         QStringLiteral("SELECT COUNT(*) FROM Position WHERE PositionName = 'Accountant'"), QStringLiteral("Master Already Exists")},
        {QStringLiteral("frmUsers"), {QStringLiteral("New user has been added.")},
         QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserName = 'Clerk'"), QStringLiteral("Username : Clerk already exists")},
        {QStringLiteral("frmStudent"), {QStringLiteral("New Student has been Added.")},
         QStringLiteral("SELECT COUNT(*) FROM Student WHERE RegnNo = 'Z-9' AND FirstName = 'Zara'"),
         QStringLiteral("Regn No. Already exists")},
        {QStringLiteral("frmFees"), {QStringLiteral("New Fees has been Added.")},
         QStringLiteral("SELECT COUNT(*) FROM Fees WHERE FeesName = 'Sports' AND Jan = 1"), QStringLiteral("Master Already Exists")},
        {QStringLiteral("frmSale1"), {QStringLiteral("Material Transaction Saved"), QStringLiteral("Do you want to Print Bill")},
         QStringLiteral("SELECT COUNT(*) FROM \"Transaction\" WHERE ItemId = 2 AND Qty = 2"), QString()},
    };
    for (const Entry &e : entries)
        if (e.window == window)
            return e;
    qFatal("no entry for %s", qPrintable(window));
}

} // namespace

class TestSaveKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<ReceiptFixture::School> s;
    QPointer<MdiMain> main;

    // The child window of the main window the keyboard is in, or none.
    static QWidget *formWithTheKeyboard()
    {
        for (QWidget *p = QApplication::focusWidget(); p; p = p->parentWidget())
            if (auto *sub = qobject_cast<QMdiSubWindow *>(p->parentWidget()); sub && sub->widget() == p)
                return p;
        return nullptr;
    }
    template <typename W = QWidget>
    W *child(QWidget *w, const char *name)
    {
        return w->findChild<W *>(QLatin1String(name));
    }
    // Opens `window` from the workspace and begins a new entry in it (Return presses Add or New), filled
    // as a clerk fills it; `name` is the entry's name (or admission number, or its student).
    QWidget *begin(const QString &window, const QString &name);

private slots:
    void init();
    void cleanup();
    void altSFromEveryControlSavesOnce_data();
    void altSFromEveryControlSavesOnce();
    void takenNameToldOnce_data();
    void takenNameToldOnce();
    void altSOverAnOpenListSavesWhatItHeld_data();
    void altSOverAnOpenListSavesWhatItHeld();
};

void TestSaveKeys::init()
{
    s = std::make_unique<ReceiptFixture::School>();
    s->db().exec(QStringLiteral("INSERT INTO Items (ItemId, ItemName, SalePrice) VALUES (1, 'Pencil', 5), (2, 'Notebook', 12.5)"));
    s->db().exec(QStringLiteral("INSERT INTO Position (PositionId, PositionName) VALUES (91, 'Librarian')"));
    SchoolBuilder(s->db()).sections({{1, "A"}}).houses({{1, "Red"}, {2, "Green"}}).castes({{1, "General"}, {2, "OBC"}});
    // The program gives the keyboard back to its window when a box closes (nothing else does here).
    KeyboardReturn::install();
    main = MainWindowUp::open();
    QVERIFY(main->isActiveWindow());
}

void TestSaveKeys::cleanup()
{
    MainWindowUp::close(main);
    s.reset();
}

QWidget *TestSaveKeys::begin(const QString &window, const QString &name)
{
    QWidget *w = Workspace::openWindow(window);
    settleClosing();
    if (!w)
        return nullptr;
    if (QApplication::activePopupWidget())
        press(Qt::Key_Escape);
    // Add (New), from where the window opens with the keyboard.
    if (window == QLatin1String("frmFees"))
        press(Qt::Key_A, Qt::AltModifier);
    else
        press(Qt::Key_Return);
    if (QApplication::activePopupWidget())
        press(Qt::Key_Escape);
    if (window == QLatin1String("frmPosition")) {
        type(name);
    } else if (window == QLatin1String("frmUsers")) {
        type(name);
        child<QLineEdit>(w, "txtPassword")->setText(QStringLiteral("secret"));
    } else if (window == QLatin1String("frmStudent")) {
        child<QLineEdit>(w, "txtRegnNo")->setText(name);
        child<QLineEdit>(w, "txtFirstName")->setText(QStringLiteral("Zara"));
        child<QComboBox>(w, "cboClassName")->setCurrentIndex(0);
        child<QComboBox>(w, "cboSectionName")->setCurrentIndex(0);
        child<QComboBox>(w, "cboCategoryName")->setCurrentIndex(0);
    } else if (window == QLatin1String("frmFees")) {
        type(name);
        child<QComboBox>(w, "cboFeesFrequency")->setCurrentIndex(0);   // Annual
        child<QCheckBox>(w, "chkJan")->setChecked(true);
    } else if (window == QLatin1String("frmSale1")) {
        tabTo(QStringLiteral("txtRegnNo"), 80);
        type(name);
        press(Qt::Key_Return);
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
        press(Qt::Key_N);   // Notebook
        press(Qt::Key_Return);
        type(QStringLiteral("2"));
        tabTo(QStringLiteral("cmdAddItem"), 80);
        press(Qt::Key_Return);   // the line added
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
    }
    return w;
}

void TestSaveKeys::altSFromEveryControlSavesOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("opened");   // its calendar opened with a click on its arrow first
    const auto row = [](const char *window, const char *control, const char *kind, bool opened = false) {
        QTest::addRow("%s %s (%s)", window, control, kind) << QString::fromLatin1(window) << QString::fromLatin1(control) << opened;
    };
    row("frmPosition", "txtPositionName", "text box");
    row("frmPosition", "chkCustomerAdd", "check box");
    row("frmUsers", "txtUserName", "text box");
    row("frmUsers", "cboPosition", "list box");
    row("frmStudent", "txtFirstName", "text box");
    row("frmStudent", "cboCategoryName", "list that drops down");
    row("frmStudent", "cboHouseName", "list that drops down");
    row("frmStudent", "txtDOB", "date box");
    row("frmStudent", "txtPhone1", "phone box");
    row("frmStudent", "optMale", "option button");
    row("frmFees", "txtFeesName", "text box");
    row("frmFees", "cboFeesFrequency", "list box");
    row("frmFees", "chkFeb", "check box");
    row("frmFees", "lv1", "grid");
    row("frmSale1", "dtpDate", "date box");
    row("frmSale1", "dtpDate", "date box, its calendar open", true);
    row("frmSale1", "cboItemName", "list that drops down");
    row("frmSale1", "txtQty", "number box");
    row("frmSale1", "lv1", "grid");
}

void TestSaveKeys::altSFromEveryControlSavesOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(bool, opened);
    const Entry &entry = entryOf(window);
    Msg::ScriptGuard g;
    boxesTakeTheFocus(g, [](const Msg::Box &b) { return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; });
    const QPointer<QWidget> w = begin(window, window == QLatin1String("frmSale1")  ? QStringLiteral("A-1")
                                              : window == QLatin1String("frmStudent") ? QStringLiteral("Z-9")
                                              : window == QLatin1String("frmUsers")   ? QStringLiteral("Clerk")
                                              : window == QLatin1String("frmFees")    ? QStringLiteral("Sports")
                                                                                      : QStringLiteral("Accountant"));
    QVERIFY(w);
    tabTo(control, 80);
    if (opened) {
        QWidget *box = QApplication::focusWidget();
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
        QTRY_VERIFY(QApplication::activePopupWidget());
    }
    g.clear();
    press(Qt::Key_S, Qt::AltModifier);
    // The keyboard is in the window (the users window closes once its user is added).
    if (w && w->isVisible()) {
        QTRY_COMPARE(formWithTheKeyboard(), w.data());
        QVERIFY(QApplication::focusWidget()->isEnabled());
    }
    QCOMPARE(texts(g), entry.said);
    QCOMPARE(s->count(entry.stored), 1);
}

void TestSaveKeys::takenNameToldOnce_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QString>("nameBox");
    QTest::newRow("position") << QStringLiteral("frmPosition") << QStringLiteral("Librarian") << QStringLiteral("txtPositionName");
    QTest::newRow("user") << QStringLiteral("frmUsers") << QStringLiteral("Clerk") << QStringLiteral("txtUserName");
    QTest::newRow("student") << QStringLiteral("frmStudent") << QStringLiteral("A-1") << QStringLiteral("txtRegnNo");
    QTest::newRow("fee head") << QStringLiteral("frmFees") << QStringLiteral("Tuition") << QStringLiteral("txtFeesName");
}

// A taken name with Alt+S from its own box, or left with Tab and then Alt+S: told once each time the
// clerk acts, never twice for one key, with the keyboard back in the window; nothing is stored.
void TestSaveKeys::takenNameToldOnce()
{
    QFETCH(QString, window);
    QFETCH(QString, taken);
    QFETCH(QString, nameBox);
    const Entry &entry = entryOf(window);
    if (window == QLatin1String("frmUsers"))
        s->db().exec(QStringLiteral("INSERT INTO Users (UserID, UserName, UserPosition, Password) VALUES (92, 'Clerk', 'Librarian', 'x')"));
    const qint64 before = s->count(entry.stored);
    Msg::ScriptGuard g;
    boxesTakeTheFocus(g);
    const QPointer<QWidget> w = begin(window, taken);
    QVERIFY(w);
    tabTo(nameBox, 80);
    g.clear();
    press(Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(formWithTheKeyboard(), w.data());
    QCOMPARE(texts(g), QStringList{entry.duplicateBox});
    QCOMPARE(s->count(entry.stored), before);

    // Left with Tab: the box that checks as it is left tells it once (its window's boxes come back to it).
    tabTo(nameBox, 80);
    g.clear();
    press(Qt::Key_Tab);
    QVERIFY2(texts(g).size() <= 1, qPrintable(texts(g).join(QLatin1Char('|'))));
    QTRY_COMPARE(formWithTheKeyboard(), w.data());
    g.clear();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY2(texts(g).size() <= 1, qPrintable(texts(g).join(QLatin1Char('|'))));
    QTRY_COMPARE(formWithTheKeyboard(), w.data());
    QCOMPARE(s->count(entry.stored), before);
}

void TestSaveKeys::altSOverAnOpenListSavesWhatItHeld_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("column");   // the stored column of the list's choice, none for a list not stored
    QTest::addColumn<bool>("altFirst");    // the Alt key's own press first, as a keyboard sends Alt+S
    const auto row = [](const char *window, const char *control, const char *column) {
        for (bool altFirst : {true, false})
            QTest::addRow("%s %s%s", window, control, altFirst ? ", the Alt key pressed first" : "")
                << QString::fromLatin1(window) << QString::fromLatin1(control) << QString::fromLatin1(column) << altFirst;
    };
    row("frmStudent", "cboHouseName", "HouseID");
    row("frmStudent", "cboCasteName", "CasteID");
    row("frmSale1", "cboItemName", "");
}

// The list drops down as the keyboard reaches it, Down Down highlights another row, and Alt+S saves: the entry is saved
// with what the list box held as its list opened, and the box still shows it as the save runs.
void TestSaveKeys::altSOverAnOpenListSavesWhatItHeld()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, column);
    QFETCH(bool, altFirst);
    const Entry &entry = entryOf(window);
    Msg::ScriptGuard g;
    QPointer<QComboBox> list;
    QStringList shownAtSave;   // the list box's text as each box of the save came up
    boxesTakeTheFocus(g, [&](const Msg::Box &b) {
        shownAtSave << (list ? list->currentText() : QStringLiteral("(gone)"));
        return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok;
    });
    const QPointer<QWidget> w = begin(window, window == QLatin1String("frmSale1") ? QStringLiteral("A-1") : QStringLiteral("Z-9"));
    QVERIFY(w);
    tabTo(control, 80);
    list = w->findChild<QComboBox *>(control);
    QVERIFY(list);
    // A list the entry left the keyboard on, its list shut (the material's item list after its line): on to the next
    // box and back, where it drops down again.
    if (!list->view()->isVisible()) {
        press(Qt::Key_Tab);
        tabTo(control, 80, true);
    }
    QVERIFY2(list->view()->isVisible(), "the list did not drop down as the keyboard reached it");
    const QString held = list->currentText();
    const qint64 heldId = list->currentData().toLongLong();
    typeSlowly(strokes(QStringLiteral("Down Down")));
    QVERIFY2(list->view()->currentIndex().row() != list->currentIndex(), "the keys highlighted no other row");
    QList<Stroke> keys;
    if (altFirst)
        keys << Stroke{Qt::Key_Alt, Qt::AltModifier, {}};
    keys << strokes(QStringLiteral("Alt+S"));
    g.clear();
    shownAtSave.clear();
    typeSlowly(keys);
    settleClosing();
    QCOMPARE(texts(g), entry.said);
    QCOMPARE(s->count(entry.stored), 1);
    QVERIFY(!shownAtSave.isEmpty());
    QCOMPARE(shownAtSave.first(), held);
    if (!column.isEmpty())
        QCOMPARE(s->count(QStringLiteral("SELECT COUNT(*) FROM Student WHERE RegnNo = 'Z-9' AND %1 = %2").arg(column).arg(heldId)), 1);
}

QTEST_MAIN(TestSaveKeys)
#include "tst_save_keys.moc"
