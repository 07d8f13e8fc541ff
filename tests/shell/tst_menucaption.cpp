// The menus' caption language, the side-bar description and the per-window menu records.
#include "MenuCaption.h"
#include "clsMyMenu.h"

#include <QSignalSpy>
#include <QTest>

using namespace MenuCaption;

// No main window is needed here: the tests hand caption strings to the MenuCaption functions and
// drive clsMyMenu objects directly. The parsing tests are tables of input and expected parts. The
// record tests depend on order, because SetMenuID chooses the item that the later property calls
// work on.
class TestMenuCaption : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void sideBar_data();
    void sideBar();
    void records();
    void panels();
    void iconData_data();
    void iconData();
    void childSystemMenus();
    void packedWords();
};

void TestMenuCaption::parse_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("picture");
    // The mode is 0 when the tag has no flag, 1 for Y and 2 for N; iconData below expects the same
    // numbers from the status bits.
    QTest::addColumn<int>("mode");

    // The program's own menus.
    QTest::newRow("picture tag") << "{IMG:17}School &Info" << "School &Info" << "" << 17 << 0;
    // The Tab itself belongs to neither part: it is dropped between caption and shortcut.
    QTest::newRow("shortcut behind a Tab") << "&Student\tCtrl+S" << "&Student" << "Ctrl+S" << 0 << 0;
    QTest::newRow("picture and function key") << "{IMG:8}&Calculator\tF11" << "&Calculator" << "F11" << 8 << 0;
    QTest::newRow("plain") << "Remove null" << "Remove null" << "" << 0 << 0;
    QTest::newRow("separator") << "-" << "-" << "" << 0 << 0;
    // The leading dash stays in the caption, with or without a title behind it, so a separator can
    // still be told by its first character.
    QTest::newRow("titled separator") << "-Reports" << "-Reports" << "" << 0 << 0;
    // Picture tags.
    QTest::newRow("number 0 gives no picture") << "{IMG:0}Zero" << "Zero" << "" << 0 << 0;
    // The tag is removed although its number is out of range; only the picture falls back to 0.
    QTest::newRow("number above the list") << "{IMG:66}Beyond" << "Beyond" << "" << 0 << 0;
    QTest::newRow("last picture") << "{IMG:65}Last" << "Last" << "" << 65 << 0;
    QTest::newRow("lower case with flag y") << "{img:3|y}Lower" << "Lower" << "" << 3 << 1;
    QTest::newRow("flag N") << "{IMG:4|N}Grey" << "Grey" << "" << 4 << 2;
    // Without the brace the text is not taken for a tag, so all of it remains as the caption.
    QTest::newRow("tag without closing brace stays") << "{IMG:5 Open" << "{IMG:5 Open" << "" << 0 << 0;
    // Shortcuts found in the caption.
    QTest::newRow("Ctrl+ in the caption") << "Save Ctrl+S" << "Save" << "Ctrl+S" << 0 << 0;
    // The prefix is matched in any case, but the shortcut is returned as it was written, here
    // "alt+F4".
    QTest::newRow("alt+ in any case") << "Close alt+F4" << "Close" << "alt+F4" << 0 << 0;
    QTest::newRow("ending in F5") << "RefreshF5" << "Refresh" << "F5" << 0 << 0;
    QTest::newRow("ending in a space and Del") << "Remove Del" << "Remove" << "Del" << 0 << 0;
    // "Del" counts only after a space, otherwise ordinary words would lose their ending. F5 needs
    // no space, as the "RefreshF5" row shows.
    QTest::newRow("Model is no Del") << "Model" << "Model" << "" << 0 << 0;
    QTest::newRow("ending in PgDn") << "Next page PgDn" << "Next page" << "PgDn" << 0 << 0;
}

void TestMenuCaption::parse()
{
    QFETCH(QString, input);
    // 65 is the highest picture number allowed, which is why {IMG:65} gives a picture and {IMG:66}
    // gives none.
    const Parsed p = ParseItemCaption(input, 65);
    QTEST(p.caption, "caption");
    QTEST(p.shortcut, "shortcut");
    QTEST(p.picture, "picture");
    QTEST(p.pictureMode, "mode");
}

