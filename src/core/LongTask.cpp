#include "LongTask.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
int g_showAfterMs = 250;
int g_everyMs = 100;
bool g_running = false;
bool g_lockstep = false;   // tests that watch every step (setTiming with everyMs 0)
std::atomic<int> g_left{0};   // works left after a stop that have not ended yet

constexpr const char *kClosesAfterItsWork = "closesAfterItsWork";

// While the box is there, a stop meant for it that reaches another window stops the work as Cancel does and
// goes no further: Alt+F4 pressed as the box appears closes no main window, Escape no report window. Before
// the box shows, the keys and clicks meant for the program's windows are held back (the box's modality
// starts only once it shows): the keys typed are kept, and reach their windows once the work has ended by
// itself (the letters typed on into a search box whose change started a list's reading, say); a stop drops
// them. Message boxes keep their keys.
class StopGuard : public QObject {
public:
    explicit StopGuard(QProgressDialog *box) : m_box(box) { qApp->installEventFilter(this); }
    ~StopGuard() override { qApp->removeEventFilter(this); }
    // The program's windows take keys and clicks again (a stopped work that is still ending holds nothing).
    void release() { m_released = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QProgressDialog *box = m_box;
        if (m_released || !box || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const QWidget *window = w->window();
        if (window == box || qobject_cast<const QDialog *>(window))
            return false;
        switch (event->type()) {
        case QEvent::Close:
            if (!w->isWindow())
                return false;
            emit box->canceled();
            // A window whose own work this is stops it and closes once it has ended.
            if (w->property(kClosesAfterItsWork).toBool())
                return false;
            event->ignore();
            return true;
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const bool escape = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
            if (escape && event->type() != QEvent::KeyRelease) {
                if (event->type() == QEvent::KeyPress)
                    emit box->canceled();
                event->accept();
                return true;
            }
            if (box->isVisible())
                return false;
            if (!escape && event->type() != QEvent::ShortcutOverride)
                m_held.emplace_back(QPointer<QObject>(watched), std::unique_ptr<QEvent>(event->clone()));
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
            return !box->isVisible();
        default:
            return false;
        }
    }

public:
    // The keys held back so far, in the order they came, each with the window's control it was meant for.
    using Held = std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>>;
    Held takeHeld() { return std::exchange(m_held, {}); }

private:
    QPointer<QProgressDialog> m_box;
    bool m_released = false;
    Held m_held;
};

// Escape and the box's close are Cancel, as its Cancel button is (a dialog would only hide itself and let the
// work go on).
class ProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    // The guard goes first, while the box is still whole: the events its own dismantling sends must not reach
    // a guard that watches it.
    ~ProgressDialog() override { guard.reset(); }
    std::unique_ptr<StopGuard> guard;
    void reject() override { emit canceled(); }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        emit canceled();
        e->ignore();
    }
};

int clamped(qint64 v) { return int(std::min<qint64>(std::max<qint64>(v, 0), std::numeric_limits<int>::max())); }

// What the window's side of a task and the work's thread share. The thread holds it for as long as it runs: a
// work left after a stop ends on its own with its control, its own copy of the work and its outcome still
// there, whatever the caller and the next task do meanwhile.
struct Job {
    TaskControl control;
    std::function<void(TaskControl &)> work;
    std::mutex lock;
    bool ended = false;              // under `lock`
    bool left = false;               // under `lock`: the window's side went on without it
    std::exception_ptr failure;      // under `lock`
    QEventLoop *waiting = nullptr;   // where the window's side waits; null once it waits no more (under `lock`)
};
} // namespace

