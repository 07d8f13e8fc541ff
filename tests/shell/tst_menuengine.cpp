// The owner-drawn menu engine on a window with a menu bar: measures, popup width, side bar,
// caption changes and painting.
#include "MenuCaption.h"
#include "MenuEngine.h"
#include "modDrawing.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

namespace {
const char *kSideBar = "{SIDEBAR:TEXT|CAPTION:Administration|Font:Arial|BOLD|FSize:10|Fcolor:16777215|Bcolor:255|GRADIENT}";

QList<QPixmap> pictures(int n)
{
    QList<QPixmap> list;
    for (int i = 0; i < n; ++i) {
        // A bitmap with a magenta edge, which its top-left pixel makes see-through, round a green square.
        QImage img(16, 16, QImage::Format_RGB32);
        img.fill(qRgb(255, 0, 255));
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                img.setPixel(x, y, qRgb(0, 128, 0));
        list.push_back(QPixmap::fromImage(img));
    }
    return list;
}

struct Fixture {
    QMainWindow window;
    QMenu *menu;
    QAction *sideBar, *student, *sep, *info, *hidden, *titled;
    Fixture()
    {
        menu = window.menuBar()->addMenu(QStringLiteral("&Administration"));
        sideBar = menu->addAction(QLatin1String(kSideBar));
        student = menu->addAction(QStringLiteral("&Student"));
        student->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        sep = menu->addAction(QStringLiteral("-"));
        sep->setSeparator(true);
        info = menu->addAction(QStringLiteral("{IMG:2}School &Info"));
        hidden = menu->addAction(QStringLiteral("User Profile with a much longer caption than the rest"));
        hidden->setVisible(false);
        titled = menu->addAction(QStringLiteral("-Reports"));
    }
};

int width(const QFont &f, const QString &t) { return QFontMetrics(f).horizontalAdvance(MenuCaption::withoutMnemonic(t)); }
} // namespace

class TestMenuEngine : public QObject {
    Q_OBJECT
private slots:
    void installOnce();
    void measures();
    void popupWidth();
    void sideBarLeftOutWhenTooLong();
    void changedCaptionMeasuredAgain();
    void paints();
};

void TestMenuEngine::installOnce()
{
    Fixture f;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&f.window, pictures(3));
    QVERIFY(e);
    QCOMPARE(MenuEngine::InstallOwnerDrawMenus(&f.window, pictures(5)), e);
    QCOMPARE(e->state().TotalIcons(), 3);
    QVERIFY(!MenuEngine::InstallOwnerDrawMenus(nullptr, pictures(1)));
}

void TestMenuEngine::measures()
{
    Fixture f;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&f.window, pictures(3));
    e->PrepareMenuPopup(f.menu);
    clsMyMenu &s = e->state();
    const int h0 = QFontMetrics(modDrawing::menuFont(0)).height();
    const int h1 = QFontMetrics(modDrawing::menuFont(1)).height();

    QVERIFY(e->select(f.sideBar, f.menu));
    QCOMPARE(s.ItemHeight(), 0);
    QVERIFY(s.Status() & clsMyMenu::StatusSideBar);

    QVERIFY(e->select(f.student, f.menu));
    QCOMPARE(s.ItemHeight(), std::max(10, h0) + 6);
    QVERIFY(s.ItemHeight() >= 16);
    QCOMPARE(s.Caption(), QStringLiteral("&Student Ctrl+S"));
    QCOMPARE(s.HotKeyPos(), 9);

    QVERIFY(e->select(f.sep, f.menu));
    QCOMPARE(s.ItemHeight(), 5);
    QCOMPARE(s.Caption(), QString());
    QVERIFY(s.Status() & clsMyMenu::StatusSeparator);

    QVERIFY(e->select(f.info, f.menu));
    QCOMPARE(s.Icon(), 2);
    QCOMPARE(s.Caption(), QStringLiteral("School &Info"));

    QVERIFY(e->select(f.titled, f.menu));
    QCOMPARE(s.ItemHeight(), h1 + 6);
    QCOMPARE(s.Caption(), QStringLiteral("Reports"));

    // A hidden item is not part of the popup.
    QVERIFY(!e->select(f.hidden, f.menu));
    QCOMPARE(s.PanelHeight(), 0 + (std::max(10, h0) + 6) * 2 + 5 + h1 + 6);
}

void TestMenuEngine::popupWidth()
{
    Fixture f;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&f.window, pictures(3));
    e->PrepareMenuPopup(f.menu);
    const QFont m = modDrawing::menuFont(0);
    const int widest = std::max({width(m, QStringLiteral("&Student")), width(m, QStringLiteral("School &Info")),
                                 width(modDrawing::menuFont(1), QStringLiteral("Reports  "))});
    const int shortcut = QFontMetrics(f.window.font()).horizontalAdvance(QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText));
    e->select(f.student, f.menu);
    // widest caption + 12 + widest shortcut + picture column (23 with a picture) + side bar (32).
    QCOMPARE(e->state().PanelWidth(), widest + 12 + shortcut + 23 + 32);
    QCOMPARE(e->state().HotKeyEdge(), widest + 12);
    QCOMPARE(e->state().SideBarWidth(), 32);
    // The popup is the panel and the system's 16 pixels; its height is the items' heights.
    QCOMPARE(f.menu->sizeHint().width(), e->state().PanelWidth() + 16);
    QCOMPARE(f.menu->sizeHint().height(), e->state().PanelHeight());
}