void TestMenuCaption::sideBar_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<int>("size");
    // Wider than the text colour because it needs -1, which marks a bar without a colour of its
    // own, beside the full range of colour numbers.
    QTest::addColumn<qlonglong>("back");
    QTest::addColumn<uint>("fore");
    QTest::addColumn<bool>("gradient");
    QTest::addColumn<int>("width");

    // A face given in the caption comes back in capitals, "Arial" as "ARIAL", while the default in
    // the rows without a font stays "Arial".
    QTest::newRow("the program's form")
        << "{SIDEBAR:TEXT|CAPTION:Administration|Font:Arial|BOLD|FSize:10|Fcolor:16777215|Bcolor:255|GRADIENT}"
        << "Administration" << "ARIAL" << true << 10 << 255LL << 16777215u << true << 32;
    // Too small a size is not raised to the nearest allowed one but replaced by the default: 2
    // gives 12, the same as no FSize at all.
    QTest::newRow("size 2 gives 12, no colour gives the menu colour")
        << "{SIDEBAR:TEXT|CAPTION:Help|FSize:2}" << "Help" << "Arial" << false << 12 << -1LL << 0u << false << 32;
    // Too large a size is cut to the upper limit, 30 to 24. A negative text colour becomes 0, and
    // WIDTH replaces the default of 32.
    QTest::newRow("size 30 gives 24, BColor NONE, negative FColor")
        << "{SIDEBAR:TEXT|CAPTION:x|FSIZE:30|BCOLOR:NONE|FCOLOR:-5|WIDTH:40}" << "x" << "Arial" << false << 24 << -1LL << 0u
        << false << 40;
    QTest::newRow("caption keeps its case, keys in any case")
        << "{sidebar:TEXT|caption:MiXeD|font:Verdana|italic}" << "MiXeD" << "VERDANA" << false << 12 << -1LL << 0u << false << 32;
    QTest::newRow("a large colour number") << "{SIDEBAR:TEXT|CAPTION:a|BCOLOR:16711680}" << "a" << "Arial" << false << 12
                                           << 16711680LL << 0u << false << 32;
}

void TestMenuCaption::sideBar()
{
    QFETCH(QString, caption);
    QVERIFY(isSideBarCaption(caption));
    const SideBar s = parseSideBar(caption);
    QVERIFY(s.isText);
    QTEST(s.text, "text");
    QTEST(s.face, "face");
    QTEST(s.bold, "bold");
    QTEST(s.size, "size");
    QTEST(s.backColor, "back");
    // Cast to the type of the column, because QTEST compares only values of the same type.
    QTEST(uint(s.foreColor), "fore");
    QTEST(s.gradient, "gradient");
    QTEST(s.width, "width");
}

// A record is known by the pair of command and popup. The meaning of SetMenuID's result depends on
// its last argument: with True it says that a record was created, with False that one was found.
void TestMenuCaption::records()
{
    clsMyMenu m;
    // A new pair is created (True), the same pair again is found (False with alwaysCreate).
    QVERIFY(m.SetMenuID(10, 100, false, true));
    m.setCaption(QStringLiteral("first"));
    // False here does not mean failure: the existing record is chosen, as the caption read next
    // shows.
    QVERIFY(!m.SetMenuID(10, 100, false, true));
    QCOMPARE(m.Caption(), QStringLiteral("first"));
    // The same command in another popup is another record; in the same popup it is the same.
    QVERIFY(m.SetMenuID(10, 200, false, true));
    m.setCaption(QStringLiteral("second"));
    // Creating is off, so the same pair that gave False above now gives True, and the choice moves
    // back from popup 200 to popup 100.
    QVERIFY(m.SetMenuID(10, 100, false, false));
    QCOMPARE(m.Caption(), QStringLiteral("first"));
    // A missing pair without creating: False, and the chosen item stays.
    QVERIFY(!m.SetMenuID(11, 100, false, false));
    QCOMPARE(m.Caption(), QStringLiteral("first"));
    // Popups 100 and 200; the failed search for command 11 added nothing.
    QCOMPARE(m.PanelIDcount(), 2);
    // Values too large for their fields.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, m.setStatus(256));
    // 40000 is beyond 32767, the largest signed 16-bit number. The setter throws instead of
    // storing a wrapped value.
    QVERIFY_THROWS_EXCEPTION(std::overflow_error, m.setItemHeight(40000));
    // Item properties without a chosen item fail.
    clsMyMenu empty;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, empty.Caption());
    // Unlike the item properties, the panel width can be read with nothing chosen and is then 0.
    QCOMPARE(empty.PanelWidth(), 0);
}

