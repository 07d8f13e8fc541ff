// mgButton: property rules, access keys, hover colour locks, colour arithmetic and the stored
// settings of a host's design.
#include "mgButton.h"
#include "mgColor.h"
#include <QSignalSpy>
#include <QTest>

// Checks the button and its colour helpers through their public calls: a slot builds its own
// buttons, drives setters and compares what the getters report. Slots whose name has a _data
// partner run once per row of that partner's table, fetching the columns by name. No state passes
// from one slot to another, so a slot can be changed or run alone. Within a slot the order of
// calls matters often, because one setter can change, refuse or reset what another one set. The
// later slots carry the same settings through a property bag and its JSON form.
class TstButtonProperties : public QObject {
    Q_OBJECT
private slots:
    void startValues();
    void outOfRangeValuesAreIgnored_data();
    void outOfRangeValuesAreIgnored();
    void accessKeyFromCaption_data();
    void accessKeyFromCaption();
    void pictureSizeAndAlignment();
    void pictureShapesNeedABitmap();
    void modeAndValue();
    void hoverColourLocks();
    void delayedDrawingHoldsRedraws();
    void shadeColor_data();
    void shadeColor();
    void shadeColorAvoidsExtremesAndEnds();
    void derivedFaceColours_data();
    void derivedFaceColours();
    void gradientRamp();
    void storedSettingsRoundTrip();
    void storedSettingsDefaults();
    void badStoredValueChangesNothing();
};

void TstButtonProperties::startValues()
{
    // The host is declared before the button, so the button is destroyed first. In the other order
    // the host's destructor would delete a child that lives on the stack.
    QWidget host;
    mgButton b("OK", &host);
    QCOMPARE(b.caption(), QString("OK"));
    QCOMPARE(b.captionAlign(), 2);
    QCOMPARE(b.buttonStyle(), 0);
    QCOMPARE(b.buttonShape(), 0);
    QCOMPARE(b.mode(), 0);
    QCOMPARE(b.value(), false);
    QVERIFY(b.showFocusRect());
    QCOMPARE(b.backColor(), uint32_t(0x8000000F));
    QCOMPARE(b.foreColor(), uint32_t(0x80000012));
    QCOMPARE(b.hoverBackColor(), uint32_t(0x8000000F));
    QCOMPARE(b.hoverForeColor(), uint32_t(0x80000012));
    QCOMPARE(b.hoverColorLocks(), 0);
    QCOMPARE(b.focusPolicy(), Qt::StrongFocus);
    // The face resolves the button-face system colour through the fixed table.
    QCOMPARE(b.faceColor(), uint32_t(0xF0F0F0));
    // A new button reads PictureSize 0 and from then on holds 16 pixels.
    QCOMPARE(b.pictureSizePixels(), 0);
    // This read is itself the step that moves the pixel size from 0 to 16, so the three checks
    // must stay in this order.
    QCOMPARE(b.pictureSize(), 0);
    QCOMPARE(b.pictureSizePixels(), 16);
}

void TstButtonProperties::outOfRangeValuesAreIgnored_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<int>("value");
    // Rows sit outside the accepted range, several of them by one step: style 7, mode 2, caption
    // align 2 and shape 8 are accepted in other slots, and 8, 3, 3 and 9 are refused here.
    QTest::newRow("style 8") << "ButtonStyle" << 8;
    QTest::newRow("style -1") << "ButtonStyle" << -1;
    QTest::newRow("mode 3") << "Mode" << 3;
    QTest::newRow("caption align 3") << "CaptionAlign" << 3;
    QTest::newRow("picture align 6") << "PictureAlign" << 6;
    QTest::newRow("gradient 5") << "GradientMode" << 5;
    QTest::newRow("shape 9") << "ButtonShape" << 9;
    QTest::newRow("custom click 9") << "CustomClick" << 9;
    QTest::newRow("picture size 5") << "PictureSize" << 5;
}

