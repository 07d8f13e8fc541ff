/*
 * Paints pictures at run time with QPainter, each into a fresh pixmap of the asked size, returned
 * by value with no state kept between calls. The three scenes share their steps: a vertical
 * gradient fills the pixmap, drawOrchard lays the hill and trees over it, and the text goes on
 * last, so the order of calls decides what covers what. The round button picture stands alone on a
 * transparent ground.
 */
#include "Artwork.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace Artwork {

namespace {
// A small orchard: rolling hills and a row of round trees.
void drawOrchard(QPainter &p, const QRect &r, int trees)
{
    // The hill's edge runs between its ends at 72% and 68% of the height and stays above the 74%
    // line where the trunks stand, so no trunk floats in the sky.
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left(), r.top() + r.height() * 0.72);
    hill.cubicTo(r.left() + r.width() * 0.3, r.top() + r.height() * 0.62, r.left() + r.width() * 0.6,
                 r.top() + r.height() * 0.80, r.right(), r.top() + r.height() * 0.68);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.fillPath(hill, QColor(86, 140, 72));
    // One step more than there are trees leaves a gap at both ends: 240 wide with 3 trees gives
    // trees 60, 120 and 180 from the left.
    const int step = r.width() / (trees + 1);
    for (int i = 1; i <= trees; ++i) {
        const int x = r.left() + i * step;
        const int base = r.top() + int(r.height() * 0.74);
        p.fillRect(QRect(x - 3, base - 26, 6, 28), QColor(110, 78, 48));
        QRadialGradient g(QPointF(x - 6, base - 44), 26);
        g.setColorAt(0, QColor(120, 186, 96));
        g.setColorAt(1, QColor(52, 110, 50));
        p.setBrush(g);
        // This stays set on return, so callers must choose a pen before their text can show.
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(x, base - 38), 20, 18);
        p.setBrush(QColor(200, 40, 40));
        p.drawEllipse(QPoint(x - 8, base - 36), 3, 3);
        p.drawEllipse(QPoint(x + 7, base - 42), 3, 3);
    }
}

QPixmap sky(QSize size, QColor top, QColor bottom)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    // Covers the whole pixmap, whose pixels are undefined when new.
    p.fillRect(pm.rect(), g);
    return pm;
}
} // namespace

QPixmap splash(QSize size)
{
    QPixmap pm = sky(size, QColor(62, 110, 170), QColor(196, 222, 240));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawOrchard(p, pm.rect(), 7);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("DejaVu Sans"), 40, QFont::Bold);
    p.setFont(f);
    p.drawText(QRect(0, size.height() / 8, size.width(), size.height() / 4), Qt::AlignCenter, QStringLiteral("Orchardine"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    p.drawText(QRect(0, size.height() / 8 + size.height() / 4, size.width(), 30), Qt::AlignCenter,
               QStringLiteral("Fees and student accounts for the school office"));
    return pm;
}

QPixmap companyListSide(QSize size)
{
    QPixmap pm = sky(size, QColor(40, 70, 120), QColor(150, 190, 225));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawOrchard(p, pm.rect(), 4);
    p.setPen(Qt::white);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 22, QFont::Bold));
    p.drawText(QRect(0, 30, size.width(), 50), Qt::AlignCenter, QStringLiteral("Orchardine"));
    return pm;
}

QPixmap loginBackground(QSize size)
{
    QPixmap pm = sky(size, QColor(232, 238, 246), QColor(178, 200, 228));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplying before dividing keeps the integer fractions: a width of 600 gives a left edge of
    // 360 and a width of 240.
    QRect right(size.width() * 6 / 10, 0, size.width() * 4 / 10, size.height());
    drawOrchard(p, right, 3);
    p.setPen(QColor(0, 0, 128));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
    p.drawText(QRect(55, 70, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("User Name"));
    p.drawText(QRect(55, 156, 240, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Password"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold));
    p.drawText(QRect(55, 14, 400, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Sign in"));
    return pm;
}

QPixmap closeButton(QSize size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int m = qMin(size.width(), size.height());
    // A centred circle on the shorter side, with 4 pixels left around it for the outline: 64 by 40
    // gives a 32-pixel circle at (16, 4).
    QRect c((size.width() - m) / 2 + 4, (size.height() - m) / 2 + 4, m - 8, m - 8);
    p.setBrush(QColor(176, 32, 32));
    p.setPen(QPen(QColor(120, 0, 0), 2));
    p.drawEllipse(c);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    const int d = c.width() / 4;
    p.drawLine(c.center() + QPoint(-d, -d), c.center() + QPoint(d, d));
    p.drawLine(c.center() + QPoint(-d, d), c.center() + QPoint(d, -d));
    return pm;
}

} // namespace Artwork
