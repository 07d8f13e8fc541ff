/*
 * Keeps pixmaps of one common size in a growing list and paints them on request. Add returns the
 * 1-based index that Key and Draw take and IndexOfKey finds again; nothing is ever removed, so an
 * index once given stays good.
 */
#include "GridImageList.h"
#include <QPainter>

GridImageList::GridImageList(int imageWidth, int imageHeight, QObject *parent)
    : QObject(parent), m_width(std::max(0, imageWidth)), m_height(std::max(0, imageHeight))
{
}

int GridImageList::Add(const QPixmap &image, const QString &key)
{
    QPixmap scaled = image;
    // A null pixmap is stored unscaled and still takes up an index.
    if (!image.isNull() && (image.width() != m_width || image.height() != m_height))
        scaled = image.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_images.push_back({scaled, key});
    return Count();
}

int GridImageList::IndexOfKey(const QString &key) const
{
    // An empty key matches nothing; of two equal keys the earlier entry wins.
    for (size_t i = 0; i < m_images.size(); ++i)
        if (!key.isEmpty() && m_images[i].key == key)
            return int(i) + 1;
    return 0;
}

QString GridImageList::Key(int index) const
{
    return HasIndex(index) ? m_images[size_t(index - 1)].key : QString();
}

bool GridImageList::Draw(QPainter &p, int index, int x, int y, int style) const
{
    if (!HasIndex(index))
        return false;
    const QPixmap &img = m_images[size_t(index - 1)].image;
    p.drawPixmap(x, y, img);
    if (style == 2) {
        // Selected style: the image blended with the highlight colour.
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(QRect(x, y, img.width(), img.height()), QColor(51, 153, 255, 110));
        p.restore();
    }
    return true;
}
