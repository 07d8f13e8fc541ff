/*
 * Paints a smiling face above shoulders on a pale sky and can save the picture as a JPEG. Shapes
 * are placed by fractions of the width and height, so the drawing follows the size asked for. They
 * are painted from back to front, each over what is already there.
 */
#include "PlaceholderPhoto.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace PlaceholderPhoto {

QImage draw(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(214, 234, 248));
    sky.setColorAt(1, QColor(240, 246, 252));
    // Covers the whole image, whose pixels are uninitialised until painted.
    p.fillRect(img.rect(), sky);

    // Shoulders.
    const double cx = width / 2.0;
    QPainterPath body;
    body.moveTo(cx - width * 0.42, height);
    body.cubicTo(cx - width * 0.42, height * 0.70, cx - width * 0.2, height * 0.66, cx, height * 0.66);
    body.cubicTo(cx + width * 0.2, height * 0.66, cx + width * 0.42, height * 0.70, cx + width * 0.42, height);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 110, 170));
    p.drawPath(body);

    // A smiling face.
    const double r = width * 0.26;
    const QPointF centre(cx, height * 0.40);
    // Moving the gradient's centre up and left puts the brightest spot there.
    QRadialGradient face(centre - QPointF(r * 0.3, r * 0.3), r * 1.3);
    face.setColorAt(0, QColor(255, 236, 120));
    face.setColorAt(1, QColor(240, 190, 40));
    p.setBrush(face);
    p.setPen(QPen(QColor(190, 140, 20), 2));
    p.drawEllipse(centre, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 45, 30));
    p.drawEllipse(centre + QPointF(-r * 0.38, -r * 0.22), r * 0.11, r * 0.15);
    p.drawEllipse(centre + QPointF(r * 0.38, -r * 0.22), r * 0.11, r * 0.15);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(60, 45, 30), std::max(2.0, r * 0.09), Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: 200 to 340
    // degrees is the lower part of the ellipse.
    p.drawArc(QRectF(centre.x() - r * 0.55, centre.y() - r * 0.35, r * 1.1, r * 0.95), 200 * 16, 140 * 16);
    p.end();
    return img;
}

bool write(const QString &file) { return draw().save(file, "JPG", 90); }

} // namespace PlaceholderPhoto
