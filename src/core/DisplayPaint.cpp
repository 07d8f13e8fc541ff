#include "DisplayPaint.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <dlfcn.h>

#include <atomic>

namespace {
// Whether the fills of the window's thread stay on it: QT_NO_GUI_THREADPOOL set as the program started (by it, or
// in the clerk's environment).
std::atomic<bool> g_fillsAtHome{false};
} // namespace

namespace App {
void paintWithoutWaiting()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
    g_fillsAtHome = true;
}
} // namespace App

// Qt's raster painting splits a large fill among a pool's threads only when the painting thread is not one of
// that pool's: a pool's own thread paints its fills itself. Qt 6.4 has no setting for it, so the program answers
// this question for the window's thread: it counts as a thread of the pool, and paints its fills itself, as Qt
// paints every fill where QT_NO_GUI_THREADPOOL is honoured. Any other thread gets Qt's own answer. The program's
// definition stands in for Qt's (Qt's painting asks Qt Core for it across libraries); nothing of the program asks it.
bool QThreadPool::contains(const QThread *thread) const
{
    using Contains = bool (*)(const QThreadPool *, const QThread *);
    static const auto qtContains = reinterpret_cast<Contains>(dlsym(RTLD_NEXT, "_ZNK11QThreadPool8containsEPK7QThread"));
    if (g_fillsAtHome.load(std::memory_order_relaxed) && thread && QCoreApplication::instance()
        && thread == QCoreApplication::instance()->thread())
        return true;
    return qtContains && qtContains(this, thread);
}
