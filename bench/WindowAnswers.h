// How the window's thread answers while a clerk waits on a real window: a timer that fires every 5 ms while the
// thread answers (often enough to see a stretch of 100 ms, not so often that it takes a core), the longest
// stretch between two firings (the window not answering) and when the program's progress box was first seen on
// the screen; beside it the probe of the thread's own clocks (WindowProbe.h): the longest stretch of its
// processor time and its longest wait on another thread. A stretch that a blocking call ends (the press of a
// button that returns only when its work is done) is counted with noteEnd().
//
//     Bench::AnswerWatch watch;              // the clocks start
//     Bench::click(window, "cmdOK");         // returns when the list is filled
//     watch.noteEnd();
//     answers.add(watch);                    // Bench::Answers: the longest of each over the runs
//     ...
//     answers.put(state);                    // counters answer_ms, cpu_ms, wait_ms
// and after the runs Bench::printAnswerGoals("OK in the Fees Register", "BM_FeesRegister") prints their goals.
//
// A benchmark that waits for the window lets its thread sleep while it waits (waitUntil(), longestWhile()):
// processEvents() with a time limit never sleeps, and the probe would count the whole wait as the window's work.
#pragma once

#include "BenchMain.h"
#include "WindowProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace Bench {

// Presses the button `name` of `window` with the mouse, as a clerk would.
inline void click(QWidget *window, const char *name)
{
    auto *b = window->findChild<QWidget *>(QString::fromLatin1(name));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// Notices the program's one progress box as it is made (at its first polish request, which comes once the
// box has its name) instead of looking for it among the windows: that look makes a new list on the window's
// thread at every firing of a watch, and a piece of memory handed out there may belong to a pool another
// thread holds, so the watch itself would make the window wait.
class BoxSpotter : public QObject {
public:
    static QProgressDialog *box()
    {
        static BoxSpotter *spotter = nullptr;
        if (!spotter) {
            spotter = new BoxSpotter(qApp);
            qApp->installEventFilter(spotter);
            for (QWidget *w : QApplication::topLevelWidgets())   // a box made before the first look
                spotter->notice(w);
        }
        return spotter->m_box;
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::PolishRequest || e->type() == QEvent::Show)
            notice(o);
        return false;
    }

private:
    using QObject::QObject;
    void notice(QObject *o)
    {
        if (o->objectName() == QLatin1String("progressWindow"))
            if (auto *box = qobject_cast<QProgressDialog *>(o))
                m_box = box;
    }
    QPointer<QProgressDialog> m_box;
};

// The program's one progress box while it is there (shown or still waiting to show), or nullptr.
inline QProgressDialog *progressBox()
{
    return BoxSpotter::box();
}

// True while the program's one progress box is on the screen.
inline bool boxShown()
{
    const QProgressDialog *box = progressBox();
    return box && box->isVisible();
}

