// How the window's thread answers while a clerk waits on a real window: a timer that fires every 5 ms while the
// thread answers (often enough to see a stretch of 100 ms, not so often that it takes a core), the longest
// stretch between two firings (the window not answering) and when the program's progress box was first seen on
// the screen. A stretch that a blocking call ends (the press of a button that returns only when its work is
// done) is counted with noteEnd().
//
//     Bench::AnswerWatch watch;              // the clock starts
//     Bench::click(window, "cmdOK");         // returns when the list is filled
//     watch.noteEnd();
//     state.counters["still_ms"] = watch.longestMs();
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>

namespace Bench {

// Presses the button `name` of `window` with the mouse, as a clerk would.
inline void click(QWidget *window, const char *name)
{
    auto *b = window->findChild<QWidget *>(QString::fromLatin1(name));
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
}

// The program's one progress box while it is there (shown or still waiting to show), or nullptr.
inline QProgressDialog *progressBox()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("progressWindow"))
            if (auto *box = qobject_cast<QProgressDialog *>(w))
                return box;
    return nullptr;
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
    void noteEnd() { stretchTo(m_clock.elapsed()); }
    // Forgets the longest stretch so far: the next ones are counted from now.
    void restart()
    {
        m_last = m_clock.elapsed();
        m_longest = 0;
        m_longestEnd = m_last;
    }
    qint64 longestMs() const { return m_longest; }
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
        while (goOn())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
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
            m_captions.emplace(box->labelText(), now);
        }
        if (m_seenAt < 0 && m_seen && m_seen())
            m_seenAt = now;
    }

    QElapsedTimer m_clock;
    QTimer m_tick;
    std::function<bool()> m_seen;
    std::map<QString, qint64> m_captions;
    qint64 m_last = 0, m_longest = 0, m_longestEnd = 0, m_box = -1, m_seenAt = -1;
};

} // namespace Bench
