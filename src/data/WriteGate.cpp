#include "WriteGate.h"
#include "Database.h"

#include <QCoreApplication>
#include <QThread>

#include <chrono>

namespace {
std::mutex g_lookMutex;
std::function<void(SaveState::Saves)> g_changeLook;   // tests: sees each change before it is published
} // namespace

void SaveState::setChangeLook(std::function<void(Saves)> look)
{
    const std::lock_guard<std::mutex> lock(g_lookMutex);
    g_changeLook = std::move(look);
}

void SaveState::set(Saves saves, qint64 number, const QString &reason)
{
    changeWhen([](Saves) { return true; }, saves, number, reason);
}

bool SaveState::change(Saves from, Saves to, qint64 number, const QString &reason)
{
    return changeWhen([from](Saves now) { return now == from; }, to, number, reason);
}

bool SaveState::setUnlessNothingMore(Saves saves, qint64 number, const QString &reason)
{
    return changeWhen([](Saves now) { return now != Saves::NothingMore; }, saves, number, reason);
}

bool SaveState::changeWhen(const std::function<bool(Saves)> &when, Saves to, qint64 number, const QString &reason)
{
    std::function<void(Saves)> look;
    {
        const std::lock_guard<std::mutex> lock(g_lookMutex);
        look = g_changeLook;
    }
    if (look) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!when(m_saves))
                return false;
        }
        look(to);
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!when(m_saves))
            return false;
        m_saves = to;
        m_number = number;
        m_reason = reason;
        if (to == Saves::Refused || to == Saves::NothingMore) {
            ++m_refusals;
            m_refusedNumber = number;
            m_refusedReason = reason;
        }
    }
    m_changed.notify_all();
    return true;
}

SaveState::Saves SaveState::saves() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_saves;
}

QString SaveState::reason() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_reason;
}

void SaveState::setWaiter(Waiter waiter)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_waiter = std::move(waiter);
}

int SaveState::waitingSaves() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

void SaveState::pass()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_saves == Saves::Wait) {
        const quint64 refusalsBefore = m_refusals;
        const qint64 waitNumber = m_number;
        const QString waitReason = m_reason;
        const Waiter waiter = m_waiter;
        ++m_waiting;
        lock.unlock();
        // The save waits for the state to change, however long; on the window's thread under the progress box,
        // which the clerk may cancel.
        const auto waitFor = [this](const std::function<bool()> &stopped) {
            std::unique_lock<std::mutex> l(m_mutex);
            while (m_saves == Saves::Wait && !stopped())
                m_changed.wait_for(l, std::chrono::milliseconds(50));
        };
        const QCoreApplication *app = QCoreApplication::instance();
        bool went = true;
        try {
            if (waiter && app && QThread::currentThread() == app->thread())
                went = waiter(waitFor);
            else
                waitFor([] { return false; });
        } catch (...) {
            lock.lock();
            --m_waiting;
            throw;
        }
        lock.lock();
        --m_waiting;
        if (!went)
            throw DbWait(waitNumber, waitReason);
        // Refused while the save waited: what it looked up before may be wrong.
        if (m_refusals != refusalsBefore)
            throw DbError(m_refusedNumber, m_refusedReason);
    }
    if (m_saves == Saves::Refused || m_saves == Saves::NothingMore)
        throw DbError(m_number, m_reason);
}
