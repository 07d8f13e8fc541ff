/*
 * Builds the labels, boxes, frames and lists of the fee set-up windows and gives them their fonts
 * and colours. The builders take positions in twips and turn them into a Qt rectangle with twRect;
 * each widget is a child of the given parent, which deletes it. Both colour functions go through
 * setBase and take their colour from App.
 */
#include "FeeSetupWidgets.h"
#include "AppState.h"
#include "Twips.h"
#include "ZereZive.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace FeeSetupWidgets {

QLabel *header(QWidget *parent, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QStringLiteral("lblHeader"));
    l->setGeometry(twRect(left, top, width, height));
    QFont f(QStringLiteral("Liberation Sans Narrow"));
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #1F3C88;"));
    return l;
}

QLabel *label(QWidget *parent, const QString &name, const QString &text, int left, int top, int width, int height)
{
    auto *l = new QLabel(text, parent);
    // An empty name leaves the object name unset, so findChild cannot find the label by name.
    if (!name.isEmpty())
        l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    return l;
}

QLineEdit *box(QWidget *parent, const QString &name, int left, int top, int width, int height)
{
    auto *b = new QLineEdit(parent);
    b->setObjectName(name);
    b->setGeometry(twRect(left, top, width, height));
    return b;
}

QGroupBox *frame(QWidget *parent, const QString &name, const QString &caption, int left, int top, int width, int height)
{
    auto *f = new QGroupBox(caption, parent);
    if (!name.isEmpty())
        f->setObjectName(name);
    f->setGeometry(twRect(left, top, width, height));
    return f;
}

QTreeWidget *reportList(QWidget *parent, const QString &name, const QStringList &columns, const QVector<int> &widths,
                        int left, int top, int width, int height)
{
    auto *l = new QTreeWidget(parent);
    l->setObjectName(name);
    l->setGeometry(twRect(left, top, width, height));
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setAllColumnsShowFocus(true);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setColumnCount(int(columns.size()));
    l->setHeaderLabels(columns);
    // With the stretch left on, Qt would widen the last visible column to fill the list and its
    // given width would be lost.
    l->header()->setStretchLastSection(false);
    // Stops at the shorter of the two lists, so a column without a width keeps Qt's default. With
    // widths {0, 0, 3300, 1500} the first two columns are hidden but still hold their text.
    for (int i = 0; i < columns.size() && i < widths.size(); ++i) {
        if (widths[i] == 0)
            l->setColumnHidden(i, true);
        else
            l->setColumnWidth(i, tw(widths[i]));
    }
    return l;
}

void styleMasterGrid(ZereZive *g)
{
    g->SetColumnHeaderSmall(true);
    g->SetAllowColumnSort(true);
    g->SetAllowColumnSwap(true);
    g->SetAllowColumnResizing(true);
    g->SetShowRowNumbers(false);
    g->SetShowRowNumbersVary(false);
    g->SetTotalsLineShow(false);
    g->SetFocusRowHighlightKeepTextForecolor(false);
    g->SetAppearance(0);
    g->SetBackColorSel(0xC56A31);
    g->SetForeColorSel(0xFFFFFF);
    g->SetThemeCustomColorFrom(0xFCE1CB);
    g->SetThemeCustomColorTo(0xE0A57D);
    g->SetGridColor(0xF9BE96);
    g->SetFocusRectColor(0x96FFFE);
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSizeF(8.25);
    g->SetFont(f);
    g->SetFontHeader(f);
}

static void setBase(QWidget *w, const QColor &c)
{
    // Works on a copy of the palette and changes the Base role alone, the background of entry
    // fields, so the text and selection colours stay as they were.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

void setInputColour(QWidget *w) { setBase(w, App::inputBackColour()); }
void setFocusColour(QWidget *w) { setBase(w, App::focusBackColour()); }

void applyWindowFont(QWidget *window)
{
    // Child widgets inherit this font unless they set their own, as the header label does.
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(8.25);
    window->setFont(f);
}

} // namespace FeeSetupWidgets
