// Geometry of the ribbon: tab strip, groups and buttons, in twips, for captions measured in the
// ribbon's own caption fonts.
#include "mgRibbon.h"

#include <QSignalSpy>
#include <QTest>

using E = RibbonEl;

namespace {

// Returns the width in twips of the widest line of a caption, at 15 twips to the pixel, so a
// widest line of 40 pixels gives 600. CRLF is folded to LF first, or the carriage return would be
// measured as part of the line. An empty caption gives 0. Font 0 serves for tab and group
// captions, font 1 for button captions.
double capWidth(const QString &text, int font = 0)
{
    int widest = 0;
    for (const QString &line : QString(text).replace("\r\n", "\n").split('\n'))
        widest = std::max(widest, RibbonElements::metrics(font).horizontalAdvance(line));
    return widest * 15.0;
}

// The size is in pixels, so 32 x 32 here appears as 480 x 480 twips in the expected values. A new
// QPixmap has undefined contents until it is filled.
QPixmap icon(int w, int h)
{
    QPixmap p(w, h);
    p.fill(Qt::darkCyan);
    return p;
}

// A ribbon in the blue theme with 32 x 32 icons (1, 2) and a 48 x 40 icon (3).
struct Fixture {
    mgRibbon r;
    Fixture()
    {
        r.setTheme(1);
        r.setImageList({icon(32, 32), icon(32, 32), icon(48, 40)});
    }
    // Gives a reference, so it has no way to report an absent element to the caller. It ends the
    // whole test program through qFatal instead of dereferencing null. Tests that expect an
    // element to be gone must ask r.element() directly.
    const RibbonElement &el(E a, int i)
    {
        const RibbonElement *e = r.element(a, i);
        if (!e)
            qFatal("element %d/%d missing", int(a), i);
        return *e;
    }
};

// Everything the ribbon shows, for comparing two layouts.
QStringList snapshot(const mgRibbon &r)
{
    // Writes one line for each element that exists and skips gaps in the numbering, so an element
    // left over or lost changes the list as surely as one that moved. Stacking order and pictures
    // are not part of the comparison.
    QStringList out;
    for (int a = 0; a < int(E::Count); ++a)
        for (int i = 0; i <= r.highestIndex(E(a)); ++i)
            if (const RibbonElement *e = r.element(E(a), i))
                out << QString("%1/%2 %3,%4 %5x%6 v%7 '%8' '%9' %10")
                           .arg(a).arg(i).arg(e->left).arg(e->top).arg(e->width).arg(e->height)
                           .arg(e->visible).arg(e->text, e->tag).arg(e->foreColor);
    return out;
}

} // namespace

// Qt Test runs each slot as a test and feeds a slot from the one of the same name ending in _data.
// Each test builds its own Fixture, so no tabs, groups or current tab carry over from one to the
// next.
class TestRibbonLayout : public QObject {
    Q_OBJECT
private slots:
    void tabStrip_data();
    void tabStrip();
    void noTabs();
    void refreshTwiceIsOneLayout();
    void groups_data();
    void groups();
    void groupsFollowOneAnother();
    void buttons_data();
    void buttons();
    void onlyCurrentTabGroupsAndOwnButtons();
    void switchingTabsRemovesOldElements();
    void farGroupsStillGetTheirButtons();
};

// The last row mixes very different widths, so a layout that gave all tabs one width, or used a
// neighbour's width, would fail on it.
void TestRibbonLayout::tabStrip_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("program tabs") << QStringList{"Main", "Masters", "Settings"};
    QTest::newRow("one tab") << QStringList{"Main"};
    QTest::newRow("wide and narrow") << QStringList{"W", "Fees Receipts and Registers", "i"};
}

