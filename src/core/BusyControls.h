#pragma once
// Controls of a window turned off while it stores its work (a save, a backup, a new session), with
// the keyboard kept for the clerk. Qt passes the keyboard on to the next control when the control that
// has it is turned off (a Save pressed from the keyboard or with its access key), or drops it when a
// frame or the window around it is, and never brings it back: after a refused save the next key would
// land in some other box. The guard remembers the control the clerk was in as the step began (for a
// button that its access key pressed, the control the key was pressed in), lets the window itself
// hold the keyboard while that control is off, turns the controls off and, once the step is over, on
// again as they were. When the step stored nothing (refused, failed, or left by an exception) the
// keyboard goes back to that control at once, before any box of the refusal shows, so the box gives
// it back there too; a refusal that names a control of its own moves it on afterwards. A step that
// stored its work says so with stored() and puts the keyboard where the clerk's next step begins
// itself.
//
//     BusyControls busy(this, {cmdAdd, cmdClose});
//     const Outcome o = store(...);          // an exception: as notStored()
//     if (o.written == 0) { busy.notStored(); Msg::box(...); return; }
//     busy.stored();
#include <QList>
#include <QPointer>
#include <QWidget>

class BusyControls {
public:
    BusyControls(QWidget *window, const QList<QWidget *> &controls);
    ~BusyControls();   // as notStored() when the step said neither
    BusyControls(const BusyControls &) = delete;
    BusyControls &operator=(const BusyControls &) = delete;

    // The step stored nothing: the controls on again, the keyboard back on the clerk's control.
    void notStored();
    // The step stored its work: the controls on again; the keyboard is the window's to place.
    void stored();
    // The control of the window the clerk was in as the step began; none when the window had none.
    QWidget *clerksControl() const { return m_had; }

    // The control of `window` the clerk is in: the one with the keyboard (or, when the window is not
    // the active one, the one that gets it back), and for a button pressed by its access key the
    // control the key was pressed in.
    static QWidget *controlInUse(QWidget *window);

private:
    void release(bool giveBack);

    struct Control {
        QPointer<QWidget> widget;
        bool wasOn;   // turned on by its window (a control off already stays off)
    };
    QList<Control> m_controls;
    QPointer<QWidget> m_had;
    bool m_released = false;
};
