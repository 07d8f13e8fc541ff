// cMemDC: the surface, its fills, lines and frames, the objects it keeps and gives back,
// colour translation, fonts, pixel data and pictures.
#include "cMemDC.h"
#include <QSignalSpy>
#include <QTest>

namespace {
QColor px(const cMemDC &dc, int x, int y) { return QColor(dc.surface()->pixel(x, y)); }
}

class TstMemDC : public QObject {
    Q_OBJECT
private slots:
    void createAndDestroy();
    void fillsAndFrames();
    void linesLeaveTheirEndPoint();
    void penAndBrushAreGivenBack();
    void colourTranslation();
    void fonts();
    void pixelDataIsCheckedAgainstItsSize();
    void picturesAndIcons();
    void nothingHappensWithoutASurface();
};

void TstMemDC::createAndDestroy()
{
    cMemDC dc;
    QVERIFY(!dc.isCreated());
    QVERIFY(dc.init(40, 20));
    QVERIFY(dc.isCreated());
    QVERIFY(dc.isMemoryDC());
    QCOMPARE(dc.width(), 40);
    QCOMPARE(dc.height(), 20);
    dc.init(10, 10);   // a second init replaces the surface
    QCOMPARE(dc.surface()->size(), QSize(10, 10));
    dc.destroy();
    QVERIFY(!dc.isCreated());
    QCOMPARE(dc.width(), 10);   // the size is kept
    QVERIFY(!dc.init(0, 5));   // no surface of no size

    // Wrapping a caller's surface: destroy keeps it.
    QImage mine(8, 8, QImage::Format_RGB32);
    mine.fill(Qt::white);
    cMemDC wrap;
    QVERIFY(wrap.init(8, 8, nullptr, &mine));
    QVERIFY(!wrap.isMemoryDC());
    wrap.destroy();
    QVERIFY(wrap.isCreated());
    QVERIFY(!wrap.isMemoryDC());
}

void TstMemDC::fillsAndFrames()
{
    cMemDC dc;
    dc.init(20, 20);
    dc.cls(0xFFFFFF);
    dc.cls();                                     // no colour, no brush: nothing
    QCOMPARE(px(dc, 5, 5), QColor(Qt::white));
    dc.fillRect(0, 0, -1, -1, 0x0000FF);          // the whole surface, red
    QCOMPARE(px(dc, 19, 19), QColor(255, 0, 0));
    dc.fillRect(10, 10, 5, 5, 0x00FF00);          // right/bottom before left/top: to the edges
    QCOMPARE(px(dc, 10, 10), QColor(0, 255, 0));
    QCOMPARE(px(dc, 19, 19), QColor(0, 255, 0));
    QCOMPARE(px(dc, 9, 9), QColor(255, 0, 0));
    dc.frameRect(2, 2, 8, 8, 0xFF0000);           // exactly as given: a 1-pixel frame
    QCOMPARE(px(dc, 2, 2), QColor(0, 0, 255));
    QCOMPARE(px(dc, 7, 7), QColor(0, 0, 255));
    QCOMPARE(px(dc, 4, 4), QColor(255, 0, 0));
    QCOMPARE(px(dc, 8, 8), QColor(255, 0, 0));
    dc.frameRect(10, 10, 5, 5, 0xFF0000);         // no substitution: nothing
    QCOMPARE(px(dc, 12, 12), QColor(0, 255, 0));
    dc.drawEdge(0, 0, 6, 6);                      // sunken outer: shadow top-left, light bottom-right
    QCOMPARE(px(dc, 0, 2), QColor(0xA0, 0xA0, 0xA0));
    QCOMPARE(px(dc, 5, 2), QColor(Qt::white));
}

void TstMemDC::linesLeaveTheirEndPoint()
{
    cMemDC dc;
    dc.init(20, 20);
    dc.cls(0xFFFFFF);
    dc.drawLine(0, 0, 10, 0, 0x000000);
    QCOMPARE(px(dc, 9, 0), QColor(Qt::black));
    QCOMPARE(px(dc, 10, 0), QColor(Qt::white));
    cMemDC other;                                 // each surface keeps its own position
    other.init(4, 4);
    other.drawLine(0, 3, 3, 3, 0x000000);
    dc.drawLine(-1, 0, 10, 5, 0x0000FF);          // continues from the last end point
    QCOMPARE(px(dc, 10, 0), QColor(255, 0, 0));
    dc.drawEllipse(0, 6, 20, 20, 0x00FF00);
    QCOMPARE(px(dc, 10, 6), QColor(0, 255, 0));
    QCOMPARE(px(dc, 10, 13), QColor(Qt::white));  // the inside is not filled
}

void TstMemDC::penAndBrushAreGivenBack()
{
    cMemDC dc;
    QPainter *p = dc.init(10, 10);
    const QPen former = p->pen();
    dc.setPen(QPen(Qt::red));
    dc.setPen(QPen(Qt::blue));
    QCOMPARE(p->pen().color(), QColor(Qt::blue));
    dc.setPen(std::nullopt);                      // back to what the surface held
    QCOMPARE(p->pen().color(), former.color());
    dc.setPen(std::nullopt);                      // none ever set: nothing changes
    QCOMPARE(p->pen().color(), former.color());

    const QBrush dots = dc.dotBrush();
    QCOMPARE(dc.dotBrush(), dots);                // made once
    dc.setBrush(dots);
    dc.setBrush(QBrush(Qt::green));
    QCOMPARE(dc.dotBrush(), dots);                // still alive
    dc.cls(0xFFFFFF);
    dc.cls(cMemDC::NoColor, &dots);    // a checkerboard: set and unset pixels alternate
    QVERIFY(px(dc, 0, 0) != px(dc, 1, 0));
    QCOMPARE(px(dc, 0, 0), px(dc, 1, 1));
}

