// The menus' drawing routines, painted into images and checked at the pixels that matter.
#include "SystemColors.h"
#include "modDrawing.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace modDrawing;

namespace {
// Black marks what was not painted, so a test can also check that a routine kept out of a pixel.
QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}
// Looked up at run time, so the expected pixels follow the system colour table instead of fixed
// values.
QRgb sys(int index) { return SystemColors::system(index).rgb(); }
} // namespace

// The drawing routines take no painter: they use the one handed to SetMenuDC, which is shared
// state. The tests therefore set it, draw, end the painter before reading pixels, and set it back
// to null, since the painter is a local that dies with the test.
class TestMenuDrawing : public QObject {
    Q_OBJECT
private slots:
    void raisedEdge();
    void unselectedEdgeErases();
    void gradient();
    void centredText();
    void checkMark();
    void rectangleLeavesRightAndBottom();
    void transparentKey();
    void nothingWithoutSurface();
};

void TestMenuDrawing::raisedEdge()
{
    QImage img = canvas(120, 30);
    QPainter p(&img);
    SetMenuDC(&p);
    // The third number is the right edge and not a width: the lines run at 10 + 2 = 12 and 100 - 2
    // = 98, where a width of 100 would put the right one near 108.
    DrawItemEdge(10, 0, 100, 20, true, false);
    p.end();
    SetMenuDC(nullptr);
    const QRgb hi = sys(SystemColors::ButtonHighlight), sh = sys(SystemColors::ButtonShadow);
    for (int y = 1; y <= 20; ++y)
        QCOMPARE(img.pixel(12, y), hi);
    for (int x = 12; x <= 97; ++x)
        QCOMPARE(img.pixel(x, 0), hi);
    for (int y = 0; y <= 19; ++y)
        QCOMPARE(img.pixel(98, y), sh);
    for (int x = 13; x <= 98; ++x)
        QCOMPARE(img.pixel(x, 20), sh);
    // End points stay unpainted.
    QCOMPARE(img.pixel(98, 0), sh);   // the shadow's first point covers the highlight's end
    QCOMPARE(img.pixel(12, 21), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(99, 0), qRgb(0, 0, 0));
}

void TestMenuDrawing::unselectedEdgeErases()
{
    QImage img = canvas(60, 20);
    QPainter p(&img);
    SetMenuDC(&p);
    DrawItemEdge(0, 0, 50, 10, false, false);
    p.end();
    SetMenuDC(nullptr);
    // The lines lie 2 pixels inside each edge, at 0 + 2 and 50 - 2. On the black canvas the menu
    // colour proves that they were painted over and not just left out.
    QCOMPARE(img.pixel(2, 5), sys(SystemColors::Menu));
    QCOMPARE(img.pixel(48, 5), sys(SystemColors::Menu));
}

void TestMenuDrawing::gradient()
{
    // The colour number holds blue in its high byte: FF is blue 255, 80 is green 128 and 00 is
    // red.
    const QImage g = sideBarGradient(0x00FF8000, 4, 8);
    // The steps grow down the bar: the first two rows are equal, then blue falls by 1 and at the
    // end by 2.
    const int blue[] = {255, 255, 254, 253, 252, 250, 248};
    const int green[] = {128, 128, 127, 126, 125, 123, 121};
    for (int row = 0; row < 7; ++row) {
        const QRgb c = g.pixel(1, row);
        QCOMPARE(qBlue(c), blue[row]);
        QCOMPARE(qGreen(c), green[row]);
        QCOMPARE(qRed(c), 0);
    }
    // The last row is not painted: it keeps the button face.
    QCOMPARE(g.pixel(1, 7), sys(SystemColors::ButtonFace));
}

