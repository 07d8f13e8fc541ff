// A save that stores nothing gives the keyboard back where the clerk had it. The windows turn Save
// (or a frame, or the whole window) off while they write, and the keyboard moves on as they do; after
// a refused or failed save and its boxes, pressed with Alt+S from a control of the entry, the next key
// reaches that control again, not a filter box or a button further on. Driven with the keys in the
// main window; the boxes take the focus while they are up, as boxes on a display without a window
// manager do. A write that fails is a trigger of the school's database refusing the row.
#include "KeyboardReturn.h"
#include "MainWindowUp.h"
#include "Workspace.h"
#include "../receipts/ReceiptFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

using namespace WindowDriver;

namespace {

// Counts the keys that reach one control.
struct KeySpy : QObject {
    int keys = 0;
    explicit KeySpy(QWidget *w) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++keys;
        return false;
    }
};

// The texts of the window's text boxes, by name.
QMap<QString, QString> boxTexts(QWidget *w)
{
    QMap<QString, QString> t;
    for (QLineEdit *b : w->findChildren<QLineEdit *>())
        if (!b->objectName().isEmpty())
            t.insert(b->objectName(), b->text());
    return t;
}

} // namespace

class TestRefusedSaveFocus : public QObject {
    Q_OBJECT
    std::unique_ptr<ReceiptFixture::School> s;
    QPointer<MdiMain> main;

    template <typename W = QWidget>
    static W *child(QWidget *w, const QString &name)
    {
        return w->findChild<W *>(name);
    }
    static void shutList()
    {
        if (QApplication::activePopupWidget())
            press(Qt::Key_Escape);
    }
    // Opens `window` and fills an entry by keys, up to the control Alt+S is pressed in; a plan is for
    // class I (planned already) or, `fresh`, for class II (no plan at all).
    void begin(const QString &window, const QString &control, bool fresh);
    QPointer<QWidget> w;   // the window begun

private slots:
    void init();
    void cleanup();
    void keyboardBackAfterRefusedSave_data();
    void keyboardBackAfterRefusedSave();
};

void TestRefusedSaveFocus::init()
{
    s = std::make_unique<ReceiptFixture::School>();
    // The program gives the keyboard back to its window when a box closes (nothing else does here).
    KeyboardReturn::install();
    main = MainWindowUp::open();
    QVERIFY(main->isActiveWindow());
}

void TestRefusedSaveFocus::cleanup()
{
    MainWindowUp::close(main);
    s.reset();
}

