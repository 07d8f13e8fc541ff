#include "LongTask.h"
#include "LivePointer.h"
#include "AppState.h"
#include "KeyTrace.h"
#include "ProgramWorks.h"
#include "ProgressBar.h"
#include "TestHook.h"
#include "TypedKeys.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {
int g_showAfterMs = 250;
int g_everyMs = 100;
bool g_running = false;
bool g_lockstep = false;   // tests that watch every step (setTiming with everyMs 0)

// How many works left after a stop have not ended yet. Never destroyed: a work may end as the program ends.
std::atomic<int> &leftCount()
{
    static auto *const left = new std::atomic<int>(0);
    return *left;
}

constexpr const char *kClosesAfterItsWork = "closesAfterItsWork";

// Run on a work's own thread as it ends after a stop (LongTask::setStoppedWorkEnding).
TestHook &stoppedWorkEnding()
{
    static TestHook hook;
    return hook;
}

// The steps asked for while a task ran (afterTasks), in the order asked: they run with the window's next round
// of events once the outermost task has ended. The window's thread's.
struct AfterTasks {
    QPointer<QObject> context;
    std::function<void()> step;
};
std::vector<AfterTasks> &stepsAfterTasks()
{
    static std::vector<AfterTasks> steps;
    return steps;
}

void runStepsAfterTasks()
{
    QTimer::singleShot(0, qApp, [] {
        // A step may start a task of its own: the steps after it wait for that one too.
        while (!g_running && !stepsAfterTasks().empty()) {
            AfterTasks next = std::move(stepsAfterTasks().front());
            stepsAfterTasks().erase(stepsAfterTasks().begin());
            if (next.context)
                next.step();
        }
    });
}

// While the box is there, a stop meant for it that reaches another window stops the work as Cancel does and
// goes no further: Alt+F4 pressed as the box appears closes no main window, Escape no report window. While
// the box is not shown (before it shows, and after a stop while a work that may not be left ends), clicks meant
// for the program's windows are held back and no window of the program closes. Every key typed while the work
// runs, before and while the box shows, but Escape (which stops it), is held back whole (press and release, with
// Ctrl, Alt and Shift) and in order: once the work has ended they go on to whatever has the keyboard then
// (TypedKeys), as a clerk who typed ahead meant them. A stop drops those typed before it (the clerk stopped what
// they were typed ahead for); those typed after it, while the stopped work ends, go on once it has. The box's
// Cancel answers Escape and the mouse. Message boxes keep their keys.
class StopGuard : public QObject {
public:
    explicit StopGuard(QProgressDialog *box) : m_box(box)
    {
        qApp->installEventFilter(this);
        // Every stop (Escape, Cancel, a close, Alt+F4) comes as the box's canceled().
        connect(box, &QProgressDialog::canceled, this, [this] { dropHeld(); });
    }
    ~StopGuard() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // (Every event of the program comes here, the box's own as it is destroyed among them.)
        QProgressDialog *box = m_box.get();
        if (!box || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        const QWidget *window = w->window();
        const bool onBox = window == box;
        if (!onBox && qobject_cast<const QDialog *>(window))
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // (An open list that closes as the box takes the keyboard is no window closing.)
            if (onBox || !w->isWindow() || w->windowType() == Qt::Popup)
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
            auto *key = static_cast<QKeyEvent *>(event);
            const bool escape = key->key() == Qt::Key_Escape;
            if (escape && event->type() != QEvent::KeyRelease) {
                if (event->type() == QEvent::KeyPress) {
                    if (KeyTrace::on())
                        KeyTrace::key("stop", *key, w, QStringLiteral("Escape stops the work \"%1\"").arg(box->labelText()));
                    emit box->canceled();
                }
                event->accept();
                return true;
            }
            // Kept from the shortcuts (the override accepted), so that the press itself comes here to be held.
            event->accept();
            if (event->type() == QEvent::ShortcutOverride || escape)
                return true;
            // Only keys typed are held to go on later; a key the program gave a control itself is dropped.
            if (!event->spontaneous()) {
                if (KeyTrace::on())
                    KeyTrace::key("dropped", *key, w, QStringLiteral("given by the program itself while a work runs"));
                return true;
            }
            if (KeyTrace::on())
                KeyTrace::key("held", *key, w,
                              QStringLiteral("%1 \"%2\"")
                                  .arg(QLatin1String(m_stops > 0 ? "until the stopped work ends:" : "for the work"), box->labelText()));
            m_held.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent *>(event->clone())));
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
            return !onBox && !box->isVisible();
        default:
            return false;
        }
    }

public:
    // The keys held so far (since the last stop), in the order they were typed.
    std::vector<std::unique_ptr<QKeyEvent>> takeHeld() { return std::exchange(m_held, {}); }

private:
    // A stop: the keys typed before it go nowhere, those waiting from before the work among them.
    void dropHeld()
    {
        ++m_stops;
        if (KeyTrace::on())
            for (const auto &k : m_held)
                KeyTrace::key("dropped", *k, nullptr, QStringLiteral("typed before a stop of the work"));
        m_held.clear();
        TypedKeys::clear("typed before a stop of a work");
    }

    LivePointer<QProgressDialog> m_box;
    std::vector<std::unique_ptr<QKeyEvent>> m_held;
    int m_stops = 0;
};