void TstButtonProperties::outOfRangeValuesAreIgnored()
{
    QFETCH(QString, property);
    QFETCH(int, value);
    mgButton b("Go");
    // The whole stored design is compared before and after, which also catches a refused value
    // that changes some other property.
    mgPropertyBag before, after;
    b.writeProperties(before);
    QStringList reports;
    connect(&b, &mgButton::propertyChanged, [&](const QString &k) { reports << k; });
    // The count is taken after the button is built and written once, so only the setter under test
    // can raise it.
    const int redraws = b.redrawCount();
    // A property name used in the rows needs its own branch here. An unmatched name would call no
    // setter, and the row would then pass without testing anything.
    if (property == "ButtonStyle") b.setButtonStyle(value);
    else if (property == "Mode") b.setMode(value);
    else if (property == "CaptionAlign") b.setCaptionAlign(value);
    else if (property == "PictureAlign") b.setPictureAlign(value);
    else if (property == "GradientMode") b.setGradientMode(value);
    else if (property == "ButtonShape") b.setButtonShape(value);
    else if (property == "CustomClick") b.setCustomClick(value);
    else if (property == "PictureSize") b.setPictureSize(value);
    b.writeProperties(after);
    QCOMPARE(after.toJson(), before.toJson());
    QVERIFY(reports.isEmpty());
    QCOMPARE(b.redrawCount(), redraws);
}

void TstButtonProperties::accessKeyFromCaption_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("key");
    QTest::newRow("&Save") << QStringList{"&Save"} << "S";
    // The key is empty only because this button never had one. The last row shows that a doubled
    // ampersand leaves an earlier key in place.
    QTest::newRow("doubled ampersand only") << QStringList{"Save && Close"} << "";
    // The pair after A is skipped as a literal ampersand, and the search goes on to the single one
    // before C.
    QTest::newRow("doubled then single") << QStringList{"A&&B&C"} << "C";
    // A single ampersand with nothing after it clears the key, unlike a caption without one, which
    // leaves the old key alone.
    QTest::newRow("ampersand last") << QStringList{"&Save", "Save &"} << "";
    QTest::newRow("no ampersand keeps the old key") << QStringList{"&Save", "Update"} << "S";
    QTest::newRow("doubled keeps the old key") << QStringList{"&Print", "Save && Close"} << "P";
}

void TstButtonProperties::accessKeyFromCaption()
{
    QFETCH(QStringList, captions);
    QFETCH(QString, key);
    mgButton b;
    // The captions go to the same button in turn, so a row with two of them shows what the second
    // does to the key left by the first.
    for (const QString &c : captions)
        b.setCaption(c);
    QCOMPARE(b.accessKeys(), key);
    QCOMPARE(b.caption(), captions.last());
}

void TstButtonProperties::pictureSizeAndAlignment()
{
    mgButton b("Save");
    b.resize(100, 30);
    // Size numbers are indexes and not pixels: 3 stands for 40 here, while 0 gives 16 and 1 gives
    // 24 in other slots.
    b.setPictureSize(3);
    QCOMPARE(b.pictureSizePixels(), 40);
    QCOMPARE(b.pictureSize(), 3);

    // Picture above the caption forces a centred caption; with a picture a left caption is
    // refused, without one it is taken.
    b.setCaptionAlign(0);
    // Caption align was set to 0 while there was no picture, so the 2 read after the picture calls
    // was forced by them and not left over from the start.
    b.setPicture(mgPicture::fromImage(QImage(16, 16, QImage::Format_RGB32)));
    b.setPictureAlign(4);
    QCOMPARE(b.captionAlign(), 2);
    b.setCaptionAlign(0);
    QCOMPARE(b.captionAlign(), 2);
    // Taking the picture away lifts the refusal. The caption align is then set to 0 again so that
    // the slanted shape below has something to change.
    b.setPicture(mgPicture());
    b.setCaptionAlign(0);
    QCOMPARE(b.captionAlign(), 0);

    // A slanted shape always centres the caption.
    b.setButtonShape(1);
    QCOMPARE(b.captionAlign(), 2);
}

