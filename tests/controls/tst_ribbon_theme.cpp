// The ribbon's themes: colours, the compiled-in pictures with their exact sizes and transparency,
// the background picture for a host, and what a theme change reaches.
#include "RibbonTheme.h"
#include "SystemColors.h"
#include "mgRibbon.h"

#include <QSignalSpy>
#include <QTest>

#include <thread>

using E = RibbonEl;

namespace {

int transparentPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) == 0;
    return n;
}

QImage picture(int id, const QString &type)
{
    return RibbonTheme::LoadResourcePicture(id, type).toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor toColour(uint32_t value) { return SystemColors::translateOr(value, Qt::magenta); }

} // namespace

class TestRibbonTheme : public QObject {
    Q_OBJECT
private slots:
    void colours_data();
    void colours();
    void outOfRangeThemeIsBlack_data();
    void outOfRangeThemeIsBlack();
    void picturesHaveTheirSizes_data();
    void picturesHaveTheirSizes();
    void sharedPicturesAreTheSame();
    void picturesDecodedAheadAreThoseRead();
    void background();
    void themeReachesLaidOutElementsAtNextLayout();
    void drawnRibbon();
};

void TestRibbonTheme::colours_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<uint>("catCaption");
    QTest::addColumn<uint>("tabFore");
    QTest::addColumn<uint>("currentTabFore");
    QTest::addColumn<uint>("buttonCaption");
    QTest::addColumn<uint>("back");
    QTest::addColumn<uint>("fore");
    QTest::newRow("black") << 0 << 0xFFFFFFu << 0xFFFFFFu << 0x000000u << 0x80000008u << 0x464646u << 0xFFFFFFu;
    QTest::newRow("blue") << 1 << 0xB86A3Eu << 0x8B4215u << 0x8B4215u << 0x8B4215u << 0xDAB08Eu << 0x8B4215u;
    QTest::newRow("silver") << 2 << 0x6A625Cu << 0x6A625Cu << 0x6A625Cu << 0x6A625Cu << 0xDDD4D0u << 0x6A625Cu;
}

void TestRibbonTheme::colours()
{
    QFETCH(int, theme);
    QFETCH(uint, catCaption);
    QFETCH(uint, tabFore);
    QFETCH(uint, currentTabFore);
    QFETCH(uint, buttonCaption);
    QFETCH(uint, back);
    QFETCH(uint, fore);
    mgRibbon r;
    // Before any theme: the design colours, black tab captions, no pictures.
    QCOMPARE(r.BackColor(), 0x404040u);
    QCOMPARE(r.ForeColor(), 0x80000012u);
    QCOMPARE(r.TabForeColor(), 0u);
    QVERIFY(r.element(E::Barra2, 0)->picture.isNull());

    r.setTheme(theme);
    QCOMPARE(r.Theme(), theme);
    QCOMPARE(r.element(E::Cat_Caption, 0)->foreColor, catCaption);
    QCOMPARE(r.TabForeColor(), tabFore);
    QCOMPARE(r.CurrentTabForeColor(), currentTabFore);
    QCOMPARE(r.element(E::Button_Caption, 0)->foreColor, buttonCaption);
    QCOMPARE(r.BackColor(), back);
    QCOMPARE(r.ForeColor(), fore);
    QVERIFY(!r.element(E::Barra2, 0)->picture.isNull());

    // The tab strip takes the two tab colours.
    r.AddTab("1", "Main");
    r.AddTab("2", "Masters");
    r.Refresh();
    QCOMPARE(r.element(E::Tab_caption, 0)->foreColor, currentTabFore);
    QCOMPARE(r.element(E::Tab_caption, 1)->foreColor, tabFore);
}

void TestRibbonTheme::outOfRangeThemeIsBlack_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("3") << 3;
    QTest::newRow("-1") << -1;
    QTest::newRow("32767") << 32767;
    QTest::newRow("-32768") << -32768;
}

void TestRibbonTheme::outOfRangeThemeIsBlack()
{
    QFETCH(int, value);
    mgRibbon r;
    r.setTheme(2);
    r.setTheme(value);
    QCOMPARE(r.Theme(), 0);
    QCOMPARE(r.BackColor(), 0x464646u);
    QCOMPARE(r.element(E::Tab_left, 0)->picture.toImage(), picture(127, "BLACK").convertToFormat(
        r.element(E::Tab_left, 0)->picture.toImage().format()));
}

