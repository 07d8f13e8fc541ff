#include "KeyboardReturn.h"
#include "KeyboardComesBack.h"
#include "KeyTrace.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <utility>

namespace KeyboardReturn {

namespace {

// A window the user works in or a box over one: not a drop-down list, a menu or a tip (they hand the
// keyboard back themselves).
bool isProgramWindow(const QWidget *w)
{
    if (!w->isWindow())
        return false;
    const Qt::WindowType t = w->windowType();
    return t == Qt::Window || t == Qt::Dialog;
}

class Watch : public QObject {
public:
    explicit Watch(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("keyboardReturn")); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (!o->isWidgetType())
            return false;
        switch (e->type()) {
        case QEvent::FocusIn:
            // A box or a drop-down the keyboard reaches has its selection given back as the keyboard comes back to it.
            if (qobject_cast<QLineEdit *>(o) || qobject_cast<QComboBox *>(o))
                KeyboardComesBack::followSelection(static_cast<QWidget *>(o));
            break;
        case QEvent::Show:
            // A window shown is meant to have the keyboard, even before the display says it has.
        case QEvent::WindowActivate: {
            auto *w = static_cast<QWidget *>(o);
            if (isProgramWindow(w))
                remember(w);
            break;
        }
        case QEvent::Hide: {
            auto *w = static_cast<QWidget *>(o);
            if (isProgramWindow(w) && !m_pending) {
                // Once the hiding is over (a box's modal loop has ended, a closed window is gone).
                m_pending = true;
                TypedKeys::later(this, [this] { giveBack(); }, "the keyboard back after a window hid");
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void remember(QWidget *w)
    {
        m_order.removeIf([w](const QPointer<QWidget> &p) { return p.isNull() || p == w; });
        m_order.prepend(w);
    }

    void giveBack()
    {
        m_pending = false;
        if (QCoreApplication::closingDown())
            return;
        // A box that is up takes the keys itself.
        if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->isVisible())
            return;
        const QWidget *active = QApplication::activeWindow();
        if (active && active->isVisible() && !active->isMinimized())
            return;
        for (const QPointer<QWidget> &p : std::as_const(m_order)) {
            if (p && p->isVisible() && !p->isMinimized() && p->isEnabled()) {
                if (KeyTrace::on())
                    KeyTrace::note("keyboard-given-back", p, QStringLiteral("no window had it after a window of the program hid"));
                p->raise();
                p->activateWindow();
                return;
            }
        }
    }

    QVector<QPointer<QWidget>> m_order;   // the program's windows, the one active last first
    bool m_pending = false;
};

} // namespace

void install()
{
    static QPointer<Watch> watch;
    if (watch || !qApp)
        return;
    // The keys typed are held by one rule from the first window on.
    TypedKeys::install();
    watch = new Watch(qApp);
    qApp->installEventFilter(watch);
}

} // namespace KeyboardReturn