void TstButtonProperties::pictureShapesNeedABitmap()
{
    QImage bmp(32, 32, QImage::Format_RGB32);
    bmp.fill(Qt::white);
    mgButton b;
    b.resize(64, 64);
    b.setButtonShape(7);                      // no picture: refused
    QCOMPARE(b.buttonShape(), 0);
    QIcon icon(QPixmap::fromImage(bmp));
    b.setPicture(mgPicture::fromIcon(icon, {32, 32}));
    b.setButtonShape(8);                      // an icon: refused
    QCOMPARE(b.buttonShape(), 0);

    b.setPicture(mgPicture::fromImage(bmp));
    b.setPictureSize(2);
    b.setCaptionAlign(0);
    // The caption align was 0 just before this call, so the 2 checked below comes from the shape.
    b.setButtonShape(7);
    QCOMPARE(b.buttonShape(), 7);
    QCOMPARE(b.pictureSizePixels(), 48);
    QCOMPARE(b.captionAlign(), 2);
    // Index 1 would mean 24 pixels, so the 48 that remains shows the call had no effect.
    b.setPictureSize(1);                      // refused on a picture shape
    QCOMPARE(b.pictureSizePixels(), 48);

    b.setPicture(mgPicture::fromIcon(icon, {32, 32}));   // an icon turns the shape back
    QCOMPARE(b.buttonShape(), 0);
    b.setPicture(mgPicture::fromImage(bmp));
    // The icon has already put the shape back to 0, so a picture shape must be set afresh before
    // its removal can be tested. Shape 8 is used this time to cover the other one.
    b.setButtonShape(8);
    b.setPicture(mgPicture());                // removing the picture too
    QCOMPARE(b.buttonShape(), 0);
}

void TstButtonProperties::modeAndValue()
{
    mgButton b("Go");
    int clicks = 0;
    // The counter tells a click apart from a plain change of value, which the value alone could
    // not show for a command button.
    connect(&b, &mgButton::clicked, [&] { ++clicks; });
    b.setValue(true);                         // a command button clicks and stays False
    QCOMPARE(clicks, 1);
    QCOMPARE(b.value(), false);
    b.setMode(1);
    b.setValue(true);                         // a check box takes it silently
    QCOMPARE(clicks, 1);
    QCOMPARE(b.value(), true);
    b.setMode(0);                             // back to a command button clears it
    QCOMPARE(b.value(), false);
}

void TstButtonProperties::hoverColourLocks()
{
    mgButton b;
    // With lock 0 the hover back colour follows the back colour, and following it does not set a
    // lock.
    b.setBackColor(0x00C0FFFF);
    QCOMPARE(b.hoverBackColor(), uint32_t(0x00C0FFFF));
    QCOMPARE(b.hoverColorLocks(), 0);

    mgButton c;
    // Writing a hover colour sets its own lock bit: 1 for the back colour and 2 for the text
    // colour, so both together read 3.
    c.setHoverBackColor(0x00FF0000);
    QCOMPARE(c.hoverColorLocks(), 1);
    c.setHoverForeColor(0x000000FF);
    QCOMPARE(c.hoverColorLocks(), 3);
    c.setForeColor(0x00123456);               // lock 3: the hover colours stay
    QCOMPARE(c.hoverForeColor(), uint32_t(0x000000FF));

    mgButton g;
    g.setGradientColor(0x00404040);
    // The back colour was never set on this button, so the 0x00404040 read below can only have
    // come from the gradient colour.
    g.setGradientMode(2);                     // the hover face follows the gradient colour
    QCOMPARE(g.hoverBackColor(), uint32_t(0x00404040));
    g.setForeColor(0x00FFFFFF);
    QCOMPARE(g.hoverForeColor(), uint32_t(0x00FFFFFF));

    // Writing the value in effect does nothing.
    QStringList reports;
    connect(&g, &mgButton::propertyChanged, [&](const QString &k) { reports << k; });
    const int redraws = g.redrawCount();
    g.setForeColor(0x00FFFFFF);
    g.setEnabled(true);
    QVERIFY(reports.isEmpty());
    QCOMPARE(g.redrawCount(), redraws);

    // Resetting the colours: nothing at run time; in the designer every colour goes back to the
    // standard ones, the gradient off and both halves of the lock on.
    mgButton r;
    r.setBackColor(0x00336699);
    r.setForeColor(0x00FFFFFF);
    r.setGradientColor(0x00404040);
    r.setGradientMode(2);
    // Both locks are on and the hover back colour differs from the others, so the reset has to
    // clear the locks as well as the colours for the last checks to hold.
    r.setHoverColorLocks(3);
    r.setHoverBackColor(0x000000FF);
    r.setResetDefaultColors(true);
    QCOMPARE(r.backColor(), uint32_t(0x00336699));
    QCOMPARE(r.gradientMode(), 2);
    r.setDesignMode(true);
    r.setResetDefaultColors(true);
    QCOMPARE(r.backColor(), mgButton::ButtonFaceColor);
    QCOMPARE(r.gradientColor(), mgButton::ButtonFaceColor);
    QCOMPARE(r.foreColor(), mgButton::ButtonTextColor);
    QCOMPARE(r.gradientMode(), 0);
    QCOMPARE(r.hoverColorLocks(), 0);
    QCOMPARE(r.hoverBackColor(), r.backColor());
    QCOMPARE(r.hoverForeColor(), r.foreColor());
    // The property acts as a trigger: setting it to true runs the reset, and it still reads false
    // afterwards.
    QCOMPARE(r.resetDefaultColors(), false);
}

