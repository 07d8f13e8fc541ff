#include "Workspace.h"
#include "LivePointer.h"
#include "AppState.h"
#include "FormKit.h"
#include "KeyTrace.h"
#include "Messages.h"
#include "TypedKeys.h"
#include "ProgramEnd.h"
#include "frmCompanyMaster.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QMetaObject>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

namespace Workspace {

namespace {
MainWindowFactory g_factory;
ChildHost g_childHost;
std::function<void()> g_end;
QPointer<QMainWindow> g_main;
QMetaObject::Connection g_mainGone;   // the main window's going, which closes the school

QMainWindow *defaultMainWindow()
{
    auto *w = new QMainWindow;
    w->setObjectName(QStringLiteral("MdiMain"));
    w->setWindowTitle(QStringLiteral("Orchardine"));
    w->resize(1024, 700);
    return w;
}
} // namespace

void setMainWindowFactory(MainWindowFactory factory) { g_factory = std::move(factory); }

QMainWindow *showMainWindow()
{
    QMainWindow *w = g_factory ? g_factory() : defaultMainWindow();
    if (!w)
        return nullptr;
    g_main = w;
    try {
        w->setAttribute(Qt::WA_DeleteOnClose);
        g_mainGone = QObject::connect(w, &QObject::destroyed, qApp, [] { mainWindowClosed(); });
        w->show();
        // The keyboard goes to it (the sign-in window it follows has gone; no window manager may say so).
        w->activateWindow();
    } catch (...) {
        withdrawMainWindow();
        throw;
    }
    return w;
}

void withdrawMainWindow()
{
    QMainWindow *w = g_main.data();
    if (!w)
        return;
    QObject::disconnect(g_mainGone);
    g_main.clear();
    delete w;
}

QMainWindow *mainWindow() { return g_main.data(); }

void mainWindowClosed()
{
    App::CompanyDatabase().close();
    // During the end of the program there is nothing to come back to.
    if (QCoreApplication::closingDown() || ProgramEnd::ending())
        return;
    showCompanyList();
}

void setChildHost(ChildHost host) { g_childHost = std::move(host); }

void showChild(QWidget *window)
{
    if (!window)
        return;
    if (g_childHost) {
        g_childHost(window);
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

void showCompanyList()
{
    auto *list = new frmCompanyMaster;
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->load();
    list->show();
    list->activateWindow();
}

void setEndProgram(std::function<void()> end) { g_end = std::move(end); }

void endProgram()
{
    if (g_end) {
        g_end();
        return;
    }
    QCoreApplication::exit(0);
}

void notThereYet(const QString &what)
{
    Msg::box(QStringLiteral("%1 is not part of this version of the program yet.").arg(what), Msg::kProgramTitle, Msg::Icon::Information);
}

} // namespace Workspace

// --- Child-window contract ---------------------------------------------------------------------
namespace Workspace {

namespace {
WindowHost *g_host = nullptr;
} // namespace

void setWindowHost(WindowHost *host) { g_host = host; }
WindowHost *windowHost() { return g_host; }

void RegMDIChild(QWidget *window)
{
    if (g_host && window)
        g_host->registerChild(window);
}

void RefreshActiveForm()
{
    if (!g_host)
        return;
    QWidget *w = g_host->activeChild();
    if (!w)
        return;
    // Late-bound: a window without Form_Refresh makes this a no-op.
    if (w->metaObject()->indexOfMethod("Form_Refresh()") >= 0)
        QMetaObject::invokeMethod(w, "Form_Refresh", Qt::DirectConnection);
}

QString headerCaption(const QWidget *window)
{
    if (!window)
        return QString();
    if (auto *l = window->findChild<QLabel *>(QStringLiteral("lblHeader")))
        return l->text();
    return window->windowTitle();
}

bool hasEntryInProgress(const QWidget *window)
{
    if (auto *e = dynamic_cast<const EntryWindow *>(window))
        return e->hasEntryInProgress();
    return false;
}

QList<QWidget *> windowsWithEntryInProgress()
{
    QList<QWidget *> found;
    const auto look = [&found](QWidget *w) {
        if (hasEntryInProgress(w) && !found.contains(w))
            found.push_back(w);
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        look(top);
        for (QWidget *w : top->findChildren<QWidget *>())
            if (w->isVisibleTo(top))
                look(w);
    }
    return found;
}

bool toldEntriesInProgress(const QString &what)
{
    const QList<QWidget *> open = windowsWithEntryInProgress();
    if (open.isEmpty())
        return false;
    QStringList names;
    for (QWidget *w : open)
        names << QStringLiteral("\"%1\"").arg(headerCaption(w).trimmed());
    const QString text = open.size() == 1
                             ? QStringLiteral("%1 waits: the window %2 holds an entry that is not saved.\rSave it or "
                                              "cancel it there first.")
                                   .arg(what, names.first())
                             : QStringLiteral("%1 waits: the windows %2 hold entries that are not saved.\rSave or "
                                              "cancel each of them there first.")
                                   .arg(what, names.join(QStringLiteral(", ")));
    Msg::box(text, Msg::kProgramTitle, Msg::Icon::Information);
    if (g_host)
        g_host->bringToFront(open.first());
    else
        WindowHost::showInFront(open.first());
    return true;
}

} // namespace Workspace

namespace Workspace {

namespace {
// Follows the activation of a working window: the state of the workspace window around it,
// not the activation of the top-level window.
class ActivationWatch : public QObject {
public:
    ActivationWatch(QWidget *w, std::function<void()> f) : QObject(w), m_w(w), m_f(std::move(f)) { w->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::WindowActivate:
            if (!subWindow())
                m_f();
            break;
        case QEvent::ParentChange:
        case QEvent::Show:
            hook();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QMdiSubWindow *subWindow() const
    {
        for (QWidget *p = m_w->parentWidget(); p; p = p->parentWidget())
            if (auto *s = qobject_cast<QMdiSubWindow *>(p))
                return s;
        return nullptr;
    }
    void hook()
    {
        QMdiSubWindow *s = subWindow();
        if (!s || m_hooked.is(s))
            return;
        m_hooked = s;
        connect(s, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                m_f();
        });
    }
    QWidget *m_w;
    std::function<void()> m_f;
    LivePointer<QMdiSubWindow> m_hooked;
};
} // namespace

void onActivation(QWidget *window, std::function<void()> activated)
{
    new ActivationWatch(window, std::move(activated));
}

namespace {
QMdiSubWindow *subWindowOf(const QWidget *w)
{
    for (QWidget *p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto *s = qobject_cast<QMdiSubWindow *>(p))
            return s;
    return nullptr;
}

// The keyboard of a child window: the control in it that last had the focus, or the one the window
// named for the clerk's next step while another child window was in front. When the child window
// comes to the front again (the window in front of it closed, picked from the strip, Ctrl+Tab) that
// control has the keyboard: the control the clerk was in as it was left (a figure half typed stays,
// nothing selected), a control named for the next step as a step (a box selects its text).
class KeyboardMemory : public QObject {
public:
    explicit KeyboardMemory(QMdiSubWindow *sub) : QObject(sub), m_sub(sub)
    {
        setObjectName(QLatin1String(kName));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
            // Not the control the workspace puts the focus on while the child window comes forward.
            if (now && !m_comingForward && m_sub->isAncestorOf(now) && now != m_sub) {
                m_control = now;
                m_named = false;
            }
        });
        if (QWidget *top = sub->window(); top && top != sub) {
            m_top = top;
            top->installEventFilter(this);
        }
        // A click on the child window beside its controls (a caption, a bare part, its title bar) hands the child
        // window itself the keyboard, and the toolkit passes it on to the control that had it as a step of the
        // window (a box would select its whole text, and the next key replace it). The click moved nothing: the
        // control that had the keyboard has it back as it was.
        sub->installEventFilter(this);
        // The toolkit gives a child window that comes forward the keyboard right after this, as a step of the
        // window (a box it reaches would select its text): given here first, the control takes it back as it was.
        connect(sub, &QMdiSubWindow::aboutToActivate, this, [this] {
            QWidget *f = QApplication::focusWidget();
            if (f && (f == m_sub || m_sub->isAncestorOf(f)))
                return;   // a click into the window has put the keyboard there itself
            giveBack();
        });
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if ((before & Qt::WindowActive) || !(now & Qt::WindowActive))
                return;
            // After the child window has placed the focus itself.
            m_comingForward = true;
            TypedKeys::later(this, [this] {
                m_comingForward = false;
                if (!m_control) {
                    // Nothing known yet (the window has just opened): the control it was given.
                    QWidget *f = QApplication::focusWidget();
                    if (f && m_sub->isAncestorOf(f) && f != m_sub)
                        m_control = f;
                    return;
                }
                if (m_sub->mdiArea() && m_sub->mdiArea()->activeSubWindow() == m_sub && QApplication::focusWidget() != m_control &&
                    !QApplication::activeModalWidget() && !QApplication::activePopupWidget())
                    giveBack();
            }, "a child window coming forward");
        });
    }
    // The program window the child window lies in loses the keyboard to a box and has it back once the box is gone.
    // The display server gives it back a moment after the box has closed: a control the window named meanwhile
    // (a refused name's box, put back into after the refusal) keeps the keyboard then, not the control that had it
    // when the box came up (the Save that was pressed), which the workspace would give it back to.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_sub) {
            if (e->type() == QEvent::FocusIn && static_cast<QFocusEvent *>(e)->reason() == Qt::MouseFocusReason)
                clickedBeside();
            return false;
        }
        if (o != m_top || (e->type() != QEvent::WindowDeactivate && e->type() != QEvent::WindowActivate))
            return false;
        QWidget *content = m_sub->widget();
        if (!content || !m_sub->mdiArea() || m_sub->mdiArea()->activeSubWindow() != m_sub)
            return false;
        if (e->type() == QEvent::WindowDeactivate) {
            QWidget *f = QApplication::focusWidget();
            m_hadWhenLeft = f && m_sub->isAncestorOf(f) ? f : nullptr;
            return false;
        }
        QWidget *named = content->focusWidget();
        const QPointer<QWidget> had = std::exchange(m_hadWhenLeft, nullptr);
        if (!named || !had || named == had || !content->isAncestorOf(named))
            return false;
        m_control = named;
        TypedKeys::later(this, [this, named = QPointer<QWidget>(named), had] {
            QWidget *now = QApplication::focusWidget();
            if (named && named->isEnabled() && named->isVisible() && !QApplication::activeModalWidget() &&
                !QApplication::activePopupWidget() && (now == had || !now || !m_sub->isAncestorOf(now))) {
                if (KeyTrace::on())
                    KeyTrace::note("keyboard-given-back", named, QStringLiteral("the control the window named while a box was up"));
                named->setFocus(Qt::OtherFocusReason);
            }
        }, "the control named while a box was up");
        return false;
    }
    static KeyboardMemory *of(QMdiSubWindow *sub)
    {
        // (Not findChild: the class has no meta-object of its own.)
        for (QObject *child : sub->children())
            if (auto *m = dynamic_cast<KeyboardMemory *>(child))
                return m;
        return new KeyboardMemory(sub);
    }
    void name(QWidget *control)
    {
        m_control = control;
        m_named = true;
    }

