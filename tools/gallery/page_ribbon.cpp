// Gallery page "Ribbon": a ribbon with three tabs, twelve groups and thirty-seven buttons, a theme
// chooser and a line that shows the last event the ribbon raised; below it the same ribbon in the
// two other themes on the two other tabs, with a lit button and a lit launcher corner, and the
// three background pictures.
#include "GalleryPage.h"
#include "mgRibbon.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Simple 32 x 32 pictures drawn here, so the page needs no picture files.
QList<QPixmap> galleryIcons()
{
    const QColor colours[] = {QColor(58, 110, 190), QColor(46, 150, 80), QColor(214, 120, 30),
                              QColor(170, 60, 60), QColor(120, 80, 170), QColor(40, 140, 160)};
    QList<QPixmap> icons;
    for (int i = 0; i < 12; ++i) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = colours[i % 6];
        p.setPen(QPen(c.darker(140), 1.5));
        p.setBrush(c.lighter(115));
        switch (i / 6) {
        case 0: p.drawRoundedRect(QRectF(3.5, 5.5, 25, 22), 4, 4); break;
        default: p.drawEllipse(QRectF(4.5, 4.5, 23, 23)); break;
        }
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(QPointF(10, 16), QPointF(22, 16));
        if (i % 2)
            p.drawLine(QPointF(16, 10), QPointF(16, 22));
        icons.push_back(pm);
    }
    return icons;
}

struct ButtonRow { const char *id; const char *group; const char *caption; int picture; const char *tip; };

void fill(mgRibbon *r)
{
    r->setImageList(galleryIcons());
    r->setButtonCenter(false);
    r->AddTab("1", "Main");
    r->AddTab("2", "Masters");
    r->AddTab("3", "Settings");
    const char *groups[][3] = {
        {"1", "1", "Students"}, {"2", "1", "Fees Entry"}, {"3", "1", "Fees Reports"}, {"4", "1", "Summaries"},
        {"11", "1", "Fees Dues"}, {"6", "2", "Masters Maintenance"}, {"7", "2", "Fees Structure"},
        {"8", "2", "Route Structure"}, {"9", "2", "Concession"}, {"10", "2", "Concession"},
        {"12", "3", "Settings"}, {"14", "3", "Utilities"}};
    for (const auto &g : groups)
        r->AddCat(g[0], g[1], g[2], QString::fromLatin1(g[0]) == "14");
    const ButtonRow buttons[] = {
        {"21", "1", "Student", 1, "Create New Student"}, {"51", "1", "Address Book", 2, "List of all Students"},
        {"104", "2", "Fees Receipt", 3, "Fees Receipt Entry"}, {"105", "2", "Misc. Fees ", 4, "Misc. Fees Receipt Entry"},
        {"122", "3", "Day Book", 5, ""}, {"121", "3", "Register", 6, ""}, {"123", "3", "Receipt Book", 7, ""},
        {"124", "4", "Fees Summary", 8, ""}, {"125", "4", "Date Wise", 9, ""}, {"126", "4", "Monthly", 10, ""},
        {"134", "4", "Fees Card", 11, ""}, {"127", "11", "Dues List", 12, ""}, {"128", "11", "Balance List", 1, ""},
        {"131", "11", "Defaulters\r\nList", 2, "List of Defaulters"}, {"130", "11", "Demand Register", 3, ""},
        {"72", "6", "Class", 4, ""}, {"81", "6", "Section", 5, ""}, {"84", "6", "Caste", 6, ""},
        {"86", "6", "Category", 7, ""}, {"97", "6", "House", 8, ""}, {"99", "7", "Fees Heading", 9, ""},
        {"100", "7", "Fees Plan", 10, ""}, {"135", "7", "Structure", 11, ""}, {"98", "8", "Route", 12, ""},
        {"101", "8", "Route Plan", 1, ""}, {"102", "9", "Concession", 2, ""}, {"132", "9", "Conc. Report", 3, ""},
        {"133", "9", "Register", 4, ""}, {"136", "10", "Category Details", 5, ""},
        {"129", "10", "Yearly Receivable", 6, ""}, {"57", "12", "School Info", 7, ""}, {"6", "12", "Users", 8, ""},
        {"141", "12", "Options", 9, ""}, {"142", "12", "Reset Dates", 10, ""}, {"151", "14", "Teamviewer", 11, ""},
        {"152", "14", "Show My PC", 12, ""}, {"153", "14", "Calculator", 1, ""}};
    for (const ButtonRow &b : buttons)
        r->AddButton(b.id, b.group, b.caption, b.picture, QString::fromLatin1(b.id) == "123", b.tip);
}

