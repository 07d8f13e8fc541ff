#pragma once
// The keyboard only coming back to a control finds it as it was left. One rule for every control a clerk works
// in: the keyboard only came back (Form::keyboardCameBack: its window given the keyboard again, a list, menu or box
// closed), to a control left as it is now, and nothing was done to it meanwhile: the control is put back as it was
// left. Anything done to it between the keyboard leaving and that moment ends it: a key typed into it, its value set
// by the window, a click into it (into its box or its list as well). A click back into it lands on it as it was left,
// as a click with the keyboard there all along does (the giving back comes before the click acts, never after it, so
// the click puts the caret where it was). The keyboard moved on by the clerk's own key
// (Tab, Shift+Tab, an access key) leaves nothing to give back, nor does the keyboard given to the control as a new
// step (a key, a click, the window naming it).
//
// Each kind of control says only what "as it was left" is for it, as a Kind: what to keep as the keyboard goes,
// whether the control is still as it was left, and how to put it back. A control joins with follow().
#include <memory>

class QComboBox;
class QEvent;
class QWidget;

namespace KeyboardComesBack {

// What "as it was left" is for one kind of control.
class Kind {
public:
    virtual ~Kind() = default;
    // The keyboard leaves the control by `how` (its focus going out, or the events a kind is told of with
    // leaves()): keeps what it is as it goes. False: nothing to give back.
    virtual bool keep(const QEvent *how) = 0;
    // Whether the control is still as it was left (beyond its value, which the rule watches itself).
    virtual bool unchanged() const = 0;
    // Puts the control back as it was left.
    virtual void giveBack() = 0;
    // No giving back this time (the keyboard moved on by a key, given as a new step, something done meanwhile):
    // what was kept is let go.
    virtual void drop() {}
    // Whether the keyboard coming back by a focus of `reason` (an active window's, a popup's) is the keyboard coming
    // back to what was kept.
    virtual bool comesBackBy(int reason) const { (void)reason; return true; }
    // Whether the giving back waits until the control has taken the keyboard (a list opened again); keys typed
    // meanwhile wait for it, and a click into the control meanwhile ends it.
    virtual bool afterTheFocus() const { return false; }
};

// `control` takes the keyboard back as `kind` says (the control owns it). A control may follow with more than one
// kind (a drop-down typed into whose list opens by itself).
void follow(QWidget *control, std::unique_ptr<Kind> kind);
// The keyboard leaves `control` now by `how`, with no focus event of the control's own (its open list shut from
// outside: the list had the keyboard): its kinds keep what it is.
void leaves(QWidget *control, const QEvent *how);

// `control` follows no kind any more: a control whose kinds read its own members calls it as it is destroyed (the
// focus leaves a widget while it is being destroyed, after its own part is gone).
void forget(QWidget *control);

// The kinds every window has:
// A box's selection (a text box, a drop-down typed into): its whole text as it took the keyboard, or the completion
// of what was typed, selected again as the keyboard comes back. Once for each control, however often asked.
void followSelection(QWidget *control);
// An open list's item: the list of `combo` shut from outside (leaves() with its list's hiding) opens again at the
// item the clerk had reached, found by its text and data wherever it stands now; it stays shut once the item is gone.
void followOpenList(QComboBox *combo);

} // namespace KeyboardComesBack
