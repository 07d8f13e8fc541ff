// The ribbon's model, its events and the pointer: adding entries, tab switching, clicks, the pressed
// look, hover highlighting and the stored settings.
#include "mgRibbon.h"

#include <QToolTip>
#include <QSignalSpy>
#include <QTest>

using E = RibbonEl;

namespace {

QPixmap icon()
{
    QPixmap p(32, 32);
    p.fill(Qt::darkGreen);
    return p;
}

void send(mgRibbon &r, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent ev(type, QPointF(pos), r.mapToGlobal(QPointF(pos)), type == QEvent::MouseMove ? Qt::NoButton : button,
                   held, Qt::NoModifier);
    QCoreApplication::sendEvent(&r, &ev);
}

QPoint centreOf(const mgRibbon &r, E a, int i) { return r.elementPixelRect(a, i).center(); }

void moveTo(mgRibbon &r, E a, int i) { send(r, QEvent::MouseMove, centreOf(r, a, i)); }

void click(mgRibbon &r, E a, int i)
{
    send(r, QEvent::MouseButtonPress, centreOf(r, a, i));
    send(r, QEvent::MouseButtonRelease, centreOf(r, a, i));
}

bool shown(const mgRibbon &r, E a, int i) { const RibbonElement *e = r.element(a, i); return e && e->visible; }

// The ribbon of the program's main window, in part: three tabs, groups on two of them.
struct Fixture {
    mgRibbon r;
    QList<QStringList> events;
    Fixture()
    {
        r.setTheme(1);
        r.setImageList({icon(), icon()});
        r.AddTab("1", "Main");
        r.AddTab("2", "Masters");
        r.AddTab("3", "Settings");
        r.AddCat("1", "1", "Students", false);
        r.AddCat("2", "1", "Fees Entry", true);
        r.AddCat("6", "2", "Masters Maintenance", false);
        r.AddCat("12", "3", "Settings", false);
        r.AddCat("14", "3", "Utilities", false);
        r.AddButton("21", "1", "Student", 1, false, "Create New Student");
        r.AddButton("51", "1", "Address Book", 2, true);
        r.AddButton("104", "2", "Fees Receipt", 1);
        r.AddButton("131", "2", "Defaulters\r\nList", 2);
        r.AddButton("72", "6", "Class", 1);
        r.AddButton("57", "12", "School Info", 1);
        r.Refresh();
        r.resize(1000, r.height());
        auto record = [this](const char *kind) {
            return [this, kind](const QString &id, const QString &caption) {
                events << QStringList{kind, id, caption, r.CurrentTab()};
            };
        };
        QObject::connect(&r, &mgRibbon::TabClick, record("TabClick"));
        QObject::connect(&r, &mgRibbon::CatClick, record("CatClick"));
        QObject::connect(&r, &mgRibbon::ButtonClick, record("ButtonClick"));
    }
    // The element index of the button with this id.
    int button(const QString &id) const
    {
        for (int e = 1; e <= r.highestIndex(E::ButMouse); ++e)
            if (r.element(E::ButMouse, e)->tag == id)
                return e;
        return -1;
    }
    QList<int> selectedTabs() const
    {
        QList<int> out;
        for (int i = 0; i <= r.highestIndex(E::TabMouse); ++i)
            if (shown(r, E::Tab_center, i) && shown(r, E::Tab_left, i) && shown(r, E::Tab_right, i))
                out << i;
        return out;
    }
    QList<int> lit(E indicator, E catcher) const
    {
        QList<int> out;
        for (int i = 0; i <= r.highestIndex(catcher); ++i)
            if (shown(r, indicator, i))
                out << i;
        return out;
    }
};

} // namespace

class TestRibbon : public QObject {
    Q_OBJECT
private slots:
    void tablesHaveFixedCapacity();
    void refusedButtonLeavesNoEntry_data();
    void refusedButtonLeavesNoEntry();
    void captionsAndTips_data();
    void captionsAndTips();
    void firstNonEmptyTabBecomesCurrent();
    void heightIsFixed();