void TestRibbonTheme::picturesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("transparent");
    struct P { int id, w, h, clear; };
    const P table[] = {
        {101, 11, 142, 0}, {102, 7, 142, 0}, {103, 7, 142, 0}, {118, 15, 14, 0}, {119, 15, 14, 0},
        {120, 15, 14, 0}, {121, 4, 89, 0}, {122, 5, 89, 0}, {123, 5, 89, 0}, {124, 4, 89, 0}, {125, 4, 89, 0},
        {126, 5, 89, 0}, {127, 10, 24, 0}, {128, 18, 24, 0}, {129, 10, 24, 0}, {130, 10, 24, 0},
        {131, 37, 24, 0}, {132, 10, 24, 0}, {133, 5, 4, 6}, {134, 5, 4, 6}, {135, 3, 66, 2}, {136, 49, 66, 0},
        {137, 3, 66, 2}, {138, 3, 66, 2}, {139, 49, 66, 0}, {140, 3, 66, 2}};
    for (const char *type : {"BLACK", "BLUE", "SILVER"}) {
        for (const P &p : table)
            QTest::addRow("%s %d", type, p.id) << QString(type) << p.id << QSize(p.w, p.h) << p.clear;
        const QSize bg = QString(type) == "SILVER" ? QSize(1, 1) : QSize(499, 157);
        QTest::addRow("%s 141", type) << QString(type) << 141 << bg << 0;
    }
}

void TestRibbonTheme::picturesHaveTheirSizes()
{
    QFETCH(QString, type);
    QFETCH(int, id);
    QFETCH(QSize, size);
    QFETCH(int, transparent);
    const QImage img = picture(id, type);
    QVERIFY2(!img.isNull(), qPrintable(RibbonTheme::resourcePath(id, type)));
    QCOMPARE(img.size(), size);
    QCOMPARE(transparentPixels(img), transparent);
}

void TestRibbonTheme::sharedPicturesAreTheSame()
{
    for (int id = 135; id <= 140; ++id) {
        QCOMPARE(picture(id, "BLUE"), picture(id, "BLACK"));
        QCOMPARE(picture(id, "SILVER"), picture(id, "BLACK"));
    }
    for (int id : {133, 134})
        QCOMPARE(picture(id, "SILVER"), picture(id, "BLACK"));
    QVERIFY(RibbonTheme::LoadResourcePicture(104, "BLUE").isNull()); // no such picture
    QString error;
    QVERIFY(RibbonTheme::LoadResourcePicture(101, "GREEN", &error).isNull());
    QVERIFY(!error.isEmpty());
}

void TestRibbonTheme::picturesDecodedAheadAreThoseRead()
{
    // The blue theme's pictures decoded on another thread, as the program's start does: each picture given
    // afterwards is the one read from the program (pixels and transparency), a picture it does not hold is
    // still none, and the other themes are read as before.
    const std::vector<int> ids = RibbonTheme::pictureIds();
    std::vector<QPixmap> read;
    for (int id : ids)
        read.push_back(RibbonTheme::LoadResourcePicture(id, "BLUE"));
    const QImage black = picture(101, "BLACK");
    bool decoded = false;
    std::thread elsewhere([&decoded] { decoded = RibbonTheme::decodeAhead(1); });
    elsewhere.join();
    QVERIFY(decoded);
    for (size_t i = 0; i < ids.size(); ++i) {
        const QPixmap ahead = RibbonTheme::LoadResourcePicture(ids[i], "BLUE");
        QVERIFY2(!ahead.isNull(), qPrintable(QString::number(ids[i])));
        QCOMPARE(ahead.hasAlpha(), read[i].hasAlpha());
        QCOMPARE(ahead.toImage().convertToFormat(QImage::Format_ARGB32), read[i].toImage().convertToFormat(QImage::Format_ARGB32));
    }
    QVERIFY(RibbonTheme::LoadResourcePicture(104, "BLUE").isNull());
    QCOMPARE(picture(101, "BLACK"), black);
    QVERIFY(picture(101, "BLACK") != picture(101, "BLUE"));
}