void TestRefusedSaveFocus::begin(const QString &window, const QString &control, bool fresh)
{
    w = Workspace::openWindow(window);
    settleClosing();
    QVERIFY(w);
    shutList();
    if (window == QLatin1String("frmFeesPlan") || window == QLatin1String("frmRoutePlan")) {
        // The first head (Annual) or route (City Loop), planned already for class I and General.
        press(Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(focusName(), window == QLatin1String("frmFeesPlan") ? QStringLiteral("cboFeesName") : QStringLiteral("cboRouteName"));
        shutList();
        tabTo(QStringLiteral("lvClass"));
        if (fresh)
            press(Qt::Key_Down);
        press(Qt::Key_Space);   // class I (II)
        tabTo(QStringLiteral("lvCategory"));
        press(Qt::Key_Space);   // General
        auto *classes = child<QTreeWidget>(w, QStringLiteral("lvClass"));
        auto *categories = child<QTreeWidget>(w, QStringLiteral("lvCategory"));
        if (classes->topLevelItemCount() < 2 || classes->topLevelItem(fresh ? 1 : 0)->checkState(0) != Qt::Checked ||
            categories->topLevelItemCount() < 1 || categories->topLevelItem(0)->checkState(0) != Qt::Checked)
            qWarning("the class or the category was not ticked");
    } else if (window == QLatin1String("frmFees") || window == QLatin1String("frmRoute")) {
        press(Qt::Key_A, Qt::AltModifier);
        shutList();
        type(window == QLatin1String("frmFees") ? QStringLiteral("Sports") : QStringLiteral("Hill Road"));
        child<QComboBox>(w, window == QLatin1String("frmFees") ? QStringLiteral("cboFeesFrequency") : QStringLiteral("cboRouteFrequency"))
            ->setCurrentIndex(0);   // Annual
        child<QCheckBox>(w, QStringLiteral("chkJan"))->setChecked(true);
    } else if (window == QLatin1String("frmFeesConcession")) {
        // Student D-4 (no concession yet), Tuition (1000 a month), and more off than the head costs.
        press(Qt::Key_A, Qt::AltModifier);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        type(QStringLiteral("D-4"));
        press(Qt::Key_Return);
        shutList();
        auto *heads = child<QTreeWidget>(w, QStringLiteral("lv1"));
        tabTo(QStringLiteral("lv1"));
        for (int i = 0; i < heads->topLevelItemCount(); ++i)
            if (heads->topLevelItem(i)->text(2) == QLatin1String("Tuition"))
                heads->setCurrentItem(heads->topLevelItem(i));
        press(Qt::Key_Return);   // picked
        shutList();
        tabTo(QStringLiteral("txtConcessionAmt"));
        type(QStringLiteral("5000"));
    } else if (window == QLatin1String("frmFeesTransaction")) {
        press(Qt::Key_Return);   // Add
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtReceiptNo"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        type(QStringLiteral("A-1"));
        press(Qt::Key_Return);   // the student and the months still due
        QTRY_COMPARE(focusName(), QStringLiteral("lv2"));
        press(Qt::Key_Space);    // the first month due
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cmdOK"));
        press(Qt::Key_Return);   // the grid
    } else if (window == QLatin1String("frmMiscFeesReceipt")) {
        press(Qt::Key_Return);   // Add
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("txtRegnNo"));
        type(QStringLiteral("A-1"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cboFeesName"));   // its list open
        for (int i = 0; i < 3; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);   // Tuition
        QTRY_COMPARE(focusName(), QStringLiteral("txtAmount"));
        type(QStringLiteral("1500"));
        press(Qt::Key_Return);
        QTRY_COMPARE(focusName(), QStringLiteral("cmdAddItem"));
        press(Qt::Key_Return);   // the line added; the fee head list again
        shutList();
    }
    tabTo(control, 60);
}

void TestRefusedSaveFocus::keyboardBackAfterRefusedSave_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");     // where Alt+S is pressed
    QTest::addColumn<QString>("failingTable");   // a write that fails, or none (the save refuses)
    QTest::addColumn<QString>("stored");      // counts what a save would store
    QTest::addColumn<QString>("key");         // typed afterwards

    QTest::newRow("fee plan, the pair planned already, from the category list")
        << QStringLiteral("frmFeesPlan") << QStringLiteral("lvCategory") << QString()
        << QStringLiteral("SELECT COUNT(*) FROM FeesPlan") << QStringLiteral("g");
    QTest::newRow("fee plan, the pair planned already, from the value box")
        << QStringLiteral("frmFeesPlan") << QStringLiteral("txtFeesValue") << QString()
        << QStringLiteral("SELECT COUNT(*) FROM FeesPlan") << QStringLiteral("7");
    QTest::newRow("route plan, the pair planned already, from the category list")
        << QStringLiteral("frmRoutePlan") << QStringLiteral("lvCategory") << QString()
        << QStringLiteral("SELECT COUNT(*) FROM RoutePlan") << QStringLiteral("g");
    QTest::newRow("fee plan, the write failing, from the class list")
        << QStringLiteral("frmFeesPlan") << QStringLiteral("lvClass") << QStringLiteral("FeesPlan")
        << QStringLiteral("SELECT COUNT(*) FROM FeesPlan") << QStringLiteral("i");
    QTest::newRow("fee head, the write failing (the window off while it writes)")
        << QStringLiteral("frmFees") << QStringLiteral("txtFeesName") << QStringLiteral("Fees")
        << QStringLiteral("SELECT COUNT(*) FROM Fees") << QStringLiteral("x");
    QTest::newRow("route, the write failing (its frame off while it writes)")
        << QStringLiteral("frmRoute") << QStringLiteral("txtRouteName") << QStringLiteral("Route")
        << QStringLiteral("SELECT COUNT(*) FROM Route") << QStringLiteral("x");
    QTest::newRow("concession, more off than the head costs")
        << QStringLiteral("frmFeesConcession") << QStringLiteral("txtConcessionAmt") << QString()
        << QStringLiteral("SELECT COUNT(*) FROM FeesConcession") << QStringLiteral("1");
    QTest::newRow("fee receipt, the write failing, from the grid")
        << QStringLiteral("frmFeesTransaction") << QStringLiteral("lv1") << QStringLiteral("FeesVoucher")
        << QStringLiteral("SELECT COUNT(*) FROM FeesVoucher") << QStringLiteral("x");
    QTest::newRow("miscellaneous receipt, the write failing, from the fee head list")
        << QStringLiteral("frmMiscFeesReceipt") << QStringLiteral("cboFeesName") << QStringLiteral("FeesVoucher")
        << QStringLiteral("SELECT COUNT(*) FROM FeesVoucher") << QStringLiteral("t");
}

void TestRefusedSaveFocus::keyboardBackAfterRefusedSave()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, failingTable);
    QFETCH(QString, stored);
    QFETCH(QString, key);
    const qint64 before = s->count(stored);
    Msg::ScriptGuard g;
    boxesTakeTheFocus(g, [](const Msg::Box &b) { return b.buttons & QMessageBox::No ? QMessageBox::No : QMessageBox::Ok; });
    begin(window, control, !failingTable.isEmpty());
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(focusName(), control);
    if (!failingTable.isEmpty())
        s->db().exec(QStringLiteral("CREATE TRIGGER refused BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
                         .arg(failingTable));
    g.clear();
    press(Qt::Key_S, Qt::AltModifier);
    QVERIFY2(!g.shown().isEmpty(), "no box said the save was not done");
    QCOMPARE(s->count(stored), before);
    QVERIFY(w && w->isVisible());

    // The keyboard is back on the control (a list that drops down stays shut), and the next key reaches
    // it, not another box of the window.
    QTRY_COMPARE(focusName(), control);
    QVERIFY(!QApplication::activePopupWidget());
    QWidget *at = QApplication::focusWidget();
    QVERIFY(at);
    KeySpy spy(at);
    QMap<QString, QString> texts = boxTexts(w);
    texts.remove(control);
    type(key);
    QCOMPARE(focusName(), control);
    QVERIFY(spy.keys > 0);
    QMap<QString, QString> after = boxTexts(w);
    after.remove(control);
    QCOMPARE(after, texts);
}

QTEST_MAIN(TestRefusedSaveFocus)
#include "tst_refused_save_focus.moc"