void TestMenuEngine::sideBarLeftOutWhenTooLong()
{
    QMainWindow w;
    QMenu *menu = w.menuBar()->addMenu(QStringLiteral("&Help"));
    menu->addAction(QStringLiteral("{SIDEBAR:TEXT|CAPTION:A side bar caption far too long for one short item|FSize:10}"));
    menu->addAction(QStringLiteral("Remove null"));
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&w, {});
    e->PrepareMenuPopup(menu);
    e->select(menu->actions().at(1), menu);
    QCOMPARE(e->state().SideBarWidth(), 0);
    QCOMPARE(e->state().SideBarItem(), quintptr(0));
}

void TestMenuEngine::changedCaptionMeasuredAgain()
{
    Fixture f;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&f.window, pictures(3));
    e->PrepareMenuPopup(f.menu);
    e->select(f.student, f.menu);
    const int before = e->state().PanelWidth();
    f.student->setText(QStringLiteral("&Student with a far longer caption"));
    e->PrepareMenuPopup(f.menu);
    e->select(f.student, f.menu);
    QCOMPARE(e->state().OriginalCaption(), QStringLiteral("&Student with a far longer caption\t") +
                                               QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::NativeText));
    QVERIFY(e->state().PanelWidth() > before);
    QCOMPARE(f.menu->sizeHint().width(), e->state().PanelWidth() + 16);
}

void TestMenuEngine::paints()
{
    Fixture f;
    MenuEngine *e = MenuEngine::InstallOwnerDrawMenus(&f.window, pictures(3));
    e->PrepareMenuPopup(f.menu);
    f.menu->resize(f.menu->sizeHint());
    QImage img(f.menu->size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    f.menu->render(&img);
    // The side bar's top row: the pure red it starts from.
    QCOMPARE(img.pixel(5, 0), qRgb(255, 0, 0));
    // The picture of "School Info" stands 4 pixels right of the side bar (32 + 3), centred in its row.
    const QRect info = f.menu->actionGeometry(f.info);
    const int middle = info.top() + info.height() / 2;
    QCOMPARE(img.pixel(35 + 4 + 8, middle), qRgb(0, 128, 0));
    QCOMPARE(img.pixel(35 + 4 + 1, middle), modDrawing::sysColour(4).rgb());   // the edge is see-through
    // Rows are filled in the menu colour right of the side bar.
    const QRect student = f.menu->actionGeometry(f.student);
    QCOMPARE(img.pixel(img.width() - 3, student.top() + 1), modDrawing::sysColour(4).rgb());
    // A plain separator is one raised line across its row, with no gap in the middle.
    const QRect sep = f.menu->actionGeometry(f.sep);
    for (int x = 35 + 2; x < img.width() - 2; ++x)
        QCOMPARE(img.pixel(x, sep.top() + 2), modDrawing::sysColour(20).rgb());
    // A titled separator: its title in the highlight colour in the middle of the row, a raised
    // line (light above, shadow below) on either side of it.
    const QRect titled = f.menu->actionGeometry(f.titled);
    const int m = titled.top() + titled.height() / 2;
    // Text is smoothed at its edges: a pixel within a few steps of the colour counts.
    auto rowHas = [&](const QRect &row, QRgb colour) {
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 35; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                if (std::abs(qRed(p) - qRed(colour)) <= 24 && std::abs(qGreen(p) - qGreen(colour)) <= 24 &&
                    std::abs(qBlue(p) - qBlue(colour)) <= 24)
                    return true;
            }
        return false;
    };
    QVERIFY(rowHas(titled, modDrawing::sysColour(13).rgb()));
    for (int x : {35 + 4 + 3, img.width() - 4 - 3}) {
        QCOMPARE(img.pixel(x, m), modDrawing::sysColour(20).rgb());
        QCOMPARE(img.pixel(x, m + 1), modDrawing::sysColour(16).rgb());
    }
    QVERIFY(rowHas(student, modDrawing::sysColour(7).rgb()));   // enabled: the menu text colour
    // Selecting an item fills it with the highlight colour.
    f.menu->setActiveAction(f.student);
    img.fill(Qt::black);
    f.menu->render(&img);
    QCOMPARE(img.pixel(img.width() - 3, student.top() + 1), modDrawing::sysColour(13).rgb());
    // A disabled item is not highlighted and its text is embossed: grey, never the plain menu
    // text colour.
    f.student->setEnabled(false);
    img.fill(Qt::black);
    f.menu->render(&img);
    QCOMPARE(img.pixel(img.width() - 3, student.top() + 1), modDrawing::sysColour(4).rgb());
    QVERIFY(rowHas(student, modDrawing::sysColour(17).rgb()));
    QVERIFY(!rowHas(student, modDrawing::sysColour(7).rgb()));
}

QTEST_MAIN(TestMenuEngine)
#include "tst_menuengine.moc"