void TestRibbonTheme::background()
{
    mgRibbon r;
    for (int t : {0, 1}) {
        r.setTheme(t);
        const QImage bg = r.LoadBackground().toImage();
        QCOMPARE(bg.size(), QSize(499, 157));
        // The lower area is the theme's surface colour, which the host takes as its back colour.
        QCOMPARE(QColor(bg.pixel(498, 156)), toColour(r.BackColor()));
        QVERIFY(QColor(bg.pixel(2, 2)).lightness() > toColour(r.BackColor()).lightness());
    }
    r.setTheme(2);
    const QImage silver = r.LoadBackground().toImage();
    QCOMPARE(silver.size(), QSize(1, 1));
    QCOMPARE(QColor(silver.pixel(0, 0)), QColor(182, 188, 206));
    // Each call makes a new picture of the current theme.
    QCOMPARE(r.LoadBackground().toImage(), silver);
}

void TestRibbonTheme::themeReachesLaidOutElementsAtNextLayout()
{
    mgRibbon r;
    r.setTheme(1);
    r.setImageList({QPixmap(32, 32)});
    r.AddTab("1", "Main");
    r.AddTab("2", "Masters");
    r.AddCat("g", "1", "G", false);
    r.AddCat("h", "1", "H", false);
    r.AddButton("b", "h", "B", 1);
    r.Refresh();
    const qint64 blueTab = r.element(E::Tab_right, 1)->picture.cacheKey();
    QCOMPARE(r.element(E::Tab_right, 0)->picture.cacheKey(), blueTab);

    r.setTheme(0);
    // Element 0 (the template) has the new picture; tab 1 keeps the old one until the next layout.
    QVERIFY(r.element(E::Tab_right, 0)->picture.cacheKey() != blueTab);
    QCOMPARE(r.element(E::Tab_right, 1)->picture.cacheKey(), blueTab);
    QCOMPARE(r.element(E::Cat_Caption, 1)->foreColor, 0xB86A3Eu);
    r.Refresh();
    QCOMPARE(r.element(E::Tab_right, 1)->picture.cacheKey(), r.element(E::Tab_right, 0)->picture.cacheKey());
    QCOMPARE(r.element(E::Cat_Caption, 1)->foreColor, 0xFFFFFFu);
    QCOMPARE(r.element(E::Button_Caption, 1)->foreColor, 0x80000008u);
    QCOMPARE(r.element(E::Tab_caption, 1)->foreColor, 0xFFFFFFu);
}

void TestRibbonTheme::drawnRibbon()
{
    mgRibbon r;
    r.setTheme(1);
    QPixmap red(32, 32);
    red.fill(Qt::red);
    r.setImageList({red});
    r.AddTab("1", "Main");
    r.AddTab("2", "Masters");
    r.AddCat("g", "1", "Students", false);
    r.AddButton("21", "g", "Student", 1);
    r.Refresh();
    r.resize(600, r.height());
    r.HoverButton(1);

    QImage img(r.size(), QImage::Format_ARGB32);
    r.render(&img);
    // The icon, on top of everything but its catcher.
    QCOMPARE(QColor(img.pixel(r.elementPixelRect(E::Button_Icon, 1).center())), QColor(Qt::red));
    // The lit button's face, just inside its left edge at mid height.
    const QRect body = r.elementPixelRect(E::Button_center, 1);
    QCOMPARE(img.pixel(body.left() + 1, body.top() + 5),
             picture(139, "BLUE").pixel(0, 5));
    // The selected tab's body and, right of the tabs, the background bar (its row 26 + y).
    const QRect tab = r.elementPixelRect(E::Tab_center, 0);
    QCOMPARE(img.pixel(tab.left() + 1, 22), picture(128, "BLUE").pixel(0, 22));
    QCOMPARE(img.pixel(590, 10), picture(101, "BLUE").pixel(5, 36));
    // Below the group band, past the groups: the bar's lowest row.
    QCOMPARE(img.pixel(590, r.height() - 1), picture(101, "BLUE").pixel(5, 141));
}

QTEST_MAIN(TestRibbonTheme)
#include "tst_ribbon_theme.moc"
