#include "KeyboardReturn.h"
#include "FormKit.h"
#include "KeyTrace.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHash>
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
        case QEvent::FocusOut:
            keepSelection(static_cast<QWidget *>(o), static_cast<QFocusEvent *>(e));
            break;
        case QEvent::FocusIn:
            giveSelectionBack(static_cast<QWidget *>(o), e);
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
    // The text a box or a drop-down typed into shows, for its selection.
    static QLineEdit *textOf(QWidget *w)
    {
        if (auto *box = qobject_cast<QLineEdit *>(w))
            return box;
        if (auto *combo = qobject_cast<QComboBox *>(w))
            return combo->lineEdit();
        return nullptr;
    }
    // A box going away with part of its text selected (its whole text as it took the keyboard, a drop-down's
    // completion of what was typed) keeps that selection for the keyboard coming back: the toolkit drops it as the
    // keyboard goes, and the keys typed after the detour would add to the text instead of replacing the selection.
    void keepSelection(QWidget *w, const QFocusEvent *e)
    {
        QLineEdit *text = textOf(w);
        if (!text)
            return;
        const Qt::FocusReason reason = e->reason();
        if (!text->hasSelectedText() || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            m_kept.remove(text);
            return;
        }
        // (The boxes gone meanwhile are let go.)
        m_kept.removeIf([](const auto &k) { return k.value().box.isNull(); });
        m_kept.insert(text, Kept{text, text->text(), text->selectionStart(), int(text->selectedText().size()),
                                 text->cursorPosition() == text->selectionStart()});
    }
    void giveSelectionBack(QWidget *w, const QEvent *e)
    {
        QLineEdit *text = textOf(w);
        if (!text)
            return;
        const auto found = m_kept.constFind(text);
        if (found == m_kept.cend())
            return;
        const Kept kept = *found;
        m_kept.erase(found);
        if (!Form::keyboardCameBack(e) || kept.box != text)
            return;
        // Once the box has taken the keyboard (its own handling of the focus after this); the keys typed meanwhile
        // wait for it.
        TypedKeys::later(text, [kept] {
            QLineEdit *box = kept.box;
            if (!box || !box->hasFocus() || box->text() != kept.text || box->hasSelectedText())
                return;
            if (kept.caretAtStart)
                box->setSelection(kept.start + kept.length, -kept.length);
            else
                box->setSelection(kept.start, kept.length);
        }, "a box's selection back as the keyboard comes back");
    }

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

    struct Kept {
        QPointer<QLineEdit> box;
        QString text;
        int start = 0;
        int length = 0;
        bool caretAtStart = false;
    };
    QHash<const QLineEdit *, Kept> m_kept;   // the selections of the boxes the keyboard went away from for a while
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
