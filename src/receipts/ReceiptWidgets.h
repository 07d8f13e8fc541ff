#pragma once
// Small pieces shared by the two receipt windows: the close button with its picture, the grey of
// the display boxes, a label placed in twips, and the window caption used as a message title.
#include "CommandButton.h"

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace ReceiptWidgets {

// The grey of the display boxes (14737632, &HE0E0E0).
QColor displayGrey();
void setBack(QWidget *w, const QColor &c);
// A caption-less command button with the close picture.
CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height);
// A hint label in the blue of hints, placed in twips.
QLabel *hint(QWidget *parent, const QString &text, int left, int top, int width, int height);
// A display box: read-only, skipped by Tab.
QLineEdit *displayBox(QWidget *parent, const QString &name, int left, int top, int width, int height);
// A box kept out of sight, carrying an id or a copied name.
QLineEdit *hiddenBox(QWidget *parent, const QString &name);
// Selects the whole text of a box once it has the focus.
void selectAllSoon(QLineEdit *box);

} // namespace ReceiptWidgets
