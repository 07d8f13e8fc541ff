// The main window's own work: opening a popup of the owner-drawn menus (prepare and paint the
// 25 items of "Display") against the same popup painted by the toolkit's own style in the same
// run; the open-window strip rebuilt for 10 and 50 windows; the main window built and loaded
// (menus, ribbon, strip, menu engine). One frame of a 60 Hz screen is 16.7 ms.
#include "BenchMain.h"
#include "AppState.h"
#include "CommandTable.h"
#include "MdiMain.h"
#include "MenuEngine.h"
#include "OpenWindowStrip.h"
#include "ShellArtwork.h"
#include "TestSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <benchmark/benchmark.h>

namespace {

// A window whose menu bar holds the "Display" menu as the main window has it.
struct DisplayMenu {
    QMainWindow window;
    QMenu *menu = nullptr;
    DisplayMenu()
    {
        for (const CommandTable::MenuItem &item : CommandTable::menuItems()) {
            if (item.level == 1) {
                if (menu && menu->objectName() == QLatin1String("mnuDisplay"))
                    break;
                menu = window.menuBar()->addMenu(item.caption);
                menu->setObjectName(item.name);
                continue;
            }
            if (menu->objectName() != QLatin1String("mnuDisplay"))
                continue;
            auto *a = menu->addAction(item.caption);
            if (item.caption == QLatin1String("-"))
                a->setSeparator(true);
            a->setShortcut(item.shortcut);
        }
    }
};

void BM_OwnerDrawnPopup_PrepareAndPaint(benchmark::State &state)
{
    DisplayMenu d;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&d.window, ShellArtwork::SmallImages());
    e->PrepareMenuPopup(d.menu);
    d.menu->resize(d.menu->sizeHint());
    QImage img(d.menu->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        e->PrepareMenuPopup(d.menu);
        d.menu->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_OwnerDrawnPopup_PrepareAndPaint)->Unit(benchmark::kMicrosecond);

void BM_OwnerDrawnPopup_PaintOnly(benchmark::State &state)
{
    DisplayMenu d;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&d.window, ShellArtwork::SmallImages());
    e->PrepareMenuPopup(d.menu);
    d.menu->resize(d.menu->sizeHint());
    QImage img(d.menu->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        d.menu->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_OwnerDrawnPopup_PaintOnly)->Unit(benchmark::kMicrosecond);

// The anchor: the same popup painted by the toolkit's own style.
void BM_ToolkitPopup_Paint(benchmark::State &state)
{
    DisplayMenu d;
    d.menu->resize(d.menu->sizeHint());
    QImage img(d.menu->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        d.menu->render(&img);
        benchmark::DoNotOptimize(img.bits());
    }
}
BENCHMARK(BM_ToolkitPopup_Paint)->Unit(benchmark::kMicrosecond);

void BM_StripRebuild(benchmark::State &state)
{
    QMdiArea area;
    OpenWindowStrip strip(&area);
    strip.resize(1366, 30);
    for (int i = 0; i < state.range(0); ++i) {
        auto *w = new QWidget;
        (new QLabel(QStringLiteral("WINDOW %1").arg(i), w))->setObjectName(QStringLiteral("lblHeader"));
        area.addSubWindow(w)->show();
    }
    strip.rebuild();
    for (auto _ : state) {
        strip.rebuild();
        strip.highlight(int(state.range(0)) - 1);
    }
}
BENCHMARK(BM_StripRebuild)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_MainWindowLoad(benchmark::State &state)
{
    TestSupport::ProgramFolder folder;
    folder.openCompany();
    App::CurrentUserPosition = QStringLiteral("SUPER USER");
    for (auto _ : state) {
        auto *m = new MdiMain;
        m->setAttribute(Qt::WA_DeleteOnClose, false);
        delete m;
    }
}
BENCHMARK(BM_MainWindowLoad)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return Bench::run(argc, argv, Bench::Windows::Yes,
                      {.ratios = {{"popup paint, owner-drawn / toolkit style", "BM_OwnerDrawnPopup_PaintOnly",
                                   "BM_ToolkitPopup_Paint", Bench::atMost(2)},
                                  {"popup prepare and paint, owner-drawn / toolkit style paint",
                                   "BM_OwnerDrawnPopup_PrepareAndPaint", "BM_ToolkitPopup_Paint", Bench::atMost(2)}}});
}
