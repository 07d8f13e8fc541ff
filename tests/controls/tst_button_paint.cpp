// mgButton: caption and picture layout, shapes, and the painted face checked at the points that
// matter (edges, face, focus mark, disabled look, pictures, gradients).
#include "mgButton.h"
#include "mgColor.h"
#include <QSignalSpy>
#include <QTest>

namespace {

// The colour of a stored 0x00BBGGRR value, to compare with canvas pixels.
QColor bgr(uint32_t v) { return mgColor::toQColor(v); }
QColor at(const mgButton &b, int x, int y) { return QColor(b.canvas().pixel(x, y)); }

QRect textExtent(const mgButton &b, const QString &text, int width, int height)
{
    QString t = text;
    t.replace("||", "\r\n");
    return QFontMetrics(b.captionFont())
        .boundingRect(QRect(0, 0, width, height), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, t);
}

QImage magentaPicture()
{
    // 32 x 32 on magenta, a black square in the middle and one almost-magenta pixel.
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 8; y < 24; ++y)
        for (int x = 8; x < 24; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    img.setPixel(2, 30, qRgb(0xFD, 0x02, 0xFC));
    return img;
}

} // namespace

class TstButtonPaint : public QObject {
    Q_OBJECT
private slots:
    void centredCaption();
    void twoLineCaption();
    void pictureBesideCaptionIsCentredAsAGroup();
    void largePictureIsFittedAndCentred();
    void style0Bevel_data();
    void style0Bevel();
    void defaultLookDrawsFocusMark();
    void disabledCaptionIsGrey();
    void style2HoverRing();
    void style3FocusOutline();
    void style7HoverColourIsNotStored();
    void gradientFace();
    void zeroSizeFacePaintsNothing();
    void slantedShapes();
    void cornerCutsFollowEnabledState();
    void transparentPicture();
    void disabledPictureIsGreyed();
    void pictureShapeFollowsThePicture();
    void customClickMovesTheButton();
    void style5ShowsEdgesOnlyUnderThePointer();
    void windowsFontsMapToInstalledOnes();
    void captionRelief();
    void ovalButtonIsFramedWhileHovered();
};

void TstButtonPaint::centredCaption()
{
    mgButton b("Save");
    b.resize(100, 30);
    const QRect ext = textExtent(b, "Save", 100 - 8, 30 - 8);
    const QRect r = b.captionRect();
    QCOMPARE(r.width(), ext.width());
    QCOMPARE(r.left(), (100 - ext.width()) / 2);
    QCOMPARE(r.top(), std::max(4, (30 - ext.height()) / 2));
}

void TstButtonPaint::twoLineCaption()
{
    mgButton one("Save"), two("Save||Close");
    for (mgButton *b : {&one, &two})
        b->resize(100, 60);
    const int line = QFontMetrics(one.captionFont()).lineSpacing();
    QVERIFY(two.captionRect().height() >= 2 * line - 1);
    QVERIFY(one.captionRect().height() < 2 * line - 1);
    // A single bar stays a character.
    mgButton bar("A|B");
    bar.resize(100, 60);
    QCOMPARE(bar.captionRect().height(), one.captionRect().height());
}

void TstButtonPaint::pictureBesideCaptionIsCentredAsAGroup()
{
    mgButton b("Print");
    b.resize(120, 30);
    b.setPicture(mgPicture::fromImage(magentaPicture()));
    b.setPictureAlign(1);            // left of the caption, picture size 16
    const QRect cap = b.captionRect(), pic = b.pictureRect();
    QCOMPARE(pic.size(), QSize(16, 16));
    QCOMPARE(cap.left() - (pic.right() + 1), 4);     // a 4-pixel gap
    const int leftMargin = pic.left(), rightMargin = 120 - (cap.right() + 1);
    QVERIFY(std::abs(leftMargin - rightMargin) <= 1);
    QCOMPARE(pic.top(), (30 - 16) / 2);

    // Picture at the left edge: the caption is centred in the rest.
    b.setPictureAlign(0);
    QCOMPARE(b.pictureRect().left(), 4);
    const int tw = b.captionRect().width();
    QCOMPARE(b.captionRect().left(), (120 - 16 - tw) / 2 + 16);
}

