// Orchardine: the composition root. Every window of the program is registered (see
// ProgramWindows.cpp) before the splash window is shown.
#include "AppState.h"
#include "DatabaseCheck.h"
#include "DisplayPaint.h"
#include "FileSizeLimit.h"
#include "PrivateFolder.h"
#include "ProgramEnd.h"
#include "ProgramStart.h"
#include "ProgramWorks.h"
#include "ProgramWindows.h"
#include "ShellArtwork.h"
#include "frmSplash.h"

#include <QApplication>
#include <QDir>

#ifdef ORCH_TEST_HOOKS
// The test build's copy of the program only (tests/program/TestHooks.cpp).
void installTestHooks();
#endif

int main(int argc, char **argv)
{
    // A thread the system does not give ends the start, told (the allocator's, made before this line, first).
    ProgramStart::watchThreads();
    ProgramStart::startThreads(QStringLiteral("ending the program when the desktop asks"),
                               [] { ProgramEnd::takeEndSignals(); });
    App::takeFileSizeLimitAsFullDisk();
    DatabaseCheck::prepareEngine();   // before any connection opens and any thread starts
    App::paintWithoutWaiting();
#ifdef ORCH_TEST_HOOKS
    installTestHooks();
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orchardine"));
    // A log-out from now on is read by the first loop that runs, a box of the start's included.
    ProgramEnd::takeEndSignals();
    // On a Qt of another minor version than the one it was built with, the program says to build it again and
    // ends, before its key handler is in place.
    if (!ProgramStart::prepare())
        return 1;

    registerProgramWindows();
    ProgramStart::startThreads(QStringLiteral("its work at the start"), [] {
        ShellArtwork::prepareElsewhere();
        // What copies that ended without tidying up left in the temporary folder goes now, whatever this copy does.
        ProgramWorks::start([temp = QDir::tempPath()] { PrivateFolder::removeLeftovers(temp); });
    });

    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return ProgramEnd::run(app);
}
