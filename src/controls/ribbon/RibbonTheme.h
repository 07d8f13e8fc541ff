#pragma once
// Access to the ribbon's theme pictures, compiled in as ":/ribbon/<TYPE>/<id>.png".
#include <QPixmap>
#include <QString>
#include <vector>

namespace RibbonTheme {

// "BLACK", "BLUE", "SILVER" for themes 0, 1, 2; empty for any other number.
QString resourceType(int theme);
QString resourcePath(int id, const QString &resType);
// The picture of one resource; a null pixmap (and the reason in *error) when there is none.
QPixmap LoadResourcePicture(int id, const QString &resType, QString *error = nullptr);
// Every picture id a theme holds (101 to 103, 118 to 141).
std::vector<int> pictureIds();
// Decodes every picture of `theme` ahead of need, on the calling thread (a thread of the program's works as
// the program starts): once all are decoded, LoadResourcePicture takes them from there instead of reading
// them again; until then it reads them itself. False when a picture could not be decoded (none is taken then).
bool decodeAhead(int theme);

} // namespace RibbonTheme