// Escape and the box's close are Cancel, as its Cancel button is (a dialog would only hide itself and let the
// work go on). Its figures are drawn by the event loop like any other paint: they go to its bar, never through
// QProgressDialog::setValue, which paints the bar at once and, the box being modal, runs the events there and
// then; its own reset at a Cancel is put off to the event loop too.
class ProgressDialog : public QProgressDialog {
public:
    explicit ProgressDialog(QWidget *parent) : QProgressDialog(parent)
    {
        bar = new ProgressBar(this);
        bar->setFormat(QStringLiteral("%v of %m"));
        setBar(bar);
        // The dialog's own answer to canceled() resets its bar, which paints it at once.
        if (!disconnect(this, SIGNAL(canceled()), this, SLOT(cancel())))
            disconnect(this, &QProgressDialog::canceled, this, &QProgressDialog::cancel);
        // Nor does it hide the box: a work that may not be left is waited for with the box up, saying it is stopping.
        connect(this, &QProgressDialog::canceled, this, [this] {
            bar->withoutPainting([this] {
                m_cancelling = true;
                cancel();
                m_cancelling = false;
            });
        });
    }
    // The guard goes first, while the box is still whole: the events its own dismantling sends must not reach
    // a guard that watches it.
    ~ProgressDialog() override { guard.reset(); }
    std::unique_ptr<StopGuard> guard;
    ProgressBar *bar = nullptr;   // the box's, for as long as the box lives
    void reject() override { emit canceled(); }
    void setVisible(bool visible) override
    {
        if (visible || !m_cancelling)
            QProgressDialog::setVisible(visible);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        emit canceled();
        e->ignore();
    }

private:
    bool m_cancelling = false;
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

void setStoppedWorkEnding(std::function<void()> what) { stoppedWorkEnding().set(std::move(what)); }

bool running() { return g_running; }

int leftRunning() { return leftCount().load(); }

void stopAll()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = dynamic_cast<ProgressDialog *>(w))
            emit box->canceled();
}

QProgressDialog *makeBox(QWidget *parent, const QString &title, const QString &caption)
{
    auto *dialog = new ProgressDialog(parent ? parent : QApplication::activeWindow());
    dialog->setObjectName(QStringLiteral("progressWindow"));
    dialog->setWindowTitle(title);
    dialog->setLabelText(caption);
    dialog->setWindowModality(Qt::ApplicationModal);   // the program answers, but starts nothing else meanwhile
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    // The dialog's own clock, which would show it whatever the work has come to, is stopped: the task shows
    // the box itself, and only while its work runs (a work that has just ended shows none).
    dialog->reset();
    dialog->guard = std::make_unique<StopGuard>(dialog);
    return dialog;
}

