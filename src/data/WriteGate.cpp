/*
 * Decides whether a save may go on, wait or be refused, and records who may change that. The
 * public setters each pack their request into a Change and hand it to apply(), which alone writes
 * the state, its reason, the claim and the refusal record. pass() reads the same fields under
 * m_mutex, sleeps on m_changed while saves wait, and throws when they are refused.
 */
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
    // A change already under way has copied the earlier look and may still call it after this
    // returns.
    g_changeLook = std::move(look);
}

void SaveState::set(Saves saves, qint64 number, const QString &reason)
{
    apply({Change::By::Connection, NoClaim, [](Saves) { return true; }, saves, number, reason});
}

SaveState::Claim SaveState::claim(Saves saves, qint64 number, const QString &reason)
{
    Claim claimed = NoClaim;
    apply({Change::By::NewCheck, NoClaim, [](Saves) { return true; }, saves, number, reason}, &claimed);
    return claimed;
}

void SaveState::release(Claim by)
{
    // The Go given here takes effect only from Wait, so a refusal outlives the check that set it.
    apply({Change::By::CheckLettingGo, by, [](Saves) { return true; }, Saves::Go, 0, QString()});
}

bool SaveState::change(Claim by, Saves from, Saves to, qint64 number, const QString &reason)
{
    return apply({Change::By::Check, by, [from](Saves now) { return now == from; }, to, number, reason});
}

bool SaveState::setUnlessNothingMore(Claim by, Saves saves, qint64 number, const QString &reason)
{
    return apply({Change::By::Check, by, [](Saves now) { return now != Saves::NothingMore; }, saves, number, reason});
}

bool SaveState::setAs(Claim by, Saves saves, qint64 number, const QString &reason)
{
    return apply({Change::By::Check, by, [](Saves) { return true; }, saves, number, reason});
}

bool SaveState::allows(const Change &c) const
{
    switch (c.by) {
    case Change::By::Connection:
    case Change::By::NewCheck:
        return c.when(m_saves);
    case Change::By::Check:
    case Change::By::CheckLettingGo:
        // m_owner is NoClaim while no check holds the state, so without the first test a caller
        // passing NoClaim would match it.
        return c.claim != NoClaim && c.claim == m_owner && c.when(m_saves);
    }
    return false;
}

bool SaveState::apply(const Change &c, Claim *claimed)
{
    std::function<void(Saves)> look;
    {
        const std::lock_guard<std::mutex> lock(g_lookMutex);
        // Copied so that the look runs with neither mutex held and may itself call saves() or
        // reason().
        look = g_changeLook;
    }
    // A check letting go changes what saves may do only when they wait for it.
    const auto changes = [this, &c] { return c.by != Change::By::CheckLettingGo || m_saves == Saves::Wait; };
    if (look) {
        bool looks = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!allows(c))
                return false;
            looks = changes();
        }
        if (looks)
            look(c.to);
    }
    bool changed = false;
    {
        // The claim is compared and the state changed in one step: a check whose claim ended meanwhile (another
        // check took the state, or it let go of it) changes nothing.
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Asked again because the mutex was free while the look ran.
        if (!allows(c))
            return false;
        if (changes()) {
            changed = true;
            m_saves = c.to;
            m_number = c.number;
            m_reason = c.reason;
            if (c.to == Saves::Refused || c.to == Saves::NothingMore) {
                // Counted because a later change can hide a refusal: if saves go from Wait to
                // Refused to Go while a save sleeps, the count has still risen from, say, 4 to 5,
                // and pass() throws the kept refusal.
                ++m_refusals;
                m_refusedNumber = c.number;
                m_refusedReason = c.reason;
            }
        }
        // The claim ends even when the state stayed as it was, as when a check lets go while saves
        // already go.
        switch (c.by) {
        case Change::By::Connection:
        case Change::By::CheckLettingGo:
            m_owner = NoClaim;
            break;
        case Change::By::NewCheck:
            // Claims run 1, 2, 3 and are not reused, so an old check's number cannot match a newer
            // owner.
            m_owner = ++m_lastClaim;
            if (claimed)
                *claimed = m_owner;
            break;
        case Change::By::Check:
            break;
        }
    }
    if (changed)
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
        // waitFor locks this mutex itself, so holding it here would deadlock.
        lock.unlock();
        // The save waits for the state to change, however long; on the window's thread under the progress box,
        // which the clerk may cancel.
        const auto waitFor = [this](const std::function<bool()> &stopped) {
            std::unique_lock<std::mutex> l(m_mutex);
            // stopped() runs with the mutex held, so it must not call back into this object; the
            // 50 ms limit has it asked again without a notification.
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
            // Locked again to lower the count; the exception's unwinding unlocks it.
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
