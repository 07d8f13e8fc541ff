// The ribbon's three themes: six colours each and a set of pictures compiled into the program,
// addressed by the theme's name ("BLACK", "BLUE", "SILVER") and a picture number.
#include "RibbonTheme.h"
#include "mgRibbon.h"

#include <QFile>
#include <QHash>
#include <QImage>

#include <mutex>

namespace {

using E = RibbonEl;

struct ThemeColours {
    uint32_t catCaption, tabFore, currentTabFore, buttonCaption, back, fore;
};

constexpr ThemeColours kColours[3] = {
    {0xFFFFFF, 0xFFFFFF, 0x000000, 0x80000008, 0x464646, 0xFFFFFF}, // BLACK
    {0xB86A3E, 0x8B4215, 0x8B4215, 0x8B4215, 0xDAB08E, 0x8B4215},   // BLUE
    {0x6A625C, 0x6A625C, 0x6A625C, 0x6A625C, 0xDDD4D0, 0x6A625C},   // SILVER
};

struct PictureSlot { int id; E receiver; };

// In the order they are loaded.
constexpr PictureSlot kPictures[] = {
    {101, E::Barra2},         {102, E::BarraLeft},          {103, E::BarraRight},
    {118, E::Cat_Dlg},        {119, E::Cat_Dlg_on},         {120, E::Cat_Dlg_over},
    {121, E::Cat_Left_off},   {122, E::Cat_Center_off},     {123, E::Cat_Right_off},
    {124, E::Cat_Left_on},    {125, E::Cat_Center_on},      {126, E::Cat_Right_on},
    {127, E::Tab_left},       {128, E::Tab_center},         {129, E::Tab_right},
    {130, E::Tab_left_over},  {131, E::Tab_center_over},    {132, E::Tab_right_over},
    {133, E::Glip_off},       {134, E::Glip_on},
    {135, E::Button_left_over}, {136, E::Button_center_over}, {137, E::Button_right_over},
    {138, E::Button_left},    {139, E::Button_center},      {140, E::Button_right},
};

// A theme's pictures decoded ahead of need: written once, whole, by the thread that decoded them, under the
// lock; read under it by the window's thread.
struct Ahead {
    std::mutex lock;
    QString type;                  // empty until the pictures are all there
    QHash<int, QImage> pictures;   // by id
};
Ahead &ahead()
{
    static Ahead a;
    return a;
}

QImage decodedAhead(int id, const QString &resType)
{
    Ahead &a = ahead();
    const std::lock_guard<std::mutex> hold(a.lock);
    return a.type == resType ? a.pictures.value(id) : QImage();
}

} // namespace

namespace RibbonTheme {

QString resourceType(int theme)
{
    switch (theme) {
    case 0: return QStringLiteral("BLACK");
    case 1: return QStringLiteral("BLUE");
    case 2: return QStringLiteral("SILVER");
    default: return QString();
    }
}

QString resourcePath(int id, const QString &resType)
{
    return QStringLiteral(":/ribbon/%1/%2.png").arg(resType).arg(id);
}

QPixmap LoadResourcePicture(int id, const QString &resType, QString *error)
{
    if (!resType.isEmpty()) {
        const QImage decoded = decodedAhead(id, resType);
        if (!decoded.isNull())
            return QPixmap::fromImage(decoded);
    }
    const QString path = resourcePath(id, resType);
    QFile f(path);
    if (resType.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("No ribbon picture %1 of type \"%2\"").arg(id).arg(resType);
        return QPixmap();
    }
    QPixmap pm;
    if (!pm.loadFromData(f.readAll())) {
        if (error)
            *error = QStringLiteral("Ribbon picture %1 of type \"%2\" is no picture").arg(id).arg(resType);
        return QPixmap();
    }
    return pm;
}

std::vector<int> pictureIds()
{
    std::vector<int> ids;
    for (const PictureSlot &s : kPictures)
        ids.push_back(s.id);
    ids.push_back(141);
    return ids;
}

bool decodeAhead(int theme)
{
    const QString type = resourceType(theme);
    if (type.isEmpty())
        return false;
    QHash<int, QImage> pictures;
    for (const int id : pictureIds()) {
        QImage image;
        if (!image.load(resourcePath(id, type)))
            return false;   // a picture missing is told where it is needed
        pictures.insert(id, std::move(image));
    }
    Ahead &a = ahead();
    const std::lock_guard<std::mutex> hold(a.lock);
    a.type = type;
    a.pictures = std::move(pictures);
    return true;
}

} // namespace RibbonTheme

void mgRibbon::ApplyTheme(int t)
{
    const ThemeColours &c = kColours[(t >= 0 && t <= 2) ? t : 0];
    m_els.setForeColor(E::Cat_Caption, 0, c.catCaption);
    m_tabForeColor = c.tabFore;
    m_currentTabForeColor = c.currentTabFore;
    m_els.setForeColor(E::Button_Caption, 0, c.buttonCaption);
    m_backColor = c.back;
    m_foreColor = c.fore;

    const QString type = RibbonTheme::resourceType(t);
    for (const PictureSlot &s : kPictures) {
        QString error;
        const QPixmap pm = RibbonTheme::LoadResourcePicture(s.id, type, &error);
        if (pm.isNull()) {
            // The pictures are compiled in, so this means a broken build: keep what was there.
            qWarning("mgRibbon: %s", qPrintable(error));
            return;
        }
        m_els.setPicture(s.receiver, 0, pm);
    }
}

QPixmap mgRibbon::LoadBackground() const
{
    const QString type = RibbonTheme::resourceType(m_theme);
    if (type.isEmpty())
        return QPixmap();
    return RibbonTheme::LoadResourcePicture(141, type);
}