void TstMemDC::colourTranslation()
{
    cMemDC dc;
    QCOMPARE(dc.translateColor(cMemDC::NoColor), cMemDC::NoColor);
    QCOMPARE(dc.translateColor(0x8000000F), uint32_t(0xF0F0F0));
    QCOMPARE(dc.translateColor(0x02123456), uint32_t(0x123456));
    QCOMPARE(dc.translateColor(0x80000099), uint32_t(0));   // unknown: black
    QVERIFY(dc.osVersion() > 0);
    dc.init(4, 4);
    dc.setBackColor(0x8000000F);
    QCOMPARE(dc.backColor(), uint32_t(0xF0F0F0));
    dc.setBackStyle(2);
    QCOMPARE(dc.backStyle(), 2);
}

void TstMemDC::fonts()
{
    QCOMPARE(cMemDC::heightFromPoints(9, 96), -12);
    QCOMPARE(cMemDC::pointsFromMetrics(16, 3, 96), 9.75);
    cMemDC dc;
    dc.init(50, 20);
    cMemDC::FontDesc f;
    f.name = "Liberation Sans";
    f.size = 12;
    f.weight = 700;
    f.italic = true;
    dc.setFont(f);
    const cMemDC::FontDesc back = dc.font();
    QCOMPARE(back.name, QString("Liberation Sans"));
    QVERIFY(back.bold);
    QVERIFY(back.italic);
    QCOMPARE(dc.fontHeight(), QFontMetrics(dc.hDC()->font(), dc.hDC()->device()).height());
    // A face name longer than the field is cut, never written past it.
    f.name = QString(40, 'x');
    dc.setFont(f);
    QCOMPARE(dc.hDC()->font().families().value(0).size(), 31);
    QVERIFY(!cMemDC::systemMenuFont().name.isEmpty());
    QVERIFY(cMemDC::systemIconFont().size > 0);
}

void TstMemDC::pixelDataIsCheckedAgainstItsSize()
{
    cMemDC dc;
    dc.init(4, 4);
    dc.cls(0xFFFFFF);
    // 2 x 2 pixels: rows of 6 bytes padded to 8, the bottom row first.
    QByteArray bits(16, '\0');
    bits[0] = char(0xFF);                         // bottom-left: blue
    bits[8 + 5] = char(0xFF);                     // top-right: red
    QVERIFY(dc.setDIBits(1, 1, 2, 2, bits));
    QCOMPARE(px(dc, 1, 2), QColor(0, 0, 255));
    QCOMPARE(px(dc, 2, 1), QColor(255, 0, 0));
    QVERIFY(dc.setDIBits(1, 1, 2, 2, bits, 0x00660046));  // xor over the same pixels: black
    QCOMPARE(px(dc, 1, 2), QColor(Qt::black));
    QCOMPARE(px(dc, 2, 1), QColor(Qt::black));           // red xor red
    QCOMPARE(px(dc, 0, 0), QColor(Qt::white));           // outside the data: untouched
    QVERIFY(!dc.setDIBits(0, 0, 2, 2, bits.left(15)));   // too short: refused
    QVERIFY(!dc.setDIBits(0, 0, 3, 3, bits));
}

void TstMemDC::picturesAndIcons()
{
    QImage src(8, 8, QImage::Format_RGB32);
    src.fill(QColor(255, 0, 255));
    src.setPixel(4, 4, qRgb(0, 0, 0));
    const mgPicture pic = cMemDC::bitmapToPicture(src);

    cMemDC dc;                                    // no surface: made at the picture's size
    dc.paintPicture(pic);
    QVERIFY(dc.isCreated());
    QCOMPARE(dc.width(), 8);
    QCOMPARE(px(dc, 0, 0), QColor(255, 0, 255));

    dc.cls(0x00FF00);
    dc.paintPicture(pic, 0, 0, 0, 0, 0, 0, cMemDC::SrcCopy, 0xFF00FF);   // magenta left out
    QCOMPARE(px(dc, 0, 0), QColor(0, 255, 0));
    QCOMPARE(px(dc, 4, 4), QColor(Qt::black));

    const mgPicture copy = dc.image();
    QCOMPARE(copy.type(), mgPicture::Bitmap);
    QCOMPARE(copy.image().pixel(4, 4), qRgb(0, 0, 0));

    const mgPicture icon = dc.extractIcon(0x00FF00);   // green becomes transparent
    QCOMPARE(icon.type(), mgPicture::Icon);
    const QImage shown = icon.icon().pixmap(QSize(8, 8)).toImage();
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shown.pixel(4, 4)), 255);
    QVERIFY(cMemDC::iconToPicture(QIcon(), QSize(8, 8)).isNull());
}

void TstMemDC::nothingHappensWithoutASurface()
{
    cMemDC dc;
    dc.fillRect(0, 0, 5, 5, 0xFF);
    dc.drawLine(0, 0, 5, 5, 0xFF);
    dc.setPen(QPen(Qt::red));
    QVERIFY(!dc.pen());
    QVERIFY(dc.image().isNull());
    QVERIFY(dc.extractIcon(0).isNull());
    QVERIFY(!dc.setDIBits(0, 0, 1, 1, QByteArray(4, '\0')));
    dc.paintPicture(mgPicture());
    QVERIFY(!dc.isCreated());
}

QTEST_MAIN(TstMemDC)
#include "tst_memdc.moc"