    void tabClickSelectsTabAndLaysOutItsGroups();
    void refreshKeepsSelectedLookOnCurrentTab();
    void queuedTabClicksArriveInOrder();
    void buttonClickReportsIdAndCaption();
    void pressedLookAndOtherMouseButtons();
    void releaseElsewhereOrDoubleClick();
    void launcherClickNeedsTheHotLook();

    void hoverSequence();
    void hoverArrowAndRepeatedHover();
    void buttonToolTip();

    void storedSettings();
};

void TestRibbon::tablesHaveFixedCapacity()
{
    mgRibbon r;
    r.setImageList({icon()});
    for (int i = 0; i < mgRibbon::MaxTabs; ++i)
        QVERIFY(r.AddTab(QString::number(i), "T"));
    QVERIFY(!r.AddTab("x", "Too many"));
    QCOMPARE(r.TabCount(), 31);
    for (int i = 0; i < mgRibbon::MaxCats; ++i)
        QVERIFY(r.AddCat(QString::number(i), "0", "G", false));
    QVERIFY(!r.AddCat("x", "0", "Too many", false));
    QCOMPARE(r.CatCount(), 31);
    for (int i = 0; i < mgRibbon::MaxButtons; ++i)
        QVERIFY(r.AddButton(QString::number(i), "0", "B", 1));
    QVERIFY(!r.AddButton("x", "0", "Too many", 1));
    QCOMPARE(r.ButtonCount(), 91);
    QCOMPARE(r.Button(90).ID, QString("90"));
    r.Refresh(); // a full ribbon lays out
    QCOMPARE(r.highestIndex(E::TabMouse), 30);
    QCOMPARE(r.highestIndex(E::ButMouse), 91);
}

void TestRibbon::refusedButtonLeavesNoEntry_data()
{
    QTest::addColumn<bool>("withImageList");
    QTest::addColumn<int>("picture");
    QTest::newRow("no image list") << false << 1;
    QTest::newRow("picture 0") << true << 0;
    QTest::newRow("picture past the list") << true << 3;
    QTest::newRow("negative picture") << true << -1;
}

void TestRibbon::refusedButtonLeavesNoEntry()
{
    QFETCH(bool, withImageList);
    QFETCH(int, picture);
    mgRibbon r;
    if (withImageList)
        r.setImageList({icon(), icon()});
    r.AddTab("1", "Main");
    r.AddCat("g", "1", "G", false);
    QVERIFY(!r.AddButton("bad", "g", "Bad", picture));
    QCOMPARE(r.ButtonCount(), 0);
    // The next good button takes the first slot and is the only one shown.
    r.setImageList({icon(), icon()});
    QVERIFY(r.AddButton("good", "g", "Good", 2));
    QCOMPARE(r.ButtonCount(), 1);
    QCOMPARE(r.Button(0).ID, QString("good"));
    r.Refresh();
    QCOMPARE(r.highestIndex(E::ButMouse), 1);
    QCOMPARE(r.element(E::ButMouse, 1)->tag, QString("good"));
}

void TestRibbon::captionsAndTips_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("storedTip");
    QTest::newRow("tip given") << "Student" << "Create New Student" << "Create New Student";
    QTest::newRow("no tip: the caption") << "Users" << "" << "Users";
    QTest::newRow("two-line caption, no tip") << "Fees\r\nReceipt" << "" << "Fees Receipt";
    QTest::newRow("tip with a line break") << "Fees\r\nReceipt" << "Fees\r\nReceipt Entry" << "Fees Receipt Entry";
}

