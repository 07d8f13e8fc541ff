#pragma once
// A progress bar whose figures are drawn by the event loop like any other paint. QProgressBar paints itself at
// once when its value, range or text changes (repaint), and on a real display a paint made at once waits on the
// window's thread for the display server and for the toolkit's painting threads; here a change only marks the
// bar to be painted, and the paint comes with the window's next round of events.
//
// The setters below hide QProgressBar's own: called on a ProgressBar they never paint. A caller that reaches the
// bar only as a QProgressBar (a QProgressDialog resetting it, say) wraps that call in withoutPainting().
#include <QProgressBar>

#include <functional>

class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    void setValue(int value);
    void setRange(int minimum, int maximum);
    void reset();

    // Runs `change` (anything that changes the bar's figures) with the bar's painting put off to the event loop:
    // what it changes is painted with the window's next round of events, never within the call.
    void withoutPainting(const std::function<void()> &change);
};
