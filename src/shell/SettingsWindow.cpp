/*
 * Stateless helpers for the settings windows: designFont, setUp and iconButton give a window and
 * its buttons their look, while readRow and writeRow pass one table's row through SettingsRows.
 * Both ask App::CompanyDatabase() at the time of the call, so nothing here keeps hold of a
 * database.
 */
#include "SettingsWindow.h"
#include "AppState.h"
#include "FormKit.h"
#include "SettingsRows.h"
#include "WindowsFontMap.h"
#include "mgButton.h"

#include <QIcon>
#include <QWidget>

namespace SettingsWindow {

QFont designFont(const char *family, double points, bool bold)
{
    QFont f = WindowsFontMap::mapped(QFont(QLatin1String(family)));
    // Size and weight are set after the mapping, so the caller's values hold whatever font
    // mapped() returns.
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void setUp(QWidget *window, const char *name, const QString &caption, int widthTwips, int heightTwips)
{
    window->setObjectName(QLatin1String(name));
    window->setWindowTitle(caption);
    window->setFixedSize(tw(widthTwips), tw(heightTwips));
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, Qt::white);
    window->setPalette(pal);
}

mgButton *iconButton(QWidget *parent, const char *name, const QString &caption, ShellArtwork::Motif motif,
                     const QColor &colour, const QFont &font, const QRect &r)
{
    auto *b = new mgButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFont(font);
    b->setPicture(mgPicture::fromIcon(QIcon(ShellArtwork::draw(motif, 32, colour)), QSize(32, 32)));
    b->setGeometry(r);
    return b;
}

Row readRow(const QString &table) { return SettingsRows::read(App::CompanyDatabase(), table); }

void writeRow(const QString &table, const QVector<QPair<QString, QVariant>> &columns)
{
    SettingsRows::write(App::CompanyDatabase(), table, columns);
}

} // namespace SettingsWindow