class AnswerWatch {
public:
    // `seen`, when given, is asked at every firing until it first says true (the first rows in a list, say):
    // seenMs() is then when.
    explicit AnswerWatch(std::function<bool()> seen = {}) : m_seen(std::move(seen))
    {
        m_clock.start();
        m_tick.setInterval(5);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { fired(); });
        m_tick.start();
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // The stretch from the last firing to now, counted as one the window did not answer in.
    void noteEnd()
    {
        stretchTo(m_clock.elapsed());
        m_probe.noteEnd();
    }
    // Forgets the longest stretch so far: the next ones are counted from now.
    void restart()
    {
        m_last = m_clock.elapsed();
        m_longest = 0;
        m_longestEnd = m_last;
        m_probe.restart();
    }
    qint64 longestMs() const { return m_longest; }
    // The probe's figures (-1 when it cannot see the thread): the longest stretch of the thread's processor
    // time, and its longest wait on another thread, in ms.
    double cpuMs() const { return m_probe.cpuMs(); }
    double waitMs() const { return m_probe.waitMs(); }
    const WindowProbe &probe() const { return m_probe; }
    qint64 longestStartMs() const { return m_longestEnd - m_longest; }
    // When the progress box was first seen, or -1.
    qint64 boxMs() const { return m_box; }
    // When `seen` first said true, or -1.
    qint64 seenMs() const { return m_seenAt; }
    // Each caption the progress box showed (or held while it waited to show), with when it was first seen.
    const std::map<QString, qint64> &captions() const { return m_captions; }
    // Looks once more, as a firing does (after a blocking call has returned, say).
    void look() { fired(); }
    // Lets the window's thread answer for as long as `goOn` says, then the longest stretch so far.
    qint64 longestWhile(const std::function<bool()> &goOn)
    {
        // Woken by the watch's own timer at the latest.
        while (goOn())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        noteEnd();
        return longestMs();
    }

private:
    void stretchTo(qint64 now)
    {
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_longestEnd = now;
        }
        m_last = now;
    }
    void fired()
    {
        const qint64 now = m_clock.elapsed();
        stretchTo(now);
        if (const QProgressDialog *box = progressBox()) {
            if (m_box < 0 && box->isVisible())
                m_box = now;
            m_captions.try_emplace(box->labelText(), now);
        }
        if (m_seenAt < 0 && m_seen && m_seen())
            m_seenAt = now;
    }

    WindowProbe m_probe;
    QElapsedTimer m_clock;
    QTimer m_tick;
    std::function<bool()> m_seen;
    std::map<QString, qint64> m_captions;
    qint64 m_last = 0, m_longest = 0, m_longestEnd = 0, m_box = -1, m_seenAt = -1;
};

// Lets the window's thread run, sleeping between its events, until `done` says true.
inline void waitUntil(const std::function<bool()> &done)
{
    QTimer look;   // wakes the thread to ask again
    look.start(5);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The figures of the watches of a benchmark's runs: the longest of each.
struct Answers {
    double answerMs = 0, cpuMs = 0, waitMs = 0;
    double waitAtMs = 0;   // when the longest wait ended, from its watch's start (or restart)
    void add(const AnswerWatch &w)
    {
        answerMs = std::max(answerMs, double(w.longestMs()));
        if (w.waitMs() > waitMs)
            waitAtMs = w.probe().waitAtMs();
        // -1 (not measured) stays once seen.
        cpuMs = w.cpuMs() < 0 || cpuMs < 0 ? -1 : std::max(cpuMs, w.cpuMs());
        waitMs = w.waitMs() < 0 || waitMs < 0 ? -1 : std::max(waitMs, w.waitMs());
    }
    // As the run's counters `prefix`answer_ms, `prefix`cpu_ms, `prefix`wait_ms and `prefix`wait_at_ms.
    void put(benchmark::State &state, const std::string &prefix = {}) const
    {
        state.counters[prefix + "answer_ms"] = answerMs;
        state.counters[prefix + "cpu_ms"] = cpuMs;
        state.counters[prefix + "wait_ms"] = waitMs;
        state.counters[prefix + "wait_at_ms"] = waitAtMs;
    }
};

// The goals of the window's thread for one step a clerk takes, read from the counters Answers::put gave the run
// `run`: the longest stretch of its processor time at most 50 ms, no wait on another thread longer than 20 ms,
// and no time without an answer longer than 100 ms (300 ms beside the spinner, which takes every core). A run left
// out by a filter prints nothing.
inline void printAnswerGoals(const std::string &what, const std::string &run, const std::string &prefix = {})
{
    if (!results().find(run))
        return;
    const auto counter = [&](const char *key) { return results().counter(run, prefix + key); };
    printRatio(what + ": longest stretch of the window's processor time / 50 ms", counter("cpu_ms"), 50, "ms", atMost(1));
    printRatio(what + ": longest wait of the window's thread on another / 20 ms", counter("wait_ms"), 20, "ms", atMost(1));
    if (besideSpinner())
        printRatio(what + ": longest without an answer beside the spinner / 300 ms", counter("answer_ms"), 300, "ms", atMost(1));
    else
        printRatio(what + ": longest without an answer / 100 ms", counter("answer_ms"), 100, "ms", atMost(1));
}

} // namespace Bench
