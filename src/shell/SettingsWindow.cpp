#include "SettingsWindow.h"
#include "AppState.h"
#include "FormKit.h"
#include "WindowsFontMap.h"
#include "mgButton.h"

#include <QIcon>
#include <QWidget>

namespace SettingsWindow {

QFont designFont(const char *family, double points, bool bold)
{
    QFont f = WindowsFontMap::mapped(QFont(QLatin1String(family)));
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

namespace {
QString selectAll(const QString &table) { return QStringLiteral("SELECT * FROM ") + table; }
[[noreturn]] void noRow() { throw DbError(3021, QStringLiteral("No current record.")); }
} // namespace

Row readRow(const QString &table)
{
    const std::optional<Row> row = App::CompanyDatabase().first(selectAll(table));
    if (!row)
        noRow();
    return *row;
}

void writeRow(const QString &table, const QVector<QPair<QString, QVariant>> &columns)
{
    Database &db = App::CompanyDatabase();
    if (!db.hasRows(selectAll(table)))
        noRow();
    // The table holds the one row of these settings.
    Recordset rs(db, table);
    rs.edit(QStringLiteral("1 = 1"), {});
    for (const auto &c : columns)
        rs.set(c.first, c.second);
    rs.update();
}

} // namespace SettingsWindow
