#pragma once
// A stand-in for the main window's workspace in a window test, keeping its children as the main
// window does: a child deletes itself when closed and takes its frame with it.
#include <QMdiArea>
#include <QSize>

class QMdiSubWindow;
class QWidget;

class TestWorkspace {
public:
    explicit TestWorkspace(const QSize &size = QSize(1600, 1000));
    // Stops hosting the windows the register makes, when it did.
    ~TestWorkspace();
    TestWorkspace(const TestWorkspace &) = delete;
    TestWorkspace &operator=(const TestWorkspace &) = delete;

    // Adds `child` as the main window adds a working window: in a frame of its own, both deleted
    // when it closes, shown and made the active one.
    QMdiSubWindow *add(QWidget *child);
    // From now on the windows the window register makes are added here (Workspace::setChildHost).
    void hostChildren();
    // Shows the area and makes it the active window.
    void show();

    QMdiArea area;

private:
    bool m_hosting = false;
};
