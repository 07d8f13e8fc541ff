#pragma once
// A search of a window run as a trapped procedure (Messages.h).
//
// Before `work` runs, a box whose pattern is still being written (a "[" that no "]" closes yet) makes
// the search wait: `work` does not run, the list keeps what it shows, and a small note at the foot of
// that box says what is missing; no box asks for an answer at each keystroke. The note goes as soon as
// a search runs again.
//
// A text that one of the boxes holds and no search can take (too long for the engine) is refused
// once, in plain words that name the box; the message is titled with the window's caption and the
// focus goes back to the box. Every other failure is reported in `form` as trapped() reports it.
// Returns true when `work` ran to its end.
//
//     searchTrapped(this, {txtSearch, txtSearch1}, ErrorForm::Short, [&] { ...list the rows... });
#include "Messages.h"

#include <QString>
#include <functional>
#include <initializer_list>

class QLabel;
class QLineEdit;
class QWidget;

bool searchTrapped(QWidget *window, std::initializer_list<QLineEdit *> boxes, ErrorForm form, const std::function<void()> &work);

// The name the clerk knows a search box by: its accessible name when it has one, else the label
// whose buddy it is, else the nearest label (or column chooser) to its left on its line or above it.
QString searchBoxName(const QLineEdit *box);

// The note of an unfinished pattern in `window` while it shows; nullptr otherwise.
QLabel *unfinishedSearchNote(const QWidget *window);
// The words of that note.
QString unfinishedSearchText();