void TstButtonProperties::delayedDrawingHoldsRedraws()
{
    mgButton b("A");
    b.resize(80, 24);
    // Read after the resize, so a redraw caused by that is not counted.
    const int redraws = b.redrawCount();
    b.delayDrawing(true);
    b.setCaption("B");
    // Colours hold red in the low byte and blue in the high one (0x00BBGGRR), so this is pure red
    // and matches QColor(255, 0, 0) below.
    b.setBackColor(0x0000FF);
    b.setButtonStyle(3);
    b.setCaptionStyle(1);
    b.setPictureAlign(2);
    QCOMPARE(b.redrawCount(), redraws);
    // Ending the delay makes one redraw for the five changes together, and the pixel check shows
    // that this redraw used the new values.
    b.delayDrawing(false);
    QCOMPARE(b.redrawCount(), redraws + 1);
    QCOMPARE(QColor(b.canvas().pixel(b.width() / 2, 3)), QColor(255, 0, 0));
}

void TstButtonProperties::shadeColor_data()
{
    QTest::addColumn<uint>("color");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("scaleBlue");
    QTest::addColumn<uint>("expected");
    // The amount is added to each channel: 255 - 32 = 223, which is 0xDF.
    QTest::newRow("white darker") << 0xFFFFFFu << -32 << false << 0xDFDFDFu;
    QTest::newRow("grey darker") << 0x808080u << -16 << false << 0x707070u;
    // Red and green become 128 + 16 = 144 (0x90). Blue moves by its own share, and both scaled
    // rows fit blue * amount / 192 cut toward zero: 128 * 16 / 192 gives 10, so 138 (0x8A), and
    // 255 * -32 / 192 gives -42, so 213 (0xD5).
    QTest::newRow("grey lighter, blue scaled") << 0x808080u << 16 << true << 0x8A9090u;
    QTest::newRow("white, blue scaled") << 0xFFFFFFu << -32 << true << 0xD5DFDFu;
    QTest::newRow("grey +12") << 0x808080u << 12 << false << 0x8C8C8Cu;
    // Blue rises from 16 to 56 (0x38), while green and red would reach 280 and stop at 255 instead
    // of wrapping.
    QTest::newRow("clamped") << 0x10F0F0u << 40 << false << 0x38FFFFu;
}

void TstButtonProperties::shadeColor()
{
    QFETCH(uint, color);
    QFETCH(int, amount);
    QFETCH(bool, scaleBlue);
    QFETCH(uint, expected);
    QCOMPARE(mgColor::shade(color, amount, scaleBlue, false, false), uint32_t(expected));
}

void TstButtonProperties::shadeColorAvoidsExtremesAndEnds()
{
    // The amount is passed by reference and comes back as the value finally used. With the fourth
    // flag on, black darkened by 32 would stay black, so the sign turns and the result is 0 + 32 =
    // 0x20 per channel.
    int amount = -32;
    QCOMPARE(mgColor::shade(0x000000, amount, false, true, false), uint32_t(0x202020));
    QCOMPARE(amount, 32);
    // Turning the sign of 0 would change nothing, so 64 takes its place: 0 + 64 = 0x40.
    amount = 0;
    QCOMPARE(mgColor::shade(0x000000, amount, false, true, false), uint32_t(0x404040));
    QCOMPARE(amount, 64);
    // Amount 0 on white needs two turns: 0, then 64 (still white), then -64.
    amount = 0;
    QCOMPARE(mgColor::shade(0xFFFFFF, amount, false, true, false), uint32_t(0xBFBFBF));
    // Black one way and white the other: the call still ends.
    amount = 300;
    const uint32_t r = mgColor::shade(0x000000, amount, false, true, false);
    QVERIFY(r == 0 || r == 0xFFFFFF);
    // The assignment yields the variable itself, so it can still bind to the reference. The last
    // flag inverts the result: 0x102030 plus 10 per channel is 0x1A2A3A, and 0xFF minus each byte
    // gives 0xE5D5C5.
    QCOMPARE(mgColor::shade(0x102030, amount = 10, false, false, true), uint32_t(0xE5D5C5));
}

