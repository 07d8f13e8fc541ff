#include "MdiMain.h"
#include "AppState.h"
#include "InputHelpers.h"
#include "KeyTrace.h"
#include "MenuCaption.h"
#include "MenuEngine.h"
#include "Messages.h"
#include "OpenWindowStrip.h"
#include "Rights.h"
#include "ShellArtwork.h"
#include "SystemColors.h"
#include "TypedKeys.h"
#include "mgButton.h"
#include "mgRibbon.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

const char *const MdiMain::DesignCaption = "A Complete Orchardine";

void MdiWorkspace::paintEvent(QPaintEvent *e)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), backColour);
    if (!picture.isNull())
        p.drawPixmap(0, 0, picture);
    Q_UNUSED(e);
}

MdiMain::MdiMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MdiMain"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QLatin1String(DesignCaption));
    setWindowIcon(ShellArtwork::mainIcon());
    resize(1024, 720);
    setWindowState(Qt::WindowMaximized);

    auto *central = new QWidget(this);
    auto *col = new QVBoxLayout(central);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    mgRibbon2 = new mgRibbon(central);
    mgRibbon2->setObjectName(QStringLiteral("mgRibbon2"));
    mgRibbon2->setVisible(false);
    m_mdi = new MdiWorkspace(central);
    m_mdi->setObjectName(QStringLiteral("MdiWorkspace"));
    // When a child window closes, the one that was active before it comes back, not the next one
    // in opening order.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // A window taller or wider than the workspace (a small screen) stays reachable: the workspace
    // scrolls.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_strip = new OpenWindowStrip(m_mdi, central);
    col->addWidget(mgRibbon2);
    col->addWidget(m_strip);
    col->addWidget(m_mdi, 1);
    setCentralWidget(central);
    buildMenus();

    connect(mgRibbon2, &mgRibbon::ButtonClick, this, [this](const QString &id, const QString &) { runRibbonCommand(id); });
    Workspace::setWindowHost(this);
    Workspace::setChildHost([this](QWidget *w) { addChild(w); });
    qApp->installEventFilter(this);
    load();
}

MdiMain::~MdiMain()
{
    qApp->removeEventFilter(this);
    if (Workspace::windowHost() == this) {
        Workspace::setWindowHost(nullptr);
        Workspace::setChildHost(nullptr);
    }
}

void MdiMain::buildMenus()
{
    QMenu *current = nullptr;
    for (const CommandTable::MenuItem &item : CommandTable::menuItems()) {
        if (item.level == 1) {
            current = menuBar()->addMenu(item.caption);
            current->setObjectName(item.name);
            continue;
        }
        auto *a = new QAction(item.caption, current);
        a->setObjectName(item.name);
        if (item.caption == QLatin1String("-"))
            a->setSeparator(true);
        if (!item.shortcut.isEmpty())
            a->setShortcut(item.shortcut);
        if (item.command.kind == CommandTable::Kind::None)
            a->setEnabled(!MenuCaption::isSideBarCaption(item.caption));
        if (item.hidden)
            a->setVisible(false);
        current->addAction(a);
        const QString name = item.name;
        connect(a, &QAction::triggered, this, [this, name] { runMenuCommand(name); });
    }
}

void MdiMain::load()
{
    // Each step on its own: a failing step is left behind and the next one runs.
    try {
        ApplyMenuRights(this);
    } catch (...) {
    }
    App::InputBackColor = QStringLiteral("15987693");
    App::FocusBackColor = 0xFFFFFF;
    try {
        BuildRibbon();
    } catch (...) {
    }
    OpenFormsButtonWidth = 2895;
    m_strip->OpenFormsButtonWidth = OpenFormsButtonWidth;
    m_engine = MenuEngine::InstallOwnerDrawMenus(this, ShellArtwork::SmallImages());
}