void TestRibbon::captionsAndTips()
{
    QFETCH(QString, caption);
    QFETCH(QString, tip);
    QFETCH(QString, storedTip);
    mgRibbon r;
    r.setImageList({icon()});
    r.AddTab("1", "Fees\r\nTab");
    r.AddCat("g", "1", "Fees\r\nGroup", false);
    QVERIFY(r.AddButton("1", "g", caption, 1, false, tip));
    QCOMPARE(r.Tab(0).Caption, QString("Fees Tab"));
    QCOMPARE(r.Cat(0).Caption, QString("Fees Group"));
    QCOMPARE(r.Button(0).Caption, caption); // the line break stays in the caption
    QCOMPARE(r.Button(0).ToolTip, storedTip);
    r.Refresh();
    QCOMPARE(r.element(E::ButMouse, 1)->toolTip, storedTip);
    QCOMPARE(r.element(E::Tab_caption, 0)->text, QString("Fees Tab"));
}

void TestRibbon::firstNonEmptyTabBecomesCurrent()
{
    mgRibbon r;
    QCOMPARE(r.CurrentTab(), QString());
    r.AddTab("", "Nameless");
    QCOMPARE(r.CurrentTab(), QString());
    r.AddTab("2", "Second");
    r.AddTab("3", "Third");
    QCOMPARE(r.CurrentTab(), QString("2"));
    r.AddCat("g", "2", "Shown", false);
    r.Refresh();
    QCOMPARE(r.element(E::Cat_Caption, 0)->text, QString("Shown"));
    QVERIFY(shown(r, E::CatMouse, 0));
    // The selected look is on the tab whose groups are shown.
    QVERIFY(shown(r, E::Tab_center, 1));
    QVERIFY(!shown(r, E::Tab_center, 0));
}

void TestRibbon::heightIsFixed()
{
    mgRibbon r;
    QCOMPARE(r.height(), 116); // 1740 twips
    r.resize(500, 300);
    QCOMPARE(r.height(), 116);
}

void TestRibbon::tabClickSelectsTabAndLaysOutItsGroups()
{
    Fixture f;
    QCOMPARE(f.selectedTabs(), QList<int>{0});
    click(f.r, E::TabMouse, 2);
    QCOMPARE(f.events, (QList<QStringList>{{"TabClick", "3", "Settings", "3"}}));
    QCOMPARE(f.r.CurrentTab(), QString("3"));
    QCOMPARE(f.selectedTabs(), QList<int>{2});
    QCOMPARE(f.r.element(E::Tab_caption, 2)->foreColor, f.r.CurrentTabForeColor());
    QCOMPARE(f.r.highestIndex(E::CatMouse), 1);
    QCOMPARE(f.r.element(E::Cat_Caption, 0)->text, QString("Settings"));
    QCOMPARE(f.r.element(E::Cat_Caption, 1)->text, QString("Utilities"));
    QCOMPARE(f.r.element(E::ButMouse, 1)->tag, QString("57"));

    // The current tab again: laid out again and reported again.
    click(f.r, E::TabMouse, 2);
    QCOMPARE(f.events.size(), 2);
    QCOMPARE(f.events[1], (QStringList{"TabClick", "3", "Settings", "3"}));
    QCOMPARE(f.selectedTabs(), QList<int>{2});
}

void TestRibbon::refreshKeepsSelectedLookOnCurrentTab()
{
    Fixture f;
    click(f.r, E::TabMouse, 1);
    f.r.Refresh();
    QCOMPARE(f.r.CurrentTab(), QString("2"));
    QCOMPARE(f.selectedTabs(), QList<int>{1});
    QCOMPARE(f.r.element(E::Tab_caption, 1)->foreColor, f.r.CurrentTabForeColor());
    QCOMPARE(f.r.element(E::Cat_Caption, 0)->text, QString("Masters Maintenance"));
    // Clicking the first tab afterwards moves the look back.
    click(f.r, E::TabMouse, 0);
    f.r.Refresh();
    QCOMPARE(f.selectedTabs(), QList<int>{0});
}

