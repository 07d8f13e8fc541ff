#include "ProgressBar.h"

#include <QEvent>

ProgressBar::ProgressBar(QWidget *parent) : QProgressBar(parent) {}

void ProgressBar::withoutPainting(const std::function<void()> &change)
{
    // With updates off the bar's own repaint() does nothing; turned on again, the bar is marked whole for the
    // next paint (update). A bar whose updates are already off (its window's are, or a change within a change)
    // is left as it is: it paints when they come back on.
    if (!updatesEnabled()) {
        change();
        return;
    }
    setUpdatesEnabled(false);
    change();
    setUpdatesEnabled(true);
}

void ProgressBar::setValue(int value)
{
    if (value == this->value())
        return;
    withoutPainting([&] { QProgressBar::setValue(value); });
}

void ProgressBar::setRange(int minimum, int maximum)
{
    if (minimum == this->minimum() && std::max(minimum, maximum) == this->maximum())
        return;
    withoutPainting([&] { QProgressBar::setRange(minimum, maximum); });
}

void ProgressBar::reset()
{
    withoutPainting([&] { QProgressBar::reset(); });
}

bool ProgressBar::event(QEvent *e)
{
    if (e->type() == QEvent::StyleAnimationUpdate) {
        // Taken (the style's clock goes on, and the stripes are drawn where it has them at the next paint), never
        // painted for itself.
        e->accept();
        return true;
    }
    return QProgressBar::event(e);
}