private:
    // The child window took the keyboard by a click beside its controls: the control it was in has it back at once,
    // before the toolkit hands it on as a step of the window.
    void clickedBeside()
    {
        if (m_control && m_sub->isAncestorOf(m_control) && m_control->focusPolicy() != Qt::NoFocus)
            giveBack();
    }

    // The remembered control takes the keyboard: back as it was, or as the step it was named for.
    void giveBack()
    {
        QWidget *c = m_control;
        if (!c || !c->isEnabled() || !c->isVisible())
            return;
        if (KeyTrace::on())
            KeyTrace::note("keyboard-given-back", c,
                           QLatin1String(m_named ? "child window forward: the control named for the next step"
                                                 : "child window forward: the control it was left in"));
        if (m_named)
            c->setFocus(Qt::OtherFocusReason);
        else
            Form::giveKeyboardBack(c);
    }

    static constexpr const char *kName = "keyboardMemory";
    QMdiSubWindow *m_sub;
    QPointer<QWidget> m_top;
    QPointer<QWidget> m_control;
    bool m_named = false;   // m_control was named for the clerk's next step, not left by the clerk
    QPointer<QWidget> m_hadWhenLeft;   // the control that had the keyboard when the program window lost it
    bool m_comingForward = false;
};
} // namespace

void keepKeyboard(QMdiSubWindow *sub)
{
    if (sub)
        KeyboardMemory::of(sub);
}

void focusNextStep(QWidget *control)
{
    if (!control)
        return;
    QMdiSubWindow *sub = subWindowOf(control);
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (area && area->activeSubWindow() && area->activeSubWindow() != sub) {
        KeyboardMemory::of(sub)->name(control);
        return;
    }
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace Workspace

namespace Workspace {

void WindowHost::showInFront(QWidget *w)
{
    if (!w)
        return;
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(p)) {
            if (sub->isMinimized())
                sub->showNormal();
            if (sub->isHidden())
                sub->show();
            w->show();
            if (QMdiArea *area = sub->mdiArea())
                area->setActiveSubWindow(sub);
            sub->raise();
            return;
        }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace Workspace
