#include "DisplayPaint.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
#include <dlfcn.h>
#endif

#include <atomic>

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
namespace {
// Whether the fills of the window's thread stay on it: QT_NO_GUI_THREADPOOL set as the program started (by it, or
// in the clerk's environment).
std::atomic<bool> g_fillsAtHome{false};
} // namespace
#endif

namespace App {
void paintWithoutWaiting()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    if (!qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL"))
        qputenv("QT_NO_GUI_THREADPOOL", "1");
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    g_fillsAtHome = true;
#endif
}
} // namespace App

#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
// Qt's raster painting splits a large fill among the threads of the application's common pool
// (QThreadPool::globalInstance()) only when the painting thread is not one of that pool's: a pool's own thread
// paints its fills itself. Qt 6.4 has no setting for it (Qt 6.8's painting has a pool of its own, which
// QT_NO_GUI_THREADPOOL leaves out, and needs none of this), so the program answers this one question: asked of the common pool, the
// window's thread counts as a thread of it, and paints its fills itself. Every other pool, and the common pool
// asked of any other thread, gets Qt's own answer. The program's definition stands in for Qt's (Qt's painting asks
// Qt Core for it across libraries, and the program's executable comes first); Qt's own is the next definition
// after it, in Qt Core.
bool QThreadPool::contains(const QThread *thread) const
{
    using Contains = bool (*)(const QThreadPool *, const QThread *);
    static const auto qtContains = reinterpret_cast<Contains>(dlsym(RTLD_NEXT, "_ZNK11QThreadPool8containsEPK7QThread"));
    if (g_fillsAtHome.load(std::memory_order_relaxed) && thread && QCoreApplication::instance()
        && thread == QCoreApplication::instance()->thread() && this == QThreadPool::globalInstance())
        return true;
    return qtContains && qtContains(this, thread);
}
#endif
