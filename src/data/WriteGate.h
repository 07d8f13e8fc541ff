#pragma once
// What an open school allows its saves, kept with the school's connection (Database::saves()): they go, they
// wait (for the check of the school made after sign-in to know its look-ups sound), they are refused with a
// reason (damage found that the clerk has not answered yet), or nothing more is saved in it (damage that the
// refresh cannot mend). The check of the school and the refresh set it; every write of the connection passes
// it first (a transaction begun for the file, or a writing statement run on its own; not a transaction of the
// print tables alone), before any lock is taken. It is shared: a save waiting at it, or a check's thread still
// ending, holds it for as long as it needs it, whoever else has let it go.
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

    // Sets what saves may do, with the error number and text of a refusal (of a wait stopped, for Wait), and
    // wakes every save that waits. A save that was waiting when saves became refused is refused, whatever
    // comes after.
    void set(Saves saves, qint64 number = 0, const QString &reason = QString());
    // set(), only when saves are `from` now; true when it was.
    bool change(Saves from, Saves to, qint64 number = 0, const QString &reason = QString());
    // set(), unless nothing more is to be saved (which stays); true when it was set.
    bool setUnlessNothingMore(Saves saves, qint64 number = 0, const QString &reason = QString());
    Saves saves() const;
    QString reason() const;
    void setWaiter(Waiter waiter);
    // How many saves wait at the gate now.
    int waitingSaves() const;

    // The gate: returns to let a save go, once saves go; else raises DbError with the reason (DbWait when the
    // clerk stopped the wait). Called by the connection before every write.
    void pass();

    // Tests: called on the thread that changes the state, with the new state, just before it is published (a
    // change that another thread's change made moot meanwhile is then not made); unset with an empty function.
    static void setChangeLook(std::function<void(Saves)> look);

private:
    // Sets the state to `to` when `when` says true of the state now; true when it did.
    bool changeWhen(const std::function<bool(Saves)> &when, Saves to, qint64 number, const QString &reason);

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
};
