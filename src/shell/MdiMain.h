#pragma once
// The main window: a workspace of child windows under the ribbon and the open-window strip, with
// the menu bar above. It exists while a user is signed in; closing it closes every child window,
// closes the company database and brings the company list back.
#include "CommandTable.h"
#include "LivePointer.h"
#include "Workspace.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QPixmap>
#include <QPointer>

class QAction;
class QMdiSubWindow;
class QMenu;
class mgRibbon;
class MenuEngine;
class OpenWindowStrip;

// The workspace area: the ribbon's back colour with the theme's picture at its top-left.
class MdiWorkspace : public QMdiArea {
    Q_OBJECT
public:
    using QMdiArea::QMdiArea;
    QColor backColour{0x40, 0x40, 0x40};
    QPixmap picture;

protected:
    void paintEvent(QPaintEvent *e) override;
};

class MdiMain : public QMainWindow, public Workspace::WindowHost {
    Q_OBJECT
public:
    static const char *const DesignCaption;   // "A Complete Orchardine"

    explicit MdiMain(QWidget *parent = nullptr);
    ~MdiMain() override;

    // --- Commands ----------------------------------------------------------------------------
    // A ribbon button's click (its key); an unknown key does nothing.
    void runRibbonCommand(const QString &key);
    // A menu item's command (its name, e.g. "mnuStudent"), as a click or its shortcut runs it.
    void runMenuCommand(const QString &name);
    // Opens a window through the window register (an open single window is brought to the front,
    // else one is made and opened as a child window). nullptr (and a plain message) when the
    // window is not part of this version.
    QWidget *showWindow(const QString &name);
    // The open single instance of a window, or nullptr.
    QWidget *defaultInstance(const QString &name) const;
    // Opens `w` as a child window (it is deleted when it closes).
    void addChild(QWidget *w);
    void bringToFront(QWidget *w) override;
    // Puts the keyboard into a child window that was just opened (`chosen`: the control the window
    // gave the focus while it was made, or the window itself when it gave none) or brought forward.
    void keyboardInto(QMdiSubWindow *sw, QWidget *chosen = nullptr);

    // --- The child-window contract ------------------------------------------------------------
    void registerChild(QWidget *window) override;   // RegMDIChild
    QWidget *activeChild() const override;
    void RegMDIChild(QWidget *window) { registerChild(window); }
    void RefreshActiveForm() { Workspace::RefreshActiveForm(); }

    // --- Parts, for tests and the composition root --------------------------------------------
    mgRibbon *ribbon() const { return mgRibbon2; }
    MdiWorkspace *workspace() const { return m_mdi; }
    OpenWindowStrip *strip() const { return m_strip; }
    MenuEngine *menuEngine() const { return m_engine; }
    QAction *menuAction(const QString &name) const;
    QMenu *topMenu(const QString &name) const;
    // The open child windows (the widgets inside the workspace's windows), in opening order.
    QList<QWidget *> childWindows() const;
    int OpenFormsButtonWidth = 0;

protected:
    void closeEvent(QCloseEvent *e) override;
    // Alt and a letter: the access key of a command button on the active child window comes before
    // the menu title with the same letter ("&Add" before "&Administration").
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildMenus();
    void load();
    void BuildRibbon();
    void run(const CommandTable::Command &c, const QString &source);
    void startProgram(const QString &file, const QString &source);
    void openOn(const CommandTable::Command &c);
    void homeToggle();
    // A command's window that is not registered: said plainly (the error box for the menu items
    // with no window behind them). True when refused.
    bool refusedAsMissing(const QString &name);
    QMdiSubWindow *subWindowOf(const QWidget *w) const;
    // The visible, enabled button of the active child window (holding the focus) whose access key is
    // Alt and `key`, or nullptr.
    QWidget *childAccessKeyButton(int key) const;
    // The menu item whose shortcut `key` is, when it is shown and enabled, or nullptr.
    QAction *commandOfKey(QKeyCombination key) const;
    // True when the window's own keys (Ctrl+F4 and the menu's shortcuts) may act: this window is the active one with
    // no box over it and no menu open; a control's open list (a drop-down's) is closed by closeOpenList() before the
    // key does its work.
    bool windowKeysAct() const;
    // Closes the list a control of this window has open, if any, leaving its choice as it was.
    void closeOpenList();

    mgRibbon *mgRibbon2 = nullptr;
    OpenWindowStrip *m_strip = nullptr;
    MdiWorkspace *m_mdi = nullptr;
    MenuEngine *m_engine = nullptr;
    QPointer<QWidget> m_accessKeyButton;   // taken over from the menu bar, pressed on the key press
    int m_accessKey = 0;
    LivePointer<QWidget> m_listShutByAlt;   // the control whose open list the Alt key's own press shut, until another key
    bool m_altShutOnOverride = false;       // that Alt key's override shut it: its press that follows keeps it known
};