void TstButtonPaint::largePictureIsFittedAndCentred()
{
    mgButton b;
    b.resize(100, 30);
    b.setPicture(mgPicture::fromImage(magentaPicture()));
    b.setPictureSize(4);             // 48: fitted into the face less 6 pixels a side
    QCOMPARE(b.pictureRect(), QRect(41, 6, 18, 18));
    QCOMPARE(b.preparedPicture().size(), QSize(18, 18));
    b.setPictureSize(3);             // 40: the face less a 3-pixel border
    QCOMPARE(b.pictureRect(), QRect(3, 3, 94, 24));
}

void TstButtonPaint::style0Bevel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("value");
    QTest::addColumn<uint>("outerLeft");
    QTest::addColumn<uint>("outerRight");
    QTest::addColumn<uint>("middleLeft");
    QTest::addColumn<uint>("middleRight");
    // At rest: raised. A ticked check box: sunken.
    QTest::newRow("command at rest") << 0 << false << 0xFFFFFFu << 0x000000u << 0xE9E9E9u << 0x808080u;
    QTest::newRow("ticked check box") << 1 << true << 0x000000u << 0xFFFFFFu << 0xDFDFDFu << 0xE9E9E9u;
}

void TstButtonPaint::style0Bevel()
{
    QFETCH(int, mode);
    QFETCH(bool, value);
    QFETCH(uint, outerLeft);
    QFETCH(uint, outerRight);
    QFETCH(uint, middleLeft);
    QFETCH(uint, middleRight);
    mgButton b("OK");
    b.resize(75, 23);
    b.setMode(mode);
    b.setValue(value);
    QCOMPARE(at(b, 0, 10), bgr(outerLeft));
    QCOMPARE(at(b, 30, 0), bgr(outerLeft));
    QCOMPARE(at(b, 74, 10), bgr(outerRight));
    QCOMPARE(at(b, 30, 22), bgr(outerRight));
    QCOMPARE(at(b, 73, 10), bgr(middleRight));
    QCOMPARE(at(b, 1, 10), bgr(middleLeft));   // no middle ring left in the set look: the face
    QCOMPARE(at(b, 3, 3), bgr(value ? b.checkedFaceColor() : b.faceColor()));
}

void TstButtonPaint::defaultLookDrawsFocusMark()
{
    mgButton b("OK");
    b.resize(75, 23);
    const QColor face = bgr(b.faceColor());
    QCOMPARE(at(b, 4, 4), face);
    b.setDefault(true);   // no other command button has the focus: the default look
    QVERIFY(b.stateFlags() & mgButton::ShowsDefault);
    // Black outer ring on every side, and a dotted mark that inverts the face.
    QCOMPARE(at(b, 0, 10), QColor(Qt::black));
    QCOMPARE(at(b, 30, 0), QColor(Qt::black));
    const QColor inverted(255 - face.red(), 255 - face.green(), 255 - face.blue());
    QCOMPARE(at(b, 4, 4), inverted);
    QCOMPARE(at(b, 5, 4), face);
    QCOMPARE(at(b, 6, 4), inverted);
    // Without the focus mark property the default look goes.
    b.setShowFocusRect(false);
    QCOMPARE(at(b, 4, 4), face);
}

void TstButtonPaint::disabledCaptionIsGrey()
{
    mgButton b("WWWW");
    b.resize(90, 30);
    b.setEnabled(false);
    int grey = 0, black = 0;
    const QRect r = b.captionRect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = at(b, x, y);
            grey += c == QColor(0x80, 0x80, 0x80);
            black += c.lightness() < 40;
        }
    QVERIFY(grey > 10);
    QCOMPARE(black, 0);
}