// Walks the strip with x as the expected left edge of the current tab. With a caption 600 wide,
// tab 0 has its left piece at 90, its centre at 240 and its right piece at 840, and the next tab
// starts at 90 + 300 + 600 = 990.
void TestRibbonLayout::tabStrip()
{
    QFETCH(QStringList, captions);
    Fixture f;
    for (int i = 0; i < captions.size(); ++i)
        f.r.AddTab(QString::number(i + 1), captions[i]);
    f.r.Refresh();

    // Tabs are numbered from 0 with no spare element in front, unlike buttons, whose first
    // laid-out element is 1.
    QCOMPARE(f.r.highestIndex(E::TabMouse), captions.size() - 1);
    double x = 90;
    for (int i = 0; i < captions.size(); ++i) {
        const double c = capWidth(captions[i]);
        // A font that measured nothing would make the width comparisons below pass without proving
        // anything.
        QVERIFY(c > 0);
        QCOMPARE(f.el(E::Tab_left, i).left, x);
        QCOMPARE(f.el(E::Tab_left, i).width, 150.0);
        QCOMPARE(f.el(E::Tab_center, i).left, x + 150);
        QCOMPARE(f.el(E::Tab_center, i).width, c);
        QCOMPARE(f.el(E::Tab_right, i).left, x + 150 + c);
        QCOMPARE(f.el(E::Tab_caption, i).left, x + 150);
        QCOMPARE(f.el(E::Tab_caption, i).top, 60.0);
        QCOMPARE(f.el(E::Tab_caption, i).text, captions[i]);
        QCOMPARE(f.el(E::TabMouse, i).left, x);
        // The catcher covers the centre and both 150-wide side pieces, so the whole tab reacts to
        // the mouse.
        QCOMPARE(f.el(E::TabMouse, i).width, 300 + c);
        QCOMPARE(f.el(E::TabMouse, i).height, 360.0);
        QVERIFY(f.el(E::TabMouse, i).visible);
        for (E a : {E::Tab_left, E::Tab_center, E::Tab_right, E::Tab_left_over, E::Tab_center_over,
                    E::Tab_right_over, E::TabMouse})
            QCOMPARE(f.el(a, i).top, 0.0);
        // The hover pieces lie on the selected-look pieces, hidden.
        QCOMPARE(f.el(E::Tab_left_over, i).left, x);
        QCOMPARE(f.el(E::Tab_center_over, i).left, x + 150);
        QCOMPARE(f.el(E::Tab_center_over, i).width, c);
        QCOMPARE(f.el(E::Tab_right_over, i).left, x + 150 + c);
        QVERIFY(!f.el(E::Tab_center_over, i).visible);
        // Only the first tab (the current one) shows the selected look and the current colour.
        const bool first = i == 0;
        QCOMPARE(f.el(E::Tab_center, i).visible, first);
        QCOMPARE(f.el(E::Tab_left, i).visible, first);
        QCOMPARE(f.el(E::Tab_right, i).visible, first);
        QCOMPARE(f.el(E::Tab_caption, i).foreColor, first ? f.r.CurrentTabForeColor() : f.r.TabForeColor());
        x += 300 + c;
    }
    // Stacking: within a tab the catcher is in front of its caption, the caption in front of the pieces.
    QVERIFY(f.el(E::TabMouse, 0).z > f.el(E::Tab_caption, 0).z);
    QVERIFY(f.el(E::Tab_caption, 0).z > f.el(E::Tab_center_over, 0).z);
    QVERIFY(f.el(E::Tab_center_over, 0).z > f.el(E::Tab_center, 0).z);
}

// With nothing added, element 0 of each of these kinds must still exist but be hidden. el() would
// abort if it were missing.
void TestRibbonLayout::noTabs()
{
    Fixture f;
    f.r.Refresh();
    for (E a : {E::Tab_left, E::Tab_center, E::Tab_caption, E::TabMouse, E::Cat_Center_off, E::CatMouse,
                E::ButMouse})
        QVERIFY(!f.el(a, 0).visible);
    QCOMPARE(f.r.height(), 1740 / 15);
    // The point is in pixels. 50 down is 750 twips, inside the band where groups would stand (from
    // 360, 1350 high), so with no group shown the hit must fall to Barra2.
    QCOMPARE(f.r.elementAt(QPoint(300, 50)).first, E::Barra2);
}

// A second Refresh has to replace the first layout, not add to it. The content mixes a launcher, a
// two-line caption, a button with the more arrow and a larger icon, so that each of these passes
// through the layout twice.
void TestRibbonLayout::refreshTwiceIsOneLayout()
{
    Fixture f;
    f.r.AddTab("1", "Main");
    f.r.AddTab("2", "Masters");
    f.r.AddCat("a", "1", "Students", true);
    f.r.AddCat("b", "1", "Fees", false);
    f.r.AddButton("21", "a", "Student", 1);
    f.r.AddButton("22", "a", "Fees\r\nCard", 2, true);
    f.r.AddButton("23", "b", "Register", 3);
    f.r.Refresh();
    const QStringList once = snapshot(f.r);
    f.r.Refresh();
    QCOMPARE(snapshot(f.r), once);
}

