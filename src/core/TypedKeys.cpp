#include "TypedKeys.h"
#include "LongTask.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <deque>

// Qt's own way of giving a widget a key as the keyboard gives it (the way its test library takes): the widget may
// keep the key for itself, else a shortcut of its window takes it (an access key, a menu command). True when a
// shortcut took it; the key press itself is then not to be sent.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject *o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString &text,
                                               bool autorep, ushort count);

namespace {

// How many steps left for a later turn are still to run (StepPending).
int g_stepsPending = 0;

// The keys waiting to be handed on, in order; the one filter that holds keys typed meanwhile behind them.
class KeyQueue : public QObject {
public:
    // The queue, when the program has made it.
    static KeyQueue *existing() { return queue(); }
    static KeyQueue &instance()
    {
        QPointer<KeyQueue> &q = queue();
        if (!q) {
            q = new KeyQueue(qApp);
            qApp->installEventFilter(q);
        }
        return *q;
    }

    void append(std::unique_ptr<QKeyEvent> key)
    {
        m_waiting.push_back(std::move(key));
        resume();
    }
    void clear()
    {
        m_waiting.clear();
        disconnect(m_waitForWindow);
        m_waitForWindow = {};
    }
    void resume()
    {
        if (m_waiting.empty() || m_scheduled || LongTask::running() || g_stepsPending > 0)
            return;
        m_scheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_scheduled = false;
            next();
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type t = event->type();
        if (t != QEvent::ShortcutOverride && t != QEvent::KeyPress && t != QEvent::KeyRelease)
            return false;
        if (m_waiting.empty() || LongTask::running() || !watched->isWidgetType())
            return false;
        // The override Qt asks for the key being handed on goes through, to its control and on to the controls
        // around it (the key itself, sent by the program, is no key typed).
        if (event == m_override)
            return false;
        if (t == QEvent::ShortcutOverride && m_overrideAsked) {
            m_overrideAsked = false;
            m_override = event;
            return false;
        }
        // A key the program gives a control itself (a Tab it sends to move on) is no key typed: it goes as it is.
        if (t != QEvent::ShortcutOverride && !event->spontaneous())
            return false;
        // A key typed while earlier ones wait goes behind them: kept from the shortcuts (the override accepted, so
        // that the press itself comes here), its press and release held.
        event->accept();
        if (t != QEvent::ShortcutOverride)
            m_waiting.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event->clone())));
        return true;
    }

private:
    using QObject::QObject;

    static QPointer<KeyQueue> &queue()
    {
        static QPointer<KeyQueue> q;
        return q;
    }

    void next()
    {
        // A step left by the key before goes first; its end resumes.
        if (m_waiting.empty() || LongTask::running() || g_stepsPending > 0)
            return;
        QWidget *to = QApplication::focusWidget();
        if (!to)
            to = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        if (!to) {
            // No window has the keyboard at this moment (a box just gone, the window it stood over not yet given the
            // keyboard back): the keys wait for the window that takes it.
            if (!m_waitForWindow)
                m_waitForWindow = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *w) {
                    if (!w)
                        return;
                    disconnect(m_waitForWindow);
                    m_waitForWindow = {};
                    resume();
                });
            return;
        }
        std::unique_ptr<QKeyEvent> key = std::move(m_waiting.front());
        m_waiting.pop_front();
        // The next one comes in the following turn, also inside a loop this key may start (a box it opens takes the
        // keys typed after it, as it would have from the keyboard).
        resume();
        const QPointer<QWidget> target(to);
        if (key->type() == QEvent::KeyPress) {
            m_overrideAsked = true;
            const bool tookIt = qt_sendShortcutOverrideEvent(to, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                                             key->isAutoRepeat(), ushort(key->count()));
            m_overrideAsked = false;
            m_override = nullptr;
            if (tookIt || !target)
                return;
        }
        send(target, std::move(key));
    }

    void send(QWidget *to, std::unique_ptr<QKeyEvent> key)
    {
        key->setAccepted(true);   // as a key newly typed is
        QCoreApplication::sendEvent(to, key.get());
    }

    std::deque<std::unique_ptr<QKeyEvent>> m_waiting;
    const QEvent *m_override = nullptr;
    bool m_overrideAsked = false;
    bool m_scheduled = false;
    QMetaObject::Connection m_waitForWindow;
};

} // namespace

namespace TypedKeys {

void handOn(std::vector<std::unique_ptr<QKeyEvent>> keys)
{
    KeyQueue &queue = KeyQueue::instance();
    for (auto &k : keys)
        queue.append(std::move(k));
}

void clear() { KeyQueue::instance().clear(); }

void resume() { KeyQueue::instance().resume(); }

StepPending::StepPending() { ++g_stepsPending; }

StepPending::~StepPending()
{
    if (--g_stepsPending == 0)
        if (KeyQueue *queue = KeyQueue::existing())
            queue->resume();
}

} // namespace TypedKeys
