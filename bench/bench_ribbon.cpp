// The ribbon of the main window (3 tabs, 12 groups, 37 buttons): a full layout and repaint into an
// image, each on its own and together, a tab switch and a pointer movement. One frame of a
// 60 Hz screen is 16.7 ms; a layout and repaint must take a small part of it.
#include "BenchMain.h"
#include "mgRibbon.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Draws 66 pictures, as many as the highest picture number that fill() passes (66). The hue steps
// by 37 degrees and wraps at 360, so picture 9 has hue 333 and picture 10 has hue 10: neighbours
// differ clearly.
QList<QPixmap> icons()
{
    QList<QPixmap> out;
    for (int i = 0; i < 66; ++i) {
        QPixmap p(32, 32);
        // A new QPixmap holds undefined pixels until it is filled, so the corners outside the
        // rounded square must be cleared first.
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 160, 200));
        painter.drawRoundedRect(2, 2, 28, 28, 5, 5);
        out << p;
    }
    return out;
}

// Builds the ribbon from the top down: tabs, then groups naming their tab, then buttons naming
// their group. The tabs come to 15, 15 and 7 buttons, so the shown tab carries only part of the
// 37.
void fill(mgRibbon &r)
{
    r.setTheme(1);
    r.setImageList(icons());
    r.setButtonCenter(false);
    r.AddTab("1", "Main");
    r.AddTab("2", "Masters");
    r.AddTab("3", "Settings");
    // Each row is the group's id, the id of its tab and its caption. An id has to match the one
    // given to AddTab above, and the buttons below refer to these group ids in turn.
    const char *groups[][3] = {
        {"1", "1", "Students"}, {"2", "1", "Fees Entry"}, {"3", "1", "Fees Reports"}, {"4", "1", "Summaries"},
        {"11", "1", "Fees Dues"}, {"6", "2", "Masters Maintenance"}, {"7", "2", "Fees Structure"},
        {"8", "2", "Route Structure"}, {"9", "2", "Concession"}, {"10", "2", "Concession"},
        {"12", "3", "Settings"}, {"14", "3", "Utilities"}};
    for (const auto &g : groups)
        r.AddCat(g[0], g[1], g[2], false);
    struct B { const char *id, *group, *caption; int pic; };
    const B buttons[] = {
        {"21", "1", "Student", 16}, {"51", "1", "Address Book", 61}, {"104", "2", "Fees Receipt", 6},
        {"105", "2", "Misc. Fees ", 31}, {"122", "3", "Day Book", 11}, {"121", "3", "Register", 8},
        {"123", "3", "Receipt Book", 45}, {"124", "4", "Fees Summary", 7}, {"125", "4", "Date Wise", 17},
        {"126", "4", "Monthly", 47}, {"134", "4", "Fees Card", 30}, {"127", "11", "Dues List", 14},
        {"128", "11", "Balance List", 15}, {"131", "11", "Defaulters\r\nList", 36}, {"130", "11", "Demand Register", 16},
        {"72", "6", "Class", 47}, {"81", "6", "Section", 14}, {"84", "6", "Caste", 17}, {"86", "6", "Category", 42},
        {"97", "6", "House", 41}, {"99", "7", "Fees Heading", 42}, {"100", "7", "Fees Plan", 30},
        {"135", "7", "Structure", 63}, {"98", "8", "Route", 32}, {"101", "8", "Route Plan", 40},
        {"102", "9", "Concession", 7}, {"132", "9", "Conc. Report", 16}, {"133", "9", "Register", 33},
        {"136", "10", "Category Details", 16}, {"129", "10", "Yearly Receivable", 17}, {"57", "12", "School Info", 41},
        {"6", "12", "Users", 22}, {"141", "12", "Options", 30}, {"142", "12", "Reset Dates", 7},
        {"151", "14", "Teamviewer", 31}, {"152", "14", "Show My PC", 32}, {"153", "14", "Calculator", 66}};
    for (const B &b : buttons)
        r.AddButton(b.id, b.group, b.caption, b.pic);
}

// All twelve groups on one tab, so that one layout places every group and every button.
void fillOneTab(mgRibbon &r)
{
    // Button centring is left as the ribbon has it, unlike in fill().
    r.setTheme(1);
    r.setImageList(icons());
    r.AddTab("1", "Main");
    for (int g = 0; g < 12; ++g)
        r.AddCat(QString::number(g), "1", QString("Group %1").arg(g), g == 11);
    // The buttons are dealt round the groups by b % 12: group 0 gets buttons 0, 12, 24 and 36,
    // each other group gets three. Ids run from 100 to 136, pictures from 1 to 37.
    for (int b = 0; b < 37; ++b)
        r.AddButton(QString::number(100 + b), QString::number(b % 12), QString("Button %1").arg(b), 1 + b);
}