void TstButtonPaint::style2HoverRing()
{
    mgButton b("Go");
    b.resize(75, 23);
    b.setButtonStyle(2);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    QCOMPARE(at(b, 2, 10), bgr(0x6BCBFF));    // inner left
    QCOMPARE(at(b, 73, 10), bgr(0x31B2FF));   // middle right
    QCOMPARE(at(b, 0, 10), bgr(0x733C00));    // outer
    // Disabled: only the outer ring, in a shade of the face.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    b.setEnabled(false);
    QCOMPARE(at(b, 0, 10), bgr(mgColor::shadeBy(b.faceColor(), -84, true)));
    QCOMPARE(at(b, 2, 10), bgr(mgColor::shadeBy(b.faceColor(), -24, true)));   // the face a shade darker
}

void TstButtonPaint::style3FocusOutline()
{
    mgButton b("OK");
    b.resize(100, 30);
    b.setButtonStyle(3);
    b.setDefault(true);
    const QRect cap = b.captionRect();
    QCOMPARE(at(b, cap.left() - 2, cap.top() - 2), bgr(0xCC9999));
    QCOMPARE(at(b, cap.left() - 2, cap.bottom()), bgr(0xCC9999));
    // Pressing never moves the caption in this style.
    const QRect before = b.captionRect();
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 15), QPointF(50, 15), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 15), QPointF(50, 15), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    QCOMPARE(at(b, cap.left() - 2, cap.top() - 2), bgr(0xCC9999));
    QCOMPARE(b.captionRect(), before);
    QCOMPARE(at(b, 50, 2), bgr(b.faceShade()));
}

void TstButtonPaint::style7HoverColourIsNotStored()
{
    mgButton b("Go");
    b.resize(75, 23);
    b.setButtonStyle(7);
    b.setMode(1);
    b.setValue(true);
    const uint32_t stored = b.hoverForeColor();
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    b.refresh();
    QCOMPARE(b.hoverForeColor(), stored);
    mgPropertyBag bag;
    b.writeProperties(bag);
    QVERIFY(!bag.contains("cFHover"));
}

void TstButtonPaint::gradientFace()
{
    mgButton b;
    b.resize(40, 30);
    b.setButtonStyle(5);   // no edges at rest
    b.setBackColor(0x000000);
    b.setGradientColor(0xFFFFFF);
    b.setGradientMode(1);  // left to right
    const auto ramp = mgColor::gradient(40, 0x000000, 0xFFFFFF);
    QCOMPARE(at(b, 0, 15), bgr(ramp[0]));
    QCOMPARE(at(b, 20, 15), bgr(ramp[20]));
    QCOMPARE(at(b, 39, 15), bgr(ramp[39]));
    b.setGradientMode(4);  // bottom to top
    const auto rows = mgColor::gradient(30, 0x000000, 0xFFFFFF);
    QCOMPARE(at(b, 20, 29), bgr(rows[0]));
    QCOMPARE(at(b, 20, 0), bgr(rows[29]));
}

void TstButtonPaint::zeroSizeFacePaintsNothing()
{
    for (int style = 0; style <= 7; ++style) {
        mgButton b("x");
        b.setButtonStyle(style);
        b.setGradientMode(style % 4 + 1);
        b.resize(40, 0);
        b.refresh();
        b.resize(0, 0);
        b.setMode(1);
        b.setValue(true);
        QVERIFY(b.canvas().isNull());
        b.resize(1, 1);   // one band: its start colour
        b.refresh();
        QCOMPARE(b.canvas().size(), QSize(1, 1));
    }
}

void TstButtonPaint::slantedShapes()
{
    mgButton one("A");
    one.resize(60, 23);
    one.setButtonShape(1);
    QCOMPARE(one.bottomLeftX(), 24);
    QCOMPARE(one.topRightX(), 60);
    QVERIFY(!one.shapeContains({2, 20}));
    QVERIFY(one.shapeContains({30, 10}));

    mgButton three("B");
    three.resize(20, 23);
    three.setButtonShape(3);
    QCOMPARE(three.width(), 30);   // grown until the slants leave 5 pixels
    QCOMPARE(three.topRightX(), 6);
    QCOMPARE(three.bottomLeftX(), 24);
    QCOMPARE(three.canvas().size(), QSize(30, 23));
}