// The rows cover both outcomes of the width choice in groups(): the buttons decide the body width
// in some, the caption in others. The launcher adds to the caption's side only.
void TestRibbonLayout::groups_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<bool>("launcher");
    QTest::newRow("buttons wider than caption") << "Fees" << QStringList{"Fees Receipt", "Misc. Fees"} << false;
    QTest::newRow("caption wider than buttons") << "Masters Maintenance of the School" << QStringList{"Class"} << false;
    QTest::newRow("launcher widens the caption") << "Concession Register" << QStringList{"Con"} << true;
    QTest::newRow("no buttons") << "Utilities" << QStringList{} << false;
    QTest::newRow("no buttons, launcher") << "Utilities" << QStringList{} << true;
}

void TestRibbonLayout::groups()
{
    QFETCH(QString, caption);
    QFETCH(QStringList, buttons);
    QFETCH(bool, launcher);
    Fixture f;
    f.r.AddTab("1", "Main");
    f.r.AddCat("g", "1", caption, launcher);
    for (int i = 0; i < buttons.size(); ++i)
        f.r.AddButton(QString::number(i), "g", buttons[i], 1);
    f.r.Refresh();

    // Buttons: 45 + max(caption, 480) + 45 each, 30 apart; -30 for none.
    double W = -30;
    // Every turn adds a trailing gap of 30, and the start at -30 takes one back. Captions 600 and
    // 300 wide give -30 + 720 + 600 = 1290, which is 690 + 30 + 570.
    for (const QString &b : buttons)
        W += 90 + std::max(capWidth(b, 1), 480.0) + 30;
    // A launcher reserves 225 after the caption, so a caption 900 wide needs a body of 1125.
    const double C = capWidth(caption) + (launcher ? 225 : 0);
    const double B = W > C ? W : C;

    QCOMPARE(f.el(E::Cat_Left_off, 0).left, 120.0);
    QCOMPARE(f.el(E::Cat_Left_off, 0).top, 360.0);
    QCOMPARE(f.el(E::Cat_Left_off, 0).height, 1335.0);
    QCOMPARE(f.el(E::Cat_Center_off, 0).left, 180.0);
    QCOMPARE(f.el(E::Cat_Center_off, 0).width, B);
    QCOMPARE(f.el(E::Cat_Right_off, 0).left, 180 + B);
    QCOMPARE(f.el(E::Cat_Caption, 0).top, 1400.0);
    // When the buttons are wider, the caption is centred by its own width, without the launcher's
    // reserve: a body of 1290 and a caption of 600 give 180 + 345 = 525. Otherwise it starts flush
    // with the body.
    QCOMPARE(f.el(E::Cat_Caption, 0).left, W > C ? 180 + (B - capWidth(caption)) / 2 : 180.0);
    QCOMPARE(f.el(E::Cat_Caption, 0).tag, QString("g"));
    QCOMPARE(f.el(E::CatMouse, 0).left, 120.0);
    // The catcher spans the left piece (60), the body and the right piece (75).
    QCOMPARE(f.el(E::CatMouse, 0).width, 60 + B + 75);
    QCOMPARE(f.el(E::CatMouse, 0).height, 1350.0);
    QCOMPARE(f.el(E::Cat_Center_on, 0).width, B);
    QCOMPARE(f.el(E::Cat_Right_on, 0).left, 180 + B);
    QVERIFY(!f.el(E::Cat_Center_on, 0).visible);
    // The launcher corner: 15 twips past the right piece's left, its bottom 60 above the frame's.
    for (E a : {E::Cat_Dlg, E::Cat_Dlg_on, E::Cat_Dlg_over}) {
        // This lies 15 twips into the 225 reserved at the end of the body. For B = 1125 the
        // reserve starts at 1080 and the corner at 1095. The position holds with or without a
        // launcher; only the visibility differs.
        QCOMPARE(f.el(a, 0).left, 180 + B - 225 + 15);
        QCOMPARE(f.el(a, 0).top, 1425.0);
    }
    QCOMPARE(f.el(E::Cat_Dlg, 0).visible, launcher);
    QVERIFY(!f.el(E::Cat_Dlg_on, 0).visible);
    QVERIFY(!f.el(E::Cat_Dlg_over, 0).visible);
    // The buttons start where the body starts and lie in front of the group.
    if (!buttons.isEmpty()) {
        QCOMPARE(f.el(E::ButMouse, 1).left, 180.0);
        QVERIFY(f.el(E::ButMouse, 1).z > f.el(E::CatMouse, 0).z);
        QVERIFY(f.el(E::Button_Icon, 1).z > f.el(E::Cat_Dlg_over, 0).z);
        const int last = f.r.highestIndex(E::ButMouse);
        // The last button ends exactly at 180 + W, which checks the widths and gaps of the whole
        // row at once and that no gap follows the last button.
        QCOMPARE(f.el(E::ButMouse, last).left + f.el(E::ButMouse, last).width, 180 + W);
    } else {
        // Element 0 remains when there are no buttons, so an empty group shows as a highest index
        // of 0 and not -1.
        QCOMPARE(f.r.highestIndex(E::ButMouse), 0);
        QVERIFY(!f.el(E::ButMouse, 0).visible);
    }
}

