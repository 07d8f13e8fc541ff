#pragma once
// Handing a student picked in the student search to the window that asked for it.
//
// A window that can take a pick (the fee receipt, receipt modification and miscellaneous receipt
// windows) implements StudentPickTarget. When F4 is pressed in its admission-number box it calls
//     StudentPick::openSearchFor(this, SearchForFeesReceipt);
// which names it the target of its caller code at that moment (App::CallerType) and shows the
// search. A pick goes to the open window named by the caller code; a window that has closed
// since is never opened again by a pick, and a code without an open target does nothing.
#include "AppState.h"
#include "StudentSummary.h"

#include <QString>
#include <optional>

class QWidget;

// The picked student, read again from the register at the moment of the pick. A Null column
// reads as empty text (or 0 for an id).
using PickedStudent = StudentSummary;

class StudentPickTarget {
public:
    virtual ~StudentPickTarget() = default;
    // Takes the picked student.
    virtual void takePickedStudent(const PickedStudent &student) = 0;
};

namespace StudentPick {


// Names `window` (which implements StudentPickTarget) the target of `code` and sets
// App::CallerType to `code`.
void setTarget(DialogCallerCode code, QWidget *window);
// The open target of `code`, or nullptr.
QWidget *target(DialogCallerCode code);
// Hands student `studentId` to the target of App::CallerType. False (and nothing done) when the
// code names no open target or the student no longer exists.
bool deliver(Database &db, qint64 studentId);

// F4 in a receipt window: setTarget(code, window), then shows the search window (its single
// instance, brought to the front when open).
void openSearchFor(QWidget *window, DialogCallerCode code);

// --- Back to the window that asked ------------------------------------------------------------
// A window opened from another one (the search from a receipt window, a lookup list with F3 from
// the student window) gives the front back to it when it closes: the workspace would otherwise
// make whichever window lies next in the stack the active one.

// Makes `window` the active window of its workspace (its activation highlights it in the strip);
// a window standing alone is raised and activated. Nothing for nullptr.
void bringForward(QWidget *window);
// The working window that was active in the workspace before `window` (nullptr when none, or
// when `window` is not in a workspace).
QWidget *windowBefore(QWidget *window);
// Once `window` is gone (with its sub-window), brings `back` to the front again unless it is in
// front already. Nothing when `back` has gone meanwhile.
void returnWhenClosed(QWidget *window, QWidget *back);

} // namespace StudentPick
