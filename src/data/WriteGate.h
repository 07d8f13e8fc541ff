#pragma once
// What an open school allows its saves, kept with the school's connection (Database::saves()): they go, they
// wait (for the check of the school made after sign-in to know its look-ups sound), they are refused with a
// reason (damage found that the clerk has not answered yet), or nothing more is saved in it (damage that the
// refresh cannot mend). The state belongs to the connection: the connection sets it as it opens a school, the
// refresh on the window's thread once it found damage it cannot mend, and otherwise only the check of the school
// that holds the claim on it now (claim()): a check's change is made only while its claim holds, compared in one
// step with the change under the state's mutex, so a check that was stopped or replaced changes nothing more,
// whatever its thread still tries. Every write of the connection passes the state first (a transaction begun for
// the file, or a writing statement run on its own; not a transaction of the print tables alone), before any lock
// is taken. It is shared: a save waiting at it, or a check's thread still ending, holds it for as long as it needs
// it, whoever else has let it go.
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

class SaveState {
public:
    enum class Saves {
        Go,            // saves go
        Wait,          // saves wait until the state changes; a wait the clerk stops is refused with the reason
        Refused,       // each save is refused with the reason
        NothingMore,   // each save is refused with the reason, and nothing but a new check lifts it
    };

    // How a save made on the window's thread waits while saves wait: runs `wait` (which returns once saves
    // wait no longer, or once `stopped` says true) under the program's one progress box, and returns false
    // when the clerk stopped it. Without one (and on every other thread) a save waits where it is.
    using Waiter = std::function<bool(const std::function<void(const std::function<bool()> &stopped)> &wait)>;

    // A check's hold on the state: a check changes it only while its claim holds. NoClaim is held by none.
    using Claim = quint64;
    static constexpr Claim NoClaim = 0;

    // The connection's own change: sets what saves may do, with the error number and text of a refusal (of a
    // wait stopped, for Wait), ends the claim of any check, and wakes every save that waits. A save that was
    // waiting when saves became refused is refused, whatever comes after.
    void set(Saves saves, qint64 number = 0, const QString &reason = QString());
    // A new check takes the state: the claim of any earlier check ends, and the state is set, in one step. The
    // new check's claim.
    Claim claim(Saves saves, qint64 number = 0, const QString &reason = QString());
    // The check holding `by` lets the state go: its claim ends and saves that wait for it wait no longer, in one
    // step; nothing when the claim had ended already.
    void release(Claim by);
    // By the check holding `by`: set(), only while its claim holds and saves are `from` now; true when it was.
    bool change(Claim by, Saves from, Saves to, qint64 number = 0, const QString &reason = QString());
    // By the check holding `by`: set(), only while its claim holds and unless nothing more is to be saved (which
    // stays); true when it was set.
    bool setUnlessNothingMore(Claim by, Saves saves, qint64 number = 0, const QString &reason = QString());
    // By the check holding `by`: set(), only while its claim holds; true when it was.
    bool setAs(Claim by, Saves saves, qint64 number = 0, const QString &reason = QString());
    Saves saves() const;
    QString reason() const;
    void setWaiter(Waiter waiter);
    // How many saves wait at the gate now.
    int waitingSaves() const;

    // The gate: returns to let a save go, once saves go; else raises DbError with the reason (DbWait when the
    // clerk stopped the wait). Called by the connection before every write.
    void pass();

    // Tests: called on the thread that changes the state, with the new state, just before it is published (a
    // change that another thread's change made moot meanwhile, or whose check's claim ended meanwhile, is then not
    // made); unset with an empty function.
    static void setChangeLook(std::function<void(Saves)> look);

private:
    // One change: made when `by` may make it (the connection and a new check always; a check only while its claim
    // holds) and `when` says true of the state now. A check letting go sets `to` only when saves wait.
    struct Change {
        enum class By { Connection, NewCheck, Check, CheckLettingGo };
        By by = By::Connection;
        Claim claim = NoClaim;
        std::function<bool(Saves)> when;
        Saves to = Saves::Go;
        qint64 number = 0;
        QString reason;
    };
    // Makes `c` in one step under the mutex; true when it was made. A new check's claim is returned in `claimed`.
    bool apply(const Change &c, Claim *claimed = nullptr);
    // Under the mutex: whether `c` may be made now.
    bool allows(const Change &c) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Saves m_saves = Saves::Go;
    qint64 m_number = 0;
    QString m_reason;
    // How many times saves became refused, and the last such refusal: a save that waited through one is refused.
    quint64 m_refusals = 0;
    qint64 m_refusedNumber = 0;
    QString m_refusedReason;
    Waiter m_waiter;
    int m_waiting = 0;
    Claim m_owner = NoClaim;   // the claim of the check that may change the state now
    Claim m_lastClaim = NoClaim;
};