// The groups have no buttons, so each body is just as wide as its caption and the positions depend
// on the captions alone.
void TestRibbonLayout::groupsFollowOneAnother()
{
    Fixture f;
    f.r.AddTab("1", "Main");
    const QStringList caps{"Students", "Fees Entry", "Fees Reports"};
    for (int i = 0; i < caps.size(); ++i)
        f.r.AddCat(QString::number(i), "1", caps[i], false);
    f.r.Refresh();
    for (int k = 1; k < caps.size(); ++k) {
        const double prevRight = f.el(E::Cat_Right_off, k - 1).left;
        // The right piece is 75 wide. If it starts at 1080, the next group's left piece starts at
        // 1155.
        QCOMPARE(f.el(E::Cat_Left_off, k).left, prevRight + 75); // no gap between groups
        QCOMPARE(f.el(E::CatMouse, k).left, prevRight + 75);
        QCOMPARE(f.el(E::Cat_Center_off, k).width, capWidth(caps[k]));
    }
}

// The rows vary what moves the parts of a button: a caption narrower or wider than its icon, one
// or two lines, the arrow, vertical centring and an icon of another size.
void TestRibbonLayout::buttons_data()
{
    QTest::addColumn<bool>("centre");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("picture");
    QTest::addColumn<bool>("more");
    QTest::newRow("short caption") << false << "Class" << 1 << false;
    QTest::newRow("long caption") << false << "Yearly Receivable" << 1 << false;
    QTest::newRow("two lines") << false << "Defaulters\r\nList" << 1 << false;
    QTest::newRow("two lines, more") << false << "Defaulters\r\nList" << 1 << true;
    QTest::newRow("centred") << true << "Class" << 1 << false;
    QTest::newRow("centred, more") << true << "Class" << 1 << true;
    QTest::newRow("centred, larger icon") << true << "Demand Register" << 3 << false;
}

