#pragma once
// The image list a host hands to the grid for row and cell images: images of one size, each
// reached by its 1-based index or by its key.
#include <QObject>
#include <QPixmap>
#include <QString>
#include <vector>

class QPainter;

class GridImageList : public QObject {
    Q_OBJECT
public:
    explicit GridImageList(int imageWidth, int imageHeight, QObject *parent = nullptr);

    int ImageWidth() const { return m_width; }
    int ImageHeight() const { return m_height; }
    int Count() const { return int(m_images.size()); }

    // Adds an image (scaled to the list's size) and returns its index (1-based).
    int Add(const QPixmap &image, const QString &key = QString());
    // The index of the image with `key`, or 0 when the list holds no such key.
    int IndexOfKey(const QString &key) const;
    // The key of image `index`; empty for an index outside the list.
    QString Key(int index) const;
    bool HasIndex(int index) const { return index >= 1 && index <= Count(); }

    // Draws image `index` at (x, y) pixels; style 1 transparent, 2 selected (tinted).
    // Returns false for an index the list does not hold.
    bool Draw(QPainter &p, int index, int x, int y, int style) const;

private:
    struct Entry { QPixmap image; QString key; };
    int m_width;
    int m_height;
    std::vector<Entry> m_images;
};
