#pragma once
// Small pieces the student records' windows share: the picture close button, the look of the
// record grids, and a header label.
#include "CommandButton.h"
#include <QFont>
#include <functional>

class QLabel;
class QWidget;
class ZereZive;

namespace StudentWidgets {
// A command button with the close picture and no caption, placed in twips.
CommandButton *closeButton(QWidget *parent, int left, int top, int width, int height);
// The record grids' design settings (selection colours, grid lines, flat look, sortable columns).
void styleRecordGrid(ZereZive *grid);
// A header label (dark red, bold) placed in twips.
QLabel *header(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height, int points = 14);
// The font of the windows' controls (the 8-point sans serif of the office windows).
QFont windowFont();
// Centres `w` the first time it is shown: across its workspace (or the screen), and
// `raiseTwips` higher than the middle.
void centreWhenShown(QWidget *w, int raiseTwips);
// Asks "Do you want to Cancel Transaction?" (Yes and No, no title); true on Yes.
bool confirmCancelTransaction();
// Sends the Tab key to `w`, so the focus moves to the next control.
void sendTab(QWidget *w);
} // namespace StudentWidgets