// The button under test is the second in its group, so its left edge also proves that the first
// one's width and the gap were counted.
void TestRibbonLayout::buttons()
{
    QFETCH(bool, centre);
    QFETCH(QString, caption);
    QFETCH(int, picture);
    QFETCH(bool, more);
    Fixture f;
    f.r.setButtonCenter(centre);
    f.r.AddTab("1", "Main");
    f.r.AddCat("g", "1", "G", false);
    f.r.AddButton("first", "g", "Student", 2);
    f.r.AddButton("second", "g", caption, picture, more);
    f.r.Refresh();

    const double iconW = picture == 3 ? 720 : 480, iconH = picture == 3 ? 600 : 480;
    const double capW = capWidth(caption, 1);
    // Each caption line counts as 180 twips, so two lines make 360.
    const double capH = caption.contains("\r\n") ? 360 : 180;
    const double firstW = 90 + std::max(capWidth("Student", 1), 480.0);
    // Body start, first button, gap. If "Student" is narrower than the icon, the first button is
    // 570 wide and L is 180 + 570 + 30 = 780.
    const double L = 180 + firstW + 30;
    const int e = 2;
    QCOMPARE(f.el(E::ButMouse, e).tag, QString("second"));
    // The tag of Button_center holds the index of the laid-out group the button stands in, while
    // the catcher's tag holds the button's own id.
    QCOMPARE(f.el(E::Button_center, e).tag, QString("0"));
    QCOMPARE(f.el(E::ButMouse, e).left, L);
    QCOMPARE(f.el(E::ButMouse, e).top, 420.0);
    QCOMPARE(f.el(E::ButMouse, e).height, 990.0);
    QCOMPARE(f.el(E::ButMouse, e).width, 90 + std::max(capW, iconW));
    QCOMPARE(f.el(E::Button_left, e).left, L);
    QCOMPARE(f.el(E::Button_center, e).left, L + 45);
    QCOMPARE(f.el(E::Button_center, e).width, std::max(capW, iconW));
    QCOMPARE(f.el(E::Button_right, e).left, L + 45 + std::max(capW, iconW));
    QCOMPARE(f.el(E::Button_center_over, e).width, std::max(capW, iconW));
    QCOMPARE(f.el(E::Button_right_over, e).left, f.el(E::Button_right, e).left);
    for (E a : {E::Button_left, E::Button_center, E::Button_right, E::Button_left_over})
        QCOMPARE(f.el(a, e).top, 420.0);

    const RibbonElement &ic = f.el(E::Button_Icon, e);
    const RibbonElement &cap = f.el(E::Button_Caption, e);
    QCOMPARE(ic.width, iconW);
    QCOMPARE(ic.height, iconH);
    QCOMPARE(cap.width, capW);
    QCOMPARE(cap.height, capH);
    QCOMPARE(cap.text, caption);
    double iconTop = 420 + 90;
    if (centre) {
        // F is the height left over by icon and caption. A 480 icon with one line leaves 990 - 660
        // = 330, so the icon starts at 420 + 165 = 585. With the arrow, half a caption height is
        // set aside first: 420 + (330 - 90) / 2 = 540.
        const double F = 990 - (iconH + capH);
        iconTop = more ? 420 + (F - capH / 2) / 2 : 420 + F / 2;
    }
    QCOMPARE(ic.top, iconTop);
    QCOMPARE(cap.top, iconTop + iconH);
    // The wider of icon and caption fills the body and the other is centred on it. A caption of
    // 900 puts a 480 icon 210 in from the caption's left.
    if (capW > iconW) {
        QCOMPARE(cap.left, L + 45);
        QCOMPARE(ic.left, L + 45 + (capW - iconW) / 2);
    } else {
        QCOMPARE(ic.left, L + 45);
        QCOMPARE(cap.left, L + 45 + (iconW - capW) / 2);
    }
    const RibbonElement &arrow = f.el(E::Glip_off, e);
    // The arrow is centred under the caption, and its distance below grows with the caption's
    // height: 60 for one line, 150 for two. It is placed even when the button has no arrow to
    // show.
    QCOMPARE(arrow.top, cap.top + capH + (capH - 60) / 2);
    QCOMPARE(arrow.left, cap.left + (capW - 75) / 2);
    QCOMPARE(f.el(E::Glip_on, e).top, arrow.top);
    QCOMPARE(arrow.visible, more);
    QVERIFY(!f.el(E::Glip_on, e).visible);
    QVERIFY(ic.visible && cap.visible && f.el(E::ButMouse, e).visible);
    QVERIFY(!f.el(E::Button_center, e).visible && !f.el(E::Button_center_over, e).visible);
    // Within a button the catcher is in front of everything else.
    for (E a : {E::Button_Icon, E::Button_Caption, E::Glip_off, E::Glip_on, E::Button_center_over})
        QVERIFY(f.el(E::ButMouse, e).z > f.el(a, e).z);
}

// Tab "1" is current because it was added first. Groups with another, an empty or an unknown tab
// must not appear, and buttons are matched to groups by id.
void TestRibbonLayout::onlyCurrentTabGroupsAndOwnButtons()
{
    Fixture f;
    f.r.AddTab("1", "Main");
    f.r.AddTab("2", "Masters");
    f.r.AddCat("a", "1", "A", false);
    f.r.AddCat("x", "2", "Other tab", false);
    f.r.AddCat("y", "", "No tab", false);
    f.r.AddCat("z", "9", "Unknown tab", false);
    f.r.AddCat("b", "1", "B", false);
    f.r.AddCat("c", "1", "C", false);
    f.r.AddCat("a", "1", "A again", false);  // duplicate id: gets the same buttons
    f.r.AddCat("Q", "1", "Upper", false);
    f.r.AddButton("1", "a", "One", 1);
    f.r.AddButton("2", "b", "Two", 1);
    f.r.AddButton("3", "a", "Three", 1);     // added after a button of another group
    f.r.AddButton("4", "nowhere", "Four", 1);
    f.r.AddButton("5", "q", "Five", 1);      // the comparison minds case: group "Q" stays empty
    f.r.Refresh();

    QStringList shown;
    for (int k = 0; k <= f.r.highestIndex(E::CatMouse); ++k)
        shown << f.el(E::Cat_Caption, k).text;
    // The shown groups keep the order in which they were added, and their indexes close up over
    // those left out.
    QCOMPARE(shown, (QStringList{"A", "B", "C", "A again", "Upper"}));
    QStringList tags;
    QStringList groupOf;
    // Starts at 1 because element 0 is not a laid-out button.
    for (int e = 1; e <= f.r.highestIndex(E::ButMouse); ++e) {
        tags << f.el(E::ButMouse, e).tag;
        groupOf << f.el(E::Button_center, e).tag;
    }
    // The layout goes group by group and takes the buttons of each in the order added. Group 0
    // gets 1 and 3, group 1 gets 2, group 2 none, and group 3 repeats 1 and 3 because it shares
    // the id "a". Button 4 names no existing group and appears nowhere.
    QCOMPARE(tags, (QStringList{"1", "3", "2", "1", "3"}));
    QCOMPARE(groupOf, (QStringList{"0", "0", "1", "3", "3"}));
    // The empty group is as wide as its caption.
    QCOMPARE(f.el(E::Cat_Center_off, 4).width, capWidth("Upper"));
}

