/*
 * Carries progress and stop requests between a work's thread and the window's. Each report changes
 * m_state under m_mutex and raises its change count; in lockstep the reporter then sleeps on
 * m_taken until that count is acknowledged, lockstep ends or a stop comes.
 */
#include "TaskControl.h"

#include <QMutexLocker>

#include <algorithm>

namespace {
thread_local TaskControl *t_current = nullptr;
}

TaskControl *TaskControl::current() { return t_current; }
void TaskControl::setCurrent(TaskControl *control) { t_current = control; }

bool TaskControl::progress(qint64 done, qint64 total)
{
    {
        QMutexLocker lock(&m_mutex);
        m_state.done = done;
        m_state.total = total;
        ++m_state.changes;
        waitForTheWindow(lock);
    }
    return !stopped();
}

void TaskControl::setCaption(const QString &caption)
{
    QMutexLocker lock(&m_mutex);
    m_state.caption = caption;
    m_state.done = 0;
    m_state.total = 0;
    ++m_state.changes;
    waitForTheWindow(lock);
}

void TaskControl::stop()
{
    // Set before locking, so a StopReach being made meanwhile is either in the list below or sees
    // the flag itself.
    m_stop.store(true, std::memory_order_relaxed);
    QMutexLocker lock(&m_mutex);
    // The acts run with m_mutex held, so an act must not call anything here that locks it, such as
    // state() or progress().
    for (const std::function<void()> *act : m_reaches)
        (*act)();
    m_taken.wakeAll();
}

TaskControl::StopReach::StopReach(TaskControl *task, std::function<void()> act) : m_task(task), m_act(std::move(act))
{
    if (!m_task || !m_act)
        return;
    QMutexLocker lock(&m_task->m_mutex);
    m_task->m_reaches.push_back(&m_act);
    if (m_task->stopped())
        m_act();
}

TaskControl::StopReach::~StopReach()
{
    if (!m_task || !m_act)
        return;
    // Waits out a stop() that is running the acts, so m_act is not destroyed under it.
    QMutexLocker lock(&m_task->m_mutex);
    std::erase(m_task->m_reaches, &m_act);
}

void TaskControl::setLockstep(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_lockstep = on;
    m_taken.wakeAll();
}

void TaskControl::acknowledge(quint64 changes)
{
    QMutexLocker lock(&m_mutex);
    m_acknowledged = std::max(m_acknowledged, changes);
    m_taken.wakeAll();
}

void TaskControl::waitForTheWindow(QMutexLocker<QMutex> &lock)
{
    // With changes at 5 and 4 acknowledged the work sleeps, the mutex released meanwhile;
    // acknowledge(5) lets it go on.
    while (m_lockstep && m_acknowledged < m_state.changes && !stopped())
        m_taken.wait(lock.mutex());
}

std::function<bool(qint64, qint64)> TaskControl::progressFunction()
{
    return [this](qint64 done, qint64 total) { return progress(done, total); };
}

std::function<bool()> TaskControl::stopFunction()
{
    return [this] { return stopped(); };
}

TaskControl::State TaskControl::state() const
{
    QMutexLocker lock(&m_mutex);
    return m_state;
}