void TstButtonPaint::cornerCutsFollowEnabledState()
{
    mgButton b("A");
    b.resize(60, 23);
    b.setButtonStyle(3);
    QVERIFY(!b.shapeContains({0, 22}));
    QVERIFY(!b.shapeContains({59, 0}));
    QVERIFY(b.shapeContains({0, 0}));
    b.setEnabled(false);
    QVERIFY(b.shapeContains({0, 22}));
    QVERIFY(b.shapeContains({59, 0}));
}

void TstButtonPaint::transparentPicture()
{
    mgButton b;
    b.resize(100, 42);
    b.setBackColor(0x00FFFF00);   // cyan face
    b.setPicture(mgPicture::fromImage(magentaPicture()));
    b.setPictureSize(2);          // 32 pixels, at the left edge
    const QRect r = b.pictureRect();
    QCOMPARE(r.size(), QSize(32, 32));
    // The prepared copy holds the transparent colour exactly where the picture was close to it.
    QCOMPARE(QColor(b.preparedPicture().pixel(2, 30)), QColor(255, 0, 255));
    // Transparent pixels show the face; the opaque ones the picture.
    QCOMPARE(at(b, r.left() + 1, r.top() + 1), bgr(0x00FFFF00));
    QCOMPARE(at(b, r.left() + 2, r.top() + 30), bgr(0x00FFFF00));
    QCOMPARE(at(b, r.left() + 16, r.top() + 16), QColor(Qt::black));
}

void TstButtonPaint::disabledPictureIsGreyed()
{
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setPixel(0, 0, qRgb(255, 0, 255));   // the transparent colour
    for (int x = 4; x < 12; ++x)
        img.setPixel(x, 8, qRgb(0, 0, 0));
    mgButton b;
    b.resize(60, 30);
    b.setBackColor(0x00C0E0A0);
    b.setPicture(mgPicture::fromImage(img));
    b.setEnabled(false);
    const QRect r = b.pictureRect();
    QCOMPARE(at(b, r.left() + 6, r.top() + 8), QColor(0x80, 0x80, 0x80));   // black becomes grey
    QCOMPARE(at(b, r.left() + 6, r.top() + 3), bgr(0x00C0E0A0));            // white leaves the face as it is
    b.setEnabled(true);
    QCOMPARE(at(b, r.left() + 6, r.top() + 8), QColor(Qt::black));
}

void TstButtonPaint::pictureShapeFollowsThePicture()
{
    // A blue disc on magenta, 64 x 32: the button takes the picture's proportions and its outline.
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 32) * (x - 32) + (y - 16) * (y - 16) <= 14 * 14)
                img.setPixel(x, y, qRgb(0, 0, 200));
    mgButton b;
    b.resize(100, 100);
    b.setPicture(mgPicture::fromImage(img));
    b.setButtonShape(7);
    QCOMPARE(b.size(), QSize(100, 50));
    QVERIFY(b.shapeContains({50, 25}));
    QVERIFY(!b.shapeContains({2, 2}));
    QVERIFY(!b.shapeContains({97, 48}));
    QVERIFY(!b.edgeRegion().isEmpty());
    QVERIFY(b.edgeRegion().boundingRect().width() < b.mask().boundingRect().width());
}

void TstButtonPaint::customClickMovesTheButton()
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 4; y < 28; ++y)
        for (int x = 4; x < 28; ++x)
            img.setPixel(x, y, qRgb(0, 120, 0));
    QWidget host;
    mgButton b(&host);
    b.setGeometry(20, 30, 40, 40);
    b.setPicture(mgPicture::fromImage(img));
    b.setButtonShape(8);
    b.setCustomClick(4);   // down and right while pressed
    const QRect before = b.geometry();
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    QCOMPARE(b.pos(), before.topLeft() + QPoint(1, 1));
    QCOMPARE(b.size(), before.size());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &release);
    QCOMPARE(b.geometry(), before);

    b.setMode(1);          // check boxes never move
    QApplication::sendEvent(&b, &press);
    QCOMPARE(b.geometry(), before);
}

