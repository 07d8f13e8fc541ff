#pragma once
// The main window's pictures, drawn by the program itself: the ribbon's button pictures
// (ImageList1, 66 pictures of 32 x 32, numbered from 1), the menus' small pictures (SmallImages,
// 65 pictures of 16 x 16), the window's icon and the buttons' icons of the settings windows.
#include <QIcon>
#include <QList>
#include <QPixmap>

namespace ShellArtwork {

enum class Motif {
    Person, People, Book, Receipt, Coins, Calculator, Calendar, House, Gear, Exit, Chart, List, Bus,
    Percent, School, Clock, Card, Key, Globe, Folder, Printer, Save, Close, Tick, Pencil, Magnifier, Monitor, Tools
};

// One motif drawn in `size` x `size` pixels with a main colour.
QPixmap draw(Motif motif, int size, const QColor &colour);

// The theme of the main window's ribbon (blue).
constexpr int ribbonTheme = 1;

// Draws the ribbon's and the menus' pictures on a thread of the program's works, decodes the pictures of
// the ribbon's theme, and loads the readers of pictures with which the menus' standard icons are read, so
// that the main window, made at sign-in, finds them ready: once, at the program's start. Until they are
// ready, the main window draws and reads its pictures itself.
void prepareElsewhere();

const QList<QPixmap> &ImageList1();
const QList<QPixmap> &SmallImages();
QIcon mainIcon();

} // namespace ShellArtwork
