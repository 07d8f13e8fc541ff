// mgFlatBar: the edge lines after size changes, the back colour and its stored setting.
#include "mgFlatBar.h"
#include <QSignalSpy>
#include <QTest>

// Checks a bar that carries four horizontal edge lines, a back colour and a property bag setting,
// through its accessors and a grabbed image. Each test builds its own bar, so the tests share no
// state and need no order. Colours are numbers with red in the lowest byte: 0x000000FF is red. The
// line colours are fixed and do not follow the back colour.
class TstFlatBar : public QObject {
    Q_OBJECT
private slots:
    void linesFollowTheSize_data();
    void linesFollowTheSize();
    void resizedComesBeforeTheLinesMove();
    void backColourAndStoredSetting();
    void paintsBackAndLines();
};

void TstFlatBar::linesFollowTheSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("24 high") << 772 << 24 << QList<int>{0, 21, 22, 23};
    QTest::newRow("3 high") << 100 << 3 << QList<int>{0, 0, 1, 2};
    QTest::newRow("2 high") << 100 << 2 << QList<int>{0, -1, 0, 1};
}

void TstFlatBar::linesFollowTheSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QList<int>, rows);
    mgFlatBar bar;
    bar.resize(w, h);
    bar.show();   // a hidden widget hears of its size when shown
    const uint32_t colours[4] = {0x00D8E9EC, 0x00CCE2E6, 0x00C3DADE, 0x00BBCACD};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(bar.line(i).y1, rows[i]);
        QCOMPARE(bar.line(i).y2, rows[i]);
        QCOMPARE(bar.line(i).x1, 0);
        QCOMPARE(bar.line(i).x2, w);
        QCOMPARE(bar.line(i).colour, colours[i]);
    }
}

void TstFlatBar::resizedComesBeforeTheLinesMove()
{
    mgFlatBar bar;
    bar.resize(200, 24);
    bar.show();
    QList<int> seen;
    // The slot runs while resize() is still working and reads the old geometry, 23 and 200; 29 and
    // 300 hold once resize() returns.
    connect(&bar, &mgFlatBar::resized, [&] { seen << bar.line(3).y1 << bar.line(3).x2; });
    bar.resize(300, 30);
    QCOMPARE(seen, (QList<int>{23, 200}));
    QCOMPARE(bar.line(3).y1, 29);
    QCOMPARE(bar.line(3).x2, 300);
}

void TstFlatBar::backColourAndStoredSetting()
{
    mgFlatBar bar;
    QCOMPARE(bar.backColor(), uint32_t(0x00D8E9EC));   // a newly placed bar
    mgPropertyBag empty;
    QVERIFY(bar.readProperties(empty));
    QCOMPARE(bar.backColor(), uint32_t(0x8000000F));   // a design without the key
    mgPropertyBag bag;
    bar.writeProperties(bag);
    QVERIFY(!bag.contains("BackColor"));               // the default is left out
    mgFlatBar again;
    QVERIFY(again.readProperties(bag));
    QCOMPARE(again.backColor(), uint32_t(0x8000000F));

    bar.setBackColor(0x00FF8000);
    bar.writeProperties(bag);
    QVERIFY(again.readProperties(mgPropertyBag::fromJson(bag.toJson())));
    QCOMPARE(again.backColor(), uint32_t(0x00FF8000));
    QCOMPARE(again.line(0).colour, uint32_t(0x00D8E9EC));   // the lines keep their colours

    mgPropertyBag bad;
    // The lower-case key must still be found: an unmatched key would load the default and report
    // success, as the empty bag does.
    bad.write("backcolor", QString("blue"));
    QVERIFY(!again.readProperties(bad));
    QCOMPARE(again.backColor(), uint32_t(0x00FF8000));
}

void TstFlatBar::paintsBackAndLines()
{
    mgFlatBar bar;
    bar.resize(50, 10);
    bar.setBackColor(0x000000FF);   // red
    const QImage img = bar.grab().toImage();
    QCOMPARE(QColor(img.pixel(10, 5)), QColor(255, 0, 0));
    QCOMPARE(QColor(img.pixel(10, 0)), QColor(0xEC, 0xE9, 0xD8));
    QCOMPARE(QColor(img.pixel(49, 9)), QColor(0xCD, 0xCA, 0xBB));
    QCOMPARE(QColor(img.pixel(0, 7)), QColor(0xE6, 0xE2, 0xCC));
}

QTEST_MAIN(TstFlatBar)
#include "tst_flatbar.moc"
