#pragma once
// The picture shown for a student without a photo ("HAPPY.jpg" in the program folder), drawn by
// the program itself.
#include <QImage>
#include <QString>

namespace PlaceholderPhoto {
QImage draw(int width = 240, int height = 300);
// Writes the picture as a JPEG file; false when it cannot be written.
bool write(const QString &file);
} // namespace PlaceholderPhoto
