#pragma once
// At the program's start, before the application object is made: how the window's thread paints, so that a paint
// never waits for another thread or program.
//  - The windows' pictures go to the display server through its socket, not through memory shared with it. With
//    shared memory, each paint of a place the last picture covered first waits for the display server to answer
//    that it has read that picture, and a busy display server then holds the window (tens of ms on a loaded
//    machine, for every step of a progress bar). Through the socket, the window's thread hands the picture over
//    and goes on at once.
//  - Every fill the window's thread paints is painted by that thread itself. Qt's raster painting hands a fill of
//    about a hundred lines or more (the groove of a scroll bar, a gradient, the lines of a list's header) to a pool
//    of threads and waits for them, and on a busy machine those threads wait for a processor: they were the only
//    waits of the window's thread while a report window was painted after a large print's viewer closed (2–7 ms
//    each beside eight busy programs on its two cores), and with the fills on the window's thread there were none.
//    Qt versions whose painting has a pool of its own leave it out when QT_NO_GUI_THREADPOOL is set; Qt 6.4, which
//    hands the fills to the application's common pool, has no such setting, and the program keeps them on the
//    window's thread itself (DisplayPaint.cpp).
// A choice made in the clerk's environment stays.
namespace App {
void paintWithoutWaiting();
} // namespace App