void TstButtonPaint::style5ShowsEdgesOnlyUnderThePointer()
{
    mgButton b("Flat");
    b.resize(80, 24);
    b.setButtonStyle(5);
    const QColor face = bgr(b.faceColor());
    QCOMPARE(at(b, 0, 12), face);                 // at rest: no edges at all
    QCOMPARE(at(b, 79, 12), face);
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(10, 10), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    QCOMPARE(at(b, 0, 12), QColor(Qt::white));    // pointer over: a raised 1-pixel frame
    QCOMPARE(at(b, 79, 12), QColor(0x80, 0x80, 0x80));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &press);
    QCOMPARE(at(b, 0, 12), QColor(0x80, 0x80, 0x80));   // pressed: sunken
    QCOMPARE(at(b, 79, 12), QColor(Qt::white));
}

void TstButtonPaint::windowsFontsMapToInstalledOnes()
{
    mgButton b("Save");
    b.setFont(QFont("Arial", 8));
    QCOMPARE(QFontInfo(b.captionFont()).family(), QString("Liberation Sans"));
    QCOMPARE(b.captionFont().pixelSize(), 11);   // 8 points at 96 pixels per inch
    b.setFont(QFont("Tahoma", 10));
    QCOMPARE(QFontInfo(b.captionFont()).family(), QString("DejaVu Sans"));
    QCOMPARE(b.captionFont().pixelSize(), 13);
    // The layout follows the font's own metrics.
    b.resize(120, 30);
    QCOMPARE(b.captionRect().width(), QFontMetrics(b.captionFont()).horizontalAdvance("Save"));
}

void TstButtonPaint::captionRelief()
{
    // Embossed: the darker shade up-left of the text, the lighter one down-right.
    mgButton b("MMMM");
    b.resize(100, 30);
    b.setBackColor(0x808080);
    b.setForeColor(0x000000);
    b.setCaptionStyle(1);
    // Text is smoothed, so the light shade (the only thing lighter than the face) is counted by
    // its lightness.
    const QColor dark = bgr(0x585858);
    int darkCount = 0, lightCount = 0;
    const QRect r = b.captionRect().adjusted(-2, -2, 2, 3);
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            darkCount += at(b, x, y) == dark;
            lightCount += at(b, x, y).lightness() > 0x90;
        }
    QVERIFY(darkCount > 5);
    QVERIFY(lightCount > 5);
    // The relief makes the caption box 2 pixels larger each way.
    mgButton flat("MMMM");
    flat.resize(100, 30);
    QCOMPARE(b.captionRect().width(), flat.captionRect().width() + 2);
}

void TstButtonPaint::ovalButtonIsFramedWhileHovered()
{
    mgButton b("Oval");
    b.resize(90, 30);
    b.setButtonStyle(2);
    b.setButtonShape(4);
    QVERIFY(!b.shapeContains({0, 0}));
    QVERIFY(b.shapeContains({45, 15}));
    QMouseEvent move(QEvent::MouseMove, QPointF(45, 15), QPointF(45, 15), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&b, &move);
    // The frame is laid over the copied canvas, along the inner ellipse.
    const QImage shown = b.grab().toImage();
    int framed = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            framed += QColor(shown.pixel(x, y)) == bgr(0x96E7);
    QVERIFY(framed > 50);
    QCOMPARE(QColor(shown.pixel(1, 15)), bgr(0x96E7));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &leave);
    const QImage after = b.grab().toImage();
    QVERIFY(QColor(after.pixel(1, 15)) != bgr(0x96E7));
}

QTEST_MAIN(TstButtonPaint)
#include "tst_button_paint.moc"