void MdiMain::BuildRibbon()
{
    mgRibbon2->setVisible(true);
    mgRibbon2->setTheme(ShellArtwork::ribbonTheme);
    m_mdi->picture = mgRibbon2->LoadBackground();
    m_mdi->backColour = SystemColors::translateOr(mgRibbon2->BackColor(), QColor(0x40, 0x40, 0x40));
    mgRibbon2->setImageList(ShellArtwork::ImageList1());
    mgRibbon2->setButtonCenter(false);
    for (const auto &t : CommandTable::ribbonTabs())
        mgRibbon2->AddTab(t.key, t.caption);
    for (const auto &g : CommandTable::ribbonGroups())
        mgRibbon2->AddCat(g.key, g.tab, g.caption, false);
    for (const auto &b : CommandTable::ribbonButtons())
        if (!mgRibbon2->AddButton(b.key, b.group, b.caption, b.picture, false, b.toolTip))
            return;   // a button that cannot be added ends the building, as an error would
    mgRibbon2->Refresh();
}

QAction *MdiMain::menuAction(const QString &name) const { return findChild<QAction *>(name); }
QMenu *MdiMain::topMenu(const QString &name) const { return menuBar()->findChild<QMenu *>(name); }

void MdiMain::runRibbonCommand(const QString &key)
{
    const CommandTable::RibbonButton *b = CommandTable::ribbonButton(key);
    if (!b)
        return;
    run(b->command, QStringLiteral("ribbon"));
}

void MdiMain::runMenuCommand(const QString &name)
{
    const CommandTable::MenuItem *m = CommandTable::menuItem(name);
    if (!m)
        return;
    run(m->command, name);
}

void MdiMain::run(const CommandTable::Command &c, const QString &source)
{
    using K = CommandTable::Kind;
    // A command never ends the program: whatever reaches it is reported in the short error box.
    trapped(ErrorForm::Short, [&] {
        switch (c.kind) {
        case K::None:
            break;
        case K::ShowWindow:
            showWindow(c.window);
            break;
        case K::Users:
            showWindow(QStringLiteral("frmUsers"));
            break;
        case K::StartProgram:
            startProgram(c.program, source);
            break;
        case K::OpenOn:
            openOn(c);
            break;
        case K::HomeToggle:
            homeToggle();
            break;
        case K::Exit:
            close();
            break;
        }
    });
}

void MdiMain::startProgram(const QString &file, const QString &source)
{
    int number = 0;
    const QString failure = CommandTable::startProgram(file, &number);
    if (failure.isEmpty())
        return;
    if (source == QLatin1String("mnuTessaprint"))
        Msg::box(QString::number(number) + QLatin1Char('\r') + failure);   // its own box: number, description
    else
        StandardErrorMessage(number, failure, ErrorForm::Short);
}

QMdiSubWindow *MdiMain::subWindowOf(const QWidget *w) const
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (auto *s = qobject_cast<const QMdiSubWindow *>(p))
            return const_cast<QMdiSubWindow *>(s);
    return nullptr;
}

QWidget *MdiMain::defaultInstance(const QString &name) const { return Workspace::openInstance(name); }

bool MdiMain::refusedAsMissing(const QString &name)
{
    if (Workspace::hasWindow(name))
        return false;
    if (CommandTable::hasNoWindowBehind(name))
        // No window of the program stands behind the command: reported in the error box.
        StandardErrorMessage(424, CommandTable::windowDescription(name) + QStringLiteral(" is not a window of this program."),
                             ErrorForm::Short);
    else
        Workspace::notThereYet(CommandTable::windowDescription(name));
    return true;
}

QWidget *MdiMain::showWindow(const QString &name)
{
    if (refusedAsMissing(name))
        return nullptr;
    return Workspace::openWindow(name);
}

