#pragma once
// The program's main window in a window test: the program's windows registered, the main window shown
// and made the active one; at the end every window of the program closed (an entry left open is dropped
// without a box) and gone.
//
//     main = MainWindowUp::open();
//     QVERIFY(main->isActiveWindow());
//     ...
//     MainWindowUp::close(main);
#include "MdiMain.h"
#include "WindowWait.h"
#include "Messages.h"
#include "ProgramWindows.h"
#include "WindowDriver.h"
#include "Workspace.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

namespace MainWindowUp {

inline MdiMain *open()
{
    Workspace::clearWindows();
    registerProgramWindows();
    auto *main = new MdiMain;
    main->show();
    main->activateWindow();
    if (!QTest::qWaitForWindowActive(main, TestSupport::kWindowWaitMs))
        qWarning("the main window did not become active");
    WindowDriver::settleClosing();
    return main;
}

inline void close(QPointer<MdiMain> &main)
{
    const Msg::ScriptGuard g;
    if (main)
        main->close();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
    WindowDriver::settleClosing();
    delete main.data();
    WindowDriver::settleClosing();
    Workspace::clearWindows();
}

} // namespace MainWindowUp
