#include "KeyboardComesBack.h"
#include "FormKit.h"
#include "InputHelpers.h"
#include "KeyTrace.h"
#include "LongTask.h"
#include "TypedKeys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <vector>

namespace KeyboardComesBack {

namespace {

// The clerk's own keys moving the keyboard on: the control is done with.
bool leftByKey(const QEvent *focusOut)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent *>(focusOut)->reason();
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

// The rule for one control: its kinds, what each kept as the keyboard went, and a giving back still to come.
class Watch : public QObject {
public:
    explicit Watch(QWidget *control) : QObject(control), m_control(control)
    {
        setObjectName(QStringLiteral("keyboardComesBack"));
        watch(control);
        for (QWidget *part : control->findChildren<QWidget *>())
            watch(part);
    }

    static Watch *of(QWidget *control)
    {
        // (Not findChild: the class has no meta-object of its own.)
        for (QObject *child : control->children())
            if (auto *w = dynamic_cast<Watch *>(child))
                return w;
        return nullptr;
    }

    void add(std::unique_ptr<Kind> kind) { m_kinds.push_back(Held{std::move(kind)}); }

    void leaves(const QEvent *how)
    {
        for (Held &h : m_kinds) {
            h.pending = false;
            h.kept = h.kind->keep(how) || h.kept;
        }
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::FocusOut:
            if (o == m_control)
                left(e);
            break;
        case QEvent::FocusIn:
            if (o == m_control)
                cameBack(e);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            // A click into the control or a key typed into it is the clerk's own: nothing of before is given back
            // over it (the click puts the caret where it was).
            done(o, e);
            break;
        case QEvent::ChildAdded:
            if (o == m_control) {
                QObject *child = static_cast<QChildEvent *>(e)->child();
                if (child->isWidgetType())
                    watch(static_cast<QWidget *>(child));
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    struct Held {
        std::unique_ptr<Kind> kind;
        bool kept = false;      // kept as the keyboard went, for its coming back
        bool pending = false;   // to be given back once the control has taken the keyboard
    };

    void watch(QWidget *w)
    {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }

    void left(const QEvent *e)
    {
        const bool byKey = leftByKey(e);
        for (Held &h : m_kinds) {
            h.pending = false;
            if (byKey) {
                h.kept = false;
                h.kind->drop();
            } else {
                h.kept = h.kind->keep(e) || h.kept;
            }
        }
    }

    void cameBack(const QEvent *e)
    {
        const bool back = Form::keyboardCameBack(e);
        const int reason = static_cast<const QFocusEvent *>(e)->reason();
        for (std::size_t i = 0; i < m_kinds.size(); ++i) {
            Held &h = m_kinds[i];
            const bool take = h.kept && back && h.kind->comesBackBy(reason) && h.kind->unchanged();
            const bool wasKept = h.kept;
            h.kept = false;
            h.pending = false;
            if (!take) {
                // (Nothing kept and the keyboard only back: it was given back as the clerk clicked into it.)
                if (wasKept || !back)
                    h.kind->drop();
            } else if (!h.kind->afterTheFocus()) {
                giveBack(h);
            } else {
                h.pending = true;
                TypedKeys::later(this, [this, i] {
                    Held &later = m_kinds[i];
                    if (!std::exchange(later.pending, false))
                        return;
                    if (m_control->hasFocus() && later.kind->unchanged())
                        giveBack(later);
                    else
                        later.kind->drop();
                }, "the keyboard back to a control as it was left");
            }
        }
    }

    void done(QObject *o, QEvent *e)
    {
        // Keys reach the control with the keyboard: one that reaches it before a giving back still to come ends it.
        // (A key the rule holds for a later turn is not typed yet.)
        const bool key = e->type() == QEvent::KeyPress;
        if (key && TypedKeys::holds(o, e))
            return;
        for (Held &h : m_kinds) {
            if (!h.kept && !h.pending)
                continue;
            // A click back into a control the keyboard only went away from lands on it as it was left (the typed part
            // of a date there to be gone on with, the selection that the click then replaces with its caret), as a
            // click with the keyboard there all along does; so the giving back comes at once, before the click acts,
            // and never after it. A kind given back only once the control has the keyboard (a list opened again)
            // gives nothing back: the click is a step of its own.
            const bool atOnce = !key && h.kept && !h.kind->afterTheFocus() && h.kind->unchanged();
            h.kept = false;
            h.pending = false;
            if (atOnce) {
                giveBack(h);
                continue;
            }
            h.kind->drop();
            if (KeyTrace::on())
                KeyTrace::note("given-back-ended", m_control,
                               e->type() == QEvent::KeyPress ? QStringLiteral("a key typed into it") : QStringLiteral("a click into it"));
        }
    }

    void giveBack(Held &h)
    {
        if (KeyTrace::on())
            KeyTrace::note("given-back-as-left", m_control);
        h.kind->giveBack();
    }

    QWidget *m_control;
    std::vector<Held> m_kinds;
};

// The text a box or a drop-down typed into shows.
QLineEdit *textOf(QWidget *w)
{
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->lineEdit();
    return nullptr;
}

// A box going away with part of its text selected (its whole text as it took the keyboard, a drop-down's completion
// of what was typed) has it selected again: the toolkit drops it as the keyboard goes, and the keys typed after the
// detour would add to the text instead of replacing the selection.
class Selection : public Kind {
public:
    explicit Selection(QWidget *control) : m_control(control) {}

    bool keep(const QEvent *how) override
    {
        const QLineEdit *text = textOf(m_control);
        if (how->type() != QEvent::FocusOut || !text || !text->hasSelectedText())
            return false;
        m_text = text->text();
        m_start = text->selectionStart();
        m_length = int(text->selectedText().size());
        m_caretAtStart = text->cursorPosition() == m_start;
        return true;
    }
    bool unchanged() const override
    {
        const QLineEdit *text = textOf(m_control);
        return text && text->text() == m_text;
    }
    // Once the window's own handling of the box taking the keyboard is over: a window may set its text afresh as it
    // does (a number proposed again), and the toolkit drops a selection as a text is set.
    bool afterTheFocus() const override { return true; }
    void giveBack() override
    {
        QLineEdit *text = textOf(m_control);
        if (m_caretAtStart)
            text->setSelection(m_start + m_length, -m_length);
        else
            text->setSelection(m_start, m_length);
    }

private:
    QWidget *m_control;
    QString m_text;
    int m_start = 0;
    int m_length = 0;
    bool m_caretAtStart = false;
};

// An open list shut from outside: the item it was at, by its text and data.
class OpenList : public Kind {
public:
    explicit OpenList(QComboBox *combo) : m_combo(combo) {}

    bool keep(const QEvent *how) override
    {
        if (how->type() != QEvent::Hide)
            return false;
        const QModelIndex at = m_combo->view()->currentIndex();
        if (!at.isValid())
            return false;
        m_item = at.data(Qt::DisplayRole).toString();
        m_data = at.data(Qt::UserRole);
        m_chosen = m_combo->currentText();
        return true;
    }
    // The list opens again only as the keyboard comes back to its window: its own closing gives the keyboard to the
    // box by a popup's focus, and that is the clerk's (or the window's) shutting it.
    bool comesBackBy(int reason) const override { return reason != Qt::PopupFocusReason; }
    bool afterTheFocus() const override { return true; }
    bool unchanged() const override { return m_combo->currentText() == m_chosen && row() >= 0; }
    void giveBack() override
    {
        // Never over another list or a box, nor while a task of the program runs (the list would stand open over its
        // progress box and take the keys and clicks meant for it).
        if (m_combo->view()->isVisible() || QApplication::activePopupWidget() || LongTask::running())
            return;
        const int r = row();
        ComboDropDown(m_combo);
        m_combo->view()->setCurrentIndex(m_combo->model()->index(r, m_combo->modelColumn(), m_combo->rootModelIndex()));
    }
    // Not given back (a click into the box, a key, the list shut by the clerk): the list, opened again however it
    // is, starts at the item chosen, not at the one the keyboard had reached in it before it was shut. (Qt 6.8 opens
    // it where its view was left.)
    void drop() override
    {
        if (m_combo->view()->isVisible() || m_combo->currentIndex() < 0)
            return;
        m_combo->view()->setCurrentIndex(
            m_combo->model()->index(m_combo->currentIndex(), m_combo->modelColumn(), m_combo->rootModelIndex()));
    }

private:
    int row() const
    {
        for (int r = 0; r < m_combo->count(); ++r)
            if (m_combo->itemText(r) == m_item && m_combo->itemData(r) == m_data)
                return r;
        return -1;
    }

    QComboBox *m_combo;
    QString m_item;
    QVariant m_data;
    QString m_chosen;
};

} // namespace

void follow(QWidget *control, std::unique_ptr<Kind> kind)
{
    if (!control || !kind)
        return;
    Watch *w = Watch::of(control);
    if (!w)
        w = new Watch(control);
    w->add(std::move(kind));
}

void forget(QWidget *control)
{
    if (Watch *w = control ? Watch::of(control) : nullptr) {
        w->setParent(nullptr);
        delete w;
    }
}

void leaves(QWidget *control, const QEvent *how)
{
    if (Watch *w = control ? Watch::of(control) : nullptr)
        w->leaves(how);
}

void followSelection(QWidget *control)
{
    if (!control || control->property("orchSelectionComesBack").toBool())
        return;
    control->setProperty("orchSelectionComesBack", true);
    follow(control, std::make_unique<Selection>(control));
}

void followOpenList(QComboBox *combo)
{
    if (combo)
        follow(combo, std::make_unique<OpenList>(combo));
}

} // namespace KeyboardComesBack
