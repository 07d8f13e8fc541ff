/*
 * Puts each child widget in an MDI frame that closes after it, and can take in the register's new
 * windows until destroyed.
 */
#include "TestWorkspace.h"
#include "Workspace.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QTimer>

TestWorkspace::TestWorkspace(const QSize &size) { area.resize(size); }

TestWorkspace::~TestWorkspace()
{
    // The host from hostChildren() captures `this`, so it must not outlive the object.
    if (m_hosting)
        Workspace::setChildHost(nullptr);
}

QMdiSubWindow *TestWorkspace::add(QWidget *child)
{
    child->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sw = area.addSubWindow(child);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // `destroyed` arrives in the middle of the child's destruction, so the frame closes from a
    // later event loop turn; with `sw` as context, a frame deleted first drops the pending close.
    QObject::connect(child, &QObject::destroyed, sw, [sw] { QTimer::singleShot(0, sw, [sw] { sw->close(); }); });
    child->show();
    sw->show();
    area.setActiveSubWindow(sw);
    return sw;
}

void TestWorkspace::hostChildren()
{
    Workspace::setChildHost([this](QWidget *c) { add(c); });
    m_hosting = true;
}

void TestWorkspace::show()
{
    area.show();
    QApplication::setActiveWindow(&area);
}
