#pragma once
// Small builders shared by the fee set-up windows: header label, labels and boxes placed in twips,
// the look of the fee-head and route grids, report lists with tick boxes, and the input colours.
#include <QString>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTreeWidget;
class QWidget;
class ZereZive;

namespace FeeSetupWidgets {

QLabel *header(QWidget *parent, const QString &text, int left, int top, int width, int height);
QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height);
QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height);
QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height);
// A report list (one line per row) with the given columns; widths in twips, 0 hides a column.
QTreeWidget *reportList(QWidget *parent, const QString &name, const QStringList &columns, const QVector<int> &widths,
                        int left, int top, int width, int height);
// The stored design settings of the fee-head and route grids.
void styleMasterGrid(ZereZive *grid);
// Gives `w` the input colour or the focus colour.
void setInputColour(QWidget *w);
void setFocusColour(QWidget *w);
// The window font of the fee set-up windows.
void applyWindowFont(QWidget *window);

} // namespace FeeSetupWidgets