bool run(QWidget *parent, const QString &title, const QString &caption, const std::function<void(TaskControl &)> &work)
{
    // A task started while another waits (from a step its loop ran) leaves the outer one running when it ends.
    struct Running {
        const bool before = g_running;
        Running() { g_running = true; }
        ~Running()
        {
            g_running = before;
            // The keys held while it ran go on once no task runs any more, and the steps asked for meanwhile
            // come after them.
            TypedKeys::resume();
            if (!g_running && !stepsAfterTasks().empty())
                runStepsAfterTasks();
        }
    } running;

    auto job = std::make_shared<Job>();
    job->work = work;
    TaskControl &control = job->control;
    control.setCaption(caption);
    if (g_lockstep) {
        control.acknowledge(control.state().changes);
        control.setLockstep(true);
    }
    // The box is a child of `parent`: if that window goes while the task runs, the box goes with it.
    const QPointer<ProgressDialog> box(static_cast<ProgressDialog *>(makeBox(parent, title, caption)));
    box->bar->setRange(0, 0);
    QEventLoop loop;
    if (KeyTrace::on())
        KeyTrace::note("work-begins", parent, QStringLiteral("\"%1\"").arg(caption));
    // A stop reaches the work at once. A work that may be left is left there and then; one that may not ends
    // soon after (it reads the stop between its steps and in its waits for a lock) and is waited for, the
    // program's windows still held (such a work reaches its caller's state: the window that waits for it must not
    // close meanwhile), the box saying it is stopping, its bar moving, until it has ended.
    const auto stopAsked = [&] {
        control.stop();
        if (control.leavable()) {
            loop.quit();
        } else if (box) {
            box->setLabelText(QStringLiteral("Stopping..."));
            box->bar->setRange(0, 0);
        }
    };
    QObject::connect(box.data(), &QProgressDialog::canceled, box.data(), stopAsked);
    // A box gone with its window stops the work too.
    QObject::connect(box.data(), &QObject::destroyed, &loop, [&control] { control.stop(); });

    {
        const std::lock_guard<std::mutex> hold(job->lock);
        job->waiting = &loop;
    }
    // The work runs among the program's works: the program's end stops it with the rest and waits for it in
    // its one wait.
    QFuture<void> thread = ProgramWorks::start(
        [job] {
            // The task begins with the memory earlier work let go back with the system: the allocator keeps freed
            // memory a few seconds for reuse, on the thread's pool where it was freed, and this task's thread may
            // take from another (a print begun while the last one's memory was kept took its whole size afresh:
            // the program twice the size of one print).
            App::giveMemoryBackElsewhere();
            App::waitForMemoryGivenBack();
            std::exception_ptr failure;
            TaskControl::setCurrent(&job->control);
            try {
                job->work(job->control);
            } catch (...) {
                failure = std::current_exception();
            }
            if (job->control.stopped())
                stoppedWorkEnding()();
            TaskControl::setCurrent(nullptr);
            job->work = nullptr;   // what the work captured goes here, on its own thread
            const std::lock_guard<std::mutex> hold(job->lock);
            job->failure = failure;
            job->ended = true;
            if (job->left)
                --leftCount();
            if (job->waiting)
                QMetaObject::invokeMethod(job->waiting, "quit", Qt::QueuedConnection);
        },
        [job] { job->control.stop(); });
    const auto ended = [&job] {
        const std::lock_guard<std::mutex> hold(job->lock);
        return job->ended;
    };

    // The box shows at g_showAfterMs unless the work has ended or been stopped by then (the loop that waits
    // for it has not yet heard), and reads the control every g_everyMs.
    QTimer shower;
    shower.setSingleShot(true);
    QObject::connect(&shower, &QTimer::timeout, [&] {
        // A work that may be left is gone at its stop; one that may not shows it is stopping.
        if (box && !ended() && !(control.stopped() && control.leavable()))
            box->show();
    });
    shower.start(g_showAfterMs);
    quint64 seen = 0;
    QTimer reader;
    reader.setInterval(std::max(g_everyMs, 1));
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (!box)
            return;
        if (box->wasCanceled() && (!control.stopped() || control.leavable()))
            stopAsked();
        // A moving bar (a step of unknown length) moves at the pace the work is read, not the style's.
        if (box->bar->maximum() == 0 && box->isVisible())
            box->bar->moveOn();
        const TaskControl::State s = control.state();
        if (s.changes == seen || box->wasCanceled())
            return;
        seen = s.changes;
        if (box->labelText() != s.caption)
            box->setLabelText(s.caption);
        // The figures are painted with the window's next round of events (see ProgressDialog).
        if (s.total <= 0) {
            box->bar->setRange(0, 0);   // a step of unknown length: a moving bar
        } else {
            box->bar->setRange(0, clamped(s.total));
            box->bar->setValue(clamped(std::min(s.done, s.total)));
        }
        if (g_lockstep) {
            // The report is taken in once the window's thread has gone round its events twice with it shown:
            // whatever watches the box has seen it, and what it pressed has reached the box.
            const quint64 shown = s.changes;
            QTimer::singleShot(0, box.data(), [job, shown, b = box.data()] {
                QTimer::singleShot(0, b, [job, shown] { job->control.acknowledge(shown); });
            });
        }
    });
    reader.start();
    if (!ended())
        loop.exec();
    reader.stop();
    shower.stop();
    // The loop left with the work neither ended nor stopped: the program is ending. The work stops here.
    if (!ended() && !control.stopped())
        control.stop();
    bool left = false;
    {
        const std::lock_guard<std::mutex> hold(job->lock);
        job->waiting = nullptr;
        if (!job->ended && control.stopped() && control.leavable()) {
            job->left = left = true;
            ++leftCount();
        }
    }
    if (left) {
        // It ends on its own, holding what it needs; what it throws then is nobody's. The keys typed after the
        // stop go on.
        if (KeyTrace::on())
            KeyTrace::note("work-left", parent, QStringLiteral("\"%1\" left after a stop to end on its own").arg(caption));
        if (box && box->guard)
            TypedKeys::handOn(box->guard->takeHeld());
        delete box.data();
        return false;
    }
    // A work that has ended reaches nothing but its own job on its way out: the window's thread does not wait
    // for its thread to finish (on a busy machine that thread may wait long for a processor). One that has not
    // ended (the loop was left for the program's end) is waited for: it may still reach its caller's state.
    if (!ended())
        thread.waitForFinished();
    // A stop pressed as the work ended, not yet looked at, is seen before anything is kept.
    QCoreApplication::processEvents();
    if (!box || box->wasCanceled())
        control.stop();
    const bool stopped = control.stopped();
    if (KeyTrace::on())
        KeyTrace::note("work-ends", parent,
                       QStringLiteral("\"%1\" %2").arg(caption, QLatin1String(stopped ? "stopped" : job->failure ? "failed" : "ended")));
    // The keys typed while the work ran go on now (after a stop, those typed after it: the guard dropped those
    // before), unless the work failed by itself: then none does.
    if (box && box->guard && (stopped || !job->failure))
        TypedKeys::handOn(box->guard->takeHeld());
    else
        TypedKeys::clear("typed while a work ran that failed");
    delete box.data();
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
    stepsAfterTasks().push_back({context, std::move(step)});
}

} // namespace LongTask