void TstButtonProperties::derivedFaceColours_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<uint>("face");
    QTest::addColumn<uint>("shade");
    QTest::addColumn<uint>("checked");
    // Back colour 0x00C0C0C0 in every style.
    QTest::newRow("style 0") << 0 << 0xC0C0C0u << 0xC0C0C0u << 0xDFDFDFu;
    // The face is 192 + 48 = 240 per channel. Darkening that by 32 with blue scaled gives 208
    // (0xD0) for red and green and 240 - 40 = 200 (0xC8) for blue.
    QTest::newRow("style 2") << 2 << 0xF0F0F0u << 0xC8D0D0u << 0xD5DFDFu;
    QTest::newRow("style 3") << 3 << 0xC0C0C0u << 0x8C8C8Cu << 0xABABABu;
    QTest::newRow("style 7") << 7 << 0xDFDFDFu << 0x707070u << 0x8A9090u;
}

void TstButtonProperties::derivedFaceColours()
{
    QFETCH(int, style);
    QFETCH(uint, face);
    QFETCH(uint, shade);
    QFETCH(uint, checked);
    mgButton b;
    b.setBackColor(0xC0C0C0);
    b.setButtonStyle(style);
    QCOMPARE(b.faceColor(), uint32_t(face));
    QCOMPARE(b.faceShade(), uint32_t(shade));
    QCOMPARE(b.checkedFaceColor(), uint32_t(checked));
}

void TstButtonProperties::gradientRamp()
{
    const auto ramp = mgColor::gradient(10, 0x000000, 0xFFFFFF);
    QCOMPARE(ramp.size(), 10);
    QCOMPARE(ramp.first(), uint32_t(0));
    // The last band falls one step short of the end colour in each channel, so callers cannot
    // count on an exact match there.
    QCOMPARE(ramp.last(), uint32_t(0xFEFEFE));   // single precision, truncated
    // One band is its start colour; none is empty (no division by zero).
    QCOMPARE(mgColor::gradient(1, 0x123456, 0xFFFFFF), QVector<uint32_t>{0x123456});
    QVERIFY(mgColor::gradient(0, 0, 0xFFFFFF).isEmpty());
}

