#pragma once
// What a long piece of work running on a thread of its own (a print, an export, a backup, a restore) shares
// with the window that waits for it: how far it has got and under which caption, and whether the clerk asked
// it to stop. The work's side is called from the work's thread, the window's side from the window's thread;
// either may be called at any moment. The work never calls the event loop: it reports here, and the window's
// thread shows what it reads here (LongTask::run in the windows' library).
#include <QMutex>
#include <QWaitCondition>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class TaskControl {
public:
    TaskControl() = default;
    TaskControl(const TaskControl &) = delete;
    TaskControl &operator=(const TaskControl &) = delete;

    // --- The work's side ------------------------------------------------------------------------------
    // True once a stop was asked for: the work ends as soon as it can and leaves things as they were.
    bool stopped() const { return m_stop.load(std::memory_order_relaxed); }
    // Records how far the current step has got (`total` 0: a step whose length is not known, shown as a
    // moving bar). Returns false once a stop was asked for, as the engine's and rules' progress calls do.
    bool progress(qint64 done, qint64 total);
    // Names the step now under way; its bar starts again from nothing known.
    void setCaption(const QString &caption);
    // The progress call of the engine and the rules (bool(done, total), false once stopped) over this control.
    std::function<bool(qint64, qint64)> progressFunction();
    // The stop test of the data layer's long steps (true once stopped).
    std::function<bool()> stopFunction();
    // Says that the work owns everything it uses (captured by value or by shared pointer, its results told
    // through that too: Handed below) and never reaches the state of whoever started it. While such a work
    // waits in a call that may never be answered (a MayNotAnswer below), a stop leaves it there, gives the
    // window back at once and lets it end on its own. A work that does not say so is waited for after a stop.
    void mayBeLeft() { m_ownsItsState.store(true); }
    bool leavable() const { return m_ownsItsState.load() && m_waitingOutside.load() > 0; }
    // The control of the task whose work runs on this thread, if any (the one who runs the work sets it).
    static TaskControl *current();
    static void setCurrent(TaskControl *control);

    // A stop reaching into a call under way that reads no stop of its own (the engine's walk of a file's
    // pages, say): while a StopReach lives, a stop also runs its `act` at once, on the thread that asks for the
    // stop; `act` never runs once the StopReach has gone, so what it touches may go right after. Made once a
    // stop was asked for, it runs `act` at once.
    class StopReach {
    public:
        StopReach(TaskControl *task, std::function<void()> act);
        ~StopReach();
        StopReach(const StopReach &) = delete;
        StopReach &operator=(const StopReach &) = delete;

    private:
        TaskControl *m_task;
        std::function<void()> m_act;
    };

    // --- The window's side ----------------------------------------------------------------------------
    void stop();
    struct State {
        QString caption;
        qint64 done = 0;
        qint64 total = 0;
        quint64 changes = 0;   // grows with every report of the work
    };
    State state() const;
    // Tests that watch every step: each report of the work waits (in lockstep) until the window's side has
    // taken it in (acknowledge with the State::changes it showed) or a stop was asked for.
    void setLockstep(bool on);
    void acknowledge(quint64 changes);

private:
    void waitForTheWindow(QMutexLocker<QMutex> &lock);
    QWaitCondition m_taken;
    bool m_lockstep = false;
    quint64 m_acknowledged = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_ownsItsState{false};
    std::atomic<int> m_waitingOutside{0};
    friend class MayNotAnswer;
    mutable QMutex m_mutex;
    State m_state;
    std::vector<const std::function<void()> *> m_reaches;   // under m_mutex
};

// A call, while this lives, that waits on another process which may never answer (a question to the print
// service), made on a task's own thread: the task's work may be left there after a stop (when it owns what it
// uses, TaskControl::mayBeLeft). Outside a task it marks nothing.
class MayNotAnswer {
public:
    MayNotAnswer() : m_task(TaskControl::current())
    {
        if (m_task)
            ++m_task->m_waitingOutside;
    }
    ~MayNotAnswer()
    {
        if (m_task)
            --m_task->m_waitingOutside;
    }
    MayNotAnswer(const MayNotAnswer &) = delete;
    MayNotAnswer &operator=(const MayNotAnswer &) = delete;

private:
    TaskControl *m_task;
};

// What a work that may be left (TaskControl::mayBeLeft) hands back to whoever started it, held by both through
// a shared pointer: the work sets it when it has it, the window's side takes it once the task has returned.
// A work left before it had one hands nothing; one that ends later sets it for nobody.
template <class T> class Handed {
public:
    void set(T value)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_value = std::move(value);
    }
    std::optional<T> take()
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return std::exchange(m_value, std::nullopt);
    }

private:
    std::mutex m_lock;
    std::optional<T> m_value;
};
