#pragma once
// A search of a window run as a trapped procedure (Messages.h), where a text that one of its search
// boxes holds and no search can take is refused once, in plain words: the box is titled with the
// window's caption and the focus goes back to the box that holds the text. Every other failure is
// reported in `form` as trapped() reports it. Returns true when `work` ran to its end.
//
//     searchTrapped(this, {txtSearch, txtSearch1}, ErrorForm::Short, [&] { ...list the rows... });
#include "Messages.h"

#include <functional>
#include <initializer_list>

class QLineEdit;
class QWidget;

bool searchTrapped(QWidget *window, std::initializer_list<QLineEdit *> boxes, ErrorForm form, const std::function<void()> &work);