// Goes from a tab with five groups to one with two. The surplus elements have to be gone, not
// merely hidden, so element() must return null for index 2.
void TestRibbonLayout::switchingTabsRemovesOldElements()
{
    Fixture f;
    f.r.AddTab("1", "Main");
    f.r.AddTab("2", "Masters");
    for (int i = 0; i < 5; ++i) {
        f.r.AddCat(QString("m%1").arg(i), "1", QString("Main %1").arg(i), false);
        f.r.AddButton(QString("b%1").arg(i), QString("m%1").arg(i), "Button", 1);
    }
    f.r.AddCat("s0", "2", "Masters 0", false);
    f.r.AddCat("s1", "2", "Masters 1", false);
    f.r.Refresh();
    QCOMPARE(f.r.highestIndex(E::CatMouse), 4);
    QCOMPARE(f.r.highestIndex(E::ButMouse), 5);

    const QRect tab = f.r.elementPixelRect(E::TabMouse, 1);
    // The click alone must change the current tab and lay the ribbon out again; no Refresh is
    // called after it.
    QTest::mouseClick(&f.r, Qt::LeftButton, {}, tab.center());
    QCOMPARE(f.r.CurrentTab(), QString("2"));
    for (E a : {E::Cat_Left_off, E::Cat_Center_on, E::Cat_Caption, E::CatMouse, E::Cat_Dlg_over}) {
        QCOMPARE(f.r.highestIndex(a), 1);
        QVERIFY(!f.r.element(a, 2));
    }
    QCOMPARE(f.r.highestIndex(E::ButMouse), 0);
    QVERIFY(!f.el(E::ButMouse, 0).visible);
    QCOMPARE(f.el(E::Cat_Caption, 1).text, QString("Masters 1"));
}

void TestRibbonLayout::farGroupsStillGetTheirButtons()
{
    // Wide groups push the later ones far beyond 32767 twips (2184 pixels); their buttons must
    // still stand in their own group.
    Fixture f;
    f.r.AddTab("1", "Main");
    const QString wide(40, QChar('W'));
    for (int i = 0; i < 20; ++i) {
        f.r.AddCat(QString::number(i), "1", wide, false);
        f.r.AddButton(QString("b%1").arg(i), QString::number(i), "Button", 1);
        // This caption is twice as long as the group's own, so the buttons set the body width and
        // the last one must end where the right piece begins.
        f.r.AddButton(QString("c%1").arg(i), QString::number(i), wide + wide, 1);
    }
    f.r.Refresh();
    const int last = f.r.highestIndex(E::CatMouse);
    QCOMPARE(last, 19);
    // Confirms that the captions really pushed the last group past the range this test is about,
    // whatever font is in use.
    QVERIFY(f.el(E::Cat_Center_off, last).left > 70000);
    for (int k = 0; k <= last; ++k) {
        // Two buttons per group, counted from 1: group 0 has elements 1 and 2, group 19 has 39 and
        // 40.
        const int e = 1 + 2 * k;
        QCOMPARE(f.el(E::ButMouse, e).left, f.el(E::Cat_Center_off, k).left);
        const RibbonElement &second = f.el(E::ButMouse, e + 1);
        QCOMPARE(second.left + second.width, f.el(E::Cat_Right_off, k).left);
    }
}

QTEST_MAIN(TestRibbonLayout)
#include "tst_ribbon_layout.moc"
