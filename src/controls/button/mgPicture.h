#pragma once
// A picture object as the button, the drawing surface and the stored designs pass it around:
// a bitmap, an icon or a metafile, shared by reference (copies name the same picture).
#include <QIcon>
#include <QImage>
#include <QPicture>
#include <QSize>
#include <memory>

class mgPicture {
public:
    enum Type { None = 0, Bitmap = 1, Metafile = 2, Icon = 3 };

    mgPicture() = default;
    static mgPicture fromImage(const QImage &image);
    // An icon drawn with its own transparency; `size` is its natural pixel size.
    static mgPicture fromIcon(const QIcon &icon, const QSize &size);
    static mgPicture fromMetafile(const QPicture &picture);
    // Loads a picture file: .ico and .svg become icons, everything else a bitmap.
    static mgPicture fromFile(const QString &path);

    bool isNull() const { return !d; }
    Type type() const { return d ? d->type : None; }
    bool isIcon() const { return type() == Icon; }
    QSize size() const { return d ? d->size : QSize(); }
    // Size in HIMETRIC units (1/100 mm) at 96 pixels per inch.
    int widthHimetric() const { return qRound(size().width() * 2540.0 / 96.0); }
    int heightHimetric() const { return qRound(size().height() * 2540.0 / 96.0); }
    QImage image() const { return d ? d->image : QImage(); }
    QIcon icon() const { return d ? d->icon : QIcon(); }
    QPicture metafile() const { return d ? d->metafile : QPicture(); }

    // Same picture (identity), as picture objects compare.
    bool operator==(const mgPicture &o) const { return d == o.d; }
    bool operator!=(const mgPicture &o) const { return d != o.d; }

    // Bytes for a stored design (PNG for bitmaps and icons, the metafile's own data otherwise).
    QByteArray toBytes() const;
    static mgPicture fromBytes(const QByteArray &bytes);

private:
    struct Data {
        Type type = None;
        QSize size;
        QImage image;
        QIcon icon;
        QPicture metafile;
    };
    std::shared_ptr<const Data> d;
};

Q_DECLARE_METATYPE(mgPicture)
