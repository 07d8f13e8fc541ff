// orchardine-gallery [PAGE]: shows the program's own controls, one tab per control family.
// With PAGE (a tab title) the gallery opens on that tab, so a screenshot can show it.
#include "GalleryPage.h"
#include <QApplication>
#include <QTabWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTabWidget tabs;
    tabs.setWindowTitle("Orchardine controls gallery");
    for (const auto &p : GalleryPage::pages())
        tabs.addTab(p.make(), p.title);
    const QStringList args = app.arguments();
    if (args.size() > 1)
        for (int i = 0; i < tabs.count(); ++i)
            if (tabs.tabText(i).compare(args[1], Qt::CaseInsensitive) == 0)
                tabs.setCurrentIndex(i);
    tabs.resize(1280, 720);
    tabs.show();
    return app.exec();
}
