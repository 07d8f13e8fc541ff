#pragma once
// A moment of the program's own work where a test may step in (a thread held there, a stop pressed there, a work
// that ends slowly): the test sets what is done there, from any thread; the work calls the hook as it passes, and
// nothing is done while none is set.
#include <functional>
#include <mutex>

class TestHook {
public:
    void set(std::function<void()> what)
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_what = std::move(what);
    }
    void operator()() const
    {
        std::function<void()> what;
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            what = m_what;
        }
        if (what)
            what();
    }

private:
    mutable std::mutex m_lock;
    std::function<void()> m_what;   // under m_lock
};