void MdiMain::addChild(QWidget *w)
{
    if (!w)
        return;
    if (QMdiSubWindow *existing = subWindowOf(w)) {
        bringToFront(existing);
        return;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    // The control the window gave the focus while it was being made, if any: the keyboard starts there.
    QWidget *chosen = w->focusWidget();
    // A window that places its controls itself (no layout) has no size hint: the child window's
    // frame would shrink it to nothing. It keeps the size it was made with, at the least.
    if (!w->layout() && w->testAttribute(Qt::WA_Resized) && w->minimumSize().isNull())
        w->setMinimumSize(w->size());
    QMdiSubWindow *sw = m_mdi->addSubWindow(w);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    // The child window's own Close answers Ctrl+F4, the key that closes a child window here. The toolkit gives it
    // Ctrl+W as well (on X11 Ctrl+W alone), which is the menu's key for the date-wise fees summary.
    const QList<QKeySequence> toolkitClose = QKeySequence::keyBindings(QKeySequence::Close);
    for (QAction *a : sw->actions())
        if (!toolkitClose.isEmpty() && a->shortcuts() == toolkitClose)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    Workspace::keepKeyboard(sw);
    sw->setWindowIcon(w->testAttribute(Qt::WA_SetWindowIcon) ? w->windowIcon() : ShellArtwork::mainIcon());
    // A window that closes itself takes its frame with it.
    // The frame closes in a later turn, as a step that moves the keyboard (to the window behind): keys typed
    // meanwhile reach that window once it has the keyboard.
    connect(w, &QObject::destroyed, sw, [sw] { TypedKeys::later(sw, [sw] { sw->close(); }); });
    // A closed window's lists (a report of a year's receipts) leave their memory to the system.
    connect(w, &QObject::destroyed, qApp, [] { App::giveMemoryBackElsewhere(); });
    // Working windows place themselves at the top left of the workspace.
    sw->move(0, 0);
    w->show();
    sw->show();
    m_mdi->setActiveSubWindow(sw);
    keyboardInto(sw, chosen ? chosen : w);
}

void MdiMain::keyboardInto(QMdiSubWindow *sw, QWidget *chosen)
{
    // However the window was opened (menu shortcut, ribbon, strip), the keyboard goes into it, so
    // its access keys are its own and not the menu bar's: on the control the window named while it
    // was being made (it gave it the focus), else on the control it had when it was left (brought
    // forward again), else on its first control that can take the focus. With a box still up over
    // the program (a print's progress box), once the box is gone.
    QWidget *w = sw ? sw->widget() : nullptr;
    if (!w)
        return;
    const auto usable = [w](QWidget *c) {
        return c && c != w && w->isAncestorOf(c) && c->isEnabled() && c->isVisibleTo(w) && (c->focusPolicy() & Qt::TabFocus);
    };
    QWidget *target = nullptr;
    if (usable(chosen))
        target = chosen;
    else if (QWidget *focus = QApplication::focusWidget(); !chosen && focus && sw->isAncestorOf(focus) && focus != sw)
        target = focus;
    for (QWidget *c = w->nextInFocusChain(); !target && c && c != w; c = c->nextInFocusChain())
        if (usable(c))
            target = c;
    Workspace::focusNextStep(target ? target : w);
}

void MdiMain::bringToFront(QWidget *w)
{
    QMdiSubWindow *sw = subWindowOf(w);
    if (!sw) {
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    if (sw->isMinimized())
        sw->showNormal();
    if (sw->isHidden())
        sw->show();
    w->show();
    m_mdi->setActiveSubWindow(sw);
    sw->raise();
    keyboardInto(sw);
}

void MdiMain::openOn(const CommandTable::Command &c)
{
    if (refusedAsMissing(c.window))
        return;
    // The window takes its kind from the request, a new window and the open single one alike (an
    // entry in progress is the window's own question); the strip shows its heading at once.
    if (QWidget *w = Workspace::openWindow(c.window, c.request))
        registerChild(w);
}

void MdiMain::homeToggle()
{
    QAction *item = menuAction(QStringLiteral("mnuShowHomeScreen"));
    if (!item)
        return;
    const QString name = QStringLiteral("frmHome");
    if (item->text() == QLatin1String("Show &Home Screen")) {
        if (showWindow(name))
            item->setText(QStringLiteral("Hide &Home Screen"));
    } else if (item->text() == QLatin1String("Hide &Home Screen")) {
        QWidget *w = defaultInstance(name);
        if (!w) {
            // Hiding a window that is not open loads it, hidden.
            if (refusedAsMissing(name))
                return;
            const Workspace::Prepared p = Workspace::prepareWindow(name);
            if (!p.window)
                return;
            Workspace::present(p);
            w = p.window;
        }
        if (QMdiSubWindow *sw = subWindowOf(w))
            sw->hide();
        else
            w->hide();
        item->setText(QStringLiteral("Show &Home Screen"));
        m_strip->rebuild();
    }
}

void MdiMain::registerChild(QWidget *window) { m_strip->registerChild(window); }

QWidget *MdiMain::activeChild() const
{
    QMdiSubWindow *sw = m_mdi->activeSubWindow();
    return sw ? sw->widget() : nullptr;
}

QList<QWidget *> MdiMain::childWindows() const
{
    QList<QWidget *> list;
    for (QMdiSubWindow *sw : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (sw->widget())
            list.push_back(sw->widget());
    return list;
}

void MdiMain::closeEvent(QCloseEvent *e)
{
    // A half-entered receipt is not dropped by closing the school (Alt+F4, the close box): the clerk is
    // told which window holds it, and it is shown, to be saved or cancelled first.
    if (Workspace::toldEntriesInProgress(QStringLiteral("Closing the school"))) {
        e->ignore();
        return;
    }
    // Every child window closes first; one that keeps an entry open keeps the main window open.
    m_mdi->closeAllSubWindows();
    for (QMdiSubWindow *sw : m_mdi->subWindowList())
        if (sw->isVisible()) {
            e->ignore();
            return;
        }
    e->accept();
}

QAction *MdiMain::commandOfKey(QKeyCombination key) const
{
    const QKeySequence typed(key);
    for (const CommandTable::MenuItem &item : CommandTable::menuItems())
        if (!item.shortcut.isEmpty() && item.shortcut == typed) {
            QAction *a = menuAction(item.name);
            QAction *command = a && a->isEnabled() && a->isVisible() ? a : nullptr;
            if (KeyTrace::on())
                KeyTrace::key("menu-first", QEvent::KeyPress, key.key(), key.keyboardModifiers(), {}, QApplication::focusWidget(),
                              QStringLiteral("the menu's %1%2").arg(item.name, QLatin1String(command ? "" : " (off: the key goes on)")));
            return command;
        }
    return nullptr;
}

QWidget *MdiMain::childAccessKeyButton(int key) const
{
    QMdiSubWindow *sub = m_mdi->activeSubWindow();
    QWidget *focus = QApplication::focusWidget();
    // A control's open list is a window of its own: the keyboard in it is in the list's control.
    while (focus && focus->window()->windowType() == Qt::Popup && focus->window()->parentWidget())
        focus = focus->window()->parentWidget();
    if (!sub || !sub->widget() || !focus || !sub->isAncestorOf(focus))
        return nullptr;
    const QKeySequence wanted(Qt::ALT | key);
    const auto usable = [sub](QWidget *w) { return w->isEnabled() && w->isVisibleTo(sub); };
    // The program's command buttons first, then Qt's own (check boxes, option buttons).
    for (mgButton *b : sub->widget()->findChildren<mgButton *>())
        if (!b->accessKeys().isEmpty() && QKeySequence(Qt::ALT | QKeySequence(b->accessKeys())[0].key()) == wanted
            && usable(b))
            return b;
    for (QAbstractButton *b : sub->widget()->findChildren<QAbstractButton *>())
        if (QKeySequence::mnemonic(b->text()) == wanted && usable(b))
            return b;
    return nullptr;
}

namespace {

// The open list (a window of its own) of a control, or nothing: an open menu is not one.
QWidget *openList()
{
    QWidget *popup = QApplication::activePopupWidget();
    return popup && !qobject_cast<QMenu *>(popup) && popup->parentWidget() ? popup : nullptr;
}

// The window a control is in; a control of an open list is in the window of the list's control.
const QWidget *windowOf(const QWidget *w)
{
    const QWidget *window = w->window();
    while (window->windowType() == Qt::Popup && window->parentWidget())
        window = window->parentWidget()->window();
    return window;
}

} // namespace

bool MdiMain::windowKeysAct() const
{
    if (!isActiveWindow() || QApplication::activeModalWidget())
        return false;
    if (!QApplication::activePopupWidget())
        return true;
    const QWidget *list = openList();
    return list && windowOf(list) == this;
}

void MdiMain::closeOpenList()
{
    QWidget *list = openList();
    if (!list || windowOf(list) != this)
        return;
    if (auto *dropDown = qobject_cast<QComboBox *>(list->parentWidget()))
        dropDown->hidePopup();
    else
        list->close();
}

bool MdiMain::eventFilter(QObject *o, QEvent *e)
{
    // A box closing over the main window gives the keyboard back to it (to the control that had it,
    // or was given it meanwhile), also where no window manager does so.
    if (e->type() == QEvent::Hide && o->isWidgetType()) {
        auto *box = static_cast<QWidget *>(o);
        const QWidget *over = box->parentWidget() ? box->parentWidget()->window() : this;
        if (box != this && box->isWindow() && box->isModal() && over == this && isVisible())
            TypedKeys::later(this, [this] {
                const QWidget *active = QApplication::activeWindow();
                if (isVisible() && !QApplication::activeModalWidget() && (!active || active == this || !active->isVisible()))
                    activateWindow();
            });
    }
    // A child window put away rather than closed (the home screen hides itself) hands the front and the keyboard to
    // the window behind it, as a closed one does; the keyboard is not left in a window no longer shown.
    if (e->type() == QEvent::Hide && o->isWidgetType()) {
        auto *sub = qobject_cast<QMdiSubWindow *>(o);
        QWidget *focus = QApplication::focusWidget();
        if (sub && sub->mdiArea() == m_mdi && focus && sub->isAncestorOf(focus))
            TypedKeys::later(this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
                // A closed window has handed them on already; only a window hidden with the keyboard still in it.
                QWidget *left = QApplication::focusWidget();
                if (!sub || sub->isVisible() || !left || !sub->isAncestorOf(left))
                    return;
                const QList<QMdiSubWindow *> order = m_mdi->subWindowList(QMdiArea::ActivationHistoryOrder);
                for (auto it = order.crbegin(); it != order.crend(); ++it)
                    if (*it != sub && (*it)->isVisible() && (*it)->widget()) {
                        bringToFront((*it)->widget());
                        return;
                    }
                left->clearFocus();
            });
    }
    // The menu bar and a child's button both claim Alt and the letter; without this the two would
    // take turns. Accepting the override keeps the key from the menu bar's shortcut, and the key
    // press that follows is the button's. Only at the control the key goes to: the window system hands a key to the
    // window first, before the keys typed ahead of it that still wait have gone on.
    if ((e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && o->isWidgetType() && !TypedKeys::holds(o, e)) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Ctrl+F4 closes the child window in front, whatever control of it has the keyboard (a window without a
        // Close button of its own too), as its own close would: a half-entered entry still asks first.
        // Over a control's open list too: the list closes first.
        const bool windowKeys = windowKeysAct();
        // The Alt key's own press over a control's open list shuts it choosing nothing, the box keeping what it held,
        // whatever opened the list: the access key or the shortcut it begins chooses nothing either, and a row only
        // highlighted is never the clerk's choice. Asked as the override or as the press, whichever comes first (the
        // other finds the list shut). Down or Up typed with it then (Alt+Down, Alt+Up, the list's own way out) is
        // the same way out: it does not open the list again.
        if (ke->key() == Qt::Key_Alt) {
            // (Answered at the control the key goes to: a press not taken is passed on to the controls around it.)
            if (const QWidget *focus = QApplication::focusWidget(); focus && o != focus)
                return false;
            QWidget *list = windowKeys ? openList() : nullptr;
            if (list && windowOf(list) != this)
                list = nullptr;
            if (list) {
                if (KeyTrace::on())
                    KeyTrace::key("list-shut", *ke, o, QStringLiteral("the Alt key shuts the open list, choosing nothing"));
                if (auto *dropDown = qobject_cast<QComboBox *>(list->parentWidget()))
                    shutListChoosingNothing(dropDown);
                else
                    list->close();
                m_listShutByAlt = list->parentWidget();
                m_altShutOnOverride = e->type() == QEvent::ShortcutOverride;
            } else if (e->type() == QEvent::KeyPress && !ke->isAutoRepeat()) {
                // (The press of the Alt key whose override shut the list finds it shut: that is the same stroke.)
                if (!std::exchange(m_altShutOnOverride, false))
                    m_listShutByAlt = nullptr;
            }
            return e->type() == QEvent::KeyPress && list;
        }
        if (e->type() == QEvent::KeyPress && !m_listShutByAlt.isNull()) {
            const bool sameWayOut = (ke->modifiers() & Qt::AltModifier) && (ke->key() == Qt::Key_Down || ke->key() == Qt::Key_Up) &&
                                    m_listShutByAlt.is(o);
            if (!sameWayOut)
                m_listShutByAlt = nullptr;
            else if (!QApplication::activePopupWidget())
                return true;
        }
        if (ke->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_F4) && windowKeys) {
            if (QMdiSubWindow *sub = m_mdi->activeSubWindow()) {
                ke->accept();
                if (e->type() == QEvent::KeyPress && !ke->isAutoRepeat()) {
                    closeOpenList();
                    sub->close();
                }
                return true;
            }
        }
        // A shortcut of the menu runs its command whatever control has the keyboard: the controls' own keys that
        // are the same (Ctrl+E, the end of the line in a box on X11; Ctrl+Y, a box's redo elsewhere) and the toolkit's
        // keys of a child window (its Close) give way to it. The override accepted keeps the key from the toolkit's
        // shortcuts and from the control, and the press that follows runs the command. Typed over a drop-down's open
        // list it closes the list and runs the command, as from the closed drop-down; the keys the list uses (letters,
        // arrows, Return, Escape) are none of the menu's and stay the list's.
        if (windowKeys && windowOf(static_cast<QWidget *>(o)) == this) {
            if (QAction *command = commandOfKey(ke->keyCombination())) {
                ke->accept();
                if (e->type() == QEvent::KeyPress && (!ke->isAutoRepeat() || command->autoRepeat())) {
                    closeOpenList();
                    command->trigger();
                }
                return true;
            }
        }
        const bool altLetter = ke->modifiers() == Qt::AltModifier
                               && ((ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
                                   || (ke->key() >= Qt::Key_0 && ke->key() <= Qt::Key_9));
        // A button's access key over a control's open list shuts the list (choosing nothing, as a menu shortcut does)
        // and presses the button, as from the closed control.
        if (e->type() == QEvent::ShortcutOverride) {
            if (altLetter && (isActiveWindow() || windowKeys)) {
                if (QWidget *b = childAccessKeyButton(ke->key())) {
                    m_accessKeyButton = b;
                    m_accessKey = ke->key();
                    ke->accept();
                    return true;
                }
            }
        } else if (m_accessKeyButton && altLetter && ke->key() == m_accessKey) {
            const QPointer<QWidget> b = m_accessKeyButton;
            m_accessKeyButton = nullptr;
            m_accessKey = 0;
            closeOpenList();
            if (auto *own = qobject_cast<mgButton *>(b))
                own->triggerAccessKey();
            else if (auto *qt = qobject_cast<QAbstractButton *>(b)) {
                // As Qt does for a button's own access key: the focus, then a click.
                if (qt->focusPolicy() != Qt::NoFocus)
                    qt->setFocus(Qt::ShortcutFocusReason);
                qt->click();
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(o, e);
}
