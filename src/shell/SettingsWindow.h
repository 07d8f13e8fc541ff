#pragma once
// What the school information and options windows share: a white window of a fixed size, the
// fonts of their design, their push buttons with an icon, and the one settings row of a table
// that each of them shows and writes.
#include "Database.h"
#include "ShellArtwork.h"

#include <QColor>
#include <QFont>
#include <QPair>
#include <QRect>
#include <QVector>

class QWidget;
class mgButton;

namespace SettingsWindow {

// A font of the design, mapped to the faces this computer has.
QFont designFont(const char *family, double points, bool bold);
// Names the window, gives it its caption, a white background and its size (twips).
void setUp(QWidget *window, const char *name, const QString &caption, int widthTwips, int heightTwips);
// A push button with a drawn icon (32 x 32) at `r`.
mgButton *iconButton(QWidget *parent, const char *name, const QString &caption, ShellArtwork::Motif motif,
                     const QColor &colour, const QFont &font, const QRect &r);

// The settings row of `table` (SettingsRows, on the current company); without one the error "No current record."
Row readRow(const QString &table);
// Writes the columns into the settings row of `table`; without one the error "No current record."
// and nothing is written.
void writeRow(const QString &table, const QVector<QPair<QString, QVariant>> &columns);

} // namespace SettingsWindow