void sendMouse(mgRibbon *r, QEvent::Type type, const QPoint &at, Qt::MouseButton button)
{
    QMouseEvent e(type, QPointF(at), r->mapToGlobal(QPointF(at)), button,
                  type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::MouseButtons(), Qt::NoModifier);
    QCoreApplication::sendEvent(r, &e);
}

// A filled ribbon in one theme, on tab `tab` (0 to 2), laid out.
mgRibbon *makeRibbon(QWidget *parent, int theme, int tab)
{
    auto *ribbon = new mgRibbon(parent);
    ribbon->setTheme(theme);
    fill(ribbon);
    ribbon->Refresh();
    if (tab > 0) {
        const QPoint at = ribbon->elementPixelRect(RibbonEl::TabMouse, tab).center();
        sendMouse(ribbon, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(ribbon, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    }
    return ribbon;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QWidget *makePage()
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);

    // The working ribbon: the main window's theme, every tab and button live.
    auto *ribbon = makeRibbon(page, 1, 0);
    col->addWidget(ribbon);

    auto *controls = new QHBoxLayout;
    auto *theme = new QComboBox(page);
    theme->addItems({"0 Black", "1 Blue", "2 Silver"});
    theme->setCurrentIndex(1);
    auto *events = new QLabel("Click a tab, a button or the launcher of \"Utilities\".", page);
    controls->addWidget(new QLabel("Theme:", page));
    controls->addWidget(theme);
    controls->addWidget(events, 1);
    col->addLayout(controls);

    // The two other themes on the other two tabs, with a lit button and a lit launcher corner, so
    // that every tab, group, theme and highlight can be seen at once.
    col->addWidget(caption("Theme 0 \"BLACK\", tab \"Masters\", pointer on \"Fees Plan\"", page));
    auto *black = makeRibbon(page, 0, 1);
    col->addWidget(black);
    sendMouse(black, QEvent::MouseMove, black->elementPixelRect(RibbonEl::ButMouse, 7).center(), Qt::NoButton);
    col->addWidget(caption("Theme 2 \"SILVER\", tab \"Settings\", pointer on the launcher of \"Utilities\"", page));
    auto *silver = makeRibbon(page, 2, 2);
    col->addWidget(silver);
    const QPoint corner = silver->elementPixelRect(RibbonEl::Cat_Dlg, 1).center();
    sendMouse(silver, QEvent::MouseMove, corner, Qt::NoButton);   // lights the group
    sendMouse(silver, QEvent::MouseMove, corner, Qt::NoButton);   // the hot look of the corner

    // The large background pictures that a host window takes for its client area.
    col->addWidget(caption("Background pictures (theme 0, 1, 2; the last is 1 x 1 pixel)", page));
    auto *backgrounds = new QHBoxLayout;
    QLabel *current = nullptr;
    for (mgRibbon *r : {black, ribbon, silver}) {
        auto *background = new QLabel(page);
        background->setPixmap(r->LoadBackground());
        background->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        background->setFrameShape(QFrame::Box);
        backgrounds->addWidget(background);
        if (r == ribbon)
            current = background;
    }
    backgrounds->addStretch(1);
    col->addLayout(backgrounds);
    col->addStretch(1);

    QObject::connect(theme, &QComboBox::currentIndexChanged, ribbon, [ribbon, current](int t) {
        ribbon->setTheme(t);
        ribbon->Refresh();
        current->setPixmap(ribbon->LoadBackground());
    });
    auto show = [events](const char *kind) {
        return [events, kind](const QString &id, const QString &caption) {
            events->setText(QString("%1: ID \"%2\", caption \"%3\"").arg(kind, id, QString(caption).replace("\r\n", "\\r\\n")));
        };
    };
    for (mgRibbon *r : {ribbon, black, silver}) {
        QObject::connect(r, &mgRibbon::TabClick, events, show("TabClick"));
        QObject::connect(r, &mgRibbon::CatClick, events, show("CatClick"));
        QObject::connect(r, &mgRibbon::ButtonClick, events, show("ButtonClick"));
    }
    return page;
}

} // namespace

static GalleryPage page("Ribbon", makePage);