void TestRibbon::queuedTabClicksArriveInOrder()
{
    // Two clicks waiting in the queue: each is handled to its end, TabClick included, before the
    // next starts, so every TabClick sees its own tab as the current one.
    Fixture f;
    for (int tab : {1, 2}) {
        const QPointF p = centreOf(f.r, E::TabMouse, tab);
        QCoreApplication::postEvent(&f.r, new QMouseEvent(QEvent::MouseButtonPress, p, f.r.mapToGlobal(p),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&f.r, new QMouseEvent(QEvent::MouseButtonRelease, p, f.r.mapToGlobal(p),
                                                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    QCoreApplication::processEvents();
    QCOMPARE(f.events, (QList<QStringList>{{"TabClick", "2", "Masters", "2"}, {"TabClick", "3", "Settings", "3"}}));
    QCOMPARE(f.selectedTabs(), QList<int>{2});
    QCOMPARE(f.r.element(E::Cat_Caption, 0)->text, QString("Settings"));
}

void TestRibbon::buttonClickReportsIdAndCaption()
{
    Fixture f;
    const int e = f.button("131");
    QVERIFY(e > 0);
    click(f.r, E::ButMouse, e);
    QCOMPARE(f.events, (QList<QStringList>{{"ButtonClick", "131", "Defaulters\r\nList", "1"}}));
    // A click anywhere on the button counts: its icon lies under the catcher.
    f.events.clear();
    const QRect iconRect = f.r.elementPixelRect(E::Button_Icon, f.button("21"));
    send(f.r, QEvent::MouseButtonPress, iconRect.topLeft() + QPoint(1, 1));
    send(f.r, QEvent::MouseButtonRelease, iconRect.topLeft() + QPoint(1, 1));
    QCOMPARE(f.events, (QList<QStringList>{{"ButtonClick", "21", "Student", "1"}}));
}

void TestRibbon::pressedLookAndOtherMouseButtons()
{
    Fixture f;
    const int e = f.button("104");
    const QPoint p = centreOf(f.r, E::ButMouse, e);
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton}) {
        send(f.r, QEvent::MouseButtonPress, p, b);
        QVERIFY(shown(f.r, E::Button_center_over, e));
        QVERIFY(shown(f.r, E::Button_left_over, e));
        QVERIFY(shown(f.r, E::Button_right_over, e));
        send(f.r, QEvent::MouseButtonRelease, p, b);
        QVERIFY(!shown(f.r, E::Button_center_over, e));
        QVERIFY(!shown(f.r, E::Button_left_over, e));
        QVERIFY(!shown(f.r, E::Button_right_over, e));
    }
    // Only the left button clicks.
    QCOMPARE(f.events, (QList<QStringList>{{"ButtonClick", "104", "Fees Receipt", "1"}}));
}

void TestRibbon::releaseElsewhereOrDoubleClick()
{
    Fixture f;
    const int e = f.button("104");
    const QPoint p = centreOf(f.r, E::ButMouse, e);
    // Pressed on the button, released on another: no click, and the pressed look goes.
    send(f.r, QEvent::MouseButtonPress, p);
    send(f.r, QEvent::MouseButtonRelease, centreOf(f.r, E::ButMouse, f.button("21")));
    QVERIFY(!shown(f.r, E::Button_center_over, e));
    QVERIFY(f.events.isEmpty());
    // A double click runs the command once.
    send(f.r, QEvent::MouseButtonPress, p);
    send(f.r, QEvent::MouseButtonRelease, p);
    send(f.r, QEvent::MouseButtonDblClick, p);
    send(f.r, QEvent::MouseButtonRelease, p);
    QCOMPARE(f.events.size(), 1);
    QVERIFY(!shown(f.r, E::Button_center_over, e));
    // And the next single click counts again.
    click(f.r, E::ButMouse, e);
    QCOMPARE(f.events.size(), 2);
}

void TestRibbon::launcherClickNeedsTheHotLook()
{
    Fixture f;
    // Group 1 ("Fees Entry") has the launcher. A click on the plain corner raises nothing.
    QVERIFY(shown(f.r, E::Cat_Dlg, 1));
    click(f.r, E::Cat_Dlg, 1);
    QVERIFY(f.events.isEmpty());
    // The pointer on the corner: the group lights with the lit corner, then the hot corner.
    moveTo(f.r, E::Cat_Dlg, 1);
    QVERIFY(shown(f.r, E::Cat_Center_on, 1));
    QVERIFY(shown(f.r, E::Cat_Dlg_on, 1));
    QVERIFY(!shown(f.r, E::Cat_Dlg_over, 1));
    moveTo(f.r, E::Cat_Dlg, 1);
    QVERIFY(shown(f.r, E::Cat_Dlg_over, 1));
    moveTo(f.r, E::Cat_Dlg, 1); // stays hot
    QVERIFY(shown(f.r, E::Cat_Dlg_over, 1));
    click(f.r, E::Cat_Dlg_over, 1);
    QCOMPARE(f.events, (QList<QStringList>{{"CatClick", "2", "Fees Entry", "1"}}));
    // Back on the group's body: the hot look goes, the lit corner stays.
    send(f.r, QEvent::MouseMove, f.r.elementPixelRect(E::CatMouse, 1).topLeft() + QPoint(2, 2));
    QVERIFY(!shown(f.r, E::Cat_Dlg_over, 1));
    QVERIFY(shown(f.r, E::Cat_Dlg_on, 1));
}

void TestRibbon::hoverSequence()
{
    Fixture f;
    const QList<int> none;
    auto tabs = [&] { return f.lit(E::Tab_center_over, E::TabMouse); };
    auto groups = [&] { return f.lit(E::Cat_Center_on, E::CatMouse); };
    auto buttons = [&] { return f.lit(E::Button_center, E::ButMouse); };

    moveTo(f.r, E::TabMouse, 1); // a tab that is not current
    QCOMPARE(tabs(), QList<int>{1});
    QVERIFY(shown(f.r, E::Tab_left_over, 1) && shown(f.r, E::Tab_right_over, 1));
    moveTo(f.r, E::TabMouse, 0); // the current tab never shows the hover frame
    QCOMPARE(tabs(), none);

    const int student = f.button("21"), receipt = f.button("104");
    moveTo(f.r, E::ButMouse, student);
    QCOMPARE(buttons(), QList<int>{student});
    QVERIFY(shown(f.r, E::Button_left, student) && shown(f.r, E::Button_right, student));
    QCOMPARE(groups(), QList<int>{0});
    QCOMPARE(tabs(), none);

    // To an empty part of the same group: the button goes out, the group stays lit.
    send(f.r, QEvent::MouseMove, f.r.elementPixelRect(E::CatMouse, 0).bottomLeft() + QPoint(3, -3));
    QCOMPARE(buttons(), none);
    QCOMPARE(groups(), QList<int>{0});

    moveTo(f.r, E::ButMouse, receipt); // a button of another group
    QCOMPARE(buttons(), QList<int>{receipt});
    QCOMPARE(groups(), QList<int>{1});

    // Leaving the ribbon without crossing its background leaves the lights as they are.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&f.r, &leave);
    QCOMPARE(buttons(), QList<int>{receipt});

    // The empty background puts everything out.
    send(f.r, QEvent::MouseMove, QPoint(f.r.width() - 5, 10));
    QCOMPARE(f.r.elementAt(QPoint(f.r.width() - 5, 10)).first, E::Barra2);
    QCOMPARE(buttons(), none);
    QCOMPARE(groups(), none);
    QCOMPARE(tabs(), none);

    // A tab click clears the tab hover frames before the tab becomes current.
    moveTo(f.r, E::TabMouse, 2);
    click(f.r, E::TabMouse, 2);
    QCOMPARE(tabs(), none);
    QCOMPARE(f.selectedTabs(), QList<int>{2});
}

void TestRibbon::hoverArrowAndRepeatedHover()
{
    Fixture f;
    const int book = f.button("51"); // added with the arrow
    QVERIFY(shown(f.r, E::Glip_off, book));
    moveTo(f.r, E::ButMouse, book);
    QVERIFY(shown(f.r, E::Glip_on, book));
    // Hovering a lit button again changes nothing for it.
    f.r.HoverButton(book);
    QVERIFY(shown(f.r, E::Button_center, book) && shown(f.r, E::Glip_on, book));
    moveTo(f.r, E::ButMouse, f.button("21"));
    QVERIFY(!shown(f.r, E::Glip_on, book));
    QVERIFY(!shown(f.r, E::Button_center, book));
    // A new layout starts with nothing lit or pressed.
    send(f.r, QEvent::MouseButtonPress, centreOf(f.r, E::ButMouse, book));
    moveTo(f.r, E::TabMouse, 1);
    f.r.Refresh();
    for (int e = 0; e <= f.r.highestIndex(E::ButMouse); ++e)
        for (E a : {E::Button_center, E::Button_center_over, E::Glip_on})
            QVERIFY(!shown(f.r, a, e));
    for (int g = 0; g <= f.r.highestIndex(E::CatMouse); ++g)
        QVERIFY(!shown(f.r, E::Cat_Center_on, g) && !shown(f.r, E::Cat_Dlg_on, g));
}

void TestRibbon::buttonToolTip()
{
    Fixture f;
    auto tipAt = [&f](const QPoint &p) {
        QHelpEvent ev(QEvent::ToolTip, p, f.r.mapToGlobal(p));
        QCoreApplication::sendEvent(&f.r, &ev);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(centreOf(f.r, E::TabMouse, 1)), QString()); // tabs carry no tip
    QCOMPARE(tipAt(centreOf(f.r, E::ButMouse, f.button("21"))), QString("Create New Student"));
    QCOMPARE(tipAt(centreOf(f.r, E::ButMouse, f.button("131"))), QString("Defaulters List"));
}

void TestRibbon::storedSettings()
{
    mgRibbon r;
    QSignalSpy changed(&r, &mgRibbon::PropertyChanged);
    r.InitProperties();
    QCOMPARE(r.Theme(), 0);
    QCOMPARE(r.ButtonCenter(), false);
    // Defaults of a new control: nothing is written but the colours that differ from theirs.
    QVariantMap bag = r.WriteProperties();
    QVERIFY(!bag.contains("Theme") && !bag.contains("ButtonCenter"));
    QCOMPARE(bag.value("BackColor").toLongLong(), 0x404040LL);
    QCOMPARE(bag.value("ForeColor").toLongLong(), 0x80000012LL);

    // Reading keeps the theme number and applies nothing; keys ignore case.
    mgRibbon loaded;
    loaded.ReadProperties({{"theme", 2}, {"BUTTONCENTER", true}});
    QCOMPARE(loaded.Theme(), 2);
    QCOMPARE(loaded.ButtonCenter(), true);
    QCOMPARE(loaded.TabForeColor(), 0u);
    QVERIFY(loaded.element(E::Tab_left, 0)->picture.isNull());
    QCOMPARE(loaded.LoadBackground().size(), QSize(1, 1)); // the silver background

    r.setTheme(1);
    r.setButtonCenter(true);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toString(), QString("Theme"));
    QCOMPARE(changed.at(1).at(0).toString(), QString("ButtonCenter"));
    bag = r.WriteProperties();
    QCOMPARE(bag.value("Theme").toInt(), 1);
    QCOMPARE(bag.value("ButtonCenter").toBool(), true);
    QCOMPARE(bag.value("BackColor").toLongLong(), 0xDAB08ELL);
    r.setTheme(0);
    bag = r.WriteProperties();
    QVERIFY(!bag.contains("Theme") && !bag.contains("BackColor") && !bag.contains("ForeColor"));
}

// The plain event dispatcher handles posted events inside a nested event loop, as a real click
// waiting in the window system's queue would be; so a layout that ran the event loop halfway
// would show up in queuedTabClicksArriveInOrder.
int main(int argc, char **argv)
{
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    TestRibbon t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_ribbon.moc"
