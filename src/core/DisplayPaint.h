#pragma once
// At the program's start, before the application object is made: the windows' pictures go to the display
// server through its socket, not through memory shared with it. With shared memory, each paint of a place
// the last picture covered first waits for the display server to answer that it has read that picture, and a
// busy display server then holds the window (tens of ms on a loaded machine, for every step of a progress
// bar). Through the socket, the window's thread hands the picture over and goes on at once. A choice made in
// the clerk's environment stays.
#include <QtGlobal>

namespace App {
inline void paintWithoutWaitingForTheDisplay()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
}
} // namespace App
