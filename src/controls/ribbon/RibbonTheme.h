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

} // namespace RibbonTheme
