// Orchardine: the composition root. Later parts register their windows here (the main window
// factory, the company windows, the record openers) before the splash window is shown.
#include "AppState.h"
#include "frmSplash.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orchardine"));
    App::SetProgramColours();
    PrepareProgramFolder();
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}
