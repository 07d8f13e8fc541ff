#pragma once
// A progress bar whose figures are drawn by the event loop like any other paint. QProgressBar paints itself at
// once when its value, range or text changes (repaint), and on a real display a paint made at once waits on the
// window's thread for the display server and for the toolkit's painting threads; here a change only marks the
// bar to be painted, and the paint comes with the window's next round of events.
//
// The setters below hide QProgressBar's own: called on a ProgressBar they never paint. A caller that reaches the
// bar only as a QProgressBar (a QProgressDialog resetting it, say) wraps that call in withoutPainting().
//
// The style moves the stripes of a bar still under way by a clock of its own, which asks for a paint of the bar
// at every tick of its animation; on a real display each such paint waits on the window's thread for the display
// server (its shared image) and for the toolkit's painting threads. Here the style's clock only keeps the time:
// the stripes move when the bar is painted for a change of its figures, or when its owner calls moveOn() (a
// moving bar of a step of unknown length, at the pace its owner reads the work).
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

    // Marks the bar to be painted with the window's next round of events, its stripes where the style's clock
    // has them now.
    void moveOn() { update(); }

protected:
    bool event(QEvent *e) override;
};