void TestMenuCaption::panels()
{
    clsMyMenu m;
    // Makes popup 7 the current one; the panel calls below name no popup and work on this one.
    m.SetMenuID(1, 7, false, true);
    clsMyMenu::PanelArray d{};
    d[0] = 150; d[1] = 90; d[2] = 100; d[3] = 23; d[4] = 32; d[5] = 5; d[6] = 255; d[7] = 0xFFFFFF; d[8] = 99; d[9] = 36; d[10] = 3;
    m.UpdatePanelID(d, QStringLiteral("Help"), false);
    clsMyMenu::PanelArray out{};
    QString text;
    m.GetPanelInformation(out, text);
    QCOMPARE(out[0], 166);   // the stored width plus 16
    QCOMPARE(out[1], 90);
    QCOMPARE(out[4], 32);
    // The 99 sent in this place does not come back: the caller reads 0.
    QCOMPARE(out[8], 0);
    QCOMPARE(out[9], 36);
    QCOMPARE(text, QStringLiteral("Help"));
    QVERIFY(m.SideBarIsText());
    // A partial update keeps the side bar.
    d[0] = 10; d[4] = 0;
    m.UpdatePanelID(d, QString(), true);
    m.GetPanelInformation(out, text);
    // 10 plus 16: the new width is stored, and the addition is made on reading, not piled onto the
    // earlier 166.
    QCOMPARE(out[0], 26);
    // The update passed 0 here and an empty text, yet the width of 32 and "Help" remain, because
    // the last argument marked it as partial.
    QCOMPARE(out[4], 32);
    QCOMPARE(text, QStringLiteral("Help"));
}

void TestMenuCaption::iconData_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("mode");
    QTest::newRow("no flag") << 0 << 0;
    QTest::newRow("|Y}") << int(clsMyMenu::StatusPictureYes) << 1;
    QTest::newRow("|N}") << int(clsMyMenu::StatusPictureNo) << 2;
}

void TestMenuCaption::iconData()
{
    QFETCH(int, status);
    clsMyMenu m;
    // Two pictures, so number 2 asked for below is the last one there is.
    m.SetImageViewer({QPixmap(16, 16), QPixmap(16, 16)});
    // An item has to be chosen first, or setting the status would have no record to go to.
    m.SetMenuID(1, 1, false, true);
    m.setStatus(status);
    std::array<int32_t, 3> d{};
    m.GetIconData(d, 2);
    QCOMPARE(d[0], 2);
    QTEST(int(d[2]), "mode");
    QCOMPARE(m.TotalIcons(), 2);
}

// Each call returns whether the window was known before it. Asking with False adds nothing, so the
// second call still answers False; that call passes True and records 42, which the third one then
// finds.
void TestMenuCaption::childSystemMenus()
{
    clsMyMenu m;
    QVERIFY(!m.GetSetMDIchildSysMenu(42, false));
    QVERIFY(!m.GetSetMDIchildSysMenu(42, true));
    QVERIFY(m.GetSetMDIchildSysMenu(42, false));
    QVERIFY(!m.GetSetMDIchildSysMenu(43, false));
}

void TestMenuCaption::packedWords()
{
    // The first argument goes into the low word and the second into the high word: 45 * 65536 +
    // 120 = 2949240.
    const int32_t w = PackWords(120, 45);
    QCOMPARE(LoWordOf(w), 120);
    QCOMPARE(HiWordOf(w), 45);
    // A doubled ampersand stands for a real one and leaves a single "&"; the single one before
    // "Close" is only a mnemonic mark and disappears.
    QCOMPARE(withoutMnemonic(QStringLiteral("Save && &Close")), QStringLiteral("Save & Close"));
}

QTEST_MAIN(TestMenuCaption)
#include "tst_menucaption.moc"