namespace LongTask {

void setTiming(int showAfterMs, int everyMs)
{
    g_showAfterMs = showAfterMs;
    g_everyMs = everyMs;
    g_lockstep = everyMs == 0;
}

bool running() { return g_running; }

int leftRunning() { return g_left.load(); }

QProgressDialog *makeBox(QWidget *parent, const QString &title, const QString &caption)
{
    auto *dialog = new ProgressDialog(parent ? parent : QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("progressWindow"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(caption);
    auto *bar = new QProgressBar(dialog);
    bar->setFormat(QStringLiteral("%v of %m"));
    dialog->setBar(bar);
    dialog->setWindowModality(Qt::ApplicationModal);   // the program answers, but starts nothing else meanwhile
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The box's own clock starts now: it shows after g_showAfterMs whatever the work reports (a bar set in
    // its place starts without a value, and the dialog would otherwise wait for its default four seconds).
    dialog->setValue(0);
    dialog->setMinimumDuration(g_showAfterMs);
    dialog->guard = std::make_unique<StopGuard>(dialog);
    return dialog;
}

bool run(QWidget *parent, const QString &title, const QString &caption, const std::function<void(TaskControl &)> &work)
{
    struct Running {
        Running() { g_running = true; }
        ~Running() { g_running = false; }
    } running;

    auto job = std::make_shared<Job>();
    job->work = work;
    TaskControl &control = job->control;
    control.setCaption(caption);
    if (g_lockstep) {
        control.acknowledge(control.state().changes);
        control.setLockstep(true);
    }
    std::unique_ptr<ProgressDialog> box(static_cast<ProgressDialog *>(makeBox(parent, title, caption)));
    box->setRange(0, 0);
    QEventLoop loop;
    // A stop reaches the work at once. A work that may be left is left there and then; one that may not ends
    // soon after (it reads the stop between its steps) and is waited for with the box gone, the program's
    // windows taking keys and clicks again meanwhile.
    const auto stopAsked = [&] {
        control.stop();
        if (control.leavable()) {
            loop.quit();
        } else if (box->guard) {
            box->guard->release();
            box->hide();
        }
    };
    QObject::connect(box.get(), &QProgressDialog::canceled, box.get(), stopAsked);

    {
        const std::lock_guard<std::mutex> hold(job->lock);
        job->waiting = &loop;
    }
    std::thread thread([job] {
        std::exception_ptr failure;
        TaskControl::setCurrent(&job->control);
        try {
            job->work(job->control);
        } catch (...) {
            failure = std::current_exception();
        }
        TaskControl::setCurrent(nullptr);
        job->work = nullptr;   // what the work captured goes here, on its own thread
        const std::lock_guard<std::mutex> hold(job->lock);
        job->failure = failure;
        job->ended = true;
        if (job->left)
            --g_left;
        if (job->waiting)
            QMetaObject::invokeMethod(job->waiting, "quit", Qt::QueuedConnection);
    });
    const auto ended = [&job] {
        const std::lock_guard<std::mutex> hold(job->lock);
        return job->ended;
    };

    // The box shows at g_showAfterMs whatever the work reports (QProgressDialog's own timer), and reads the
    // control every g_everyMs.
    quint64 seen = 0;
    QTimer reader;
    reader.setInterval(std::max(g_everyMs, 1));
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (box->wasCanceled() && (!control.stopped() || control.leavable()))
            stopAsked();
        const TaskControl::State s = control.state();
        if (s.changes == seen || box->wasCanceled())
            return;
        seen = s.changes;
        if (box->labelText() != s.caption)
            box->setLabelText(s.caption);
        if (s.total <= 0) {
            if (box->maximum() != 0)
                box->setRange(0, 0);   // a step of unknown length: a moving bar
        } else {
            if (box->maximum() != clamped(s.total))
                box->setRange(0, clamped(s.total));
            box->setValue(clamped(std::min(s.done, s.total)));
        }
        if (g_lockstep) {
            // The report is taken in once the window's thread has gone round its events twice with it shown:
            // whatever watches the box has seen it, and what it pressed has reached the box.
            const quint64 shown = s.changes;
            QTimer::singleShot(0, box.get(), [job, shown, b = box.get()] {
                QTimer::singleShot(0, b, [job, shown] { job->control.acknowledge(shown); });
            });
        }
    });
    reader.start();
    if (!ended())
        loop.exec();
    reader.stop();
    bool left = false;
    {
        const std::lock_guard<std::mutex> hold(job->lock);
        job->waiting = nullptr;
        if (!job->ended && control.stopped() && control.leavable()) {
            job->left = left = true;
            ++g_left;
        }
    }
    if (left) {
        // It ends on its own, holding what it needs; what it throws then is nobody's.
        thread.detach();
        box.reset();
        return false;
    }
    thread.join();   // it has ended, or it reaches nothing but its own (the loop left for the program's end)
    // A stop pressed as the work ended, not yet looked at, is seen before anything is kept.
    QCoreApplication::processEvents();
    if (box->wasCanceled())
        control.stop();
    const bool stopped = control.stopped();
    StopGuard::Held held = box->guard ? box->guard->takeHeld() : StopGuard::Held();
    box.reset();
    // The keys typed while the work ran reach their controls now, unless the work was stopped.
    if (!stopped && !job->failure)
        for (auto &[receiver, event] : held)
            if (receiver)
                QCoreApplication::postEvent(receiver, event.release());
    if (job->failure)
        std::rethrow_exception(job->failure);
    return !stopped;
}

void afterTasks(QObject *context, std::function<void()> step)
{
    if (!g_running) {
        step();
        return;
    }
    // A task runs in a loop of its own on this thread: the step comes once that loop has ended.
    auto *poll = new QTimer(context);
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, context, [poll, step = std::move(step)] {
        if (g_running)
            return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start();
}

} // namespace LongTask