void TstButtonProperties::storedSettingsRoundTrip()
{
    QWidget host;
    mgButton a("&Save||Now", &host);
    QImage pic(24, 24, QImage::Format_RGB32);
    pic.fill(QColor(255, 0, 255));
    // One pixel differs from the fill, so the check after loading proves that the image content
    // survived and not just its size or a flat colour.
    pic.setPixel(5, 5, qRgb(10, 20, 30));
    a.setButtonStyle(7);
    a.setCaptionAlign(1);
    a.setCaptionStyle(2);
    a.setBackColor(0x00C0FFFF);
    a.setGradientColor(0x00102030);
    a.setGradientMode(3);
    a.setForeColor(0x00FF0000);
    a.setHoverForeColor(0x000000FF);
    a.setShowFocusRect(false);
    a.setMode(1);
    // This must follow the mode. On a command button the call would only click and the value would
    // stay false.
    a.setValue(true);
    a.setCustomClick(4);
    a.setPicture(mgPicture::fromImage(pic));
    a.setPictureSize(1);
    a.setPictureAlign(3);
    a.setFontStyle(2 + 4);
    a.setEnabled(false);
    a.setMousePointer(11);
    mgPropertyBag bag;
    a.writeProperties(bag);
    bool ok = false;
    // Going through JSON, and not handing over the bag itself, tests that the values, picture
    // included, survive as text.
    const mgPropertyBag back = mgPropertyBag::fromJson(bag.toJson(), &ok);
    QVERIFY(ok);

    QWidget host2;
    mgButton b(&host2);
    QVERIFY(b.readProperties(back));
    QCOMPARE(b.caption(), a.caption());
    QCOMPARE(b.accessKeys(), QString("S"));
    QCOMPARE(b.buttonStyle(), 7);
    QCOMPARE(b.captionAlign(), 1);
    QCOMPARE(b.captionStyle(), 2);
    QCOMPARE(b.backColor(), uint32_t(0x00C0FFFF));
    QCOMPARE(b.gradientColor(), uint32_t(0x00102030));
    QCOMPARE(b.gradientMode(), 3);
    QCOMPARE(b.foreColor(), uint32_t(0x00FF0000));
    QCOMPARE(b.hoverForeColor(), uint32_t(0x000000FF));
    // The hover back colour was not set directly but follows from other settings, so it is
    // compared with the first button and not with a fixed number.
    QCOMPARE(b.hoverBackColor(), a.hoverBackColor());
    QCOMPARE(b.hoverColorLocks(), a.hoverColorLocks());
    QCOMPARE(b.showFocusRect(), false);
    QCOMPARE(b.mode(), 1);
    QCOMPARE(b.value(), true);
    QCOMPARE(b.customClick(), 4);
    QCOMPARE(b.pictureSizePixels(), 24);
    QCOMPARE(b.pictureAlign(), 3);
    QCOMPARE(b.fontStyle(), 6);
    QCOMPARE(b.isEnabled(), false);
    QCOMPARE(b.mousePointer(), 11);
    QCOMPARE(b.picture().image().pixel(5, 5), qRgb(10, 20, 30));

    // Saving the loaded button again gives the same design.
    mgPropertyBag again;
    b.writeProperties(again);
    // Equal name lists show that the loaded button leaves out the same defaults as the first one
    // did.
    QCOMPARE(again.names(), bag.names());
}

void TstButtonProperties::storedSettingsDefaults()
{
    // A value equal to its default is left out; a button at 2 writes no "CapAlign", one at 0 does.
    mgButton b("x");
    mgPropertyBag bag;
    b.writeProperties(bag);
    QVERIFY(!bag.contains("CapAlign"));
    QVERIFY(!bag.contains("Focus"));
    // These four are written even though nothing but the caption was given, so a missing key
    // cannot be assumed for them.
    QVERIFY(bag.contains("Mode") && bag.contains("Value") && bag.contains("cBack") && bag.contains("Font"));
    b.setCaptionAlign(0);
    b.writeProperties(bag);
    QCOMPARE(bag.read("CapAlign").toInt(), 0);

    // Missing keys read as their defaults; names compare without regard to case.
    mgPropertyBag design;
    design.write("caption", QString("Close"));
    design.write("cfhover", uint(0x000000FF));
    design.write("MODE", 2);
    QWidget host;
    mgButton c(&host);
    // Moves the align off its default first. The 2 read after loading then proves that a missing
    // key resets the property and does not leave it as it was.
    c.setCaptionAlign(0);
    QVERIFY(c.readProperties(design));
    QCOMPARE(c.caption(), QString("Close"));
    QCOMPARE(c.captionAlign(), 2);
    QCOMPARE(c.hoverForeColor(), uint32_t(0x000000FF));
    QCOMPARE(c.mode(), 2);
    QCOMPARE(c.showFocusRect(), true);
    QCOMPARE(c.pictureSizePixels(), 16);
    QCOMPARE(c.gradientColor(), uint32_t(0x8000000F));
}

void TstButtonProperties::badStoredValueChangesNothing()
{
    mgPropertyBag design;
    // This value is valid, yet it must not reach the button, because the load as a whole fails on
    // the other key.
    design.write("Caption", QString("New"));
    design.write("BackStyle", QString("not a number"));
    mgButton b("Old");
    QString error;
    QVERIFY(!b.readProperties(design, &error));
    QVERIFY(error.contains("BackStyle"));
    QCOMPARE(b.caption(), QString("Old"));
    // A failed load must not leave drawing held back, or later changes to the button would not be
    // drawn.
    QCOMPARE(b.isDrawingDelayed(), false);
}

// Widgets and pixmaps need an application object, which this macro creates before running the
// slots. The moc include after it is needed because the class with Q_OBJECT is defined in a source
// file and not in a header.
QTEST_MAIN(TstButtonProperties)
#include "tst_button_properties.moc"