void TestMenuDrawing::centredText()
{
    const QFont f = menuFont(0);
    // A text of known width: find one 60 pixels wide is not needed, compute with its own width.
    const QString text = QStringLiteral("Reports");
    // Measured with the same font, so the expected position holds whichever font the machine
    // supplies.
    const int w = QFontMetrics(f).horizontalAdvance(text);
    QImage img = canvas(220, 30);
    QPainter p(&img);
    SetMenuDC(&p);
    Rect r{0, 0, 200, 20};
    DrawMenuText(0, 3, r, text, QString(), 0, 0xFFFFFF, true, 20, f);
    p.end();
    SetMenuDC(nullptr);
    // Centred in what remains beside the 20 pixel side bar: a text 60 wide would start at 20 +
    // (200 - 20 - 60) / 2 = 80. The rectangle is rewritten to the text's own place.
    QCOMPARE(r.Left, 20 + (200 - 20 - w) / 2);
    QCOMPARE(r.Right - r.Left, w);
    QCOMPARE(r.Top, 3);
    // Nothing is drawn left of the centred text.
    for (int x = 0; x < r.Left - 1; ++x)
        for (int y = 0; y < 30; ++y)
            QCOMPARE(img.pixel(x, y), qRgb(0, 0, 0));
}

void TestMenuDrawing::checkMark()
{
    QImage img = canvas(30, 30);
    QPainter p(&img);
    SetMenuDC(&p);
    DrawCheckMark(Rect{0, 0, 30, 20}, 0xFFFFFF, 0);
    p.end();
    SetMenuDC(nullptr);
    // Starting values outside the image: the first white pixel replaces all four, and an empty
    // picture fails at -1.
    int maxX = -1, maxY = -1, minX = 99, minY = 99;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (img.pixel(x, y) == qRgb(255, 255, 255)) {
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
                minX = std::min(minX, x);
                minY = std::min(minY, y);
            }
    QCOMPARE(maxY, 12);
    QCOMPARE(maxX, 13);
    QCOMPARE(minX, 7);
    QCOMPARE(minY, 7);
}

void TestMenuDrawing::rectangleLeavesRightAndBottom()
{
    QImage img = canvas(20, 20);
    QPainter p(&img);
    SetMenuDC(&p);
    p.setPen(QPen(Qt::red, 1));
    p.setBrush(Qt::blue);
    // The numbers are two corners, the second one excluded: columns 2 to 9 and rows 2 to 7 are
    // painted, with the painter's own pen and brush.
    DrawRect(2, 2, 10, 8);
    p.end();
    SetMenuDC(nullptr);
    QCOMPARE(img.pixel(2, 2), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(9, 7), qRgb(255, 0, 0));
    QCOMPARE(img.pixel(5, 5), qRgb(0, 0, 255));
    QCOMPARE(img.pixel(10, 5), qRgb(0, 0, 0));
    QCOMPARE(img.pixel(5, 8), qRgb(0, 0, 0));
}

void TestMenuDrawing::transparentKey()
{
    QImage src(4, 4, QImage::Format_RGB32);
    src.fill(qRgb(255, 0, 255));
    src.setPixel(1, 1, qRgb(10, 20, 30));
    // -1 asks the routine to take the key colour from the picture itself.
    long long key = -1;
    const QImage out = transparentCopy(src, key);
    QCOMPARE(key, 0xFF00FFLL);   // the top-left colour, written back
    QCOMPARE(qAlpha(out.pixel(0, 0)), 0);
    QCOMPARE(out.pixel(1, 1), qRgb(10, 20, 30));
}

void TestMenuDrawing::nothingWithoutSurface()
{
    SetMenuDC(nullptr);
    Rect r{0, 0, 10, 10};
    DrawRect(0, 0, 5, 5);
    DrawItemEdge(0, 0, 5, 5, true, true);
    // Without a surface even the rectangle must stay as it was, though this routine otherwise
    // writes the text's place into it.
    DrawMenuText(0, 0, r, QStringLiteral("x"), QString(), 0, 0, false, 0, menuFont(0));
    QCOMPARE(r.Left, 0);   // untouched
}

QTEST_MAIN(TestMenuDrawing)
#include "tst_menudrawing.moc"
