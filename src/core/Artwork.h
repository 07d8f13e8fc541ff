#pragma once
// The pictures drawn by the program itself: the splash picture, the company list's side picture,
// the sign-in background and small button pictures.
#include <QPixmap>
#include <QSize>

namespace Artwork {
QPixmap splash(QSize size);
QPixmap companyListSide(QSize size);
QPixmap loginBackground(QSize size);
QPixmap closeButton(QSize size);
} // namespace Artwork