// render() draws the widget at once, without a window on screen or a turn of the event loop, so
// the whole repaint falls inside the timed loop. The image should have the ribbon's size.
void paint(mgRibbon &r, QImage &img)
{
    r.render(&img);
    benchmark::DoNotOptimize(img.constBits());
}

void BM_RibbonLayoutAndRepaint_AllGroupsOnOneTab(benchmark::State &state)
{
    mgRibbon r;
    r.resize(1920, r.height());
    fillOneTab(r);
    // Made once, outside the loop, so that allocating it is not timed.
    QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        r.Refresh();
        paint(r, img);
    }
}
BENCHMARK(BM_RibbonLayoutAndRepaint_AllGroupsOnOneTab)->Unit(benchmark::kMicrosecond);

// main() looks this run up by its name as text, so a new name here must be given there too.
void BM_RibbonLayoutAndRepaint_MainWindowRibbon(benchmark::State &state)
{
    mgRibbon r;
    r.resize(1280, r.height());
    fill(r);
    QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        r.Refresh();
        paint(r, img);
    }
}
BENCHMARK(BM_RibbonLayoutAndRepaint_MainWindowRibbon)->Unit(benchmark::kMicrosecond);

void BM_RibbonLayoutOnly(benchmark::State &state)
{
    mgRibbon r;
    r.resize(1920, r.height());
    fillOneTab(r);
    // Nothing is painted and no events are processed here, so the time is what Refresh() does
    // before it returns.
    for (auto _ : state)
        r.Refresh();
}
BENCHMARK(BM_RibbonLayoutOnly)->Unit(benchmark::kMicrosecond);

void BM_RibbonRepaintOnly(benchmark::State &state)
{
    mgRibbon r;
    r.resize(1920, r.height());
    fillOneTab(r);
    // Laid out once beforehand, so that the loop times painting alone.
    r.Refresh();
    QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        paint(r, img);
}
BENCHMARK(BM_RibbonRepaintOnly)->Unit(benchmark::kMicrosecond);

// A press carries its button in the set of held buttons too; a release or a move carries an empty
// set, as Qt reports them. sendEvent() returns after the handler has run, so the event can live on
// the stack and its handling is timed.
void sendMouse(mgRibbon &r, QEvent::Type type, const QPoint &p, Qt::MouseButton b)
{
    QMouseEvent ev(type, QPointF(p), r.mapToGlobal(QPointF(p)), b,
                   type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::MouseButtons(), Qt::NoModifier);
    QCoreApplication::sendEvent(&r, &ev);
}

void BM_RibbonTabSwitchAndRepaint(benchmark::State &state)
{
    mgRibbon r;
    r.resize(1280, r.height());
    fill(r);
    r.Refresh();
    QImage img(r.size(), QImage::Format_ARGB32_Premultiplied);
    // The points are read after Refresh(), since they depend on the layout, and only once: the
    // loop relies on the tab headers staying in place when the tab changes.
    const QPoint tabs[] = {r.elementPixelRect(RibbonEl::TabMouse, 0).center(),
                           r.elementPixelRect(RibbonEl::TabMouse, 1).center()};
    int i = 0;
    for (auto _ : state) {
        // i & 1 gives 0, 1, 0, 1, so each click after the first goes to the other tab.
        const QPoint p = tabs[i++ & 1];
        sendMouse(r, QEvent::MouseButtonPress, p, Qt::LeftButton);
        sendMouse(r, QEvent::MouseButtonRelease, p, Qt::LeftButton);
        paint(r, img);
    }
}
BENCHMARK(BM_RibbonTabSwitchAndRepaint)->Unit(benchmark::kMicrosecond);

void BM_RibbonPointerMove(benchmark::State &state)
{
    mgRibbon r;
    r.resize(1280, r.height());
    fill(r);
    r.Refresh();
    // Two buttons and a tab header in rotation, so the pointer lands on another element with each
    // move. No repaint is asked for in the loop; only the handling of the move is timed.
    const QPoint points[] = {r.elementPixelRect(RibbonEl::ButMouse, 1).center(),
                             r.elementPixelRect(RibbonEl::ButMouse, 5).center(),
                             r.elementPixelRect(RibbonEl::TabMouse, 2).center()};
    int i = 0;
    for (auto _ : state)
        sendMouse(r, QEvent::MouseMove, points[i++ % 3], Qt::NoButton);
}
BENCHMARK(BM_RibbonPointerMove)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // The time of the named run is divided by one frame: at 16.7 ms a frame, a run of 4.2 ms gives
    // about 0.25, within the goal of at most 1.
    Bench::RunRatio frame{.what = "layout and repaint of the main window's ribbon / one 60 Hz frame",
                          .over = "BM_RibbonLayoutAndRepaint_MainWindowRibbon", .goal = Bench::atMost(1), .underMs = Bench::kFrameMs};
    return Bench::run(argc, argv, Bench::Windows::Yes, {.ratios = {frame}});
}
