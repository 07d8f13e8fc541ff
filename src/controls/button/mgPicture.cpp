/*
 * Pictures are built by the from... functions, each of which fills a new Data and then shares it
 * as const, so copies can hold the same one without it changing under them. Input that is null, or
 * an icon without a size, gives a null picture. toBytes and fromBytes form a pair: one letter for
 * the kind, then the body.
 */
#include "mgPicture.h"
#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

mgPicture mgPicture::fromImage(const QImage &image)
{
    mgPicture p;
    if (image.isNull())
        return p;
    auto d = std::make_shared<Data>();
    d->type = Bitmap;
    // RGB32 has no alpha channel, so transparency is kept for icons but not for bitmaps.
    d->image = image.convertToFormat(QImage::Format_RGB32);
    d->size = image.size();
    p.d = d;
    return p;
}

mgPicture mgPicture::fromIcon(const QIcon &icon, const QSize &size)
{
    mgPicture p;
    if (icon.isNull() || size.isEmpty())
        return p;
    auto d = std::make_shared<Data>();
    d->type = Icon;
    d->icon = icon;
    d->size = size;
    p.d = d;
    return p;
}

mgPicture mgPicture::fromMetafile(const QPicture &picture)
{
    mgPicture p;
    if (picture.isNull())
        return p;
    auto d = std::make_shared<Data>();
    d->type = Metafile;
    d->metafile = picture;
    d->size = picture.boundingRect().size();
    p.d = d;
    return p;
}

mgPicture mgPicture::fromFile(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "ico" || suffix == "svg") {
        QIcon icon(path);
        QSize size = suffix == "svg" ? QImageReader(path).size() : QSize();
        // fromIcon refuses an empty size, so one must be found: the SVG's own, else the icon's
        // first available size, else 32 by 32.
        if (!size.isValid()) {
            const auto sizes = icon.availableSizes();
            size = sizes.isEmpty() ? QSize(32, 32) : sizes.first();
        }
        return fromIcon(icon, size);
    }
    return fromImage(QImage(path));
}

QByteArray mgPicture::toBytes() const
{
    QByteArray out;
    if (!d)
        return out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    switch (d->type) {
    case Bitmap:
        buf.write("B");
        d->image.save(&buf, "PNG");
        break;
    case Icon: {
        buf.write("I");
        // Just this one rendering is stored, so an icon read back has a single pixmap, and its
        // size is that of the saved image.
        QImage img = d->icon.pixmap(d->size).toImage();
        img.save(&buf, "PNG");
        break;
    }
    case Metafile:
        buf.write("M");
        buf.write(QByteArray(d->metafile.data(), int(d->metafile.size())));
        break;
    case None:
        break;
    }
    return out;
}

// The result has its own Data, so a non-null picture that was saved and read back does not compare
// equal to the one it came from.
mgPicture mgPicture::fromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const char kind = bytes.at(0);
    const QByteArray body = bytes.mid(1);
    if (kind == 'B')
        return fromImage(QImage::fromData(body, "PNG"));
    if (kind == 'I') {
        // Data that does not decode leaves a null image of size 0 by 0, which fromIcon turns into
        // a null picture.
        QImage img = QImage::fromData(body, "PNG");
        return fromIcon(QIcon(QPixmap::fromImage(img)), img.size());
    }
    if (kind == 'M') {
        QPicture pic;
        pic.setData(body.constData(), uint(body.size()));
        return fromMetafile(pic);
    }
    return {};
}
