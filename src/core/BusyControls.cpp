#include "BusyControls.h"
#include "FormKit.h"
#include "KeyTrace.h"
#include "mgButton.h"

#include <QApplication>

QWidget *BusyControls::controlInUse(QWidget *window)
{
    if (!window)
        return nullptr;
    QWidget *f = QApplication::focusWidget();
    if (!f || (f != window && !window->isAncestorOf(f)))
        f = window->focusWidget();
    if (!f || (f != window && !window->isAncestorOf(f)))
        return nullptr;
    if (auto *button = qobject_cast<mgButton *>(f))
        if (QWidget *before = button->focusBeforeAccessKey(); before && (before == window || window->isAncestorOf(before)))
            return before;
    return f;
}

namespace {
bool inside(const QWidget *w, const QList<QWidget *> &controls)
{
    for (const QWidget *c : controls)
        if (c && (c == w || c->isAncestorOf(w)))
            return true;
    return false;
}
} // namespace

BusyControls::BusyControls(QWidget *window, const QList<QWidget *> &controls) : m_had(controlInUse(window))
{
    // While its control is off the window itself holds the keyboard: Qt would pass it on to the next
    // control, which takes it as the clerk entering it (its focus colour, its list dropping down).
    if (KeyTrace::on())
        KeyTrace::note("busy-controls", window, QStringLiteral("%1 control(s) off; the clerk's control %2").arg(controls.size()).arg(KeyTrace::nameOf(m_had)));
    if (QWidget *f = QApplication::focusWidget(); window && f && inside(f, controls) && !inside(window, controls))
        window->setFocus(Qt::OtherFocusReason);
    for (QWidget *w : controls) {
        if (!w)
            continue;
        m_controls.push_back({w, !w->testAttribute(Qt::WA_ForceDisabled)});
        w->setEnabled(false);
    }
}

BusyControls::~BusyControls()
{
    if (!m_released)
        release(true);
}

void BusyControls::notStored() { release(true); }

void BusyControls::stored() { release(false); }

void BusyControls::release(bool giveBack)
{
    if (m_released)
        return;
    m_released = true;
    for (const Control &c : std::as_const(m_controls))
        if (c.widget && c.wasOn)
            c.widget->setEnabled(true);
    if (!giveBack || !m_had || QCoreApplication::closingDown())
        return;
    // Back where the clerk was, when that control can take the keyboard again: as the keyboard comes
    // back with its window, so that the control takes it as no new entry (a list that drops down as the
    // clerk enters it stays shut under the refusal's box).
    if (m_had->isVisible() && m_had->isEnabled() && !m_had->hasFocus()) {
        if (KeyTrace::on())
            KeyTrace::note("keyboard-given-back", m_had, QStringLiteral("a busy step stored nothing"));
        Form::giveKeyboardBack(m_had);
    }
}
