#include "TaskControl.h"

#include <QMutexLocker>

bool TaskControl::progress(qint64 done, qint64 total)
{
    {
        QMutexLocker lock(&m_mutex);
        m_state.done = done;
        m_state.total = total;
        ++m_state.changes;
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
